/*
 * Builds on the C2 form, so its save also runs the saves of the base forms.
 */
#pragma once

// Three-winding transformers: a third colour.

#include "properties/EdMyCompC2.h"

class TEdMyCompC3Form : public TEdMyCompC2Form
{
    Q_OBJECT
public:
    TEdMyCompC3Form(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;
    QComboBox *cbColor3;
};
