#pragma once

// "Получение физического адреса для сигнала": builds the hardware,
// telecontrol or retransmission address of a parameter from the device chosen
// in the metering-device tree and the fields of one protocol page (IEC
// 60870-5-101/104, MODBUS, ПЕЛИКС ТМ 1.1). Created once and reused; the
// caller loads the address with SetOldValue and reads GetHardAddress after OK.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TRadioGroup;

class TfIECAddress : public QDialog
{
    Q_OBJECT
public:
    explicit TfIECAddress(QWidget *parent = nullptr);
    ~TfIECAddress() override;

    // h_tma: the stored address (may be empty); tu: a telecontrol address,
    // given without its leading "3"; TMA: the parameter's address.
    void SetOldValue(const QString &h_tma, bool tu, const QString &TMA);
    QString GetHardAddress() const;

    // The code of a command-list item: the text between "(" and ")", decimal
    // or hexadecimal after "$"; -1 when there is none.
    static int ItemCode(const QString &item);
    static bool IsCommandCode(int code);
    // The designed items of the IEC command types.
    static QStringList IECCommandItems();

    QLabel *lNameCP_TMA = nullptr;
    QTreeWidget *tvPoints = nullptr;
    QTabWidget *PCProtocol = nullptr;
    QWidget *tsIEC = nullptr, *tsModbus = nullptr, *tsPeliks = nullptr, *tsHelp = nullptr;
    QSpinBox *seSrvTelm = nullptr;
    QLineEdit *eResAddress = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *bbSave = nullptr, *bbExit = nullptr, *tbRefresh = nullptr;
    QWidget *pnBottom = nullptr;
    // IEC
    QComboBox *cbComName = nullptr;
    QLineEdit *eAddressASDU = nullptr, *eASDU = nullptr, *eAddressIOA = nullptr, *eIOA = nullptr;
    QWidget *pnTU = nullptr;
    TRadioGroup *rgQU = nullptr, *rgSE = nullptr;
    QGroupBox *gbNonStd = nullptr, *gbExecute = nullptr;
    QCheckBox *chbSelect0 = nullptr, *chbExecute = nullptr;
    QLineEdit *eIOAS0_10 = nullptr, *eIOAS0_16 = nullptr, *eIOAE1_10 = nullptr, *eIOAE1_16 = nullptr,
              *eIOAE0_10 = nullptr, *eIOAE0_16 = nullptr;
    // MODBUS
    QLineEdit *eRegister10 = nullptr, *eRegister16 = nullptr, *eDate10 = nullptr, *eDate16 = nullptr,
              *eData10 = nullptr, *eData16 = nullptr, *eDateB10 = nullptr, *eDateB16 = nullptr,
              *eDataB10 = nullptr, *eDataB16 = nullptr;
    TRadioGroup *rgModbusTU = nullptr;
    // ПЕЛИКС
    QComboBox *cbPeliks = nullptr;
    QLabel *lMls = nullptr;
    QLineEdit *Emls = nullptr, *Emls16 = nullptr, *eChanal = nullptr, *eChanal16 = nullptr, *eGroup = nullptr,
              *eGroup16 = nullptr;
    QGroupBox *gbExchange = nullptr;
    QSpinBox *seppC = nullptr, *sekpN = nullptr, *sekpKP = nullptr, *sepp1 = nullptr, *sepp2 = nullptr;
    QLabel *lpp1 = nullptr, *lpp2 = nullptr;

    bool set_tu = false;
    int ID_PO = 0;
    QStringList iec_commands;

public Q_SLOTS:
    void GenerateAddress();
    void tbRefreshClick();
    void bbSaveClick();

    void done(int result) override;

private:
    void buildForm();
    QWidget *buildIEC();
    QWidget *buildModbus();
    QWidget *buildPeliks();
    void twin(QLineEdit *dec, QLineEdit *hex);
    // dec "$" hex in one row, the two fields kept equal.
    QHBoxLayout *twinRow(QWidget *owner, QLineEdit *dec, QLineEdit *hex);
    void eAddressHexDec(QLineEdit *changed);
    // A number pasted whole into a twin field that it does not fit as written.
    void pastedNumber(QLineEdit *field, QString whole);
    // The word for a value the address has no room for; the field keeps kept.
    void sayOutOfRange(QLineEdit *field, const QString &value, const QString &kept);
    void setDecimal(QLineEdit *dec, qint64 value);
    void chbSelect0Click();
    void chbExecuteClick();
    void tvPointsChange();
    void PCProtocolChange();
    void LoadDevices();
    bool UpdatePages();
    void showIntermediate();
    void updateExecuteGroup();
    const struct TDeviceNodeData *selectedDevice() const;
    QList<QLineEdit *> pageEdits() const;

    QHash<QLineEdit *, QLineEdit *> FTwins;
    QHash<QLineEdit *, bool> FIsHex;
    // The largest value the address has room for, per twin field.
    QHash<QLineEdit *, qint64> FLimit;
    // The selected device's number fits the address's five digits.
    bool deviceFits(const struct TDeviceNodeData *d) const;
    bool FBusy = false;
};

// The program's one dialog, created on first use.
TfIECAddress *IECAddressForm();
