#pragma once

// Ordinary scheme elements: shape, colour, caption with its placement and font.

#include "properties/EdMyControlComp.h"

class TEdMyCompForm : public TEdMyControlCompForm
{
    Q_OBJECT
public:
    TEdMyCompForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;

    // "Вид :": the size fields follow the new shape's orientation.
    void ShapeChanged(int Index);

    QComboBox *cbShape, *cbColor;
    QLabel *lColor;
    QLineEdit *edInstr = nullptr;

protected:
    int FPos = -1;
};

// Turns the size fields as a shape change turns the element: with Turn the
// element turns about its centre (X, Y move), otherwise only width and
// height are exchanged. Returns the new index's orientation.
void SwapSizeFields(QSpinBox *X, QSpinBox *Y, QSpinBox *W, QSpinBox *H, bool Turn);
