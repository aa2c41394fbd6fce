/*
 * Draws the arrester and resizes it when its spark gap is switched on or off. paintSymbol cuts the
 * gap's strip off the picture, gives the remainder to paintEarth and draws the lead and the
 * arrester in the rectangle that comes back. SetSpark works out the new length on the 100 %
 * picture and zooms it, unless the element is loading or Assign has raised FUpdateSpark.
 * SparkExtent and sparkExtent100 express one rule at two scales, so a change to either belongs in
 * both.
 */
#include "elements/kinds/Rvs.h"

#include "elements/kinds/Live.h"

#include <algorithm>
#include <array>
#include <cstdlib>

VCL_IMPLEMENT_CLASS(TRvs)

TRvs::TRvs(TComponent *AOwner) : TStationSymbol(AOwner)
{
    FMyTag = 135;
    FKindLabel = QStringLiteral("РВС");
}

void TRvs::Assign(const TPersistent *Source)
{
    TStationSymbol::Assign(Source);
    if (const auto *src = dynamic_cast<const TRvs *>(Source)) {
        assignShape(src->Shape());
        SetKindCond(src->KindCond());
        // While the flag is raised SetSpark copies only the setting. Without it, copying a
        // differing setting would also lengthen or shorten this element.
        FUpdateSpark = true;
        SetSpark(src->Spark());
        FUpdateSpark = false;
    }
}

void TRvs::MirrorLeftRight()
{
    SetShape(TRvsType(StationMirrorLeftRight(FShape)));
}

void TRvs::MirrorTopBottom()
{
    SetShape(TRvsType(StationMirrorTopBottom(FShape)));
}

int TRvs::sparkExtent100(int Cross, int Axis, bool WithSpark)
{
    // A bare axis grows by about a quarter, and a fifth of the longer axis is about that same
    // quarter again, hence the two divisors. With Cross 10 and Axis 60 the gap is 4 + min(10, 15)
    // = 14; from the new axis of 74 it is again 4 + min(10, 15) = 14, which leads back to 60.
    return 4 + std::min(Cross, MulDiv(Axis, 1, WithSpark ? 5 : 4));
}

int TRvs::SparkExtent() const
{
    const bool vert = TypeHV() == hvVertical;
    const int s4 = ScaledPenWidth(this, 4);
    // The sizes here are already zoomed, so the fixed part is a scaled pen width instead of the
    // plain 4 of sparkExtent100.
    return s4 +
           std::min(vert ? FPctWidth : FPctHeight, MulDiv(vert ? FPctHeight : FPctWidth, 1, FSpark ? 5 : 4));
}

void TRvs::SetSpark(bool Value)
{
    if (Value == FSpark)
        return;
    if (!FUpdateSpark && !isLoading()) {
        // The gap is sized on the 100 % picture and then zoomed, so adding
        // and removing it at any zoom gives back the same picture.
        const bool vert = TypeHV() == hvVertical;
        const IMyScrollBox *box = SchemeBox();
        const int Z = box && box->Scale() > 0 ? box->Scale() : 100;
        const bool placed = ScrollingParent() != nullptr;
        const TRect b100 = placed
                               ? FInitPctBounds
                               : TRect(FPctLeft, FPctTop, FPctWidth, FPctHeight); // left, top, width, height
        // Right and Bottom hold a width and a height in this rectangle, so calling Width() or
        // Height() on it would give wrong figures.
        const int cross100 = vert ? b100.Right : b100.Bottom;
        const int axis100 = vert ? b100.Bottom : b100.Right;
        // FSpark still has the old setting here and decides between adding and removing, so it
        // must not be assigned before the sizes are done.
        const int e100 = sparkExtent100(cross100, axis100, FSpark);
        const int newAxis100 = FSpark ? axis100 - e100 : axis100 + e100;
        const int oldAxis = vert ? FPctHeight : FPctWidth;
        // At Z = 150 a new 100 % axis of 74 becomes 111. The limit of 1 covers a removal that
        // leaves nothing, such as an axis of 4 less a gap of 5.
        const int newAxis = std::max(1, MulDiv(newAxis100, Z, 100));
        const int moved = oldAxis - newAxis; // the line end moves, the far end stays
        // For Up the top edge shifts by the change in length, so the bottom edge, where
        // paintSymbol puts the gap, stays in place; Left does the same with its right edge. Down
        // and Right keep their top or left edge and need no shift.
        if (vert) {
            if (Shape() == ltRvsVerticalUp)
                FPctTop += moved;
            SetPctHeight(newAxis);
        } else {
            if (Shape() == ltRvsHorizontalLeft)
                FPctLeft += moved;
            SetPctWidth(newAxis);
        }
        if (placed) {
            // The 100 % picture is the one computed, not one divided back
            // from the zoomed size.
            TRect n = b100;
            const bool endMoves = Shape() == ltRvsVerticalUp || Shape() == ltRvsHorizontalLeft;
            if (vert) {
                n.Bottom = std::max(1, newAxis100);
                if (endMoves)
                    n.Top += axis100 - newAxis100;
            } else {
                n.Right = std::max(1, newAxis100);
                if (endMoves)
                    n.Left += axis100 - newAxis100;
            }
            FInitPctBounds = n;
        }
    }
    FSpark = Value;
    Invalidate();
}

void TRvs::paintSymbol(TVexCanvas *c, const TRect &R)
{
    const TDirection dir = primitiveDirection();
    const bool vert = vertical();
    TRect body = R, spark;
    if (FSpark) {
        const int e = SparkExtent();
        switch (Shape()) {
        case ltRvsHorizontalRight:
            body.Left += e;
            spark = TRect(R.Left, R.Top, body.Left, R.Bottom);
            break;
        case ltRvsHorizontalLeft:
            body.Right -= e;
            spark = TRect(body.Right, R.Top, R.Right, R.Bottom);
            break;
        case ltRvsVerticalDown:
            body.Top += e;
            spark = TRect(R.Left, R.Top, R.Right, body.Top);
            break;
        case ltRvsVerticalUp:
            body.Bottom -= e;
            spark = TRect(R.Left, body.Bottom, R.Right, R.Bottom);
            break;
        }
    }
    const int pf = ScaledPenWidth(this, 2);
    const TRect A = paintEarth(c, body);
    // The lead along the axis through the body.
    TRect lead = A;
    if (vert) {
        lead.Left = A.Left + ((A.Width() - pf) >> 1);
        lead.Right = lead.Left + pf;
    } else {
        lead.Top = A.Top + ((A.Height() - pf) >> 1);
        lead.Bottom = lead.Top + pf;
    }
    SetBrushColor(c, FColor_ON);
    // Must come before paintArrester: the lead runs the whole length of A, and the filled
    // rectangle drawn next hides its middle.
    c->FillRect(lead);
    paintArrester(c, A, dir, pf);
    if (FSpark)
        paintSpark(c, spark, dir, pf);
    c->Brush()->SetStyle(bsSolid);
}

void TRvs::paintArrester(TVexCanvas *c, const TRect &A, TDirection dir, int pf)
{
    const bool vert = TypeHV() == hvVertical;
    // (along, across) from A's top left: along is y for vertical shapes.
    auto pt = [&](int along, int across) {
        return vert ? TPoint(A.Left + across, A.Top + along) : TPoint(A.Left + along, A.Top + across);
    };
    auto line = [&](int a1, int c1, int a2, int c2) {
        const TPoint p = pt(a1, c1), q = pt(a2, c2);
        c->MoveTo(p.X, p.Y);
        c->LineTo(q.X, q.Y);
    };
    const int Lg = vert ? A.Height() : A.Width();
    const int Cr = vert ? A.Width() : A.Height();
    const int p1 = std::max(1, pf / 2);
    TPen *pen = c->Pen();
    pen->SetColor(FColor_ON);
    pen->SetWidth(p1);
    SetBrushColor(c, Color());

    int N = 6;
    // M is the length kept free for the two ends, U the length divided into N cells of q. For Lg =
    // 60 and p1 = 1, M is 10 and U 47; the remainder 5 moves to M, leaving U = 42, M = 15 and q =
    // 7, so all cells are equally long.
    int M = std::max(Lg / 6, 6 * p1);
    int U = Lg - 3 * p1 - M;
    const int rem = U % N;
    U -= rem;
    M += rem;
    int q = U / N;
    // U is a multiple of 6 here, so q = 1 means U = 6: N falls to 3 while q stays 1, and tkNormal
    // draws two dividers instead of five.
    for (int tries = 0; tries < 3 && q <= 1; ++tries) {
        --N;
        if (tries < 2)
            q = U / N;
    }
    const int i = FKindCond == tkClear ? 2 * p1 : p1;
    int a0 = i + M / 2, a1 = Lg - i - M / 2;
    const bool farEnd = dir == pp0 || dir == pp270; // the line end lies at a1
    // M / 2 drops a pixel when M is odd. It is taken off one end, chosen by the direction, so that
    // outside tkClear the rectangle stays N * q + p1 long and the last cell matches the others.
    if (M % 2 != 0) {
        if (farEnd)
            --a1;
        else
            ++a0;
    }
    {
        const TPoint p = pt(a0, i), z = pt(a1, Cr - i);
        c->Rectangle(std::min(p.X, z.X), std::min(p.Y, z.Y), std::max(p.X, z.X), std::max(p.Y, z.Y));
    }
    switch (FKindCond) {
    case tkNormal:
        for (int k = 1; k <= N - 1; ++k)
            line(a0 + k * q, i, a0 + k * q, Cr - i - p1);
        break;
    case tkRegul: {
        int h2 = (Cr - 2 * i) - 2 * p1;
        h2 -= h2 & 1;
        // Two arrows point at each other within four cells; v trims them when the body is wider
        // than those cells are long. With Cr = 20, p1 = 1 and q = 3, h2 is 16 and v = (18 - 12) /
        // 2 = 3, so F is 4 and both tips meet at a0 + 6.
        const int v = 4 * q < h2 + 2 * p1 ? (h2 + 2 * p1 - 4 * q) / 2 : 0;
        const int d = 2 * p1;
        // With six cells this moves the arrows to the last four when farEnd is set; the dividers
        // below then fall at q and 2 * q instead of 4 * q and 5 * q.
        const int s = farEnd ? 2 * q : 0;
        const int x2 = a0 + d + s, y2 = i + v + d, x3 = a0 + 4 * q - d + s, y3 = i + h2 - v;
        const int F = std::abs(y3 - y2) / 2;
        line(x2, y2 + 1, x2 + F, y2 + F + 1);
        line(x2, y2 + 2 * F - 1, x2 + F, y2 + F - 1);
        line(a0 + s, y2 + F, x2 + F, y2 + F);
        line(x3, y2 + 1, x3 - F, y2 + F + 1);
        line(x3, y2 + 2 * F - 1, x3 - F, y2 + F - 1);
        line(a0 + 4 * q + s, y2 + F, x3 - F, y2 + F);
        for (int k = 4; k <= N - 1; ++k) {
            const int a = farEnd ? a0 + (N - k) * q : a0 + k * q;
            line(a, i, a, Cr - i - p1);
        }
        break;
    }
    case tkClear: {
        // The slanted stroke advances as far as it crosses, until the body is too short for it: a
        // length of 17 with q = 3 and Cr = 20 gives -6, and t is halved.
        int t = Cr - p1 / 2;
        if (a1 - a0 - q - Cr < 0)
            t /= 2;
        const std::array<TPoint, 3> pts =
            farEnd ? std::array<TPoint, 3>{pt(a1, p1 / 2), pt(a1 - q, p1 / 2), pt(a1 - q - t, Cr)}
                   : std::array<TPoint, 3>{pt(a0, p1 / 2), pt(a0 + q, p1 / 2), pt(a0 + q + t, Cr)};
        c->Polyline(pts);
        break;
    }
    }
}

void TRvs::paintSpark(TVexCanvas *c, const TRect &S, TDirection dir, int pf)
{
    const bool vert = TypeHV() == hvVertical;
    // (across, along) from S's top left.
    auto pt = [&](int across, int along) {
        return vert ? TPoint(S.Left + across, S.Top + along) : TPoint(S.Left + along, S.Top + across);
    };
    auto line = [&](int c1, int a1, int c2, int a2) {
        const TPoint p = pt(c1, a1), q = pt(c2, a2);
        c->MoveTo(p.X, p.Y);
        c->LineTo(q.X, q.Y);
    };
    const int Sl = vert ? S.Height() : S.Width();
    const int Sc = vert ? S.Width() : S.Height();
    const int s4 = ScaledPenWidth(this, 4);
    const int o = dir == pp90 || dir == pp180 ? s4 : 0;
    const int w2 = pf < 2 ? 1 : pf - (pf & 1);
    const int m = std::min(Sl - 2 * s4, Sc - 2 - 3 * w2 - (Sc & 1));
    // For Sl = 28, Sc = 20, s4 = 4 and pf = 2, m is min(20, 12) = 12 and h is 7. With o = 0 the
    // first pair of strokes closes in on the lead at 7 and the second opens from 11 to 18.
    const int h = m < 2 ? 2 : m / 2 + 1;
    const int cc = (Sc - pf) >> 1;
    TPen *pen = c->Pen();
    pen->SetColor(FColor_ON);
    pen->SetWidth(std::max(1, pf / 2));
    line(cc, o + h, cc - h, o);
    line(cc + pf - 1, o + h, cc + pf - 1 + h, o);
    line(cc, o + h + s4, cc - h, o + 2 * h + s4);
    line(cc + pf - 1, o + h + s4, cc + pf - 1 + h, o + 2 * h + s4);
    SetBrushColor(c, FColor_ON);
    auto bar = [&](int a1, int a2) {
        const TPoint p = pt(cc, a1), z = pt(cc + pf, a2);
        FillCorners(c, p.X, p.Y, z.X, z.Y);
    };
    // The two pieces of lead stop at the stroke tips and leave the gap open between them: 0 to 8
    // and 11 to 28 in the same example.
    bar(0, o + h + 1);
    bar(o + h + s4, Sl);
}

void registerRvs()
{
    registerEnum<TKindCond>("TKindCond", {"tkNormal", "tkRegul", "tkClear"});
    registerEnum<TRvsType>(
        "TRvsType", {"ltRvsHorizontalRight", "ltRvsHorizontalLeft", "ltRvsVerticalDown", "ltRvsVerticalUp"});
    publishProperties<TRvs>([](TPublisher<TRvs> &p) {
        p.enumeration("Direction", &TRvs::Direction, [](TRvs *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TRvs::Shape, &TRvs::SetShape).storedAlways();
        p.enumeration("KindCond", &TRvs::KindCond, &TRvs::SetKindCond).storedAlways();
        p.boolean("Spark", &TRvs::Spark, &TRvs::SetSpark).defaultValue(0);
    });
    RegisterClass(TRvs::StaticClass());
}
