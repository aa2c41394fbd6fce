// The program's own temporary files: a clean-up removes only those whose
// maker holds them no more, never a user's file of a like name.

#include "platform/core/OwnTempFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

QString leftBy(const QDir &dir, const QString &file, qint64 pid, const char *hex = "0badf00d")
{
    return dir.filePath(QStringLiteral(".%1.~mnemoedit.%2.%3").arg(file).arg(pid).arg(QLatin1String(hex)));
}

} // namespace

TEST(OwnTempFile, ANameIsHiddenAndMarkedBesideItsFile)
{
    QTemporaryDir dir;
    const QString name = ownTempName(dir.filePath(QStringLiteral("SCH.tpg")));
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral(".SCH.tpg.~mnemoedit.%1.").arg(::getpid())));
    EXPECT_NE(name, ownTempName(dir.filePath(QStringLiteral("SCH.tpg"))));
}

TEST(OwnTempFile, TheCleanUpTakesOnlyWhatNoMakerHolds)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString file = d.filePath(QStringLiteral("SCH.tpg"));
    const long long gone = testsupport::endedProcessId();

    const QString abandoned = leftBy(d, QStringLiteral("SCH.tpg"), gone);
    const QString ownUnheld = leftBy(d, QStringLiteral("SCH.tpg"), ::getpid(), "00c0ffee");
    for (const QString &p : {abandoned, ownUnheld})
        touch(p);

    // Names a user may give, and the program's own names of other files.
    const QStringList stay{d.filePath(QStringLiteral("SCH.tpg.20241231")),
                           d.filePath(QStringLiteral("SCH.tpg.1a2b3c4d")),
                           d.filePath(QStringLiteral(".SCH.tpg.~mnemoedit.x.1a2b3c4d")),
                           d.filePath(QStringLiteral(".SCH.tpg.~mnemoedit.%1.1a2b3c4d.bak").arg(gone)),
                           leftBy(d, QStringLiteral("OTHER.tpg"), gone),
                           leftBy(d, QStringLiteral("SCH.tp"), gone)};
    for (const QString &p : stay)
        touch(p);

    // Held: by this process, by a live process, and by a lock another maker
    // (a process on another machine, say) keeps on a name with an ended id.
    TOwnTempHold created;
    ASSERT_TRUE(created.Create(file));
    const QString live = leftBy(d, QStringLiteral("SCH.tpg"), ::getppid());
    touch(live);
    const QString locked = leftBy(d, QStringLiteral("SCH.tpg"), gone, "feedf00d");
    touch(locked);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
        ::flock(fd, LOCK_SH);
        char c = 1;
        (void)!::write(fds[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    const QString renamedIn = leftBy(d, QStringLiteral("SCH.tpg"), ::getpid(), "abcdef01");
    touch(file);
    TOwnTempHold aside;
    aside.Hold(renamedIn, file);
    ASSERT_EQ(::rename(QFile::encodeName(file).constData(), QFile::encodeName(renamedIn).constData()), 0);

    removeOwnLeftovers(file);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    EXPECT_FALSE(QFile::exists(abandoned));
    EXPECT_FALSE(QFile::exists(ownUnheld));
    for (const QString &p : stay)
        EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
    for (const QString &p : {created.Name(), live, locked, renamedIn})
        EXPECT_TRUE(QFile::exists(p)) << p.toStdString();

    // Once let go, what is left is the clean-up's.
    aside.Release();
    created.Release();
    removeOwnLeftovers(file);
    EXPECT_FALSE(QFile::exists(renamedIn));
    EXPECT_FALSE(QFile::exists(locked));
    EXPECT_TRUE(QFile::exists(live));
}
