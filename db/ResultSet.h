#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace vellum::db {

// Field type numbers as the session layer reports them (Oracle's object interface numbering).
namespace fieldtype {
inline constexpr int Integer = 3;
inline constexpr int Long = 4;
inline constexpr int Double = 7;
inline constexpr int Date = 8;
inline constexpr int Text = 10;
inline constexpr int Binary = 11;
} // namespace fieldtype

struct FieldInfo {
    QString name; // upper case, as Oracle reports unquoted identifiers
    int type = fieldtype::Text;
    int size = 0; // declared width of character columns, 0 when unknown
};

// One value of a result: null, a whole number, a double, text held in the set's shared text
// buffer, or bytes. Keeping text in one buffer makes reading a large result cost one decode per
// value and no allocation per value.
struct Cell {
    enum class Kind : std::uint8_t { Null, Integer, Double, Text, Bytes };
    Kind kind = Kind::Null;
    std::uint32_t length = 0; // text: characters
    union {
        qint64 integer;
        double real;
        std::uint32_t offset; // text: start in the buffer; bytes: index in the byte list
    };
    Cell() : integer(0) {}
};

// Rows of one query, row-major.
class ResultSet {
public:
    std::vector<FieldInfo> fields;
    qsizetype rowCount = 0;

    qsizetype columnCount() const { return static_cast<qsizetype>(fields.size()); }
    const Cell& cell(qsizetype row, qsizetype column) const {
        return m_cells[static_cast<size_t>(row * columnCount() + column)];
    }
    Cell& cell(qsizetype row, qsizetype column) {
        return m_cells[static_cast<size_t>(row * columnCount() + column)];
    }
    QStringView textOf(const Cell& c) const { return QStringView(m_text).mid(c.offset, c.length); }
    QVariant value(const Cell& c) const;
    QVariant at(qsizetype row, qsizetype column) const { return value(cell(row, column)); }

    void appendNull() { m_cells.emplace_back(); }
    void appendInteger(qint64 v);
    void appendDouble(double v);
    void appendUtf8(const char* data, qsizetype bytes);
    void appendText(QStringView text);
    void appendBytes(const QByteArray& bytes);
    void appendVariant(const QVariant& v);
    // Replaces a cell's value (used when converting values in place).
    void setText(Cell& c, QStringView text);

    std::vector<Cell>& cells() { return m_cells; }

private:
    Cell& newCell(Cell::Kind kind);

    std::vector<Cell> m_cells;
    QString m_text;
    std::vector<QByteArray> m_bytes;
};

} // namespace vellum::db
