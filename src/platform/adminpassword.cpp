/*
 * Checks and produces the stored form of the administrator password. Typed text is first folded.
 * Hash derives a PBKDF2-HMAC-SHA256 key from it with a fresh random salt and writes the prefix,
 * iteration count, salt and key. Matches sends a line with the prefix through parseHash, the same
 * reader StoredFormFault uses, and a line without it through LegacyScramble. Both kinds are
 * compared with CRYPTO_memcmp.
 */
#include "platform/adminpassword.h"

#include "platform/visibletext.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <optional>

namespace kestrum::adminpassword {

namespace {

// Whether a line starts with this decides its form, and parseHash skips exactly its length before
// splitting the rest.
const QLatin1String prefix("$pbkdf2-sha256$");
constexpr int saltBytes = 16;
// The SHA-256 output size; parseHash refuses a stored key of any other decoded length.
constexpr int keyBytes = 32;
// Bounds a stored iteration count, so a damaged line cannot stall the gate.
constexpr int maxIterations = 10000000;

// Keys "A".."Z", "0".."9" in this order. No value is "0" or "$": an older line can never look like a padded
// option line or a hashed one.
constexpr char16_t codeKeys[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr char16_t codeValues[] = u"qmzkxbrwtfjavgnlcyohesdupi%#!&*+=?@~";

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Sizes are compared first because CRYPTO_memcmp compares a fixed count of bytes, and its time
    // does not depend on where the bytes differ.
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
    // PKCS5_PBKDF2_HMAC returns 1 on success; on failure the empty result makes Hash return empty,
    // and in Matches it cannot equal a 32-byte stored key.
    return ok == 1 ? key : QByteArray();
}

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// The parts of a hashed line, or nothing, with why in `why`: the one reading of the line, for the gate and for
// the check of a line about to be stored.
std::optional<StoredHash> parseHash(const QString& stored, QString* why = nullptr)
{
    const auto fault = [why](const QString& text) -> std::optional<StoredHash> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    // With the prefix removed, "N$S$K" splits into three parts; a missing part or an extra "$", a
    // trailing one included, gives another count and is refused.
    const QStringList parts = stored.mid(prefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return fault(
            QStringLiteral("what follows is not its three parts, iterations, salt and key, each after a \"$\""));
    bool numeric = false;
    const int iterations = parts[0].toInt(&numeric);
    // "0", a negative count, non-digits or anything above maxIterations are all refused, so derive
    // never runs with an unbounded count.
    if (!numeric || iterations < 1 || iterations > maxIterations) {
        return fault(
            QStringLiteral("its iteration count %1 is not from 1 to %2").arg(QuotedText(parts[0])).arg(maxIterations));
    }
    // AbortOnBase64DecodingErrors makes a stray character fail the decode instead of being
    // skipped; an empty salt is refused as well.
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || salt.decoded.isEmpty())
        return fault(QStringLiteral("its salt %1 is not Base64 of one byte or more").arg(QuotedText(parts[1])));
    const auto key = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != keyBytes)
        return fault(QStringLiteral("its key %1 is not Base64 of %2 bytes").arg(QuotedText(parts[2])).arg(keyBytes));
    return StoredHash{iterations, salt.decoded, key.decoded};
}

} // namespace

QString Fold(const QString& text)
{
    QString folded;
    // Upper-casing comes before the filter, so lower-case letters survive: "Ab-1" folds to "AB1".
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
        // Each character maps to the table value at the same position as its key; a character
        // outside the keys is dropped, which never happens for folded text.
        const qsizetype at = keys.indexOf(c);
        if (at >= 0)
            scrambled.append(QChar(codeValues[at]));
    }
    return scrambled;
}

// Expects already folded text. For 16 salt bytes and 32 key bytes, the Base64 parts are 24 and 44
// characters.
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

QString StoredFormFault(const QString& stored)
{
    // An empty line can match nothing, since Matches refuses it outright.
    if (stored.isEmpty())
        return QStringLiteral("is empty");
    if (IsHashed(stored)) {
        QString why;
        // The reason from parseHash is appended, so the message states which part is wrong.
        return parseHash(stored, &why) ? QString() : QStringLiteral("begins as a stored hash, but ") + why;
    }
    // Any run of table values is the older form of some password; nothing else is.
    const QString values = QString::fromUtf16(codeValues);
    for (const QChar c : stored) {
        // Reports the first character that is not a table value.
        if (!values.contains(c)) {
            return QStringLiteral("is not a stored hash, which begins %1, and an older scrambled password "
                                  "never holds %2")
                .arg(QuotedText(QString(prefix)), QuotedText(QStringView(&c, 1)));
        }
    }
    return {};
}

bool Matches(const QString& text, const QString& stored)
{
    const QString folded = Fold(text);
    // Text with no letter or digit folds to empty and matches nothing, against either stored form.
    if (folded.isEmpty() || stored.isEmpty())
        return false;
    if (!IsHashed(stored))
        return sameBytes(LegacyScramble(folded).toUtf8(), stored.toUtf8());

    const std::optional<StoredHash> hash = parseHash(stored);
    // The key is derived again with the stored salt and iteration count; a line that parseHash
    // refuses matches nothing.
    return hash && sameBytes(derive(folded, hash->salt, hash->iterations), hash->key);
}

} // namespace kestrum::adminpassword

namespace kestrum {

QString ScramblePassword(const QString& text)
{
    const QString folded = adminpassword::Fold(text);
    // New passwords are always hashed with DefaultIterations, never given the older form.
    return folded.isEmpty() ? QString() : adminpassword::Hash(folded);
}

} // namespace kestrum
