/*
 * Encodes text as GBK bytes, one character at a time through iconv, and hashes those bytes with
 * MD5 into upper-case hexadecimal. A fresh encoder is opened on each call to toAnsiBytes, so no
 * conversion state carries from one call to the next.
 */
#include "clsMD5Chi.h"

#include <QCryptographicHash>
#include <cerrno>
#include <iconv.h>

namespace {

// iconv from the C library: it carries GBK on every Debian system, unlike Qt's own converters.
class GbkEncoder {
public:
    GbkEncoder() : m_cd(iconv_open("GBK", "UTF-8")) {}
    ~GbkEncoder() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    GbkEncoder(const GbkEncoder&) = delete;
    GbkEncoder& operator=(const GbkEncoder&) = delete;

    QByteArray encode(const QString& text) {
        QByteArray out;
        // When iconv cannot open the UTF-8 to GBK conversion, the text falls back to its Latin-1
        // bytes.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return text.toLatin1();
        for (const QChar c : text)
            out += encodeOne(QString(c).toUtf8());
        return out;
    }

private:
    // Each character is converted on its own, so one that GBK lacks becomes "?" and the rest still
    // convert. The first iconv call resets the shift state, and eight bytes are enough for any
    // single GBK character.
    QByteArray encodeOne(QByteArray utf8) {
        char buffer[8];
        char* in = utf8.data();
        size_t inLeft = static_cast<size_t>(utf8.size());
        char* out = buffer;
        size_t outLeft = sizeof(buffer);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
            return QByteArrayLiteral("?");
        return QByteArray(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
    }

    iconv_t m_cd;
};

} // namespace

QByteArray clsMD5Chi::toAnsiBytes(const QString& text) {
    GbkEncoder encoder;
    return encoder.encode(text);
}

QString clsMD5Chi::Md5_String_Calc(const QString& SourceString) {
    return QString::fromLatin1(
               QCryptographicHash::hash(toAnsiBytes(SourceString), QCryptographicHash::Md5).toHex())
        .toUpper();
}
