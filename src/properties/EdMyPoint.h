#pragma once

// Connection points: the shape sets the size.

#include "properties/EdMyComp.h"

class TEdMyPointForm : public TEdMyCompForm
{
    Q_OBJECT
public:
    TEdMyPointForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;
};
