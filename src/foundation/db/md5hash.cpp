/*
 * Converts passwords between plain, scrambled and digest form. EncodePassword and DecodePassword
 * share ScrambleBytes and the seed written in front of the text; PasswordHash stands apart and
 * cannot be reversed.
 */
#include "foundation/db/md5hash.h"

#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"

#include <QCryptographicHash>

#include <algorithm>

bool PasswordsHashed = false;
QString FallbackPassword;

// The state wraps at 32 bits and its top byte is the mask. From seed 0 the states are 1 and
// 134775814 (hex 08088406), so the first byte stays and the second is XORed with 8.
void ScrambleBytes(QByteArray &bytes, std::uint16_t seed)
{
    std::uint32_t state = seed;
    for (auto &b : bytes) {
        state = state * 134775813u + 1u;
        b = char(std::uint8_t(b) ^ std::uint8_t(state >> 24));
    }
}

QString DecodePassword(const QString &stored)
{
    if (stored.isEmpty() ||
        (!FallbackPassword.isEmpty() && stored.compare(FallbackPassword, Qt::CaseInsensitive) == 0))
        return FallbackPassword;
    auto hexValue = [&](const QString &digits) {
        // Digits only: a number parser would also take a sign or blanks.
        bool ok = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
            return c.isDigit() ? c.unicode() < 128
                               : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                                     (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        });
        const uint v = ok ? digits.toUInt(&ok, 16) : 0;
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal value").arg(digits));
        return v;
    };
    const auto seed = std::uint16_t(hexValue(stored.left(4)));
    QByteArray bytes;
    // Reads whole pairs only, up to the 255 bytes EncodePassword keeps.
    for (qsizetype i = 4; i + 1 < stored.size() && bytes.size() < 255; i += 2)
        bytes.append(char(hexValue(stored.mid(i, 2))));
    ScrambleBytes(bytes, seed);
    return fromAnsi(bytes);
}

QString EncodePassword(const QString &password, std::uint16_t seed)
{
    QByteArray bytes = toAnsi(password).left(255);
    ScrambleBytes(bytes, seed);
    // Zero padding keeps the seed at four digits, where DecodePassword expects it: seed 31 is
    // written as 001F.
    return QStringLiteral("%1").arg(seed, 4, 16, QLatin1Char('0')).toUpper() +
           QString::fromLatin1(bytes.toHex().toUpper());
}

QString PasswordHash(const QString &text, bool force)
{
    if (!force && !PasswordsHashed)
        return text;
    return QString::fromLatin1(QCryptographicHash::hash(toAnsi(text), QCryptographicHash::Md5).toHex());
}
