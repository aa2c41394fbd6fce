#pragma once

// Rearranging the drawing of a scheme canvas: mirroring, alignment of
// element centres and polyline points to the grid, straightening of
// polyline segments, extension of the scheme at a position, scaling of the
// element locations, splitting a polyline, hops at line crossings, merging
// adjacent lines into one polyline and turning a straight line into a
// polyline. The operations change the elements only; the editor window asks
// the amounts, records the undo steps and repaints.

#include "platform/core/Geometry.h"

#include <QString>

#include <functional>
#include <vector>

class TControl;
class TLine;
class TMSB;
class TMyComponent;
class TMyControl;
class TMyPoliLine;
class TMyScrollBox;

// ---- mirror: the controls' former extents reflected about the vertical
// line at canvas x = AbsX (horizontal line at canvas y = AbsY); caption
// places swap sides. Twice about one axis gives the positions back.
void MirrorLeftRight(TMSB *Box, int AbsX, const std::vector<TControl *> &Controls);
void MirrorTopBottom(TMSB *Box, int AbsY, const std::vector<TControl *> &Controls);

// ---- the grid
// The least multiple of Step not below Value (Step > 0).
int CeilToMultiple(int Value, int Step);
// The elements of the canvas (only the selected ones with SelectedOnly) get
// their centres on the next grid crossing of a dX x dY grid; polylines get
// their points snapped. Nothing for a step below 1.
void AlignElementsToGrid(TMSB *Box, int dX, int dY, bool SelectedOnly);
// Nearly horizontal and nearly vertical segments become exactly so.
void AlignPoliline(TMyPoliLine *PL, int dX, int dY);
// Every point of PL snapped to a dX x dY grid.
void AlignPointPoliline(TMyPoliLine *PL, int dX, int dY);

// ---- extension and scaling
// Opens Delta pixels of room at client position From (vertical: along y):
// what lies at or beyond it moves, what crosses it stretches as its joins
// need. False, nothing moved, when a result would leave the stream's
// coordinate range; Error then says so.
bool ExtendScheme(TMyScrollBox *Box, bool Vertical, int From, int Delta, QString *Error = nullptr);
// Jump targets of this scheme beyond the extension move with it; linked
// pairs take each other's positions again.
void ShiftJumpTargets(TMyScrollBox *Box, int AtX, int DX, int AtY, int DY);
// The elements location scaling works on: the selection, else every element.
std::vector<TControl *> ScaleTargets(TMSB *Box);
// Element centres scaled by kX and kY percent around the selection's corner
// (the canvas origin without a selection). False, nothing moved, when a
// result would leave the coordinate range. BeforeChange runs once the
// amounts are known to fit, before anything moves (the undo record).
bool ScaleLocations(TMSB *Box, int kX, int kY, QString *Error = nullptr,
                    const std::function<void()> &BeforeChange = {});
// A typed percentage: a whole number above 0, else a message naming it.
bool ParsePercent(const QString &Text, int &Percent, QString &Error);

// ---- polylines
// Splits PL at point S (0 < S < count - 1): PL keeps points 0..S, the new
// polyline (same owner, parent and look) the points S..count - 1. Null when
// S does not split it.
TMyPoliLine *SplitPolyline(TMyPoliLine *PL, int S);
// Every numbered polyline loses its hops.
void RemoveCrossArcs(TMyScrollBox *Box);
// Hops where numbered polylines cross other lines on horizontal and
// vertical segments; old hops go first. Needs the topology.
void AddCrossArcs(TMyScrollBox *Box);

// ---- merging and conversion
struct TMergeResult {
    TMyPoliLine *Result = nullptr; // the polyline that holds the chain
    int Merged = 0;                // elements taken in, the base line among them
    QString Error;                 // why nothing was merged
};
// Turns the chain of lines adjacent to BaseLine into one polyline that keeps
// BaseLine's number, hint and handlers. Without Selected the lines of
// BaseLine's TMA are taken, else only those listed. Needs the built
// topology; a topology that does not match the drawing stops the merge with
// Error and frees nothing. The canvas's automatic numbering is as before.
TMergeResult MergeLines(TMyScrollBox *Box, const std::vector<TControl *> *Selected, TMyComponent *BaseLine);
// A two-point polyline in place of the straight line, with its number,
// signal, hint and handlers; the line is freed. DopLine is the outline margin.
TMyPoliLine *ConvertToPoly(TLine *ALine, int DopLine);
