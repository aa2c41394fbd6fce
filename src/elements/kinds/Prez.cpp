/*
 * Draws an outlined rectangle with leads and keeps its orientation. Shape numbers, directions and
 * copies all end in SetShape, which passes ApplyShape the axis, the direction and a callback that
 * stores FPrez; Paint takes the axis for the leads from that field.
 */
#include "elements/kinds/Prez.h"

#include <algorithm>
#include <cmath>
#include <utility>

VCL_IMPLEMENT_CLASS(TPrez)

TPrez::TPrez(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 120;
    FKindLabel = QStringLiteral("Предохранитель");
    FMyKindFlags = TMyKindFlags{mkfElectricChain, mkfCenterLine};
    FPrez = ltPrezVertical;
    SetDirectionKoeff(pp90);
    SetCreationPicture(8, 20);
}

ThvType TPrez::hvType(TShapeValue Value) const
{
    switch (Value) {
    case 0:
        return hvHorizontal;
    case 1:
        return hvVertical;
    default:
        return hvNo;
    }
}

void TPrez::SetShape(TPrezType Value)
{
    if (Value == FPrez)
        return;
    ApplyShape(this, hvType(TShapeValue(Value)), Value == ltPrezVertical ? pp90 : pp0, true,
               [this, Value] { FPrez = Value; });
}

void TPrez::SetShapeValue(int Value)
{
    // Only 1 gives the vertical shape; every other number, negative ones included, gives the
    // horizontal.
    SetShape(Value == 1 ? ltPrezVertical : ltPrezHorizontal);
}

void TPrez::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    // Opposite directions share a shape: pp270 selects the vertical one, for which SetShape passes
    // on pp90.
    SetShape(Value == pp90 || Value == pp270 ? ltPrezVertical : ltPrezHorizontal);
}

int TPrez::GetTypeStr(PArOfStr &Ptr)
{
    static const TArOfStr names{QStringLiteral("Горизонтальный"), QStringLiteral("Вертикальный")};
    Ptr = &names;
    return 1;
}

void TPrez::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    if (const auto *src = dynamic_cast<const TPrez *>(Source)) {
        // The former flag is put back instead of a plain false, so an Assign running inside
        // another does not clear the outer one's mark.
        const bool was = std::exchange(FAssign, true);
        SetShape(src->Shape());
        FAssign = was;
    }
}

void TPrez::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TMyComponent::Paint();
    TRect R = DeflateByLegs(GetPictRect(), LegsSize(), TypeHV());
    // A 40 x 100 picture gives p = 4 and the box shrinks by 2 on each side, so a pen centred on
    // the edge stays inside. A side of 4 rounds to p = 0, hence the lower limit of 1 at the pen
    // width.
    const int p = int(std::nearbyint(std::min(PctWidth(), PctHeight()) / 9.0));
    InflateRect(R, -(p / 2), -(p / 2));
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    SetBrushColor(c, Color());
    if (Transparent())
        c->Brush()->SetStyle(bsClear);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(Color_ON());
    c->Pen()->SetWidth(std::max(p, 1));
    c->Rectangle(R);
    c->Pen()->SetWidth(1);
    PaintLegs();
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerPrez()
{
    registerEnum<TPrezType>("TPrezType", {"ltPrezHorizontal", "ltPrezVertical"});
    publishProperties<TPrez>([](TPublisher<TPrez> &p) {
        p.enumeration("Direction", &TPrez::Direction, [](TPrez *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TPrez::Shape, &TPrez::SetShape);
        p.integer("LegsSize", &TPrez::LegsSize, &TPrez::SetLegsSize).defaultValue(0);
    });
    RegisterClass(TPrez::StaticClass());
}
