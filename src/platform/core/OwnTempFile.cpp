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
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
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

bool processLives(qint64 pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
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

void removeLeftovers(const QDir &dir, const QRegularExpression &own)
{
    const QStringList entries =
        dir.entryList({QStringLiteral("*") + ownMark + QStringLiteral("*")},
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = own.match(entry);
        if (!m.hasMatch())
            continue;
        const QString path = dir.filePath(entry);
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

} // namespace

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
            ::close(fd);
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

void TOwnTempHold::Hold(const QString &name)
{
    Release();
    FKey = claim(name);
    FName = name;
}

void TOwnTempHold::Release()
{
    if (!FName.isEmpty())
        unclaim(FKey);
    FName.clear();
    FKey.clear();
}

void removeOwnLeftovers(const QString &file)
{
    const QFileInfo info(file);
    removeLeftovers(info.absoluteDir(), ownNames(QRegularExpression::escape(info.fileName())));
}

void removeOwnLeftoversIn(const QString &folder)
{
    removeLeftovers(QDir(folder), ownNames(QStringLiteral(".+")));
}
