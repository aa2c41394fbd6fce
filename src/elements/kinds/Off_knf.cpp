/*
 * Draws a two-position disconnector and keeps its orientation as a shape of two values. Shape
 * numbers, directions and assignment all end in SetShape, which hands the matching axis and
 * direction to ApplyShape. Painting trims the legs off the picture, draws the knife there, adds a
 * frame for a visible abnormal state and finishes with the shared decorations.
 */
#include "elements/kinds/Off_knf.h"

#include <utility>

VCL_IMPLEMENT_CLASS(TOff_Knife)

TOff_Knife::TOff_Knife(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 210;
    FKindLabel = QStringLiteral("Разъединитель");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfBreaker);
    FMyKindFlags.include(mkfCenterLine);
    Priority = 60;
    FOff_Knife = ltOff_KnifeHorizontal;
    SetDirectionKoeff(pp0);
    SetCreationPicture(20, 14);
}

void TOff_Knife::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    if (const auto *src = dynamic_cast<const TOff_Knife *>(Source)) {
        // FAssign marks the shape change as part of an assignment; restoring the saved value keeps
        // an outer assignment's mark intact.
        const bool was = std::exchange(FAssign, true);
        SetShape(src->Shape());
        FAssign = was;
    }
}

void TOff_Knife::SetShape(TOff_KnifeType Value)
{
    if (Value == FOff_Knife)
        return;
    ApplyShape(this, TwoWayHvType(int(Value)), TwoWayDirection(int(Value)), true,
               [this, Value] { FOff_Knife = Value; });
}

void TOff_Knife::SetShapeValue(int Value)
{
    if (Value == ShapeValue())
        return;
    // Any number other than 0 or 1 selects the vertical shape, although new elements start
    // horizontal.
    SetShape(Value == 0 || Value == 1 ? TOff_KnifeType(Value) : ltOff_KnifeVertical);
}

void TOff_Knife::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    const int s = TwoWayShapeFor(Value);
    // A negative result means no shape has this direction, and the request is dropped.
    if (s >= 0)
        SetShape(TOff_KnifeType(s));
}

int TOff_Knife::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &TwoWayShapeNames();
    return 1;
}

void TOff_Knife::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    const TRect R0 = DeflateByLegs(GetPictRect(), LegsSize(), TypeHV());
    TRect R = R0;
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    const TColor C = KnifeRuleColor(this);
    c->Pen()->SetColor(C);
    c->Pen()->SetWidth(1);
    SetBrushColor(c, Color());
    if (!Transparent())
        c->FillRect(R);
    // The knife's direction is a quarter turn away from the element's: the horizontal shape,
    // created with pp0, draws with pp90.
    c->OffKnife(R, FOff_Knife == ltOff_KnifeHorizontal ? pp90 : pp0, OwnValue() == 1);
    if (clState().contains(clsVisible) && clState().contains(clsNotNorm)) {
        // The frame call may change its rectangle, so it works on a copy. The pen colour is set
        // again afterwards for what is drawn next.
        TRect F = R;
        c->FrameRectAndInflateRect(nullptr, clWhite, F);
        c->Pen()->SetColor(C);
    }
    PaintSwitchDecorations(this, R0, true, true);
}

void registerOff_knf()
{
    registerEnum<TOff_KnifeType>("TOff_KnifeType", {"ltOff_KnifeVertical", "ltOff_KnifeHorizontal"});
    publishProperties<TOff_Knife>([](TPublisher<TOff_Knife> &p) {
        p.enumeration("Direction", &TOff_Knife::Direction, [](TOff_Knife *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.integer("LegsSize", &TOff_Knife::LegsSize, &TOff_Knife::SetLegsSize).defaultValue(0);
        p.enumeration("Shape", &TOff_Knife::Shape, &TOff_Knife::SetShape);
    });
    RegisterClass(TOff_Knife::StaticClass());
}
