/*
 * Draws scheme buttons and turns a left press and release into one click. MouseDown starts a drag,
 * MouseMove shows the button pressed only while the pointer is inside, and MouseUp ends the drag
 * and clicks if the release was inside; FState and FDragging carry this between the calls. Paint
 * reads FState to choose the frame and the text offset. The two leaf classes add their labels, and
 * TvexButton also copies AutoSize.
 */
#include "elements/kinds/vexBtn.h"

#include "platform/vcl/Streaming.h"

#include <cmath>

VCL_IMPLEMENT_CLASS(TvexButtonAll)
VCL_IMPLEMENT_CLASS(TvexButton)
VCL_IMPLEMENT_CLASS(TvexInstr)

void ButtonEdgeColors(TColor Face, bool Pressed, TColor &A, TColor &B)
{
    TColor light, dark;
    // VCL system colours have the top bit set and are negative as a signed number. Their low bytes
    // are an index and not channels, so no shades can be computed from them.
    if (Face < 0) {
        // A system face: white and grey.
        light = TColor(0xFFFFFF);
        dark = TColor(0x808080);
    } else {
        const int ch[3] = {GetRValue(Face), GetGValue(Face), GetBValue(Face)};
        int l[3], d[3];
        for (int i = 0; i < 3; ++i) {
            // Light goes halfway to 255 and dark to two thirds of the channel: 100 gives 177 and
            // 67.
            l[i] = ch[i] + (255 - ch[i]) / 2;
            d[i] = int(std::nearbyint(ch[i] * 2 / 3.0));
        }
        light = RGBColor(l[0], l[1], l[2]);
        dark = RGBColor(d[0], d[1], d[2]);
    }
    // PaintButtonFrame leaves B visible on the left and top and A on the right and bottom, so a
    // raised face is lit from the top left and a pressed one is reversed.
    A = Pressed ? light : dark;
    B = Pressed ? dark : light;
}

void PaintButtonFrame(TCanvas *Canvas, TRect R, TColor Face, bool Pressed)
{
    TColor A, B;
    ButtonEdgeColors(Face, Pressed, A, B);
    SetBrushColor(Canvas, Face);
    TPen *pen = Canvas->Pen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    pen->SetColor(TColor(0x000040));
    Canvas->Rectangle(R);
    // Rectangle leaves out its right and bottom coordinates. For R = 0,0,20,10 raised, the next
    // frame covers the outline at x = 0 and y = 0 and leaves it at x = 19 and y = 9; pressed, it
    // is the other way round.
    if (Pressed) {
        R.Left += 1;
        R.Top += 1;
    } else {
        R.Right -= 1;
        R.Bottom -= 1;
    }
    pen->SetColor(B);
    Canvas->Rectangle(R);
    R.Left += 1;
    R.Top += 1;
    pen->SetColor(A);
    Canvas->Rectangle(R);
    R.Right -= 1;
    R.Bottom -= 1;
    // Also wipes the left and top lines of the A frame, which leaves that colour on the right and
    // bottom alone.
    Canvas->FillRect(R);
}

// ---------------------------------------------------------------- TvexButtonAll

TvexButtonAll::TvexButtonAll(TComponent *AOwner) : TvexTextAll(AOwner)
{
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks});
}

void TvexButtonAll::Assign(const TPersistent *Source)
{
    TvexTextAll::Assign(Source);
}

void TvexButtonAll::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const bool pressed = FState == bsDown || FState == bsExclusive;
    TRect R = ClientRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    c->Pen()->SetColor(Font()->Color());
    PaintButtonFrame(c, R, Color(), pressed);
    // A clear brush keeps the text background from painting over the face.
    c->Brush()->SetStyle(bsClear);
    // The text moves one pixel with the face to give the pressed look.
    if (pressed)
        OffsetRect(R, 1, 1);
    c->Font()->Assign(*Font());
    Paint_(c, R);
    PaintSelection();
}

void TvexButtonAll::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft || !Enabled()) {
        TvexTextAll::MouseDown(Button, Shift, X, Y);
        return;
    }
    TvexTextAll::MouseDown(Button, Shift, X, Y);
    FState = bsDown;
    Invalidate();
    FDragging = true;
}

void TvexButtonAll::MouseMove(TShiftState Shift, int X, int Y)
{
    // The base handler runs first, whether or not a button drag is going on.
    TvexTextAll::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    const TButtonState s = PtInRect(ClientRect(), TPoint{X, Y}) ? bsDown : bsUp;
    if (s != FState) {
        FState = s;
        Invalidate();
    }
}

void TvexButtonAll::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvexTextAll::MouseUp(Button, Shift, X, Y);
    if (!FDragging)
        return;
    // The drag is ended and the state raised before Click, so a handler that runs long or opens a
    // window does not find the button still held down.
    FDragging = false;
    const bool inside = PtInRect(ClientRect(), TPoint{X, Y});
    FState = bsUp;
    if (inside) {
        Invalidate();
        Click();
    } else {
        Invalidate();
    }
}

// ---------------------------------------------------------------- leaves

TvexButton::TvexButton(TComponent *AOwner) : TvexButtonAll(AOwner)
{
    FMyTag = 98;
    FKindLabel = QStringLiteral("Кнопка");
    SetCaption(FKindLabel);
}

void TvexButton::Assign(const TPersistent *Source)
{
    // A source of another class has no AutoSize to give; the rest is left to the base Assign.
    if (const auto *src = dynamic_cast<const TvexButton *>(Source))
        SetAutoSize(src->AutoSize());
    TvexButtonAll::Assign(Source);
}

TvexInstr::TvexInstr(TComponent *AOwner) : TvexButtonAll(AOwner)
{
    FMyTag = 96;
    FKindLabel = QStringLiteral("Инструкция");
    SetCaption(FKindLabel);
}

void registervexBtn()
{
    // The ancestor comes first, because its Transparent property is redeclared below.
    registervexText();
    publishProperties<TvexButtonAll>([](TPublisher<TvexButtonAll> &p) {
        // Never stored: a button always loads opaque.
        p.redeclare("Transparent").defaultValue(0).notStored();
        p.event("OnClick", &TvexButtonAll::OnClickName, &TvexButtonAll::SetOnClickName);
    });
    RegisterClass(TvexButtonAll::StaticClass());
    publishProperties<TvexButton>([](TPublisher<TvexButton> &p) {
        p.boolean("AutoSize", &TvexButton::AutoSize, &TvexButton::SetAutoSize).defaultValue(0);
    });
    RegisterClass(TvexButton::StaticClass());
    RegisterClass(TvexInstr::StaticClass());
}
