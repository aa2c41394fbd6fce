/*
 * Draws a generator as one filled circle, its outline in the state colour and its pen scaled to
 * the picture, then adds caption and selection.
 */
#include "elements/kinds/Gen1.h"

#include "elements/kinds/Live.h"
#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TGen1)

TGen1::TGen1(TComponent *AOwner) : TGenerator(AOwner)
{
    FMyTag = 40;
    FKindLabel = QStringLiteral("Генератор");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfGenerator);
    FMyKindFlags.include(mkfEndLine);
    FOwnValue = 1;
    SetCreationPicture(30, 30);
}

int Gen1PenWidth(int W, int H)
{
    // A 30 by 30 picture gives 1.875, so 2; 8 by 8 gives 0.5, which rounds to the even 0.
    return RoundHalfEven(std::min(W, H) / 16.0);
}

void TGen1::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    TRect r = GetPictRect();
    OffsetRect(r, GetDrawLeft(), GetDrawTop());
    const int pw = Gen1PenWidth(FPctWidth, FPctHeight);
    SetBrushColor(c, Color());
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(KnifeRuleColor(this));
    c->Pen()->SetWidth(pw);
    // The pen straddles the outline, so half its width is taken off to stay inside the picture.
    InflateRect(r, -(pw / 2), -(pw / 2));
    c->Ellipse(r);
    c->Pen()->SetWidth(1);
    PaintCaption();
    PaintSelection();
}

void registerGen1()
{
    publishProperties<TGen1>([](TPublisher<TGen1> &) {});
    RegisterClass(TGen1::StaticClass());
}
