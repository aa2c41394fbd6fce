#pragma once

// Two-winding transformers: second colour and the regulation arrow.

#include "properties/EdMyComp.h"

class TEdMyCompC2Form : public TEdMyCompForm
{
    Q_OBJECT
public:
    TEdMyCompC2Form(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;
    QComboBox *cbColor2;
    QCheckBox *cbRegul;
};
