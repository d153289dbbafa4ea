/*
 * Edits the library-wide parameter rows of sys_comm_para with codes 01 to 23 and 33 to 54, shown
 * as one form in three frames. While the frames are built, FieldKit gets one entry per code: a
 * caption, a function that shows a stored value and a function that produces the value to save.
 * buildChecks then collects the validations, which point at widgets created during the build.
 * readContents loads the rows into m_stored and the classification schemes, and showStored pushes
 * each code's value into its field. save runs the checks, builds every owned row, deletes and
 * reinserts them inside m_set.save, adopts them as stored and refreshes the program-wide copy of
 * the parameter rows.
 */
#include "frmBaseParam.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "FieldKit.h"
#include "LibMsg.h"
#include "OperLogCodes.h"
#include "RuntimeEnv.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

VELLUM_REGISTER_WINDOW(frmBaseParam, Save, Cancel)

namespace {

// The two code ranges here must match DeleteSql and ownedCodes. A save deletes exactly these codes
// and writes back only what ownedCodes lists, so if the ranges differ, rows are lost or
// duplicated.
const QString ReadSql = QStringLiteral(" SELECT sys_para_code,sys_para_descr,sys_para_value "
                                       " FROM sys_comm_para "
                                       " WHERE (sys_para_code>='01' AND sys_para_code<='23') "
                                       " OR (sys_para_code>='33' AND sys_para_code<='54') "
                                       " ORDER BY sys_para_code");
// Same ranges as ReadSql. Rows with codes 24 to 32 and above 54 are never touched.
const QString DeleteSql = QStringLiteral(" DELETE FROM sys_comm_para"
                                         " WHERE (sys_para_code>='01' AND sys_para_code<='23') OR "
                                         "(sys_para_code>='33' AND sys_para_code<='54') ");

// Value rules for kit edits: WholeNumber for counts and milliseconds, Money for prices, fines and
// penalty amounts.
const ValueRule WholeNumber{.kind = ValueKind::Integer};
const ValueRule Money{.kind = ValueKind::Amount};
// The loan period of new books may grow or shrink by whole days.
const ValueRule SignedDays{.kind = ValueKind::Code, .pattern = QStringLiteral("-?[0-9]{1,4}")};

// Builds the owned codes as zero-padded two-digit strings in ascending order. For example, 7
// becomes "07". That gives 23 codes from the first range and 22 from the second, 45 in all.
QStringList ownedCodes() {
    QStringList codes;
    for (int code = 1; code <= 54; ++code) {
        // Skips 24 to 32, the gap between the two SQL ranges.
        if (code <= 23 || code >= 33)
            codes << QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
    }
    return codes;
}

} // namespace

frmBaseParam::frmBaseParam(QWidget* parent)
    : ChildWindow(parent), m_kit(new FieldKit(this)),
      m_set(QStringLiteral("系统基本参数"), [this] { reload(); }) {
    // ReadSql is the same query readContents runs, so m_set and the window read the same rows.
    m_set.setReads({ReadSql});
    // Any edit reported by the kit marks the window dirty. readContents and save clear the flag
    // once the stored values are shown again.
    connect(m_kit, &FieldKit::edited, this, [this] { setDirty(true); });
    setWindowTitle(QStringLiteral("系统基本参数"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // Frames are created in this order, and each build call adds its fields in call order, so the
    // calls below decide the on-screen order.
    Frame basic = m_kit->addFrame(content, QStringLiteral("基本参数"));
    Frame catalogue = m_kit->addFrame(content, QStringLiteral("采编参数"));
    Frame circulation = m_kit->addFrame(content, QStringLiteral("流通参数"));
    buildBasicFrame(basic);
    buildCatalogueFrame(catalogue);
    buildCirculationFrame(circulation);
    // The stretch keeps the frames at the top when the scroll area is taller than its content.
    column->addStretch();

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrParams"));
    // Resizable, so the content widget follows the viewport's width instead of keeping its own
    // size hint.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    auto* help = new QLabel(
        QStringLiteral("用于设置用户图书馆的基本信息以及编目，流通业务中所使用的基本参数。"), this);
    help->setObjectName(QStringLiteral("lblHelp"));
    help->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll);
    layout->addWidget(help);

    // Must come after the three build calls. The checks capture m_loanDelay, m_acceptDate and the
    // SwitchedNumber and Penalty members by value, and before the build these are still null.
    buildChecks();
}

// Acts only on Save and Cancel, and only while that key is enabled. Any other key and the integer
// argument are ignored.
void frmBaseParam::subOperate(const QString& key, int) {
    if (key == QLatin1String("Save") && isKeyEnabled(key))
        save();
    else if (key == QLatin1String("Cancel") && isKeyEnabled(key))
        cancel();
}

// ---- layout ----

void frmBaseParam::buildBasicFrame(Frame& frame) {
    frame.box->setObjectName(QStringLiteral("fraBasic"));
    m_kit->addText(frame, QStringLiteral("01"), QStringLiteral("图书馆名称"),
                   QStringLiteral("txtLibraryName"));
    m_kit->addText(frame, QStringLiteral("02"), QStringLiteral("图书馆WWW地址"),
                   QStringLiteral("txtLibraryUrl"));
    m_kit->addFlag(frame, QStringLiteral("47"), QStringLiteral("启用分馆模式"),
                   QStringLiteral("chkBranchMode"));
}

void frmBaseParam::buildCatalogueFrame(Frame& frame) {
    frame.box->setObjectName(QStringLiteral("fraCatalogue"));
    addClassification(frame);
    // Code 14 keeps two values in one row. The ',' argument is the separator between the two
    // edits' parts in the stored value.
    m_kit->addPair(frame, QStringLiteral("14"), QStringLiteral("CALIS馆标识及馆代码"), QLatin1Char(','),
                   QStringLiteral("CALIS馆标识"), QStringLiteral("txtCalisId"), QStringLiteral("CALIS馆代码"),
                   QStringLiteral("txtCalisCode"));
    m_kit->addText(frame, QStringLiteral("18"), QStringLiteral("CNMARC索书号字段"),
                   QStringLiteral("txtCnmarcCallNo"), {}, 8);
    m_kit->addText(frame, QStringLiteral("19"), QStringLiteral("USMARC索书号字段"),
                   QStringLiteral("txtUsmarcCallNo"), {}, 8);
    m_kit->addText(frame, QStringLiteral("20"), QStringLiteral("索书号分隔符"),
                   QStringLiteral("txtCallNoSeparator"), {}, 4);
    addAcceptDate(frame);
    m_kit->addFlag(frame, QStringLiteral("11"), QStringLiteral("使用拼音/题名压缩键"),
                   QStringLiteral("chkCompressionKeys"));
    m_kit->addFlag(frame, QStringLiteral("12"), QStringLiteral("对所有复本自动生成条码号"),
                   QStringLiteral("chkAutoBarcode"));
    m_kit->addFlag(frame, QStringLiteral("15"), QStringLiteral("生成905字段时删除原有905字段"),
                   QStringLiteral("chkDelete905"));
    m_kit->addFlag(frame, QStringLiteral("21"), QStringLiteral("启用最大种次号生成索书号"),
                   QStringLiteral("chkMaxSerialCallNo"));
}

void frmBaseParam::buildCirculationFrame(Frame& frame) {
    frame.box->setObjectName(QStringLiteral("fraCirculation"));
    // Kept so buildChecks can reject delays above 50000.
    m_loanDelay = m_kit->addText(frame, QStringLiteral("05"), QStringLiteral("借阅延时时间(毫秒)"),
                                 QStringLiteral("txtLoanDelay"), WholeNumber, 8);
    m_kit->addText(frame, QStringLiteral("06"), QStringLiteral("借阅提示价格(元)"),
                   QStringLiteral("txtWarnPrice"), Money, 8);
    addReserveLimit(frame);
    // The second item of each pair is the stored value: "0" for the first entry, "1" for the
    // second.
    m_kit->addChoice(
        frame, QStringLiteral("09"), QStringLiteral("罚款尾数处理"), QStringLiteral("cboFineRounding"),
        {{QStringLiteral("取整"), QStringLiteral("0")}, {QStringLiteral("四舍五入"), QStringLiteral("1")}});
    addFinePrecision(frame);
    m_kit->addPair(frame, QStringLiteral("22"), QStringLiteral("扫条码时的特别条码"), QLatin1Char(';'),
                   QStringLiteral("书证切换特别条码"), QStringLiteral("txtCardSwitchBarcode"),
                   QStringLiteral("借还切换特别条码"), QStringLiteral("txtLoanSwitchBarcode"));
    // Kept, like the other SwitchedNumber and Penalty results below, so the checks can reject a
    // switched-on zero.
    m_minUseDays = m_kit->addSwitchedNumber(frame, QStringLiteral("23"), QStringLiteral("图书最小使用天数"),
                                            QStringLiteral("MinUseDays"));
    m_reserveOverdue = addPenalty(frame, QStringLiteral("33"), QStringLiteral("预约到书过期置违章"),
                                  QStringLiteral("ReserveOverdue"), QStringLiteral("停预约"));
    m_delegateOverdue = addPenalty(frame, QStringLiteral("34"), QStringLiteral("委托到书过期置违章"),
                                   QStringLiteral("DelegateOverdue"), QStringLiteral("停委托"));
    // SignedDays lets the stored number be negative, such as "-3", unlike the other switched
    // numbers, which use the kit's default rule.
    m_newBookPeriod =
        m_kit->addSwitchedNumber(frame, QStringLiteral("35"), QStringLiteral("新书借阅期限动态调整"),
                                 QStringLiteral("NewBookPeriod"), SignedDays);
    m_reloanInterval =
        m_kit->addSwitchedNumber(frame, QStringLiteral("43"), QStringLiteral("再次借阅同种书间隔天数"),
                                 QStringLiteral("ReloanInterval"));
    m_compensationDays =
        m_kit->addSwitchedNumber(frame, QStringLiteral("48"), QStringLiteral("赔书预处理有效天数"),
                                 QStringLiteral("CompensationDays"));
    m_kit->addChoice(
        frame, QStringLiteral("51"), QStringLiteral("手机读者证件生成方式"), QStringLiteral("cboMobileCard"),
        {{QStringLiteral("条码"), QStringLiteral("0")}, {QStringLiteral("二维码"), QStringLiteral("1")}});

    // The plain on/off parameters, one checkbox each. The captions are UTF-8 literals, hence
    // fromUtf8, while codes and object names stay Latin-1.
    struct FlagField {
        const char* code;
        const char* caption;
        const char* name;
    };
    const FlagField flags[] = {
        {"03", "提供预约服务", "chkReservation"},
        {"04", "允许借阅同种书", "chkSameTitleLoan"},
        {"07", "提供委托借阅服务", "chkDelegation"},
        {"36", "借书需要验证密码", "chkLoanPassword"},
        {"37", "同种书可在多个馆藏地预约", "chkMultiLocationReserve"},
        {"38", "书刊调拨采用直接调拨方式", "chkDirectTransfer"},
        {"39", "预约(委托)接收时重算保留截止日期", "chkRecomputeHoldEnd"},
        {"40", "预约(委托)接收时检查接收地", "chkCheckReceiver"},
        {"41", "预约时本校区取书地采用书刊收藏地", "chkOwnCampusPickup"},
        {"44", "本校区存在所需图书仍可申请委托借阅", "chkDelegateDespiteOwn"},
        {"45", "超期处理采用停借方式", "chkOverdueSuspend"},
        {"46", "异校区无可借图书时仍可申请委托借阅", "chkDelegateWithoutOther"},
        {"49", "需要审核读者所添加课程参考书", "chkApproveCourseBooks"},
        {"50", "开通读者积分功能", "chkReaderPoints"},
        {"52", "开通读者送书服务", "chkBookDelivery"},
        {"53", "开通PDA服务", "chkPda"},
        {"54", "罚款计算扣除闭馆日天数", "chkSkipClosedDays"},
    };
    for (const FlagField& flag : flags)
        m_kit->addFlag(frame, QString::fromLatin1(flag.code), QString::fromUtf8(flag.caption),
                       QString::fromLatin1(flag.name));
}

// Builds a switch and its three widgets in one row and registers the code. The stored value is
// count, penalty type and amount joined by ';'. The returned Penalty holds the widget pointers the
// checks need.
frmBaseParam::Penalty frmBaseParam::addPenalty(Frame& frame, const QString& code, const QString& caption,
                                               const QString& name, const QString& thirdType) {
    // The first two types are the same for both codes. Only the third caption, stored as "2",
    // differs per code.
    const Choices types = {{QStringLiteral("停借"), QStringLiteral("0")},
                           {QStringLiteral("罚款"), QStringLiteral("1")},
                           {thirdType, QStringLiteral("2")}};
    QLineEdit* count = m_kit->newEdit(QStringLiteral("txt") + name + QStringLiteral("Count"), WholeNumber, 4);
    QComboBox* type = m_kit->newCombo(QStringLiteral("cbo") + name + QStringLiteral("Penalty"));
    QLineEdit* amount = m_kit->newEdit(QStringLiteral("txt") + name + QStringLiteral("Amount"), Money, 8);
    // Passed to newSwitch together with the three widgets it governs, so the switch can put them
    // back to "0", the first type and "0".
    const auto zero = [count, type, amount] {
        count->setText(QStringLiteral("0"));
        type->setCurrentIndex(0);
        amount->setText(QStringLiteral("0"));
    };
    QCheckBox* on = m_kit->newSwitch(QStringLiteral("chk") + name, {count, type, amount}, zero);
    auto* fields = new QHBoxLayout;
    fields->addWidget(on);
    fields->addWidget(new QLabel(QStringLiteral("次数")));
    fields->addWidget(count);
    fields->addWidget(new QLabel(QStringLiteral("处理")));
    fields->addWidget(type);
    fields->addWidget(new QLabel(QStringLiteral("天数/金额")));
    fields->addWidget(amount);
    fields->addStretch();
    m_kit->addRow(frame, caption, fields);
    // Holds only pointers, so the lambdas copy it by value and still reach the live widgets.
    const Penalty penalty{on, count, type, amount};
    m_kit->setField(code,
                    {caption,
                     [penalty, types](const QString& value) {
                         const QStringList parts = value.split(QLatin1Char(';'));
                         // The count part alone decides on or off. For example, "2;1;5.5" becomes
                         // checked, with count "2", type "1" and amount "5.5", while "0;0;0"
                         // becomes unchecked.
                         const bool enabled = decimalValue(parts.value(0)) != 0;
                         penalty.on->setChecked(enabled);
                         for (QWidget* part :
                              {static_cast<QWidget*>(penalty.count), static_cast<QWidget*>(penalty.type),
                               static_cast<QWidget*>(penalty.amount)})
                             part->setEnabled(enabled);
                         // When off, every widget shows the zero state, whatever the other parts
                         // hold.
                         showChoice(penalty.type, types, enabled ? parts.value(1) : QStringLiteral("0"));
                         penalty.count->setText(enabled ? parts.value(0).trimmed() : QStringLiteral("0"));
                         // Everything after the second ';' is joined back, so an amount that
                         // itself holds ';' is kept whole.
                         penalty.amount->setText(enabled ? parts.mid(2).join(QLatin1Char(';')).trimmed()
                                                         : QStringLiteral("0"));
                     },
                     [penalty] { return penaltyValue(penalty); }});
    return penalty;
}

// 08: the count with its unit; per title it is stored as the negative.
void frmBaseParam::addReserveLimit(Frame& frame) {
    QLineEdit* number = m_kit->newEdit(QStringLiteral("txtReserveLimit"), WholeNumber, 8);
    QComboBox* unit = m_kit->newCombo(QStringLiteral("cboReserveUnit"));
    unit->addItems({QStringLiteral("按册"), QStringLiteral("按种")});
    auto* fields = new QHBoxLayout;
    fields->addWidget(number);
    fields->addWidget(unit);
    fields->addStretch();
    const QString caption = QStringLiteral("书刊预约(委托)最大人数");
    m_kit->addRow(frame, caption, fields);
    m_kit->setField(QStringLiteral("08"),
                    {caption,
                     [number, unit](const QString& value) {
                         const double count = decimalValue(value);
                         unit->setCurrentIndex(count < 0 ? 1 : 0);
                         number->setText(count < 0 ? numberText(-count) : value.trimmed());
                     },
                     [number, unit] {
                         // The typed sign is dropped with fabs first. Typing "-5" with index 0
                         // saves "5", and with index 1 saves "-5".
                         const double count = std::fabs(decimalValue(number->text()));
                         return numberText(unit->currentIndex() == 1 ? -count : count);
                     }});
}

// Code 13 shows a classification scheme, stored by its id.
void frmBaseParam::addClassification(Frame& frame) {
    QComboBox* combo = m_kit->newCombo(QStringLiteral("cboClassification"));
    auto* fields = new QHBoxLayout;
    fields->addWidget(combo);
    fields->addStretch();
    const QString caption = QStringLiteral("系统使用的图书分类法");
    m_kit->addRow(frame, caption, fields);
    m_kit->setField(QStringLiteral("13"),
                    {caption,
                     [this, combo](const QString& value) { showChoice(combo, m_classifications, value); },
                     [combo] { return choiceValue(combo); }});
}

// 10 is written back as it was read, so the window shows it without letting it be edited.
void frmBaseParam::addFinePrecision(Frame& frame) {
    // Read-only: the value function below ignores the edit's text.
    QLineEdit* edit = m_kit->newEdit(QStringLiteral("txtFinePrecision"), {}, 8);
    edit->setReadOnly(true);
    auto* fields = new QHBoxLayout;
    fields->addWidget(edit);
    fields->addStretch();
    const QString code = QStringLiteral("10");
    const QString caption = QStringLiteral("罚款尾数处理精度(元)");
    m_kit->addRow(frame, caption, fields);
    m_kit->setField(code, {caption, [edit](const QString& value) { edit->setText(value); },
                           [this, code] {
                               // Saves the value last read or saved for code 10. With no such row
                               // the saved value is empty.
                               const auto read = m_stored.find(code);
                               return read == m_stored.end() ? QString() : read->second.value;
                           }});
}

// Code 42 is stored as the id of the checked radio button: "0" for the first, "1" for the second.
void frmBaseParam::addAcceptDate(Frame& frame) {
    m_acceptOption = new QRadioButton(QStringLiteral("验收"));
    m_acceptOption->setObjectName(QStringLiteral("optAcceptDate"));
    auto* shelve = new QRadioButton(QStringLiteral("典藏"));
    shelve->setObjectName(QStringLiteral("optShelveDate"));
    m_acceptDate = new QButtonGroup(this);
    m_acceptDate->addButton(m_acceptOption, 0);
    m_acceptDate->addButton(shelve, 1);
    // The buttons are not created through the kit, so they are watched explicitly to take part in
    // its edited signal like the other widgets.
    m_kit->watch(m_acceptOption);
    m_kit->watch(shelve);
    auto* fields = new QHBoxLayout;
    fields->addWidget(m_acceptOption);
    fields->addWidget(shelve);
    fields->addStretch();
    const QString caption = QStringLiteral("入藏时间生成方式");
    m_kit->addRow(frame, caption, fields);
    m_kit->setField(QStringLiteral("42"),
                    {caption,
                     [group = m_acceptDate](const QString& value) {
                         const QString stored = value.trimmed();
                         // In an exclusive group a checked button cannot be unchecked by
                         // setChecked(false). Turning exclusivity off lets a stored value that
                         // matches neither id, such as an empty one, leave both buttons clear.
                         group->setExclusive(false);
                         for (QAbstractButton* button : group->buttons())
                             button->setChecked(QString::number(group->id(button)) == stored);
                         group->setExclusive(true);
                     },
                     [group = m_acceptDate] {
                         // checkedId is -1 when nothing is checked, which saves as empty. The last
                         // but one check blocks that case before any save.
                         return group->checkedId() < 0 ? QString() : QString::number(group->checkedId());
                     }});
}

// ---- checks and values ----

void frmBaseParam::buildChecks() {
    // Factories for the zero checks. A field whose switch is off always passes, whatever its
    // number says.
    const auto switchedZero = [](const SwitchedNumber& field) {
        return [field] { return field.on->isChecked() && decimalValue(field.number->text()) == 0; };
    };
    const auto countZero = [](const Penalty& penalty) {
        return [penalty] { return penalty.on->isChecked() && decimalValue(penalty.count->text()) == 0; };
    };
    const auto amountZero = [](const Penalty& penalty) {
        // Uses penaltyAmount, so a suspension of "0.5" days counts as zero after truncation, as it
        // would be stored.
        return [penalty] { return penalty.on->isChecked() && decimalValue(penaltyAmount(penalty)) == 0; };
    };
    // The checks run in this order, and only the first failing one is reported, so the order
    // decides which message the user sees first.
    m_checks = {
        {[edit = m_loanDelay] { return decimalValue(edit->text()) > 50000; },
         QStringLiteral("借阅延时时间过大，请将其改为50000以内！"), m_loanDelay},
        {switchedZero(m_minUseDays), QStringLiteral("图书最小使用天数不能为零。"), m_minUseDays.number},
        {countZero(m_reserveOverdue), QStringLiteral("预约到书过期置违章次数不能为零。"),
         m_reserveOverdue.count},
        {amountZero(m_reserveOverdue), QStringLiteral("预约到书过期置违章停借天数或者罚款金额不能为零。"),
         m_reserveOverdue.amount},
        {countZero(m_delegateOverdue), QStringLiteral("委托到书过期置违章次数不能为零。"),
         m_delegateOverdue.count},
        {amountZero(m_delegateOverdue), QStringLiteral("委托到书过期置违章停借天数或者罚款金额不能为零。"),
         m_delegateOverdue.amount},
        {switchedZero(m_newBookPeriod), QStringLiteral("新书借阅期限动态调整天数不能为零。"),
         m_newBookPeriod.number},
        {switchedZero(m_reloanInterval), QStringLiteral("再次借阅同种书间隔天数不能为零。"),
         m_reloanInterval.number},
        {[group = m_acceptDate] { return group->checkedId() < 0; },
         QStringLiteral("请选择入藏时间生成方式。"), m_acceptOption},
        {switchedZero(m_compensationDays), QStringLiteral("赔书预处理有效天数不能为零。"),
         m_compensationDays.number},
    };
}

// Stops at the first failing check. It shows that check's message, focuses its widget and scrolls
// it into view inside the frames, then returns false.
bool frmBaseParam::passesChecks() {
    for (const Check& check : m_checks) {
        if (!check.fails())
            continue;
        LIB_ShowMsg(QStringLiteral("W") + check.message);
        check.focus->setFocus();
        m_scroll->ensureWidgetVisible(check.focus);
        return false;
    }
    return true;
}

// Suspension days are whole days: the amount of a "停借" penalty is cut to its whole part.
QString frmBaseParam::penaltyAmount(const Penalty& penalty) {
    const QString amount = penalty.amount->text().trimmed();
    if (choiceValue(penalty.type) != QLatin1String("0"))
        return amount;
    return numberText(std::trunc(decimalValue(amount)));
}

QString frmBaseParam::penaltyValue(const Penalty& penalty) {
    // The switched-off form reads back as off, because its count part is 0.
    if (!penalty.on->isChecked())
        return QStringLiteral("0;0;0");
    return penalty.count->text().trimmed() + QLatin1Char(';') + choiceValue(penalty.type) + QLatin1Char(';') +
           penaltyAmount(penalty);
}

// Every owned code in ascending order; owned codes without a field ("16", "17") go back as read.
frmBaseParam::Rows frmBaseParam::ownedRows() const {
    Rows rows;
    for (const QString& code : ownedCodes()) {
        if (const auto param = m_kit->fields().find(code); param != m_kit->fields().end())
            rows[code] = {param->second.caption, param->second.value()};
        else if (const auto read = m_stored.find(code); read != m_stored.end())
            rows[code] = read->second;
    }
    return rows;
}

// ---- database ----

bool frmBaseParam::readContents() {
    // If m_set declines, nothing is read and the fields keep what they show.
    if (!m_set.remember())
        return false;
    SelectResult parameters;
    if (!dbSelect(ReadSql, parameters))
        return false;
    SelectResult classes;
    if (!dbSelect(QStringLiteral("SELECT cls_id,cls_name FROM classifica_code ORDER BY cls_id "), classes))
        return false;
    // Cleared only after both queries succeed, so a failed read leaves the previous values and
    // choices in place.
    m_stored.clear();
    for (const SelectRecord& parameter : parameters.records())
        m_stored[parameter.text(u"sys_para_code").trimmed()] = {parameter.text(u"sys_para_descr"),
                                                                parameter.text(u"sys_para_value")};
    m_classifications.clear();
    // Each entry shows "id name" and stores the id alone.
    for (const SelectRecord& scheme : classes.records())
        m_classifications.emplace_back(scheme.text(u"cls_id") + QLatin1Char(' ') + scheme.text(u"cls_name"),
                                       scheme.text(u"cls_id"));
    // Runs after m_classifications is filled, so code 13 finds its choice.
    showStored();
    setDirty(false);
    return true;
}

void frmBaseParam::showStored() {
    m_kit->showValues([this](const QString& code) {
        const auto read = m_stored.find(code);
        return read == m_stored.end() ? QString() : read->second.value;
    });
}

void frmBaseParam::cancel() {
    // Reloads only when the user agrees to drop unsaved edits.
    if (confirmDiscard())
        reload();
}

void frmBaseParam::reload() {
    // Also called by m_set through the callback given in the constructor.
    if (!readContents())
        LIB_DB_ShowError();
}

// Deletes every owned row, then inserts each row in code order, returning false at the first
// statement that fails.
bool frmBaseParam::writeOwned(const Rows& rows) {
    if (!dbExecute(DeleteSql))
        return false;
    for (const auto& [code, row] : rows) {
        if (!dbExecute(
                QStringLiteral(
                    "INSERT INTO sys_comm_para (sys_para_code,sys_para_descr,sys_para_value) VALUES(") +
                LIB_SQLStr(code) + QLatin1Char(',') + LIB_SQLStr(row.descr) + QLatin1Char(',') +
                LIB_SQLStr(row.value) + QLatin1Char(')')))
            return false;
    }
    return true;
}

void frmBaseParam::save() {
    if (!passesChecks())
        return;
    // Built once, so the same rows are written and then adopted as m_stored.
    const Rows rows = ownedRows();
    const auto outcome = m_set.save([&] {
        if (!writeOwned(rows))
            return false;
        // A log row that cannot be written never blocks the change it records.
        LIB_WriteOperLog(codelog::ParametersSaved);
        return true;
    });
    // On any outcome other than Saved, the fields, m_stored and the dirty flag are left as they
    // were, and the edits stay on screen.
    if (outcome != GuardedSet::Outcome::Saved)
        return;
    // m_stored now matches the table again. Code 10 and codes without fields rely on this for the
    // next save.
    m_stored = rows;
    showStored();
    setDirty(false);
    reloadParameterRows();
    showStatusNote(QStringLiteral("系统基本参数：保存成功"));
}

// The running program reads parameters through LIB_GetSysPara; it sees the saved values at once.
void frmBaseParam::reloadParameterRows() {
    // Reads every code, not only the owned ones, because gEnv.parameterRows holds the whole table.
    // If the read fails, the old rows are kept and no signal is sent.
    SelectResult rows;
    if (!dbSelect(
            QStringLiteral("SELECT sys_para_code,sys_para_value FROM sys_comm_para ORDER BY sys_para_code"),
            rows)) {
        LIB_DB_ShowError();
        return;
    }
    gEnv.parameterRows = std::move(rows);
    emit parametersChanged();
}
