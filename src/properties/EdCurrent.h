#pragma once

// Current-value elements: value format, placement, frame and caption.

#include "properties/EdMyControlComp.h"

class TEdCurrentForm : public TEdMyControlCompForm
{
    Q_OBJECT
public:
    TEdCurrentForm(QWidget *AOwner, TMyControl *AMyControl, const TEditorContext &Context);
    void bbSaveClick() override;

    QPlainTextEdit *mFormat;
    QLabel *lFormat;
    QButtonGroup *rgShapeAlignment, *rgShapePosition;
    QCheckBox *cbParentFontIn, *cbAutoSize;
    QComboBox *cbBVShape, *cbBVStyle;
    QSpinBox *seFrame;

protected:
    // The size fields show the copy's picture size after a live change.
    void showPictSize();
    int FPos = -1;
};
