#pragma once

struct sqlite3;

namespace vellum::db {

// Registers Oracle's built-ins (nvl, instr, substr, to_number, to_char, to_date, chr, dump, unistr and
// concat) on the connection so the client's Oracle-dialect statements run unchanged on SQLite.
// Text functions count UTF-8 characters, not bytes. Throws std::runtime_error when SQLite refuses one.
void registerOracleFunctions(sqlite3* db);

} // namespace vellum::db
