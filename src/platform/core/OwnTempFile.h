#pragma once

// Temporary files of the program's own beside a file it writes: hidden, with
// the program's mark and their maker (its machine and process) in the name,
// so that a clean-up takes no name a user would choose, none of another
// machine sharing the folder and none that a running save or job still
// holds. No file lock marks them: a share that makes locks mandatory (SMB)
// would refuse the program's own reads and writes of a locked file through a
// second handle, and NFS takes no exclusive lock through a read-only one.

#include <QFile>
#include <QString>

// A fresh name of that kind beside File:
// ".<name>.~mnemoedit.<machine>.<pid>.<8 hex>".
QString ownTempName(const QString &file);
// The mark of this machine in those names: 12 hex digits of its identity
// (machine id, host name, process id space), the same for every process on
// it that shares its process ids.
QString ownMachineMark();
// Whether process Pid of this machine's process id space still runs.
bool processLives(qint64 pid);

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
    // under a fresh name beside File, never through a link, and holds it
    // with the descriptor that made it; false with the system's reason in
    // Why. The file is written and read through that descriptor (Open,
    // HandleName), never by its name: anyone who may write in the folder
    // could have put a link to another file in its place meanwhile.
    bool Create(const QString &file, QString *why = nullptr, int mode = 0600);
    // Opens File on the descriptor Create made, at the file's start: File
    // owns it from then on and closes it. False, with the reason in Why,
    // when there is none (handed on already) or File would not take it.
    bool Open(QFile &file, QIODevice::OpenMode mode, QString *why = nullptr);
    // A name that reaches the made file itself, whatever its own name leads
    // to now, for code that opens files only by name (the print engine): the
    // process's entry of the descriptor. Empty once the descriptor is handed
    // on or closed.
    QString HandleName() const;
    // Whether the name still reaches the file open on Handle: nothing else,
    // a link included, has been put in its place.
    bool NameReaches(int handle) const;
    // Holds Name (one of ownTempName's) for a file that is about to take
    // Name by a rename: the claim comes first, so no clean-up of this
    // process finds it unheld under its new name.
    void Hold(const QString &name);
    // Removes the file: its descriptor is closed first (a share keeps the
    // name of a file that is open), then the name goes (a link itself, never
    // what it leads to), tried again for a moment while the device says the
    // file is busy. False, with the reason in Why, when the name stays; the
    // hold lets it go either way, so the next clean-up of its folder takes it.
    bool Remove(QString *why = nullptr);
    // Lets it go, closing its descriptor; the file stays where it is.
    void Release();
    const QString &Name() const { return FName; }

private:
    void closeHandle();
    QString FName;
    QString FKey;     // what the claim is known by
    int FHandle = -1; // the descriptor Create made, until handed on
};

// While one lives, what stopped writers left in a folder is taken once: the
// first clean-up of a folder lists it, the later ones of that folder and of
// its files find it done, until the last one alive ends. A save file holds
// one from its making to its end, so the writes a save makes meanwhile (its
// backup, the catalogue, the topology) add no listing of the folder: a
// folder on a share with thousands of files costs a save one listing. A
// name of this process let go while its file stays (a set-aside that could
// not go back) makes its folder's next clean-up list it again.
class TSweepOnce
{
public:
    TSweepOnce();
    ~TSweepOnce();
    TSweepOnce(const TSweepOnce &) = delete;
    TSweepOnce &operator=(const TSweepOnce &) = delete;
};

// Removes the program's own temporary files of File left beside it by makers
// that hold them no more (a kill, a failed unlink): names of this machine
// whose process has ended, or of this process unclaimed. Nothing else: no
// name of another machine, nor of the earlier pattern without a machine.
// While a TSweepOnce lives it takes them with the rest of the folder's.
void removeOwnLeftovers(const QString &file);
// The same for the program's own temporary files of any file in Folder.
void removeOwnLeftoversIn(const QString &folder);
