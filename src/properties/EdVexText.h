/*
 * Declares the text dialog and the working copies of font and colour behind its sample; the
 * widgets are public, and derived dialogs hide cbTransparent when it does not apply.
 */
#pragma once

// Text elements: the text in its font and background colour.

#include "platform/vcl/Graphics.h"
#include "properties/EdObjs.h"

class QPlainTextEdit;

class TEdVexTextForm : public TEdObjsForm
{
    Q_OBJECT
public:
    TEdVexTextForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;

    void FontClick();
    void ColorClick();

    QPlainTextEdit *mText;
    QPushButton *pnFont, *pnColor;
    QCheckBox *cbParentFont, *cbParentColor, *cbTransparent;

protected:
    void showMemo();
    TFont FMemoFont;
    TColor FMemoColor;
};
