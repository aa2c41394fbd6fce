/*
 * Base behaviour of a scheme element: where it lives, where it draws, how it zooms, hides and
 * passes on the mouse. An element either has a real window parent or, with mcsNoParent, only
 * remembers its box in FAssignedParent and is drawn on the box's canvas; position, origin and
 * repaint code branches on that. Bounds changes pass through saveInitIfPlaced, which keeps a 100 %
 * copy in FInitRect for ChangeScale to start from. Hiding moves the mouse handlers into FHeld and
 * drops almost all messages until the element is shown again. Painting, by message or direct call,
 * ends in safePaint, which logs standard exceptions instead of letting them out.
 */
#include "elements/model/MyControl.h"

#include "elements/model/LayersGrid.h"
#include "elements/model/MyControl_Stream.h"
#include "foundation/vexClasses.h"
#include "foundation/vexUtils.h"
#include "platform/vcl/Streaming.h"

#include <QCursor>
#include <QMenu>
#include <QtGlobal>

VCL_IMPLEMENT_CLASS(TMyControl)

namespace
{
// Shared by all elements and overwritten by each failed paint. A later successful paint does not
// clear it, so a non-empty text means that some paint failed at some time, not that the last one
// did.
QString gLastPaintError;
}

TMyControl::TMyControl(TComponent *AOwner) : TControl(AOwner)
{
    FMyControlStyle.include(mcsEditor);
    SetDirectionKoeff(pp0);
    FTypeTMA = -1;
    FMyLevel = 4;
    FInvisible = false;
    FTransparent = true;
    TControlStyle cs = ControlStyle();
    cs.exclude(csOpaque);
    SetControlStyle(cs);
    // The element's own font, replaced by a real parent's font while ParentFont holds.
    TFont *f = Font();
    // The change handler is detached so that the four setters below do not run it; in the VCL that
    // handler turns ParentFont off, and the published default of ParentFont is true.
    auto keep = f->OnChange;
    f->OnChange = nullptr;
    f->SetName(QStringLiteral("Courier New"));
    f->SetSize(8);
    f->SetStyle(TFontStyles{fsBold});
    f->SetCharset(RUSSIAN_CHARSET);
    f->OnChange = keep;
    SetCursor(999);
}

TMyControl::~TMyControl()
{
    // A captured mouse must be let go before the object dies, or later mouse messages would be
    // directed at a destroyed control.
    if (MouseCapture())
        SetMouseCapture(false);
}

// ---------------------------------------------------------------- parent and canvas

IMyScrollBox *TMyControl::SchemeBox() const
{
    // The cast gives null both for no parent and for a parent that is not a scheme box, so callers
    // test one result for both cases.
    return dynamic_cast<IMyScrollBox *>(FAssignedParent);
}

TScrollingWinControl *TMyControl::ScrollingParent() const
{
    return dynamic_cast<TScrollingWinControl *>(FAssignedParent);
}

// Scroll offset to add to client coordinates to get coordinates in the whole scrolled area. A
// parent that does not scroll, or no parent, counts as offset 0,0.
TPoint TMyControl::ParentScrollPos() const
{
    if (TScrollingWinControl *s = ScrollingParent())
        return s->ScrollPositions();
    return {0, 0};
}

TColor TMyControl::ParentBackgroundColor() const
{
    return FAssignedParent ? FAssignedParent->Color() : clWindow;
}

// An element with a window parent creates its own canvas on first use and keeps it. With
// mcsNoParent the canvas belongs to the box and must not be kept or freed here. The result is null
// when the parent is no scheme box or its canvas is not a TVexCanvas, so callers check it.
TVexCanvas *TMyControl::DrawCanvas()
{
    if (!FMyControlStyle.contains(mcsNoParent)) {
        if (!FCanvas)
            FCanvas = std::make_unique<TVexCanvas>(this);
        return FCanvas.get();
    }
    // Drawn by the box on the box's canvas.
    if (SchemeBox() && FAssignedParent)
        return dynamic_cast<TVexCanvas *>(FAssignedParent->Canvas());
    return nullptr;
}

TCanvas *TMyControl::Canvas()
{
    if (TVexCanvas *c = DrawCanvas())
        return c;
    return TControl::Canvas();
}

// ---------------------------------------------------------------- properties

void TMyControl::SetHint(const QString &Value)
{
    TControl::SetHint(Value);
    // Showing the hint follows its text: an empty string also switches the hint off, overriding an
    // earlier SetShowHint.
    SetShowHint(!Value.isEmpty());
}

// Creates the block of seldom used properties on first need. Setters call it for a value worth
// storing or when the block exists already, so elements that keep the defaults do not pay for it.
TMyControl::TRareTexts *TMyControl::rare()
{
    if (!FRare)
        FRare = std::make_unique<TRareTexts>();
    return FRare.get();
}

void TMyControl::setRareText(QString TRareTexts::*Field, const QString &Value)
{
    // An empty text is written only into an existing block, where it may have to replace an older
    // value. Without a block there is nothing to clear and nothing is allocated. The integer
    // setters below treat 0 the same way.
    if (FRare || !Value.isEmpty())
        rare()->*Field = Value;
}

void TMyControl::SetKadrX(int v)
{
    if (FRare || v != 0)
        rare()->KadrX = v;
}

void TMyControl::SetKadrY(int v)
{
    if (FRare || v != 0)
        rare()->KadrY = v;
}

// MyHint keeps the text as given, while Hint is a working copy to which CMHitTest appends the
// status. That is why MyHint is streamed and Hint is not.
void TMyControl::SetMyHint(const QString &Value)
{
    setRareText(&TRareTexts::MyHint, Value);
    SetHint(Value);
}

// FTypeTMA is derived from the first character: "305" gives 3, an empty text gives -1. Any other
// first character than 0 to 9 raises EConvertError.
void TMyControl::SetTMA(const QString &Value)
{
    FTMA = Value;
    if (Value.isEmpty()) {
        FTypeTMA = -1;
        return;
    }
    const QChar c = Value.at(0);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(c));
    FTypeTMA = c.unicode() - '0';
}

// FTransparent is stored before the early return because SetInvisible applies it again on showing.
// A value set while the element is hidden must therefore be remembered even if the control style
// needs no change now.
void TMyControl::SetTransparent(bool Value)
{
    FTransparent = Value;
    if (Value == Transparent())
        return;
    TControlStyle cs = ControlStyle();
    if (Value)
        cs.exclude(csOpaque);
    else
        cs.include(csOpaque);
    SetControlStyle(cs);
    Invalidate();
}

QString TMyControl::ExtTMA() const
{
    if (FTMA.isEmpty())
        return {};
    // The sign is added apart from the digits so that padding stays between them: with FTMA "305",
    // FSubTMA 7 gives "30507", -7 gives "305-07" and 123 gives "305123".
    const QString digits = QString::number(std::abs(FSubTMA)).rightJustified(2, QLatin1Char('0'));
    return FTMA + (FSubTMA < 0 ? QStringLiteral("-") : QString()) + digits;
}

// Hiding saves transparency and handlers, then clears them; showing reverses it. The early return
// matters: a second hide would otherwise save the already cleared state over the real one.
void TMyControl::SetInvisible(bool Value)
{
    if (Value == FInvisible)
        return;
    if (Value) {
        FTransparent = Transparent();
        TControlStyle cs = ControlStyle();
        cs.exclude(csOpaque);
        SetControlStyle(cs);
        // Showing gives back what hiding takes: the handlers in force now,
        // also those assigned to the control directly.
        THeldHandlers live = liveHandlers();
        // FHeld is created only if there is something to keep. A null FHeld on showing means that
        // no handlers were held, and the live ones are then left as they are.
        if (live.any())
            FHeld = std::make_unique<THeldHandlers>(std::move(live));
        setLiveHandlers({});
        FInvisible = true;
    } else {
        // The flag is cleared before the saved state is put back, so that the element already
        // counts as shown while its transparency is restored.
        FInvisible = false;
        SetTransparent(FTransparent);
        if (FHeld) {
            setLiveHandlers(std::move(*FHeld));
            FHeld.reset();
        }
    }
    Invalidate();
}

bool TMyControl::THeldHandlers::any() const
{
    return OnClick || OnDblClick || OnMouseDown || OnMouseMove || OnMouseUp;
}

TMyControl::THeldHandlers TMyControl::liveHandlers() const
{
    // The values are positional and must follow the field order of THeldHandlers, with up before
    // move. The two click slots share a type, as do down and up, so swapping them would still
    // compile.
    return {OnClick, OnDblClick, OnMouseDown, OnMouseUp, OnMouseMove};
}

void TMyControl::setLiveHandlers(THeldHandlers Value)
{
    OnClick = std::move(Value.OnClick);
    OnDblClick = std::move(Value.OnDblClick);
    OnMouseDown = std::move(Value.OnMouseDown);
    OnMouseUp = std::move(Value.OnMouseUp);
    OnMouseMove = std::move(Value.OnMouseMove);
}

TMyControl::THeldHandlers *TMyControl::held()
{
    if (!FHeld)
        FHeld = std::make_unique<THeldHandlers>();
    return FHeld.get();
}

// While the element is hidden the new handler goes into FHeld and takes effect on showing; set
// live, it would be overwritten by the held set. An empty value without FHeld changes nothing, so
// no block is created for it. The four setters below work the same way.
void TMyControl::SetOnClick(TEventSlot<TNotifyEvent> Value)
{
    if (!FInvisible)
        OnClick = std::move(Value);
    else if (FHeld || Value)
        held()->OnClick = std::move(Value);
}

void TMyControl::SetOnDblClick(TEventSlot<TNotifyEvent> Value)
{
    if (!FInvisible)
        OnDblClick = std::move(Value);
    else if (FHeld || Value)
        held()->OnDblClick = std::move(Value);
}

void TMyControl::SetOnMouseDown(TEventSlot<TMouseEvent> Value)
{
    if (!FInvisible)
        OnMouseDown = std::move(Value);
    else if (FHeld || Value)
        held()->OnMouseDown = std::move(Value);
}

void TMyControl::SetOnMouseMove(TEventSlot<TMouseMoveEvent> Value)
{
    if (!FInvisible)
        OnMouseMove = std::move(Value);
    else if (FHeld || Value)
        held()->OnMouseMove = std::move(Value);
}

void TMyControl::SetOnMouseUp(TEventSlot<TMouseEvent> Value)
{
    if (!FInvisible)
        OnMouseUp = std::move(Value);
    else if (FHeld || Value)
        held()->OnMouseUp = std::move(Value);
}

// Copies the handlers that Src has or will have when shown, whether it is hidden or not, and files
// them according to this element's own state. The whole set is replaced, so slots empty in Src
// become empty here.
void TMyControl::TakeMouseHandlersFrom(const TMyControl *Src)
{
    THeldHandlers h = Src->FInvisible ? (Src->FHeld ? *Src->FHeld : THeldHandlers()) : Src->liveHandlers();
    if (!FInvisible)
        setLiveHandlers(std::move(h));
    else if (h.any())
        FHeld = std::make_unique<THeldHandlers>(std::move(h));
    else
        FHeld.reset();
}

void TMyControl::SetSelect(bool Value)
{
    if (Value == FSelect)
        return;
    // The box repaints the whole area, which takes the old frame away.
    FSelect = Value;
    Invalidate();
}

void TMyControl::SetSelectTMA(bool Value)
{
    if (Value == FSelectTMA)
        return;
    FSelectTMA = Value;
    Invalidate();
}

void TMyControl::SetWebPainting(bool Value)
{
    if (Value == FWebPainting)
        return;
    FWebPainting = Value;
    Invalidate();
}

void TMyControl::SetXLeft(int Value)
{
    // The four SetX setters change one value and pass the other three unchanged to MySetBounds, so
    // each also updates the 100 % rectangle and repaints.
    if (Value != Left())
        MySetBounds(Value, Top(), Width(), Height());
}

void TMyControl::SetXTop(int Value)
{
    if (Value != Top())
        MySetBounds(Left(), Value, Width(), Height());
}

void TMyControl::SetXWidth(int Value)
{
    if (Value != Width())
        MySetBounds(Left(), Top(), Value, Height());
}

void TMyControl::SetXHeight(int Value)
{
    if (Value != Height())
        MySetBounds(Left(), Top(), Width(), Value);
}

void TMyControl::SetDirection(TDirection Value)
{
    if (Value == FDirection)
        return;
    SetDirectionKoeff(Value);
    Invalidate();
}

// FDirection and FKoeff must change together, since TransformPoints rotates by FKoeff alone. This
// variant does not repaint, which lets the constructor use it.
void TMyControl::SetDirectionKoeff(TDirection Value)
{
    FDirection = Value;
    FKoeff = DirectionKoeff(Value);
}

// ---------------------------------------------------------------- virtual operations

void TMyControl::GetStatusHint(QString &S)
{
    TPoint mouse = NullPoint;
    if (FAssignedParent) {
        const QPoint g = QCursor::pos();
        mouse = FAssignedParent->ScreenToClient(TPoint(g.x(), g.y()));
    }
    S = StatusHintAt(mouse);
}

// Builds the part of the hint after the bar. It must begin with '|', because CMHitTest cuts the
// old status off at the first bar before adding the new one.
QString TMyControl::StatusHintAt(TPoint Mouse)
{
    TRect B = GetPictBounds();
    if (FAssignedParent && ScrollingParent()) {
        const TPoint sp = ParentScrollPos();
        Mouse.X += sp.X;
        Mouse.Y += sp.Y;
        B.Left += sp.X;
        // Right and Bottom are not shifted because GetPictBounds puts width and height there,
        // which scrolling does not change.
        B.Top += sp.Y;
    }
    int v[6] = {Mouse.X, Mouse.Y, B.Left, B.Top, B.Right, B.Bottom};
    // Four pixels make one metric unit, rounded half away from zero: 10 gives 2.5 and so 3, -10
    // gives -3. Scroll offsets are added before this, so they are converted too.
    if (CurCoordUnit == cuMetric)
        for (int &x : v)
            x = RoundHalfAway(x / 4.0);
    const QString unit = CoordUnitNames(CurCoordUnit);
    QString s = QStringLiteral("|<%1:%2,%3>").arg(unit).arg(v[0]).arg(v[1]);
    s += QStringLiteral(" \"") + FKindLabel + QStringLiteral("\"");
    s += QStringLiteral(",С:%1,<%2:%3,%4,%5,%6>")
             .arg(FMyLevel)
             .arg(unit)
             .arg(v[2])
             .arg(v[3])
             .arg(v[4])
             .arg(v[5]);
    if (!FTMA.isEmpty())
        s += QStringLiteral(",A:") + FTMA;
    return s;
}

// Drawing offset on the canvas in use: on the box's shared canvas the element starts at its own
// position, on its own canvas at 0.
int TMyControl::GetDrawLeft()
{
    return FMyControlStyle.contains(mcsNoParent) ? Left() : 0;
}

int TMyControl::GetDrawTop()
{
    return FMyControlStyle.contains(mcsNoParent) ? Top() : 0;
}

bool TMyControl::CanShow()
{
    return FAssignedParent && FAssignedParent->Showing() && Visible() && !FInvisible;
}

int TMyControl::GetTypeStr(PArOfStr &Ptr)
{
    Ptr = nullptr;
    return 0;
}

void TMyControl::RestoreInitValues(TPoint Offs)
{
    OffsetRect(FInitRect, -Offs.X, -Offs.Y);
    UpdateBoundsRaw(FInitRect.Left, FInitRect.Top, FInitRect.Width(), FInitRect.Height());
}

// Stores the bounds as they would be at 100 % zoom and without scrolling. At zoom 200 with Left 50
// and a scroll offset of 30, the stored left edge is 25 + 15 = 40. The offset is converted as well
// because it is measured in zoomed pixels.
void TMyControl::SaveInitValues(TPoint Offs)
{
    int L = Left(), T = Top(), W = Width(), H = Height();
    if (IMyScrollBox *box = SchemeBox()) {
        const int Z = box->Scale();
        // A zoom of 0 or less is treated like 100, which also keeps zero out of the divisor.
        if (Z != 100 && Z > 0) {
            L = MulDiv(L, 100, Z);
            T = MulDiv(T, 100, Z);
            W = MulDiv(W, 100, Z);
            H = MulDiv(H, 100, Z);
            Offs.X = MulDiv(Offs.X, 100, Z);
            Offs.Y = MulDiv(Offs.Y, 100, Z);
        }
    }
    FInitRect = TRect(L, T, L + W, T + H);
    OffsetRect(FInitRect, Offs.X, Offs.Y);
    geometryChanged();
}

void TMyControl::geometryChanged()
{
    if (isLoading())
        return;
    // ChangeScale calls SaveInitValues directly, past the check in saveInitIfPlaced, so the
    // rescaling test is needed here too; the box is not told of changes that its own zooming
    // causes.
    if (IMyScrollBox *box = SchemeBox(); box && !box->Rescaling())
        box->ElementGeometryChanged(this);
}

// Records the font measures converted back to 100 %: a height of -22 at zoom 200 is kept as -11.
// Restoring uses Height only, and does nothing until Take has been called.
void TFontAt100::Take(const TFont &Font, int Zoom)
{
    const bool zoomed = Zoom != 100 && Zoom > 0;
    Size = zoomed ? MulDiv(Font.Size(), 100, Zoom) : Font.Size();
    Height = zoomed ? MulDiv(Font.Height(), 100, Zoom) : Font.Height();
    Taken = true;
}

void TFontAt100::RestoreTo(TFont &Font) const
{
    if (Taken)
        Font.SetHeight(Height);
}

void TFontAt100::RestoreSilentlyTo(TFont &Font) const
{
    if (Taken)
        Font.SetHeightSilently(Height);
}

// Common end of the bounds setters and SetParent. Loading is skipped, and so is an element outside
// a scrolling parent, which has no scroll position to store against.
void TMyControl::saveInitIfPlaced()
{
    if (isLoading() || !ScrollingParent())
        return;
    // A zoom change keeps the 100 % values: what it passes through is not one.
    if (IMyScrollBox *box = SchemeBox(); box && box->Rescaling())
        return;
    SaveInitValues(ParentScrollPos());
}

// Paints at once instead of queuing a repaint. A canvas handle that was not there before is
// released afterwards, while one that was already bound, as during WMPaint, is left to its owner.
void TMyControl::MyInvalidate()
{
    if (!CanShow())
        return;
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    const bool bound = c->HandleAllocated();
    safePaint();
    if (!bound)
        c->ReleaseHandle();
}

void TMyControl::MySetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    SetMyBounds(ALeft, ATop, AWidth, AHeight);
    Invalidate();
}

// Sets the bounds and the stored 100 % rectangle but does not repaint; MySetBounds is the variant
// that does.
void TMyControl::SetMyBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    UpdateBoundsRaw(ALeft, ATop, AWidth, AHeight);
    saveInitIfPlaced();
}

ThvType TMyControl::hvType(TShapeValue Value) const
{
    (void)Value;
    return hvNo;
}

ThvType TMyControl::hvType(TDirection Value) const
{
    return (Value == pp0 || Value == pp180) ? hvHorizontal : hvVertical;
}

void TMyControl::WebPaint()
{
    Paint();
}

// Right and Bottom hold width and height here, not the far edges as in BoundsRect. StatusHintAt
// depends on this.
TRect TMyControl::GetPictBounds()
{
    return TRect(Left(), Top(), Width(), Height());
}

// ---------------------------------------------------------------- overrides

void TMyControl::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TMyControl *>(Source);
    if (!src) {
        TControl::Assign(Source);
        return;
    }
    // FAssign marks that a copy is running and is cleared on both the normal and the exception
    // path, so a failed copy does not leave it set.
    FAssign = true;
    try {
        SetInvisible(src->FInvisible);
        SetKadrGo(src->KadrGo());
        SetKadrInstr(src->KadrInstr());
        SetColor(src->Color());
        UpdateBoundsRaw(src->Left(), src->Top(), src->Width(), src->Height());
        if (FMyControlStyle.contains(mcsAssignDef)) {
            SetMyHint(QString());
            SetHint(QString());
        } else {
            // SetMyHint also overwrites Hint, so the source's Hint has to be set after it, or it
            // would be lost.
            SetMyHint(src->MyHint());
            SetHint(src->Hint());
        }
        FMyLevel = src->FMyLevel;
        // Opacity is copied after SetInvisible, which changes csOpaque itself and would otherwise
        // have the last word.
        TControlStyle cs = ControlStyle();
        if (src->ControlStyle().contains(csOpaque))
            cs.include(csOpaque);
        else
            cs.exclude(csOpaque);
        SetControlStyle(cs);
        SetParentColor(src->ParentColor());
        if (src->FMyControlStyle.contains(mcsTMA)) {
            // The target's style decides: it may refuse the source's TMA and end up with an empty
            // one. If the source lacks mcsTMA, the target keeps what it has.
            if (FMyControlStyle.contains(mcsAssignDef) || FMyControlStyle.contains(mcsNoAssignTMA))
                FTMA.clear();
            else
                FTMA = src->FTMA;
        }
    } catch (...) {
        FAssign = false;
        throw;
    }
    FAssign = false;
}

void TMyControl::DefineProperties(TFiler *Filer)
{
    TControl::DefineProperties(Filer);
    // Kadr and NBColor have no writer and are only read: the first goes into KadrGo, the second is
    // consumed and dropped so that streams containing it still load. SID is written only when it
    // is not empty.
    Filer->DefineProperty(
        QStringLiteral("Kadr"), [this](TReader *R) { SetKadrGo(R->ReadString()); }, nullptr, false);
    Filer->DefineProperty(
        QStringLiteral("NBColor"), [](TReader *R) { (void)R->ReadInteger(); }, nullptr, false);
    Filer->DefineProperty(
        QStringLiteral("SID"), [this](TReader *R) { SetSID(R->ReadString()); },
        [this](TWriter *W) { W->WriteString(SID()); }, !SID().isEmpty());
}

void TMyControl::CopyStreamData(const TMyControl *From)
{
    SetSID(From->SID());
}

void TMyControl::Notification(TComponent *AComponent, TOperation Operation)
{
    (void)AComponent;
    (void)Operation;
}

// Without a window parent the origin is worked out from the remembered box: box origin 200,100 and
// element position 30,40 give 230,140. With neither parent there is no screen position, hence the
// exception.
TPoint TMyControl::ClientOrigin() const
{
    if (Parent())
        return TControl::ClientOrigin();
    if (FAssignedParent) {
        const TPoint o = FAssignedParent->ClientOrigin();
        return {o.X + Left(), o.Y + Top()};
    }
    throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
}

// The parent is remembered in every case, but with mcsNoParent it is not passed to TControl.
// Parent() then stays null, which is what Invalidate and ClientOrigin test to choose the route
// through the box.
void TMyControl::SetParent(TWinControl *Value)
{
    FAssignedParent = Value;
    if (!FMyControlStyle.contains(mcsNoParent))
        TControl::SetParent(Value);
    if (Value)
        saveInitIfPlaced();
}

void TMyControl::WndProc(TMessage &Message)
{
    // A hidden element still answers text messages and follows the parent's font, so both are
    // right when it is shown again. All other messages, painting and mouse included, end here
    // without reaching TControl.
    if (FInvisible) {
        switch (Message.Msg) {
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
        case CM_PARENTFONTCHANGED:
            break;
        default:
            return;
        }
    }
    TControl::WndProc(Message);
}

void TMyControl::Invalidate()
{
    if (Parent()) {
        TControl::Invalidate();
        return;
    }
    if (Visible() && FAssignedParent && FAssignedParent->Showing()) {
        // The second argument of InvalidateRect asks for the background to be erased. That is
        // skipped if the element or its parent paints the whole area itself, which avoids flicker.
        const bool opaque = !Transparent() || FAssignedParent->ControlStyle().contains(csOpaque);
        FAssignedParent->InvalidateRect(BoundsRect(), !opaque);
    }
}

void TMyControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    saveInitIfPlaced();
}

void TMyControl::ChangeScale(int M, int D)
{
    const TPoint sp = ParentScrollPos();
    // With D equal to 100 the present bounds become the stored 100 % set. Otherwise the stored set
    // is restored first, so that M scales from it and rounding errors do not add up over several
    // zoom steps.
    if (!isLoading()) {
        if (D == 100)
            SaveInitValues(sp);
        else
            RestoreInitValues(sp);
    }
    if (M != 100) {
        const TScalingFlags F =
            isLoading() ? ScalingFlags() : TScalingFlags{sfLeft, sfTop, sfWidth, sfHeight};
        const int L = Left(), T = Top(), W = Width(), H = Height();
        const int L2 = F.contains(sfLeft) ? MulDiv(L, M, 100) : L;
        const int T2 = F.contains(sfTop) ? MulDiv(T, M, 100) : T;
        int W2 = W, H2 = H;
        // The right edge is scaled and the new left subtracted, so that touching elements still
        // touch. With L 3, W 3 and M 150, L2 is 5 and the edge 6 becomes 9, giving W2 4; scaling
        // the width alone would give 5 and overlap a neighbour starting at 9. Height works
        // likewise.
        if (F.contains(sfWidth) && !ControlStyle().contains(csFixedWidth))
            W2 = F.contains(sfLeft) ? MulDiv(L + W, M, 100) - L2 : MulDiv(W, M, 100);
        if (F.contains(sfHeight) && !ControlStyle().contains(csFixedHeight))
            H2 = F.contains(sfTop) ? MulDiv(T + H, M, 100) - T2 : MulDiv(H, M, 100);
        UpdateBoundsRaw(L2, T2, W2, H2);
    }
    // The flags apply to one call and are emptied even when M is 100.
    SetScalingFlags(TScalingFlags{});
}

// ---------------------------------------------------------------- mouse

void TMyControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // With mcsWithoutMouse the event goes straight to the parent's handler, with this element as
    // sender and coordinates moved into the parent's: X 5 in an element at Left 100 arrives as
    // 105. The element's own handlers are not run. The other mouse methods follow the same
    // pattern.
    if (FMyControlStyle.contains(mcsWithoutMouse)) {
        if (FAssignedParent && FAssignedParent->OnMouseDown)
            FAssignedParent->OnMouseDown(this, Button, Shift, X + Left(), Y + Top());
        return;
    }
    TControl::MouseDown(Button, Shift, X, Y);
}

void TMyControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FMyControlStyle.contains(mcsWithoutMouse)) {
        if (FAssignedParent && FAssignedParent->OnMouseMove)
            FAssignedParent->OnMouseMove(this, Shift, X + Left(), Y + Top());
        return;
    }
    TControl::MouseMove(Shift, X, Y);
}

void TMyControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FMyControlStyle.contains(mcsWithoutMouse)) {
        if (FAssignedParent && FAssignedParent->OnMouseUp)
            FAssignedParent->OnMouseUp(this, Button, Shift, X + Left(), Y + Top());
        return;
    }
    if (Button == mbRight && FPopupMenu && !FInvisible) {
        const TPoint p = ClientToScreen(TPoint(X, Y));
        // popup returns at once, so the inherited handling below runs while the menu is open, not
        // after it closes.
        FPopupMenu->popup(QPoint(p.X, p.Y));
    }
    TControl::MouseUp(Button, Shift, X, Y);
}

void TMyControl::Click()
{
    if (FMyControlStyle.contains(mcsWithoutMouse)) {
        if (FAssignedParent && FAssignedParent->OnClick)
            FAssignedParent->OnClick(this);
        return;
    }
    TControl::Click();
}

void TMyControl::DblClick()
{
    if (FMyControlStyle.contains(mcsWithoutMouse)) {
        if (FAssignedParent && FAssignedParent->OnDblClick)
            FAssignedParent->OnDblClick(this);
        return;
    }
    TControl::DblClick();
}

// ---------------------------------------------------------------- painting

QString TMyControl::LastPaintError()
{
    return gLastPaintError;
}

// Only exceptions derived from std::exception are caught. WMPaint relies on this to reach the
// lines that unbind the painter and unlock the canvas.
void TMyControl::safePaint()
{
    try {
        if (FWebPainting)
            WebPaint();
        else
            Paint();
    } catch (const std::exception &e) {
        // Never a message box from inside painting: the error is logged.
        gLastPaintError = QString::fromUtf8(e.what());
        qWarning("Paint of %s failed: %s", qPrintable(Name()), e.what());
    }
}

void TMyControl::WMPaint(TMessage &Message)
{
    // WParam carries a QPainter pointer here, not a device context. The painter belongs to the
    // sender and is bound to the canvas only for the length of this call.
    auto *painter = reinterpret_cast<QPainter *>(Message.WParam);
    if (!painter)
        return;
    TVexCanvas *canvas = DrawCanvas();
    if (!canvas)
        return;
    canvas->Lock();
    canvas->SetHandle(painter);
    safePaint();
    canvas->SetHandle(nullptr);
    canvas->Unlock();
}

void TMyControl::CMHitTest(TMessage &Message)
{
    QString status;
    GetStatusHint(status);
    // Everything from the first bar on is the status of an earlier hit test. Cutting it off keeps
    // the hint from growing with each mouse move.
    const QString shortHint = Hint().section(QLatin1Char('|'), 0, 0);
    SetHint(shortHint + status);
    Message.Result = HTCLIENT;
}

// Draws the selection frame over the finished picture. FSelect wins over FSelectTMA if both are
// set. The canvas may be shared with the whole box, so each pen and brush setting changed here is
// put back at the end.
void TMyControl::PaintSelection()
{
    if (FWebPainting)
        return;
    TVexCanvas *c = DrawCanvas();
    if (!c)
        return;
    TPen *pen = c->Pen();
    TBrush *brush = c->Brush();
    const int oldWidth = pen->Width();
    const TPenMode oldMode = pen->Mode();
    const TPenStyle oldStyle = pen->Style();
    const TColor oldColor = pen->Color();
    const TBrushStyle oldBrushStyle = brush->Style();
    if (FSelect) {
        brush->SetStyle(bsClear);
        pen->SetStyle(psDash);
        // Classic GDI pens draw dashes only at width 1, so the dashed frame must not inherit a
        // thicker pen.
        pen->SetWidth(1);
    } else if (FSelectTMA && selectTMAFrameWidth() > 0) {
        brush->SetStyle(bsClear);
        pen->SetWidth(selectTMAFrameWidth());
    } else {
        return;
    }
    if (ParentBackgroundColor() != clGray) {
        pen->SetMode(pmNotMerge);
        pen->SetColor(clNone);
    } else {
        // This mode gives NOT (pen AND background). On clGray, 808080, the pen 7F7F7F gives
        // FFFFFF, a white line, whereas simply inverting that gray would give 7F7F7F and hardly
        // show.
        pen->SetMode(pmNotMask);
        pen->SetColor(0x7F7F7F);
    }
    c->DrawRectangle(this, 1, 1, Width() - 1, Height() - 1);
    pen->SetWidth(oldWidth);
    pen->SetMode(oldMode);
    pen->SetStyle(oldStyle);
    pen->SetColor(oldColor);
    brush->SetStyle(oldBrushStyle);
}

// ---------------------------------------------------------------- other operations

void TMyControl::SetVisSend(const TStringList *AStrings)
{
    SetInvisible(!TestLayerFlag(AStrings, FMyLevel, 1));
    if (TestLayerFlag(AStrings, FMyLevel, 2))
        FMyControlStyle.exclude(mcsWithoutMouse);
    else
        FMyControlStyle.include(mcsWithoutMouse);
}

TRect TMyControl::BoundsInMnemo() const
{
    TRect r = BoundsRect();
    const TPoint sp = ParentScrollPos();
    OffsetRect(r, sp.X, sp.Y);
    return r;
}

// Returns the first line of the part before the bar, but only if a line break follows it. A
// one-line hint gives an empty result here and comes back whole from GetSecondHint.
QString TMyControl::GetFirstHint() const
{
    const QString shortHint = Hint().section(QLatin1Char('|'), 0, 0);
    const int p = shortHint.indexOf(QStringLiteral("\r\n"));
    return p < 0 ? QString() : shortHint.left(p);
}

QString TMyControl::GetSecondHint() const
{
    const QString h = Hint();
    // Positions counted from 1, as the string routines count them.
    const int P = int(h.indexOf(QStringLiteral("\r\n"))) + 1;
    const int bar = int(h.indexOf(QLatin1Char('|'))) + 1;
    const int E = bar > 0 ? bar - 1 : int(h.size());
    // P is the 1-based place of the line break, so P + 1 is the 0-based index just after its two
    // characters. For "ab\r\ncd|x", P is 3 and E is 6, and mid(4, 2) gives "cd".
    if (P > 0 && P < E)
        return h.mid(P + 1, E - P - 1);
    return h.left(E);
}

TPoint TMyControl::GetArrOfPoint(int Index) const
{
    if (Index < 0 || Index >= int(FArrOfPoint.size()))
        throw Exception(QStringLiteral("Ошибка в индексе массива FArrOfPoint[%1..%2]=%3")
                            .arg(0)
                            .arg(int(FArrOfPoint.size()) - 1)
                            .arg(Index));
    return FArrOfPoint[std::size_t(Index)];
}

// GetArrOfPoint is called for its range check alone, so a bad index raises the same exception for
// reading and writing. The array does not grow.
void TMyControl::SetArrOfPoint(int Index, const TPoint &Value)
{
    (void)GetArrOfPoint(Index);
    FArrOfPoint[std::size_t(Index)] = Value;
}

// Rotates by FKoeff and then moves to Origin: with kx 1, ky 0 and Origin 10,10 the point 3,2
// becomes 8,13. Mirror changes the sign of X in Src itself, so the caller's points are altered and
// a second mirrored call turns them back. If Dest is shorter than Src, nothing is done.
void TMyControl::TransformPoints(TArrOfPoint &Dest, TArrOfPoint &Src, bool Mirror, const TPoint &Origin) const
{
    if (Dest.size() < Src.size())
        return;
    const int kx = FKoeff.X, ky = FKoeff.Y;
    for (std::size_t i = 0; i < Src.size(); ++i) {
        if (Mirror)
            Src[i].X = -Src[i].X;
        // Both coordinates are read before Dest is written, so Dest and Src may be the same array.
        const int x = Src[i].X, y = Src[i].Y;
        Dest[i].X = x * ky - y * kx + Origin.X;
        Dest[i].Y = x * kx + y * ky + Origin.Y;
    }
}

// Makes points relative to Origin: 12,7 with Origin 10,5 gives 2,2. As in TransformPoints, a Dest
// that is too short is left untouched.
void TMyControl::ShiftPoints(TArrOfPoint &Dest, const TArrOfPoint &Src, const TPoint &Origin) const
{
    if (Dest.size() < Src.size())
        return;
    for (std::size_t i = 0; i < Src.size(); ++i)
        Dest[i] = TPoint(Src[i].X - Origin.X, Src[i].Y - Origin.Y);
}

void TMyControl::SetFontOrientation(TFont *Font, TAlignPosition Position)
{
    const int esc = AlignPositionEscapement(Position);
    if (Font->Orientation() == esc)
        return;
    Font->SetOrientationSilently(esc);
}

// ---------------------------------------------------------------- registration

void registerMyControl()
{
    installReadReportBox();
    registerEnum<TDirection>("TDirection", {"pp0", "pp90", "pp180", "pp270"});
    registerEnum<TAlignPosition>("TAlignPosition", {"apHorizontal", "apVertical"});
    publishProperties<TMyControl>([](TPublisher<TMyControl> &p) {
        p.integer("AngleRotate", [](const TMyControl *c) { return c->AngleRotate(); }).notStored();
        p.string("GroupsID", &TMyControl::GroupsID, &TMyControl::SetGroupsID);
        // Kadr and TMAStr are second names for KadrGo and TMA. They are not stored, so a value is
        // written once, under its main name.
        p.string("Kadr", &TMyControl::KadrGo, &TMyControl::SetKadrGo).notStored();
        p.string("KadrGo", &TMyControl::KadrGo, &TMyControl::SetKadrGo);
        p.string("KadrInstr", &TMyControl::KadrInstr, &TMyControl::SetKadrInstr);
        p.string("KadrExeFile", &TMyControl::KadrExeFile, &TMyControl::SetKadrExeFile);
        p.integer("KadrX", &TMyControl::KadrX, &TMyControl::SetKadrX);
        p.integer("KadrY", &TMyControl::KadrY, &TMyControl::SetKadrY);
        p.string("KadrOutForm", &TMyControl::KadrOutForm, &TMyControl::SetKadrOutForm);
        p.string(
             "Hint", [](const TMyControl *c) { return c->Hint(); },
             [](TMyControl *c, const QString &v) { c->SetHint(v); })
            .notStored();
        p.string("MyHint", &TMyControl::MyHint, &TMyControl::SetMyHint);
        // Streaming leaves out values equal to the default, so this 4 must match FMyLevel in the
        // constructor, or omitted values would load differently. The same holds for Transparent.
        p.integer("MyLevel", &TMyControl::MyLevel, &TMyControl::SetMyLevel).defaultValue(4);
        p.boolean(
             "ParentFont", [](const TMyControl *c) { return c->ParentFont(); },
             [](TMyControl *c, bool v) { c->SetParentFont(v); })
            .defaultValue(1);
        p.string("ProgTU", &TMyControl::ProgTU, &TMyControl::SetProgTU);
        p.string("ReportEXCEL", &TMyControl::ReportEXCEL, &TMyControl::SetReportEXCEL);
        p.integer(
             "ShapeValue", [](const TMyControl *c) { return c->ShapeValue(); },
             [](TMyControl *c, int v) { c->SetShapeValue(v); })
            .notStored();
        p.integer("SubTMA", &TMyControl::SubTMA, &TMyControl::SetSubTMA).defaultValue(0);
        p.string("TMAStr", &TMyControl::TMA, [](TMyControl *c, const QString &v) {
             c->SetTMA(v);
         }).notStored();
        p.string("TMA", &TMyControl::TMA, [](TMyControl *c, const QString &v) { c->SetTMA(v); });
        // There is no setter because the value is derived from the first character of TMA.
        p.integer("TypeTMA", &TMyControl::TypeTMA).notStored();
        p.boolean("Transparent", &TMyControl::StoredTransparent, [](TMyControl *c, bool v) {
             c->SetTransparent(v);
         }).defaultValue(1);
        p.event("OnMouseDown", &TMyControl::OnMouseDownName, &TMyControl::SetOnMouseDownName);
        p.event("OnMouseLeave", &TMyControl::OnMouseLeaveName, &TMyControl::SetOnMouseLeaveName);
    });
    RegisterClass(TMyControl::StaticClass());
}
