/*
 * Checks how index keys are derived from MARC records without a database: key normalisation,
 * stopword removal, pinyin readings and abbreviated keys, and ExtractIndexKeys driven by an
 * IndexPlan built from hand-filled MarcIndexDefinitions. setGroup fills definition groups
 * addressed by MARC kind, use and group number. dataField and sf build fields with blank
 * indicators. keysOf collects, in order, the keys of one group, where a group set as 1 or 3 is
 * read back as "01" or "03".
 */
#include "IndexKeys.h"

#include "KeyNormaliser.h"
#include "Pinyin.h"

#include <gtest/gtest.h>

namespace {

// The first index of MarcIndexDefinitions::groups: the MARC kind.
constexpr size_t Cn = 0;
constexpr size_t Us = 1;
// The second index of groups: what the group list is used for. Settings holds options, such as the
// abbreviation mode in group 2.
constexpr size_t Settings = 0;
constexpr size_t Bibliographic = 1;
constexpr size_t Authority = 2;

// Groups are addressed by position, so the vector grows to reach the index. Slots skipped stay
// default. An entry is name, stopword flag ("1" turns stopword removal on) and field list, where
// "," separates keys and "+" joins subfields into one key.
void setGroup(MarcIndexDefinitions& d, size_t kind, size_t use, size_t group, const char* fields,
              const char* stopwordFlag = "0") {
    auto& groups = d.groups[kind][use];
    if (groups.size() <= group)
        groups.resize(group + 1);
    groups[group] = {QStringLiteral("group"), QString::fromLatin1(stopwordFlag), QString::fromUtf8(fields)};
}

MarcField dataField(const char* tag, std::vector<std::pair<QChar, QString>> subfields) {
    return MarcField::withSubfields(QString::fromLatin1(tag), QLatin1Char(' '), QLatin1Char(' '), subfields);
}

std::pair<QChar, QString> sf(char code, const char* value) {
    return {QLatin1Char(code), QString::fromUtf8(value)};
}

QStringList keysOf(const RecordKeys& keys, const char* group) {
    QStringList out;
    for (const IndexKey& k : keys.keys)
        if (k.group == QLatin1String(group))
            out << k.key;
    return out;
}

// A four-word list. "银行长" tests that the longest word wins over "银行", and "长篇小说" that a word fixes
// the reading of 长.
PinyinDictionary demoWords() {
    PinyinDictionary pinyin;
    pinyin.setWords({{QStringLiteral("重庆"), QStringLiteral("chong qing")},
                     {QStringLiteral("银行"), QStringLiteral("yin hang")},
                     {QStringLiteral("银行长"), QStringLiteral("yin hang zhang")},
                     {QStringLiteral("长篇小说"), QStringLiteral("chang pian xiao shuo")}});
    return pinyin;
}

// Full-width characters fold to ASCII and letters are lowered. Punctuation and apostrophes are
// dropped and runs of spaces collapse. Hyphens inside numbers are dropped, while the point inside
// a class number stays. Text of punctuation only gives an empty key.
TEST(KeyNormaliser, OneKeyForEveryWayOfWritingIt) {
    struct Case {
        const char* content;
        const char* key;
    } cases[] = {
        {"Java面向对象", "java面向对象"},
        {"ＪＡＶＡ　程序", "java 程序"},
        {"  Foundations of information retrieval /  ", "foundations of information retrieval"},
        {"978-7-302-52316-1", "9787302523161"},
        {"ISSN 1234-5678", "issn 12345678"},
        {"TP311.13", "tp311.13"},
        {"Hale, Margaret L.", "hale margaret l"},
        {"O'Brien’s", "obriens"},
        {"《长河落日》：长篇小说", "长河落日 长篇小说"},
        {"C++ -- a primer", "c a primer"},
        {"...", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseIndexKey(QString::fromUtf8(c.content)), QString::fromUtf8(c.key)) << c.content;
    // Long text is cut to MaxIndexKeyLength.
    EXPECT_EQ(NormaliseIndexKey(QString(600, QLatin1Char('x'))).size(), MaxIndexKeyLength);
    // The emoji is a surrogate pair starting at the last allowed position. The cut drops the whole
    // pair instead of keeping half of it.
    const QString emoji = QString(MaxIndexKeyLength - 1, QLatin1Char('x')) + QStringLiteral("😀");
    EXPECT_EQ(NormaliseIndexKey(emoji), QString(MaxIndexKeyLength - 1, QLatin1Char('x')));
}

// Only whole words go: "theory" keeps its "the" and "目的" its 的. A key made only of a stopword is
// left as it was rather than becoming empty.
TEST(KeyNormaliser, StopwordsGoAsWholeWordsOnly) {
    const QSet<QString> stopwords{QStringLiteral("the"), QStringLiteral("of"), QStringLiteral("的")};
    EXPECT_EQ(RemoveStopwords(QStringLiteral("the theory of the art"), stopwords),
              QStringLiteral("theory art"));
    EXPECT_EQ(RemoveStopwords(QStringLiteral("目的 的 研究"), stopwords), QStringLiteral("目的 研究"));
    EXPECT_EQ(RemoveStopwords(QStringLiteral("the"), stopwords), QStringLiteral("the"));
}

// Both subfields joined give one key "长河落日 长篇小说" in group 01; the comma list gives two keys in
// group 03. The unnormalised value of the first key holds the joined text.
TEST(IndexKeys, PlusJoinsTwoSubfieldsIntoOneKeyCommaGivesTwo) {
    MarcRecord record;
    record.addField(dataField("200", {sf('a', "长河落日"), sf('e', "长篇小说"), sf('f', "沈青禾著")}));
    MarcIndexDefinitions d;
    setGroup(d, Cn, Bibliographic, 1, "200a+200e");
    setGroup(d, Cn, Bibliographic, 3, "200a,200e");
    const auto keys =
        ExtractIndexKeys(record, IndexPlan::build(d, MarcFamily::Bibliographic, MarcKind::CNMARC), {});
    EXPECT_EQ(keysOf(keys, "01"), QStringList{QStringLiteral("长河落日 长篇小说")});
    EXPECT_EQ(keysOf(keys, "03"), QStringList({QStringLiteral("长河落日"), QStringLiteral("长篇小说")}));
    ASSERT_FALSE(keys.keys.empty());
    EXPECT_EQ(keys.keys[0].value, QStringLiteral("长河落日 长篇小说"));
}

// Each $a of each 701 is a key, the repeated 周文涛 is kept once, and 711, absent from the record,
// adds nothing.
TEST(IndexKeys, EachOccurrenceOfFieldAndSubfieldIsAKeyAndDuplicatesGoOnce) {
    MarcRecord record;
    record.addField(dataField("701", {sf('a', "周文涛"), sf('a', "林慧")}));
    record.addField(dataField("701", {sf('a', "周文涛")}));
    record.addField(dataField("702", {sf('a', "郑艳")}));
    MarcIndexDefinitions d;
    setGroup(d, Cn, Bibliographic, 3, "701a,702a,711a");
    const auto keys =
        ExtractIndexKeys(record, IndexPlan::build(d, MarcFamily::Bibliographic, MarcKind::CNMARC), {});
    EXPECT_EQ(keysOf(keys, "03"), QStringList({"周文涛", "林慧", "郑艳"}));
}

// An 880 linked by $6 "245-01" counts as a 245, and one linked "100-02" as a 100. Each such group
// gets the romanised key, then the 880 key. The 880a group 09 gets both 880 keys directly.
TEST(IndexKeys, AlternateGraphicFieldsCountForTheFieldTheyLinkTo) {
    MarcRecord record;
    record.addField(dataField("100", {sf('a', "Shen, Qinghe.")}));
    record.addField(dataField("245", {sf('6', "880-01"), sf('a', "Chang he luo ri /")}));
    record.addField(dataField("880", {sf('6', "245-01/$1"), sf('a', "长河落日 /")}));
    record.addField(dataField("880", {sf('6', "100-02/$1"), sf('a', "沈青禾")}));
    MarcIndexDefinitions d;
    setGroup(d, Us, Bibliographic, 1, "245a");
    setGroup(d, Us, Bibliographic, 3, "100a");
    setGroup(d, Us, Bibliographic, 9, "880a");
    const auto keys =
        ExtractIndexKeys(record, IndexPlan::build(d, MarcFamily::Bibliographic, MarcKind::USMARC), {});
    EXPECT_EQ(keysOf(keys, "01"), QStringList({"chang he luo ri", "长河落日"}));
    EXPECT_EQ(keysOf(keys, "03"), QStringList({"shen qinghe", "沈青禾"}));
    EXPECT_EQ(keysOf(keys, "09"), QStringList({"长河落日", "沈青禾"}));
}

// The stopword list holds "THE" in capitals, and "The" is still removed, since matching happens
// after the key is lowered. Group 02, with flag "0", keeps every word.
TEST(IndexKeys, StopwordsOnlyInGroupsThatAskForThem) {
    MarcRecord record;
    record.addField(dataField("245", {sf('a', "The art of cataloging")}));
    MarcIndexDefinitions d;
    d.stopwords = {{QStringLiteral("THE"), QStringLiteral("1")}, {QStringLiteral("of"), QStringLiteral("1")}};
    setGroup(d, Us, Bibliographic, 1, "245a", "1");
    setGroup(d, Us, Bibliographic, 2, "245a", "0");
    const auto keys =
        ExtractIndexKeys(record, IndexPlan::build(d, MarcFamily::Bibliographic, MarcKind::USMARC), {});
    EXPECT_EQ(keysOf(keys, "01"), QStringList{"art cataloging"});
    EXPECT_EQ(keysOf(keys, "02"), QStringList{"the art of cataloging"});
}

// Mode "A" joins full syllables and keeps Latin letters lowered. Mode 3 cuts syllables: 中国古代 gives
// zho+guo+gu+dai. Mode 2 keeps two letters: 沈 青禾 著 gives sh+qi+he+zh, spaces dropped. The unknown
// mode "x" and "0" give no abbreviation.
TEST(IndexKeys, AbbreviatedKeysByMode) {
    struct Case {
        const char* mode;
        const char* content;
        const char* abbreviated;
    } cases[] = {
        {"A", "中国古代", "zhongguogudai"},
        {"3", "中国古代", "zhoguogudai"},
        {"3", "现代汉语词典", "xiadaihanyucd"},
        {"2", "沈 青禾 著", "shqihezh"},
        {"A", "C语言程序设计", "cyuyanchengxusheji"},
        {"x", "中国古代", ""},
        {"0", "中国古代", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AbbreviatedKey(QString::fromUtf8(c.content), QString::fromLatin1(c.mode), {}),
                  QString::fromUtf8(c.abbreviated))
            << c.mode << " " << c.content;
    }
}

// A word from the list beats readings of single characters, trying the longest word first, so 银行长
// is one word and 长 reads zhang there. 重要, not in the list, takes the character readings. Non-Han
// text is lowered and kept as syllables.
TEST(IndexKeys, TheWordListWinsOverSingleReadingsLongestWordFirst) {
    const PinyinDictionary pinyin = demoWords();
    struct Case {
        const char* text;
        const char* syllables;
    } cases[] = {
        {"重庆", "chong qing"},
        {"重要", "zhong yao"},
        {"银行长", "yin hang zhang"},
        {"银行", "yin hang"},
        {"长篇小说", "chang pian xiao shuo"},
        {"快乐 Java 2", "kuai le java 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinyin.syllables(QString::fromUtf8(c.text)).join(QLatin1Char(' ')),
                  QString::fromUtf8(c.syllables))
            << c.text;
    // ü is written as v; a Latin letter has no reading.
    EXPECT_EQ(UnihanSyllable(U'绿'), QStringLiteral("lv"));
    EXPECT_TRUE(UnihanSyllable(U'A').isEmpty());
}

// Settings group 2 holds the mode per kind (3 for CNMARC, A for USMARC). For CNMARC, Settings
// group 1 names the fields to abbreviate, so 200a gets an abbreviated key and 400a does not. For
// USMARC the 245 title is abbreviated with no such setting, while the 246 key gets none. Each
// abbreviation follows the key it comes from.
TEST(IndexKeys, AbbreviationAppliesToTheChosenGroupsAndTheUsmarcTitle) {
    MarcIndexDefinitions d;
    setGroup(d, Cn, Settings, 2, "3");
    setGroup(d, Cn, Settings, 1, "200a");
    setGroup(d, Us, Settings, 2, "A");
    setGroup(d, Cn, Authority, 1, "200a");
    setGroup(d, Cn, Authority, 3, "400a");
    setGroup(d, Us, Bibliographic, 1, "245a,246a");
    MarcRecord heading;
    heading.addField(dataField("200", {sf('a', "重庆银行长")}));
    heading.addField(dataField("400", {sf('a', "重庆")}));
    const PinyinDictionary pinyin = demoWords();
    const auto cn =
        ExtractIndexKeys(heading, IndexPlan::build(d, MarcFamily::Authority, MarcKind::CNMARC), pinyin);
    EXPECT_EQ(keysOf(cn, "01"), QStringList({"重庆银行长", "choqinyinhanz"}));
    EXPECT_EQ(keysOf(cn, "03"), QStringList{"重庆"});

    MarcRecord title;
    title.addField(dataField("245", {sf('a', "长篇小说")}));
    title.addField(dataField("246", {sf('a', "小说")}));
    const auto us =
        ExtractIndexKeys(title, IndexPlan::build(d, MarcFamily::Bibliographic, MarcKind::USMARC), pinyin);
    EXPECT_EQ(keysOf(us, "01"), QStringList({"长篇小说", "changpianxiaoshuo", "小说"}));
}

// Each 050 $a gives one lcClasses row of letters, number and whole text; $b is not used. For
// "QA76.73.J38" the number is "76.73.", up to the letter. "c2018." becomes the key "c2018" with
// number 2018, while the class key, the first one, has no number. A CNMARC plan gives no
// lcClasses.
TEST(IndexKeys, UsmarcClassAndYear) {
    MarcRecord record;
    record.addField(dataField("050", {sf('a', "Z699"), sf('b', ".H35 2018")}));
    record.addField(dataField("050", {sf('a', "QA76.73.J38")}));
    record.addField(dataField("260", {sf('a', "New York :"), sf('c', "c2018.")}));
    MarcIndexDefinitions d;
    setGroup(d, Us, Bibliographic, 5, "050a");
    setGroup(d, Us, Bibliographic, 10, "260c");
    const auto keys =
        ExtractIndexKeys(record, IndexPlan::build(d, MarcFamily::Bibliographic, MarcKind::USMARC), {});
    ASSERT_EQ(keys.lcClasses.size(), 2U);
    EXPECT_EQ(keys.lcClasses[0], (LcClassRow{"Z", "699", "Z699"}));
    EXPECT_EQ(keys.lcClasses[1], (LcClassRow{"QA", "76.73.", "QA76.73.J38"}));
    ASSERT_EQ(keysOf(keys, "10"), QStringList{"c2018"});
    EXPECT_EQ(keys.keys.back().number, 2018);
    EXPECT_EQ(keys.keys.front().number, std::nullopt);

    const auto cn =
        ExtractIndexKeys(record, IndexPlan::build(d, MarcFamily::Bibliographic, MarcKind::CNMARC), {});
    EXPECT_TRUE(cn.lcClasses.empty());
}

} // namespace
