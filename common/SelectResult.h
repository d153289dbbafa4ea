#pragma once

#include "ResultSet.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>
#include <vector>

class SelectResult;

// One record of a select result, read by column name (matched ignoring case, as the engines spell
// names differently); a column the select does not have reads as empty, as the grid does.
class SelectRecord {
public:
    QString text(QStringView column) const;
    double number(QStringView column) const;
    // By column index: for loops over many records that look the name up once (fieldIndex), and for
    // readers of every column in turn.
    QString text(int column) const;
    QStringView textView(int column) const;
    double number(int column) const;
    // Where the record stands in the grid (records start at row 2).
    qsizetype gridRow() const { return m_row; }

private:
    friend class SelectResult;
    SelectRecord(const SelectResult& rows, qsizetype row) : m_rows(&rows), m_row(row) {}

    const SelectResult* m_rows;
    qsizetype m_row;
};

// The select result of the session routines: an info part (record count, field count) and a grid
// indexed (row, column) whose row 0 holds field names, row 1 field type numbers and rows from 2 on
// the records. One spare row and one spare column read as empty, as does anything out of range.
// Values are converted by field type: text right-trimmed ("" for null), numbers as doubles (0 for
// null), anything else empty.
class SelectResult {
public:
    enum class Decoding { Plain, Dump };

    SelectResult() = default;
    // Takes the rows of a query and converts each value by its field type.
    static SelectResult fromRows(vellum::db::ResultSet rows, Decoding decoding);

    qsizetype recordCount() const { return m_rows.rowCount; }
    int fieldCount() const { return static_cast<int>(m_rows.columnCount()); }
    // Upper bounds of the grid: rows 0 .. recordCount + 2, columns 0 .. fieldCount.
    qsizetype rowUpper() const { return recordCount() + 2; }

    QVariant grid(qsizetype row, qsizetype column) const;
    QString text(qsizetype row, qsizetype column) const { return grid(row, column).toString(); }
    // The text of a record cell without copying it; empty for anything else.
    QStringView textView(qsizetype row, qsizetype column) const;
    double number(qsizetype row, qsizetype column) const { return grid(row, column).toDouble(); }
    void setGrid(qsizetype row, qsizetype column, const QVariant& value);

    QString fieldName(int column) const { return text(0, column); }
    int fieldType(int column) const { return grid(1, column).toInt(); }
    // The column of that name (ignoring case), or -1.
    int fieldIndex(QStringView name) const;

    // The records in order, to be read by column name.
    std::vector<SelectRecord> records() const;
    std::optional<SelectRecord> first() const;

private:
    const vellum::db::Cell* record(qsizetype row, qsizetype column) const;

    vellum::db::ResultSet m_rows;
};

// The decoding of a text value that arrives as Oracle's DUMP(column,16) of a national-character
// column ("Typ=1 Len=4: 0,41,0,42" gives "AB").
QString decodeDumpText(QStringView dump);
