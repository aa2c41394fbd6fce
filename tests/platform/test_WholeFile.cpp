// Whole-file writes: a disk that takes part of a file says why in Russian,
// a backup never leaves the file's name without a file, a symbolic link stays
// a link, and no writer of the program puts a file on disk another way.

#include "platform/core/IniFile.h"
#include "platform/vcl/Streaming.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString cutText(qint64 written, qint64 asked)
{
    return QStringLiteral("Файл записан не целиком: записано %1 байт из %2.").arg(written).arg(asked);
}

} // namespace

TEST(WholeFile, ADiskThatTakesPartOfAFileSaysHowManyBytesWentOfHowMany)
{
    const struct {
        long long limit, size;
    } cases[] = {
        {0, 100},       // nothing at all goes
        {16, 1000},     // a small file, all of it in the save file's buffer
        {4096, 9426},   // the settings file of the report
        {20000, 70000}, // past the buffer: written straight through
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Схема.mnm"));
        ASSERT_TRUE(writeFileWhole(path, "old"));
        QString why, streamWhy;
        {
            testsupport::FileSizeLimit full(c.limit);
            EXPECT_FALSE(writeFileWhole(path, QByteArray(c.size, 'x'), &why));
            // The scheme writer's stream says the same.
            QSaveFile f(dir.filePath(QStringLiteral("other.mnm")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            TSaveFileStream out(f);
            try {
                out.WriteBytes(QByteArray(c.size, 'y'));
            } catch (const std::exception &) {
            }
            EXPECT_FALSE(out.AllOnDisk());
            streamWhy = out.FailureText();
        }
        EXPECT_EQ(why, cutText(c.limit, c.size));
        EXPECT_EQ(streamWhy, cutText(c.limit, c.size));
        EXPECT_EQ(readAll(path), QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Схема.mnm")});
    }
}

TEST(WholeFile, ABackupIsASecondNameAndTheFileKeepsItsOwn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Схема.mnm"));
    const QString backup = dir.filePath(QStringLiteral("Схема.~mn"));
    ASSERT_TRUE(writeFileWhole(file, "first"));
    ASSERT_TRUE(writeFileWhole(backup, "older"));

    bool whileBackedUp = false;
    ASSERT_TRUE(writeFileWhole(file, "second", nullptr, [&] {
        // The new bytes wait beside the file; the file is still there, whole.
        whileBackedUp = keepBackupCopy(file, backup) == TBackupOutcome::Kept;
        return whileBackedUp && readAll(file) == "first" && readAll(backup) == "first";
    }));
    EXPECT_TRUE(whileBackedUp);
    EXPECT_EQ(readAll(file), QByteArray("second"));
    EXPECT_EQ(readAll(backup), QByteArray("first"));

    // Twice without a write between: the backup already is the file.
    EXPECT_EQ(keepBackupCopy(file, backup), TBackupOutcome::Kept);
    EXPECT_EQ(keepBackupCopy(file, backup), TBackupOutcome::Kept);
    EXPECT_EQ(readAll(backup), QByteArray("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("Схема.mnm"), QStringLiteral("Схема.~mn")}));

    // A failed write after the backup leaves both whole.
    {
        testsupport::FileSizeLimit full(4);
        EXPECT_FALSE(writeFileWhole(file, "third and longer", nullptr,
                                    [&] { return keepBackupCopy(file, backup) == TBackupOutcome::Kept; }));
    }
    EXPECT_EQ(readAll(file), QByteArray("second"));

    // A folder in the backup's place: nothing is made, and nothing is left.
    const QString map = dir.filePath(QStringLiteral("Map.mmn"));
    ASSERT_TRUE(writeFileWhole(map, "catalogue"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Map.~mm/inner")));
    EXPECT_EQ(keepBackupCopy(map, dir.filePath(QStringLiteral("Map.~mm"))), TBackupOutcome::NotMade);
    EXPECT_EQ(readAll(map), QByteArray("catalogue"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(WholeFile, ALinkedFileIsWrittenThroughItsLinkAndTheLinkStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shared")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("local")));
    const QString target = dir.filePath(QStringLiteral("shared/Схема.mnm"));
    const QString link = dir.filePath(QStringLiteral("local/Схема.mnm"));
    const QString backup = dir.filePath(QStringLiteral("local/Схема.~mn"));
    ASSERT_TRUE(writeFileWhole(target, "first"));
    ASSERT_TRUE(QFile::link(target, link));

    ASSERT_TRUE(writeFileWhole(link, "second", nullptr,
                               [&] { return keepBackupCopy(link, backup) == TBackupOutcome::Kept; }));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    EXPECT_EQ(readAll(target), QByteArray("second"));
    EXPECT_EQ(readAll(backup), QByteArray("first"));
    EXPECT_FALSE(QFileInfo(backup).isSymLink());
}

TEST(WholeFile, AFolderOnAnotherFileSystemGetsACopy)
{
    // Hard links do not cross file systems: the backup is then a copy.
    QTemporaryDir dir;
    QTemporaryDir other(QStringLiteral("/dev/shm/wholefile-XXXXXX"));
    struct stat a {
    }, b{};
    if (!other.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system here";
    const QString target = other.filePath(QStringLiteral("Схема.mnm"));
    const QString link = dir.filePath(QStringLiteral("Схема.mnm"));
    const QString backup = dir.filePath(QStringLiteral("Схема.~mn"));
    ASSERT_TRUE(writeFileWhole(target, "first"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(keepBackupCopy(link, backup), TBackupOutcome::Kept);
    ASSERT_TRUE(writeFileWhole(link, "second"));
    EXPECT_EQ(readAll(backup), QByteArray("first"));
    EXPECT_EQ(readAll(target), QByteArray("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System),
              (QStringList{QStringLiteral("Схема.mnm"), QStringLiteral("Схема.~mn")}));
}

// The bare ways to put a file on disk, which leave it cut on a full disk or
// without a file under its name for a moment. The files named may use the
// pattern for the reason given.
TEST(WholeFile, NoWriterOfTheProgramPutsAFileOnDiskAnotherWay)
{
    const QString src = QDir(testsupport::dataDir()).absoluteFilePath(QStringLiteral("../../src"));
    ASSERT_TRUE(QFileInfo(src + QStringLiteral("/platform/core/IniFile.cpp")).isFile()) << src.toStdString();
    const struct {
        const char *what;
        QRegularExpression pattern;
        QStringList allowed; // file names where the pattern is the routine itself
    } rules[] = {
        {"a copy whose end is not checked on disk",
         QRegularExpression(QStringLiteral(R"(QFile::copy\s*\()")),
         {}},
        {"a picture saved straight into its file",
         QRegularExpression(QStringLiteral(R"(\.save\(\s*[A-Za-z_"])")),
         {}},
        {"a renamed file (the whole-file routines do it, the log keeps older logs so)",
         QRegularExpression(QStringLiteral(R"((std::|\s::|QFile::)rename\s*\()")),
         {QStringLiteral("IniFile.cpp"), QStringLiteral("TextLog.cpp")}},
        {"a file removed before another takes its name",
         QRegularExpression(QStringLiteral(R"(QFile::remove\([^;]*;\s*\n[^\n]*rename)")),
         {QStringLiteral("TextLog.cpp")}},
    };
    // A save file committed without looking whether all its bytes are on disk.
    const QRegularExpression saveFile(QStringLiteral(R"((?:QSaveFile\s+|QSaveFile>\s+)(\w+))"));
    const QRegularExpression commit(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*commit\(\))"));

    QStringList found;
    for (QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        const QString text = QString::fromUtf8(readAll(path));
        for (const auto &rule : rules) {
            if (rule.allowed.contains(name))
                continue;
            for (auto m = rule.pattern.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                found << QStringLiteral("%1:%2: %3")
                             .arg(name)
                             .arg(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1)
                             .arg(QString::fromUtf8(rule.what));
            }
        }
        // Save files of this unit (its header's members too).
        QString declarations = text;
        const QString header = path.left(path.size() - 4) + QStringLiteral(".h");
        if (path.endsWith(QLatin1String(".cpp")))
            declarations += QString::fromUtf8(readAll(header));
        QStringList saveFiles;
        for (auto m = saveFile.globalMatch(declarations); m.hasNext();)
            saveFiles << m.next().captured(1);
        for (auto m = commit.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            if (!saveFiles.contains(hit.captured(1)))
                continue;
            // The routine around the commit: from its opening brace at the line start.
            const qsizetype begin = text.lastIndexOf(QStringLiteral("\n{"), hit.capturedStart());
            const QString body = text.mid(begin, hit.capturedStart() - begin);
            if (!body.contains(QLatin1String("allOnDisk(")) && !body.contains(QLatin1String("AllOnDisk(")))
                found << QStringLiteral("%1:%2: a save file committed without allOnDisk")
                             .arg(name)
                             .arg(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
