#pragma once

// The program's shared message boxes and the one dialog service every message
// box, input box, file dialog and modal form goes through. A test installs a
// TScriptedAnswerer: questions are then answered from its queue, in order, and
// recorded, so modal flows run headless.

#include "platform/vcl/Classes.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QDialog;
class QWidget;
class TControl;

// ---------------------------------------------------------------- types

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of message buttons: MessageDlgAtMouse(msg, mtWarning, {mbOK, mbNo, mbHelp}, 48600).
class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(TMsgDlgBtn b) : FBits(bit(b)) {}
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> list)
    {
        for (TMsgDlgBtn b : list)
            FBits |= bit(b);
    }
    constexpr bool contains(TMsgDlgBtn b) const { return (FBits & bit(b)) != 0; }
    constexpr bool empty() const { return FBits == 0; }
    constexpr TMsgDlgButtons &operator|=(TMsgDlgButtons o)
    {
        FBits |= o.FBits;
        return *this;
    }
    friend constexpr TMsgDlgButtons operator|(TMsgDlgButtons a, TMsgDlgButtons b)
    {
        a |= b;
        return a;
    }
    friend constexpr bool operator==(TMsgDlgButtons, TMsgDlgButtons) = default;
    constexpr std::uint32_t bits() const { return FBits; }

private:
    static constexpr std::uint32_t bit(TMsgDlgBtn b) { return 1u << static_cast<int>(b); }
    std::uint32_t FBits = 0;
};

inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// Modal results of dialogs and forms.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
inline constexpr TModalResult mrClose = 11;

// Caption of a message dialog of the type ("Предупреждение", ...; the
// application title for mtCustom).
QString MsgDlgCaption(TMsgDlgType type);
// Caption of a message button ("&Да", "&Нет", "OK", "Отмена", ...).
QString MsgDlgButtonCaption(TMsgDlgBtn button);
// Modal result a message button closes its dialog with (mrNone for Help).
TModalResult MsgDlgButtonResult(TMsgDlgBtn button);

// ---------------------------------------------------------------- messages

// The shared message box: at the mouse pointer when more than one monitor is
// present, centred on the screen otherwise. Returns the modal result.
TModalResult MessageDlgAtMouse(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);
// Plain notice: application title as caption, no icon, OK.
void ShowMessageAtMouse(const QString &msg);
// The text formatted from fmt (%s, %d, %x, %f, %g, %%; Delphi Format style) and
// args, shown as an error with OK. Throws EConvertError when they do not match.
TModalResult ShowErrorFmt(const QString &fmt, const QVariantList &args);

// The message dialog itself, not shown (caption, icon, buttons, text); the
// test hooks and MessageDlgAtMouse use it.
std::unique_ptr<QDialog> CreateMessageDialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons);

// Delphi-style Format for the few conversions the program uses: %s %d %u %x
// %f %g %e %n %%, with optional index, width and precision ("%5.2f", "%-8s").
// "." is always the decimal separator. Throws EConvertError on a mismatch.
QString FormatText(const QString &fmt, const QVariantList &args);

// ---------------------------------------------------------------- placement

// Rectangles of the monitors (screen coordinates) and the mouse pointer.
// Tests replace them with setScreenLayoutForTesting / setMousePosForTesting.
QList<QRect> MonitorRects();
int MonitorCount();
QPoint MousePos();
void setScreenLayoutForTesting(const QList<QRect> &monitors); // empty list: the real screens again
void setMousePosForTesting(const QPoint &pos);
void clearMousePosForTesting();

// Bounding rectangle of all monitors, always holding the point (0, 0); right
// and bottom exclusive.
QRect DesktopRect();

// Moves a form whose rectangle does not hold the pointer so that it is centred
// on it along that axis; only with two or more monitors.
void MoveFormToMouse(QWidget *form);
// Shrinks and moves a form into the desktop rectangle.
void FitFormToScreens(QWidget *form);
// Nothing to do under Qt: a window is never moved back to the primary screen.
void SetFormDesktopMonitor(QWidget *form);

// Pure forms of the two rules above, on a rectangle (x, y, width, height).
QRect MoveRectToPoint(const QRect &r, const QPoint &p);
QRect FitRectToDesktop(const QRect &r, const QRect &desktop);
// The same on raw values (from a file), safe at the ends of the int range.
QRect FitRectToDesktop(int left, int top, int width, int height, const QRect &desktop);

// ---------------------------------------------------------------- controls

// Enables or disables control and all its children, children first. When
// enabling with skipTag != 0, a widget whose "Tag" property equals skipTag is
// left as it is together with its subtree.
void SetEnabledDeep(QWidget *control, bool enable, int skipTag);
// Enabled and Visible become value; a checked item that ends disabled is unchecked.
void SetMenuItemAvail(QAction *item, bool value);
// The logo animation plays only when ".\Brel.avi" exists; it never does here,
// so the animation widget is hidden.
void StartLogoAnimation(QWidget *animate, bool active);
// The computer's network name.
QString GetComputerNameStr();

// ---------------------------------------------------------------- custom hint

// The hint that map views show for the object under the cursor, 10 ms after
// the last ShowMyHint: only when the point is visible on the control (inside
// it and not covered by a later sibling, up through its ancestors), the
// application shows hints and is in the foreground.
class TMyHintTimer : public QObject
{
    Q_OBJECT
public:
    explicit TMyHintTimer(QObject *owner);
    ~TMyHintTimer() override;
    // Null once the control is destroyed.
    TControl *HintControl() const;
    void SetHintControl(TControl *control);
    void Start();
    void Stop();
    bool Enabled() const;
    // What the timer does when it fires.
    void Timer();

private:
    int FTimerId = 0;
    TGuard<TControl> FHintControl;

protected:
    void timerEvent(QTimerEvent *event) override;
};

void ShowMyHint(TControl *control);
void HideMyHint(bool hideWindow);
TControl *MyHintControl();

// The application's hint switch and hint handler (may change the text or
// forbid the hint).
extern bool ApplicationShowHint;
extern std::function<void(QString &hintStr, bool &canShow, TControl *control)> ApplicationOnShowHint;
// The text and screen position of the hint shown last (empty when hidden).
QString MyHintText();
QPoint MyHintPos();

// ---------------------------------------------------------------- the dialog service

enum TDialogKind {
    dkMessage,     // MessageDlgAtMouse
    dkDetails,     // error box with details
    dkInputNumber, // InputNumber
    dkInputQuery,  // InputQuery / InputBox
    dkOpenFile,
    dkOpenFiles,
    dkSaveFile,
    dkDirectory,
    dkColor,
    dkForm // any other modal form, through ExecModal
};

// What was asked.
struct TDialogQuestion {
    TDialogKind Kind = dkMessage;
    QString Caption;
    QString Text; // message, prompt, form class name
    TMsgDlgType DlgType = mtCustom;
    TMsgDlgButtons Buttons;
    int HelpCtx = 0;
    QString Details; // error details, initial value, start folder
    QString Filter;  // file dialogs
};

// How to answer it. For a form (and every dialog built as a QDialog) OnDialog,
// when set, gets the dialog before it would be shown and returns the modal
// result; it may fill in or click controls.
struct TDialogAnswer {
    TModalResult ModalResult = mrOk;
    QString Text;      // input text, chosen file or folder
    QStringList Files; // several chosen files
    std::function<TModalResult(QDialog *)> OnDialog;
};

class TDialogAnswerer
{
public:
    virtual ~TDialogAnswerer() = default;
    // dialog is the built dialog when there is one (messages, forms), else null.
    virtual TDialogAnswer Answer(const TDialogQuestion &question, QDialog *dialog) = 0;
};

// Answers queued in order with a record of every question. Installs itself on
// construction and restores the previous answerer on destruction. A question
// asked with an empty queue is counted in Unanswered() and gets DefaultAnswer.
class TScriptedAnswerer : public TDialogAnswerer
{
public:
    TScriptedAnswerer();
    ~TScriptedAnswerer() override;
    TScriptedAnswerer(const TScriptedAnswerer &) = delete;
    TScriptedAnswerer &operator=(const TScriptedAnswerer &) = delete;

    TScriptedAnswerer &Queue(TModalResult result);
    TScriptedAnswerer &QueueText(const QString &text, TModalResult result = mrOk);
    TScriptedAnswerer &QueueFiles(const QStringList &files, TModalResult result = mrOk);
    TScriptedAnswerer &QueueDialog(std::function<TModalResult(QDialog *)> onDialog);
    TScriptedAnswerer &Queue(const TDialogAnswer &answer);

    const std::vector<TDialogQuestion> &Asked() const { return FAsked; }
    const TDialogQuestion &LastAsked() const { return FAsked.back(); }
    int Pending() const { return int(FQueue.size()); }
    int Unanswered() const { return FUnanswered; }
    void SetDefaultAnswer(const TDialogAnswer &answer) { FDefault = answer; }

    TDialogAnswer Answer(const TDialogQuestion &question, QDialog *dialog) override;

private:
    std::deque<TDialogAnswer> FQueue;
    std::vector<TDialogQuestion> FAsked;
    int FUnanswered = 0;
    TDialogAnswer FDefault{mrCancel, {}, {}, {}};
    TDialogAnswerer *FPrevious = nullptr;
};

// The installed answerer, null in production (real dialogs are shown).
TDialogAnswerer *CurrentDialogAnswerer();
void SetDialogAnswerer(TDialogAnswerer *answerer);

// Shows a modal dialog (or lets the answerer answer it) and returns its modal
// result. Every modal form of the program is shown through here.
TModalResult ExecModal(QDialog *dialog, TDialogKind kind = dkForm);
// Where a dialog that was not placed by its own code opens: centred on the
// monitor under the mouse, then moved to the mouse and fitted to the desktop
// as forms are (MoveFormToMouse, FitFormToScreens).
void placeDialog(QDialog *dialog);

// Shows dialog, or lets the answerer answer question; the scripted answer is
// returned through answer when that is not null. ExecModal and the dialogs of
// the program are built on it.
TModalResult ExecQuestion(QDialog *dialog, const TDialogQuestion &question, TDialogAnswer *answer = nullptr);

// Input and file dialogs of the service.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);
// Empty result when cancelled.
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                             const QString &filter);
// SelectedFilter, when given, receives the file type the user chose in a shown
// dialog (a scripted answer leaves it as it was). AskOverwrite false: the caller
// asks its own question about a file that is there.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                        QString *SelectedFilter = nullptr, bool AskOverwrite = true);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
