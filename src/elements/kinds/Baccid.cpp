/*
 * Draws round lamps whose colour comes from the value, the blink state and, for the push-button
 * kind, hand entry. Each Paint picks the colours and passes them to the shared paintLamp. Colour
 * numbers are turned into colours in WMSetColors, so painting uses ready values. The button kind
 * tracks a press through MouseDown, MouseMove and MouseUp, with FDragging linking the three.
 */
#include "elements/kinds/Baccid.h"

#include "elements/kinds/Saccid.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TBAccid)
VCL_IMPLEMENT_CLASS(TSSAccid)

// ---------------------------------------------------------------- TBAccid

TBAccid::TBAccid(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 610;
    FKindLabel = QStringLiteral("Графическая авария");
    Priority = 90;
    FColor_ON = TColor(0x0000FF);
    FMyControlStyle.include(mcsNoColor);
    FMyControlStyle.include(mcsNoShape);
    SetCreationPicture(15, 15);
}

QString TBAccid::GetValueLabel(double AValue)
{
    return AlarmValueLabel(AValue);
}

// A colour number of 0 selects the fallback. The ON colour must be settled first, because without
// a blink number the blink colour is derived from it.
void TBAccid::WMSetColors(TMessage &Message)
{
    (void)Message;
    FColor_ON = FNColor1 != 0 ? Get_Color(FNColor1) : TColor(0x0000FF);
    FBlinkColor = FNColorB > 0 ? Get_Color(FNColorB) : DeriveBlinkColor(FColor_ON);
    FColor_Off = FNColor5 != 0 ? Get_Color(FNColor5) : (AssignedParent() || Parent() ? Color() : clBtnFace);
}

void TBAccid::Dispatch(TMessage &Message)
{
    // The base handles the message first, so Color() is read after that. An OFF colour chosen by
    // number is left alone.
    TMyCompLive::Dispatch(Message);
    if (Message.Msg == CM_COLORCHANGED && FNColor5 == 0)
        FColor_Off = Color();
}

// Each bevel takes N pixels on every side and the lamp fills what remains. A 15 by 15 picture at
// 0,0 with N = 1 has rings at 0..15 and 1..14 and the lamp at 2..13.
void TBAccid::paintLamp(TColor OuterLowerRight, TColor InnerUpperLeft, TColor InnerLowerRight, TColor C)
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const int L = GetDrawLeft() + PctLeft(), T = GetDrawTop() + PctTop();
    const int R = L + PctWidth(), B = T + PctHeight();
    // A negative width draws no rings.
    const int N = std::clamp(FBorderN, 0, MaxBorder);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    for (int k = 0; k < N; ++k)
        EllipseHalves(c, L + k, T + k, R - k, B - k, FBord1Color, OuterLowerRight);
    for (int k = 0; k < N; ++k)
        EllipseHalves(c, L + N + k, T + N + k, R - N - k, B - N - k, InnerUpperLeft, InnerLowerRight);
    c->Pen()->SetColor(C);
    SetBrushColor(c, C);
    c->Ellipse(L + 2 * N, T + 2 * N, R - 2 * N, B - 2 * N);
    const TRect P = GetPictRect();
    PaintState(TRect(P.Left, P.Top, P.Width(), P.Height()));
    PaintCaption();
    PaintSelection();
}

void TBAccid::Paint()
{
    TColor C = OwnValue() == 0 ? Color_Off() : Color_ON();
    if (IsBlinking())
        C = BlinkColor();
    paintLamp(FBord2Color, FBord3Color, FBord4Color, C);
}

// ---------------------------------------------------------------- TSSAccid

TSSAccid::TSSAccid(TComponent *AOwner) : TBAccid(AOwner)
{
    FMyTag = 615;
    FKindLabel = QStringLiteral("Сигнальная авария");
    Priority = 95;
    // Mouse capture keeps move and release messages coming after the pointer leaves the lamp,
    // which the press tracking relies on.
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks});
    FColor_ON = TColor(0x0000FF);
    FColor_Off = TColor(0x008000);
    FColor_Ctrl = clYellow;
}

void TSSAccid::SetNColor6(int Value)
{
    if (Value == FNColor6)
        return;
    FNColor6 = Value;
    // Resolves the new number into FColor_Ctrl before the repaint.
    Perform(WM_SETCOLORS);
    Invalidate();
}

void TSSAccid::WMSetColors(TMessage &Message)
{
    TBAccid::WMSetColors(Message);
    // Replaces the OFF colour the base has just set, since the fallback here is a fixed green and
    // not the control's own colour.
    FColor_Off = FNColor5 != 0 ? Get_Color(FNColor5) : TColor(0x008000);
    FColor_Ctrl = FNColor6 != 0 ? Get_Color(FNColor6) : clYellow;
}

void TSSAccid::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TSSAccid *>(Source))
        SetNColor6(src->NColor6());
}

void TSSAccid::Paint()
{
    TColor C = OwnValue() == 0 ? Color_Off() : Color_ON();
    if (IsBlinking())
        C = BlinkColor();
    // Tested last, so the hand-entry colour wins over blinking as well as over ON and OFF.
    const TSetCompLiveState s = clState();
    if (s.contains(clsHand) || s.contains(clsHandGraph) || s.contains(clsHandAlt))
        C = FColor_Ctrl;
    // A pressed lamp darkens the inner upper-left half from Bord1Color to Bord2Color and blends
    // the lower-right half into the lamp.
    const bool pressed = FState == bsDown || FState == bsExclusive;
    paintLamp(FBord4Color, pressed ? FBord2Color : FBord1Color, pressed ? C : FBord2Color, C);
}

void TSSAccid::Click()
{
    if (!clState().contains(clsVisible))
        return;
    // While designing without a click handler, a click just clears clsChanged and does not reach
    // the base.
    if (IsDesigning() && !OnClick) {
        TSetCompLiveState s = clState();
        s.exclude(clsChanged);
        SetclState(s);
        return;
    }
    TMyCompLive::Click();
}

void TSSAccid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TBAccid::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Enabled()) {
        FState = bsDown;
        Invalidate();
        FDragging = true;
    }
}

void TSSAccid::MouseMove(TShiftState Shift, int X, int Y)
{
    TBAccid::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    // Leaving the lamp during a press releases it visually and coming back presses it again; only
    // a change repaints.
    const TButtonState s = PtInRect(ClientRect(), TPoint(X, Y)) ? bsDown : bsUp;
    if (s != FState) {
        FState = s;
        Invalidate();
    }
}

void TSSAccid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TBAccid::MouseUp(Button, Shift, X, Y);
    if (!FDragging)
        return;
    // The press is over before Click runs, so a handler finds the button already up. A release
    // outside the lamp makes no click.
    FDragging = false;
    FState = bsUp;
    if (PtInRect(ClientRect(), TPoint(X, Y))) {
        Invalidate();
        Click();
    }
}

void registerBaccid()
{
    publishProperties<TBAccid>([](TPublisher<TBAccid> &p) {
        p.integer("NColor4", &TBAccid::NColor4, &TBAccid::SetNColor4).notStored();
    });
    RegisterClass(TBAccid::StaticClass());
    publishProperties<TSSAccid>([](TPublisher<TSSAccid> &p) {
        p.redeclare("Transparent").defaultValue(1).notStored();
        p.event("OnClick", &TSSAccid::OnClickName, &TSSAccid::SetOnClickName);
        p.integer("NColor6", &TSSAccid::NColor6, &TSSAccid::SetNColor6);
    });
    RegisterClass(TSSAccid::StaticClass());
}
