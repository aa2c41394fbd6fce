#pragma once

// The program's own temporary files as tests see them: names a maker would
// leave, and whether another handle finds a lock on one.

#include "platform/core/OwnTempFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport
{

// The name of a temporary file of File beside it, made by process Pid of a
// machine with the mark Machine (this one's by default).
inline QString ownLeftoverName(const QString &file, long long pid, const char *hex = "0badf00d",
                               const QString &machine = ownMachineMark())
{
    const QFileInfo info(file);
    return info.dir().filePath(QStringLiteral(".%1.~mnemoedit.%2.%3.%4")
                                   .arg(info.fileName(), machine)
                                   .arg(pid)
                                   .arg(QLatin1String(hex)));
}

// What a share with mandatory locks (SMB) would hold against the program's
// own reads and writes through a second handle: a record lock or a file
// lock another handle finds on Path. Empty when there is none.
inline QString lockOn(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("not opened");
    QString found;
    struct flock record = {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &record) != 0 || record.l_type != F_UNLCK)
        found = QStringLiteral("a record lock");
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        found = QStringLiteral("a file lock");
    ::close(fd); // a lock taken here goes with it
    return found;
}

} // namespace testsupport
