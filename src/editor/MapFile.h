#pragma once

// The local catalogue of schemes, Map.mmn: one section per scheme in
// catalogue order, ANSI text with CR LF, ini rules kept exactly (raw key
// lines, case-insensitive names, the first of two equal sections wins).
// One catalogue object serves every window of a working folder
// (SharedMapFile), so a window never writes over what another one added; a
// program on another machine sharing the folder has its own, so every write
// takes the file as it is now and lays this program's own changes over it.

#include "foundation/VexTypes.h"
#include "platform/core/Colors.h"
#include "platform/core/IniFile.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// One scheme as the catalogue and the scheme menus know it.
struct TMapRecordType {
    QString MnmName = QStringLiteral("<Без имени>");
    QString DBFName;
    QString LongName = QStringLiteral("<Без имени>");
    TColor Color = 0;
    int Scale = 100;
    int Width = 200;
    int Height = 200;
    TDateTime DateTime = 0;
    bool F_Show = true;
    QString MMenu1;
    QString MMenu2;
};

// The catalogue's date and time text: "dd.MM.yyyy hh:mm:ss"; reading gives
// false for an empty or unreadable text.
QString MapDateTimeToStr(TDateTime DT);
bool MapStrToDateTime(const QString &Text, TDateTime &DT);
TDateTime MapNow();

class TMapFile : public TCustomIniFile
{
public:
    // An empty catalogue, then the file when it exists.
    explicit TMapFile(const QString &FileName);
    ~TMapFile() override;

    void Clear();
    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const override;
    // A missing section is appended at the end; an existing key is replaced in place.
    void WriteString(const QString &Section, const QString &Ident, const QString &Value) override;
    void ReadSection(const QString &Section, QStringList &Strings) const override;
    void ReadSections(QStringList &Strings) const override;
    void ReadSectionValues(const QString &Section, QStringList &Strings) const override;
    // For every section in order, its value of Ident.
    void ReadSectionsString(const QString &Ident, const QString &Default, QStringList &Strings) const;
    void EraseSection(const QString &Section) override;
    void DeleteKey(const QString &Section, const QString &Ident) override;
    // Writes the whole catalogue (temporary file renamed over the old one)
    // as Refresh makes it: what others wrote since stays. The file is
    // Windows-1251 whatever it was read in: an entry holding a character
    // that code page lacks makes the write fail, naming the entries. The
    // writers of the file on every machine take turns (TTurnLock) from the
    // read to the rename; a turn not had within a few seconds is a failed
    // write. A write that fails leaves the catalogue as it was before it.
    bool UpdateFile() override;
    // Reads the file whole; where it has changed since this catalogue last
    // read or wrote it whole (another program, another object on the file),
    // the catalogue becomes the file as it is now with this catalogue's own
    // changes since laid over it: an entry added, changed or deleted here
    // wins (each of its keys over the file's), so does an order changed
    // here; every other entry is as the file has it. A file that cannot be
    // read, or is gone, changes nothing. A file that cannot be a writer's
    // whole catalogue (empty where it listed entries, or ending inside a
    // line or a section) is damage, said once: every entry here stays, and
    // the file's whole entries this catalogue lacks (and did not delete)
    // come after them. A cut file's bytes are kept under its backup name
    // (BackupFileName) before the next write replaces it. True when the
    // entries changed; the watchers have then been told.
    bool Refresh();
    // Changed is called whenever entries came from the file (Refresh, and
    // the one UpdateFile makes); Unwatch takes the number Watch gave back.
    int Watch(std::function<void()> Changed);
    void Unwatch(int Id);
    // Why the last write of the file failed (writeFileWhole's reason).
    const QString &WriteFailure() const { return FWriteFailure; }

    QStringList GetStrings() const;
    void SetStrings(const QStringList &List);

    void GetMapRec(const QString &Section, TMapRecordType &AMapRec) const;
    // The ten keys; DateTime is written as the current time.
    void SetMapRec(const QString &Section, TMapRecordType &AMapRec);
    virtual bool DeleteFromMap(const QString &Section);
    virtual bool UpdateMapRec(const QString &Section, TMapRecordType &AMapRec);

    // Reads the file again (an empty catalogue when there is none), in the
    // encoding it is in (fileText). A file cut short is damage as at Refresh:
    // its whole entries are read, the damage is said by the next Refresh or
    // write, and its bytes are kept aside before that write replaces it.
    void LoadValues();
    // Whether the last read of the file failed: the catalogue then holds
    // only what was written to it since, which its next whole read takes as
    // its own changes (TFileHold).
    bool ReadFailed() const { return FHold.Failed(); }
    // Says the failed read, once, where nothing else shows it.
    void TellFailedRead() { FHold.TellFailedRead(FileName()); }

private:
    struct TSection {
        QString Name;
        QStringList Lines; // raw "key=value" lines
        bool operator==(const TSection &) const = default;
    };
    using TSections = std::vector<TSection>;
    // How a file's bytes end: as a writer leaves them (empty, or the last
    // section closed by its empty line), or cut.
    enum class TFileEnd { Whole, CutInLine, CutInSection };
    static TSections sectionsOf(const QStringList &List);
    static TSections sectionsOf(const QByteArray &Bytes, TFileEnd *End = nullptr);
    TSection *findSection(const QString &Name);
    const TSection *findSection(const QString &Name) const;
    // After every change of the sections' names or places.
    void sectionsChanged();
    static int findKeyLine(const TSection &S, const QString &Ident);
    TSection &AddSection(const QString &Name);
    // What this catalogue changed since Base (Touched: the sections written
    // here, case folded, whatever they hold now), laid over Theirs.
    static std::vector<QString> foldedNames(const TSections &List);
    static TSections merged(const TSections &Base, TSections Theirs, const TSections &Ours,
                            const QSet<QString> &Touched);
    static void overlay(TSection &Their, const TSection &Own, const TSection *Was);
    // Ours with the entries of a damaged file's whole ones that neither it
    // nor Base (deleted here) nor Touched has.
    static TSections keptWhole(const TSections &Base, const TSections &Theirs, TSections Ours,
                               const QSet<QString> &Touched);
    // Says what damage End is (or an emptied file) in FDamage, drops the
    // section a cut went through from Sections, and has the cut file's bytes
    // kept aside before the next write over it. Merging: a later read, whose
    // catalogue keeps its own entries.
    void noteDamage(TFileEnd End, TSections &Sections, bool Merging);
    // Keeps the damaged file under its backup name; false, with the reason
    // in FWriteFailure, when it could not.
    bool keepDamagedFile();
    // The catalogue as the file's bytes (Windows-1251, CR LF); false, with
    // the entries named in FWriteFailure, when a character has no byte there.
    bool fileBytes(QByteArray &Bytes);
    void tellDamage();
    // Refresh without telling the watchers.
    bool takeFile();
    void tellWatchers();

    TFileHold FHold;
    QString FWriteFailure;
    TSections FSections;
    mutable QHash<QString, std::size_t> FIndex; // case-folded name: its first section
    mutable bool FIndexed = false;
    mutable QString FLastName; // the name last found, as spelt
    mutable qsizetype FLastFound = -1;
    // The damage of the file last taken in, until said.
    QString FDamage;
    // The file as last read is cut short: its bytes go aside before a write.
    bool FDamagedFile = false;
    // The file as this catalogue last read or wrote it whole (nothing after
    // a failed read): what it changed since is its own.
    TSections FBase;
    QByteArray FBaseBytes;
    QSet<QString> FTouched;
    std::vector<std::pair<int, std::function<void()>>> FWatchers;
    int FLastWatch = 0;
};

// The one catalogue object of a file, shared while anybody holds it. Paths
// that name the same file give the same object.
std::shared_ptr<TMapFile> SharedMapFile(const QString &FileName);

// A scheme name from the user or a catalogue turned into a file of Dir with
// extension Ext (".mnm", ".tpg"): empty when the name is empty, carries a
// path separator or a drive, is "." or "..", or the result would leave Dir.
QString SchemeFilePath(const QString &Dir, const QString &Name, const QString &Ext);

// Whether the scheme file of Name (".mnm") is in Dir, which gives its
// catalogue entry a working menu item: a file, or a symbolic link whatever
// its target (a share that is away for a while keeps its schemes listed). A
// name the system cannot look at counts as present; only a name known to be
// absent is missing.
bool SchemeFilePresent(const QString &Dir, const QString &Name);

// Whether a scheme of that name is already in Dir by the catalogue's rule
// (names compared without regard to case): a scheme file, or an entry of the
// folder's catalogue Map.mmn.
bool SchemeNameTaken(const QString &Dir, const QString &Name);
