#pragma once

// "Выбор отображения вида сигнала": stores a design text (property pairs of
// an element) as the current design of a chosen signal kind.

#include <QDialog>

class QComboBox;
class QPushButton;

class TF_UpdateKnd : public QDialog
{
    Q_OBJECT
public:
    explicit TF_UpdateKnd(QWidget *parent = nullptr);

    QString KodeString;
    QComboBox *CBKind;
    QPushButton *BOK, *BCancel;

    // The kind chosen; -1 without one.
    int ChosenKind() const;
    // "Применить": false (reported) when the text could not be stored.
    bool Apply();
};
