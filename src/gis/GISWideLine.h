#pragma once

// Wide map lines painted straight into the frame's pixels: Qt's stroker
// builds and fills an outline with curved joins for every line, which costs
// most of a city frame.

#include "foundation/VexTypes.h"

#include <QRect>
#include <QRgb>

// 32-bit pixels (RGB32, ARGB32, premultiplied ARGB32) and the rectangle of
// them the painting may change.
struct TWideLineTarget {
    uchar *Bits = nullptr;
    qsizetype BytesPerLine = 0;
    QRect Clip;
};

// A solid opaque line through Points shifted by (-Dx, -Dy), Width pixels
// wide with round caps and joins: a pixel is filled when its centre lies
// within Width / 2 of a segment. Points repeating the one before add
// nothing; a line that never moves paints nothing (as Qt's stroke).
void PaintWidePolyline(const TWideLineTarget &Target, const TAPoint &Points, int Dx, int Dy, double Width,
                       QRgb Colour);
