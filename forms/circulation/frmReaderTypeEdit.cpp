#include "frmReaderTypeEdit.h"

#include "EnvValues.h"
#include "FieldKit.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "RuntimeEnv.h"
#include "Transaction.h"
#include "ValueKind.h"
#include "basLibCommon.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

struct TextField {
    const char* caption;
    const char* objectName;
    ValueKind kind;
};

const TextField Texts[frmReaderTypeEdit::TextCount] = {
    {"读者类型代码", "txtCode", ValueKind::Text},
    {"读者类型名称", "txtName", ValueKind::Text},
    {"最大借阅册数", "txtMaxLendQty", ValueKind::Integer},
    {"最大欠款额", "txtMaxDebtAmt", ValueKind::Amount},
    {"最大预约册数", "txtMaxPregQty", ValueKind::Integer},
    {"最大预约保留天数", "txtMaxPregDays", ValueKind::Integer},
    {"说明", "txtRemark", ValueKind::Text},
    {"基本押金", "txtDepositBase", ValueKind::Amount},
    {"押金保障系数", "txtDepositRatio", ValueKind::Amount},
    {"最大委托册数", "txtMaxReleQty", ValueKind::Integer},
    {"最大委托保留天数", "txtMaxReleDays", ValueKind::Integer},
    {"每天可获取最大积分值", "txtMaxCredit", ValueKind::Integer},
};

const char* const FlagCaptions[frmReaderTypeEdit::FlagCount] = {
    "使用标志", "检查证件有效期", "允许强制预约", "允许荐购", "区域流通分馆角色类型", "允许添加课程参考书",
};

// Stored columns in the order of the read below, as text fields and flags.
const QString ReadColumns = QStringLiteral(
    "SELECT redr_type_code, redr_type_name, max_lend_qty, max_debt_amt, max_preg_qty, max_preg_days, remark, "
    "code_use_flag, chk_validity_period, redr_attr_1, redr_attr_2, redr_attr_3, deposit_base, deposit_ratio, "
    "union_circ_flag, max_rele_qty, max_rele_days, max_credit, curriculum_flag FROM reader_type "
    "WHERE redr_type_code=");

struct Placed {
    int column;
    int field;
};
const Placed TextColumns[] = {{0, frmReaderTypeEdit::Code},          {1, frmReaderTypeEdit::Name},
                              {2, frmReaderTypeEdit::MaxLendQty},    {3, frmReaderTypeEdit::MaxDebtAmt},
                              {4, frmReaderTypeEdit::MaxPregQty},    {5, frmReaderTypeEdit::MaxPregDays},
                              {6, frmReaderTypeEdit::Remark},        {12, frmReaderTypeEdit::DepositBase},
                              {13, frmReaderTypeEdit::DepositRatio}, {15, frmReaderTypeEdit::MaxReleQty},
                              {16, frmReaderTypeEdit::MaxReleDays},  {17, frmReaderTypeEdit::MaxCredit}};
const Placed FlagColumns[] = {
    {7, frmReaderTypeEdit::CodeUse},           {8, frmReaderTypeEdit::CheckValidity},
    {9, frmReaderTypeEdit::ForcedReservation}, {10, frmReaderTypeEdit::Suggestion},
    {14, frmReaderTypeEdit::UnionCirc},        {18, frmReaderTypeEdit::Curriculum}};

const QString TypeCodePattern = QStringLiteral("00");

} // namespace

frmReaderTypeEdit::frmReaderTypeEdit(ModalEditor::Mode mode, QStringList key, const QString& proposal,
                                     QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent) {
    setObjectName(QStringLiteral("frmReaderTypeEdit"));
    auto* form = new QFormLayout;
    for (int i = 0; i < TextCount; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(Texts[i].objectName));
        edit->setValidator(validatorFor({Texts[i].kind}, edit));
        m_texts[static_cast<size_t>(i)] = edit;
        form->addRow(QString::fromUtf8(Texts[i].caption), edit);
    }
    auto* ticks = new QGridLayout;
    for (int i = 0; i < FlagCount; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(FlagCaptions[i]), this);
        box->setObjectName(QStringLiteral("chkFlag%1").arg(i));
        m_flags[static_cast<size_t>(i)] = box;
        ticks->addWidget(box, i / 2, i % 2);
    }
    field(Code)->setMaxLength(TypeCodePattern.size());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ticks);
    addButtons(layout);
    if (this->mode() == New)
        clearForNext(proposal);
}

bool frmReaderTypeEdit::load() {
    if (mode() == New)
        return true;
    SelectResult rows;
    gstrSQL = ReadColumns + LIB_SQLStr(key().value(0));
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    for (const Placed& p : TextColumns)
        field(static_cast<Text>(p.field))->setText(rows.text(2, p.column));
    for (const Placed& p : FlagColumns)
        flag(static_cast<Flag>(p.field))->setChecked(rows.text(2, p.column) == QLatin1String("1"));
    field(Code)->setEnabled(mode() != Modify);
    return true;
}

void frmReaderTypeEdit::accept() {
    if (mode() != New) {
        ListEditor::accept();
        return;
    }
    if (!check() || !LIB_DB_InTransaction([this] { return store(); }))
        return;
    const QString code = savedKey().value(0);
    emit saved(code);
    clearForNext(QStringLiteral("%1").arg(code.toInt() + 1, TypeCodePattern.size(), 10, QLatin1Char('0')));
}

// Ready for the next new type: the code given, the two default ticks, everything else empty.
void frmReaderTypeEdit::clearForNext(const QString& code) {
    for (QLineEdit* edit : m_texts)
        edit->clear();
    field(Code)->setText(code);
    for (QCheckBox* box : m_flags)
        box->setChecked(false);
    flag(CheckValidity)->setChecked(true);
    flag(CodeUse)->setChecked(true);
    field(Name)->setFocus();
}

QString frmReaderTypeEdit::text(Text which) const {
    return field(which)->text().trimmed();
}

QString frmReaderTypeEdit::tick(Flag which) const {
    return flag(which)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

bool frmReaderTypeEdit::check() {
    if (!text(Code).isEmpty())
        return true;
    LIB_ShowMsg(QStringLiteral("E读者类型代码不能为空！"));
    field(Code)->setFocus();
    return false;
}

ListEditor::StoredRow frmReaderTypeEdit::storedRow() const {
    return {QStringLiteral("SELECT redr_type_code FROM reader_type WHERE redr_type_code = ") +
                LIB_SQLStr(key().value(0)),
            QStringLiteral("读者类型 ") + key().value(0)};
}

bool frmReaderTypeEdit::store() {
    const bool isNew = mode() != Modify;
    QStringList arguments = {
        LIB_SQLStr(text(Code)),        LIB_SQLStr(text(Name)),       LIB_SQLStr(tick(ForcedReservation)),
        LIB_SQLStr(tick(Suggestion)),  QStringLiteral("NULL"),       LIB_SQLStr(tick(CheckValidity)),
        LIB_SQLStr(text(MaxLendQty)),  LIB_SQLStr(text(MaxDebtAmt)), LIB_SQLStr(text(MaxPregQty)),
        LIB_SQLStr(text(MaxPregDays)), LIB_SQLStr(tick(CodeUse)),    LIB_SQLStr(tick(UnionCirc)),
        LIB_SQLStr(text(Remark))};
    if (isNew) {
        const QString today = LIB_GetEnv(envcode::ServerDate).toString();
        arguments << LIB_SQLStr(today) << LIB_SQLStr(today);
    }
    arguments << LIB_SQLStr(gstrOperNo);
    for (Text number : {DepositBase, DepositRatio, MaxReleQty, MaxReleDays, MaxCredit})
        arguments << LIB_SQLStr(numberText(decimalValue(text(number))));
    arguments << LIB_SQLStr(tick(Curriculum));
    gstrSQL = (isNew ? QStringLiteral(" insert_reader_type ") : QStringLiteral(" XT_reader_type ")) +
              arguments.join(QLatin1Char(','));
    if (LIB_DB_CallProc(gstrSQL, 0) != 0)
        return false;
    LIB_WriteOperLog(isNew ? circlog::ReaderTypeAdded : circlog::ReaderTypeChanged, {}, {}, {}, text(Code),
                     text(Name));
    setSavedKey({text(Code)});
    return true;
}
