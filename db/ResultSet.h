#pragma once

#include <QString>
#include <QVariant>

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

// Rows of one query as the engine delivered them: null is an invalid QVariant, text a QString,
// numbers qlonglong or double, dates a QString or QDateTime.
struct ResultSet {
    std::vector<FieldInfo> fields;
    std::vector<QVariant> cells; // row-major
    qsizetype rowCount = 0;

    const QVariant& at(qsizetype row, qsizetype column) const {
        return cells[static_cast<size_t>(row * static_cast<qsizetype>(fields.size()) + column)];
    }
};

} // namespace vellum::db
