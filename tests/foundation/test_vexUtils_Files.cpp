/*
 * Runs the file helpers against real files in temporary folders: backups, file times and sizes,
 * ANSI text reading, INI values and a few process queries. The backup tests follow the order of a
 * save: MakeBackupFile, then writeFileWhole, then a comparison of the bytes in both files.
 * TScriptedAnswerer takes the place of the person at the message boxes, so a test queues an answer
 * before a call that is expected to ask and afterwards examines what was asked. Names and expected
 * texts are UTF-8 literals passed through u(), while the contents of ANSI files go through toAnsi.
 */
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"
#include "support/StatFailure.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

namespace
{

// The Cyrillic literals are UTF-8, two bytes a letter, so they need this decoding; a Latin-1
// conversion would turn each letter into two characters.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// ASSERT_TRUE leaves a function with a plain return, so this helper has to be void, and a failure
// ends only the helper: the calling test goes on. The QFile destructor closes the file, so the
// bytes are written out by the time the helper returns.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file. Comparisons with
// non-empty contents therefore fail for a missing file, but an expected empty result would not
// tell the two apart.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Sets or clears the immutable flag, which makes a file undeletable even for
// root; false where the file system or the process cannot.
bool setImmutable(const QString &path, bool on)
{
    // Read-only access is enough for the flag calls and is needed for clearing: an immutable file
    // cannot be opened for writing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only the one bit changes. The flags read before are written back with it, so other
        // attributes of the file survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // The result replaces the earlier one, so a refused write also returns false. Linux lets
        // only a privileged process change this flag, and some file systems do not support it.
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

TEST(VexFilesBackup, Names)
{
    // The backup's extension is a tilde and at most the first two characters of the old one: "mnm"
    // becomes "~mn", "gz" becomes "~gz", and an absent or empty extension becomes a bare "~". Only
    // the last dot of the file name counts, and a dot in a folder name does not, whether the
    // separator is a slash or a backslash.
    const struct {
        const char *file, *backup;
    } cases[] = {
        {"Схема.mnm", "Схема.~mn"},   {"/w/Map.mmn", "/w/Map.~mm"},
        {"name", "name.~"},           {"x.c", "x.~c"},
        {"name.", "name.~"},          {"a.b/name", "a.b/name.~"},
        {"a.b\\name", "a.b\\name.~"}, {"s.tar.gz", "s.tar.~gz"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BackupFileName(u(c.file)), u(c.backup)) << c.file;
}

TEST(VexFilesBackup, TwoSavesKeepThePreviousVersion)
{
    QTemporaryDir dir;
    // Nothing is queued, because successful backups must ask nothing; the check of Asked() near
    // the end relies on that.
    TScriptedAnswerer answers;
    const QString file = dir.filePath(u("Схема.mnm"));
    const QString backup = dir.filePath(u("Схема.~mn"));

    // A first save has no previous version to keep. That counts as success, and no empty backup
    // may appear.
    ASSERT_TRUE(MakeBackupFile(file)); // nothing there yet
    EXPECT_FALSE(QFileInfo::exists(backup));
    ASSERT_TRUE(writeFileWhole(file, "first"));
    ASSERT_TRUE(MakeBackupFile(file));
    // The file keeps its name and bytes until the new one replaces it.
    EXPECT_EQ(readBytes(file), QByteArray("first"));
    ASSERT_TRUE(writeFileWhole(file, "second"));
    // Read after the second save on purpose: if the backup shared its storage with the file,
    // "second" could show up here.
    EXPECT_EQ(readBytes(backup), QByteArray("first"));
    EXPECT_EQ(readBytes(file), QByteArray("second"));

    ASSERT_TRUE(MakeBackupFile(file)); // the old backup is replaced
    ASSERT_TRUE(writeFileWhole(file, "third"));
    EXPECT_EQ(readBytes(backup), QByteArray("second"));
    EXPECT_TRUE(answers.Asked().empty());
    // The exact listing also proves that no temporary file is left behind. Entries come sorted by
    // name, and "m" sorts before "~".
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{u("Схема.mnm"), u("Схема.~mn")}));
}

TEST(VexFilesBackup, ALinkedFileKeepsItsLinkAndTheBackupItsOldContent)
{
    QTemporaryDir dir;
    TScriptedAnswerer answers;
    ASSERT_TRUE(QDir(dir.path()).mkpath(u("shared")));
    const QString target = dir.filePath(u("shared/Схема.mnm"));
    const QString file = dir.filePath(u("Схема.mnm"));
    ASSERT_TRUE(writeFileWhole(target, "first"));
    ASSERT_TRUE(QFile::link(target, file));
    for (const char *next : {"second", "third"}) {
        // Taken anew in each round, so the backup must hold "first" after the first pass and
        // "second" after the next one.
        const QByteArray before = readBytes(target);
        ASSERT_TRUE(MakeBackupFile(file));
        ASSERT_TRUE(writeFileWhole(file, next));
        // Replacing the link itself by a new file would leave the shared target with old content,
        // so both the link and the target's bytes are checked.
        EXPECT_TRUE(QFileInfo(file).isSymLink());
        EXPECT_EQ(readBytes(target), QByteArray(next));
        // The backup lies beside the link, not in the shared folder beside the target.
        EXPECT_EQ(readBytes(dir.filePath(u("Схема.~mn"))), before);
    }
    EXPECT_TRUE(answers.Asked().empty());
}

// A file that cannot be looked at (a share) is no missing file: it gets
// its backup like any other.
TEST(VexFilesBackup, AFileThatCannotBeLookedAtGetsItsBackup)
{
    QTemporaryDir dir;
    TScriptedAnswerer answers;
    const QString file = dir.filePath(u("Схема.mnm"));
    const QString backup = dir.filePath(u("Схема.~mn"));
    writeBytes(file, "current");
    {
        // Lives only inside the braces, so the byte comparisons below run after it has been
        // destroyed.
        testsupport::StatFailure look(file);
        EXPECT_TRUE(MakeBackupFile(file));
    }
    EXPECT_EQ(readBytes(backup), QByteArray("current"));
    EXPECT_EQ(readBytes(file), QByteArray("current"));
    EXPECT_TRUE(answers.Asked().empty());
}

TEST(VexFilesBackup, UndeletableBackupIsReported)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u("Схема.mnm"));
    const QString backup = dir.filePath(u("Схема.~mn"));
    writeBytes(file, "current");
    writeBytes(backup, "old");
    if (!setImmutable(backup, true))
        GTEST_SKIP() << "cannot make a file undeletable here";

    TScriptedAnswerer answers;
    // The answer has to be queued before the call, since the message box comes up inside
    // MakeBackupFile.
    answers.Queue(mrOk);
    // The result is stored and the flag cleared before anything is checked. An assertion that left
    // the test earlier would leave an immutable file that the temporary folder could not remove.
    const bool result = MakeBackupFile(file);
    setImmutable(backup, false);

    EXPECT_FALSE(result);
    // Fatal on a mismatch, because LastAsked() below needs a recorded question.
    ASSERT_EQ(answers.Asked().size(), 1u);
    // This message names the backup, the file that could not be deleted; the failed rename in the
    // next test names the original file instead.
    EXPECT_EQ(answers.LastAsked().Text, u("Не смог удалить резервную копию файла \"") + backup + u("\"."));
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    EXPECT_EQ(answers.LastAsked().Buttons, TMsgDlgButtons(mbOK));
    // After a refused deletion both files keep their bytes, so the caller can give up the save
    // without loss.
    EXPECT_EQ(readBytes(file), QByteArray("current"));
    EXPECT_EQ(readBytes(backup), QByteArray("old"));
}

TEST(VexFilesBackup, FailedRenameIsReported)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u("Map.mmn"));
    writeBytes(file, "catalogue");
    // A folder in the backup's place: no file to delete, and the rename fails.
    ASSERT_TRUE(QDir(dir.path()).mkpath(u("Map.~mm/inner")));

    TScriptedAnswerer answers;
    answers.Queue(mrOk);
    EXPECT_FALSE(MakeBackupFile(file));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text, u("Не смог создать резервную копию файла \"") + file + u("\"."));
    EXPECT_EQ(readBytes(file), QByteArray("catalogue"));
}

TEST(VexFilesFileTimes, TruncatedRoundedAndFollowedLinks)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u("a.txt"));
    writeBytes(file, "x");
    // The 600 ms make the three modes differ: mode 0 cuts to 10:00:00, mode 1 rounds to 10:00:01
    // and mode 2 keeps 10:00:00.6.
    const QDateTime t(QDate(2024, 5, 17), QTime(10, 0, 0, 600));
    {
        QFile f(file);
        // Qt sets file times only on an open file. The braces close it before the time is read
        // back.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }
    const TDateTime at10 = DateTimeFromQt(QDateTime(QDate(2024, 5, 17), QTime(10, 0, 0)));
    // TDateTime counts days, so the factor 86400 turns the difference into seconds. The tolerance
    // of 0.1 ms leaves room for the limited precision of a day number above 45000.
    EXPECT_NEAR((GetFileDateTime(file, 0) - at10) * 86400, 0.0, 1e-4);
    EXPECT_NEAR((GetFileDateTime(file, 1) - at10) * 86400, 1.0, 1e-4);
    EXPECT_NEAR((GetFileDateTime(file, 2) - at10) * 86400, 0.6, 1e-4);
    // A missing file gives 0.0 and no exception, unlike GetFileSizeByName in the next test.
    EXPECT_EQ(GetFileDateTime(dir.filePath(u("missing")), 0), 0.0);

    const QString link = dir.filePath(u("link.txt"));
    ASSERT_TRUE(QFile::link(file, link));
    // The link was created just now, so its own time would differ; equality shows that the
    // target's time is read.
    EXPECT_DOUBLE_EQ(GetFileDateTime(link, 2), GetFileDateTime(file, 2));
}

TEST(VexFilesFileSizes, SizeOrInOutError)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u("s.bin"));
    writeBytes(file, QByteArray(12345, 'z'));
    EXPECT_EQ(GetFileSizeByName(file), 12345);
    EXPECT_THROW(GetFileSizeByName(dir.filePath(u("missing"))), EInOutError);
}

TEST(VexFilesTextFiles, LinesInAnsiWithAllLineEnds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u("map.mp"));
    // Four lines with four endings: CR LF, LF, a lone CR, and none after "Last".
    writeBytes(file, toAnsi(u("[IMG ID]\r\nName=Подстанция\nType=0x1\rLast")));
    TTextFile f(file);
    f.Reset();
    EXPECT_EQ(f.ReadLn(), u("[IMG ID]"));
    EXPECT_EQ(f.ReadLn(), u("Name=Подстанция"));
    EXPECT_EQ(f.ReadLn(), u("Type=0x1"));
    EXPECT_FALSE(f.Eof());
    EXPECT_EQ(f.ReadLn(), u("Last"));
    EXPECT_TRUE(f.Eof());
    // Reading past the end gives an empty string and does not throw, so a loop has to test Eof()
    // to tell the end from an empty line.
    EXPECT_EQ(f.ReadLn(), QString());
}

TEST(VexFilesTextFiles, PositionsSurviveBufferRefills)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u("big.mp"));
    // Lines of varying lengths across several buffers, one CR LF split by a
    // buffer boundary.
    QByteArray content;
    std::vector<QByteArray> lines;
    for (int i = 0; content.size() < 300000; ++i) {
        QByteArray line = "line " + QByteArray::number(i) + QByteArray(i % 97, 'x');
        // The lines here stay well under 200 bytes, so the growing size cannot jump over this
        // window. At 65400 bytes, for instance, 135 letters are added, the CR lands at index 65535
        // and the LF at 65536. The size is then 65537, so the branch is taken once.
        if (content.size() <= 65535 && content.size() + 200 > 65535)
            line = QByteArray(65535 - content.size(), 'p'); // its CR is the buffer's last byte
        lines.push_back(line);
        content += line + "\r\n";
    }
    // Guards the setup: without the CR at this index the split line end would go untested.
    ASSERT_EQ(content.at(65535), '\r');
    writeBytes(file, content);

    TTextFile f(file);
    f.Reset();
    std::vector<qint64> starts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The position has to be that of the next unread line, although the buffer has already
        // taken in bytes beyond it.
        starts.push_back(TextFilePos(f));
        ASSERT_EQ(f.ReadLnBytes(), lines[i]) << i;
    }
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(TextFilePos(f), content.size());
    // Return to remembered lines in any order.
    for (std::size_t i :
         {std::size_t(5), lines.size() - 1, std::size_t(0), lines.size() / 2, std::size_t(1)}) {
        TextFileSeek(f, starts[i]);
        EXPECT_EQ(TextFilePos(f), starts[i]);
        EXPECT_EQ(f.ReadLnBytes(), lines[i]) << i;
        // The last line has no remembered successor, so the index check keeps starts[i + 1] inside
        // the vector.
        if (i + 1 < lines.size()) {
            EXPECT_EQ(TextFilePos(f), starts[i + 1]);
        }
    }
}

TEST(VexFilesTextFiles, FindTextLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u("subst.sql"));
    writeBytes(file, toAnsi(u("a\r\nИНСЕРТ 1\r\nb\r\nИНСЕРТ 1\r\n")));
    EXPECT_EQ(FindTextLine(file, u("ИНСЕРТ 1")), 2);
    EXPECT_EQ(FindTextLine(file, u("b")), 3);
    EXPECT_EQ(FindTextLine(file, u("инсерт 1")), 0); // exact comparison
    EXPECT_EQ(FindTextLine(file, u("")), 0);

    TTextFile f(file);
    f.Reset();
    f.ReadLn();
    f.ReadLn();
    EXPECT_EQ(FindTextLine(f, u("a")), 1); // read from the start again
    // A missing file throws, so it cannot be mistaken for the 0 of a text that was not found.
    EXPECT_THROW(FindTextLine(dir.filePath(u("missing")), u("a")), EInOutError);
}

TEST(VexFilesIniValues, WriteIniVariantByType)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u("t.ini"));
    // The type held in the QVariant decides what is written, so the casts and the 1.5f below
    // matter: the int 42 is stored, while a qlonglong 5 is not.
    WriteIniVariant(file, u("S"), u("Int"), QVariant(42));
    WriteIniVariant(file, u("S"), u("Float"), QVariant(2.5));
    WriteIniVariant(file, u("S"), u("Text"), QVariant(u("Подстанция")));
    WriteIniVariant(file, u("S"), u("Ansi"), QVariant(toAnsi(u("Фидер"))));
    WriteIniVariant(file, u("S"), u("When"), QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))));
    WriteIniVariant(file, u("S"), u("Day"), QVariant(QDate(2024, 3, 5)));
    // Types that are not written.
    WriteIniVariant(file, u("S"), u("Bool"), QVariant(true));
    WriteIniVariant(file, u("S"), u("Int64"), QVariant(qlonglong(5)));
    WriteIniVariant(file, u("S"), u("Single"), QVariant(1.5f));
    WriteIniVariant(file, u("S"), u("Short"), QVariant::fromValue<short>(3));

    // Opened after the writes, so it reads what reached the disk. The default "-" would expose a
    // missing key.
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString(u("S"), u("Int"), u("-")), u("42"));
    EXPECT_EQ(ini.ReadString(u("S"), u("Float"), u("-")), u("2.5"));
    EXPECT_EQ(ini.ReadString(u("S"), u("Text"), u("-")), u("Подстанция"));
    EXPECT_EQ(ini.ReadString(u("S"), u("Ansi"), u("-")), u("Фидер"));
    // Day and month are padded to two digits but the hour is not: 9:05:07. A plain QDate, next,
    // has no time part.
    EXPECT_EQ(ini.ReadString(u("S"), u("When"), u("-")), u("05.03.2024 9:05:07"));
    EXPECT_EQ(ini.ReadString(u("S"), u("Day"), u("-")), u("05.03.2024"));
    for (const char *key : {"Bool", "Int64", "Single", "Short"})
        EXPECT_FALSE(ini.ValueExists(u("S"), u(key))) << key;
    // The file is Windows-1251.
    EXPECT_TRUE(readBytes(file).contains(toAnsi(u("Подстанция"))));

    const QString bool_only = dir.filePath(u("b.ini"));
    // A type that is not written must not even create the file.
    WriteIniVariant(bool_only, u("S"), u("B"), QVariant(false));
    EXPECT_FALSE(QFileInfo::exists(bool_only));

    EXPECT_THROW(WriteIniVariant(dir.filePath(u("no/such/dir/x.ini")), u("S"), u("K"), QVariant(u("v"))),
                 EIniFileException);
}

TEST(VexFilesSystemQueries, ExeDirAndMemory)
{
    EXPECT_EQ(GetExeDir(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(GetExeDir().endsWith(u("/")));
    EXPECT_TRUE(QFileInfo(GetExeDir()).isDir());

    const std::size_t before = GetAllocatedMemory();
    {
        std::vector<char> block(64 * 1024 * 1024, 'a');
        // Escapes, so clang may not leave the unread block unallocated.
        char *volatile escaped = block.data();
        (void)escaped;
        // The growth must cover the full 64 MiB, whose bytes the vector has filled with 'a'.
        EXPECT_GE(GetAllocatedMemory(), before + block.size());
    }
    // Half the block is allowed as slack, so small allocations made meanwhile do not matter, but a
    // figure that still counted the freed block would fail.
    EXPECT_LT(GetAllocatedMemory(), before + 32 * 1024 * 1024);
    (void)GetDefaultPrinterName(); // empty without printers; must not fail
}

} // namespace
