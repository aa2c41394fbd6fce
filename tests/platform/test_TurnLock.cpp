// The turn of the writers of a shared file: the lock file beside it as other
// writers leave it (live, stopped, of another machine, cut short, not a
// file), a takeover that meets other takers, what a turn taken removes, and
// a wait for the turn in a program with windows.

#include "platform/core/OwnTempFile.h"
#include "platform/core/TurnLock.h"
#include "platform/core/WholeFile.h"
#include "support/StatFailure.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using testsupport::readBytes;
using testsupport::writeBytes;

// The renames, links and removals that reach the lock's name, as other
// writers and the disk meet them: what another writer does right before the
// call (once), and a call the disk refuses.
struct TNameCalls {
    QByteArray lock;                   // the lock's name as the calls get it; empty: none watched
    std::function<void()> afterProbe;  // after the first own temporary beside it goes (the disk's clock read)
    std::function<void()> beforeAside; // before the lock is renamed away from its name
    std::function<void()> beforeBack;  // before anything is renamed or linked to its name
    int renamedAway = 0;               // renames of the lock away from its name
    int renameat2Error = 0;            // a disk that cannot rename without replacing refuses so
    int linkError = 0;                 // a disk without hard links
    int unlinkError = 0;               // the lock's removal refused so
};

TNameCalls &nameCalls()
{
    static TNameCalls calls;
    return calls;
}

void once(std::function<void()> &step)
{
    if (!step)
        return;
    const std::function<void()> run = std::move(step);
    step = nullptr;
    run();
}

// Watches the calls to a turn's lock while alive.
struct TWatchedName {
    explicit TWatchedName(const TTurnLock &turn) { nameCalls().lock = QFile::encodeName(turn.LockName()); }
    ~TWatchedName() { nameCalls() = {}; }
    TNameCalls *operator->() { return &nameCalls(); }
};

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

// Its time as a writer stopped Seconds ago (ten minutes unless told) left it.
void makeOld(const QString &path, int seconds = 600)
{
    const timeval old[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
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
    // Nothing of the program's own is left beside the file.
    void ExpectNothingLeft() const
    {
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
};

// Counts its paints, and whether the wait cursor was up at one.
struct TPaintCount : QWidget {
    int paints = 0;
    bool waitCursorSeen = false;
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        const QCursor *cursor = QGuiApplication::overrideCursor();
        waitCursorSeen = waitCursorSeen || (cursor && cursor->shape() == Qt::WaitCursor);
    }
};

} // namespace

extern "C" int rename(const char *from, const char *to) noexcept
{
    TNameCalls &c = nameCalls();
    if (!c.lock.isEmpty() && c.lock == from) {
        once(c.beforeAside);
        ++c.renamedAway;
    }
    if (!c.lock.isEmpty() && c.lock == to)
        once(c.beforeBack);
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

extern "C" int renameat2(int fromDir, const char *from, int toDir, const char *to,
                         unsigned int flags) noexcept
{
    TNameCalls &c = nameCalls();
    if (!c.lock.isEmpty() && c.lock == to) {
        once(c.beforeBack);
        if (c.renameat2Error) {
            errno = c.renameat2Error;
            return -1;
        }
    }
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

extern "C" int link(const char *from, const char *to) noexcept
{
    TNameCalls &c = nameCalls();
    if (!c.lock.isEmpty() && c.lock == to) {
        once(c.beforeBack);
        if (c.linkError) {
            errno = c.linkError;
            return -1;
        }
    }
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

extern "C" int unlink(const char *name) noexcept
{
    TNameCalls &c = nameCalls();
    if (!c.lock.isEmpty() && c.lock == name && c.unlinkError) {
        errno = c.unlinkError;
        return -1;
    }
    const int done = ::unlinkat(AT_FDCWD, name, 0);
    const QByteArray own = QFile::encodeName(ownTempName(QFile::decodeName(c.lock)));
    if (!c.lock.isEmpty() && QByteArray(name).startsWith(own.left(own.lastIndexOf('.'))))
        once(c.afterProbe);
    return done;
}

TEST_F(TurnLockTest, AStoppedWritersLockIsTakenOverAndALiveOnesIsNot)
{
    TLiveProcess live;
    ASSERT_GT(live.pid, 0);
    // Another machine's process is judged by its age alone: its id, ended
    // here, says nothing of it.
    const QString here = ownMachineMark(), elsewhere = QStringLiteral("0123456789ab");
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
        {"another machine's", [&](const QString &p) { writeBytes(p, lockText(elsewhere, endedProcess())); },
         false},
        {"another machine's, a few seconds old",
         [&](const QString &p) {
             writeBytes(p, lockText(elsewhere, endedProcess()));
             makeOld(p, 10);
         },
         false},
        {"another machine's, older than any write",
         [&](const QString &p) {
             writeBytes(p, lockText(elsewhere, endedProcess()));
             makeOld(p);
         },
         true},
        {"empty: its maker is writing it now", [&](const QString &p) { writeBytes(p, {}); }, false},
        {"empty, older than its writing takes: its maker stopped before it wrote",
         [&](const QString &p) {
             writeBytes(p, {});
             makeOld(p, 10);
         },
         true},
        {"cut short: its maker is writing it now",
         [&](const QString &p) { writeBytes(p, lockText(here, live.pid).left(30)); }, false},
        {"cut short, older than its writing takes",
         [&](const QString &p) {
             writeBytes(p, lockText(here, live.pid).left(30));
             makeOld(p, 10);
         },
         true},
        {"no lock's text, older than a writing takes",
         [&](const QString &p) {
             writeBytes(p, QByteArray(64, '\0'));
             makeOld(p, 10);
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.plant(lock());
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
            }
        }
        EXPECT_EQ(QFileInfo::exists(lock()), !c.taken) << "a turn taken is given back";
        QFile::remove(lock());
        ExpectNothingLeft();
    }
    // The live writer stops: its turn is taken at once.
    writeBytes(lock(), lockText(here, live.pid));
    ::kill(live.pid, SIGKILL);
    ::waitpid(live.pid, nullptr, 0);
    live.pid = -1;
    TTurnLock turn(file());
    EXPECT_TRUE(turn.Take());
}

// A folder, a link or a device at the lock's name is never a writer's turn:
// what stands there, and where, is said at once, without the wait, and it is
// left as it is.
TEST_F(TurnLockTest, ALockNameThatCanNeverBeATurnIsSaidAtOnce)
{
    setTurnWaitForTests(3000);
    const QString outside = dir.filePath(QStringLiteral("outside"));
    const struct {
        const char *what;
        std::function<void(const QString &)> plant;
        QString said;
    } cases[] = {
        {"a folder", [&](const QString &p) { ASSERT_TRUE(QDir().mkdir(p)); }, QStringLiteral("папка")},
        {"a link to a file elsewhere, however old",
         [&](const QString &p) {
             writeBytes(outside, "keep");
             ASSERT_TRUE(QFile::link(outside, p));
             makeOld(p);
         },
         QStringLiteral("символическая ссылка на \"%1\"").arg(outside)},
        {"a link that leads nowhere",
         [&](const QString &p) { ASSERT_EQ(::symlink("gone", QFile::encodeName(p).constData()), 0); },
         QStringLiteral("символическая ссылка на \"gone\"")},
        {"a pipe", [&](const QString &p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         QStringLiteral("канал")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.plant(lock());
        const QFileInfo planted(lock());
        QObject handler;
        bool handled = false;
        QMetaObject::invokeMethod(
            &handler, [&] { handled = true; }, Qt::QueuedConnection);
        {
            TTurnLock turn(file());
            QString why;
            EXPECT_FALSE(turn.Take(&why));
            EXPECT_FALSE(turn.Held());
            EXPECT_TRUE(why.contains(c.said)) << why.toStdString();
            EXPECT_TRUE(why.contains(QDir::toNativeSeparators(lock()))) << why.toStdString();
            EXPECT_FALSE(why.contains(QStringLiteral("записывает другая программа"))) << why.toStdString();
            EXPECT_FALSE(handled) << "no wait: nothing was handled meanwhile";
        }
        const QFileInfo after(lock());
        EXPECT_EQ(after.isSymLink(), planted.isSymLink());
        EXPECT_EQ(after.symLinkTarget(), planted.symLinkTarget());
        EXPECT_EQ(after.isDir(), planted.isDir());
        if (after.isDir())
            QDir().rmdir(lock());
        else
            QFile::remove(lock());
        if (QFileInfo::exists(outside)) {
            EXPECT_EQ(readBytes(outside), "keep") << "nothing is written through a link";
            QFile::remove(outside);
        }
        ExpectNothingLeft();
    }
    // A name that cannot be looked at may hold a live turn: it is waited
    // for, and then the failed look is said, not another writer.
    setTurnWaitForTests(0);
    writeBytes(lock(), lockText(ownMachineMark(), endedProcess()));
    {
        testsupport::StatFailure failing(lock(), EIO);
        TTurnLock turn(file());
        QString why;
        EXPECT_FALSE(turn.Take(&why));
        EXPECT_TRUE(why.contains(systemErrorText(EIO))) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("записывает другая программа"))) << why.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(lock()));
}

// Two takers of one stopped writer's lock: the second renames away what
// stands at the name when it acts, which may be the first one's fresh turn.
// Only the lock judged is taken: any other goes back, and never in place of
// a turn a third writer made meanwhile; a lock that cannot be told to be the
// one judged is judged anew, so a stopped writer's is not left behind.
TEST_F(TurnLockTest, ATakeoverTakesOnlyTheLockItJudged)
{
    TLiveProcess first;
    ASSERT_GT(first.pid, 0);
    // Judged by its age, by the disk's clock.
    const QByteArray stopped = lockText(QStringLiteral("0123456789ab"), endedProcess());
    const QByteArray firsts = lockText(ownMachineMark(), first.pid);
    const QByteArray thirds = lockText(QStringLiteral("0123456789ab"), endedProcess());
    const auto replaceWith = [&](const QByteArray &bytes) {
        return [this, bytes] {
            QFile::remove(lock());
            writeBytes(lock(), bytes);
        };
    };
    const struct {
        const char *what;
        std::function<void()> afterProbe, beforeAside, beforeBack;
        int renameat2Error, linkError;
        bool taken;
        QByteArray left; // the lock at the name after the Take, when not taken
    } cases[] = {
        {"the first taker's turn is made while the stopped one's is judged: it is not renamed",
         replaceWith(firsts), nullptr, nullptr, 0, 0, false, firsts},
        {"the first taker's turn is made between the last look and the rename: it goes back", nullptr,
         replaceWith(firsts), nullptr, 0, 0, false, firsts},
        {"and a third writer makes its turn before it goes back: the third one's stays", nullptr,
         replaceWith(firsts), replaceWith(thirds), 0, 0, false, thirds},
        {"the same where the disk renames onto a name only plainly", nullptr, replaceWith(firsts),
         replaceWith(thirds), EINVAL, 0, false, thirds},
        {"the same where the disk has neither such renames nor hard links", nullptr, replaceWith(firsts),
         replaceWith(thirds), EINVAL, EPERM, false, thirds},
        {"the stopped writer's lock cannot be told to be the one judged (changed at the rename)",
         nullptr,
         [this] { makeOld(lock(), 300); },
         nullptr,
         0,
         0,
         true,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(lock(), stopped);
        makeOld(lock());
        {
            TTurnLock turn(file());
            TWatchedName calls(turn);
            calls->afterProbe = c.afterProbe;
            calls->beforeAside = c.beforeAside;
            calls->beforeBack = c.beforeBack;
            calls->renameat2Error = c.renameat2Error;
            calls->linkError = c.linkError;
            QString why;
            EXPECT_EQ(turn.Take(&why), c.taken) << why.toStdString();
            if (c.taken)
                EXPECT_TRUE(turn.Held());
            else
                EXPECT_EQ(readBytes(lock()), c.left);
            if (c.afterProbe) {
                EXPECT_EQ(calls->renamedAway, 0) << "only the lock judged is taken aside";
            }
        }
        QFile::remove(lock());
        ExpectNothingLeft();
    }
}

// A turn gives back only the lock file it made: one that another writer has
// put in its place (this one stopped for longer than any write) stays, and
// the turn is known lost before the write would take the file's name.
TEST_F(TurnLockTest, ATurnRemovesOnlyTheLockItMade)
{
    TTurnLock turn(file());
    ASSERT_TRUE(turn.Take());
    EXPECT_TRUE(turn.Held());
    const QByteArray others = lockText(QStringLiteral("0123456789ab"), endedProcess());
    writeBytes(lock(), others);
    EXPECT_FALSE(turn.Held());
    EXPECT_TRUE(turn.Release()) << "another's lock is none of this turn's";
    EXPECT_EQ(readBytes(lock()), others);
    TTurnLock second(file());
    EXPECT_FALSE(second.Take()) << "another writer's fresh turn";
}

// A turn whose lock cannot be read back or removed says so when it gives the
// turn back: other writers wait for that lock until it is older than any
// write. This process itself takes it at once.
TEST_F(TurnLockTest, AReleaseThatCannotReadBackOrRemoveItsLockSaysSo)
{
    const struct {
        const char *what;
        int lookError, unlinkError;
    } cases[] = {
        {"its look fails", EIO, 0},
        {"its removal is refused", 0, EBUSY},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TTurnLock turn(file());
        ASSERT_TRUE(turn.Take());
        QString why;
        {
            TWatchedName calls(turn);
            calls->unlinkError = c.unlinkError;
            std::optional<testsupport::StatFailure> failing;
            if (c.lookError)
                failing.emplace(lock(), c.lookError);
            EXPECT_FALSE(turn.Release(&why));
        }
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(lock()))) << why.toStdString();
        EXPECT_TRUE(why.contains(systemErrorText(c.lookError ? c.lookError : c.unlinkError)))
            << why.toStdString();
        EXPECT_FALSE(turn.Held());
        ASSERT_TRUE(QFileInfo::exists(lock()));
        TTurnLock again(file());
        EXPECT_TRUE(again.Take());
        EXPECT_TRUE(again.Release(&why)) << why.toStdString();
        ExpectNothingLeft();
    }
}

// A wait for the turn on the windows' thread shows itself: the wait cursor
// while it lasts, and the windows repainted; no timer fires meanwhile (nor
// does input come through), so nothing starts another write. A Take made
// from what the wait handles tries once and does not wait.
TEST_F(TurnLockTest, AWaitForTheTurnShowsItselfAndStartsNothing)
{
    TLiveProcess live;
    ASSERT_GT(live.pid, 0);
    TPaintCount window;
    window.resize(80, 60);
    window.show();
    for (int i = 0; i < 100 && !window.paints; ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_GT(window.paints, 0);
    setTurnWaitForTests(400);
    for (const bool writerEnds : {true, false}) {
        SCOPED_TRACE(writerEnds ? "the other writer ends during the wait"
                                : "the other writer keeps its turn");
        writeBytes(lock(), lockText(ownMachineMark(), live.pid));
        window.paints = 0;
        window.waitCursorSeen = false;
        int fired = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
        timer.start(5);
        // Handled by the wait: a Take of the same file, its looks at the
        // lock counted (each one fails: it may hold a live turn).
        bool nestedTaken = true;
        int nestedLooks = 0;
        QObject handler;
        QMetaObject::invokeMethod(
            &handler,
            [&] {
                {
                    testsupport::StatFailure failing(lock());
                    TTurnLock nested(file());
                    nestedTaken = nested.Take();
                    nestedLooks = testsupport::StatFailure::Failed();
                }
                if (writerEnds)
                    QFile::remove(lock());
            },
            Qt::QueuedConnection);
        window.update();
        TTurnLock turn(file());
        QString why;
        EXPECT_EQ(turn.Take(&why), writerEnds) << why.toStdString();
        EXPECT_GT(window.paints, 0) << "repainted while it waited";
        EXPECT_TRUE(window.waitCursorSeen);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor goes with the wait";
        EXPECT_EQ(fired, 0) << "no timer fired while it waited";
        EXPECT_FALSE(nestedTaken);
        EXPECT_EQ(nestedLooks, 1) << "a Take inside the wait tries once";
        turn.Release();
        QFile::remove(lock());
        ExpectNothingLeft();
    }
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
