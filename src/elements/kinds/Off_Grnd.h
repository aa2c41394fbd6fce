#pragma once

// The disconnector with earthing blade, and the four-way orientation that the
// earthing kinds share: the shape names the end that carries the earth or
// contact symbol, and the connection point lies in the middle of the edge
// opposite that end.

#include "elements/kinds/Live.h"

enum TOffGrndShape { OffGrndHorizontalRight, OffGrndHorizontalLeft, OffGrndVerticalDown, OffGrndVerticalUp };
using TOff_GroundType = TOffGrndShape;
using TShOff_GroundType = TOffGrndShape;
using TLongOffType = TOffGrndShape;
using TBus_On_GrndType = TOffGrndShape;

struct TOffGrndInfo {
    ThvType HV;
    TDirection Dir;    // the element's Direction
    TDirection Symbol; // the way the symbol points for the canvas primitives
};
const TOffGrndInfo &OffGrndInfo(TOffGrndShape Shape);
const TArOfStr &OffGrndShapeNames();
// The shape whose Direction is Value.
TOffGrndShape OffGrndShapeFor(TDirection Value);

// R with Cut taken off the side away from the symbol's end.
TRect OffGrndEnd(TRect R, TOffGrndShape Shape, int Cut);
// R without the end part Q.
TRect OffGrndRest(TRect R, const TRect &Q, TOffGrndShape Shape);
// R less N on both sides across the axis / along the axis.
TRect NarrowAcross(TRect R, ThvType HV, int N);
TRect ShortenAlong(TRect R, ThvType HV, int N);
// Size across the axis / along it.
inline int CrossSize(const TRect &R, ThvType HV)
{
    return HV == hvHorizontal ? R.Height() : R.Width();
}
inline int AxisLength(const TRect &R, ThvType HV)
{
    return HV == hvHorizontal ? R.Width() : R.Height();
}

// The four-way live element the earthing kinds stand on (not a class of its
// own in scheme streams: each kind's class follows the live element there).
class TOffGrndLive : public TMyCompLive
{
public:
    explicit TOffGrndLive(TComponent *AOwner);

    TOffGrndShape Shape() const { return FShape; }
    void SetShape(TOffGrndShape Value);

    int AngleRotate() const override;
    int ShapeValue() const override { return int(FShape); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FShape)); }
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override;
    void Assign(const TPersistent *Source) override;

    // The symbol direction of the current shape.
    TDirection SymbolDirection() const { return OffGrndInfo(FShape).Symbol; }

protected:
    // Whether Mirror* turn the shape (the closer's do nothing).
    virtual bool Mirrors() const { return true; }
    // Quarter turns per shape for the drawing export.
    virtual int angleOf(TOffGrndShape Shape) const;
    // A mirror call (after the shape has turned).
    virtual void mirrored() {}
    // Draws the earth sign at the end of the picture R (Quarters / 4 of its
    // length) with a one-pixel pen C on the element colour; answers the rest
    // of R, where the lead goes.
    TRect paintEarthEnd(TVexCanvas *c, const TRect &R, TColor C, int Quarters);

    TOffGrndShape FShape = OffGrndVerticalDown;
};

class TOff_Ground : public TOffGrndLive
{
    VCL_DECLARE_CLASS(TOff_Ground, TOffGrndLive)
public:
    explicit TOff_Ground(TComponent *AOwner);
    void Paint() override;
    QString GetValueLabel(double AValue) override;
};

// "Установлено" for 1, "Снято" otherwise.
QString EarthValueLabel(double AValue);

// The published properties every four-way kind shares (Direction, Shape).
template <class T> void publishOffGrndShape(TPublisher<T> &p)
{
    p.enumeration("Direction", &T::Direction, [](T *c, TDirection v) { c->SetDirection(v); }).notStored();
    p.enumeration("Shape", &T::Shape, [](T *c, TOffGrndShape v) { c->SetShape(v); });
}
void registerOffGrndShapeEnum();

void registerOff_Grnd();
