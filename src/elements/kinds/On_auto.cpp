/*
 * Draws a banner: a caption inside a figure chosen by VidFig, with a raised edge in two colours.
 * Paint measures the caption, places it with TextPos, then either nests ellipses for figure 3 or
 * takes six points from Outline, fills them and strokes the edge along them. The banner has its
 * own font, which is scaled, saved and restored beside the values handled by the base class.
 */
#include "elements/kinds/On_auto.h"

#include "foundation/vexUtils.h"

#include <cmath>

VCL_IMPLEMENT_CLASS(TOn_Auto)

TOn_Auto::TOn_Auto(TComponent *AOwner) : TMyControl(AOwner)
{
    FMyTag = 800;
    FKindLabel = QStringLiteral("Транспарант");
    SetTransparent(true);
    FCaption = QStringLiteral("A");
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetStyle(TFontStyles{fsBold});
    Font()->SetSize(10);
    Font()->SetColor(clWhite);
    SetColor(clRed);
    SetBounds(Left(), Top(), 15, 24);
}

void TOn_Auto::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    Invalidate();
}

void TOn_Auto::Assign(const TPersistent *Source)
{
    TMyControl::Assign(Source);
    if (const auto *src = dynamic_cast<const TOn_Auto *>(Source)) {
        SetCaption(src->Caption());
        // The font's contents are copied, so each banner keeps its own font object.
        Font()->Assign(*src->Font());
        // Every stored property, the figure and its edge included.
        SetVidFig(src->VidFig());
        SetBord1Color(src->Bord1Color());
        SetBord2Color(src->Bord2Color());
    }
}

void TOn_Auto::ChangeScale(int M, int D)
{
    TMyControl::ChangeScale(M, D);
    // M is taken as a percentage: size 10 at 150 becomes 15. At 100 the size is left alone.
    if (M != 100)
        Font()->SetSize(MulDiv(Font()->Size(), M, 100));
}

void TOn_Auto::SaveInitValues(TPoint Offs)
{
    TMyControl::SaveInitValues(Offs);
    // The current scale is recorded with the font; a banner outside a scheme box counts as 100.
    FInitFontIn.Take(*Font(), SchemeBox() ? SchemeBox()->Scale() : 100);
}

void TOn_Auto::RestoreInitValues(TPoint Offs)
{
    FInitFontIn.RestoreTo(*Font());
    TMyControl::RestoreInitValues(Offs);
}

// Six points are filled in for each figure, because Paint addresses them by index; figures with
// fewer corners repeat some. Points 0 to 3 run from the top over the left side, and 3 to 5 return
// along the bottom and right. The default figure cuts both upper corners by a fifth of the height:
// 15 by 24 gives (10,0), (4,0), (0,4), (0,23), (14,23), (14,4).
void TOn_Auto::Outline(int VidFig, int W, int H, TPoint (&P)[6])
{
    const int x1 = W - 1, y1 = H - 1, k = H / 5;
    const int m = RoundHalfEven(x1 / 2.0), n = RoundHalfEven(y1 / 2.0), c = RoundHalfEven(W / 2.0);
    auto set = [&P](TPoint a, TPoint b, TPoint cc, TPoint d, TPoint e, TPoint f) {
        P[0] = a, P[1] = b, P[2] = cc, P[3] = d, P[4] = e, P[5] = f;
    };
    switch (VidFig) {
    case 1:
        set({x1, 0}, {0, 0}, {0, 0}, {0, y1}, {x1, y1}, {x1, 0});
        break;
    case 2:
        set({m, 0}, {0, n}, {m, y1}, {m, y1}, {m, y1}, {x1, n});
        break;
    case 4:
        set({c, 0}, {c, 0}, {0, y1}, {0, y1}, {x1, y1}, {c, 0});
        break;
    case 5:
        set({x1, 0}, {0, 0}, {0, 0}, {c, y1}, {c, y1}, {x1, 0});
        break;
    default:
        set({x1 - k, 0}, {k, 0}, {0, k}, {0, y1}, {x1, y1}, {x1, k});
        break;
    }
}

// Triangles get their text nearer the wide side. With H = 24 and a text height of 12, figure 4
// starts at 10, figure 5 at 2 and the others at 6. Text wider than the banner gets a negative X
// and overhangs both sides equally.
TPoint TOn_Auto::TextPos(int VidFig, int W, int H, int tw, int th)
{
    const int X = RoundHalfEven((W - tw) / 2.0);
    if (VidFig == 4)
        return {X, RoundHalfEven(H * 2 / 3.0 - th / 2.0)};
    if (VidFig == 5)
        return {X, RoundHalfEven(H / 3.0 - th / 2.0)};
    return {X, RoundHalfEven((H - th) / 2.0)};
}

void TOn_Auto::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const int W = Width(), H = Height(), x1 = W - 1, y1 = H - 1;
    const int ox = GetDrawLeft(), oy = GetDrawTop();
    // The canvas font must be set before TextExtent, or the caption would be measured in whatever
    // font was used last.
    c->SetFont(*Font());
    SetBrushColor(c, Color());
    const TSize ts = c->TextExtent(FCaption);
    const TPoint tp = TextPos(FVidFig, W, H, ts.cx, ts.cy);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    auto text = [&] {
        // A clear brush lets the figure's fill show behind the letters.
        c->Brush()->SetStyle(bsClear);
        c->TextOut(ox + tp.X, oy + tp.Y, FCaption);
    };
    if (FVidFig == 3) {
        // Two rings one pixel apart use the colours in opposite order, which gives the raised
        // look; the fill starts two pixels in. For a width of 15 they span 0 to 14, 1 to 13 and 2
        // to 12.
        EllipseHalves(c, ox, oy, ox + x1, oy + y1, FBord1Color, FBord2Color);
        EllipseHalves(c, ox + 1, oy + 1, ox + x1 - 1, oy + y1 - 1, FBord2Color, FBord1Color);
        c->Pen()->SetColor(Color());
        SetBrushColor(c, Color());
        c->Ellipse(ox + 2, oy + 2, ox + x1 - 2, oy + y1 - 2);
        text();
    } else {
        TPoint P[6];
        Outline(FVidFig, W, H, P);
        for (TPoint &p : P)
            p = {p.X + ox, p.Y + oy};
        c->Pen()->SetColor(Color());
        SetBrushColor(c, Color());
        // Fill, caption, edge is the order, so the edge stays unbroken where a long caption
        // reaches it.
        c->Polygon(P);
        text();
        // The embossed edge: one pen path, light on the upper-left outer and
        // lower-right inner edges, dark on the others.
        c->Pen()->SetColor(FBord1Color);
        c->MoveTo(P[0].X, P[0].Y);
        for (int i : {1, 2, 3})
            c->LineTo(P[i].X, P[i].Y);
        c->Pen()->SetColor(FBord2Color);
        // The path goes on from P[3], so the order of points matters. In the 15 by 24 default
        // figure it runs along the bottom and right to (10,0), steps down to (10,1) and returns
        // inside the left edge to (1,22). The light stroke then continues from there to (13,22),
        // (13,4) and (9,0).
        const TPoint dark[] = {P[4],
                               P[5],
                               P[0],
                               {P[0].X, P[0].Y + 1},
                               {P[1].X, P[1].Y + 1},
                               {P[2].X + 1, P[2].Y},
                               {P[3].X + 1, P[3].Y - 1}};
        for (const TPoint &p : dark)
            c->LineTo(p.X, p.Y);
        c->Pen()->SetColor(FBord1Color);
        const TPoint light[] = {{P[4].X - 1, P[4].Y - 1}, {P[5].X - 1, P[5].Y}, {P[0].X - 1, P[0].Y}};
        for (const TPoint &p : light)
            c->LineTo(p.X, p.Y);
    }
    // A selected banner shows it like every other element.
    PaintSelection();
}

void registerOn_auto()
{
    publishProperties<TOn_Auto>([](TPublisher<TOn_Auto> &p) {
        // Created as "A": an emptied banner text must reach the file.
        p.string("Caption", &TOn_Auto::Caption, &TOn_Auto::SetCaption).writeEmpty();
        // Declared True but created False (a font of its own): the flag differs
        // from one of the two whatever its value, so it is always written.
        // False is then written as earlier files hold it, and True reads back.
        p.redeclare("ParentFont").noDefault();
        // Colour, like the font below, is stored only while the banner does not take it from its
        // parent.
        p.color(
             "Color", [](const TOn_Auto *c) { return c->Color(); },
             [](TOn_Auto *c, TColor v) { c->SetColor(v); })
            .defaultValue(clWindow)
            .storedIf<TOn_Auto>([](const TOn_Auto *c) { return !c->ParentColor(); });
        p.object(
             "Font", [](const TOn_Auto *c) { return c->Font(); },
             [](TOn_Auto *c, TFont *f) { c->Font()->Assign(*f); })
            .storedIf<TOn_Auto>([](const TOn_Auto *c) { return !c->ParentFont(); });
        p.color("Bord1Color", &TOn_Auto::Bord1Color, &TOn_Auto::SetBord1Color);
        p.color("Bord2Color", &TOn_Auto::Bord2Color, &TOn_Auto::SetBord2Color);
        p.integer("VidFig", &TOn_Auto::VidFig, &TOn_Auto::SetVidFig);
    });
}
