// Whole-file writes: a disk that takes part of a file says why in Russian,
// a backup never leaves the file's name without a file, a symbolic link stays
// a link, and no writer of the program puts a file on disk another way.

#include "platform/core/FileAside.h"
#include "platform/core/IniFile.h"
#include "platform/vcl/Streaming.h"
#include "support/DeviceFailure.h"
#include "support/FolderCalls.h"
#include "support/OwnTempFiles.h"
#include "support/ReadFailure.h"
#include "support/ShareFolder.h"
#include "support/SourceCode.h"
#include "support/StatFailure.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
            TOwnSaveFile f(dir.filePath(QStringLiteral("other.mnm")));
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
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Схема.mnm")});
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

namespace
{

// Every name in Folder, hidden ones and links included.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// On a share a writer's temporaries have names, and a kill leaves them
// there: each carries the program's mark, so the next save in that folder
// takes what the stopped one left, and nothing a user or another machine
// named, nor what a live process of this machine holds.
TEST(WholeFile, WhatAWriterKilledOnAShareLeftGoesWithTheNextSaveInItsFolder)
{
    using testsupport::DeviceFailure;
    using testsupport::ownLeftoverName;
    const struct {
        const char *when;
        int sync; // the kill comes at this sync
        bool sameFile;
    } cases[] = {
        {"the new file is written, then the next save of that file", 1, true},
        {"the new file is written, then a save of another file", 1, false},
        {"the backup is copied, then the next save of that file", 2, true},
        {"the backup is copied, then a save of another file", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QString file = d.filePath(QStringLiteral("SCH.mnm"));
        const QString backup = d.filePath(QStringLiteral("SCH.~mn"));
        const QString other = d.filePath(QStringLiteral("Map.mmn"));
        ASSERT_TRUE(writeFileWhole(file, "old"));
        const long long gone = testsupport::endedProcessId();
        const QString machine = QStringLiteral("0123456789ab");
        const QStringList stay{d.filePath(QStringLiteral("SCH.mnm.a1B2c3")), // names the toolkit once gave
                               d.filePath(QStringLiteral("SCH.~mn.0badf00d")),
                               ownLeftoverName(file, gone, "0badf00d", machine),
                               ownLeftoverName(backup, gone, "0badf00d", machine),
                               ownLeftoverName(file, ::getppid())}; // a live process of this machine
        for (const QString &name : stay)
            ASSERT_TRUE(writeFileWhole(name, "kept"));
        const QStringList before = namesIn(d.path());

        testsupport::ShareFolder share;
        EXPECT_EXIT(
            {
                DeviceFailure stop(DeviceFailure::Sync, c.sync, DeviceFailure::Stop);
                writeFileWhole(file, "new", nullptr,
                               [&] { return keepBackupCopy(file, backup) == TBackupOutcome::Kept; });
            },
            ::testing::ExitedWithCode(0), "");
        ASSERT_GT(namesIn(d.path()).size(), before.size()) << "the kill left its temporaries";

        const QString next = c.sameFile ? file : other;
        ASSERT_TRUE(writeFileWhole(next, "next"));
        QStringList expected = before;
        if (!expected.contains(QFileInfo(next).fileName()))
            expected << QFileInfo(next).fileName();
        expected.sort();
        QStringList now = namesIn(d.path());
        now.sort();
        EXPECT_EQ(now.join(u' ').toStdString(), expected.join(u' ').toStdString());
        for (const QString &name : stay)
            EXPECT_EQ(readAll(name), QByteArray("kept")) << name.toStdString();
        EXPECT_EQ(readAll(file), QByteArray(c.sameFile ? "next" : "old"));
    }
}

// A file is written under a temporary name of the program's own beside it
// (a link's target), and the new content keeps the mode of the old file, or
// gets the mode any new file gets.
TEST(WholeFile, TheNewContentWaitsUnderTheProgramsOwnNameAndKeepsTheFilesMode)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("shared")));
    const QString target = d.filePath(QStringLiteral("shared/Layers.ini"));
    const QString link = d.filePath(QStringLiteral("Layers.ini"));
    ASSERT_TRUE(writeFileWhole(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QRegularExpression own(QStringLiteral("^\\.Layers\\.ini\\.~mnemoedit\\.%1\\.%2\\.[0-9a-f]{8}$")
                                     .arg(ownMachineMark())
                                     .arg(::getpid()));
    for (const bool share : {false, true}) {
        SCOPED_TRACE(share ? "on a share" : "on a local disk");
        std::optional<testsupport::ShareFolder> onShare;
        if (share)
            onShare.emplace();
        QStringList waiting, beside;
        ASSERT_TRUE(writeFileWhole(link, "new", nullptr, [&] {
            waiting = namesIn(d.filePath(QStringLiteral("shared")));
            beside = namesIn(d.path());
            return true;
        }));
        ASSERT_EQ(waiting.size(), 2) << waiting.join(u' ').toStdString();
        waiting.removeOne(QStringLiteral("Layers.ini"));
        EXPECT_TRUE(own.match(waiting.value(0)).hasMatch()) << waiting.value(0).toStdString();
        EXPECT_EQ(beside, (QStringList{QStringLiteral("Layers.ini"), QStringLiteral("shared")}));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(readAll(target), QByteArray("new"));
        EXPECT_EQ(modeOf(target), mode_t(0640));
        EXPECT_EQ(namesIn(d.filePath(QStringLiteral("shared"))), QStringList{QStringLiteral("Layers.ini")});
    }
    const mode_t umaskWas = ::umask(027);
    const QString made = d.filePath(QStringLiteral("Temp.tmp"));
    EXPECT_TRUE(writeFileWhole(made, "new"));
    ::umask(umaskWas);
    EXPECT_EQ(modeOf(made), mode_t(0640));
}

// A folder where a file is expected is named as one, by the reader and the
// writer, and stays as it is.
// Someone else who may write in a shared folder puts a link to another file
// in place of a writer's fresh temporary before a byte is written: the bytes
// go nowhere but to the file the writer made, and no rename puts the link
// in the file's place.
TEST(WholeFile, ALinkPutInPlaceOfATemporaryLeadsNoWriteToItsTarget)
{
    const struct {
        const char *writer;
        std::function<void(const QString &file)> write;
    } writers[] = {
        {"a whole file",
         [](const QString &file) {
             QString why;
             EXPECT_FALSE(writeFileWhole(file, "new", &why));
             EXPECT_FALSE(why.isEmpty());
         }},
        {"a temporary of its own, written and read back",
         [](const QString &file) {
             TOwnTempHold made;
             ASSERT_TRUE(made.Create(file));
             QFile f;
             ASSERT_TRUE(made.Open(f, QIODevice::ReadWrite));
             ASSERT_EQ(f.write("new"), 3);
             ASSERT_TRUE(f.seek(0));
             EXPECT_EQ(f.readAll(), QByteArray("new"));
             f.close();
             EXPECT_TRUE(made.Remove());
         }},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.writer);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QString file = d.filePath(QStringLiteral("Map.mmn"));
        const QString victim = d.filePath(QStringLiteral("private"));
        ASSERT_TRUE(writeFileWhole(file, "old"));
        ASSERT_TRUE(writeFileWhole(victim, "not the program's"));
        {
            testsupport::TempSwap swap(victim);
            w.write(file);
            ASSERT_TRUE(testsupport::TempSwap::Swapped());
        }
        EXPECT_EQ(readAll(victim), QByteArray("not the program's"));
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_EQ(readAll(file), QByteArray("old"));
        EXPECT_EQ(namesIn(d.path()), (QStringList{QStringLiteral("Map.mmn"), QStringLiteral("private")}));
    }
}

namespace
{

// While not empty, a hard link of the program's own temporaries is replaced
// as soon as it is made by a symbolic link to this file, as someone who may
// write in the folder could replace it.
QByteArray hardLinkSwapVictim;

} // namespace

extern "C" int linkat(int fromDir, const char *from, int toDir, const char *to, int flags) noexcept
{
    const int made = int(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
    if (made == 0 && !hardLinkSwapVictim.isEmpty() && testsupport::ownTemporary(to) &&
        ::unlinkat(toDir, to, 0) == 0)
        (void)!::symlinkat(hardLinkSwapVictim.constData(), toDir, to);
    return made;
}

// The same for a backup's temporary, a hard link or, where the folder takes
// none, a copy: a link put in its place never becomes the backup.
TEST(WholeFile, ALinkPutInPlaceOfABackupsTemporaryNeverBecomesTheBackup)
{
    for (const bool share : {true, false}) {
        SCOPED_TRACE(share ? "a copy, where the folder takes no hard link" : "a hard link");
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QString file = d.filePath(QStringLiteral("SCH.mnm"));
        const QString backup = d.filePath(QStringLiteral("SCH.~mn"));
        const QString victim = d.filePath(QStringLiteral("private"));
        ASSERT_TRUE(writeFileWhole(file, "current"));
        ASSERT_TRUE(writeFileWhole(backup, "older"));
        ASSERT_TRUE(writeFileWhole(victim, "not the program's"));
        std::optional<testsupport::ShareFolder> onShare;
        if (share)
            onShare.emplace();
        {
            std::optional<testsupport::TempSwap> swap;
            if (share)
                swap.emplace(victim);
            else
                hardLinkSwapVictim = QFile::encodeName(victim);
            QString why;
            EXPECT_EQ(keepBackupCopy(file, backup, &why), TBackupOutcome::NotMade);
            hardLinkSwapVictim.clear();
            EXPECT_TRUE(why.contains(QStringLiteral("заменён другим файлом или ссылкой")))
                << why.toStdString();
            if (share) {
                EXPECT_TRUE(testsupport::TempSwap::Swapped());
            }
        }
        EXPECT_FALSE(QFileInfo(backup).isSymLink());
        EXPECT_EQ(readAll(backup), QByteArray("older"));
        EXPECT_EQ(readAll(victim), QByteArray("not the program's"));
        EXPECT_EQ(namesIn(d.path()), (QStringList{QStringLiteral("private"), QStringLiteral("SCH.mnm"),
                                                  QStringLiteral("SCH.~mn")}));
        // Left alone, it is kept.
        EXPECT_EQ(keepBackupCopy(file, backup), TBackupOutcome::Kept);
        EXPECT_EQ(readAll(backup), QByteArray("current"));
    }
}

// A look by name that fails (a share, a stale handle) changes nothing of a
// save: the file keeps its mode, and one the user may not write stays
// refused. Root may write any file: as root the save is made as another user.
TEST(WholeFile, AFileThatCannotBeLookedAtKeepsItsModeAndItsRefusal)
{
    const struct {
        const char *what;
        mode_t mode;
        int error;
        bool written;
    } cases[] = {
        {"a file only its owner reads", 0600, EIO, true},
        {"a file its group reads, behind a stale handle", 0640, ESTALE, true},
        {"a file the user may not write", 0444, EIO, false},
    };
    const mode_t umaskWas = ::umask(022);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Layers.ini"));
        ASSERT_TRUE(writeFileWhole(file, "old"));
        const QByteArray folderName = QFile::encodeName(dir.path()), name = QFile::encodeName(file);
        constexpr uid_t other = 65534;
        const bool root = ::geteuid() == 0;
        ASSERT_EQ(::chmod(folderName.constData(), 0777), 0);
        ASSERT_TRUE(!root || ::chown(name.constData(), other, other) == 0);
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        const auto save = [&]() -> std::string {
            if (root && (::setgid(other) != 0 || ::setuid(other) != 0))
                return "not made another user";
            QString why;
            bool written = false;
            {
                testsupport::StatFailure look(file, c.error);
                written = writeFileWhole(file, "new", &why);
            }
            if (written != c.written)
                return (written ? "written" : "refused: ") + why.toStdString();
            if (!written && why != systemErrorText(EACCES))
                return "refused for another reason: " + why.toStdString();
            if (readAll(file) != (written ? QByteArray("new") : QByteArray("old")))
                return "other bytes";
            if (modeOf(file) != c.mode)
                return "mode " + QString::number(modeOf(file), 8).toStdString();
            return {};
        };
        EXPECT_EXIT(
            {
                const std::string failed = save() + "\n";
                (void)!::write(STDERR_FILENO, failed.data(), failed.size());
                ::_exit(failed.size() == 1 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    ::umask(umaskWas);
}

// A folder on a share with thousands of files costs a save each time it is
// listed: a save lists it once however many files it writes there, and
// every save still takes what stopped writers left.
TEST(WholeFile, ASaveListsItsFolderOnceAndTakesWhatStoppedWritersLeft)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString file = d.filePath(QStringLiteral("SCH.mnm"));
    ASSERT_TRUE(writeFileWhole(file, "old"));
    const QString left = testsupport::ownLeftoverName(file, testsupport::endedProcessId());
    testsupport::FolderListings listings(d.path());
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        {
            QFile planted(left); // as a stopped writer left it: no save makes it
            ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        }
        {
            // The scheme, its backup, the catalogue and the topology's leftovers.
            TOwnSaveFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write("new"), 3);
            removeOwnLeftovers(file);
            ASSERT_EQ(keepBackupCopy(file, d.filePath(QStringLiteral("SCH.~mn"))), TBackupOutcome::Kept);
            ASSERT_TRUE(writeFileWhole(d.filePath(QStringLiteral("Map.mmn")), "catalogue"));
            TFileAside::RemoveLeftBehind(d.filePath(QStringLiteral("SCH.tpg")));
            ASSERT_TRUE(syncToDevice(f));
            ASSERT_TRUE(f.commit());
        }
        EXPECT_EQ(listings.Count(), save);
        EXPECT_FALSE(QFileInfo::exists(left));
    }
    // A set-aside that could not go back leaves its name inside a save: a
    // save made meanwhile (a failed save's box runs the event loop) takes it.
    const QString topology = d.filePath(QStringLiteral("SCH.tpg"));
    ASSERT_TRUE(writeFileWhole(topology, "old block"));
    const auto setAside = [&d] {
        return namesIn(d.path()).filter(QRegularExpression(QStringLiteral("^\\.SCH\\.tpg\\.~mnemoedit\\.")));
    };
    TOwnSaveFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    {
        TFileAside aside(topology);
        ASSERT_TRUE(aside.Ok());
        testsupport::DeviceFailure stuck(testsupport::DeviceFailure::Rename);
        ASSERT_FALSE(aside.PutBack());
    }
    ASSERT_EQ(setAside().size(), 1);
    ASSERT_TRUE(writeFileWhole(d.filePath(QStringLiteral("Map.mmn")), "catalogue"));
    EXPECT_EQ(setAside().join(u' ').toStdString(), "");
}

TEST(WholeFile, AFolderWhereAFileIsExpectedIsCalledAFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Map.mmn"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    const QString aFolder = QStringLiteral("это папка, а не файл");
    QString why;
    EXPECT_FALSE(writeFileWhole(folder, "new", &why)) << "never read";
    EXPECT_EQ(why.toStdString(), aFolder.toStdString());
    QByteArray bytes = "old";
    EXPECT_EQ(readFileWhole(folder, bytes, &why), TReadOutcome::Unreadable);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(why.toStdString(), aFolder.toStdString());
    EXPECT_FALSE(writeFileWhole(folder, "new", &why)) << "read and found a folder";
    EXPECT_TRUE(why.contains(QStringLiteral("(") + aFolder + QStringLiteral(")"))) << why.toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inner")).isDir());
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("Map.mmn")});
}

// A pipe or a device has no whole content: reading it is a failed read, and
// the writer never puts a file in its place.
TEST(WholeFile, APipeOrADeviceIsUnreadableAndAPipeIsNotReplaced)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("Map.mmn"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &file : {fifo, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(file.toStdString());
        QByteArray bytes = "old";
        QString why;
        EXPECT_EQ(readFileWhole(file, bytes, &why), TReadOutcome::Unreadable);
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_TRUE(why.contains(QStringLiteral("не обычный файл"))) << why.toStdString();
    }
    QString why;
    EXPECT_FALSE(writeFileWhole(fifo, "new", &why));
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(fifo))) << why.toStdString();
    struct stat st {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A holder of a failed read writes nothing until it has itself read the file
// whole, whoever read it whole in between; then it writes what it laid over
// the fresh content. A file gone since may be made anew.
TEST(WholeFile, AHolderOfAFailedReadWritesOnlyAfterReadingTheFileWholeItself)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Layers.ini"));
    ASSERT_TRUE(writeFileWhole(file, "old"));
    TFileHold hold;
    QByteArray bytes;
    QString why;
    {
        testsupport::ReadFailure failing(file, testsupport::ReadFailure::Open);
        EXPECT_EQ(hold.Read(file, bytes, &why), TReadOutcome::Unreadable);
    }
    EXPECT_TRUE(hold.Failed());
    const TFileHold copy = hold; // a window taking another's list
    QByteArray other;
    ASSERT_EQ(readFileWhole(file, other), TReadOutcome::Read) << "another object reads it whole";
    EXPECT_FALSE(hold.Write(file, "mine", &why));
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(file))) << why.toStdString();
    EXPECT_TRUE(why.contains(systemErrorText(EIO))) << why.toStdString();
    EXPECT_EQ(readAll(file), QByteArray("old"));

    QByteArray fresh;
    ASSERT_TRUE(hold.Reread(file, fresh));
    EXPECT_EQ(fresh, QByteArray("old"));
    EXPECT_FALSE(hold.Reread(file, fresh)) << "read whole: nothing to lay over";
    EXPECT_TRUE(hold.Write(file, fresh + "+mine"));
    EXPECT_EQ(readAll(file), QByteArray("old+mine"));

    TFileHold held = copy;
    EXPECT_FALSE(held.Write(file, "copy")) << "the copy holds the failed read too";
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(held.Write(file, "new")) << "nothing of a file gone is lost";
    EXPECT_EQ(readAll(file), QByteArray("new"));
    EXPECT_TRUE(held.Write(file, "newer")) << "what it holds is the file now";
    EXPECT_EQ(readAll(file), QByteArray("newer"));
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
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
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Map.mmn")});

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
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 3);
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
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("shared"))).entryList(QDir::Files | QDir::Hidden).size(),
                  1);
    } // neither put back nor dropped: it comes back
    EXPECT_EQ(readAll(link), QByteArray("block"));
    {
        TFileAside aside(link);
        // A save file writes through the link again.
        ASSERT_TRUE(writeFileWhole(link, "new block"));
        aside.Drop();
    }
    EXPECT_EQ(readAll(target), QByteArray("new block"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("shared"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Схема.tpg")});
    {
        TFileAside none(dir.filePath(QStringLiteral("none.tpg")));
        EXPECT_TRUE(none.Ok());
        EXPECT_TRUE(none.PutBack());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.tpg"))));
}

// The bare ways to put a file on disk, which leave it cut on a full disk or
// without a file under its name for a moment.
namespace
{

using testsupport::codeOf;
using testsupport::programSources;
using testsupport::routineAround;

const char *const CopyWrite = "a copy whose end is not checked on disk";
const char *const PictureSave = "a picture saved straight into its file";
const char *const Rename = "a renamed file";
const char *const RemoveThenRename = "a file removed before another takes its name";
const char *const OpenForWriting = "a file opened for writing in place";
const char *const CFileWrite = "a C file opened for writing";
const char *const DescriptorOpen = "a descriptor opened for writing";
const char *const DescriptorWrite = "bytes written to a descriptor";
const char *const CppFileStream = "a C++ file stream";
const char *const TemporaryFile = "a temporary file written in place";
const char *const ToolkitWriter = "a writer of the toolkit given a file name";
const char *const PrintToFile = "a print engine writing a file by its name";
const char *const ZipOnDisk = "a zip package written straight into its file";
const char *const SaveFileInPlace = "a save file that writes in place when it cannot rename";
const char *const UncheckedCommit = "a save file committed without allOnDisk";
const char *const UnsyncedCommit = "a save file committed without syncToDevice";
const char *const UnmarkedSaveFile =
    "a save file of the toolkit, whose temporary name carries no mark of the program's";

// The text between the parenthesis at Open and the one that closes it.
QString argumentsAt(const QString &code, qsizetype open)
{
    int depth = 0;
    for (qsizetype k = open; k < code.size(); ++k) {
        if (code[k] == QLatin1Char('('))
            ++depth;
        else if (code[k] == QLatin1Char(')') && --depth == 0)
            return code.mid(open + 1, k - open - 1);
    }
    return code.mid(open + 1);
}

// Whether Name is declared in Scope as one of Types ("A|B"): an object, a
// pointer or reference, a smart pointer, or made by new or make_unique.
bool declaredAs(const QString &scope, const QString &name, const QString &types)
{
    const QRegularExpression declaration(
        QStringLiteral(
            R"(\b(?:%1)\s*>?\s*[*&]?\s*%2\b|\b%2\s*=\s*(?:std::make_(?:unique|shared)\s*<\s*|new\s+)(?:%1)\b)")
            .arg(types, QRegularExpression::escape(name)));
    return declaration.match(scope).hasMatch();
}

enum class TDevice { File, Memory, SaveFile, ZipPart };

// What the device Name opened at Pos is: the routine's own declaration
// first, then the unit's and its header's.
TDevice deviceAt(const QString &code, const QString &declarations, qsizetype pos, const QString &name)
{
    const auto [begin, end] = routineAround(code, pos);
    const QString routine = code.mid(begin, pos - begin);
    const struct {
        const char *types;
        TDevice kind;
    } kinds[] = {{"QBuffer", TDevice::Memory},
                 {"QSaveFile|TOwnSaveFile", TDevice::SaveFile},
                 {"QuaZipFile", TDevice::ZipPart},
                 {"QFile|QFileDevice|QTemporaryFile", TDevice::File}};
    for (const QString *scope : {&routine, &declarations})
        for (const auto &kind : kinds)
            if (declaredAs(*scope, name, QString::fromLatin1(kind.types)))
                return kind.kind;
    return TDevice::File;
}

// Whether the device Name, opened at Pos for reading and writing, is only
// looked at afterwards in its routine (its time set, its size read).
bool onlyLookedAt(const QString &code, qsizetype pos, const QString &name)
{
    const qsizetype end = routineAround(code, pos).second;
    static const QRegularExpression look(QStringLiteral(
        R"(\s*(?:\.|->)\s*(?:open|close|setFileTime|fileTime|size|fileName|error|errorString|isOpen|exists|)"
        R"(permissions|read|readAll|readLine|peek|seek|pos|atEnd|handle)\b)"));
    const QRegularExpression use(QStringLiteral(R"(\b%1\b)").arg(QRegularExpression::escape(name)));
    for (auto m = use.globalMatch(code, pos); m.hasNext();) {
        const auto hit = m.next();
        if (hit.capturedStart() >= end)
            break;
        if (!look.match(code, hit.capturedEnd(), QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption)
                 .hasMatch())
            return false;
    }
    return true;
}

// Whether the unit has a name "write" of its own (a parameter, a variable,
// a routine), so that a bare call of it is no descriptor's write.
bool ownWrite(const QString &code)
{
    static const QRegularExpression own(
        QStringLiteral(R"(\b([A-Za-z_][\w:<>]*)\s+[*&]?(?:write|pwrite|writev)\s*[,)=;({])"));
    static const QStringList keywords{QStringLiteral("return"),    QStringLiteral("else"),
                                      QStringLiteral("co_return"), QStringLiteral("throw"),
                                      QStringLiteral("case"),      QStringLiteral("do")};
    for (auto m = own.globalMatch(code); m.hasNext();)
        if (!keywords.contains(m.next().captured(1)))
            return true;
    return false;
}

struct TBareWrite {
    int Line;
    QString What;
};

// Every place where a unit puts a file on disk another way than through the
// whole-file routines. Header is the text of a .cpp unit's header, whose
// members the unit's routines use.
std::vector<TBareWrite> bareWrites(const QString &text, const QString &header = {})
{
    const QString code = codeOf(text), literal = codeOf(text, true);
    const QString declarations = code + QLatin1Char('\n') + codeOf(header);
    std::vector<TBareWrite> found;
    const auto add = [&](qsizetype pos, const char *what) {
        found.push_back({int(code.left(pos).count(QLatin1Char('\n'))) + 1, QString::fromUtf8(what)});
    };
    const auto each = [&](const char *pattern,
                          const std::function<void(const QRegularExpressionMatch &)> &take) {
        for (auto m = QRegularExpression(QString::fromUtf8(pattern)).globalMatch(code); m.hasNext();)
            take(m.next());
    };
    const auto always = [&](const char *what) {
        return [&, what](const QRegularExpressionMatch &hit) { add(hit.capturedStart(), what); };
    };

    each(R"(QFile::copy\s*\(|std::filesystem::copy(?:_file)?\s*\()", always(CopyWrite));
    each(R"((?:\.|->)save\(\s*[A-Za-z_"])", always(PictureSave));
    each(R"((?:std::|std::filesystem::|[^\w]::|QFile::|\.|->)rename\s*\()", always(Rename));
    each(R"(QFile::remove\([^;]*;\s*\n[^\n]*rename)", always(RemoveThenRename));
    each(R"(\b(\w+)\s*(?:\.|->)\s*open\s*\()", [&](const QRegularExpressionMatch &hit) {
        const QString flags = argumentsAt(code, hit.capturedEnd() - 1);
        static const QRegularExpression cuts(QStringLiteral(R"(\b(?:WriteOnly|Append|Truncate)\b)"));
        static const QRegularExpression both(QStringLiteral(R"(\bReadWrite\b)"));
        const bool writes =
            cuts.match(flags).hasMatch() ||
            (both.match(flags).hasMatch() && !onlyLookedAt(code, hit.capturedStart(), hit.captured(1)));
        // A save file is looked at where it is committed; a part of a zip
        // goes where its zip goes.
        if (writes && deviceAt(code, declarations, hit.capturedStart(), hit.captured(1)) == TDevice::File)
            add(hit.capturedStart(), OpenForWriting);
    });
    each(R"(\b(?:std::)?(?:fopen|fopen64|fdopen|freopen)\s*\()", [&](const QRegularExpressionMatch &hit) {
        static const QRegularExpression mode(QStringLiteral(R"re("([^"]*)"\s*$)re"));
        const QString args = argumentsAt(literal, hit.capturedEnd() - 1);
        const auto m = mode.match(args);
        if (!m.hasMatch() || m.captured(1).contains(QRegularExpression(QStringLiteral("[wa+]"))))
            add(hit.capturedStart(), CFileWrite);
    });
    each(R"((?<![\w.>])(?:::)?(?:open|open64|openat)\s*\()", [&](const QRegularExpressionMatch &hit) {
        static const QRegularExpression flags(QStringLiteral(R"(\bO_(?:WRONLY|RDWR|CREAT|TRUNC|APPEND)\b)"));
        if (flags.match(argumentsAt(code, hit.capturedEnd() - 1)).hasMatch())
            add(hit.capturedStart(), DescriptorOpen);
    });
    each(R"(\bcreat\s*\()", always(DescriptorOpen));
    each(R"(\b(?:write|pwrite|writev|pwritev)\s*\()", [&](const QRegularExpressionMatch &hit) {
        qsizetype k = hit.capturedStart();
        while (k > 0 && code[k - 1].isSpace())
            --k;
        const QStringView before = QStringView(code).left(k);
        if (before.endsWith(u'.') || before.endsWith(u"->"))
            return; // a member: a device's write is looked at where it is opened
        if (before.endsWith(u"::")) {
            const qsizetype q = k - 2;
            if (q > 0 && (code[q - 1].isLetterOrNumber() || code[q - 1] == QLatin1Char('_')))
                return; // a class's own write
        } else if (ownWrite(code)) {
            return;
        }
        add(hit.capturedStart(), DescriptorWrite);
    });
    each(R"(\b(?:std::)?(?:basic_)?w?o?fstream\b)", always(CppFileStream));
    each(
        R"(\bQTemporaryFile\s+\w+\s*[({;]|\bQTemporaryFile\s*[*&]\s*\w+\s*=|)"
        R"(make_(?:unique|shared)\s*<\s*QTemporaryFile\b|\bnew\s+QTemporaryFile\b|QTemporaryFile::createNativeFile)",
        always(TemporaryFile));
    each(R"(\b(?:QImageWriter|QPdfWriter|QTextDocumentWriter)\b(?:\s+\w+)?\s*[({]\s*[^&)}\s])",
         always(ToolkitWriter));
    each(R"(\bsetOutputFileName\s*\()", always(PrintToFile));
    each(R"(\b(\w+)\s*(?:\.|->)\s*open\s*\(\s*QuaZip::md(?:Create|Append|Add)\b)",
         [&](const QRegularExpressionMatch &hit) {
             const QRegularExpression onDevice(QStringLiteral(R"(\bQuaZip\s+%1\s*[({]\s*&)")
                                                   .arg(QRegularExpression::escape(hit.captured(1))));
             if (!onDevice.match(declarations).hasMatch())
                 add(hit.capturedStart(), ZipOnDisk);
         });
    each(R"(\bsetDirectWriteFallback\s*\(\s*true\b)", always(SaveFileInPlace));

    // A save file committed without looking whether all its bytes are on
    // disk, or with the toolkit's commit alone, which ignores a failed sync
    // and close.
    QStringList saveFiles;
    for (const char *pattern :
         {R"(\b(?:QSaveFile|TOwnSaveFile)\s*>?\s*[*&]?\s*(\w+))",
          R"(\b(\w+)\s*=\s*(?:std::make_(?:unique|shared)\s*<\s*|new\s+)(?:QSaveFile|TOwnSaveFile)\b)"})
        for (auto m = QRegularExpression(QString::fromUtf8(pattern)).globalMatch(declarations); m.hasNext();)
            saveFiles << m.next().captured(1);
    each(R"((\w+)\s*(?:\.|->)\s*commit\(\))", [&](const QRegularExpressionMatch &hit) {
        if (!saveFiles.contains(hit.captured(1)))
            return;
        const qsizetype begin = routineAround(code, hit.capturedStart()).first;
        const QString body = code.mid(begin, hit.capturedStart() - begin);
        if (!body.contains(QLatin1String("allOnDisk(")) && !body.contains(QLatin1String("AllOnDisk(")))
            add(hit.capturedStart(), UncheckedCommit);
        if (!body.contains(QLatin1String("syncToDevice(")))
            add(hit.capturedStart(), UnsyncedCommit);
    });
    // A kill leaves the toolkit's temporary under a name no clean-up may take.
    each(R"(\bQSaveFile\b)", always(UnmarkedSaveFile));
    return found;
}

} // namespace

TEST(WholeFile, NoWriterOfTheProgramPutsAFileOnDiskAnotherWay)
{
    const QString root = testsupport::sourceRoot();
    // Each file named may write so, for the reason given.
    const struct {
        const char *file;
        const char *what;
        const char *why;
    } allowed[] = {
        {"src/platform/core/WholeFile.cpp", Rename, "the whole-file writer gives the new file its name"},
        {"src/platform/core/WholeFile.cpp", OpenForWriting,
         "a backup copy where no link can be made, synced and checked before it takes the backup's name"},
        {"src/platform/core/OwnTempFile.cpp", DescriptorOpen,
         "an empty temporary file of the program's own, made new and held by its maker"},
        {"src/platform/core/TurnLock.cpp", DescriptorOpen,
         "a writer's lock file, made by exclusive creation: its making is the turn"},
        {"src/platform/core/TurnLock.cpp", DescriptorWrite,
         "its maker, process and time, through the descriptor that made it"},
        {"src/platform/core/TurnLock.cpp", Rename,
         "a stopped writer's lock taken aside to be checked, or a live one put back"},
        {"src/foundation/db/TextLog.cpp", Rename, "the log keeps its older logs"},
        {"src/foundation/db/TextLog.cpp", RemoveThenRename,
         "the oldest log goes before the older takes its name"},
        {"src/foundation/db/TextLog.cpp", OpenForWriting, "a log grows by the lines appended to it"},
        {"src/output/Printers.cpp", TemporaryFile,
         "the spool the print engine writes; its bytes go to the chosen file through the whole-file writer"},
        {"src/output/Printers.cpp", PrintToFile, "the print engine writes the job's spool"},
        {"src/window/Editmnm_Local.cpp", OpenForWriting,
         "the binary form of a scheme in a temporary file of the program's own, converted from there into "
         "the text form of the save file"},
        {"src/telemetry/SoundPlay.cpp", TemporaryFile,
         "a sound for the media player, which plays only files"},
    };
    const QStringList files = programSources(root);
    for (const char *unit : {"src/platform/core/WholeFile.cpp", "app/main.cpp"})
        ASSERT_TRUE(files.contains(root + QLatin1Char('/') + QLatin1String(unit)))
            << unit << " in " << root.toStdString();

    QStringList found;
    for (const QString &path : files) {
        const QString file = QDir(root).relativeFilePath(path);
        const QString header =
            path.endsWith(QLatin1String(".cpp"))
                ? QString::fromUtf8(readAll(path.left(path.size() - 4) + QStringLiteral(".h")))
                : QString();
        for (const TBareWrite &hit : bareWrites(QString::fromUtf8(readAll(path)), header)) {
            const bool named = std::any_of(std::begin(allowed), std::end(allowed), [&](const auto &a) {
                return file == QLatin1String(a.file) && hit.What == QString::fromUtf8(a.what);
            });
            if (!named)
                found << QStringLiteral("%1:%2: %3").arg(file).arg(hit.Line).arg(hit.What);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The guard tells a writer from code that reads, looks or writes elsewhere
// than into a file.
TEST(WholeFile, TheWriterGuardTellsAFileWrittenInPlaceFromAFileReadOrLookedAt)
{
    const struct {
        const char *code;
        QStringList found;
    } cases[] = {
        {"QFile f(p);\nif (f.open(QIODevice::ReadOnly))\n    return f.readAll();", {}},
        {"if (QFile::exists(p))\n    QFile::remove(p);", {}},
        {"QFile f(p);\nif (f.open(QIODevice::WriteOnly))\n    f.write(b);", {OpenForWriting}},
        {"QFile f(p);\nf.open(QFile::Append | QFile::Text);", {OpenForWriting}},
        {"auto f = std::make_unique<QFile>(p);\nf->open(QIODevice::WriteOnly | QIODevice::Truncate);",
         {OpenForWriting}},
        {"QFile f(p);\nif (f.open(QIODevice::ReadWrite))\n    f.setFileTime(t, "
         "QFileDevice::FileModificationTime);",
         {}},
        {"QFile f(p);\nif (f.open(QIODevice::ReadWrite))\n    TSaveFileStream(f).WriteBytes(b);",
         {OpenForWriting}},
        {"QBuffer b(&bytes);\nb.open(QIODevice::WriteOnly);\nimage.save(&b, \"PNG\");", {}},
        {"image.save(p, \"BMP\");", {PictureSave}},
        {"FILE *f = std::fopen(\"/proc/self/status\", \"r\");", {}},
        {"FILE *f = fopen(p, \"wb\");", {CFileWrite}},
        {"FILE *f = fopen(p, mode);", {CFileWrite}},
        {"std::ofstream out(p);", {CppFileStream}},
        {"std::ifstream in(p);", {}},
        {"const int fd = ::open(p, O_WRONLY | O_CREAT, 0644);", {DescriptorOpen}},
        {"const int fd = ::open(p, O_RDONLY);", {}},
        {"::write(fd, b.data(), b.size());", {DescriptorWrite}},
        {"socket->write(b);\nFSocket.write(b);", {}},
        {"qint64 TStream::write(const char *b, qint64 n) { return QIODevice::write(b, n); }", {}},
        {"void f(const TWriter &write)\n{\n    write(content, name);\n}", {}},
        {"// fopen(p, \"w\") cut the file here\nconst QString s = \"std::ofstream // ::write(\";", {}},
        {"#include <fstream>\n#include <QTemporaryFile>", {}},
        {"QTemporaryFile t(p + \".XXXXXX\");", {TemporaryFile}},
        {"printer.setOutputFileName(p);", {PrintToFile}},
        {"QImageWriter w(p);", {ToolkitWriter}},
        {"QImageWriter w(&buffer, \"PNG\");", {}},
        {"QuaZip zip(p);\nzip.open(QuaZip::mdCreate);", {ZipOnDisk}},
        {"QuaZip zip(&buffer);\nzip.open(QuaZip::mdCreate);\nQuaZipFile "
         "z(&zip);\nz.open(QIODevice::WriteOnly, info);",
         {}},
        {"QSaveFile f(p);\nf.setDirectWriteFallback(true);", {SaveFileInPlace, UnmarkedSaveFile}},
        {"auto f = "
         "std::make_unique<QSaveFile>(p);\nf->open(QIODevice::WriteOnly);\nf->write(b);\nf->commit();",
         {UncheckedCommit, UnsyncedCommit, UnmarkedSaveFile}},
        {"QSaveFile *f = new QSaveFile(p);\nf->write(b);\nif (allOnDisk(*f, b.size()))\n    f->commit();",
         {UnsyncedCommit, UnmarkedSaveFile, UnmarkedSaveFile}},
        {"QSaveFile f(p);\nf.write(b);\nif (allOnDisk(f, b.size()) && syncToDevice(f))\n    f.commit();",
         {UnmarkedSaveFile}},
        {"auto f = "
         "std::make_unique<TOwnSaveFile>(p);\nf->open(QIODevice::WriteOnly);\nf->write(b);\nf->commit();",
         {UncheckedCommit, UnsyncedCommit}},
        {"TOwnSaveFile f(p);\nf.open(QIODevice::WriteOnly);\nf.write(b);\nif (allOnDisk(f, b.size()) && "
         "syncToDevice(f))\n    f.commit();",
         {}},
        {"QFile::copy(a, b);", {CopyWrite}},
        {"std::rename(a, b);\nQFile::rename(a, b);", {Rename, Rename}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        QStringList found;
        for (const TBareWrite &hit : bareWrites(QStringLiteral("void f()\n{\n") + QString::fromUtf8(c.code) +
                                                QStringLiteral("\n}\n")))
            found << hit.What;
        EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), c.found.join(QLatin1Char('\n')).toStdString());
    }
}
