/*
 * Models and draws a straight line or bus on a scheme, horizontal or vertical, coloured by its
 * communication state. The shape value carries two facts: its lowest bit tells bus from line, and
 * values from 2 up are vertical. Direction changes and raw shape numbers are turned into a shape
 * and go through SetShape, which updates the line kind, then the shape, then the direction. The
 * state has no field of its own here: it is converted to and from the element's own value, and
 * Paint picks the colour from it.
 */
#include "elements/model/Line.h"

#include "foundation/vexUtils.h"

#include <algorithm>

VCL_IMPLEMENT_CLASS(TLine)

namespace
{

bool isVerticalShape(TLineType Shape)
{
    return Shape == ltVerticalA || Shape == ltVerticalB;
}

// Indexed by the shape value, so the order must follow TLineType. The list is static because
// GetTypeStr hands out a pointer to it.
const TArOfStr &lineShapeNames()
{
    static const TArOfStr names{QStringLiteral("Горизонтальная линия"), QStringLiteral("Горизонтальная шина"),
                                QStringLiteral("Вертикальная линия"), QStringLiteral("Вертикальная шина")};
    return names;
}

} // namespace

TColor LineStateColor(const TMyControlComp *Element, TCommunState State)
{
    switch (State) {
    case csClosed:
        return Element->Color_Off();
    case csPowered:
        return Element->Color_MID();
    // Both csOpened and csUnknown end up here and share one colour.
    default:
        return Element->Color_ON();
    }
}

TLine::TLine(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 20;
    FKindLabel = QStringLiteral("Прямая Шина");
    // The start shape is a bus, so label and mkfBus flag are set to match; UpdateLineKind acts
    // only on later changes of kind.
    FLine = ltHorizontalB;
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfHydroChain);
    FMyKindFlags.include(mkfBus);
    FStyle = lsSolid;
    FPctWidth = 50;
    FPctHeight = 5;
    SetBounds(Left(), Top(), 50, 5);
    FMinConstrValue = -1;
    FMaxConstrValue = 1;
    SetOwnValue(CommunStateToValue(csUnknown));
}

// ---------------------------------------------------------------- properties

TCommunState TLine::CommunState() const
{
    return ValueToCommunState(RoundHalfEven(OwnValue()));
}

void TLine::SetCommunState(TCommunState Value)
{
    SetOwnValue(CommunStateToValue(Value));
}

// Must run before FLine is overwritten, because it compares the old shape with the new one. Going
// from ltHorizontalA (0) to ltVerticalA (2) keeps the lowest bit and changes nothing; from
// ltHorizontalB (1) to ltVerticalA (2) the bus becomes a line with a new label.
void TLine::UpdateLineKind(TLineType Value)
{
    if (Value == FLine || (int(Value) & 1) == (int(FLine) & 1))
        return;
    const bool bus = int(Value) & 1;
    setLineOrBus(bus, bus ? QStringLiteral("Прямая Шина") : QStringLiteral("Прямая Линия"));
}

void TLine::SetShape(TLineType Value)
{
    if (Value == FLine)
        return;
    UpdateLineKind(Value);
    FLine = Value;
    // The picture keeps its size: whoever turns a line also sets its size.
    SetDirectionKoeff(isVerticalShape(Value) ? pp90 : pp0);
    Invalidate();
}

void TLine::SetStyleLineExt(TLineStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    Invalidate();
}

void TLine::SetShapeValue(int Value)
{
    if (Value == int(FLine))
        return;
    // The unsigned cast catches negative numbers as well: -1 becomes a huge value and falls back
    // to ltHorizontalA.
    if (unsigned(Value) > 3u)
        Value = ltHorizontalA;
    SetShape(TLineType(Value));
}

ThvType TLine::hvType(TShapeValue Value) const
{
    switch (Value) {
    case ltHorizontalA:
    case ltHorizontalB:
        return hvHorizontal;
    case ltVerticalA:
    case ltVerticalB:
        return hvVertical;
    default:
        return hvNo;
    }
}

int TLine::AngleRotate() const
{
    switch (TypeHV()) {
    case hvHorizontal:
        return 0;
    case hvVertical:
        return 1;
    default:
        return -1;
    }
}

// Only the orientation counts: a step of 2 turns the shape and keeps its bus bit, so ltHorizontalB
// (1) with pp90 becomes ltVerticalB (3). If the shape already lies that way, as with pp180 on a
// horizontal line, SetShape sees no change and returns.
void TLine::SetDirection(TDirection Value)
{
    if (Value == Direction())
        return;
    TLineType shape = FLine;
    if ((Value == pp90 || Value == pp270) && !isVerticalShape(shape) && int(shape) <= 1)
        shape = TLineType(int(shape) + 2);
    else if ((Value == pp0 || Value == pp180) && isVerticalShape(shape))
        shape = TLineType(int(shape) - 2);
    SetShape(shape);
}

int TLine::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = &lineShapeNames();
    // The index of the last of the four names, not their number.
    return 3;
}

QString LineValueLabel(double AValue)
{
    // The value is rounded first, halves to the even neighbour: 0.5 counts as 0, while 1.5 becomes
    // 2 and falls to the default label.
    switch (RoundHalfEven(AValue)) {
    case 0:
        return QStringLiteral("Обесточена");
    case 1:
        return QStringLiteral("Под напряжением");
    case -1:
        return QStringLiteral("В статике");
    default:
        return QStringLiteral("Неизвестно");
    }
}

QString TLine::GetValueLabel(double AValue)
{
    return LineValueLabel(AValue);
}

void TLine::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    const auto *src = dynamic_cast<const TLine *>(Source);
    if (!src)
        return;
    // Compares against the old FLine, so it has to come before the assignment below.
    UpdateLineKind(src->FLine);
    FLine = src->FLine;
    FStyle = src->FStyle;
}

// ---------------------------------------------------------------- zoom

void TLine::ChangeScale(int M, int D)
{
    TMyCompLive::ChangeScale(M, D);
    if (M >= 100)
        return;
    // The picture size stores at least 1, so the scaled 100 % size tells
    // whether the line would have vanished.
    const TRect &init = FInitPctBounds;
    if (TypeHV() == hvHorizontal && MulDiv(init.Bottom, M, 100) <= 0) {
        UpdateBoundsRaw(Left(), Top(), Width(), Height() + 1);
        UpdatePictBounds(FPctLeft, FPctTop, FPctWidth, 1);
    } else if (TypeHV() == hvVertical && MulDiv(init.Right, M, 100) <= 0) {
        UpdateBoundsRaw(Left(), Top(), Width() + 1, Height());
        UpdatePictBounds(FPctLeft, FPctTop, 1, FPctHeight);
    }
}

// ---------------------------------------------------------------- painting

void TLine::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    Paint3D(c);
    TRect R = GetPictRect();
    OffsetRect(R, GetDrawLeft(), GetDrawTop());
    const TColor stateColor = LineStateColor(this, CommunState());
    TPen *pen = c->Pen();
    TBrush *brush = c->Brush();
    brush->SetStyle(bsSolid);
    if (SelectTMA()) {
        // The selection frame borrows the canvas pen and brush, so their settings are saved here
        // and put back before the line itself is drawn.
        const TBrushStyle bs = brush->Style();
        const TPenMode pm = pen->Mode();
        const TPenStyle ps = pen->Style();
        const int pw = pen->Width();
        const TColor pc = pen->Color();
        brush->SetStyle(bsClear);
        pen->SetStyle(psSolid);
        pen->SetWidth(ElementBorderWidth);
        // On clGray (0x808080) plain inversion would give 0x7F7F7F, hardly distinct from the
        // background. pmNotMask with 0x7F7F7F yields NOT(0x808080 AND 0x7F7F7F), which is white.
        if (ParentBackgroundColor() == clGray) {
            pen->SetMode(pmNotMask);
            pen->SetColor(0x7F7F7F);
        } else {
            pen->SetMode(pmNotMerge);
            pen->SetColor(clNone);
        }
        const int h = ElementBorderWidth / 2;
        // The frame lies outside the picture by half its width; the opposite call afterwards
        // restores R, which the drawing below still needs.
        InflateRect(R, h, h);
        c->Rectangle(R);
        InflateRect(R, -h, -h);
        brush->SetStyle(bs);
        pen->SetMode(pm);
        pen->SetStyle(ps);
        pen->SetWidth(pw);
        pen->SetColor(pc);
    }
    brush->SetColor(stateColor);
    // The first seven line styles share their numbers with the pen styles. lsDashDashDot (7) has
    // no pen style, so it takes a solid pen and stroke draws its pattern.
    pen->SetStyle(int(FStyle) < 7 ? TPenStyle(FStyle) : psSolid);
    if (FStyle == lsSolid) {
        c->FillRect(R);
    } else {
        // A patterned line is built from parallel strokes, one per pixel of thickness; the clear
        // brush leaves the gaps transparent.
        brush->SetStyle(bsClear);
        pen->SetColor(stateColor);
        auto stroke = [&](int x0, int y0, int x1, int y1) {
            c->MoveTo(x0, y0);
            if (FStyle == lsDashDashDot)
                c->DashDashDotTo(x1, y1);
            else
                c->LineTo(x1, y1);
        };
        // Only the strokes the clip can show: a line of a huge stored size
        // costs no more than the visible rows.
        const TRect clip = c->ClipRect();
        const bool bounded = !IsRectEmpty(clip);
        switch (FLine) {
        case ltHorizontalA:
        case ltHorizontalB: {
            // One row of margin is kept on either side: for a picture from 0 to 1000000 and a clip
            // from 100 to 200, rows 99 to 200 are drawn. The strokes still start at R.Left, so the
            // dash pattern does not shift with the clip. An empty clip counts as no limit.
            const int y0 = bounded ? std::max(R.Top, clip.Top - 1) : R.Top;
            const int y1 = bounded ? std::min(R.Bottom - 1, clip.Bottom) : R.Bottom - 1;
            for (int y = y0; y <= y1; ++y)
                stroke(R.Left, y, R.Right, y);
            break;
        }
        case ltVerticalA:
        case ltVerticalB: {
            const int x0 = bounded ? std::max(R.Left, clip.Left - 1) : R.Left;
            const int x1 = bounded ? std::min(R.Right - 1, clip.Right) : R.Right - 1;
            for (int x = x0; x <= x1; ++x)
                stroke(x, R.Top, x, R.Bottom);
            break;
        }
        default:
            c->Rectangle(R);
            break;
        }
    }
    PaintCaption();
    PaintSelection();
    PaintAnchorPoints();
}

// ---------------------------------------------------------------- registration

void registerLine()
{
    // The names must stand in the order of the enum values, as they are matched by position.
    registerEnum<TCommunState>("TCommunState", {"csUnknown", "csClosed", "csOpened", "csPowered"});
    registerEnum<TLineType>("TLineType", {"ltHorizontalA", "ltHorizontalB", "ltVerticalA", "ltVerticalB"});
    registerEnum<TLineStyle>("TLineStyle", {"lsSolid", "lsDash", "lsDot", "lsDashDot", "lsDashDotDot",
                                            "lsClear", "lsInsideFrame", "lsDashDashDot"});
    publishProperties<TLine>([](TPublisher<TLine> &p) {
        // CommunState and OwnValue are two views of one value, so OwnValue is not stored.
        // Direction is not stored either, because setting Shape restores it.
        p.enumeration("CommunState", &TLine::CommunState, &TLine::SetCommunState).defaultValue(csUnknown);
        p.enumeration(
             "Direction", [](const TLine *l) { return l->Direction(); },
             [](TLine *l, TDirection v) { l->SetDirection(v); })
            .notStored();
        p.integer("NColorMid", &TLine::NColorMid, &TLine::SetNColorMid).defaultValue(0);
        p.redeclare("OwnValue").notStored();
        p.enumeration("Shape", &TLine::Shape, &TLine::SetShape).noDefault().storedAlways();
        p.enumeration("StyleLine", &TLine::StyleLine, &TLine::SetStyleLine).notStored();
        p.enumeration("StyleLineExt", &TLine::StyleLineExt, &TLine::SetStyleLineExt)
            .noDefault()
            .storedAlways();
    });
    RegisterClass(TLine::StaticClass());
}
