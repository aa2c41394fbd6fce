#pragma once

// The rubber-band frame a scheme box draws while the user drags out an area.
// A rectangle drawn with its pen and brush; the mouse over it belongs to the
// box underneath, so its events go on to the box's handlers.

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

class TTuvakShape : public TControl
{
    VCL_DECLARE_CLASS(TTuvakShape, TControl)
public:
    explicit TTuvakShape(TComponent *AOwner);
    ~TTuvakShape() override;

    TPen *Pen() { return &FPen; }
    const TPen *Pen() const { return &FPen; }
    void SetPen(const TPen *Value) { FPen.Assign(*Value); }
    TBrush *Brush() { return &FBrush; }
    const TBrush *Brush() const { return &FBrush; }
    void SetBrush(const TBrush *Value) { FBrush.Assign(*Value); }

    void Paint() override;

protected:
    // Passed to the parent's handlers in its client coordinates.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TPen FPen;
    TBrush FBrush;
};

// Registers TTuvakShape for streaming (after registerMyPoliLine()).
void registerTuvakShape();
