/*
 * Builds labelled form fields inside group boxes and keeps, for each code, a function that shows a
 * stored text and one that gives back the text to store. Each builder makes a control, places it
 * in a frame's form rows or flag grid, and registers it with setField. watch connects the
 * control's change signal to onChanged, which emits edited unless showValues is filling the
 * fields. Free helpers read and format numbers and select stored values in combo boxes.
 */
#include "FieldKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Room for a line edit's frame and margins beside its characters.
constexpr int EditPadding = 16;

} // namespace

double decimalValue(const QString& text) {
    // Matches optional spaces, a sign, then digits with an optional fraction, or a bare fraction:
    // "12.5kg" gives 12.5, "-.5" gives -0.5, "1e3" gives 1 and "abc" gives 0.
    static const QRegularExpression leading(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)))"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

QString numberText(double value) {
    // Adding 0.0 turns -0.0 into 0.0, so no "-0" is stored. Fifteen significant digits drop the
    // binary noise, so 0.1+0.2 gives "0.3" and 2.50 gives "2.5".
    return QString::number(value + 0.0, 'g', 15);
}

void showChoice(QComboBox* combo, const FieldKit::Choices& choices, const QString& value) {
    combo->clear();
    for (const auto& [text, stored] : choices)
        combo->addItem(text, stored);
    chooseStored(combo, value);
}

void chooseStored(QComboBox* combo, const QString& value) {
    // findData compares the trimmed value exactly. An empty value that no item holds leaves index
    // -1, which clears the selection, and choiceValue then reads back an empty string.
    const QString wanted = value.trimmed();
    int index = combo->findData(wanted);
    if (index < 0 && !wanted.isEmpty()) {
        combo->addItem(wanted, wanted);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

QString choiceValue(const QComboBox* combo) {
    // With no selection the stored value is empty rather than the data of item 0.
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

FieldKit::Frame FieldKit::addFrame(QWidget* content, const QString& title) {
    // content must already have a layout, because content->layout() is used without a check.
    auto* box = new QGroupBox(title, content);
    auto* column = new QVBoxLayout(box);
    auto* rows = new QFormLayout;
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* flags = new QGridLayout;
    column->addLayout(rows);
    column->addLayout(flags);
    content->layout()->addWidget(box);
    return {box, rows, flags};
}

void FieldKit::addRow(Frame& frame, const QString& caption, QHBoxLayout* fields) {
    auto* label = new QLabel(caption);
    // fields must hold a widget as its first item; the label's mnemonic moves focus to that
    // widget.
    label->setBuddy(fields->itemAt(0)->widget());
    frame.rows->addRow(label, fields);
}

QLineEdit* FieldKit::newEdit(const QString& name, const ValueRule& rule, int widthInChars) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setValidator(validatorFor(rule, edit));
    if (widthInChars > 0)
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(widthInChars, QLatin1Char('0'))) +
                            EditPadding);
    watch(edit);
    return edit;
}

QComboBox* FieldKit::newCombo(const QString& name) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    watch(combo);
    return combo;
}

QCheckBox* FieldKit::newSwitch(const QString& name, const std::vector<QWidget*>& parts,
                               const std::function<void()>& zero) {
    auto* box = new QCheckBox(QStringLiteral("启用"));
    box->setObjectName(name);
    watch(box);
    // Connected after watch, so onChanged runs before this slot. Clearing the box disables the
    // parts and calls zero; ticking it only enables them again.
    connect(box, &QCheckBox::toggled, this, [parts, zero](bool on) {
        for (QWidget* part : parts)
            part->setEnabled(on);
        if (!on)
            zero();
    });
    return box;
}

void FieldKit::watch(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, &FieldKit::onChanged);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::toggled, this, &FieldKit::onChanged);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::currentIndexChanged, this, &FieldKit::onChanged);
}

void FieldKit::onChanged() {
    // m_showing is true only while showValues runs, so changes made by showing values are not
    // reported as edits.
    if (!m_showing)
        emit edited();
}

void FieldKit::showValues(const std::function<QString(const QString& code)>& storedValue) {
    m_showing = true;
    // The fields are visited in code order. The signals their show functions raise are
    // synchronous, so all of them land while the flag is still set.
    for (const auto& [code, field] : m_fields)
        field.show(storedValue(code));
    m_showing = false;
}

QLineEdit* FieldKit::addText(Frame& frame, const QString& code, const QString& caption, const QString& name,
                             const ValueRule& rule, int widthInChars) {
    QLineEdit* edit = newEdit(name, rule, widthInChars);
    auto* fields = new QHBoxLayout;
    fields->addWidget(edit);
    if (widthInChars > 0)
        fields->addStretch();
    addRow(frame, caption, fields);
    setField(code, {caption, [edit](const QString& value) { edit->setText(value); },
                    [edit] { return edit->text(); }});
    return edit;
}

void FieldKit::addFlag(Frame& frame, const QString& code, const QString& caption, const QString& name) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    watch(box);
    // Two flags per grid row: counts 0, 1, 2 go to (0,0), (0,1), (1,0).
    frame.flags->addWidget(box, frame.flagCount / 2, frame.flagCount % 2);
    ++frame.flagCount;
    setField(code, {caption,
                    [box](const QString& value) { box->setChecked(value.trimmed() == QLatin1String("1")); },
                    [box] { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }});
}

void FieldKit::addChoice(Frame& frame, const QString& code, const QString& caption, const QString& name,
                         Choices choices) {
    QComboBox* combo = newCombo(name);
    auto* fields = new QHBoxLayout;
    fields->addWidget(combo);
    fields->addStretch();
    addRow(frame, caption, fields);
    setField(code, {caption,
                    [combo, choices = std::move(choices)](const QString& value) {
                        showChoice(combo, choices, value);
                    },
                    [combo] { return choiceValue(combo); }});
}

void FieldKit::addPair(Frame& frame, const QString& code, const QString& caption, QChar separator,
                       const QString& firstCaption, const QString& firstName, const QString& secondCaption,
                       const QString& secondName) {
    constexpr int PairWidthInChars = 16;
    QLineEdit* first = newEdit(firstName, {}, PairWidthInChars);
    QLineEdit* second = newEdit(secondName, {}, PairWidthInChars);
    for (auto [edit, label] : {std::pair{first, firstCaption}, std::pair{second, secondCaption}}) {
        auto* fields = new QHBoxLayout;
        fields->addWidget(edit);
        fields->addStretch();
        addRow(frame, label, fields);
    }
    // Both edits share one code. The stored text is split at the first separator: "A/B/C" with '/'
    // gives "A" and "B/C", and a text with no separator goes whole into the first edit. Reading
    // back always joins the two, so two empty edits give "/".
    setField(code, {caption,
                    [first, second, separator](const QString& value) {
                        const qsizetype at = value.indexOf(separator);
                        first->setText(at < 0 ? value : value.left(at));
                        second->setText(at < 0 ? QString() : value.mid(at + 1));
                    },
                    [first, second, separator] { return first->text() + separator + second->text(); }});
}

FieldKit::SwitchedNumber FieldKit::addSwitchedNumber(Frame& frame, const QString& code,
                                                     const QString& caption, const QString& name,
                                                     const ValueRule& rule) {
    constexpr int NumberWidthInChars = 8;
    QLineEdit* number = newEdit(QStringLiteral("txt") + name, rule, NumberWidthInChars);
    QCheckBox* on =
        newSwitch(QStringLiteral("chk") + name, {number}, [number] { number->setText(QStringLiteral("0")); });
    auto* fields = new QHBoxLayout;
    fields->addWidget(on);
    fields->addWidget(number);
    fields->addStretch();
    addRow(frame, caption, fields);
    setField(code,
             {caption,
              [on, number](const QString& value) {
                  // Any nonzero leading number switches the field on; "0", "" and "abc" switch it
                  // off and show "0". setChecked also fires the switch's slot, which enables or
                  // disables the number and, when off, writes "0" into it.
                  const bool enabled = decimalValue(value) != 0;
                  on->setChecked(enabled);
                  number->setEnabled(enabled);
                  number->setText(enabled ? value.trimmed() : QStringLiteral("0"));
              },
              [on, number] { return on->isChecked() ? number->text().trimmed() : QStringLiteral("0"); }});
    return {on, number};
}
