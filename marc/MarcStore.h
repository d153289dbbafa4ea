#pragma once

#include "MarcRecord.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

enum class MarcFamily { Bibliographic, Authority, Order };

// Where one family of records lives and which procedures write it.
struct MarcFamilyDefinition {
    MarcFamily family;
    const char* caption;
    const char* headerTable;
    const char* keyColumn;
    const char* dataTable;
    std::array<const char*, 3> dataColumns;
    const char* indexTable;
    const char* numberProcedure;
    const char* headerSelect; // the header columns read with a record, in the procedures' order
    const char* deleteDataProcedure;
    const char* updateProcedure;
    const char* insertProcedure;
    const char* dataProcedure;
    const char* indexUse; // the use_type of its index groups
};

const MarcFamilyDefinition& marcFamily(MarcFamily family);
// The header columns of a family, lower case, in their order.
QStringList marcHeaderColumns(MarcFamily family);

inline constexpr int MarcRecordNumberWidth = 10;
inline constexpr qsizetype MarcPieceBytes = 2000;

// How the data columns are read: as text, or as dumps that give the stored characters unchanged.
enum class MarcReadMode { Plain, Raw };

// The read mode the session's wide-MARC flag asks for.
MarcReadMode sessionMarcReadMode();

struct StoredMarc {
    QString number;
    QStringList header; // values in marcHeaderColumns order
    QString text;       // the ISO 2709 record; empty when the record has no data rows
};

// Reads a record's header and text; the leader's record length is set again to the text's UTF-8
// length. Nothing when the read fails (gLastErr tells why).
std::optional<StoredMarc> ReadMarcRecord(MarcFamily family, const QString& number, MarcReadMode mode);

// A record text as the readers hand it out: CR and LF read as blanks, trimmed, and the leader's
// record length set again to the text's UTF-8 length.
QString CleanRecordText(QString text);

// The record text cut into pieces of at most maxBytes UTF-8 bytes, never inside a character.
QStringList MarcPieces(const QString& text, qsizetype maxBytes = MarcPieceBytes);

struct MarcSaveRequest {
    QString number;     // empty for a new record
    QStringList header; // values in marcHeaderColumns order; the first is marc_type ("C" or "U")
    MarcRecord record;
};

// Saves a record: an existing one gets its data rows replaced and its header updated; a new one
// gets a number (also written into field 001) and its header. Then the data rows and the index.
// Runs in one transaction unless the caller holds one. Returns the record number, or nothing on
// failure (gLastErr tells why; nothing is shown).
std::optional<QString> SaveMarcRecord(MarcFamily family, MarcSaveRequest request);

// A new record number from the family's number procedure; nothing on failure.
std::optional<QString> NewMarcRecordNumber(MarcFamily family);

// A number typed by the operator as a record number: zero-padded to ten digits.
QString MarcRecordNumber(const QString& typed);
