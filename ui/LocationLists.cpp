#include "LocationLists.h"

#include "CodeCache.h"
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
    gstrSQL = FullListSql;
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        return -1;
    fullList() = std::move(rows);
    if (LIB_ReloadCodeCache(cache::Location) != 0)
        return -1;
    return LIB_ReloadCodeCache(cache::LocationShort);
}

qsizetype locationRow(const QString& code) {
    const SelectResult& rows = fullList();
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r) {
        if (rows.textView(r, loclist::Code) == code)
            return r;
    }
    return -1;
}

QHash<QString, QString> locationNamesByCode() {
    const SelectResult& rows = fullList();
    QHash<QString, QString> names;
    names.reserve(rows.recordCount());
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
        names.insert(rows.text(r, loclist::Code), rows.text(r, loclist::Name));
    return names;
}
