#pragma once

// The undo and redo history of one editor window: at most 64 records of the
// editing steps made on its open scheme, each undone and redone as one step.
// Records refer to elements through guarded references that turn null when
// the element is destroyed, so a command that frees elements without a
// record of its own (line to polyline, merging, bulk commands) never leaves
// a record acting on a freed element: its entries are skipped. Positions are
// canvas positions (client position plus scroll positions) at 100 % zoom:
// records are replayed only at 100 %, and a change recorded at another zoom
// is brought back to 100 % on the way in.

#include "platform/core/Geometry.h"
#include "platform/vcl/Classes.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TControl;
class TMSB;
class TMyControl;
class TMyPoliLine;

enum class TEditAction {
    edNone,
    edDelete,
    edPaste,
    edBounds,
    edProperty,
    edDelPoint,
    edInsPoint,
    edMovePoint,
    edSepPolyline,
    edAlign,
    edMnemoExt,
    edScaleLctn,
    edMirror,
    edUndoDelete,
    edUndoPaste,
    edUndoBounds,
    edUndoProperty,
    edUndoDelPoint,
    edUndoInsPoint,
    edUndoMovePoint,
    edUndoSepPolyline,
    edUndoAlign,
    edUndoMnemoExt,
    edUndoScaleLctn,
    edUndoMirror
};
// The kind of a record in force and its undone twin.
constexpr int kEditUndoShift = 12;
inline TEditAction UndoneAction(TEditAction a)
{
    return TEditAction(int(a) + kEditUndoShift);
}
inline TEditAction InForceAction(TEditAction a)
{
    return int(a) > kEditUndoShift ? TEditAction(int(a) - kEditUndoShift) : a;
}
// edDelPoint..edMovePoint.
inline bool IsPointEditAction(TEditAction a)
{
    return a >= TEditAction::edDelPoint && a <= TEditAction::edMovePoint;
}

constexpr int kEditHistMax = 64;

// Where an element lies, at 100 %: its canvas position and size, the
// picture inside it (left, top, width, height; picture elements only) and a
// polyline's points. Undo puts back exactly this: the picture's place too,
// which a re-fit of the element would move.
struct TElementPlace {
    int X = 0, Y = 0;
    TPoint Size;
    TRect Pict;
    std::vector<TPoint> Points;
    bool operator==(const TElementPlace &) const = default;
};

// One element's old value in a property record. A whole-element record (a
// property dialog writing many values) keeps snapshots instead.
struct TControlPropItem {
    TGuard<TControl> MyControl;
    QVariant PropValue;
    std::unique_ptr<TPersistent> PropObject;
    // Whole-element records: the element before and after and where each lay.
    std::unique_ptr<TComponent> Before, After;
    TElementPlace BeforePlace, AfterPlace;
};

struct TAlignHistItem {
    TGuard<TControl> Control;
    // Aligning to the grid also rounds line lengths and snaps polyline
    // points: the whole place before and after.
    TElementPlace Old, New;
};

struct TScaleHistItem {
    TGuard<TControl> Control;
    // The place before the step (after it, once undone).
    TElementPlace Place;
};

struct TEditHistRec {
    TEditAction Action = TEditAction::edNone;
    // Live elements or detached copies, by kind; copies are owned in Copies.
    std::vector<TGuard<TControl>> ControlList;
    std::vector<std::unique_ptr<TControl>> Copies;
    QString PropNameEn;
    QString PropNameRu;
    QVariant PropNewValue;
    int dx_ = 0, dy_ = 0, dw_ = 0, dh_ = 0;
    int Point_dx = 0, Point_dy = 0, Point_no = 0;
    std::unique_ptr<TPersistent> PropNewObject;
    TTypeKind PropTypeKind = tkUnknown;
    std::vector<TControlPropItem> PropItems;
    std::vector<TAlignHistItem> AlignItems;
    std::vector<TScaleHistItem> ScaleItems;
    // edMirror, and an edBounds resize recorded with its elements: where each
    // element of ControlList lay before the step (after it, once undone).
    std::vector<TElementPlace> Places;
    // edSepPolyline: offsets of the points split off.
    std::vector<TPoint> Offsets;
    // Point records: the polyline's points in canvas coordinates before the
    // change, to tell whether an unrecorded command changed the points since.
    std::vector<TPoint> PointsBefore;
    // Whole-element records (a property dialog): caption of the step.
    bool WholeElements = false;
};

class TEditHist
{
public:
    TEditHist();
    ~TEditHist();
    TEditHist(const TEditHist &) = delete;
    TEditHist &operator=(const TEditHist &) = delete;

    // The canvas the records work on; a new canvas empties the history.
    void SetBox(TMSB *Box);
    TMSB *Box() const { return FBox; }

    int FEditHistCount = 0;
    int FEditHistUndoItem = 0;
    const TEditHistRec &Record(int Index) const { return FEditHistory.at(std::size_t(Index)); }
    TEditHistRec &Record(int Index) { return FEditHistory.at(std::size_t(Index)); }

    // ---- hooks of the window
    // A restored or recreated element gets the window's handlers and layer visibility.
    std::function<void(TMyControl *Element)> OnInstall;
    // Elements leave the selection before they are freed.
    std::function<void(const std::vector<TMyControl *> &Elements)> OnUnselect;
    // After undo and redo, when the current element is selected.
    std::function<void()> OnMyInsp;
    // The captions changed.
    std::function<void()> OnCaptions;
    // The extension of the scheme (vertical or not) at At by By pixels.
    std::function<void(bool Vertical, int At, int By)> OnExtendScheme;
    // The mirror about Axis of the elements.
    std::function<void(bool LeftRight, int Axis, const std::vector<TControl *> &Elements)> OnMirror;
    // A shape or direction value applied with re-bounding; default: the plain setter.
    std::function<void(TMyControl *Element, const QString &Name, const QVariant &Value)> OnOrientation;

    // ---- recording
    TEditHistRec *AddEditHistItem(TEditAction Action, bool FillCtrlsList);
    TEditHistRec *AddBoundsHistItem(int dx, int dy, int dw, int dh);
    // The same with the elements about to be moved or resized: the places of
    // resized ones are kept, so that undo gives back a picture's place as it was.
    TEditHistRec *AddBoundsHistItem(int dx, int dy, int dw, int dh, const std::vector<TControl *> &Controls);
    TEditHistRec *AddPropHistItem(const QString &NameEng, const QString &NameRus, TTypeKind TypeKind,
                                  const QVariant &NewValue);
    TEditHistRec *AddPropHistItem(const QString &NameEng, const QString &NameRus,
                                  const TPersistent *NewValue);
    TControlPropItem *AddControlPropItem(TEditHistRec *UndoControls, TMyControl *MyControl,
                                         const QString &PropName);
    // One step for elements a dialog rewrites as a whole.
    TEditHistRec *AddElementsHistItem(const QString &Caption, const std::vector<TMyControl *> &Elements);
    void AddPointHistItem(TEditAction Action, TMyPoliLine *AMyPolyLine, TPoint APoint, int PointNo);
    // A split: Line keeps points 0..PointNo, Tail holds the rest.
    void AddSepPolylineHistItem(TMyPoliLine *Line, TMyPoliLine *Tail, int PointNo);
    void AddAlignHistItem(bool ForAll);
    void AfterAlignHistItem();
    void AddMnemoExtHistItem(int FromX, int FromY, int HorzExt, int VertExt);
    void AddScaleLctnHistItem(int kX, int kY);
    void AddMirrorHistItem(bool LeftRight, int Axis);
    // A detached copy of an element in canvas coordinates, kept by the record.
    std::unique_ptr<TControl> CreateUndoControl(TControl *MyControl) const;
    TControl *AddUndoControl(TEditHistRec *UndoControls, TControl *MyControl);

    // ---- the history
    void FreeEditHistItem(int Index);
    void ClearEditHistory();
    void ReplaceHistControl(const TControl *Old, TControl *New, int FromIndex, int ToIndex);
    // Every reference of the map's keys in records FromIndex..ToIndex
    // becomes the value: one pass for a whole command.
    using TControlMap = std::unordered_map<const TControl *, TControl *>;
    void ReplaceHistControls(const TControlMap &Map, int FromIndex, int ToIndex);
    // New elements of the canvas from detached copies (the clipboard's),
    // moved by Shift, installed by the window and put in layer order.
    std::vector<TMyControl *> PlaceCopies(const std::vector<const TControl *> &Copies, TPoint Shift);
    // False when nothing was undone (or redone).
    bool Undo();
    bool Redo();
    QString UndoCaption() const;
    QString RedoCaption() const;
    void UpdateUndoCaptions();
    // Replay needs the canvas at 100 %.
    bool CanReplay() const;

private:
    TEditHistRec &open(TEditAction Action);
    TPoint scroll() const;
    int toFull(int Value) const;
    TMyControl *placeCopy(const TControl *Copy, TPoint Shift, bool Restoring);
    // The copies of R come back as elements with their numbers; references
    // in records From..To follow.
    void restoreCopies(TEditHistRec &R, int From, int To);
    // Entries First.. of R (live elements) become detached copies and the
    // elements are freed; references in records From..To follow.
    void detachElements(TEditHistRec &R, std::size_t First, int From, int To);
    void setProperty(TControl *Element, const TEditHistRec &R, const QVariant &Value,
                     const TPersistent *Object);
    void applyPoint(TEditHistRec &R, bool Insert);
    void movePoint(TEditHistRec &R);
    bool pointsAsExpected(const TEditHistRec &R, bool Undoing) const;
    bool pointsReplayable(const TEditHistRec &R, bool Undoing) const;
    // A polyline's points in 100 % canvas coordinates, and relative to it.
    std::vector<TPoint> canvasPoints(TMyPoliLine *Line) const;
    std::vector<TPoint> fullPoints(TMyPoliLine *Line) const;
    bool zoomed(TMyPoliLine *Line) const;
    void undoElements(TEditHistRec &R, bool Undoing);
    // One step of the record at R back (Undoing) or forward; false when
    // its points no longer match.
    bool replay(int R, bool Undoing);
    // Undoing a split: the part split off joins its line again; redoing it
    // splits the line once more.
    void rejoinPolyline(TEditHistRec &R, int At);
    void splitPolyline(TEditHistRec &R, int At, TPoint Scroll);
    // Where an element lies now, and putting it back there exactly.
    TElementPlace placeOf(TControl *Element) const;
    void putPlace(TControl *Element, const TElementPlace &Place) const;
    // Each element of the list goes to its place and the place takes where it was.
    void swapPlaces(std::vector<TGuard<TControl>> &Elements, std::vector<TElementPlace> &Places) const;
    void repaint();
    void afterStep();

    std::array<TEditHistRec, kEditHistMax + 1> FEditHistory; // 1..64
    TMSB *FBox = nullptr;
};

// The caption of a record in its undo or redo form.
QString EditHistCaption(const TEditHistRec &R, bool Undo);
