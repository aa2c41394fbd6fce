#pragma once

// The selection of a scheme canvas: the selected elements in the order they
// were added (the first is the reference of the centring alignments), with
// the operations on all of them, and the frame drawn around them. The list
// holds references only; callers keep the elements' Select flags in step.

#include "editor/TuvakShape.h"
#include "platform/core/Geometry.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class TControl;
class TMyComponent;
class TMyControl;
class TMyScrollBox;
class TListOfSelect;
class TStringList;

// Where a line crosses the container frame: the line, its section (0 for a
// straight line), the edge (0 left, 1 top, 2 right, 3 bottom) and the
// crossing in frame coordinates.
struct TContLineRec {
    TMyComponent *Line = nullptr;
    int Section = 0;
    int Edge = 0;
    TRect Rect;
};

// The dashed frame around the selection (solid and grown in container mode).
class TSelectShape : public TTuvakShape
{
public:
    explicit TSelectShape(TListOfSelect *List);
    void SetParent(TWinControl *Value) override;
    void Paint() override;

private:
    TListOfSelect *FList;
};

class TListOfSelect
{
public:
    TListOfSelect();
    ~TListOfSelect();
    TListOfSelect(const TListOfSelect &) = delete;
    TListOfSelect &operator=(const TListOfSelect &) = delete;

    int Count() const { return int(FItems.size()); }
    TControl *GetControl(int Index) const { return FItems.at(std::size_t(Index)); }
    TMyControl *Element(int Index) const;
    bool Contains(const TControl *Control) const;
    const std::vector<TControl *> &Items() const { return FItems; }
    // Empties the list (the callers hide the frame).
    void Clear();

    // Each hides the frame and ends container mode first; returns Count.
    // An element is never listed twice: adding a listed one keeps its place.
    int AddSel(TControl *Control);
    int RemoveSel(TControl *Control);
    int SetSel(TControl *Control, bool Act);
    // Many at once, with one pass over the list.
    int RemoveSels(const std::vector<TControl *> &Controls);

    // Bounds in client coordinates, all 0 for an empty list.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    int PctLeft() const;
    int PctTop() const;

    void TopSel();
    void TopNoTextSel();
    void BottomSel();
    void BottomNoTextSel();
    void LeftSel();
    void LeftNoTextSel();
    void RightSel();
    void RightNoTextSel();
    void VertCenterSel();
    void HorizontalCenterSel();
    void VertNoTextSel();
    void HorizontalNoTextSel();

    // One pixel: 1 up, 2 down, 3 left, 4 right; one undo record before moving.
    void ShiftSel(int Direction_);
    // MyLevel of every element, then its visibility from the layer list.
    void SetLayer(int lvl, const TStringList *Layers);

    bool AsContainer() const { return FAsContainer; }
    // Container mode: the frame grows by 10, finds where the lines of the
    // selection cross it (with a valid topology of the canvas) and is shown.
    void SetAsContainer(bool Value);
    TSelectShape *Shape() const { return FShape.get(); }
    // The canvas the list belongs to.
    TMyScrollBox *Canvas() const { return FCanvas; }
    void SetCanvas(TMyScrollBox *Value) { FCanvas = Value; }
    const std::vector<TContLineRec> &ContLineTopo() const { return FContLineTopo; }

    // Called after selection changes so that the group inspector refreshes.
    std::function<void(TListOfSelect *)> OnMyInsp;
    // Receives one bounds record (offsets and the listed elements) of a move.
    std::function<void(const TRect &Offsets, const std::vector<TControl *> &Controls)> OnBoundsRecord;

private:
    void hideFrame();
    std::vector<TControl *> FItems;
    // The same elements, to tell membership at once on large selections.
    std::unordered_set<const TControl *> FIndex;
    void add(TControl *Control);
    void remove(TControl *Control);
    void findCrossings();
    bool FAsContainer = false;
    TMyScrollBox *FCanvas = nullptr;
    std::vector<TMyComponent *> FContLines;
    std::vector<TContLineRec> FContLineTopo;
    std::unique_ptr<TSelectShape> FShape;
};
