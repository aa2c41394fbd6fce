#pragma once

// "Выровнять участки полилинии": which slanted polyline segments the editor
// straightens, and whether every selected polyline is treated.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfmAlignPoliLine : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAlignPoliLine(QWidget *parent = nullptr);

    QLabel *Label1;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QSpinBox *SpinEdit1;
    QLabel *Label2;
    QCheckBox *cbAll;
    QPushButton *OKBtn, *CancelBtn;

    // Before each showing: the spin preset to twice the larger grid step,
    // "all selected" cleared.
    void Prepare(int GridWidth, int GridHeight);
    // The allowed slant in pixels for the chosen option.
    void Limits(int GridWidth, int GridHeight, int &dX, int &dY) const;

private:
    void radioChanged();
};
