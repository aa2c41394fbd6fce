/*
 * Draws a reactor as a background circle, a three-quarter arc and a bent lead, turned into eight
 * orientations by a table. PaintReactorBase does the shared part: it paints the background, works
 * out the centred symbol square and leaves the pen ready in the state colour. TGen2::Paint then
 * draws with that pen between the edge points of the square.
 */
#include "elements/kinds/Gen2.h"

#include "elements/kinds/Live.h"
#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TGen2)

TReactorSquare PaintReactorBase(TMyCompLive *E, TVexCanvas *C, bool WholeCircle)
{
    E->Paint3D(C);
    TRect r = E->GetPictRect();
    OffsetRect(r, E->GetDrawLeft(), E->GetDrawTop());
    TPen *pen = C->Pen();
    pen->SetStyle(psSolid);
    pen->SetColor(E->Color());
    SetBrushColor(C, E->Color());
    // The width is at least 1 here, unlike Gen1PenWidth, which can reach 0.
    const int pw = std::max(1, RoundHalfEven(std::min(E->PctWidth(), E->PctHeight()) / 16.0));
    pen->SetWidth(pw);
    InflateRect(r, -(pw / 2), -(pw / 2));
    TReactorSquare s;
    // The symbol square is the largest that fits, centred in the shrunk picture: 40 by 28 gives a
    // side of 28, set in 6 from the left.
    s.c = std::min(r.Width(), r.Height());
    s.x0 = r.Left + (r.Width() - s.c) / 2;
    s.y0 = r.Top + (r.Height() - s.c) / 2;
    if (WholeCircle)
        C->Ellipse(r);
    else
        C->Ellipse(s.x0, s.y0, s.x0 + s.c, s.y0 + s.c);
    // The pen keeps this colour and the width pw on return, and the caller draws the symbol with
    // them.
    pen->SetColor(KnifeRuleColor(E));
    const int e = RoundHalfEven(s.c / 2.0);
    s.cx = s.x0 + e;
    s.cy = s.y0 + e;
    return s;
}

TGen2::TGen2(TComponent *AOwner) : TGenerator(AOwner)
{
    FMyTag = 50;
    FKindLabel = QStringLiteral("Реактор");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfCenterLine);
    FOwnValue = 1;
    SetCreationPicture(30, 30);
}

void TGen2::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TGen2 *>(Source))
        SetShape(src->Shape());
}

void TGen2::SetShape(TGen2Type Value)
{
    if (Value == FGen2)
        return;
    FGen2 = Value;
    Invalidate();
}

void TGen2::SetShapeValue(int Value)
{
    // Numbers outside 0 to 7 become gtVRT, which keeps the cast within the enum.
    SetShape(Value >= 0 && Value <= 7 ? TGen2Type(Value) : gtVRT);
}

int TGen2::AngleRotate() const
{
    static const int angles[] = {1, 0, 3, 2, 1, 0, 3, 2};
    // The mask keeps the index inside the eight entries; the horizontal shapes repeat the angles
    // of the vertical ones.
    return angles[int(FGen2) & 7];
}

ThvType TGen2::hvType(TShapeValue Value) const
{
    if (Value >= 0 && Value <= 3)
        return hvVertical;
    if (Value >= 4 && Value <= 7)
        return hvHorizontal;
    return hvNo;
}

int TGen2::GetTypeStr(PArOfStr &Ptr)
{
    static const TArOfStr names{QStringLiteral("Верт.прав.вверх"), QStringLiteral("Верт.прав.вниз"),
                                QStringLiteral("Верт.лев.вверх"),  QStringLiteral("Верт.лев.вниз"),
                                QStringLiteral("Гор.прав.вверх"),  QStringLiteral("Гор.прав.вниз"),
                                QStringLiteral("Гор.лев.вверх"),   QStringLiteral("Гор.лев.вниз")};
    Ptr = &names;
    // The highest index is returned, not the count of eight.
    return 7;
}

void TGen2::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const TReactorSquare s = PaintReactorBase(this, c, true);
    enum Edge { Top, Bottom, Left, Right };
    auto at = [&s](Edge e) {
        switch (e) {
        case Top:
            return s.top();
        case Bottom:
            return s.bottom();
        case Left:
            return s.left();
        default:
            return s.right();
        }
    };
    // Arc from, arc to (the open quarter between them), lead start and end.
    static const Edge table[8][4] = {
        {Top, Right, Right, Bottom}, {Right, Bottom, Top, Right},   {Left, Top, Left, Bottom},
        {Bottom, Left, Top, Left},   {Top, Right, Top, Left},       {Right, Bottom, Left, Bottom},
        {Left, Top, Top, Right},     {Bottom, Left, Right, Bottom},
    };
    // For gtVRT the row is Top, Right, Right, Bottom: the arc runs counterclockwise from top to
    // right, leaving the upper right quarter open, and the lead goes from the right edge through
    // the centre to the bottom.
    const Edge *row = table[int(FGen2) & 7];
    const TPoint a = at(row[0]), d = at(row[1]);
    // A clear brush keeps the arc from affecting the background circle.
    c->Brush()->SetStyle(bsClear);
    c->Arc(s.x0, s.y0, s.x0 + s.c, s.y0 + s.c, a.X, a.Y, d.X, d.Y);
    c->Brush()->SetStyle(bsSolid);
    const TPoint l1 = at(row[2]), l2 = at(row[3]);
    const TPoint pts[] = {l1, s.centre(), l2};
    c->Polyline(pts);
    // The scaled width is dropped before caption and selection are drawn.
    c->Pen()->SetWidth(1);
    PaintCaption();
    PaintSelection();
}

void registerGen2()
{
    registerEnum<TGen2Type>("TGen2Type",
                            {"gtVRT", "gtVRB", "gtVLT", "gtVLB", "gtHRT", "gtHRB", "gtHLT", "gtHLB"});
    publishProperties<TGen2>(
        [](TPublisher<TGen2> &p) { p.enumeration("Shape", &TGen2::Shape, &TGen2::SetShape); });
    RegisterClass(TGen2::StaticClass());
}
