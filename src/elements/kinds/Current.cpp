/*
 * Shows text in a box that can size itself to that text, and turns a live value into such text. A
 * new value is rendered into FCaption_, checked against the limits, measured by TextChanged, which
 * moves the bounds, and drawn line by line by Paint. FCreating and stream loading hold the layout
 * back while fields are incomplete; Loaded then lays out once and puts the stored geometry back.
 * The inner font comes from the parent box until the element gets its own, and FTakingParentFont
 * tells the two kinds of font change apart.
 */
#include "elements/kinds/Current.h"

#include "foundation/vexUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

VCL_IMPLEMENT_CLASS(TAllCurrent)
VCL_IMPLEMENT_CLASS(TCurrent)
VCL_IMPLEMENT_CLASS(TBochkaNew)

namespace
{

// From the canvas when the box's inner font changes (WParam: a font, or none).
constexpr unsigned WM_FONTINCHANGED = WM_USER + 106;
// Longest bit or hex text a format may ask for.
constexpr int MaxDigits = 64;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

QString linesText(const QString &Text)
{
    QString t = Text;
    // The pair goes first; otherwise "a\r\nb" would become "a||b" and gain an empty line. A bar
    // typed in the text breaks the line too.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    t.replace(QLatin1Char('\r'), QLatin1Char('|'));
    t.replace(QLatin1Char('\n'), QLatin1Char('|'));
    return t;
}

// Offset of a text of size t in a room of size room by alignment / layout.
int alignOffset(TAlignment A, int room, int t)
{
    // The offset turns negative when the text is larger than the room: 16 in 10 gives -6 at the
    // right and -3 centred. Paint clips what sticks out.
    switch (A) {
    case taLeftJustify:
        return 0;
    case taRightJustify:
        return room - t;
    case taCenter:
        break;
    }
    return roundEven((room - t) / 2.0);
}

int layoutOffset(TTextLayout L, int room, int t)
{
    switch (L) {
    case tlTop:
        return 0;
    case tlBottom:
        return room - t;
    case tlCenter:
        break;
    }
    return roundEven((room - t) / 2.0);
}

} // namespace

// ---------------------------------------------------------------- TAllCurrent

TAllCurrent::TAllCurrent(TComponent *AOwner) : TMyCompLive(AOwner), FFontIn(std::make_unique<TFont>(*Font()))
{
    // A font change that does not come from the parent box makes the font the element's own, so
    // ParentFontIn drops. The orientation is set again because an assigned font may bring another
    // one.
    FFontIn->OnChange = [this](TGraphicsObject *) {
        if (!FTakingParentFont)
            FParentFontIn = false;
        SetFontOrientation(FFontIn.get(), FShapeAlignPosition);
        TextChanged();
    };
    FCreating = false;
}

TAllCurrent::~TAllCurrent()
{
    // The handler captures this and must not fire while the object is being torn down.
    FFontIn->OnChange = nullptr;
}

void TAllCurrent::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    TextChanged();
}

void TAllCurrent::SetShapeValue(int Value)
{
    // 1 is vertical, other numbers are horizontal. Just the field changes here;
    // SetShapeAlignPosition also turns the font and swaps the sides.
    const TAlignPosition p = Value == 1 ? apVertical : apHorizontal;
    if (p != FShapeAlignPosition)
        FShapeAlignPosition = p;
}

void TAllCurrent::SetShapeAlignPosition(TAlignPosition Value)
{
    if (Value == FShapeAlignPosition)
        return;
    FShapeAlignPosition = Value;
    SetFontOrientation(FFontIn.get(), Value);
    // Height and width are passed swapped, so a 36 by 15 picture becomes 15 by 36. During loading
    // the sides are left as they are.
    if (!isStreamLoading())
        SetPictBounds(PctLeft(), PctTop(), PctHeight(), PctWidth());
    AdjustBounds();
}

void TAllCurrent::SetShapeAlignment(TAlignment Value)
{
    if (Value == FShapeAlignment)
        return;
    FShapeAlignment = Value;
    Invalidate();
}

void TAllCurrent::SetShapeLayout(TTextLayout Value)
{
    if (Value == FShapeLayout)
        return;
    FShapeLayout = Value;
    Invalidate();
}

void TAllCurrent::SetBVStyle(TBevelStyle Value)
{
    if (Value == FBVStyle)
        return;
    FBVStyle = Value;
    Invalidate();
}

void TAllCurrent::SetBVShape(TBevelShape Value)
{
    if (Value == FBVShape)
        return;
    FBVShape = Value;
    if (FAutoSize) {
        // With AutoSize a spacer loses its frame, and another shape gets one at least 2 wide: 0
        // becomes 2, 5 stays 5. SetFrameSize then does the layout, hence the return.
        const int wanted = Value == bsSpacer ? 0 : (FFrameSize < 3 ? 2 : FFrameSize);
        if (wanted != FFrameSize) {
            SetFrameSize(wanted);
            return;
        }
    }
    Invalidate();
}

void TAllCurrent::SetFrameSize(int Value)
{
    if (Value == FFrameSize)
        return;
    // The frame lies on both sides, so going from 0 to 2 adds 4 to width and height and leaves the
    // room for the text unchanged.
    const int d = 2 * (Value - FFrameSize);
    FFrameSize = Value;
    if (!isStreamLoading()) {
        SetPictBounds(PctLeft(), PctTop(), std::max(PctWidth() + d, 0), std::max(PctHeight() + d, 0));
        TextChanged();
    }
}

void TAllCurrent::SetFontIn(const TFont *Value)
{
    if (Value)
        FFontIn->Assign(*Value);
}

void TAllCurrent::SetParentFontIn(bool Value)
{
    if (Value == FParentFontIn)
        return;
    FParentFontIn = Value;
    // Without a parent there is no box to ask yet; SetParent fetches the font later. When the flag
    // was just cleared, the call returns at once.
    if (AssignedParent() || Parent())
        takeParentFontIn(nullptr);
}

void TAllCurrent::SetChange_Color(bool Value)
{
    if (Value == FChange_Color)
        return;
    FChange_Color = Value;
    Invalidate();
}

void TAllCurrent::SetCaption(const QString &Value)
{
    if (Value == FControlText)
        return;
    FControlText = Value;
    TextChanged();
}

void TAllCurrent::takeParentFontIn(const TFont *Font)
{
    if (!FParentFontIn)
        return;
    // No font given means asking the scheme box; if there is none, or it has no font, the present
    // font stays.
    if (!Font) {
        IMyScrollBox *box = SchemeBox();
        Font = box ? box->FontIn() : nullptr;
    }
    if (!Font)
        return;
    // While this is set, OnChange leaves FParentFontIn alone. It has to be cleared on an exception
    // as well, or later changes to the element's own font would pass for the parent's.
    FTakingParentFont = true;
    try {
        FFontIn->Assign(*Font);
    } catch (...) {
        FTakingParentFont = false;
        throw;
    }
    FTakingParentFont = false;
}

void TAllCurrent::SetParent(TWinControl *Value)
{
    TMyCompLive::SetParent(Value);
    if (!Value)
        return;
    if (FParentFontIn)
        takeParentFontIn(nullptr);
    // Placed: laid out for its text, as after reading.
    TextChanged();
}

void TAllCurrent::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_FONTINCHANGED) {
        // WParam just tells whether a font was sent; the pointer itself travels in LParam. The
        // message ends here and does not reach the base class.
        takeParentFontIn(Message.WParam != 0 ? reinterpret_cast<const TFont *>(Message.LParam) : nullptr);
        return;
    }
    TMyCompLive::Dispatch(Message);
}

void TAllCurrent::Loaded()
{
    // Taken before the base Loaded and the layout below can change them. The picture's width and
    // height are read after the base has run, but still before TextChanged.
    const int L = Left(), T = Top(), W = FStreamWidth, H = FStreamHeight;
    const int PL = FPctLeft, PT = FPctTop;
    TMyCompLive::Loaded();
    const int PW = FPctWidth, PH = FPctHeight;
    TextChanged();
    // The file's geometry stays, as for every element: another border width
    // (tumo.ini's DopLine) or other font measures move nothing, and reading
    // a scheme twice gives the same scheme.
    if (W != NoStreamSize && H != NoStreamSize) {
        UpdateBoundsRaw(L, T, W, H);
        UpdatePictBounds(PL, PT, PW, PH);
    }
}

void TAllCurrent::CalcTextRect(const TTxtParam &Param, TRect &R)
{
    TMyCompLive::CalcTextRect(Param, R);
    // The frame is added for the element's own text alone, on both sides: a frame of 2 makes the
    // rectangle 4 wider and 4 higher.
    if (Param.przTextCaption == tcCaption) {
        R.Right += 2 * FFrameSize;
        R.Bottom += 2 * FFrameSize;
    }
}

void TAllCurrent::ChangeScale(int M, int D)
{
    TMyCompLive::ChangeScale(M, D);
    // M is a percentage here: size 10 at 150 becomes 15. A parent font is left out, since its size
    // comes with the box's font.
    if (M != 100 && !FParentFontIn)
        FFontIn->SetSizeSilently(MulDiv(FFontIn->Size(), M, 100));
}

void TAllCurrent::SaveInitValues(TPoint Offs)
{
    TMyCompLive::SaveInitValues(Offs);
    // The font is kept together with the scale it was taken at; outside a scheme box that counts
    // as 100.
    FInitFontIn.Take(*FFontIn, SchemeBox() ? SchemeBox()->Scale() : 100);
}

void TAllCurrent::RestoreInitValues(TPoint Offs)
{
    if (!FParentFontIn)
        FInitFontIn.RestoreSilentlyTo(*FFontIn);
    TMyCompLive::RestoreInitValues(Offs);
}

void TAllCurrent::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    const auto *src = dynamic_cast<const TAllCurrent *>(Source);
    if (!src)
        return;
    FBVShape = src->FBVShape;
    FBVStyle = src->FBVStyle;
    FFrameSize = src->FFrameSize;
    FShapeAlignment = src->FShapeAlignment;
    FShapeAlignPosition = src->FShapeAlignPosition;
    FShapeLayout = src->FShapeLayout;
    // Copying the font fires OnChange, and FCreating makes its TextChanged return at once, so no
    // layout runs on half-copied settings. The source's picture size is then taken over instead of
    // being measured.
    FCreating = true;
    FTakingParentFont = true;
    FFontIn->Assign(*src->FFontIn);
    FTakingParentFont = false;
    FParentFontIn = src->FParentFontIn;
    FAutoSize = src->FAutoSize;
    FCreating = false;
    SetPctWidth(src->PctWidth());
    SetPctHeight(src->PctHeight());
    SetChange_Color(src->FChange_Color);
}

bool TAllCurrent::TextChanged()
{
    // False also means that no layout was done, so a caller that repaints on false still repaints.
    if (FCreating || isStreamLoading())
        return false;
    if (!FControlText.isEmpty())
        FCaption_ = FControlText;
    // Lines are separators plus one: "a|b|c" gives 3, empty text gives 0.
    PictTextCnt = FCaption_.isEmpty() ? 0 : int(linesText(FCaption_).count(QLatin1Char('|'))) + 1;
    if (!FAutoSize)
        return AdjustBounds();
    int w = 0, h = 0;
    // Below font size 3 nothing is measured, matching Paint, which draws no text at that size.
    if (!FCaption_.isEmpty() && FFontIn->Size() >= 3) {
        TTxtParam p;
        p.Text = FCaption_;
        p.Font = FFontIn.get();
        p.AlPos = FShapeAlignPosition;
        p.przTextCaption = tcCaption;
        p.TxtCnt = PictTextCnt;
        TRect R;
        CalcTextRect(p, R);
        w = R.Width();
        h = R.Height();
    }
    // Nothing to measure keeps the picture's size, as its setter refuses 0:
    // the bounds move only by what the picture really changes.
    if (w <= 0)
        w = PctWidth();
    if (h <= 0)
        h = PctHeight();
    const TRect old = BoundsRect();
    const bool right = FShapeAlignment == taRightJustify;
    // Decides which edges stay put as the size changes. Horizontal text keeps its left and top, or
    // its right and bottom when right-justified: Left 100 and width 36 growing to 50 moves Left to
    // 86, so the right edge stays at 136. Vertical text keeps its right edge, plus the top when
    // right-justified, otherwise the bottom. This must come before SetPctWidth and SetPctHeight,
    // because it needs the old size.
    if (FShapeAlignPosition == apHorizontal) {
        if (right)
            SetMyBounds(Left() + PctWidth() - w, Top() + PctHeight() - h, Width(), Height());
    } else if (right) {
        SetMyBounds(Left() + PctWidth() - w, Top(), Width(), Height() + PctHeight() - h);
    } else {
        SetMyBounds(Left() + PctWidth() - w, Top() + PctHeight() - h, Width(), Height());
    }
    SetPctWidth(w);
    SetPctHeight(h);
    AdjustBounds();
    return BoundsRect() != old;
}

void TAllCurrent::WMSetColors(TMessage &Message)
{
    (void)Message;
    FColor_ON = FNColor1 != 0 ? Get_Color(FNColor1) : (FMyTag == 600 ? TColor(0x0000FF) : Color());
    // Follows FColor_ON, so that is set first. Without a blink number the colour is inverted:
    // 0x0000FF blinks as 0xFFFF00.
    FBlinkColor = FNColorB > 0 ? Get_Color(FNColorB) : TColor(std::uint32_t(FColor_ON) ^ 0xFFFFFFu);
    FColor_Off = FNColor5 != 0 ? Get_Color(FNColor5) : (AssignedParent() || Parent() ? Color() : clBtnFace);
}

TColor TAllCurrent::textColor() const
{
    // With Change_Color the value picks the colour: above 0 is on; zero, negative and undefined
    // values are off.
    if (FChange_Color)
        return OwnValue() > 0 ? Color_ON() : Color_Off();
    return FFontIn->Color();
}

void TAllCurrent::Paint()
{
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    if (FCaption_.isEmpty() || FFontIn->Size() < 3 || PictTextCnt == 0) {
        // Too small to draw its text: the selection still shows.
        PaintSelection();
        return;
    }
    const int ox = GetDrawLeft(), oy = GetDrawTop();
    TRect R = GetPictRect();
    OffsetRect(R, ox, oy);
    // A spacer gets neither fill nor bevel, yet a frame size still narrows the text area below.
    if (FBVShape != bsSpacer) {
        SetBrushColor(c, boxColor());
        c->FillRect(R);
        if (FFrameSize > 0)
            c->PaintBevel(R, FBVStyle, FBVShape);
    }
    if (FFrameSize > 0)
        InflateRect(R, -FFrameSize, -FFrameSize);
    const int W = R.Width(), H = R.Height();

    // Kind 600 brings its own text colour on the canvas.
    const TColor before = c->Font()->Color();
    c->SetFont(*FFontIn);
    TColor tc = FMyTag == 600 ? before : textColor();
    // Blinking overrides the colour chosen above, for kind 600 too.
    if (IsBlinking())
        tc = BlinkColor();
    c->Font()->SetColor(tc);
    if (Transparent())
        c->Brush()->SetStyle(bsClear);
    else
        SetBrushColor(c, boxColor());

    const QStringList lines = linesText(FCaption_).split(QLatin1Char('|'));
    const int n = PictTextCnt;
    const bool vertical = FShapeAlignPosition == apVertical;
    // Rounding may not divide the box evenly, so S takes up the difference and the last slot ends
    // at the edge. A height of 31 with two lines gives step 16 and S = 15: slots 0 to 15 and 16 to
    // 31.
    const int step = roundEven((vertical ? W : H) / double(n));
    const int S = (vertical ? W : H) - (n - 1) * step;
    // The count comes from the last layout and the lines from the present text, so both bound the
    // loop.
    for (int i = 0; i < n && i < lines.size(); ++i) {
        const TSize ts = c->TextExtent(lines.at(i));
        const int tw = ts.cx, th = ts.cy;
        if (!vertical) {
            const int X = R.Left + alignOffset(FShapeAlignment, W, tw);
            const int Y = R.Top + layoutOffset(FShapeLayout, S, th) + i * step;
            if (Y >= R.Bottom)
                break; // the rest lies below the box
            const TRect clip(std::max(R.Left, X), std::max(R.Top, Y), std::min(R.Right, X + tw),
                             std::min(R.Bottom, Y + 2 * th));
            c->TextRect(clip, X, Y, lines.at(i));
        } else {
            const int X = R.Left + layoutOffset(FShapeLayout, S, th) + i * step;
            // Vertical text runs upwards from Y: left-justified starts at the bottom edge, and the
            // clip reaches tw above Y. Further lines go to the right.
            const int Y = R.Bottom - alignOffset(FShapeAlignment, H, tw);
            if (X >= R.Right)
                break;
            const TRect clip(std::max(R.Left, X), std::max(R.Top, Y - tw), std::min(R.Right, X + th),
                             std::min(R.Bottom, Y));
            c->TextRect(clip, X, Y, lines.at(i));
        }
    }
    // Put back because kind 600 takes its text colour from what the canvas holds.
    c->Font()->SetColor(before);
    const TRect P = GetPictRect();
    PaintState(TRect(P.Left, P.Top, P.Width(), P.Height()));
    PaintCaption();
    PaintSelection();
}

// ---------------------------------------------------------------- TCurrent

TCurrent::TCurrent(TComponent *AOwner) : TAllCurrent(AOwner)
{
    // The base constructor has cleared this; it is set again so that no layout runs before format,
    // limits and text exist. The line count is therefore set by hand, and the format has to
    // precede render.
    FCreating = true;
    FMyTag = 440;
    FKindLabel = QStringLiteral("Текущее значение");
    FMyKindFlags.include(mkfCenterLine);
    Priority = 50;
    FVFormat = DefaultFormat();
    FMinConstrValue = FMaxConstrValue = 0;
    FOwnValue = 1;
    FCaption_ = render(1);
    PictTextCnt = 1;
    SetCreationPicture(36, 15);
    FCreating = false;
}

QString TCurrent::RenderValue(TShowVal Mode, const QString &Format, double Value, double DT, double Min,
                              double Max)
{
    // acProc places the value between the limits: 5 between 0 and 10 gives 50. acNom formats the
    // upper limit, acText returns the format itself, and acDT formats the time; these three ignore
    // the value.
    switch (Mode) {
    case acNorm:
        return FormatFloat(Format, Value);
    case acProc:
        // Equal limits give no percentage: the text of an undefined number.
        return FormatFloat(Format, Max != Min ? (Value - Min) * 100 / (Max - Min) : NAN);
    case acNom:
        return FormatFloat(Format, Max);
    case acText:
        return Format;
    case acBinary:
    case acHex: {
        const double r = std::nearbyint(Value);
        // Written as a negation so that an undefined number is caught along with infinities and
        // values too large for the 64-bit cast below.
        if (!(std::fabs(r) < 9.2e18))
            return FloatToStr(Value);
        const std::int64_t v = std::int64_t(r);
        if (Mode == acBinary) {
            // Just the length of the format counts, as the number of digits: 5 with a
            // four-character format gives "0101". Higher bits are cut off.
            const int n = std::min(Format.isEmpty() ? 8 : int(Format.size()), MaxDigits);
            QString s;
            for (int i = n - 1; i >= 0; --i)
                s += QLatin1Char(((v >> std::min(i, 63)) & 1) ? '1' : '0');
            return s;
        }
        // Here the length is a minimum, filled with zeros: 255 with an empty format gives "00FF",
        // while -1 gives "FFFFFFFF" and is not shortened.
        const int n = std::min(Format.isEmpty() ? 4 : int(Format.size()), MaxDigits);
        // Negative numbers of the integer range as 32-bit two's complement.
        const std::uint64_t u =
            v >= INT32_MIN && v < 0 ? std::uint64_t(std::uint32_t(std::int32_t(v))) : std::uint64_t(v);
        return QString::number(u, 16).toUpper().rightJustified(n, QLatin1Char('0'));
    }
    case acDT:
        return FormatDateTime(Format, DT);
    }
    return FloatToStr(Value);
}

QString TCurrent::render(double Value) const
{
    try {
        return RenderValue(FShowPPP, FVFormat, Value, OwnDT(), FMin, FMax);
    } catch (const EConvertError &) {
        return FloatToStr(Value);
    }
}

void TCurrent::SetOwnValue(double Value)
{
    // Text and value change together, since GetValueLabel reuses the text for an equal value.
    // Alarms are refreshed without a repaint of their own.
    FCaption_ = render(Value);
    FOwnValue = Value;
    RefreshState(false);
    if (!TextChanged()) {
        // A transparent box without a bevel paints no background, so what lies behind must be
        // redrawn or the old text would show through.
        if (Transparent() && FBVShape == bsSpacer)
            Invalidate();
        else
            MyInvalidate();
    }
}

void TCurrent::SetVFormat(const QString &Value)
{
    if (Value == FVFormat)
        return;
    if (isStreamLoading()) {
        // Kept as stored, so the scheme saves back as it was; shown as the bare number.
        FVFormat = Value;
        FCaption_ = render(OwnValue());
        return;
    }
    try {
        FCaption_ = RenderValue(FShowPPP, Value, OwnValue(), OwnDT(), FMin, FMax);
    } catch (const EConvertError &) {
        return; // refused: the old format and text stay
    }
    FVFormat = Value;
}

void TCurrent::SetShowPPP(TShowVal Value)
{
    if (Value == FShowPPP)
        return;
    // Text mode turns the element into a bus label with other kind flags, and leaving it undoes
    // this. Changes between the other modes touch neither. The on colour follows along when no
    // colour number is set.
    if (Value == acText) {
        FKindLabel = QStringLiteral("Шина ТП");
        FMyKindFlags.include(mkfElectricChain);
        FMyKindFlags.include(mkfBus);
        if (FNColor1 == 0)
            FColor_ON = Color();
    } else if (FShowPPP == acText) {
        FKindLabel = QStringLiteral("Текущее значение");
        FMyKindFlags.exclude(mkfElectricChain);
        FMyKindFlags.exclude(mkfBus);
        if (FNColor1 == 0)
            FColor_ON = Get_Color(0);
    }
    FShowPPP = Value;
    // Setting the same value again renders it in the new mode, refreshes the alarms and lays the
    // text out, so FShowPPP must be stored before.
    SetOwnValue(OwnValue());
}

void TCurrent::RefreshState(bool WithInvalidate)
{
    TSetCompLiveState s = clState();
    s.exclude(clsLoLoAlarm);
    s.exclude(clsLoAlarm);
    s.exclude(clsHiAlarm);
    s.exclude(clsHiHiAlarm);
    const int t = TypeTMA();
    // In other modes or types the alarms stay cleared.
    if ((FShowPPP == acNorm || FShowPPP == acProc || FShowPPP == acBinary || FShowPPP == acHex) &&
        (t == 1 || t == 4 || t == 7 || t == 8)) {
        const double v = OwnValue();
        // At most one alarm is set, and the outer limits are tested first. With the starting
        // limits -1, 0, 10 and 11, 12 gives HiHi, 10.5 gives Hi, -0.5 gives Lo and -2 gives LoLo.
        // The negated test puts an undefined value in LoLo.
        if (!(v >= FLMin))
            s.include(clsLoLoAlarm);
        else if (v > FHMax)
            s.include(clsHiHiAlarm);
        else if (v < FMin)
            s.include(clsLoAlarm);
        else if (v > FMax)
            s.include(clsHiAlarm);
    }
    if (s == clState())
        return;
    FclState = s;
    if (WithInvalidate) {
        if (FAutoSize || (Transparent() && FBVShape == bsSpacer))
            Invalidate();
        else
            MyInvalidate();
    }
}

bool TCurrent::RepaintsByInvalidate() const
{
    return Transparent() && FBVShape == bsSpacer;
}

QString TCurrent::GetValueLabel(double AValue)
{
    // The shown text is reused, which may be the control's own caption; another value is rendered
    // with the present mode, format and limits.
    if (AValue == OwnValue())
        return FCaption_;
    return render(AValue);
}

void TCurrent::Assign(const TPersistent *Source)
{
    TAllCurrent::Assign(Source);
    if (const auto *src = dynamic_cast<const TCurrent *>(Source)) {
        FShowPPP = src->FShowPPP;
        FMin = src->FMin;
        FMax = src->FMax;
        FLMin = src->FLMin;
        FHMax = src->FHMax;
        FLimitRange = src->FLimitRange;
        FVFormat = src->FVFormat;
        // Comes last, because rendering and alarms need the mode, format and limits copied above.
        SetOwnValue(src->OwnValue());
    }
}

void TCurrent::ReadState(TReader *Reader)
{
    // An element being read starts from 0 instead of the constructor's 1. The fields are written
    // directly, so no layout runs before the properties arrive.
    FOwnValue = 0;
    FCaption_ = render(0);
    TAllCurrent::ReadState(Reader);
}

void TCurrent::Dispatch(TMessage &Message)
{
    TAllCurrent::Dispatch(Message);
    // In text mode the box is filled with the on colour, so it must follow Color. The base runs
    // first to handle the change.
    if (Message.Msg == CM_COLORCHANGED && FShowPPP == acText && FNColor1 == 0)
        FColor_ON = Color();
}

// ---------------------------------------------------------------- TBochkaNew

// The redeclared AutoSize defaults to False: its construction value follows,
// so that a stream omitting it reads back as it was written.
TBochkaNew::TBochkaNew(TComponent *AOwner) : TCurrent(AOwner)
{
    FAutoSize = false;
}

// ---------------------------------------------------------------- registration

void registerCurrent()
{
    registerEnum<TShowVal>("TShowVal", {"acNorm", "acProc", "acNom", "acText", "acBinary", "acHex", "acDT"});
    registerEnum<TBevelShape>("TBevelShape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine",
                                              "bsRightLine", "bsSpacer"});
    registerEnum<TBevelStyle>("TBevelStyle", {"bsLowered", "bsRaised"});
    publishProperties<TAllCurrent>([](TPublisher<TAllCurrent> &p) {
        p.boolean("AutoSize", &TAllCurrent::AutoSize, &TAllCurrent::SetAutoSize).defaultValue(1);
        p.enumeration("BVShape", &TAllCurrent::BVShape, &TAllCurrent::SetBVShape);
        p.enumeration("BVStyle", &TAllCurrent::BVStyle, &TAllCurrent::SetBVStyle);
        // A font taken from the parent box is not written; it is fetched again when the element is
        // placed.
        p.object(
             "FontIn", [](const TAllCurrent *c) { return c->FontIn(); },
             [](TAllCurrent *c, TFont *f) { c->SetFontIn(f); })
            .storedIf<TAllCurrent>([](const TAllCurrent *c) { return !c->ParentFontIn(); });
        p.integer("FrameSize", &TAllCurrent::FrameSize, &TAllCurrent::SetFrameSize).defaultValue(0);
        p.boolean("ParentFontIn", &TAllCurrent::ParentFontIn, &TAllCurrent::SetParentFontIn).defaultValue(1);
        p.enumeration("ShapeAlignment", &TAllCurrent::ShapeAlignment, &TAllCurrent::SetShapeAlignment)
            .defaultValue(taCenter);
        p.enumeration("ShapeAlignPosition", &TAllCurrent::ShapeAlignPosition,
                      &TAllCurrent::SetShapeAlignPosition)
            .defaultValue(apHorizontal);
        p.enumeration("ShapeLayout", &TAllCurrent::ShapeLayout, &TAllCurrent::SetShapeLayout)
            .defaultValue(tlCenter);
        p.boolean("Change_Color", &TAllCurrent::Change_Color, &TAllCurrent::SetChange_Color).defaultValue(0);
    });
    RegisterClass(TAllCurrent::StaticClass());
    publishProperties<TCurrent>([](TPublisher<TCurrent> &p) {
        // These defaults equal the fields' starting values, so a property omitted from the stream
        // reads back unchanged.
        p.redeclare("BVShape").defaultValue(bsSpacer);
        p.redeclare("BVStyle").defaultValue(bsRaised);
        // An empty format differs from the default and has to be written, or it would read back as
        // the default.
        p.string("VFormat", &TCurrent::VFormat, &TCurrent::SetVFormat)
            .storedIf<TCurrent>([](const TCurrent *c) { return c->VFormat() != TCurrent::DefaultFormat(); })
            .writeEmpty();
        p.string("LimitRange", &TCurrent::LimitRange, &TCurrent::SetLimitRange);
        p.enumeration("ShowPPP", &TCurrent::ShowPPP, &TCurrent::SetShowPPP).defaultValue(acNorm);
        p.floating("Min", &TCurrent::Min, &TCurrent::SetMin);
        // A zero float is left out of the stream, and these three start
        // non-zero: a limit set to 0 must be written or it reads back as
        // its starting value. Files that hold the value read as before.
        p.floating("Max", &TCurrent::Max, &TCurrent::SetMax).writeEmpty();
        p.floating("LMin", &TCurrent::LMin, &TCurrent::SetLMin).writeEmpty();
        p.floating("HMax", &TCurrent::HMax, &TCurrent::SetHMax).writeEmpty();
    });
    RegisterClass(TCurrent::StaticClass());
    publishProperties<TBochkaNew>([](TPublisher<TBochkaNew> &p) { p.redeclare("AutoSize").defaultValue(0); });
    RegisterClass(TBochkaNew::StaticClass());
}
