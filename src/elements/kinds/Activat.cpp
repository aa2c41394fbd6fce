/*
 * Keeps one of four orientations in FActivator and derives the drawing, the anchor points and the
 * rotation from it. Assign, SetShapeValue and SetDirection all go through SetShape, which repaints
 * only on a real change. Tables indexed by the shape follow the order of TActivatorType, so
 * reordering the enumeration means reordering them too.
 */
#include "elements/kinds/Activat.h"

#include "elements/kinds/Gen2.h"
#include "foundation/vexUtils.h"

#include <cmath>

VCL_IMPLEMENT_CLASS(TActivator)

TActivator::TActivator(TComponent *AOwner) : TGenerator(AOwner)
{
    FMyTag = 55;
    FKindLabel = QStringLiteral("Сдвоенный реактор");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfCenterLine);
    // Matches the indexes 0 to 2 that GetAnchorPoint answers.
    FAnchorPointCount = 3;
    FOwnValue = 1;
    SetCreationPicture(30, 30);
}

void TActivator::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TActivator *>(Source))
        SetShape(src->Shape());
}

void TActivator::SetShape(TActivatorType Value)
{
    if (Value == FActivator)
        return;
    FActivator = Value;
    Invalidate();
}

void TActivator::SetShapeValue(int Value)
{
    // A number outside 0 to 3 becomes atHT, so the cast yields only declared shapes.
    SetShape(Value >= 0 && Value <= 3 ? TActivatorType(Value) : atHT);
}

int TActivator::AngleRotate() const
{
    static const int angles[] = {2, 0, 3, 1};
    return angles[int(FActivator) & 3];
}

ThvType TActivator::hvType(TShapeValue Value) const
{
    if (Value == 0 || Value == 1)
        return hvHorizontal;
    if (Value == 2 || Value == 3)
        return hvVertical;
    return hvNo;
}

void TActivator::SetDirection(TDirection Value)
{
    // Indexed by direction, not by shape: 1 gives atVR and 3 gives atVL.
    static const TActivatorType shapes[] = {atHT, atVR, atHB, atVL};
    SetShape(shapes[int(Value) & 3]);
}

int TActivator::GetTypeStr(PArOfStr &Ptr)
{
    static const TArOfStr names{QStringLiteral("Горизонтальный вверх"), QStringLiteral("Горизонтальный вниз"),
                                QStringLiteral("Вертикальный влево"), QStringLiteral("Вертикальный вправо")};
    Ptr = &names;
    // Four names give 3, the last index rather than the count.
    return 3;
}

// Point 0 is the middle of the side the opening faces; 1 and 2 are the ends of the line across it.
// The -1 keeps a point on the last pixel: with X0 = 0 and W = 30 the right end is 29.
TPoint TActivator::GetAnchorPoint(int Index)
{
    const int X0 = FPctLeft, Y0 = FPctTop, W = FPctWidth, H = FPctHeight;
    const bool horz = TypeHV() == hvHorizontal;
    switch (Index) {
    case 0:
        switch (FActivator) {
        case atHT:
            return {X0 + W / 2, Y0};
        case atHB:
            return {X0 + W / 2, Y0 + H - 1};
        case atVL:
            return {X0, Y0 + H / 2};
        case atVR:
            return {X0 + W - 1, Y0 + H / 2};
        }
        return NullPoint;
    case 1:
        return horz ? TPoint(X0, Y0 + H / 2) : TPoint(X0 + W / 2, Y0);
    case 2:
        return horz ? TPoint(X0 + W - 1, Y0 + H / 2) : TPoint(X0 + W / 2, Y0 + H - 1);
    default:
        return NullPoint;
    }
}

void TActivator::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const TReactorSquare s = PaintReactorBase(this, c, false);
    const int x0 = s.x0, y0 = s.y0, cc = s.c;
    // The opening's ends lie at one and two thirds of the side, so each is cc/6 off the centre. On
    // a circle of radius cc/2 that puts them sqrt(2)*cc/3 from the centre the other way. For cc =
    // 30: t1 = 10, t2 = 20, n = 1, f = 29.
    const int t1 = RoundHalfEven(cc / 3.0), t2 = RoundHalfEven(2 * cc / 3.0);
    const int n = RoundHalfEven(cc / 2.0 - std::sqrt(2.0) * cc / 3.0);
    const int f = RoundHalfEven(std::sqrt(2.0) * cc / 3.0 + cc / 2.0);
    TPoint A, D, A1, D1, A2, D2; // opening points, their turns and their edge ends
    // A starts the arc and D ends it, so their order decides which part of the circle stays open.
    // That is why atHB takes the right point first and atHT the left one.
    switch (FActivator) {
    case atHT:
        A = {x0 + t1, y0 + n}, D = {x0 + t2, y0 + n};
        A1 = {x0 + t1, s.cy}, A2 = s.left(), D1 = {x0 + t2, s.cy}, D2 = s.right();
        break;
    case atHB:
        A = {x0 + t2, y0 + f}, D = {x0 + t1, y0 + f};
        A1 = {x0 + t2, s.cy}, A2 = s.right(), D1 = {x0 + t1, s.cy}, D2 = s.left();
        break;
    case atVL:
        A = {x0 + n, y0 + t2}, D = {x0 + n, y0 + t1};
        A1 = {s.cx, y0 + t2}, A2 = s.bottom(), D1 = {s.cx, y0 + t1}, D2 = s.top();
        break;
    default:
        A = {x0 + f, y0 + t1}, D = {x0 + f, y0 + t2};
        A1 = {s.cx, y0 + t1}, A2 = s.top(), D1 = {s.cx, y0 + t2}, D2 = s.bottom();
        break;
    }
    c->Brush()->SetStyle(bsClear);
    c->Arc(x0, y0, x0 + cc, y0 + cc, A.X, A.Y, D.X, D.Y);
    c->Brush()->SetStyle(bsSolid);
    const TPoint p1[] = {A, A1, A2};
    const TPoint p2[] = {D, D1, D2};
    c->Polyline(p1);
    c->Polyline(p2);
    c->Pen()->SetWidth(1);
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerActivat()
{
    registerEnum<TActivatorType>("TActivatorType", {"atHT", "atHB", "atVL", "atVR"});
    publishProperties<TActivator>(
        [](TPublisher<TActivator> &p) { p.enumeration("Shape", &TActivator::Shape, &TActivator::SetShape); });
    RegisterClass(TActivator::StaticClass());
}
