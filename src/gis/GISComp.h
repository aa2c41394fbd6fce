#pragma once

// Scheme elements that stand for control objects of the map underlay. They
// paint the outline of their map object into the map's frame in a kind,
// district or state colour, with the caption, state signs and selection of
// scheme elements. The map makes them anew each time it opens: they are
// never written with the scheme.
//
// The static and the live branch derive from different element bases but
// keep the same binding; TGISBond is that binding, held by both.

#include "elements/model/MyComp.h"
#include "gis/GISMap.h"

#include <vector>

class TVexMap;
class TGISBond;

// Kind codes of the two branches.
constexpr int GISCompKindFirst = 700;
constexpr int GISCompKindLast = 749;
constexpr int GISCompLiveKindFirst = 750;
constexpr int GISCompLiveKindLast = 799;

// What the binding asks of the element that holds it.
class IGISBound
{
public:
    virtual ~IGISBound() = default;
    virtual TGISBond &Bond() = 0;
    virtual TMyComponent *Element() = 0;
    // Replaces the object colour by a state colour.
    virtual void GetStateColor(TColor &AColor) = 0;
    // Draws the linked object in that colour on the map frame.
    virtual void DrawGISObject(TColor AColor);
    // A child came or went: a heat chamber refreshes its state, others repaint.
    virtual void ChildsChanged() { Element()->MyInvalidate(); }
    // The caption of the element's own kind code, used while not linked.
    virtual QString ClassCaption() const = 0;
    virtual void SetBoundKindLabel(const QString &Value) = 0;
    // The element's own mouse handlers, for the map that passes events on.
    virtual void ElementMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
    virtual void ElementMouseMove(TShiftState Shift, int X, int Y) = 0;
    virtual void ElementMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
    virtual void ElementDblClick() = 0;
};

// The mouse forwarders of a bound element class.
#define GIS_BOUND_MOUSE_FORWARDERS(Base)                                                                     \
    void ElementMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override                     \
    {                                                                                                        \
        Base::MouseDown(Button, Shift, X, Y);                                                                \
    }                                                                                                        \
    void ElementMouseMove(TShiftState Shift, int X, int Y) override                                          \
    {                                                                                                        \
        Base::MouseMove(Shift, X, Y);                                                                        \
    }                                                                                                        \
    void ElementMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override                       \
    {                                                                                                        \
        Base::MouseUp(Button, Shift, X, Y);                                                                  \
    }                                                                                                        \
    void ElementDblClick() override                                                                          \
    {                                                                                                        \
        Base::DblClick();                                                                                    \
    }

// The binding of a bound element, or null for any other component.
IGISBound *GISBoundOf(TComponent *C);
// Whether a component is a map-bound element (either branch).
inline bool IsGISBound(TComponent *C)
{
    return GISBoundOf(C) != nullptr;
}

class TGISBond
{
public:
    explicit TGISBond(IGISBound *Self) : FSelf(Self) {}
    TGISBond(const TGISBond &) = delete;
    TGISBond &operator=(const TGISBond &) = delete;

    TVexMap *GISMap() const { return FGISMap; }
    void SetGISMap(TVexMap *Value);
    PGIS_OBJECT GISObject() const { return FGISObject; }
    int GISObjNum() const { return FGISObjNum; }
    void SetGISObjNum(int Value);
    int GISOwnNum() const { return FGISOwnNum; }
    void SetGISOwnNum(int Value);
    TMyComponent *GISOwner() const { return FGISOwner; }
    bool LinkActive() const { return FLinkActive; }
    void SetLinkActive(bool Value);
    bool ShowObjBounds() const { return FShowObjBounds; }
    void SetShowObjBounds(bool Value);

    void AddGISChild(TMyComponent *MyComp);
    void RemoveGISChild(TMyComponent *MyComp);
    int IndexOfGISChild(TMyComponent *MyComp) const;
    TMyComponent *GetGISChild(int Index) const;
    int GISChildCount() const { return int(FGISChilds.size()); }

    PGIS_ObjKindInfo KindInfo() const;
    QString DistrictName() const;
    QString MyLabel() const;

    void ValidGISObject();
    void ValidGISOwner();
    // Fits the bounds to the object; (0, 0, 0, 0) without map or object.
    void ValidBounds();

    // The element's answers that depend on the binding.
    int MyKind(int OwnKind) const;
    TVexCanvas *DrawCanvas() const;
    int DrawLeft() const;
    int DrawTop() const;
    bool CanShow() const;
    // Paints the object (district, kind or state colour) and the bounds frame.
    void PaintObject();
    // Draws the linked object as a plain outline, point symbol or line.
    void DrawObject(TColor AColor) const;
    // The colour the object has without state colours.
    TColor ObjectColor() const;
    bool UseStateColors() const;
    // Forgets map, object, owner and children; run by the element's destructor.
    void Detach();
    // Copies the binding of Source: numbers first cleared so old links go.
    void AssignFrom(const TGISBond &Source);

private:
    void linkObject(TVexMap *Map, int Num);
    void linkOwner(int Num);
    QString myLabel(int Depth) const;
    void refreshHint();
    void drawBoundsFrame() const;

    IGISBound *FSelf;
    TVexMap *FGISMap = nullptr;
    int FGISObjNum = -1;
    int FGISOwnNum = -1;
    PGIS_OBJECT FGISObject = nullptr;
    TMyComponent *FGISOwner = nullptr;
    std::vector<TMyComponent *> FGISChilds;
    bool FLinkActive = false;
    bool FShowObjBounds = false;
};

// ---------------------------------------------------------------- TGISComp

class TGISComp : public TMyComponent, public IGISBound
{
    VCL_DECLARE_CLASS(TGISComp, TMyComponent)
public:
    explicit TGISComp(TComponent *AOwner);
    ~TGISComp() override;

    TGISBond &Bond() override { return FBond; }
    const TGISBond &Bond() const { return FBond; }
    TMyComponent *Element() override { return this; }
    QString ClassCaption() const override;
    void SetBoundKindLabel(const QString &Value) override { FKindLabel = Value; }
    void GetStateColor(TColor &AColor) override;
    GIS_BOUND_MOUSE_FORWARDERS(TMyComponent)

    void Assign(const TPersistent *Source) override;
    int MyKind() const override;
    TVexCanvas *DrawCanvas() override { return FBond.DrawCanvas(); }
    int GetDrawLeft() override { return FBond.DrawLeft(); }
    int GetDrawTop() override { return FBond.DrawTop(); }
    bool CanShow() override { return FBond.CanShow(); }
    void MyInvalidate() override;
    void Paint() override;

private:
    TGISBond FBond{this};
};
