/*
 * Shows a framed text whose colours follow an alarm value, leaving the drawing to TAllCurrent.
 * Paint picks the font colour before the inherited painting, while boxColor picks the background
 * by the same exact test against 0. The value text comes from a free function, so it can be used
 * without an element.
 */
#include "elements/kinds/Saccid.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TSAccid)

QString AlarmValueLabel(double AValue)
{
    if (AValue == 0)
        return QStringLiteral("Нет");
    // Rounding comes after the exact test for 0, so 0.3 and 1.4 both read as active, while 1.6
    // rounds to 2 and is unknown.
    const double r = std::nearbyint(AValue);
    // Drawn as active, so not "Нет" even where it rounds to 0.
    if (r == 1 || r == 0)
        return QStringLiteral("Актив.");
    return QStringLiteral("Неизв.");
}

TSAccid::TSAccid(TComponent *AOwner) : TAllCurrent(AOwner)
{
    FCreating = true;
    FMyTag = 600;
    FKindLabel = QStringLiteral("Текстовая авария");
    Priority = 80;
    FBVShape = bsFrame;
    FBVStyle = bsRaised;
    FFrameSize = 3;
    FControlText = QStringLiteral("A");
    FCaption_ = QStringLiteral("А");
    PictTextCnt = 1;
    FColor_ON = TColor(0x0000FF);
    SetCreationPicture(20, 20);
    FCreating = false;
}

void TSAccid::Assign(const TPersistent *Source)
{
    TAllCurrent::Assign(Source);
    // The cast is to the base class on purpose wide: another TAllCurrent kind also hands over its
    // frame and caption.
    if (const auto *src = dynamic_cast<const TAllCurrent *>(Source)) {
        SetBVShape(src->BVShape());
        SetBVStyle(src->BVStyle());
        SetCaption(src->Caption());
    }
}

void TSAccid::CalcTextRect(const TTxtParam &Param, TRect &R)
{
    TAllCurrent::CalcTextRect(Param, R);
    // A single character gets a square box, so 9 x 16 becomes 16 x 16, growing right and down from
    // the same corner.
    if (Param.Text.size() == 1) {
        const int side = std::max(R.Width(), R.Height());
        R.Right = R.Left + side;
        R.Bottom = R.Top + side;
    }
}

QString TSAccid::GetValueLabel(double AValue)
{
    return AlarmValueLabel(AValue);
}

void TSAccid::Paint()
{
    if (TVexCanvas *c = DrawCanvas())
        c->Font()->SetColor(OwnValue() == 0 ? FontIn()->Color() : clWhite);
    TAllCurrent::Paint();
}

void registerSaccid()
{
    publishProperties<TSAccid>([](TPublisher<TSAccid> &p) {
        p.redeclare("BVShape").defaultValue(bsFrame);
        p.redeclare("BVStyle").defaultValue(bsRaised);
        // Created with a frame of 3: a frame of 0 must reach the file too.
        p.redeclare("FrameSize").noDefault().storedAlways();
        // Created as "A": an emptied alarm text must reach the file.
        p.string("Caption", &TSAccid::Caption, &TSAccid::SetCaption).writeEmpty();
    });
    RegisterClass(TSAccid::StaticClass());
}
