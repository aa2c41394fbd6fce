#pragma once

// A file that is there but cannot be read: while alive, the open or every
// read of one chosen file fails with Error, as a disk, a share or a
// permission would fail it. Other files are read as usual. Only the one
// whole-file reader is reached (its open and read calls).

#include "platform/core/WholeFile.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{

class ReadFailure
{
public:
    enum TAt { Open, Read };

    ReadFailure(const QString &file, TAt at, int error = EIO)
    {
        struct stat st {
        };
        const bool there = ::stat(QFile::encodeName(file).constData(), &st) == 0;
        state() = {at, error, there ? st.st_dev : dev_t(-1), there ? st.st_ino : ino_t(-1)};
        setDeviceCallsForTests({nullptr, nullptr, nullptr, &open, &read});
    }
    ~ReadFailure() { setDeviceCallsForTests({}); }
    ReadFailure(const ReadFailure &) = delete;
    ReadFailure &operator=(const ReadFailure &) = delete;

private:
    struct TState {
        TAt at;
        int error;
        dev_t dev;
        ino_t ino;
    };
    static TState &state()
    {
        static TState s{};
        return s;
    }
    static bool chosen(const struct stat &st) { return st.st_dev == state().dev && st.st_ino == state().ino; }
    static int open(const char *path, int flags)
    {
        struct stat st;
        if (state().at == Open && ::stat(path, &st) == 0 && chosen(st)) {
            errno = state().error;
            return -1;
        }
        return ::open(path, flags);
    }
    static ssize_t read(int fd, void *buffer, size_t size)
    {
        struct stat st;
        if (state().at == Read && ::fstat(fd, &st) == 0 && chosen(st)) {
            errno = state().error;
            return -1;
        }
        return ::read(fd, buffer, size);
    }
};

} // namespace testsupport
