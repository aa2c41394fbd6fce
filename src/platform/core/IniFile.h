#pragma once

// Ini files with the rules of the Windows profile files the system shares
// with its Windows programs: case-insensitive sections and keys, values kept
// raw (trimmed, never escaped; one pair of enclosing double quotes is dropped
// on read), Booleans as 0/1, Windows-1251 text, CR LF line ends. Lines before
// the first section, comments and lines without "=" survive a rewrite.
// QSettings is not used: its escaping would corrupt them.

#include "platform/core/Exception.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QFileDevice;

class TCustomIniFile
{
public:
    explicit TCustomIniFile(const QString &fileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile &) = delete;
    TCustomIniFile &operator=(const TCustomIniFile &) = delete;

    const QString &FileName() const { return FFileName; }

    virtual QString ReadString(const QString &section, const QString &ident, const QString &def) const = 0;
    virtual void WriteString(const QString &section, const QString &ident, const QString &value) = 0;
    // Keys of a section, in file order.
    virtual void ReadSection(const QString &section, QStringList &idents) const = 0;
    virtual void ReadSections(QStringList &sections) const = 0;
    // "key=value" lines of a section, in file order.
    virtual void ReadSectionValues(const QString &section, QStringList &values) const = 0;
    virtual void EraseSection(const QString &section) = 0;
    virtual void DeleteKey(const QString &section, const QString &ident) = 0;
    // Writes pending changes to disk; false (file untouched) when that fails.
    virtual bool UpdateFile() = 0;

    // Decimal, or hexadecimal with "$" or "0x"; def when the text is no number.
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    void WriteInteger(const QString &section, const QString &ident, int value);
    bool ReadBool(const QString &section, const QString &ident, bool def) const;
    void WriteBool(const QString &section, const QString &ident, bool value);
    // "." is the decimal separator whatever the locale.
    double ReadFloat(const QString &section, const QString &ident, double def) const;
    void WriteFloat(const QString &section, const QString &ident, double value);
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;

private:
    QString FFileName;
};

// The whole file held in memory; UpdateFile writes it (to a temporary file
// renamed over the old one).
class TMemIniFile : public TCustomIniFile
{
public:
    explicit TMemIniFile(const QString &fileName);
    ~TMemIniFile() override;

    QString ReadString(const QString &section, const QString &ident, const QString &def) const override;
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    void ReadSection(const QString &section, QStringList &idents) const override;
    void ReadSections(QStringList &sections) const override;
    void ReadSectionValues(const QString &section, QStringList &values) const override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &ident) override;
    bool UpdateFile() override;

    void Clear();
    // The file's text as lines, and replacing the content from lines.
    QStringList GetStrings() const;
    void SetStrings(const QStringList &lines);
    bool Modified() const { return FModified; }

protected:
    // Reads the file again, dropping unsaved changes.
    void reload();

private:
    struct Entry {
        QString key;   // empty for a comment line kept as it stood
        QString value; // the raw line for a comment
        bool comment = false;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static const Entry *findEntry(const Section &s, const QString &key);

    QStringList FPreamble; // lines before the first section, as they stood
    std::vector<Section> FSections;
    bool FModified = false;
};

// Writes through to disk at every change and reads the file again when another
// writer changed it, as the Windows profile functions do. A write that cannot
// reach the disk raises EIniFileException and leaves the file's content as the
// answer to later reads.
class TIniFile : public TMemIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    QString ReadString(const QString &section, const QString &ident, const QString &def) const override;
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    void ReadSection(const QString &section, QStringList &idents) const override;
    void ReadSections(QStringList &sections) const override;
    void ReadSectionValues(const QString &section, QStringList &values) const override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &ident) override;

private:
    void refresh() const;
    // Writes the change just made, or drops it and raises EIniFileException.
    void writeThrough();
    void stamp() const;
    mutable QDateTime FStamp;
    mutable qint64 FSize = -1;
};

// Reads a text file written by the Windows programs: UTF-8 when it carries
// the UTF-8 mark, Windows-1251 otherwise; lines split at CR LF, LF or CR.
QStringList readAnsiLines(const QString &fileName, bool *ok = nullptr);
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
// file will say, before a rename gives it its name: the toolkit's save file
// ignores both. A disk or share that fails at either makes the write fail,
// with the device's reason in Why.
bool syncToDevice(QFileDevice &file, QString *why = nullptr);
// Writes bytes to a file through a temporary one that takes its place only
// when all of them reached the disk: a failure leaves the old file whole.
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
// (TFileAside). Only tests replace them, to make a device fail; null
// restores the system's own.
struct TDeviceCalls {
    int (*Sync)(int fd) = nullptr;
    int (*Close)(int fd) = nullptr;
    int (*Rename)(const char *from, const char *to) = nullptr;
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
// The new content must then replace File by a rename (writeFileWhole, a
// save file's commit), never be written into it in place.
TBackupOutcome keepBackupCopy(const QString &file, const QString &backup, QString *why = nullptr);
// Takes a file from its name until it is put back or dropped, so that no
// reader finds it there meanwhile: it is renamed to a name of its own beside
// it. A symbolic link is followed: its target moves and the link stays (a
// save file writes through it again). Where the target cannot move (its
// folder takes no change, a read-only share) the link itself is taken, so
// the name reaches no block of the old file either way. Put back when
// neither is called.
class TFileAside
{
public:
    explicit TFileAside(const QString &file);
    ~TFileAside();
    TFileAside(const TFileAside &) = delete;
    TFileAside &operator=(const TFileAside &) = delete;

    // False when the file is there but could not leave its name (Why says why).
    bool Ok() const { return FWhy.isEmpty(); }
    const QString &Why() const { return FWhy; }
    // The link was taken because its target could not move: Target is that
    // target and TargetWhy the reason. Dropping it removes the link.
    bool LinkTaken() const { return !FTargetWhy.isEmpty(); }
    const QString &Target() const { return FTarget; }
    const QString &TargetWhy() const { return FTargetWhy; }
    // The file goes for good.
    void Drop();
    // The file takes its name again, at once or never: false leaves it under
    // its own name, for RemoveLeftBehind, and Why gives the name it could not
    // take and the reason, a line each (as a failure's details go on).
    bool PutBack(QString *why = nullptr);
    // Removes the files earlier set-asides of File left where they could not
    // finish (a stop before the drop, a drop that failed): the names of that
    // pattern beside File and beside its link's target, nothing else.
    static void RemoveLeftBehind(const QString &file);

private:
    bool takeAway(const QString &name, int *error);
    QString FName;  // the name it left
    QString FAside; // where it waits, empty when there was none
    QString FWhy;
    QString FTarget; // a link's target
    QString FTargetWhy;
};
// Removes the file a name reaches: a symbolic link's target goes and the
// link stays, so a later write goes through it again; only where the target
// cannot be removed does the link go in its place. False when the name still
// reaches a file.
bool removeThroughLink(const QString &file);
// Whether two names reach one file (links followed, any spelling of a path).
bool sameFile(const QString &a, const QString &b);
// Backslashes of a path read from a file become slashes.
QString normalizePath(const QString &path);
