#include "platform/adminpassword.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace kestrum::adminpassword {

namespace {

const QLatin1String prefix("$pbkdf2-sha256$");
constexpr int saltBytes = 16;
constexpr int keyBytes = 32;
// Bounds a stored iteration count, so a damaged line cannot stall the gate.
constexpr int maxIterations = 10000000;

// Keys "A".."Z", "0".."9" in this order. No value is "0" or "$": an older line can never look like a padded
// option line or a hashed one.
constexpr char16_t codeKeys[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr char16_t codeValues[] = u"qmzkxbrwtfjavgnlcyohesdupi%#!&*+=?@~";

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QByteArray derive(const QString& folded, const QByteArray& salt, int iterations)
{
    const QByteArray secret = folded.toUtf8();
    QByteArray key(keyBytes, '\0');
    const int ok =
        PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), keyBytes, reinterpret_cast<unsigned char*>(key.data()));
    return ok == 1 ? key : QByteArray();
}

} // namespace

QString Fold(const QString& text)
{
    QString folded;
    for (const QChar c : text.toUpper())
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            folded.append(c);
    return folded;
}

QString LegacyScramble(const QString& text)
{
    const QString keys = QString::fromUtf16(codeKeys);
    QString scrambled;
    for (const QChar c : text.toUpper()) {
        const qsizetype at = keys.indexOf(c);
        if (at >= 0)
            scrambled.append(QChar(codeValues[at]));
    }
    return scrambled;
}

QString Hash(const QString& folded, int iterations)
{
    QByteArray salt(saltBytes, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = derive(folded, salt, iterations);
    if (key.isEmpty())
        return {};
    return prefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool IsHashed(const QString& stored) { return stored.startsWith(prefix); }

bool Matches(const QString& text, const QString& stored)
{
    const QString folded = Fold(text);
    if (folded.isEmpty() || stored.isEmpty())
        return false;
    if (!IsHashed(stored))
        return sameBytes(LegacyScramble(folded).toUtf8(), stored.toUtf8());

    const QStringList parts = stored.mid(prefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool numeric = false;
    const int iterations = parts[0].toInt(&numeric);
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!numeric || iterations < 1 || iterations > maxIterations || !salt || salt.decoded.isEmpty() || !key ||
        key.decoded.size() != keyBytes)
        return false;
    return sameBytes(derive(folded, salt.decoded, iterations), key.decoded);
}

} // namespace kestrum::adminpassword

namespace kestrum {

QString ScramblePassword(const QString& text)
{
    const QString folded = adminpassword::Fold(text);
    return folded.isEmpty() ? QString() : adminpassword::Hash(folded);
}

} // namespace kestrum
