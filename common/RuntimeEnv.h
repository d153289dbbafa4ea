#pragma once

#include "PackageLimits.h"
#include "SelectResult.h"
#include "SessionSettings.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

// Folder-table entries; LIB_GetEnv numbers them differently (see LIB_GetEnv).
namespace folder {
inline constexpr int Program = 0;
inline constexpr int Bin = 1;
inline constexpr int Doc = 2;
inline constexpr int Cfg = 3;
inline constexpr int Log = 4;
inline constexpr int Tmp = 5;
inline constexpr int Dat = 6;
inline constexpr int BaseParam = 7;
inline constexpr int CardParam = 8;
inline constexpr int Template = 9;
inline constexpr int Z3950 = 10;
inline constexpr int Count = 11;
} // namespace folder

// System parameter codes (sys_comm_para) that the code reads by number.
namespace syspara {
inline constexpr int LibraryName = 1; // the title of every message box
inline constexpr int LibraryWebAddress = 2;
inline constexpr int ReservationsOffered = 3;
inline constexpr int SameTitleLoans = 4;
inline constexpr int LoanDelayMs = 5;
inline constexpr int LoanWarningPrice = 6;
inline constexpr int DelegatedLoans = 7;
inline constexpr int ReservationQueueLimit = 8;
inline constexpr int FineRounding = 9;
inline constexpr int FineRoundingPrecision = 10;
inline constexpr int CompressionKeys = 11;
inline constexpr int BarcodesForAllCopies = 12;
inline constexpr int UnionCatalogueIds = 14;      // identifier and library code, joined by ","
inline constexpr int UnionCatalogueLibCode = 142; // reads the second part of 14
inline constexpr int CallNoSeparator = 20;
inline constexpr int SpecialBarcodes = 22;
inline constexpr int RecomputeHoldEnd = 39;
inline constexpr int CheckReceivingLocation = 40;
inline constexpr int ServerVersion = 99; // the client version the database expects
} // namespace syspara

// The run-time environment prepared at start-up and by the login.
struct RuntimeEnvironment {
    QString serverProfile;
    QString dbName;
    QString dbUser;
    QString dbPassword;
    std::array<QString, folder::Count> folders;
    vellum::db::SessionSettings sessionSettings;
    PackageLimits packageLimits;

    bool wideMarc = false;
    bool extendedMarc = false;
    int marcSegment = 60;
    int dbVersion = 0;
    bool clsGroupSession = false; // read by the code-table window

    SelectResult messageRows;
    SelectResult parameterRows;

    QString commandLine;
    QString serverDateTime;
    QString storedPassword;
    // The password as typed at login, held in memory only, to log in the suite's clients started
    // from here (they get it in their environment); never written anywhere.
    QString loginPassword;
    QString workstationLocation;
    QString computerName;
    QString operatorEmail;
    QString operatorPhone;
    SelectResult rightRows;    // modu_code of the operator's function rights
    SelectResult locationRows; // location codes the operator manages
    bool loggedIn = false;
};

extern RuntimeEnvironment gEnv;

// The program folder: VELLUM_HOME when set, else the folder of the executable; with a trailing separator.
QString LIB_ProgramFolder();

// A system parameter by code (see syspara), converted as its code asks; 142 reads the second part of 14.
QVariant LIB_GetSysPara(int code);
void LIB_BuildFolderTable(const QString& programFolder);

// Reads one value as the desktop profile-string call does: sections and keys without regard to case,
// an absent key gives "", a line that is neither "[section]" nor "key=value" below a section is
// skipped. Returns false only when the file cannot be read.
struct IniFile {
    bool load(const QString& path, QString* problem = nullptr);
    QString value(const QString& section, const QString& key) const;

    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    std::vector<Entry> entries;
    // A note for the day's log per skipped line: the file, the line number and the line, escaped.
    QStringList skipped;
};
