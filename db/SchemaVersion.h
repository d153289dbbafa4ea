#pragma once

namespace vellum::db {

// The version of the tables, views and indexes this program reads and writes. Raise it whenever
// schema/ changes a database object, with the change in schema/changes_<version>.sql: a database of
// another version is refused at connection with a message that names both, instead of failing later on
// a missing object, and vellum-admin init brings an older one up to this version.
inline constexpr int SchemaVersion = 4;

} // namespace vellum::db
