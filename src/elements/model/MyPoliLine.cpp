/*
 * Keeps a bent line or bus as points in element coordinates and draws it filled, solid, dashed or
 * lettered. When thickness, margin or points change, the points are shifted one way and the
 * element's bounds the other, so the line keeps its place on the parent. SetRect does this from
 * the extent of the points and ends in AdjustBounds, which also makes room for the caption.
 * Zooming starts from copies of the points and thickness at 100 %. In a stream the points are one
 * text of fixed-width records, and FCount and FCrossArc must stay in step with them.
 */
#include "elements/model/MyPoliLine.h"

#include "foundation/vexUtils.h"
#include "platform/vcl/Streaming.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TMyPoliLine)

bool ShowPoliPoints = false;

// clang-format off
const std::array<TPoint, fC5a + 1> PaperFormatSizes = {{
    {10, 10},
    {841, 1189}, {1189, 841}, {594, 841}, {841, 594}, {420, 594}, {594, 420},
    {297, 420}, {420, 297}, {210, 297}, {297, 210}, {148, 210}, {210, 148},
    {1000, 1414}, {1414, 1000}, {707, 1000}, {1000, 707}, {500, 707}, {707, 500},
    {353, 500}, {500, 353}, {250, 353}, {353, 250}, {176, 250}, {250, 176},
    {917, 1297}, {1297, 917}, {648, 917}, {917, 648}, {458, 648}, {648, 458},
    {324, 458}, {458, 324}, {229, 324}, {324, 229}, {162, 229}, {229, 162},
}};
// clang-format on

TMyPoliLine::TMyPoliLine(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 15;
    FKindLabel = QStringLiteral("Изогнутая Линия");
    FMyKindFlags.include(mkfElectricChain);
    FMyKindFlags.include(mkfHydroChain);
    FMyKindFlags.include(mkfLine);
    // The three thickness fields belong together: FSize05 is half of FSize rounded half to even,
    // so 2.5 gives 2. The registered default of Size has to match this 5.
    FSize = 5;
    FSizeInit = 5;
    FSize05 = 2;
    FBorderSize = 1;
    FStyle = lsSolid;
    SetMyBounds(Left(), Top(), 5, 5);
    FFormatABC = f0;
    FMinConstrValue = -1;
    FMaxConstrValue = 1;
    SetOwnValue(CommunStateToValue(csUnknown));
}

TMyPoliLine::~TMyPoliLine()
{
    SetCount(0);
}

// ---------------------------------------------------------------- properties

TCommunState TMyPoliLine::CommunState() const
{
    // The switching state has no field of its own; it is read from OwnValue, rounded to a whole
    // number, and SetCommunState writes it back there.
    return ValueToCommunState(RoundHalfEven(OwnValue()));
}

void TMyPoliLine::SetCommunState(TCommunState Value)
{
    SetOwnValue(CommunStateToValue(Value));
}

void TMyPoliLine::SetAppointment(TPLAppointment Value)
{
    if (Value == FAppointment)
        return;
    FAppointment = Value;
    // Whatever is not plaLine counts as a bus, for the label as well as for setLineOrBus.
    const bool bus = Value != plaLine;
    setLineOrBus(bus, bus ? QStringLiteral("Изогнутая Шина") : QStringLiteral("Изогнутая Линия"));
}

void TMyPoliLine::SetBorderSize(int Value)
{
    if (Value == FBorderSize)
        return;
    FBorderSize = Value;
    Invalidate();
}

void TMyPoliLine::SetDopLine(int Value)
{
    if (Value == FDopLine)
        return;
    // While a stream loads only the number is taken; points, origin and bounds are not shifted for
    // it.
    if (isStreamLoading()) {
        FDopLine = Value;
        return;
    }
    // The margin grows on all four sides without moving the line. Going from 0 to 4 with Left at
    // 100, a point at X 2 moves to 6 and Left to 96, so it is still at 102 on the parent; width
    // and height gain 8. A smaller margin gives a negative d and undoes this.
    const int d = Value - FDopLine;
    FDopLine = Value;
    ReCalc(TPoint(d, d));
    FPctLeft += d;
    FPctTop += d;
    SetBounds(Left() - d, Top() - d, Width() + 2 * d, Height() + 2 * d);
}

void TMyPoliLine::SetSize(int Value)
{
    if (Value == FSize)
        return;
    FSize = Value;
    // Half to even: 5 gives 2, 7 gives 4. SetRect uses it as the distance from the picture's edge
    // to the outermost point, so it has to be set first.
    FSize05 = RoundHalfEven(Value / 2.0);
    if (isStreamLoading())
        return;
    SetRect();
    Invalidate();
}

void TMyPoliLine::SetPolygon_(bool Value)
{
    if (Value == FPolygon_)
        return;
    FPolygon_ = Value;
    Invalidate();
}

void TMyPoliLine::SetStyleLineExt(TLineStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    Invalidate();
}

void TMyPoliLine::SetLitera(const QString &Value)
{
    if (Value == FLitera)
        return;
    FLitera = Value;
    Invalidate();
}

void TMyPoliLine::SetZerkalo(bool Value)
{
    if (Value == FZerkalo)
        return;
    FZerkalo = Value;
    // The flag is a switch, not a state to be applied: each change in either direction mirrors the
    // points once, and a second change brings them back.
    MirrorLeftRight();
}

void TMyPoliLine::SetFormatABC(TFormatABC Value)
{
    // f0 and numbers outside the table are refused, which keeps the index below valid. Choosing
    // the present format again is not skipped and rebuilds the outline.
    if (int(Value) <= int(f0) || int(Value) > int(fC5a))
        return;
    FFormatABC = Value;
    const TPoint size = PaperFormatSizes[std::size_t(Value)];
    while (FCount > 0)
        Delete(FCount - 1);
    // The margin is set aside so that the outline is built with none, then put back at the end,
    // when SetDopLine grows the element around the finished frame.
    const int savedDopLine = FDopLine;
    SetDopLine(0);
    SetSize(2);
    SetBorderSize(0);
    int hpos = 0, vpos = 0;
    if (TScrollingWinControl *box = ScrollingParent()) {
        hpos = box->HorzScrollBar()->Position();
        vpos = box->VertScrollBar()->Position();
    }
    // Scroll positions are taken off, so the sheet lands at the same place of the scrolled area
    // however far the box is scrolled.
    SetLeft(60 - hpos - FSize05);
    SetTop(-vpos);
    const int s = FSize05;
    // Four pixels per table unit, after 25 units are taken off the width and 10 off the height.
    // For fA4b, 210 by 297, and s = 1 this gives X = 185 * 4 - 1 = 739 and Y = 287 * 4 - 1 = 1147.
    // With a thickness of 2 the picture is then 740 by 1148.
    const int X = RoundHalfEven((size.X - 25) * 4.0) - s;
    const int Y = RoundHalfEven((size.Y - 10) * 4.0) - s;
    // Five points, the last equal to the first, close the frame.
    for (const TPoint &p : {TPoint(s, s), TPoint(X, s), TPoint(X, Y), TPoint(s, Y), TPoint(s, s)})
        Add(p, ptOrdinar);
    SetDopLine(savedDopLine);
}

void TMyPoliLine::SetSelectTMA(bool Value)
{
    if (Value == SelectTMA())
        return;
    // The selection frame is drawn in the margin, so a line without one gets 4 pixels first. The
    // margin is not taken back when the selection ends.
    if (FDopLine == 0)
        SetDopLine(4);
    TMyCompLive::SetSelectTMA(Value);
}

// ---------------------------------------------------------------- geometry

void TMyPoliLine::ReCalc(const TPoint &BPoint)
{
    if (BPoint.X == 0 && BPoint.Y == 0)
        return;
    for (TPoint &p : FAPoint) {
        p.X += BPoint.X;
        p.Y += BPoint.Y;
    }
}

void TMyPoliLine::SetRect()
{
    if (FCount == 0)
        return;
    // Starting from the first point lets the loop use "else if": a point that lowers one edge
    // cannot also raise the opposite one.
    TRect R(FAPoint[0].X, FAPoint[0].Y, FAPoint[0].X, FAPoint[0].Y);
    for (int i = 1; i < FCount; ++i) {
        const TPoint &p = FAPoint[std::size_t(i)];
        if (p.X < R.Left)
            R.Left = p.X;
        else if (p.X > R.Right)
            R.Right = p.X;
        if (p.Y < R.Top)
            R.Top = p.Y;
        else if (p.Y > R.Bottom)
            R.Bottom = p.Y;
    }
    // From here R is relative to the picture origin. The outermost points should lie FSize05
    // inside the picture, and whatever they are off by goes to the points and, with the opposite
    // sign, to the element's position.
    OffsetRect(R, -FPctLeft, -FPctTop);
    if (R.Left != FSize05 || R.Top != FSize05)
        ReCalc(TPoint(FSize05 - R.Left, FSize05 - R.Top));
    // With FSize 5, FSize05 2, no margin and origin 0, the points (10, 20) and (50, 20) become (2,
    // 2) and (42, 2). The picture is 45 by 5 and the element moves by 8 and 18, so the first point
    // stays at Left + 10 of the old position.
    FPctWidth = R.Right - R.Left + FSize;
    FPctHeight = R.Bottom - R.Top + FSize;
    SetBounds(Left() + R.Left - FSize05, Top() + R.Top - FSize05, FPctLeft + FPctWidth + FDopLine,
              FPctTop + FPctHeight + FDopLine);
    AdjustBounds();
}

TRect TMyPoliLine::GetPictRectBord()
{
    TRect r = GetPictRect();
    InflateRect(r, FDopLine, FDopLine);
    return r;
}

// FPctLeft and FPctTop are never changed alone here: the points are measured from the element's
// corner and have to follow the picture. Sizes below 1 are raised to 1.
void TMyPoliLine::UpdatePictBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft != FPctLeft || ATop != FPctTop) {
        ReCalc(TPoint(ALeft - FPctLeft, ATop - FPctTop));
        FPctLeft = ALeft;
        FPctTop = ATop;
    }
    FPctWidth = AWidth < 2 ? 1 : AWidth;
    FPctHeight = AHeight < 2 ? 1 : AHeight;
}

bool TMyPoliLine::AdjustBounds()
{
    if (isStreamLoading())
        return false;
    TRect P = GetPictRectBord();
    // P, T and B are in the parent's coordinates, so they stay valid while the element's own
    // position changes further down.
    OffsetRect(P, Left(), Top());
    TRect T = GetTextRect();
    const bool noText = IsRectEmpty(T);
    TRect B = P;
    if (!noText) {
        if (Parent())
            Parent()->InvalidateRect(BoundsRect(), true);
        // The caption keeps only its size; it starts at the picture's corner and PlaceTextRect
        // puts it in its place relative to the picture. The element then covers both.
        T = TRect(P.Left, P.Top, P.Left + T.Width(), P.Top + T.Height());
        PlaceTextRect(T, P);
        UnionRect(B, P, T);
    }
    const int oldPctLeft = FPctLeft, oldPctTop = FPctTop;
    const TRect oldBounds = BoundsRect();
    UpdateBoundsRaw(B.Left, B.Top, B.Width(), B.Height());
    // The picture stays put on the parent while its offset in the element is worked out anew. If
    // the caption reaches 30 pixels to the left of the picture, Left drops by 30, FPctLeft rises
    // by 30 and ReCalc moves the points by the same 30.
    FPctLeft = P.Left + FDopLine - Left();
    FPctTop = P.Top + FDopLine - Top();
    FTxtLeft = noText ? 0 : T.Left - Left();
    FTxtTop = noText ? 0 : T.Top - Top();
    ReCalc(TPoint(FPctLeft - oldPctLeft, FPctTop - oldPctTop));
    // The area the line leaves must be repainted too.
    if (noText && oldBounds != B && Parent())
        Parent()->InvalidateRect(oldBounds, true);
    Invalidate();
    return true;
}

void TMyPoliLine::Loaded()
{
    const int PL = FPctLeft, PT = FPctTop;
    TAPoint stored = FAPoint;
    TMyCompLive::Loaded();
    // The layout on opening may move the picture origin and the points with
    // it; when the stored origin is kept after all, so are the stored points.
    if (FPctLeft == PL && FPctTop == PT)
        FAPoint = std::move(stored);
}

void TMyPoliLine::ChangeScale(int M, int D)
{
    TMyCompLive::ChangeScale(M, D);
    if (M == 100)
        return;
    // Always computed from the 100 % value, so repeated zooming does not pile up rounding errors.
    // The thickness never falls below 1.
    FSize = std::max(1, MulDiv(FSizeInit, M, 100));
    // Plain bounds: the box's zoom is not yet the new one, so the 100 %
    // values must not be taken again here.
    if (Width() == 0 || Height() == 0)
        UpdateBoundsRaw(Left(), Top(), Width() + 1, Height() + 1);
    const int L0 = FInitPctBounds.Left, T0 = FInitPctBounds.Top;
    // Rounding may put the last point one pixel beyond the scaled picture,
    // which the next layout makes the element's edge: keep it inside both.
    const int maxX = std::min(Width(), FPctLeft + FPctWidth) - 1;
    const int maxY = std::min(Height(), FPctTop + FPctHeight) - 1;
    const int n = std::min(FCount, int(FAPointInit.size()));
    for (int i = 0; i < n; ++i) {
        const TPoint &q = FAPointInit[std::size_t(i)];
        TPoint &p = FAPoint[std::size_t(i)];
        // Distances are scaled from the picture's 100 % origin and added to the present one: a
        // point at 52 with origin 2 lies 50 inside, which at 60 % is FPctLeft + 30.
        p.X = std::min(MulDiv(q.X - L0, M, 100) + FPctLeft, maxX);
        p.Y = std::min(MulDiv(q.Y - T0, M, 100) + FPctTop, maxY);
    }
}

void TMyPoliLine::SaveInitValues(TPoint Offs)
{
    TMyCompLive::SaveInitValues(Offs);
    int s = 100;
    if (IMyScrollBox *box = SchemeBox())
        s = box->Scale();
    // The box may already be zoomed, so present values are converted back: at a scale of 200 a
    // thickness of 10 is kept as 5 and a coordinate of 60 as 30. Without a box the scale counts as
    // 100, and a scale of 0 or less is not divided by.
    const bool scaled = s != 100 && s > 0;
    FSizeInit = scaled ? MulDiv(FSize, 100, s) : FSize;
    FAPointInit = FAPoint;
    if (scaled)
        for (TPoint &p : FAPointInit)
            p = TPoint(MulDiv(p.X, 100, s), MulDiv(p.Y, 100, s));
}

void TMyPoliLine::RestoreInitValues(TPoint Offs)
{
    FSize = FSizeInit;
    TMyCompLive::RestoreInitValues(Offs);
    // After the picture origin is restored: moving the origin shifts the
    // points, which must end exactly at their 100 % places.
    if (int(FAPointInit.size()) == FCount)
        FAPoint = FAPointInit;
}

void TMyPoliLine::MirrorLeftRight()
{
    // The axis is the middle of the picture, taken to start at FDopLine. With a picture 22 wide
    // and a margin of 4 it lies at 15, so X 5 becomes 25 and 25 becomes 5. Twice the axis is a
    // whole number, hence mirroring twice restores the points exactly.
    const double c = FPctWidth / 2.0 + FDopLine;
    for (TPoint &p : FAPoint)
        p.X = RoundHalfEven(2 * c - p.X);
    Invalidate();
}

void TMyPoliLine::MirrorTopBottom()
{
    const double c = FPctHeight / 2.0 + FDopLine;
    for (TPoint &p : FAPoint)
        p.Y = RoundHalfEven(2 * c - p.Y);
    Invalidate();
}

// ---------------------------------------------------------------- other overrides

void TMyPoliLine::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TMyPoliLine *>(Source);
    if (!src) {
        TMyCompLive::Assign(Source);
        return;
    }
    // Set ahead of the base copy, so that a layout made during it already counts with the source's
    // margin.
    FDopLine = src->FDopLine;
    TMyCompLive::Assign(Source);
    SetAppointment(src->FAppointment);
    // Plain fields instead of setters from here on: SetSize and SetDopLine would lay out or shift
    // points that are copied as they stand. Points, tags, 100 % copies and counters have to be
    // taken over together.
    FBorderSize = src->FBorderSize;
    FLitera = src->FLitera;
    FPolygon_ = src->FPolygon_;
    FStyle = src->FStyle;
    FAPoint = src->FAPoint;
    FAPointTag = src->FAPointTag;
    FAPointInit = src->FAPointInit;
    FAPointInit.resize(src->FAPoint.size());
    FCount = src->FCount;
    FCrossArc = int(std::count(FAPointTag.begin(), FAPointTag.end(), ptCrossArc));
    FSize = src->FSize;
    FSize05 = src->FSize05;
    FSizeInit = src->FSizeInit;
}

void TMyPoliLine::GetStatusHint(QString &S)
{
    TMyCompLive::GetStatusHint(S);
    S += QStringLiteral(",Т:") + QString::number(FSize) + QStringLiteral(",К:") + QString::number(FCount);
}

QString TMyPoliLine::GetValueLabel(double AValue)
{
    return LineValueLabel(AValue);
}

void TMyPoliLine::CopyStreamData(const TMyControl *From)
{
    TMyCompLive::CopyStreamData(From);
    const auto *from = dynamic_cast<const TMyPoliLine *>(From);
    if (!from)
        return;
    // Points are replaced through Delete and Add, and SetRect then lays the element out once
    // around the complete set.
    while (Count() > 0)
        Delete(Count() - 1);
    for (int i = 0; i < from->Count(); ++i)
        Add(from->GetAPoint(i), from->GetAPointTag(i));
    SetRect();
}

void TMyPoliLine::DefineProperties(TFiler *Filer)
{
    TMyCompLive::DefineProperties(Filer);
    // The closing true has the text written every time, as the points have no default to compare
    // with.
    Filer->DefineProperty(
        QStringLiteral("Points"), [this](TReader *R) { StringToPoints(R->ReadString()); },
        [this](TWriter *W) { W->WriteString(PointsToStringSelf()); }, true);
}

// ---------------------------------------------------------------- the "Points" text

QString TMyPoliLine::PointsToString(const TAPoint &ArrPoints, const TAPointTag *ArrPointsTag)
{
    // Count and coordinates are all checked before any text is built. Two points (2, 2) and (42,
    // 2) without tags give "0002", "00000200000200" and "00004200000200", each closed by a
    // carriage return: 5 characters for the count and 15 for each point.
    const int n = int(ArrPoints.size());
    // Wider numbers would shift every later record: refuse rather than
    // write a text that reads back as other points.
    if (n > MaxStoredPoints)
        throw EWriteError(QStringLiteral("Ломаная линия из %1 точек не может быть сохранена: допускается не "
                                         "более %2 точек")
                              .arg(n)
                              .arg(MaxStoredPoints));
    for (int i = 0; i < n; ++i) {
        const TPoint &p = ArrPoints[std::size_t(i)];
        if (p.X < 0 || p.X > MaxStoredCoord || p.Y < 0 || p.Y > MaxStoredCoord)
            throw EWriteError(QStringLiteral("Точка %1 ломаной линии (%2, %3) не может быть сохранена: "
                                             "координаты допускаются от 0 до %4")
                                  .arg(i)
                                  .arg(p.X)
                                  .arg(p.Y)
                                  .arg(MaxStoredCoord));
    }
    QString s;
    s.reserve(5 + n * 15);
    s += QString::asprintf("%.4d\r", n);
    for (int i = 0; i < n; ++i) {
        const TPoint &p = ArrPoints[std::size_t(i)];
        int tag = 0;
        if (ArrPointsTag && std::size_t(i) < ArrPointsTag->size())
            tag = int((*ArrPointsTag)[std::size_t(i)]);
        s += QString::asprintf("%.6d%.6d%.2d\r", p.X, p.Y, tag);
    }
    return s;
}

namespace
{

// A decimal field of the text; anything else reads as 0.
int fieldValue(const QString &Str, qsizetype From, qsizetype Length)
{
    // A text cut short is no error: fields beyond its end read as 0.
    if (From >= Str.size())
        return 0;
    const QStringView field = QStringView(Str).mid(From, Length);
    // Fields as written are digits only, at most six: read without the
    // general conversion, which also takes anything longer.
    int v = 0;
    for (const QChar c : field) {
        // Up to nine digits fit an int without overflow. Signs, spaces and longer fields go
        // through toInt, so " 42" still reads as 42 while "4x" gives 0.
        if (c < u'0' || c > u'9' || field.size() > 9) {
            bool ok = false;
            v = field.trimmed().toInt(&ok);
            return ok ? v : 0;
        }
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

} // namespace

void TMyPoliLine::ParsePointsString(const QString &Str, TAPoint &ArrPoints, TAPointTag &ArrPointsTag)
{
    // Four characters hold at most 9999, which bounds the arrays below; a negative count is taken
    // as none.
    int n = fieldValue(Str, 0, 4);
    if (n < 0)
        n = 0;
    // The first record's length (with its carriage return) tells the layout.
    qsizetype recordLength = 15;
    const qsizetype first = Str.indexOf(QChar(13));
    if (first >= 0) {
        const qsizetype second = Str.indexOf(QChar(13), first + 1);
        if (second >= 0) {
            // The first return is expected at index 4, right after the count, so the second one
            // minus 4 is the record's length. In "0001", return, "00120034", return, the second is
            // at 13: length 9, four digits per coordinate, point (12, 34). Length 13 means six
            // digits without a tag; otherwise the 15-character layout is assumed.
            if (second - 4 == 9)
                recordLength = 9;
            else if (second - 4 == 13)
                recordLength = 13;
        }
    }
    const qsizetype width = recordLength == 9 ? 4 : 6;
    ArrPoints.assign(std::size_t(n), TPoint());
    ArrPointsTag.assign(std::size_t(n), ptOrdinar);
    for (int i = 0; i < n; ++i) {
        const qsizetype at = 5 + qsizetype(i) * recordLength;
        ArrPoints[std::size_t(i)] = TPoint(fieldValue(Str, at, width), fieldValue(Str, at + width, width));
        // Only the longest layout has a tag, and one that is not ptCrossArc leaves the point
        // ordinary.
        if (recordLength == 15 && fieldValue(Str, at + 12, 2) == int(ptCrossArc))
            ArrPointsTag[std::size_t(i)] = ptCrossArc;
    }
}

void TMyPoliLine::StringToPoints(const QString &Str)
{
    TAPoint pts;
    TAPointTag tags;
    ParsePointsString(Str, pts, tags);
    FAPoint = std::move(pts);
    FAPointTag = std::move(tags);
    // The counters are derived from the new arrays before SetRect, which loops up to FCount. The
    // 100 % copies only get their length here; SaveInitValues fills them.
    FCount = int(FAPoint.size());
    FAPointInit.resize(FAPoint.size());
    FCrossArc = int(std::count(FAPointTag.begin(), FAPointTag.end(), ptCrossArc));
    SetRect();
}

QString TMyPoliLine::APointsToString(const TAPoint &ArrPoints)
{
    QString s;
    for (const TPoint &p : ArrPoints)
        s += QString::asprintf("%.6d,%.6d,", p.X, p.Y);
    // Takes off the last comma: (2, 2) and (42, 2) give "000002,000002,000042,000002".
    if (!s.isEmpty())
        s.chop(1);
    return s;
}

// ---------------------------------------------------------------- painting

void TMyPoliLine::setSearchFramePen(TPen *Pen)
{
    // Simply inverting a gray of 0x80 gives 0x7F, which can hardly be told apart. Here 0x80 and
    // 0x7F are masked to 0 and inverted to 0xFF, so the frame comes out white. The pen stays in
    // this mode until the caller sets pmCopy again.
    if (ParentBackgroundColor() == clGray) {
        Pen->SetMode(pmNotMask);
        Pen->SetColor(0x7F7F7F);
    } else {
        Pen->SetMode(pmNotMerge);
        Pen->SetColor(clNone);
    }
}

void TMyPoliLine::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const int dl = GetDrawLeft(), dt = GetDrawTop();
    TRect R = GetPictRect();
    OffsetRect(R, dl, dt);
    TAPoint shifted;
    const TAPoint *pts = &FAPoint;
    // The points are copied only when the draw origin is not zero; otherwise the element's own
    // array is drawn directly.
    if (dl != 0 || dt != 0) {
        shifted = FAPoint;
        OffsetPoints(shifted, dl, dt);
        pts = &shifted;
    }
    const TColor stateColor = LineStateColor(this, CommunState());
    TPen *pen = c->Pen();
    TBrush *brush = c->Brush();
    brush->SetStyle(bsSolid);
    pen->SetMode(pmCopy);
    if (FPolygon_) {
        brush->SetColor(stateColor);
        pen->SetColor(stateColor);
        pen->SetStyle(psSolid);
        pen->SetWidth(FSize);
        c->Polygon(*pts);
        if (SelectTMA()) {
            brush->SetStyle(bsClear);
            pen->SetStyle(psSolid);
            pen->SetWidth(FDopLine);
            setSearchFramePen(pen);
            // The pen is as wide as the margin and centred on the rectangle, so half the margin
            // outwards puts the frame right around the picture: with a margin of 4 it runs from
            // the picture's edge to the element's.
            const int h = FDopLine / 2;
            InflateRect(R, h, h);
            c->Rectangle(R);
            InflateRect(R, -h, -h);
            brush->SetStyle(bsSolid);
            pen->SetMode(pmCopy);
        }
    } else {
        if (!Transparent()) {
            SetBrushColor(c, Color());
            TRect client = ClientRect();
            OffsetRect(client, dl, dt);
            c->FillRect(client);
        }
        if (SelectTMA()) {
            pen->SetStyle(psSolid);
            // Three strokes lie over each other, widest first. With thickness 5, border 1 and
            // margin 4 they are 15, 7 and 5 wide, which leaves a 4-pixel selection band and a
            // 1-pixel border visible on each side. Another order would cover the narrower ones.
            pen->SetWidth((FBorderSize + FDopLine) * 2 + FSize);
            setSearchFramePen(pen);
            c->Polyline(*pts);
            pen->SetMode(pmCopy);
        }
        if (FBorderSize > 0) {
            pen->SetStyle(psSolid);
            pen->SetColor(Color());
            pen->SetWidth(FSize + 2 * FBorderSize);
            c->Polyline(*pts);
        }
        pen->SetColor(stateColor);
        pen->SetWidth(FSize);
        // Styles from 7 up have no pen style to be cast to and get a solid pen; lsDashDashDot
        // forms its pattern stroke by stroke further down.
        pen->SetStyle(int(FStyle) < 7 ? TPenStyle(FStyle) : psSolid);
        brush->SetStyle(bsClear);
        if (FStyle == lsSolid || (int(FStyle) < 7 && FSize < 2)) {
            c->Polyline(*pts);
        } else {
            // Thick dashed lines as parallel one-pixel strokes: a wide
            // cosmetic pen would not dash.
            pen->SetWidth(1);
            // The strokes run from h - 1 down to h - FSize: a thickness of 5 gives offsets 1, 0,
            // -1, -2 and -3.
            const int h = FSize / 2;
            for (int i = 0; i + 1 < int(pts->size()); ++i) {
                const TPoint a = (*pts)[std::size_t(i)], b = (*pts)[std::size_t(i) + 1];
                // Joints between segments are filled with a disc as wide as the line; the two ends
                // get none. The brush is cleared again so that the gaps between dashes stay open.
                if (i > 0) {
                    SetBrushColor(c, pen->Color());
                    c->Ellipse(a.X + h - FSize, a.Y + h - FSize, a.X + h, a.Y + h);
                    brush->SetStyle(bsClear);
                }
                // Strokes are set apart across the segment's main direction: up and down for a
                // flatter one, sideways for a steeper one.
                const bool alongX = std::abs(b.X - a.X) >= std::abs(b.Y - a.Y);
                // Only the strokes whose offset the clip can show: a huge
                // stored Size costs no more than the visible rows.
                int kFirst = 1, kLast = FSize;
                if (const TRect clip = c->ClipRect(); !IsRectEmpty(clip)) {
                    const qint64 lo = alongX ? std::min(a.Y, b.Y) : std::min(a.X, b.X);
                    const qint64 hi = alongX ? std::max(a.Y, b.Y) : std::max(a.X, b.X);
                    const qint64 cLo = (alongX ? clip.Top : clip.Left) - 1;
                    const qint64 cHi = (alongX ? clip.Bottom : clip.Right) + 1;
                    // o = h - k must satisfy lo + o <= cHi and hi + o >= cLo.
                    kFirst = int(std::max<qint64>(kFirst, h - (cHi - lo)));
                    kLast = int(std::min<qint64>(kLast, h - (cLo - hi)));
                }
                for (int k = kFirst; k <= kLast; ++k) {
                    const int o = h - k;
                    if (alongX)
                        c->MoveTo(a.X, a.Y + o);
                    else
                        c->MoveTo(a.X + o, a.Y);
                    const int x1 = alongX ? b.X : b.X + o, y1 = alongX ? b.Y + o : b.Y;
                    if (FStyle == lsDashDashDot)
                        c->DashDashDotTo(x1, y1);
                    else
                        c->LineTo(x1, y1);
                }
            }
        }
        if (!FLitera.isEmpty())
            PaintLitera(c, *pts, stateColor);
    }
    if (ShowPoliPoints && !WebPainting()) {
        pen->SetWidth(1);
        pen->SetStyle(psSolid);
        brush->SetStyle(bsSolid);
        auto dot = [&](const TPoint &p, TColor penColor, TColor brushColor) {
            pen->SetColor(penColor);
            brush->SetColor(brushColor);
            c->Ellipse(p.X - 3, p.Y - 3, p.X + 3, p.Y + 3);
        };
        const int n = int(pts->size());
        // The last point is drawn after the first, so on a closed line the red dot covers the
        // black one. Inner points tagged as cross arcs get no dot.
        if (n > 1) {
            dot(pts->front(), clWhite, clBlack);
            dot(pts->back(), clWhite, clRed);
        }
        for (int i = 1; i <= n - 2; ++i)
            if (FAPointTag[std::size_t(i)] == ptOrdinar)
                dot((*pts)[std::size_t(i)], clBlack, clWhite);
    }
    PaintCaption();
    PaintSelection();
}

void TMyPoliLine::PaintLitera(TVexCanvas *C, const TAPoint &Pts, TColor StateColor)
{
    // Brush and font are copied and put back at the end, because the caller's canvas is used for
    // the letters.
    const TBrush savedBrush(*C->Brush());
    const TFont savedFont(*C->Font());
    TFont *font = C->Font();
    font->SetName(QStringLiteral("Arial"));
    font->SetSize(8);
    font->SetColor(StateColor);
    font->SetStyle(TFontStyles{});
    font->SetOrientation(0);
    SetBrushColor(C, Transparent() ? ParentBackgroundColor() : Color());
    const TSize ext = C->TextExtent(FLitera);
    const int cx = ext.cx, cy = ext.cy, hx = cx / 2, hy = cy / 2;
    for (int i = 0; i + 1 < int(Pts.size()); ++i) {
        const TPoint a = Pts[std::size_t(i)], b = Pts[std::size_t(i) + 1];
        const int dx = b.X - a.X, dy = b.Y - a.Y;
        if (dx == 0 && dy == 0)
            continue; // a zero-length segment has no room for a letter
        TPoint step, offset;
        int n = 0;
        // Letters repeat with a gap of 36 pixels. With a text 8 wide, a level segment of 200 has a
        // step of 44, the first centre at 40 and room for 200 / 44 = 4, centred at 40, 84, 128 and
        // 172. A segment shorter than one step gets none. Running backwards, both step and dx are
        // negative, so the count stays positive.
        if (dy == 0) {
            step = dx > 0 ? TPoint(cx + 36, 0) : TPoint(-cx - 36, 0);
            offset = dx > 0 ? TPoint(hx + 36, 0) : TPoint(-hx - 36, 0);
            n = dx / step.X;
        } else if (dx == 0) {
            step = dy > 0 ? TPoint(0, cy + 36) : TPoint(0, -cy - 36);
            offset = dy > 0 ? TPoint(0, hy + 36) : TPoint(0, -hy - 36);
            n = dy / step.Y;
        } else {
            const double L = std::sqrt(double(dx) * dx + double(dy) * dy);
            const double ux = dx / L, uy = dy / L;
            // Step and first offset are split by the segment's direction: for dx 300 and dy 400
            // the shares are 0.6 and 0.8, so a text 8 by 14 steps by (26, 40) and starts at (24,
            // 34).
            step = TPoint(RoundHalfEven(ux * (cx + 36)), RoundHalfEven(uy * (cy + 36)));
            offset = TPoint(RoundHalfEven(ux * (hx + 36)), RoundHalfEven(uy * (hy + 36)));
            // A nearly vertical segment whose X step rounds to 0 is measured along Y.
            if (step.X != 0)
                n = dx / step.X;
            else if (step.Y != 0)
                n = dy / step.Y;
        }
        // Only the letters the clip can show: a very long segment costs no
        // more than its visible part.
        int kFirst = 0, kLast = n;
        if (const TRect clip = C->ClipRect(); !IsRectEmpty(clip)) {
            // Narrows the range of letters along one axis. Both calls can only raise kFirst or
            // lower kLast, so a range emptied by X stays empty after Y. With a step of 0 the whole
            // row is either in view or not.
            auto limit = [&](qint64 base, qint64 st, qint64 lo, qint64 hi) {
                if (st == 0) {
                    if (base < lo || base > hi)
                        kLast = kFirst;
                    return;
                }
                qint64 x = (lo - base) / st, y = (hi - base) / st;
                if (x > y)
                    std::swap(x, y);
                // Division drops fractions and kLast is exclusive, hence one letter more in front
                // and two behind. For base 40, step 44 and limits -8 to 308 the quotients are -1
                // and 6, so letters 0 to 7 are drawn if there are that many.
                kFirst = int(std::max<qint64>(kFirst, x - 1));
                kLast = int(std::min<qint64>(kLast, y + 2));
            };
            limit(qint64(a.X) + offset.X, step.X, qint64(clip.Left) - cx, qint64(clip.Right) + cx);
            limit(qint64(a.Y) + offset.Y, step.Y, qint64(clip.Top) - cy, qint64(clip.Bottom) + cy);
        }
        for (int k = kFirst; k < kLast; ++k)
            C->TextOut(int(a.X + offset.X + qint64(k) * step.X - hx),
                       int(a.Y + offset.Y + qint64(k) * step.Y - hy), FLitera);
    }
    C->SetBrush(savedBrush);
    C->SetFont(savedFont);
}

// ---------------------------------------------------------------- registration

void registerMyPoliLine()
{
    registerEnum<TPLAppointment>("TPLAppointment", {"plaLine", "plaBus"});
    // The names stand in the order of the enum, which is also the order of PaperFormatSizes; a new
    // format needs its place in all three.
    registerEnum<TFormatABC>("TFormatABC",
                             {"f0",   "fA0b", "fA0a", "fA1b", "fA1a", "fA2b", "fA2a", "fA3b", "fA3a", "fA4b",
                              "fA4a", "fA5b", "fA5a", "fB0b", "fB0a", "fB1b", "fB1a", "fB2b", "fB2a", "fB3b",
                              "fB3a", "fB4b", "fB4a", "fB5b", "fB5a", "fC0b", "fC0a", "fC1b", "fC1a", "fC2b",
                              "fC2a", "fC3b", "fC3a", "fC4b", "fC4a", "fC5b", "fC5a"});
    publishProperties<TMyPoliLine>([](TPublisher<TMyPoliLine> &p) {
        p.enumeration("Appointment", &TMyPoliLine::Appointment, &TMyPoliLine::SetAppointment)
            .defaultValue(plaLine);
        // Defaults given here repeat the constructor's values, and one must not be changed without
        // the other: a property equal to its default is left out of the stream and comes back as
        // the constructor set it.
        p.integer("BorderSize", &TMyPoliLine::BorderSize, &TMyPoliLine::SetBorderSize).defaultValue(1);
        p.enumeration("CommunState", &TMyPoliLine::CommunState, &TMyPoliLine::SetCommunState)
            .defaultValue(csUnknown);
        p.integer("DopLine", &TMyPoliLine::DopLine, &TMyPoliLine::SetDopLine).defaultValue(0);
        p.integer("NColorMid", &TMyPoliLine::NColorMid, &TMyPoliLine::SetNColorMid).defaultValue(0);
        // OwnValue holds the same state as CommunState, so only the latter goes to the stream.
        p.redeclare("OwnValue").notStored();
        p.integer("Size", &TMyPoliLine::Size, &TMyPoliLine::SetSize).defaultValue(5);
        p.boolean("Polygon_", &TMyPoliLine::Polygon_, &TMyPoliLine::SetPolygon_).defaultValue(0);
        p.enumeration("StyleLine", &TMyPoliLine::StyleLine, &TMyPoliLine::SetStyleLine).notStored();
        p.enumeration("StyleLineExt", &TMyPoliLine::StyleLineExt, &TMyPoliLine::SetStyleLineExt)
            .noDefault()
            .storedAlways();
        p.string("Litera", &TMyPoliLine::Litera, &TMyPoliLine::SetLitera);
        // Zerkalo and FormatABC stay out of the stream because their setters act on the points:
        // loading them would mirror the stored points again or replace them with a paper frame.
        p.boolean("Zerkalo", &TMyPoliLine::Zerkalo, &TMyPoliLine::SetZerkalo).notStored();
        p.enumeration("FormatABC", &TMyPoliLine::FormatABC, &TMyPoliLine::SetFormatABC).notStored();
    });
    RegisterClass(TMyPoliLine::StaticClass());
}
