/*
 * Declares the variant of the text dialog whose bbSaveClick also saves the line held in edInstr.
 */
#pragma once

// Instruction buttons: the instruction number.

#include "properties/EdVexText.h"

class QLineEdit;

class TEdVexInstrForm : public TEdVexTextForm
{
    Q_OBJECT
public:
    TEdVexInstrForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;

    QLineEdit *edInstr;
};
