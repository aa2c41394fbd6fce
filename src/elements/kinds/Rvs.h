#pragma once

// The valve arrester ("РВС"): an earth symbol and the arrester body, in three
// variants, optionally with a spark gap at the line end.

#include "elements/model/MyComp.h"

enum TRvsType { ltRvsHorizontalRight, ltRvsHorizontalLeft, ltRvsVerticalDown, ltRvsVerticalUp };
enum TKindCond { tkNormal, tkRegul, tkClear };

class TRvs : public TMyComponent
{
    VCL_DECLARE_CLASS(TRvs, TMyComponent)
public:
    explicit TRvs(TComponent *AOwner);

    TRvsType Shape() const { return FRvs; }
    void SetShape(TRvsType Value);
    TKindCond KindCond() const { return FKindCond; }
    void SetKindCond(TKindCond Value);
    bool Spark() const { return FSpark; }
    void SetSpark(bool Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FRvs); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FRvs)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyComponent::hvType;
    ThvType hvType(TShapeValue Value) const override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;

    // The length the spark gap takes along the axis at the canvas zoom.
    int SparkExtent() const;

protected:
    // The spark gap's length at 100 % for a picture of 100 % size (Cross
    // across the axis, Axis along it).
    static int sparkExtent100(int Cross, int Axis, bool WithSpark);
    void paintArrester(TVexCanvas *c, const TRect &A, TDirection dir, int pf);
    void paintSpark(TVexCanvas *c, const TRect &S, TDirection dir, int pf);

    TRvsType FRvs = ltRvsVerticalDown;
    TKindCond FKindCond = tkNormal;
    bool FSpark = false;
    bool FUpdateSpark = false;
};

void registerRvs();
