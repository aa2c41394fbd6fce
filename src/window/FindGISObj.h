#pragma once

// Finding the objects of the map under a scheme by address or name, one hit
// at a time forward or back, the way the scheme's elements are found.

#include "editor/FindComp.h"

class TGISMap;
struct TGIS_OBJECT;
class TMyScrollBox;

enum TGISFindBy { gfbCoord, gfbAddress, gfbName };

struct TGISFindCriteria {
    TGISFindBy By = gfbAddress;
    double Latitude = 0, Longitude = 0;
    QString Address; // street, comma, house
    QString Name;
    bool WholeString = false;
    bool CaseSensitive = false;
    QString IgnoreChars;
};

// Polygons and points only, by address or name; polylines never match.
bool GISObjectMatches(const TGIS_OBJECT *Object, const TGISFindCriteria &Criteria);
// Why a map object cannot be seen: its group is hidden and/or it lies on
// hidden levels only; empty when it is shown.
QString GISObjectHiddenReason(const TGISMap &Map, const TGIS_OBJECT *Object);

// The index of the last map-object hit on a canvas (-1 before any).
int LastGISFindIndex(const TMyScrollBox *Box);
void SetLastGISFindIndex(TMyScrollBox *Box, int Index);

// Searches Map's objects from IFind in Direction (clamped as for elements).
// A hit on hidden levels only with a similar shown object is passed over;
// any other hit is scrolled to the middle of Box, gets the mouse pointer and
// becomes the last index, Hidden telling why it cannot be seen. Without a hit
// the last index is the end value and Message tells whether anything was
// tested from the start. Returns the hit's index or -1.
int FindAllGISObj(TMyScrollBox *Box, TGISMap *Map, const TGISFindCriteria &Criteria, int IFind,
                  TFindDirection Direction, QString *Message = nullptr, QString *Hidden = nullptr);

// The search by coordinates: the map point of the criteria's latitude and
// longitude goes to the middle of Box and gets the mouse pointer.
void GISGoToCoord(TMyScrollBox *Box, TGISMap *Map, const TGISFindCriteria &Criteria);
