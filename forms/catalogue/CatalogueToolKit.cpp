/*
 * Builds and reads the controls the catalogue tool windows share. Each combo keeps its value in
 * the item data (a code string, a family as int, a kind as int with -1 for all), and the matching
 * chosen* reader turns that back, so each reader only fits the combo built for it.
 * RecordRangeChoice puts an all/range radio pair and two bound fields into one form row; its
 * bounds read as empty unless the range is chosen, and boundsAccepted must pass before they are
 * used. SelectRecordRows turns a scope into run rows, reporting both the failed and the empty
 * select itself.
 */
#include "CatalogueToolKit.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "LibMsg.h"
#include "basLibCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// The order of the family list; the first entry is the one shown at first.
constexpr MarcFamily Families[] = {MarcFamily::Bibliographic, MarcFamily::Authority, MarcFamily::Order};

} // namespace

void fillCodes(QComboBox* combo, const SelectResult& rows) {
    // Column names come from the result, so any select with code then name works. Clearing first
    // lets a refill replace the entries.
    const QString codeColumn = rows.fieldName(0);
    const QString nameColumn = rows.fieldName(1);
    combo->clear();
    for (const SelectRecord& entry : rows.records()) {
        const QString code = entry.text(codeColumn);
        // E.g. code "01" with name "中文" shows "01 中文" and keeps "01".
        combo->addItem(code + QLatin1Char(' ') + entry.text(nameColumn), code);
    }
}

QString chosenCode(const QComboBox* combo) {
    // Reads the kept code, not the shown text; with nothing chosen the data is empty and so is the
    // code.
    return combo->currentData().toString();
}

QComboBox* newFamilyCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cboFamily"));
    for (const MarcFamily family : Families)
        combo->addItem(QString::fromUtf8(marcFamily(family).caption), static_cast<int>(family));
    return combo;
}

MarcFamily chosenFamily(const QComboBox* combo) {
    return static_cast<MarcFamily>(combo->currentData().toInt());
}

QComboBox* newKindCombo(QWidget* parent, bool offerAll) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cboKind"));
    // -1 stands for all kinds; chosenKind turns any negative value into nothing.
    if (offerAll)
        combo->addItem(QStringLiteral("全部"), -1);
    combo->addItem(QStringLiteral("CNMARC"), static_cast<int>(MarcKind::CNMARC));
    combo->addItem(QStringLiteral("USMARC"), static_cast<int>(MarcKind::USMARC));
    return combo;
}

std::optional<MarcKind> chosenKind(const QComboBox* combo) {
    const int kind = combo->currentData().toInt();
    // E.g. "全部" gives -1 and so nothing; "CNMARC" gives MarcKind::CNMARC.
    return kind < 0 ? std::nullopt : std::optional(static_cast<MarcKind>(kind));
}

RecordRangeChoice::RecordRangeChoice(QFormLayout* form, QWidget* parent)
    : all(new QRadioButton(QStringLiteral("全部"), parent)),
      range(new QRadioButton(QStringLiteral("记录号区间"), parent)), low(new QLineEdit(parent)),
      high(new QLineEdit(parent)) {
    all->setObjectName(QStringLiteral("optAll"));
    range->setObjectName(QStringLiteral("optRange"));
    low->setObjectName(QStringLiteral("txtLow"));
    high->setObjectName(QStringLiteral("txtHigh"));
    for (QLineEdit* bound : {low, high})
        bound->setMaxLength(MarcRecordNumberWidth);
    // All records is the choice until the operator picks the range.
    all->setChecked(true);
    auto* row = new QHBoxLayout;
    row->addWidget(all);
    row->addWidget(range);
    row->addWidget(low, 1);
    row->addWidget(new QLabel(QStringLiteral("—"), parent));
    row->addWidget(high, 1);
    form->addRow(QStringLiteral("范围："), row);
}

QString RecordRangeChoice::from() const {
    return range->isChecked() ? low->text().trimmed() : QString();
}
QString RecordRangeChoice::to() const {
    return range->isChecked() ? high->text().trimmed() : QString();
}

bool RecordRangeChoice::complete() const {
    // Only checks that both bounds are typed; whether they are numbers is left to boundsAccepted.
    return all->isChecked() || (!from().isEmpty() && !to().isEmpty());
}

bool RecordRangeChoice::boundsAccepted() const {
    if (!range->isChecked())
        return true;
    // Anchored at both ends, so an empty bound or one with a letter anywhere fails. The low bound
    // is checked before the high one, and focus goes to the first that fails.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    for (QLineEdit* bound : {low, high}) {
        const QString typed = bound->text().trimmed();
        if (!digits.match(typed).hasMatch()) {
            LIB_ShowMsg(QStringLiteral("E%1只能填写数字的记录号（至多%2位），“%3”不是记录号。")
                            .arg(range->text())
                            .arg(MarcRecordNumberWidth)
                            .arg(typed));
            bound->setFocus();
            return false;
        }
    }
    return true;
}

QString RecordRangeChoice::described() const {
    // E.g. bounds " 5 " and "20" give "5-20", since from() and to() trim them.
    return range->isChecked() ? from() + QLatin1Char('-') + to() : all->text();
}

QString describedRecords(const QComboBox* family, const QComboBox* kind, const RecordRangeChoice& range) {
    QStringList parts{family->currentText()};
    // A null or disabled kind list leaves the kind out.
    if (kind != nullptr && kind->isEnabled())
        parts << kind->currentText();
    parts << range.described();
    return parts.join(QLatin1Char(' '));
}

QLabel* addCaptionedValue(QFormLayout* form, const QString& caption, const QString& name, QWidget* parent) {
    // Returned so the caller can set the value later; the name becomes the label's object name.
    auto* value = new QLabel(parent);
    value->setObjectName(name);
    form->addRow(caption, value);
    return value;
}

std::optional<std::vector<BatchRow>> SelectRecordRows(const RebuildScope& scope) {
    std::optional<std::vector<BatchRow>> rows = SelectMarcRecordRows(scope);
    // Both ways of failing show a message before returning nothing, so a caller only has to stop.
    if (!rows) {
        LIB_DB_ShowError();
        return std::nullopt;
    }
    if (rows->empty()) {
        LIB_ShowMsg(QStringLiteral("I所选择记录数为零。"));
        return std::nullopt;
    }
    return rows;
}
