#pragma once

// Checks of how the elements of a scheme are bound to telemetry parameters:
// elements sharing a TMA, numbering of additional TMAs and the comparison of
// two schemes. Each works in one pass over the elements with hash maps, so a
// scheme of many thousands of elements is checked at once.

#include "platform/core/Geometry.h"

#include <QList>
#include <QString>
#include <QStringList>

class TMyControl;

// The line of the duplicate log for an element whose centre, in canvas
// coordinates, is (X, Y).
QString DupleTMALine(const TMyControl *E, int X, int Y);
// Reads back a DupleTMALine: only the fields written after the element's
// hint, which may hold any text a user typed. URI is -1 for an element that
// is no component (the line gives no number). False for a line of another kind.
bool ParseDupleTMALine(const QString &Line, int &URI, TPoint &Centre);

// Elements with one TMA among Elements (in component order). Extended: only
// equal TMA with sub-TMA match; otherwise equal TMA or equal TMA with sub-TMA.
// Every element's Select is set: True exactly for those found. Lines gets one
// line per found element: the first of a group once, then each later match;
// Offset is the scroll position added to the element centres.
void FindDupleTMA(const QList<TMyControl *> &Elements, bool Extended, int OffsetX, int OffsetY,
                  QStringList &Lines);

// The additional TMAs: every element is unselected; those whose TMA is eight
// decimal digits get SubTMA 0, 1, 2 ... per TMA in component order. Others
// keep their sub-TMA. Returns whether some sub-TMA changed.
bool GenSubTMA(const QList<TMyControl *> &Elements);

// Compares scheme A with scheme B: on return Differs[i] tells whether A[i]
// has no twin in B (same bounds, kind and hint, and for components the same
// TMA and colour code), and Unmatched[j] whether B[j] was left over. A twin
// is taken once, the first in B's order.
void CompareSchemes(const QList<TMyControl *> &A, const QList<TMyControl *> &B, QList<bool> &Differs,
                    QList<bool> &Unmatched);
