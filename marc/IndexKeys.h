#pragma once

#include "MarcIndexDefinitions.h"
#include "MarcRecord.h"
#include "MarcStore.h"
#include "Pinyin.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

enum class MarcKind { CNMARC, USMARC };

// marc_type "U" is USMARC; anything else CNMARC.
MarcKind marcKindOfType(QStringView marcType);

// One designator of a group: a tag and a subfield code, or two joined by "+" into one key.
struct IndexDesignator {
    int tag = -1; // as a number
    QChar code;
    int pairedTag = -1; // -1 unless the designator holds "+"
    QChar pairedCode;
    bool abbreviated = false; // also gets an abbreviated key
    bool numeric = false;     // the key is also read as a number (the year of 260 $c)
};

struct IndexGroupPlan {
    QString code;
    bool removeStopwords = false;
    std::vector<IndexDesignator> designators;
};

// What index building does for the records of one family and MARC kind, prepared once from the
// loaded definitions.
struct IndexPlan {
    MarcFamily family = MarcFamily::Bibliographic;
    MarcKind kind = MarcKind::CNMARC;
    std::vector<IndexGroupPlan> groups; // in group order
    QSet<QString> stopwords;            // normalised
    QString abbreviationMode;
    bool lcClass = false; // 050 $a feeds lc_class

    static IndexPlan build(const MarcIndexDefinitions& definitions, MarcFamily family, MarcKind kind);
};

struct IndexKey {
    QString group;
    QString key;
    QString value; // the content as displayed
    std::optional<qint64> number;
    bool operator==(const IndexKey&) const = default;
};

struct LcClassRow {
    QString lc;  // leading capital letters
    QString cls; // the number part after them
    QString value;
    bool operator==(const LcClassRow&) const = default;
};

struct RecordKeys {
    std::vector<IndexKey> keys;
    std::vector<LcClassRow> lcClasses;
};

// The index keys of a record. Fields tagged 880 count as the field their subfield 6 links them
// to ("245-01" counts as 245), unless the designator itself names 880.
RecordKeys ExtractIndexKeys(const MarcRecord& record, const IndexPlan& plan, const PinyinDictionary& pinyin);
