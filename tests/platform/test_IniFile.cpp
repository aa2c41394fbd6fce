/*
 * Checks the Cp1251 text conversion, then the ini classes and writeFileWhole against real files in
 * temporary folders. Test data goes in through writeAll and mostly comes out through readAll, past
 * the classes under test, so encoding, layout and another program's changes are judged by the
 * bytes on disk. Failed looks, failed reads and a full disk come from testsupport objects that act
 * while in scope, so the braces around them decide which calls meet the failure. The rule behind
 * the later tests is that the file is the answer, not what an object remembers: a refused change
 * must show neither in later reads nor in later writes.
 */
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"
#include "support/ReadFailure.h"
#include "support/StatFailure.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace
{

// The open is not checked: a file that is missing or cannot be opened gives an empty array, which
// fails a comparison with expected bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// WriteOnly cuts an existing file to nothing first, and the bytes are flushed when f is destroyed,
// so the content is in place on return. Tests also use this to act as another program changing the
// file behind an open ini object.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace

TEST(AnsiText, Cp1251RoundTrip)
{
    const QString text = QStringLiteral("Редактор мнемосхем ёЁ №");
    const QByteArray ansi = toAnsi(text);
    // One byte for each character: in UTF-8 the Cyrillic letters would take two. The next check
    // alone would not tell, as UTF-8 also starts this letter with 0xD0.
    EXPECT_EQ(ansi.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(ansi.at(0)), 0xD0); // Р
    EXPECT_EQ(fromAnsi(ansi), text);
    EXPECT_EQ(toAnsi(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    EXPECT_FALSE(isAnsiRepresentable(QStringLiteral("\u4e2d")));
}

TEST(IniFile, HandWrittenCp1251FileReadsWithWindowsRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tumo.ini");
    // The spaces around LOCAL and its value are deliberate: they must be trimmed from both.
    // Section and key names are then asked for in another case than written here.
    writeAll(path, toAnsi(QStringLiteral("; comment\r\n[Path]\r\n LOCAL = C:\\Схемы \r\nmap=.\\MAP\r\n"
                                         "[Mode]\r\nDopLine=$10\r\nFlag=1\r\nBad=x\r\n")));
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("PATH", "local", ""), QStringLiteral("C:\\Схемы"));
    EXPECT_EQ(normalizePath(ini.ReadString("path", "MAP", "")), QStringLiteral("./MAP"));
    // A leading $ marks a hexadecimal number, so $10 is 16; the default 4 would show that it was
    // not understood.
    EXPECT_EQ(ini.ReadInteger("Mode", "DopLine", 4), 16);
    EXPECT_EQ(ini.ReadInteger("Mode", "Bad", 4), 4);
    EXPECT_TRUE(ini.ReadBool("Mode", "Flag", false));
    EXPECT_EQ(ini.ReadString("Mode", "Missing", "def"), QStringLiteral("def"));
    EXPECT_TRUE(ini.SectionExists("mode"));
    EXPECT_TRUE(ini.ValueExists("MODE", "dopline"));
}

TEST(IniFile, WritesCp1251WithCrLfAndKeepsOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    {
        TIniFile ini(path);
        ini.WriteString("Раздел", "Ключ", "Значение");
        ini.WriteBool("Раздел", "B", true);
        ini.WriteFloat("X", "F", 0.5);
    }
    const QByteArray bytes = readAll(path);
    // Sections and keys stand in the order first written, and a blank line closes each section,
    // the last one too. True is stored as 1.
    EXPECT_EQ(bytes, toAnsi(QStringLiteral("[Раздел]\r\nКлюч=Значение\r\nB=1\r\n\r\n[X]\r\nF=0.5\r\n\r\n")));
    TIniFile again(path);
    // Names match without regard to case for Cyrillic letters as well, not just for ASCII.
    EXPECT_EQ(again.ReadString("раздел", "ключ", ""), QStringLiteral("Значение"));
    EXPECT_DOUBLE_EQ(again.ReadFloat("X", "F", 0), 0.5);
}

TEST(IniFile, TwoWritersSeeEachOther)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Temp.tmp");
    TIniFile a(path);
    TIniFile b(path);
    a.WriteInteger("S", "A", 1);
    // b was made before a wrote, so this write has to start from the file as it now stands; one
    // based on what b saw when made would drop A=1.
    b.WriteInteger("S", "B", 2);
    EXPECT_EQ(a.ReadInteger("S", "B", 0), 2);
    EXPECT_EQ(b.ReadInteger("S", "A", 0), 1);
}

// A file that cannot be looked at (a share) counts as changed: it is read
// again before every answer and every write, so another program's change is
// seen and never written over, however often the look fails.
TEST(IniFile, AFileThatCannotBeLookedAtIsReadAgainAndAnotherProgramsChangeStays)
{
    for (const int error : {EIO, ESTALE}) {
        SCOPED_TRACE(error);
        QTemporaryDir dir;
        const QString path = dir.filePath("Temp.tmp");
        writeAll(path, "[A]\r\nmine=0\r\n");
        TIniFile ini(path);
        testsupport::StatFailure look(path, error);
        ini.WriteInteger("A", "mine", 1);
        writeAll(path, readAll(path) + "[B]\r\ntheirs=2\r\n");
        EXPECT_EQ(ini.ReadInteger("B", "theirs", 0), 2);
        // The other program turns theirs from 2, which ini has just read, into 3. A write from
        // remembered content would put the 2 back.
        writeAll(path, "[A]\r\nmine=1\r\n[B]\r\ntheirs=3\r\n");
        ini.WriteInteger("A", "mine", 2);
        EXPECT_EQ(readAll(path), QByteArray("[A]\r\nmine=2\r\n\r\n[B]\r\ntheirs=3\r\n\r\n"));
        // Shows that the looks really failed, and more than once; otherwise the results above
        // could come from looks that worked.
        EXPECT_GT(testsupport::StatFailure::Failed(), 1);
    }
}

TEST(IniFile, QuotedValuesReadWithoutTheirQuotes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tumo.ini");
    writeAll(path, toAnsi(QStringLiteral("[Path]\r\nLOCAL=\"C:\\Мои схемы\"\r\nOne=\"\r\nInner=a \"b\" c\r\n"
                                         "Two=\"\"x\"\"\r\nEmpty=\"\"\r\n")));
    struct Case {
        const char *key;
        QString expected;
    };
    const Case cases[] = {
        {"LOCAL", QStringLiteral("C:\\Мои схемы")},
        {"One", QStringLiteral("\"")},          // a lone quote is no pair
        {"Inner", QStringLiteral("a \"b\" c")}, // quotes inside stay
        {"Two", QStringLiteral("\"x\"")},       // only one pair is dropped
        {"Empty", QString()},
    };
    TMemIniFile mem(path);
    TIniFile ini(path);
    for (const Case &c : cases) {
        // The default differs from each expected value, so a key that was not found cannot pass.
        // For Empty this also shows that a pair of quotes with nothing inside is a value, not a
        // missing one.
        EXPECT_EQ(mem.ReadString("Path", c.key, "def"), c.expected) << c.key;
        EXPECT_EQ(ini.ReadString("Path", c.key, "def"), c.expected) << c.key;
    }
}

TEST(IniFile, RewriteKeepsHeaderCommentsAndLinesWithoutEquals)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tumo.ini");
    // Already laid out as a rewrite leaves it, with a blank line closing the section, so the new
    // value is the only difference to expect.
    const QByteArray before = toAnsi(QStringLiteral("; настройки станции\r\n\r\n[Path]\r\nLOCAL=C:\\Схемы\r\n"
                                                    "старая строка\r\n; заметка\r\n\r\n"));
    writeAll(path, before);
    {
        TIniFile ini(path);
        ini.WriteString("Path", "LOCAL", QStringLiteral("D:\\Схемы"));
    }
    EXPECT_EQ(readAll(path), toAnsi(QStringLiteral("; настройки станции\r\n\r\n[Path]\r\nLOCAL=D:\\Схемы\r\n"
                                                   "старая строка\r\n; заметка\r\n\r\n")));
    // A line without "=" is no key.
    TMemIniFile mem(path);
    QStringList keys;
    mem.ReadSection("Path", keys);
    EXPECT_EQ(keys, QStringList{"LOCAL"});
}

// Bytes that fit the write buffer meet a full disk only when it goes out:
// the old file stays, and nothing is left beside it.
TEST(FileWrite, AFileTheDiskCannotTakeWholeLeavesTheOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    writeAll(path, "old");
    {
        testsupport::FileSizeLimit full(16);
        EXPECT_FALSE(writeFileWhole(path, QByteArray(1000, 'x')));
        // Three bytes fit under the same limit of 16 that refused the 1000, so the refusal must
        // not stand in the way of a later write.
        EXPECT_TRUE(writeFileWhole(path, "new"));
    }
    EXPECT_EQ(readAll(path), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.txt"});
}

TEST(IniFile, AFailedWriteRaisesAndTheFileStaysTheAnswer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Temp.tmp");
    const QByteArray before = "[A]\r\nKey=old\r\n[B]\r\nK=v\r\n";
    writeAll(path, before);
    TIniFile ini(path);
    {
        // Too small for any rewrite, as a full disk.
        testsupport::FileSizeLimit full(8);
        EXPECT_THROW(ini.WriteString("A", "Key", "new"), EIniFileException);
        EXPECT_EQ(ini.ReadString("A", "Key", ""), QStringLiteral("old"));
        EXPECT_THROW(ini.WriteInteger("C", "N", 1), EIniFileException);
        // The refused write would have made section C; it must not linger in memory.
        EXPECT_FALSE(ini.SectionExists("C"));
        EXPECT_THROW(ini.EraseSection("A"), EIniFileException);
        EXPECT_THROW(ini.DeleteKey("A", "Key"), EIniFileException);
        EXPECT_EQ(ini.ReadString("A", "Key", ""), QStringLiteral("old"));
    }
    EXPECT_EQ(readAll(path), before);
    // A folder that is not there cannot take the file either.
    TIniFile nowhere(dir.filePath("missing/Temp.tmp"));
    EXPECT_THROW(nowhere.WriteBool("A", "Flag", true), EIniFileException);
    EXPECT_TRUE(nowhere.ReadBool("A", "Flag", false) == false);
    // Writing works again once the disk has room.
    ini.WriteString("A", "Key", "new");
    // None of the refused changes comes out with this later write: no section C, and A still
    // there. Only the blank lines after the sections are new, added by the rewrite.
    EXPECT_EQ(readAll(path), QByteArray("[A]\r\nKey=new\r\n\r\n[B]\r\nK=v\r\n\r\n"));
}

TEST(IniFile, AFileThatCouldNotBeReadIsWrittenOnlyOnceReadWholeAndAMissingOneIsMade)
{
    QTemporaryDir dir;
    QStringList told;
    setRefusedWriteTeller([&told](const QString &why) { told << why; });
    // A missing file reads as empty and is made.
    TIniFile fresh(dir.filePath("New.ini"));
    EXPECT_EQ(fresh.ReadString("A", "Key", "none"), QStringLiteral("none"));
    fresh.WriteString("A", "Key", "1");
    EXPECT_EQ(readAll(dir.filePath("New.ini")), QByteArray("[A]\r\nKey=1\r\n\r\n"));

    const QString path = dir.filePath("Temp.tmp");
    const QByteArray before = "[A]\r\nKey=1\r\n\r\n[B]\r\nKey=2\r\n\r\n";
    writeAll(path, before);
    ASSERT_TRUE(QFile::link(path, dir.filePath("link.tmp")));
    std::unique_ptr<TIniFile> ini;
    {
        testsupport::ReadFailure failing(path, testsupport::ReadFailure::Read);
        // Made while reads fail, and held by a pointer declared outside the block, so the same
        // object is used again once the file can be read.
        ini = std::make_unique<TIniFile>(path);
        EXPECT_EQ(ini->ReadString("A", "Key", "none"), QStringLiteral("none"));
        EXPECT_THROW(ini->WriteString("C", "Key", "3"), EIniFileException);
        EXPECT_THROW(ini->WriteString("D", "Key", "4"), EIniFileException);
        // The same file by another name.
        QString why;
        // The refusal belongs to the file, not to the ini object or the path: replacing it through
        // the link is refused too, with the read error as the reason.
        EXPECT_FALSE(writeFileWhole(dir.filePath("link.tmp"), "x", &why));
        EXPECT_TRUE(why.contains(systemErrorText(EIO))) << why.toStdString();
    }
    EXPECT_EQ(readAll(path), before);
    // Three writes were refused above, two by ini and one through the link, yet the user is told a
    // single time.
    ASSERT_EQ(told.size(), 1) << "once per file";
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(path))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(systemErrorText(EIO))) << told[0].toStdString();
    // Readable again: read whole although its time and size are the same,
    // then written with all it holds.
    EXPECT_EQ(ini->ReadString("A", "Key", "none"), QStringLiteral("1"));
    ini->WriteString("C", "Key", "3");
    // Sections A and B, which ini could not see at first, are kept, and the refused D=4 does not
    // turn up.
    EXPECT_EQ(readAll(path), before + "[C]\r\nKey=3\r\n\r\n");
    // The teller refers to the local list told, so it has to be taken away before that list is
    // gone.
    setRefusedWriteTeller({});
}
