#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <memory>
#include <optional>

// MARC-8 field data decoded into UTF-8. Escape sequences choose the G0 and G1 sets; a combining mark
// stands before its letter in MARC-8 and comes after it in Unicode; a numeric character reference
// ("&#x200F;", how MARC-8 writes a character it lacks) becomes its character. Each character is
// looked up in libyaz's MARC-8 tables, except the halves of the ligature and of the double tilde:
// libyaz joins a pair into one double diacritic and has nothing for a half on its own, so each half
// becomes its own combining half mark (U+FE20 to U+FE23), whatever order the record puts them in.
// Made once for many fields: the characters looked up are kept.
class Marc8Decoder {
public:
    Marc8Decoder();
    ~Marc8Decoder();
    Marc8Decoder(const Marc8Decoder&) = delete;
    Marc8Decoder& operator=(const Marc8Decoder&) = delete;

    // The field's data in UTF-8; nothing when a byte is no character of the sets in force or a
    // combining mark has no letter after it, with that byte's position in the field in `badAt`.
    std::optional<QByteArray> decode(QByteArrayView field, qsizetype* badAt = nullptr);

private:
    struct Sets;
    struct Character {
        QByteArray utf8;
        bool combining = false;
    };
    // Reads the escape sequence at `at` into the sets and moves past it; false when it is broken.
    static bool designate(Sets& sets, QByteArrayView field, qsizetype& at);
    std::optional<Character> character(const Sets& sets, QByteArrayView unit);

    struct Converter;
    std::unique_ptr<Converter> m_converter;
    QHash<QByteArray, std::optional<Character>> m_known;
};
