#pragma once

// The settings dialog of a live trend ("Настройка параметров графика").

#include "platform/core/Colors.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TTrend;

class TTrendDial : public QDialog
{
public:
    explicit TTrendDial(QWidget *Parent = nullptr);

    // Fills the controls from the trend.
    void LoadFrom(TTrend *Trend);
    // Checks every field first and applies them all only when all are good;
    // on a bad number shows the conversion error and changes nothing.
    bool ApplyTo(TTrend *Trend);

    QSpinBox *seStepX, *seStepY, *seRight, *seTop, *seWidthGraph, *seInterval, *seTimeView;
    QCheckBox *cbAprox, *cbStop, *cbRestart, *cbAuto;
    QCheckBox *cbTop, *cbLeft, *cbBottom, *cbInfo, *cbRight;
    QLineEdit *edMin, *edMax, *edControl, *edCaption;
    // Grid, graph, background, frame, text, title.
    QPushButton *btColor[6];
    TColor Colors[6] = {};

private:
    void showColor(int Index);
};

// Shows the dialog for the trend and applies it on "Применить".
void ShowTrendDial(TTrend *Trend);
// Installs ShowTrendDial as the trend's settings opener.
void registerTrendDial();
