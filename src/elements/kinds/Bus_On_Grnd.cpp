/*
 * Draws an earthing symbol turned four ways: Paint fills the background, lets paintEarthEnd draw
 * one end, then adds a lead and a contact dot by the shape. The constructor gives the element its
 * kind, flags and starting size, and registration publishes the shape.
 */
#include "elements/kinds/Bus_On_Grnd.h"

VCL_IMPLEMENT_CLASS(TBus_On_Grnd)

TBus_On_Grnd::TBus_On_Grnd(TComponent *AOwner) : TOffGrndLive(AOwner)
{
    FMyTag = 203;
    FKindLabel = QStringLiteral("Переносное заземление(стационарное)");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfGround);
    FMyKindFlags.include(mkfSideLine);
    FMyKindFlags.include(mkfLine90);
    Priority = 73;
    FAnchorPointCount = 1;
    SetCreationPicture(14, 20);
}

void TBus_On_Grnd::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const TRect R0 = GetPictRect();
    TRect R = R0;
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    const TColor C = ExactOnRuleColor(this);
    SetBrushColor(c, Color());
    if (!Transparent())
        c->FillRect(R);
    const ThvType hv = TypeHV();
    const TRect M = paintEarthEnd(c, R, C, 2);
    SetBrushColor(c, C);
    // The lead runs through M, the rectangle paintEarthEnd returns, so the earth end has to be
    // painted first.
    c->FillRect(NarrowAcross(M, hv, MulDiv(CrossSize(M, hv), 7, 16)));

    // The contact dot at the far end of the lead.
    const int W = PctWidth(), H = PctHeight();
    // D is cut to 2 * (cross size / 4) along the axis. With W = 14 and H = 20, VerticalUp keeps
    // the bottom 2 * 3 = 6 pixels.
    TRect D = R;
    switch (FShape) {
    case OffGrndVerticalUp:
        D.Top = R.Top + H - 2 * (W / 4);
        break;
    case OffGrndHorizontalRight:
        D.Right = R.Right + 2 * (H / 4) - W;
        break;
    case OffGrndVerticalDown:
        D.Bottom = R.Bottom + 2 * (W / 4) - H;
        break;
    case OffGrndHorizontalLeft:
        D.Left = R.Left + W - 2 * (H / 4);
        break;
    }
    D = NarrowAcross(D, hv, MulDiv(CrossSize(D, hv), 1, 4));
    c->Pen()->SetColor(C);
    SetBrushColor(c, C);
    c->Ellipse(D);
    // R0 goes in without the draw offset that R got.
    PaintSwitchDecorations(this, R0, false, true);
}

void registerBus_On_Grnd()
{
    registerOffGrndShapeEnum();
    publishProperties<TBus_On_Grnd>([](TPublisher<TBus_On_Grnd> &p) { publishOffGrndShape(p); });
    RegisterClass(TBus_On_Grnd::StaticClass());
}
