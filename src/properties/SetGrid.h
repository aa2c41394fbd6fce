#pragma once

// The grid dialog "Сетка": the size of the editing grid of a canvas (mode 1)
// or its brightness (mode 2). Changes apply to the canvas at once.

#include <QDialog>

class QCheckBox;
class QLabel;
class QSpinBox;
class TMSB;
class TMnemoGrid;

class TFSetGrid : public QDialog
{
    Q_OBJECT
public:
    explicit TFSetGrid(QWidget *parent = nullptr);

    void SetGridXY(TMSB *VSB);
    void SetGridColor(TMSB *VSB);
    // "OK", "Применить" and every change of an attached spin edit.
    void BitBtn1Click();
    int Status() const { return Status_; }

    QSpinBox *SEX, *SEY, *SEM, *SEDX, *SEDY;
    QLabel *LX, *LY, *LM, *LDX, *LDY;
    QCheckBox *cbDefault;

private:
    void attach(bool On);
    TMSB *VScrollBox = nullptr;
    int Status_ = 0;
    bool FAttached = false;
};

// The window's commands "Размер сетки..." (Mode 1) and "Яркость сетки..."
// (Mode 2): shows the dialog modally; anything but OK restores the values it
// opened with. Returns true when the result is to become the default of new
// schemes ("Использовать для новых схем" ticked and OK).
bool ExecuteGridDialog(TMSB *Box, int Mode, QWidget *Parent = nullptr);
