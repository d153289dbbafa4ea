/*
 * Hashes and checks operator passwords in libsodium's Argon2 string format after trimming and
 * upper-casing them, and draws random passwords from a fixed alphabet; each entry point starts the
 * library first.
 */
#include "PasswordHash.h"

#include <sodium.h>
#include <stdexcept>

namespace {

void ensureSodium() {
    // sodium_init returns 1 when already started, so only a negative result is a failure and
    // repeated calls pass.
    if (sodium_init() < 0)
        throw std::runtime_error("the password library could not start");
}

QByteArray normalised(const QString& plain) {
    return plain.trimmed().toUpper().toUtf8();
}

} // namespace

QString LIB_HashPassword(const QString& plain) {
    ensureSodium();
    const QByteArray text = normalised(plain);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, text.constData(), static_cast<unsigned long long>(text.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool LIB_CheckPassword(const QString& plain, const QString& storedHash) {
    ensureSodium();
    const QByteArray hash = storedHash.trimmed().toLatin1();
    // A stored value that is not an Argon2 string is refused without calling the verifier.
    if (!hash.startsWith("$argon2"))
        return false;
    const QByteArray text = normalised(plain);
    return crypto_pwhash_str_verify(hash.constData(), text.constData(),
                                    static_cast<unsigned long long>(text.size())) == 0;
}

QString LIB_RandomPassword(int length) {
    ensureSodium();
    // Thirty-two letters and digits, without I, O, 0 and 1; sizeof minus one leaves out the
    // terminating NUL, so each index is drawn evenly from 0 to 31. A length of zero or less gives
    // an empty string.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return out;
}
