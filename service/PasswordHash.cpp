/*
 * Hashes and checks operators' passwords with libsodium's argon2id string format, and hides hashes
 * in text that is logged. The library is set up once, on the first hash or check. If that set-up
 * failed, HashPassword returns empty text and PasswordMatches returns false.
 */
#include "service/PasswordHash.h"

#include <QByteArray>
#include <QRegularExpression>

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // A function-local static, so sodium_init runs once even when first calls come from several
    // threads, and its outcome is kept.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString HashPassword(const QString &password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray bytes = password.toUtf8();
    char stored[crypto_pwhash_STRBYTES];
    // The interactive costs: about a tenth of a second and 64 MiB a try.
    if (crypto_pwhash_str_alg(stored, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return QString();
    // The stored string is plain ASCII ending in a nul, so Latin-1 reads it unchanged.
    return QString::fromLatin1(stored);
}

bool PasswordMatches(const QString &storedHash, const QString &password)
{
    if (!sodiumReady() || !storedHash.startsWith(QLatin1String("$argon2")))
        return false;
    const QByteArray stored = storedHash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
        == 0;
}

bool IsDemoPasswordMarker(const QString &stored)
{
    // Surrounding whitespace is ignored, so a padded column value such as "demo  " still counts as
    // the marker.
    return stored.trimmed() == QLatin1String(kDemoPasswordMarker);
}

QString MaskPasswordHashes(const QString &text)
{
    // Matches from $argon2 up to a quote or whitespace, so a hash inside a quoted SQL literal is
    // masked and its closing quote is kept. The mask shows the argon2id prefix whichever variant
    // was matched.
    static const QRegularExpression hash(QStringLiteral("\\$argon2[a-z]*\\$[^'\"\\s]*"));
    QString masked = text;
    return masked.replace(hash, QStringLiteral("$argon2id$********"));
}
