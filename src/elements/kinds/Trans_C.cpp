/*
 * Draws a current transformer symbol and keeps its size in step with its shape and section count.
 * Paint splits the picture box into equal sections and hands each to paintSection, which draws the
 * cores for both orientations from one set of formulas. SetShapeValue and SetDirection both end in
 * SetShape, so a turn takes one path through ApplyShape. While the element is loading or being
 * assigned, a new section count is stored without resizing the box.
 */
#include "elements/kinds/Trans_C.h"

#include "elements/kinds/Live.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TTrans_C)

TTrans_C::TTrans_C(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 155;
    FKindLabel = QStringLiteral("Трансформатор тока");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfTransformer);
    FMyKindFlags.include(mkfCenterLine);
    FMyKindFlags.include(mkfLine90);
    FAnchorPointCount = 1;
    FColor1 = clBlack;
    // Shape and coefficient have to agree from the start: SetShape pairs the vertical shape with
    // pp90, and it returns early for an unchanged shape, so it would not correct a mismatch made
    // here.
    FTrans_C = ltTrans_CVertical;
    SetDirectionKoeff(pp90);
    SetCreationPicture(25, 54);
}

void TTrans_C::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    const auto *src = dynamic_cast<const TTrans_C *>(Source);
    if (!src)
        return;
    // With FAssign set, SetSectionCount stores the count without resizing; otherwise copying 3
    // sections into a one-section element would triple its extent. The earlier flag value is put
    // back, so a caller that had already set it keeps it set.
    const bool was = FAssign;
    FAssign = true;
    SetShape(src->Shape());
    SetCircleCount(src->CircleCount());
    SetSectionCount(src->SectionCount());
    SetVidRound(src->VidRound());
    FAssign = was;
}

void TTrans_C::SetShape(TTrans_CType Value)
{
    if (Value == FTrans_C)
        return;
    // The callback writes FTrans_C, so ApplyShape decides when the new shape takes effect. The
    // other arguments are computed from Value because the field still holds the old shape here.
    ApplyShape(this, hvType(TShapeValue(Value)), Value == ltTrans_CVertical ? pp90 : pp0, true,
               [this, Value] { FTrans_C = Value; });
}

void TTrans_C::SetShapeValue(int Value)
{
    if (Value == ShapeValue())
        return;
    // Numbers other than 0 and 1 fall back to the vertical shape, which keeps the cast within the
    // enum.
    SetShape(Value >= 0 && Value <= 1 ? TTrans_CType(Value) : ltTrans_CVertical);
}

void TTrans_C::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    // A negative result leaves the shape untouched.
    const int s = TwoWayShapeFor(Value);
    if (s >= 0)
        SetShape(TTrans_CType(s));
}

int TTrans_C::GetTypeStr(PArOfStr &Ptr)
{
    static const TArOfStr names{QStringLiteral("У горизонтальной линии"),
                                QStringLiteral("У вертикальной линии")};
    // The caller receives a pointer to the list, so the list needs static storage to outlive the
    // call.
    Ptr = &names;
    return 1;
}

ThvType TTrans_C::hvType(TShapeValue Value) const
{
    return TwoWayHvType(Value);
}

void TTrans_C::SetCircleCount(int Value)
{
    FCircleCount = Value;
    Invalidate();
}

void TTrans_C::SetVidRound(bool Value)
{
    if (Value == FVidRound)
        return;
    FVidRound = Value;
    Invalidate();
}

void TTrans_C::SetSectionCount(int Value)
{
    Value = std::clamp(Value, 1, MaxSections);
    if (Value == FSectionCount)
        return;
    if (isLoading() || FAssign) {
        FSectionCount = Value;
        Invalidate();
        return;
    }
    // The element keeps its section size and grows about its centre.
    const int a = FSectionCount, b = Value;
    // The old count stays in a because the section size depends on it. Going from 2 to 3 sections
    // in a box 50 wide gives delta = 50 / 2 * 1 = 25: the width becomes 75 and Left moves back by
    // 12. With fewer sections delta is negative, so the box shrinks and Left moves forward.
    FSectionCount = Value;
    if (FTrans_C == ltTrans_CVertical) {
        const int delta = (FPctWidth / a) * (b - a);
        SetPctWidth(FPctWidth + delta);
        SetBounds(Left() - delta / 2, Top(), Width(), Height());
    } else {
        const int delta = (FPctHeight / a) * (b - a);
        SetPctHeight(FPctHeight + delta);
        SetBounds(Left(), Top() - delta / 2, Width(), Height());
    }
    Invalidate();
}

void TTrans_C::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const int X0 = FPctLeft + GetDrawLeft(), Y0 = FPctTop + GetDrawTop();
    const int n = std::clamp(FSectionCount, 1, MaxSections);
    if (FTrans_C == ltTrans_CVertical) {
        // Integer division leaves a remainder at the far edge: 52 pixels in 3 sections give 17
        // each and one unused.
        const int w = FPctWidth / n;
        for (int i = 0; i < n; ++i)
            paintSection(c, X0 + i * w, Y0, w, FPctHeight);
    } else {
        const int h = FPctHeight / n;
        for (int i = 0; i < n; ++i)
            paintSection(c, X0, Y0 + i * h, FPctWidth, h);
    }
    // paintSection leaves its own pen width behind, so it is reset before the caption and markers
    // are drawn.
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsSolid);
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void TTrans_C::paintSection(TVexCanvas *c, int X, int Y, int w, int h)
{
    const int pw = std::max(1, std::min(w, h) / 13);
    const int L = X + pw - 1, T = Y + pw - 1, R = X + w - pw + 1, B = Y + h - pw + 1;
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    pen->SetWidth(pw);
    pen->SetColor(Color());
    SetBrushColor(c, Color());
    if (!Transparent())
        c->Rectangle(L + 2, T + 2, R - 2, B - 2);
    pen->SetColor(FColor_ON);

    // Drawn for the vertical shape in (across, along) terms; the horizontal
    // shape is the same figure with x and y exchanged.
    const bool vert = FTrans_C == ltTrans_CVertical;
    auto pt = [vert](int a, int b) { return vert ? TPoint(a, b) : TPoint(b, a); };
    const int aL = vert ? L : T, aR = vert ? R : B; // across
    const int bT = vert ? T : L, bB = vert ? B : R; // along
    // For a 25 by 54 vertical section with pw 1, u = 25 / 6 = 4 is the margin beside a core and cc
    // = (54 - 2) / 3 = 17 its length. The cores start at 0, 18 and 36, one pen width apart.
    const int u = (aR - aL) / 6;
    const int cc = ((bB - bT) - 2 * pw) / 3;
    const int t[3] = {bT, bT + cc + pw, bT + 2 * cc + 2 * pw};
    // A single core takes the middle place, two take the outer places, and other counts fill all
    // three.
    const bool drawn[3] = {FCircleCount != 1, FCircleCount != 2, FCircleCount != 1};
    auto ellipse = [&](TPoint p1, TPoint p2) {
        c->Ellipse(std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X), std::max(p1.Y, p2.Y));
    };
    auto arc = [&](TPoint p1, TPoint p2, TPoint from, TPoint to) {
        // Exchanging x and y mirrors the figure, which turns the direction of an arc.
        if (!vert)
            std::swap(from, to);
        c->Arc(std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X), std::max(p1.Y, p2.Y), from.X,
               from.Y, to.X, to.Y);
    };
    auto line = [&](TPoint p1, TPoint p2) {
        c->MoveTo(p1.X, p1.Y);
        c->LineTo(p2.X, p2.Y);
    };
    for (int i = 0; i < 3; ++i) {
        if (drawn[i]) {
            const int left = aL + u, right = aR - u, top = t[i], bottom = t[i] + cc;
            if (!FVidRound) {
                ellipse(pt(left, top), pt(right, bottom));
            } else {
                // A rounded core is two arches side by side, each hw wide, with straight legs at
                // the outer edges. With cc = 17, q is 4: the arc box runs from 4 to 13, the arcs
                // end at yb = 10, and the legs from 8 to 13 overlap those ends.
                const int hw = (right - left) / 2, q = cc / 4;
                const int yb = bottom - 2 * q + 1;
                arc(pt(left, top + q), pt(left + hw, bottom - q), pt(left + hw, yb), pt(left, yb));
                arc(pt(right - hw, top + q), pt(right, bottom - q), pt(right, yb), pt(right - hw, yb));
                line(pt(left, top + 2 * q), pt(left, bottom - q));
                line(pt(right - 1, top + 2 * q), pt(right - 1, bottom - q));
            }
        }
        // The line through the cores: the middle one's always.
        if (drawn[i] || i == 1)
            line(pt(aL, t[i] + cc / 2), pt(aR, t[i] + cc / 2));
    }
}

void registerTrans_C()
{
    registerEnum<TTrans_CType>("TTrans_CType", {"ltTrans_CVertical", "ltTrans_CHorizontal"});
    publishProperties<TTrans_C>([](TPublisher<TTrans_C> &p) {
        // SetDirection translates a direction into a shape, so storing Shape is enough.
        p.enumeration("Direction", &TTrans_C::Direction, [](TTrans_C *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TTrans_C::Shape, &TTrans_C::SetShape);
        // These defaults have to match the field initialisers in the class: 3, 1 and false.
        p.integer("CircleCount", &TTrans_C::CircleCount, &TTrans_C::SetCircleCount).defaultValue(3);
        p.integer("SectionCount", &TTrans_C::SectionCount, &TTrans_C::SetSectionCount).defaultValue(1);
        p.boolean("VidRound", &TTrans_C::VidRound, &TTrans_C::SetVidRound).defaultValue(0);
    });
    RegisterClass(TTrans_C::StaticClass());
}
