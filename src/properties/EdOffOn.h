#pragma once

// Switching devices: the device type and the 3D frame.

#include "properties/EdMyCompNew.h"

class TEdOffOnForm : public TEdMyCompNewForm
{
    Q_OBJECT
public:
    TEdOffOnForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;

    QComboBox *cbFigure;
    QCheckBox *cbBorder;
};
