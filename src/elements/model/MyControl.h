#pragma once

// The base of every scheme element: kind code and caption, kind flags,
// behaviour switches, direction, telemetry address, layer, jump targets,
// hints, selection, the 100 % rectangle kept beside the zoomed bounds, and
// its own element canvas.

#include "elements/model/MyControl_Canvas.h"
#include "elements/model/MyControl_Types.h"
#include "platform/vcl/Controls.h"

#include <QString>

class QMenu;
class TStringList;
class TMyControl;

// What an element asks of the scheme box beyond a scrolling container: the
// zoom. The scheme box implements it; elements find it on their parent.
class IMyScrollBox
{
public:
    virtual ~IMyScrollBox() = default;
    // Zoom in percent.
    virtual int Scale() const = 0;
    // True while a zoom change runs: the geometry elements pass through then
    // is not their 100 % geometry.
    virtual bool Rescaling() const { return false; }
    // The inner value-text font elements with ParentFontIn follow.
    virtual const TFont *FontIn() const { return nullptr; }
    // An element's own geometry was set by an edit (not by a read or a zoom):
    // the box learns what moved without looking at every element.
    virtual void ElementGeometryChanged(TMyControl *Element) { (void)Element; }
};

// A font at 100 % zoom: the point size a zoom scales, and the exact height,
// so that coming back to 100 % gives the very font that was there (a height
// such as 14 pixels has no point size of its own).
struct TFontAt100 {
    int Size = 0;
    int Height = 0;
    bool Taken = false;
    void Take(const TFont &Font, int Zoom);
    void RestoreTo(TFont &Font) const;
    void RestoreSilentlyTo(TFont &Font) const;
};

class TMyControl : public TControl
{
    VCL_DECLARE_CLASS(TMyControl, TControl)
public:
    explicit TMyControl(TComponent *AOwner);
    ~TMyControl() override;

    // ---- published
    virtual int AngleRotate() const { return 0; }
    const QString &GroupsID() const { return rareText(&TRareTexts::GroupsID); }
    void SetGroupsID(const QString &v) { setRareText(&TRareTexts::GroupsID, v); }
    const QString &KadrGo() const { return rareText(&TRareTexts::KadrGo); }
    void SetKadrGo(const QString &v) { setRareText(&TRareTexts::KadrGo, v); }
    const QString &KadrInstr() const { return rareText(&TRareTexts::KadrInstr); }
    void SetKadrInstr(const QString &v) { setRareText(&TRareTexts::KadrInstr, v); }
    const QString &KadrExeFile() const { return rareText(&TRareTexts::KadrExeFile); }
    void SetKadrExeFile(const QString &v) { setRareText(&TRareTexts::KadrExeFile, v); }
    int KadrX() const { return FRare ? FRare->KadrX : 0; }
    void SetKadrX(int v);
    int KadrY() const { return FRare ? FRare->KadrY : 0; }
    void SetKadrY(int v);
    const QString &KadrOutForm() const { return rareText(&TRareTexts::KadrOutForm); }
    void SetKadrOutForm(const QString &v) { setRareText(&TRareTexts::KadrOutForm, v); }
    // The hint: setting it also sets ShowHint to (text not empty).
    void SetHint(const QString &Value) override;
    const QString &MyHint() const { return rareText(&TRareTexts::MyHint); }
    void SetMyHint(const QString &Value);
    int MyLevel() const { return FMyLevel; }
    void SetMyLevel(int v) { FMyLevel = v; }
    const QString &ProgTU() const { return rareText(&TRareTexts::ProgTU); }
    void SetProgTU(const QString &v) { setRareText(&TRareTexts::ProgTU, v); }
    const QString &ReportEXCEL() const { return rareText(&TRareTexts::ReportEXCEL); }
    void SetReportEXCEL(const QString &v) { setRareText(&TRareTexts::ReportEXCEL, v); }
    virtual int ShapeValue() const { return -1; }
    virtual void SetShapeValue(int Value) { (void)Value; }
    int SubTMA() const { return FSubTMA; }
    void SetSubTMA(int v) { FSubTMA = v; }
    const QString &TMA() const { return FTMA; }
    virtual void SetTMA(const QString &Value);
    int TypeTMA() const { return FTypeTMA; }
    bool Transparent() const { return !ControlStyle().contains(csOpaque); }
    virtual void SetTransparent(bool Value);
    // The transparency to store: the remembered one while hidden by a layer.
    bool StoredTransparent() const { return FInvisible ? FTransparent : Transparent(); }
    // Handler names read from a stream; handlers assigned in code have none
    // and are never written.
    const QString &OnMouseDownName() const { return rareText(&TRareTexts::OnMouseDownName); }
    void SetOnMouseDownName(const QString &v) { setRareText(&TRareTexts::OnMouseDownName, v); }
    const QString &OnMouseLeaveName() const { return rareText(&TRareTexts::OnMouseLeaveName); }
    void SetOnMouseLeaveName(const QString &v) { setRareText(&TRareTexts::OnMouseLeaveName, v); }

    // ---- public
    TWinControl *AssignedParent() const { return FAssignedParent; }
    // The scheme box this element lies on, or none.
    IMyScrollBox *SchemeBox() const;
    TScrollingWinControl *ScrollingParent() const;
    // Scroll positions of a scrolling parent, (0, 0) otherwise.
    TPoint ParentScrollPos() const;
    // Colour of the box behind the element (clWindow without one).
    TColor ParentBackgroundColor() const;
    virtual TVexCanvas *DrawCanvas();
    // The element's own canvas, when it has made one.
    TVexCanvas *OwnCanvas() const { return FCanvas.get(); }
    TCanvas *Canvas() override;
    QString ExtTMA() const;
    bool Invisible() const { return FInvisible; }
    void SetInvisible(bool Value);
    const QString &KindLabel() const { return FKindLabel; }
    TMyControlStyle MyControlStyle() const { return FMyControlStyle; }
    void SetMyControlStyle(TMyControlStyle v) { FMyControlStyle = v; }
    virtual int MyKind() const { return FMyTag; }
    TMyKindFlags MyKindFlags() const { return FMyKindFlags; }
    int MyTag_() const { return FMyTag; }
    const QString &SID() const { return rareText(&TRareTexts::SID); }
    void SetSID(const QString &v) { setRareText(&TRareTexts::SID, v); }
    virtual int UniqID() const { return -1; }
    QMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu *Value) { FPopupMenu = Value; }
    bool Select() const { return FSelect; }
    virtual void SetSelect(bool Value);
    bool SelectTMA() const { return FSelectTMA; }
    virtual void SetSelectTMA(bool Value);
    virtual ThvType TypeHV() const { return hvNo; }
    bool WebPainting() const { return FWebPainting; }
    void SetWebPainting(bool Value);
    void SetXLeft(int Value);
    void SetXTop(int Value);
    void SetXWidth(int Value);
    void SetXHeight(int Value);
    TDirection Direction() const { return FDirection; }
    virtual void SetDirection(TDirection Value);
    TPoint Koeff() const { return FKoeff; }
    int UniqIDField() const { return FUniqID; }
    // True while Assign runs (setters of descendants skip work then).
    bool Assigning() const { return FAssign; }

    // Event handlers: set on the live slots, or, while the element is hidden
    // by its layer, kept until it shows again. A slot passed in is shared
    // (one handler for every element of a canvas).
    void SetOnClick(TEventSlot<TNotifyEvent> Value);
    void SetOnDblClick(TEventSlot<TNotifyEvent> Value);
    void SetOnMouseDown(TEventSlot<TMouseEvent> Value);
    void SetOnMouseMove(TEventSlot<TMouseMoveEvent> Value);
    void SetOnMouseUp(TEventSlot<TMouseEvent> Value);
    // Takes the handlers of Src, live or kept, so they survive whether
    // either is hidden.
    void TakeMouseHandlersFrom(const TMyControl *Src);

    // ---- virtual operations
    virtual void GetStatusHint(QString &S);
    virtual int GetDrawLeft();
    virtual int GetDrawTop();
    void Paint() override {}
    virtual bool CanShow();
    // Ptr := the table of shape-variant names; result: index of its last entry.
    virtual int GetTypeStr(PArOfStr &Ptr);
    virtual void RestoreInitValues(TPoint Offs);
    virtual void SaveInitValues(TPoint Offs);
    virtual void MyInvalidate();
    virtual void MirrorLeftRight() {}
    virtual void MirrorTopBottom() {}
    virtual void MySetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    virtual void SetMyBounds(int ALeft, int ATop, int AWidth, int AHeight);
    virtual ThvType hvType(TShapeValue Value) const;
    virtual ThvType hvType(TDirection Value) const;
    virtual void WebPaint();
    // Picture as (left, top, width, height) packed into a TRect.
    virtual TRect GetPictBounds();
    virtual bool AdjustBounds() { return false; }
    // Takes what the stream carries beside the published properties (the
    // identifier, points, picture names, table cells); the whole-element undo
    // relies on it.
    virtual void CopyStreamData(const TMyControl *From);

    // ---- overrides
    void Assign(const TPersistent *Source) override;
    void DefineProperties(TFiler *Filer) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    TPoint ClientOrigin() const override;
    void SetParent(TWinControl *Value) override;
    void WndProc(TMessage &Message) override;
    void Invalidate() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void ChangeScale(int M, int D) override;

    // ---- other operations
    void SetVisSend(const TStringList *AStrings);
    TRect BoundsInMnemo() const;
    QString GetFirstHint() const;
    QString GetSecondHint() const;
    QString KindFlagsStr() const { return KindFlagsToStr(FMyKindFlags); }
    TRect ReadInitValues() const { return FInitRect; }
    void WriteInitValues(const TRect &LTRB) { FInitRect = LTRB; }
    TPoint GetArrOfPoint(int Index) const;
    void SetArrOfPoint(int Index, const TPoint &Value);
    TArrOfPoint &ArrOfPoint() { return FArrOfPoint; }
    void TransformPoints(TArrOfPoint &Dest, TArrOfPoint &Src, bool Mirror, const TPoint &Origin) const;
    void ShiftPoints(TArrOfPoint &Dest, const TArrOfPoint &Src, const TPoint &Origin) const;
    static void SetFontOrientation(TFont *Font, TAlignPosition Position);
    void PaintSelection();
    void SetDirectionKoeff(TDirection Value);
    // The status text for a mouse position in the parent's client coordinates.
    QString StatusHintAt(TPoint Mouse);
    // The last error a paint raised (painting never shows a message box).
    static QString LastPaintError();

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Click() override;
    void DblClick() override;
    void WMPaint(TMessage &Message) override;
    void CMHitTest(TMessage &Message) override;
    // Runs Paint (or WebPaint) and keeps any error away from the user.
    void safePaint();
    bool isLoading() const { return ComponentState().contains(csLoading); }
    // Records the 100 % values after a change of geometry, unless reading or
    // zooming (the one rule every setter follows).
    void saveInitIfPlaced();
    // Tells the scheme box that this element's geometry was set by an edit.
    void geometryChanged();
    // Pen width of the frame of a telemetry-searched element; 0: no frame.
    virtual int selectTMAFrameWidth() const { return 0; }

    // In an order that leaves no holes: an element is on a scheme thousands of times.
    TMyControlStyle FMyControlStyle;
    TMyKindFlags FMyKindFlags;
    int FMyTag = 0;
    QString FKindLabel;
    int FUniqID = 0;
    TDirection FDirection = pp0;
    TPoint FKoeff{0, 1};
    TRect FInitRect;
    TArrOfPoint FArrOfPoint;
    QString FTMA;
    int FTypeTMA = -1;
    bool FAssign = false;

private:
    // Jump targets, reports, program names and handler names: few elements
    // of a scheme have any, so they live in a block made on the first
    // non-empty write; the getters of an element without one return empty.
    struct TRareTexts {
        QString KadrGo, KadrInstr, KadrOutForm, KadrExeFile;
        QString MyHint, ReportEXCEL, ProgTU, SID, GroupsID;
        QString OnMouseDownName, OnMouseLeaveName;
        int KadrX = 0, KadrY = 0;
    };
    const QString &rareText(QString TRareTexts::*Field) const { return FRare ? (*FRare).*Field : NoText(); }
    void setRareText(QString TRareTexts::*Field, const QString &Value);
    TRareTexts *rare();
    // The handlers a layer takes while it hides the element (the live slots
    // are empty then), given back on showing; held only while hidden.
    struct THeldHandlers {
        TEventSlot<TNotifyEvent> OnClick, OnDblClick;
        TEventSlot<TMouseEvent> OnMouseDown, OnMouseUp;
        TEventSlot<TMouseMoveEvent> OnMouseMove;
        bool any() const;
    };
    THeldHandlers *held();
    THeldHandlers liveHandlers() const;
    void setLiveHandlers(THeldHandlers Value);

    TWinControl *FAssignedParent = nullptr;
    std::unique_ptr<TVexCanvas> FCanvas;
    std::unique_ptr<TRareTexts> FRare;
    QMenu *FPopupMenu = nullptr;
    std::unique_ptr<THeldHandlers> FHeld;
    int FMyLevel = 4;
    int FSubTMA = 0;
    bool FInvisible = false;
    bool FTransparent = true;
    bool FWebPainting = false;
    bool FSelect = false;
    bool FSelectTMA = false;
};

// Registers TMyControl, its enumerations and published properties.
void registerMyControl();
