/*
 * Narrows the parent dialog to what suits a point: no colour choice and no typed size, with width
 * and height set from the chosen shape.
 */
#include "properties/EdMyPoint.h"

#include "elements/model/MyComp.h"
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

TEdMyPointForm::TEdMyPointForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context)
    : TEdMyCompForm(AOwner, AMyControl, Context)
{
    cbColor->hide();
    lColor->hide();
    setSizeFieldsEnabled(false);
    disconnect(cbShape, &QComboBox::currentIndexChanged, this, &TEdMyCompForm::ShapeChanged);
    // The size of a point follows its shape.
    connect(cbShape, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Width, then height, by shape index: index 1 gives 6 by 5. The disabled fields still take
        // these values, and the common save reads them.
        static const int sizes[4][2] = {{4, 4}, {6, 5}, {4, 4}, {5, 6}};
        if (i >= 0 && i < 4) {
            seW->setValue(sizes[i][0]);
            seH->setValue(sizes[i][1]);
        }
    });
}

void TEdMyPointForm::bbSaveClick()
{

    TEdMyCompForm::bbSaveClick();
}
