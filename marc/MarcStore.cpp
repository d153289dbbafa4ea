/*
 * Reads and saves MARC records of three families kept in database tables, each family described by
 * one entry of a table naming its tables, columns and stored procedures. A read fetches the header
 * row, then the data rows in data_serial order, either as text or as hex dumps of column slices,
 * joins them into one ISO 2709 text and rewrites the leader's record length. A save checks that
 * the record can be written, numbers a new record, calls the family's insert or delete-and-update
 * procedures, stores the text in byte-limited pieces and rebuilds the index, in one transaction
 * unless the caller holds one. Failures are reported through gLastErr or the runtime error log.
 */
#include "MarcStore.h"

#include "DbCalls.h"
#include "OraObjects.h"
#include "RecordIndex.h"
#include "RuntimeEnv.h"
#include "Transaction.h"
#include "basLibCommon.h"

namespace {

// marcFamily indexes this array by the enum's value, so the entries must stay in the order
// Bibliographic, Authority, Order. Each headerSelect must be "SELECT" followed by plain
// comma-separated column names, because marcHeaderColumns derives the column list by cutting that
// text apart.
constexpr std::array<MarcFamilyDefinition, 3> Families{{
    {.family = MarcFamily::Bibliographic,
     .caption = "书目MARC",
     .headerTable = "marc",
     .keyColumn = "marc_rec_no",
     .dataTable = "marc_data",
     .dataColumns = {"marc01", "marc02", "marc03"},
     .indexTable = "MARC_IDX",
     .numberProcedure = "SP_reg_marc_number",
     .headerSelect = " SELECT marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, "
                     "cata_date ,create_oper,create_date,opac_flag,catalog_level ",
     .deleteDataProcedure = "BM_DeleteMarc",
     .updateProcedure = "Update01_Marc",
     .insertProcedure = "Insert_Marc",
     .dataProcedure = "insert_marc_data",
     .indexUse = "1"},
    {.family = MarcFamily::Authority,
     .caption = "规范MARC",
     .headerTable = "au_marc",
     .keyColumn = "au_marc_rec_no",
     .dataTable = "au_marc_data",
     .dataColumns = {"au_marc_01", "au_marc_02", "au_marc_03"},
     .indexTable = "AU_MARC_IDX",
     .numberProcedure = "SP_reg_au_marc_number",
     .headerSelect = " SELECT marc_type, doc_type_code, lang_code, country_code, marc_use_flag, cata_oper, "
                     "cata_date ",
     .deleteDataProcedure = "BM_DeleteAUMarc",
     .updateProcedure = "Update01_AU_Marc",
     .insertProcedure = "Insert_AU_Marc",
     .dataProcedure = "insert_AU_marc_data",
     .indexUse = "2"},
    {.family = MarcFamily::Order,
     .caption = "征订套录MARC",
     .headerTable = "asord_marc",
     .keyColumn = "asord_marc_rec_no",
     .dataTable = "asord_marc_data",
     .dataColumns = {"asord_marc01", "asord_marc02", "asord_marc03"},
     .indexTable = "ASORD_MARC_IDX",
     .numberProcedure = "SP_reg_asord_marc_number",
     .headerSelect = " SELECT marc_type, doc_type_code, lang_code, country_code  ",
     .deleteDataProcedure = "BM_DeleteAsordMarc",
     .updateProcedure = "Update01_Asord_Marc",
     .insertProcedure = "Insert_Asord_Marc",
     .dataProcedure = "insert_asord_marc_data",
     .indexUse = "3"},
}};

// The bind variable through which the number procedure hands back the new number;
// NewMarcRecordNumber adds it before the call and removes it after.
constexpr const char* NumberParameter = "MARCNO";
// Raw mode reads each data column in slices of this many characters.
constexpr int RawSlice = 500;
// Three slices of RawSlice characters (1 to 1500) and a fourth that takes the rest of the column
// from 1501 on.
constexpr int RawSlicesPerColumn = 4;
constexpr qsizetype LeaderLength = 24;
constexpr qsizetype RecordLengthDigits = 5;

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

QString headerSql(const MarcFamilyDefinition& f, const QString& number) {
    return QString::fromUtf8(f.headerSelect) + QStringLiteral(" FROM ") + latin(f.headerTable) +
           QStringLiteral(" WHERE ") + latin(f.keyColumn) + QLatin1Char('=') + LIB_SQLStr(number);
}

QString plainDataSql(const MarcFamilyDefinition& f, const QString& number) {
    // Rows come back in data_serial order, the order the pieces were stored in, so joining them
    // restores the text.
    return QStringLiteral("SELECT * FROM ") + latin(f.dataTable) + QStringLiteral(" WHERE ") +
           latin(f.keyColumn) + QLatin1Char('=') + LIB_SQLStr(number) +
           QStringLiteral(" ORDER BY data_serial");
}

// Example for column marc01: dump(substr(marc01,1,500),16), dump(substr(marc01,501,500),16),
// dump(substr(marc01,1001,500),16), dump(substr(marc01,1501),16); the last slice has no length, so
// nothing past 2000 characters is cut off.
QString rawColumnDumps(const QString& column) {
    QStringList slices;
    for (int i = 0; i < RawSlicesPerColumn - 1; ++i)
        slices << QStringLiteral("dump(substr(%1,%2,%3),16)").arg(column).arg(i * RawSlice + 1).arg(RawSlice);
    slices
        << QStringLiteral("dump(substr(%1,%2),16)").arg(column).arg((RawSlicesPerColumn - 1) * RawSlice + 1);
    return slices.join(QLatin1Char(','));
}

// Three data columns of four slices each give twelve dump columns per row, in column then slice
// order, which readRecordText joins back in that same order.
QString rawDataSql(const MarcFamilyDefinition& f, const QString& number) {
    QStringList columns;
    for (const char* column : f.dataColumns)
        columns << rawColumnDumps(latin(column));
    return QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
           latin(f.dataTable) + QStringLiteral(" WHERE ") + latin(f.keyColumn) + QLatin1Char('=') +
           LIB_SQLStr(number) + QStringLiteral(" ORDER BY data_serial");
}

// Joins the given columns of every row, row by row.
QString joinedColumns(const SelectResult& rows, int firstColumn, int columnCount) {
    QString text;
    for (const SelectRecord& row : rows.records())
        for (int column = firstColumn; column < firstColumn + columnCount; ++column)
            text += row.textView(column);
    return text;
}

// Fails only when the query fails; a record without data rows gives an empty text.
std::optional<QString> readRecordText(const MarcFamilyDefinition& f, const QString& number,
                                      MarcReadMode mode) {
    SelectResult rows;
    if (mode == MarcReadMode::Raw) {
        if (LIB_DB_SelectDump(rawDataSql(f, number), rows) != 0)
            return std::nullopt;
        return joinedColumns(rows, 0, rows.fieldCount());
    }
    if (!dbSelect(plainDataSql(f, number), rows))
        return std::nullopt;
    // The plain read takes three columns starting at the first data column, so the table must list
    // its data columns next to each other in this order; when the first is not found, the text is
    // empty rather than a failure.
    const int first = rows.fieldIndex(latin(f.dataColumns[0]));
    if (first < 0)
        return QString();
    return joinedColumns(rows, first, static_cast<int>(f.dataColumns.size()));
}

QString quotedList(const QStringList& values) {
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString& v : values)
        quoted << LIB_SQLStr(v);
    return quoted.join(QLatin1Char(','));
}

// Builds "name 'a','b',..." with each argument passed through LIB_SQLStr, the text handed to
// dbCall.
QString procedureCall(const char* name, const QStringList& arguments) {
    return latin(name) + QLatin1Char(' ') + quotedList(arguments);
}

void recordFailure(const vellum::db::DbError& e) {
    gLastErr.kind = errkind::Execute;
    gLastErr.oraNumber = e.oraNumber();
    gLastErr.description = e.serverText();
    gLastErr.procedure = QStringLiteral("LIB_DB_CallProc");
}

// Logs the reason as an invalid-call runtime error and returns false, so a caller can refuse with
// a single return.
bool refuseRecord(const QString& reason) {
    LIB_RecordRunTimeError(runtimeerr::InvalidCall, reason);
    return false;
}

// The UTF-16 units and the UTF-8 bytes of the character at a position.
std::pair<qsizetype, qsizetype> utf8Extent(const QString& text, qsizetype at) {
    // Examples: 'A' gives {1,1}, 'é' (U+00E9) {1,2}, '书' (U+4E66) {1,3} and a surrogate pair
    // {2,4}; a lone surrogate counts as three bytes.
    const char16_t unit = text[at].unicode();
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {2, 4};
    if (unit < 0x80)
        return {1, 1};
    return {1, unit < 0x800 ? 2 : 3};
}

// A new record gets its ten-digit number in field 001; grown past what ISO 2709 can hold, it could
// be stored but never read back.
std::optional<QString> problemNumbering(MarcRecord record) {
    // record is a copy, so the caller's record is untouched; ten zeros have a record number's
    // width, so the length measured is the length the record will have once numbered.
    record.replaceField(
        MarcField::control(QStringLiteral("001"), QString(MarcRecordNumberWidth, QLatin1Char('0'))));
    const qsizetype length = record.iso2709Length();
    if (length <= MarcMaxRecordLength)
        return std::nullopt;
    return QStringLiteral("记录加上记录号后长 %1 字节，超过 ISO 2709 允许的 %2 字节，未保存")
        .arg(length)
        .arg(MarcMaxRecordLength);
}

bool writeRecord(const MarcFamilyDefinition& f, MarcSaveRequest& request) {
    // The writability check comes before any database call, so nothing is written for a record
    // that could not be read back.
    if (const auto problem = request.record.problemWriting())
        return refuseRecord(*problem);
    if (request.number.isEmpty()) {
        // A new record's length is checked with its number in place before a number is drawn, so a
        // record too long uses up no number.
        if (const auto problem = problemNumbering(request.record))
            return refuseRecord(*problem);
    }
    if (request.number.isEmpty()) {
        // The number set in request and in field 001 reaches SaveMarcRecord through the reference
        // and is what it returns.
        const auto number = NewMarcRecordNumber(f.family);
        if (!number)
            return false;
        request.number = *number;
        request.record.replaceField(MarcField::control(QStringLiteral("001"), request.number));
        // Insert takes the number before the header values; an existing record instead has its
        // data rows deleted first and its header updated with the number passed last.
        if (!dbCall(procedureCall(f.insertProcedure, QStringList{request.number} + request.header)))
            return false;
    } else if (!dbCall(procedureCall(f.deleteDataProcedure, {request.number})) ||
               !dbCall(procedureCall(f.updateProcedure, request.header + QStringList{request.number}))) {
        return false;
    }
    // The data rows are stored as the number followed by pieces of at most MarcPieceBytes UTF-8
    // bytes; the index is rebuilt only when that succeeds, with the record kind taken from the
    // first header value, marc_type.
    return dbCall(procedureCall(f.dataProcedure,
                                QStringList{request.number} + MarcPieces(request.record.toText()))) &&
           RebuildRecordIndex(f.family, request.number, request.record,
                              marcKindOfType(request.header.value(0)));
}

} // namespace

const MarcFamilyDefinition& marcFamily(MarcFamily family) {
    return Families[static_cast<size_t>(family)];
}

QStringList marcHeaderColumns(MarcFamily family) {
    // Example: the bibliographic select yields 11 names from marc_type to catalog_level, the
    // authority one 7 and the order one 4; trimming each name also clears the blank in "cata_date
    // ,create_oper".
    QStringList columns = QString::fromLatin1(marcFamily(family).headerSelect)
                              .trimmed()
                              .mid(QStringLiteral("SELECT").size())
                              .split(QLatin1Char(','));
    for (QString& c : columns)
        c = c.trimmed().toLower();
    return columns;
}

QString CleanRecordText(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    // Example: a trimmed text of 1500 UTF-8 bytes gets "01500" as its first five characters;
    // digits take one byte each, so the replacement leaves the byte count unchanged. A text
    // shorter than a leader is returned unchanged.
    if (text.size() >= LeaderLength)
        text.replace(
            0, RecordLengthDigits,
            QString::number(text.toUtf8().size()).rightJustified(RecordLengthDigits, QLatin1Char('0')));
    return text;
}

MarcReadMode sessionMarcReadMode() {
    return gEnv.wideMarc ? MarcReadMode::Raw : MarcReadMode::Plain;
}

std::optional<StoredMarc> ReadMarcRecord(MarcFamily family, const QString& number, MarcReadMode mode) {
    const MarcFamilyDefinition& f = marcFamily(family);
    SelectResult header;
    if (!dbSelect(headerSql(f, number), header))
        return std::nullopt;
    StoredMarc stored{.number = number, .header = {}, .text = {}};
    // A record without a header row still gets one empty value per column.
    const std::optional<SelectRecord> row = header.first();
    // One value per selected column, in the order of the family's headerSelect.
    for (int column = 0; column < header.fieldCount(); ++column)
        stored.header << (row ? row->text(column) : QString());
    // A failed data read fails the whole read, even though the header was read.
    const auto text = readRecordText(f, number, mode);
    if (!text)
        return std::nullopt;
    stored.text = CleanRecordText(*text);
    return stored;
}

// A piece never ends inside a character, nor with a blank of any kind: the plain read trims every
// column on the right, and a blank lost there would shift every address behind it.
QStringList MarcPieces(const QString& text, qsizetype maxBytes) {
    QStringList pieces;
    const qsizetype size = text.size();
    qsizetype from = 0;
    while (from < size) {
        qsizetype end = from;
        qsizetype bytes = 0;
        // Takes whole characters while the total stays within maxBytes. Example with 2000: 700
        // characters of three bytes each give a first piece of 666 characters (1998 bytes) and a
        // second of 34.
        while (end < size) {
            const auto [units, length] = utf8Extent(text, end);
            if (bytes + length > maxBytes)
                break;
            bytes += length;
            end += units;
        }
        // Trailing blanks move to the start of the next piece, but at least one character stays,
        // so from always advances.
        while (end < size && end > from + 1 && text[end - 1].isSpace())
            --end;
        pieces << text.mid(from, end - from);
        from = end;
    }
    return pieces;
}

std::optional<QString> NewMarcRecordNumber(MarcFamily family) {
    // Without an open database there is nothing to call, and gLastErr is left as it was.
    if (gOraDatabase == nullptr)
        return std::nullopt;
    auto& parameters = gOraDatabase->Parameters();
    const QString name = latin(NumberParameter);
    parameters.Add(name, QString(), true, 1);
    std::optional<QString> number;
    try {
        // The procedure fills the bind variable, e.g. "Begin SP_reg_marc_number(:MARCNO); end;"; a
        // database error leaves number empty.
        gOraDatabase->DbExecuteSQL(
            QStringLiteral("Begin %1(:%2); end;").arg(latin(marcFamily(family).numberProcedure), name));
        number = parameters.item(name)->value.toString();
    } catch (const vellum::db::DbError& e) {
        recordFailure(e);
    }
    // Removed after success and after a database error alike, so the next call can add the name
    // again.
    parameters.Remove(name);
    return number;
}

std::optional<QString> SaveMarcRecord(MarcFamily family, MarcSaveRequest request) {
    const MarcFamilyDefinition& f = marcFamily(family);
    // Extra header values are dropped and missing ones become empty strings, so the procedures get
    // one value per header column of the family.
    request.header.resize(marcHeaderColumns(family).size());
    const auto work = [&] { return writeRecord(f, request); };
    // Inside a caller's transaction the work runs directly; otherwise LIB_DB_InTransaction wraps
    // it and reports nothing itself.
    const bool saved = gblnInTrans ? work() : LIB_DB_InTransaction(work, FailureReport::Silent);
    return saved ? std::optional<QString>(request.number) : std::nullopt;
}

QString MarcRecordNumber(const QString& typed) {
    // Example: " 123 " gives "0000000123"; a value longer than ten characters is kept whole.
    return typed.trimmed().rightJustified(MarcRecordNumberWidth, QLatin1Char('0'));
}
