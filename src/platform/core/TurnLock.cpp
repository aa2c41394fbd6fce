#include "platform/core/TurnLock.h"

#include "platform/core/OwnTempFile.h"
#include "platform/core/WholeFile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{

const QLatin1String lockMark(".~mnemoedit.lock");
constexpr int kWaitMs = 5000;
// Longer than any read, merge and write of a whole list takes, on a slow
// share too: a lock this old has lost its maker.
constexpr qint64 kStaleMs = 60000;
// A lock file that is not a whole lock is one being made: its maker writes it
// through the descriptor that made it, at once. One that stays so longer has
// lost its maker; a maker only stopped so long finds its turn gone before it
// writes (Held), so nothing is lost by taking it.
constexpr qint64 kMakingMs = 2000;
constexpr qint64 kMostLockBytes = 4096;
const QByteArray lockHead("mnemoedit turn\n");
std::atomic<int> waitForTests{-1};
// How deep this thread is in what a shown wait handles: a Take made there
// does not wait.
thread_local int inShownWait = 0;

QMutex heldLock;
// The turns this process holds, by the canonical name of their lock file.
QSet<QString> &heldHere()
{
    static QSet<QString> names;
    return names;
}

QString heldKey(const QString &lockName)
{
    const QFileInfo info(lockName);
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') +
           info.fileName();
}

bool heldByThisProcess(const QString &lockName)
{
    const QString key = heldKey(lockName);
    QMutexLocker hold(&heldLock);
    return heldHere().contains(key);
}

// A lock file as found at one look: what identifies it and what it says.
struct TSeen {
    bool There = false;   // something has the name
    bool Regular = false; // a file (never a link, a folder or a device)
    bool Read = false;    // its bytes (up to kMostLockBytes) read
    int Error = 0;        // why the look or the read failed
    mode_t Kind = 0;      // what has the name, when the look told it
    qint64 MtimeNs = 0;
    qint64 Size = 0;
    QByteArray Content;
    QByteArray LinkTarget; // where a link at the name leads
};

qint64 mtimeNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TSeen look(const QString &name)
{
    TSeen s;
    const QByteArray path = QFile::encodeName(name);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        s.There = errno != ENOENT && errno != ENOTDIR;
        s.Error = s.There ? errno : 0;
        return s;
    }
    s.There = true;
    s.Kind = st.st_mode & S_IFMT;
    s.Regular = S_ISREG(st.st_mode);
    s.MtimeNs = mtimeNs(st);
    s.Size = qint64(st.st_size);
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        s.LinkTarget = n > 0 ? QByteArray(target, int(n)) : QByteArray();
    }
    if (!s.Regular)
        return s;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        s.Error = errno;
        return s;
    }
    // The open fetches what a share's client may have kept of it: its time
    // and size as they are now.
    const bool seen = ::fstat(fd, &st) == 0;
    if (!seen || !S_ISREG(st.st_mode)) {
        // Replaced meanwhile by something else, or not to be looked at.
        s.Error = seen ? 0 : errno;
        s.Kind = seen ? st.st_mode & S_IFMT : 0;
        s.Regular = false;
        ::close(fd);
        return s;
    }
    s.MtimeNs = mtimeNs(st);
    s.Size = qint64(st.st_size);
    char buffer[kMostLockBytes];
    qint64 got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer + got, size_t(kMostLockBytes - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            got = -1;
            break;
        }
        got += n;
        if (n == 0 || got == kMostLockBytes)
            break;
    }
    const int readError = errno;
    ::close(fd);
    if (got >= 0) {
        s.Read = true;
        s.Content = QByteArray(buffer, int(got));
    } else {
        s.Error = readError;
    }
    return s;
}

// Anything but a file at the name is never a writer's turn: a writer makes
// its lock as a file, so a folder, a link or a device stays until a user
// takes it away.
bool neverATurn(const TSeen &s)
{
    return s.There && s.Kind != 0 && s.Kind != S_IFREG;
}

// The same lock file at two looks (after a rename too, which may renumber
// it on a share): a fresh one differs in its token, or in its time.
bool sameLock(const TSeen &a, const TSeen &b)
{
    return a.There && b.There && a.Regular == b.Regular && a.Read == b.Read && a.MtimeNs == b.MtimeNs &&
           a.Size == b.Size && a.Content == b.Content;
}

// What a lock file says of its maker; Known is false for one that is empty,
// cut short or not of this program.
struct TMaker {
    bool Known = false;
    QString Machine;
    qint64 Pid = 0;
    QString Host;
    QDateTime Time;
};

TMaker makerOf(const TSeen &s)
{
    TMaker m;
    if (!s.Read)
        return m;
    const QList<QByteArray> lines = s.Content.split('\n');
    if (!s.Content.startsWith(lockHead) || !s.Content.endsWith('\n'))
        return m;
    bool pidOk = false;
    for (const QByteArray &line : lines) {
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            continue;
        const QByteArray key = line.left(blank), value = line.mid(blank + 1);
        if (key == "machine")
            m.Machine = QString::fromLatin1(value);
        else if (key == "pid")
            m.Pid = value.toLongLong(&pidOk);
        else if (key == "host")
            m.Host = QString::fromUtf8(value);
        else if (key == "time")
            m.Time = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
    }
    m.Known = pidOk && m.Pid > 0 && m.Pid <= INT_MAX && m.Machine.size() == 12;
    return m;
}

// Whether the maker of a lock of this machine has stopped: its process is
// gone, or it is this process, which holds no such turn.
bool makerGone(const TMaker &m, const QString &lockName)
{
    if (!m.Known || m.Machine != ownMachineMark())
        return false;
    if (m.Pid == ::getpid())
        return !heldByThisProcess(lockName);
    return !processLives(m.Pid);
}

// The time now by the clock of the disk that holds Beside: a file made
// there takes it as its time. The local clock where none can be made.
qint64 diskNowNs(const QString &beside)
{
    TOwnTempHold probe;
    if (probe.Create(beside)) {
        QFile made;
        struct stat st;
        const bool seen = probe.Open(made, QIODevice::ReadOnly) && ::fstat(made.handle(), &st) == 0;
        made.close();
        probe.Remove();
        if (seen)
            return mtimeNs(st);
    }
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.left(255);
}

QByteArray newContent()
{
    return (QString::fromLatin1(lockHead) +
            QStringLiteral("machine %1\npid %2\ntime %3\nhost %4\ntoken %5\n"))
        .arg(ownMachineMark())
        .arg(::getpid())
        .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
        .arg(oneLine(QSysInfo::machineHostName()))
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
        .toUtf8();
}

QString shown(const QString &name)
{
    return QDir::toNativeSeparators(name);
}

// Gives Aside back its name Name only while nothing else has that name.
bool putBack(const QByteArray &aside, const QByteArray &name)
{
    if (::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM)
        return false; // the name is taken again
    // A disk that cannot rename so: a second name, which no file loses, then
    // the first goes.
    if (::link(aside.constData(), name.constData()) != 0)
        return false;
    ::unlink(aside.constData());
    return true;
}

// Takes the lock Judged, found stopped, from LockName: only while the name
// holds it still, and whatever else the rename took goes back unless the
// name is taken again. True when the name is to be tried again at once.
bool takeAside(const QString &lockName, const TSeen &judged)
{
    // Judging it may have taken a while (the disk's clock): a fresh turn
    // another writer made meanwhile is judged anew, never taken.
    if (!sameLock(look(lockName), judged))
        return true;
    TOwnTempHold aside;
    aside.Hold(ownTempName(lockName));
    const QByteArray path = QFile::encodeName(lockName), asideName = QFile::encodeName(aside.Name());
    if (::rename(path.constData(), asideName.constData()) != 0)
        return errno == ENOENT;
    // Checked to be the lock judged: what another writer put there between
    // the look and the rename goes back, and is judged anew.
    if (!sameLock(look(aside.Name()), judged) && putBack(asideName, path)) {
        aside.Release();
        return true;
    }
    // The stopped writer's lock; or a turn that cannot go back, since
    // another writer holds the name now: its maker finds it gone before it
    // writes.
    aside.Remove();
    return true;
}

// A wait for the turn in a program with windows shows itself: the wait
// cursor while it lasts, and the windows repainted between its pauses. No
// user input, timer or socket is handled meanwhile (input and timers come
// after it), so nothing starts another write while this one waits.
class TShownWait
{
public:
    TShownWait()
    {
        const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        FShown = app && QThread::currentThread() == app->thread();
    }
    ~TShownWait()
    {
        if (FCursor)
            QGuiApplication::restoreOverrideCursor();
    }
    TShownWait(const TShownWait &) = delete;
    TShownWait &operator=(const TShownWait &) = delete;

    void Pause(qint64 ms)
    {
        QElapsedTimer spent;
        spent.start();
        if (FShown) {
            if (!FCursor)
                QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            FCursor = true;
            ++inShownWait;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::ExcludeSocketNotifiers |
                                            QEventLoop::X11ExcludeTimers);
            --inShownWait;
        }
        if (const qint64 left = ms - spent.elapsed(); left > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
    }

private:
    bool FShown = false;
    bool FCursor = false;
};

QString neverATurnText(const QString &file, const QString &lockName, const TSeen &s)
{
    const QString what =
        s.Kind == S_IFDIR ? QStringLiteral("папка")
        : s.Kind == S_IFLNK
            ? QStringLiteral("символическая ссылка на \"%1\"").arg(QFile::decodeName(s.LinkTarget))
            : QStringLiteral("не файл, а устройство, канал или сокет");
    // One arg call: a name is never read as a place holder.
    return QStringLiteral("Файл \"%1\" не записан: имя его файла очереди записи \"%2\" занято, там %3. "
                          "Уберите это оттуда, и файл запишется.")
        .arg(shown(file), shown(lockName), what);
}

} // namespace

QString turnLockName(const QString &file)
{
    const QFileInfo info(file);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + lockMark);
}

void setTurnWaitForTests(int ms)
{
    waitForTests = ms;
}

TTurnLock::TTurnLock(const QString &file) : FFileName(file), FLockName(turnLockName(savedTarget(file))) {}

TTurnLock::~TTurnLock()
{
    Release();
}

bool TTurnLock::Take(QString *why)
{
    Release();
    // Nothing waits inside a wait: its holder may be the one waiting.
    const int wait = inShownWait > 0 ? 0 : waitForTests >= 0 ? int(waitForTests) : kWaitMs;
    const QByteArray path = QFile::encodeName(FLockName);
    QElapsedTimer clock;
    clock.start();
    std::optional<TShownWait> shownWait;
    // The age of the lock last judged, and when: its age goes on by this
    // process's clock, without a file made on the disk for every look.
    TSeen judged;
    qint64 judgedAgeMs = 0, judgedAtMs = 0;
    int pauseMs = 1, retries = 0;
    for (;;) {
        const QByteArray content = newContent();
        // 0644 less the mask: the programs of other users judge it too.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const bool written = writeAll(fd, content);
            const int writeError = errno;
            if (::close(fd) == 0 && written) {
                FContent = content;
                const QString key = heldKey(FLockName);
                QMutexLocker hold(&heldLock);
                heldHere().insert(key);
                return true;
            }
            const int error = written ? errno : writeError;
            ::unlink(path.constData()); // made by this open, a turn of nobody's
            if (why)
                *why = QStringLiteral("Не удалось записать файл очереди записи \"%1\": %2")
                           .arg(shown(FLockName), systemErrorText(error));
            return false;
        }
        if (errno != EEXIST) {
            if (why)
                *why = QStringLiteral("Не удалось создать файл очереди записи \"%1\": %2")
                           .arg(shown(FLockName), systemErrorText(errno));
            return false;
        }
        const TSeen seen = look(FLockName);
        if (neverATurn(seen)) {
            if (why)
                *why = neverATurnText(FFileName, FLockName, seen);
            return false;
        }
        bool again = !seen.There; // gone meanwhile
        const TMaker maker = makerOf(seen);
        if (seen.Regular) {
            bool stale = makerGone(maker, FLockName);
            if (!stale) {
                if (!sameLock(seen, judged)) {
                    judged = seen;
                    judgedAgeMs = (diskNowNs(FLockName) - seen.MtimeNs) / 1000000;
                    judgedAtMs = clock.elapsed();
                }
                const qint64 age = judgedAgeMs + (clock.elapsed() - judgedAtMs);
                const qint64 most = seen.Read && !maker.Known ? kMakingMs : kStaleMs;
                stale = age > most || age < -kStaleMs;
            }
            if (stale)
                again = takeAside(FLockName, seen);
        }
        // Gone or taken over: made again at once (a bounded number of times,
        // should writers keep taking it between).
        if (again && ++retries < 64)
            continue;
        const qint64 elapsed = clock.elapsed();
        if (elapsed >= wait) {
            if (why) {
                const QString file = shown(FFileName);
                const QString since =
                    maker.Time.isValid()
                        ? maker.Time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                        : QStringLiteral("?");
                const QString seconds = QString::number(wait / 1000.0);
                // One arg call: what the lock file says is never read as a place holder.
                if (maker.Known)
                    *why =
                        QStringLiteral("Файл \"%1\" записывает другая программа (компьютер %2, процесс %3, с "
                                       "%4); очередь записи не дошла за %5 с.")
                            .arg(file, maker.Host.isEmpty() ? QStringLiteral("?") : maker.Host.left(64),
                                 QString::number(maker.Pid), since, seconds);
                else if (!seen.Regular && seen.Error != 0)
                    *why = QStringLiteral(
                               "Файл \"%1\" не записан: не удалось посмотреть его файл очереди записи "
                               "\"%2\" (%3); очередь записи не дошла за %4 с.")
                               .arg(file, shown(FLockName), systemErrorText(seen.Error), seconds);
                else
                    *why = QStringLiteral(
                               "Файл \"%1\" записывает другая программа (файл очереди записи \"%2\"); "
                               "очередь записи не дошла за %3 с.")
                               .arg(file, shown(FLockName), seconds);
            }
            return false;
        }
        const int pause = std::min<qint64>(1 + QRandomGenerator::global()->bounded(pauseMs), wait - elapsed);
        if (!shownWait)
            shownWait.emplace();
        shownWait->Pause(pause);
        pauseMs = std::min(pauseMs * 2, 50);
    }
}

bool TTurnLock::Held() const
{
    if (FContent.isEmpty())
        return false;
    const TSeen s = look(FLockName);
    return s.Regular && s.Read && s.Content == FContent;
}

bool TTurnLock::Release(QString *why)
{
    if (FContent.isEmpty())
        return true;
    const QByteArray made = std::exchange(FContent, QByteArray());
    const TSeen s = look(FLockName);
    int unreadable = s.Error, unremoved = 0;
    if (!unreadable && s.Regular && s.Read && s.Content == made &&
        ::unlink(QFile::encodeName(FLockName).constData()) != 0 && errno != ENOENT)
        unremoved = errno;
    {
        const QString key = heldKey(FLockName);
        QMutexLocker hold(&heldLock);
        heldHere().remove(key);
    }
    if (!unreadable && !unremoved)
        return true;
    if (why)
        *why = (unreadable
                    ? QStringLiteral("Не удалось прочитать файл очереди записи \"%1\", чтобы убрать его: %2. "
                                     "Если он остался, другие программы будут ждать очереди записи файла "
                                     "\"%3\" до минуты.")
                    : QStringLiteral("Не удалось удалить файл очереди записи \"%1\": %2. Другие программы "
                                     "будут ждать очереди записи файла \"%3\" до минуты."))
                   .arg(shown(FLockName), systemErrorText(unreadable ? unreadable : unremoved),
                        shown(FFileName));
    return false;
}
