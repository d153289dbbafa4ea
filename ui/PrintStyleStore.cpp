/*
 * Stores named print styles per window as JSON text in print_style, and each operator's last
 * chosen style per window in print_style_used, keyed by gstrOperNo. The reads of names and styles
 * report database errors and return nothing. save, remove and setLastUsed chain their statements
 * with && inside LIB_DB_InTransaction, stopping at the first failed statement. lastUsed turns any
 * failure into the plain style.
 */
#include "PrintStyleStore.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "OperLog.h"
#include "OperLogCodes.h"
#include "SelectResult.h"
#include "Transaction.h"
#include "basLibCommon.h"

namespace printstyles {

namespace {

// Clears this operator's remembered choice for the window.
bool forgetLastUsed(const QString& window) {
    return dbExecuteBound(QStringLiteral("DELETE FROM print_style_used WHERE window_name = ? AND wkr_no = ?"),
                          {window, gstrOperNo});
}

// Deleting and then inserting keeps at most one row per window and operator. An empty name stops
// after the delete, so the plain style is remembered as the absence of a row.
bool rememberLastUsed(const QString& window, const QString& name) {
    if (!forgetLastUsed(window))
        return false;
    return name.isEmpty() ||
           dbExecuteBound(
               QStringLiteral(
                   "INSERT INTO print_style_used (window_name, wkr_no, style_name) VALUES (?, ?, ?)"),
               {window, gstrOperNo, name});
}

// A log row that cannot be written never blocks the change it records.
bool writeLog(const char* operation, const QString& windowTitle, const QString& name) {
    LIB_WriteOperLog(QString::fromLatin1(operation), {}, {}, {}, windowTitle, name);
    return true;
}

} // namespace

// Names come back in the order of the ORDER BY; an empty list means a successful read that found
// no styles.
std::optional<QStringList> names(const QString& window) {
    SelectResult rows;
    if (!dbSelect(
            QStringLiteral("SELECT style_name FROM print_style WHERE window_name = %1 ORDER BY style_name")
                .arg(LIB_SQLStr(window)),
            rows)) {
        LIB_DB_ShowError();
        return std::nullopt;
    }
    QStringList result;
    for (const SelectRecord& row : rows.records())
        result << row.text(u"style_name");
    return result;
}

std::optional<PrintStyle> load(const QString& window, const QString& name) {
    SelectResult rows;
    if (!dbSelect(
            QStringLiteral("SELECT style_text FROM print_style WHERE window_name = %1 AND style_name = %2")
                .arg(LIB_SQLStr(window), LIB_SQLStr(name)),
            rows)) {
        LIB_DB_ShowError();
        return std::nullopt;
    }
    // Only the first record is read, and no record means no style of that name.
    const std::optional<SelectRecord> row = rows.first();
    if (!row)
        return std::nullopt;
    return PrintStyle::fromJson(row->text(u"style_text").toUtf8());
}

bool save(const QString& window, const QString& windowTitle, const QString& name, const PrintStyle& style) {
    // The delete and insert replace any style of the same name for the window, and the save also
    // becomes this operator's last-used choice.
    return LIB_DB_InTransaction([&] {
        return dbExecuteBound(
                   QStringLiteral("DELETE FROM print_style WHERE window_name = ? AND style_name = ?"),
                   {window, name}) &&
               dbExecuteBound(QStringLiteral("INSERT INTO print_style (window_name, style_name, style_text) "
                                             "VALUES (?, ?, ?)"),
                              {window, name, QString::fromUtf8(style.toJson())}) &&
               rememberLastUsed(window, name) && writeLog(printlog::StyleSaved, windowTitle, name);
    });
}

bool remove(const QString& window, const QString& windowTitle, const QString& name) {
    return LIB_DB_InTransaction([&] {
        // The last-used rows for this style are removed for every operator before the style
        // itself.
        return dbExecuteBound(
                   QStringLiteral("DELETE FROM print_style_used WHERE window_name = ? AND style_name = ?"),
                   {window, name}) &&
               dbExecuteBound(
                   QStringLiteral("DELETE FROM print_style WHERE window_name = ? AND style_name = ?"),
                   {window, name}) &&
               writeLog(printlog::StyleDeleted, windowTitle, name);
    });
}

// A choice that cannot be read leaves the plain style: printing goes on without it.
QString lastUsed(const QString& window) {
    SelectResult rows;
    // The join drops a remembered name whose style no longer exists, so the result is empty, the
    // plain style.
    if (!dbSelect(QStringLiteral("SELECT u.style_name FROM print_style_used u JOIN print_style s "
                                 "ON s.window_name = u.window_name AND s.style_name = u.style_name "
                                 "WHERE u.window_name = %1 AND u.wkr_no = %2")
                      .arg(LIB_SQLStr(window), LIB_SQLStr(gstrOperNo)),
                  rows))
        return {};
    const std::optional<SelectRecord> row = rows.first();
    return row ? row->text(u"style_name") : QString();
}

bool setLastUsed(const QString& window, const QString& name) {
    // Runs in its own transaction so that the delete and insert of rememberLastUsed take effect
    // together.
    return LIB_DB_InTransaction([&] { return rememberLastUsed(window, name); });
}

} // namespace printstyles
