#pragma once

// The generator: a circle in the colour of its state.

#include "elements/model/MyComp.h"

class TGen1 : public TGenerator
{
    VCL_DECLARE_CLASS(TGen1, TGenerator)
public:
    explicit TGen1(TComponent *AOwner);
    int AngleRotate() const override { return 0; }
    void Paint() override;
};

// The pen width of a generator's circle for its picture size (no lower limit:
// a small picture gets the one-pixel pen of width 0).
int Gen1PenWidth(int W, int H);

void registerGen1();
