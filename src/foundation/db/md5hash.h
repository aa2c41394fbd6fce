#pragma once

// Passwords: the scrambled form kept in tumo.ini and the digest compared with
// USER_PSW.PWD. Other programs of the dispatch system read the same table, so
// the digest stays the MD5 of the password's Windows-1251 bytes as 32
// lower-case hexadecimal digits.

#include <QString>
#include <cstdint>

// The database keeps PWD as digests (set after each log-on of the main session).
extern bool PasswordsHashed;

// The password an empty PASSWORD_ stands for. It is a setting of the
// installation (tumo.ini [Alias] DEFAULT_PASSWORD_, scrambled like PASSWORD_),
// never a value built into the program; empty until set.
extern QString FallbackPassword;

// The stored form: four hexadecimal digits of seed, then a pair per scrambled
// byte. An empty text or the fallback password in any letter case gives the
// fallback password. A non-hexadecimal digit raises EConvertError.
QString DecodePassword(const QString &stored);
// The stored form of a password with a given seed (what DecodePassword reads).
QString EncodePassword(const QString &password, std::uint16_t seed);
// XOR with the pseudo-random byte sequence started from seed (its own inverse).
void ScrambleBytes(QByteArray &bytes, std::uint16_t seed);

// The text compared with USER_PSW.PWD: the text itself, or with Force or
// PasswordsHashed its MD5 digest.
QString PasswordHash(const QString &text, bool force = false);
