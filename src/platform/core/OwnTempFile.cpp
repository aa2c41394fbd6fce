#include "platform/core/OwnTempFile.h"

#include "platform/core/WholeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

const QLatin1String ownMark(".~mnemoedit.");

QMutex claimsLock;
QSet<QString> &claims()
{
    static QSet<QString> names;
    return names;
}

// One key for every spelling of a name: its folder's canonical path (a link
// to the folder followed) and its own name, which need not be there yet.
QString claimKey(const QString &name)
{
    const QFileInfo info(name);
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') +
           info.fileName();
}

// The key it was claimed under, for its release.
QString claim(const QString &name)
{
    const QString key = claimKey(name);
    QMutexLocker lock(&claimsLock);
    claims().insert(key);
    return key;
}

void unclaim(const QString &key)
{
    QMutexLocker lock(&claimsLock);
    claims().remove(key);
}

bool claimedHere(const QString &name)
{
    const QString key = claimKey(name);
    QMutexLocker lock(&claimsLock);
    return claims().contains(key);
}

// A process id means something only in its own id space: containers on one
// host may share the machine id and a folder, each with ids of its own.
QByteArray processIdSpace()
{
    char link[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    return n > 0 ? QByteArray(link, int(n)) : QByteArray();
}

// The program's own names of the file named FilePattern (a pattern) of this
// machine; the first group is the maker's process id.
QRegularExpression ownNames(const QString &filePattern)
{
    return QRegularExpression(QStringLiteral("^\\.") + filePattern + QRegularExpression::escape(ownMark) +
                              ownMachineMark() + QStringLiteral("\\.([0-9]{1,10})\\.[0-9a-f]{8}$"));
}

// The folders swept while a TSweepOnce lives, by canonical path.
QMutex sweepLock;
int sweepScopes = 0;
QSet<QString> &sweptFolders()
{
    static QSet<QString> folders;
    return folders;
}

QString folderKey(const QString &folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

bool inSweepScope()
{
    QMutexLocker lock(&sweepLock);
    return sweepScopes > 0;
}

// Whether Folder is swept already while a TSweepOnce lives; one to be swept
// now counts as swept from here on.
bool sweptAlready(const QString &folder)
{
    QMutexLocker lock(&sweepLock);
    if (sweepScopes == 0)
        return false;
    const QString key = folderKey(folder);
    if (sweptFolders().contains(key))
        return true;
    sweptFolders().insert(key);
    return false;
}

// A name let go while its file is still there is a leftover like any other:
// the next clean-up of its folder lists the folder again, also while a
// TSweepOnce lives (a box shown by a failed save runs the event loop, where
// another save may come). Key is the name's claim key: its folder's
// canonical path and its own name.
void sweepAgainIfLeft(const QString &key, const QString &name)
{
    {
        QMutexLocker lock(&sweepLock);
        if (sweepScopes == 0 || sweptFolders().isEmpty())
            return;
    }
    struct stat st;
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return; // gone; one that cannot be looked at may be there
    QMutexLocker lock(&sweepLock);
    sweptFolders().remove(key.left(key.lastIndexOf(QLatin1Char('/'))));
}

// One listing of the folder: only names that carry the mark are looked at
// further, so a folder of thousands of files costs no more than reading it.
void removeLeftovers(const QString &folder, const QRegularExpression &own)
{
    const QByteArray mark = QByteArray(ownMark.data(), ownMark.size());
    QStringList marked;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::strstr(entry->d_name, mark.constData()))
                marked << QFile::decodeName(entry->d_name);
        ::closedir(dir);
    }
    const QDir at(folder);
    for (const QString &entry : marked) {
        const QRegularExpressionMatch m = own.match(entry);
        if (!m.hasMatch())
            continue;
        const QString path = at.filePath(entry);
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == ::getpid() ? claimedHere(path) : processLives(pid))
            continue;
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        ::unlink(name.constData()); // a link goes itself, never what it leads to
    }
}

// Errors a share gives for a while after a file was in use (another handle on
// the server, a scan of the new file): a removal is tried again.
bool busyForAMoment(int error)
{
    return error == EBUSY || error == ETXTBSY || error == EAGAIN || error == EINTR || error == EACCES ||
           error == EIO;
}

} // namespace

bool processLives(qint64 pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString ownMachineMark()
{
    static const QString mark = [] {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(QSysInfo::machineUniqueId());
        hash.addData(QByteArrayView("\n"));
        hash.addData(QSysInfo::machineHostName().toUtf8());
        hash.addData(QByteArrayView("\n"));
        hash.addData(processIdSpace());
        return QString::fromLatin1(hash.result().left(6).toHex());
    }();
    return mark;
}

QString ownTempName(const QString &file)
{
    const QFileInfo info(file);
    return info.dir().filePath(
        QLatin1Char('.') + info.fileName() + ownMark + ownMachineMark() + QLatin1Char('.') +
        QString::number(::getpid()) + QLatin1Char('.') +
        QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

TOwnTempHold::~TOwnTempHold()
{
    Release();
}

bool TOwnTempHold::Create(const QString &file, QString *why, int mode)
{
    Release();
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        const QString name = ownTempName(file);
        const QString key = claim(name);
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(mode));
        if (fd >= 0) {
            FHandle = fd;
            FName = name;
            FKey = key;
            return true;
        }
        error = errno;
        unclaim(key);
    }
    if (why)
        *why = systemErrorText(error);
    return false;
}

bool TOwnTempHold::Open(QFile &file, QIODevice::OpenMode mode, QString *why)
{
    if (FHandle < 0 || ::lseek(FHandle, 0, SEEK_SET) != 0) {
        if (why)
            *why = systemErrorText(FHandle < 0 ? EBADF : errno);
        return false;
    }
    if (!file.open(FHandle, mode, QFileDevice::AutoCloseHandle)) {
        if (why)
            *why = file.errorString();
        return false;
    }
    FHandle = -1;
    return true;
}

QString TOwnTempHold::HandleName() const
{
    return FHandle < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(FHandle);
}

bool TOwnTempHold::NameReaches(int handle) const
{
    struct stat open, named;
    return !FName.isEmpty() && ::fstat(handle, &open) == 0 &&
           ::lstat(QFile::encodeName(FName).constData(), &named) == 0 && S_ISREG(named.st_mode) &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void TOwnTempHold::Hold(const QString &name)
{
    Release();
    FKey = claim(name);
    FName = name;
}

bool TOwnTempHold::Remove(QString *why)
{
    if (FName.isEmpty())
        return true;
    closeHandle();
    const QByteArray name = QFile::encodeName(FName);
    int error = 0;
    for (int attempt = 0;; ++attempt) {
        error = ::unlink(name.constData()) == 0 ? 0 : errno;
        if (error == ENOENT)
            error = 0; // gone already
        if (error == 0 || !busyForAMoment(error) || attempt == 4)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50 << attempt));
    }
    Release();
    if (error != 0 && why)
        *why = systemErrorText(error);
    return error == 0;
}

void TOwnTempHold::closeHandle()
{
    if (FHandle >= 0)
        ::close(FHandle);
    FHandle = -1;
}

void TOwnTempHold::Release()
{
    closeHandle();
    if (!FName.isEmpty()) {
        unclaim(FKey);
        sweepAgainIfLeft(FKey, FName);
    }
    FName.clear();
    FKey.clear();
}

TSweepOnce::TSweepOnce()
{
    QMutexLocker lock(&sweepLock);
    ++sweepScopes;
}

TSweepOnce::~TSweepOnce()
{
    QMutexLocker lock(&sweepLock);
    if (--sweepScopes == 0)
        sweptFolders().clear();
}

void removeOwnLeftovers(const QString &file)
{
    const QFileInfo info(file);
    if (inSweepScope()) {
        removeOwnLeftoversIn(info.absolutePath());
        return;
    }
    removeLeftovers(info.absolutePath(), ownNames(QRegularExpression::escape(info.fileName())));
}

void removeOwnLeftoversIn(const QString &folder)
{
    if (sweptAlready(folder))
        return;
    removeLeftovers(folder, ownNames(QStringLiteral(".+")));
}
