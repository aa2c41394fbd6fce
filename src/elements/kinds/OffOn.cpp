/*
 * Models a switching device whose type selects a row in a small table holding its caption,
 * sub-kind code and the arguments for the knife symbol. Painting splits in two: types with a knife
 * symbol go to the canvas primitive OffOnMiddle, while the line types are built point by point in
 * paintLines. Both routes end in PaintSwitchDecorations, which gets rectangles in element
 * coordinates, whereas the drawing calls get them shifted by the draw origin. The setters store a
 * value and invalidate, so the picture follows at the next paint.
 */
#include "elements/kinds/OffOn.h"

#include "foundation/vexUtils.h"

#include <cmath>
#include <cstdlib>

VCL_IMPLEMENT_CLASS(TOffOn)

namespace
{

struct TOffOnInfo {
    const char *Caption;
    int Kind;
    int Regul; // OffOnMiddle's Regul; -1: follows the element's Regul
    int Ellips2;
};

// 235 is the multi-pole switch's.
constexpr TOffOnInfo Infos[] = {
    {"Разъединитель (рубильник)", 232, -1, 0},
    {"Автомат", 233, 0, 0},
    {"Контактор", 234, 0, 0},
    {"Отделитель", 236, 1, 0},
    {"Короткозамыкатель", 237, 2, 0},
    {"Выключатель нагрузки", 238, 0, 1},
};

// Rows are found by position, so the table must keep the order of TOffOnType. A value outside 0 to
// 5 falls back to row 0: type 7 would take the caption and kind 232 of otOffOn.
const TOffOnInfo &info(TOffOnType t)
{
    const int i = int(t);
    return Infos[i >= 0 && i < 6 ? i : 0];
}

} // namespace

TOffOn::TOffOn(TComponent *AOwner) : TMyCompLiveNew(AOwner)
{
    // This is the kind code of the initial type otOffOn. SetOnOffType leaves the tag alone; the
    // code of the current type comes from MyKind.
    FMyTag = 232;
    FKindLabel = TypeCaption(otOffOn);
    FMyKindFlags = TMyKindFlags{mkfElectricChain, mkfBreaker, mkfCenterLine};
    Priority = 112;
    FArrOfPoint.resize(12);
    SetCreationPicture(20, 14);
}

QString TOffOn::TypeCaption(TOffOnType Type)
{
    return QString::fromUtf8(info(Type).Caption);
}

int TOffOn::TypeKind(TOffOnType Type)
{
    return info(Type).Kind;
}

void TOffOn::SetOnOffType(TOffOnType Value)
{
    FOnOffType = Value;
    // The label is a copy of the table's caption, so it has to be refreshed together with the
    // type.
    FKindLabel = TypeCaption(Value);
    Invalidate();
}

void TOffOn::SetNegative(bool Value)
{
    if (Value == FNegative)
        return;
    FNegative = Value;
    Invalidate();
}

void TOffOn::SetRegul(bool Value)
{
    FRegul = Value;
    Invalidate();
}

void TOffOn::SetPenWidth(int Value)
{
    if (Value < 0)
        return;
    FPenWidth = Value;
    Invalidate();
}

int TOffOn::MyKind() const
{
    return TypeKind(FOnOffType);
}

int TOffOn::AngleRotate() const
{
    // The table runs against the direction's index: 1 gives 3 and 3 gives 1, while 0 and 2 map to
    // themselves.
    static constexpr int angles[4] = {0, 3, 2, 1};
    return angles[int(Direction()) & 3];
}

void TOffOn::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TOffOn *>(Source)) {
        SetOnOffType(src->OnOffType());
        SetDirection(src->Direction());
        SetNegative(src->Negative());
        SetPenWidth(src->PenWidth());
        SetRegul(src->Regul());
    }
}

// A horizontal switch keeps its direction and flips FNegative; a vertical one swaps pp90 and
// pp270. Line types flip FNegative in both cases, so a vertical otAutomat at pp90 becomes pp270
// with FNegative toggled, while a vertical otOffOn just changes direction.
void TOffOn::MirrorLeftRight()
{
    if (TypeHV() == hvHorizontal || IsLineType(FOnOffType))
        SetNegative(!FNegative);
    if (TypeHV() == hvVertical)
        SetDirection(Direction() == pp90 ? pp270 : pp90);
}

void TOffOn::MirrorTopBottom()
{
    if (TypeHV() == hvVertical || IsLineType(FOnOffType))
        SetNegative(!FNegative);
    if (TypeHV() == hvHorizontal)
        SetDirection(Direction() == pp0 ? pp180 : pp0);
}

void TOffOn::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const TPoint o(GetDrawLeft(), GetDrawTop());
    TRect R = GetPictRect();
    if (Border() || !Transparent()) {
        TMyCompLive::Paint();
        R = DeflateByLegs(R, LegsSize(), TypeHV());
        TRect F = R;
        OffsetRect(F, o.X, o.Y);
        SetBrushColor(c, Color());
        c->FillRect(F);
    }
    const TColor C = KnifeRuleColor(this);
    c->Pen()->SetStyle(psSolid);
    // K0 stays in element coordinates for the decorations; K is the same rectangle moved to the
    // draw origin for the canvas.
    if (!IsLineType(FOnOffType)) {
        const TRect K0 = DeflateByLegs(GetPictRect(), LegsSize(), TypeHV());
        TRect K = K0;
        OffsetRect(K, o.X, o.Y);
        c->Pen()->SetWidth(ScaledPenWidth(this, 2));
        SetBrushColor(c, Color());
        c->Pen()->SetColor(C);
        const TOffOnInfo &i = info(FOnOffType);
        // A table Regul of -1 lets the element's own flag through as 0 or 1, which applies to
        // otOffOn. The other knife types ignore the flag: otSeparator passes 1 and otSeparator2
        // passes 2.
        c->OffOnMiddle(K, Direction(), OwnValue() > 0, FNegative, Transparent() && !Border(),
                       i.Regul < 0 ? (FRegul ? 1 : 0) : i.Regul, i.Ellips2);
        c->Pen()->SetWidth(1);
        PaintSwitchDecorations(this, K0, true, true);
        return;
    }
    // The lines go first because paintLines fills the whole picture box and would cover the state
    // signs.
    paintLines(c, C);
    // The state signs take the part of the picture before the contact.
    if (Direction() == pp90 || Direction() == pp270)
        R.Right = MulDiv(R.Right, 15, 25);
    else
        R.Bottom = MulDiv(R.Bottom, 15, 25);
    c->Pen()->SetWidth(1);
    PaintSwitchDecorations(this, R, false, true);
}

// Points are laid out around a centre of (0,0) with X along the switch's axis and Y across it;
// TransformPoints then places them for FNegative and the real centre. This way one layout serves
// every direction.
void TOffOn::paintLines(TVexCanvas *c, TColor C)
{
    const TPoint o(GetDrawLeft(), GetDrawTop());
    TRect P(PctLeft(), PctTop(), PctLeft() + PctWidth(), PctTop() + PctHeight());
    OffsetRect(P, o.X, o.Y);
    SetBrushColor(c, Color());
    c->FillRect(P);

    const int s = ScaledPenWidth(this, 2);
    const bool vert = Direction() == pp90 || Direction() == pp270;
    const int hw = RoundHalfEven(PctWidth() / 2.0), hh = RoundHalfEven(PctHeight() / 2.0);
    // hl is half the length along the axis and hc half the size across it, so the two swap for a
    // vertical switch. A horizontal 40 by 28 picture gives hl 20, hc 14 and third 5.
    const int hl = vert ? hh : hw, hc = vert ? hw : hh;
    const int r = s / 2;
    const int third = RoundHalfEven(hc / 3.0);
    const bool automat = FOnOffType == otAutomat;

    // Slots 0 to 4 mean the same for both line types: lead, pivot, blade tip and fixed contact.
    // Slots 5 to 9 differ: the contactor keeps its box and outgoing lead there, while the breaker
    // puts its lead in 5 to 7 and the ends of its bar in 8 and 9.
    TArrOfPoint p(10);
    p[0] = {-hl - 1, 0};
    p[1] = {-(hl / 2), 0};
    p[2] = {p[1].X, -1};
    p[4] = {hl / 2, -third};
    if (automat) {
        p[5] = {hl / 2, 0};
        p[6] = {hl / 2, 0};
        p[7] = {hl + 1, 0};
    } else {
        p[5] = {hl / 2, third};
        p[6] = {hl - r, -third};
        p[7] = {hl - r, third};
        p[8] = {hl - r, -r};
        p[9] = {hl + 1, s - r};
    }
    // Any non-zero value closes the blade by putting its tip on the fixed contact.
    if (OwnValue() != 0) {
        p[3] = p[4];
    } else {
        p[3] = {p[4].X - s, -hc};
        // A blade within one or two pixels of 45 degrees is pulled onto the exact diagonal. With a
        // run of 18 and a rise of 19, diff is 1 and the tip moves from -19 to -18.
        const int diff = std::abs(p[3].Y - p[1].Y) - std::abs(p[3].X - p[1].X);
        if (diff == 1 || diff == 2)
            p[3].Y += diff;
    }
    if (automat) {
        // A thick bar along the middle third of the blade, offset by s to one side.
        const double dx = p[3].X - p[2].X, dy = p[3].Y - p[2].Y;
        // k marks one third and two thirds of the blade. For a blade from (-10,-1) to (10,-5) with
        // s = 2 the bar runs from (-4,-4) to (3,-6). The length test avoids dividing by zero when
        // the blade has shrunk to a point.
        for (int k = 1; k <= 2; ++k) {
            const double g = dx * k / 3, h = dy * k / 3;
            const double L = std::sqrt(g * g + h * h);
            const double m = -s;
            p[7 + k] = L <= 0.0001
                           ? TPoint(p[2].X + RoundHalfEven(g), p[2].Y + RoundHalfEven(h))
                           : TPoint(p[2].X + RoundHalfEven(g - m * h / L), p[2].Y + RoundHalfEven(m * g / L + h));
        }
    }
    TArrOfPoint q(p.size());
    TransformPoints(q, p, FNegative, TPoint(o.X + PctLeft() + hw, o.Y + PctTop() + hh));

    auto poly = [c](std::initializer_list<TPoint> l) {
        c->Polyline(std::span<const TPoint>(l.begin(), l.size()));
    };
    c->Pen()->SetColor(C);
    c->Pen()->SetWidth(s);
    poly({q[0], q[1], q[3]});
    if (automat) {
        poly({q[4], q[5], q[7]});
        poly({q[4], q[5]});
        FillCorners(c, q[6].X, q[6].Y, q[7].X, q[7].Y);
        c->Pen()->SetWidth(2 * s);
        c->MoveTo(q[8].X, q[8].Y);
        c->LineTo(q[9].X, q[9].Y);
    } else {
        poly({q[4], q[5], q[6], q[7], q[4]});
        FillCorners(c, q[8].X, q[8].Y, q[9].X, q[9].Y);
    }
}

void registerOffOn()
{
    registerEnum<TOffOnType>("TOffOnType",
                             {"otOffOn", "otAutomat", "otContact", "otSeparator", "otSeparator2", "otUOff"});
    publishProperties<TOffOn>([](TPublisher<TOffOn> &p) {
        p.integer("LegsSize", &TOffOn::LegsSize, &TOffOn::SetLegsSize).defaultValue(0);
        p.boolean("Regul", &TOffOn::Regul, &TOffOn::SetRegul).defaultValue(0);
        p.boolean("Negative", &TOffOn::Negative, &TOffOn::SetNegative);
        p.enumeration("OnOffType", &TOffOn::OnOffType, &TOffOn::SetOnOffType);
        p.integer("PenWidth", &TOffOn::PenWidth, &TOffOn::SetPenWidth);
    });
    RegisterClass(TOffOn::StaticClass());
}
