/*
 * Keeps the program-wide full location list in a function-local static SelectResult and answers
 * lookups from it. reloadLocationLists replaces the list whole, then reloads the code cache's
 * location entries. locationRecord and locationNamesByCode read whatever the last successful
 * reload left.
 */
#include "LocationLists.h"

#include "CodeCache.h"
#include "DbCalls.h"
#include "basLibCommon.h"

namespace {

SelectResult& fullList() {
    static SelectResult rows;
    return rows;
}

const QString FullListSql =
    QStringLiteral("SELECT location,location_name,short_loca_name,location_address,location_tele,branch_id,"
                   "loca_py,contact,location_dept, lend_location, ret_location,fine_location,"
                   "location_property,circ_type,group_id FROM location_lst ORDER BY location");

} // namespace

const SelectResult& locationFullList() {
    return fullList();
}

short reloadLocationLists() {
    SelectResult rows;
    // A failed select keeps the previous list and returns -1.
    if (!dbSelect(FullListSql, rows))
        return -1;
    // The list is replaced before the cache reloads, so a cache failure returns -1 with the new
    // list already in place; the second reload's result is passed through as is.
    fullList() = std::move(rows);
    if (LIB_ReloadCodeCache(cache::Location) != 0)
        return -1;
    return LIB_ReloadCodeCache(cache::LocationShort);
}

std::optional<SelectRecord> locationRecord(const QString& code) {
    const SelectResult& rows = fullList();
    const int codeColumn = rows.fieldIndex(u"location");
    // Linear scan; the first record with the code wins.
    for (const SelectRecord& location : rows.records()) {
        if (location.textView(codeColumn) == code)
            return location;
    }
    return std::nullopt;
}

QHash<QString, QString> locationNamesByCode() {
    const SelectResult& rows = fullList();
    const int codeColumn = rows.fieldIndex(u"location");
    const int nameColumn = rows.fieldIndex(u"location_name");
    QHash<QString, QString> names;
    names.reserve(rows.recordCount());
    for (const SelectRecord& location : rows.records())
        names.insert(location.text(codeColumn), location.text(nameColumn));
    return names;
}
