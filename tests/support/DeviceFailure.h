#pragma once

// A disk or share that fails where a whole-file write puts its bytes on the
// device (the sync, or the close that follows it) or where a file is set
// aside and put back (the rename), or a process stopped there.

#include "platform/core/IniFile.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace testsupport
{

// While alive, the At-th sync, close or rename (counted from one, every
// whole-file write makes one sync and one close before its rename) fails
// with Error, or with Stop ends the process there at once, as a kill would
// (for a death test).
class DeviceFailure
{
public:
    enum TCall { Sync, Close, Rename };
    enum TWhat { Fail, Stop };

    explicit DeviceFailure(TCall call, int at = 1, TWhat what = Fail, int error = EIO)
    {
        state() = {call, at, what, error, 0, 0, 0};
        setDeviceCallsForTests({&sync, &close, &rename});
    }
    ~DeviceFailure() { setDeviceCallsForTests({}); }
    DeviceFailure(const DeviceFailure &) = delete;
    DeviceFailure &operator=(const DeviceFailure &) = delete;

    // How many syncs were asked for so far.
    static int Syncs() { return state().syncs; }

private:
    struct TState {
        TCall call;
        int at;
        TWhat what;
        int error;
        int syncs;
        int closes;
        int renames;
    };
    static TState &state()
    {
        static TState s{};
        return s;
    }
    static int hit(TCall call, int count)
    {
        const TState &s = state();
        if (s.call != call || count != s.at)
            return 0;
        if (s.what == Stop)
            ::_exit(0);
        errno = s.error;
        return -1;
    }
    static int sync(int fd)
    {
        if (hit(Sync, ++state().syncs) != 0)
            return -1;
        return ::fsync(fd);
    }
    static int close(int fd)
    {
        if (hit(Close, ++state().closes) != 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        return ::close(fd);
    }
    static int rename(const char *from, const char *to)
    {
        if (hit(Rename, ++state().renames) != 0)
            return -1;
        return ::rename(from, to);
    }
};

} // namespace testsupport
