/*
 * Edits one circulation rule of circ_rule in a dialog built from a single table, Fields, whose
 * entries give each column's caption, kind of input, frame and length. An entry's position is also
 * its argument position for "LT_circ_rule" and its number in the help file. The constructor
 * declares the lines and ticks to ListEditor, lays them out in six group boxes and reads the help
 * file. load fills the controls, sets the two radio pairs from the stored row, reformats numbers
 * and, when modifying, checks whether the rule is in use. check rejects a duplicate new code or
 * clearing the flag of a rule in use, and store passes the columns to the procedure and logs the
 * change.
 */
#include "frmRuleEditNew.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "FieldKit.h"
#include "LibMsg.h"
#include "OperLog.h"
#include "OperLogCodes.h"
#include "RuntimeEnv.h"
#include "ValueKind.h"
#include "basLibCommon.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Key is a required text line. Unit and RenewBase are pairs of radio buttons that are not declared
// to ListEditor, and NotEdited columns get no control. argumentOf turns each kind into its
// procedure argument.
enum class Input { Key, Text, Whole, Decimal, Tick, Unit, RenewBase, NotEdited };

struct FieldDef {
    const char* column;
    const char* caption;
    const char* suspensionCaption; // the caption when overdue loans are suspended instead of fined
    Input input;
    // An index into FrameTitles and m_frames through Frame. NoFrame leaves the column out of the
    // layout.
    int frame;
    // Becomes the line edit's maximum length. It is 0 only for columns that get no line edit.
    int maxLength;
};

// Frame values index FrameTitles and m_frames, so the titles must stay in the enum's order;
// NoFrame has neither a title nor a group box.
enum Frame { Basic, Renewal, Reminder, Overdue, Reservation, Loss, NoFrame };
const char* const FrameTitles[] = {"基本", "续借", "催还", "超期处理", "预约委托", "遗失赔偿"};

// In the order of the procedure's arguments.
const FieldDef Fields[frmRuleEditNew::FieldCount] = {
    {"rule_no", "借阅规则代码", nullptr, Input::Key, Basic, 10},
    {"rule_name", "借阅规则名称", nullptr, Input::Text, Basic, 50},
    {"time_unit", "借期单位", nullptr, Input::Unit, Basic, 0},
    {"norm_term", "正常借期", nullptr, Input::Whole, Basic, 5},
    {"limt_lend_qty", "限借册数", nullptr, Input::Whole, Basic, 5},
    {"max_lend_qty", "本地最大册数", nullptr, Input::Whole, Basic, 5},
    {"perg_ysno", "允许预约", nullptr, Input::Tick, Reservation, 0},
    {"renew_ysno", "允许续借", nullptr, Input::Tick, Renewal, 0},
    {"max_renew_times", "最大续借次数", nullptr, Input::Whole, Renewal, 5},
    {"renew_bef_exp_days", "到期前续借天数", nullptr, Input::Whole, Renewal, 5},
    {"fst_renew_days", "首次续借时间", nullptr, Input::Whole, Renewal, 5},
    {"add_renew_days", "附加续借时间", nullptr, Input::Whole, Renewal, 5},
    {"preg_keep_days", "预约到书保留天数", nullptr, Input::Whole, Reservation, 5},
    {"min_use_days", "最小使用天数", nullptr, Input::Whole, Basic, 5},
    {"use_bef_exp_days", "到期前免催天数", nullptr, Input::Whole, Reminder, 5},
    {"use_aft_asback_days", "催还后使用天数", nullptr, Input::Whole, Reminder, 5},
    {"max_excd_times", "允许过期次数", nullptr, Input::Whole, Overdue, 5},
    {"fst_notice", "首次催还时间", nullptr, Input::Whole, Reminder, 5},
    {"snd_notice", "二次催还时间", nullptr, Input::Whole, Reminder, 5},
    {"thd_notice", "三次催还时间", nullptr, Input::Whole, Reminder, 5},
    {"unfine_ext_days", "免罚宽限期", nullptr, Input::Whole, Overdue, 5},
    {"fst_fine_days", "首次罚款天数", "首次停借周期", Input::Whole, Overdue, 5},
    {"fst_fine_price", "首次罚款单价", "首次停借天数", Input::Decimal, Overdue, 10},
    {"other_fine_price", "其他罚款单价", "其他停借天数", Input::Decimal, Overdue, 8},
    {"tech_fee", "技术处理费", nullptr, Input::Decimal, Loss, 8},
    {"serv_fee", "人工服务费", nullptr, Input::Decimal, Loss, 8},
    {"fst_notice_no", "", nullptr, Input::Text, Reminder, 10},
    {"snd_notice_no", "", nullptr, Input::Text, Reminder, 10},
    {"thd_notice_no", "", nullptr, Input::Text, Reminder, 10},
    {"preg_notice_no", "", nullptr, Input::Text, Reminder, 10},
    {"keep_book_qty", "保留本数", nullptr, Input::Whole, Basic, 5},
    {"renew_calc_flag", "续借起算", nullptr, Input::RenewBase, Renewal, 0},
    {"rule_flag", "使用标志", nullptr, Input::Tick, Basic, 0},
    {"reg_day", "", nullptr, Input::NotEdited, NoFrame, 0},
    {"upt_day", "", nullptr, Input::NotEdited, NoFrame, 0},
    {"resp_wkr", "", nullptr, Input::NotEdited, NoFrame, 0},
    {"rele_keep_days", "委托到书保留天数", nullptr, Input::Text, Reservation, 5},
    {"rele_flag", "允许委托", nullptr, Input::Tick, Reservation, 0},
};

QString columnOf(int which) {
    return QLatin1String(Fields[which].column);
}

const QString RuleHelpTitle = QStringLiteral("借阅规则：");
const QString RuleHelpText =
    QStringLiteral("用于定义该读者类型，在当前馆藏地，借阅所属图书流通类型书刊的细则。");
constexpr int RuleNoWidth = 10;
constexpr int SuspensionParameter = 45;
// readHelpFile drops lines whose number is above this.
constexpr int HighestHelpNumber = 50;
// The six frames at three per row fill a grid of two rows.
constexpr int FramesPerRow = 3;

// Any trimmed value of this system parameter other than "0" switches to the suspension captions.
bool suspendsInsteadOfFines() {
    return LIB_GetSysPara(SuspensionParameter).toString().trimmed() != QLatin1String("0");
}

// Only the three fine columns (21 to 23) have a suspension caption; every other entry keeps its
// own caption, which is empty for the notice numbers and the not-edited columns.
QMap<int, QString> captions() {
    const bool suspension = suspendsInsteadOfFines();
    QMap<int, QString> out;
    for (int i = 0; i < frmRuleEditNew::FieldCount; ++i) {
        const FieldDef& def = Fields[i];
        out[i] = QString::fromUtf8(suspension && def.suspensionCaption ? def.suspensionCaption : def.caption);
    }
    return out;
}

// The lines and ticks of the rule; the unit and the renewal base are pairs of radio buttons.
std::vector<EditorField> declaredFields(const QMap<int, QString>& captions) {
    std::vector<EditorField> out;
    for (int i = 0; i < frmRuleEditNew::FieldCount; ++i) {
        const Input input = Fields[i].input;
        EditorField field{.column = columnOf(i), .caption = captions.value(i), .objectName = {}};
        // The `continue` skips push_back, so the unit, the renewal base and the not-edited columns
        // are never read or written by ListEditor; showPairs and argumentOf handle them instead.
        switch (input) {
        case Input::Tick:
            field.objectName = QStringLiteral("chkField%1").arg(i);
            field.control = EditorField::Control::Flag;
            break;
        case Input::Key:
            // The key gets the required-value message and then falls through to become a text line
            // like the others.
            field.required = QStringLiteral("ELT703");
            [[fallthrough]];
        case Input::Text:
        case Input::Whole:
        case Input::Decimal:
            field.objectName = QStringLiteral("txtField%1").arg(i);
            // Whole maps to Integer, Decimal to Amount, and Key and Text to Text.
            field.rule = {input == Input::Whole     ? ValueKind::Integer
                          : input == Input::Decimal ? ValueKind::Amount
                                                    : ValueKind::Text};
            break;
        case Input::Unit:
        case Input::RenewBase:
        case Input::NotEdited:
            continue;
        }
        out.push_back(field);
    }
    return out;
}

} // namespace

// m_captions must be filled before setRecord and buildFrames use it, and setRecord must come
// before buildFrames because addField fetches the lines and ticks by column through line() and
// flag().
frmRuleEditNew::frmRuleEditNew(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, QLatin1Char(' ') + Title, std::move(key), parent), m_captions(captions()) {
    setObjectName(QStringLiteral("frmRuleEditNew"));
    setRecord({.table = QStringLiteral("circ_rule"),
               .keyColumns = {QStringLiteral("rule_no")},
               .what = QStringLiteral("借阅规则")},
              declaredFields(m_captions), Layout::Own);
    readHelpFile();
    auto* layout = new QVBoxLayout(this);
    auto* frames = new QGridLayout;
    buildFrames();
    for (size_t i = 0; i < m_frames.size(); ++i)
        frames->addWidget(m_frames[i], static_cast<int>(i) / FramesPerRow,
                          static_cast<int>(i) % FramesPerRow);
    layout->addLayout(frames);
    auto* help = new QGroupBox(this);
    auto* helpLayout = new QVBoxLayout(help);
    m_helpTitle = new QLabel(help);
    m_helpTitle->setObjectName(QStringLiteral("lblHelpTitle"));
    m_helpText = new QLabel(help);
    m_helpText->setObjectName(QStringLiteral("lblHelpText"));
    m_helpText->setWordWrap(true);
    helpLayout->addWidget(m_helpTitle);
    helpLayout->addWidget(m_helpText);
    layout->addWidget(help);
    addButtons(layout);
    // -1 is no field number, so unless the help file has a line for it the general rule help shows
    // until a control takes focus.
    showHelp(-1);
    // A new rule starts with its use flag ticked.
    if (this->mode() == New)
        flag(u"rule_flag")->setChecked(true);
    // OK stays disabled until the user edits a line or clicks a tick or a radio button.
    setOkEnabled(false);
}

// The viewer comes back unloaded; the caller must call load and then exec, as showRuleReadOnly
// does.
std::unique_ptr<frmRuleEditNew> frmRuleEditNew::viewer(const QString& ruleNo, QWidget* parent) {
    auto editor = std::make_unique<frmRuleEditNew>(Modify, QStringList{ruleNo}, parent);
    // This runs after construction because it looks up the OK/Cancel box that addButtons created.
    editor->makeReadOnly();
    return editor;
}

void frmRuleEditNew::makeReadOnly() {
    setWindowTitle(QStringLiteral("借阅规则"));
    // Disabling a group box also disables every control inside it.
    for (QGroupBox* frame : m_frames)
        frame->setEnabled(false);
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("btnOkCancel"));
    buttons->button(QDialogButtonBox::Ok)->hide();
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("退出(&Q)"));
}

void frmRuleEditNew::buildFrames() {
    for (const char* title : FrameTitles) {
        auto* frame = new QGroupBox(QString::fromUtf8(title), this);
        new QFormLayout(frame);
        m_frames.push_back(frame);
    }
    // Tab goes through the fields in their order, from frame to frame.
    std::vector<QWidget*> tabOrder;
    // Fields are added in table order, so rows inside a frame follow their field numbers and Tab
    // follows the numbers across frames. For example, field 6, allowing reservations, is in the
    // reservation frame, but Tab moves from it to field 7 in the renewal frame.
    for (int i = 0; i < FieldCount; ++i) {
        if (Fields[i].frame != NoFrame)
            addField(m_frames[static_cast<size_t>(Fields[i].frame)], i, tabOrder);
    }
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void frmRuleEditNew::addField(QWidget* frame, int which, std::vector<QWidget*>& tabOrder) {
    auto* form = static_cast<QFormLayout*>(frame->layout());
    const FieldDef& def = Fields[which];
    // Each pair gets its own row widget because radio buttons are exclusive among siblings. A
    // shared parent would make all four buttons exclude one another. The second button starts
    // checked.
    const auto pair = [&](QRadioButton*& first, const char* firstText, const char* firstName,
                          QRadioButton*& second, const char* secondText, const char* secondName) {
        auto* row = new QWidget(frame);
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        first = new QRadioButton(QString::fromUtf8(firstText), row);
        first->setObjectName(QLatin1String(firstName));
        second = new QRadioButton(QString::fromUtf8(secondText), row);
        second->setObjectName(QLatin1String(secondName));
        second->setChecked(true);
        box->addWidget(first);
        box->addWidget(second);
        for (QRadioButton* button : {first, second}) {
            tabOrder.push_back(button);
            watch(button, which);
            connect(button, &QRadioButton::clicked, this, [this] { setOkEnabled(true); });
        }
        form->addRow(row);
    };
    switch (def.input) {
    case Input::Unit:
        pair(m_hours, "以小时计", "optHours", m_days, "以天计", "optDays");
        return;
    case Input::RenewBase:
        pair(m_fromRenewDay, "续借日起", "optFromRenewDay", m_fromDueDate, "期满日起", "optFromDueDate");
        // The renewal base defaults to its first button, unlike the unit, which keeps the second
        // (days).
        m_fromRenewDay->setChecked(true);
        return;
    case Input::Tick: {
        // This is the check box that setRecord created for this Tick column.
        QCheckBox* box = flag(columnOf(which));
        tabOrder.push_back(box);
        watch(box, which);
        connect(box, &QCheckBox::clicked, this, [this] { setOkEnabled(true); });
        form->addRow(box);
        return;
    }
    default:
        break;
    }
    QLineEdit* edit = line(columnOf(which));
    edit->setMaxLength(def.maxLength);
    tabOrder.push_back(edit);
    watch(edit, which);
    // textEdited fires only on user typing, not on setText, so the formatting by formatField and
    // load does not enable OK.
    connect(edit, &QLineEdit::textEdited, this, [this] { setOkEnabled(true); });
    // editingFinished fires on Enter or when focus leaves, so codes and amounts are normalised as
    // soon as the user moves on.
    connect(edit, &QLineEdit::editingFinished, this, [this, which] { formatField(which); });
    // The notice-number columns have empty captions, so their rows carry blank labels.
    form->addRow(m_captions[which], edit);
}

// Focusing a control shows the help of its field.
void frmRuleEditNew::watch(QWidget* control, int which) {
    // eventFilter reads this property back to know which field's help to show.
    control->setProperty("field", which);
    control->installEventFilter(this);
}

// Lines "NN…：help"; a field number up to 50 and the text after the first "：".
void frmRuleEditNew::readHelpFile() {
    // If the file is missing or unreadable, m_help stays empty and the general rule help shows for
    // every field.
    QFile file(gEnv.folders[folder::Cfg] + QStringLiteral("sys/ruleedit.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString text = in.readLine();
        bool numbered = false;
        // Only the first two characters are parsed. "05：text" gives 5, but "5：text" reads "5：" and
        // fails, so single digits need a leading zero. A later line with the same number replaces
        // an earlier one.
        const int number = text.left(2).toInt(&numbered);
        const qsizetype colon = text.indexOf(QStringLiteral("："));
        if (numbered && number <= HighestHelpNumber && colon >= 0)
            m_help[number] = text.mid(colon + 1).trimmed();
    }
}

void frmRuleEditNew::showHelp(int which) {
    const bool known = m_help.contains(which);
    // The title is the field's current caption, so the suspension wording shows when that
    // parameter is on.
    m_helpTitle->setText(known ? m_captions.value(which) + QStringLiteral("：") : RuleHelpTitle);
    m_helpText->setText(known ? m_help.value(which) : RuleHelpText);
}

bool frmRuleEditNew::eventFilter(QObject* watched, QEvent* event) {
    // Only controls marked by watch carry the property. The event is always passed on, so focus
    // handling stays unchanged.
    if (event->type() == QEvent::FocusIn && watched->property("field").isValid())
        showHelp(watched->property("field").toInt());
    return ListEditor::eventFilter(watched, event);
}

// Enter moves on to the next field instead of pressing OK.
void frmRuleEditNew::keyPressEvent(QKeyEvent* event) {
    // Only a line edit with focus redirects Enter; in any other control the key keeps its default
    // handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        qobject_cast<QLineEdit*>(focusWidget())) {
        focusNextChild();
        return;
    }
    ListEditor::keyPressEvent(event);
}

void frmRuleEditNew::formatField(int which) {
    QLineEdit* edit = line(columnOf(which));
    const QString text = edit->text().trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // A numeric code is left-padded to ten digits, so "42" becomes "0000000042". A code with other
    // characters is left as typed, and the trimmed text is written back only in these two cases.
    if (which == RuleNo && digits.match(text).hasMatch())
        edit->setText(text.rightJustified(RuleNoWidth, QLatin1Char('0')).right(RuleNoWidth));
    else if (Fields[which].input == Input::Decimal && !text.isEmpty())
        edit->setText(QString::number(decimalValue(text), 'f', 2));
}

void frmRuleEditNew::setOkEnabled(bool enabled) {
    // This relies on the button box that addButtons created in the constructor.
    findChild<QDialogButtonBox*>(QStringLiteral("btnOkCancel"))
        ->button(QDialogButtonBox::Ok)
        ->setEnabled(enabled);
}

bool frmRuleEditNew::ruleInUse(const QString& ruleNo, bool& ok) {
    SelectResult combinations;
    SelectResult loans;
    // Because of &&, the loan query runs only when the combination query succeeded. Either failure
    // clears ok and makes the result false.
    ok = dbSelect(QStringLiteral("SELECT rule_no FROM rule_comp WHERE rule_no=") + LIB_SQLStr(ruleNo),
                  combinations) &&
         dbSelect(QStringLiteral("SELECT rule_no_f FROM lend_lst WHERE rule_no_f=") + LIB_SQLStr(ruleNo),
                  loans);
    return ok && (combinations.recordCount() > 0 || loans.recordCount() > 0);
}

bool frmRuleEditNew::load() {
    // A new rule has no stored row, so it keeps its defaults and skips the reading below.
    if (!ListEditor::load())
        return false;
    if (mode() == New)
        return true;
    if (!showPairs())
        return false;
    // Only columns with a line edit are reformatted, so stored numbers show the same way as typed
    // ones.
    for (int i = 0; i < FieldCount; ++i) {
        if (line(columnOf(i)))
            formatField(i);
    }
    // The viewer also comes through here, since it is built in Modify mode. A failed in-use query
    // makes load fail.
    if (mode() == Modify) {
        line(u"rule_no")->setEnabled(false);
        bool ok = true;
        m_inUse = ruleInUse(key().value(0), ok);
        if (!ok)
            return false;
        // A rule in use cannot have its flag cleared from the check box.
        flag(u"rule_flag")->setEnabled(!m_inUse);
    }
    // Filling the controls must not count as an edit.
    setOkEnabled(false);
    return true;
}

// The unit and the renewal base of the stored rule on their radio buttons.
bool frmRuleEditNew::showPairs() {
    SelectResult rows;
    if (!dbSelect(QStringLiteral("SELECT time_unit,renew_calc_flag FROM circ_rule WHERE rule_no=") +
                      LIB_SQLStr(key().value(0)),
                  rows))
        return false;
    const auto row = rows.first();
    const QString unit = row ? row->text(u"time_unit") : QString();
    const QString renewBase = row ? row->text(u"renew_calc_flag") : QString();
    (unit == QLatin1String("H") ? m_hours : m_days)->setChecked(true);
    (renewBase == QLatin1String("0") ? m_fromRenewDay : m_fromDueDate)->setChecked(true);
    return true;
}

bool frmRuleEditNew::check() {
    if (mode() == Modify) {
        // The flag's box is already disabled for a rule in use; this re-ticks it and refuses if
        // the flag was cleared anyway.
        if (m_inUse && !flag(u"rule_flag")->isChecked()) {
            LIB_ShowMsg(QStringLiteral("ELT702"));
            flag(u"rule_flag")->setChecked(true);
            return false;
        }
        return ListEditor::check();
    }
    if (!ListEditor::check())
        return false;
    SelectResult rows;
    // A new code must not already exist in circ_rule; a failed query shows the database error and
    // refuses.
    if (!dbSelect(QStringLiteral("SELECT rule_no FROM circ_rule WHERE rule_no=") +
                      LIB_SQLStr(value(u"rule_no")),
                  rows)) {
        LIB_DB_ShowError();
        return false;
    }
    if (rows.recordCount() > 0) {
        LIB_ShowMsg(QStringLiteral("ELT700"));
        return false;
    }
    return true;
}

QString frmRuleEditNew::argumentOf(int which) const {
    const QString column = columnOf(which);
    switch (Fields[which].input) {
    case Input::Unit:
        // The unit is stored as "H" for hours or "D" for days, and the renewal base below as "0"
        // or "1", matching what showPairs reads.
        return LIB_SQLStr(m_hours->isChecked() ? QStringLiteral("H") : QStringLiteral("D"));
    case Input::RenewBase:
        return LIB_SQLStr(m_fromRenewDay->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    case Input::Whole:
    case Input::Decimal:
        return numberText(decimalValue(value(column)));
    case Input::NotEdited:
        // Only RespWkr reaches this case, because store skips RegDay and UptDay; it receives the
        // current operator's number.
        return LIB_SQLStr(gstrOperNo);
    default:
        // Keys, text lines and ticks go through quoted, built from the control's current value.
        return quoted({column}).constFirst();
    }
}

bool frmRuleEditNew::store() {
    QStringList arguments;
    for (int i = 0; i < FieldCount; ++i) {
        // The remaining 36 columns go in table order, which must match the procedure's argument
        // order.
        if (i != RegDay && i != UptDay)
            arguments << argumentOf(i);
    }
    if (!dbCall(QStringLiteral("LT_circ_rule ") + arguments.join(QLatin1Char(',')))) {
        // A failed call leaves the generic message code for the caller to report.
        gLastErr.messageCode = QStringLiteral("ECM001");
        return false;
    }
    const QString code = value(u"rule_no");
    // The log tells an added rule from a changed one by mode, and records the code and the name.
    LIB_WriteOperLog(mode() == Modify ? circlog::RuleChanged : circlog::RuleAdded, {}, {}, {}, code,
                     value(u"rule_name"));
    setSavedKey({code});
    return true;
}
