#pragma once

// Which control objects of a map get a scheme element (GISComp.ini of the
// program folder), the per-district codes (Districts.ini) and the telemetry
// address of a map-bound element.

#include "gis/GISMap.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// One row of section COMP_INFO: the element class, the colour indexes given
// to NColor1, NColor5 and NColorMid (-1 for an empty third), the address
// prefix and the value written to the element's Tag.
struct TCompInfo {
    QString ClassName;
    int Color_ON = 0, Color_OFF = 0, Color_MID = -1;
    QString TMA_Pref;
    int Kind = 0;
};

// The rows by upper-cased key ("C-" or "N-" followed by the type code).
extern std::map<QString, TCompInfo> GISCompInfo;
// What the last LoadCompInfo passed over: rows with a malformed number.
extern QStringList GISCompInfoFaults;

// Reads one "key=value" line; false with Fault naming the key when a number
// of the value is malformed.
bool ParseCompInfo(const QString &Line, QString &Key, TCompInfo &Row, QString &Fault);
// Clears the rows and reads section COMP_INFO of the file; a missing file
// leaves the list empty.
void LoadCompInfo(const QString &FileName);
// "<program folder>/GISComp.ini".
QString CompInfoFileName();
// The key of a control object: "C-" for communication objects, "N-" for nodes.
QString CompInfoKey(TControlType ControlType, int Kind);
const TCompInfo *FindCompInfo(TControlType ControlType, int Kind);

// The telemetry address of a bound element: the prefix followed by the
// control number in at least six digits. Addresses have eight characters:
// any other length gives an empty text.
QString MapElementTMA(const QString &Prefix, int ObjNum);
constexpr int MapElementTMALength = 8;

// Codes of one district: the division written with its inner schemes and
// the control point of its telemetry parameters.
struct TDistrictData {
    int Division = 0;
    int CP = 0;
};
extern std::vector<TDistrictData> GISDistrictData;
// "<program folder>/Districts.ini".
QString DistrictDataFileName();
// Fills GISDistrictData for DistrictCount districts from the file (section
// "1", "2", ... keys Division and CP); whatever is missing gives 0.
void LoadDistrictData(const QString &FileName, int DistrictCount);
// The entry of a 1-based district number, or null outside the table.
const TDistrictData *DistrictDataOf(int DistrictNum);
