/*
 * Builds and reads a ResultSet. Each append adds one cell at the end of the row-major cell list,
 * so a row's values must be appended in column order. Text goes to one shared buffer and bytes to
 * a list, and the cell keeps only where its value starts; value turns a cell back into a QVariant.
 */
#include "ResultSet.h"

#include <QStringDecoder>

namespace vellum::db {

QVariant ResultSet::value(const Cell& c) const {
    switch (c.kind) {
    case Cell::Kind::Integer:
        return QVariant(static_cast<qlonglong>(c.integer));
    case Cell::Kind::Double:
        return QVariant(c.real);
    case Cell::Kind::Text:
        return QVariant(textOf(c).toString());
    case Cell::Kind::Bytes:
        // For bytes, offset is an index in m_bytes, not a position in the text buffer.
        return QVariant(m_bytes[c.offset]);
    default:
        return {};
    }
}

Cell& ResultSet::newCell(Cell::Kind kind) {
    Cell& c = m_cells.emplace_back();
    c.kind = kind;
    return c;
}

void ResultSet::appendInteger(qint64 v) {
    newCell(Cell::Kind::Integer).integer = v;
}

void ResultSet::appendDouble(double v) {
    newCell(Cell::Kind::Double).real = v;
}

void ResultSet::appendUtf8(const char* data, qsizetype bytes) {
    Cell& c = newCell(Cell::Kind::Text);
    const qsizetype start = m_text.size();
    // UTF-16 never needs more units than the UTF-8 text has bytes.
    m_text.resize(start + bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Stateless decoding starts each value afresh, so a broken sequence in one value cannot carry
    // into the next.
    QChar* end = decoder.appendToBuffer(m_text.data() + start, QByteArrayView(data, bytes));
    const qsizetype length = end - (m_text.data() + start);
    // Shrinks the buffer to the units actually written: the 6 UTF-8 bytes of "héllo" (é takes 2)
    // decode to 5 units, so 1 is given back.
    m_text.resize(start + length);
    c.offset = static_cast<std::uint32_t>(start);
    c.length = static_cast<std::uint32_t>(length);
}

void ResultSet::appendText(QStringView text) {
    Cell& c = newCell(Cell::Kind::Text);
    c.offset = static_cast<std::uint32_t>(m_text.size());
    c.length = static_cast<std::uint32_t>(text.size());
    m_text.append(text);
}

void ResultSet::setText(Cell& c, QStringView text) {
    c.kind = Cell::Kind::Text;
    c.offset = static_cast<std::uint32_t>(m_text.size());
    c.length = static_cast<std::uint32_t>(text.size());
    m_text.append(text);
}

void ResultSet::appendBytes(const QByteArray& bytes) {
    // offset is read before push_back, so it equals the index the new entry gets.
    newCell(Cell::Kind::Bytes).offset = static_cast<std::uint32_t>(m_bytes.size());
    m_bytes.push_back(bytes);
}

void ResultSet::appendVariant(const QVariant& v) {
    if (v.isNull()) {
        appendNull();
        return;
    }
    // Bool and the smaller integer types become Integer cells, so true reads back as 1; any type
    // not listed here is stored as its toString text and comes back as text.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        appendInteger(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        appendDouble(v.toDouble());
        break;
    case QMetaType::QByteArray:
        appendBytes(v.toByteArray());
        break;
    default:
        appendText(v.toString());
    }
}

} // namespace vellum::db
