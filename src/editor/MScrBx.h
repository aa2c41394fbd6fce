#pragma once

// The editing canvas every editor window shows and the class that scheme
// streams name as their root. It keeps its elements in design state, shows
// the grid and keeps the element order by layer; selection, rubber band and
// panning build on it.

#include "editor/MyScrollBox.h"

class TMSB : public TMyScrollBox
{
    Q_OBJECT
    VCL_DECLARE_CLASS(TMSB, TMyScrollBox)
public:
    explicit TMSB(TComponent *AOwner, QWidget *parent = nullptr);
    ~TMSB() override;

    // The grid is painted under the elements.
    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool Value);
    int PositionHSB() const { return HorzScrollBar()->Position(); }
    int PositionVSB() const { return VertScrollBar()->Position(); }
    int RangeHSB() const { return HorzScrollBar()->Range(); }
    int RangeVSB() const { return VertScrollBar()->Range(); }

    // Moves an element before the first element whose key (MyKind or MyLevel
    // shl 10) is greater than its own, else to the top; Order is ignored.
    void SetChildOrder(TComponent *Child, int Order);

protected:
    void PaintWindow(QPainter &painter, const QRect &clip) override;

private:
    bool FShowGrid = false;
};

// Registers TMSB for streaming (after registerMyScrollBox()).
void registerMScrBx();
