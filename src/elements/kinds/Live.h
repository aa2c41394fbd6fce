#pragma once

// The circuit breaker, and the conventions every switching element shares:
// the state colour rules, the two-way orientation, lead stubs, the shape
// change in the editor and the order of the decorations drawn after a symbol.

#include "elements/model/MyComp.h"

#include <functional>

// ---------------------------------------------------------------- shared rules

// Breaker rule: blinking, then the not-normal colour on the on side, and on
// the off side only with an own not-normal colour index.
TColor BreakerRuleColor(const TMyCompLive *C);
// Knife rule: blinking, then not-normal with its own colour index, then on/off.
TColor KnifeRuleColor(const TMyCompLive *C);
// Exact-on rule: blinking, then the on colour for the value 1 exactly.
TColor ExactOnRuleColor(const TMyCompLive *C);

// Two-way orientation: shape 0 is vertical, 1 horizontal.
const TArOfStr &TwoWayShapeNames();
ThvType TwoWayHvType(int Value);
TDirection TwoWayDirection(int Shape);
// The shape a Direction write selects (pp90/pp270 vertical), -1 for none.
int TwoWayShapeFor(TDirection Value);

// R less the lead stubs at both ends of the axis.
TRect DeflateByLegs(TRect R, int LegsSize, ThvType HV);

// Applies a new shape: Store writes the shape field. In the editor's design
// state a kind with a rectangular picture (Resizes) swaps the picture's width
// and height when the orientation class changes and is laid out again;
// while a stream is read the stored size is kept whatever the property order.
void ApplyShape(TMyComponent *C, ThvType NewHV, TDirection Dir, bool Resizes,
                const std::function<void()> &Store);

// The decorations after a switching symbol: lead stubs, state signs (R is
// the symbol rectangle), caption, selection frame, connection points.
void PaintSwitchDecorations(TMyCompLive *C, const TRect &R, bool Legs, bool State);

// Pen width scaled by the scheme box zoom when the element lies on one.
int ScaledPenWidth(const TMyControl *C, int Width);

// ---------------------------------------------------------------- TLive

enum TLiveType { ltLiveVertical, ltLiveHorizontal };

class TLive : public TMyCompLive
{
    VCL_DECLARE_CLASS(TLive, TMyCompLive)
public:
    explicit TLive(TComponent *AOwner);

    TLiveType Shape() const { return FLive; }
    void SetShape(TLiveType Value);
    const QString &OnClickName() const { return FOnClickName; }
    void SetOnClickName(const QString &Value) { FOnClickName = Value; }

    void Assign(const TPersistent *Source) override;
    int AngleRotate() const override { return FLive == ltLiveVertical ? 0 : 1; }
    int ShapeValue() const override { return int(FLive); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FLive)); }
    void Paint() override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override { return TwoWayHvType(Value); }
    QString GetValueLabel(double AValue) override;
    void SetclState(TSetCompLiveState Value) override { TMyCompLive::SetclState(Value); }
    void Dispatch(TMessage &Message) override;

protected:
    void WMSetColors(TMessage &Message) override;

private:
    TLiveType FLive = ltLiveHorizontal;
    QString FOnClickName;
};

void registerLive();
