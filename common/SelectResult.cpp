#include "SelectResult.h"

#include "OraObjects.h"

using vellum::db::fieldtype::Double;
using vellum::db::fieldtype::Integer;
using vellum::db::fieldtype::Long;
using vellum::db::fieldtype::Text;

namespace {

QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return end == text.size() ? text : text.left(end);
}

QVariant textValue(const QVariant& raw, SelectResult::Decoding decoding) {
    if (raw.isNull())
        return QString();
    const QString text = raw.toString();
    if (decoding == SelectResult::Decoding::Dump) {
        if (text == QLatin1String("NULL"))
            return QString();
        if (text.startsWith(QLatin1String("Typ=")))
            return decodeDumpText(text);
    }
    return rightTrimmed(text);
}

QVariant convert(const QVariant& raw, int type, SelectResult::Decoding decoding) {
    switch (type) {
    case Text:
        return textValue(raw, decoding);
    case Integer:
    case Long:
    case Double:
        if (raw.isNull())
            return 0.0;
        if (raw.typeId() == QMetaType::Double || raw.typeId() == QMetaType::LongLong)
            return raw.toDouble();
        return raw.toString().toDouble();
    default:
        return {};
    }
}

} // namespace

SelectResult SelectResult::fromDynaset(const vellum::db::OraDynaset& dynaset, Decoding decoding) {
    const vellum::db::ResultSet& rows = dynaset.rows();
    SelectResult result;
    result.m_records = rows.rowCount;
    result.m_fields = static_cast<int>(rows.fields.size());
    result.m_cells.resize(static_cast<size_t>((result.m_records + 2) * result.m_fields));
    for (int c = 0; c < result.m_fields; ++c) {
        const vellum::db::FieldInfo& field = rows.fields[static_cast<size_t>(c)];
        result.m_cells[static_cast<size_t>(c)] = field.name;
        result.m_cells[static_cast<size_t>(result.m_fields + c)] = field.type;
    }
    auto out = result.m_cells.begin() + 2 * result.m_fields;
    for (qsizetype r = 0; r < rows.rowCount; ++r) {
        for (int c = 0; c < result.m_fields; ++c)
            *out++ = convert(rows.at(r, c), rows.fields[static_cast<size_t>(c)].type, decoding);
    }
    return result;
}

const QVariant& SelectResult::grid(qsizetype row, qsizetype column) const {
    static const QVariant empty;
    if (row < 0 || column < 0 || row >= m_records + 2 || column >= m_fields)
        return empty;
    return m_cells[static_cast<size_t>(row * m_fields + column)];
}

void SelectResult::setGrid(qsizetype row, qsizetype column, const QVariant& value) {
    if (row < 0 || column < 0 || row >= m_records + 2 || column >= m_fields)
        return;
    m_cells[static_cast<size_t>(row * m_fields + column)] = value;
}

QString decodeDumpText(const QString& dump) {
    const QString bytesText = dump.section(QLatin1Char(':'), 1).trimmed();
    QByteArray bytes;
    for (const QString& piece : bytesText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString hex = piece.trimmed().rightJustified(2, QLatin1Char('0'));
        bytes.append(static_cast<char>(hex.toInt(nullptr, 16)));
    }
    // The bytes come as big-endian UTF-16 pairs.
    QString out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto high = static_cast<unsigned char>(bytes[i]);
        const auto low = static_cast<unsigned char>(bytes[i + 1]);
        out += QChar(static_cast<char16_t>(high << 8 | low));
    }
    return out;
}
