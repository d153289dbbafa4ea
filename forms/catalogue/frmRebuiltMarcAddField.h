#pragma once

#include "MarcRecord.h"

#include <QDialog>
#include <optional>

class QDialogButtonBox;
class QLineEdit;
class QRadioButton;

// A field the record rebuild writes into every record: added beside fields of its tag, or replacing
// the first of them.
struct MarcFieldEdit {
    MarcField field;
    bool replace = false;
};

// The field as typed: a control field (tags 001 to 009) takes its content as it stands; a data field
// takes its two indicators (blanks when fewer are typed) and its subfields, each "$" in the content
// starting one ("$a题名$b副题名").
MarcField TypedMarcField(const QString& tag, const QString& indicators, const QString& content);
// Why a typed tag cannot be written ("9x9", "000"), naming the field number; empty when it can.
QString TypedTagRefusal(const QString& tag);
void ApplyFieldEdit(MarcRecord& record, const MarcFieldEdit& edit);

// The small dialog of the record rebuild where the operator types the field.
class frmRebuiltMarcAddField : public QDialog {
    Q_OBJECT
public:
    explicit frmRebuiltMarcAddField(QWidget* parent = nullptr);

    QRadioButton* addOption() const { return m_optAdd; }
    // OK is enabled only while the tag has three characters and the content is not empty.
    bool complete() const;
    MarcFieldEdit edit() const;
    // OK: a tag that is not three digits from 001 is refused, naming the field number, and the dialog
    // stays open.
    void accept() override;

private:
    QLineEdit* m_txtTag;
    QLineEdit* m_txtIndicators;
    QLineEdit* m_txtContent;
    QRadioButton* m_optAdd;
    QRadioButton* m_optReplace;
    QDialogButtonBox* m_buttons;
};
