/*
 * Draws the long ground in one colour taken from ExactOnRuleColor. paintEarthEnd draws the sign
 * and hands back the rest of the rectangle, which is narrowed to a lead; state signs, caption,
 * selection and anchor points follow on top.
 */
#include "elements/kinds/Ksn_Earth.h"

VCL_IMPLEMENT_CLASS(TKsnEarth)

TKsnEarth::TKsnEarth(TComponent *AOwner) : TOffGrndLive(AOwner)
{
    FMyTag = 116;
    FKindLabel = QStringLiteral("Земля длинная");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfGround);
    FMyKindFlags.include(mkfSideLine);
    FMyKindFlags.include(mkfLine90);
    FAnchorPointCount = 1;
    SetCreationPicture(14, 24);
}

void TKsnEarth::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const TRect R0 = GetPictRect();
    TRect R = R0;
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    const TColor C = ExactOnRuleColor(this);
    const ThvType hv = TypeHV();
    TRect L = paintEarthEnd(c, R, C, 2);
    L = NarrowAcross(L, hv, MulDiv(CrossSize(L, hv), 7, 16));
    // A narrow symbol keeps a lead of one pixel.
    if (CrossSize(L, hv) <= 0) {
        // The cross size of a horizontal lead is its height, so Bottom moves; otherwise Right
        // moves.
        if (hv == hvHorizontal)
            L.Bottom = L.Top + 1;
        else
            L.Right = L.Left + 1;
    }
    SetBrushColor(c, C);
    c->FillRect(L);
    // R0 goes in without the draw offset, and the last two fields carry width and height instead
    // of right and bottom.
    PaintState(TRect(R0.Left, R0.Top, R0.Width(), R0.Height()));
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerKsn_Earth()
{
    // KsnShape and SetKsnShape cast between the two enums by number. The check compares just the
    // last values, so the order of the earlier ones has to be kept equal by hand.
    static_assert(int(ltKsnEarthVerticalUp) == int(OffGrndVerticalUp));
    registerEnum<TKsnEarthType>("TKsnEarthType", {"ltKsnEarthHorizontalRight", "ltKsnEarthHorizontalLeft",
                                                  "ltKsnEarthVerticalDown", "ltKsnEarthVerticalUp"});
    publishProperties<TKsnEarth>([](TPublisher<TKsnEarth> &p) {
        p.enumeration("Direction", &TKsnEarth::Direction, [](TKsnEarth *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TKsnEarth::KsnShape, &TKsnEarth::SetKsnShape);
    });
    RegisterClass(TKsnEarth::StaticClass());
}
