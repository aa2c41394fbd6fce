#pragma once

// Polylines: thickness and colour. While the dialog is open the polyline on
// the canvas is drawn in aqua.

#include "properties/EdMyControlComp.h"

class TEdMyPoliLineForm : public TEdMyControlCompForm
{
    Q_OBJECT
public:
    TEdMyPoliLineForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    ~TEdMyPoliLineForm() override;
    void bbSaveClick() override;

    QSpinBox *seSize;
    QComboBox *cbColor;

protected:
    void restoreElement() override;

private:
    TColor FColor;
    bool FParentColor = false;
    bool FRestored = false;
};
