#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The code lists the combination windows offer, in the order they are offered.
struct CodeList {
    std::vector<std::pair<QString, QString>> entries; // code, name

    QString nameOf(const QString& code) const;
    // A stored list in words: "*" is "全部", a known code its name, an unknown code itself.
    QString namesOf(const QString& storedList) const;
};

// Reads a list of codes and names (the first two columns of the query); false when the read failed.
bool readCodeList(const QString& sql, CodeList& list);

// The circulation locations in their business order.
inline const QString CirculationLocationsQuery = QStringLiteral(
    "SELECT location_lst.location, location_lst.location_name FROM location_lst, location_sort WHERE "
    "location_sort.oper_type= '3' AND location_lst.location=location_sort.location ORDER BY "
    "location_sort.sequence");

// A rule in use with the terms the windows show.
struct RuleTerms {
    QString ruleNo;
    QString name;
    QString timeUnit;
    QString normTerm;
    QString lendQty;
    QString maxLendQty;
    QString pregAllowed;
    QString renewAllowed;
    QString maxRenewTimes;
    QString renewCalcFlag;

    QString unitInWords() const;
    QString renewBaseInWords() const;
    // One line: loan period, items, reservation and renewal.
    QString inWords() const;
};

struct ComboLists {
    CodeList locations;
    CodeList circTypes;
    CodeList readerTypes;
    CodeList departments;
    std::vector<RuleTerms> rules;

    // Reads every list; false when a read failed.
    bool load();
    const RuleTerms* rule(const QString& ruleNo) const;
};
