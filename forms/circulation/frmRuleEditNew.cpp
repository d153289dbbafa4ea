#include "frmRuleEditNew.h"

#include "ErrorReport.h"
#include "FieldKit.h"
#include "LibMsg.h"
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

enum class Input { Key, Text, Whole, Decimal, Tick, Unit, RenewBase, NotEdited };

struct FieldDef {
    const char* caption;
    const char* suspensionCaption; // the caption when overdue loans are suspended instead of fined
    Input input;
    int frame;
    int maxLength;
};

enum Frame { Basic, Renewal, Reminder, Overdue, Reservation, Loss, NoFrame };
const char* const FrameTitles[] = {"基本", "续借", "催还", "超期处理", "预约委托", "遗失赔偿"};

const FieldDef Fields[frmRuleEditNew::FieldCount] = {
    {"借阅规则代码", nullptr, Input::Key, Basic, 10},
    {"借阅规则名称", nullptr, Input::Text, Basic, 50},
    {"借期单位", nullptr, Input::Unit, Basic, 0},
    {"正常借期", nullptr, Input::Whole, Basic, 5},
    {"限借册数", nullptr, Input::Whole, Basic, 5},
    {"本地最大册数", nullptr, Input::Whole, Basic, 5},
    {"允许预约", nullptr, Input::Tick, Reservation, 0},
    {"允许续借", nullptr, Input::Tick, Renewal, 0},
    {"最大续借次数", nullptr, Input::Whole, Renewal, 5},
    {"到期前续借天数", nullptr, Input::Whole, Renewal, 5},
    {"首次续借时间", nullptr, Input::Whole, Renewal, 5},
    {"附加续借时间", nullptr, Input::Whole, Renewal, 5},
    {"预约到书保留天数", nullptr, Input::Whole, Reservation, 5},
    {"最小使用天数", nullptr, Input::Whole, Basic, 5},
    {"到期前免催天数", nullptr, Input::Whole, Reminder, 5},
    {"催还后使用天数", nullptr, Input::Whole, Reminder, 5},
    {"允许过期次数", nullptr, Input::Whole, Overdue, 5},
    {"首次催还时间", nullptr, Input::Whole, Reminder, 5},
    {"二次催还时间", nullptr, Input::Whole, Reminder, 5},
    {"三次催还时间", nullptr, Input::Whole, Reminder, 5},
    {"免罚宽限期", nullptr, Input::Whole, Overdue, 5},
    {"首次罚款天数", "首次停借周期", Input::Whole, Overdue, 5},
    {"首次罚款单价", "首次停借天数", Input::Decimal, Overdue, 10},
    {"其他罚款单价", "其他停借天数", Input::Decimal, Overdue, 8},
    {"技术处理费", nullptr, Input::Decimal, Loss, 8},
    {"人工服务费", nullptr, Input::Decimal, Loss, 8},
    {"", nullptr, Input::Text, Reminder, 10},
    {"", nullptr, Input::Text, Reminder, 10},
    {"", nullptr, Input::Text, Reminder, 10},
    {"", nullptr, Input::Text, Reminder, 10},
    {"保留本数", nullptr, Input::Whole, Basic, 5},
    {"续借起算", nullptr, Input::RenewBase, Renewal, 0},
    {"使用标志", nullptr, Input::Tick, Basic, 0},
    {"", nullptr, Input::NotEdited, NoFrame, 0},
    {"", nullptr, Input::NotEdited, NoFrame, 0},
    {"", nullptr, Input::NotEdited, NoFrame, 0},
    {"委托到书保留天数", nullptr, Input::Text, Reservation, 5},
    {"允许委托", nullptr, Input::Tick, Reservation, 0},
};

const QString ReadColumns = QStringLiteral(
    "rule_no,rule_name,time_unit,norm_term,limt_lend_qty,max_lend_qty,perg_ysno,renew_ysno,max_renew_times,"
    "renew_bef_exp_days,fst_renew_days,add_renew_days,preg_keep_days,min_use_days,use_bef_exp_days,"
    "use_aft_asback_days,max_excd_times,fst_notice,snd_notice,thd_notice,unfine_ext_days,fst_fine_days,"
    "fst_fine_price,other_fine_price,tech_fee,serv_fee,fst_notice_no,snd_notice_no,thd_notice_no,"
    "preg_notice_no,keep_book_qty,renew_calc_flag,rule_flag,reg_day,upt_day,resp_wkr,rele_keep_days,rele_"
    "flag");

const QString RuleHelpTitle = QStringLiteral("借阅规则：");
const QString RuleHelpText =
    QStringLiteral("用于定义该读者类型，在当前馆藏地，借阅所属图书流通类型书刊的细则。");
constexpr int RuleNoWidth = 10;
constexpr int SuspensionParameter = 45;
constexpr int HighestHelpNumber = 50;
constexpr int FramesPerRow = 3;

bool suspendsInsteadOfFines() {
    return LIB_GetSysPara(SuspensionParameter).toString().trimmed() != QLatin1String("0");
}

} // namespace

frmRuleEditNew::frmRuleEditNew(ModalEditor::Mode mode, QStringList key, QWidget* parent)
    : ListEditor(mode, QLatin1Char(' ') + Title, std::move(key), parent) {
    setObjectName(QStringLiteral("frmRuleEditNew"));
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
    showHelp(-1);
    if (this->mode() == New)
        flag(RuleFlag)->setChecked(true);
    setOkEnabled(false);
}

std::unique_ptr<frmRuleEditNew> frmRuleEditNew::viewer(const QString& ruleNo, QWidget* parent) {
    auto editor = std::make_unique<frmRuleEditNew>(Modify, QStringList{ruleNo}, parent);
    editor->makeReadOnly();
    return editor;
}

void frmRuleEditNew::makeReadOnly() {
    setWindowTitle(QStringLiteral("借阅规则"));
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
    const bool suspension = suspendsInsteadOfFines();
    for (int i = 0; i < FieldCount; ++i) {
        const FieldDef& def = Fields[i];
        m_captions[i] =
            QString::fromUtf8(suspension && def.suspensionCaption ? def.suspensionCaption : def.caption);
        if (def.frame != NoFrame)
            addField(m_frames[static_cast<size_t>(def.frame)], i);
    }
}

void frmRuleEditNew::addField(QWidget* frame, int which) {
    auto* form = static_cast<QFormLayout*>(frame->layout());
    const FieldDef& def = Fields[which];
    const auto pair = [&](QRadioButton*& first, const char* firstText, QRadioButton*& second,
                          const char* secondText) {
        auto* row = new QWidget(frame);
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        first = new QRadioButton(QString::fromUtf8(firstText), row);
        second = new QRadioButton(QString::fromUtf8(secondText), row);
        second->setChecked(true);
        box->addWidget(first);
        box->addWidget(second);
        for (QRadioButton* button : {first, second}) {
            button->installEventFilter(this);
            button->setProperty("field", which);
            connect(button, &QRadioButton::clicked, this, [this] { setOkEnabled(true); });
        }
        form->addRow(row);
    };
    switch (def.input) {
    case Input::Unit:
        pair(m_hours, "以小时计", m_days, "以天计");
        return;
    case Input::RenewBase:
        pair(m_fromRenewDay, "续借日起", m_fromDueDate, "期满日起");
        m_fromRenewDay->setChecked(true);
        return;
    case Input::Tick: {
        auto* box = new QCheckBox(m_captions[which], frame);
        box->setObjectName(QStringLiteral("chkField%1").arg(which));
        box->setProperty("field", which);
        box->installEventFilter(this);
        connect(box, &QCheckBox::clicked, this, [this] { setOkEnabled(true); });
        m_flags[static_cast<size_t>(which)] = box;
        form->addRow(box);
        return;
    }
    default:
        break;
    }
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(QStringLiteral("txtField%1").arg(which));
    edit->setProperty("field", which);
    edit->setMaxLength(def.maxLength);
    if (def.input == Input::Whole)
        edit->setValidator(validatorFor({ValueKind::Integer}, edit));
    else if (def.input == Input::Decimal)
        edit->setValidator(validatorFor({ValueKind::Amount}, edit));
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this] { setOkEnabled(true); });
    connect(edit, &QLineEdit::editingFinished, this, [this, which] { formatField(which); });
    m_edits[static_cast<size_t>(which)] = edit;
    form->addRow(m_captions[which], edit);
}

// Lines "NN…：help"; a field number up to 50 and the text after the first "：".
void frmRuleEditNew::readHelpFile() {
    QFile file(gEnv.folders[folder::Cfg] + QStringLiteral("sys/ruleedit.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        bool numbered = false;
        const int number = line.left(2).toInt(&numbered);
        const qsizetype colon = line.indexOf(QStringLiteral("："));
        if (numbered && number <= HighestHelpNumber && colon >= 0)
            m_help[number] = line.mid(colon + 1).trimmed();
    }
}

QString frmRuleEditNew::captionOf(int which) const {
    return m_captions.value(which);
}

QString frmRuleEditNew::helpTitle() const {
    return m_helpTitle->text();
}

QString frmRuleEditNew::helpText() const {
    return m_helpText->text();
}

void frmRuleEditNew::showHelp(int which) {
    const bool known = m_help.contains(which);
    m_helpTitle->setText(known ? m_captions.value(which) + QStringLiteral("：") : RuleHelpTitle);
    m_helpText->setText(known ? m_help.value(which) : RuleHelpText);
}

bool frmRuleEditNew::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->property("field").isValid())
        showHelp(watched->property("field").toInt());
    return ListEditor::eventFilter(watched, event);
}

// Enter moves on to the next field instead of pressing OK.
void frmRuleEditNew::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        qobject_cast<QLineEdit*>(focusWidget())) {
        focusNextChild();
        return;
    }
    ListEditor::keyPressEvent(event);
}

void frmRuleEditNew::formatField(int which) {
    QLineEdit* edit = field(which);
    const QString text = edit->text().trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (which == RuleNo && digits.match(text).hasMatch())
        edit->setText(text.rightJustified(RuleNoWidth, QLatin1Char('0')).right(RuleNoWidth));
    else if (Fields[which].input == Input::Decimal && !text.isEmpty())
        edit->setText(QString::number(decimalValue(text), 'f', 2));
}

bool frmRuleEditNew::isOkEnabled() const {
    const auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("btnOkCancel"));
    return buttons->button(QDialogButtonBox::Ok)->isEnabled();
}

void frmRuleEditNew::setOkEnabled(bool enabled) {
    findChild<QDialogButtonBox*>(QStringLiteral("btnOkCancel"))
        ->button(QDialogButtonBox::Ok)
        ->setEnabled(enabled);
}

bool frmRuleEditNew::ruleInUse(const QString& ruleNo, bool& ok) {
    SelectResult combinations;
    SelectResult loans;
    gstrSQL = QStringLiteral("SELECT rule_comp.rule_no "
                             "FROM rule_comp  where rule_no=") +
              LIB_SQLStr(ruleNo);
    ok = LIB_DB_Select(gstrSQL, combinations) == 0;
    if (!ok)
        return false;
    gstrSQL = QStringLiteral("SELECT lend_lst.rule_no_f "
                             "FROM lend_lst where rule_no_f=") +
              LIB_SQLStr(ruleNo);
    ok = LIB_DB_Select(gstrSQL, loans) == 0;
    return ok && (combinations.recordCount() > 0 || loans.recordCount() > 0);
}

bool frmRuleEditNew::load() {
    if (mode() == New)
        return true;
    SelectResult rows;
    gstrSQL = QStringLiteral("SELECT ") + ReadColumns +
              QStringLiteral(" FROM CIRC_RULE WHERE circ_rule.rule_no=") + LIB_SQLStr(key().value(0));
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return false;
    QStringList values;
    for (int i = 0; i < FieldCount; ++i)
        values << rows.text(2, i);
    showRow(values);
    if (mode() == Modify) {
        field(RuleNo)->setEnabled(false);
        bool ok = true;
        m_inUse = ruleInUse(key().value(0), ok);
        if (!ok)
            return false;
        flag(RuleFlag)->setEnabled(!m_inUse);
    }
    setOkEnabled(false);
    return true;
}

void frmRuleEditNew::showRow(const QStringList& values) {
    for (int i = 0; i < FieldCount; ++i) {
        if (field(i)) {
            field(i)->setText(values.value(i));
            formatField(i);
        } else if (flag(i)) {
            flag(i)->setChecked(values.value(i) == QLatin1String("1"));
        }
    }
    (values.value(TimeUnit) == QLatin1String("H") ? m_hours : m_days)->setChecked(true);
    (values.value(RenewCalcFlag) == QLatin1String("0") ? m_fromRenewDay : m_fromDueDate)->setChecked(true);
}

bool frmRuleEditNew::check() {
    const QString code = field(RuleNo)->text().trimmed();
    if (mode() == Modify) {
        if (m_inUse && !flag(RuleFlag)->isChecked()) {
            LIB_ShowMsg(QStringLiteral("ELT702"));
            flag(RuleFlag)->setChecked(true);
            return false;
        }
        return true;
    }
    if (code.isEmpty()) {
        LIB_ShowMsg(QStringLiteral("ELT703"));
        return false;
    }
    SelectResult rows;
    gstrSQL = QStringLiteral("SELECT circ_rule.rule_no "
                             "FROM circ_rule "
                             "where rule_no=") +
              LIB_SQLStr(code);
    if (LIB_DB_Select(gstrSQL, rows) != 0) {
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
    const auto tick = [](bool on) { return LIB_SQLStr(on ? QStringLiteral("1") : QStringLiteral("0")); };
    switch (Fields[which].input) {
    case Input::Unit:
        return LIB_SQLStr(m_hours->isChecked() ? QStringLiteral("H") : QStringLiteral("D"));
    case Input::RenewBase:
        return tick(!m_fromRenewDay->isChecked());
    case Input::Tick:
        return tick(flag(which)->isChecked());
    case Input::Whole:
    case Input::Decimal:
        return numberText(decimalValue(field(which)->text()));
    case Input::NotEdited:
        return LIB_SQLStr(gstrOperNo);
    default:
        return LIB_SQLStr(field(which)->text().trimmed());
    }
}

ListEditor::StoredRow frmRuleEditNew::storedRow() const {
    return {QStringLiteral("SELECT rule_no FROM circ_rule WHERE rule_no = ") + LIB_SQLStr(key().value(0)),
            QStringLiteral("借阅规则 ") + key().value(0)};
}

bool frmRuleEditNew::store() {
    QStringList arguments;
    for (int i = 0; i < FieldCount; ++i) {
        if (i != RegDay && i != UptDay)
            arguments << argumentOf(i);
    }
    gstrSQL = QStringLiteral("LT_circ_rule ") + arguments.join(QLatin1Char(','));
    if (LIB_DB_CallProc(gstrSQL, 0) != 0) {
        gLastErr.messageCode = QStringLiteral("ECM001");
        return false;
    }
    const QString code = field(RuleNo)->text().trimmed();
    const QString name = field(RuleName)->text().trimmed();
    LIB_WriteOperLog(mode() == Modify ? circlog::RuleChanged : circlog::RuleAdded, {}, {}, {}, code, name);
    setSavedKey({code});
    return true;
}
