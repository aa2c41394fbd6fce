#pragma once

// The straight line or bus: a horizontal or vertical bar whose colour shows
// the state of the line (de-energised, energised, static, unknown).

#include "elements/model/MyComp.h"
#include "foundation/VexTypes.h"

// The shape; bit 0 set means a bus.
enum TLineType { ltHorizontalA, ltHorizontalB, ltVerticalA, ltVerticalB };
// Dash style; the first seven have the order and values of the pen styles.
enum TLineStyle { lsSolid, lsDash, lsDot, lsDashDot, lsDashDotDot, lsClear, lsInsideFrame, lsDashDashDot };

// The state colour of a line (kept in the live value as -2, 0, 1, -1).
TColor LineStateColor(const TMyControlComp *Element, TCommunState State);
// The value label of a line or polyline: dead, live or static.
QString LineValueLabel(double AValue);

class TLine : public TMyCompLive
{
    VCL_DECLARE_CLASS(TLine, TMyCompLive)
public:
    explicit TLine(TComponent *AOwner);

    // ---- published
    TCommunState CommunState() const;
    void SetCommunState(TCommunState Value);
    TLineType Shape() const { return FLine; }
    void SetShape(TLineType Value);
    TPenStyle StyleLine() const { return TPenStyle(FStyle); }
    void SetStyleLine(TPenStyle Value) { SetStyleLineExt(TLineStyle(Value)); }
    TLineStyle StyleLineExt() const { return FStyle; }
    void SetStyleLineExt(TLineStyle Value);

    // ---- overrides
    int AngleRotate() const override;
    int MyKind() const override { return (int(FLine) & 1) | 20; }
    int ShapeValue() const override { return int(FLine); }
    void SetShapeValue(int Value) override;
    ThvType TypeHV() const override { return hvType(TShapeValue(FLine)); }
    using TMyCompLive::hvType;
    ThvType hvType(TShapeValue Value) const override;
    void SetDirection(TDirection Value) override;
    int GetTypeStr(PArOfStr &Ptr) override;
    QString GetValueLabel(double AValue) override;
    void Assign(const TPersistent *Source) override;
    void Paint() override;
    void ChangeScale(int M, int D) override;

    // Caption and kind flags for a new shape (bus or line).
    void UpdateLineKind(TLineType Value);

private:
    TLineType FLine = ltHorizontalB;
    TLineStyle FStyle = lsSolid;
};

// Names the enumerations of the unit and registers TLine with its published
// properties; call after registerMyComp().
void registerLine();
