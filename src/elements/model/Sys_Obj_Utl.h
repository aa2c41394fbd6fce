#pragma once

// The table of element kind codes with their captions, the two lookup maps
// built from it (palette codes and kind codes), the palette's factory, and
// the user element library: libraries, user kinds and their paint scripts,
// kept locally in a text file and on the server.

#include "elements/model/MyControl_Types.h"
#include "foundation/vexClasses.h"
#include "platform/vcl/Classes.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class TOracleSession;

// ---------------------------------------------------------------- kind table

// Whether a row is a palette code (MyTag), a kind code (MyKind), or both.
enum TCodeMapEntryTag { etTagOnly, etKindOnly, etTagAndKind };

struct TCodeMapEntry {
    TCodeMapEntryTag Tag;
    int Value;
    const char *Name; // UTF-8, unpadded
};

// One entry of a lookup map: the code and its caption (padded to 23 characters).
struct TKindMapEntry {
    int Value;
    QString Name;
};
using TKindMap = std::vector<TKindMapEntry>;

// The rows of the kind table in their stored order.
std::span<const TCodeMapEntry> ElementCodeMap();
// Palette codes and kind codes with their captions; first match wins.
extern TKindMap ElementTagMap;
extern TKindMap ElementKindMap;

// A caption as the maps keep it: padded with blanks to 23 characters.
QString PadKindCaption(const QString &Caption);
// The caption of Code in Map (padded), empty when the map lacks it.
QString MapCaption(const TKindMap &Map, int Code, bool *Found = nullptr);

// The object kinds of the map (name and kind number) that become kind codes
// 600 + kind; empty until the map subsystem installs it.
struct TGISObjKind {
    QString Name;
    int Kind;
};
extern std::function<std::vector<TGISObjKind>()> GISObjKindListProvider;

// Fills both maps from the table and the map kinds; remembers the base for
// the user kinds. Run once at start-up, before the user library is loaded.
void BuildElementMaps();
// Number of ElementKindMap entries before the user kinds.
int ElementKindMapBase();

// ---------------------------------------------------------------- factory

// The element class for a palette code, or null when the code has no class
// or its class is not registered.
TClass GetClassByKind(int Kind);
// The class name the palette code stands for, empty when none.
QString ClassNameByKind(int Kind);

// ---------------------------------------------------------------- user element library

struct TCustCompData {
    int LibID = 0;
    TMyKindFlags KindFlags;
};
using PCustCompData = TCustCompData *;

// User kinds: COMP_NAME with CUSTOM_TAG as object and an owned record.
class TCustCompList : public TDataList
{
public:
    TCustCompList() = default;
    ~TCustCompList() override;
    int AddComp(const QString &CompName, int CustomTag, int LibID, TMyKindFlags KindFlags);
    PCustCompData GetCompData(int Index) const;
    void PutCompData(int Index, PCustCompData lpCompData);
    int CustomTag(int Index) const { return int(reinterpret_cast<qintptr>(Objects(Index))); }
    // Strings and objects; every entry gets a record of its own (a copy).
    void Assign(const TStringList &Source) override;
    // Puts the user kinds after the base of ElementKindMap, sorted by name.
    void AppendCustomKinds();

protected:
    void DeleteItem(int Index) override;
    void ClearItems() override;

private:
    // Adds an entry owning Data; a refused duplicate frees it.
    int addOwned(const QString &S, void *AObject, std::unique_ptr<TCustCompData> Data);
};

// The program-wide library (never null).
extern TStringList *CustomLibs;
extern TCustCompList *CustomComps;
extern TStringList *CustomScripts;

// The name of the local library file in the working folder.
QString CustomCompFileName();

int CustomCompCount();
int MaxCustomTag();
int MaxCustomLibID();
// The tag of the script whose text equals Script exactly, or -1.
int CustomTagOfScript(const QString &Script);
bool GetCustomComp(int CustomTag, QString &CompName, QString &Script, TCustCompData &Data);

// The rule of a user kind's number, shared by every reader and writer of the
// library: 1..CustomTagLimit and not taken by another kind of Comps.
constexpr int CustomTagLimit = 99;
bool CustomTagAllowed(int Tag, const TCustCompList *Comps);
// The first kind of Comps that breaks the rule, as a message; empty when none.
QString CustomTagsFault(const TCustCompList *Comps);

// Registers a new user kind; its tag, or -1 at the limit of 99 kinds. The
// refusal is shown, or handed to Refusal when given.
int AddCustomComp(int LibID, const QString &CompName, const QString &Script, TMyKindFlags KindFlags,
                  QString *Refusal = nullptr);

// Whether kind CustomTag with Script is in the library as last read from or
// written to the library file or the server: a scheme needs no copy of such
// a script, every other one it keeps itself.
bool CustomKindPersisted(int CustomTag, const QString &Script);

// Library text file. Reading raises EInOutError for a file that cannot be
// read, EConvertError for a number that does not convert and EReadError for
// a damaged file (a number outside the rule, a script without its end line),
// naming the file and the line; the given lists are then left as they were.
void ReadCustomCompsFromFile(const QString &FileName, TStringList *Libs, TCustCompList *Comps,
                             TStringList *Scripts);
// Loading reads the file through the library's own hold: when that read
// failed, the lists stay as they were and the file is not written over from
// them (SaveCustomCompsToFile raises EInOutError saying so).
void LoadCustomCompsFromFile(const QString &FileName);
// Written beside the old file and renamed over it; EInOutError on failure.
// A library the file cannot hold as it is (a number outside the rule, a name
// with ";" or a line break, a script with a bare CR or LF) raises EWriteError
// and nothing is written. Text outside Windows-1251 makes the file UTF-8
// with a byte order mark, as scheme texts are written.
void WriteCustomCompsToFile(const QString &FileName, const TStringList *Libs, const TCustCompList *Comps,
                            const TStringList *Scripts);
void SaveCustomCompsToFile(const QString &FileName);

// Server tables CUSTOM_LIBS and CUSTOM_COMP on Session (the main session when
// null). Reading reports an error once with the query text; rows whose number
// breaks the rule are left out and reported. Writing replaces both tables in
// one transaction: false after a failure or a number outside the rule, which
// is reported and leaves the old library on the server.
// False when not connected or a statement failed (the lists are then partial).
bool ReadCustomCompsFromDB(TStringList *Libs, TCustCompList *Comps, TStringList *Scripts,
                           TOracleSession *Session = nullptr);
void LoadCustomCompsFromDB(TOracleSession *Session = nullptr);
bool WriteCustomCompsToDB(const TStringList *Libs, const TCustCompList *Comps, const TStringList *Scripts,
                          TOracleSession *Session = nullptr);

// Copies each given list into the program-wide one, then the kind map follows.
void SetCustomComps(const TStringList *Libs, const TCustCompList *Comps, const TStringList *Scripts);
void GetCustomComps(TStringList *Libs, TCustCompList *Comps, TStringList *Scripts);

// Start-up: builds the maps and loads the local library when there is one;
// a library that is there but cannot be read is said.
void initializeSys_Obj_Utl();
// Program end: empties both maps and the library.
void finalizeSys_Obj_Utl();
