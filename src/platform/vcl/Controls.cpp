/*
 * Implements a tree of light controls in which a container keeps its children in z-order and the
 * children use it for repainting, mouse capture and screen positions. A property change stores the
 * new value, sends a CM_ message through Perform, WndProc and Dispatch, and then invalidates an
 * area that climbs from container to container. Paint and mouse messages take the same route down
 * to virtual handlers, which call the event slots. Colour and font flow from container to child as
 * notifications, and a child takes them over only while its ParentColor or ParentFont flag is set.
 * FParent and the container's FControls describe the same link from both ends, so they are changed
 * together in the insert and remove methods. The end of the unit registers stream properties and
 * maps cursor numbers to Qt cursors.
 */
#include "platform/vcl/Controls.h"
#include "platform/vcl/ClassCast.h"

#include <QCursor>
#include <QHash>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

VCL_IMPLEMENT_CLASS(TMargins)
VCL_IMPLEMENT_CLASS(TControl)
VCL_IMPLEMENT_CLASS(TWinControl)
VCL_IMPLEMENT_CLASS(TScrollingWinControl)

void TMargins::Assign(const TPersistent *Source)
{
    if (auto *m = dynamic_cast<const TMargins *>(Source)) {
        FLeft = m->FLeft;
        FTop = m->FTop;
        FRight = m->FRight;
        FBottom = m->FBottom;
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent *AOwner) : TComponent(AOwner)
{
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Any change made directly on the font object arrives here too, so callers of Font() need not
    // notify the control themselves.
    FFont.OnChange = [this](TGraphicsObject *o) { fontChangedSlot(o); };
}

TControl::~TControl()
{
    // The canvas goes first because its destructor may hand an immediate painter back to the
    // container, and this way the control is still a child at that moment.
    FCanvas.reset();
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::fontChangedSlot(TGraphicsObject *)
{
    FontChanged();
}

void TControl::FontChanged()
{
    // Any font change counts as the control's own choice, so it stops following the container.
    // CMParentFontChanged, which changes the font on the container's behalf, has to set the flag
    // again afterwards.
    FParentFont = false;
    Perform(CM_FONTCHANGED);
    Invalidate();
}

void TControl::ColorPropertyChanged()
{
    Perform(CM_COLORCHANGED);
    Invalidate();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    const bool resized = AWidth != FWidth || AHeight != FHeight;
    // Invalidate works on the current bounds, so this call marks the area being left and the one
    // after the assignments marks the area now covered. Moving either call would leave a stale
    // picture behind.
    Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    Invalidate();
    if (resized)
        Resize();
}

void TControl::UpdateBoundsRaw(int ALeft, int ATop, int AWidth, int AHeight)
{
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // Neither Resize nor Invalidate runs on this path, so a caller that needs the screen refreshed
    // must see to it.
    BoundsUpdated();
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    // Invalidate ignores hidden controls, so the area has to be marked before the flag drops when
    // hiding, and after it is set when showing.
    if (FVisible)
        Invalidate();
    FVisible = Value;
    // A control being hidden gives up the mouse; otherwise the container would still name it as
    // the capture control.
    if (!Value && MouseCapture())
        SetMouseCapture(false);
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
    if (FVisible)
        Invalidate();
}

void TControl::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED);
    Invalidate();
}

bool TControl::Showing() const
{
    // A plain control without a container never shows; TWinControl overrides this so that a top
    // container can.
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetParent(TWinControl *AParent)
{
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    // The old container lets go completely before the new one takes the control, so it is never in
    // two child lists. Passing null only detaches it.
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

void TControl::SetCursor(TCursor Value)
{
    if (Value == FCursor)
        return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetShowHint(bool Value)
{
    // Cleared even when the value stays the same: an explicit write ends the following of the
    // container's setting.
    FParentShowHint = false;
    if (Value == FShowHint)
        return;
    FShowHint = Value;
    Perform(CM_SHOWHINTCHANGED);
}

const QString &TControl::NoText()
{
    static const QString empty;
    return empty;
}

TControl::THelpTexts *TControl::helpTexts()
{
    if (!FHelp)
        FHelp = std::make_unique<THelpTexts>();
    return FHelp.get();
}

void TControl::SetHint(const QString &Value)
{
    // An empty text is stored only if the record already exists, where it must overwrite the old
    // one. Without a record the getter returns an empty text anyway, so nothing is allocated.
    if (FHelp || !Value.isEmpty())
        helpTexts()->Hint = Value;
}

void TControl::SetHelpKeyword(const QString &Value)
{
    if (FHelp || !Value.isEmpty())
        helpTexts()->HelpKeyword = Value;
}

void TControl::SetHelpContext(int Value)
{
    if (FHelp || Value != 0)
        helpTexts()->HelpContext = Value;
}

void TControl::SetParentFont(bool Value)
{
    if (Value == FParentFont)
        return;
    FParentFont = Value;
    // While loading, the container's font is not fetched here; ReadState sends this message itself
    // once the properties have been read.
    if (Value && FParent && !IsLoading())
        Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor Value)
{
    // As the class library: the same colour again changes nothing, so an
    // element that follows its parent's colour goes on following it.
    if (Value == FColor)
        return;
    FColor = Value;
    // The flag is cleared before the change is announced, so handlers already see a control with a
    // colour of its own.
    FParentColor = false;
    ColorPropertyChanged();
}

void TControl::SetParentColor(bool Value)
{
    if (Value == FParentColor)
        return;
    FParentColor = Value;
    if (Value && FParent && !IsLoading())
        Perform(CM_PARENTCOLORCHANGED);
}

void TControl::Invalidate()
{
    // An opaque control covers its whole area, so the container is told that the background need
    // not be erased. Hidden, empty and parentless controls have nothing on screen to mark.
    if (FParent && FVisible && FWidth > 0 && FHeight > 0)
        FParent->InvalidateRect(BoundsRect(), !FControlStyle.contains(csOpaque));
}

void TControl::Repaint()
{
    if (FParent && FVisible && FWidth > 0 && FHeight > 0)
        FParent->RepaintRect(BoundsRect());
}

TCanvas *TControl::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TControlCanvas>(this);
    return FCanvas.get();
}

bool TControl::MouseCapture() const
{
    return FParent && FParent->CaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value)
{
    // Releasing is a no-op unless this very control holds the capture, so one child cannot drop
    // the capture of another.
    if (!FParent || Value == MouseCapture())
        return;
    FParent->SetCaptureControl(Value ? this : nullptr);
}

TPoint TControl::ClientOrigin() const
{
    if (!FParent)
        throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
    // Each container adds its own offset until a parentless TWinControl ends the recursion. A
    // child at (5, 7) in a top container at (100, 200) yields (105, 207).
    const TPoint o = FParent->ClientOrigin();
    return {o.X + FLeft, o.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint &P) const
{
    const TPoint o = ClientOrigin();
    return {P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint &P) const
{
    const TPoint o = ClientOrigin();
    return {P.X - o.X, P.Y - o.Y};
}

void TControl::BringToFront()
{
    if (FParent) {
        // The last index is the top of the z-order, since painting goes from the bottom up and hit
        // tests go from the end.
        FParent->SetControlIndex(this, FParent->ControlCount() - 1);
        Invalidate();
    }
}

void TControl::SendToBack()
{
    if (FParent) {
        FParent->SetControlIndex(this, 0);
        Invalidate();
    }
}

std::intptr_t TControl::Perform(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam)
{
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    WndProc(m);
    // The message is handled before Perform returns; the result stays 0 unless a handler sets it.
    return m.Result;
}

void TControl::WndProc(TMessage &Message)
{
    Dispatch(Message);
}

void TControl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_PAINT:
        WMPaint(Message);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        WMMouse(Message);
        break;
    case CM_HITTEST:
        CMHitTest(Message);
        break;
    case CM_PARENTFONTCHANGED:
        CMParentFontChanged(Message);
        break;
    case CM_PARENTCOLORCHANGED:
        CMParentColorChanged(Message);
        break;
    case CM_MOUSEENTER:
        CMMouseEnter(Message);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(Message);
        break;
    default:
        // Notifications without a case above, such as CM_VISIBLECHANGED or CM_CURSORCHANGED, end
        // up here. Derived classes that care about them override Dispatch, WndProc or
        // DefaultHandler.
        DefaultHandler(Message);
        break;
    }
}

void TControl::WMPaint(TMessage &Message)
{
    auto *painter = reinterpret_cast<QPainter *>(Message.WParam);
    if (!painter)
        return;
    TCanvas *canvas = Canvas();
    canvas->Lock();
    // The painter is only lent for the duration of Paint. Both the normal and the exception path
    // unbind it and unlock, so the canvas never keeps a painter that the container has finished
    // with.
    canvas->SetHandle(painter);
    try {
        Paint();
    } catch (...) {
        canvas->SetHandle(nullptr);
        canvas->Unlock();
        throw;
    }
    canvas->SetHandle(nullptr);
    canvas->Unlock();
}

void TControl::WMMouse(TMessage &Message)
{
    const TShiftState shift = TShiftState::fromInt(std::uint32_t(Message.WParam));
    const int x = mouseX(Message.LParam), y = mouseY(Message.LParam);
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        break;
    case WM_LBUTTONDOWN:
        if (FControlStyle.contains(csCaptureMouse))
            SetMouseCapture(true);
        // The press only arms the click; the release decides whether it happens. The flag is set
        // before MouseDown, so a handler can still cancel the click by clearing csClicked.
        if (FControlStyle.contains(csClickEvents))
            FControlState.include(csClicked);
        MouseDown(mbLeft, shift, x, y);
        break;
    case WM_LBUTTONDBLCLK:
        if (FControlStyle.contains(csCaptureMouse))
            SetMouseCapture(true);
        // The second press does not arm csClicked, so a down, up, double-click, up sequence gives
        // one Click and one DblClick, not two clicks.
        if (FControlStyle.contains(csClickEvents))
            DblClick();
        MouseDown(mbLeft, shift + TShiftState{ssDouble}, x, y);
        break;
    case WM_LBUTTONUP:
        if (FControlStyle.contains(csCaptureMouse))
            SetMouseCapture(false);
        if (FControlState.contains(csClicked)) {
            // Disarmed before Click runs, so a handler that processes further messages cannot
            // trigger the same click twice. On a control 80 wide, a release at x = 90 calls
            // MouseUp but not Click.
            FControlState.exclude(csClicked);
            if (PtInRect(ClientRect(), Point(x, y)))
                Click();
        }
        MouseUp(mbLeft, shift, x, y);
        break;
    case WM_RBUTTONDOWN:
        MouseDown(mbRight, shift, x, y);
        break;
    case WM_RBUTTONDBLCLK:
        MouseDown(mbRight, shift + TShiftState{ssDouble}, x, y);
        break;
    case WM_RBUTTONUP:
        MouseUp(mbRight, shift, x, y);
        break;
    case WM_MBUTTONDOWN:
        MouseDown(mbMiddle, shift, x, y);
        break;
    case WM_MBUTTONDBLCLK:
        MouseDown(mbMiddle, shift + TShiftState{ssDouble}, x, y);
        break;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift, x, y);
        break;
    default:
        break;
    }
}

void TControl::CMHitTest(TMessage &Message)
{
    // The whole bounding rectangle counts as hit. A control with another shape overrides this and
    // leaves Result at 0 for points outside it, which lets ControlAtPos try the controls below.
    Message.Result = HTCLIENT;
}

void TControl::CMParentFontChanged(TMessage &)
{
    if (FParentFont && FParent) {
        FFont.Assign(*FParent->Font());
        // Assign can fire the font's change event, and FontChanged then clears the flag; without
        // this line the control would follow its container only once.
        FParentFont = true;
    }
}

void TControl::CMParentColorChanged(TMessage &)
{
    if (FParentColor && FParent) {
        if (FColor != FParent->Color()) {
            // Written directly, not through SetColor, which would end the following of the
            // container. An equal colour is skipped, so no needless notification runs down the
            // tree.
            FColor = FParent->Color();
            ColorPropertyChanged();
        }
        FParentColor = true;
    }
}

void TControl::CMMouseEnter(TMessage &)
{
    MouseEnter();
}

void TControl::CMMouseLeave(TMessage &)
{
    MouseLeave();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::ChangeScale(int M, int D)
{
    if (M != D && D != 0) {
        // While loading, only the parts marked in ScalingFlags are scaled; later zooms scale
        // everything.
        const TScalingFlags flags =
            IsLoading() ? FScalingFlags : TScalingFlags{sfLeft, sfTop, sfWidth, sfHeight, sfFont};
        const int l = flags.contains(sfLeft) ? MulDiv(FLeft, M, D) : FLeft;
        const int t = flags.contains(sfTop) ? MulDiv(FTop, M, D) : FTop;
        int w = FWidth, h = FHeight;
        if (flags.contains(sfWidth) && !FControlStyle.contains(csFixedWidth))
            w = flags.contains(sfLeft) ? MulDiv(FLeft + FWidth, M, D) - l : MulDiv(FWidth, M, D);
        if (flags.contains(sfHeight) && !FControlStyle.contains(csFixedHeight))
            h = flags.contains(sfTop) ? MulDiv(FTop + FHeight, M, D) - t : MulDiv(FHeight, M, D);
        SetBounds(l, t, w, h);
        // A font taken from the container is left alone, because the container's own font change
        // replaces it; scaling it here would also clear ParentFont.
        if (flags.contains(sfFont) && !FParentFont)
            FFont.SetSize(MulDiv(FFont.Size(), M, D));
    }
    // The flags serve one scaling only and are dropped even when M equals D.
    FScalingFlags = {};
}

TComponent *TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::SetParentComponent(TComponent *Value)
{
    SetParent(ClassCast<TWinControl>(Value)); // once per element read
}

void TControl::ReadState(TReader *Reader)
{
    // While this state is set, InsertControl does not invalidate the half-read control. It must be
    // cleared on an exception as well.
    FControlState.include(csReadingState);
    try {
        TComponent::ReadState(Reader);
    } catch (...) {
        FControlState.exclude(csReadingState);
        throw;
    }
    FControlState.exclude(csReadingState);
    if (FParent) {
        // Sent after reading, when ParentColor and ParentFont have their final values, so that the
        // container's colour and font are taken over only where the stream left them in force.
        Perform(CM_PARENTCOLORCHANGED);
        Perform(CM_PARENTFONTCHANGED);
    }
}

void TControl::Loaded()
{
    TComponent::Loaded();
}

// ---------------------------------------------------------------------------
// TControlCanvas

TControlCanvas::~TControlCanvas()
{
    // Done here because the base destructor can no longer reach this class's FreeHandle, and the
    // container would not get its painter back.
    if (handleCreated())
        TControlCanvas::FreeHandle();
}

void TControlCanvas::SetControl(TControl *Value)
{
    if (Value == FControl)
        return;
    // A painter already obtained has the old control's origin and clipping, so it is released
    // before the control changes.
    ReleaseHandle();
    FControl = Value;
}

bool TControlCanvas::CreateHandle()
{
    if (!FControl)
        return false;
    // A child draws through its container; a container without one on itself.
    TWinControl *parent = FControl->Parent();
    if (!parent)
        parent = dynamic_cast<TWinControl *>(FControl);
    if (!parent)
        return false;
    QPainter *painter = parent->BeginImmediatePaint(FControl, this);
    if (!painter)
        return false;
    // Remembered because the control may have moved to another container by the time the handle is
    // freed, and the painter must go back to the one that lent it.
    FImmediateParent = parent;
    setCreatedHandle(painter);
    return true;
}

void TControlCanvas::FreeHandle()
{
    if (!handleCreated())
        return;
    TWinControl *parent = FImmediateParent;
    FImmediateParent = nullptr;
    // The canvas lets go of the painter before the container ends the immediate paint. The stored
    // container was cleared beforehand, so it is told only once.
    TCanvas::FreeHandle();
    if (parent)
        parent->EndImmediatePaint(this);
}

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent *AOwner) : TControl(AOwner)
{
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
}

TWinControl::~TWinControl()
{
    // The children are detached, not deleted. With FParent cleared, their own destructors do not
    // call back into a container that no longer exists.
    for (TControl *c : FControls)
        c->FParent = nullptr;
    FControls.clear();
    FCaptureControl = nullptr;
}

int TWinControl::IndexOfControl(const TControl *AControl) const
{
    for (int i = int(FControls.size()) - 1; i >= 0; --i) {
        if (FControls[std::size_t(i)] == AControl)
            return i;
    }
    return -1;
}

void TWinControl::SetControlIndex(TControl *AControl, int Index)
{
    const int cur = IndexOfControl(AControl);
    if (cur < 0)
        return;
    // The control was found, so the list holds at least one entry and the clamp limits are valid.
    Index = std::clamp(Index, 0, int(FControls.size()) - 1);
    if (Index == cur)
        return;
    FControls.erase(FControls.begin() + cur);
    // Index is the final position, counted with the control already taken out: moving A to 2 in A,
    // B, C first leaves B, C and then gives B, C, A.
    FControls.insert(FControls.begin() + Index, AControl);
}

void TWinControl::SetControlOrder(std::vector<TControl *> Order)
{
    if (Order.size() != FControls.size())
        return;
    std::vector<TControl *> a = Order, b = FControls;
    // Sorted copies compare the two lists as sets with repeats, so an order that names a stranger,
    // or one child twice, is rejected and the old order stays.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b)
        return;
    FControls = std::move(Order);
}

void TWinControl::InsertControl(TControl *AControl)
{
    FControls.push_back(AControl);
    // The link must stand before the two messages, because their handlers read colour and font
    // through FParent. The new child is the topmost one.
    AControl->FParent = this;
    AControl->Perform(CM_PARENTCOLORCHANGED);
    AControl->Perform(CM_PARENTFONTCHANGED);
    ControlInserted(AControl);
    if (!AControl->ControlState().contains(csReadingState))
        AControl->Invalidate();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<std::intptr_t>(AControl), 1);
}

void TWinControl::RemoveControl(TControl *AControl)
{
    const int i = IndexOfControl(AControl);
    if (i < 0)
        return;
    // Everything that needs the link comes first: the notification, the hook, the invalidation and
    // the release of the capture. Only then are the list entry and FParent cleared.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<std::intptr_t>(AControl), 0);
    ControlRemoving(AControl);
    AControl->Invalidate();
    if (FCaptureControl == AControl)
        SetCaptureControl(nullptr);
    FControls.erase(FControls.begin() + i);
    AControl->FParent = nullptr;
}

void TWinControl::RemoveControls(const std::vector<TControl *> &List)
{
    std::unordered_set<const TControl *> leaving;
    leaving.reserve(List.size());
    for (TControl *c : List)
        if (c && c->FParent == this && leaving.insert(c).second) {
            Perform(CM_CONTROLCHANGE, reinterpret_cast<std::intptr_t>(c), 0);
            ControlRemoving(c);
            c->Invalidate();
            if (FCaptureControl == c)
                SetCaptureControl(nullptr);
        }
    if (leaving.empty())
        return;
    // One pass over the children instead of a search and a shift for each. FParent is cleared only
    // afterwards, since Invalidate above still needed it.
    std::erase_if(FControls, [&leaving](const TControl *c) { return leaving.contains(c); });
    for (TControl *c : List)
        if (c && leaving.contains(c))
            c->FParent = nullptr;
}

void FreeControls(const std::vector<TControl *> &Controls)
{
    std::vector<TControl *> list;
    std::unordered_set<const TControl *> seen;
    for (TControl *c : Controls)
        if (c && seen.insert(c).second) {
            // Owners are checked before anything is changed, so an exception here leaves every
            // control as it was.
            if (!c->Owner())
                throw EInvalidOperation(QStringLiteral("Component %1 has no owner to free it").arg(c->Name()));
            list.push_back(c);
        }
    // Grouped by owner and by parent, each group in the order given.
    auto groups = [&list](auto key) {
        using K = decltype(key(list.front()));
        std::vector<std::pair<K, std::vector<TControl *>>> r;
        std::unordered_map<K, std::size_t> at;
        for (TControl *c : list)
            if (K k = key(c)) {
                // The map gives each key its place in the result, which keeps groups in order of
                // first appearance: owners A, B, A give A with the first and third control, then B
                // with the second. A null key, such as a missing parent, forms no group.
                auto [it, fresh] = at.emplace(k, r.size());
                if (fresh)
                    r.emplace_back(k, std::vector<TControl *>());
                r[it->second].second.push_back(c);
            }
        return r;
    };
    if (list.empty())
        return;
    std::unordered_map<const TComponent *, std::unique_ptr<TComponent>> owned;
    owned.reserve(list.size());
    for (auto &[owner, group] : groups([](TControl *c) { return c->Owner(); }))
        for (std::unique_ptr<TComponent> &p :
             owner->RemoveComponents(std::vector<TComponent *>(group.begin(), group.end()))) {
            // The address is taken before the move empties the pointer, as it is the key for
            // finding the control again.
            const TComponent *c = p.get();
            owned.emplace(c, std::move(p));
        }
    // All are marked before the first one leaves its parent, so ControlRemoving and the
    // notification handlers can see that the control is about to die.
    for (TControl *c : list)
        static_cast<TComponent *>(c)->IncludeState(csDestroying);
    for (auto &[parent, group] : groups([](TControl *c) { return c->Parent(); }))
        parent->RemoveControls(group);
    // Destruction follows the caller's order, not the grouping by owner; the map serves only for
    // lookup.
    for (TControl *c : list)
        if (auto it = owned.find(c); it != owned.end())
            it->second.reset();
}

TControl *TWinControl::ControlAtPos(const TPoint &P, bool AllowDisabled) const
{
    // Searched from the top of the z-order down, so the first child that accepts the point wins.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl *c = *it;
        if (!c->Visible() || !(c->Enabled() || AllowDisabled))
            continue;
        if (!PtInRect(c->BoundsRect(), P))
            continue;
        // The point is passed in the child's own coordinates: (50, 40) over a child at (30, 10)
        // becomes (20, 30).
        if (c->Perform(CM_HITTEST, 0, mouseParam(P.X - c->Left(), P.Y - c->Top())) != 0)
            return c;
    }
    return nullptr;
}

void TWinControl::Broadcast(TMessage &Message)
{
    // A copy: a handler may add or remove children.
    const std::vector<TControl *> list = FControls;
    for (TControl *c : list) {
        c->WndProc(Message);
        // A nonzero result stops the round, so a child can keep the message from those above it in
        // z-order.
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(unsigned Msg)
{
    TMessage m;
    m.Msg = Msg;
    Broadcast(m);
}

void TWinControl::InvalidateRect(const TRect &R, bool Erase)
{
    if (TWinControl *p = Parent()) {
        TRect r = R;
        // The rectangle is moved into the parent's coordinates at each level; a left edge of 5 in
        // a container at Left 100 becomes 105. A container without a parent ends the climb, and
        // one that paints overrides this method.
        OffsetRect(r, Left(), Top());
        p->InvalidateRect(r, Erase);
    }
}

QPainter *TWinControl::BeginImmediatePaint(TControl *, TControlCanvas *)
{
    return nullptr;
}

void TWinControl::SetCaptureControl(TControl *AControl)
{
    FCaptureControl = AControl;
}

TPoint TWinControl::ClientOrigin() const
{
    // Without a parent, Left and Top are already screen coordinates, which ends the recursion.
    if (!Parent())
        return {Left(), Top()};
    return TControl::ClientOrigin();
}

bool TWinControl::Showing() const
{
    return Visible() && (!Parent() || Parent()->Showing());
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    // Children that follow this font copy it, which fires their own FontChanged, so the change
    // reaches nested containers level by level and stops at a child with a font of its own.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::ColorPropertyChanged()
{
    TControl::ColorPropertyChanged();
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TScrollingWinControl::ScrollChildren(int DeltaX, int DeltaY)
{
    if (DeltaX == 0 && DeltaY == 0)
        return;
    for (TControl *c : ControlList())
        c->UpdateBoundsRaw(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
}

// ---------------------------------------------------------------------------
// Stream properties

void registerControls()
{
    // The names carry no values, so they must stay in the order in which the enumerators are
    // declared.
    registerEnum<TAlign>("TAlign",
                         {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    registerEnum<TAlignment>("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    registerEnum<THelpType>("THelpType", {"htKeyword", "htContext"});
    registerEnum<TBorderStyle>("TBorderStyle", {"bsNone", "bsSingle"});
    registerEnum<TTextLayout>("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});

    publishProperties<TMargins>([](TPublisher<TMargins> &p) {
        // The default must equal the member's initial value, here 3, because a value left out of
        // the stream is simply the one the constructor gave. The defaults of TControl below follow
        // the same rule.
        p.integer("Left", &TMargins::Left, &TMargins::SetLeft).defaultValue(3);
        p.integer("Top", &TMargins::Top, &TMargins::SetTop).defaultValue(3);
        p.integer("Right", &TMargins::Right, &TMargins::SetRight).defaultValue(3);
        p.integer("Bottom", &TMargins::Bottom, &TMargins::SetBottom).defaultValue(3);
    });
    // What the class library's control publishes; CustomHint is a reference
    // to another component that no scheme sets, so it is not streamed.
    publishProperties<TControl>([](TPublisher<TControl> &p) {
        p.integer("Left", &TControl::Left, &TControl::SetLeft).range(-MaxStreamCoord, MaxStreamCoord);
        p.integer("Top", &TControl::Top, &TControl::SetTop).range(-MaxStreamCoord, MaxStreamCoord);
        // Negative sizes fall within the range too; Invalidate and Repaint do nothing for such a
        // control.
        p.integer("Width", &TControl::Width, &TControl::SetWidth).range(-MaxStreamCoord, MaxStreamCoord);
        p.integer("Height", &TControl::Height, &TControl::SetHeight).range(-MaxStreamCoord, MaxStreamCoord);
        p.cursor("Cursor", &TControl::Cursor, &TControl::SetCursor).defaultValue(crDefault);
        p.enumeration("HelpType", &TControl::HelpType, &TControl::SetHelpType).defaultValue(htContext);
        p.string("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword);
        p.integer("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).defaultValue(0);
        p.object("Margins", [](const TControl *c) { return c->Margins(); });
        p.boolean("AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins)
            .defaultValue(0);
        p.boolean("ParentCustomHint", &TControl::ParentCustomHint, &TControl::SetParentCustomHint)
            .defaultValue(1);
    });
}

// ---------------------------------------------------------------------------
// Cursors

namespace
{
QHash<int, QCursor> &customCursors()
{
    // Built on first use, so a cursor can be registered before the statics of this unit would
    // otherwise be ready.
    static QHash<int, QCursor> cursors;
    return cursors;
}
} // namespace

void SetScreenCursor(TCursor Id, const QCursor &Cursor)
{
    // Registering a number again replaces the earlier cursor.
    customCursors().insert(Id, Cursor);
}

QCursor CursorForId(TCursor Id)
{
    // Registered cursors are looked up first, so the program can also replace the shape of a
    // standard number. A number found in neither place gives the arrow.
    auto it = customCursors().constFind(Id);
    if (it != customCursors().constEnd())
        return *it;
    switch (Id) {
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    case crNone:
        return Qt::BlankCursor;
    default:
        return Qt::ArrowCursor;
    }
}
