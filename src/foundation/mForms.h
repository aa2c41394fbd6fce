#pragma once

// The base of the tool dialogs that may be shown on a dispatch video wall:
// a context menu with window transparency, placing on chosen screens, the
// full screen toggle and the resource-saving mode; F11 hides the tools and
// the caption, Ctrl+F11 maximises without them. Settings are kept in
// Temp.tmp in the section of the dialog's class.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>

class QMenu;
class QTimer;
class QActionGroup;

enum TScreenSaveMode { ssmNone, ssmMove, ssmContrast, ssmCombi };

// The lowest alpha a dialog may be given: it stays visible.
constexpr int MinFormTransparent = 51;
int ClampFormTransparent(int Alpha);
// The opacity (20 .. 100, tens) whose transparency item is checked for Alpha.
int TransparencyItemOpacity(int Alpha);
// The alpha of a transparency item's opacity.
int OpacityAlpha(int Opacity);
// The screen numbers of an MSS text: runs of the digits 1 to 9 (any other
// character, also 0, separates).
QList<int> ScreenNumbers(const QString &MSS);
// The rectangle of the chosen monitors; the whole desktop when none counts.
QRect UseScreensArea(const QString &MSS, const QList<QRect> &Monitors, const QRect &Desktop);
// The most screens the video-wall dialog shows.
constexpr int MaxVideoWallScreens = 1000;
// The cells of a video wall on one monitor, row by row, at most
// MaxVideoWallScreens; counts below 1 are taken as 1.
QList<QRect> VideoWallCells(const QRect &Desktop, int Columns, int Rows);

// Video-wall cell counts on one monitor, shared by all dialogs.
extern int WDISP;
extern int HDISP;

// A widget with this property set is a frame: the menus inside it are its own
// and do not get the dialog's items.
inline constexpr char FrameProperty[] = "Frame";

class TMForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMForm(QWidget *parent = nullptr);
    ~TMForm() override;

    // Reads the settings and builds the context menus; the dialog's own
    // constructor calls it last (showing does it at the latest).
    void AfterConstruction();

    int GetFormTransparent() const { return FTransparent; }
    void SetFormTransparent(int Transp);
    bool ToolsVisible() const { return FToolsVisible; }
    void SetToolsVisible(bool Value);
    TScreenSaveMode ScreenSaveMode() const { return FScreenSaveMode; }
    void SetScreenSaveMode(TScreenSaveMode Value);
    bool ScreenSaveActive() const { return FScreenSaveActive; }
    void SetScreenSaveActive(bool Value);
    bool FullScreenMode() const { return FFullScreenMode; }
    QString ScreensList() const { return FScreensList; }
    QRect UseScreens() const { return FUseScreens; }
    // The form's context menu: its own one, or the one made with the items (n = 0).
    QMenu *FormPopup() const { return FFormPopup; }
    // "Форма на видеостене": the dialog of screens; returns its result.
    int ShowVideoWallDialog();
    // Ctrl+F11 and "Экран/Окно".
    void ToggleFullScreen();
    // Hook for tests: the video-wall dialog before it is shown.
    static std::function<int(QDialog *)> &VideoWallDialogHook();

protected:
    // The dialog's own context menu, set before AfterConstruction: no menu is
    // made for the form, and this one gets the items like the other menus.
    void SetPopupMenu(QMenu *Menu) { FFormPopup = Menu; }
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    virtual void ScreenSaveTimerTimer();

private:
    void addItems(QMenu *Menu, int N);
    void hideTools();
    void showTools();
    void enterFullScreen();
    QString FSection;
    bool FConstructed = false;
    bool FResizeProceed = false;
    bool FToolsVisible = true;
    bool FScreenSaveActive = false;
    TScreenSaveMode FScreenSaveMode = ssmNone;
    QTimer *FScreenSaveTimer = nullptr;
    int FContrast = 255;
    int FDeltaContrast = 0;
    int FTicks = 0;
    int FTicksOfMove = 0;
    int FInitTransparent = 255;
    int FTransparent = 255;
    QString FScreensList;
    QRect FUseScreens;
    QRect OldFormRect;
    bool FFullScreenMode = false;
    bool OldFullScreenMode = false;
    QMenu *FFormPopup = nullptr;
    QList<QPointer<QWidget>> FHiddenTools;
    QList<QAction *> FTransparencyItems;
    QList<QAction *> FScreenSaveItems;
};
