#pragma once

// Current transformers: the number of circles.

#include "properties/EdMyComp.h"

class TEdMyCompCCForm : public TEdMyCompForm
{
    Q_OBJECT
public:
    TEdMyCompCCForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;
    QSpinBox *seCircles;
};
