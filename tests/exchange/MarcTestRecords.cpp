/*
 * Builds and takes apart ISO 2709 records byte by byte for the exchange tests. iso2709 lays out
 * the directory entries and field data for the given fields and writes the record length and base
 * address into the leader; fieldsOf reads that layout back through the directory. The leader and
 * field helpers supply the starting bytes, writeFile and readFile move bytes through a temporary
 * folder under gtest checks, and gbk converts text through iconv.
 */
#include "exchange/MarcTestRecords.h"

#include <QFile>
#include <gtest/gtest.h>
#include <iconv.h>

namespace marctest {

// Lets gtest print a Field with its data percent-encoded except for spaces and '$', so control
// bytes show as escapes in failure messages.
void PrintTo(const Field& field, std::ostream* out) {
    *out << field.tag.toStdString() << " " << field.data.toPercentEncoding(" $").toStdString();
}

QByteArray iso2709(const QByteArray& leader, const std::vector<Field>& fields) {
    QByteArray directory;
    QByteArray data;
    for (const Field& field : fields) {
        // Each 12-byte entry holds the 3-byte tag, a 4-digit length that counts the field
        // terminator, and a 5-digit start within the data. For example, a first field of 10 bytes
        // gives 0011 and 00000, and the next field starts at 00011.
        directory += field.tag + QByteArray::number(field.data.size() + 1).rightJustified(4, '0') +
                     QByteArray::number(data.size()).rightJustified(5, '0');
        data += field.data + '\x1e';
    }
    directory += '\x1e';
    // Base address = the 24-byte leader plus the directory with its terminator. The record length
    // adds the data and the final record terminator.
    const qsizetype base = 24 + directory.size();
    QByteArray head = leader;
    // Leader positions 0-4 and 12-16 are overwritten, so the leader passed in must be at least 17
    // bytes long.
    head.replace(0, 5, QByteArray::number(base + data.size() + 1).rightJustified(5, '0'));
    head.replace(12, 5, QByteArray::number(base).rightJustified(5, '0'));
    return head + directory + data + '\x1d';
}

std::vector<Field> fieldsOf(const QByteArray& record) {
    std::vector<Field> fields;
    const qsizetype base = record.mid(12, 5).toLongLong();
    // Entries end where the directory terminator sits, at base - 1. length - 1 drops the field
    // terminator from each field's data.
    for (qsizetype entry = 24; entry + 12 <= base - 1; entry += 12) {
        const qsizetype length = record.mid(entry + 3, 4).toLongLong();
        const qsizetype start = record.mid(entry + 7, 5).toLongLong();
        fields.push_back({record.mid(entry, 3), record.mid(base + start, length - 1)});
    }
    return fields;
}

QByteArray Marc21Leader(char codingScheme) {
    QByteArray leader("00000nam  2200000 i 4500");
    leader[9] = codingScheme;
    return leader;
}

QByteArray CnmarcLeader() {
    return QByteArrayLiteral("00000nam0 2200000   450 ");
}

Field cnmarc100(const char* charsets) {
    return {"100", QByteArray("  \x1f"
                              "a20240910d2019    em y0chiy") +
                       charsets + "    ea"};
}

QByteArray utf8(const char* text) {
    return QByteArray(text);
}

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QByteArray gbk(const QString& text) {
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("GBK", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // GBK takes at most two bytes per character and UTF-8 at least one, so twice the UTF-8 size
    // plus slack is enough.
    QByteArray out(in.size() * 2 + 8, '\0');
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    // Keeps only the bytes iconv wrote.
    out.truncate(outPtr - out.data());
    return out;
}

} // namespace marctest
