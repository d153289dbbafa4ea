#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QString>
#include <QVariant>
#include <vector>

class SelectResult;

// An editable grid held as rows of values: text cells, check-box cells for flags ("1" ticked, "0"
// not) and number cells; cells can be locked one by one and rows shown in red. Edits are signalled
// so that windows can track their changes.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class CellKind { Text, Check, Number };
    struct Column {
        QString caption;
        CellKind kind = CellKind::Text;
        bool editable = true;
    };

    explicit GridModel(std::vector<Column> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Replaces every row with the records of a select result (its columns in grid order).
    void load(const SelectResult& rows);
    void clear();
    int appendRow(const QStringList& values = {});
    void removeRowAt(int row);
    void swapRows(int first, int second);

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& value);
    bool isChecked(int row, int column) const { return cell(row, column) == QLatin1String("1"); }

    void setCellLocked(int row, int column, bool locked);
    bool isCellLocked(int row, int column) const;
    void setRowRed(int row, bool red);
    bool isRowRed(int row) const;

signals:
    // The operator changed a cell (typing or ticking), not the program.
    void cellEdited(int row, int column);

private:
    struct Row {
        QStringList cells;
        QSet<int> locked;
        bool red = false;
    };
    bool validIndex(int row, int column) const;

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};
