#pragma once

#include "SelectResult.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// A read-only grid straight over a select result: nothing is copied per cell, so a list of
// 100,000 rows opens at once and only the cells on screen are ever read. Sorting reorders an index.
class SelectResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SelectResultModel(QObject* parent = nullptr);

    // Takes the rows; captions name the columns (the field names where a caption is missing).
    void setRows(SelectResult rows, QStringList captions = {});
    const SelectResult& rows() const { return m_rows; }
    // The grid row (from 2) of the select result that view row shows.
    qsizetype resultRow(int viewRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setRowRed(int viewRow, bool red);

private:
    SelectResult m_rows;
    QStringList m_captions;
    std::vector<qsizetype> m_order; // view row → result row
    std::vector<bool> m_red;        // by result row
};
