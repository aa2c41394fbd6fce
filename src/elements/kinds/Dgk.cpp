#include "elements/kinds/Dgk.h"

#include "elements/kinds/Bsk.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/Trans_2.h"
#include "foundation/vexUtils.h"

#include <algorithm>
#include <utility>

VCL_IMPLEMENT_CLASS(TDgk)

TDgk::TDgk(TComponent *AOwner) : TMyComponent(AOwner)
{
    FMyTag = 110;
    FKindLabel = QStringLiteral("ДГК");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfSideLine);
    FMyKindFlags.include(mkfLine90);
    FAnchorPointCount = 1;
    FDgk = ltDgkVerticalDown;
    SetDirectionKoeff(pp90);
    SetCreationPicture(14, 50);
}

void TDgk::Assign(const TPersistent *Source)
{
    TMyComponent::Assign(Source);
    if (const auto *src = dynamic_cast<const TDgk *>(Source)) {
        const bool was = std::exchange(FAssign, true);
        SetShape(src->Shape());
        FAssign = was;
        SetRegul(src->Regul());
    }
}

void TDgk::SetShape(TDgkType Value)
{
    if (Value == FDgk)
        return;
    ApplyShape(this, StationHvType(Value), StationShapeDirection(Value), true,
               [this, Value] { FDgk = Value; });
}

void TDgk::SetShapeValue(int Value)
{
    SetShape(Value >= 0 && Value <= 3 ? TDgkType(Value) : ltDgkHorizontalRight);
}

int TDgk::AngleRotate() const
{
    return StationLineAngle(FDgk);
}

ThvType TDgk::hvType(TShapeValue Value) const
{
    return StationHvType(Value);
}

void TDgk::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    SetShape(TDgkType(StationShapeFor(Value)));
}

int TDgk::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &StationShapeNames();
    return 3;
}

void TDgk::SetRegul(bool Value)
{
    FRegul = Value;
    Invalidate();
}

void TDgk::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    TRect R = GetPictRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    const TDirection dir = StationPrimitiveDirection(FDgk);
    const bool vert = TypeHV() == hvVertical;
    TPen *pen = c->Pen();
    pen->SetStyle(psSolid);
    pen->SetColor(FColor_ON);
    SetBrushColor(c, Color());
    c->TriangleSki(StationGroundPart(R, dir), dir);
    const TRect rest = StationRestPart(R, dir);

    // The lead, drawn as ski bars filled in the lead colour.
    const TRect lead = StationLeadBar(rest, vert);
    pen->SetWidth(RoundHalfEven((vert ? lead.Width() : lead.Height()) / 8.0));
    SetBrushColor(c, FColor_ON);
    c->Ski(lead, TDirection((int(dir) + 1) % 4));

    // The coil: four half-turns along the axis.
    const int pw = std::max(1, RoundHalfEven(std::min(rest.Width(), rest.Height()) / 8.0));
    pen->SetWidth(pw);
    TRect coil = rest;
    const int len = vert ? rest.Height() : rest.Width();
    const int cut = RoundHalfEven(len / 8.0);
    if (vert)
        InflateRect(coil, -pw, -cut);
    else
        InflateRect(coil, -cut, -pw);
    const int L = vert ? coil.Height() : coil.Width();
    c->Brush()->SetStyle(bsClear);
    for (int i = 0; i < 4; ++i) {
        const int s0 = MulDiv(L, i, 4), s1 = MulDiv(L, i + 1, 4);
        if (vert)
            c->Arc(coil.Left, coil.Top + s0, coil.Right, coil.Top + s1, lead.Left, lead.Bottom, lead.Left,
                   lead.Top);
        else
            c->Arc(coil.Left + s0, coil.Top, coil.Left + s1, coil.Bottom, lead.Right, lead.Bottom, lead.Left,
                   lead.Bottom);
    }
    c->Brush()->SetStyle(bsSolid);

    if (FRegul) {
        TRect r = rest;
        if (vert)
            InflateRect(r, 0, -cut);
        else
            InflateRect(r, -cut, 0);
        pen->SetColor(FColor_ON);
        pen->SetWidth(std::max(1, RoundHalfEven(std::min(r.Width(), r.Height()) / 22.0)));
        PaintRegulArrow(c, r.Left, r.Top, r.Width(), r.Height(), vert);
    }
    pen->SetWidth(1);
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

void registerDgk()
{
    registerEnum<TDgkType>(
        "TDgkType", {"ltDgkHorizontalRight", "ltDgkHorizontalLeft", "ltDgkVerticalDown", "ltDgkVerticalUp"});
    publishProperties<TDgk>([](TPublisher<TDgk> &p) {
        p.enumeration("Direction", &TDgk::Direction, [](TDgk *c, TDirection v) {
             c->SetDirection(v);
         }).notStored();
        p.enumeration("Shape", &TDgk::Shape, &TDgk::SetShape).storedAlways();
        p.boolean("Regul", &TDgk::Regul, &TDgk::SetRegul).defaultValue(0);
    });
    RegisterClass(TDgk::StaticClass());
}
