/*
 * Turns what the operator types into a MARC field edit. TypedTagRefusal checks the tag,
 * TypedMarcField builds the field, and ApplyFieldEdit writes it into a record by adding or
 * replacing. The dialog enables OK only while complete() holds, and it refuses a bad tag on accept
 * while staying open. edit() then reads the trimmed tag and content together with the add/replace
 * choice.
 */
#include "frmRebuiltMarcAddField.h"

#include "LibMsg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

constexpr int TagLength = 3;
constexpr int IndicatorCount = 2;
constexpr QChar TypedDelimiter = QLatin1Char('$');

bool isControlTag(const QString& tag) {
    // Any tag starting with "00" is a control field, so it takes its content with no indicators
    // and no "$" conversion.
    return tag.startsWith(QLatin1String("00"));
}

} // namespace

MarcField TypedMarcField(const QString& tag, const QString& indicators, const QString& content) {
    if (isControlTag(tag))
        return MarcField::control(tag, content);
    // Indicators are cut or padded to exactly two: "1" becomes "1 ", and an empty entry becomes
    // two blanks.
    QString data = indicators.left(IndicatorCount).leftJustified(IndicatorCount, QLatin1Char(' '));
    data += QString(content).replace(TypedDelimiter, QChar(marcchar::SubfieldDelimiter));
    return {tag, data};
}

QString TypedTagRefusal(const QString& tag) {
    // Accepts three digits that are not all zero: "245" and "001" pass, while "000", "24a" and
    // "2450" are refused.
    static const QRegularExpression fieldTag(QStringLiteral("^(?!000)[0-9]{3}$"));
    if (fieldTag.match(tag).hasMatch())
        return {};
    return QStringLiteral("字段号只能是001至999的三位数字，“%1”不是字段号。").arg(tag);
}

void ApplyFieldEdit(MarcRecord& record, const MarcFieldEdit& edit) {
    if (edit.replace)
        record.replaceField(edit.field);
    else
        record.addField(edit.field);
}

frmRebuiltMarcAddField::frmRebuiltMarcAddField(QWidget* parent)
    : QDialog(parent), m_txtTag(new QLineEdit(this)), m_txtIndicators(new QLineEdit(this)),
      m_txtContent(new QLineEdit(this)), m_optAdd(new QRadioButton(QStringLiteral("添加"), this)),
      m_optReplace(new QRadioButton(QStringLiteral("替换"), this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QStringLiteral("字段"));
    m_txtTag->setObjectName(QStringLiteral("txtTag"));
    m_txtIndicators->setObjectName(QStringLiteral("txtIndicators"));
    m_txtContent->setObjectName(QStringLiteral("txtContent"));
    // Length limits stop typing past three tag characters or two indicator characters; the content
    // has no limit.
    m_txtTag->setMaxLength(TagLength);
    m_txtIndicators->setMaxLength(IndicatorCount);
    m_optAdd->setChecked(true);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("字段号："), m_txtTag);
    form->addRow(QStringLiteral("指示符："), m_txtIndicators);
    form->addRow(QStringLiteral("内容："), m_txtContent);
    form->addRow(QString(), new QLabel(QStringLiteral("子字段以$开头，如：$a题名$b副题名"), this));
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_optAdd);
    modes->addWidget(m_optReplace);
    form->addRow(QStringLiteral("方式："), modes);
    form->addRow(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &frmRebuiltMarcAddField::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the tag and content feed complete(), so indicator edits need no refresh.
    const auto refresh = [this] { m_buttons->button(QDialogButtonBox::Ok)->setEnabled(complete()); };
    for (QLineEdit* edit : {m_txtTag, m_txtContent})
        connect(edit, &QLineEdit::textChanged, this, refresh);
    refresh();
}

bool frmRebuiltMarcAddField::complete() const {
    return m_txtTag->text().trimmed().size() == TagLength && !m_txtContent->text().trimmed().isEmpty();
}

void frmRebuiltMarcAddField::accept() {
    const QString refusal = TypedTagRefusal(m_txtTag->text().trimmed());
    if (!refusal.isEmpty()) {
        LIB_ShowMsg(QStringLiteral("E") + refusal);
        m_txtTag->setFocus();
        return;
    }
    QDialog::accept();
}

// Indicators are passed untrimmed, so a typed blank stays a blank indicator.
MarcFieldEdit frmRebuiltMarcAddField::edit() const {
    return {
        TypedMarcField(m_txtTag->text().trimmed(), m_txtIndicators->text(), m_txtContent->text().trimmed()),
        m_optReplace->isChecked()};
}
