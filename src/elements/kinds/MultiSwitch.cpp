/*
 * Draws a selector switch whose value connects one of several numbered poles, and reports its
 * geometry, state and value text. PolePoints works the coordinates out afresh from size, margins,
 * direction and value, and Paint, PolePctRect and GetAnchorPoint read them from there. Two tables,
 * with slot 0 spare, hold the pole order and must stay inverse to each other: FPoleNums gives the
 * number at a position, FPoleIndexes the position of a number.
 */
#include "elements/kinds/MultiSwitch.h"

#include "foundation/vexUtils.h"

#include "foundation/VexTypes.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TMultiSwitch)

namespace
{

void identity(std::vector<int> &A, int Count)
{
    A.resize(std::size_t(Count) + 1);
    for (int i = 0; i <= Count; ++i)
        A[std::size_t(i)] = i;
}

} // namespace

TMultiSwitch::TMultiSwitch(TComponent *AOwner) : TMyCompLiveNew(AOwner)
{
    FMyTag = 235;
    FKindLabel = QStringLiteral("Мультипереключатель");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfBreaker);
    Priority = 113;
    FMinConstrValue = 1;
    FMaxConstrValue = FPoleCount;
    FAnchorPointCount = FPoleCount + 1;
    // Two corners for each of the FPoleCount + 1 circles, plus the arm's two ends: 3 poles need 2
    // * 3 + 4 = 10 points. PolePoints uses the same layout.
    FArrOfPoint.resize(std::size_t(2 * FPoleCount + 4));
    identity(FPoleNums, FPoleCount);
    identity(FPoleIndexes, FPoleCount);
    SetCreationPicture(32, 32);
}

void TMultiSwitch::setInt(int &Field, int Value)
{
    if (Field == Value)
        return;
    Field = Value;
    Invalidate();
}

void TMultiSwitch::SetRegul(bool Value)
{
    if (FRegul == Value)
        return;
    FRegul = Value;
    Invalidate();
}

void TMultiSwitch::SetPoleCount(int Value)
{
    if (Value == FPoleCount)
        return;
    // PolePoints divides by FPoleCount - 1, so a count below two must not get through.
    Value = std::clamp(Value, 2, MaxPoleCount);
    const int old = FPoleCount;
    FPoleCount = Value;
    FAnchorPointCount = Value + 1;
    FMaxConstrValue = Value;
    FArrOfPoint.resize(std::size_t(2 * Value + 4));
    FPoleNums.resize(std::size_t(Value) + 1);
    FPoleIndexes.resize(std::size_t(Value) + 1);
    for (int i = old + 1; i <= Value; ++i)
        FPoleNums[std::size_t(i)] = FPoleIndexes[std::size_t(i)] = i;
    // Fewer poles: the order stays only while it still lists every number once.
    for (int i = 1; i <= Value; ++i) {
        const int n = FPoleNums[std::size_t(i)];
        // The range test comes first because n then serves as an index. Cut to two poles, 2;1;3
        // stays as 2;1, while 3;1;2 starts with a number that is gone and is replaced by 1;2.
        if (n < 1 || n > Value || FPoleIndexes[std::size_t(n)] != i) {
            identity(FPoleNums, Value);
            identity(FPoleIndexes, Value);
            break;
        }
    }
    Invalidate();
}

QString TMultiSwitch::PoleOrder() const
{
    QStringList parts;
    for (int i = 1; i <= FPoleCount; ++i)
        parts << QString::number(FPoleNums[std::size_t(i)]);
    return parts.join(QLatin1Char(';'));
}

void TMultiSwitch::SetPoleOrder(const QString &Value)
{
    if (Value.isEmpty() || Value == PoleOrder())
        return;
    const QStringList parts = Value.split(QLatin1Char(';'));
    // Both tables are built aside and moved in at the end, so a throw halfway leaves the old order
    // whole.
    std::vector<int> nums(std::size_t(FPoleCount) + 1, 0), indexes(std::size_t(FPoleCount) + 1, 0);
    for (int i = 1; i <= FPoleCount; ++i) {
        // A list that is too short yields an empty part here, which fails the conversion below.
        const QString part = i <= parts.size() ? parts.at(i - 1).trimmed() : QString();
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(part));
        if (n < 1 || n > FPoleCount)
            throw EPropertyError(
                QStringLiteral("Номер полюса %1 не в пределах %2..%3").arg(n).arg(1).arg(FPoleCount));
        // Zero means the number has not been met yet, since positions start at 1. For 3;1;2 the
        // first pass sets nums[1] = 3 and indexes[3] = 1.
        if (indexes[std::size_t(n)] != 0)
            throw EPropertyError(QStringLiteral("Номер полюса %1 повторяется").arg(n));
        nums[std::size_t(i)] = n;
        indexes[std::size_t(n)] = i;
    }
    FPoleNums = std::move(nums);
    FPoleIndexes = std::move(indexes);
    FPoleNums[0] = FPoleIndexes[0] = 0;
    Invalidate();
}

int TMultiSwitch::AngleRotate() const
{
    static constexpr int angles[4] = {3, 2, 1, 0};
    return angles[int(Direction()) & 3];
}

void TMultiSwitch::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TMultiSwitch *>(Source)) {
        SetDirection(src->Direction());
        SetMarginBottom(src->MarginBottom());
        SetMarginLeft(src->MarginLeft());
        SetMarginRight(src->MarginRight());
        SetMarginTop(src->MarginTop());
        // The count has to precede the order: SetPoleOrder checks against the present FPoleCount
        // and would refuse 4;3;2;1 while that is still 3.
        SetPoleCount(src->PoleCount());
        SetPoleDiameter(src->PoleDiameter());
        SetPoleOrder(src->PoleOrder());
        SetPoleOff(src->PoleOff());
        SetRegul(src->Regul());
    }
}

int TMultiSwitch::ConnectedPole() const
{
    const double v = OwnValue();
    // The negated form also turns NaN away. The limit applies before rounding: with three poles
    // 2.6 gives pole 3 but 3.2 gives 0, and 0.3 passes here only to round to 0.
    if (!(v > 0 && v <= FPoleCount))
        return 0;
    const int n = RoundHalfEven(v);
    return n >= 1 && n <= FPoleCount ? n : 0;
}

QString TMultiSwitch::GetValueLabel(double AValue)
{
    // Same range and rounding as ConnectedPole, so the text and the arm agree on a value.
    if (AValue > 0 && AValue <= FPoleCount) {
        const int n = RoundHalfEven(AValue);
        if (n >= 1)
            return QStringLiteral("Позиция ") + QString::number(n);
    }
    return QStringLiteral("Неиспр.");
}

TOffOnState TMultiSwitch::OffOnState()
{
    const double v = OwnValue();
    if (!(v >= 1 && v <= FPoleCount))
        return -2;
    // FPoleOff 0 means that no pole counts as off, so any value in range then reads as on.
    return FPoleOff >= 1 && v == FPoleOff ? 0 : 1;
}

int TMultiSwitch::zoom(int v) const
{
    return ScaledPenWidth(this, v);
}

TArrOfPoint TMultiSwitch::PolePoints()
{
    // The layout is worked out unturned, with the common pole at the left and the others in a
    // column at the right, and turned at the end. A is the extent along that frame's width, B
    // along its height.
    const TDirection dir = Direction();
    const bool turned = dir == pp90 || dir == pp270;
    const int A = turned ? PctHeight() : PctWidth();
    const int B = turned ? PctWidth() : PctHeight();
    // Margins by the side of the unturned frame: left, right, top, bottom.
    int m[4] = {0, 0, 0, 0};
    switch (dir) {
    case pp0:
        m[0] = FMarginLeft, m[1] = FMarginRight, m[2] = FMarginTop, m[3] = FMarginBottom;
        break;
    case pp90:
        m[0] = FMarginBottom, m[1] = FMarginTop, m[2] = FMarginLeft, m[3] = FMarginRight;
        break;
    case pp180:
        m[0] = FMarginRight, m[1] = FMarginLeft, m[2] = FMarginBottom, m[3] = FMarginTop;
        break;
    case pp270:
        m[0] = FMarginTop, m[1] = FMarginBottom, m[2] = FMarginRight, m[3] = FMarginLeft;
        break;
    }
    const int left = zoom(m[0]), right = zoom(m[1]), top = zoom(m[2]), bottom = zoom(m[3]);
    const int D = zoom(FPoleDiameter);
    const int h = B - top - bottom;
    // Pitch from one pole's top to the next. With h = 32, D = 4 and three poles it is 28 / 2 = 14,
    // so the tops lie 0, 14 and 28 below the margin; with four poles 28 / 3 gives 9 and one pixel
    // stays free at the end.
    const int t = (h - D) / (FPoleCount - 1);
    TArrOfPoint p(std::size_t(2 * FPoleCount + 4));
    p[0] = {left, top + h / 2 - D / 2};
    p[1] = {p[0].X + D, p[0].Y + D};
    for (int i = 1; i <= FPoleCount; ++i) {
        p[std::size_t(2 * i)] = {A - right - D, top + (i - 1) * t};
        p[std::size_t(2 * i + 1)] = {A - right, top + (i - 1) * t + D};
    }
    const int n = ConnectedPole();
    const std::size_t a = std::size_t(2 * FPoleCount + 2);
    p[a] = {left + D - 1, top + h / 2};
    // FPoleIndexes turns the connected number into its row: with order 3;1;2 the value 3 leads to
    // the first row. With no pole connected the end rests on the first row, and Paint leaves the
    // arm out.
    p[a + 1] = {A - right - D, top + ((n > 0 ? FPoleIndexes[std::size_t(n)] : 1) - 1) * t + D / 2};
    const int W = PctWidth(), H = PctHeight();
    for (TPoint &q : p) {
        // At pp90 in a picture 20 wide, (0, 10) becomes (10, 0): the left edge of the unturned
        // frame ends up on top.
        const int x = q.X, y = q.Y;
        switch (dir) {
        case pp0:
            break;
        case pp90:
            q = {W - y, x};
            break;
        case pp180:
            q = {W - x, H - y};
            break;
        case pp270:
            q = {y, H - x};
            break;
        }
        q = {q.X + PctLeft(), q.Y + PctTop()};
    }
    return p;
}

TRect TMultiSwitch::PolePctRect(int PoleNum)
{
    if (PoleNum < 0 || PoleNum > FPoleCount)
        return TRect(0, 0, 0, 0);
    const TArrOfPoint p = PolePoints();
    const int i = PoleNum == 0 ? 0 : FPoleIndexes[std::size_t(PoleNum)];
    const TPoint a = p[std::size_t(2 * i)], b = p[std::size_t(2 * i + 1)];
    // Turning can put the bottom right corner first, so the corners are sorted before they form a
    // rectangle.
    return TRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
}

TPoint TMultiSwitch::GetAnchorPoint(int Index)
{
    if (Index < 0 || Index >= FAnchorPointCount)
        return NullPoint;
    // From the geometry, so that an unpainted switch answers right too.
    const TArrOfPoint p = PolePoints();
    // Index counts positions, not pole numbers: with order 3;1;2 anchor 1 is the circle of pole 3.
    // Anchor 0 is the common pole.
    const TPoint a = p[std::size_t(2 * Index)], b = p[std::size_t(2 * Index + 1)];
    return {RoundHalfEven((a.X + b.X) / 2.0), RoundHalfEven((a.Y + b.Y) / 2.0)};
}

void TMultiSwitch::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const TPoint o(GetDrawLeft(), GetDrawTop());
    const TRect R = GetPictRect();
    if (Border() || !Transparent()) {
        TMyCompLive::Paint();
        TRect F = R;
        OffsetRect(F, o.X, o.Y);
        SetBrushColor(c, Color());
        c->FillRect(F);
    }
    TArrOfPoint p = PolePoints();
    for (TPoint &q : p)
        q = {q.X + o.X, q.Y + o.Y};
    const int n = ConnectedPole();
    TColor C;
    // The not-normal colour goes before on and off, and blinking, tested last, overrides them.
    if (clState().contains(clsNotNorm) && NColor7() > 0)
        C = ColorNotNorm();
    else
        C = n > 0 && (FPoleOff == 0 || n != FPoleOff) ? Color_ON() : Color_Off();
    if (IsBlinking())
        C = BlinkColor();
    const int w = zoom(2);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(C);
    c->Pen()->SetWidth(std::max(w / 2, 1));
    SetBrushColor(c, Color());
    if (Transparent() && !Border())
        c->Brush()->SetStyle(bsClear);
    for (int i = 0; i <= FPoleCount; ++i)
        c->Ellipse(p[std::size_t(2 * i)].X, p[std::size_t(2 * i)].Y, p[std::size_t(2 * i + 1)].X,
                   p[std::size_t(2 * i + 1)].Y);
    if (n > 0) {
        const std::size_t a = std::size_t(2 * FPoleCount + 2);
        const TPoint s = p[a], e = p[a + 1];
        c->Pen()->SetWidth(w);
        c->MoveTo(s.X, s.Y);
        c->LineTo(e.X, e.Y);
        const double dx = e.X - s.X, dy = e.Y - s.Y, len = std::sqrt(dx * dx + dy * dy);
        // Arrow head with its tip at the arm's end; (ux, uy) runs along the arm, (nx, ny) across
        // it. A horizontal arm ending at (28, 16) with L = 6 and half = 3 gets the corners (22,
        // 13) and (22, 19). The len test prevents a division by zero when both ends coincide.
        if (FRegul && len > 0) {
            const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
            const int L = zoom(6), half = zoom(6) / 2;
            const TPoint base(e.X - RoundHalfEven(L * ux), e.Y - RoundHalfEven(L * uy));
            const TPoint head[3] = {e,
                                    {base.X - RoundHalfEven(half * nx), base.Y - RoundHalfEven(half * ny)},
                                    {base.X + RoundHalfEven(half * nx), base.Y + RoundHalfEven(half * ny)}};
            c->Pen()->SetWidth(1);
            SetBrushColor(c, C);
            c->Polygon(head);
        }
    }
    // Back to 1 before the state, caption, selection and anchors are drawn over the switch.
    c->Pen()->SetWidth(1);
    PaintState(TRect(R.Left, R.Top, R.Width(), R.Height()));
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerMultiSwitch()
{
    publishProperties<TMultiSwitch>([](TPublisher<TMultiSwitch> &p) {
        p.integer("MarginBottom", &TMultiSwitch::MarginBottom, &TMultiSwitch::SetMarginBottom);
        p.integer("MarginLeft", &TMultiSwitch::MarginLeft, &TMultiSwitch::SetMarginLeft);
        p.integer("MarginRight", &TMultiSwitch::MarginRight, &TMultiSwitch::SetMarginRight);
        p.integer("MarginTop", &TMultiSwitch::MarginTop, &TMultiSwitch::SetMarginTop);
        p.integer("PoleCount", &TMultiSwitch::PoleCount, &TMultiSwitch::SetPoleCount).defaultValue(3);
        p.integer("PoleDiameter", &TMultiSwitch::PoleDiameter, &TMultiSwitch::SetPoleDiameter)
            .defaultValue(4);
        p.integer("PoleOff", &TMultiSwitch::PoleOff, &TMultiSwitch::SetPoleOff).defaultValue(0);
        p.string("PoleOrder", &TMultiSwitch::PoleOrder, &TMultiSwitch::SetPoleOrder);
        p.boolean("Regul", &TMultiSwitch::Regul, &TMultiSwitch::SetRegul).defaultValue(0);
    });
    RegisterClass(TMultiSwitch::StaticClass());
}
