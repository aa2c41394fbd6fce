// Whole-file writes: a disk that takes part of a file says why in Russian,
// a backup never leaves the file's name without a file, a symbolic link stays
// a link, and no writer of the program puts a file on disk another way.

#include "platform/core/IniFile.h"
#include "platform/vcl/Streaming.h"
#include "support/DeviceFailure.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A folder on another file system than the temporary one, where a backup
// must be copied; empty when there is none.
bool onAnotherFileSystem(const QTemporaryDir &dir, const QTemporaryDir &other)
{
    struct stat a {
    }, b{};
    return other.isValid() && ::stat(QFile::encodeName(dir.path()).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(other.path()).constData(), &b) == 0 && a.st_dev != b.st_dev;
}

mode_t modeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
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

TEST(WholeFile, ADeviceThatFailsAtTheSyncOrTheCloseFailsTheWriteWithItsReason)
{
    using testsupport::DeviceFailure;
    const struct {
        const char *what;
        DeviceFailure::TCall call;
        int error;
    } cases[] = {
        {"an I/O error at the sync", DeviceFailure::Sync, EIO},
        {"a share that fails at the close", DeviceFailure::Close, EIO},
        {"a share out of room at the sync", DeviceFailure::Sync, ENOSPC},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Map.mmn"));
        ASSERT_TRUE(writeFileWhole(path, "old"));
        QString why = QStringLiteral("stale");
        bool backedUp = false;
        {
            DeviceFailure failing(c.call, 1, DeviceFailure::Fail, c.error);
            EXPECT_FALSE(writeFileWhole(path, "new", &why, [&] { return backedUp = true; }));
        }
        EXPECT_EQ(why, deviceErrorText(c.error));
        EXPECT_FALSE(backedUp) << "no backup of a file whose new content is not safe";
        EXPECT_EQ(readAll(path), QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Map.mmn")});

        // A backup copied where no hard link goes fails the same way.
        QTemporaryDir other(QStringLiteral("/dev/shm/wholefile-XXXXXX"));
        if (!onAnotherFileSystem(dir, other))
            continue;
        const QString target = other.filePath(QStringLiteral("Схема.mnm"));
        const QString link = dir.filePath(QStringLiteral("Схема.mnm"));
        const QString backup = dir.filePath(QStringLiteral("Схема.~mn"));
        ASSERT_TRUE(writeFileWhole(target, "first"));
        ASSERT_TRUE(writeFileWhole(backup, "older"));
        ASSERT_TRUE(QFile::link(target, link));
        {
            DeviceFailure failing(c.call, 1, DeviceFailure::Fail, c.error);
            EXPECT_EQ(keepBackupCopy(link, backup, &why), TBackupOutcome::NotMade);
        }
        EXPECT_EQ(why, deviceErrorText(c.error));
        EXPECT_EQ(readAll(backup), QByteArray("older"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 3);
    }
}

TEST(WholeFile, AnErrorOfTheDeviceIsNamedAndNotCountedAsACutFile)
{
    // A terminal whose other end has gone answers every write with EIO.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ::close(master);
    QFile f;
    ASSERT_TRUE(f.open(slave, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    f.write(QByteArray(100, 'x'));
    EXPECT_FALSE(allOnDisk(f, 100));
    EXPECT_EQ(writeFailureText(f, 100), deviceErrorText(EIO));
    EXPECT_EQ(deviceErrorText(EIO),
              QStringLiteral("Ошибка устройства: %1.").arg(QString::fromLocal8Bit(std::strerror(EIO))));
}

TEST(WholeFile, ACopiedBackupIsReadableByNoMoreThanItsSource)
{
    QTemporaryDir dir;
    QTemporaryDir other(QStringLiteral("/dev/shm/wholefile-XXXXXX"));
    if (!onAnotherFileSystem(dir, other))
        GTEST_SKIP() << "no second file system here";
    const mode_t umaskWas = ::umask(022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0604), mode_t(0664)}) {
        SCOPED_TRACE(mode);
        const QString target = other.filePath(QStringLiteral("Схема.mnm"));
        const QString link = dir.filePath(QStringLiteral("Схема.mnm"));
        const QString backup = dir.filePath(QStringLiteral("Схема.~mn"));
        QFile::remove(link);
        QFile::remove(backup);
        ASSERT_TRUE(writeFileWhole(target, "first"));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        ASSERT_TRUE(QFile::link(target, link));
        EXPECT_EQ(keepBackupCopy(link, backup), TBackupOutcome::Kept);
        EXPECT_EQ(readAll(backup), QByteArray("first"));
        EXPECT_EQ(modeOf(backup), mode);
    }
    ::umask(umaskWas);
}

TEST(WholeFile, AFileSetAsideLeavesItsNameUntilPutBackOrDropped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shared")));
    const QString target = dir.filePath(QStringLiteral("shared/Схема.tpg"));
    const QString link = dir.filePath(QStringLiteral("Схема.tpg"));
    ASSERT_TRUE(writeFileWhole(target, "block"));
    ASSERT_TRUE(QFile::link(QStringLiteral("shared/Схема.tpg"), link));
    {
        TFileAside aside(link);
        EXPECT_TRUE(aside.Ok());
        EXPECT_FALSE(QFileInfo(link).isFile()) << "nobody finds it under its name";
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "a link stays";
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("shared"))).entryList(QDir::Files).size(), 1);
    } // neither put back nor dropped: it comes back
    EXPECT_EQ(readAll(link), QByteArray("block"));
    {
        TFileAside aside(link);
        // A save file writes through the link again.
        ASSERT_TRUE(writeFileWhole(link, "new block"));
        aside.Drop();
    }
    EXPECT_EQ(readAll(target), QByteArray("new block"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("shared"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Схема.tpg")});
    {
        TFileAside none(dir.filePath(QStringLiteral("none.tpg")));
        EXPECT_TRUE(none.Ok());
        EXPECT_TRUE(none.PutBack());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.tpg"))));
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
            // The toolkit's commit ignores a failed sync and close.
            if (!body.contains(QLatin1String("syncToDevice(")))
                found << QStringLiteral("%1:%2: a save file committed without syncToDevice")
                             .arg(name)
                             .arg(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
