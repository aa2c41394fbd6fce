#pragma once

// Light controls: elements of a scheme are not widgets but TControl objects
// that their container (the scheme box, a TWinControl) owns, paints in
// z-order, clips to their bounds and feeds with mouse messages. Thousands of
// them stay cheap: a control is a few fields and a vtable.
//
// Messages go through Perform -> WndProc -> Dispatch like the class library's
// window messages, so a control can drop what it must not handle (a hidden
// element drops paint, mouse and hit-test messages in its WndProc).

#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SetOf.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class QPainter;
class QCursor;
class TControl;
class TWinControl;
class TControlCanvas;

// ---------------------------------------------------------------------------
// Messages

struct TMessage {
    unsigned Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_PAINT = 0x000F; // WParam: QPainter* at the control's origin, clipped
constexpr unsigned WM_SETTEXT = 0x000C;
constexpr unsigned WM_GETTEXT = 0x000D;
constexpr unsigned WM_GETTEXTLENGTH = 0x000E;
constexpr unsigned WM_CANCELMODE = 0x001F;
constexpr unsigned WM_MOUSEMOVE = 0x0200; // WParam: TShiftState bits; LParam: mouseParam(x, y)
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;
constexpr unsigned WM_MOUSEFIRST = WM_MOUSEMOVE;
constexpr unsigned WM_MOUSELAST = WM_MBUTTONDBLCLK;
constexpr unsigned WM_USER = 0x0400;

// Notifications of the control framework.
constexpr unsigned CM_BASE = 0xB000;
constexpr unsigned CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr unsigned CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr unsigned CM_HITTEST = CM_BASE + 10; // LParam: mouseParam(x, y); Result nonzero = hit
constexpr unsigned CM_VISIBLECHANGED = CM_BASE + 11;
constexpr unsigned CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr unsigned CM_COLORCHANGED = CM_BASE + 13;
constexpr unsigned CM_FONTCHANGED = CM_BASE + 14;
constexpr unsigned CM_CURSORCHANGED = CM_BASE + 15;
constexpr unsigned CM_MOUSEENTER = CM_BASE + 19;
constexpr unsigned CM_MOUSELEAVE = CM_BASE + 20;
constexpr unsigned CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr unsigned CM_CONTROLCHANGE =
    CM_BASE + 54; // to the container: WParam TControl*, LParam 1 inserting / 0 removing

constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;

// Mouse coordinates travel in LParam as two 32-bit halves (no 16-bit limit).
constexpr std::intptr_t mouseParam(int x, int y)
{
    return std::intptr_t((std::uint64_t(std::uint32_t(y)) << 32) | std::uint32_t(x));
}
constexpr int mouseX(std::intptr_t lParam)
{
    return int(std::int32_t(std::uint64_t(lParam) & 0xFFFFFFFFu));
}
constexpr int mouseY(std::intptr_t lParam)
{
    return int(std::int32_t(std::uint64_t(lParam) >> 32));
}

// ---------------------------------------------------------------------------
// Types of the control framework

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSetOf<TShiftStateItem>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum THelpType { htKeyword, htContext };
enum TBorderStyle { bsNone, bsSingle };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

enum TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground
};
using TControlStyle = TSetOf<TControlStyleItem>;

enum TControlStateItem {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking
};
using TControlState = TSetOf<TControlStateItem>;

enum TScalingFlag { sfLeft, sfTop, sfWidth, sfHeight, sfFont, sfDesignSize };
using TScalingFlags = TSetOf<TScalingFlag>;

using TNotifyEvent = std::function<void(TPersistent *Sender)>;
using TMouseEvent =
    std::function<void(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TPersistent *Sender, TShiftState Shift, int X, int Y)>;

// An event slot the size of a pointer: most of the thousands of elements on a
// scheme never get a handler, and a handler copied from slot to slot (an
// element keeps its handlers beside the live ones) is shared, not copied.
// Assigned, tested and called like the std::function F it holds.
template <class F> class TEventSlot
{
public:
    TEventSlot() = default;
    TEventSlot(std::nullptr_t) {}
    // Any handler F takes; an empty one leaves the slot empty.
    template <class C, class = std::enable_if_t<!std::is_same_v<std::decay_t<C>, TEventSlot> &&
                                                !std::is_null_pointer_v<std::decay_t<C>> &&
                                                std::is_constructible_v<F, C &&>>>
    TEventSlot(C &&Fn)
    {
        F fn(std::forward<C>(Fn));
        if (fn)
            FBox = new TBox{{1}, std::move(fn)};
    }
    TEventSlot(const TEventSlot &Other) : FBox(Other.FBox)
    {
        if (FBox)
            FBox->Refs.fetch_add(1, std::memory_order_relaxed);
    }
    TEventSlot(TEventSlot &&Other) noexcept : FBox(std::exchange(Other.FBox, nullptr)) {}
    ~TEventSlot() { release(); }
    TEventSlot &operator=(const TEventSlot &Other)
    {
        TEventSlot(Other).swap(*this);
        return *this;
    }
    TEventSlot &operator=(TEventSlot &&Other) noexcept
    {
        TEventSlot(std::move(Other)).swap(*this);
        return *this;
    }

    explicit operator bool() const { return FBox != nullptr; }
    friend bool operator==(const TEventSlot &Slot, std::nullptr_t) { return !Slot.FBox; }

    // The handler stays alive while it runs, even when it clears or replaces
    // its own slot.
    template <class... A> void operator()(A &&...Args) const
    {
        const TEventSlot keep(*this);
        keep.FBox->Fn(std::forward<A>(Args)...);
    }

private:
    struct TBox {
        std::atomic<int> Refs;
        F Fn;
    };
    void swap(TEventSlot &Other) noexcept { std::swap(FBox, Other.FBox); }
    void release()
    {
        if (FBox && FBox->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete FBox;
        FBox = nullptr;
    }
    TBox *FBox = nullptr;
};

// Margins around an aligned control (published as "Margins").
class TMargins : public TPersistent
{
    VCL_DECLARE_CLASS(TMargins, TPersistent)
public:
    TMargins() = default;
    int Left() const { return FLeft; }
    void SetLeft(int v) { FLeft = v; }
    int Top() const { return FTop; }
    void SetTop(int v) { FTop = v; }
    int Right() const { return FRight; }
    void SetRight(int v) { FRight = v; }
    int Bottom() const { return FBottom; }
    void SetBottom(int v) { FBottom = v; }
    void Assign(const TPersistent *Source) override;

private:
    int FLeft = 3, FTop = 3, FRight = 3, FBottom = 3;
};

// ---------------------------------------------------------------------------
// TControl

// The Left, Top, Width and Height a stream may give a control. A polyline's
// point text reaches 999999 pixels from its corner and the canvas scrolls over
// what its elements cover, so a scheme never needs more than a million pixels
// either way; the reader refuses more. At the largest zoom (65535 %) twice
// that still fits an int, so zoomed geometry cannot overflow.
constexpr int MaxStreamCoord = 1000000;

class TControl : public TComponent
{
    VCL_DECLARE_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent *AOwner);
    ~TControl() override;

    // Bounds in the container's client coordinates.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Invalidates the old and the new area.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect &r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
    int ClientWidth() const { return FWidth; }
    int ClientHeight() const { return FHeight; }
    // Sets the bounds without invalidation or any other side effect, except
    // that a control owning a real window keeps it in place (BoundsUpdated).
    void UpdateBoundsRaw(int ALeft, int ATop, int AWidth, int AHeight);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    // Visible and every container up to the top showing.
    virtual bool Showing() const;

    TWinControl *Parent() const { return FParent; }
    virtual void SetParent(TWinControl *AParent);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    const QString &Hint() const { return FHelp ? FHelp->Hint : NoText(); }
    virtual void SetHint(const QString &Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value) { FParentShowHint = Value; }
    THelpType HelpType() const { return FHelpType; }
    void SetHelpType(THelpType Value) { FHelpType = Value; }
    const QString &HelpKeyword() const { return FHelp ? FHelp->HelpKeyword : NoText(); }
    void SetHelpKeyword(const QString &Value);
    int HelpContext() const { return FHelp ? FHelp->HelpContext : 0; }
    void SetHelpContext(int Value);
    TMargins *Margins() { return &FMargins; }
    const TMargins *Margins() const { return &FMargins; }
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool Value) { FAlignWithMargins = Value; }
    bool ParentCustomHint() const { return FParentCustomHint; }
    void SetParentCustomHint(bool Value) { FParentCustomHint = Value; }

    // The control's font; a change of it clears ParentFont. With ParentFont
    // the container's font replaces it whenever that changes.
    TFont *Font() { return &FFont; }
    const TFont *Font() const { return &FFont; }
    void SetFont(const TFont *Value) { FFont.Assign(*Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value) { FAlign = Value; }

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }
    TScalingFlags ScalingFlags() const { return FScalingFlags; }
    void SetScalingFlags(TScalingFlags Value) { FScalingFlags = Value; }

    // Painting. Invalidate asks the container to repaint the control's area
    // (not at once); Repaint paints it now; Paint draws the control on Canvas().
    virtual void Invalidate();
    virtual void Repaint();
    // Paints pending areas now (the container paints them on its next pulse anyway).
    void Update() {}
    virtual void Paint() {}
    // The canvas Paint draws on: a control canvas bound to this control,
    // made on first use. Controls with a canvas of their own override it.
    virtual TCanvas *Canvas();

    // Mouse capture by this control (inside its container).
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    // Coordinates: client of this control <-> client of the container <-> screen.
    TPoint ClientToParent(const TPoint &P) const { return {P.X + FLeft, P.Y + FTop}; }
    TPoint ParentToClient(const TPoint &P) const { return {P.X - FLeft, P.Y - FTop}; }
    virtual TPoint ClientOrigin() const; // screen position of the control's top-left
    TPoint ClientToScreen(const TPoint &P) const;
    TPoint ScreenToClient(const TPoint &P) const;

    // Z-order within the container.
    void BringToFront();
    void SendToBack();

    // Messages.
    std::intptr_t Perform(unsigned Msg, std::intptr_t WParam = 0, std::intptr_t LParam = 0);
    virtual void WndProc(TMessage &Message);
    // Routes to the handlers below; unknown messages go to DefaultHandler.
    virtual void Dispatch(TMessage &Message);
    virtual void DefaultHandler(TMessage &Message) { (void)Message; }

    // Zoom by M / D (the container's scale change).
    virtual void ChangeScale(int M, int D);

    // Streaming.
    bool HasParent() const override { return true; }
    TComponent *GetParentComponent() const override;
    void SetParentComponent(TComponent *Value) override;
    void Loaded() override;

    // The empty text the getters of unset rarely used texts return.
    static const QString &NoText();

    // Event slots.
    TEventSlot<TNotifyEvent> OnClick;
    TEventSlot<TNotifyEvent> OnDblClick;
    TEventSlot<TMouseEvent> OnMouseDown;
    TEventSlot<TMouseMoveEvent> OnMouseMove;
    TEventSlot<TMouseEvent> OnMouseUp;
    TEventSlot<TNotifyEvent> OnMouseEnter;
    TEventSlot<TNotifyEvent> OnMouseLeave;
    TEventSlot<TNotifyEvent> OnResize;

protected:
    // Mouse handlers (the dynamic methods of the class library).
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Resize();

    // Message handlers called by Dispatch.
    virtual void WMPaint(TMessage &Message);   // binds Canvas() to the painter, Paint()
    virtual void WMMouse(TMessage &Message);   // button and move messages
    virtual void CMHitTest(TMessage &Message); // Result := HTCLIENT
    virtual void CMParentFontChanged(TMessage &Message);
    virtual void CMParentColorChanged(TMessage &Message);
    virtual void CMMouseEnter(TMessage &Message);
    virtual void CMMouseLeave(TMessage &Message);

    // The font's change event: ParentFont off, repaint.
    virtual void FontChanged();
    // After UpdateBoundsRaw (scrolling, zoom): a control with a real window
    // moves it along.
    virtual void BoundsUpdated() {}
    // After Color changed: repaint (a container also tells its children).
    virtual void ColorPropertyChanged();
    void ReadState(TReader *Reader) override;
    bool IsLoading() const { return ComponentState().contains(csLoading); }

private:
    friend class TWinControl;
    void fontChangedSlot(TGraphicsObject *);
    // Hint and help texts, which few controls have: made on the first
    // non-empty write.
    struct THelpTexts {
        QString Hint;
        QString HelpKeyword;
        int HelpContext = 0;
    };
    THelpTexts *helpTexts();

    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TWinControl *FParent = nullptr;
    TFont FFont;
    TMargins FMargins;
    std::unique_ptr<TControlCanvas> FCanvas;
    std::unique_ptr<THelpTexts> FHelp;
    TColor FColor = clWindow;
    TCursor FCursor = crDefault;
    TControlStyle FControlStyle;
    TControlState FControlState;
    TScalingFlags FScalingFlags;
    TAlign FAlign = alNone;
    THelpType FHelpType = htContext;
    bool FVisible = true;
    bool FEnabled = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FParentFont = true;
    bool FParentColor = true;
    bool FAlignWithMargins = false;
    bool FParentCustomHint = true;
};

// ---------------------------------------------------------------------------
// A canvas bound to a control: while its container paints, the container
// binds it to the paint; at any other moment (blinking, an immediate repaint)
// it asks the container for a painter on the current picture of the screen.

class TControlCanvas : public TCanvas
{
public:
    explicit TControlCanvas(TControl *AControl = nullptr) : FControl(AControl) {}
    ~TControlCanvas() override;
    TControl *Control() const { return FControl; }
    void SetControl(TControl *Value);

protected:
    bool CreateHandle() override;
    void FreeHandle() override;

private:
    TControl *FControl;
    TWinControl *FImmediateParent = nullptr;
};

// ---------------------------------------------------------------------------
// A control that holds child controls: the scheme box implements the
// painting and mouse parts; the child list and z-order live here.

class TWinControl : public TControl
{
    VCL_DECLARE_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent *AOwner);
    ~TWinControl() override;

    // Children in z-order, the bottom one first.
    int ControlCount() const { return int(FControls.size()); }
    TControl *Controls(int Index) const { return FControls.at(std::size_t(Index)); }
    const std::vector<TControl *> &ControlList() const { return FControls; }
    int IndexOfControl(const TControl *AControl) const;
    void SetControlIndex(TControl *AControl, int Index);
    // All children in a new order at once; ignored unless Order holds
    // exactly the children.
    void SetControlOrder(std::vector<TControl *> Order);

    // The topmost visible child under P (client coordinates) that takes the
    // point (CM_HITTEST); disabled children count only with AllowDisabled.
    TControl *ControlAtPos(const TPoint &P, bool AllowDisabled = false) const;

    // Sends a message to every child.
    void Broadcast(TMessage &Message);

    // What the painting container supplies. Defaults do nothing.
    // Marks a client rectangle for repainting (not at once).
    virtual void InvalidateRect(const TRect &R, bool Erase = true);
    // Repaints a client rectangle now.
    virtual void RepaintRect(const TRect &R) { InvalidateRect(R); }
    // A painter for drawing on a child outside painting, at the child's
    // origin and clipped to it; EndImmediatePaint gives it back.
    virtual QPainter *BeginImmediatePaint(TControl *AControl, TControlCanvas *ACanvas);
    virtual void EndImmediatePaint(TControlCanvas *ACanvas) { (void)ACanvas; }

    TControl *CaptureControl() const { return FCaptureControl; }
    virtual void SetCaptureControl(TControl *AControl);

    // Screen position of the client area's top-left.
    TPoint ClientOrigin() const override;
    bool Showing() const override;

    // Sends a message without parameters to every child.
    void NotifyControls(unsigned Msg);

protected:
    // Called after a child was inserted or before it is removed.
    virtual void ControlInserted(TControl *AControl) { (void)AControl; }
    virtual void ControlRemoving(TControl *AControl) { (void)AControl; }
    void FontChanged() override;
    void ColorPropertyChanged() override;

private:
    friend class TControl;
    friend void FreeControls(const std::vector<TControl *> &Controls);
    void InsertControl(TControl *AControl);
    void RemoveControl(TControl *AControl);
    // Many at once, with one pass over the list; the others keep their order.
    void RemoveControls(const std::vector<TControl *> &List);

    std::vector<TControl *> FControls;
    TControl *FCaptureControl = nullptr;
};

// Scroll bar settings of a scrolling container.
class TControlScrollBar
{
public:
    virtual ~TControlScrollBar() = default;
    virtual int Position() const = 0;
    virtual void SetPosition(int Value) = 0;
    virtual int Range() const = 0;
    virtual void SetRange(int Value) = 0;
    virtual bool Tracking() const { return true; }
    virtual void SetTracking(bool) {}
    virtual int Increment() const { return 8; }
    virtual void SetIncrement(int) {}
};

// A container whose client area scrolls: scheme coordinates are client
// coordinates plus the scroll positions.
class TScrollingWinControl : public TWinControl
{
    VCL_DECLARE_CLASS(TScrollingWinControl, TWinControl)
public:
    explicit TScrollingWinControl(TComponent *AOwner) : TWinControl(AOwner) {}
    virtual TControlScrollBar *HorzScrollBar() = 0;
    virtual TControlScrollBar *VertScrollBar() = 0;
    const TControlScrollBar *HorzScrollBar() const
    {
        return const_cast<TScrollingWinControl *>(this)->HorzScrollBar();
    }
    const TControlScrollBar *VertScrollBar() const
    {
        return const_cast<TScrollingWinControl *>(this)->VertScrollBar();
    }
    TPoint ScrollPositions() const { return {HorzScrollBar()->Position(), VertScrollBar()->Position()}; }
    // Moves every child by (DeltaX, DeltaY) without side effects, as scrolling does.
    void ScrollChildren(int DeltaX, int DeltaY);
};

// Frees the controls as Free does each, in the order given, with one pass
// over each parent's and each owner's list instead of one per control: the
// controls that stay keep their order. They leave their parents before any
// is destroyed, already in destroying state (what a parent need not undo
// for a control about to die, its destructor does). Throws
// EInvalidOperation, freeing none, when one has no owner.
void FreeControls(const std::vector<TControl *> &Controls);

// Cursors by number: the standard ones map to Qt's shapes; the program
// registers its own (the element cursor 999, the panning hand 998).
void SetScreenCursor(TCursor Id, const QCursor &Cursor);
QCursor CursorForId(TCursor Id);

// Publishes the stream properties of TControl and names the enumerations of
// this unit; call once at start-up after registerGraphics().
void registerControls();
