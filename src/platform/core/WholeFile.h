#pragma once

// The one reader and the one writer of whole files, and the backup kept
// beside a file before it is replaced.

#include "platform/core/OwnTempFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <sys/types.h>

// How reading a file whole went.
enum class TReadOutcome {
    Read,      // every byte of it
    Missing,   // there is no such file: the reader's defaults hold
    Unreadable // it is there, but its open or one of its reads failed
};
// The one reader of whole files. Bytes gets every byte of File, or nothing
// when it is missing or unreadable; Why the system's reason of a failure.
// A file that could not be read is not written over in this session unless
// it has been read whole since: writeFileWhole refuses to replace it (the
// file is known by its canonical path, so a link or another spelling of it
// is the same file) and says why, naming it. Where that file is gone, a new
// one may be written. What a reader made of it (empty, defaults) serves
// only for reading: an object that keeps it writes through a TFileHold.
// Only a regular file is read: a pipe, a device or a socket is unreadable.
// Modified gets the time the file was last changed, as the descriptor read
// from tells it (local time), for a file read whole; it is left as it was
// otherwise.
TReadOutcome readFileWhole(const QString &fileName, QByteArray &bytes, QString *why = nullptr,
                           QDateTime *modified = nullptr);
// Reads a text file written by the Windows programs (readFileWhole): UTF-8
// when it carries the UTF-8 mark, Windows-1251 otherwise; lines split at
// CR LF, LF or CR. No lines unless it was read whole.
QStringList readAnsiLines(const QString &fileName, TReadOutcome *outcome = nullptr, QString *why = nullptr);
// readAnsiLines of bytes already read.
QStringList ansiLines(const QByteArray &bytes);
// Says why a write of File was refused because the file could not be read
// (the teller below: a box), once per file until it is read whole again.
// For the writers that have no box of their own for a failed write. False
// when no write of File is refused for that reason.
bool tellRefusedWrite(const QString &fileName);
// How a refused write or a failed read is told: set at start-up by the
// program (a message box); none by default.
void setRefusedWriteTeller(const std::function<void(const QString &why)> &teller);

// What one holder of a file (an object that keeps what it made of the file:
// a catalogue, an ini file, a list a window keeps) knows of its own reads.
// What it made of a read that failed (nothing, defaults) is not the file, so
// it never writes the file until it has itself read it whole again, whatever
// other readers found since. A copy (a window taking another's list) holds
// what the original held.
class TFileHold
{
public:
    // readFileWhole, remembered for this holder.
    TReadOutcome Read(const QString &fileName, QByteArray &bytes, QString *why = nullptr);
    // Whether the last read of this holder failed.
    bool Failed() const { return FFailed; }
    // Before a write of a holder whose last read failed: reads the file whole
    // again. True when the holder must lay its own changes over Fresh (the
    // file now, empty where it has gone); false when its last read was whole,
    // or this one failed too (its write is then refused).
    bool Reread(const QString &fileName, QByteArray &fresh);
    // Why this holder may not write File (names the file and the reason):
    // its last read failed and the file is still there. Empty otherwise.
    QString Refusal(const QString &fileName) const;
    // writeFileWhole, refused while the last read of this holder failed and
    // the file is still there: Why then says so (Refusal).
    bool Write(const QString &fileName, const QByteArray &bytes, QString *why = nullptr,
               const std::function<bool()> &beforeReplace = {});
    // For writers without a box of their own: says why a write of File was
    // refused, once for this holder (tellRefusedWrite where its own read was
    // whole). False when no write of it is refused for an unread file.
    bool TellRefused(const QString &fileName);
    // Says that the last read of File failed and that the file is kept as it
    // is, where nothing else shows it; once for this holder.
    void TellFailedRead(const QString &fileName);

private:
    bool FFailed = false;
    bool FReadTold = false;
    bool FWriteTold = false;
    QString FReason;
};
// Lines in Windows-1251, each ended by CR LF.
QByteArray ansiLinesBytes(const QStringList &lines);
// Writes lines in Windows-1251 with CR LF, as writeFileWhole does.
bool writeAnsiLines(const QString &fileName, const QStringList &lines, QString *why = nullptr);
// Whether a file written in pieces, Size bytes in all, reached the disk
// whole (a full disk may take part of a write without an error).
bool allOnDisk(QFileDevice &file, qint64 size);
// Why a file meant to hold Asked bytes did not reach the disk whole, for the
// details of an error box: a disk that ran out of room (full, or a size
// limit) after taking part of them says so in Russian with both counts (the
// device itself often reports no error then); an error of the device itself
// is named as such with the system's reason (deviceErrorText). Empty when
// nothing went wrong.
QString writeFailureText(QFileDevice &file, qint64 asked);
// An error the device reported (errno), for the details of an error box.
QString deviceErrorText(int error);
// Puts what was written to File on its device and learns what closing the
// file will say, before a rename gives it its name: a save file's commit
// does neither. A disk or share that fails at either makes the write fail,
// with the device's reason in Why.
bool syncToDevice(QFileDevice &file, QString *why = nullptr);
// The save file of the program, in place of the toolkit's: the new content
// of File goes to a temporary file of the program's own beside it, which
// takes File's name whole at Commit, never before. The temporary is written
// through the descriptor that made it, and takes File's name only while its
// own name still reaches it: someone who may write in the folder cannot
// lead the bytes, or the rename, to another file by a link put in its place.
// A kill leaves that name on any file system (on a share there is no
// unnamed file), and the next save in that folder removes it with whatever
// else stopped writers left there (removeOwnLeftoversIn, once a save: each
// save file holds a TSweepOnce). A symbolic link is written through: the
// temporary is made beside its target, which it replaces, and
// the link stays. An existing file keeps its mode; a folder, a pipe or a
// device, and a file the user may not write, are refused at the open, all
// asked of the file itself through a descriptor, so a look by name that
// fails (a share) changes none of it; a name that cannot be opened for
// another reason than that there is no such file is refused with that
// reason. Its bytes are on the disk only once syncToDevice said so, before
// Commit.
class TOwnSaveFile : public QFile
{
public:
    explicit TOwnSaveFile(const QString &fileName);
    ~TOwnSaveFile() override;
    TOwnSaveFile(const TOwnSaveFile &) = delete;
    TOwnSaveFile &operator=(const TOwnSaveFile &) = delete;

    // Only for writing: WriteOnly, with Text if need be.
    bool open(OpenMode mode) override;
    // The name the content takes at Commit (as given, a link's name).
    QString fileName() const override { return FFileName; }
    // Closes the temporary and gives it the file's name; false, with the
    // reason in errorString, when a write or the close failed or the name
    // could not be taken: the temporary is gone then, the file as it was.
    bool commit();
    // Drops what was written: the temporary goes, the file stays as it was.
    void cancelWriting();

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    void dropTemporary();
    QString FFileName;
    QString FTarget;   // where the content goes: a link's target
    TSweepOnce FSweep; // the writes made while this one lives list its folder no more
    TOwnTempHold FTemp;
    bool FWriteFailed = false;
};
// Where a write of File puts its bytes: a symbolic link's target, followed
// as far as it goes even where it is not there.
QString savedTarget(const QString &file);
// Writes bytes to a file through a temporary one that takes its place only
// when all of them reached the disk: a failure leaves the old file whole.
// A file that readFileWhole found unreadable is not replaced (see there).
// A symbolic link is written through and stays a link. BeforeReplace runs
// once the new bytes are all on disk, while the old file still has its name
// (a backup is taken there); its false drops the new file. Why receives the
// reason of a failure; when BeforeReplace said no, what BeforeReplace put
// there (it starts empty).
bool writeFileWhole(const QString &fileName, const QByteArray &bytes, QString *why = nullptr,
                    const std::function<bool()> &beforeReplace = {});
// The system calls syncToDevice makes: the sync of the file and the close of
// a second handle to it (a share reports at every close what the last one
// would); and the renames that take a file from its name and give it back
// (TFileAside); the open and the reads of readFileWhole. Only tests replace
// them, to make a device fail; null restores the system's own.
struct TDeviceCalls {
    int (*Sync)(int fd) = nullptr;
    int (*Close)(int fd) = nullptr;
    int (*Rename)(const char *from, const char *to) = nullptr;
    int (*Open)(const char *path, int flags) = nullptr;
    ssize_t (*Read)(int fd, void *buffer, size_t size) = nullptr;
};
void setDeviceCallsForTests(const TDeviceCalls &calls);
// How keeping a backup of a file went.
enum class TBackupOutcome {
    Kept,
    NotMade,       // no link or copy of the file could be made
    OldBackupStays // the earlier backup could not be replaced
};
// Keeps the present content of File (a symbolic link followed) under the
// name Backup: a hard link to it, or a copy written whole where the folder
// takes no link. File keeps its name and bytes throughout, and the earlier
// backup is replaced in one rename, so each name always holds a whole file.
// The link or copy waits under a temporary name of the program's own, which
// takes the backup's name only while it still reaches that link or copy
// (as a save file's does): one put in its place is never renamed.
// The new content must then replace File by a rename (writeFileWhole, a
// save file's commit), never be written into it in place.
TBackupOutcome keepBackupCopy(const QString &file, const QString &backup, QString *why = nullptr);
// Whether two names reach one file (links followed, any spelling of a path).
bool sameFile(const QString &a, const QString &b);
// The system's text of an error number (strerror).
QString systemErrorText(int error);
// rename(2), or what a test put in its place (TDeviceCalls::Rename).
int renameThroughDeviceCalls(const char *from, const char *to);
