#pragma once

// Figures and magnetic starters: direction, colour, pen width, mirror.

#include "properties/EdMyControlComp.h"

class TEdMyCompNewForm : public TEdMyControlCompForm
{
    Q_OBJECT
public:
    TEdMyCompNewForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;

    // "Вид :": only width and height follow a change of orientation.
    void DirectionChanged(int Index);

    QComboBox *cbDirection, *cbColor;
    QSpinBox *sePenWidth;
    QCheckBox *cbNegative, *cbTransparent;

protected:
    int FPos = -1;
};
