#pragma once

// A folder on a share (SMB, NFS) or a FAT disk as a writer finds it: no
// unnamed temporary file (an open with O_TMPFILE is refused, so the
// toolkit's save file would name one beside the file) and no hard link (a
// backup is a copy). The toolkit's opens (open64) and the program's links
// go through the routines below in place of the system's; include this
// header in one source file of a test program only.

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport
{

inline std::atomic<bool> &shareFolderActive()
{
    static std::atomic<bool> active{false};
    return active;
}

// While alive, every folder of this process behaves as a share's.
class ShareFolder
{
public:
    ShareFolder() { shareFolderActive() = true; }
    ~ShareFolder() { shareFolderActive() = false; }
    ShareFolder(const ShareFolder &) = delete;
    ShareFolder &operator=(const ShareFolder &) = delete;
};

inline int open64OnShare(const char *path, int flags, va_list args)
{
    const bool takesMode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = takesMode ? mode_t(va_arg(args, int)) : 0;
    if (shareFolderActive() && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::openat(AT_FDCWD, path, flags, mode);
}

} // namespace testsupport

extern "C" int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = testsupport::open64OnShare(path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int link(const char *from, const char *to) noexcept
{
    if (testsupport::shareFolderActive()) {
        errno = EPERM;
        return -1;
    }
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}
