#pragma once

// The scheme box: the scrolling surface one scheme lives on. It owns the
// elements (light TControl children), paints them in z-order into a picture
// of its client area, each clipped to its bounds, repaints only the areas
// that were invalidated, routes the mouse to the topmost visible, enabled
// element under the pointer (or to the one holding the capture), and zooms
// them by its Scale in percent. It keeps the table of elements by number,
// the grid, the topology and the map underlay, and is the root of the scheme
// stream: its stored properties and the sorted list of elements it writes.

#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"
#include "platform/vcl/Controls.h"
#include "topology/Topology.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QStringList>

class QDateTime;

#include <algorithm>
#include <functional>
#include <memory>

class TVexCanvas;
class TMyScrollBox;
class TTuvakShape;
class TBitmap;

// Kind of scheme.
enum TMnemoStatus { msBoard, msStation, msInfo };
// Levels of a map file and the kinds of map objects drawn (the map underlay's types).
enum TMapLevel { ml0, ml1, ml2, ml3, ml4, ml5, ml6, ml7 };
using TMapLevels = TSetOf<TMapLevel>;
enum TGISObjDrawKind { dkNone, dkPolygon, dkPolyline, dkPoint };
using TGISObjDrawKinds = TSetOf<TGISObjDrawKind>;

// The map underlay of a canvas; the GIS map subsystem plugs in here through
// MapUnderlayFactory.
class TMapUnderlay
{
public:
    virtual ~TMapUnderlay() = default;
    virtual void SetFileName(const QString &Value) = 0;
    virtual void SetLevels(TMapLevels Value) = 0;
    virtual void SetMapScale(int Value) = 0;
    virtual void SetShow(TGISObjDrawKinds Value) = 0;
    virtual TGISObjDrawKinds Show() const = 0;
    virtual bool HasMap() const = 0;
    virtual void Open(bool MakeLog) = 0;
    virtual void SetRedrawOnScroll(bool Value) = 0;
};
// Makes the underlay of a canvas when UseGISMap is switched on; empty until
// the map subsystem installs it.
extern std::function<std::unique_ptr<TMapUnderlay>(TMyScrollBox *Box)> MapUnderlayFactory;

// The editing grid of a canvas: a tile of GridMain x GridMain small cells
// that the editor canvas repeats over its background.
// The smallest grid step. A step below it means no grid: no snap, no tile,
// no rounding; the grid's setters (dialog, settings, scheme stream) keep
// every step at least this.
constexpr int MinGridStep = 1;
inline bool IsGridStep(int Step)
{
    return Step >= MinGridStep;
}

class TMnemoGrid : public TPersistent
{
    VCL_DECLARE_CLASS(TMnemoGrid, TPersistent)
public:
    explicit TMnemoGrid(TMyScrollBox *AOwner = nullptr) : FOwner(AOwner) {}
    int GridMain() const { return FGridMain; }
    void SetGridMain(int Value) { store(FGridMain, Value); }
    int GridWidth() const { return FGridWidth; }
    void SetGridWidth(int Value) { store(FGridWidth, std::max(Value, MinGridStep)); }
    int GridHeight() const { return FGridHeight; }
    void SetGridHeight(int Value) { store(FGridHeight, std::max(Value, MinGridStep)); }
    int GridDWidth() const { return FGridDWidth; }
    void SetGridDWidth(int Value) { store(FGridDWidth, Value); }
    int GridDHeight() const { return FGridDHeight; }
    void SetGridDHeight(int Value) { store(FGridDHeight, Value); }
    TColor GridColorB() const { return FGridColorB; }
    void SetGridColorB(TColor Value) { store(FGridColorB, Value); }
    TColor GridColorS() const { return FGridColorS; }
    void SetGridColorS(TColor Value) { store(FGridColorS, Value); }
    void Assign(const TPersistent *Source) override;

    // The tile for the owner's current scroll positions, made when missing;
    // null when the grid sizes give no sensible tile.
    const QImage *CreateBitmap();
    void DropBitmap() { FBitmap = QImage(); }
    const QImage &Bitmap() const { return FBitmap; }
    TMyScrollBox *Owner() const { return FOwner; }

private:
    template <class V> void store(V &field, V value)
    {
        if (field == value)
            return;
        field = value;
        DropBitmap();
    }
    QImage FBitmap;
    int FGridMain = 5;
    int FGridWidth = 8;
    int FGridHeight = 8;
    int FGridDWidth = 0;
    int FGridDHeight = 0;
    TColor FGridColorB = 0x707070;
    TColor FGridColorS = 0x101010;
    TMyScrollBox *FOwner;
};

// The stream properties "HorzScrollBar" and "VertScrollBar" of a canvas.
class TScrollBarProps : public TPersistent
{
    VCL_DECLARE_CLASS(TScrollBarProps, TPersistent)
public:
    explicit TScrollBarProps(TControlScrollBar *Bar = nullptr) : FBar(Bar) {}
    TControlScrollBar *Bar() const { return FBar; }
    // Settings the box does not use, kept so a scheme is written as it was read.
    int ButtonSize = 0, Margin = 0, Size = 0, ThumbSize = 0;
    TColor Color = clBtnHighlight;
    bool ParentColor = true, Smooth = false, Visible = true;

private:
    TControlScrollBar *FBar;
};

// Scroll bar of the box, over the Qt scroll bar: Range is the scrolled extent
// (scheme size), Position the scheme coordinate at the client's left or top.
class TBoxScrollBar : public TControlScrollBar
{
public:
    TBoxScrollBar(TMyScrollBox *box, Qt::Orientation orientation) : FBox(box), FOrientation(orientation) {}
    int Position() const override;
    void SetPosition(int Value) override;
    int Range() const override { return FRange; }
    void SetRange(int Value) override;
    bool Tracking() const override { return FTracking; }
    void SetTracking(bool Value) override;
    int Increment() const override { return FIncrement; }
    void SetIncrement(int Value) override;
    void updateQtBar();

private:
    TMyScrollBox *FBox;
    Qt::Orientation FOrientation;
    int FRange = 0;
    int FIncrement = 8;
    bool FTracking = true;
};

class TMyScrollBox : public QAbstractScrollArea,
                     public TScrollingWinControl,
                     public IMyScrollBox,
                     public ITopoHost
{
    Q_OBJECT
    VCL_DECLARE_CLASS(TMyScrollBox, TScrollingWinControl)
public:
    // Own the box either through a Qt parent or through a component owner.
    explicit TMyScrollBox(TComponent *AOwner, QWidget *parent = nullptr);
    ~TMyScrollBox() override;

    // Zoom in percent; setting another value rescales every element. Values
    // below MinBoxScale are ignored.
    static constexpr int MinBoxScale = 1;
    int Scale() const override { return FScale; }
    bool Rescaling() const override { return FRescaling; }
    void SetScale(int Value);
    // Inner font of value displays; a change is sent to every child as WM_USER+106.
    TFont *FontIn() { return &FFontIn; }
    const TFont *FontIn() const override { return &FFontIn; }
    void SetFontIn(const TFont *Value) { FFontIn.Assign(*Value); }
    // Sends WM_SETCOLORS (WM_USER+104) to every child.
    void ColorChanged();
    // The 100 % font sizes kept for zooming.
    virtual void SaveInitValues(const TPoint &Offs);
    virtual void RestoreInitValues(const TPoint &Offs);

    TControlScrollBar *HorzScrollBar() override { return &FHorzBar; }
    TControlScrollBar *VertScrollBar() override { return &FVertBar; }
    using TScrollingWinControl::HorzScrollBar;
    using TScrollingWinControl::VertScrollBar;
    // The range follows the elements (their right and bottom edges).
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value);

    // The drawing canvas of the box (client coordinates).
    TCanvas *Canvas() override;
    TVexCanvas *VexCanvas();

    // Painting.
    void InvalidateRect(const TRect &R, bool Erase = true) override;
    void RepaintRect(const TRect &R) override;
    void Invalidate() override;
    QPainter *BeginImmediatePaint(TControl *AControl, TControlCanvas *ACanvas) override;
    void EndImmediatePaint(TControlCanvas *ACanvas) override;
    // Paints what is pending and returns the picture of the client area.
    const QImage &ClientImage();
    // Paints the background and the children in z-order that meet Clip
    // (client coordinates) with a painter at the client origin.
    void PaintControls(QPainter &painter, const QRect &clip);
    // Paints the scheme area (X, Y, W, H) in scheme coordinates with its
    // top-left at the painter's origin (pictures and printing).
    void PaintTo(QPainter &painter, int X, int Y, int W, int H);
    // Area repainted by the last paint pass (tests and diagnostics).
    QRegion LastPaintedRegion() const { return FLastPainted; }

    // Mouse and capture.
    void SetCaptureControl(TControl *AControl) override;
    TControl *MouseControl() const { return FMouseControl; }

    TPoint ClientOrigin() const override;
    bool Showing() const override;

    TNotifyEvent OnScroll;
    // Status part of the hint of what is under the pointer (after "|").
    std::function<void(const QString &)> OnStatusHint;

    // Message numbers of the scheme box.
    static constexpr unsigned WM_SETCOLORS = WM_USER + 104;
    static constexpr unsigned WM_FONTINCHANGED = WM_USER + 106;

    // ---- the scheme
    TMnemoGrid *Grid() { return &FGrid; }
    const TMnemoGrid *Grid() const { return &FGrid; }
    int HSP() const { return FHSP; }
    void SetHSP(int Value) { FHSP = Value; }
    int VSP() const { return FVSP; }
    void SetVSP(int Value) { FVSP = Value; }
    // Display name of the scheme and its two menu levels.
    const QString &MnmName() const { return FMnmName; }
    void SetMnmName(const QString &Value) { FMnmName = Value; }
    const QString &MMenu1() const { return FMMenu1; }
    void SetMMenu1(const QString &Value) { FMMenu1 = Value; }
    const QString &MMenu2() const { return FMMenu2; }
    void SetMMenu2(const QString &Value) { FMMenu2 = Value; }
    // The local file name, or "ID" and the server identifier.
    const QString &NameBase() const { return FNameBase; }
    void SetNameBase(const QString &Value) { FNameBase = Value; }
    // The server identifier of a base name "ID<n>", -1 otherwise.
    int MnemoID() const;
    bool ShowMnm() const { return FShowMnm; }
    void SetShowMnm(bool Value) { FShowMnm = Value; }
    double MnmDateTime() const { return FMnmDateTime; }
    void SetMnmDateTime(double Value) { FMnmDateTime = Value; }
    // The user is working in the canvas with the mouse.
    bool MouseActive() const { return FMouseActive; }
    TMnemoStatus Status() const { return FStatus; }
    void SetStatus(TMnemoStatus Value);

    // The first element with the given TMA code, or null.
    TMyControl *FindMyComp(const QString &ATMA) const;

    // The rubber-band frame: a child of the box, hidden until a drag shows it.
    TTuvakShape *Shape = nullptr;
    // Picture of the scheme made for export; kept with the box once made.
    std::unique_ptr<TBitmap> Btmp;

    // ---- printing and pictures
    // Prints the scheme through the printer the printing subsystem installs
    // (SchemePrinter); AName names the print settings, DocName heads the stamp.
    void PrintMnemo(const QString &AName, const QString &DocName);
    // The whole scheme less the element border (DopLine) in Btmp, with a
    // frame and the stamp when Ramka; the box keeps the bitmap. Raises when
    // no picture of that size can be made.
    TBitmap *ThemeToBmp(const QString &DocName, bool Ramka);

    // ---- element numbers: slot N - 1 holds the element numbered N, or null
    int ResourceCount() const override { return int(FResources.size()); }
    TMyComponent *GetResource(int Index) const override;
    // The number an element that comes back (undo, redo) may carry: Wanted
    // when no other element holds it, else a free one, so that no two
    // elements share a number.
    int FreeURIFor(const TMyComponent *Element, int Wanted) const;
    // Number newly inserted elements (off after creation).
    bool AutoSetURI() const { return FAutoSetURI; }
    void SetAutoSetURI(bool Value) { FAutoSetURI = Value; }
    bool CanDropTopo() const override { return FCanDropTopo; }
    void SetCanDropTopo(bool Value) override { FCanDropTopo = Value; }
    // The topology no longer matches the numbers or the drawing.
    bool TopoInvalidate() const { return FTopoInvalidate; }
    // A line's points or sections changed under the topology: it stays for
    // the commands that read it, but is stale until built again.
    void MarkTopologyStale();

    // ---- topology (the element numbers tie it to the elements)
    // Not empty and, with CheckValid, valid: not invalidated by a number
    // change and not left behind by an element that moved since it was built
    // (only the elements that moved are looked at, so the refresher may ask).
    bool IsTopology(bool CheckValid);
    // As IsTopology(true), and every section still where the drawing puts it,
    // looked at whole: what a save may write as the scheme's topology.
    bool IsTopologyCurrent();
    // Notes a numbered element of the topology whose geometry an edit set.
    void ElementGeometryChanged(TMyControl *Element) override;
    TSchemeTopology *Topology() { return &FTopology; }
    const TSchemeTopology *Topology() const { return &FTopology; }
    // Builds from the drawing at 100 % zoom; nothing without numbered elements.
    void BuildTopo();
    void DropTopology();
    // The topology block appended to Block; false (nothing written) without topology.
    bool SaveTopology(QByteArray &Block) const { return FTopology.SaveTopology(Block); }
    bool SaveTopology(const std::function<void(const QByteArray &)> &Put) const
    {
        return FTopology.SaveTopology(Put);
    }
    // Reads a block; on failure no topology is left and the message is shown.
    // With Error the failure's message comes back there instead of being shown.
    bool LoadTopology(const QByteArray &Block, QString *Error = nullptr);
    void AddTopoJoin(TMyComponent *BaseComp, int BaseSection, TMyComponent *JoinComp, int JoinSection);
    int GetSectionCount(const TMyComponent *R) const { return FTopology.GetSectionCount(R); }
    int GetJoinCount(const TMyComponent *R, int Section) const { return FTopology.GetJoinCount(R, Section); }
    TMyComponent *GetJoinResource(const TMyComponent *R, int Section, int Index) const
    {
        return FTopology.GetJoinResource(R, Section, Index);
    }
    bool GetTopoSection(const TMyComponent *R, int Section, TTopoSection &S) const
    {
        return FTopology.GetTopoSection(R, Section, S);
    }
    int FindJoinResource(const TMyComponent *R, int Section, const TMyComponent *Find, int FindSection) const
    {
        return FTopology.FindJoinResource(R, Section, Find, FindSection);
    }
    bool ChainShown() const { return FTopology.ChainShown(); }

    // ITopoHost
    TPoint TopoScrollPos() const override;
    int TopoScale() const override { return FScale; }
    TColor TopoBackColor() const override;
    QString TopoSchemeName() const override { return FMnmName; }
    void RunAtFullScale(const std::function<void()> &Work) override;

    // ---- map underlay
    const QString &GISMapFileName() const { return FGISMapFileName; }
    void SetGISMapFileName(const QString &Value);
    TMapLevels GISMapLevels() const { return FGISMapLevels; }
    void SetGISMapLevels(TMapLevels Value);
    int GISMapScale() const { return FGISMapScale; }
    void SetGISMapScale(int Value);
    TGISObjDrawKinds GISMapShow() const { return FGISMapShow; }
    void SetGISMapShow(TGISObjDrawKinds Value);
    bool UseGISMap() const { return FUseGISMap; }
    void SetUseGISMap(bool Value);
    TMapUnderlay *GISMap() const { return FGISMap.get(); }
    void GISMapOpen(bool MakeLog);
    void ValidGISMapShow();
    bool UseNoParent() const { return FUseNoParent; }
    void SetUseNoParent(bool Value);

    // ---- coordinates: P relative to a child <-> scheme coordinates
    TPoint AbsPointCoord(const TControl *AControl, const TPoint &P) const;
    TRect AbsRectCoord(const TControl *AControl, const TRect &R) const;
    TPoint IntPointCoord(const TControl *AControl, const TPoint &P) const;
    // Scrolls the control (or the scheme point) to the middle of the view and
    // puts the mouse pointer on it.
    void CursorToComp(const TControl *AControl);
    void MouseTo(int X, int Y);

    // ---- scheme stream root
    // The elements the scheme stream writes: owned by Root, not temporary,
    // not bound to the map, by layer then kind code, stable among equals.
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;
    // Only elements: a canvas or the frame in a scheme would be dropped at the next save.
    bool AcceptsStreamChild(TClass Cls) const override;
    void DefineProperties(TFiler *Filer) override;
    // Writes the elements in scheme coordinates, however the view is scrolled.
    void WriteState(TWriter *Writer) override;
    // Reading a whole scheme in: the box is painted whole once it is read.
    void ReadState(TReader *Reader) override;
    TScrollBarProps *HorzScrollBarProps() { return &FHorzProps; }
    TScrollBarProps *VertScrollBarProps() { return &FVertProps; }

protected:
    // Zoom by M / D; only D = 100 (through Scale) does anything.
    void ChangeScale(int M, int D) override;
    // The box's own painting under the elements (the grid of the editor canvas).
    virtual void PaintWindow(QPainter &painter, const QRect &clip);
    // Painting over the elements on the screen only (rubber lines of a drag).
    virtual void PaintOverlay(QPainter &painter) { (void)painter; }
    void ControlInserted(TControl *AControl) override;
    void ControlRemoving(TControl *AControl) override;
    void FontChanged() override;
    void Dispatch(TMessage &Message) override;
    // The element table's side of the number messages of the elements.
    virtual void WMUriChange(TMessage &Message);
    virtual void WMUriFree(TMessage &Message);
    virtual void WMUriTake(TMessage &Message);
    virtual void CMControlChange(TMessage &Message);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class TBoxScrollBar;
    std::unique_ptr<TTuvakShape> FShape;
    void renderPending();
    void flushImmediate();
    void ensureBackImage();
    void scheduleRangeUpdate();
    void updateRange();
    void routeMouse(unsigned msg, const QPoint &pos, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
    void trackMouseControl(TControl *c);
    void reportScroll();

    TBoxScrollBar FHorzBar{this, Qt::Horizontal};
    TBoxScrollBar FVertBar{this, Qt::Vertical};
    std::unique_ptr<TVexCanvas> FVexCanvas;
    TFont FFontIn;
    int FScale = 100;
    bool FRescaling = false;
    TFontAt100 FInitTxtFont;
    TFontAt100 FInitPctFont;
    bool FAutoScroll = true;
    bool FRangeUpdatePending = false;
    bool FInPaint = false;
    bool FFlushPending = false;
    int FLastHorz = 0;
    int FLastVert = 0;

    QImage FBack;   // the client area as last painted
    QRegion FDirty; // areas of FBack to paint again
    QRegion FLastPainted;
    QPainter FImmediatePainter;
    TControlCanvas *FImmediateCanvas = nullptr;
    QRect FImmediateRect;
    TControl *FMouseControl = nullptr;

    void setResource(int URI, TMyComponent *Element);
    void freeResource(int URI);
    TMnemoGrid FGrid{this};
    TScrollBarProps FHorzProps{&FHorzBar};
    TScrollBarProps FVertProps{&FVertBar};
    int FHSP = 0, FVSP = 0;
    QString FMnmName, FMMenu1, FMMenu2, FNameBase;
    bool FShowMnm = true;
    double FMnmDateTime = 0;
    bool FMouseActive = false;
    TMnemoStatus FStatus = msStation;
    std::vector<TMyComponent *> FResources;
    bool FAutoSetURI = false;
    bool FCanDropTopo = true;
    bool FTopoInvalidate = false;
    // Numbers of topology elements whose geometry was set since the topology
    // was last looked at; IsTopology(true) compares only these.
    std::vector<int> FTopoMoved;
    TSchemeTopology FTopology{*this};
    std::unique_ptr<TMapUnderlay> FGISMap;
    QString FGISMapFileName;
    TMapLevels FGISMapLevels{ml0};
    int FGISMapScale = 500000;
    TGISObjDrawKinds FGISMapShow{dkPolygon, dkPolyline};
    bool FUseGISMap = false;
    bool FUseNoParent = false;
};

void registerMyScrollBox();

// The four lines of the stamp of a printed scheme and of its picture.
QStringList SchemeStampLines(const QString &DocName, const QDateTime &Now);
// The size of the scheme's picture: its extent less the element border.
QSize SchemePictureSize(TMyScrollBox *Box);
// The whole picture as PaintSchemePicture draws it with the font of c: with
// Ramka a band under the scheme holds the stamp, so the stamp covers nothing.
QSize SchemePictureSize(TMyScrollBox *Box, TCanvas &c, const QString &DocName, bool Ramka,
                        const QDateTime &Now);
// The scheme's picture on a canvas at its origin, with a frame and the stamp when Ramka.
void PaintSchemePicture(TMyScrollBox *Box, TCanvas &c, const QString &DocName, bool Ramka,
                        const QDateTime &Now);
// The print command of a box; the printing subsystem installs it at start-up.
extern std::function<void(TMyScrollBox *Box, const QString &AName, const QString &DocName)> SchemePrinter;
