#pragma once

// Program-wide switches and lists the settings file of the main window keeps.
// Their subsystems (topology checks, the GIS map, the scheme-check server,
// element drawing options) read them from here, so a value read from a file
// is kept and written back even where its subsystem has no use for it yet.

#include "platform/core/Colors.h"

#include <QString>

#include <vector>

// Switches of the topology-check error messages (1..8 at index 0..7) and
// warnings (1..4).
constexpr int TopoErrMsgCount = 8;
constexpr int TopoWarnMsgCount = 4;
extern bool TopoErrMsgs[TopoErrMsgCount];
extern bool TopoWarnMsgs[TopoWarnMsgCount];

// Colours of the map by district.
struct TDistrictColor {
    QString Name;
    TColor Color = 0;
};
extern std::vector<TDistrictColor> DistrictColorList;

// Coordinate offset of one map file.
struct TMapCorrectItem {
    QString FileName;
    double Lat = 0, Lon = 0, H = 0;
};
extern std::vector<TMapCorrectItem> MapCorrectList;

// A message of the scheme-check server: number, text, shown (1) or not.
struct TChkMnmMsg {
    int No = 0;
    QString Text;
    int Show = 1;
};
extern std::vector<TChkMnmMsg> ChkMnmErrMsgs;
extern std::vector<TChkMnmMsg> ChkMnmWarnMsgs;

// The values before any settings file is read: the four topology colours,
// every message switch on, the lists empty.
void ResetProgramLists();
