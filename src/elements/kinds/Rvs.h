#pragma once

// The valve arrester ("РВС"): an earth symbol and the arrester body, in three
// variants, optionally with a spark gap at the line end.

#include "elements/kinds/ShownValue.h"
#include "elements/kinds/StationSymbol.h"

enum TRvsType { ltRvsHorizontalRight, ltRvsHorizontalLeft, ltRvsVerticalDown, ltRvsVerticalUp };
enum TKindCond { tkNormal, tkRegul, tkClear };

class TRvs : public TStationSymbol
{
    VCL_DECLARE_CLASS(TRvs, TStationSymbol)
public:
    explicit TRvs(TComponent *AOwner);

    TRvsType Shape() const { return TRvsType(FShape); }
    void SetShape(TRvsType Value) { setStationShape(Value); }
    TKindCond KindCond() const { return FKindCond; }
    void SetKindCond(TKindCond Value) { changeShown(this, FKindCond, Value); }
    bool Spark() const { return FSpark; }
    void SetSpark(bool Value);

    void Assign(const TPersistent *Source) override;
    void MirrorLeftRight() override;
    void MirrorTopBottom() override;

    // The length the spark gap takes along the axis at the canvas zoom.
    int SparkExtent() const;

protected:
    void paintSymbol(TVexCanvas *c, const TRect &R) override;
    // The spark gap's length at 100 % for a picture of 100 % size (Cross
    // across the axis, Axis along it).
    static int sparkExtent100(int Cross, int Axis, bool WithSpark);
    void paintArrester(TVexCanvas *c, const TRect &A, TDirection dir, int pf);
    void paintSpark(TVexCanvas *c, const TRect &S, TDirection dir, int pf);

    TKindCond FKindCond = tkNormal;
    bool FSpark = false;
    bool FUpdateSpark = false;
};

void registerRvs();
