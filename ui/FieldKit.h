#pragma once

#include "ValueKind.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QWidget;

// Builds forms of labelled fields in framed groups, as the parameter window and the modal editors
// lay them out. Each field is known by a code and knows how to show a stored value and how to give
// back the value to store; a typed field takes only what its kind allows. Edits by the operator are
// signalled; showing stored values is not an edit.
class FieldKit : public QObject {
    Q_OBJECT
public:
    struct Field {
        QString caption;
        std::function<void(const QString&)> show;
        std::function<QString()> value;
    };
    // A group box with its captioned rows above and its check boxes in two columns below.
    struct Frame {
        QGroupBox* box;
        QFormLayout* rows;
        QGridLayout* flags;
        int flagCount = 0;
    };
    // A number that its "启用" box switches on; switched off it is "0".
    struct SwitchedNumber {
        QCheckBox* on;
        QLineEdit* number;
    };
    using Choices = std::vector<std::pair<QString, QString>>; // shown text, stored value

    using QObject::QObject;

    Frame addFrame(QWidget* content, const QString& title);
    void addRow(Frame& frame, const QString& caption, QHBoxLayout* fields);

    QLineEdit* newEdit(const QString& name, const ValueRule& rule = {}, int widthInChars = 0);
    QComboBox* newCombo(const QString& name);
    // A "启用" box: clearing it disables its parts and sets them back to zero.
    QCheckBox* newSwitch(const QString& name, const std::vector<QWidget*>& parts,
                         const std::function<void()>& zero);
    // Signals the operator's edits of a control built outside the kit.
    void watch(QWidget* control);

    QLineEdit* addText(Frame& frame, const QString& code, const QString& caption, const QString& name,
                       const ValueRule& rule = {}, int widthInChars = 0);
    void addFlag(Frame& frame, const QString& code, const QString& caption, const QString& name);
    void addChoice(Frame& frame, const QString& code, const QString& caption, const QString& name,
                   Choices choices);
    // Two texts stored as one value joined by the separator.
    void addPair(Frame& frame, const QString& code, const QString& caption, QChar separator,
                 const QString& firstCaption, const QString& firstName, const QString& secondCaption,
                 const QString& secondName);
    SwitchedNumber addSwitchedNumber(Frame& frame, const QString& code, const QString& caption,
                                     const QString& name, const ValueRule& rule = {ValueKind::Integer});
    void setField(const QString& code, Field field) { m_fields[code] = std::move(field); }

    const std::map<QString, Field>& fields() const { return m_fields; }
    // Shows each field's stored value; nothing is signalled as an edit.
    void showValues(const std::function<QString(const QString& code)>& storedValue);

signals:
    void edited();

private:
    void onChanged();

    std::map<QString, Field> m_fields;
    bool m_showing = false;
};

// The leading decimal number of a text; a text that is no number counts as 0.
double decimalValue(const QString& text);
// A number as stored: no exponent, no trailing zeros.
QString numberText(double value);
// Fills a list with its choices and selects the stored value; a stored value the list does not
// offer is added, so that a save does not change it unasked.
void showChoice(QComboBox* combo, const FieldKit::Choices& choices, const QString& value);
// Selects the stored value among the choices a list holds already, adding it when it is not offered.
void chooseStored(QComboBox* combo, const QString& value);
QString choiceValue(const QComboBox* combo);
