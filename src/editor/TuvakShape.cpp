/*
 * Draws an unfilled rectangle inside its own bounds and hands mouse events to the parent's
 * handlers. It starts hidden with empty bounds, and a change to its pen or brush triggers a
 * repaint through OnChange. Registration publishes both objects as properties, whose setters copy
 * into the members.
 */
#include "editor/TuvakShape.h"

VCL_IMPLEMENT_CLASS(TTuvakShape)

TTuvakShape::TTuvakShape(TComponent *AOwner) : TControl(AOwner)
{
    FBrush.SetStyle(bsClear);
    FPen.SetColor(clWhite);
    // Pen AND NOT screen: with a white pen this inverts the pixels underneath.
    FPen.SetMode(pmMaskPenNot);
    FPen.SetWidth(2);
    UpdateBoundsRaw(0, 0, 0, 0);
    SetVisible(false);
    FPen.OnChange = [this](TGraphicsObject *) { Invalidate(); };
    FBrush.OnChange = [this](TGraphicsObject *) { Invalidate(); };
}

TTuvakShape::~TTuvakShape() = default;

void TTuvakShape::Paint()
{
    TCanvas *c = Canvas();
    c->SetPen(FPen);
    c->SetBrush(FBrush);
    // The frame lies inside the bounds whatever the pen width.
    const int x = FPen.Width() / 2;
    // With pen width 2 and a control 100 wide, x is 1 and w is 99, so the right edge passed is
    // 100.
    int w = Width() - FPen.Width() + 1;
    int h = Height() - FPen.Width() + 1;
    if (FPen.Width() == 0) {
        --w;
        --h;
    }
    c->Rectangle(x, x, x + w, x + h);
}

void TTuvakShape::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // X and Y are relative to the frame; adding Left and Top makes them relative to the parent.
    if (TWinControl *p = Parent(); p && p->OnMouseDown)
        p->OnMouseDown(this, Button, Shift, X + Left(), Y + Top());
}

void TTuvakShape::MouseMove(TShiftState Shift, int X, int Y)
{
    if (TWinControl *p = Parent(); p && p->OnMouseMove)
        p->OnMouseMove(this, Shift, X + Left(), Y + Top());
}

void TTuvakShape::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (TWinControl *p = Parent(); p && p->OnMouseUp)
        p->OnMouseUp(this, Button, Shift, X + Left(), Y + Top());
}

void registerTuvakShape()
{
    publishProperties<TTuvakShape>([](TPublisher<TTuvakShape> &p) {
        p.object(
            "Brush", [](const TTuvakShape *s) { return s->Brush(); },
            [](TTuvakShape *s, const TBrush *v) { s->SetBrush(v); });
        p.object(
            "Pen", [](const TTuvakShape *s) { return s->Pen(); },
            [](TTuvakShape *s, const TPen *v) { s->SetPen(v); });
    });
    RegisterClass(TTuvakShape::StaticClass());
}
