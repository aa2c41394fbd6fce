#pragma once

// The withdrawable truck: a live chain element drawn as a pair of chevrons
// pointing along the connection, optionally at both ends.

#include "elements/kinds/Live.h"

enum TTelegaType {
    ltTelegaHorizontalRight,
    ltTelegaHorizontalLeft,
    ltTelegaVerticalDown,
    ltTelegaVerticalUp
};

// Editor-wide: a truck that is not closed is drawn as a cross.
extern bool TelegaCross;

class TTelega : public TMyCompLive
{
    VCL_DECLARE_CLASS(TTelega, TMyCompLive)
public:
    explicit TTelega(TComponent *AOwner);

    TTelegaType Shape() const { return FTelega; }
    void SetShape(TTelegaType Value);
    bool Doubles() const { return FDoubles; }
    void SetDoubles(bool Value);

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override;
    int ShapeValue() const override { return int(FTelega); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FTelega)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override;

    // The front chevron of a shape in the inner box (L, T)-(Rt, B), plain or
    // as a cross, and the back one moved inwards by the given step.
    static void Chevrons(TTelegaType S, int L, int T, int Rt, int B, bool Cross, TPoint (&F)[4],
                         TPoint (&G)[4]);

private:
    TTelegaType FTelega = ltTelegaVerticalUp;
    bool FDoubles = false;
};

void registerTelega();
