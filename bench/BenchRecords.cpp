/*
 * Builds each benchmark book record from its index i alone, so the same i yields the same record
 * in every run. Field texts come from modular picks out of small fixed word, name and publisher
 * tables. The helpers are layered: pick wraps an index onto a table, phrase joins several picks,
 * sf pairs a subfield code with its value, and field turns a tag and two indicator characters into
 * a data field. benchRecord adds the control fields and then the data fields in ascending tag
 * order.
 */
#include "BenchRecords.h"

#include <vector>

namespace {

// Sixteen entries; phrase steps through them with strides 7 and 3, so consecutive seeds start at
// different words.
const char16_t* const Words[] = {u"中国", u"图书馆", u"数据库", u"程序设计", u"现代", u"汉语",
                                 u"研究", u"历史",   u"文学",   u"经济",     u"管理", u"信息",
                                 u"系统", u"网络",   u"教程",   u"理论"};
const char16_t* const Names[] = {u"周文涛", u"林慧",   u"孙晓明", u"郑艳",
                                 u"刘志强", u"吴清源", u"黄思远", u"沈青禾"};
const char16_t* const Publishers[] = {u"清华大学出版社", u"高等教育出版社", u"机械工业出版社",
                                      u"人民文学出版社"};

// The table length N is deduced from the array type and the index is taken modulo N, so any
// non-negative i is valid; for example, pick(Names, 10) gives entry 10 % 8 = 2.
template <size_t N> QString pick(const char16_t* const (&list)[N], int i) {
    return QString::fromUtf16(list[static_cast<size_t>(i) % N]);
}

// Joins the words with no separator; word w is entry (seed * 7 + w * 3) mod 16, so phrase(1, 3)
// picks entries 7, 10 and 13. A count of zero yields an empty string.
QString phrase(int seed, int words) {
    QString text;
    for (int w = 0; w < words; ++w)
        text += pick(Words, seed * 7 + w * 3);
    return text;
}

// indicators must hold at least two characters; only the first two are read, each as one Latin-1
// character, so "  " gives two blank indicators.
MarcField field(const char* tag, const char* indicators, std::vector<std::pair<QChar, QString>> subfields) {
    return MarcField::withSubfields(QString::fromLatin1(tag), QLatin1Char(indicators[0]),
                                    QLatin1Char(indicators[1]), subfields);
}

// Shorthand that keeps the subfield lists below short: a Latin-1 code and its value.
std::pair<QChar, QString> sf(char code, const QString& value) {
    return {QLatin1Char(code), value};
}

} // namespace

// The record number is BenchFirstRecordNumber + i, zero-padded to ten digits; for example, i = 5
// gives 0001000006.
MarcRecord benchRecord(int i) {
    const QString number = QString::number(BenchFirstRecordNumber + i).rightJustified(10, QLatin1Char('0'));
    MarcRecord r;
    r.setLeader(QStringLiteral("00000nam0 2200000   450 "));
    r.addField(MarcField::control(QStringLiteral("001"), number));
    r.addField(MarcField::control(QStringLiteral("005"), QStringLiteral("20260913103000.0")));
    // The number part cycles through 10000 to 99999 and the price through 20 to 99; for example, i
    // = 90001 gives 10001 and 21.
    r.addField(field("010", "  ",
                     {sf('a', QStringLiteral("978-7-302-%1-1").arg(10000 + i % 90000)),
                      sf('d', QStringLiteral("CNY%1.00").arg(20 + i % 80))}));
    r.addField(field("100", "  ", {sf('a', QStringLiteral("20260913d2019    em y0chiy50      ea"))}));
    r.addField(field("101", "0 ", {sf('a', QStringLiteral("chi"))}));
    r.addField(field("102", "  ", {sf('a', QStringLiteral("CN")), sf('b', QStringLiteral("110000"))}));
    r.addField(field("105", "  ", {sf('a', QStringLiteral("y   z   000yy"))}));
    r.addField(field("106", "  ", {sf('a', QStringLiteral("r"))}));
    // Title and second part use seeds i and i + 5, so they start at different words; the author is
    // name i mod 8 with a fixed suffix.
    r.addField(field(
        "200", "1 ",
        {sf('a', phrase(i, 3)), sf('e', phrase(i + 5, 2)), sf('f', pick(Names, i) + QStringLiteral("著"))}));
    r.addField(field("210", "  ",
                     {sf('a', QStringLiteral("北京")), sf('c', pick(Publishers, i)),
                      sf('d', QString::number(2000 + i % 26))}));
    r.addField(field("215", "  ",
                     {sf('a', QStringLiteral("%1页").arg(100 + i % 400)), sf('d', QStringLiteral("26cm"))}));
    r.addField(field("225", "2 ", {sf('a', phrase(i + 11, 2) + QStringLiteral("丛书"))}));
    r.addField(field("300", "  ", {sf('a', QStringLiteral("高等学校教材"))}));
    r.addField(field("330", "  ", {sf('a', phrase(i + 3, 12) + QStringLiteral("。"))}));
    r.addField(field("510", "1 ", {sf('a', QStringLiteral("Studies of %1").arg(i))}));
    // Three repeats of one tag with seeds 13 apart, so a record carries repeated fields.
    for (int s = 0; s < 3; ++s)
        r.addField(field("606", "0 ", {sf('a', phrase(i + s * 13, 2))}));
    r.addField(field(
        "690", "  ",
        {sf('a', QStringLiteral("TP%1.%2").arg(300 + i % 20).arg(i % 97)), sf('v', QStringLiteral("5"))}));
    // Names i, i + 1 and i + 2 (mod 8) are distinct; field 702 then takes name i + 5, which
    // differs from all three.
    for (int a = 0; a < 3; ++a)
        r.addField(field("701", " 0", {sf('a', pick(Names, i + a)), sf('4', QStringLiteral("著"))}));
    r.addField(field("702", " 0", {sf('a', pick(Names, i + 5)), sf('4', QStringLiteral("译"))}));
    r.addField(field("801", " 0", {sf('a', QStringLiteral("CN")), sf('b', QStringLiteral("MDU"))}));
    // Reuses the class-number formula of field 690 and adds a suffix of i mod 500, so the two
    // fields agree in every record.
    r.addField(field("905", "  ",
                     {sf('a', QStringLiteral("MDU")),
                      sf('d', QStringLiteral("TP%1.%2/%3").arg(300 + i % 20).arg(i % 97).arg(i % 500))}));
    return r;
}
