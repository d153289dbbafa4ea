#pragma once

#include "SelectResult.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

// A column that the query does not hold but the grid shows: its text is computed from the cells of
// the row (a name beside a code, a list of codes in words). It stands right after the query's
// column `after`.
struct DerivedColumn {
    // The cells of one record, by the query's column number.
    using Cell = std::function<QString(int column)>;

    int after = 0;
    QString caption;
    std::function<QString(const Cell& cell)> text;
};

// A read-only grid straight over a select result: nothing is copied per cell, so a list of
// 100,000 rows opens at once and only the cells on screen are ever read. Sorting reorders an index.
// Derived columns are computed once per read, so that sorting and printing see them as any column.
// The edit role holds each value itself, numbers as numbers, for an export to tell them from codes.
class SelectResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SelectResultModel(QObject* parent = nullptr);

    // Takes the rows; captions name the query's columns (the field names where a caption is missing).
    void setRows(SelectResult rows, QStringList captions = {}, std::vector<DerivedColumn> derived = {});
    const SelectResult& rows() const { return m_rows; }
    // The grid row (from 2) of the select result that view row shows.
    qsizetype resultRow(int viewRow) const;
    // The text the grid shows in that cell.
    QString shownText(int viewRow, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setRowRed(int viewRow, bool red);
    bool isRowRed(int viewRow) const;

private:
    // A shown column: a query column, or the derived column of that number.
    struct ShownColumn {
        int field = -1;
        int derived = -1;
    };
    void arrangeColumns();
    void computeDerived();
    bool isTextColumn(const ShownColumn& column) const;

    SelectResult m_rows;
    QStringList m_captions;
    std::vector<DerivedColumn> m_derived;
    std::vector<ShownColumn> m_shown;
    std::vector<QStringList> m_derivedTexts; // by derived column, then result row - 2
    std::vector<qsizetype> m_order;          // view row → result row
    std::vector<bool> m_red;                 // by result row
};
