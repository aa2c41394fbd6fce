#pragma once

// Turns of the writers of one file that programs on several machines add to
// (the catalogue of a shared working folder): whoever reads, merges and
// writes it holds the turn from the read to the rename, so no two writes lay
// their changes over the same old file. The turn is a lock file beside the
// file, made by exclusive creation, which works on local disks, NFS and SMB
// alike (a file lock would not: SMB makes it mandatory, NFS may not have
// it). It carries the program's own hidden mark and its maker's machine,
// process and time, so a stopped maker's lock is taken over: this machine's
// at once when its process is gone, any other once it is older than a write
// can take (by the clock of the disk that holds it). One that is not a whole
// lock (empty, cut short) once it is older than its making takes, since its
// maker writes it right after making it; one that cannot be read by its age
// alone. Anything but a file at its name (a folder, a link) is never a turn:
// it is said at once and never taken. No temporary-file clean-up takes it:
// its name is not of that pattern.

#include <QByteArray>
#include <QString>

class TTurnLock
{
public:
    // The turn of File (a symbolic link's target: the file written).
    explicit TTurnLock(const QString &file);
    ~TTurnLock();
    TTurnLock(const TTurnLock &) = delete;
    TTurnLock &operator=(const TTurnLock &) = delete;

    // Waits for the turn a few seconds at most; false, with the reason in
    // Why (another writer holds it, something that is no lock stands at the
    // lock file's name, or the lock file cannot be made). In a program with
    // windows the wait shows itself: the wait cursor, and the windows
    // repainted, while no input, timer or socket is handled, so nothing
    // else starts meanwhile; a Take made from what the wait handles tries
    // once and does not wait.
    bool Take(QString *why = nullptr);
    // Whether the lock file is still the one this made: checked right before
    // the new file takes the old one's name, since a maker stopped for longer
    // than any write takes has lost its turn.
    bool Held() const;
    // Removes the lock file, when it is the one this made; nothing else.
    // False, with the reason in Why, when it could not be read back or
    // removed: it may stay, and other writers then wait until it is older
    // than any write.
    bool Release(QString *why = nullptr);
    const QString &LockName() const { return FLockName; }

private:
    QString FFileName;
    QString FLockName;
    QByteArray FContent; // what this made, empty while it holds no turn
};

// The lock file of File's turns: ".<name>.~mnemoedit.lock" beside it.
QString turnLockName(const QString &file);
// How long Take waits for another writer (milliseconds): a few seconds. Only
// tests change it; a negative value restores it.
void setTurnWaitForTests(int ms);
