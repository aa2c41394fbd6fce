#pragma once

// A file the system cannot look at: while alive, a look at one chosen name
// (stat, lstat, statx, access, as the toolkit's file information and the
// program's own code make them) fails with Error, every time or only the first Times
// times, as a share, a failing disk or a stale handle fails it. Opening and
// reading the file work as ever. The system's look routines are replaced
// for the whole test program: include this header in one source file of a
// test program only.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport
{

struct TStatFailureState {
    std::atomic<bool> active{false};
    char path[4096] = {};
    int error = EIO;
    std::atomic<int> left{-1}; // failures still to come; negative: every look
    std::atomic<int> failed{0};
};

inline TStatFailureState &statFailureState()
{
    static TStatFailureState s;
    return s;
}

// Whether this look at Path fails; counts it.
inline bool statFails(int dirfd, const char *path)
{
    TStatFailureState &s = statFailureState();
    if (!s.active || !path)
        return false;
    char absolute[4096];
    if (path[0] != '/') {
        if (dirfd != AT_FDCWD || !::getcwd(absolute, sizeof absolute))
            return false;
        const std::size_t n = std::strlen(absolute);
        if (n + 1 + std::strlen(path) + 1 > sizeof absolute)
            return false;
        absolute[n] = '/';
        std::strcpy(absolute + n + 1, path);
        path = absolute;
    }
    if (std::strcmp(path, s.path) != 0)
        return false;
    for (int left = s.left; left != 0;)
        if (left < 0 || s.left.compare_exchange_weak(left, left - 1)) {
            ++s.failed;
            errno = s.error;
            return true;
        }
    return false;
}

class StatFailure
{
public:
    explicit StatFailure(const QString &file, int error = EIO, int times = -1)
    {
        TStatFailureState &s = statFailureState();
        const QByteArray path = QFile::encodeName(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
        std::strncpy(s.path, path.constData(), sizeof s.path - 1);
        s.error = error;
        s.left = times;
        s.failed = 0;
        s.active = true;
    }
    ~StatFailure() { statFailureState().active = false; }
    StatFailure(const StatFailure &) = delete;
    StatFailure &operator=(const StatFailure &) = delete;

    // How many looks at the file failed so far.
    static int Failed() { return statFailureState().failed; }
};

inline int lookAt(int dirfd, const char *path, void *buffer, int flags)
{
    if (statFails(dirfd, path))
        return -1;
    return int(::syscall(SYS_newfstatat, dirfd, path, buffer, flags));
}

} // namespace testsupport

extern "C" int stat(const char *__restrict path, struct stat *__restrict buffer) noexcept
{
    return testsupport::lookAt(AT_FDCWD, path, buffer, 0);
}

extern "C" int stat64(const char *__restrict path, struct stat64 *__restrict buffer) noexcept
{
    return testsupport::lookAt(AT_FDCWD, path, buffer, 0);
}

extern "C" int lstat(const char *__restrict path, struct stat *__restrict buffer) noexcept
{
    return testsupport::lookAt(AT_FDCWD, path, buffer, AT_SYMLINK_NOFOLLOW);
}

extern "C" int lstat64(const char *__restrict path, struct stat64 *__restrict buffer) noexcept
{
    return testsupport::lookAt(AT_FDCWD, path, buffer, AT_SYMLINK_NOFOLLOW);
}

extern "C" int fstatat(int dirfd, const char *__restrict path, struct stat *__restrict buffer,
                       int flags) noexcept
{
    return testsupport::lookAt(dirfd, path, buffer, flags);
}

extern "C" int fstatat64(int dirfd, const char *__restrict path, struct stat64 *__restrict buffer,
                         int flags) noexcept
{
    return testsupport::lookAt(dirfd, path, buffer, flags);
}

extern "C" int statx(int dirfd, const char *__restrict path, int flags, unsigned int mask,
                     struct statx *__restrict buffer) noexcept
{
    if (testsupport::statFails(dirfd, path))
        return -1;
    return int(::syscall(SYS_statx, dirfd, path, flags, mask, buffer));
}

extern "C" int access(const char *path, int mode) noexcept
{
    if (testsupport::statFails(AT_FDCWD, path))
        return -1;
    return int(::syscall(SYS_faccessat, AT_FDCWD, path, mode));
}

extern "C" int faccessat(int dirfd, const char *path, int mode, int flags) noexcept
{
    if (testsupport::statFails(dirfd, path))
        return -1;
    if (flags == 0)
        return int(::syscall(SYS_faccessat, dirfd, path, mode));
    return int(::syscall(SYS_faccessat2, dirfd, path, mode, flags));
}
