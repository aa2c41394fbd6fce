#pragma once

// "Работа с КП": narrows the selection of the current scheme window to the
// elements of one control point, or to those of the others, or selects every
// visible element of that control point.

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;

class TFSelCp : public QDialog
{
    Q_OBJECT
public:
    explicit TFSelCp(QWidget *parent = nullptr);

    QComboBox *CB1;
    QPushButton *BRemove, *BKeep, *BAll;
    // The current window's selection commands (set by the opener on every use).
    std::function<void(const QString &CP, bool Keep)> SelectCP;
    std::function<void(const QString &CP)> SelectAllCP;

    // The chosen control point's code; empty without one.
    QString ChosenCP() const;
    void FillList();

protected:
    void resizeEvent(QResizeEvent *Event) override;
};
