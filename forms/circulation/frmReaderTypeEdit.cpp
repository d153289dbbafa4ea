/*
 * Defines the reader-type editor: a ListEditor over reader_type with typed text fields for the
 * limits and tick boxes for the flags. Modify goes through the base accept. New checks the form,
 * runs store inside a database transaction, emits saved and clears the form with the next code, so
 * the dialog stays open. store lays out a positional argument list for one of two stored calls and
 * records the key it wrote.
 */
#include "frmReaderTypeEdit.h"

#include "DbCalls.h"
#include "EnvValues.h"
#include "FieldKit.h"
#include "OperLog.h"
#include "OperLogCodes.h"
#include "RuntimeEnv.h"
#include "Transaction.h"
#include "basLibCommon.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Its length, 2, caps the code field and sets the zero padding of the next proposed code.
const QString TypeCodePattern = QStringLiteral("00");

// kind picks the value rule: Text by default, Integer or Amount otherwise.
EditorField text(const char* column, const char* caption, const char* name,
                 ValueKind kind = ValueKind::Text) {
    return {.column = QLatin1String(column),
            .caption = QString::fromUtf8(caption),
            .objectName = QLatin1String(name),
            .rule = {kind}};
}
// Each number gives the tick box the object name chkFlag followed by that number, so the six flags
// are chkFlag0 to chkFlag5.
EditorField tick(const char* column, const char* caption, int number) {
    return {.column = QLatin1String(column),
            .caption = QString::fromUtf8(caption),
            .objectName = QStringLiteral("chkFlag%1").arg(number),
            .control = EditorField::Control::Flag};
}

std::vector<EditorField> fields() {
    EditorField code = text("redr_type_code", "读者类型代码", "txtCode");
    code.required = QStringLiteral("E读者类型代码不能为空！");
    return {code,
            text("redr_type_name", "读者类型名称", "txtName"),
            text("max_lend_qty", "最大借阅册数", "txtMaxLendQty", ValueKind::Integer),
            text("max_debt_amt", "最大欠款额", "txtMaxDebtAmt", ValueKind::Amount),
            text("max_preg_qty", "最大预约册数", "txtMaxPregQty", ValueKind::Integer),
            text("max_preg_days", "最大预约保留天数", "txtMaxPregDays", ValueKind::Integer),
            text("remark", "说明", "txtRemark"),
            text("deposit_base", "基本押金", "txtDepositBase", ValueKind::Amount),
            text("deposit_ratio", "押金保障系数", "txtDepositRatio", ValueKind::Amount),
            text("max_rele_qty", "最大委托册数", "txtMaxReleQty", ValueKind::Integer),
            text("max_rele_days", "最大委托保留天数", "txtMaxReleDays", ValueKind::Integer),
            text("max_credit", "每天可获取最大积分值", "txtMaxCredit", ValueKind::Integer),
            tick("code_use_flag", "使用标志", 0),
            tick("chk_validity_period", "检查证件有效期", 1),
            tick("redr_attr_1", "允许强制预约", 2),
            tick("redr_attr_2", "允许荐购", 3),
            tick("union_circ_flag", "区域流通分馆角色类型", 4),
            tick("curriculum_flag", "允许添加课程参考书", 5)};
}

} // namespace

frmReaderTypeEdit::frmReaderTypeEdit(ModalEditor::Mode mode, QStringList key, const QString& proposal,
                                     QWidget* parent)
    : ListEditor(mode, Title, std::move(key), parent) {
    setObjectName(QStringLiteral("frmReaderTypeEdit"));
    setRecord({.table = QStringLiteral("reader_type"),
               .keyColumns = {QStringLiteral("redr_type_code")},
               .what = QStringLiteral("读者类型")},
              fields());
    // The field is limited to two characters.
    line(u"redr_type_code")->setMaxLength(TypeCodePattern.size());
    // this->mode() is needed because the constructor parameter named mode hides the member
    // function.
    if (this->mode() == New)
        clearForNext(proposal);
}

bool frmReaderTypeEdit::load() {
    if (!ListEditor::load())
        return false;
    // The key stays fixed on Modify. In every other mode the code can still be typed.
    line(u"redr_type_code")->setEnabled(mode() != Modify);
    return true;
}

void frmReaderTypeEdit::accept() {
    if (mode() != New) {
        ListEditor::accept();
        return;
    }
    // Any check or store failure returns early, which leaves the typed form as it was.
    if (!check() || !LIB_DB_InTransaction([this] { return store(); }))
        return;
    // store set savedKey as its last step, so it holds the code just written.
    const QString code = savedKey().value(0);
    emit saved(code);
    // The next proposal is the saved code plus one, zero-padded to two digits. For example, "07"
    // gives "08" and "09" gives "10". A code that isn't numeric makes toInt return 0, which gives
    // "01".
    clearForNext(QStringLiteral("%1").arg(code.toInt() + 1, TypeCodePattern.size(), 10, QLatin1Char('0')));
}

// Ready for the next new type: the code given, the two default ticks, everything else empty.
void frmReaderTypeEdit::clearForNext(const QString& code) {
    // Clears every line edit and untick every box among the editor's children before setting the
    // defaults.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->clear();
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setChecked(false);
    showValue(u"redr_type_code", code);
    // Only these two flags start ticked on a new type.
    showValue(u"chk_validity_period", QStringLiteral("1"));
    showValue(u"code_use_flag", QStringLiteral("1"));
    line(u"redr_type_name")->setFocus();
}

bool frmReaderTypeEdit::store() {
    // Every mode except Modify inserts.
    const bool isNew = mode() != Modify;
    QStringList arguments = quoted({"redr_type_code", "redr_type_name", "redr_attr_1", "redr_attr_2"});
    // A literal NULL is the fifth argument, between redr_attr_2 and chk_validity_period.
    arguments << QStringLiteral("NULL");
    arguments << quoted({"chk_validity_period", "max_lend_qty", "max_debt_amt", "max_preg_qty",
                         "max_preg_days", "code_use_flag", "union_circ_flag", "remark"});
    if (isNew) {
        // Only an insert passes dates: the server date twice, after remark and before the operator
        // number.
        const QString today = LIB_GetEnv(envcode::ServerDate).toString();
        arguments << LIB_SQLStr(today) << LIB_SQLStr(today);
    }
    arguments << LIB_SQLStr(gstrOperNo);
    for (const char* number :
         {"deposit_base", "deposit_ratio", "max_rele_qty", "max_rele_days", "max_credit"})
        arguments << LIB_SQLStr(numberText(decimalValue(value(QString::fromLatin1(number)))));
    arguments << quoted({"curriculum_flag"});
    // The argument order must follow the called procedure's parameters. The procedure name depends
    // only on isNew.
    if (!dbCall((isNew ? QStringLiteral(" insert_reader_type ") : QStringLiteral(" XT_reader_type ")) +
                arguments.join(QLatin1Char(','))))
        return false;
    // Logged only after the call succeeds, with the code and name as they stand in the form.
    LIB_WriteOperLog(isNew ? circlog::ReaderTypeAdded : circlog::ReaderTypeChanged, {}, {}, {},
                     value(u"redr_type_code"), value(u"redr_type_name"));
    setSavedKey({value(u"redr_type_code")});
    return true;
}
