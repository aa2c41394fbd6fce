/*
 * Implements static figures that share a direction, a negative flag and an outline width held in
 * TMyCompNew. In TFigure the kind code FMyTag is also the shape, and shape and appointment
 * constrain each other: both setters end in applyAppointment when the appointment changes, which
 * rewrites the label, the kind flags and the colour. The Paint methods set up pen and brush, draw
 * inside the offset picture rectangle, put brush style and pen width back, and finish with
 * caption, selection and anchor points.
 */
#include "elements/kinds/Figure.h"

#include "elements/kinds/Live.h"
#include "elements/kinds/Trans_2.h"
#include "foundation/vexUtils.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TMyCompNew)
VCL_IMPLEMENT_CLASS(TFigure)
VCL_IMPLEMENT_CLASS(TMagneticActuator)
VCL_IMPLEMENT_CLASS(TArmature)

namespace
{
const QString BusSuffix = QStringLiteral(": Шина ТП");

// Steps to the next of the four directions and wraps from 3 to 0; used where Ski needs a direction
// at right angles to the figure's own.
TDirection quarterTurn(TDirection d)
{
    return TDirection((int(d) + 1) % 4);
}

// True for the two directions in which the painting code below lays its axis along x.
bool acrossHeight(TDirection d)
{
    return d == pp90 || d == pp270;
}
} // namespace

// ---------------------------------------------------------------- TMyCompNew

void TMyCompNew::SetPenWidth(int Value)
{
    // The value is cut to 16 bits before the comparison, so the test sees what would really be
    // stored: 65538 counts as 2 and causes no repaint if the width is already 2.
    const auto v = std::uint16_t(Value);
    if (v == FPenWidth)
        return;
    FPenWidth = v;
    Invalidate();
}

// Goes through the setters rather than the fields, so that each change has its usual side effects,
// such as the repaint in SetPenWidth.
void TMyCompNew::assignOutline(const TMyCompNew *Source)
{
    SetPenWidth(Source->PenWidth());
    SetDirection(Source->Direction());
    SetNegative(Source->Negative());
}

int TMyCompNew::outlineWidth() const
{
    // With PenWidth 0, a 20 by 20 picture gives 2.5, which rounds half to even and yields 2.
    return FPenWidth != 0 ? FPenWidth : RoundHalfEven(std::min(FPctWidth, FPctHeight) / 8.0);
}

int TMyCompNew::AngleRotate() const
{
    // The table runs against the direction order: direction 1 gives 3 and direction 3 gives 1,
    // while 0 and 2 map to themselves. The mask keeps the index inside the four entries.
    static const int angles[] = {0, 3, 2, 1};
    return angles[int(Direction()) & 3];
}

void TMyCompNew::SetShapeValue(int Value)
{
    if (Value == ShapeValue())
        return;
    // Values outside 0..3 fall back to pp0 instead of being cast to a direction that does not
    // exist.
    SetDirection(Value >= 0 && Value <= 3 ? TDirection(Value) : pp0);
}

ThvType TMyCompNew::TypeHV() const
{
    ThvType t = (Direction() == pp0 || Direction() == pp180) ? hvHorizontal : hvVertical;
    // Either vertical flag swaps the answer. A new TFigure carries mkfVerticalUp, so at pp0 it
    // reports hvVertical, in agreement with TFigure::hvType.
    if (FMyKindFlags.contains(mkfVerticalUp) || FMyKindFlags.contains(mkfVerticalDown))
        t = t == hvHorizontal ? hvVertical : hvHorizontal;
    return t;
}

int TMyCompNew::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &DirectionNames();
    return 3;
}

ThvType TMyCompNew::hvType(TShapeValue Value) const
{
    switch (Value) {
    case 0:
    case 2:
        return hvHorizontal;
    case 1:
    case 3:
        return hvVertical;
    // Here an unknown value yields hvNo, whereas the TFigure override masks its argument, so that
    // 4 is treated like 0.
    default:
        return hvNo;
    }
}

// ---------------------------------------------------------------- TFigure

TFigure::TFigure(TComponent *AOwner) : TMyCompNew(AOwner)
{
    FMyTag = 171;
    FKindLabel = ShapeName(171);
    // applyAppointment keeps this flag when it rebuilds the set for a plain figure; dropping it
    // would turn the result of TypeHV round.
    FMyKindFlags = TMyKindFlags{mkfVerticalUp};
    FPenWidth = 2;
    FArrOfPoint.resize(6);
    SetCreationPicture(20, 20);
}

QString TFigure::ShapeName(int Shape)
{
    static const char *const names[] = {"Эллипс",   "Прямоугольник", "Индуктивность", "Конденсатор",
                                        "Трапеция", "Ромб",          "Треугольник"};
    // The range test guards the array index: 171 reads entry 0 and 177 entry 6, and anything else
    // gives a null string.
    if (Shape < FirstShape || Shape > LastShape)
        return {};
    return QString::fromUtf8(names[Shape - FirstShape]);
}

bool TFigure::AppointmentAllowed(int Shape, TFGAppointment Value)
{
    // Inductance and capacitor accept nothing but fgaReactive, the triangle nothing but fgaFigure,
    // and the other four shapes may be a figure or a bus. SetShape and SetAppointment both rely on
    // this table.
    switch (Shape) {
    case 171:
    case 172:
    case 175:
    case 176:
        return Value == fgaFigure || Value == fgaBus;
    case 173:
    case 174:
        return Value == fgaReactive;
    case 177:
        return Value == fgaFigure;
    default:
        return false;
    }
}

int TFigure::MyKind() const
{
    // A bus reports a code ten higher, so a rectangle of shape 172 becomes kind 182 while FMyTag,
    // and with it Shape, stays 172.
    return FAppointment == fgaBus ? FMyTag + 10 : FMyTag;
}

ThvType TFigure::hvType(TShapeValue Value) const
{
    return hvType(TDirection(int(Value) & 3));
}

ThvType TFigure::hvType(TDirection Value) const
{
    return (Value == pp0 || Value == pp180) ? hvVertical : hvHorizontal;
}

void TFigure::SetShape(int Value)
{
    if (Value == FMyTag)
        return;
    FMyTag = Value;
    FKindLabel = ShapeName(Value);
    // The appointment follows what the shape allows: inductance and
    // capacitor are reactive; a bus stays a bus only where buses may be.
    TFGAppointment a = FAppointment;
    // A bus rectangle (172) that becomes a triangle (177) turns into a plain figure; an inductance
    // (173) that becomes an ellipse (171) does too, since fgaReactive is not allowed there.
    if (Value == 173 || Value == 174)
        a = fgaReactive;
    else if (!AppointmentAllowed(Value, a))
        a = fgaFigure;
    // applyAppointment builds the whole label itself. If the appointment stays the same it is not
    // called, and a bus must get its suffix back here because ShapeName has just overwritten the
    // label.
    if (a != FAppointment)
        applyAppointment(a);
    else if (FAppointment == fgaBus)
        FKindLabel += BusSuffix;
    Invalidate();
}

void TFigure::SetAppointment(TFGAppointment Value)
{
    // The check uses the current shape, so a caller that changes both has to set the shape first.
    if (Value == FAppointment || !AppointmentAllowed(FMyTag, Value))
        return;
    applyAppointment(Value);
    Invalidate();
}

// Makes no check of its own that the shape allows Value; the callers settle that beforehand. It
// does not repaint either, which is why both setters call Invalidate afterwards.
void TFigure::applyAppointment(TFGAppointment Value)
{
    FAppointment = Value;
    FKindLabel = ShapeName(FMyTag);
    switch (Value) {
    case fgaBus:
        FKindLabel += BusSuffix;
        FMyKindFlags.exclude(mkfCenterLine);
        FMyKindFlags.include(mkfElectricChain);
        FMyKindFlags.include(mkfBus);
        // The colour is replaced only while FNColor1 and FNTopoColor are both 0; otherwise the
        // colour already in force stays. The other two cases follow the same rule.
        if (FNColor1 == 0 && FNTopoColor == 0)
            FColor_ON = Color();
        break;
    case fgaReactive:
        FMyKindFlags.exclude(mkfBus);
        FMyKindFlags.include(mkfElectricChain);
        FMyKindFlags.include(mkfCenterLine);
        if (FNColor1 == 0 && FNTopoColor == 0)
            FColor_ON = Get_Color(0);
        break;
    case fgaFigure: {
        // The set is rebuilt from the three flags worth keeping, which drops the chain, bus and
        // centre-line flags along with any others.
        TMyKindFlags keep;
        for (TMyKindFlag f : {mkfResource, mkfVerticalUp, mkfVerticalDown})
            if (FMyKindFlags.contains(f))
                keep.include(f);
        FMyKindFlags = keep;
        if (FNColor1 == 0 && FNTopoColor == 0)
            FColor_ON = Get_Color(0);
        break;
    }
    }
}

void TFigure::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_COLORCHANGED) {
        // A bus without colour numbers is drawn in Color, so FColor_ON has to follow when Color
        // changes. The message ends here and does not reach the base Dispatch.
        if (FAppointment == fgaBus && FNColor1 == 0 && FNTopoColor == 0)
            FColor_ON = Color();
        return;
    }
    TMyCompNew::Dispatch(Message);
}

void TFigure::WMSetColors(TMessage &Message)
{
    (void)Message;
    // A bus with FNColor1 at 0 takes its own Color; in the other cases the number is looked up
    // through Get_Color.
    const TColor on = FAppointment == fgaBus && FNColor1 == 0 ? Color() : Get_Color(FNColor1);
    // A new colour shows at once.
    if (on != FColor_ON) {
        FColor_ON = on;
        Invalidate();
    }
}

void TFigure::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    const auto *src = dynamic_cast<const TFigure *>(Source);
    if (!src)
        return;
    // The shape has to come before the appointment: an inductance that copies a bus rectangle
    // would refuse fgaBus while its shape is still 173.
    SetShape(src->Shape());
    SetRegul(src->Regul());
    assignOutline(src);
    SetBorder(src->Border());
    SetContour(src->Contour());
    SetAppointment(src->Appointment());
}

void TFigure::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    if (FMyTag >= FirstShape && FMyTag <= LastShape) {
        const bool bus = FAppointment == fgaBus;
        int pw = 0;
        if (FContour)
            pw = outlineWidth();
        TRect r = GetPictRect();
        OffsetRect(r, GetDrawLeft(), GetDrawTop());
        // Half the pen width is taken off each side because a line is drawn centred on its edge; a
        // width of 5 moves each side in by 2.
        InflateRect(r, -(pw / 2), -(pw / 2));
        TPen *pen = c->Pen();
        pen->SetStyle(psSolid);
        pen->SetWidth(pw);
        // Without a contour the pen takes the fill colour, so that no separate outline shows; a
        // bus is drawn in FColor_ON either way.
        pen->SetColor(pw != 0 || bus ? FColor_ON : Color());
        if (Transparent())
            c->Brush()->SetStyle(bsClear);
        else
            SetBrushColor(c, bus ? FColor_ON : Color());
        // Negative adds a half turn, for example 1 to 3. Only the trapezoid and the triangle use
        // fd; inductance and capacitor go by Direction alone.
        TDirection fd = Direction();
        if (FNegative)
            fd = TDirection((int(fd) + 2) % 4);
        switch (FMyTag) {
        case 171:
            c->Ellipse(r);
            break;
        case 172:
            c->Rectangle(r);
            break;
        case 173:
            paintInductance(c, r);
            break;
        case 174:
            c->Ski(r, quarterTurn(Direction()));
            break;
        case 175: {
            // The slant is measured from the picture side picked by direction: tan(0.2) is about
            // 0.203, so a side of 20 gives an inset of 4.
            const int b = (fd == pp0 || fd == pp180) ? FPctHeight : FPctWidth;
            DrawTrapezoid(c, r, int(fd), RoundHalfEven(b * std::tan(0.2)));
            break;
        }
        case 176:
            DrawRhombusRect(c, r);
            break;
        case 177:
            DrawTriangle(c, r, int(fd));
            break;
        }
        // The brush style and pen width are reset before the caption, selection and anchor points
        // are painted.
        c->Brush()->SetStyle(bsSolid);
        pen->SetWidth(1);
    }
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

// Draws the lead, four arcs and the optional arrow with the pen colour set by Paint. Pen colour
// and brush are remembered at the start because the steps below change them.
void TFigure::paintInductance(TVexCanvas *c, const TRect &r)
{
    const TDirection d = Direction();
    const bool horzAxis = acrossHeight(d); // the coil runs along x
    const int w = r.Width(), h = r.Height();
    TPen *pen = c->Pen();
    const TColor pc = pen->Color();
    const TColor bc = c->Brush()->Color();
    const TBrushStyle bs = c->Brush()->Style();

    // The lead through the coil.
    TRect lead = r;
    // Two fifths come off each side, leaving a middle strip of one fifth: a height of 20 loses 8
    // above and 8 below and keeps 4.
    if (horzAxis)
        InflateRect(lead, 0, -MulDiv(h, 2, 5));
    else
        InflateRect(lead, -MulDiv(w, 2, 5), 0);
    pen->SetWidth(RoundHalfEven((horzAxis ? lead.Height() : lead.Width()) / 8.0));
    SetBrushColor(c, pc);
    c->Ski(lead, quarterTurn(d));

    const int pw = std::max(1, RoundHalfEven(std::min(w, h) / 8.0));
    pen->SetWidth(pw);
    TRect coil = r;
    if (horzAxis)
        InflateRect(coil, -RoundHalfEven(w / 8.0), -pw);
    else
        InflateRect(coil, -pw, -RoundHalfEven(h / 8.0));
    const int len = horzAxis ? coil.Width() : coil.Height();
    c->Brush()->SetStyle(bsClear);
    for (int i = 0; i < 4; ++i) {
        // Each turn starts exactly where the previous one ended, because both limits are computed
        // from the full length.
        const int s0 = MulDiv(len, i, 4), s1 = MulDiv(len, i + 1, 4);
        if (horzAxis) {
            // The two points mark where the arc starts and ends. Swapping them for the opposite
            // direction selects the other part of the ellipse, so the turns bulge to the other
            // side.
            const TPoint a(d == pp90 ? lead.Left : lead.Right, lead.Bottom);
            const TPoint b(d == pp90 ? lead.Right : lead.Left, lead.Bottom);
            c->Arc(coil.Left + s0, coil.Top, coil.Left + s1, coil.Bottom, a.X, a.Y, b.X, b.Y);
        } else {
            const TPoint a(lead.Left, d == pp0 ? lead.Bottom : lead.Top);
            const TPoint b(lead.Left, d == pp0 ? lead.Top : lead.Bottom);
            c->Arc(coil.Left, coil.Top + s0, coil.Right, coil.Top + s1, a.X, a.Y, b.X, b.Y);
        }
    }
    if (FRegul) {
        TRect box = r;
        if (horzAxis)
            InflateRect(box, -RoundHalfEven(w / 8.0), 0);
        else
            InflateRect(box, 0, -RoundHalfEven(h / 8.0));
        pen->SetColor(clBlack);
        // The lower limit of 1 keeps the arrow from getting a zero width in a small box: a side of
        // 10 gives 0.45, which would round to 0.
        pen->SetWidth(std::max(1, RoundHalfEven(std::min(box.Width(), box.Height()) / 22.0)));
        PaintRegulArrow(c, box.Left, box.Top, box.Width(), box.Height(), !horzAxis);
        pen->SetColor(pc);
    }
    c->Brush()->SetColor(bc);
    c->Brush()->SetStyle(bs);
}

// ---------------------------------------------------------------- TMagneticActuator

TMagneticActuator::TMagneticActuator(TComponent *AOwner) : TMyCompNew(AOwner)
{
    FMyTag = 170;
    FKindLabel = QStringLiteral("Магнитный пускатель");
    FMyKindFlags = TMyKindFlags{mkfElectricChain, mkfCenterLine};
    FPenWidth = 2;
    FArrOfPoint.resize(4);
    SetCreationPicture(20, 20);
}

void TMagneticActuator::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    // The cast is to the common base, so width, direction and negative can be copied from any
    // TMyCompNew, not just from another actuator.
    if (const auto *src = dynamic_cast<const TMyCompNew *>(Source))
        assignOutline(src);
}

void TMagneticActuator::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TRect r = GetPictRect();
    OffsetRect(r, GetDrawLeft(), GetDrawTop());
    if (Transparent()) {
        c->Brush()->SetStyle(bsClear);
    } else {
        SetBrushColor(c, Color());
        c->FillRect(r);
    }
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    // The automatic width here is a quarter of the smaller side, not the eighth that outlineWidth
    // uses: a side of 20 gives 5.
    pen->SetWidth(FPenWidth != 0 ? FPenWidth : RoundHalfEven(std::min(FPctWidth, FPctHeight) / 4.0));
    pen->SetColor(FColor_ON);
    c->Ski(r, Direction());
    c->Brush()->SetStyle(bsSolid);
    pen->SetWidth(1);
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

// ---------------------------------------------------------------- TArmature

namespace
{
const char *const ArmatureCaptions[] = {"Фильтр-грязевик", "Расходомерная шайба", "Конденсационный горшок"};
}

TArmature::TArmature(TComponent *AOwner) : TMyCompNew(AOwner)
{
    FMyTag = 191;
    FKindLabel = QString::fromUtf8(ArmatureCaptions[0]);
    FMyKindFlags = TMyKindFlags{mkfHydroChain};
    FPenWidth = 2;
    FArrOfPoint.resize(6);
    SetCreationPicture(25, 25);
}

void TArmature::SetArmatureType(TArmatureType Value)
{
    if (Value == FArmatureType)
        return;
    FArmatureType = Value;
    // The modulo keeps the index within the three captions even if a value outside the enum is
    // passed in.
    FKindLabel = QString::fromUtf8(ArmatureCaptions[int(Value) % 3]);
    Invalidate();
}

void TArmature::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    const auto *src = dynamic_cast<const TArmature *>(Source);
    if (!src)
        return;
    assignOutline(src);
    SetBorder(src->Border());
    SetArmatureType(src->ArmatureType());
}

void TArmature::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const int p = ScaledPenWidth(this, outlineWidth());
    TRect r = GetPictRect();
    OffsetRect(r, GetDrawLeft(), GetDrawTop());
    if (p > 2) {
        // An even width moves the sides in by one less than its half: 4 gives 1, 5 gives 2. Widths
        // up to 2 leave the rectangle as it is.
        const int d = p / 2 - (p % 2 == 0 ? 1 : 0);
        InflateRect(r, -d, -d);
    }
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    pen->SetColor(FColor_ON);
    pen->SetWidth(p);
    if (Transparent())
        c->Brush()->SetStyle(bsClear);
    else
        SetBrushColor(c, Color());
    const int w = r.Width(), h = r.Height();
    const TDirection d = Direction();
    switch (FArmatureType) {
    case atFilter: {
        DrawRhombusRect(c, r);
        pen->SetWidth(p / 2);
        auto stroke = [c](int x1, int y1, int x2, int y2) {
            c->MoveTo(x1, y1);
            c->LineTo(x2, y2);
        };
        if (acrossHeight(d)) {
            // The centre line is split into fifths, drawn as dash, gap, dash, gap, dash: with a
            // width of 25 and no inset, the strokes run 0 to 5, 10 to 15 and 20 to 25.
            const int y = FPctTop + FPctHeight / 2 + GetDrawTop(), e = FPctWidth / 5;
            stroke(r.Left, y, r.Left + e, y);
            stroke(r.Left + 2 * e, y, r.Right - 2 * e, y);
            stroke(r.Right - e, y, r.Right, y);
        } else {
            const int x = FPctLeft + FPctWidth / 2 + GetDrawLeft(), e = FPctHeight / 5;
            stroke(x, r.Top, x, r.Top + e);
            stroke(x, r.Top + 2 * e, x, r.Bottom - 2 * e);
            stroke(x, r.Bottom - e, x, r.Bottom);
        }
        break;
    }
    case atFlowmeter: {
        c->Ellipse(r);
        // These are (1 - √½) / 2 and (1 + √½) / 2, the places where the 45 degree points of an
        // ellipse fall within its box. A width of 100 gives 15 and 85.
        const double a = 0.14644661, b = 0.85355339;
        const int cy = r.Top + h / 2, cx = r.Left + w / 2;
        const int wa = RoundHalfEven(w * a), ha = RoundHalfEven(h * a), wb = RoundHalfEven(w * b);
        TPoint pts[3];
        // The middle point is the tip of the open angle: left at pp0, top at pp90, right at pp180
        // and bottom at pp270. The outer two lie on the ellipse at the opposite side.
        switch (d) {
        case pp0:
            pts[0] = {r.Left + wb, r.Top + ha}, pts[1] = {r.Left, cy}, pts[2] = {r.Left + wb, r.Bottom - ha};
            break;
        case pp90:
            pts[0] = {r.Left + wa, r.Bottom - ha}, pts[1] = {cx, r.Top},
            pts[2] = {r.Right - wa, r.Bottom - ha};
            break;
        case pp180:
            pts[0] = {r.Left + wa, r.Top + ha}, pts[1] = {r.Right - 1, cy},
            pts[2] = {r.Left + wa, r.Bottom - ha};
            break;
        case pp270:
            pts[0] = {r.Left + wa, r.Top + ha}, pts[1] = {cx, r.Bottom - 1},
            pts[2] = {r.Right - wa, r.Top + ha};
            break;
        }
        c->Polyline(pts);
        break;
    }
    case atCondensPot: {
        DrawRhombusRect(c, r);
        SetBrushColor(c, pen->Color());
        pen->SetWidth(1);
        const int qw = RoundHalfEven(w / 4.0), qh = RoundHalfEven(h / 4.0);
        // The corners are the middle of the lower left edge, the bottom tip, the right tip and the
        // middle of the upper right edge, so the lower right half of the rhombus is filled,
        // whatever the direction.
        const TPoint pts[] = {{r.Left + qw, r.Bottom - qh},
                              {r.Left + w / 2, r.Bottom - 1},
                              {r.Right - 1, r.Top + h / 2},
                              {r.Right - qw, r.Top + qh}};
        c->Polygon(pts);
        break;
    }
    }
    c->Brush()->SetStyle(bsSolid);
    pen->SetWidth(1);
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

// ---------------------------------------------------------------- registration

void registerFigure()
{
    registerEnum<TFGAppointment>("TFGAppointment", {"fgaFigure", "fgaBus", "fgaReactive"});
    registerEnum<TArmatureType>("TArmatureType", {"atFilter", "atFlowmeter", "atCondensPot"});
    // The base is published and registered before the three classes that derive from it. The
    // default of 2 for PenWidth matches the field's initial value; a property left out of a stream
    // keeps what the constructor set, so the two have to change together.
    publishProperties<TMyCompNew>([](TPublisher<TMyCompNew> &p) {
        p.enumeration("Direction", &TMyCompNew::Direction, [](TMyCompNew *c, TDirection v) {
             c->SetDirection(v);
         }).storedAlways();
        p.boolean("Negative", &TMyCompNew::Negative, &TMyCompNew::SetNegative).storedAlways();
        p.integer("PenWidth", &TMyCompNew::PenWidth, &TMyCompNew::SetPenWidth).defaultValue(2);
    });
    RegisterClass(TMyCompNew::StaticClass());
    publishProperties<TFigure>([](TPublisher<TFigure> &p) {
        p.enumeration("Appointment", &TFigure::Appointment, &TFigure::SetAppointment).defaultValue(fgaFigure);
        p.boolean("Contour", &TFigure::Contour, &TFigure::SetContour).defaultValue(1);
        p.boolean("Regul", &TFigure::Regul, &TFigure::SetRegul).defaultValue(0);
        p.integer("Shape", &TFigure::Shape, &TFigure::SetShape).storedAlways();
    });
    RegisterClass(TFigure::StaticClass());
    // The empty list is deliberate in effect: the actuator publishes nothing beyond what
    // TMyCompNew and its bases provide.
    publishProperties<TMagneticActuator>([](TPublisher<TMagneticActuator> &) {});
    RegisterClass(TMagneticActuator::StaticClass());
    publishProperties<TArmature>([](TPublisher<TArmature> &p) {
        p.enumeration("ArmatureType", &TArmature::ArmatureType, &TArmature::SetArmatureType)
            .defaultValue(atFilter);
    });
    RegisterClass(TArmature::StaticClass());
}
