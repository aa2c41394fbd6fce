#pragma once

// "Привязка индикатора на щите в ЗУЛ.": binds one indicator of the wall board
// to a parameter. The address is the controller (3 decimal digits), the
// indicator (2), one option digit and the board device (hexadecimal, at
// least 2 digits).

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

class TFShieldKvitOut : public QDialog
{
    Q_OBJECT
public:
    explicit TFShieldKvitOut(QWidget *parent = nullptr);

    // tma: the parameter's address; tu: its present indicator address.
    void SetKvit_out(const QString &tma, const QString &tu);
    // Whether the fields make an address; when they do it goes to eResAddress.
    bool BuildAddress();
    // The address of the fields.
    static QString IndicatorAddress(int controller, int indicator, int option, int device);

    QTreeWidget *tvPoints = nullptr;
    QSpinBox *sekontr = nullptr, *seInd = nullptr, *seZnak = nullptr, *seType = nullptr;
    QCheckBox *cbInvert = nullptr;
    QLabel *lInvert = nullptr, *lZnak = nullptr;
    QLineEdit *EtypeInd = nullptr, *eNameKND = nullptr, *eResAddress = nullptr;
    QPushButton *bbSave = nullptr, *bbExit = nullptr, *tbRefresh = nullptr;

    void done(int result) override;

private:
    void LoadDevices();
    void tbRefreshClick();
    bool FLoading = false;
};

// The program's one dialog, created on first use.
TFShieldKvitOut *ShieldKvitOutForm();
