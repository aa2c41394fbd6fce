#pragma once

// "Свойства параметра": one parameter's stored value, validity and hand-input
// mode with the operator who set it; its values over a period from the hour
// sheet or the archive as a table and a graph, both printable; and the switch
// to hand input by a constant, a graph or a replacement from another
// parameter, written in one transaction with the journal after it.

#include "foundation/db/LoginType.h"
#include "foundation/mForms.h"

#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QTimer;
class QToolButton;
class QWidget;
class TMyGraph;
class TReportForm;

// What the caller knows of the parameter; F_Hand comes back changed.
struct TLVRec {
    QString Name;
    QString TMA;
    QString TMAI;
    QString TMA_From;
    int GraphId = 0;
    double HandConst = 0;
    int F_Hand = 0;
    bool F_Hour = false;
    int Quality = 0;
};

// The operator rights of hand input (HandModeRightTS ..., which this program
// never grants) for the parameter's type: discrete (types 0 and 9) or measured.
bool HandModeRight(const QString &TMA);
bool HandValueRight(const QString &TMA);
// Saving needs one of the two rights of the parameter's type.
bool HandSaveAllowed(const QString &TMA);
// The hour-sheet moment a hand input chosen for Start begins at.
double HandInputStart(double Start, double HourDelta);

class TFPropTMA : public TMForm
{
    Q_OBJECT
public:
    explicit TFPropTMA(QWidget *parent = nullptr);
    ~TFPropTMA() override;

    TLVRec *SelLVData = nullptr;
    bool RefreshTable = true;

    // Controls.
    QTabWidget *PCProp;
    QWidget *TSChange, *TSTable, *TSGraph;
    QLineEdit *EName, *EHardDate, *ESoftVal, *EQuality, *EExecDate, *EExecutor, *ELHand, *EHandName;
    QDateEdit *DPBegin, *DPEnd, *DPStart;
    QTimeEdit *TPBegin, *TPEnd, *TPStart;
    QRadioButton *RBHour, *RBBase;
    QComboBox *CBStep;
    QRadioButton *RBNone, *RBConst, *RBGraph, *RBAlter;
    QLineEdit *EConst;
    QComboBox *CBGraph, *CBAlter;
    QRadioButton *RBNow, *RBFrom;
    QTableWidget *sgData;
    QProgressBar *Animate;
    QToolButton *TBPrintTable, *TBPrintGraph, *SBAprox, *SBAll;
    TMyGraph *G_Graph;
    QPushButton *BBSave, *BBExit;
    QTimer *TimerDS;

    void FormActivate();
    void CBRefresh();
    void PCPropChange();
    void Action1Execute();
    void BBSaveClick();
    void SBAproxClick();
    void StartDataClick();
    void PBDateChange() { RefreshTable = true; }
    void SaveTMAEnabled(int ChangeProperty, const QString &TMA);
    void TimerDSTimer();
    // Graph = true: the graph page's print; Preview: the print button (else the settings first).
    void TBPrintClick(bool Graph, bool Preview);
    void FillGraph();
    // The period the value pages read.
    double PeriodBegin() const;
    double PeriodEnd() const;
    TReportForm *ReportForm() const;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void buildChangePage();
    void buildTablePage();
    void buildGraphPage();
    void reopenData();
    bool saveMode(int Mode, int OldMode, const QString &Const, int Graph, const QString &Source,
                  const QString &Sign);
    int chosenMode() const;
    bool FActivated = false;
};
