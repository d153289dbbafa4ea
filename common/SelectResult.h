#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace vellum::db {
class OraDynaset;
}

// The select result of the session routines: an info part (record count, field count) and a grid
// indexed (row, column) whose row 0 holds field names, row 1 field type numbers and rows from 2 on
// the records. One spare row and one spare column read as empty, as does anything out of range.
class SelectResult {
public:
    enum class Decoding { Plain, Dump };

    SelectResult() = default;
    static SelectResult fromDynaset(const vellum::db::OraDynaset& dynaset, Decoding decoding);

    qsizetype recordCount() const { return m_records; }
    int fieldCount() const { return m_fields; }
    // Upper bounds of the grid: rows 0 .. recordCount + 2, columns 0 .. fieldCount.
    qsizetype rowUpper() const { return m_records + 2; }
    int columnUpper() const { return m_fields; }

    const QVariant& grid(qsizetype row, qsizetype column) const;
    QString text(qsizetype row, qsizetype column) const { return grid(row, column).toString(); }
    double number(qsizetype row, qsizetype column) const { return grid(row, column).toDouble(); }
    void setGrid(qsizetype row, qsizetype column, const QVariant& value);

    // Field name and type of column i (grid rows 0 and 1).
    QString fieldName(int column) const { return text(0, column); }
    int fieldType(int column) const { return grid(1, column).toInt(); }

private:
    qsizetype m_records = 0;
    int m_fields = 0;
    std::vector<QVariant> m_cells; // (records + 2) x fields, row-major
};

// The decoding of a text value that arrives as Oracle's DUMP(column,16) of a national-character
// column ("Typ=1 Len=4: 0,41,0,42" gives "AB").
QString decodeDumpText(const QString& dump);
