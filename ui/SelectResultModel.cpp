#include "SelectResultModel.h"

#include <QBrush>
#include <QCollator>
#include <algorithm>
#include <numeric>

SelectResultModel::SelectResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void SelectResultModel::setRows(SelectResult rows, QStringList captions) {
    beginResetModel();
    m_rows = std::move(rows);
    m_captions = std::move(captions);
    m_order.resize(static_cast<size_t>(m_rows.recordCount()));
    std::iota(m_order.begin(), m_order.end(), qsizetype{2});
    m_red.assign(static_cast<size_t>(m_rows.recordCount()), false);
    endResetModel();
}

qsizetype SelectResultModel::resultRow(int viewRow) const {
    return viewRow >= 0 && viewRow < rowCount() ? m_order[static_cast<size_t>(viewRow)] : -1;
}

int SelectResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int SelectResultModel::columnCount(const QModelIndex& parent) const {
    // Captions show even before anything was read.
    return parent.isValid() ? 0 : std::max(m_rows.fieldCount(), static_cast<int>(m_captions.size()));
}

QVariant SelectResultModel::data(const QModelIndex& index, int role) const {
    const qsizetype row = resultRow(index.row());
    if (row < 0)
        return {};
    if (role == Qt::DisplayRole) {
        const QVariant value = m_rows.grid(row, index.column());
        return m_rows.fieldType(index.column()) == 10 ? value : QVariant(value.toString());
    }
    if (role == Qt::ForegroundRole && m_red[static_cast<size_t>(row - 2)])
        return QBrush(Qt::red);
    return {};
}

QVariant SelectResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_captions.size() && !m_captions[section].isEmpty() ? m_captions[section]
                                                                         : m_rows.fieldName(section);
}

void SelectResultModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged();
    const bool numeric = m_rows.fieldType(column) != 10;
    QCollator collator;
    collator.setNumericMode(true);
    const auto less = [&](qsizetype a, qsizetype b) {
        if (numeric)
            return m_rows.number(a, column) < m_rows.number(b, column);
        return collator.compare(m_rows.textView(a, column), m_rows.textView(b, column)) < 0;
    };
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
    emit dataChanged(index(viewRow, 0), index(viewRow, columnCount() - 1), {Qt::ForegroundRole});
}
