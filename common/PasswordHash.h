#pragma once

#include <QString>

// Operator passwords are stored as salted Argon2id hashes of the trimmed, upper-cased text, so that
// the comparison still ignores case.
QString LIB_HashPassword(const QString& plain);
bool LIB_CheckPassword(const QString& plain, const QString& storedHash);
// A random password of printable characters, for a first installation.
QString LIB_RandomPassword(int length = 16);
