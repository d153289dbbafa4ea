#include "Marc8.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Marc8Decoder, DecodesWhatTheCodeTablesDefine) {
    // ANSEL's combining marks, each before a letter; the halves as the code tables give them.
    const std::pair<unsigned char, char32_t> marks[] = {
        {0xe0, 0x0309}, {0xe1, 0x0300}, {0xe2, 0x0301}, {0xe3, 0x0302}, {0xe4, 0x0303}, {0xe5, 0x0304},
        {0xe6, 0x0306}, {0xe7, 0x0307}, {0xe8, 0x0308}, {0xe9, 0x030c}, {0xea, 0x030a}, {0xeb, 0xfe20},
        {0xec, 0xfe21}, {0xed, 0x0315}, {0xee, 0x030b}, {0xef, 0x0310}, {0xf0, 0x0327}, {0xf1, 0x0328},
        {0xf2, 0x0323}, {0xf3, 0x0324}, {0xf4, 0x0325}, {0xf5, 0x0333}, {0xf6, 0x0332}, {0xf7, 0x0326},
        {0xf8, 0x031c}, {0xf9, 0x032e}, {0xfa, 0xfe22}, {0xfb, 0xfe23}, {0xfe, 0x0313}};
    // ANSEL's spacing characters.
    const std::pair<unsigned char, char32_t> spacing[] = {
        {0xa1, 0x0141}, {0xa2, 0x00d8}, {0xa3, 0x0110}, {0xa4, 0x00de}, {0xa5, 0x00c6}, {0xa6, 0x0152},
        {0xa7, 0x02b9}, {0xa8, 0x00b7}, {0xa9, 0x266d}, {0xaa, 0x00ae}, {0xab, 0x00b1}, {0xac, 0x01a0},
        {0xad, 0x01af}, {0xae, 0x02bc}, {0xb0, 0x02bb}, {0xb1, 0x0142}, {0xb2, 0x00f8}, {0xb3, 0x0111},
        {0xb4, 0x00fe}, {0xb5, 0x00e6}, {0xb6, 0x0153}, {0xb7, 0x02ba}, {0xb8, 0x0131}, {0xb9, 0x00a3},
        {0xba, 0x00f0}, {0xbc, 0x01a1}, {0xbd, 0x01b0}, {0xc0, 0x00b0}, {0xc1, 0x2113}, {0xc2, 0x2117},
        {0xc3, 0x00a9}, {0xc4, 0x266f}, {0xc5, 0x00bf}, {0xc6, 0x00a1}, {0xc7, 0x00df}, {0xc8, 0x20ac}};
    auto text = [](char32_t c) { return QString::fromUcs4(&c, 1); };
    std::vector<std::pair<QByteArray, QString>> cases;
    for (const auto& [byte, mark] : marks)
        cases.emplace_back(QByteArray(1, char(byte)) + "o", QStringLiteral("o") + text(mark));
    for (const auto& [byte, character] : spacing)
        cases.emplace_back(QByteArray(1, char(byte)), text(character));
    const std::pair<const char*, const char*> more[] = {
        // Two marks on one letter keep their order.
        {"\xf2\xe3"
         "a",
         "a\u0323\u0302"},
        // The ligature and the double tilde around two letters, in the orders records use.
        {"Evre\xe6iska\xebi\xec"
         "a po\xe7"
         "ezi\xebi\xec"
         "a",
         "Evre\u012dskai\ufe20a\ufe21 po\u0117zii\ufe20a\ufe21"},
        {"\xebt\xecs", "t\ufe20s\ufe21"},
        {"\xfan\xfbg", "n\ufe22g\ufe23"},
        {"\xeb\xects", "t\ufe20\ufe21s"},
        {"\xe1\xebt\xecs", "t\u0300\ufe20s\ufe21"},
        {"\xecs", "s\ufe21"},
        // EACC, in G0 and in G1.
        {"\x1b$1\x21\x30\x21\x21\x30\x64\x69\x24\x22\x1b(B.", "\u4e00\u4eba\u3042."},
        {"\x1b$)1\xa1\xb0\xa1\x1b)E\xa1", "\u4e00\u0141"},
        // Arabic, Hebrew, Cyrillic and Greek, into G0 and into G1.
        {"\x1b(3\x47\x48\x1b(B a", "\u0627\u0628 a"},
        {"\x1b)3\xc7\xc8", "\u0627\u0628"},
        {"\x1b)4\xa1", "\u06fd"},
        {"\x1b(2\x60\x61\x1b(B", "\u05d0\u05d1"},
        {"\x1b)2\xe0\xe1", "\u05d0\u05d1"},
        {"\x1b(N\x41\x42\x60\x61\x1b(B", "\u0430\u0431\u042e\u0410"},
        {"\x1b)N\xc1\xc2", "\u0430\u0431"},
        {"\x1b)Q\xc0\xc1", "\u0491\u0452"},
        {"\x1b(S\x61\x62\x41\x1b(B", "\u03b1\u03b2\u0391"},
        {"\x1b)S\xe1\xe2", "\u03b1\u03b2"},
        // Subscripts, superscripts and Greek symbols, each ended by the escape back to ASCII.
        {"H\x1b"
         "b2\x1bsO",
         "H\u2082O"},
        {"\x1b"
         "b0+\x1bs",
         "\u2080\u208a"},
        {"\x1bp0123\x1bs", "\u2070\u00b9\u00b2\u00b3"},
        {"\x1bgabc\x1bs", "\u03b1\u03b2\u03b3"},
        // Non-sort marks and joiners.
        {"\x88The \x89title\x8d\x8e", "\u0098The \u009ctitle\u200d\u200c"},
        // References become their characters; what only looks like one stays.
        {"&#x200F;", "\u200f"},
        {"a&#x05d0;b&#x1F600;", "a\u05d0b\U0001f600"},
        {"&#x200F", "&#x200F"},
        {"&#xZZ;&#x;&#200F;", "&#xZZ;&#x;&#200F;"},
        {"&#x1F;&#xD800;&#x1234567;", "&#x1F;&#xD800;&#x1234567;"},
        {"&#x26;#x41;", "&#x41;"},
    };
    for (const auto& [bytes, expected] : more)
        cases.emplace_back(QByteArray(bytes), QString::fromUtf8(expected));

    Marc8Decoder decoder;
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        qsizetype badAt = -1;
        const std::optional<QByteArray> decoded = decoder.decode(bytes, &badAt);
        ASSERT_TRUE(decoded) << "refused at byte " << badAt;
        EXPECT_EQ(QString::fromUtf8(*decoded).normalized(QString::NormalizationForm_C),
                  expected.normalized(QString::NormalizationForm_C));
    }
}

TEST(Marc8Decoder, RefusesBytesInNoSetWithTheirPosition) {
    const std::pair<const char*, qsizetype> cases[] = {
        {"ab\xaf", 2},         // unassigned in ANSEL
        {"ab\xfc", 2},         // unassigned among the combining marks
        {"\x1b(N\x41\xaf", 4}, // unassigned after another set's letters
        {"a\x1b(Za", 4},       // a set MARC-8 does not have
        {"a\x1b", 1},          // an escape cut short
        {"\x1b$1\x21\x30", 3}, // two bytes of a three-byte character
        {"ab\xe2", 2},         // a combining mark at the end
        {"\xe2\x1f"
         "ab",
         0},              // a combining mark before a subfield
        {"a\x1f\xe2", 2}, // a subfield code that is not one
        {"a\x0a", 1},     // a control character
    };
    Marc8Decoder decoder;
    for (const auto& [bytes, position] : cases) {
        qsizetype badAt = -1;
        EXPECT_FALSE(decoder.decode(QByteArray(bytes), &badAt))
            << QByteArray(bytes).toPercentEncoding().toStdString();
        EXPECT_EQ(badAt, position) << QByteArray(bytes).toPercentEncoding().toStdString();
    }
}

} // namespace
