// Operators' passwords are kept only as salted argon2id hashes (libsodium's
// crypto_pwhash_str): the stored text carries its own salt and costs, so two
// operators with the same password get different hashes.
#pragma once

#include <QString>

// The stored form of `password`; empty when the hash could not be made (out of memory).
QString HashPassword(const QString &password);
// Whether `password` is the one `storedHash` was made from. False for any
// text that is not a hash (an empty column, the demo marker).
bool PasswordMatches(const QString &storedHash, const QString &password);
// What the password column of a demo database's operators holds: they sign
// in without a password. No hash ever looks like it.
inline constexpr char kDemoPasswordMarker[] = "demo";
bool IsDemoPasswordMarker(const QString &stored);
// `text` with every password hash in it replaced by a mask (the statement log).
QString MaskPasswordHashes(const QString &text);
