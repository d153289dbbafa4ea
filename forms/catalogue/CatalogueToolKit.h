#pragma once

#include "BatchRun.h"
#include "IndexKeys.h"
#include "MarcCatalogue.h"
#include "MarcStore.h"
#include "SelectResult.h"

#include <QString>
#include <optional>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// The controls the catalogue tools share: code lists, the record family and kind, record-number
// ranges and captioned counters.

// Fills a list with "code name" entries of a select result (code in its first column, name in its second);
// each entry keeps its code.
void fillCodes(QComboBox* combo, const SelectResult& rows);
QString chosenCode(const QComboBox* combo);

// The three record families by their captions ("书目MARC" first).
QComboBox* newFamilyCombo(QWidget* parent);
MarcFamily chosenFamily(const QComboBox* combo);
// "全部", "CNMARC", "USMARC" (or only the two kinds).
QComboBox* newKindCombo(QWidget* parent, bool offerAll);
std::optional<MarcKind> chosenKind(const QComboBox* combo);

// The choice of all records or a range of record numbers, in a form's rows.
struct RecordRangeChoice {
    RecordRangeChoice(QFormLayout* form, QWidget* parent);
    QRadioButton* all;
    QRadioButton* range;
    QLineEdit* low;
    QLineEdit* high;
    // The bounds as typed, nothing when all records are chosen.
    QString from() const;
    QString to() const;
    // All records, or a range with both bounds typed.
    bool complete() const;
    // Whether the typed bounds are record numbers (digits only); otherwise tells the operator, naming
    // the range by its caption, before anything is read or written.
    bool boundsAccepted() const;
    // "全部", or the range as "low-high".
    QString described() const;
};

// The records chosen as the operation log names them: the family, the kind when a list offers one, and
// the range ("书目MARC USMARC 1-100").
QString describedRecords(const QComboBox* family, const QComboBox* kind, const RecordRangeChoice& range);

// A caption and the value beside it ("剩余索书号数：" 12), as a form row.
QLabel* addCaptionedValue(QFormLayout* form, const QString& caption, const QString& name, QWidget* parent);

// The record numbers of the scope as the rows of a run; nothing when the select fails (reported) or
// no record is chosen ("所选择记录数为零。").
std::optional<std::vector<BatchRow>> SelectRecordRows(const RebuildScope& scope);
