/*
 * Asks the user questions through modal dialogs and lets a registered answerer reply in the user's
 * place. Message, input and general dialogs go through ExecQuestion(), which hands a
 * TDialogQuestion to gAnswerer when one is set and otherwise places the dialog and runs it; the
 * file pickers consult the answerer through scriptedFile() before they build a QFileDialog.
 * Placement works from monitor and mouse positions that tests can replace. Alongside sit a delayed
 * tooltip, helpers for enabling controls and a printf-like formatter that the error box uses.
 * Answerer, test overrides and hint state are file-scope variables without locking, so calls
 * belong on the GUI thread.
 */
#include "foundation/VexDialogs.h"

#include "foundation/WindowFrame.h"
#include "platform/vcl/Controls.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <optional>

// ---------------------------------------------------------------- captions

QString MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Предупреждение");
    case mtError:
        return QStringLiteral("Ошибка");
    case mtInformation:
        return QStringLiteral("Информация");
    case mtConfirmation:
        return QStringLiteral("Подтверждение");
    case mtCustom:
        break;
    }
    // mtCustom has no caption of its own and takes the application's name.
    return QGuiApplication::applicationDisplayName();
}

QString MsgDlgButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return QStringLiteral("&Да");
    case mbNo:
        return QStringLiteral("&Нет");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Отмена");
    case mbAbort:
        return QStringLiteral("Прервать");
    case mbRetry:
        return QStringLiteral("Повторить");
    case mbIgnore:
        return QStringLiteral("&Игнорировать");
    case mbAll:
        return QStringLiteral("&All");
    case mbNoToAll:
        return QStringLiteral("Нет для всех");
    case mbYesToAll:
        return QStringLiteral("Да для всех");
    case mbHelp:
        return QStringLiteral("&Помощь");
    case mbClose:
        return QStringLiteral("&Закрыть");
    }
    return {};
}

// mbHelp yields mrNone, which CreateMessageDialog() reads as "this button does not close the
// dialog".
TModalResult MsgDlgButtonResult(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrNone;
    case mbClose:
        return mrClose;
    }
    return mrNone;
}

namespace
{

// The table is indexed by the enumerator's value with no range check, so its order must follow
// TMsgDlgBtn. A new button needs an entry here as well as in the caption and result switches.
const char *buttonName(TMsgDlgBtn b)
{
    static const char *const names[] = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                        "Ignore", "All", "NoToAll", "YesToAll", "Help",  "Close"};
    return names[int(b)];
}

// A message dialog: Escape and the window's close box answer with the cancel
// button (Cancel, else No, else OK), or mrCancel when there is none of them.
class TMessageForm : public QDialog
{
public:
    using QDialog::QDialog;
    // Not owned: the button is a child of the dialog. CreateMessageDialog() sets it once all
    // buttons exist.
    QPushButton *CancelButton = nullptr;

    void reject() override
    {
        // Closing with the button's own code instead of QDialog::Rejected makes exec() return the
        // same value as a click on that button.
        if (CancelButton)
            done(CancelButton->property("ModalResult").toInt());
        else
            done(mrCancel);
    }
};

QStyle::StandardPixmap iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case mtCustom:
        break;
    }
    // Not reached from CreateMessageDialog(), which leaves the icon out for mtCustom.
    return QStyle::SP_CustomBase;
}

QString displayText(const QString &msg)
{
    QString t = msg;
    // The pair has to go first: "a\r\nb" becomes "a\nb", while replacing the single '\r' first
    // would leave two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

// Builds the dialog without showing it; the caller owns it, and it owns its labels and buttons as
// their parent. The "ModalResult" property on each button is the link between a click, reject()
// and the code that exec() returns.
std::unique_ptr<QDialog> CreateMessageDialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons)
{
    auto dlg = std::make_unique<TMessageForm>(QApplication::activeWindow());
    dlg->setObjectName(QStringLiteral("MessageForm"));
    dlg->setWindowTitle(MsgDlgCaption(dlgType));
    dlg->setModal(true);

    auto *outer = new QVBoxLayout(dlg.get());
    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    if (dlgType != mtCustom) {
        auto *icon = new QLabel(dlg.get());
        icon->setObjectName(QStringLiteral("Image"));
        const int size = dlg->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dlg.get());
        icon->setPixmap(dlg->style()->standardIcon(iconOf(dlgType), nullptr, dlg.get()).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto *text = new QLabel(displayText(msg), dlg.get());
    text->setObjectName(QStringLiteral("Message"));
    // Keeps a message that contains angle brackets from being detected as rich text and rendered
    // as markup.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(text, 1);

    auto *row = new QHBoxLayout;
    // This stretch and the one after the loop share the spare width, which centres the buttons.
    row->addStretch(1);
    outer->addLayout(row);
    QPushButton *defaultButton = nullptr;
    QPushButton *first = nullptr;
    QPushButton *okButton = nullptr, *yesButton = nullptr, *cancelButton = nullptr, *noButton = nullptr;
    // Walking the enum rather than the set fixes the order of the buttons on screen, whatever
    // order the caller named them in.
    for (int i = mbYes; i <= mbClose; ++i) {
        const auto b = TMsgDlgBtn(i);
        if (!buttons.contains(b))
            continue;
        auto *btn = new QPushButton(MsgDlgButtonCaption(b), dlg.get());
        btn->setObjectName(QString::fromLatin1(buttonName(b)));
        // As the toolkit's own box: the focused button takes Enter, so Tab to "Нет" and Enter answers No.
        btn->setAutoDefault(true);
        const TModalResult mr = MsgDlgButtonResult(b);
        btn->setProperty("ModalResult", mr);
        // A button with mrNone (Help) gets no connection here, so clicking it leaves the dialog
        // open.
        if (mr != mrNone) {
            TMessageForm *form = dlg.get();
            QObject::connect(btn, &QPushButton::clicked, form, [form, mr] { form->done(mr); });
        }
        row->addWidget(btn);
        if (!first)
            first = btn;
        if (b == mbOK)
            okButton = btn;
        if (b == mbYes)
            yesButton = btn;
        if (b == mbCancel)
            cancelButton = btn;
        if (b == mbNo)
            noButton = btn;
    }
    row->addStretch(1);
    // Enter goes to OK, else Yes, else the first button in enum order. With Yes, No and Cancel,
    // Enter answers Yes and Escape answers Cancel; with Abort, Retry and Ignore, Enter answers
    // Abort and Escape gives mrCancel, though no such button is there.
    defaultButton = okButton ? okButton : yesButton ? yesButton : first;
    if (defaultButton) {
        defaultButton->setDefault(true);
        defaultButton->setFocus();
    }
    dlg->CancelButton = cancelButton ? cancelButton : noButton ? noButton : okButton;
    // Gives the dialog its final size now, since MessageDlgAtMouse() reads width() and height()
    // before it is shown.
    dlg->adjustSize();
    return dlg;
}

// ---------------------------------------------------------------- placement

namespace
{
// An empty list means the real screens are used.
QList<QRect> gTestMonitors;
// Without a value the real cursor position is used.
std::optional<QPoint> gTestMouse;
} // namespace

QList<QRect> MonitorRects()
{
    if (!gTestMonitors.isEmpty())
        return gTestMonitors;
    QList<QRect> rects;
    // The full screen geometry is taken, including the area under task bars and panels.
    for (QScreen *s : QGuiApplication::screens())
        rects.append(s->geometry());
    return rects;
}

int MonitorCount()
{
    return int(MonitorRects().size());
}

QPoint MousePos()
{
    return gTestMouse ? *gTestMouse : QCursor::pos();
}

void setScreenLayoutForTesting(const QList<QRect> &monitors)
{
    gTestMonitors = monitors;
}

void setMousePosForTesting(const QPoint &pos)
{
    gTestMouse = pos;
}

void clearMousePosForTesting()
{
    gTestMouse.reset();
}

// The bounding box of the monitors, always including the origin because the search starts from 0.
// Monitors at (0,0) 1920x1080 and (-1280,0) 1280x1024 give (-1280,0) 3200x1080. No monitors give
// an empty rectangle.
QRect DesktopRect()
{
    int left = 0, top = 0, right = 0, bottom = 0;
    for (const QRect &m : MonitorRects()) {
        left = std::min(left, m.left());
        top = std::min(top, m.top());
        // left() + width() is the edge just past the monitor; QRect::right() would be one pixel
        // less.
        right = std::max(right, m.left() + m.width());
        bottom = std::max(bottom, m.top() + m.height());
    }
    return QRect(left, top, right - left, bottom - top);
}

// Treats each axis by itself and recentres only where the point lies outside. For a 400x300
// rectangle at (100,100) and the point (2000,200), x moves to 2000 - 200 = 1800, while y stays at
// 100 because 200 lies between 100 and 400. A point exactly on an edge counts as inside.
QRect MoveRectToPoint(const QRect &r, const QPoint &p)
{
    QRect out = r;
    if (p.x() < r.x() || p.x() > r.x() + r.width())
        out.moveLeft(p.x() - r.width() / 2);
    if (p.y() < r.y() || p.y() > r.y() + r.height())
        out.moveTop(p.y() - r.height() / 2);
    return out;
}

QRect FitRectToDesktop(const QRect &r, const QRect &desktop)
{
    return FitRectToDesktop(r.x(), r.y(), r.width(), r.height(), desktop);
}

QRect FitRectToDesktop(int left, int top, int width, int height, const QRect &desktop)
{
    // 64-bit: the values may come from a file and sit at the ends of the int range.
    const std::int64_t dl = desktop.x(), dt = desktop.y();
    const std::int64_t dw = std::max(desktop.width(), 0), dh = std::max(desktop.height(), 0);
    std::int64_t l = left, t = top;
    // The size is limited before the position, so the rectangle is known to fit when it is pushed
    // back. Negative sizes become 0.
    const std::int64_t w = std::clamp<std::int64_t>(width, 0, dw);
    const std::int64_t h = std::clamp<std::int64_t>(height, 0, dh);
    // Far edges come first. On a desktop 1920 wide, left 1800 with width 400 ends at 2200, so left
    // becomes 1920 - 400 = 1520. As the width is at most the desktop's, this cannot push the
    // rectangle past the near edge; the tests below handle input that started there.
    if (l + w > dl + dw)
        l = dl + dw - w;
    if (t + h > dt + dh)
        t = dt + dh - h;
    if (l < dl)
        l = dl;
    if (t < dt)
        t = dt;
    return QRect(int(l), int(t), int(w), int(h));
}

void MoveFormToMouse(QWidget *form)
{
    // With a single monitor the form stays where it is.
    if (!form || MonitorCount() < 2)
        return;
    const QRect r = WindowFrameRect(form);
    const QRect moved = MoveRectToPoint(r, MousePos());
    if (moved != r)
        SetWindowFrameRect(form, moved);
}

void FitFormToScreens(QWidget *form)
{
    if (!form)
        return;
    // The whole frame, title bar included, goes on the desktop.
    const QRect r = WindowFrameRect(form);
    // The fitted rectangle may be smaller as well as moved, when the frame is larger than the
    // desktop.
    const QRect fitted = FitRectToDesktop(r, DesktopRect());
    if (fitted != r)
        SetWindowFrameRect(form, fitted);
}

void SetFormDesktopMonitor(QWidget *) {}

// ---------------------------------------------------------------- controls

void SetEnabledDeep(QWidget *control, bool enable, int skipTag)
{
    if (!control)
        return;
    // The exemption holds only for enabling: a control whose Tag equals skipTag keeps its state,
    // and so do its descendants, because the recursion stops here. Disabling reaches tagged
    // controls too. A skipTag of 0 exempts nothing.
    if (enable && skipTag != 0) {
        bool ok = false;
        const int tag = control->property("Tag").toInt(&ok);
        if (ok && tag == skipTag)
            return;
    }
    // The recursion is needed because Qt, on enabling a parent, leaves children that were disabled
    // explicitly as they are. Only direct children are fetched, so that a skipped control also
    // shields its own subtree.
    const auto children = control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        SetEnabledDeep(child, enable, skipTag);
    control->setEnabled(enable);
}

void SetMenuItemAvail(QAction *item, bool value)
{
    if (!item)
        return;
    item->setEnabled(value);
    item->setVisible(value);
    // An item made unavailable loses its check mark. setChecked() emits toggled(), so slots
    // connected to that signal run here.
    if (item->isChecked() && !item->isEnabled())
        item->setChecked(false);
}

void StartLogoAnimation(QWidget *animate, bool)
{
    if (!animate)
        return;
    // No player for the AVI clip here; it is never shown.
    animate->setVisible(false);
}

QString GetComputerNameStr()
{
    return QHostInfo::localHostName().left(255);
}

// ---------------------------------------------------------------- custom hint

bool ApplicationShowHint = true;
// Called just before a hint would appear, and only when the other conditions already hold. It may
// rewrite the text or clear canShow to suppress the hint.
std::function<void(QString &hintStr, bool &canShow, TControl *control)> ApplicationOnShowHint;

namespace
{
// The timer belongs to the application object; QPointer turns null when it is deleted, so later
// calls do not use a dead pointer.
QPointer<TMyHintTimer> gHintTimer;
// Text of the last hint shown. hideHintWindow() empties it, while gHintPos keeps its last value.
QString gHintText;
QPoint gHintPos;

// Whether p (screen) lies on control and on no later sibling, up through the ancestors.
bool pointVisibleOn(const TControl *control, const TPoint &p)
{
    for (const TControl *c = control; c; c = c->Parent()) {
        // Testing the ancestors' client rectangles as well rejects a point on a part of the
        // control that a parent clips.
        if (!PtInRect(c->ClientRect(), c->ScreenToClient(p)))
            return false;
        const TWinControl *parent = c->Parent();
        // The topmost ancestor has no sibling list to check; its own rectangle was tested above.
        if (!parent)
            break;
        const auto &list = parent->ControlList();
        bool later = false;
        // Siblings later in the list count as lying on top, so only those after c can cover the
        // point.
        for (const TControl *sibling : list) {
            if (sibling == c) {
                later = true;
                continue;
            }
            if (later && PtInRect(sibling->ClientRect(), sibling->ScreenToClient(p)))
                return false;
        }
    }
    return true;
}

// "Open|Opens a file" gives "Open". A hint that starts with the bar gives an empty text, and then
// no tooltip appears.
QString shortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

void hideHintWindow()
{
    gHintText.clear();
    // QToolTip is shared by the whole application, so this also hides a tip that other code has
    // shown.
    if (QToolTip::isVisible())
        QToolTip::hideText();
}
} // namespace

TMyHintTimer::TMyHintTimer(QObject *owner) : QObject(owner) {}

TMyHintTimer::~TMyHintTimer()
{
    // Another timer object must not clear the pointer to the one in use.
    if (gHintTimer == this)
        gHintTimer.clear();
}

TControl *TMyHintTimer::HintControl() const
{
    return FHintControl.get();
}

void TMyHintTimer::SetHintControl(TControl *control)
{
    FHintControl = TGuard<TControl>(control);
}

void TMyHintTimer::Start()
{
    // Without this a second Start() would overwrite the id of the running timer, which could then
    // no longer be killed.
    Stop();
    FTimerId = startTimer(10);
}

void TMyHintTimer::Stop()
{
    if (FTimerId)
        killTimer(FTimerId);
    FTimerId = 0;
}

bool TMyHintTimer::Enabled() const
{
    return FTimerId != 0;
}

void TMyHintTimer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == FTimerId)
        Timer();
}

void TMyHintTimer::Timer()
{
    // Makes the timer one-shot: each Start() leads to a single attempt to show the hint.
    Stop();
    TControl *control = FHintControl.get();
    // A control that is gone, has no parent or sits on a parent that is not showing ends the
    // attempt; a tip already on screen is left alone.
    if (!control || !control->Parent() || !control->Parent()->Showing())
        return;
    // ApplicationOnShowHint is outside code, and an exception from it must not unwind through Qt's
    // event loop. When it throws, the recorded hint text and position stay as they were.
    try {
        const QPoint cursor = MousePos();
        const TPoint p(cursor.x(), cursor.y());
        const bool foreground = QGuiApplication::applicationState() == Qt::ApplicationActive;
        // The point is tested now and not when the hint was requested, so a mouse that has left
        // the control in the meantime gets no hint.
        bool canShow = ApplicationShowHint && foreground && pointVisibleOn(control, p);
        QString text = shortHint(control->Hint());
        if (canShow && ApplicationOnShowHint)
            ApplicationOnShowHint(text, canShow, control);
        if (canShow && !text.isEmpty()) {
            // Below the cursor image.
            const int cursorHeight = 20;
            // With the cursor at (300,200) the hint goes to (300,220).
            gHintPos = QPoint(cursor.x(), cursor.y() + cursorHeight);
            gHintText = text;
            QToolTip::showText(gHintPos, text);
        } else {
            hideHintWindow();
        }
    } catch (...) {
    }
}

// Each call restarts the 10 ms wait with the new control, so moving quickly over several controls
// shows a hint for the last one only.
void ShowMyHint(TControl *control)
{
    if (!gHintTimer)
        gHintTimer = new TMyHintTimer(QCoreApplication::instance());
    else
        gHintTimer->Stop();
    gHintTimer->SetHintControl(control);
    gHintTimer->Start();
}

// Cancels a pending hint and lets go of the control. With hideWindow false, a tip already on
// screen stays.
void HideMyHint(bool hideWindow)
{
    if (gHintTimer) {
        gHintTimer->Stop();
        gHintTimer->SetHintControl(nullptr);
    }
    if (hideWindow)
        hideHintWindow();
}

TControl *MyHintControl()
{
    return gHintTimer ? gHintTimer->HintControl() : nullptr;
}

QString MyHintText()
{
    return gHintText;
}

QPoint MyHintPos()
{
    return gHintPos;
}

// ---------------------------------------------------------------- the service

namespace
{
// Not owned. Null means that real dialogs are shown.
TDialogAnswerer *gAnswerer = nullptr;
} // namespace

// A dialog that nobody placed opens centred on the monitor under the mouse,
// at the mouse with several monitors, and wholly on the desktop; never where
// the window system happens to put a new window.
void placeDialog(QDialog *dialog)
{
    // QWidget::move() sets WA_Moved, so a dialog its caller has positioned, as MessageDlgAtMouse()
    // does, is left there.
    if (dialog->isVisible() || dialog->testAttribute(Qt::WA_Moved))
        return;
    // A size its own code gave stays (a preview sized for a page would
    // otherwise shrink to its tool bar); only an unsized one takes its hint.
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    const QPoint mouse = MousePos();
    // The first monitor serves when the mouse is on none of them; value(0) gives a null rectangle
    // when the list is empty.
    QRect screen = MonitorRects().value(0);
    for (const QRect &m : MonitorRects())
        if (m.contains(mouse))
            screen = m;
    // For a 400x300 frame on a 1920x1080 monitor at the origin this gives (760,390). With a second
    // monitor to the right and the mouse at (100,100), MoveFormToMouse() then recentres it to
    // (-100,-50), and FitFormToScreens() pulls it back to (0,0).
    dialog->move(screen.x() + (screen.width() - dialog->width()) / 2,
                 screen.y() + (screen.height() - dialog->height()) / 2);
    MoveFormToMouse(dialog);
    FitFormToScreens(dialog);
}

// The common route for dialogs that may be answered by script. *answer is written only when an
// answerer replied; after a real dialog it is untouched, and callers read the dialog's own fields.
TModalResult ExecQuestion(QDialog *dialog, const TDialogQuestion &question, TDialogAnswer *answer)
{
    if (gAnswerer) {
        TDialogAnswer a = gAnswerer->Answer(question, dialog);
        TModalResult mr = a.ModalResult;
        // OnDialog can fill in or inspect the unshown dialog, and its return value takes
        // precedence over a.ModalResult.
        if (a.OnDialog && dialog)
            mr = a.OnDialog(dialog);
        // Code that later reads dialog->result() then sees the same value as after exec().
        if (dialog)
            dialog->setResult(mr);
        if (answer)
            *answer = a;
        return mr;
    }
    // A null dialog is usable only with an answerer; there is nothing to show here.
    if (!dialog)
        return mrCancel;
    placeDialog(dialog);
    const int r = dialog->exec();
    // Other codes pass through unchanged. InputQuery() thereby depends on QDialog::Accepted being
    // equal to mrOk.
    return r == QDialog::Rejected ? mrCancel : r;
}

// Installs itself on construction and remembers the answerer before it. Instances must be
// destroyed in reverse order of creation, or FPrevious could bring back one that no longer exists.
TScriptedAnswerer::TScriptedAnswerer() : FPrevious(gAnswerer)
{
    gAnswerer = this;
}

TScriptedAnswerer::~TScriptedAnswerer()
{
    // If another answerer has been set since, it stays in place.
    if (gAnswerer == this)
        gAnswerer = FPrevious;
}

TScriptedAnswerer &TScriptedAnswerer::Queue(TModalResult result)
{
    TDialogAnswer a;
    a.ModalResult = result;
    return Queue(a);
}

TScriptedAnswerer &TScriptedAnswerer::QueueText(const QString &text, TModalResult result)
{
    TDialogAnswer a;
    a.ModalResult = result;
    a.Text = text;
    return Queue(a);
}

TScriptedAnswerer &TScriptedAnswerer::QueueFiles(const QStringList &files, TModalResult result)
{
    TDialogAnswer a;
    a.ModalResult = result;
    a.Files = files;
    // getOpenFileName(), getSaveFileName() and getExistingDirectory() read Text, while
    // getOpenFileNames() reads Files, so both are filled. An empty list leaves Text empty.
    a.Text = files.value(0);
    return Queue(a);
}

// The callback runs in ExecQuestion() and only with a dialog present. scriptedFile() does not call
// it, so for the file pickers the default ModalResult decides.
TScriptedAnswerer &TScriptedAnswerer::QueueDialog(std::function<TModalResult(QDialog *)> onDialog)
{
    TDialogAnswer a;
    a.OnDialog = std::move(onDialog);
    return Queue(a);
}

TScriptedAnswerer &TScriptedAnswerer::Queue(const TDialogAnswer &answer)
{
    FQueue.push_back(answer);
    return *this;
}

TDialogAnswer TScriptedAnswerer::Answer(const TDialogQuestion &question, QDialog *)
{
    // The question is recorded even when no answer is left for it.
    FAsked.push_back(question);
    // Answers are used up in the order they were queued. Once they run out, each further question
    // is counted in FUnanswered and gets FDefault.
    if (FQueue.empty()) {
        ++FUnanswered;
        return FDefault;
    }
    TDialogAnswer a = FQueue.front();
    FQueue.pop_front();
    return a;
}

TDialogAnswerer *CurrentDialogAnswerer()
{
    return gAnswerer;
}

// Unlike TScriptedAnswerer this remembers no predecessor. The caller must keep the object alive
// while it is set; null brings the real dialogs back.
void SetDialogAnswerer(TDialogAnswerer *answerer)
{
    gAnswerer = answerer;
}

TModalResult ExecModal(QDialog *dialog, TDialogKind kind)
{
    TDialogQuestion q;
    q.Kind = kind;
    if (dialog) {
        q.Caption = dialog->windowTitle();
        // The class name lets an answerer tell dialogs apart. Qt reports the nearest base class
        // for a class declared without Q_OBJECT.
        q.Text = QString::fromLatin1(dialog->metaObject()->className());
    }
    return ExecQuestion(dialog, q, nullptr);
}

// ---------------------------------------------------------------- messages

TModalResult MessageDlgAtMouse(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx)
{
    // Read before the dialog is built, so the position reflects where the mouse was when the call
    // was made.
    const QPoint mouse = MousePos();
    auto dlg = CreateMessageDialog(msg, dlgType, buttons);
    dlg->setProperty("HelpContext", helpCtx);
    const QList<QRect> monitors = MonitorRects();
    if (monitors.size() < 2) {
        const QRect screen = monitors.isEmpty() ? QRect(0, 0, 0, 0) : monitors.first();
        dlg->move(screen.x() + (screen.width() - dlg->width()) / 2,
                  screen.y() + (screen.height() - dlg->height()) / 2);
    } else {
        // With several monitors the top left corner goes to the mouse and is pulled back at the
        // right and bottom. On a 3840x1080 desktop at the origin, a 400x200 dialog with the mouse
        // at (3700,1000) lands at (3440,880).
        const QRect desk = DesktopRect();
        int left = mouse.x(), top = mouse.y();
        if (left + dlg->width() > desk.x() + desk.width())
            left = desk.x() + desk.width() - dlg->width();
        if (top + dlg->height() > desk.y() + desk.height())
            top = desk.y() + desk.height() - dlg->height();
        dlg->move(left, top);
    }
    TDialogQuestion q;
    q.Kind = dkMessage;
    q.Caption = dlg->windowTitle();
    // An answerer sees the message as passed in, with its original line breaks, not the text shown
    // in the label.
    q.Text = msg;
    q.DlgType = dlgType;
    q.Buttons = buttons;
    q.HelpCtx = helpCtx;
    return ExecQuestion(dlg.get(), q, nullptr);
}

void ShowMessageAtMouse(const QString &msg)
{
    MessageDlgAtMouse(msg, mtCustom, mbOK, 0);
}

TModalResult ShowErrorFmt(const QString &fmt, const QVariantList &args)
{
    // The text is formatted before any dialog exists, so a format that does not match its
    // arguments throws EConvertError instead of showing a box.
    return MessageDlgAtMouse(FormatText(fmt, args), mtError, mbOK, 0);
}

// ---------------------------------------------------------------- Format

namespace
{

[[noreturn]] void formatError(const QString &fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

// Checks the stored type and not whether a conversion would work: a bool, or the string "5", is
// refused for %d.
bool isIntegerArg(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Integers are refused here too, so %f with an int argument throws.
bool isFloatArg(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QString generalFloat(double v, int precision)
{
    QString s = QString::number(v, 'g', precision);
    // Without an exponent the text is already final. Otherwise "1e-05" is split into "1" and
    // "-05", loses the leading zero and becomes "1E-5"; a plus sign is dropped, so "1e+20" becomes
    // "1E20".
    const int e = int(s.indexOf(QLatin1Char('e')));
    if (e < 0)
        return s;
    QString mant = s.left(e);
    QString exp = s.mid(e + 1);
    bool neg = exp.startsWith(QLatin1Char('-'));
    if (exp.startsWith(QLatin1Char('+')) || neg)
        exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
        exp.remove(0, 1);
    return mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
}

QString scientific(double v, int precision)
{
    // d.dddE+ddd with precision significant digits.
    QString s = QString::number(v, 'e', std::max(0, precision - 1));
    const int e = int(s.indexOf(QLatin1Char('e')));
    QString mant = s.left(e);
    QString exp = s.mid(e + 1);
    const QChar sign = exp.at(0);
    exp.remove(0, 1);
    while (exp.size() < 3)
        exp.prepend(QLatin1Char('0'));
    return mant + QLatin1Char('E') + sign + exp;
}

} // namespace

// Copies plain text and replaces each specifier with the next argument: "%-5s|%3d" with "ab" and 7
// gives "ab   |  7". A malformed specifier, a missing argument or a wrong argument type throws
// EConvertError; surplus arguments are ignored.
QString FormatText(const QString &fmt, const QVariantList &args)
{
    QString out;
    int argIndex = 0;
    const int n = int(fmt.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = fmt.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= n)
            formatError(fmt);
        if (fmt.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // [index ":"] ["-"] [width] ["." prec] type
        auto readNumber = [&](int &value) {
            // Reads digits at i, or '*', which takes the value from the next integer argument.
            // Returns whether a number was there; value is reset to 0 in either case. With "%*d"
            // and the arguments 6 and 42, the 6 becomes the width.
            bool any = false;
            value = 0;
            if (i < n && fmt.at(i) == QLatin1Char('*')) {
                if (argIndex >= args.size() || !isIntegerArg(args.at(argIndex)))
                    formatError(fmt);
                value = args.at(argIndex++).toInt();
                ++i;
                return true;
            }
            while (i < n && fmt.at(i).isDigit()) {
                value = value * 10 + fmt.at(i).digitValue();
                ++i;
                any = true;
            }
            return any;
        };
        int num = 0;
        // The first number may be an argument index or a width; only a ':' after it tells which.
        bool haveNum = readNumber(num);
        if (haveNum && i < n && fmt.at(i) == QLatin1Char(':')) {
            // The index moves the running position, so later specifiers continue from there: "%1:s
            // %s" uses arguments 1 and 2.
            argIndex = num;
            ++i;
            haveNum = false;
        }
        bool left = false;
        if (!haveNum && i < n && fmt.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = -1;
        if (haveNum)
            width = num;
        else if (readNumber(num))
            width = num;
        int prec = -1;
        if (i < n && fmt.at(i) == QLatin1Char('.')) {
            ++i;
            // The return value can be ignored because num is 0 when no digits follow, so "%.f"
            // means no decimals.
            readNumber(num);
            prec = num;
        }
        // Catches a specifier cut off by the end of the string, too few arguments and an index
        // past the last one, before either at() below is reached.
        if (i >= n || argIndex >= args.size())
            formatError(fmt);
        const QChar type = fmt.at(i).toLower();
        const QVariant &arg = args.at(argIndex++);
        QString piece;
        switch (type.toLatin1()) {
        case 'd':
        case 'u': {
            if (!isIntegerArg(arg))
                formatError(fmt);
            qlonglong v = arg.toLongLong();
            // A negative value is shown as its low 32 bits, so -1 prints as 4294967295.
            if (type == QLatin1Char('u') && v < 0)
                v = qlonglong(quint32(v));
            QString digits = QString::number(v < 0 ? -v : v);
            // Precision is a minimum number of digits, and the sign is added after padding: "%.3d"
            // turns 7 into "007" and -7 into "-007".
            if (prec > 0)
                digits = digits.rightJustified(prec, QLatin1Char('0'));
            piece = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case 'x': {
            if (!isIntegerArg(arg))
                formatError(fmt);
            const qlonglong v = arg.toLongLong();
            // Negative values within the 32-bit range are printed as 32 bits, so -1 gives
            // FFFFFFFF; smaller ones use all 64 bits and give 16 digits.
            piece =
                QString::number(v < 0 && v >= INT_MIN ? qulonglong(quint32(v)) : qulonglong(v), 16).toUpper();
            if (prec > 0)
                piece = piece.rightJustified(prec, QLatin1Char('0'));
            break;
        }
        case 'f':
        case 'n':
        case 'm':
            if (!isFloatArg(arg))
                formatError(fmt);
            // Two decimals unless a precision is given: 3.14159 becomes "3.14". QString::number()
            // ignores the locale, so the separator is a point.
            piece = QString::number(arg.toDouble(), 'f', prec < 0 ? 2 : std::min(prec, 18));
            break;
        case 'g':
            if (!isFloatArg(arg))
                formatError(fmt);
            // A precision that is missing or above 15 becomes 15, and 0 becomes 1.
            piece = generalFloat(arg.toDouble(), prec < 0 || prec > 15 ? 15 : std::max(prec, 1));
            break;
        case 'e':
            if (!isFloatArg(arg))
                formatError(fmt);
            piece = scientific(arg.toDouble(), prec < 0 || prec > 18 ? 15 : std::max(prec, 1));
            break;
        case 's':
            if (arg.typeId() != QMetaType::QString && arg.typeId() != QMetaType::QChar &&
                arg.typeId() != QMetaType::QByteArray)
                formatError(fmt);
            piece = arg.toString();
            // For text the precision is a maximum length: "%.3s" turns "abcdef" into "abc".
            if (prec >= 0)
                piece.truncate(prec);
            break;
        default:
            formatError(fmt);
        }
        // Width only pads; a longer piece is never cut.
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

// ---------------------------------------------------------------- input and files

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Отмена"));
    TDialogQuestion q;
    q.Kind = dkInputQuery;
    q.Caption = caption;
    q.Text = prompt;
    q.Details = value;
    TDialogAnswer a;
    const TModalResult mr = ExecQuestion(&dlg, q, &a);
    // On anything but OK the caller's value stays unchanged.
    if (mr != mrOk)
        return false;
    // A queued text answer never reaches the edit field, so it is taken from a.Text. After a real
    // dialog, or an OnDialog callback that worked on this one, the field holds the result.
    value = (gAnswerer && !a.OnDialog) ? a.Text : dlg.textValue();
    return true;
}

// Cancelling returns defaultValue, so the caller cannot tell it from accepting the default.
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    QString value = defaultValue;
    if (!InputQuery(caption, prompt, value))
        return defaultValue;
    return value;
}

namespace
{

// Filters may come in the "Description|*.ext;*.ex2|..." form; Qt wants
// "Description (*.ext *.ex2);;...".
QString qtFilter(const QString &filter)
{
    // Without a bar the filter is taken to be in Qt's form already.
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes description and pattern in pairs and drops a last part without a partner. "Images
    // (*.png)|*.png;*.jpg|All|*.*" becomes "Images (*.png *.jpg);;All (*.*)"; the patterns in the
    // description are cut off so that they do not appear twice.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString desc = parts.at(i);
        if (desc.contains(QLatin1Char('(')))
            out << desc.left(desc.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") + patterns +
                       QLatin1Char(')');
        else
            out << desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

// No value means that no answerer is set and the real dialog must run. A cancelled answer is still
// a value, with Text and Files emptied, so the callers return an empty result without opening a
// dialog.
std::optional<TDialogAnswer> scriptedFile(TDialogKind kind, const QString &caption, const QString &dir,
                                          const QString &filter)
{
    if (!gAnswerer)
        return std::nullopt;
    TDialogQuestion q;
    q.Kind = kind;
    q.Caption = caption;
    q.Details = dir;
    q.Filter = filter;
    TDialogAnswer a = gAnswerer->Answer(q, nullptr);
    if (a.ModalResult != mrOk) {
        a.Text.clear();
        a.Files.clear();
    }
    return a;
}

} // namespace

namespace
{

// The file list's sizes and dates as the program writes them: Qt's file
// model takes them from the system's locale, not the program's.
class TFileColumnsInProgramLocale : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Null when the source is not a file system model; the data then passes through unchanged.
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        // isDir(), size() and lastModified() need an index of the source model, not of this proxy.
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        // Columns 1 and 3 are size and modification date in QFileSystemModel. Folders keep the
        // model's own text for the size.
        case 1:
            if (files->isDir(source))
                break;
            return QLocale().formattedDataSize(files->size(source));
        case 3:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QStringList runFileDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                          QFileDialog::AcceptMode accept, QFileDialog::FileMode mode,
                          QString *selectedFilter = nullptr, QFileDialog::Options options = {})
{
    QFileDialog d(parent, caption, dir, filter);
    d.setAcceptMode(accept);
    d.setFileMode(mode);
    d.setOptions(options);
    // Must come after setOptions(), which replaces the whole set of options.
    if (mode == QFileDialog::Directory)
        d.setOption(QFileDialog::ShowDirsOnly);
    // The dialog is the proxy's parent and deletes it.
    d.setProxyModel(new TFileColumnsInProgramLocale(&d));
    // Cancelling gives an empty list, which value(0) in the single-file callers turns into an
    // empty string; *selectedFilter is not written then.
    if (d.exec() != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = d.selectedNameFilter();
    return d.selectedFiles();
}

} // namespace

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (auto a = scriptedFile(dkOpenFile, caption, dir, filter))
        return a->Text;
    return runFileDialog(parent, caption, dir, qtFilter(filter), QFileDialog::AcceptOpen, QFileDialog::ExistingFile)
        .value(0);
}

QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                             const QString &filter)
{
    // An answer given with QueueText() fills only Text, so it is accepted here as a list of one
    // file.
    if (auto a = scriptedFile(dkOpenFiles, caption, dir, filter))
        return a->Files.isEmpty() && !a->Text.isEmpty() ? QStringList{a->Text} : a->Files;
    return runFileDialog(parent, caption, dir, qtFilter(filter), QFileDialog::AcceptOpen,
                         QFileDialog::ExistingFiles);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                        QString *SelectedFilter, bool AskOverwrite)
{
    // An answered question returns before SelectedFilter is touched, so callers should give that
    // variable a value beforehand.
    if (auto a = scriptedFile(dkSaveFile, caption, dir, filter))
        return a->Text;
    return runFileDialog(parent, caption, dir, qtFilter(filter), QFileDialog::AcceptSave, QFileDialog::AnyFile,
                         SelectedFilter, AskOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite)
        .value(0);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    // The directory question carries an empty filter, as there are no file patterns to choose
    // from.
    if (auto a = scriptedFile(dkDirectory, caption, dir, QString()))
        return a->Text;
    return runFileDialog(parent, caption, dir, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory)
        .value(0);
}
