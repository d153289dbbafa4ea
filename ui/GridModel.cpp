/*
 * Implements GridModel as a table of QString rows described by per-column Column entries. Every
 * cell, check and number cells included, is stored as text and converted per role in data(). Each
 * row also carries a state (Stored, New or Changed), a set of locked columns and a red flag. load
 * and appendStoredRow create Stored rows, while appendRow creates New ones; operator edits through
 * setData and swapRows turn Stored rows into Changed, and markAllStored resets every row after a
 * save. flags combines column editability, cell locks and fixedOnceStored to decide what the view
 * lets the operator change; the columns namespace builds the Column entries that windows pass to
 * the constructor.
 */
#include "GridModel.h"

#include "SelectResult.h"

#include <QBrush>
#include <QCollator>
#include <algorithm>

namespace {

// These kinds are right-aligned in data() and sorted by value in sort().
bool isNumeric(GridModel::CellKind kind) {
    return kind == GridModel::CellKind::Number || kind == GridModel::CellKind::Integer ||
           kind == GridModel::CellKind::Amount;
}

} // namespace

GridModel::GridModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    // The model is flat: a valid parent has no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// Every accessor goes through this check, so an out-of-range row or column yields an empty value,
// false or no effect instead of an access outside the vectors.
bool GridModel::validIndex(int row, int column) const {
    return row >= 0 && column >= 0 && row < rowCount() && column < columnCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!validIndex(index.row(), index.column()))
        return {};
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    const QString& value = row.cells[index.column()];
    const CellKind kind = m_columns[static_cast<size_t>(index.column())].kind;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A check cell gives no text, so the view shows only its box.
        return kind == CellKind::Check ? QVariant() : QVariant(value);
    case Qt::CheckStateRole:
        // Only exactly "1" is Checked; "0", an empty cell or " 1" all read as Unchecked.
        return kind == CellKind::Check ? QVariant(value == QLatin1String("1") ? Qt::Checked : Qt::Unchecked)
                                       : QVariant();
    case Qt::ForegroundRole:
        return row.red ? QVariant(QBrush(Qt::red)) : QVariant();
    case Qt::TextAlignmentRole:
        return isNumeric(kind) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // setData follows the same rules as the view, so it refuses locked and non-editable cells;
    // setCell is the path that ignores them.
    if (!validIndex(index.row(), index.column()) ||
        !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const Column& target = column(index.column());
    const bool check = target.kind == CellKind::Check;
    QString text;
    // The role has to match the kind: EditRole on a check column and CheckStateRole on a text
    // column both return false.
    if (check && role == Qt::CheckStateRole)
        text = value.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (!check && role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    // A value its column's rule rejects leaves the cell unchanged and returns false, so the view's
    // editor keeps nothing.
    if (!valueFits(target.rule(), text))
        return false;
    Row& row = m_rows[static_cast<size_t>(index.row())];
    // An editor closing on the value it opened with (or already handed over as typed) is no change.
    if (row.cells[index.column()] == text)
        return true;
    // Only a Stored row becomes Changed; a New row stays New and a Changed row stays Changed.
    if (row.state == RowState::Stored)
        row.state = RowState::Changed;
    setCell(index.row(), index.column(), text);
    // setCell already signals dataChanged to views; cellEdited is emitted only here, which is how
    // windows tell operator edits apart from the program's own setCell calls.
    emit cellEdited(index.row(), index.column());
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // Row captions are numbered from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < columnCount() ? QVariant(m_columns[static_cast<size_t>(section)].caption)
                                                   : QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!validIndex(index.row(), index.column()))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column& column = m_columns[static_cast<size_t>(index.column())];
    // A cell that is not editable or is locked can still be selected, but not changed.
    if (!column.editable || isCellLocked(index.row(), index.column()))
        return f;
    // A check column gets UserCheckable instead of Editable, so the operator ticks its box and no
    // text editor opens.
    return f | (column.kind == CellKind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

void GridModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged();
    const bool numeric = isNumeric(m_columns[static_cast<size_t>(column)].kind);
    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        const QString& x = order == Qt::AscendingOrder ? a.cells[column] : b.cells[column];
        const QString& y = order == Qt::AscendingOrder ? b.cells[column] : a.cells[column];
        return numeric ? x.toDouble() < y.toDouble() : collator.compare(x, y) < 0;
    });
    emit layoutChanged();
}

void GridModel::load(const SelectResult& rows) {
    beginResetModel();
    for (int c = 0; c < columnCount(); ++c)
        m_columns[static_cast<size_t>(c)].stored = rows.fieldName(c).toLower();
    m_rows.clear();
    m_rows.reserve(static_cast<size_t>(rows.recordCount()));
    for (const SelectRecord& record : rows.records()) {
        Row row{.state = RowState::Stored};
        for (int c = 0; c < columnCount(); ++c)
            row.cells << record.text(c);
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

void GridModel::limitWidths(const std::map<QString, int>& widths) {
    for (Column& column : m_columns) {
        const auto width = widths.find(column.stored);
        // A column whose name is missing from the map gets 0 (no limit) instead of keeping its
        // earlier limit.
        column.maxLength = width == widths.end() ? 0 : width->second;
    }
}

void GridModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int GridModel::insertRow(Row added) {
    // Rows are only ever added at the end, so the new row's number is the old row count.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back(std::move(added));
    endInsertRows();
    return row;
}

int GridModel::appendRow(const QStringList& values) {
    Row added{.state = RowState::New};
    for (int c = 0; c < columnCount(); ++c)
        added.cells << (c < values.size() ? values[c] : column(c).initial);
    return insertRow(std::move(added));
}

int GridModel::appendStoredRow(const QStringList& values) {
    Row added{.state = RowState::Stored};
    // A stored row gets an empty string for each missing value, not the column's initial value.
    for (int c = 0; c < columnCount(); ++c)
        added.cells << values.value(c);
    return insertRow(std::move(added));
}

void GridModel::removeRowAt(int row) {
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void GridModel::swapRows(int first, int second) {
    // The check on column 0 tests only the row, so two valid rows are needed; a swap of a row with
    // itself does nothing.
    if (!validIndex(first, 0) || !validIndex(second, 0) || first == second)
        return;
    std::swap(m_rows[static_cast<size_t>(first)], m_rows[static_cast<size_t>(second)]);
    // A stored row that moved is saved again with its new position.
    for (int moved : {first, second}) {
        Row& row = m_rows[static_cast<size_t>(moved)];
        if (row.state == RowState::Stored)
            row.state = RowState::Changed;
    }
    // The signal spans every row between the two, inclusive: swapping rows 2 and 5 reports rows 2
    // to 5.
    emit dataChanged(index(std::min(first, second), 0), index(std::max(first, second), columnCount() - 1));
}

QString GridModel::cell(int row, int column) const {
    return validIndex(row, column) ? m_rows[static_cast<size_t>(row)].cells[column] : QString();
}

// No rule check, lock check, state change or cellEdited here: the program can write even into
// locked cells.
void GridModel::setCell(int row, int column, const QString& value) {
    if (!validIndex(row, column))
        return;
    m_rows[static_cast<size_t>(row)].cells[column] = value;
    emit dataChanged(index(row, column), index(row, column));
}

void GridModel::setCellLocked(int row, int column, bool locked) {
    if (!validIndex(row, column))
        return;
    auto& set = m_rows[static_cast<size_t>(row)].locked;
    // No signal is emitted, so a view picks up the new lock only the next time it asks for flags.
    if (locked)
        set.insert(column);
    else
        set.remove(column);
}

bool GridModel::isCellLocked(int row, int column) const {
    if (!validIndex(row, column))
        return false;
    const Row& r = m_rows[static_cast<size_t>(row)];
    // A fixedOnceStored column is locked in Stored and Changed rows alike, so only a New row's key
    // can be typed.
    return r.locked.contains(column) || (this->column(column).fixedOnceStored && r.state != RowState::New);
}

GridModel::RowState GridModel::rowState(int row) const {
    // A row that does not exist reports New.
    return validIndex(row, 0) ? m_rows[static_cast<size_t>(row)].state : RowState::New;
}

void GridModel::markAllStored() {
    for (Row& row : m_rows)
        row.state = RowState::Stored;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

void GridModel::setRowRed(int row, bool red) {
    if (!validIndex(row, 0))
        return;
    m_rows[static_cast<size_t>(row)].red = red;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::ForegroundRole});
}

bool GridModel::isRowRed(int row) const {
    return validIndex(row, 0) && m_rows[static_cast<size_t>(row)].red;
}

namespace columns {

GridModel::Column text(const char* caption) {
    // Fields not named keep their defaults, so this column is editable text.
    return {.caption = QString::fromUtf8(caption)};
}

GridModel::Column shown(const char* caption) {
    return {.caption = QString::fromUtf8(caption), .editable = false};
}

GridModel::Column flag() {
    return {.caption = QStringLiteral("启用"), .kind = GridModel::CellKind::Check};
}

GridModel::Column number(const char* caption, GridModel::CellKind kind) {
    return {.caption = QString::fromUtf8(caption), .kind = kind};
}

GridModel::Column code(const QString& pattern) {
    // The code column is fixed once stored, so a saved row's key cannot be typed over.
    return {.caption = QStringLiteral("代码"),
            .kind = GridModel::CellKind::Code,
            .pattern = pattern,
            .fixedOnceStored = true};
}

GridModel::Column choice(const char* caption, QStringList choices) {
    return {.caption = QString::fromUtf8(caption),
            .kind = GridModel::CellKind::Choice,
            .choices = std::move(choices)};
}

} // namespace columns
