#pragma once

// Buttons: the scheme to go to.

#include "properties/EdVexText.h"

class QComboBox;

class TEdVexButtonForm : public TEdVexTextForm
{
    Q_OBJECT
public:
    TEdVexButtonForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;

    QComboBox *cbKadr;
    // Component names of the server schemes, parallel to the combo's items.
    QStringList KadrNames;
};
