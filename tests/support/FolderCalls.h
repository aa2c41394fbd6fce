#pragma once

// What a shared working folder does to the program's own temporary files
// (names with the program's mark, OwnTempFile): someone else who may write
// there swaps a fresh one for a link to another file before the program
// writes it; the share refuses to remove one for a while (another handle on
// the server still has it); and how often the folder is listed. The opens,
// removals and listings of the program and of the toolkit go through the
// routines below in place of the system's; include this header in one
// source file of a test program only.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{

struct FolderCallsState {
    std::mutex lock;
    QByteArray victim;    // what a swapped temporary's link leads to; empty: none is swapped
    int swapped = 0;      // temporaries swapped so far
    int spared = 0;       // temporaries still to be made before the one swapped
    int failRemovals = 0; // removals of own temporaries still to fail
    int removalError = 0;
    int failedRemovals = 0;
    bool counting = false; // the listings of one folder are counted
    dev_t listedDev = 0;   // that folder
    ino_t listedIno = 0;
    int listings = 0;
};

inline FolderCallsState &folderCalls()
{
    static FolderCallsState s;
    return s;
}

inline bool ownTemporary(const char *path)
{
    return path && std::strstr(path, ".~mnemoedit.");
}

// While alive, the next temporary file of the program's own that is made
// (created exclusively) after Spared others is replaced at once, before
// anything is written to it, by a symbolic link to Victim.
class TempSwap
{
public:
    explicit TempSwap(const QString &victim, int spared = 0)
    {
        std::lock_guard<std::mutex> hold(folderCalls().lock);
        folderCalls().victim = QFile::encodeName(victim);
        folderCalls().swapped = 0;
        folderCalls().spared = spared;
    }
    ~TempSwap()
    {
        std::lock_guard<std::mutex> hold(folderCalls().lock);
        folderCalls().victim.clear();
    }
    TempSwap(const TempSwap &) = delete;
    TempSwap &operator=(const TempSwap &) = delete;
    // Whether a temporary was swapped.
    static bool Swapped() { return folderCalls().swapped > 0; }
};

// While alive, the next Times removals of the program's own temporary files
// fail with Error, as a share fails them while the file is still in use on
// the server.
class RemovalFailure
{
public:
    explicit RemovalFailure(int times, int error = EBUSY)
    {
        std::lock_guard<std::mutex> hold(folderCalls().lock);
        folderCalls().failRemovals = times;
        folderCalls().removalError = error;
        folderCalls().failedRemovals = 0;
    }
    ~RemovalFailure()
    {
        std::lock_guard<std::mutex> hold(folderCalls().lock);
        folderCalls().failRemovals = 0;
    }
    RemovalFailure(const RemovalFailure &) = delete;
    RemovalFailure &operator=(const RemovalFailure &) = delete;
    // How many removals failed so far.
    static int Failed() { return folderCalls().failedRemovals; }
};

// While alive, counts the listings of Folder, however it is spelled.
class FolderListings
{
public:
    explicit FolderListings(const QString &folder)
    {
        struct stat st {
        };
        const bool there = ::stat(QFile::encodeName(folder).constData(), &st) == 0;
        std::lock_guard<std::mutex> hold(folderCalls().lock);
        folderCalls().counting = there;
        folderCalls().listedDev = st.st_dev;
        folderCalls().listedIno = st.st_ino;
        folderCalls().listings = 0;
    }
    ~FolderListings()
    {
        std::lock_guard<std::mutex> hold(folderCalls().lock);
        folderCalls().counting = false;
    }
    FolderListings(const FolderListings &) = delete;
    FolderListings &operator=(const FolderListings &) = delete;
    int Count() const { return folderCalls().listings; }
};

inline int openInFolder(const char *path, int flags, va_list args)
{
    const bool takesMode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = takesMode ? mode_t(va_arg(args, int)) : 0;
    const int fd = ::openat(AT_FDCWD, path, flags, mode);
    if (fd < 0 || (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL) || !ownTemporary(path))
        return fd;
    FolderCallsState &s = folderCalls();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.victim.isEmpty() && s.swapped == 0 && s.spared-- <= 0 && ::unlinkat(AT_FDCWD, path, 0) == 0 &&
        ::symlink(s.victim.constData(), path) == 0)
        ++s.swapped;
    return fd;
}

} // namespace testsupport

extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = testsupport::openInFolder(path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int unlink(const char *path) noexcept
{
    testsupport::FolderCallsState &s = testsupport::folderCalls();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.failRemovals > 0 && testsupport::ownTemporary(path)) {
            --s.failRemovals;
            ++s.failedRemovals;
            errno = s.removalError;
            return -1;
        }
    }
    return ::unlinkat(AT_FDCWD, path, 0);
}

extern "C" DIR *opendir(const char *name)
{
    testsupport::FolderCallsState &s = testsupport::folderCalls();
    struct stat st;
    if (::stat(name, &st) == 0) {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.counting && st.st_dev == s.listedDev && st.st_ino == s.listedIno)
            ++s.listings;
    }
    const int fd = ::openat(AT_FDCWD, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return nullptr;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    return dir;
}
