#pragma once

// The editing canvas every editor window shows and the class that scheme
// streams name as their root. Selection, rubber band, panning, grid and the
// status coordinates come with the editor canvas proper; this is its base.

#include "editor/MyScrollBox.h"

class TMSB : public TMyScrollBox
{
    Q_OBJECT
    VCL_DECLARE_CLASS(TMSB, TMyScrollBox)
public:
    explicit TMSB(TComponent *AOwner, QWidget *parent = nullptr);
    ~TMSB() override;
};

// Registers TMSB for streaming (after registerMyScrollBox()).
void registerMScrBx();
