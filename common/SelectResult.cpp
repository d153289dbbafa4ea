/*
 * Turns the raw rows of a query into a grid that the session routines read by (row, column),
 * converting each cell once by its field type. fromRows is the only way in: it walks every cell,
 * rewrites it in place through convertText or convertNumber, and then keeps the rows. grid,
 * textView and setGrid all go through record, which maps grid rows from 2 on to data rows and
 * rejects anything else. SelectRecord holds a pointer to its SelectResult and a grid row, and
 * forwards every read to it, so each record depends on that result staying alive.
 */
#include "SelectResult.h"

using vellum::db::Cell;
using vellum::db::ResultSet;
using vellum::db::fieldtype::Double;
using vellum::db::fieldtype::Integer;
using vellum::db::fieldtype::Long;
using vellum::db::fieldtype::Text;

namespace {

// Text cells keep their characters in the row set and are described by an offset and a length.
// Trimming therefore only shortens the length and never copies. Null becomes an empty text span,
// and any other kind is first rewritten as its string form.
void convertText(ResultSet& rows, Cell& cell, SelectResult::Decoding decoding) {
    switch (cell.kind) {
    case Cell::Kind::Null:
        cell.kind = Cell::Kind::Text;
        cell.offset = 0;
        cell.length = 0;
        return;
    case Cell::Kind::Text:
        break;
    default:
        rows.setText(cell, rows.value(cell).toString());
    }
    const QStringView text = rows.textOf(cell);
    // In Dump mode the server sends the literal NULL for a null value and a "Typ=…" listing for
    // national text. The literal becomes an empty span, and the listing is replaced by its decoded
    // characters, which are not right-trimmed afterwards.
    if (decoding == SelectResult::Decoding::Dump) {
        if (text == QLatin1String("NULL")) {
            cell.length = 0;
            return;
        }
        if (text.startsWith(QLatin1String("Typ="))) {
            const QString decoded = decodeDumpText(text);
            rows.setText(cell, decoded);
            return;
        }
    }
    // Trailing whitespace is dropped by shrinking the length. For example, "ab  " has length 4 and
    // ends with length 2.
    qsizetype length = text.size();
    while (length > 0 && text[length - 1].isSpace())
        --length;
    cell.length = static_cast<std::uint32_t>(length);
}

// Every numeric field kind ends as a Double. Integers are widened, null becomes 0, and any other
// stored form is parsed from its trimmed string, so " 12.5 " gives 12.5 and unparsable text gives
// 0.
void convertNumber(const ResultSet& rows, Cell& cell) {
    switch (cell.kind) {
    case Cell::Kind::Double:
        return;
    case Cell::Kind::Integer:
        cell.real = static_cast<double>(cell.integer);
        break;
    case Cell::Kind::Null:
        cell.real = 0.0;
        break;
    default:
        cell.real = rows.value(cell).toString().trimmed().toDouble();
    }
    cell.kind = Cell::Kind::Double;
}

} // namespace

SelectResult SelectResult::fromRows(ResultSet rows, Decoding decoding) {
    // Cells are laid out row after row, so a cell's column is its index modulo the column count.
    // With 3 columns, cell 7 belongs to column 1.
    const qsizetype columns = rows.columnCount();
    std::vector<int> types;
    for (const auto& field : rows.fields)
        types.push_back(field.type);
    auto& cells = rows.cells();
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell& cell = cells[i];
        switch (types[i % static_cast<size_t>(columns)]) {
        case Text:
            convertText(rows, cell, decoding);
            break;
        case Integer:
        case Long:
        case Double:
            convertNumber(rows, cell);
            break;
        default:
            // Fields that are neither text nor numeric are reset to a default cell.
            cell = Cell{};
        }
    }
    SelectResult result;
    result.m_rows = std::move(rows);
    return result;
}

const Cell* SelectResult::record(qsizetype row, qsizetype column) const {
    // Only grid rows 2 to recordCount+1 hold records, and grid row r is data row r-2. Rows 0 and 1
    // return null here because grid answers them itself.
    if (row < 2 || column < 0 || row >= recordCount() + 2 || column >= fieldCount())
        return nullptr;
    return &m_rows.cell(row - 2, column);
}

QVariant SelectResult::grid(qsizetype row, qsizetype column) const {
    // Rows 0 and 1 give the field name and type number for any column in range. Every other row
    // falls through to the record lookup, and an empty QVariant comes back outside the records.
    if (column >= 0 && column < fieldCount()) {
        if (row == 0)
            return m_rows.fields[static_cast<size_t>(column)].name;
        if (row == 1)
            return m_rows.fields[static_cast<size_t>(column)].type;
    }
    const Cell* cell = record(row, column);
    return cell == nullptr ? QVariant() : m_rows.value(*cell);
}

QStringView SelectResult::textView(qsizetype row, qsizetype column) const {
    const Cell* cell = record(row, column);
    if (cell == nullptr || cell->kind != Cell::Kind::Text)
        return {};
    return m_rows.textOf(*cell);
}

// Writes go only to record cells, so header rows and out-of-range positions are ignored. An
// invalid value clears the cell, and Int, LongLong and Double are all stored as Double so numeric
// reads stay uniform. Anything else is stored as its string, untrimmed.
void SelectResult::setGrid(qsizetype row, qsizetype column, const QVariant& value) {
    if (record(row, column) == nullptr)
        return;
    Cell& cell = m_rows.cell(row - 2, column);
    if (!value.isValid()) {
        cell = Cell{};
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
               value.typeId() == QMetaType::LongLong) {
        cell = Cell{};
        cell.kind = Cell::Kind::Double;
        cell.real = value.toDouble();
    } else {
        m_rows.setText(cell, value.toString());
    }
}

QString decodeDumpText(QStringView dump) {
    // The bytes follow the first colon. Without a colon, indexOf gives -1 and the whole text is
    // read. Each comma-separated piece is parsed as hex, so "0,41" gives bytes 0x00 and 0x41, and
    // a piece that does not parse adds a zero byte.
    const QStringView bytesText = dump.mid(dump.indexOf(QLatin1Char(':')) + 1).trimmed();
    QByteArray bytes;
    for (const QStringView piece : bytesText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        bytes.append(static_cast<char>(piece.trimmed().toString().toInt(nullptr, 16)));
    // The bytes come as big-endian UTF-16 pairs.
    QString out;
    // Bytes are taken in pairs, so an odd final byte is dropped. The pair 0x00 0x41 forms the code
    // unit 0x0041.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto high = static_cast<unsigned char>(bytes[i]);
        const auto low = static_cast<unsigned char>(bytes[i + 1]);
        out += QChar(static_cast<char16_t>(high << 8 | low));
    }
    return out;
}

// With duplicate names the first matching column wins. The -1 result makes grid and textView
// return empty, which is how SelectRecord reads a column that is missing.
int SelectResult::fieldIndex(QStringView name) const {
    for (int column = 0; column < fieldCount(); ++column) {
        if (name.compare(m_rows.fields[static_cast<size_t>(column)].name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

// Each record stores a pointer to this result, so the vector is usable only while this
// SelectResult lives.
std::vector<SelectRecord> SelectResult::records() const {
    std::vector<SelectRecord> all;
    all.reserve(static_cast<std::size_t>(recordCount()));
    for (qsizetype row = 2; row < recordCount() + 2; ++row)
        all.push_back(SelectRecord(*this, row));
    return all;
}

std::optional<SelectRecord> SelectResult::first() const {
    if (recordCount() == 0)
        return std::nullopt;
    // Row 2 is the first record row of the grid.
    return SelectRecord(*this, 2);
}

QString SelectRecord::text(QStringView column) const {
    // An unknown name resolves to -1, which reads as an empty string here and as 0 in number.
    return m_rows->text(m_row, m_rows->fieldIndex(column));
}

double SelectRecord::number(QStringView column) const {
    return m_rows->number(m_row, m_rows->fieldIndex(column));
}

QString SelectRecord::text(int column) const {
    return m_rows->text(m_row, column);
}

QStringView SelectRecord::textView(int column) const {
    return m_rows->textView(m_row, column);
}

double SelectRecord::number(int column) const {
    return m_rows->number(m_row, column);
}
