#include "platform/core/TurnLock.h"

#include "platform/core/OwnTempFile.h"
#include "platform/core/WholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

const QLatin1String lockMark(".~mnemoedit.lock");
constexpr int kWaitMs = 5000;
// Longer than any read, merge and write of a whole list takes, on a slow
// share too: a lock this old has lost its maker.
constexpr qint64 kStaleMs = 60000;
constexpr qint64 kMostLockBytes = 4096;
std::atomic<int> waitForTests{-1};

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
    qint64 MtimeNs = 0;
    qint64 Size = 0;
    QByteArray Content;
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
        return s;
    }
    s.There = true;
    s.Regular = S_ISREG(st.st_mode);
    s.MtimeNs = mtimeNs(st);
    s.Size = qint64(st.st_size);
    if (!s.Regular)
        return s;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return s;
    // The open fetches what a share's client may have kept of it: its time
    // and size as they are now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        s.Regular = false;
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
    ::close(fd);
    if (got >= 0) {
        s.Read = true;
        s.Content = QByteArray(buffer, int(got));
    }
    return s;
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
    if (lines.value(0) != "mnemoedit turn" || !s.Content.endsWith('\n'))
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
    return QStringLiteral("mnemoedit turn\nmachine %1\npid %2\ntime %3\nhost %4\ntoken %5\n")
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
    const int wait = waitForTests >= 0 ? int(waitForTests) : kWaitMs;
    const QByteArray path = QFile::encodeName(FLockName);
    QElapsedTimer clock;
    clock.start();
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
        bool again = !seen.There; // gone meanwhile
        if (seen.Regular) {
            bool stale = makerGone(makerOf(seen), FLockName);
            if (!stale) {
                if (!sameLock(seen, judged)) {
                    judged = seen;
                    judgedAgeMs = (diskNowNs(FLockName) - seen.MtimeNs) / 1000000;
                    judgedAtMs = clock.elapsed();
                }
                const qint64 age = judgedAgeMs + (clock.elapsed() - judgedAtMs);
                stale = age > kStaleMs || age < -kStaleMs;
            }
            if (stale) {
                // Taken aside first, then checked to be the lock judged: a
                // fresh turn another writer made meanwhile goes back.
                TOwnTempHold aside;
                aside.Hold(ownTempName(FLockName));
                const QByteArray asideName = QFile::encodeName(aside.Name());
                if (::rename(path.constData(), asideName.constData()) == 0) {
                    if (sameLock(look(aside.Name()), seen)) {
                        ::unlink(asideName.constData());
                        again = true;
                    } else {
                        ::rename(asideName.constData(), path.constData());
                    }
                } else {
                    again = errno == ENOENT;
                }
            }
        }
        // Gone or taken over: made again at once (a bounded number of times,
        // should writers keep taking it between).
        if (again && ++retries < 64)
            continue;
        const qint64 elapsed = clock.elapsed();
        if (elapsed >= wait) {
            if (why) {
                const TMaker m = makerOf(seen);
                const QString file = shown(FFileName);
                const QString since =
                    m.Time.isValid() ? m.Time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                     : QStringLiteral("?");
                const QString seconds = QString::number(wait / 1000.0);
                // One arg call: what the lock file says is never read as a place holder.
                *why = m.Known ? QStringLiteral("Файл \"%1\" записывает другая программа (компьютер %2, "
                                                "процесс %3, с %4); очередь записи не дошла за %5 с.")
                                     .arg(file, m.Host.isEmpty() ? QStringLiteral("?") : m.Host.left(64),
                                          QString::number(m.Pid), since, seconds)
                               : QStringLiteral("Файл \"%1\" записывает другая программа (файл очереди "
                                                "записи \"%2\"); очередь записи не дошла за %3 с.")
                                     .arg(file, shown(FLockName), seconds);
            }
            return false;
        }
        const int pause = std::min<qint64>(1 + QRandomGenerator::global()->bounded(pauseMs), wait - elapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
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

void TTurnLock::Release()
{
    if (FContent.isEmpty())
        return;
    if (Held())
        ::unlink(QFile::encodeName(FLockName).constData());
    FContent.clear();
    const QString key = heldKey(FLockName);
    QMutexLocker hold(&heldLock);
    heldHere().remove(key);
}
