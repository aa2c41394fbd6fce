// The turn of the writers of a shared file: the lock file beside it as other
// writers leave it (live, stopped, of another machine, cut short, not a
// file), and what a turn taken removes.

#include "platform/core/OwnTempFile.h"
#include "platform/core/TurnLock.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using testsupport::readBytes;
using testsupport::writeBytes;

// A lock file's text as a writer makes it.
QByteArray lockText(const QString &machine, qint64 pid)
{
    return QStringLiteral(
               "mnemoedit turn\nmachine %1\npid %2\ntime %3\nhost other-host\ntoken 0123456789abcdef\n")
        .arg(machine)
        .arg(pid)
        .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
        .toUtf8();
}

// Its time as a writer stopped ten minutes ago left it.
void makeOld(const QString &path)
{
    const timeval old[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), old), 0);
}

// A process of this machine that lives until the test lets it go.
struct TLiveProcess {
    pid_t pid = -1;
    int hold[2] = {-1, -1};
    TLiveProcess()
    {
        if (::pipe(hold) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(hold[1]);
            char c;
            (void)!::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(hold[0]);
    }
    ~TLiveProcess()
    {
        ::close(hold[1]);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
};

// The id of a process of this machine that has ended.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

struct TurnLockTest : ::testing::Test {
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("Map.mmn")); }
    QString lock() const { return dir.filePath(QStringLiteral(".Map.mmn.~mnemoedit.lock")); }
    // No waiting: whether a turn is had is decided at the first look.
    void SetUp() override { setTurnWaitForTests(0); }
    void TearDown() override { setTurnWaitForTests(-1); }
};

} // namespace

TEST_F(TurnLockTest, AStoppedWritersLockIsTakenOverAndALiveOnesIsNot)
{
    TLiveProcess live;
    ASSERT_GT(live.pid, 0);
    const QString here = ownMachineMark(), elsewhere = QStringLiteral("0123456789ab");
    const QString outside = dir.filePath(QStringLiteral("outside"));
    const struct {
        const char *what;
        std::function<void(const QString &)> plant;
        bool taken;
    } cases[] = {
        {"this machine's, its process ended",
         [&](const QString &p) { writeBytes(p, lockText(here, endedProcess())); }, true},
        {"this process's, a turn it holds no more",
         [&](const QString &p) { writeBytes(p, lockText(here, ::getpid())); }, true},
        {"this machine's, its process alive",
         [&](const QString &p) { writeBytes(p, lockText(here, live.pid)); }, false},
        {"this machine's, alive but older than any write (its id taken again)",
         [&](const QString &p) {
             writeBytes(p, lockText(here, live.pid));
             makeOld(p);
         },
         true},
        {"another machine's", [&](const QString &p) { writeBytes(p, lockText(elsewhere, 1)); }, false},
        {"another machine's, older than any write",
         [&](const QString &p) {
             writeBytes(p, lockText(elsewhere, 1));
             makeOld(p);
         },
         true},
        {"empty: its maker stopped before it wrote, or is writing now",
         [&](const QString &p) { writeBytes(p, {}); }, false},
        {"empty and older than any write",
         [&](const QString &p) {
             writeBytes(p, {});
             makeOld(p);
         },
         true},
        {"cut short", [&](const QString &p) { writeBytes(p, lockText(here, endedProcess()).left(30)); },
         false},
        {"a link to a file elsewhere, however old",
         [&](const QString &p) {
             writeBytes(outside, "keep");
             ASSERT_TRUE(QFile::link(outside, p));
             makeOld(p);
         },
         false},
        {"a folder", [&](const QString &p) { ASSERT_TRUE(QDir().mkdir(p)); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.plant(lock());
        const QFileInfo planted(lock());
        const QByteArray before = readBytes(lock());
        {
            TTurnLock turn(file());
            QString why;
            EXPECT_EQ(turn.Take(&why), c.taken) << why.toStdString();
            if (c.taken) {
                EXPECT_TRUE(turn.Held());
                EXPECT_NE(readBytes(lock()), before);
            } else {
                EXPECT_FALSE(turn.Held());
                EXPECT_TRUE(why.contains(QStringLiteral("записывает другая программа"))) << why.toStdString();
                EXPECT_EQ(readBytes(lock()), before) << "a lock not taken is left as it was";
                EXPECT_EQ(QFileInfo(lock()).isSymLink(), planted.isSymLink());
            }
        }
        EXPECT_EQ(QFileInfo::exists(lock()) || QFileInfo(lock()).isSymLink(), !c.taken)
            << "a turn taken is given back";
        if (QFileInfo(lock()).isDir())
            QDir().rmdir(lock());
        else
            QFile::remove(lock());
        if (QFileInfo::exists(outside)) {
            EXPECT_EQ(readBytes(outside), "keep") << "nothing is written through a link";
            QFile::remove(outside);
        }
        // Nothing of the program's own is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
    // The live writer stops: its turn is taken at once.
    writeBytes(lock(), lockText(here, live.pid));
    ::kill(live.pid, SIGKILL);
    ::waitpid(live.pid, nullptr, 0);
    live.pid = -1;
    TTurnLock turn(file());
    EXPECT_TRUE(turn.Take());
}

// A turn gives back only the lock file it made: one that another writer has
// put in its place (this one stopped for longer than any write) stays, and
// the turn is known lost before the write would take the file's name.
TEST_F(TurnLockTest, ATurnRemovesOnlyTheLockItMade)
{
    TTurnLock turn(file());
    ASSERT_TRUE(turn.Take());
    EXPECT_TRUE(turn.Held());
    const QByteArray others = lockText(QStringLiteral("0123456789ab"), 1);
    writeBytes(lock(), others);
    EXPECT_FALSE(turn.Held());
    turn.Release();
    EXPECT_EQ(readBytes(lock()), others);
    TTurnLock second(file());
    EXPECT_FALSE(second.Take()) << "another writer's fresh turn";
}

// The clean-up of the program's own temporary names beside a file (run by
// every save of its folder, here or in another process) never takes a turn.
TEST_F(TurnLockTest, TheCleanUpOfTemporaryNamesLeavesAHeldTurn)
{
    TTurnLock turn(file());
    ASSERT_TRUE(turn.Take());
    const QByteArray held = readBytes(lock());
    const pid_t other = ::fork();
    if (other == 0) {
        removeOwnLeftovers(file());
        removeOwnLeftoversIn(dir.path());
        ::_exit(0);
    }
    ::waitpid(other, nullptr, 0);
    removeOwnLeftovers(file());
    removeOwnLeftoversIn(dir.path());
    EXPECT_EQ(readBytes(lock()), held);
    EXPECT_TRUE(turn.Held());
}

// A symbolic link to the file takes turns with the file itself: the lock is
// beside the file written.
TEST_F(TurnLockTest, ALinkToTheFileTakesTheFilesTurn)
{
    QTemporaryDir other;
    const QString link = QDir(other.path()).filePath(QStringLiteral("Map.mmn"));
    writeBytes(file(), "");
    ASSERT_TRUE(QFile::link(file(), link));
    TTurnLock turn(file());
    ASSERT_TRUE(turn.Take());
    TTurnLock throughLink(link);
    EXPECT_FALSE(throughLink.Take());
    EXPECT_FALSE(QFileInfo::exists(QDir(other.path()).filePath(QStringLiteral(".Map.mmn.~mnemoedit.lock"))));
}
