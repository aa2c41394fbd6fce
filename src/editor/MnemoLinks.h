#pragma once

// Jump links between elements: pairs on one scheme, pairs across two open
// schemes and all border links of two schemes; and the ten view markers
// that remember scroll positions for every editor window.

#include "platform/core/Geometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TControl;
class TMyControl;
class TMyComponent;
class TMyScrollBox;

// Each element jumps to the top-left corner of the other's picture in canvas coordinates.
void LinkPairPositions(TMyComponent *A, TMyComponent *B);
// The one rule for link numbers of a canvas: 1 + the largest CommonURI of
// its components (1 when none is above 0; the least free one when the
// largest cannot grow). An inter-scheme link's fixed number moves a local
// pair that holds it to this one, so no two pairs share a number.
int NextCommonURI(const TMyScrollBox *Canvas);
// A new common number for both, and the jumps to each other.
void LinkPair(TMyComponent *A, TMyComponent *B);

enum TCompConnResult { ccLinked, ccOddCount, ccTooMany };
// "Связать по топологии" on a selection in selection order: 2 elements are
// one pair, 4 are linked crosswise (1st-3rd, 2nd-4th). Odd counts and more
// than 4 change nothing. Only component pairs are linked.
TCompConnResult LinkSelection(const std::vector<TControl *> &Selection);

// The number an inter-scheme pair shares: (MnemoID shl 16) or URI; -1 when
// either part does not fit in its half (the number would collide).
int InterMnemoCommonURI(int MnemoID, int URI);
// Links E1 of C1 with E2 of C2: each jumps to the centre of the other's
// picture in the other scheme. False (and nothing changed) when the common
// number cannot be formed; Error then tells why.
bool LinkInterMnemo(TMyScrollBox *C1, TMyControl *E1, TMyScrollBox *C2, TMyControl *E2, QString *Error = nullptr);

// The first element joined to the section whose KadrGo is Name and whose CommonURI > 0.
TMyComponent *FindInterMnemoJoin(const TMyScrollBox *Canvas, const TMyComponent *Line, int Section,
                                 const QString &Name);
// Index in L of the ExtTMA of the first join of the section that is neither a
// joint nor a line or bus and has a TMA; -1 when none.
int FindJoinByExtTMA(const TMyScrollBox *Canvas, const TMyComponent *Line, int Section, const QStringList &L);
// FindJoinByExtTMA on S, then S+1 up to the last section, then S-1 down to 0.
int FindSectionByExtTMA(const TMyScrollBox *Canvas, const TMyComponent *Line, int S, const QStringList &L);

// All border links of A (main scheme) with B. L: the extended addresses of A
// that B's control points also carry, in query order. PlaceMark puts a line
// section mark on Line at a point in Line's client coordinates and returns
// it (null when not placed); NumberAndBuild numbers B's elements and builds
// its topology. Returns the number of linked pairs.
struct TBorderLinkHooks {
    std::function<TMyComponent *(TMyScrollBox *Canvas, TMyComponent *Line, TPoint P)> PlaceMark;
    std::function<void(TMyScrollBox *Canvas)> NumberAndBuild;
};
int LinkBorders(TMyScrollBox *A, TMyScrollBox *B, const QStringList &L, const TBorderLinkHooks &Hooks);

// ---- view markers, shared by all windows and not stored
constexpr int MarkerCount = 10;
TPoint SavedScrollPosition(int Index);
void SaveToXY(TMyScrollBox *Canvas, int Index);
void GoToXY(TMyScrollBox *Canvas, int Index);

// The scroll of one wheel event: 8 pixels a notch (120 units), whatever
// the notches before it in the same burst.
int WheelScrollStep(int AngleDelta);
