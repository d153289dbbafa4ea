/*
 * Presents a select result as a sortable table, with derived text columns placed after the query's
 * columns. setRows resets everything: it numbers the result rows from 2 in m_order, clears the red
 * marks, lays out m_shown and computes each derived column's texts once. data, headerData and the
 * red-row methods map a view row through m_order to a result row, then index the per-row vectors
 * by that row minus 2. Sorting only permutes m_order, so the derived texts and red marks stay in
 * result-row order.
 */
#include "SelectResultModel.h"

#include "ResultSet.h"

#include <QBrush>
#include <QCollator>
#include <algorithm>
#include <numeric>

SelectResultModel::SelectResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void SelectResultModel::setRows(SelectResult rows, QStringList captions, std::vector<DerivedColumn> derived) {
    beginResetModel();
    m_rows = std::move(rows);
    m_captions = std::move(captions);
    m_derived = std::move(derived);
    // m_order holds one entry per record, filled 2, 3, 4 and so on, because result rows count from
    // 2; every per-row vector is indexed by result row minus 2.
    m_order.resize(static_cast<size_t>(m_rows.recordCount()));
    std::iota(m_order.begin(), m_order.end(), qsizetype{2});
    m_red.assign(static_cast<size_t>(m_rows.recordCount()), false);
    // For example, with three fields and one derived column whose after is 1, m_shown becomes
    // field 0, field 1, derived 0, field 2. A derived column whose after matches no field is never
    // shown.
    arrangeColumns();
    computeDerived();
    endResetModel();
}

// Captions show even before anything was read, so the query's columns are as many as the larger of
// fields and captions.
void SelectResultModel::arrangeColumns() {
    m_shown.clear();
    const int fields = std::max(m_rows.fieldCount(), static_cast<int>(m_captions.size()));
    const auto derivedAfter = [this](int field) {
        for (size_t d = 0; d < m_derived.size(); ++d) {
            if (m_derived[d].after == field)
                m_shown.push_back({.field = -1, .derived = static_cast<int>(d)});
        }
    };
    for (int field = 0; field < fields; ++field) {
        m_shown.push_back({.field = field, .derived = -1});
        derivedAfter(field);
    }
}

void SelectResultModel::computeDerived() {
    m_derivedTexts.assign(m_derived.size(), {});
    // Each derived text is computed by handing the column's function a cell reader over one
    // record, so it can read any column of that record.
    const std::vector<SelectRecord> records = m_rows.records();
    for (size_t d = 0; d < m_derived.size(); ++d) {
        QStringList& texts = m_derivedTexts[d];
        texts.reserve(m_rows.recordCount());
        for (const SelectRecord& record : records)
            texts << m_derived[d].text([&record](int column) { return record.text(column); });
    }
}

// Derived columns are always treated as text, for display and for sorting alike.
bool SelectResultModel::isTextColumn(const ShownColumn& column) const {
    return column.derived >= 0 || m_rows.fieldType(column.field) == vellum::db::fieldtype::Text;
}

// Gives -1 for a view row outside the grid, which every caller below treats as "no row".
qsizetype SelectResultModel::resultRow(int viewRow) const {
    return viewRow >= 0 && viewRow < rowCount() ? m_order[static_cast<size_t>(viewRow)] : -1;
}

QString SelectResultModel::shownText(int viewRow, int column) const {
    return data(index(viewRow, column)).toString();
}

int SelectResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int SelectResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant SelectResultModel::data(const QModelIndex& index, int role) const {
    const qsizetype row = resultRow(index.row());
    if (row < 0 || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const ShownColumn& column = m_shown[static_cast<size_t>(index.column())];
        if (column.derived >= 0)
            return m_derivedTexts[static_cast<size_t>(column.derived)].value(row - 2);
        const QVariant value = m_rows.grid(row, column.field);
        // The edit role is the value itself: the numbers of a number column as numbers.
        if (role == Qt::EditRole)
            return isTextColumn(column) ? QVariant(value.toString()) : value;
        // The display role turns number values into their text, while text columns keep the value
        // as it is.
        return isTextColumn(column) ? value : QVariant(value.toString());
    }
    if (role == Qt::ForegroundRole && m_red[static_cast<size_t>(row - 2)])
        return QBrush(Qt::red);
    return {};
}

QVariant SelectResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count view rows from 1, so they stay 1, 2, 3 after a sort instead of following
    // the rows.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    const ShownColumn& column = m_shown[static_cast<size_t>(section)];
    if (column.derived >= 0)
        return m_derived[static_cast<size_t>(column.derived)].caption;
    const QString caption = m_captions.value(column.field);
    // An empty or missing caption falls back to the result's field name.
    return caption.isEmpty() ? m_rows.fieldName(column.field) : caption;
}

void SelectResultModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged();
    const ShownColumn& shown = m_shown[static_cast<size_t>(column)];
    const bool numeric = !isTextColumn(shown);
    QCollator collator;
    // Numeric mode compares digit runs by value, so "item2" sorts before "item10".
    collator.setNumericMode(true);
    const auto textOf = [&](qsizetype row) {
        return shown.derived >= 0 ? QStringView(m_derivedTexts[static_cast<size_t>(shown.derived)][row - 2])
                                  : m_rows.textView(row, shown.field);
    };
    const auto less = [&](qsizetype a, qsizetype b) {
        if (numeric)
            return m_rows.number(a, shown.field) < m_rows.number(b, shown.field);
        return collator.compare(textOf(a), textOf(b)) < 0;
    };
    // A stable sort keeps tied rows in their previous order, so sorting by one column and then
    // another leaves the first order inside the ties.
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_order.begin(), m_order.end(), less);
    else
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](qsizetype a, qsizetype b) { return less(b, a); });
    emit layoutChanged();
}

void SelectResultModel::setRowRed(int viewRow, bool red) {
    const qsizetype row = resultRow(viewRow);
    if (row < 0)
        return;
    m_red[static_cast<size_t>(row - 2)] = red;
    // Only the foreground role changes, across every column of that view row.
    emit dataChanged(index(viewRow, 0), index(viewRow, columnCount() - 1), {Qt::ForegroundRole});
}

bool SelectResultModel::isRowRed(int viewRow) const {
    const qsizetype row = resultRow(viewRow);
    return row >= 0 && m_red[static_cast<size_t>(row - 2)];
}
