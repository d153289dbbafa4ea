#pragma once

namespace vellum::db {

// The version of the tables, views and indexes this program reads and writes. Raise it whenever
// schema/ changes a database object: a database of another version is refused at connection with a
// message that names both, instead of failing later on a missing object.
inline constexpr int SchemaVersion = 3;

} // namespace vellum::db
