/*
 * Gives a dialog stored placement, transparency, a slow animation for resource saving and tools
 * that can be hidden, and puts these on its context menus. The constructor merely prepares a
 * timer; AfterConstruction then loads the settings, moves the window and builds the menus, and
 * showEvent calls it too in case the derived dialog did not. Menu actions and keys change the
 * fields afterwards, and the destructor writes the settings back. The list of chosen screens is
 * the exception, stored as soon as the video-wall dialog is confirmed. The free functions hold the
 * arithmetic for alpha values, screen numbers and rectangles.
 */
#include "foundation/mForms.h"

#include "foundation/TempTmp.h"
#include "foundation/vexUtils.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <cmath>

// Columns and rows of the wall. AfterConstruction overwrites both from the section of the form
// being set up, and the destructor saves whatever they hold at that moment.
int WDISP = 4;
int HDISP = 2;

int ClampFormTransparent(int Alpha)
{
    // 51 is a fifth of 255, so the floor equals an opacity of 20 %: 0 becomes 51 and 300 becomes
    // 255.
    return std::clamp(Alpha, MinFormTransparent, 255);
}

int TransparencyItemOpacity(int Alpha)
{
    // Rounds up to a whole percent, then down to a ten: alpha 128 gives 50.2, then 51, then 50.
    // Rounding up first keeps a quotient that falls a hair below 40 from landing in the 30 item;
    // the tiny subtraction does the same for one a hair above a whole number. The alpha made by
    // OpacityAlpha for a menu item thus leads back to that item.
    const int up = int(std::ceil(ClampFormTransparent(Alpha) / 2.55 - 1e-9));
    return std::clamp(up / 10 * 10, 20, 100);
}

int OpacityAlpha(int Opacity)
{
    // 30 gives 76.5 and so 77; 100 gives 255, and the cap holds that limit for larger arguments.
    return std::min(int(std::ceil(Opacity * 2.55 - 1e-9)), 255);
}

QList<int> ScreenNumbers(const QString &MSS)
{
    QList<int> out;
    QString run;
    // The added space ends a run that reaches the end of the text, so the last number is not lost.
    // "01,02,12" gives 1, 2 and 12.
    for (const QChar c : MSS + u' ') {
        if (c >= u'1' && c <= u'9') {
            run += c;
            continue;
        }
        if (!run.isEmpty())
            out << run.toInt();
        run.clear();
    }
    return out;
}

QRect UseScreensArea(const QString &MSS, const QList<QRect> &Monitors, const QRect &Desktop)
{
    QRect r;
    // Numbers start at 1 and follow the order of Monitors; one beyond the last monitor is passed
    // over. The result is a bounding rectangle, so choosing 1 and 3 of three monitors in a row
    // covers the second as well.
    for (int k : ScreenNumbers(MSS))
        if (k - 1 < Monitors.size())
            r = r.isNull() ? Monitors[k - 1] : r.united(Monitors[k - 1]);
    return r.isNull() ? Desktop : r;
}

QList<QRect> VideoWallCells(const QRect &Desktop, int Columns, int Rows)
{
    Columns = std::max(Columns, 1);
    Rows = std::max(Rows, 1);
    // Whole-pixel division: 1920x1080 in 4 by 2 cells gives 480x540 each, while a width of 1366
    // gives 341 and leaves 2 pixels on the right outside the cells.
    const int w = Desktop.width() / Columns, h = Desktop.height() / Rows;
    QList<QRect> out;
    // The limit matters for large grids: 32 by 32 would be 1024 cells, and the last 24 are left
    // out.
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns && out.size() < MaxVideoWallScreens; ++c)
            out << QRect(Desktop.left() + c * w, Desktop.top() + r * h, w, h);
    return out;
}

namespace
{
QList<QRect> monitorRects()
{
    // Full monitor geometry, including the space under system panels. The order is the one Qt
    // reports, and it gives the monitors their numbers in the stored list.
    QList<QRect> out;
    for (QScreen *s : QGuiApplication::screens())
        out << s->geometry();
    return out;
}

QRect desktopRect()
{
    // The bounding rectangle need not start at 0,0: a monitor left of or above the primary one has
    // negative coordinates. Callers therefore subtract its corner before drawing to scale.
    QRect r;
    for (const QRect &m : monitorRects())
        r = r.united(m);
    return r;
}

// Painting over the screen panels of the video-wall dialog: a click toggles a
// panel and starts painting, moving over other panels gives them its state,
// the next click ends painting without toggling.
class TScreenPainter : public QObject
{
public:
    explicit TScreenPainter(QObject *parent) : QObject(parent) {}
    void add(QAbstractButton *b)
    {
        b->installEventFilter(this);
        // A checkable button has already toggled when clicked is emitted. The first click can thus
        // take the new state as the paint, while the click that ends painting must toggle back to
        // leave the panel as it was.
        connect(b, &QAbstractButton::clicked, this, [this, b] {
            if (FPainting) {
                b->setChecked(!b->isChecked());
                FPainting = false;
            } else {
                FPainting = true;
                FState = b->isChecked();
            }
        });
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (FPainting && event->type() == QEvent::Enter)
            if (auto *b = qobject_cast<QAbstractButton *>(watched))
                b->setChecked(FState);
        // The event is only observed; returning true would keep it from the button and spoil its
        // hover handling.
        return false;
    }

private:
    // One painter serves all panels of the dialog, so painting begun on one panel carries over to
    // the others.
    bool FPainting = false;
    bool FState = false;
};

// The menus a form owns, in the order of its components: submenus belong to
// their menu, and frames, other windows and Qt's own controls (a calendar's
// month list) keep theirs.
void collectPopups(const QObject *Parent, QList<QMenu *> &Out)
{
    const QLatin1String qtOwn("qt_");
    for (QObject *c : Parent->children()) {
        // A menu is taken but not searched, which keeps its submenus out of the list. The parent's
        // name is tested as well, since a menu inside one of Qt's controls may have no telling
        // name itself.
        if (auto *m = qobject_cast<QMenu *>(c)) {
            if (!m->objectName().startsWith(qtOwn) && !Parent->objectName().startsWith(qtOwn))
                Out << m;
            continue;
        }
        auto *w = qobject_cast<QWidget *>(c);
        if (w && !w->isWindow() && !w->property(FrameProperty).toBool())
            collectPopups(w, Out);
    }
}

// Both arrays are indexed by TScreenSaveMode and must keep its order. The names also serve as
// prefixes when the checked items are matched, so none may be the beginning of another.
const char *const kSaveModeNames[] = {"ssmNone", "ssmMove", "ssmContrast", "ssmCombi"};
const char *const kSaveModeCaptions[] = {"Нет", "Перемещение", "Контраст", "Комбинированный"};
} // namespace

std::function<int(QDialog *)> &TMForm::VideoWallDialogHook()
{
    // Returned by reference so that a caller can assign it; while it is empty, the video-wall
    // dialog runs modally as usual.
    static std::function<int(QDialog *)> hook;
    return hook;
}

TMForm::TMForm(QWidget *parent) : QDialog(parent)
{
    // The timer stays stopped here. It runs when saving is active and a mode other than ssmNone is
    // set, and the two setters keep to that rule.
    FScreenSaveTimer = new QTimer(this);
    FScreenSaveTimer->setInterval(100);
    connect(FScreenSaveTimer, &QTimer::timeout, this, [this] { ScreenSaveTimerTimer(); });
}

TMForm::~TMForm()
{
    // Without AfterConstruction the section name is empty and the fields hold defaults, which must
    // not replace stored settings.
    if (!FConstructed)
        return;
    // An exception leaving a destructor would end the program, hence the catch for everything.
    try {
        TTempTmp t(this);
        // The kept name is set explicitly, because in this destructor the object's dynamic type is
        // already TMForm and no longer the derived dialog.
        t.SetSectionName(FSection);
        t.WriteInteger(QStringLiteral("WDISP"), WDISP);
        t.WriteInteger(QStringLiteral("HDISP"), HDISP);
        if (FTransparent != FInitTransparent)
            t.WriteInteger(QStringLiteral("T"), FTransparent);
        t.WriteInteger(QStringLiteral("ScreenSave"), int(FScreenSaveMode));
        if (FFullScreenMode != OldFullScreenMode)
            t.WriteBool(QStringLiteral("FullScreen"), FFullScreenMode);
    } catch (...) {
        // A state file that cannot be written only loses the settings.
    }
}

void TMForm::AfterConstruction()
{
    // showEvent comes here at each showing, so later calls must do nothing; a second pass would
    // add the menu items again.
    if (FConstructed)
        return;
    FConstructed = true;
    FSection = TempTmpSectionName(this);
    TTempTmp t(this);
    FScreensList = t.ReadString(QStringLiteral("MSS"), QString());
    // Worked out once, here. A list confirmed later in the video-wall dialog changes FScreensList
    // but not this area, and takes effect when a form is next set up.
    FUseScreens = UseScreensArea(FScreensList, monitorRects(), desktopRect());
    OldFormRect = geometry();
    // The dialog keeps its place relative to the chosen screens.
    if (QScreen *near = QGuiApplication::screenAt(geometry().center()) ? QGuiApplication::screenAt(geometry().center())
                                                                       : QGuiApplication::primaryScreen())
        if (const QPoint off = FUseScreens.topLeft() - near->geometry().topLeft(); !off.isNull())
            move(pos() + off);
    WDISP = std::max(1, t.ReadInteger(QStringLiteral("WDISP"), 4));
    HDISP = std::max(1, t.ReadInteger(QStringLiteral("HDISP"), 2));
    // FInitTransparent keeps the loaded value so that the destructor can tell whether the user
    // changed it; FContrast is the alpha the fading mode works on.
    FInitTransparent = FTransparent = FContrast = ClampFormTransparent(t.ReadInteger(QStringLiteral("T"), 255));
    setWindowOpacity(FTransparent / 255.0);
    // The file may hold any number, so the range is checked before the cast: 7 ends as ssmNone.
    const int mode = t.ReadInteger(QStringLiteral("ScreenSave"), 0);
    FScreenSaveMode = mode >= ssmNone && mode <= ssmCombi ? TScreenSaveMode(mode) : ssmNone;
    const int fontSize = TIniFile(TempTmpFileName).ReadInteger(QStringLiteral("Font_"), QStringLiteral("Size"), 8);

    // A form without a menu of its own gets one (n = 0); then every popup menu
    // of the form, from the last to the first, gets the items too.
    QList<QMenu *> popups;
    // Collected before the form's own menu is made; otherwise that menu would be in the list and
    // get the items twice. A menu given through SetPopupMenu gets its items in the loop below if
    // it is found here.
    collectPopups(this, popups);
    if (!FFormPopup) {
        FFormPopup = new QMenu(this);
        FFormPopup->setObjectName(QStringLiteral("FormPopup"));
        addItems(FFormPopup, 0);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { FFormPopup->popup(mapToGlobal(p)); });
    // The number becomes part of the object names and keeps them apart: with three menus the last
    // gets 1 and the first 3.
    int n = 1;
    for (int i = int(popups.size()) - 1; i >= 0; --i)
        addItems(popups[i], n++);
    if (fontSize > 0) {
        // Runs after the items are added, so the new submenus get the font too. A size of 0 or
        // less leaves the fonts alone.
        for (QMenu *m : findChildren<QMenu *>()) {
            QFont f = m->font();
            f.setPointSize(fontSize);
            m->setFont(f);
        }
        // The tooltip font belongs to the whole application, not to this dialog.
        QFont hint = QToolTip::font();
        hint.setPointSize(fontSize);
        QToolTip::setFont(hint);
    }
    FFullScreenMode = OldFullScreenMode = t.ReadBool(QStringLiteral("FullScreen"), false);
    // Comes last because it needs the screen area and the transparency loaded above.
    if (FFullScreenMode)
        enterFullScreen();
}

void TMForm::addItems(QMenu *Menu, int N)
{
    const QString n = QString::number(N);
    Menu->addSeparator()->setObjectName(QStringLiteral("smSeparator%1_1").arg(n));
    QMenu *tr = Menu->addMenu(QStringLiteral("Прозрачность окна"));
    tr->setObjectName(QStringLiteral("smTransparent") + n);
    auto *group = new QActionGroup(tr);
    const int checked = TransparencyItemOpacity(FTransparent);
    // The caption shows transparency while op is opacity: op 80 appears as "20%". The letter in
    // the name stands for the menu number, so op 80 in menu 0 is NA_80.
    for (int op = 20; op <= 100; op += 10) {
        QAction *a = tr->addAction(QStringLiteral("%1%").arg(100 - op));
        a->setObjectName(QStringLiteral("N%1_%2").arg(QChar(65 + N)).arg(op));
        a->setCheckable(true);
        a->setChecked(op == checked);
        group->addAction(a);
        FTransparencyItems << a;
        connect(a, &QAction::triggered, this, [this, op] {
            SetFormTransparent(OpacityAlpha(op));
            // The action group covers one submenu, but each menu has its own copy of the items.
            // All copies are matched by the ending of their names; setChecked does not emit
            // triggered, so this cannot call itself.
            for (QAction *x : std::as_const(FTransparencyItems))
                x->setChecked(x->objectName().endsWith(QStringLiteral("_%1").arg(op)));
        });
    }
    QAction *wall = Menu->addAction(QStringLiteral("Форма на видеостене"));
    wall->setObjectName(QStringLiteral("smMultiScreen") + n);
    connect(wall, &QAction::triggered, this, [this] { ShowVideoWallDialog(); });
    QAction *full = Menu->addAction(QStringLiteral("Экран/Окно"));
    full->setObjectName(QStringLiteral("smFullScreen") + n);
    full->setShortcut(QKeySequence(QStringLiteral("Ctrl+F11")));
    full->setShortcutContext(Qt::WidgetShortcut); // the key itself comes through keyPressEvent
    connect(full, &QAction::triggered, this, &TMForm::ToggleFullScreen);
    Menu->addSeparator()->setObjectName(QStringLiteral("smSeparator%1_2").arg(n));
    QMenu *ss = Menu->addMenu(QStringLiteral("Режим ресурсосбережения"));
    ss->setObjectName(QStringLiteral("smScreenSave") + n);
    auto *ssGroup = new QActionGroup(ss);
    for (int m = ssmNone; m <= ssmCombi; ++m) {
        QAction *a = ss->addAction(QString::fromUtf8(kSaveModeCaptions[m]));
        a->setObjectName(QString::fromLatin1(kSaveModeNames[m]) + n);
        a->setCheckable(true);
        a->setChecked(m == FScreenSaveMode);
        ssGroup->addAction(a);
        FScreenSaveItems << a;
        connect(a, &QAction::triggered, this, [this, m] {
            SetScreenSaveMode(TScreenSaveMode(m));
            for (QAction *x : std::as_const(FScreenSaveItems))
                x->setChecked(x->objectName().startsWith(QLatin1String(kSaveModeNames[m])));
        });
    }
}

void TMForm::SetFormTransparent(int Transp)
{
    if (Transp == FTransparent)
        return;
    // FContrast follows, so a running fade goes on from the new alpha.
    FTransparent = FContrast = ClampFormTransparent(Transp);
    setWindowOpacity(FTransparent / 255.0);
}

void TMForm::SetToolsVisible(bool Value)
{
    if (Value == FToolsVisible)
        return;
    FToolsVisible = Value;
    // Changing a window flag hides the window in Qt, so visibility and geometry are noted first
    // and restored at the end.
    const bool shown = isVisible();
    const QRect g = geometry();
    if (Value) {
        // In full-screen mode the window stays without a caption even when its tools return.
        setWindowFlag(Qt::FramelessWindowHint, FFullScreenMode);
        showTools();
    } else {
        setWindowFlag(Qt::FramelessWindowHint, true);
        hideTools();
    }
    setGeometry(g);
    if (shown)
        show();
}

void TMForm::hideTools()
{
    FHiddenTools.clear();
    auto hide = [this](QWidget *w) {
        // isVisibleTo answers for the case that the dialog were shown, which is needed because the
        // flag change has just hidden it. Widgets hidden earlier by the program are not recorded,
        // so showTools will not reveal them; the same goes for panels inside one already hidden
        // here.
        if (w->isVisibleTo(this)) {
            w->hide();
            FHiddenTools << w;
        }
    };
    for (QToolBar *w : findChildren<QToolBar *>())
        hide(w);
    for (QStatusBar *w : findChildren<QStatusBar *>())
        hide(w);
    for (QTabWidget *tabs : findChildren<QTabWidget *>())
        hide(tabs->tabBar());
    // Panels docked to an edge ("Align" alTop, alBottom, alLeft, alRight) are side panels.
    static const QStringList edges = {QStringLiteral("alTop"), QStringLiteral("alBottom"),
                                      QStringLiteral("alLeft"), QStringLiteral("alRight")};
    for (QWidget *w : findChildren<QWidget *>())
        if (edges.contains(w->property("Align").toString()))
            hide(w);
}

void TMForm::showTools()
{
    // A widget deleted while hidden has left a null pointer and is passed over.
    for (const QPointer<QWidget> &w : std::as_const(FHiddenTools))
        if (w)
            w->show();
    FHiddenTools.clear();
}

void TMForm::ToggleFullScreen()
{
    // A normal window is maximised and loses its tools; a maximised one without tools goes back to
    // normal and regains them. If it is maximised with tools showing, its state is kept and just
    // the tools go.
    if (!isMaximized() || !FToolsVisible)
        setWindowState(isMaximized() ? Qt::WindowNoState : Qt::WindowMaximized);
    SetToolsVisible(!(windowState() & Qt::WindowMaximized));
}

void TMForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11) {
        if (event->modifiers() & Qt::ControlModifier)
            ToggleFullScreen();
        else
            SetToolsVisible(!FToolsVisible);
        event->accept();
        return;
    }
    // Other keys go to QDialog, which closes the dialog on Escape.
    QDialog::keyPressEvent(event);
}

void TMForm::showEvent(QShowEvent *event)
{
    // Must precede the test below, which reads the screen area loaded there.
    AfterConstruction();
    // Maximised means the chosen screens of the video wall.
    if (isMaximized() && FUseScreens.isValid() && FUseScreens != desktopRect())
        setGeometry(FUseScreens);
    QDialog::showEvent(event);
}

void TMForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Maximised means the chosen screens of the video wall.
    if (event->type() != QEvent::WindowStateChange || FResizeProceed || !isMaximized() ||
        !FUseScreens.isValid() || FUseScreens == desktopRect())
        return;
    // Setting the geometry of a maximised window can bring another state change; the flag stops it
    // from starting this again.
    FResizeProceed = true;
    setGeometry(FUseScreens);
    FResizeProceed = false;
}

void TMForm::enterFullScreen()
{
    // An area spanning several monitors equals no single monitor's rectangle, so it remains a
    // frameless window of that size without the full-screen state.
    OldFormRect = geometry();
    setWindowFlag(Qt::FramelessWindowHint, true);
    setGeometry(FUseScreens);
    // Over one whole monitor the window manager's full screen also covers its panels.
    if (monitorRects().contains(FUseScreens))
        setWindowState(windowState() | Qt::WindowFullScreen);
    setWindowOpacity(FTransparent / 255.0);
}

void TMForm::SetScreenSaveMode(TScreenSaveMode Value)
{
    if (Value == FScreenSaveMode)
        return;
    FScreenSaveMode = Value;
    FScreenSaveTimer->setInterval(100);
    // While saving is inactive the mode is just remembered, and SetScreenSaveActive starts the
    // timer later.
    if (FScreenSaveActive && Value != ssmNone)
        FScreenSaveTimer->start();
    else
        FScreenSaveTimer->stop();
    FTicks = FTicksOfMove = 0;
}

void TMForm::SetScreenSaveActive(bool Value)
{
    if (Value == FScreenSaveActive)
        return;
    FScreenSaveActive = Value;
    if (Value && FScreenSaveMode != ssmNone) {
        FScreenSaveTimer->start();
        return;
    }
    FScreenSaveTimer->stop();
    // A fade may have stopped halfway, so the user's own opacity is put back.
    if (FContrast != FTransparent) {
        FContrast = FTransparent;
        setWindowOpacity(FTransparent / 255.0);
    }
    FTicks = FTicksOfMove = 0;
}

void TMForm::ScreenSaveTimerTimer()
{
    if (FScreenSaveMode == ssmMove || FScreenSaveMode == ssmCombi) {
        // 50 ticks of 100 ms make one pixel every 5 seconds. FTicksOfMove runs from 0 to 79, and
        // divided by 20 it picks the direction: 20 steps left, 20 up, 20 right, 20 down, back at
        // the start after 400 seconds.
        if (++FTicks >= 50) {
            FTicks = 0;
            static const QPoint steps[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
            move(pos() + steps[FTicksOfMove / 20]);
            FTicksOfMove = FTicksOfMove >= 79 ? 0 : FTicksOfMove + 1;
        }
    }
    if (FScreenSaveMode == ssmContrast || FScreenSaveMode == ssmCombi) {
        // The direction changes only at the ends and is kept between them. From 255 the alpha
        // falls by 1 per tick and reaches 51 after 204 ticks, about 20 seconds; then it climbs to
        // the user's value, at most 254, and turns again.
        if (FContrast <= MinFormTransparent)
            FDeltaContrast = 1;
        else if (FContrast >= std::min(FTransparent, 254))
            FDeltaContrast = -1;
        FContrast += FDeltaContrast;
        setWindowOpacity(FContrast / 255.0);
    }
}

int TMForm::ShowVideoWallDialog()
{
    const QList<QRect> monitors = monitorRects();
    const QRect desk = desktopRect();
    const bool one = monitors.size() <= 1;
    // With one monitor the panels are cells of a grid, otherwise real monitors. The list is fixed
    // here: new counts in the spin boxes go to the globals and show when the dialog is opened
    // again.
    QList<QRect> screens = one ? VideoWallCells(desk, WDISP, HDISP) : monitors;
    QDialog d(this);
    d.setObjectName(QStringLiteral("FormSetDisp"));
    d.setWindowTitle(QStringLiteral("Экраны видеостены (%1)").arg(screens.size()));
    auto *lay = new QGridLayout(&d);
    QSpinBox *se1 = nullptr, *se2 = nullptr;
    if (one) {
        se2 = new QSpinBox(&d);
        se2->setObjectName(QStringLiteral("SE2"));
        se2->setRange(1, 32);
        se2->setValue(HDISP);
        se1 = new QSpinBox(&d);
        se1->setObjectName(QStringLiteral("SE1"));
        se1->setRange(1, 32);
        se1->setValue(WDISP);
        lay->addWidget(new QLabel(QStringLiteral("По Высоте:"), &d), 0, 0);
        lay->addWidget(se2, 0, 1);
        lay->addWidget(new QLabel(QStringLiteral("По Ширине:"), &d), 0, 2);
        lay->addWidget(se1, 0, 3);
        auto store = [se1, se2] {
            WDISP = se1->value();
            HDISP = se2->value();
        };
        connect(se1, &QSpinBox::valueChanged, &d, store);
        connect(se2, &QSpinBox::valueChanged, &d, store);
    }
    auto *panel = new QWidget(&d);
    panel->setObjectName(QStringLiteral("pnScreens"));
    // The desktop is drawn 305 pixels wide: for 1920x1080 the scale is about 6.3 and the height
    // 171. The other branches avoid dividing by an empty desktop's width.
    const double scale = desk.width() > 0 ? desk.width() / 305.0 : 1.0;
    const int panelHeight = desk.width() > 0 ? int(305.0 * desk.height() / desk.width()) : 170;
    const QList<int> chosen = ScreenNumbers(FScreensList);
    QList<QPushButton *> buttons;
    auto *painter = new TScreenPainter(&d);
    QRect used(0, 0, 305, panelHeight);
    for (int i = 0; i < screens.size(); ++i) {
        const QRect s = screens[i];
        // The caption is also what OK stores. The padding zero in "01" does no harm, as
        // ScreenNumbers treats it as a separator.
        auto *b = new QPushButton(one ? QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')) : QString::number(i + 1),
                                  panel);
        b->setObjectName(QStringLiteral("S%1").arg(i));
        b->setCheckable(true);
        b->setChecked(chosen.contains(i + 1));
        // At 1920x1080 in 4 by 2 cells, the second cell starts at ceil(76.25) + 2 = 79 and is 77
        // wide, so it meets the first, which covers 2 to 78.
        const QRect g(int(std::ceil((s.left() - desk.left()) / scale)) + 2, int(std::ceil((s.top() - desk.top()) / scale)) + 2,
                      int(std::ceil(s.width() / scale)), int(std::ceil(s.height() / scale)));
        b->setGeometry(g);
        b->setMinimumSize(1, 1);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(std::max(int(std::ceil(s.height() / (2 * scale))), 8));
        b->setFont(f);
        // Flat panels: a styled button keeps no minimum padding that would cut its neighbours.
        b->setStyleSheet(QStringLiteral("QPushButton { background: #c0c0c0; border: 1px solid #808080; padding: 0 }"
                                        " QPushButton:checked { background: #00c000 }"));
        painter->add(b);
        buttons << b;
        used = used.united(g);
    }
    // The rounding up and the offset of 2 reach past the 305 pixels: the
    // panel takes the screens whole, with the same margin on the far side.
    panel->setFixedSize(used.right() + 3, used.bottom() + 3);
    lay->addWidget(panel, 1, 0, 1, 4);
    auto *ok = new QPushButton(QStringLiteral("ОК"), &d);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto *apply = new QPushButton(QStringLiteral("Применить"), &d);
    apply->setObjectName(QStringLiteral("btnApply"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), &d);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    lay->addWidget(ok, 2, 1);
    lay->addWidget(apply, 2, 2);
    lay->addWidget(cancel, 2, 3);
    // Stores the choice without moving the window, whereas Apply moves the window without storing.
    // The captured locals live until this method returns.
    connect(ok, &QPushButton::clicked, &d, [&] {
        QString mss;
        for (QPushButton *b : buttons)
            if (b->isChecked())
                mss += b->text() + u',';
        FScreensList = mss;
        TTempTmp t(this);
        // FSection is still empty if the dialog is opened before AfterConstruction has run.
        t.SetSectionName(FSection.isEmpty() ? TempTmpSectionName(this) : FSection);
        t.WriteString(QStringLiteral("MSS"), mss);
        d.accept();
    });
    connect(apply, &QPushButton::clicked, &d, [&] {
        QRect r;
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked())
                r = r.isNull() ? screens[i] : r.united(screens[i]);
        // Nothing chosen: the dialog stays where it is.
        if (!r.isNull())
            setGeometry(r);
        d.accept();
    });
    connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    d.move(412, 360);
    d.resize(323, 239 + panel->height() - 137);
    // The hook takes the place of exec and its result is returned. The dialog lives on the stack,
    // so the pointer is valid just during the call.
    if (VideoWallDialogHook())
        return VideoWallDialogHook()(&d);
    return d.exec();
}
