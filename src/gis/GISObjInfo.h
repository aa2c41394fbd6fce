#pragma once

// Map object kinds: what an object of a type code looks like and how it is
// treated, read from the kinds file "GISMap.goi" of the current folder into
// three tables (polygons, polylines, points) kept for the whole program.

#include "editor/MyScrollBox.h"
#include "platform/core/Colors.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

enum TGISObjShape { gsDefault, gsSquare, gsCircle, gsTriangle, gsRhombus, gsBowTie };

struct TDrawSet {
    TGISObjShape Shape = gsDefault;
    TColor Color = -1; // -1: the district's colour
    int Size = 1;
};
using PDrawSet = TDrawSet *;

struct TGIS_ObjKindInfo {
    int Kind = 0;
    QString Name;
    TGISObjDrawKind DrawKind = dkNone;
    int ObjCount = 0;
    QString ObjNum_Keyword;
    QString OwnNum_Keyword;
    TDrawSet DrawSet;
    TMapLevels Levels;
    bool ShowLabel = false;
    int VisScale = 0;
};
using PGIS_ObjKindInfo = TGIS_ObjKindInfo *;

// One table of kinds, keyed by code (a file may name any code; only the rows
// read take memory). Length() is what the table would hold as an array.
class TGISKindTable
{
public:
    void Clear(int InitialLength);
    PGIS_ObjKindInfo Find(int Code) const;
    void Put(std::unique_ptr<TGIS_ObjKindInfo> Row);
    int Length() const { return FLength; }
    const std::map<int, std::unique_ptr<TGIS_ObjKindInfo>> &Rows() const { return FRows; }

private:
    std::map<int, std::unique_ptr<TGIS_ObjKindInfo>> FRows;
    int FLength = 0;
};

// A type name of .SPEC_TYPES with its code.
struct TGISTypeKeyword {
    QString Name; // upper case
    int Kind = 0;
};

extern TGISKindTable PolygonKinds, PolylineKinds, PointKinds;
extern QString TypeKeyword;
extern std::vector<TGISTypeKeyword> TypeKeywords;

// The name of the kinds file in the current folder.
QString GISObjKindsFileName();

// A row of the kinds file that could not be read: file, line number and text.
struct TGISKindsFault {
    QString FileName;
    int Line = 0;
    QString Text;
};

// Reads the kinds file into the global tables. A missing file leaves them
// empty; a malformed row is skipped and reported in Faults (the others load).
// Returns false when the file exists but cannot be read.
bool LoadGISObjKinds(const QString &FileName, std::vector<TGISKindsFault> *Faults = nullptr);
// Parses one kind row ("0x0A (255,0,0; W=3) Main pipe"); false when malformed.
bool ParseGISKindRow(const QString &Line, TGISObjDrawKind DrawKind, TGIS_ObjKindInfo &Row);
// The kind row text the writer puts into the file.
QString FormatGISKindRow(const TGIS_ObjKindInfo &Row);
void FreeGISObjKinds();
// FreeGISObjKinds, then LoadGISObjKinds of ".\GISMap.goi"; faults go to the log
// of the program (a warning box).
void ReloadGISObjKinds();

PGIS_ObjKindInfo GetPolygonKindInfo(int Code);
PGIS_ObjKindInfo GetPolylineKindInfo(int Code);
PGIS_ObjKindInfo GetPointKindInfo(int Code);
PGIS_ObjKindInfo GetKindInfo(TGISObjDrawKind DrawKind, int Code);
PGIS_ObjKindInfo DefaultKindInfo(TGISObjDrawKind DrawKind);
bool IsKnownGISObjKind(const TGIS_ObjKindInfo *Info);
int GetGISObjKindCount(TGISObjDrawKind DrawKind);
// The rows of one draw kind in code order (names with their rows).
void GetGISObjKindList(std::vector<std::pair<QString, PGIS_ObjKindInfo>> &List, TGISObjDrawKind DrawKind,
                       bool Append, bool OnlyWithNum);
int TypeKeywordToKind(const std::vector<TGISTypeKeyword> &Keywords, const QString &Name);
// Zero ObjCount of every row.
void ResetGISObjCounts();

// Rewrites the kinds file: the rows of the given codes (per draw kind) take
// their table values; every other line stays byte for byte. The new file is
// written beside the old one and swapped in; the old one is then kept as
// ".~goi". Returns an error text, empty on success.
QString SaveGISObjKindRows(const QString &FileName, const std::vector<int> &PolygonCodes,
                           const std::vector<int> &PolylineCodes, const std::vector<int> &PointCodes);

// Replaces Path by Bytes: the new file is complete beside it before it is
// swapped in, and the previous one is then kept as Backup (when not empty).
QString ReplaceFileKeepingBackup(const QString &Path, const QByteArray &Bytes, const QString &Backup);
