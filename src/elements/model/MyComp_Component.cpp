/*
 * Keeps an element's picture, caption and unique number in step with the outer rectangle of its
 * control. Picture and caption are stored relative to the control's corner: LayoutCaption measures
 * the text, and AdjustBounds then places it beside the picture and sizes the control around both,
 * leaving the picture where it stands on the scheme. During stream loading AdjustBounds does
 * nothing, and Loaded lays the element out once at the end. Zooming starts from values saved at
 * 100 %, so rounding does not build up from step to step. Number changes are reported to the owner
 * by messages, apart from a few deliberate silent ones.
 */
#include "elements/model/MyComp.h"

#include "foundation/vexUtils.h"

#include <algorithm>
#include <cmath>

VCL_IMPLEMENT_CLASS(TMyComponent)

namespace
{

// Measures captions as the screen does, without painting.
TCanvas &measureCanvas()
{
    // One canvas serves every measurement, so a caller has to set its font before measuring, as
    // CalcTextRect does.
    static TCanvas canvas;
    return canvas;
}

bool isSystemColor(TColor c)
{
    // A high byte of FF marks an index into the system palette, not an RGB value, so its channels
    // must not be used for arithmetic.
    return (std::uint32_t(c) & 0xFF000000u) == 0xFF000000u;
}

TRect moved(TRect r, int dx, int dy)
{
    OffsetRect(r, dx, dy);
    return r;
}

} // namespace

TMyComponent::TMyComponent(TComponent *AOwner) : TMyControlComp(AOwner)
{
    FAnchorPointCount = 2;
    FBorder = false;
    FTextMargin = 4;
    // A picture is never smaller than one pixel: a file could not give it back.
    UpdatePictBounds(0, 0, 1, 1);
    SetParentColor(true);
}

TMyComponent::~TMyComponent()
{
    // The pointer goes along only to identify the element giving the number up. An element whose
    // number was moved by TakeURIFrom holds 0 by now and sends nothing.
    if (FURI > 0)
        sendToOwner(WM_URIFREE, FURI, reinterpret_cast<std::intptr_t>(this));
}

void TMyComponent::sendToOwner(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam)
{
    // Freed through its owner, an element has already left the owner's list:
    // its box is then still its parent.
    TControl *owner = dynamic_cast<TControl *>(Owner());
    if (!owner)
        owner = AssignedParent();
    // Perform runs the handler before it returns, so the element still exists while the owner
    // handles the message. An owner that is itself being destroyed is not called.
    if (owner && !owner->IsDestroying())
        owner->Perform(Msg, WParam, LParam);
}

// ---------------------------------------------------------------- properties

void TMyComponent::SetStreamWidth(int Value)
{
    // While loading, the outer width is remembered for Loaded and also taken as the picture width,
    // which serves files that give no PctWidth; a PctWidth read later replaces it. SetPctWidth
    // ignores zero and negative values, but FStreamWidth keeps them.
    if (isStreamLoading()) {
        FStreamWidth = Value;
        SetPctWidth(Value);
    } else
        SetWidth(Value);
}

void TMyComponent::SetStreamHeight(int Value)
{
    if (isStreamLoading()) {
        FStreamHeight = Value;
        SetPctHeight(Value);
    } else
        SetHeight(Value);
}

void TMyComponent::SetBorder(bool Value)
{
    if (Value == FBorder)
        return;
    FBorder = Value;
    Invalidate();
}

void TMyComponent::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    // Alignment moves the caption without changing its size, so placing it again is enough.
    // Setters that change the measured text go through LayoutCaption instead.
    AdjustBounds();
}

void TMyComponent::SetAlignText(TAlignText Value)
{
    if (Value == FAlignText)
        return;
    FAlignText = Value;
    AdjustBounds();
}

void TMyComponent::SetTextMargin(int Value)
{
    if (Value == FTextMargin)
        return;
    FTextMargin = Value;
    AdjustBounds();
}

void TMyComponent::SetAlignPosition(TAlignPosition Value)
{
    if (Value == FAlignPosition)
        return;
    // Stored before the font is turned, because CaptionFontChanged reads this field when the font
    // reports a change.
    FAlignPosition = Value;
    SetFontOrientation(Font(), FAlignPosition);
    LayoutCaption();
}

void TMyComponent::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    // CaptionText returns TextCnt as the line count, so it must match FText before the caption is
    // laid out.
    TextCnt = CountTextLines(FText);
    LayoutCaption();
}

void TMyComponent::SetTxtStringDistance(int Value)
{
    if (Value == FTxtStringDistance)
        return;
    FTxtStringDistance = Value;
    LayoutCaption();
}

void TMyComponent::SetTxtVisible(bool Value)
{
    if (Value == FTxtVisible)
        return;
    FTxtVisible = Value;
    // With neither text nor code left to show there is nothing to measure; GetTextRect is then
    // empty, and AdjustBounds shrinks the control to the picture and its border.
    if (FTxtVisible || FCIM_Visible != cimInvisible)
        LayoutCaption();
    else
        AdjustBounds();
}

void TMyComponent::SetCIM_Visible(TCIM_Visible Value)
{
    if (Value == FCIM_Visible)
        return;
    FCIM_Visible = Value;
    if (FTxtVisible || FCIM_Visible != cimInvisible)
        LayoutCaption();
    else
        AdjustBounds();
}

void TMyComponent::SetPctWidth(int Value)
{
    // Zero and negative sizes are ignored, which keeps the picture at least one pixel wide.
    if (Value <= 0 || Value == FPctWidth)
        return;
    FPctWidth = Value;
    AdjustBounds();
    saveInitIfPlaced();
}

void TMyComponent::SetPctHeight(int Value)
{
    if (Value <= 0 || Value == FPctHeight)
        return;
    FPctHeight = Value;
    AdjustBounds();
    saveInitIfPlaced();
}

void TMyComponent::SetShowAnchorPoints(bool Value)
{
    if (Value == FShowAnchorPoints)
        return;
    FShowAnchorPoints = Value;
    Invalidate();
}

int TMyComponent::CIMPart(int Index) const
{
    // Parts are numbered from 1, the array from 0; an index outside 1 to 6 reads as 0.
    return Index >= 1 && Index <= 6 ? FCIM[Index - 1] : 0;
}

void TMyComponent::SetCIMPart(int Index, int Value)
{
    if (Index < 1 || Index > 6 || FCIM[Index - 1] == Value)
        return;
    FCIM[Index - 1] = Value;
    // Choosing a base voltage also fills in the element's voltage, but only outside loading, for
    // kinds that are not ground, and while the voltage is still 0, so one entered earlier is not
    // overwritten.
    if (Index == 1 && !isStreamLoading() && FVoltage == 0 && !FMyKindFlags.contains(mkfGround) &&
        CIMServices().GetCIMBaseVoltage)
        FVoltage = CIMServices().GetCIMBaseVoltage(Value);
    // The code may be part of the caption, so any changed part can change the caption's size.
    LayoutCaption();
}

QString TMyComponent::CIM_Code() const
{
    const auto &f = CIMServices().ComposeCIMCode;
    // The station is stored as the last part but passed first.
    return f ? f(FCIM[5], FCIM[0], FCIM[1], FCIM[2], FCIM[3], FCIM[4]) : QString();
}

QString TMyComponent::CIM_ShortCode() const
{
    const auto &f = CIMServices().ComposeCIMCode;
    // The short code is the same composition with 0 passed for the station.
    return f ? f(0, FCIM[0], FCIM[1], FCIM[2], FCIM[3], FCIM[4]) : QString();
}

QString TMyComponent::CP_Name() const
{
    const auto &f = CIMServices().StationName;
    return f ? f(FCIM[5]) : QString();
}

void TMyComponent::SetLegsSize(int Value)
{
    Value = std::max(0, Value);
    if (Value == FLegsSize)
        return;
    // A stream or a copied element brings the picture size separately, so here the legs must not
    // widen the picture as well.
    if (isStreamLoading() || FAssign) {
        FLegsSize = Value;
        Invalidate();
    } else {
        // Longer legs widen the picture on both sides and leave its middle in place: going from 5
        // to 8 on a 40 pixel picture gives a width of 46, and the control moves 3 to the left.
        const int delta = Value - FLegsSize;
        FLegsSize = Value;
        if (TypeHV() == hvHorizontal) {
            SetPctWidth(FPctWidth + 2 * delta);
            SetLeft(Left() - delta);
        } else {
            SetPctHeight(FPctHeight + 2 * delta);
            SetTop(Top() - delta);
        }
    }
    saveInitIfPlaced();
}

// ---------------------------------------------------------------- geometry

TRect TMyComponent::GetPictRect() const
{
    return TRect(FPctLeft, FPctTop, FPctLeft + FPctWidth, FPctTop + FPctHeight);
}

TRect TMyComponent::GetPictRectBord()
{
    TRect r = GetPictRect();
    // With a border width of 4, a picture spanning 0 to 40 gives -4 to 44, still relative to the
    // control's corner.
    InflateRect(r, ElementBorderWidth, ElementBorderWidth);
    return r;
}

TRect TMyComponent::GetPictBoundsRect() const
{
    return moved(GetPictRect(), Left(), Top());
}

TRect TMyComponent::GetPictBounds()
{
    // Unlike GetPictBoundsRect, this returns width and height in the Right and Bottom fields; only
    // the position is a point on the parent.
    return TRect(Left() + FPctLeft, Top() + FPctTop, FPctWidth, FPctHeight);
}

void TMyComponent::UpdatePictBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Only stores the fields, with sizes raised to at least 1. The outer rectangle is left alone,
    // so callers have to bring it in line, as SetPictBounds does through AdjustBounds.
    FPctLeft = ALeft;
    FPctTop = ATop;
    FPctWidth = std::max(1, AWidth);
    FPctHeight = std::max(1, AHeight);
}

void TMyComponent::SetPictBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    UpdatePictBounds(ALeft, ATop, AWidth, AHeight);
    AdjustBounds();
    geometryChanged();
}

void TMyComponent::SetCreationPicture(int AWidth, int AHeight)
{
    UpdatePictBounds(0, 0, AWidth, AHeight);
    // Uses the stored sizes, not the arguments, so a size of 0 still gives a control of one pixel.
    UpdateBoundsRaw(Left(), Top(), FPctWidth, FPctHeight);
}

TRect TMyComponent::GetTextRect() const
{
    // A hidden caption counts as empty even though the FTxt fields may still hold its last size.
    if (FTxtVisible || FCIM_Visible != cimInvisible)
        return TRect(FTxtLeft, FTxtTop, FTxtLeft + FTxtWidth, FTxtTop + FTxtHeight);
    return TRect();
}

QString TMyComponent::CaptionText(int &Lines) const
{
    QString S;
    Lines = 0;
    if (FTxtVisible && !FText.isEmpty()) {
        S = FText;
        Lines = TextCnt;
    }
    // The code always forms the last line and adds one to the count: two lines of text with a
    // visible code give 3. An empty code adds neither text nor a line.
    if (FCIM_Visible != cimInvisible) {
        const QString C = FCIM_Visible == cimFullCode ? CIM_Code() : CIM_ShortCode();
        if (!C.isEmpty()) {
            S = S.isEmpty() ? C : S + QStringLiteral("\r\n") + C;
            ++Lines;
        }
    }
    return S;
}

void TMyComponent::CalcTextRect(const TTxtParam &Param, TRect &R)
{
    R = TRect(0, 0, Width(), Height());
    QString text = Param.Text;
    // "|" is the line break inside stored text; the measuring canvas needs real ones.
    text.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
    if (text.isEmpty())
        text = QStringLiteral("_");
    TCanvas &c = measureCanvas();
    c.Font()->Assign(*Param.Font);
    // Text is measured unrotated whatever its position; for vertical captions width and height are
    // swapped at the end.
    c.Font()->SetOrientation(0);
    c.DrawText(text, R, DT_CALCRECT | DT_NOPREFIX);
    // Extra distance lies only between lines: 3 lines at a distance of 2 add 4 pixels. Underlining
    // adds 2 per line less 1, so 5 for the same caption.
    if (Param.StringDistance != 0 && Param.TxtCnt > 1)
        R.Bottom += (Param.TxtCnt - 1) * Param.StringDistance;
    if (Param.Font->Style().contains(fsUnderline))
        R.Bottom += 2 * Param.TxtCnt - 1;
    if (Param.AlPos == apVertical)
        std::swap(R.Right, R.Bottom);
}

void TMyComponent::LayoutCaption()
{
    int n = 0;
    QString S = CaptionText(n);
    TRect R;
    // Without lines, or with a font of size 2 or less, the rectangle stays empty and the caption
    // takes no room. PaintCaption skips painting under the same conditions, so the two must be
    // changed together.
    if (n > 0 && Font()->Size() > 2) {
        // The characters "#" and "~" are not shown. PaintCaption removes them too; otherwise the
        // measured and painted widths would differ.
        S.remove(QLatin1Char('#'));
        S.remove(QLatin1Char('~'));
        TTxtParam p;
        p.Text = S;
        p.Font = Font();
        p.AlPos = FAlignPosition;
        p.przTextCaption = tcText;
        p.TxtCnt = n;
        p.StringDistance = FTxtStringDistance;
        CalcTextRect(p, R);
    }
    FTxtWidth = R.Right;
    FTxtHeight = R.Bottom;
    // AdjustBounds returns true when the outer rectangle changed, and it then repaints the old and
    // new areas through the parent. A new text of unchanged size needs the repaint from here.
    if (!AdjustBounds())
        Invalidate();
}

void TMyComponent::PlaceTextRect(TRect &Tr, const TRect &P) const
{
    // Tr arrives with the caption's size and its corner on the picture's corner. The switch moves
    // it to the chosen side, then the part below aligns it along that side. The differences a and
    // b are negative when the caption is larger than the picture.
    const int m = FTextMargin;
    const int a = P.Height() - Tr.Height();
    const int b = P.Width() - Tr.Width();
    switch (FAlignText) {
    case atTop:
        // A caption 12 high with a margin of 4 moves up by 16, which leaves its lower edge 4 above
        // the picture.
        OffsetRect(Tr, 0, -(Tr.Height() + m));
        break;
    case atBottom:
        OffsetRect(Tr, 0, P.Height() + m);
        break;
    case atLeft:
        OffsetRect(Tr, -(Tr.Width() + m), 0);
        break;
    case atRight:
        OffsetRect(Tr, P.Width() + m, 0);
        break;
    case atInside:
        // Inside the picture the caption is centred across its reading direction here; the place
        // along it follows from the alignment below.
        if (FAlignPosition == apVertical)
            OffsetRect(Tr, b / 2, 0);
        else
            OffsetRect(Tr, 0, a / 2);
        break;
    }
    const bool topBottom = FAlignText == atTop || FAlignText == atBottom;
    const bool leftRight = FAlignText == atLeft || FAlignText == atRight;
    if (FAlignPosition == apHorizontal) {
        // Left alignment needs no step, as Tr already starts at the picture's left edge. For a
        // picture 40 wide and a caption 25 wide, right alignment shifts by 15 and centring by 7.
        if (topBottom) {
            if (FAlignment == taRightJustify)
                OffsetRect(Tr, P.Right - Tr.Right, 0);
            else if (FAlignment == taCenter)
                OffsetRect(Tr, (P.Right - Tr.Right) / 2, 0);
        } else if (leftRight) {
            // Beside the picture a horizontal caption is centred in height, whatever the
            // alignment.
            OffsetRect(Tr, 0, RoundHalfAway(a / 2.0));
        } else {
            if (FAlignment == taLeftJustify)
                OffsetRect(Tr, P.Left + m - Tr.Left, 0);
            else if (FAlignment == taRightJustify)
                OffsetRect(Tr, P.Right - m - Tr.Right, 0);
            else
                OffsetRect(Tr, (P.Right - Tr.Right) / 2, 0);
        }
    } else {
        if (topBottom) {
            OffsetRect(Tr, RoundHalfAway(b / 2.0), 0);
        } else if (leftRight) {
            // Vertical text reads from bottom to top, so its "left" is the lower edge of the
            // picture.
            if (FAlignment == taLeftJustify)
                OffsetRect(Tr, 0, P.Bottom - Tr.Bottom);
            else if (FAlignment == taCenter)
                OffsetRect(Tr, 0, (P.Bottom - Tr.Bottom) / 2);
        } else {
            if (FAlignment == taLeftJustify)
                OffsetRect(Tr, 0, P.Bottom - m - Tr.Bottom);
            else if (FAlignment == taRightJustify)
                OffsetRect(Tr, 0, P.Top + m - Tr.Top);
            else
                OffsetRect(Tr, 0, (P.Bottom - Tr.Bottom) / 2);
        }
    }
}

bool TMyComponent::AdjustBounds()
{
    // The properties arrive one by one in a stream, so a layout now would work on half-read
    // geometry. False tells LayoutCaption that nothing was repainted.
    if (isStreamLoading())
        return false;
    const TRect Old = BoundsRect();
    const TRect P = moved(GetPictRect(), Left(), Top());
    const TRect PB = moved(GetPictRectBord(), Left(), Top());
    TRect Tr = GetTextRect();
    TRect New;
    const bool noText = IsRectEmpty(Tr);
    if (noText) {
        New = PB;
    } else {
        // Only the size of the old caption rectangle is used; its position is worked out afresh
        // from the picture.
        Tr = TRect(P.Left, P.Top, P.Left + Tr.Width(), P.Top + Tr.Height());
        PlaceTextRect(Tr, P);
        UnionRect(New, PB, Tr);
    }
    UpdateBoundsRaw(New.Left, New.Top, New.Width(), New.Height());
    // The picture offset makes up for a moved corner. Take Left 100, Top 50, offset (4, 4), a 40
    // by 30 picture and border 4, with a 60 by 12 caption on top at margin 4: the outer rectangle
    // becomes 100 to 164 by 38 to 88 and the offset (4, 16), so the picture still starts at (104,
    // 54).
    FPctLeft = PB.Left + ElementBorderWidth - New.Left;
    FPctTop = PB.Top + ElementBorderWidth - New.Top;
    FTxtLeft = noText ? 0 : Tr.Left - New.Left;
    FTxtTop = noText ? 0 : Tr.Top - New.Top;
    // The old area is included because the control may have shrunk or moved away from it, which
    // would leave stale pixels on the parent.
    if (New != Old && Parent()) {
        TRect both;
        UnionRect(both, Old, New);
        Parent()->InvalidateRect(both, true);
    }
    return New != Old;
}

// ---------------------------------------------------------------- zoom

void TMyComponent::SaveInitValues(TPoint Offs)
{
    TMyControlComp::SaveInitValues(Offs);
    // In these two rectangles, as in the saved ones, Right and Bottom hold width and height.
    TRect pict(FPctLeft, FPctTop, FPctWidth, FPctHeight);
    TRect txt(FTxtLeft, FTxtTop, FTxtWidth, FTxtHeight);
    int ls = FLegsSize;
    const int Z = SchemeBox() ? SchemeBox()->Scale() : 100;
    // What is saved must be the 100 % geometry: a picture 80 wide on a scheme shown at 200 % is
    // saved as 40. Without a scheme box the current values count as 100 %.
    if (Z != 100 && Z > 0) {
        for (TRect *r : {&pict, &txt})
            *r = TRect(MulDiv(r->Left, 100, Z), MulDiv(r->Top, 100, Z), MulDiv(r->Right, 100, Z),
                       MulDiv(r->Bottom, 100, Z));
        ls = MulDiv(ls, 100, Z);
    }
    FInitPctBounds = pict;
    FInitTxtBounds = txt;
    FInitTxtFont.Take(*Font(), Z);
    FInitLegsSize = ls;
}

void TMyComponent::RestoreInitValues(TPoint Offs)
{
    // The font first: its change lays the caption out again, and the stored
    // geometry below must be what stays, so that a zoom round trip is exact.
    if (!ParentFont())
        FInitTxtFont.RestoreTo(*Font());
    const TRect &b = FInitPctBounds;
    UpdatePictBounds(b.Left, b.Top, b.Right, b.Bottom);
    FTxtLeft = FInitTxtBounds.Left;
    FTxtTop = FInitTxtBounds.Top;
    FTxtWidth = FInitTxtBounds.Right;
    FTxtHeight = FInitTxtBounds.Bottom;
    FLegsSize = FInitLegsSize;
    // The outer rectangle comes after the font for the same reason, since laying out the caption
    // may have resized the control.
    TMyControlComp::RestoreInitValues(Offs);
}

void TMyComponent::ChangeScale(int M, int D)
{
    // Read before the base call, so nothing the base does to the flags can matter here. Outside
    // loading all four dimensions are scaled.
    const TScalingFlags F =
        isStreamLoading() ? ScalingFlags() : TScalingFlags{sfLeft, sfTop, sfWidth, sfHeight};
    TMyControlComp::ChangeScale(M, D);
    if (M == 100)
        return;
    const TPoint sp = ParentScrollPos();
    // The picture's edge is scaled as a position on the parent, and the new Left is then
    // subtracted, so it is rounded once. With x0 3 and offset 3 at 150 % the edge lands on 9; if
    // Left has become 5 the offset is 4, where scaling the offset alone would give 5 and put the
    // edge on 10.
    const int x0 = FInitRect.Left - sp.X, y0 = FInitRect.Top - sp.Y;
    const TRect &b = FInitPctBounds;
    const int pl = F.contains(sfLeft) ? MulDiv(x0 + b.Left, M, 100) - Left() : FPctLeft;
    const int pt = F.contains(sfTop) ? MulDiv(y0 + b.Top, M, 100) - Top() : FPctTop;
    const int pw =
        F.contains(sfWidth) && !ControlStyle().contains(csFixedWidth) ? MulDiv(b.Right, M, 100) : FPctWidth;
    const int ph = F.contains(sfHeight) && !ControlStyle().contains(csFixedHeight) ? MulDiv(b.Bottom, M, 100)
                                                                                   : FPctHeight;
    UpdatePictBounds(pl, pt, pw, ph);
    FLegsSize = MulDiv(FInitLegsSize, M, 100);
    // Comes after the picture fields because a font change lays the caption out around them. An
    // element that uses its parent's font is left alone.
    if (!ParentFont() && FInitTxtFont.Taken)
        Font()->SetSize(MulDiv(FInitTxtFont.Size, M, 100));
}

// ---------------------------------------------------------------- life cycle

void TMyComponent::Loaded()
{
    // The stored geometry is authoritative: the caption is placed beside the
    // picture with this system's measures, but nothing moves or grows on open.
    const int L = Left(), T = Top(), W = FStreamWidth, H = FStreamHeight;
    const int PL = FPctLeft, PT = FPctTop;
    // The stream's size is used once; cleared here, it cannot affect a later load.
    FStreamWidth = FStreamHeight = NoStreamSize;
    TMyControlComp::Loaded();
    if (LaysOutItself())
        return;
    AdjustBounds();
    // Puts the stored geometry back only if the stream gave both width and height and the layout
    // changed something. Otherwise the result of AdjustBounds stands.
    if (W != NoStreamSize && H != NoStreamSize &&
        (Left() != L || Top() != T || Width() != W || Height() != H || FPctLeft != PL || FPctTop != PT)) {
        // The caption's place is taken on the parent first, as its offsets refer to the corner
        // about to change. With a computed Left of 98, an offset of 5 and a stored Left of 100,
        // the new offset is 3.
        const int textAbsLeft = Left() + FTxtLeft, textAbsTop = Top() + FTxtTop;
        UpdateBoundsRaw(L, T, W, H);
        FPctLeft = PL;
        FPctTop = PT;
        // The caption keeps its place relative to the picture.
        if (!IsRectEmpty(GetTextRect())) {
            FTxtLeft = textAbsLeft - L;
            FTxtTop = textAbsTop - T;
        }
    }
}

void TMyComponent::Invalidate()
{
    if (FDelayInvalidate)
        return;
    TMyControlComp::Invalidate();
}

void TMyComponent::SetDirection(TDirection Value)
{
    if (Value == FDirection)
        return;
    SetDirectionKoeff(Value);
    Invalidate();
}

void TMyComponent::Assign(const TPersistent *Source)
{
    TMyControlComp::Assign(Source);
    const auto *src = dynamic_cast<const TMyComponent *>(Source);
    if (!src)
        return;
    // With mcsAssignDef the copy gets the look but not the caption: text and line count are
    // emptied, and the bounds are then fitted to the picture.
    const bool def = FMyControlStyle.contains(mcsAssignDef);
    FAssign = true;
    FAlignment = src->FAlignment;
    FAlignPosition = src->FAlignPosition;
    FAlignText = src->FAlignText;
    FTextMargin = src->FTextMargin;
    FPctLeft = src->FPctLeft;
    FPctTop = src->FPctTop;
    FPctWidth = src->FPctWidth;
    FPctHeight = src->FPctHeight;
    FText = def ? QString() : src->FText;
    FTxtVisible = src->FTxtVisible;
    FCIM_Visible = src->FCIM_Visible;
    TextCnt = def ? 0 : src->TextCnt;
    {
        // The handler is detached so that the copied font does not trigger a layout while the
        // caption fields are only partly copied.
        auto keep = Font()->OnChange;
        Font()->OnChange = nullptr;
        Font()->Assign(*src->Font());
        Font()->OnChange = keep;
    }
    SetParentFont(src->ParentFont());
    FAssign = false;
    if (def) {
        FTxtLeft = FTxtTop = FTxtWidth = FTxtHeight = 0;
        AdjustBounds();
    } else {
        if (!FMyControlStyle.contains(mcsNoAssignTMA))
            std::copy(std::begin(src->FCIM), std::end(src->FCIM), std::begin(FCIM));
        // A visible code has to be measured here, after the parts are settled, because this
        // element may keep its own parts and so show another code than the source. Otherwise the
        // source's caption geometry fits as it is.
        if (FCIM_Visible != cimInvisible) {
            LayoutCaption();
        } else {
            FTxtLeft = src->FTxtLeft;
            FTxtTop = src->FTxtTop;
            FTxtWidth = src->FTxtWidth;
            FTxtHeight = src->FTxtHeight;
        }
    }
    // Written directly, because SetLegsSize would widen the picture, whose copied size already
    // includes the legs.
    FLegsSize = src->FLegsSize;
    // The lock is copied but the number is not, since it belongs to one element. CopyURIOf and
    // TakeURIFrom are the ways to pass a number on.
    FLockURI = src->FLockURI;
}

// ---------------------------------------------------------------- numbers

void TMyComponent::SetURI(int Value)
{
    if (Value < 0 || Value == FURI)
        return;
    // Outside loading, a new number is taken only by an unlocked element of an electric or hydro
    // chain. Setting 0 is allowed even when locked, so a number can be given up.
    if (!isStreamLoading() && Value != 0 &&
        (FLockURI || !(FMyKindFlags.contains(mkfElectricChain) || FMyKindFlags.contains(mkfHydroChain))))
        return;
    const int old = FURI;
    // The mkfResource flag must be set exactly when the number is above 0; each method that
    // changes FURI keeps the two together.
    FURI = Value;
    if (Value > 0)
        FMyKindFlags.include(mkfResource);
    else
        FMyKindFlags.exclude(mkfResource);
    // The new number is already in place when the owner handles this, so the previous one travels
    // in the message.
    sendToOwner(WM_URICHANGE, reinterpret_cast<std::intptr_t>(this), old);
}

void TMyComponent::FlushURI()
{
    // Drops the number without telling the owner, so the caller has to deal with the owner's
    // records itself.
    FURI = 0;
    FMyKindFlags.exclude(mkfResource);
}

void TMyComponent::CopyURIOf(const TMyComponent *Source)
{
    const int old = FURI;
    FURI = Source->FURI;
    FLockURI = Source->FLockURI;
    if (FURI > 0)
        FMyKindFlags.include(mkfResource);
    else
        FMyKindFlags.exclude(mkfResource);
    // Unlike TakeURI, this stays silent when the number did not change.
    if (FURI != old)
        sendToOwner(WM_URICHANGE, reinterpret_cast<std::intptr_t>(this), old);
}

void TMyComponent::TakeURIFrom(TMyComponent *Source)
{
    int n = 0;
    if (Source) {
        n = Source->FURI;
        // The source gives the number up without a message, before this element takes it, so the
        // two never hold it at once and the source's destructor will not free it. With no source,
        // this element ends up with 0.
        Source->FURI = 0;
        Source->FMyKindFlags.exclude(mkfResource);
    }
    TakeURI(n);
}

void TMyComponent::TakeURI(int Value)
{
    const int old = FURI;
    // Neither the lock nor the kind is checked here, and a negative value becomes 0. The message
    // goes out even for an unchanged number.
    FURI = std::max(Value, 0);
    if (FURI > 0)
        FMyKindFlags.include(mkfResource);
    else
        FMyKindFlags.exclude(mkfResource);
    sendToOwner(WM_URITAKE, reinterpret_cast<std::intptr_t>(this), old);
}

// ---------------------------------------------------------------- painting

void TMyComponent::Paint()
{
    Paint3D(DrawCanvas());
}

void TMyComponent::Paint3D(TCanvas *C)
{
    if (!FBorder || !C)
        return;
    auto *vc = dynamic_cast<TVexCanvas *>(C);
    // On the element's own canvas coordinates start at its corner; on another TVexCanvas the
    // drawing offset has to be added.
    const TPoint o = vc && vc != OwnCanvas() ? TPoint(GetDrawLeft(), GetDrawTop()) : TPoint(0, 0);
    TRect R = GetPictRectBord();
    // The raised panel covers only the body, so the legs are cut off at both ends along the
    // element's axis.
    if (FLegsSize > 0) {
        if (TypeHV() == hvHorizontal)
            InflateRect(R, -FLegsSize, 0);
        else
            InflateRect(R, 0, -FLegsSize);
    }
    InflateRect(R, -(ElementBorderWidth / 2), -(ElementBorderWidth / 2));
    OffsetRect(R, o.X, o.Y);
    const TColor col = Color();
    SetBrushColor(C, col);
    TColor light, dark;
    // System colours have no usable channels, so fixed edge colours serve instead. Otherwise light
    // is halfway to white and dark is two thirds: a channel of 120 gives 187 and 80.
    if (isSystemColor(col)) {
        light = clWhite;
        dark = 0x808080;
    } else {
        int ch[3] = {GetRValue(col), GetGValue(col), GetBValue(col)};
        int lc[3], dc[3];
        for (int i = 0; i < 3; ++i) {
            lc[i] = ch[i] + (255 - ch[i]) / 2;
            dc[i] = RoundHalfEven(ch[i] * 2 / 3.0);
        }
        light = RGBColor(lc[0], lc[1], lc[2]);
        dark = RGBColor(dc[0], dc[1], dc[2]);
    }
    TPen *pen = C->Pen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    pen->SetColor(0x000040);
    // The shading comes from overdrawing. The light frame, one pixel shorter, leaves the first one
    // visible at the right and bottom; the dark frame, moved in at the left and top, covers the
    // light right and bottom sides; the last fill then hides the dark frame's left and top. Light
    // stays at the left and top, dark at the right and bottom, so the order must be kept.
    C->Rectangle(R);
    --R.Right;
    --R.Bottom;
    pen->SetColor(light);
    C->Rectangle(R);
    ++R.Left;
    ++R.Top;
    pen->SetColor(dark);
    C->Rectangle(R);
    --R.Right;
    --R.Bottom;
    C->FillRect(R);
}

void TMyComponent::PaintCaption()
{
    int n = 0;
    QString S = CaptionText(n);
    if (n == 0 || Font()->Size() <= 2)
        return;
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const TRect R = GetTextRect();
    // Lets the picture or scheme behind the caption show between the letters.
    c->Brush()->SetStyle(bsClear);
    c->SetFont(*Font());
    S.remove(QLatin1Char('#'));
    S.remove(QLatin1Char('~'));
    // Typed breaks and the one CaptionText puts before the code are brought to a single separator,
    // so one split finds all lines.
    S.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    const QStringList lines = S.split(QLatin1Char('|'));
    const int dl = GetDrawLeft(), dt = GetDrawTop();
    auto offsetAlong = [&](int extent, int lineWidth) {
        switch (FAlignment) {
        case taRightJustify:
            return extent - lineWidth;
        case taCenter:
            return RoundHalfAway((extent - lineWidth) / 2.0);
        default:
            return 0;
        }
    };
    if (FAlignPosition == apHorizontal) {
        // The line step comes from the measured rectangle, so extra line distance and underlining
        // are spread over the lines: a height of 37 with 3 lines gives steps of 12.
        const int h = RoundHalfAway(R.Height() / double(n));
        const int d = FAlignText == atBottom ? -1 : 0;
        for (int i = 0; i < lines.size(); ++i) {
            const int lw = c->TextWidth(lines[i]);
            c->TextOut(dl + R.Left + offsetAlong(R.Width(), lw), dt + R.Top + i * h + d, lines[i]);
        }
    } else {
        const int w = RoundHalfAway(R.Width() / double(n));
        const int d = FAlignText == atRight ? -1 : 0;
        for (int i = 0; i < lines.size(); ++i) {
            const int lw = c->TextWidth(lines[i]);
            c->TextOut(dl + R.Left + i * w + d, dt + R.Bottom - offsetAlong(R.Height(), lw), lines[i]);
        }
    }
    c->Brush()->SetStyle(bsSolid);
}

void TMyComponent::PaintLegs()
{
    if (FLegsSize <= 0)
        return;
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    // Legs are 2 pixels thick at 100 % and follow the zoom. At 100 % half is 1, so a horizontal
    // leg covers the row of the anchor point and the row above it.
    int t = 2;
    if (IMyScrollBox *box = SchemeBox())
        t = MulDiv(t, box->Scale(), 100);
    const int half = (t + 1) / 2;
    // The first anchor point gives the axis of both legs; the picture's edges give their ends.
    const TPoint A = GetAnchorPoint(0);
    TRect r1, r2;
    if (TypeHV() == hvHorizontal) {
        r1 = TRect(FPctLeft, A.Y - half, FPctLeft + FLegsSize, A.Y - half + t);
        r2 = TRect(FPctLeft + FPctWidth - FLegsSize, A.Y - half, FPctLeft + FPctWidth, A.Y - half + t);
    } else {
        r1 = TRect(A.X - half, FPctTop, A.X - half + t, FPctTop + FLegsSize);
        r2 = TRect(A.X - half, FPctTop + FPctHeight - FLegsSize, A.X - half + t, FPctTop + FPctHeight);
    }
    // Pen width and brush are saved and put back, so the caller's drawing settings survive.
    const int pw = c->Pen()->Width();
    const TColor bc = c->Brush()->Color();
    const TBrushStyle bs = c->Brush()->Style();
    c->Pen()->SetWidth(1);
    // The legs are filled with the current pen colour, so the caller must have set the pen to the
    // state colour beforehand.
    SetBrushColor(c, c->Pen()->Color());
    const int dl = GetDrawLeft(), dt = GetDrawTop();
    c->FillRect(moved(r1, dl, dt));
    c->FillRect(moved(r2, dl, dt));
    c->Pen()->SetWidth(pw);
    c->Brush()->SetColor(bc);
    c->Brush()->SetStyle(bs);
}

TPoint TMyComponent::GetAnchorPoint(int Index)
{
    // Callers walk the points and skip the no-point value.
    if (Index < 0 || Index >= FAnchorPointCount)
        return NullPoint;
    // Right and bottom are the last pixels inside the picture: with offset 4 and width 40 the ends
    // are 4 and 43, and the centre is 24.
    const int l = FPctLeft, t = FPctTop, r = l + FPctWidth - 1, b = t + FPctHeight - 1;
    const int cx = l + FPctWidth / 2, cy = t + FPctHeight / 2;
    TDirection D = FDirection;
    // Vertical kinds are treated as turned by one quarter: adding 1 goes a step forward, adding 3
    // a step back, and the remainder wraps both round.
    if (FMyKindFlags.contains(mkfVerticalDown))
        D = TDirection((int(D) + 1) % 4);
    else if (FMyKindFlags.contains(mkfVerticalUp))
        D = TDirection((int(D) + 3) % 4);
    const TMyKindFlags f = FMyKindFlags;
    // Tested before the side-line flags, so an element carrying both kinds is handled as a
    // straight line, whose points follow TypeHV and not the direction.
    if (f.contains(mkfLine) || f.contains(mkfBus) || f.contains(mkfCenterLine)) {
        if (FAnchorPointCount == 1)
            return {cx, cy};
        switch (TypeHV()) {
        case hvHorizontal:
            return Index == 0 ? TPoint(l, cy) : TPoint(r, cy);
        case hvVertical:
            return Index == 0 ? TPoint(cx, t) : TPoint(cx, b);
        default:
            return NullPoint;
        }
    }
    // Must precede the plain side-line case, which would also match. Here the point depends on the
    // direction alone and is the same for each index.
    if (f.contains(mkfSideLine) && f.contains(mkfLine90)) {
        switch (D) {
        case pp0:
            return {l, cy};
        case pp90:
            return {cx, t};
        case pp180:
            return {r, cy};
        case pp270:
            return {cx, b};
        }
    }
    if (f.contains(mkfSideLine)) {
        // The two points are the ends of one edge, which turns with the direction: bottom, left,
        // top, right. The first point turns with it, from the left end of the bottom edge to the
        // top of the left edge, and so on.
        const bool first = Index == 0;
        switch (D) {
        case pp0:
            return first ? TPoint(l, b) : TPoint(r, b);
        case pp90:
            return first ? TPoint(l, t) : TPoint(l, b);
        case pp180:
            return first ? TPoint(r, t) : TPoint(l, t);
        case pp270:
            return first ? TPoint(r, b) : TPoint(r, t);
        }
    }
    if (f.contains(mkfEndLine) && FAnchorPointCount == 1)
        return (D == pp0 || D == pp180) ? TPoint(l, cy) : TPoint(cx, t);
    return NullPoint;
}

void TMyComponent::PaintAnchorPoints()
{
    if (!FShowAnchorPoints || FAnchorPointCount <= 0 || WebPainting())
        return;
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clBlack);
    SetBrushColor(c, clYellow);
    c->Brush()->SetStyle(bsSolid);
    for (int i = 0; i < FAnchorPointCount; ++i) {
        const TPoint p = GetAnchorPoint(i);
        if (p == NullPoint)
            continue;
        c->DrawEllipse(this, p.X - 3, p.Y - 3, p.X + 3, p.Y + 3);
    }
}

void TMyComponent::CMHitTest(TMessage &Message)
{
    QString status;
    GetStatusHint(status);
    // Only the part before the first "|" is kept as the hint proper; the status, number and flags
    // are added afresh at each hit test.
    const QString shortHint = Hint().section(QLatin1Char('|'), 0, 0);
    SetHint(shortHint + status + QStringLiteral(",URI:") + QString::number(FURI) +
            QStringLiteral(", Флаги: [") + KindFlagsStr() + QStringLiteral("]"));
    const TPoint p(mouseX(Message.LParam), mouseY(Message.LParam));
    // Only the picture with its border reacts to the mouse; a click on the caption goes to
    // whatever lies beneath.
    Message.Result = PtInRect(GetPictRectBord(), p) ? HTCLIENT : HTNOWHERE;
}

int TMyComponent::selectTMAFrameWidth() const
{
    return (FMyTag == 15 || FMyTag == 20) ? 0 : ElementBorderWidth;
}

void TMyComponent::FontChanged()
{
    CaptionFontChanged();
}

void TMyComponent::CaptionFontChanged()
{
    TMyControlComp::FontChanged();
    // A newly assigned font brings its own orientation, so it is turned to match FAlignPosition
    // before the caption is measured.
    SetFontOrientation(Font(), FAlignPosition);
    LayoutCaption();
}

// ---------------------------------------------------------------- registration

void registerMyCompLive();

void registerMyCompComponent()
{
    registerEnum<TAlignText>("TAlignText", {"atTop", "atBottom", "atLeft", "atRight", "atInside"});
    registerEnum<TCIM_Visible>("TCIM_Visible", {"cimInvisible", "cimFullCode", "cimShortCode"});
    publishProperties<TMyComponent>([](TPublisher<TMyComponent> &p) {
        // The inherited Width and Height are published again so that reading them goes through the
        // stream setters, which tell loading from an ordinary resize.
        p.redeclareInteger(
             "Width", [](const TMyComponent *c) { return c->Width(); }, &TMyComponent::SetStreamWidth)
            .noDefault()
            .storedAlways();
        p.redeclareInteger(
             "Height", [](const TMyComponent *c) { return c->Height(); }, &TMyComponent::SetStreamHeight)
            .noDefault()
            .storedAlways();
        p.color(
             "Color", [](const TMyComponent *c) { return c->Color(); },
             [](TMyComponent *c, TColor v) { c->SetColor(v); })
            .defaultValue(clWindow)
            .storedIf<TMyComponent>([](const TMyComponent *c) { return !c->ParentColor(); });
        p.boolean(
             "ParentColor", [](const TMyComponent *c) { return c->ParentColor(); },
             [](TMyComponent *c, bool v) { c->SetParentColor(v); })
            .defaultValue(1);
        p.boolean("Border", &TMyComponent::Border, &TMyComponent::SetBorder);
        p.enumeration("Alignment", &TMyComponent::Alignment, &TMyComponent::SetAlignment)
            .defaultValue(taLeftJustify);
        p.enumeration("AlignPosition", &TMyComponent::AlignPosition, &TMyComponent::SetAlignPosition)
            .defaultValue(apHorizontal);
        p.enumeration("AlignText", &TMyComponent::AlignText, &TMyComponent::SetAlignText).defaultValue(atTop);
        static const char *const cimNames[] = {"CIM_BaseVoltage", "CIM_FGroupType", "CIM_FGroupNum",
                                               "CIM_EquipKind", "CIM_EquipNum"};
        for (int i = 0; i < 5; ++i) {
            // A constant made anew in each pass, so each pair of accessors captures its own part
            // number. Part 6, the station, is published separately as CP_.
            const int part = i + 1;
            p.integer(
                 cimNames[i], [part](const TMyComponent *c) { return c->CIMPart(part); },
                 [part](TMyComponent *c, int v) { c->SetCIMPart(part, v); })
                .defaultValue(0);
        }
        static const struct {
            const char *name;
            int part;
        } extra[] = {{"E_CIM_BaseVoltage", 1}, {"E_CIM_FGroupType", 2}, {"E_CIM_EquipKind", 4}};
        // Second names for parts 1, 2 and 4: they can be read and set, but saving writes only the
        // CIM_ names.
        for (const auto &e : extra) {
            const int part = e.part;
            p.integer(
                 e.name, [part](const TMyComponent *c) { return c->CIMPart(part); },
                 [part](TMyComponent *c, int v) { c->SetCIMPart(part, v); })
                .notStored();
        }
        // The code is composed from its parts, so a value read from a file is accepted and
        // dropped.
        p.string("CIM_Code", &TMyComponent::CIM_Code, [](TMyComponent *, const QString &) {});
        p.enumeration("CIM_Visible", &TMyComponent::CIM_Visible, &TMyComponent::SetCIM_Visible)
            .defaultValue(cimInvisible);
        p.integer(
             "CP_", [](const TMyComponent *c) { return c->CIMPart(6); },
             [](TMyComponent *c, int v) { c->SetCIMPart(6, v); })
            .defaultValue(0);
        p.string("CP_Name", &TMyComponent::CP_Name, [](TMyComponent *, const QString &) {});
        // Copies into the existing font object, which stays the element's own and keeps its change
        // handler.
        p.object(
             "Font", [](const TMyComponent *c) { return c->Font(); },
             [](TMyComponent *c, TFont *f) { c->Font()->Assign(*f); })
            .storedIf<TMyComponent>([](const TMyComponent *c) { return !c->ParentFont(); });
        p.integer("PctLeft", &TMyComponent::PctLeft, &TMyComponent::SetPctLeft)
            .defaultValue(0)
            .range(-MaxStreamCoord, MaxStreamCoord);
        p.integer("PctTop", &TMyComponent::PctTop, &TMyComponent::SetPctTop)
            .defaultValue(0)
            .range(-MaxStreamCoord, MaxStreamCoord);
        // A picture has at least one pixel: a file or an edit giving less is
        // refused, not silently kept as something else.
        p.integer("PctWidth", &TMyComponent::PctWidth, &TMyComponent::SetPctWidth).range(1, MaxStreamCoord);
        p.integer("PctHeight", &TMyComponent::PctHeight, &TMyComponent::SetPctHeight).range(1, MaxStreamCoord);
        p.string("Text", &TMyComponent::Text, &TMyComponent::SetText);
        p.integer("TextMargin", &TMyComponent::TextMargin, &TMyComponent::SetTextMargin).defaultValue(4);
        p.integer("TxtStringDistance", &TMyComponent::TxtStringDistance, &TMyComponent::SetTxtStringDistance)
            .defaultValue(0);
        p.boolean("TxtVisible", &TMyComponent::TxtVisible, &TMyComponent::SetTxtVisible).defaultValue(0);
        p.integer("URI", &TMyComponent::URI, &TMyComponent::SetURI);
        p.boolean("LockURI", &TMyComponent::LockURI, &TMyComponent::SetLockURI);
        p.integer("CommonURI", &TMyComponent::CommonURI, &TMyComponent::SetCommonURI).defaultValue(0);
    });
    RegisterClass(TMyComponent::StaticClass());
    // Live elements derive from this class, so their registration comes after its properties are
    // published.
    registerMyCompLive();
}
