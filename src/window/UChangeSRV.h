#pragma once

// "Смена сервера": the choice between working on the main server as it is
// and swapping it with the second server.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TFChangeSRV : public QDialog
{
    Q_OBJECT
public:
    explicit TFChangeSRV(QWidget *parent = nullptr);

    QGroupBox *rgSRVBox = nullptr;
    QButtonGroup *rgSRV = nullptr;
    QRadioButton *Item0 = nullptr;
    QRadioButton *Item1 = nullptr;
    QPushButton *bbSave = nullptr;
    QPushButton *BitBtn1 = nullptr;

    // The selected item: 0 keeps the servers, 1 swaps them.
    int ItemIndex() const;
    void FormActivate();

protected:
    void showEvent(QShowEvent *event) override;
};
