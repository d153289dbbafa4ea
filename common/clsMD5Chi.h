#pragma once

#include <QString>

// The MD5 digest (RFC 1321) of a text taken as bytes of the Chinese ANSI code page (GBK), so that
// a Chinese character counts two bytes; 32 upper-case hexadecimal digits.
class clsMD5Chi {
public:
    static QString Md5_String_Calc(const QString& SourceString);
    // The text's bytes in GBK; characters GBK lacks become "?" as the desktop conversion does.
    static QByteArray toAnsiBytes(const QString& text);
};
