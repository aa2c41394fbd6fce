#include "platform/core/WholeFile.h"

#include "platform/core/FilePresence.h"

#include "platform/core/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

QByteArray ansiLinesBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += toAnsi(line);
        out += "\r\n";
    }
    return out;
}

bool writeAnsiLines(const QString &fileName, const QStringList &lines, QString *why)
{
    return writeFileWhole(fileName, ansiLinesBytes(lines), why);
}

namespace
{

QString deviceSaid(const QString &reason)
{
    return QStringLiteral("Ошибка устройства: %1.").arg(reason);
}

// Whether the error a file reports means only that the disk ran out of room
// (full, a quota, a size limit), or none was reported with a write that fell
// short. The toolkit keeps only the system's text of an error, so the text is
// what tells them apart.
bool roomRanOut(const QFileDevice &file)
{
    if (file.error() == QFileDevice::NoError || file.error() == QFileDevice::ResourceError)
        return true;
    const QString said = file.errorString();
    if (said.isEmpty() || said == QFile().errorString())
        return true;
    for (const int e : {ENOSPC, EDQUOT, EFBIG})
        if (said == systemErrorText(e))
            return true;
    return false;
}

TDeviceCalls deviceCalls;

} // namespace

void setDeviceCallsForTests(const TDeviceCalls &calls)
{
    deviceCalls = calls;
}

namespace
{

// The files found unreadable in this session, by canonical path, with the
// system's reason and whether a refused write of them was told.
struct TUnreadable {
    QString reason;
    bool told = false;
};
QMutex unreadableLock;
QHash<QString, TUnreadable> unreadableFiles;
std::function<void(const QString &)> refusedWriteTeller;

QString fileKey(const QString &fileName)
{
    const QFileInfo fi(fileName);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

void noteRead(const QString &fileName, TReadOutcome outcome, const QString &reason)
{
    const QMutexLocker hold(&unreadableLock);
    if (outcome != TReadOutcome::Unreadable) {
        if (!unreadableFiles.isEmpty())
            unreadableFiles.remove(fileKey(fileName));
        return;
    }
    TUnreadable &u = unreadableFiles[fileKey(fileName)];
    if (u.reason != reason)
        u = {reason, false};
}

QString nativeName(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

QString refusalText(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Файл \"%1\" не удалось прочитать (%2), поэтому он не записан: "
                          "его содержимое было бы потеряно.")
        .arg(nativeName(fileName), reason);
}

// Whether the file is known to be gone (nothing of it to lose).
bool fileGone(const QString &fileName)
{
    return filePresence(fileName) == TPresence::Absent;
}

// The entry of a file held unreadable, or none. A file gone since leaves
// nothing to lose: its entry goes. Called with the lock held.
TUnreadable *heldUnreadable(const QString &fileName)
{
    if (unreadableFiles.isEmpty())
        return nullptr;
    const auto it = unreadableFiles.find(fileKey(fileName));
    if (it == unreadableFiles.end())
        return nullptr;
    if (fileGone(fileName)) {
        unreadableFiles.erase(it);
        return nullptr;
    }
    return &it.value();
}

// More than a file of the program ever holds: a larger one is refused
// before memory runs out.
constexpr qint64 kMostWholeBytes = qint64(1) << 31;

int systemOpen(const char *path, int flags)
{
    return ::open(path, flags);
}

// Why a name that is there is no file the program reads or writes whole.
QString notAFileText(mode_t mode)
{
    return S_ISDIR(mode) ? QStringLiteral("это папка, а не файл")
                         : QStringLiteral("это не обычный файл, а канал, устройство или сокет");
}

// Why a temporary of the program's own does not take the name it was made for.
QString swappedTemporaryText(const QString &name)
{
    return QStringLiteral("Временный файл \"%1\" заменён другим файлом или ссылкой.")
        .arg(QDir::toNativeSeparators(name));
}

// Whether the file open on Fd may be written by this user, asked of the
// file itself; a system without that question asks it of the descriptor's
// name in the process's own entries.
bool writableThrough(int fd)
{
    if (::faccessat(fd, "", W_OK, AT_EMPTY_PATH) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return ::access(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), W_OK) == 0;
}

// What a save of File finds there, asked of the file itself through a
// descriptor that neither reads nor writes it: Existing and There, or why
// the save is refused (a folder, a pipe or a device, a file the user may not
// write, or a name that cannot be opened for another reason than that there
// is no such file: its mode is then unknown, and so is whether it may be
// replaced). Empty when the save may go on.
QString lookThroughDescriptor(const QString &file, struct stat &existing, bool &there)
{
    there = false;
    const int fd = ::open(QFile::encodeName(file).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? QString() : systemErrorText(errno);
    QString why;
    if (::fstat(fd, &existing) != 0)
        why = systemErrorText(errno);
    else if (!S_ISREG(existing.st_mode))
        why = notAFileText(existing.st_mode);
    else if (!writableThrough(fd))
        why = systemErrorText(errno);
    ::close(fd);
    there = why.isEmpty();
    return why;
}

} // namespace

TReadOutcome readFileWhole(const QString &fileName, QByteArray &bytes, QString *why, QDateTime *modified)
{
    bytes.clear();
    const auto refused = [&](const QString &reason) {
        bytes.clear();
        if (why)
            *why = reason;
        noteRead(fileName, TReadOutcome::Unreadable, reason);
        return TReadOutcome::Unreadable;
    };
    const auto unreadable = [&](int error) { return refused(systemErrorText(error)); };
    const auto open = deviceCalls.Open ? deviceCalls.Open : systemOpen;
    const auto read = deviceCalls.Read ? deviceCalls.Read : ::read;
    const QByteArray path = QFile::encodeName(fileName);
    int fd = -1;
    do {
        // Not held at the open by a pipe no one writes to.
        fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        if (e != ENOENT && e != ENOTDIR)
            return unreadable(e);
        if (why)
            why->clear();
        noteRead(fileName, TReadOutcome::Missing, {});
        return TReadOutcome::Missing;
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return unreadable(e);
    }
    // A folder, a pipe or a device has no whole content to keep: what was
    // read of it would stand for a file the writer then replaces.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(notAFileText(st.st_mode));
    }
    if (st.st_size > 0 && st.st_size < kMostWholeBytes)
        bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            ::close(fd);
            return unreadable(e);
        }
        if (bytes.size() > kMostWholeBytes - n) {
            ::close(fd);
            return unreadable(EFBIG);
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    if (why)
        why->clear();
    if (modified)
        *modified =
            QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    noteRead(fileName, TReadOutcome::Read, {});
    return TReadOutcome::Read;
}

QStringList readAnsiLines(const QString &fileName, TReadOutcome *outcome, QString *why)
{
    QByteArray bytes;
    const TReadOutcome got = readFileWhole(fileName, bytes, why);
    if (outcome)
        *outcome = got;
    return ansiLines(bytes);
}

QStringList ansiLines(const QByteArray &bytes)
{
    QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : fromAnsi(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool tellRefusedWrite(const QString &fileName)
{
    QString text;
    {
        const QMutexLocker hold(&unreadableLock);
        TUnreadable *u = heldUnreadable(fileName);
        if (!u)
            return false;
        if (u->told)
            return true;
        u->told = true;
        text = refusalText(fileName, u->reason);
    }
    if (refusedWriteTeller)
        refusedWriteTeller(text);
    return true;
}

void setRefusedWriteTeller(const std::function<void(const QString &why)> &teller)
{
    refusedWriteTeller = teller;
}

TReadOutcome TFileHold::Read(const QString &fileName, QByteArray &bytes, QString *why)
{
    QString reason;
    const TReadOutcome got = readFileWhole(fileName, bytes, &reason);
    const bool failed = got == TReadOutcome::Unreadable;
    if (failed != FFailed || reason != FReason)
        FReadTold = FWriteTold = false;
    FFailed = failed;
    FReason = reason;
    if (why)
        *why = reason;
    return got;
}

bool TFileHold::Reread(const QString &fileName, QByteArray &fresh)
{
    if (!FFailed)
        return false;
    return Read(fileName, fresh) != TReadOutcome::Unreadable;
}

QString TFileHold::Refusal(const QString &fileName) const
{
    if (!FFailed || fileGone(fileName))
        return {};
    return refusalText(fileName, FReason);
}

bool TFileHold::Write(const QString &fileName, const QByteArray &bytes, QString *why,
                      const std::function<bool()> &beforeReplace)
{
    if (const QString refused = Refusal(fileName); !refused.isEmpty()) {
        if (why)
            *why = refused;
        return false;
    }
    if (!writeFileWhole(fileName, bytes, why, beforeReplace))
        return false;
    // What it holds is now the file.
    FFailed = false;
    return true;
}

bool TFileHold::TellRefused(const QString &fileName)
{
    if (!FFailed || fileGone(fileName))
        return tellRefusedWrite(fileName);
    if (!FWriteTold) {
        FWriteTold = true;
        if (refusedWriteTeller)
            refusedWriteTeller(refusalText(fileName, FReason));
    }
    return true;
}

void TFileHold::TellFailedRead(const QString &fileName)
{
    if (!FFailed || FReadTold)
        return;
    FReadTold = true;
    if (refusedWriteTeller)
        refusedWriteTeller(
            QStringLiteral("Файл \"%1\" не удалось прочитать (%2). Его содержимое не показано; "
                           "файл не будет перезаписан, пока его не удастся прочитать.")
                .arg(nativeName(fileName), FReason));
}

QString deviceErrorText(int error)
{
    return deviceSaid(systemErrorText(error));
}

bool syncToDevice(QFileDevice &file, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!file.flush())
        return fail(deviceSaid(file.errorString()));
    const int fd = file.handle();
    if (fd < 0)
        return fail(deviceErrorText(EBADF));
    if ((deviceCalls.Sync ? deviceCalls.Sync : ::fsync)(fd) != 0)
        return fail(deviceErrorText(errno));
    // A share writes back at every close and reports there what the last
    // close would: a second handle is closed to hear it while the file's own
    // still stands for the rename.
    const int second = ::dup(fd);
    if (second < 0)
        return fail(deviceErrorText(errno));
    if ((deviceCalls.Close ? deviceCalls.Close : ::close)(second) != 0 && errno != EINTR)
        return fail(deviceErrorText(errno));
    return true;
}

bool writeFileWhole(const QString &fileName, const QByteArray &bytes, QString *why,
                    const std::function<bool()> &beforeReplace)
{
    QString reason;
    if (!why)
        why = &reason;
    {
        const QMutexLocker hold(&unreadableLock);
        if (const TUnreadable *u = heldUnreadable(fileName)) {
            *why = refusalText(fileName, u->reason);
            return false;
        }
    }
    TOwnSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !allOnDisk(f, bytes.size())) {
        *why = writeFailureText(f, bytes.size());
        if (why->isEmpty())
            *why = f.errorString();
        return false;
    }
    if (!syncToDevice(f, why))
        return false; // the temporary file goes with f
    why->clear();
    if (beforeReplace && !beforeReplace())
        return false;
    if (!f.commit()) {
        *why = f.errorString();
        return false;
    }
    return true;
}

QString savedTarget(const QString &file)
{
    QFileInfo name(file);
    for (int depth = 0; depth < 128 && name.isSymLink(); ++depth)
        name.setFile(name.symLinkTarget());
    return name.filePath();
}

TOwnSaveFile::TOwnSaveFile(const QString &fileName) : FFileName(fileName) {}

TOwnSaveFile::~TOwnSaveFile()
{
    dropTemporary();
}

bool TOwnSaveFile::open(OpenMode mode)
{
    const auto refuse = [this](const QString &why) {
        setErrorString(why);
        return false;
    };
    if (isOpen() || !FTemp.Name().isEmpty())
        return refuse(deviceErrorText(EBUSY));
    if ((mode & (ReadOnly | Append | NewOnly | ExistingOnly)) || !(mode & WriteOnly))
        return refuse(deviceErrorText(EINVAL));
    FWriteFailed = false;
    FTarget = savedTarget(FFileName);
    struct stat existing;
    bool exists = false;
    if (const QString why = lookThroughDescriptor(FTarget, existing, exists); !why.isEmpty())
        return refuse(why);
    // What writers stopped by a kill left here goes before this one adds its own.
    removeOwnLeftoversIn(QFileInfo(FTarget).absolutePath());
    QString why;
    // A new file gets the mode any new file would; an existing one keeps its
    // own, which no one else may read before it is set.
    if (!FTemp.Create(FTarget, &why, exists ? 0600 : 0666))
        return refuse(why);
    // Written through the descriptor that made it, never by its name.
    if (!FTemp.Open(*this, mode, &why)) {
        dropTemporary();
        return refuse(why);
    }
    if (exists)
        (void)::fchmod(handle(), existing.st_mode & 0777);
    return true;
}

qint64 TOwnSaveFile::writeData(const char *data, qint64 len)
{
    const qint64 written = QFile::writeData(data, len);
    if (written != len)
        FWriteFailed = true;
    return written;
}

bool TOwnSaveFile::commit()
{
    if (!isOpen()) {
        setErrorString(deviceErrorText(EBADF));
        return false;
    }
    const bool flushed = flush();
    QString why = FWriteFailed || !flushed ? QFile::errorString() : QString();
    const bool named = FTemp.NameReaches(handle());
    QFile::close();
    if (why.isEmpty() && error() != NoError)
        why = QFile::errorString();
    // What the name leads to now is what the rename would put in the file's
    // place: only the file written here may go there.
    if (why.isEmpty() && !named)
        why = swappedTemporaryText(FTemp.Name());
    if (why.isEmpty() &&
        ::rename(QFile::encodeName(FTemp.Name()).constData(), QFile::encodeName(FTarget).constData()) != 0)
        why = systemErrorText(errno);
    if (!why.isEmpty()) {
        dropTemporary();
        setErrorString(why);
        return false;
    }
    // The temporary name is the file's now.
    FTemp.Release();
    return true;
}

void TOwnSaveFile::cancelWriting()
{
    dropTemporary();
}

void TOwnSaveFile::dropTemporary()
{
    if (FTemp.Name().isEmpty())
        return;
    if (isOpen())
        QFile::close();
    // One that stays is the next clean-up's in its folder.
    FTemp.Remove();
}

bool allOnDisk(QFileDevice &file, qint64 size)
{
    if (!file.flush())
        return false;
    // A short write on a full disk is not always an error of the device.
    return file.size() == size;
}

QString writeFailureText(QFileDevice &file, qint64 asked)
{
    if (file.isOpen() && file.handle() >= 0) {
        file.flush();
        struct stat st;
        if (::fstat(file.handle(), &st) == 0 && st.st_size < asked) {
            if (!roomRanOut(file))
                return deviceSaid(file.errorString());
            const qint64 written = st.st_size;
            struct statvfs fs;
            const bool full = ::fstatvfs(file.handle(), &fs) == 0 &&
                              qint64(fs.f_bavail) * qint64(fs.f_frsize) < asked - written;
            return (full ? QStringLiteral("Нет места на диске: записано %1 байт из %2.")
                         : QStringLiteral("Файл записан не целиком: записано %1 байт из %2."))
                .arg(written)
                .arg(asked);
        }
    }
    return file.error() == QFileDevice::NoError ? QString() : file.errorString();
}

namespace
{

// A whole copy of Source under a fresh temporary name of Backup's, which
// Held holds, written through Out (left open, so that the name can still be
// checked against it), on disk before it is used, readable by no more than
// the source is. A failure leaves no copy.
bool copyWhole(const QString &source, const QString &backup, TOwnTempHold &held, QFile &out, QString *why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    struct stat from;
    if (::fstat(in.handle(), &from) != 0) {
        *why = systemErrorText(errno);
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *why = in.errorString();
        return false;
    }
    if (!held.Create(backup, why) || !held.Open(out, QIODevice::WriteOnly, why)) {
        held.Remove();
        return false;
    }
    // The source's mode, before a byte is in: a group that differs from the
    // source's gets nothing. A file system without modes keeps its own.
    mode_t mode = from.st_mode & 0777;
    struct stat made;
    if (::fchown(out.handle(), from.st_uid, from.st_gid) != 0)
        (void)!::fchown(out.handle(), uid_t(-1), from.st_gid);
    if (::fstat(out.handle(), &made) != 0 || made.st_gid != from.st_gid)
        mode &= ~mode_t(S_IRWXG);
    (void)::fchmod(out.handle(), mode);
    if (out.write(bytes) != bytes.size() || !allOnDisk(out, bytes.size())) {
        *why = writeFailureText(out, bytes.size());
        if (why->isEmpty())
            *why = out.errorString();
    } else if (syncToDevice(out, why)) {
        return true;
    }
    out.close();
    held.Remove();
    return false;
}

} // namespace

TBackupOutcome keepBackupCopy(const QString &file, const QString &backup, QString *why)
{
    QString reason;
    if (!why)
        why = &reason;
    const QString source = QFileInfo(file).canonicalFilePath(); // a link's target
    if (source.isEmpty()) {
        *why = systemErrorText(ENOENT);
        return TBackupOutcome::NotMade;
    }
    // The backup is made under a temporary name of the program's own and
    // then takes the backup's name, so the earlier backup goes only when
    // this one is whole; what a stopped one left goes first.
    removeOwnLeftoversIn(QFileInfo(backup).absolutePath());
    const QByteArray from = QFile::encodeName(source);
    // The file kept, held while its new name is checked against it.
    const int kept = ::open(from.constData(), O_PATH | O_CLOEXEC);
    if (kept < 0) {
        *why = systemErrorText(errno);
        return TBackupOutcome::NotMade;
    }
    const auto closeKept = qScopeGuard([kept] { ::close(kept); });
    TOwnTempHold held;
    QFile copy;
    bool made = false;
    int error = 0;
    for (int attempt = 0; attempt < 16 && !made; ++attempt) {
        held.Hold(ownTempName(backup));
        made = ::link(from.constData(), QFile::encodeName(held.Name()).constData()) == 0;
        error = made ? 0 : errno;
        if (error != EEXIST)
            break;
    }
    // A share or a file system without hard links, or the file on another
    // one than its link: a copy serves.
    if (!made && (error == EEXIST || !copyWhole(source, backup, held, copy, why))) {
        if (error == EEXIST)
            *why = systemErrorText(error);
        return TBackupOutcome::NotMade;
    }
    // Anyone who may write in the folder could have put a link or another
    // file in the temporary's place: only what was kept takes the backup's name.
    const bool named = held.NameReaches(made ? kept : copy.handle());
    copy.close();
    const QByteArray tmpName = QFile::encodeName(held.Name());
    if (!named) {
        *why = swappedTemporaryText(held.Name());
        ::unlink(tmpName.constData()); // a link goes itself, never what it leads to
        return TBackupOutcome::NotMade;
    }
    if (::rename(tmpName.constData(), QFile::encodeName(backup).constData()) != 0) {
        const int e = errno;
        ::unlink(tmpName.constData());
        *why = systemErrorText(e);
        const QFileInfo old(backup);
        return old.exists() && !old.isDir() ? TBackupOutcome::OldBackupStays : TBackupOutcome::NotMade;
    }
    // Two names of one file: rename leaves both, and the spare one goes.
    ::unlink(tmpName.constData());
    return TBackupOutcome::Kept;
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int renameThroughDeviceCalls(const char *from, const char *to)
{
    return (deviceCalls.Rename ? deviceCalls.Rename : ::rename)(from, to);
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
