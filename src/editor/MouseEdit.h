#pragma once

// Mouse editing of a scheme canvas: what a press, drag and release do to the
// elements (select, move with grid snapping, resize a line at its ends, move,
// insert and delete polyline vertices, open the property dialog), and how
// the palette's chosen kind is placed on the empty canvas or on a line.
// Each finished edit passes one record to OnEdit, the single place where the
// undo history takes it.

#include "platform/core/Geometry.h"
#include "platform/vcl/Controls.h"

#include <QPointer>

#include <functional>
#include <vector>

class QWidget;
class TMSB;
class TMyControl;
class TMyComponent;
class TMyPoliLine;
class TLine;
class TStringList;
class TComponent;
class QString;

// The palette's choice: the kind code of the tool (0 the pointer) and its
// sub-variant. One palette for the program.
struct TPaletteChoice {
    int tbElement = 0;
    int Variety = 0;
    // Called when the editing returns the palette to the pointer.
    std::function<void()> OnReturnToPointer;
    void ReturnToPointer();
};
extern TPaletteChoice PaletteChoice;

// Kinds of edit records.
enum TEditKind { edBounds, edMovePoint, edInsPoint, edDelPoint };
struct TEditRecord {
    TEditKind Kind = edBounds;
    // edBounds: (dx, dy, dw, dh); the elements it lists.
    TRect Offsets;
    std::vector<TControl *> Controls;
    // Vertex records: the point and its index.
    TPoint Point;
    int Index = 0;
};

class TMouseEdit
{
public:
    explicit TMouseEdit(TMSB *Box);
    ~TMouseEdit();

    TMSB *Box() const;

    // ---- options of the window
    bool AllMove = false;    // "Групповое перемещение", off until switched on
    bool Move = false;       // "Перемещение" (panning)
    bool LineSelect = false; // "Выделять линии"
    bool TMASelect = false;  // "Выделять совпадающие ТМА"
    bool ShowAnchorPoints = false;
    // Layer of new elements, asked at each placing (the window's layer box
    // may change at any time); unset or below 0 they keep their own.
    std::function<int()> CurrentLayer;
    const TStringList *Layers = nullptr; // for the layer visibility of new elements
    // While set the window is in a viewing mode and element presses do nothing.
    bool ViewReal = false;
    // Kind code and element of the last press on an element.
    int Sel_MyTag_ = 0;
    QPointer<QObject> DialogOwner;
    TMyControl *FDefControl = nullptr;
    // "Редактор новый": the right button selects and opens the group inspector.
    bool EditComp = false;
    // ---- topology views
    bool ViewTopo = false;     // a topology view is on
    bool TopoColoring = false; // the view "Цветовая раскраска шин"
    bool SelectTopo = false;   // "Выделять": a shown chain is selected

    // ---- hooks
    std::function<void(const TEditRecord &)> OnEdit;
    std::function<void(int Count)> OnSelectAction;
    // Right button over a selection: the edit context menu at client (X, Y).
    std::function<void(TPersistent *Sender, int X, int Y)> OnPopupMenu;
    // Opens the property dialog of the element; default: the registered dialog of its kind.
    std::function<void(TMyControl *Element)> OnEditProps;
    // A new element got its place on the canvas.
    std::function<void(TMyControl *Element)> OnPlaced;
    // Right button on a polyline vertex: the point menu at element (X, Y);
    // without it the edit context menu opens.
    std::function<void(TMyControl *Line, int X, int Y)> OnPointMenu;
    // "Редактор новый": the group inspector for the element.
    std::function<void(TMyControl *Element)> OnGroupInspector;
    // Ctrl+Alt on a bus in the bus colouring view: the bus-to-bus trace from
    // element point P.
    std::function<void(TMyComponent *Bus, TPoint P)> OnTraceBusToBus;
    // "Тест индикации на щите...": the armed test mode (0 or 1), or -1 while
    // no test is armed.
    std::function<int()> PanelTestMode;
    // After every change of the selection: while a panel test is armed each
    // selected element with an address is stamped, then OnSelectAction runs.
    void SelectionChanged(int Count);
    // The stamps of the selection; how many statements succeeded.
    int StampSelection();
    // The stored template of a ComponentTag key ("TLive.420"), or null.
    std::function<TComponent *(const QString &Key)> TemplateFor;
    // The picture file of a new picture element; empty when cancelled.
    // Without it the window's picture dialog asks.
    std::function<QString()> ChoosePicture;
    // Loads the chosen file into the new picture element (its name and
    // picture); false places nothing.
    std::function<bool(TMyControl *Element, const QString &File)> LoadPicture;

    // Installs the handlers on the canvas and on every element it owns.
    void InstallAll();
    void InstallHandlers(TMyControl *Element);

    // ---- handlers
    void CompMouseDown(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void CompMouseMove(TPersistent *Sender, TShiftState Shift, int X, int Y);
    void CompMouseUp(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void CompDblClick(TPersistent *Sender);
    void ScrollBoxMouseDown(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // ---- steps
    // Places the palette element with its top-left at client (X, Y); the new element or null.
    TMyControl *sb_Click(int X, int Y, const std::vector<TPoint> *PolyPoints = nullptr);
    // Places the palette element on a line at line point (X, Y); null when not allowed.
    TMyComponent *SB_Click_Line(TMyComponent *Sender, int X, int Y, bool KindPosition);
    void BeginCompDrag(TMyControl *Sender, int X, int Y);
    void MoveSelected(int dx, int dy);
    void ApplyPaletteVariety(TMyControl *Element);
    void SelectLinked(TMyControl *Sender, bool Select);
    bool HitPolylinePoint(TMyControl *Line, int X, int Y);
    void EditCompProps(TMyControl *Sender, int X, int Y);
    // Selects (or unselects) every member of the shown chain.
    void SelectChainElements(bool Select);
    // Moves a frame left/top so that the reference point lands on the grid
    // (plus one); shared by drags and tests.
    static int SnapOffset(int r, int Grid, int a);

private:
    void record(TEditRecord R);
    bool topoPress(TMyControl *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void applyTemplate(TMyControl *Element);
    static void applyLineVariety(TLine *Line, int Variety);
    void keepFullPoints(TMyPoliLine *Line) const;
    void setGestureCursor(int Cursor);
    void startVertexDrag(TMyPoliLine *Line, int X, int Y);
    void endDrag(TMyControl *Sender);
    int marginOf(const TMyControl *C) const;

    QPointer<TMSB> FBox;
    // The element handlers, one pair shared by every element of the canvas.
    TEventSlot<TMouseEvent> FElementMouseDown;
    TEventSlot<TNotifyEvent> FElementDblClick;
    // Drag state of the gesture.
    TPoint DragStart;
    TPoint DragOffset;
    TRect ShapeStart; // left, top, width, height
    TPoint SelShapeStart;
    bool FResizing = false;
    int FEndTag = 0;
    bool FDragging = false;
    bool FGroupMove = false;
};

// The panel indication test of one element: stamps the row of its address
// in MAIN (DATE_SHIELD for test mode 1, ACT_TIME for 0) with the server time,
// committed by itself. False when the statement failed (reported) or wrote nothing.
bool StampPanelTest(const QString &TMA, int TestMode);
