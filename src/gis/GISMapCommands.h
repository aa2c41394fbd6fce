#pragma once

// What the editor's map commands do to a map, apart from the window: the
// hint under the pointer, the removal of uninformative labels and the check
// of chosen map files.

#include <QString>
#include <QStringList>

class TGISMap;

// The hint at a pixel of the map: the object found there (point first, then
// polyline, then polygon), "|", the position "<lat : lon>" and the kind name.
QString GISMapHintAt(const TGISMap &Map, int X, int Y);

// Labels of trunk-line sections that say nothing of the object; compared exactly.
const QStringList &UninformativeLabels();
// Clears those labels of the map's polylines and marks their files changed;
// returns how many were cleared.
int RemoveUninformativeLabels(TGISMap &Map);

// The bare names of chosen files, each in the map folder; false with the
// message naming the folder when a file lies elsewhere.
bool MapFileNamesInFolder(const QStringList &Files, const QString &MapFolder, QStringList &Names,
                          QString &Message);

// The level mask as its menu item: 1, 2, 4, 24, 8, 16 or 255 ("Все уровни").
int MapLevelItemTag(int LevelMask);
