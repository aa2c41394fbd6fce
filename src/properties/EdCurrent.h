#pragma once

// Current-value elements: value format, placement, frame and caption.

#include "properties/EdMyControlComp.h"

class TEdCurrentForm : public TEdMyControlCompForm
{
    Q_OBJECT
public:
    TEdCurrentForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;

    // The value font: what the font dialog's OK does (unticks "Шрифт
    // подложки", the memo and at once the copy take the font).
    void ValueFontChosen(const TFont &Font);
    // "Шрифт подложки" of the value ticked: memo and copy take the canvas's.
    void ParentValueFont();

    QPlainTextEdit *mFormat;
    QLabel *lFormat;
    QButtonGroup *rgShapeAlignment, *rgShapePosition;
    QPushButton *bbFontIn;
    QCheckBox *cbParentFontIn, *cbAutoSize;
    QComboBox *cbBVShape, *cbBVStyle;
    QSpinBox *seFrame;

protected:
    // The size fields show the copy's picture size after a live change.
    void showPictSize();
    int FPos = -1;
    // The value memo's font, written as FontIn unless the canvas's is taken.
    TFont FMemoFontIn;
};
