#pragma once

// The editor window: one to four of them, each with its own canvas holding at
// most one open scheme, its menus and status bar. The first window is the
// main window; closing it ends the program.

#include "editor/MapFile.h"
#include "editor/MnemoMenus.h"
#include "foundation/vexClasses.h"
#include "output/PageDialog.h"
#include "platform/core/Geometry.h"
#include "platform/core/HeldFile.h"
#include "platform/vcl/Classes.h"
#include "properties/EditHistory.h"
#include "window/SchemePass.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <QList>
#include <QPair>

#include <functional>
#include <memory>
#include <vector>

// The element tags whose signal kinds "Виды си&гналов..." edits: caption and
// kind code, the user kinds (+ 500) after the built-in ones.
QList<QPair<QString, int>> SignalKindTags();
// The built-in element kind codes of that list, in its order.
QList<int> SignalKindTagCodes();
class QAction;
class QDialog;
class QComboBox;
class QThread;
class QTimer;
class TOracleSession;
class TSignTable;
class QToolBar;
class TListStrings;
class QLabel;
class QMenu;
class TMSB;
class TMyComponent;
class TMouseEdit;
class TMyScrollBox;
class TMyMemoryStream;
class TEditMnemo;
class TComponent;
class TRulerPanel;
class IEditHistory;
struct TEditorContext;
class TEditHist;
class TControl;
class TMyControlList;
class TTopoCommands;

// What the refresher reads of a window, the session and the program to set
// the state of the window's commands.
struct TCommandState {
    bool S = false; // a scheme is open
    bool E = false; // ... at 100 %: editing is possible
    bool C = false; // "Регистрация на сервере" is checked
    bool D = false; // the main session is connected
    int Zoom = 100;
    int WindowCount = 1;
    bool Admin = false;
    bool ReconnectPending = false;
    bool KeepSelection = false;
    bool SendWeb = false;
    // Items of the scheme menus: local open and delete, server open, give back, delete.
    int LocalOpenItems = 0, LocalDeleteItems = 0;
    int SrvOpenItems = 0, SrvSaveItems = 0, SrvDeleteItems = 0;
    // The topology: a scheme not msInfo with a numbered element, a valid
    // topology, the topology server in use, the real-state view allowed.
    bool TopoBuildable = false, Topo = false, TopoServer = false, RealState = false;
    // The name of the topology view's item that is on (empty: none); it can be
    // switched off although the drawing no longer matches the topology.
    QString TopoViewOn;
};

// The topology of a scheme as the local files keep it beside the scheme:
// by default the canvas's own topology block; tests install their own.
class TTopologyStore
{
public:
    virtual ~TTopologyStore() = default;
    virtual bool IsTopology(TMyScrollBox *Box, bool CheckValid);
    // The topology block of Box; false when it cannot be made.
    virtual bool SaveTopology(TMyScrollBox *Box, QByteArray &Block);
    // The block given to Put in pieces (by default the whole block at once).
    virtual bool WriteTopology(TMyScrollBox *Box, const std::function<void(const QByteArray &)> &Put);
    virtual bool LoadTopology(TMyScrollBox *Box, const QByteArray &Block);
};
TTopologyStore *TopologyStore();
// Lets the server save and open store the topology block with a scheme
// (hooks already set, by tests for instance, are kept).
void InstallTopologyServerHooks();
// Installs another store (null: the built-in one); returns the previous.
TTopologyStore *SetTopologyStore(TTopologyStore *Store);
// The scheme stream of a local scheme file's bytes (binary, text or
// compressed) in Stream at position 0; Text tells whether the file was in
// text form. False when the bytes are no scheme stream; may throw on a
// broken text form.
bool UnpackLocalScheme(QByteArray Bytes, TMyMemoryStream &Stream, bool *Text = nullptr);

// The local catalogue of one window: the working folder's shared Map.mmn,
// kept in step with the window's local menus.
class TMapMnemo
{
public:
    // Loads the catalogue; with FreeMnemo first closes the window's scheme
    // without questions; fills the window's local menus from it.
    TMapMnemo(TEditMnemo *AOwner, const QString &FileName, bool FreeMnemo);
    ~TMapMnemo();
    TMapMnemo(const TMapMnemo &) = delete;
    TMapMnemo &operator=(const TMapMnemo &) = delete;

    TMapFile *Map() const { return FMap.get(); }
    // Frees the items at mi's position in the local menus of every window
    // and removes its section from the file.
    bool DeleteFromMap(TMnmMenuItem *mi);
    // Writes the record, then refreshes the current item's captions and the
    // window caption and canvas colour.
    bool UpdateMapRec(const QString &Section, TMapRecordType &AMapRec);

private:
    // The window's local menus become the catalogue's entries in its order,
    // once entries came from the file; the scheme open in any window keeps
    // its entry, and this window's its record and caption.
    void FollowCatalogue();
    TEditMnemo *FOwner;
    std::shared_ptr<TMapFile> FMap;
    int FWatch = 0;
};

// The command-state refresher of one window: pulsed when the application has
// nothing else to do, it runs the window's SyncMethod once on the main thread.
class TEditorThread : public QObject
{
    Q_OBJECT
public:
    explicit TEditorThread(TEditMnemo *Window);
    ~TEditorThread() override;
    // Asks for one pass; pulses while a pass runs give one further pass.
    void Pulse();
    void StopAndFree();

private:
    void Execute();
    TEditMnemo *FEditMnemo;
    QTimer *FTimer;
    bool FRunning = false;
};

class TEditMnemo : public QMainWindow, public IEditHistory
{
    Q_OBJECT
public:
    explicit TEditMnemo(QWidget *parent = nullptr);
    ~TEditMnemo() override;

    int WindNo() const { return FWindNo; }
    bool CopyOne() const { return FCopyOne; }
    void SetCopyOne(bool Value) { FCopyOne = Value; }
    TMSB *VScrollBox() const { return FScrBox.get(); }
    // The mouse editing of the open scheme, null without one.
    TMouseEdit *MouseEdit() const { return FMouseEdit.get(); }
    bool VPanelExist() const { return FScrBox != nullptr; }

    TMnmMenuItem *CurMenuItem() const { return FCurMenuItem; }
    std::unique_ptr<TMapMnemo> MapMnemo;

    // Designer-made parts used by the commands.
    // The command menu as a pop-up: the menu bar's own items, shown on a
    // right click where no control has a menu of its own.
    QMenu *PopupMenu1 = nullptr;
    QMenu *mFile;
    QMenu *miLocal;
    QAction *mFileNew;
    QMenu *miFOpenLoc;
    QAction *miFSaveNew;
    QAction *miFSaveAs;
    QMenu *mFileDelete;
    QAction *miClose;
    QAction *miName;
    QMenu *miServer;
    QMenu *miFOpenSrv;
    QAction *miGiveBack;
    QMenu *miFSave;
    QAction *miFNew;
    QMenu *miFDelete;
    QAction *miSaveForWeb;
    QAction *miFSort;
    QAction *miUnlockMnemos;
    QAction *miFImage;
    QAction *miConnect;
    QAction *miReconnect;
    QAction *miNewServer;
    QAction *miOpenAnotherWind;
    QAction *miExit;
    QAction *miSpeed;
    QMenu *mOptions;
    // "Единицы координат": the unit of coordinates shown by this window.
    QMenu *miCoordUnit;
    QAction *miPixelsCoord;
    QAction *miMetricCoord;
    QAction *miTextFormat;
    QAction *miOldHint;
    QAction *miSaveAnotherSel;
    QAction *miWarnNotTopo;
    QMenu *mHelp;
    QAction *miAbout;
    QToolBar *TBarOpenClose;
    QAction *tbNewServer;
    QAction *tbConnect;
    QAction *tbFileOpen;
    QAction *tbReConnect;
    QAction *tbmiFOpen;
    QAction *tbmiFSave;
    QAction *tbmiFSort;
    // Watches the second server every second while two servers are configured.
    QTimer *tmCheckSecSrv;
    int tmCheckSecSrvTag = 1;
    // The window's signal table while it is connected.
    std::unique_ptr<TSignTable> SignTable;
    // The layer box "Текущий слой": layer names, each item's data its flag word.
    QComboBox *cbLrs;
    QLabel *stbEdit;

    // Grid settings given to every new scheme of this window.
    int GridMain_ = 5, GridWidth_ = 8, GridHeight_ = 8, GridDWidth_ = 0, GridDHeight_ = 0;
    TColor GridColorB_ = 0x707070, GridColorS_ = 0x101010;

    // Installs the canvas already stored in the window.
    void SetupMnemo(TMapRecordType Rec, QMenu *Menu, bool FromServer, TMnmMenuItemIndex Index);
    // Closes the open scheme; true when none remains open.
    bool CloseMnemo(bool AskMissing);
    bool CloseWindowMnemo(bool AskMissing);
    // Builds the catalogue of Dir and the local menus again.
    void LoadLocalMenu(const QString &Dir, bool FreeMnemo);
    // Adds a scheme to the local menus of this window (ForAll: of every
    // window); Index is this window's position of its "Открыть" item. A
    // scheme a menu lists already keeps its one entry, which takes the
    // record unless it is that window's open scheme.
    void NewItemOpenDelete(const TMapRecordType &Rec, const QString &Dir, TMnmMenuItemIndex &Index,
                           bool ForAll);

    // Commands.
    void FileNew(QAction *Sender);
    void miNameClick();
    void miFOpenLocClick(TMnmMenuItem *Sender);
    // Saves the open scheme locally; false (scheme file as it was) on failure.
    bool miFSaveNewClick();
    void miFSaveAsClick();
    void FileDelete(TMnmMenuItem *Sender);
    void miCloseClick();
    void FileExit();
    void miOpenAnotherWindClick();
    void miSaveAnotherSelClick();
    void miAboutClick();
    void miCoordUnitClick(QAction *Sender);
    // The group inspector fed by this window's selection shows it again (the
    // coordinate unit changed).
    void RefreshGroupInspector();
    // cuPixels 0 or cuMetric 1; the window's unit goes to CurCoordUnit on activation.
    int CoordUnit() const { return FCoordUnit; }

    // The items of the layer box with their flag words, and back.
    void GetLayerItems(TListStrings &List) const;
    // Tells the user that Hidden elements went out of sight because their
    // layer lies beyond the layer list.
    void ReportHiddenByLayers(int Hidden);
    void SetLayerItems(const TListStrings &List);

    // Enabled state of the commands from the window's state.
    void RefreshCommands();
    // One pass of the refresher: connection in step with the check of
    // "Регистрация на сервере", the shared session flags, the command states.
    void SyncMethod();
    TEditorThread *EditorThread() const { return FEditorThread.get(); }

    // Server schemes.
    bool BuildSrvMenu();
    void AddSrvMenuItems(const TMapRecordType &Rec, bool ForAll, TMnmMenuItemIndex &Index);
    int SaveMnemoToSrv(TOracleSession *Session, bool New, int Id);
    bool CheckMnemoLock(int Id);
    void LockMnemo(int Id, bool Lock);
    int LockMnemoId() const { return FLockMnemoId; }
    void miFOpenSrvClick(TMnmMenuItem *Sender);
    void miGiveBackClick();
    void miFSaveClick(TMnmMenuItem *Sender);
    void miFNewClick();
    void miFDeleteClick(TMnmMenuItem *Sender);
    void miSaveForWebClick();
    void miSrvRefreshClick();
    bool ConfirmAllMnemos();
    void miFSortClick();
    void miUnlockMnemosClick();
    void miFImageClick();
    void miSpeedClick();

    // Server connection.
    void miConnectClick();
    void miReconnectClick();
    void miNewServerClick();
    void tmCheckSecSrvTimer();
    void SyncConnection();
    void UpdateConnectHint();
    void OpenCmdLineScheme();
    // The server's user element library becomes the local file's.
    void takeServerLibrary();
    void SessionChange(TOracleSession *Sender);
    // The check of "Регистрация на сервере": this window wants to be connected.
    bool ConnectChecked() const { return FConnectChecked; }
    // A look at whether the second server answers is still under way.
    bool SecondServerCheckRunning() const;

    // ---- view commands, the settings file and small window operations
    // (Editmnm_View.cpp, Editmnm_Settings.cpp, Editmnm_Help.cpp)
    QMenu *mEdit;
    QAction *miAllMove;
    QAction *miTools;
    QAction *miStatusBar;
    QMenu *miRules;
    QAction *miAllRules;
    QAction *miHorzRule;
    QAction *miVertRule;
    QAction *miPaintGrid;
    QMenu *miScale;
    QAction *miScale100;
    QAction *miScaleWindow;
    QAction *miScaleCustom;
    QMenu *miOption;
    QAction *miAutoSave;
    QAction *miAutoSaveInterval;
    QMenu *miSetting;
    QAction *miChangeDir;
    QAction *miSprav;
    QAction *tbFileSave;
    QAction *tbName;
    QAction *tbAllMove;
    QAction *tbAutoSave;
    QAction *tbPaintGrid;
    QComboBox *cbScale;
    QTimer *TimerScale;
    QTimer *AutoSaveTimer;
    TRulerPanel *pnHorzRule;
    TRulerPanel *pnVertRule;
    // "Редактор новый": kept for the element editors.
    bool EditComp = false;
    // Full path of the program file without its extension (in the current
    // folder, where the program keeps its files): base of the settings file.
    QString DirAndExeName;
    // Element templates: key class name "." kind code, the template element.
    std::vector<std::pair<QString, std::unique_ptr<TComponent>>> StoredMyComp;

    void miStatusBarClick();
    // From the menu the check toggles; without a sender it is only applied.
    void miToolsClick(bool FromMenu);
    void miRulesClick(QAction *Item);
    void miPaintGridClick();
    void miScale100Click();
    void miScaleWindowClick();
    void miScaleCustomClick();
    void cbScaleChange();
    // Enter in the zoom box: true when the key was handled.
    bool cbScaleKeyPress(int Key);
    void ApplyScale(int Value);
    void SetScaleValue(int Value);
    void TimerScaleTimer();
    void tbAllMoveClick();
    void miAutoSaveClick();
    void miAutoSaveIntervalClick();
    void SetAutoSaveInterval(int Minutes);
    int AutoSaveMinutes() const;
    void AutoSaveTimerTimer();
    void miChangeDirClick();
    void miSpravClick();
    // Toggles mi and gives tb the same pressed state.
    void mitbClick(QAction *mi, QAction *tb);
    // The current layer, 1 based; 0 when none is chosen.
    int CurLevel() const;
    void SetCurLevel(int Value);
    // The settings file of this window; SaveSettings reports its own errors.
    QString SettingsFileName() const;
    bool SaveSettings();
    void RestoreSettings();
    // The help context of a widget or action, walking up to the window.
    int HelpContextOf(QObject *Object) const;
    // Opens the help file at Context (0: its contents).
    void ShowHelpContext(int Context);

    // ---- topology commands (Editmnm_TopoCommands.cpp)
    TTopoCommands *TopoCommands() const { return FTopoCommands; }
    void buildTopologyCommands();
    // ---- telemetry commands (Editmnm_Telemetry.cpp)
    void buildTelemetryCommands();
    // ---- binding checks of the service menu (Editmnm_Service.cpp)
    enum TBindingFilter { bfNotInMain, bfUnbound, bfNoURI, bfStatic };
    void buildServiceCommands();
    // Ticks or clears a filter and shows the elements it lets through, or
    // gives every element its layer's visibility back.
    void SetBindingFilter(TBindingFilter Filter, bool On);
    void ShowStatic(bool Value);
    // Mode 0: main TMA, 1: extended TMA.
    void miFindDupleTMAClick(int Mode);
    void miGenSubTMA_CurrClick();
    void miGenSubTMA_AllClick();
    void miCompareMnemoClick();
    // "Показать привязки к КП" switched on or off.
    void miViewLinkCPClick(bool On);
    // Before a save: whether the shown areas are stored with the scheme.
    void askKeepControlPointAreas();
    // ---- the Debug menu and the all-schemes passes (Editmnm_Debug.cpp)
    // The Debug menu "Отладка" with all its items, made on first use.
    QMenu *DebugMenu();
    void buildDebugCommands();
    // The server schemes of the "Взять &из..." menu, in menu order.
    QList<TSchemePassEntry> ServerSchemes() const;
    // Asks the all-schemes confirmation (not for spsNone), closes the open
    // scheme and runs the pass over every server scheme; the report is shown
    // and the results come back.
    QList<TSchemePassResult> RunSchemePass(const QString &Title, const TSchemePass::TStep &Step,
                                           TSchemePassSave Save);
    // Whether the user may run the pass: one that writes to the server needs
    // the administrator right; a refusal is told.
    bool SchemePassAllowed(TSchemePassSave Save);
    // "* Cброс мнемосхем в Local": every server scheme into the working
    // folder; the report shown.
    QString CLocal1Click();
    // Box as the local scheme of its name, its catalogue entry made when missing.
    bool saveLocalCopy(TMSB *Box);
    void miColorCatClick();
    // Ends the timing of a scheme opening: the counter, the period, and the
    // signal table's average probe count while connected.
    void EndOpenTiming(int Counter);
    void CorrectTMAClick();
    void miUpdTMA_3_5Click();
    // Telesignals whose parameter name differs from the hint, into editor.txt
    // of the working folder.
    void miHintNameClick();
    // The lines of the used-colours window.
    QStringList miUsedColorsClick();
    void DebugTimerTick();
    void Test1Click();
    QTimer *DebugTimer = nullptr;
    // ---- parameter rows of the Debug menu (Editmnm_ParameterRows.cpp)
    void addParameterRowItems(QMenu *Debug, QMenu *Hints);
    // A new local scheme may get its table frame once.
    void EnableTableFrame();
    void miGenKadrClick();
    void miInMainClick();
    void miTMA_CP_NAMEClick();
    // The script written, empty when it failed.
    QString miDvLnTx_SubStnClick();
    // ---- element replacements of the Debug menu (Editmnm_Replacements.cpp)
    void addReplacementItems(QMenu *Menu);
    // "Изменить наименования элементов на СП"; the elements renamed.
    int miSDinstBDClick();
    // ---- property editors (Editmnm_Properties.cpp)
    IEditHistory *EditHistory();
    void fillEditorContext(TEditorContext &C);
    void buildPropertyCommands();
    // ---- printing (Editmnm_Print.cpp)
    void buildPrintCommands();
    void miPrintClick();
    void miPageParamClick();
    // Page settings of printing, made on first use, freed with the window.
    std::unique_ptr<TPageSettings> FPageSettings;
    void miGroupEditClick();
    // ---- user element designer and magnifier (Editmnm_Designer.cpp)
    void buildDesignerCommands();
    void miCustomCompClick();
    void tbLupaClick();
    // "Размер сетки..." (1) and "Яркость сетки..." (2).
    void miGridClick(int Mode);
    TMouseEdit *FInspHooked = nullptr;
    // ---- address and command generator (Editmnm_Generator.cpp)
    void buildGeneratorCommands();
    TMouseEdit *FGenHooked = nullptr;
    void miMyGenAdrClick();
    // ---- the menu and the tool bar (Editmnm_Menus.cpp)
    QAction *miMove;
    QAction *tbMove;
    QAction *miLineSelect;
    QAction *miTMASelect;
    QAction *miShowPoliPoints;
    QAction *miShowAnchorPoints;
    QAction *miEditComp;
    QAction *miSetURI;
    QAction *mFileSort;
    QAction *tbFileSort;
    // "&Сортировать..." of the local menu: the catalogue in the order the
    // user gives it; the open scheme stays the current entry.
    void mFileSortClick();
    // The menu or submenu named Name; null when the window has none.
    QMenu *FindMenu(const QString &Name) const;
    // The menu item or tool button named Name (a submenu's item too).
    QAction *FindCommand(const QString &Name) const;
    // Puts an item made elsewhere, named as the window's menu names it, in
    // its place (caption and shortcut from the menu when it has none); it then
    // follows the refresher's rules. False when the menu keeps no such place.
    bool PlaceMenuItem(QAction *Item);
    bool PlaceMenu(QMenu *Menu);
    bool PlaceMenuItemAfter(QAction *Item, const QString &After);
    bool PlaceToolButton(QAction *Button);
    bool PlaceToolWidget(QWidget *Control);
    TCommandState CommandState() const;
    // The refresher's rules over State, in their order.
    void ApplyCommandState(const TCommandState &State);
    void miMoveClick();
    void miShowPoliPointsClick();
    void miShowAnchorPointsClick();
    void miSetURIClick();
    // ---- undo history, clipboard and selection commands
    // (Editmnm_Undo.cpp, Editmnm_Clip.cpp)
    QAction *mSelectAll = nullptr;
    QAction *mInvertAll = nullptr;
    QAction *mUnSelectAll = nullptr;
    QAction *mCut = nullptr;
    QAction *mCopy = nullptr;
    QAction *mPaste = nullptr;
    QAction *miDupl = nullptr;
    QAction *miDel = nullptr;
    QAction *miUndo = nullptr;
    QAction *miRedo = nullptr;
    QAction *miCopyTMA = nullptr;
    QAction *tbCopyTMA = nullptr;
    QAction *tbUndo = nullptr;
    QAction *tbRedo = nullptr;
    // The history of the open scheme.
    TEditHist *EditHist() const { return FEditHist.get(); }
    // This window's element clipboard.
    TMyControlList *MyControlList() const { return FMyControlList.get(); }
    void tbUndoClick();
    void tbRedoClick();
    void UpdateUndoCaptions();
    void ClearEditHistory();
    // Cut, copy, duplicate and delete, told apart by Sender.
    void mCutClick(QAction *Sender);
    // Paste; with At (client coordinates) the group's top-left lands there.
    void mPasteClick(const TPoint *At = nullptr);
    void miCopyTMAClick();
    void mSelectAllClick();
    void mInvertAllClick();
    void mUnSelectAllClick();
    void mSelectAllCP(const QString &CP);
    void mSelectCP(const QString &CP, bool T);
    void SelectInvisible();
    void UnSelectInvisible();
    // IEditHistory
    int AddPropHistItem(const QString &NameEng, const QString &NameRus, TTypeKind TypeKind,
                        const QVariant &NewValue) override;
    int AddPropHistItem(const QString &NameEng, const QString &NameRus, const TPersistent *NewValue) override;
    void AddControlPropItem(int Record, TMyControl *MyControl, const QString &PropName) override;
    void AddElementsHistItem(const QString &Caption, const QList<TMyControl *> &Elements) override;

    // ---- rearranging the drawing (Editmnm_Arrange.cpp)
    // The element and point context menu, rebuilt before every showing, and
    // the context menu of a table element.
    QMenu *PopupMenuEd = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *miAlign = nullptr;
    QAction *tbAlign = nullptr;
    // The last amounts of "Расширить вправо" and "Расширить вниз".
    int dX__ = 0, dY__ = 0;
    // The element the context menu was opened on (null when gone) and where,
    // in canvas client coordinates.
    TMyControl *PopupComponent() const;
    TPoint PopupPoint() const { return FPopupPoint; }
    void ShowElementPopup(TControl *Control, int X, int Y);
    void ShowPointPopup(TMyControl *Line, int X, int Y);
    void ShowTablePopup(TMyControl *Table, int X, int Y);
    // Runs the command of a menu item or of its context-menu copy.
    void RunArrangeCommand(QAction *Sender);
    // The twelve align commands by their item names ("miAlignLeft" ...).
    void AlignSelected(const QString &Name);
    // "Выровнять" from the menu, its tool button or the element menu; Sender:
    // the checkable action that toggled itself on its way here.
    void tbAlignClick(QAction *Sender = nullptr);
    // Sets "Выровнять" and its tool button.
    void SetAlignChecked(bool Value);
    void miAlignGridClick(bool SelectedOnly);
    void miAlignPoliLineClick();
    void miMirrorClick(bool LeftRight);
    // 1 up, 2 down, 3 left, 4 right.
    void miShiftClick(int Direction);
    void miExtendClick(bool Vertical);
    void ExtendScheme(bool Vertical, int From, int Delta);
    void ScaleLocations(bool ByX, bool ByY);
    void miMakeContainerClick(bool Make);
    // Split at the current point; Tail: at its next repetition.
    void miSepPoliLineClick(bool Tail);
    void miDelPoliPointClick();
    void miCrossLineStdClick();
    void miCrossLineArcClick();
    // Selected: "Объединить смежные линии (выделенные)".
    void miMergeLinesClick(bool Selected);
    // Joins the lines adjacent to Base into one polyline; false when nothing merged.
    bool MergeLinesFrom(TMyComponent *Base, bool Selected);
    void miConvToPolyClick();
    void PopupMenu2Popup();
    void miGridStateChange(QAction *Sender);
    void miAdjustBoundsClick();
    void miPopupOldHintClick();

    // ---- links, markers, find and the selection tools (Editmnm_Links.cpp)
    // After every change of the selection: the inspector, the inter-scheme
    // pair and the command states.
    void SelectAction(int Count);
    void miCompConnClick();
    void miExtLinkClick();
    void miExtLinksClick();
    void SaveToXY_(int i);
    void GoToXY_(int i);
    void miFindClick();
    void miGoToClick();
    void miFindAndGoToClick();
    void miFindNextClick();
    void miFindPrevClick();
    // One step of the search of the dialog's page from the canvas's last hit
    // (Step -1 back, 1 forward) or from the start.
    void findStep(int Step, bool FromStart);
    // Selects (or unselects) every visible element of the kind.
    void SelectByKind(int Kind, bool Select);
    void miSetLayerClick();
    void miDefaultClick();
    // "* Выкатные тележки - оборудование" over all server schemes; administrators only.
    void fff1Click();
    // "Экспорт схем..." and, with Import, "Импорт схем...".
    void miExportLocClick(bool Import);
    // Scrolls the canvas as the wheel turned by AngleDelta with Modifiers.
    void WheelScroll(int AngleDelta, Qt::KeyboardModifiers Modifiers);

private:
    std::unique_ptr<TEditHist> FEditHist;
    std::unique_ptr<TMyControlList> FMyControlList;
    void buildEditCommands();
    void refreshEditCommands();
    void setupEditHistory(TMSB *Box);
    void selectionDone(int Count);
    void buildLinkCommands();
    void refreshLinkCommands();
    void setupLinkHooks(TMSB *Box);
    void buildArrangeCommands();
    void refreshArrangeCommands();
    void setupArrangeHooks(TMSB *Box);
    // A context-menu copy of the window's command Name; null when the
    // window lacks it.
    QAction *popupCopy(QMenu *Menu, const QString &Name, bool Icon);
    TGuard<TControl> FPopupComponent;
    TPoint FPopupPoint;
    QHash<QString, std::function<void(QAction *)>> FArrangeCommands;
    // "Выровнять участки полилинии", made once.
    QPointer<QDialog> FAlignPoliLine;

public:
protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TMapMnemo;
    void FormActivate();
    void SetVScrollBox(std::unique_ptr<TMSB> Box);
    // Empties the history and frees the mouse editing, then the canvas.
    void dropCanvas();
    std::unique_ptr<TMSB> NewCanvas();
    QString SchemePath(const QString &Name, const QString &Ext, bool Report);
    // Box: the open scheme when null.
    bool SaveTopologyFile(const QString &Name, TMSB *Box = nullptr);
    // Writes Box as the local scheme file Path of entry Cur and updates the
    // catalogue; errors are shown.
    bool writeLocalScheme(TMSB *Box, TMnmMenuItem *Cur, const QString &Name, const QString &Path,
                          const QString &LongName);
    // The current local entry, added again when it has gone.
    TMnmMenuItem *EnsureCurMenuItem();
    // Whether Topology is the open scheme's topology file whose read failed
    // and that is still there: it is kept as it is, neither dropped nor
    // replaced by a save.
    bool topologyFileHeld(const QString &Topology) const;

    // ---- local entries beside the server's schemes
    // After a save to the server: the current local entry becomes server
    // scheme Name's; the entry the scheme had stays with its file and
    // catalogue section, and goes only where the menus alone had it.
    void takeServerEntry(const QString &Name);

public:
    // Asks Msg and "Построить и сохранить топологию?"; on Yes numbers the
    // elements when none has a number and builds the topology.
    bool BuildTopo(const QString &Msg);
    // Before a save: offers to build a missing or invalid topology of a
    // board or station scheme while the warning switch is on.
    void AskMissingTopology();

private:
    int FWindNo = 0;
    bool FCopyOne = true;
    int FDebugTimerTag = 0; // generators ticked
    QTimer *FTest1Timer = nullptr;
    void restoreLayerVisibility();
    void fillDebugMenu(QMenu *Menu);
    QAction *addDebugItem(QMenu *Menu, const char *Name, const QString &Caption,
                          const std::function<void()> &Run);
    void setElementsSID(bool Set);
    int FCoordUnit = 1; // cuMetric from the start
    std::unique_ptr<TMSB> FScrBox;
    std::unique_ptr<TMouseEdit> FMouseEdit;
    void setupMouseEditing(TMSB *Box);
    QPointer<TMnmMenuItem> FCurMenuItem;
    QWidget *FCanvasHolder;
    TTopoCommands *FTopoCommands = nullptr;
    std::unique_ptr<TEditorThread> FEditorThread;
    int FLockMnemoId = 0;
    bool NotFirstRun = false;
    bool Start_ = true;
    void buildServerMenus();
    void loadServerPictures();
    void clearServerMenus();
    void finishSecondServerCheck(bool Working);
    bool FConnectChecked = false;
    QThread *FSecondProbe = nullptr;
    // The toggle of the connect command and its tool button (mitbClick).
    void toggleConnect();
    void buildViewCommands();
    void buildMenus();
    void applyEditOptions();
    // The palette opens at the right edge of the canvas, wholly on the desktop.
    void placePalette(QWidget *Palette);
    bool placeRow(QAction *Item, bool Tool, int Row);
    QHash<QString, QMenu *> FMenus;
    QHash<QString, QPointer<QAction>> FCommandNames;
    std::vector<QPointer<QAction>> FMenuRowActions;
    std::vector<QPointer<QAction>> FToolRowActions;
    void assignHelpContexts();
    void setupCanvasView(TMSB *Box);
    void applyFirstStartSettings();
    int FClosedWindNo = 0;
    // Template blocks of the settings file that could not be read: written
    // back as they were, so nothing is lost on the next write.
    QList<QByteArray> FUnreadTemplates;
    // The settings block of the file as read when it could not be read: it
    // is written back in place of this window's settings, so nothing of it
    // (the program-wide lists above all) is lost.
    QByteArray FUnreadSettings;
    // This window's reads of its settings file and of the layer names: what
    // it made of a failed read is never written over the file.
    TFileHold FSettingsHold;
    THeldFile FLayersFile;
    // The topology file of the open local scheme and what its read was.
    THeldFile FTopologyFile;
    friend class TSaveComponent;
};

// Fills the zoom box with zoom items (MapMode false) or map scales, when the
// box's kind differs.
void FillScaleItems(QComboBox *Box, bool MapMode);
// Class name, Separator and kind code of a component: the template key.
QString ComponentTag(TComponent *Component, const QString &Separator);
// The inter-scheme pair of "Установить межсхемную связь": two open windows
// with one selected line joint each; InterMnemoLinkReady tells whether found.
void FindInterMnemoPair();
extern bool InterMnemoLinkReady;
// The Debug menu's item of "* Выкатные тележки - оборудование" for Window.
QAction *AddWithdrawableTrucksItem(TEditMnemo *Window, QMenu *Menu);
// Registers the settings carrier for streaming.
void registerSaveComponent();
// Appends lines to a Windows-1251 text log (the checks' "editor.txt"),
// writing the whole file anew; false with the reason in Why.
bool appendTextLog(const QString &FileName, const QStringList &Lines, QString *Why = nullptr);

// Process-wide connection state.
extern bool ReconnectPending;
extern bool StructureChecked;
extern bool SecondServerOk;
// The first window in slots 2..4, recomputed by every refresher pass.
extern TEditMnemo *SecondEditMnemo;
// The main window's application-idle hook pulses every window's refresher.
void PulseAllEditorThreads();
// Hooks the application's idle moments to PulseAllEditorThreads (once).
void installIdleHook();

// Open windows by number (slots 1..4; 0 unused), their count and the current one.
extern TEditMnemo *EditMnemoTable[5];
extern int EditMnemoCount;
extern TEditMnemo *CurEditMnemo;
extern bool KeepSelection;
// 0: the current window; 1..4: the window in that slot; null otherwise.
TEditMnemo *EditMnemoByIndex(int Index);

// The element clipboard of one window: copies without owner and parent whose
// Left and Top hold scheme coordinates. Paste reads the list of the window
// that copied or cut last (ClipboardList), so it works between windows.
class TMyControlList
{
public:
    explicit TMyControlList(TEditMnemo *AOwner);
    ~TMyControlList();
    int Count() const { return int(FItems.size()); }
    TControl *Items(int Index) const { return FItems.at(std::size_t(Index)).get(); }
    // Appends (the list owns it) and enables the owner's "Вставить".
    int AddObj(std::unique_ptr<TControl> Item);
    // Frees every item and disables "Вставить".
    void ClearObj();
    int MinLeft() const;
    int MinTop() const;

private:
    TEditMnemo *FOwner;
    std::vector<std::unique_ptr<TControl>> FItems;
};
extern TMyControlList *ClipboardList;
// The canvases of the open windows in slot order.
std::vector<TMSB *> GetEditMnemos();
