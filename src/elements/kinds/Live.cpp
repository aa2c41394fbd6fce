/*
 * Draws the circuit breaker as a bevelled block with a contact slot, and holds the helpers that
 * other switching elements call for colour, orientation, lead stubs and decorations. Colour
 * indices are resolved to colours in WMSetColors, and the rule functions pick one of those at
 * paint time from the blink state, the value and the not-normal flag. Shape is the leading
 * orientation property of the breaker: a Direction write is turned into a shape, and SetShape
 * derives the direction from it.
 */
#include "elements/kinds/Live.h"
#include "foundation/vexUtils.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TLive)

// ---------------------------------------------------------------- shared rules

TColor BreakerRuleColor(const TMyCompLive *C)
{
    if (C->IsBlinking())
        return C->BlinkColor();
    const bool notNorm = C->clState().contains(clsNotNorm);
    if (C->OwnValue() > 0)
        return notNorm ? C->ColorNotNorm() : C->Color_ON();
    // The index check matters because WMSetColors falls back to the on colour when no not-normal
    // index is set. Without it an open breaker in a not-normal state would be painted as switched
    // on.
    return notNorm && C->NColor7() > 0 ? C->ColorNotNorm() : C->Color_Off();
}

TColor KnifeRuleColor(const TMyCompLive *C)
{
    if (C->IsBlinking())
        return C->BlinkColor();
    if (C->clState().contains(clsNotNorm) && C->NColor7() > 0)
        return C->ColorNotNorm();
    return C->OwnValue() > 0 ? C->Color_ON() : C->Color_Off();
}

TColor ExactOnRuleColor(const TMyCompLive *C)
{
    if (C->IsBlinking())
        return C->BlinkColor();
    return C->OwnValue() == 1 ? C->Color_ON() : C->Color_Off();
}

const TArOfStr &TwoWayShapeNames()
{
    // The position in the array is the shape value. The array is static, so the pointer that
    // GetTypeStr hands out stays valid and is not the caller's to free.
    static const TArOfStr names{QStringLiteral("Вертикальный"), QStringLiteral("Горизонтальный")};
    return names;
}

ThvType TwoWayHvType(int Value)
{
    switch (Value) {
    case 0:
        return hvVertical;
    case 1:
        return hvHorizontal;
    default:
        return hvNo;
    }
}

TDirection TwoWayDirection(int Shape)
{
    return Shape == 0 ? pp90 : pp0;
}

int TwoWayShapeFor(TDirection Value)
{
    // Opposite directions share a shape, so the exact direction is lost: pp270 gives shape 0,
    // which TwoWayDirection turns back into pp90.
    switch (Value) {
    case pp90:
    case pp270:
        return 0;
    case pp0:
    case pp180:
        return 1;
    }
    return -1;
}

TRect DeflateByLegs(TRect R, int LegsSize, ThvType HV)
{
    if (LegsSize > 0) {
        // Anything but hvHorizontal, hvNo included, is shortened vertically. With stubs of 5, a
        // horizontal span from 0 to 25 becomes 5 to 20.
        if (HV == hvHorizontal)
            InflateRect(R, -LegsSize, 0);
        else
            InflateRect(R, 0, -LegsSize);
    }
    return R;
}

void ApplyShape(TMyComponent *C, ThvType NewHV, TDirection Dir, bool Resizes,
                const std::function<void()> &Store)
{
    const bool designing = C->IsDesigning() && !C->ComponentState().contains(csLoading);
    // While copying another element the picture and bounds are already the
    // source's: turning them again would undo the turn.
    if (Resizes && designing && !C->Assigning()) {
        // The comparison has to come before Store, since TypeHV may be computed from the very
        // field that Store writes. Height and width are passed in swapped places, so a 20 by 30
        // picture becomes 30 by 20.
        if (NewHV != C->TypeHV()) {
            C->UpdatePictBounds(C->PctLeft(), C->PctTop(), C->PctHeight(), C->PctWidth());
            if (C->ScrollingParent())
                C->SaveInitValues(C->ParentScrollPos());
        }
        Store();
        C->SetDirectionKoeff(Dir);
        // A repaint is requested here only when AdjustBounds returns false.
        if (!C->AdjustBounds())
            C->Invalidate();
        return;
    }
    Store();
    C->SetDirectionKoeff(Dir);
    C->Invalidate();
}

void PaintSwitchDecorations(TMyCompLive *C, const TRect &R, bool Legs, bool State)
{
    if (Legs)
        C->PaintLegs();
    // The last two fields carry width and height, so (5, 0, 20, 25) is passed on as (5, 0, 15,
    // 25).
    if (State)
        C->PaintState(TRect(R.Left, R.Top, R.Width(), R.Height()));
    C->PaintCaption();
    C->PaintSelection();
    C->PaintAnchorPoints();
}

int ScaledPenWidth(const TMyControl *C, int Width)
{
    // The result can be 0 at a small zoom: width 1 at scale 40 rounds down to nothing.
    if (IMyScrollBox *box = C->SchemeBox())
        return MulDiv(Width, box->Scale(), 100);
    return Width;
}

// ---------------------------------------------------------------- TLive

TLive::TLive(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 420;
    FKindLabel = QStringLiteral("Выключатель");
    FMyKindFlags = TMyKindFlags{mkfElectricChain, mkfBreaker, mkfCenterLine};
    Priority = 30;
    FLive = ltLiveHorizontal;
    SetDirectionKoeff(pp0);
    FColor_Off = clBtnFace;
    SetCreationPicture(25, 25);
}

void TLive::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TLive *>(Source))
        SetShape(src->Shape());
}

void TLive::SetShape(TLiveType Value)
{
    if (Value == FLive)
        return;
    // Unlike ApplyShape, this leaves the picture's width and height as they are and updates just
    // the direction and the image.
    FLive = Value;
    SetDirectionKoeff(FLive == ltLiveVertical ? pp90 : pp0);
    Invalidate();
}

void TLive::SetShapeValue(int Value)
{
    if (Value == ShapeValue())
        return;
    // Values other than 0 and 1 become vertical, so 7 is accepted and stored as 0.
    SetShape(Value == 0 || Value == 1 ? TLiveType(Value) : ltLiveVertical);
}

void TLive::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    // Writing pp180 to a horizontal breaker selects the shape it already has; SetShape then
    // returns at once and the direction does not change.
    const int s = TwoWayShapeFor(Value);
    if (s >= 0)
        SetShape(TLiveType(s));
}

int TLive::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &TwoWayShapeNames();
    return 1;
}

QString TLive::GetValueLabel(double AValue)
{
    // Only the two end states have their own words: a breaker in transition
    // or at fault must not read as switched off, nor a fault near 1 as on
    // (it is drawn open).
    if (AValue == 1)
        return QStringLiteral("Включен ");
    if (AValue == 0)
        return QStringLiteral("Отключен");
    return ExactValueLabel(AValue);
}

void TLive::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_COLORCHANGED) {
        // The off colour follows the element's colour unless it has a palette index of its own.
        // The message ends here and does not reach the base class.
        if (FNColor5 == 0)
            FColor_Off = Color();
        return;
    }
    TMyCompLive::Dispatch(Message);
}

void TLive::WMSetColors(TMessage &Message)
{
    (void)Message;
    // The on colour is resolved first because the derived blink colour and the not-normal fallback
    // both read it.
    FColor_ON = Get_Color(FNColor1);
    FBlinkColor = FNColorB > 0 ? Get_Color(FNColorB) : DeriveBlinkColor(FColor_ON);
    if (FNColor5 != 0)
        FColor_Off = Get_Color(FNColor5);
    else
        FColor_Off = Parent() ? Color() : clBtnFace;
    FColorNotNorm = FNColor7 != 0 ? Get_Color(FNColor7) : FColor_ON;
}

void TLive::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const TRect R0 = DeflateByLegs(GetPictRect(), LegsSize(), TypeHV());
    TRect R = R0;
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    const TColor C = ColorToRGB(BreakerRuleColor(this));
    int ch[3] = {GetRValue(C), GetGValue(C), GetBValue(C)};
    int lc[3], sc[3];
    // Two shades per channel for the bevel: lc lies halfway to 255 and sc is a third, so 90 gives
    // 172 and 30.
    for (int i = 0; i < 3; ++i) {
        lc[i] = ch[i] + (255 - ch[i]) / 2;
        sc[i] = RoundHalfEven(ch[i] / 3.0);
    }
    TPen *pen = c->Pen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    SetBrushColor(c, C);
    // Three nested rectangles make the bevel. The second stops one pixel short on the right and
    // bottom, which leaves the dark edge there, and the third starts one pixel in, which leaves
    // the light edge at the top and left.
    pen->SetColor(RGBColor(sc[0], sc[1], sc[2]));
    c->Rectangle(R);
    pen->SetColor(RGBColor(lc[0], lc[1], lc[2]));
    c->Rectangle(R.Left, R.Top, R.Right - 1, R.Bottom - 1);
    pen->SetColor(C);
    c->Rectangle(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);

    // The contact slot lies along the axis only when the breaker is on.
    const int m = std::min(R.Width(), R.Height());
    const int t = MulDiv(m, 20, 100);
    const int e = MulDiv(m, 16, 100);
    const bool closed = OwnValue() == 1;
    // Comparing the two flags covers four cases: closed and horizontal, or open and vertical,
    // gives a horizontal bar. In a 25 by 25 block t is 5 and e is 4, so that bar measures 17 by 5.
    const bool horizontalBar = closed == (FLive == ltLiveHorizontal);
    TRect S = R;
    if (horizontalBar)
        InflateRect(S, -e, -((R.Height() - t) / 2));
    else
        InflateRect(S, -((R.Width() - t) / 2), -e);
    pen->SetColor(clGray);
    c->Rectangle(S);
    pen->SetColor(clWhite);
    c->Rectangle(S.Left, S.Top, S.Right - 1, S.Bottom - 1);
    SetBrushColor(c, clBlack);
    c->FillRect(TRect(S.Left + 1, S.Top + 1, S.Right - 1, S.Bottom - 1));

    PaintSwitchDecorations(this, R0, true, true);
}

void registerLive()
{
    registerEnum<TLiveType>("TLiveType", {"ltLiveVertical", "ltLiveHorizontal"});
    publishProperties<TLive>([](TPublisher<TLive> &p) {
        p.enumeration("Direction", &TLive::Direction, [](TLive *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.integer("LegsSize", &TLive::LegsSize, &TLive::SetLegsSize).defaultValue(0);
        p.enumeration("Shape", &TLive::Shape, &TLive::SetShape);
        p.event("OnClick", &TLive::OnClickName, &TLive::SetOnClickName);
    });
    RegisterClass(TLive::StaticClass());
}
