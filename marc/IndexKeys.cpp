/*
 * Turns MARC index definitions into an IndexPlan, then extracts index keys from records with it.
 * IndexPlan::build is run once per family and kind: it picks the definition tables, parses each
 * group's designators and marks which get abbreviated or numeric keys. ExtractIndexKeys then runs
 * one Extraction per record. The Extraction visits every designator of every group, gathers the
 * subfield contents (joining "+" pairs), and pushes normalised keys deduplicated per group, plus
 * LC class rows for USMARC bibliographic records. An 880 field counts as the tag named in its
 * subfield 6.
 */
#include "IndexKeys.h"

#include "KeyNormaliser.h"

#include <QVarLengthArray>
#include <algorithm>

namespace {

constexpr int DesignatorLength = 4;
constexpr int TagLength = 3;
constexpr int AbbreviationSettingGroup = 2;
constexpr int AbbreviationUse = 0;
constexpr qsizetype MaxNumberDigits = 12;
constexpr size_t ExpectedKeys = 32;     // most records have fewer
constexpr qsizetype FieldsOnStack = 64; // most records have fewer
constexpr int AlternateGraphicTag = 880;
constexpr int LcClassTag = 50;
constexpr QChar LinkCode = QLatin1Char('6');
constexpr QChar LcClassCode = QLatin1Char('a');
// USMARC gives abbreviated keys to the title proper and the meeting name main entry.
const QStringList UsmarcAbbreviated{QStringLiteral("245a"), QStringLiteral("111a")};
const QString YearDesignator = QStringLiteral("260c");

// Two digits at least: 3 gives "03", 12 gives "12".
QString groupCode(size_t number) {
    return QString::number(number).rightJustified(2, QLatin1Char('0'));
}

QStringList designatorList(const QString& fields) {
    QStringList out;
    for (const QString& d : fields.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << d.trimmed();
    return out;
}

// The CNMARC groups chosen for abbreviated keys, each with the designators it lists (none: all).
QHash<QString, QStringList> abbreviatedGroups(const std::vector<MarcIndexGroup>& settings) {
    QHash<QString, QStringList> out;
    // A position in the settings is a group number; group 2 holds the abbreviation mode instead of
    // a group, so it is skipped.
    for (size_t i = 0; i < settings.size(); ++i)
        if (i != AbbreviationSettingGroup && settings[i].defined())
            out.insert(groupCode(i), designatorList(settings[i].fields));
    return out;
}

std::optional<IndexDesignator> parseDesignator(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('+'));
    // At most one "+", and each part needs at least four characters after trimming: a
    // three-character tag and a code. "200a+200e" gives tag 200 with code 'a', paired with tag 200
    // and code 'e'; characters after the fourth are ignored.
    if (parts.size() > 2 || parts[0].trimmed().size() < DesignatorLength)
        return std::nullopt;
    const QString first = parts[0].trimmed();
    IndexDesignator d{
        .tag = MarcTagNumber(first), .code = first[TagLength], .pairedTag = -1, .pairedCode = {}};
    if (parts.size() == 2) {
        const QString second = parts[1].trimmed();
        if (second.size() < DesignatorLength)
            return std::nullopt;
        d.pairedTag = MarcTagNumber(second);
        d.pairedCode = second[TagLength];
    }
    return d;
}

QString joinedWithBlank(QStringView first, QStringView second) {
    QString joined;
    joined.reserve(first.size() + 1 + second.size());
    joined.append(first).append(QLatin1Char(' ')).append(second);
    return joined;
}

// Skips any leading non-digits and takes at most 12 digits, which keeps toLongLong within qint64:
// "c1998." gives 1998, "[19--]" gives 19.
std::optional<qint64> leadingNumber(QStringView content) {
    qsizetype from = 0;
    while (from < content.size() && !content[from].isDigit())
        ++from;
    qsizetype end = from;
    while (end < content.size() && content[end].isDigit() && end - from < MaxNumberDigits)
        ++end;
    if (end == from)
        return std::nullopt;
    return content.sliced(from, end - from).toLongLong();
}

// Leading ASCII capitals form the class letters, then digits and dots the number, with trailing
// dots removed. "QA76.73.C15" gives lc "QA" and cls "76.73" (the scan stops at 'C'), while value
// keeps the whole trimmed text; no leading capital gives nothing.
std::optional<LcClassRow> lcClassOf(QStringView content) {
    const QStringView text = content.trimmed();
    qsizetype letters = 0;
    while (letters < text.size() && text[letters] >= QLatin1Char('A') && text[letters] <= QLatin1Char('Z'))
        ++letters;
    qsizetype end = letters;
    while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.')))
        ++end;
    while (end > letters && text[end - 1] == QLatin1Char('.'))
        --end;
    if (letters == 0)
        return std::nullopt;
    return LcClassRow{.lc = text.first(letters).toString(),
                      .cls = text.sliced(letters, end - letters).toString(),
                      .value = text.toString()};
}

class Extraction {
public:
    Extraction(const MarcRecord& record, const IndexPlan& plan, const PinyinDictionary& pinyin)
        : m_record(record), m_plan(plan), m_pinyin(pinyin) {
        m_out.keys.reserve(ExpectedKeys);
        for (const MarcField& f : record.fields()) {
            m_tags.push_back(f.tagNumber());
            m_effectiveTags.push_back(
                m_tags.back() == AlternateGraphicTag ? MarcTagNumber(f.subfield(LinkCode)) : m_tags.back());
            m_byTag.push_back(m_byTag.size());
        }
        // A stable sort keeps fields of one effective tag in record order, which equal_range in
        // forEachFieldOf needs in order to visit them in that order.
        std::stable_sort(m_byTag.begin(), m_byTag.end(),
                         [&](qsizetype a, qsizetype b) { return m_effectiveTags[a] < m_effectiveTags[b]; });
    }

    RecordKeys run() {
        // Keys come group by group and designator by designator, so when push drops a duplicate,
        // the first occurrence stays.
        for (const IndexGroupPlan& group : m_plan.groups)
            for (const IndexDesignator& d : group.designators)
                extract(group, d);
        if (m_plan.lcClass)
            addLcClasses();
        return std::move(m_out);
    }

private:
    // A designator naming 880 takes the 880 fields as such; any other takes its own fields and the
    // 880 fields linked to its tag.
    bool matches(size_t field, int tag) const {
        return tag == AlternateGraphicTag ? m_tags[field] == AlternateGraphicTag
                                          : m_effectiveTags[field] == tag;
    }

    bool isAlternate(size_t field) const { return m_tags[field] == AlternateGraphicTag; }

    // The field that completes a "+" pair: the same field for the same tag, else the first field
    // of the other tag in the same script (an 880 pairs with an 880).
    const MarcField* partnerOf(size_t field, const IndexDesignator& d) const {
        if (d.pairedTag == d.tag)
            return &m_record.fields()[field];
        // A linear scan that returns the first field of the paired tag in the same script, or
        // nullptr.
        for (size_t j = 0; j < m_record.fields().size(); ++j)
            if (matches(j, d.pairedTag) && isAlternate(j) == isAlternate(field))
                return &m_record.fields()[j];
        return nullptr;
    }

    // Calls visit(field) for each field a designator's tag takes, in the record's order.
    template <typename Visit> void forEachFieldOf(int tag, Visit&& visit) const {
        if (tag == AlternateGraphicTag) {
            // 880 fields are walked through m_tags, since m_byTag files them under the tags they
            // link to.
            for (qsizetype i = 0; i < m_tags.size(); ++i)
                if (m_tags[i] == AlternateGraphicTag)
                    visit(static_cast<size_t>(i));
            return;
        }
        // TagOrder compares field positions with a tag in both directions, as equal_range requires
        // for a tag searched among positions.
        const auto [first, last] =
            std::equal_range(m_byTag.begin(), m_byTag.end(), tag, TagOrder{m_effectiveTags});
        for (auto it = first; it != last; ++it)
            visit(static_cast<size_t>(*it));
    }

    void extract(const IndexGroupPlan& group, const IndexDesignator& d) {
        forEachFieldOf(d.tag, [&](size_t i) {
            if (d.pairedTag < 0)
                extractSingle(m_record.fields()[i], isAlternate(i), group, d);
            else
                extractPair(i, group, d);
        });
    }

    void extractSingle(const MarcField& field, bool alternate, const IndexGroupPlan& group,
                       const IndexDesignator& d) {
        field.forEachSubfield([&](const MarcSubfield& s) {
            // In an 880 field, subfield 6 holds the link and is never indexed, even for a
            // designator asking for code 6.
            if (s.code == d.code && !(alternate && s.code == LinkCode))
                add(group, d, s.value);
        });
    }

    void extractPair(size_t i, const IndexGroupPlan& group, const IndexDesignator& d) {
        const MarcField* partner = partnerOf(i, d);
        const QStringView first = m_record.fields()[i].subfield(d.code).trimmed();
        const QStringView second = partner ? partner->subfield(d.pairedCode).trimmed() : QStringView();
        // With one side empty, the other is used alone; otherwise both are joined with one blank.
        if (first.isEmpty() || second.isEmpty())
            add(group, d, first.isEmpty() ? second : first);
        else
            add(group, d, joinedWithBlank(first, second));
    }

    void add(const IndexGroupPlan& group, const IndexDesignator& d, QStringView content) {
        // The value is trimmed and cut to MaxIndexValueLength; the key is normalised from the
        // content as given.
        const QString value = CutText(content.trimmed(), MaxIndexValueLength);
        QString key = NormaliseIndexKey(content);
        // The plan's stopwords were normalised the same way in build, so they compare with the
        // normalised key.
        if (group.removeStopwords)
            key = RemoveStopwords(key, m_plan.stopwords);
        push({.group = group.code,
              .key = key,
              .value = value,
              .number = d.numeric ? leadingNumber(content) : std::optional<qint64>()});
        // The abbreviated form goes into the same group as a second key, cut to MaxIndexKeyLength
        // and without a number.
        if (d.abbreviated)
            push({.group = group.code,
                  .key =
                      CutText(AbbreviatedKey(content, m_plan.abbreviationMode, m_pinyin), MaxIndexKeyLength),
                  .value = value,
                  .number = std::nullopt});
    }

    void push(IndexKey key) {
        if (key.key.isEmpty())
            return;
        // Deduplication is by key and group only: a later key with the same text in the same group
        // but a different value is dropped.
        for (const IndexKey& k : m_out.keys)
            if (k.key == key.key && k.group == key.group)
                return;
        m_out.keys.push_back(std::move(key));
    }

    void addLcClasses() {
        for (size_t i = 0; i < m_record.fields().size(); ++i) {
            // Compared with the raw tags, so an 880 linked to 050 yields no LC class row.
            if (m_tags[i] != LcClassTag)
                continue;
            m_record.fields()[i].forEachSubfield([&](const MarcSubfield& s) {
                if (s.code == LcClassCode)
                    if (auto row = lcClassOf(s.value))
                        m_out.lcClasses.push_back(std::move(*row));
            });
        }
    }

    const MarcRecord& m_record;
    const IndexPlan& m_plan;
    const PinyinDictionary& m_pinyin;
    // Orders field positions by the tag they count as, for binary search by a tag.
    struct TagOrder {
        const QVarLengthArray<int, FieldsOnStack>& tags;
        bool operator()(qsizetype field, int tag) const { return tags[field] < tag; }
        bool operator()(int tag, qsizetype field) const { return tag < tags[field]; }
    };

    QVarLengthArray<int, FieldsOnStack> m_tags;
    QVarLengthArray<int, FieldsOnStack> m_effectiveTags; // an 880 counts as the tag it links to
    QVarLengthArray<qsizetype, FieldsOnStack> m_byTag;   // positions, stably sorted by effective tag
    RecordKeys m_out;
};

} // namespace

MarcKind marcKindOfType(QStringView marcType) {
    // "U" in either case, blanks aside, selects USMARC; any other text, including empty, selects
    // CNMARC.
    return marcType.trimmed().compare(QLatin1String("U"), Qt::CaseInsensitive) == 0 ? MarcKind::USMARC
                                                                                    : MarcKind::CNMARC;
}

IndexPlan IndexPlan::build(const MarcIndexDefinitions& definitions, MarcFamily family, MarcKind kind) {
    // definitions.groups holds CNMARC at position 0 and USMARC at position 1.
    const auto kindIndex = static_cast<size_t>(kind == MarcKind::CNMARC ? 0 : 1);
    // A non-numeric indexUse converts to 0 and selects the same table as AbbreviationUse.
    const auto use = static_cast<size_t>(QString::fromLatin1(marcFamily(family).indexUse).toInt());
    const auto& settings = definitions.groups[kindIndex][AbbreviationUse];
    IndexPlan plan;
    plan.family = family;
    plan.kind = kind;
    plan.lcClass = family == MarcFamily::Bibliographic && kind == MarcKind::USMARC;
    // The mode is set only when the settings reach group 2 and it is defined; an empty mode
    // disables abbreviated keys below.
    if (settings.size() > AbbreviationSettingGroup && settings[AbbreviationSettingGroup].defined())
        plan.abbreviationMode = settings[AbbreviationSettingGroup].fields.trimmed();
    const auto chosen = abbreviatedGroups(settings);
    // Words that normalise to nothing are left out.
    for (const auto& [word, type] : definitions.stopwords)
        if (const QString w = NormaliseIndexKey(word); !w.isEmpty())
            plan.stopwords.insert(w);

    const auto& groups = definitions.groups[kindIndex][use];
    for (size_t number = 0; number < groups.size(); ++number) {
        if (!groups[number].defined())
            continue;
        IndexGroupPlan group{.code = groupCode(number),
                             .removeStopwords = groups[number].stopwordFlag.trimmed() == QLatin1String("1"),
                             .designators = {}};
        for (const QString& text : designatorList(groups[number].fields)) {
            auto d = parseDesignator(text);
            if (!d)
                continue;
            const bool single = d->pairedTag < 0;
            // Only single designators can be abbreviated. USMARC uses its fixed list; CNMARC needs
            // the group chosen, with an empty list taking every designator. Matching is on the
            // text as written, such as "200a".
            if (!plan.abbreviationMode.isEmpty() && single)
                d->abbreviated = kind == MarcKind::USMARC
                                     ? UsmarcAbbreviated.contains(text)
                                     : chosen.contains(group.code) && (chosen[group.code].isEmpty() ||
                                                                       chosen[group.code].contains(text));
            // Numeric keys are only for 260c, and only in USMARC bibliographic plans.
            d->numeric = plan.lcClass && text == YearDesignator;
            group.designators.push_back(*d);
        }
        // A defined group is kept even when none of its designators parsed.
        plan.groups.push_back(std::move(group));
    }
    return plan;
}

RecordKeys ExtractIndexKeys(const MarcRecord& record, const IndexPlan& plan, const PinyinDictionary& pinyin) {
    return Extraction(record, plan, pinyin).run();
}
