#pragma once

// Temporary files of the program's own beside a file it writes: hidden, with
// the program's mark and their maker (its machine and process) in the name,
// so that a clean-up takes no name a user would choose, none of another
// machine sharing the folder and none that a running save or job still
// holds. No file lock marks them: a share that makes locks mandatory (SMB)
// would refuse the program's own reads and writes of a locked file through a
// second handle, and NFS takes no exclusive lock through a read-only one.

#include <QString>

// A fresh name of that kind beside File:
// ".<name>.~mnemoedit.<machine>.<pid>.<8 hex>".
QString ownTempName(const QString &file);
// The mark of this machine in those names: 12 hex digits of its identity
// (machine id, host name, process id space), the same for every process on
// it that shares its process ids.
QString ownMachineMark();

// What makes a temporary file held: its name claimed by this process for as
// long as the hold lives. A clean-up in another process of this machine sees
// the maker's process live; one on another machine never takes the name.
class TOwnTempHold
{
public:
    TOwnTempHold() = default;
    ~TOwnTempHold();
    TOwnTempHold(const TOwnTempHold &) = delete;
    TOwnTempHold &operator=(const TOwnTempHold &) = delete;

    // Makes an empty file (owner-only, or Mode less the process's mask)
    // under a fresh name beside File and holds it; false with the system's
    // reason in Why. The file is read and written by name, through any handle.
    bool Create(const QString &file, QString *why = nullptr, int mode = 0600);
    // Holds Name (one of ownTempName's) for a file that is about to take
    // Name by a rename: the claim comes first, so no clean-up of this
    // process finds it unheld under its new name.
    void Hold(const QString &name);
    // Lets it go; the file stays where it is.
    void Release();
    const QString &Name() const { return FName; }

private:
    QString FName;
    QString FKey; // what the claim is known by
};

// Removes the program's own temporary files of File left beside it by makers
// that hold them no more (a kill, a failed unlink): names of this machine
// whose process has ended, or of this process unclaimed. Nothing else: no
// name of another machine, nor of the earlier pattern without a machine.
void removeOwnLeftovers(const QString &file);
// The same for the program's own temporary files of any file in Folder.
void removeOwnLeftoversIn(const QString &folder);
