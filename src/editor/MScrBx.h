#pragma once

// The editing canvas every editor window shows and the class that scheme
// streams name as their root. It keeps its elements in design state, shows
// the grid and keeps the element order by layer; it owns the selection and
// runs the captured drags: rubber band, panning, polyline drawing and
// polyline vertex dragging.

#include "editor/MyScrollBox.h"

#include <functional>
#include <memory>
#include <vector>

class TListOfSelect;
class TMyPoliLine;
class QWidget;

// The panning hand among the screen cursors.
constexpr int crPanning = 998;

// What a captured drag of the canvas draws.
enum TDrawType { dtLine, dtBox, dtAngle };

// The property dialog of an element kind, opened with the element's window
// as owner; the dialogs register themselves by MyTag.
using TEditorOpener = std::function<void(TMyControl *Element, QWidget *Owner)>;
void RegisterEditorClass(int MyTag, TEditorOpener Opener);
// The dialog of a kind, empty when none is registered.
TEditorOpener EditorClassByTag(int MyTag);

// Scheme coordinates of the status bar: "<px:x,y>" or, in millimetres, the
// values divided by 4 rounded half away.
QString StatusCoordText(int SchemeX, int SchemeY);
// The vertex snap: the nearest grid line plus one, in scheme coordinates; a
// point already there stays on the smallest drag.
int SnapToGridPlusOne(int Value, int Grid);

class TMSB : public TMyScrollBox
{
    Q_OBJECT
    VCL_DECLARE_CLASS(TMSB, TMyScrollBox)
public:
    explicit TMSB(TComponent *AOwner, QWidget *parent = nullptr);
    ~TMSB() override;

    // The grid is painted under the elements.
    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool Value);
    int PositionHSB() const { return HorzScrollBar()->Position(); }
    int PositionVSB() const { return VertScrollBar()->Position(); }
    int RangeHSB() const { return HorzScrollBar()->Range(); }
    int RangeVSB() const { return VertScrollBar()->Range(); }

    // Moves an element before the first element whose key (MyKind or MyLevel
    // shl 10) is greater than its own, else to the top; Order is ignored.
    void SetChildOrder(TComponent *Child, int Order);
    // Each of Children in turn as SetChildOrder would place it, in one pass.
    void SetChildrenOrder(const std::vector<TMyControl *> &Children);
    // While held, SetChildOrder only notes its elements; releasing places
    // them all in one pass (bulk placing stays linear).
    void HoldChildOrder(bool Hold);

    // ---- selection and drags
    std::unique_ptr<TListOfSelect> ListOfSelect;
    std::unique_ptr<TListOfSelect> ListOfSelectOld;
    TDrawType DrawType = dtBox;
    bool Capture = false;
    TPoint EndPtr, StartPtr, Point0;
    // Points of the polyline being drawn (scheme coordinates) or the two or
    // three points of the vertex being dragged (client coordinates, the
    // dragged vertex second).
    std::vector<TPoint> DrawPoints;
    // The element under the current gesture and the dragged vertex.
    TMyControl *CurControl = nullptr;
    int CurPointNo = 0;
    int CurPointPercent = 0;
    // The next press starts panning instead of a drag of its own.
    bool Panning = false;

    // The rubber-band frame at (l, t, w, h) with pen width pw, shown.
    void SetShape(int l, int t, int w, int h, int pw);
    void HideShape();
    // The drag machinery; installed as the canvas's handlers for a gesture.
    void SelMouseDown(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SelMouseMove(TPersistent *Sender, TShiftState Shift, int X, int Y);
    void SelMouseUp(TPersistent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Shows the scheme point of client point (X, Y) in the status bar.
    void StatusCoords(int X, int Y);
    // The screen cursor of a gesture (drag, size-all, panning) over every
    // window; crDefault returns to the default.
    void SetGestureCursor(int Cursor);
    int GestureCursor() const { return FGestureCursor; }

    // Runs after a rubber band with the new selection count.
    std::function<void(int Count)> OnSelectAction;
    // Places the drawn polyline: client top-left and its points made relative.
    std::function<void(int X, int Y, const std::vector<TPoint> &Points)> OnPlacePolyline;
    // A vertex drag ended: the polyline, the vertex and its new place.
    std::function<void(TMyPoliLine *Line, int Index, TPoint OldPoint)> OnVertexMoved;
    // After every zoom: the window's command-state refresher pulses.
    std::function<void()> OnScaleChanged;

protected:
    void ChangeScale(int M, int D) override;
    void Dispatch(TMessage &Message) override;
    void PaintWindow(QPainter &painter, const QRect &clip) override;
    void PaintOverlay(QPainter &painter) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void ControlRemoving(TControl *AControl) override;

private:
    void updateOverlay();
    void endCapture();
    bool FShowGrid = false;
    int F_X = 0, F_Y = 0;
    bool FPanningNow = false;
    bool FDrawingLine = false;
    int FGestureCursor = 0;
    QRect FOverlayRect;
    bool FHoldOrder = false;
    std::vector<TMyControl *> FHeldOrder;
};

// Registers TMSB for streaming (after registerMyScrollBox()).
void registerMScrBx();
