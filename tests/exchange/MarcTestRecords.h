#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

// Records for the exchange tests, built byte by byte so that each test shows what the file holds.
namespace marctest {

struct Field {
    QByteArray tag;
    QByteArray data; // without the field terminator
    bool operator==(const Field&) const = default;
};
void PrintTo(const Field& field, std::ostream* out);

// An ISO 2709 record of the fields with every length and address computed from the bytes.
QByteArray iso2709(const QByteArray& leader, const std::vector<Field>& fields);
// The fields of a record as its directory gives them.
std::vector<Field> fieldsOf(const QByteArray& record);

// Leaders whose computed positions iso2709 fills in.
QByteArray Marc21Leader(char codingScheme);
QByteArray CnmarcLeader();
// CNMARC field 100 with the two character sets at $a positions 26-29.
Field cnmarc100(const char* charsets);

QByteArray utf8(const char* text);

// Writes a file of the folder and returns its path; reads one back.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes);
QByteArray readFile(const QString& path);
QByteArray gbk(const QString& text);

} // namespace marctest
