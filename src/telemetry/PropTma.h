#pragma once

// The parameter property frame "TTMAProp": every property of one telemetry
// parameter on tab pages, loaded by SMPropertyClick. In this program it lives
// only inside the parameter picker as a preview: its save commands, immediate
// commands and formula tools are there but not offered.

#include "telemetry/FormulaCompiler.h"
#include "telemetry/TmaDefs.h"

#include <QDate>
#include <QHash>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTableWidget;
class TPassportPage;
class QListWidget;
class QMenu;
class QHBoxLayout;
class TFCheckTree;
class TfrExtCheckTree;
class TOracleQuery;

class TTMAProp : public QWidget
{
    Q_OBJECT
public:
    explicit TTMAProp(QWidget *owner = nullptr);
    ~TTMAProp() override;
    bool eventFilter(QObject *o, QEvent *e) override;

    // Loads the parameter into every page; an empty address does nothing.
    void SMPropertyClick(const QString &TMA, int TabNum);
    // Refills the lookup lists.
    void RefreshCB();
    // Character classes of formula texts.
    void SetSetStack();
    // Enables the controls of the active page (AccessGR stays false here).
    void EnabledActivePage();
    // The passport page is the active one: its grid follows the parameter.
    void ShowPasport();

    // The formula of a computed parameter: check and compile E_Formula into
    // St (messages shown), the name of a referenced parameter.
    bool CheckFormula();
    // Report: a failing lookup is shown (the hint looks up quietly).
    QString GetTMAFullName(const QString &TMA, bool Report = true);
    // Writes the formula of Code and orders all computed parameters, inside
    // the caller's transaction (nothing is committed or rolled back here).
    // False, with its messages shown, when anything failed.
    bool SaveFormula(const QString &Code);
    bool CreateFormulaRows(const QString &Code);
    // -1 when the count could not be read.
    int FormulaRowCount(const QString &Code);
    bool ComputePriorities(const QString &Code);
    void TB_ChekClick();
    void TB_Get_Function_ResClick();
    void TBErrorClick();
    std::uint32_t FormulaErrors = 0;
    TStack St;

    QString FTMA;
    TTypeTMA TypeTMA = TTypeTMA::None;
    double Day_Time = 0;
    int F_HandVal = 0;
    int Tab_Num = 0;
    int vKind = 0;
    QString ObjConnect;
    QString EHard_Old, EKvitIn_Old;
    int CBFormHard_Old = 0, CBFormInd_Old = 0;
    bool AccessGR = false;
    QString Figures, Letters, Operation, LogicOp, LogicC, AdOp, Brackets, AllSymbol, OthersSymbol,
        AllSymbolNoIF;

    TFCheckTree *PCP = nullptr;
    TfrExtCheckTree *PGAC = nullptr;

    // Pages.
    QTabWidget *PageControl1 = nullptr;
    QWidget *TSGeneral = nullptr, *TSProperty = nullptr, *TSControllCP = nullptr, *TSBalans = nullptr,
            *TSAdd = nullptr, *TSMetrology = nullptr, *tsPasport = nullptr, *TSNormSHQ = nullptr,
            *tsValidStates = nullptr, *tsGenAlarmContent = nullptr;
    // "Общие".
    QWidget *Panel4 = nullptr, *Panel5 = nullptr, *Panel7 = nullptr, *Panel2 = nullptr;
    QLineEdit *ETMA = nullptr, *ENameTMA = nullptr, *edTopolog = nullptr;
    QComboBox *CBKind = nullptr, *CBObject = nullptr, *CBCP = nullptr, *CBConnect = nullptr, *cbColor = nullptr;
    QPushButton *Button9 = nullptr, *Button10 = nullptr, *Button11 = nullptr;
    QSpinBox *seNBus = nullptr, *seNP = nullptr;
    QToolButton *sbLinkTopolog = nullptr;
    QComboBox *CBOn = nullptr, *CBOff = nullptr;
    QToolButton *PlayBtn1 = nullptr, *StopBtn1 = nullptr, *RecordBtn1 = nullptr;
    QToolButton *PlayBtn2 = nullptr, *StopBtn2 = nullptr, *RecordBtn2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QListWidget *clbGroup = nullptr;
    QCheckBox *F_WRITING = nullptr, *F_HOUR = nullptr, *F_DETAIL = nullptr, *F_Day = nullptr,
              *F_DIFNORM_WR = nullptr;
    QPushButton *sbHandInput = nullptr;
    QCheckBox *F_HAND = nullptr, *F_INTEGRAL = nullptr, *F_COUNT = nullptr, *F_DIFFERENC = nullptr;
    QWidget *PanelDifferenc = nullptr, *PanelAverage = nullptr, *PanelIntegral = nullptr;
    QLineEdit *EDifferenc = nullptr, *EAverage = nullptr, *EIntegral = nullptr;
    // "Аппаратные привязки".
    QWidget *Panel14 = nullptr, *Panel1 = nullptr, *Panel16 = nullptr;
    QLineEdit *ESoftValue = nullptr, *EVal = nullptr, *EDateTime = nullptr, *EDateTimemls = nullptr,
              *EQuantum = nullptr, *EPrice = nullptr, *EOffset = nullptr, *ME_Day_Interval = nullptr,
              *ME_Time_Interval = nullptr, *EHardMin = nullptr, *EHardMax = nullptr, *EMin = nullptr,
              *EMax = nullptr, *EUMin = nullptr, *EUMax = nullptr, *EDeltaTime = nullptr,
              *ETimeProtection = nullptr;
    QLabel *LPrice = nullptr, *LOffset = nullptr, *LHardScale = nullptr, *LSoftScale = nullptr,
           *LTolerance = nullptr, *LCountAverage = nullptr;
    QToolButton *sbLimits = nullptr;
    QSpinBox *seCountAverage = nullptr;
    QLineEdit *EHard = nullptr, *ETu = nullptr, *EKvitIn = nullptr, *EKvitOut = nullptr, *ETalbor = nullptr;
    QComboBox *CBFormHard = nullptr, *CBFormInd = nullptr, *CBFormQual = nullptr;
    QToolButton *sbHardTMA = nullptr, *sbTUAddress = nullptr, *sbKvitOut = nullptr, *sbTalbor = nullptr;
    QCheckBox *cbDisableTU = nullptr;
    struct TRetrGroup {
        QLineEdit *eRetr = nullptr, *EHardMinRetr = nullptr, *EHardMaxRetr = nullptr;
        QComboBox *CBFormRetr = nullptr;
        QCheckBox *cbRetr = nullptr, *CBCountRetr = nullptr;
        QSpinBox *SELengthRetr = nullptr;
        QToolButton *sbRetr = nullptr;
    };
    std::array<TRetrGroup, 7> Retr;
    QLineEdit *EMinRetr = nullptr, *EMaxRetr = nullptr;
    QCheckBox *CBSave = nullptr;
    // "Составляющие".
    QTreeWidget *BalansList = nullptr;
    QPlainTextEdit *E_Formula = nullptr, *M_Comment = nullptr;
    QToolButton *TB_SelTMA = nullptr, *TB_Digit = nullptr, *TB_Function = nullptr, *TB_Operation = nullptr,
                *TB_Clear = nullptr, *TB_Delete = nullptr, *TB_Chek = nullptr, *TB_Get_Function_Res = nullptr,
                *ViewStructure = nullptr, *TBError = nullptr, *tbSelTMAAccount = nullptr;
    QMenu *SignPop = nullptr;
    // Formula page tools.
    void TB_SelTMAClick();
    void TB_DigitClick();
    void TB_FunctionClick();
    void TB_OperationClick();
    void TB_ClearClick();
    void TB_DeleteClick();
    void ViewStructureClick();
    void AppendFormula(const QString &Text);
    // The hint of the formula memo at a point of its viewport.
    QString FormulaHintAt(const QPoint &P);
    // Chooses a parameter of the kinds of Tag starting at Start; false when
    // cancelled. Replaced by tests; by default a picker window of its own.
    std::function<bool(const QString &Tag, const QString &Start, QString &TMA, QString &Name)> PickParameter;
    // "Дополнительно".
    QWidget *Panel6 = nullptr;
    QCheckBox *CBAddInfo = nullptr;
    QList<QLineEdit *> TransEdits; // one per column of TRANS, named after it
    // "Метрология".
    QLineEdit *ME_Date_Begin = nullptr, *ME_Date_ = nullptr, *ME_Date_End = nullptr, *ME_Count_On_Off = nullptr,
              *ME_Max_On_Off = nullptr;
    // "Паспорт".
    TPassportPage *PassportPage = nullptr;
    // "Схема НР и Достоверность".
    QRadioButton *RBOn = nullptr, *RBOff = nullptr, *RBOnOff = nullptr;
    QComboBox *cbNormSchema = nullptr;
    QLabel *LShema = nullptr, *LVid = nullptr, *LTech = nullptr, *LQuality = nullptr, *LKindQuality = nullptr;
    QPushButton *sbResetQuality = nullptr, *sbResetQualityCP = nullptr;
    // "Зависимость состояний".
    QTreeWidget *OffLinkList = nullptr, *OnLinkList = nullptr;
    QToolButton *tbSetKind8 = nullptr;
    // Tool buttons of the link lists: [0] off, [1] on.
    std::array<QToolButton *, 2> tbAdd8{}, tbDel8{}, tbEdit8{}, tbNotTransp8{};
    bool FModifyValidStates = false;
    // Immediate commands.
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void sbResetQualityClick(bool ByCP);
    void My_Play(int Alarm);
    // Stores a WAV file as the sound of a reaction; false when refused or failed.
    bool StoreSound(int Alarm, const QString &File);
    void RecordSound(int Alarm);
    void sbTalborClick();
    // "Дополнительно >>": the parameter's values and hand input.
    void sbHandInputClick();
    // The check box F_HAND after F_HandVal.
    void ShowHandMode();
    void AddLink(QTreeWidget *List);
    void DelLink(QTreeWidget *List);
    void ChangeLinkState(QTreeWidget *List);
    // Makes the selected link one without placard: a placard chosen in the
    // palette "Служебные символы"; nothing when it is cancelled.
    void NotTranspLink(QTreeWidget *List);
    void updateLinkTools();
    // The save of the frame (not offered by the picker).
    void BBSaveClick();
    bool Save();
    void BBSaveRefrClick();
    QString GetPropChange();
    // Numbers typed with "," read with "."; false (the field named, its
    // text kept) for a text that is no number.
    bool EditFloatExit(QLineEdit *E, const QString &Caption);
    void ToQuantumExit();
    void ToMinMaxExit();
    void CBOnOffChange();
    void CBAddInfoClick(bool Checked);
    // Date checks and the red marks of the metrology page.
    void MetrologyExit(QLineEdit *E);
    // The red marks (red field, white text) of a passed verification date and
    // of more operations than rated, from the fields; whether each is red.
    bool MarkVerificationDate();
    bool MarkOperationCount();
    bool ME_Time_IntervalExit();
    // Called after a successful save.
    std::function<void()> ChangeCPNode;
    // The button panel, hidden in the picker.
    QWidget *Panel10 = nullptr;
    QPushButton *BBSave = nullptr, *BBRefr = nullptr, *BBExit = nullptr, *BBSaveRefr = nullptr;

    // The code kept as item data of a "code=name" list.
    static void SelectCode(QComboBox *Combo, const QVariant &Code);
    // The code the save writes: the chosen item's, else the code the combo
    // was set to (one its list lacks), else NULL.
    static QVariant CodeOf(const QComboBox *Combo);

private:
    void buildGeneral();
    void buildFormulaTools(QHBoxLayout *bar);
    void buildCommands();
    void snapshotProps();
    QHash<QString, QString> FPropSnapshot;
    QByteArray msSound;
    void buildProperty();
    void buildOtherPages();
    void clearPages();
    void layoutScale();
    void loadMain(const QString &TMA);
    void loadSatellites(const QString &TMA);
    void loadByType(const QString &TMA);
    // The components of the formula with their current values.
    void refreshBalansList(const QString &TMA);
    // One row of the component list: address, name, value right-aligned.
    void AddBalansRow(const QString &TMA, const QString &Name, const QString &Value);
    void loadLinkList(QTreeWidget *List, const QString &TMA, int Val);
    void refreshKindPages();
    // Shows or hides the tab of a page.
    void showPage(QWidget *Page, bool On);
    void CBObjectChange();
    // Builds the address of Edit in the address dialog.
    void editHardAddress(QLineEdit *Edit, bool Telecontrol);
    void cbNormSchemaChange();
    // Runs a reading statement through the wrapper; false when it failed.
    static bool open(TOracleQuery &Q);

    QString FQualityGroups;
    // Names the formula memo's hint has looked up, by address.
    QHash<QString, QString> FHintNames;
};

// The address dialogs live above the telemetry code; start-up sets these.
// Each gives the new text and true when the user confirms.
struct TAddressDialogs {
    // Hardware, telecontrol (Telecontrol set) or retransmission address.
    std::function<bool(const QString &Caption, QString &Address, bool Telecontrol, const QString &TMA)> Hard;
    // Indicator control address.
    std::function<bool(const QString &TMA, QString &Address)> KvitOut;
};
TAddressDialogs &AddressDialogs();

// The service time of a sensor from its installation to its verification as
// "dd.mm.yy": the date (dd + 1).(mm + 1).(yy + 1) lies as many days after
// 01.01.01 as End after Begin; empty when End lies before Begin or too far
// after it. ServiceTimeEnd reads it back: Begin plus those days, null for a
// text that is no such date.
QString ServiceTimeText(const QDate &Begin, const QDate &End);
QDate ServiceTimeEnd(const QDate &Begin, const QString &Text);

// The text of the evaluator's error letters and the time of the last error;
// empty without letters.
QString FormulaServerErrorText(const QString &Errors, const QDateTime &When);

// "Сигнал отсутствует в MAIN!" is the frame's own message.
extern const char *const SignalMissingText;
