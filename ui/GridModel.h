#pragma once

#include "ValueKind.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

class SelectResult;

// An editable grid held as rows of values: text cells, check-box cells for flags ("1" ticked, "0"
// not), number cells and cells of the other value kinds, each refusing what its kind does not
// take. Every row knows whether it was read from the table, added or changed since; a stored row's
// cells in columns fixed once stored (the key) stay as read. Cells can also be locked one by one
// and rows shown in red. Edits are signalled so that windows can track their changes.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellKind = ValueKind;
    struct Column {
        QString caption{};
        CellKind kind = CellKind::Text;
        bool editable = true;
        QString pattern{};            // Code cells: what a whole value matches
        QStringList choices{};        // Choice cells: the values offered
        bool fixedOnceStored = false; // the key: a stored row keeps this cell as read
        QString initial{};            // the value of a new row's cell
        QString stored{};             // the table column the cell is read from; set by load()
        int maxLength = 0;            // the most characters a typed cell takes; 0: no limit

        ValueRule rule() const { return {kind, pattern, choices}; }
    };
    enum class RowState { Stored, New, Changed };

    explicit GridModel(std::vector<Column> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const Column& column(int index) const { return m_columns[static_cast<size_t>(index)]; }

    // Replaces every row with the records of a select result (its columns in grid order), as stored rows.
    void load(const SelectResult& rows);
    // Cells take no more characters than their table column stores (widths by column name).
    void limitWidths(const std::map<QString, int>& widths);
    void clear();
    // A new row: the values given, the columns' initial values elsewhere.
    int appendRow(const QStringList& values = {});
    // A row as read from the table.
    int appendStoredRow(const QStringList& values);
    void removeRowAt(int row);
    void swapRows(int first, int second);

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& value);
    bool isChecked(int row, int column) const { return cell(row, column) == QLatin1String("1"); }

    RowState rowState(int row) const;
    bool isStored(int row) const { return rowState(row) != RowState::New; }
    // After a save went through: every row is a stored row.
    void markAllStored();

    void setCellLocked(int row, int column, bool locked);
    bool isCellLocked(int row, int column) const;
    void setRowRed(int row, bool red);
    bool isRowRed(int row) const;

signals:
    // The operator changed a cell (typing or ticking), not the program.
    void cellEdited(int row, int column);

private:
    struct Row {
        QStringList cells{};
        QSet<int> locked{};
        RowState state = RowState::New;
        bool red = false;
    };
    bool validIndex(int row, int column) const;
    int insertRow(Row row);

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

// The column kinds the code windows use.
namespace columns {
GridModel::Column text(const char* caption);
// Shown but never typed into.
GridModel::Column shown(const char* caption);
GridModel::Column flag();
GridModel::Column number(const char* caption, GridModel::CellKind kind = GridModel::CellKind::Number);
// A key typed or generated as a code of that pattern.
GridModel::Column code(const QString& pattern);
GridModel::Column choice(const char* caption, QStringList choices);
} // namespace columns
