#pragma once

// Buttons of a scheme: the raised or pressed look and the single click
// shared by the button and the instruction button.

#include "elements/kinds/vexText.h"

class TvexButtonAll : public TvexTextAll
{
    VCL_DECLARE_CLASS(TvexButtonAll, TvexTextAll)
public:
    explicit TvexButtonAll(TComponent *AOwner);

    TButtonState State() const { return FState; }
    bool Dragging() const { return FDragging; }
    const QString &OnClickName() const { return FOnClickName; }
    void SetOnClickName(const QString &Value) { FOnClickName = Value; }

    void Assign(const TPersistent *Source) override;
    void Paint() override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool FDragging = false;
    TButtonState FState = bsUp;
    QString FOnClickName;
};

class TvexButton : public TvexButtonAll
{
    VCL_DECLARE_CLASS(TvexButton, TvexButtonAll)
public:
    explicit TvexButton(TComponent *AOwner);
    void Assign(const TPersistent *Source) override;
};

class TvexInstr : public TvexButtonAll
{
    VCL_DECLARE_CLASS(TvexInstr, TvexButtonAll)
public:
    explicit TvexInstr(TComponent *AOwner);
};

// The two edge colours of a button face (A the top-left pen inside the
// frame, B the one drawn first), pressed or raised.
void ButtonEdgeColors(TColor Face, bool Pressed, TColor &A, TColor &B);
// Draws the button frame on the client rectangle R.
void PaintButtonFrame(TCanvas *Canvas, TRect R, TColor Face, bool Pressed);

void registervexBtn();
