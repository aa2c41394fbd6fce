#pragma once

// Pictures: only the transparency is edited; the file is shown.

#include "properties/EdObjs.h"

class QLineEdit;

class TEdMyImageForm : public TEdObjsForm
{
    Q_OBJECT
public:
    TEdMyImageForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;

    QLineEdit *edFile;
    QCheckBox *cbTransparent;
};
