#pragma once

// The map under a scheme bound to the scheme: after opening it makes one
// element for each control object that GISComp.ini names, links them to
// their objects and to each other, keeps them on their projected objects,
// paints them into its frame and passes mouse events on to them.

#include "gis/GISMap.h"

#include <unordered_map>

class TMyComponent;
struct TCompInfo;
class TVexCanvas;

class TVexMap : public TGISMap
{
    VCL_DECLARE_CLASS(TVexMap, TGISMap)
public:
    explicit TVexMap(TComponent *AOwner);
    ~TVexMap() override;

    bool AutoCreateComp() const { return FAutoCreateComp; }
    void SetAutoCreateComp(bool Value) { FAutoCreateComp = Value; }
    bool AutoDeleteComp() const { return FAutoDeleteComp; }
    void SetAutoDeleteComp(bool Value) { FAutoDeleteComp = Value; }
    bool UseStateColors() const { return FUseStateColors; }
    void SetUseStateColors(bool Value);
    bool Destroying() const { return FDestroying; }
    // Closes for good: the bound elements let go of the map instead of unlinking.
    void Detach();

    // The element table, keyed by control number (numbers come from files).
    TMyComponent *GetMyComponent(int Num) const;
    void SetMyComponent(int Num, TMyComponent *MyComp);
    int MyComponentCount() const { return int(FMyComponents.size()); }

    // Control objects that got no element: an unknown class or an address
    // of another length.
    const QStringList &ElementFaults() const { return FElementFaults; }

    // The canvas bound to the frame while the frame is composed; null otherwise.
    TVexCanvas *FrameCanvas() const;
    bool ComposingFrame() const { return FComposing; }
    // While an area is composed for a copy (PaintArea): that area in the
    // parent's client coordinates; the element shows where it meets it,
    // on screen or not.
    bool ComposingArea() const { return FComposingArea; }
    TRect ComposedArea() const;

    void SetScale(int Value) override;

    // Makes the elements of the control objects (with AutoCreateComp) and
    // links every bound element of the parent; run after opening.
    void MakeElements();

    // The bound element under a point of the parent's client area, or null.
    TMyComponent *ElementAtPoint(const TPoint &P) const;

    // The record callback: a polyline's EDGE key is its road number.
    static bool ReadEdgeKey(TFMP_PartKind PartKind, const QString &ParName, const QString &ParValue,
                            PGIS_OBJECT lpObject);

protected:
    void DoFrameReady() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;
    void DoFrameRebuilt() override;
    void DoBeforeClose() override;
    void DoLabelBrush(TCanvas *Canvas, PGIS_OBJECT lpObject) override;
    void DoAreaReady(QPainter &Painter) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;

private:
    void CreateMapElements(TControlType ControlType);
    void CreateMapElement(TClass Cls, PGIS_OBJECT lpObject, const struct TCompInfo &Row,
                          PGIS_OBJECT lpParent);
    // Map pixels to the parent's client coordinates.
    TPoint toParent(int X, int Y) const;

    bool FAutoCreateComp = false;
    bool FAutoDeleteComp = false;
    bool FUseStateColors = true;
    bool FDestroying = false;
    bool FComposing = false;
    bool FComposingArea = false;
    bool FOverElement = false;
    TCursor FMyCursor = crDefault;
    std::unordered_map<int, TMyComponent *> FMyComponents;
    QStringList FElementFaults;
    std::unique_ptr<TVexCanvas> FFrameCanvas;
};
