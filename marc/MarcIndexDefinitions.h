#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// The MARC indexing definitions that index building reads: per MARC kind (0 CNMARC, 1 USMARC) and
// use (0 to 3), the index groups by group number; the list columns; the abbreviated-index groups;
// the stop words; and the field names of MarcInfo.ini.
struct MarcIndexGroup {
    QString name;
    QString stopwordFlag;
    QString fields; // designators separated by ","; "+" joins two into one key
    bool defined() const { return !name.isEmpty() || !fields.isEmpty(); }
};

struct MarcFieldName {
    QString tag;
    QString description;
};

inline constexpr int MarcKinds = 2;
inline constexpr int MarcUses = 4;

struct MarcIndexDefinitions {
    // groups[kind][use][group number]; each kind's tables share one size, which only grows.
    std::array<std::array<std::vector<MarcIndexGroup>, MarcUses>, MarcKinds> groups;
    std::array<QStringList, MarcKinds> titleFields;
    // abbreviated[use]: (group code, its fields split at ",")
    std::array<std::vector<std::pair<QString, QStringList>>, MarcUses> abbreviated;
    std::vector<std::pair<QString, QString>> stopwords; // (word, type)
    std::array<std::vector<MarcFieldName>, MarcKinds> fieldNames;
};

extern MarcIndexDefinitions gMarcIndex;

short LoadMarcIndexDefinitions();
// Reads the [CN] and [US] sections of MarcInfo.ini; false when the file cannot be read.
bool LIB_LoadMarcInfo(const QString& path, std::array<std::vector<MarcFieldName>, MarcKinds>& names);
