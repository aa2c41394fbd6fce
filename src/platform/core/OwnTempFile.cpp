#include "platform/core/OwnTempFile.h"

#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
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

QString claimKey(const QString &name)
{
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

void claim(const QString &name)
{
    QMutexLocker lock(&claimsLock);
    claims().insert(claimKey(name));
}

void unclaim(const QString &name)
{
    QMutexLocker lock(&claimsLock);
    claims().remove(claimKey(name));
}

bool claimedHere(const QString &name)
{
    QMutexLocker lock(&claimsLock);
    return claims().contains(claimKey(name));
}

bool processLives(qint64 pid)
{
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

int openForLock(const QString &path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

} // namespace

QString ownTempName(const QString &file)
{
    const QFileInfo info(file);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + ownMark +
                               QString::number(::getpid()) + QLatin1Char('.') +
                               QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                        QLatin1Char('0')));
}

TOwnTempHold::~TOwnTempHold()
{
    Release();
}

bool TOwnTempHold::Create(const QString &file, QString *why)
{
    Release();
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        const QString name = ownTempName(file);
        claim(name);
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            FName = name;
            FLock = fd;
            return true;
        }
        error = errno;
        unclaim(name);
    }
    if (why)
        *why = systemErrorText(error);
    return false;
}

void TOwnTempHold::Hold(const QString &name, const QString &path)
{
    Release();
    claim(name);
    FName = name;
    FLock = openForLock(path, O_RDONLY);
    if (FLock >= 0)
        (void)::flock(FLock, LOCK_SH | LOCK_NB);
}

void TOwnTempHold::Release()
{
    if (FLock >= 0)
        ::close(FLock);
    FLock = -1;
    if (!FName.isEmpty())
        unclaim(FName);
    FName.clear();
}

void removeOwnLeftovers(const QString &file)
{
    const QFileInfo info(file);
    const QRegularExpression own(QStringLiteral("^\\.") + QRegularExpression::escape(info.fileName()) +
                                 QRegularExpression::escape(ownMark) +
                                 QStringLiteral("([0-9]{1,10})\\.[0-9a-f]{8}$"));
    const QDir dir = info.absoluteDir();
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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
        if (S_ISLNK(st.st_mode)) {
            ::unlink(name.constData()); // a link goes itself, never what it leads to
            continue;
        }
        // A maker elsewhere (another machine on a share) holds its lock.
        const int fd = openForLock(path, O_RDONLY);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(name.constData());
        ::close(fd);
    }
}
