/*
 * Fills the global gMarcIndex from the database tables marc_idx_para, title_field and stopword,
 * and from MarcInfo.ini. LoadMarcIndexDefinitions first resets gMarcIndex. It then loads the
 * groups and title fields of each kind, the abbreviated groups of each use, the stop words and the
 * field names, in that order. It returns -1 at the first failure, leaving in place whatever was
 * loaded so far, and 0 on success. A failed select writes gLastErr's text and gstrSQL to the local
 * log and then clears gLastErr.
 */
#include "MarcIndexDefinitions.h"

#include "DbCalls.h"
#include "LogFile.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"

MarcIndexDefinitions gMarcIndex;

namespace {

// The MarcInfo.ini section names, indexed by kind: 0 for CNMARC, 1 for USMARC.
const char* const MarcInfoSections[MarcKinds] = {"CN", "US"};

// The start-up reports a failed read itself; its cause goes to the local log.
bool loggedIfFailed(bool succeeded) {
    if (succeeded)
        return true;
    LIB_WriteLogFile(gLastErr.description, logmode::Append);
    LIB_WriteLogFile(gstrSQL, logmode::Append);
    gLastErr = LastErrorRecord{};
    return false;
}

bool loadGroups(int kind, int use) {
    SelectResult rows;
    const QString sql = QStringLiteral(" SELECT marc_idx_grp,marc_idx_grp_name,stopword_flag,marc_field"
                                       "   FROM marc_idx_para "
                                       "  WHERE marc_type_id=") +
                        LIB_SQLStr(QString::number(kind)) + QStringLiteral("    AND use_type=") +
                        LIB_SQLStr(QString::number(use)) + QStringLiteral("  ORDER BY marc_idx_grp");
    if (!loggedIfFailed(dbSelect(sql, rows)))
        return false;
    auto& tables = gMarcIndex.groups[static_cast<size_t>(kind)];
    for (const SelectRecord& row : rows.records()) {
        // A group text that toInt cannot read gives 0; negative group numbers are skipped.
        const int group = row.text(u"marc_idx_grp").trimmed().toInt();
        if (group < 0)
            continue;
        // All four use tables of the kind grow together to keep one size. Reading group 7 when
        // they hold 5 entries resizes each to 8, and the slots left unfilled stay undefined
        // (defined() is false).
        if (static_cast<size_t>(group) >= tables[0].size()) {
            for (auto& table : tables)
                table.resize(static_cast<size_t>(group) + 1);
        }
        // A repeated group number in the same kind and use overwrites the earlier row.
        tables[static_cast<size_t>(use)][static_cast<size_t>(group)] = {
            row.text(u"marc_idx_grp_name"), row.text(u"stopword_flag"), row.text(u"marc_field")};
    }
    return true;
}

bool loadTitleFields(int kind) {
    SelectResult rows;
    const QString sql = QStringLiteral(" SELECT marc_field"
                                       "   FROM title_field "
                                       "  WHERE marc_type_id=") +
                        LIB_SQLStr(QString::number(kind)) + QStringLiteral("  ORDER BY serial");
    if (!loggedIfFailed(dbSelect(sql, rows)))
        return false;
    QStringList& fields = gMarcIndex.titleFields[static_cast<size_t>(kind)];
    fields.clear();
    for (const SelectRecord& row : rows.records())
        fields << row.text(u"marc_field");
    return true;
}

bool loadAbbreviated(int use) {
    SelectResult rows;
    // There is no marc_type_id condition, so the groups of both kinds for this use land in one
    // list, in the order the database returns them.
    if (!loggedIfFailed(
            dbSelect(QStringLiteral("SELECT marc_idx_grp,marc_field FROM marc_idx_para WHERE use_type=") +
                         LIB_SQLStr(QString::number(use)),
                     rows)))
        return false;
    auto& groups = gMarcIndex.abbreviated[static_cast<size_t>(use)];
    groups.clear();
    for (const SelectRecord& row : rows.records())
        groups.emplace_back(row.text(u"marc_idx_grp"),
                            row.text(u"marc_field").split(QLatin1Char(','), Qt::SkipEmptyParts));
    return true;
}

bool loadStopwords() {
    SelectResult rows;
    if (!loggedIfFailed(dbSelect(QStringLiteral(" SELECT stopword_cont,stopword_type "
                                                "   FROM stopword"
                                                "  ORDER BY stopword_type"),
                                 rows)))
        return false;
    gMarcIndex.stopwords.clear();
    for (const SelectRecord& row : rows.records())
        gMarcIndex.stopwords.emplace_back(row.text(u"stopword_cont"), row.text(u"stopword_type"));
    return true;
}

} // namespace

bool LIB_LoadMarcInfo(const QString& path, std::array<std::vector<MarcFieldName>, MarcKinds>& names) {
    IniFile ini;
    QString problem;
    if (!ini.load(path, &problem)) {
        LIB_WriteLogFile(problem, logmode::Append);
        return false;
    }
    for (const QString& note : ini.skipped)
        LIB_WriteLogFile(note, logmode::Append);
    for (int kind = 0; kind < MarcKinds; ++kind) {
        auto& list = names[static_cast<size_t>(kind)];
        // Each kind's list is emptied first, so a kind with no entries ends up empty.
        list.clear();
        for (const IniFile::Entry& e : ini.entries) {
            if (e.section.compare(QLatin1String(MarcInfoSections[kind]), Qt::CaseInsensitive) != 0)
                continue;
            // Only the first bar splits the value: "245|Title|x" gives the tag "245" and the
            // description "Title|x". A value with no bar is all tag, with an empty description.
            const qsizetype bar = e.value.indexOf(QLatin1Char('|'));
            list.push_back(bar < 0 ? MarcFieldName{e.value, {}}
                                   : MarcFieldName{e.value.left(bar), e.value.mid(bar + 1).trimmed()});
        }
    }
    return true;
}

short LoadMarcIndexDefinitions() {
    gMarcIndex = MarcIndexDefinitions{};
    for (int kind = 0; kind < MarcKinds; ++kind) {
        for (int use = 0; use < MarcUses; ++use) {
            if (!loadGroups(kind, use))
                return -1;
        }
        if (!loadTitleFields(kind))
            return -1;
    }
    for (int use = 0; use < MarcUses; ++use) {
        if (!loadAbbreviated(use))
            return -1;
    }
    if (!loadStopwords())
        return -1;
    const QString marcInfo = gEnv.folders[folder::Cfg] + QStringLiteral("MarcInfo.ini");
    return LIB_LoadMarcInfo(marcInfo, gMarcIndex.fieldNames) ? 0 : -1;
}
