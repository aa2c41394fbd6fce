#pragma once

// The element canvas: an element's own drawing surface with the symbol
// primitives the element kinds share (knife, ski rails, triangles, the
// switching-device symbol, divider line, bevel, dash-dash-dot line).

#include "elements/model/MyControl_Types.h"
#include "platform/vcl/Controls.h"

#include <initializer_list>

class TMyControl;

// Bevel of the class library's bevel control.
enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TVexCanvas : public TControlCanvas
{
public:
    // A canvas bound to an element (null: a free canvas bound to a painter
    // with SetHandle, for tests and benches).
    explicit TVexCanvas(TMyControl *AControl = nullptr);

    TMyControl *Control() const { return FControl; }

    // Element coordinates: offset by the element's draw origin unless this is
    // the element's own canvas.
    void DrawRectangle(TMyControl *AControl, int X1, int Y1, int X2, int Y2);
    void DrawRectangle(TMyControl *AControl, const TRect &Rect);
    void DrawFrameRect(TMyControl *AControl, const TRect &Rect);
    void DrawEllipse(TMyControl *AControl, int X1, int Y1, int X2, int Y2);
    void DrawEllipse(TMyControl *AControl, const TRect &Rect);
    void DrawPolygon(TMyControl *AControl, std::initializer_list<TPoint> Points);
    void DrawPolygon(TMyControl *AControl, std::span<const TPoint> Points);
    // Frame in AColor (brush colour stays AColor), then wRect shrinks by 1.
    void FrameRectAndInflateRect(TMyControl *AControl, TColor AColor, TRect &wRect);

    // Canvas coordinates.
    void OffKnife(TRect ARect, TDirection Direction, bool OffOn);
    void Ski(TRect Rect, TDirection Direction);
    void Triangle(TRect Rect, TDirection Direction);
    void TriangleSki(TRect Rect, TDirection Direction);
    void DividerLine(TRect Rect, TDirection Direction, int SwithDivider);
    void OffOnMiddle(TRect ARect, TDirection Direction, bool OffOn, bool Negative, bool ATransparent,
                     int Regul, int Ellips2);
    void PaintBevel(TRect rRect, TBevelStyle Style, TBevelShape Shape, TCanvas *Canvas = nullptr);
    void DashDashDotTo(int X, int Y);

    // The triangle polygon Triangle draws (pen width taken into account).
    static void TrianglePoints(TRect Rect, TDirection Direction, int PenWidth, TPoint (&Pts)[3]);

private:
    TPoint drawOffset(TMyControl *AControl) const;
    TMyControl *FControl = nullptr;
};

// Brush colour as the class library sets it: a clear brush becomes solid.
void SetBrushColor(TCanvas *Canvas, TColor Color);
// Fills a rectangle given by any two opposite corners.
void FillCorners(TCanvas *Canvas, int X1, int Y1, int X2, int Y2);

// ---- rings of round lamps and banners (element kinds II)
// The ellipse (X1, Y1, X2, Y2) as two chord halves split along the diagonal
// from the upper-right to the lower-left corner: the upper-left half in
// UpperLeft, the lower-right one in LowerRight (pen and brush alike).
void EllipseHalves(TCanvas *Canvas, int X1, int Y1, int X2, int Y2, TColor UpperLeft, TColor LowerRight);
