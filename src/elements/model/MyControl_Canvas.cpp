/*
 * Draws the shapes scheme elements are made of: knife and rod switches, strips, triangles, bevels,
 * dash-dash-dot lines and two-coloured ellipses. The Draw methods take coordinates relative to an
 * element and add its drawing position when the canvas is not the element's own; the symbol
 * methods take rectangles already in canvas coordinates. The symbols read their colours and line
 * thickness from the current pen and brush, so a caller sets these first. Several shapes are plain
 * fills in the pen colour, which means the brush is recoloured midway and what it holds afterwards
 * differs from method to method.
 */
#include "elements/model/MyControl.h"

#include "foundation/vexUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Says only which pair a direction belongs to, not which way a shape runs: for pp0 Ski puts its
// strips left and right, while TrianglePoints points the tip up.
bool isHorz(TDirection d)
{
    return d == pp0 || d == pp180;
}

TRect normalized(int x1, int y1, int x2, int y2)
{
    return TRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

} // namespace

// A clear brush would paint nothing, so it becomes solid; other styles, such as a hatch, stay. A
// caller that needs the clear brush again must put the style back itself, as Ski and DividerLine
// do.
void SetBrushColor(TCanvas *Canvas, TColor Color)
{
    TBrush *b = Canvas->Brush();
    b->SetColor(Color);
    if (b->Style() == bsClear)
        b->SetStyle(bsSolid);
}

// Takes the corners in either order. OffOnMiddle relies on this, since its mirrored and closed
// forms hand over corners with left and right or top and bottom exchanged.
void FillCorners(TCanvas *Canvas, int X1, int Y1, int X2, int Y2)
{
    Canvas->FillRect(normalized(X1, Y1, X2, Y2));
}

TVexCanvas::TVexCanvas(TMyControl *AControl) : TControlCanvas(AControl), FControl(AControl) {}

// An element drawing on its own canvas has its origin at (0, 0). On another canvas the same
// relative coordinates must be moved to where the element lies, so an element's paint code works
// unchanged on both.
TPoint TVexCanvas::drawOffset(TMyControl *AControl) const
{
    if (!AControl || AControl->OwnCanvas() == this)
        return {0, 0};
    return {AControl->GetDrawLeft(), AControl->GetDrawTop()};
}

void TVexCanvas::DrawRectangle(TMyControl *AControl, int X1, int Y1, int X2, int Y2)
{
    const TPoint o = drawOffset(AControl);
    Rectangle(X1 + o.X, Y1 + o.Y, X2 + o.X, Y2 + o.Y);
}

void TVexCanvas::DrawRectangle(TMyControl *AControl, const TRect &Rect)
{
    DrawRectangle(AControl, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

void TVexCanvas::DrawFrameRect(TMyControl *AControl, const TRect &Rect)
{
    const TPoint o = drawOffset(AControl);
    FrameRect(TRect(Rect.Left + o.X, Rect.Top + o.Y, Rect.Right + o.X, Rect.Bottom + o.Y));
}

void TVexCanvas::DrawEllipse(TMyControl *AControl, int X1, int Y1, int X2, int Y2)
{
    const TPoint o = drawOffset(AControl);
    Ellipse(X1 + o.X, Y1 + o.Y, X2 + o.X, Y2 + o.Y);
}

void TVexCanvas::DrawEllipse(TMyControl *AControl, const TRect &Rect)
{
    DrawEllipse(AControl, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

void TVexCanvas::DrawPolygon(TMyControl *AControl, std::initializer_list<TPoint> Points)
{
    DrawPolygon(AControl, std::span<const TPoint>(Points.begin(), Points.size()));
}

void TVexCanvas::DrawPolygon(TMyControl *AControl, std::span<const TPoint> Points)
{
    const TPoint o = drawOffset(AControl);
    // Without an offset the caller's points are used directly, which saves the copy; otherwise a
    // copy is moved, because the span is read-only.
    if (o.X == 0 && o.Y == 0) {
        Polygon(Points);
        return;
    }
    std::vector<TPoint> moved(Points.begin(), Points.end());
    for (TPoint &p : moved) {
        p.X += o.X;
        p.Y += o.Y;
    }
    Polygon(moved);
}

// Shrinks wRect by one pixel on each side after framing it, so repeated calls with the same
// variable draw nested frames from the outside in. The brush keeps AColor.
void TVexCanvas::FrameRectAndInflateRect(TMyControl *AControl, TColor AColor, TRect &wRect)
{
    SetBrushColor(this, AColor);
    DrawFrameRect(AControl, wRect);
    InflateRect(wRect, -1, -1);
}

// Draws two crossing bars, K in the brush colour and X over it in the pen colour, then two circles
// near the ends of K. With OffOn set, X takes K's place, so the pen-coloured bar runs between the
// circles instead of across. For pp0 and a 100 by 50 rectangle at the origin, w is 10, K spans x
// 45 to 55 and X spans y 20 to 30.
void TVexCanvas::OffKnife(TRect ARect, TDirection Direction, bool OffOn)
{
    const TColor pc = Pen()->Color();
    const TColor bc = Brush()->Color();
    const int W = ARect.Width(), H = ARect.Height();
    const bool horz = isHorz(Direction);
    const int w = horz ? MulDiv(H, 1, 5) : MulDiv(W, 1, 5);
    TRect K = ARect, X = ARect;
    if (horz) {
        InflateRect(K, -((W - w) / 2), 0);
        InflateRect(X, 0, -((H - w) / 2));
    } else {
        InflateRect(K, 0, -((H - w) / 2));
        InflateRect(X, -((W - w) / 2), 0);
    }
    if (OffOn)
        X = K;
    FillRect(K);
    SetBrushColor(this, pc);
    FillRect(X);
    // Measured on K rather than taken from w: halving an odd difference leaves K one pixel wider
    // than w, and the circles must fit the bar really drawn. With d = 10, a is 1, so for a height
    // of 50 the circles span y 1 to 11 and 39 to 49.
    const int d = horz ? K.Width() : K.Height();
    const int a = d / 8;
    TRect c1, c2;
    if (horz) {
        c1 = TRect(K.Left, K.Top + a, K.Right, K.Top + d + a);
        c2 = TRect(K.Left, K.Bottom - d - a, K.Right, K.Bottom - a);
    } else {
        c1 = TRect(K.Left + a, K.Top, K.Left + d + a, K.Bottom);
        c2 = TRect(K.Right - d - a, K.Top, K.Right - a, K.Bottom);
    }
    Pen()->SetWidth(2 * a);
    SetBrushColor(this, bc);
    Ellipse(c1);
    Ellipse(c2);
    Pen()->SetWidth(w);
}

// Paints two strips, one pen width thick, at opposite ends of Rect. For pp0 with Rect 20 wide from
// 0 and a pen of 2 they cover x 0 to 2 and 18 to 20.
void TVexCanvas::Ski(TRect Rect, TDirection Direction)
{
    const int pw = Pen()->Width();
    const TColor pc = Pen()->Color();
    const TColor bc = Brush()->Color();
    const bool horz = isHorz(Direction);
    // With a clear brush only the strips are painted, so whatever lies between them stays visible.
    // Otherwise the whole area is filled in the pen colour and the middle is painted over in the
    // brush colour.
    if (Brush()->Style() == bsClear) {
        SetBrushColor(this, pc);
        if (horz) {
            FillRect(TRect(Rect.Left, Rect.Top, Rect.Left + pw, Rect.Bottom));
            FillRect(TRect(Rect.Right - pw, Rect.Top, Rect.Right, Rect.Bottom));
        } else {
            FillRect(TRect(Rect.Left, Rect.Top, Rect.Right, Rect.Top + pw));
            FillRect(TRect(Rect.Left, Rect.Bottom - pw, Rect.Right, Rect.Bottom));
        }
        // SetBrushColor made the brush solid, so both colour and style have to be put back; the
        // colour goes first so that the clear style is the last thing set.
        Brush()->SetColor(bc);
        Brush()->SetStyle(bsClear);
    } else {
        SetBrushColor(this, pc);
        FillRect(Rect);
        Brush()->SetColor(bc);
        TRect inner = Rect;
        if (horz)
            InflateRect(inner, -pw, 0);
        else
            InflateRect(inner, 0, -pw);
        FillRect(inner);
    }
}

// Insets the triangle by half the pen so that the outline's thickness is allowed for within Rect.
// An odd width takes one more pixel off the right and bottom: a 20 by 20 Rect at the origin with a
// pen of 1 gives, for pp0, (19, 19), (0, 19) and the tip (9, 0). The tip points up, right, down
// and left for pp0, pp90, pp180 and pp270.
void TVexCanvas::TrianglePoints(TRect Rect, TDirection Direction, int PenWidth, TPoint (&Pts)[3])
{
    const int h = PenWidth / 2;
    InflateRect(Rect, -h, -h);
    if (PenWidth % 2 != 0) {
        --Rect.Right;
        --Rect.Bottom;
    }
    const int L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    const int mx = (L + R) / 2, my = (T + B) / 2;
    switch (Direction) {
    case pp0:
        Pts[0] = {R, B}, Pts[1] = {L, B}, Pts[2] = {mx, T};
        break;
    case pp90:
        Pts[0] = {L, T}, Pts[1] = {R, my}, Pts[2] = {L, B};
        break;
    case pp180:
        Pts[0] = {L, T}, Pts[1] = {R, T}, Pts[2] = {mx, B};
        break;
    case pp270:
        Pts[0] = {R, B}, Pts[1] = {L, my}, Pts[2] = {R, T};
        break;
    }
}

void TVexCanvas::Triangle(TRect Rect, TDirection Direction)
{
    TPoint pts[3];
    TrianglePoints(Rect, Direction, Pen()->Width(), pts);
    Polygon(pts);
}

// Fills a triangle in the pen colour and lays two bands in the brush colour across it, clipped to
// its sides.
void TVexCanvas::TriangleSki(TRect Rect, TDirection Direction)
{
    const TBrushStyle bs = Brush()->Style();
    const TColor bc = Brush()->Color();
    const TColor pc = Pen()->Color();
    const int pw = Pen()->Width();
    const int saved = SaveDC();
    TPoint pts[3];
    // Pen width 0 gives corners on the very edges of Rect, as this triangle is a clip and has no
    // outline of its own.
    TrianglePoints(Rect, Direction, 0, pts);
    SetClipPolygon(pts);
    SetBrushColor(this, pc);
    FillRect(Rect);
    const int W = Rect.Width(), H = Rect.Height();
    // Takes a tenth off the tip side, then a quarter of the rest off both ends, and makes the
    // bands a quarter of what remains. For pp0 and y 0 to 100: 10 to 100, then 32 to 78 (22.5
    // rounds to the even 22), bands of 12 at 32 to 44 and 66 to 78.
    switch (Direction) {
    case pp0:
        Rect.Top += RoundHalfEven(H / 10.0);
        break;
    case pp90:
        Rect.Right -= RoundHalfEven(W / 10.0);
        break;
    case pp180:
        Rect.Bottom -= RoundHalfEven(H / 10.0);
        break;
    case pp270:
        Rect.Left += RoundHalfEven(W / 10.0);
        break;
    }
    if (isHorz(Direction)) {
        const int d = RoundHalfEven(Rect.Height() / 4.0);
        InflateRect(Rect, 0, -d);
        Pen()->SetWidth(RoundHalfEven(Rect.Height() / 4.0));
    } else {
        const int d = RoundHalfEven(Rect.Width() / 4.0);
        InflateRect(Rect, -d, 0);
        Pen()->SetWidth(RoundHalfEven(Rect.Width() / 4.0));
    }
    // The clear brush makes Ski paint its strips alone, in the pen colour, which is now the former
    // brush colour. The next direction turns the strips so that they lie across the triangle's
    // axis.
    Brush()->SetStyle(bsClear);
    Pen()->SetColor(bc);
    Ski(Rect, TDirection((int(Direction) + 1) % 4));
    // Ends the clip, which would otherwise cut off later drawing. Pen and brush properties are
    // then set back one by one.
    RestoreDC(saved);
    Brush()->SetColor(bc);
    Brush()->SetStyle(bs);
    Pen()->SetColor(pc);
    Pen()->SetWidth(pw);
}

// Draws a bar one pen width thick at the given fraction of Rect, counted from the top, right,
// bottom or left edge for pp0, pp90, pp180 and pp270. A height of 40 with divider 4 and a pen of 2
// gives, for pp0, the rows T + 10 to T + 12.
void TVexCanvas::DividerLine(TRect Rect, TDirection Direction, int SwithDivider)
{
    // Zero or a negative divider counts as 1, which keeps the division below valid.
    const int div = std::max(1, SwithDivider);
    const int pw = Pen()->Width();
    const int a = (isHorz(Direction) ? Rect.Height() : Rect.Width()) / div;
    const TColor bc = Brush()->Color();
    const TBrushStyle bs = Brush()->Style();
    SetBrushColor(this, Pen()->Color());
    const int L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    switch (Direction) {
    case pp0:
        FillRect(TRect(L, T + a, R, T + a + pw));
        break;
    case pp90:
        FillRect(TRect(R - a - pw, T, R - a, B));
        break;
    case pp180:
        FillRect(TRect(L, B - a - pw, R, B - a));
        break;
    case pp270:
        FillRect(TRect(L + a, T, L + a + pw, B));
        break;
    }
    Brush()->SetColor(bc);
    Brush()->SetStyle(bs);
}

// Draws on Canvas, or on this canvas when it is null. The pen is left one pixel wide and, except
// after bsSpacer, in the last colour drawn.
void TVexCanvas::PaintBevel(TRect rRect, TBevelStyle Style, TBevelShape Shape, TCanvas *Canvas)
{
    TCanvas *c = Canvas ? Canvas : this;
    Pen()->SetWidth(1);
    if (c != this)
        c->Pen()->SetWidth(1);
    TColor c1 = clBtnHighlight, c2 = clBtnShadow;
    if (Style == bsLowered)
        std::swap(c1, c2);
    auto bevelRect = [c](int l, int t, int r, int b, TColor col1, TColor col2) {
        c->Pen()->SetColor(col1);
        const TPoint a[3] = {{l, b}, {l, t}, {r, t}};
        c->Polyline(a);
        c->Pen()->SetColor(col2);
        const TPoint z[3] = {{r, t}, {r, b}, {l, b}};
        c->Polyline(z);
    };
    auto bevelLine = [c](TColor col, int x1, int y1, int x2, int y2) {
        c->Pen()->SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    const int L = rRect.Left, T = rRect.Top, R = rRect.Right, B = rRect.Bottom;
    switch (Shape) {
    case bsBox:
        bevelRect(L, T, R - 1, B - 1, c1, c2);
        break;
    // Two one-colour boxes shifted by a pixel make the etched look; the second must come last, as
    // it overlays the first where they cross.
    case bsFrame:
        bevelRect(L + 1, T + 1, R - 1, B - 1, c2, c2);
        bevelRect(L, T, R - 2, B - 2, c1, c1);
        break;
    case bsTopLine:
        bevelLine(c1, L, T, R, T);
        bevelLine(c2, L, T + 1, R, T + 1);
        break;
    case bsBottomLine:
        bevelLine(c1, L, B - 2, R, B - 2);
        bevelLine(c2, L, B - 1, R, B - 1);
        break;
    case bsLeftLine:
        bevelLine(c1, L, T, L, B);
        bevelLine(c2, L + 1, T, L + 1, B);
        break;
    case bsRightLine:
        bevelLine(c1, R - 2, T, R - 2, B);
        bevelLine(c2, R - 1, T, R - 1, B);
        break;
    case bsSpacer:
        break;
    }
}

// Draws from the pen position towards (X, Y) in periods of 24 pixels: dash 8, gap 2, dash 8, gap
// 2, dot 2, gap 2. The pen finishes at the end point, up to rounding on slanted lines, so a
// following segment can go on from there.
void TVexCanvas::DashDashDotTo(int X, int Y)
{
    const TPoint p0 = PenPos();
    const int dx = X - p0.X, dy = Y - p0.Y;
    double D;
    if (dy == 0)
        D = std::abs(dx);
    else if (dx == 0)
        D = std::abs(dy);
    else
        D = std::sqrt(double(dx) * dx + double(dy) * dy);
    // A line of no length has no direction, and pointAt would divide by zero.
    if (D == 0)
        return;
    // Maps a distance along the line to a pixel. Each point is worked out from the start, so
    // rounding errors do not add up over a long slanted line.
    auto pointAt = [&](int s) -> TPoint {
        if (dy == 0)
            return {p0.X + (dx > 0 ? s : -s), p0.Y};
        if (dx == 0)
            return {p0.X, p0.Y + (dy > 0 ? s : -s)};
        return {p0.X + RoundHalfEven(dx * double(s) / D), p0.Y + RoundHalfEven(dy * double(s) / D)};
    };
    struct Step {
        bool line;
        int at;
    };
    static constexpr Step pattern[6] = {{true, 8},   {false, 10}, {true, 18},
                                        {false, 20}, {true, 22},  {false, 24}};
    auto doStep = [&](bool line, int s) {
        const TPoint p = pointAt(s);
        if (line)
            LineTo(p.X, p.Y);
        else
            MoveTo(p.X, p.Y);
    };
    const int periods = int(std::min(D / 24, 2147483647.0));
    // Only the periods that can reach the clip are drawn; the pen moves over
    // the rest, so a very long line costs no more than its visible part.
    int k0 = 0, k1 = periods;
    const TRect clip = ClipRect();
    // An empty clip rectangle sets no limit here: the whole line is drawn.
    if (!IsRectEmpty(clip) && periods > 0) {
        const double L = std::sqrt(double(dx) * dx + double(dy) * dy);
        const double ux = dx / L, uy = dy / L;
        double s0 = 0, s1 = D;
        // Narrows s0..s1, the visible stretch of the line, to the part where one coordinate lies
        // between lo and hi. A line parallel to that edge pair is either untouched or wholly
        // outside; s1 = -1 then marks the stretch as empty, since s0 is never below 0.
        auto limit = [&](double p, double u, double lo, double hi) {
            if (u == 0) {
                if (p < lo || p > hi)
                    s1 = -1;
                return;
            }
            double a = (lo - p) / u, b = (hi - p) / u;
            if (a > b)
                std::swap(a, b);
            s0 = std::max(s0, a);
            s1 = std::min(s1, b);
        };
        const double m = 2 + Pen()->Width();
        limit(p0.X, ux, clip.Left - m, clip.Right + m);
        limit(p0.Y, uy, clip.Top - m, clip.Bottom + m);
        if (s1 < s0) {
            k0 = k1 = periods;
        } else {
            // One spare period on each side covers rounding at the clip edge. For a horizontal
            // line from 0 to 1000, clip x 480 to 520 and a pen of 1, the stretch is 477 to 523, so
            // periods 18 to 22 of 41 are drawn.
            k0 = int(std::clamp(std::floor(s0 / 24) - 1, 0.0, double(periods)));
            k1 = int(std::clamp(std::ceil(s1 / 24) + 1, 0.0, double(periods)));
        }
    }
    if (k0 > 0)
        doStep(false, k0 * 24);
    for (int k = k0; k < k1; ++k)
        for (const Step &st : pattern)
            doStep(st.line, k * 24 + st.at);
    if (k1 < periods)
        doStep(false, periods * 24);
    const int base = periods * 24;
    const int last = RoundHalfEven(D);
    // Draws the incomplete last period, cutting steps beyond the end back to it. With D = 1000 the
    // base is 984: line to 992, move to 994, then the step to 1002 becomes a line to 1000. On a
    // slanted line D is seldom whole, so the remaining steps may just repeat the end point.
    for (const Step &st : pattern) {
        int s = base + st.at;
        if (s > D)
            s = last;
        doStep(st.line, s);
        if (s == D)
            break;
    }
}

// Draws a switch: a circle at one end, a plate at the other, a slanted blade when open or a
// straight band when closed, and an optional rod with an arrowhead. The layout is computed once,
// as if horizontal and starting at (0, 0), and place then turns and moves it. Negative swaps the
// two ends.
void TVexCanvas::OffOnMiddle(TRect ARect, TDirection Direction, bool OffOn, bool Negative, bool ATransparent,
                             int Regul, int Ellips2)
{
    const bool horz = isHorz(Direction);
    const int W = horz ? ARect.Width() : ARect.Height();
    const int H = horz ? ARect.Height() : ARect.Width();
    const int pw = Pen()->Width();
    const TColor pc = Pen()->Color();
    const int cy = (H - pw) / 2;
    const int r = (pw + 1) / 2;
    int h = cy;
    // The room between circle and plate. The blade runs 2 * h along and h across, so h is cut to
    // fit: W = 30, H = 40 and pw = 2 give cy = 19 and c = 24, hence h = 12, and the blade ends at
    // 4 + 24 = 28, exactly where the plate begins.
    const int c = W - 2 * (pw + r);
    if (c >= 0 && c < 2 * cy)
        h = c / 2;
    const int e = 2 * r + pw;

    TRect C1(0, cy - r, 2 * r + pw, cy + pw + r);
    TRect K(W - pw, cy - h / 3, W, cy + h / 3 + pw);
    TRect C2(W - 2 * pw - 2 * r, cy - r, W - pw, cy + pw + r);
    TRect G(e, cy, W, cy + pw);
    const int q = (2 * h) / 3;
    const bool rises = Direction == pp0 || Direction == pp270;
    TPoint b1, b2; // blade line, or band corners when closed
    TPoint rod1, rod2;
    if (rises) {
        b1 = {e, cy};
        b2 = {e + 2 * h, cy - h};
        rod1 = {e + q - r, 0};
        rod2 = {e + q, cy - h / 3};
    } else {
        b1 = {e, cy + pw - 1};
        b2 = {e + 2 * h, cy + pw + h - 1};
        rod1 = {e + q - r, cy + pw + h};
        rod2 = {e + q, cy + pw + h / 6 + 1};
    }
    // N is the number of rows in the arrowhead, at least one once h exceeds 2. Enormous sizes are
    // given up here, before pen, brush or picture have been touched.
    int N = h / 6;
    if (N == 0 && h > 2)
        N = 1;
    if (N > 30000)
        return;
    if (OffOn) {
        b1 = {e, cy};
        b2 = {W, cy + pw};
        rod2.Y = rises ? cy : cy + 2 * r;
    }
    // Mirrors along the line. Swapping the Y values reverses the blade's slope, and the shift
    // brings its end back to the circle: in the example above the blade becomes (2, 7) to (26,
    // 19), with the circle starting at 26. The rod now extends to the left of rod1.X, which is why
    // the arrow rows use s = -1.
    if (Negative) {
        C1 = TRect(W - pw - 2 * r, C1.Top, W, C1.Bottom);
        K = TRect(0, K.Top, pw, K.Bottom);
        C2 = TRect(pw, C2.Top, 2 * pw + 2 * r, C2.Bottom);
        std::swap(b1.Y, b2.Y);
        const int shiftB = C1.Left - std::max(b1.X, b2.X);
        b1.X += shiftB;
        b2.X += shiftB;
        const int shiftG = C1.Left - G.Right;
        G.Left += shiftG;
        G.Right += shiftG;
        rod2.X = C1.Left - q + 1;
        rod1.X = rod2.X + r;
    }
    // Vertical directions exchange the axes before the offset is added, so the order matters:
    // ARect's corner is already in canvas coordinates.
    auto place = [&](TPoint p) -> TPoint {
        if (!horz)
            std::swap(p.X, p.Y);
        return {p.X + ARect.Left, p.Y + ARect.Top};
    };
    auto placeRect = [&](const TRect &rc) -> TRect {
        const TPoint a = place(rc.TopLeft()), z = place(rc.BottomRight());
        return TRect(a.X, a.Y, z.X, z.Y);
    };
    C1 = placeRect(C1);
    C2 = placeRect(C2);
    K = placeRect(K);
    G = placeRect(G);
    b1 = place(b1);
    b2 = place(b2);
    rod1 = place(rod1);
    rod2 = place(rod2);

    Pen()->SetWidth(pw == 1 ? 1 : pw / 2);
    const bool clearGap = ATransparent || (FControl && FControl->MyTag_() == 205);
    // Wipes the gap of an open switch, so that a line painted there earlier does not show through
    // as closed. It has to precede the plate and blade, which lie over the same strip.
    if (clearGap && !OffOn) {
        const TColor bc = Brush()->Color();
        if (ATransparent && FControl)
            SetBrushColor(this, FControl->ParentBackgroundColor());
        FillRect(G);
        Brush()->SetColor(bc);
    }
    Ellipse(C1);
    if (Ellips2 > 0)
        Ellipse(C2);
    SetBrushColor(this, pc);
    FillRect(K);
    Pen()->SetWidth(pw);
    // When closed, b1 and b2 are opposite corners of a filled band; when open, they are the ends
    // of a line drawn with the full pen.
    if (OffOn) {
        FillCorners(this, b1.X, b1.Y, b2.X, b2.Y);
    } else {
        MoveTo(b1.X, b1.Y);
        LineTo(b2.X, b2.Y);
    }
    if (Regul >= 1) {
        FillCorners(this, rod1.X, rod1.Y, rod2.X, rod2.Y);
        const int s = Negative ? -1 : 1;
        const int x1 = rod1.X, y1 = rod1.Y, x2 = rod2.X, y2 = rod2.Y;
        // Builds the arrowhead from one-pixel rows, row k being r + 2k wide; r = 1 and N = 2 give
        // rows of 3 and 5. With Regul 1 the tip is at the rod's outer end, with greater values at
        // the blade end, and the rows widen along the rod away from the tip.
        for (int k = 1; k <= N; ++k) {
            if (Regul == 1) {
                switch (Direction) {
                case pp0:
                    FillCorners(this, x1 - k * s, y1 + k, x1 + (r + k) * s, y1 + k + 1);
                    break;
                case pp90:
                    FillCorners(this, x1 - k, y1 + (r + k) * s, x1 - k - 1, y1 - k * s);
                    break;
                case pp180:
                    FillCorners(this, x1 - k * s, y1 - k, x1 + (r + k) * s, y1 - k - 1);
                    break;
                case pp270:
                    FillCorners(this, x1 + k, y1 + (r + k) * s, x1 + k + 1, y1 - k * s);
                    break;
                }
            } else {
                switch (Direction) {
                case pp0:
                    FillCorners(this, x1 - k * s, y2 - k, x1 + (r + k) * s, y2 - k - 1);
                    break;
                case pp90:
                    FillCorners(this, x2 + k, y1 + (r + k) * s, x2 + k + 1, y1 - k * s);
                    break;
                case pp180:
                    FillCorners(this, x1 - k * s, y2 + k, x1 + (r + k) * s, y2 + k + 1);
                    break;
                case pp270:
                    FillCorners(this, x2 - k, y1 + (r + k) * s, x2 - k - 1, y1 - k * s);
                    break;
                }
            }
        }
    }
    // The brush is left in the pen colour, so a caller that needs its own brush colour afterwards
    // must set it again.
    Pen()->SetWidth(pw);
    SetBrushColor(this, pc);
}

// ---------------------------------------------------------------- rings of round lamps and banners

void EllipseHalves(TCanvas *Canvas, int X1, int Y1, int X2, int Y2, TColor UpperLeft, TColor LowerRight)
{
    Canvas->Pen()->SetColor(UpperLeft);
    SetBrushColor(Canvas, UpperLeft);
    Canvas->Chord(X1, Y1, X2, Y2, X2, Y1, X1, Y2);
    Canvas->Pen()->SetColor(LowerRight);
    SetBrushColor(Canvas, LowerRight);
    Canvas->Chord(X1, Y1, X2, Y2, X1, Y2, X2, Y1);
}
