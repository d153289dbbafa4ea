#pragma once

#include "IndexKeys.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

class QIODevice;

// MARC exchange files (ISO 2709) in and out. Records are read as bytes and decoded with an explicit
// character set; whatever is stored or written out is UTF-8.

enum class MarcEncoding { Utf8, Gbk, Marc8 };

// "utf-8", "gbk" or "marc-8" (any letter case); nothing for another name.
std::optional<MarcEncoding> MarcEncodingFromName(QStringView name);

// The character set a record declares: for MARC 21 leader position 9 ("a" UTF-8, blank MARC-8); for
// CNMARC the two sets of field 100 $a positions 26-29: "50" in either is UTF-8, blank positions, a
// record without them and basic Latin alone ("01") are UTF-8 (ASCII is the same in both), any other
// set is GBK. Nothing when the declaration names no set this program reads. `record` must have
// passed the structure check of DecodeMarcRecord.
std::optional<MarcEncoding> DeclaredMarcEncoding(const QByteArray& record, MarcKind kind);

// One record as it stands in a file: its byte offset from the start of the file and its bytes.
struct RawMarcRecord {
    qint64 offset = 0;
    QByteArray bytes;
};

// Reads the records of an ISO 2709 file one at a time. A record ends where its leader's length
// says, when a record terminator stands there. Otherwise it is broken and ends at the next record
// terminator, never after the longest record ISO 2709 allows: a broken record costs only itself,
// and so does a file without terminators. Either way a record ends early where another one begins
// (a leader that parses, with its terminator where its length says), so that a record cut short
// never takes the next one with it. Line ends between records are skipped.
class MarcFileReader {
public:
    explicit MarcFileReader(QIODevice& file);
    // The next record; nothing at the end of the file.
    std::optional<RawMarcRecord> next();

private:
    // Reads until `wanted` bytes from the current position are held; false at the end of the file.
    bool fill(qsizetype wanted);
    // The byte `from` bytes after the current position, which must be held.
    char byteAt(qsizetype from) const;
    // The length the leader `from` bytes ahead gives, when a record terminator stands at its end.
    std::optional<qsizetype> terminatedLength(qsizetype from);
    // Whether a record whose leader parses begins `from` bytes ahead.
    bool recordStartsAt(qsizetype from);
    // The length of the record at the current position.
    qsizetype recordLength();

    QIODevice& m_file;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    qint64 m_bufferOffset = 0; // file offset of m_buffer[0]
    bool m_ended = false;      // the file has given its last byte
};

// A record turned into UTF-8 ISO 2709, or the reason it was refused. The note says when the bytes
// were read in another set than the record declares.
struct DecodedMarc {
    QByteArray record;
    QString error;
    QString note;
    bool ok() const { return error.isEmpty(); }
};

// Checks the record's structure (leader, directory, lengths, terminators), decodes every field
// from `encoding` and builds the record again in UTF-8 with its lengths recomputed and its
// declaration saying UTF-8. Without `encoding` the record's bytes decide where they can: bytes above
// 0x7F that are valid UTF-8 are UTF-8 whatever the record declares (GBK or MARC-8 text is almost
// never valid UTF-8), and a record declaring basic Latin with other bytes above 0x7F is refused;
// otherwise the declaration holds. A byte sequence not valid in the character set refuses the
// record; nothing is ever replaced or dropped.
DecodedMarc DecodeMarcRecord(const QByteArray& bytes, MarcKind kind,
                             std::optional<MarcEncoding> encoding = {});

enum class MarcFileFormat { Iso2709, MarcXml };

// "iso2709" or "marcxml"; nothing for another name.
std::optional<MarcFileFormat> MarcFileFormatFromName(QStringView name);

// Writes UTF-8 records to a file, ISO 2709 as they stand or as one MARCXML collection.
class MarcFileWriter {
public:
    MarcFileWriter(QIODevice& file, MarcFileFormat format);
    ~MarcFileWriter();
    MarcFileWriter(const MarcFileWriter&) = delete;
    MarcFileWriter& operator=(const MarcFileWriter&) = delete;

    // Writes one record (UTF-8 ISO 2709); false with the reason when it is not a sound record or
    // the file refuses the bytes.
    bool write(const QByteArray& record, QString* error = nullptr);
    // Ends the file (the collection's closing tag); false when the file refuses the bytes.
    bool finish();

private:
    bool put(const char* bytes, qint64 length, QString* error);

    struct Yaz;
    QIODevice& m_file;
    MarcFileFormat m_format;
    std::unique_ptr<Yaz> m_yaz;
};
