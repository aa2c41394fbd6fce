#pragma once

// "Показать привязки к КП": one temporary rectangle per control point over
// the elements of the scheme bound to its parameters, the largest first,
// named with the control point and the schemes that show it.

#include <QList>

class TFigure;
class TMSB;
class TMyScrollBox;
class TOracleSession;

// The Tag that marks an area rectangle.
constexpr int ControlPointAreaTag = 99999901;

// Makes the rectangles of the scheme stored as Box's server scheme; WithLines
// counts lines and polylines too. DopLine is the element border. The figures
// made. Raises EOracleError (nothing is then added).
QList<TFigure *> ShowControlPointAreas(TMSB *Box, TOracleSession *Session, bool WithLines, int DopLine);
// Removes the rectangles.
void HideControlPointAreas(TMyScrollBox *Box);
// Whether the scheme shows rectangles; Keep makes them ordinary figures that
// are saved with the scheme.
bool HasControlPointAreas(TMyScrollBox *Box);
void KeepControlPointAreas(TMyScrollBox *Box);
