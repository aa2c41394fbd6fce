/*
 * Draws a valve as a bow-tie body coloured by its value and adds the parts that mark its type. The
 * type picks a row of one table, which gives the caption, the kind number and whether the picture
 * needs room for an actuator. Shape, direction and shape value all end in SetShape, while a change
 * of type can also resize the picture. WMSetColors resolves the colours ahead of drawing; Paint
 * then picks one through StateColor, draws the body, calls paintTypeAdditions for types other than
 * gtVentil and ends with the switch decorations.
 */
#include "elements/kinds/Gate.h"

#include "elements/kinds/Live.h"
#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TGate)

namespace
{
struct TGateTypeInfo {
    const char *Caption;
    int Kind;
    bool Actuator;
};
// Indexed by the ordinal of TGateType, so the rows must keep the enum's order. The kind numbers do
// not follow that order: gtVentil (0) has 411 and gtGate (1) has 410.
constexpr TGateTypeInfo GateTypes[] = {
    {"Вентиль", 411, false},           {"Задвижка", 410, false},      {"Задвижка с эл.приводом", 412, true},
    {"Обратный Клапан", 413, false},   {"Регул. Клапан", 414, true},  {"Предохр. Клапан", 415, false},
    {"Кран Шаровый", 416, false},      {"Кран Дисковый", 417, false}, {"Клапан Дроссельный", 418, false},
    {"Регулятор Давления", 419, true},
};
const TGateTypeInfo &info(TGateType t)
{
    const int i = int(t);
    // An ordinal outside the table falls back to row 0, gtVentil. The bound 10 is the row count
    // and has to grow with the table.
    return GateTypes[i >= 0 && i < 10 ? i : 0];
}
} // namespace

TGate::TGate(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 410;
    // Type and label are set directly, because SetGateType returns early when the type is
    // unchanged and would leave the label unset.
    FGateType = gtVentil;
    FKindLabel = TypeCaption(gtVentil);
    FMyKindFlags.include(mkfHydroChain);
    FMyKindFlags.include(mkfBreaker);
    FMyKindFlags.include(mkfCenterLine);
    Priority = 20;
    FColor_Off = clBtnFace;
    FGateShape = ltGateHorizontal;
    SetDirectionKoeff(pp0);
    SetCreationPicture(26, 14);
    // The limits enclose the three state values -1, 0 and 1 that GetValueLabel and StateColor tell
    // apart.
    FMinConstrValue = -1;
    FMaxConstrValue = 1;
}

bool TGate::InActuatorGroup(TGateType Type)
{
    return info(Type).Actuator;
}

QString TGate::TypeCaption(TGateType Type)
{
    return QString::fromUtf8(info(Type).Caption);
}

int TGate::MyKind() const
{
    return info(FGateType).Kind;
}

void TGate::SetShape(TGateShape Value)
{
    if (Value == FGateShape)
        return;
    // FGateShape still holds the old shape when ApplyShape is called; the new one is stored by the
    // callback passed to it.
    ApplyShape(this, hvType(TShapeValue(Value)), Value == ltGateVertical ? pp90 : pp0, false,
               [this, Value] { FGateShape = Value; });
}

void TGate::SetShapeValue(int Value)
{
    // Values other than 1 give the horizontal shape, so an unknown number is accepted without an
    // error.
    SetShape(Value == 1 ? ltGateVertical : ltGateHorizontal);
}

void TGate::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    // Four directions fold into two shapes, and SetShape passes on pp0 or pp90 alone. Asking a
    // horizontal gate for pp180 therefore changes nothing: SetShape finds the same shape and
    // returns.
    SetShape(Value == pp90 || Value == pp270 ? ltGateVertical : ltGateHorizontal);
}

int TGate::GetTypeStr(PArOfStr &Ptr)
{
    static const TArOfStr names{QStringLiteral("Горизонтальный"), QStringLiteral("Вертикальный")};
    Ptr = &names;
    // The result is the highest index, not the count: 1 for two names. The list is static and
    // stays owned by this method.
    return 1;
}

ThvType TGate::hvType(TShapeValue Value) const
{
    return Value == 0 ? hvHorizontal : Value == 1 ? hvVertical : hvNo;
}

void TGate::SetGateType(TGateType Value)
{
    if (Value == FGateType)
        return;
    // Both group tests must come before FGateType is overwritten, since the resize below depends
    // on the old and the new group differing.
    const bool was = InActuatorGroup(FGateType), will = InActuatorGroup(Value);
    FGateType = Value;
    FKindLabel = TypeCaption(Value);
    // While loading, or inside Assign, which raises FAssign, the type changes without rescaling
    // the picture.
    if (!isLoading() && !FAssign && was != will) {
        // The picture grows across the body about its centre to make room
        // for the actuator, and shrinks back.
        if (FGateShape == ltGateVertical) {
            const int old = FPctWidth;
            SetPctWidth(will ? MulDiv(old, 3, 2) : MulDiv(old, 2, 3));
            SetBounds(Left() - (FPctWidth - old) / 2, Top(), Width(), Height());
        } else {
            // With a height of 15, joining the actuator group gives 25 and moves the top up by 5;
            // leaving it gives 15 again and moves the top down by 5. The old size has to be kept,
            // as the shift is computed after the setter has run.
            const int old = FPctHeight;
            SetPctHeight(will ? MulDiv(old, 5, 3) : MulDiv(old, 3, 5));
            SetBounds(Left(), Top() - (FPctHeight - old) / 2, Width(), Height());
        }
    }
    Invalidate();
}

void TGate::SetNegative(bool Value)
{
    // The flag shows on gtBackValve and gtPressCtrl, where Paint moves the filled triangle to the
    // opposite half of the body.
    if (Value == FNegative)
        return;
    FNegative = Value;
    Invalidate();
}

void TGate::Assign(const TPersistent *Source)
{
    // The previous flag is put back at the end, so an Assign running inside another one does not
    // clear it too early. It is raised before the base call so that SetGateType below leaves the
    // size alone.
    const bool was = FAssign;
    FAssign = true;
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TGate *>(Source)) {
        SetShape(src->Shape());
        SetGateType(src->GateType());
        SetNegative(src->Negative());
        SetNColorMid(src->NColorMid());
    }
    FAssign = was;
}

QString TGate::GetValueLabel(double AValue)
{
    // The label names what the body shows: only the exact state values
    // have a colour of their own.
    if (AValue == 0)
        return QStringLiteral("Закр.");
    if (AValue == 1)
        return QStringLiteral("Откр.");
    if (AValue == -1)
        return QStringLiteral("Пром.");
    // A value such as 0.5 or 2 ends here; StateColor gives Color() for the same values.
    return QStringLiteral("Неиспр.");
}

void TGate::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_COLORCHANGED) {
        // With no off colour number set, the off colour follows the element's own colour, as in
        // WMSetColors. The message stops here and does not reach the base Dispatch.
        if (FNColor5 == 0)
            FColor_Off = Color();
        return;
    }
    TMyCompLive::Dispatch(Message);
}

void TGate::WMSetColors(TMessage &Message)
{
    (void)Message;
    FColor_ON = Get_Color(FNColor1);
    FColor_MID = Get_Color(FNColorMID);
    // Without a positive colour number the off colour is the element's own, or clBtnFace while
    // there is no parent, which is also what the constructor sets.
    if (FNColor5 > 0)
        FColor_Off = Get_Color(FNColor5);
    else
        FColor_Off = Parent() ? Color() : clBtnFace;
    // The derived blink colour is computed from FColor_ON, so that field must be resolved first.
    FBlinkColor = FNColorB > 0 ? Get_Color(FNColorB) : DeriveBlinkColor(FColor_ON);
    FColorNotNorm = Get_Color(FNColor7);
}

TColor TGate::StateColor() const
{
    // Blinking takes precedence over the value, so a blinking gate shows neither its open nor its
    // closed colour.
    if (IsBlinking())
        return FBlinkColor;
    const double v = OwnValue();
    if (v == 0)
        return FColor_Off;
    if (v == 1)
        return FColor_ON;
    if (v == -1)
        return FColor_MID;
    return Color();
}

void TGate::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const TColor s = StateColor();
    const bool horz = FGateShape == ltGateHorizontal;
    const int X0 = FPctLeft + GetDrawLeft(), Y0 = FPctTop + GetDrawTop();
    // R and B are the last pixels inside the picture, hence the -1: a width of 26 at X0 = 0 gives
    // R = 25.
    int L = X0, T = Y0, R = X0 + FPctWidth - 1, B = Y0 + FPctHeight - 1;
    if (InActuatorGroup(FGateType)) {
        if (horz) {
            // The inset undoes the growth made in SetGateType: a body of 15 grown to 25 loses 5 at
            // the top and 5 at the bottom and is 15 high again. A vertical gate comes out slightly
            // narrower: 20 grows to 30, and 6 off both sides leaves 18.
            const int d = MulDiv(FPctHeight, 2, 10);
            T += d;
            B -= d;
        } else {
            const int d = MulDiv(FPctWidth, 2, 10);
            L += d;
            R -= d;
        }
    }
    const bool middle = OwnValue() == -1;
    TPen *pen = c->Pen();
    TBrush *br = c->Brush();
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    // In these cases the body gets the plain element colour, because the triangles filled further
    // down carry the mark or the state.
    SetBrushColor(c, middle || FGateType == gtBackValve || FGateType == gtPressCtrl ? Color() : s);
    const int mx = RoundHalfEven((R + L) / 2.0), my = RoundHalfEven((B + T) / 2.0);
    // Two nested outlines form the bevel. The first pass also fills the body; the second lies one
    // pixel further in and has a clear brush, so it adds lines alone. White is drawn around the
    // whole outline first, then gray over the shaded edges.
    for (int i = 1; i <= 2; ++i) {
        if (i == 2)
            br->SetStyle(bsClear);
        pen->SetColor(clWhite);
        if (horz) {
            const TPoint body[] = {{L + i - 1, T}, {L + i - 1, B}, {mx, my + i - 1},
                                   {R - i + 1, B}, {R - i + 1, T}, {mx, my - i + 1}};
            c->Polygon(body);
            pen->SetColor(clGray);
            const TPoint shade[] = {{L + i - 1, B - i + 1},
                                    {L + i - 1, B},
                                    {mx, my + i - 1},
                                    {R - i + 1, B},
                                    {R - i + 1, T + i - 2}};
            c->Polyline(shade);
        } else {
            const TPoint body[] = {{L, T + i - 1}, {R, T + i - 1}, {mx + i - 1, my},
                                   {R, B - i + 1}, {L, B - i + 1}, {mx - i + 1, my}};
            c->Polygon(body);
            pen->SetColor(clGray);
            const TPoint shade[] = {
                {R - i, T + i - 1}, {R, T + i - 1}, {mx + i - 1, my}, {R, B - i + 1}, {L + i - 1, B - i + 1}};
            c->Polyline(shade);
        }
    }
    // Pen and brush share the colour, so the triangle's border belongs to the filled area.
    auto fill = [&](TColor col, std::initializer_list<TPoint> pts) {
        pen->SetColor(col);
        SetBrushColor(c, col);
        c->Polygon(std::span<const TPoint>(pts.begin(), pts.size()));
    };
    // This test comes before the one for the intermediate state, so these two types keep their
    // single triangle at -1 too. For gtBackValve it is black whatever the state. The offsets of 2
    // clear the two bevel lines, which take offsets 0 and 1.
    if (FGateType == gtBackValve || FGateType == gtPressCtrl) {
        const TColor col = FGateType == gtBackValve ? clBlack : s;
        if (horz) {
            if (FNegative)
                fill(col, {{R - 2, B - 2}, {R - 2, T + 2}, {mx + 1, my}});
            else
                fill(col, {{L + 2, T + 2}, {L + 2, B - 2}, {mx - 1, my}});
        } else {
            if (FNegative)
                fill(col, {{R - 2, B - 2}, {L + 2, B - 2}, {mx, my + 1}});
            else
                fill(col, {{mx, my - 1}, {R - 2, T + 2}, {L + 2, T + 2}});
        }
    } else if (middle) {
        // The intermediate state colours half of both triangles: the lower halves when horizontal,
        // the right halves when vertical.
        if (horz) {
            fill(s, {{L + 2, my}, {mx - 1, my}, {L + 2, B - 2}});
            fill(s, {{R - 2, my}, {mx + 1, my}, {R - 2, B - 2}});
        } else {
            fill(s, {{mx, my - 1}, {mx, T + 2}, {R - 2, T + 2}});
            fill(s, {{mx, my + 1}, {mx, B - 2}, {R - 2, B - 2}});
        }
    }
    if (FGateType != gtVentil)
        paintTypeAdditions(c, s);
    // The additions may leave a clear brush behind, so it is made solid again before the
    // decorations, which get the full picture and not the inset body.
    br->SetStyle(bsSolid);
    pen->SetWidth(1);
    PaintSwitchDecorations(this, TRect(X0, Y0, X0 + FPctWidth, Y0 + FPctHeight), false, true);
}

void TGate::paintTypeAdditions(TVexCanvas *c, TColor s)
{
    (void)s;
    const bool horz = FGateShape == ltGateHorizontal;
    // Positions come from the full picture, not from the inset body Paint has drawn, so an
    // addition can reach into the room kept for the actuator.
    const int X0 = FPctLeft + GetDrawLeft(), Y0 = FPctTop + GetDrawTop(), W = FPctWidth, H = FPctHeight;
    const int R1 = X0 + W - 1, B1 = Y0 + H - 1, hw = W / 2, hh = H / 2, cx = X0 + hw, cy = Y0 + hh;
    const int g = ScaledPenWidth(this, 1), hg = g / 2;
    const int u = ScaledPenWidth(this, 2), v = ScaledPenWidth(this, 6);
    TPen *pen = c->Pen();
    TBrush *br = c->Brush();
    pen->SetColor(clBlack);
    pen->SetWidth(1);
    auto line = [c](int x1, int y1, int x2, int y2) {
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    // g parallel one-pixel lines, the first hg before the given position.
    auto gLines = [&](int x1, int y1, int x2, int y2, bool shiftX) {
        for (int k = 0; k < g; ++k) {
            // For g = 3 the offsets are -1, 0 and 1; for g = 2 they are -1 and 0.
            const int d = k - hg;
            if (shiftX)
                line(x1 + d, y1, x2 + d, y2);
            else
                line(x1, y1 + d, x2, y2 + d);
        }
    };
    auto blackTriangle = [&](TPoint a, TPoint b, TPoint d) {
        pen->SetColor(clBlack);
        SetBrushColor(c, clBlack);
        const TPoint t[] = {a, b, d};
        c->Polygon(t);
    };
    switch (FGateType) {
    case gtGate:
        if (horz)
            gLines(cx, Y0, cx, B1, true);
        else
            gLines(X0, cy, R1, cy, false);
        break;
    case gtGateE: {
        // The circle's diameter is three eighths of the shorter side. A side of 16 gives a = 6, o
        // = 3 and k = 1: the circle runs from cx - 3 to cx + 3, and the wave box inside it from cx
        // - 2 to cx + 2.
        const int a = MulDiv(3, std::min(W, H), 8), o = a / 2, k = RoundHalfEven(a / 6.0);
        pen->SetWidth(g);
        br->SetStyle(bsClear);
        if (horz)
            c->Ellipse(cx - o, Y0, cx - o + a, Y0 + a);
        else
            c->Ellipse(X0, cy - o, X0 + a, cy - o + a);
        pen->SetWidth(1);
        if (horz) {
            // The stem starts at the circle's lower edge, so it does not cross the wave.
            gLines(cx, Y0 + a, cx, cy, true);
            DrawWaveHorz(c, TRect(cx - o + k, Y0 + o - k, cx - o + a - k, Y0 + o + k));
        } else {
            gLines(X0 + a, cy, cx, cy, false);
            DrawWaveVert(c, TRect(X0 + o - k, cy - o + k, X0 + o + k, cy - o + a - k));
        }
        break;
    }
    case gtCtrlValve:
        if (horz) {
            gLines(cx, Y0, cx, cy, true);
            // The arrow's tip lies on the body's centre; v is its length and u half its base.
            blackTriangle({cx, cy}, {cx - u, cy - v}, {cx + u, cy - v});
        } else {
            gLines(X0, cy, cx, cy, false);
            blackTriangle({cx, cy}, {cx - v, cy - u}, {cx - v, cy + u});
        }
        break;
    case gtSafetyValve:
        if (horz) {
            // The zigzag covers six sevenths of the way to the centre: hh = 14 gives f = 2 and
            // points at 0, 2, 6, 10 and 12 below the top.
            const int f = RoundHalfEven(hh / 7.0);
            const TPoint sp[] = {{cx + u, Y0},
                                 {cx - u, Y0 + f},
                                 {cx + u, Y0 + 3 * f},
                                 {cx - u, Y0 + 5 * f},
                                 {cx + u, Y0 + 6 * f}};
            c->Polyline(sp);
        } else {
            const int f = RoundHalfEven(hw / 7.0);
            const TPoint sp[] = {{X0, cy - u},
                                 {X0 + f, cy + u},
                                 {X0 + 3 * f, cy - u},
                                 {X0 + 5 * f, cy + u},
                                 {X0 + 6 * f, cy - u}};
            c->Polyline(sp);
        }
        break;
    case gtBallValve: {
        SetBrushColor(c, clWhite);
        TRect e = horz ? TRect(cx - hh, Y0, cx + hh, B1 + 1) : TRect(X0, cy - hw, R1 + 1, cy + hw);
        // The outline is thickened with g nested ellipses, each one pixel smaller. Their white
        // fill covers the middle of the body, so the black centre dot must follow.
        for (int k = 0; k < g; ++k) {
            c->Ellipse(e);
            InflateRect(e, -1, -1);
        }
        SetBrushColor(c, clBlack);
        c->Ellipse(cx - 2 * g, cy - 2 * g, cx + 2 * g, cy + 2 * g);
        break;
    }
    case gtDiscValve:
        if (horz)
            gLines(cx + hh / 2, Y0, cx - hh / 2, B1, true);
        else
            gLines(X0, cy - hw / 2, R1, cy + hw / 2, false);
        break;
    case gtThrottle: {
        // With a clear brush the nested frames leave the body visible.
        br->SetStyle(bsClear);
        TRect e(X0, Y0, R1 + 1, B1 + 1);
        for (int k = 0; k < g; ++k) {
            c->Rectangle(e);
            InflateRect(e, -1, -1);
        }
        break;
    }
    case gtPressCtrl: {
        const int m = MulDiv(3, std::min(W, H), 7), o = m / 2;
        pen->SetWidth(g);
        br->SetStyle(bsClear);
        // The end points lie on the circle's middle line and the chord runs counterclockwise from
        // right to left, which leaves the upper half as a dome with its flat side towards the
        // body.
        if (horz)
            c->Chord(cx - o, Y0, cx - o + m, Y0 + m, cx - o + m, Y0 + o, cx - o, Y0 + o);
        else
            c->Chord(X0, cy - o, X0 + m, cy - o + m, X0 + o, cy - o, X0 + o, cy - o + m);
        pen->SetWidth(1);
        if (horz) {
            gLines(cx, Y0 + o, cx, cy, true);
            // This centres an arrow of length v on the stem and then moves it g towards the dome.
            // The tip is at q, so it points away from the body, unlike the arrow of gtCtrlValve.
            const int q = ((Y0 + o + cy - v) / 2) - g;
            blackTriangle({cx, q}, {cx - u, q + v}, {cx + u, q + v});
        } else {
            gLines(X0 + o, cy, cx, cy, false);
            const int q = ((X0 + o + cx - v) / 2) - g;
            blackTriangle({q, cy}, {q + v, cy - u}, {q + v, cy + u});
        }
        break;
    }
    default:
        break;
    }
}

void registerGate()
{
    registerEnum<TGateShape>("TGateShape", {"ltGateHorizontal", "ltGateVertical"});
    // Names are listed in enum order, since a name's position stands for its value.
    registerEnum<TGateType>("TGateType",
                            {"gtVentil", "gtGate", "gtGateE", "gtBackValve", "gtCtrlValve", "gtSafetyValve",
                             "gtBallValve", "gtDiscValve", "gtThrottle", "gtPressCtrl"});
    publishProperties<TGate>([](TPublisher<TGate> &p) {
        // Direction is not stored because its setter merely chooses a Shape, which is published in
        // its own right.
        p.enumeration("Direction", &TGate::Direction, [](TGate *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("GateType", &TGate::GateType, &TGate::SetGateType).defaultValue(gtVentil);
        p.integer("NColorMid", &TGate::NColorMid, &TGate::SetNColorMid).defaultValue(0);
        p.boolean("Negative", &TGate::Negative, &TGate::SetNegative).defaultValue(0);
        p.enumeration("Shape", &TGate::Shape, &TGate::SetShape);
    });
    RegisterClass(TGate::StaticClass());
}
