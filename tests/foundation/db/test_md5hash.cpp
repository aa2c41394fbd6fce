/*
 * Checks the password digest, the stored form of a password and the text log, none of which needs
 * a database here. The first two depend on global settings, so their tests set them first and put
 * them back at the end. The log test works in a temporary directory as one sequence, where each
 * write depends on the files left by the one before.
 */
#include "foundation/VexDialogs.h"
#include "foundation/db/TextLog.h"
#include "foundation/db/md5hash.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The digest is made when the second argument forces it or the global flag is on. With both off
// the password comes back unchanged, which is checked for the same inputs.
TEST(PasswordHash, StandardDigestsWhenForcedOrHashed)
{
    // RFC 1321 test suite.
    const char *cases[][2] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "9098b617171e5464c43a69093fed6963"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    PasswordsHashed = false;
    for (const auto &c : cases) {
        EXPECT_EQ(PasswordHash(c[0], true), c[1]) << c[0];
        EXPECT_EQ(PasswordHash(c[0], false), c[0]);
    }
    PasswordsHashed = true;
    EXPECT_EQ(PasswordHash("abc"), "9098b617171e5464c43a69093fed6963");
    // Cyrillic passwords are digested in Windows-1251, as the other programs do.
    EXPECT_EQ(PasswordHash(QStringLiteral("пароль")), "744551cc7bf1102f833ee4452942fd21");
    // One letter shows the encoding plainly: it is a single byte in Windows-1251 but two in UTF-8,
    // so the digests differ.
    EXPECT_EQ(PasswordHash(QStringLiteral("а")), "ec0a381e3d62a82c86f85a2d41d0f5ec");
    PasswordsHashed = false;
}

// The stored form is a key of four hexadecimal digits followed by two digits for each character,
// so a six-letter password takes 4 + 12 = 16.
TEST(StoredPassword, DecodeEncode)
{
    FallbackPassword = "ZULSERVER";
    EXPECT_EQ(DecodePassword(""), "ZULSERVER");
    EXPECT_EQ(DecodePassword("zulserver"), "ZULSERVER");
    EXPECT_EQ(DecodePassword("1234"), "");
    EXPECT_EQ(DecodePassword("12345"), ""); // an odd last digit is ignored
    for (const QString &pw : {QStringLiteral("secret"), QStringLiteral("Пароль 1"), QString(255, 'x')}) {
        const QString stored = EncodePassword(pw, 0xBEEF);
        EXPECT_TRUE(stored.startsWith("BEEF"));
        EXPECT_EQ(stored.size(), 4 + 2 * pw.size());
        EXPECT_NE(stored.mid(4), QString::fromLatin1(pw.toLatin1().toHex().toUpper()));
        EXPECT_EQ(DecodePassword(stored), pw);
    }
    // A small key must still fill four digits. Written as one digit, nine characters would give 1
    // + 18 = 19 digits, and the 15 after the first four would decode to only seven characters.
    EXPECT_EQ(DecodePassword(EncodePassword("abcdefghi", 7)).size(), 9);
    // Only hexadecimal digits: a sign, a blank or a "0x" are conversion errors too.
    for (const char *bad : {"12G4AB", "1234ZZ", "+1234AB", " 1234AB", "1234+1", "1234 1", "0x12AB", "1234-1",
                            "1\u0661\u0662\u0663AB"})
        EXPECT_THROW(DecodePassword(QString::fromUtf8(bad)), EConvertError) << bad;
    FallbackPassword.clear();
    EXPECT_EQ(DecodePassword(""), "");
}

TEST(TextLog, LinesAndRotation)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("log");
    ASSERT_TRUE(WriteTextLog(base, "первая"));
    ASSERT_TRUE(WriteTextLog(base, "second"));
    QFile f(base + ".txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    // Two lines, each ended by a line feed, split into three pieces, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" > \xEF\xE5\xF0\xE2\xE0\xFF  \r"));
    EXPECT_TRUE(lines[1].endsWith(" > second  \r"));
    EXPECT_EQ(lines[0].indexOf(" > "), 21); // "dd:mm:yy hh.nn.ss.zzz"
    EXPECT_EQ(lines[0].at(2), ':');
    EXPECT_EQ(lines[0].at(11), '.');
    // 64,000,000 bytes and one line more stay; past 64,000,127 the file rotates.
    ASSERT_TRUE(f.resize(64000000));
    // This line takes 21 + 3 + 1 + 4 = 29 bytes, so the file ends at 64,000,029 and stays.
    ASSERT_TRUE(WriteTextLog(base, "x"));
    EXPECT_TRUE(QFile::exists(base + ".txt"));
    EXPECT_FALSE(QFile::exists(base + "_OLD.txt"));
    // The file starts at 64,000,108 bytes and the line adds 34, giving 64,000,142, past the limit.
    ASSERT_TRUE(f.resize(64000128 - 20));
    ASSERT_TRUE(WriteTextLog(base, "rotate"));
    EXPECT_FALSE(QFile::exists(base + ".txt"));
    EXPECT_TRUE(QFile::exists(base + "_OLD.txt"));
    ASSERT_TRUE(WriteTextLog(base, "new"));
    // The older file moves on to _OLD_OLD before the current one takes its name. The size checks
    // below show that the line was added before the renaming.
    QFile::resize(base + ".txt", 64000128);
    ASSERT_TRUE(WriteTextLog(base, "again"));
    EXPECT_TRUE(QFile::exists(base + "_OLD_OLD.txt"));
    EXPECT_GT(QFileInfo(base + "_OLD_OLD.txt").size(), 64000000);
    EXPECT_GT(QFileInfo(base + "_OLD.txt").size(), 64000128);
    EXPECT_FALSE(QFile::exists(base + ".txt"));
    EXPECT_FALSE(WriteTextLog(dir.filePath("no/such/folder/log"), "x"));
}

} // namespace
