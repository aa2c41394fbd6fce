/*
 * Builds the align tool window in code and passes its clicks on to one editor window at a time.
 * The constructor creates two tool bars of actions with drawn icons but connects none of them, so
 * the buttons do nothing until Wire has been called with an editor. Twelve of the actions reach
 * the editor as a command name given to AlignSelected; the move and unselect actions call their
 * own editor methods. The window is deleted when it closes, so a kept pointer goes stale, while
 * FindAlignSelComp returns the live window or null.
 */
#include "window/AlignSelComp.h"

#include "window/Editmnm.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>

namespace
{

// A small picture of the alignment: bars against the line they align to.
// Side: 0 left, 1 horizontal centre, 2 right, 3 top, 4 vertical centre,
// 5 bottom; Text adds the caption mark.
QIcon alignIcon(int Side, bool Text)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    // Side splits into a direction and a position: Side 4 gives vert true, k 1 and axis 10, a
    // horizontal line across the middle with upright bars centred on it.
    const bool vert = Side >= 3;
    const int k = Side % 3;
    const int axis = k == 0 ? 2 : k == 1 ? 10 : 17;
    if (!vert)
        p.drawLine(axis, 1, axis, 18);
    else
        p.drawLine(1, axis, 18, axis);
    const int lens[2] = {12, 7};
    for (int i = 0; i < 2; ++i) {
        // Each bar is 5 pixels thick, so the two cover 4 to 8 and 11 to 15 across the picture.
        const int len = lens[i], at = 4 + i * 7;
        // The bar touches the axis line without covering it: on the far side the axis is 17, a
        // length of 12 starts at 5 and the last pixel is 16. Centred, the same bar starts at 4.
        const int start = k == 0 ? axis + 1 : k == 1 ? axis - len / 2 : axis - len;
        const QRect r = vert ? QRect(at, start, 5, len) : QRect(start, at, len, 5);
        p.fillRect(r, Text && i == 1 ? QColor(0, 0, 160) : QColor(0, 128, 0));
    }
    return QIcon(pm);
}

QIcon markIcon(const QString &Glyph)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawText(pm.rect(), Qt::AlignCenter, Glyph);
    return QIcon(pm);
}

} // namespace

// Goes through hidden top-level widgets as well, so a window that has been made but not shown is
// found too. Both the class and the object name have to match.
TFAlignSelComp *FindAlignSelComp()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFAlignSelComp *>(w); f && f->objectName() == QLatin1String("FAlignSelComp"))
            return f;
    return nullptr;
}

// The window has no parent, so closing an editor does not destroy it. Only the actions are made
// here; their targets come with Wire.
TFAlignSelComp::TFAlignSelComp() : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("FAlignSelComp"));
    setWindowTitle(QStringLiteral("Выравнивание"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    v->addWidget(ToolBar1);
    v->addWidget(ToolBar2);
    auto button = [](QToolBar *bar, const char *name, const QString &hint, const QIcon &icon) {
        // The action text is empty, so the tool tip is the only wording the user gets.
        QAction *a = bar->addAction(icon, QString());
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        return a;
    };
    tbLeftAll = button(ToolBar1, "tbLeftAll", QStringLiteral("Выравнивание влево с текстом"), alignIcon(0, true));
    tbGorizontalAll = button(ToolBar1, "tbGorizontalAll", QStringLiteral("Выравнивание по горизонтали с текстом"),
                             alignIcon(1, true));
    tbRightAll = button(ToolBar1, "tbRightAll", QStringLiteral("Выравнивание вправо с текстом"), alignIcon(2, true));
    tbTopAll = button(ToolBar1, "tbTopAll", QStringLiteral("Выравнивание вверх с текстом"), alignIcon(3, true));
    tbVerticaltAll = button(ToolBar1, "tbVerticaltAll", QStringLiteral("Выравнивание по вертикали с текстом"),
                            alignIcon(4, true));
    tbBottomAll = button(ToolBar1, "tbBottomAll", QStringLiteral("Выравнивание вниз с текстом"), alignIcon(5, true));
    ToolBar1->addSeparator();
    tbMove = button(ToolBar1, "tbMove", QStringLiteral("Групповое перемещение"), markIcon(QStringLiteral("✥")));
    tbMove->setCheckable(true);
    tbLeft = button(ToolBar2, "tbLeft", QStringLiteral("Выравнивание влево без текста"), alignIcon(0, false));
    tbGorizontal = button(ToolBar2, "tbGorizontal", QStringLiteral("Выравнивание по горизонтали без текста"),
                          alignIcon(1, false));
    tbRight = button(ToolBar2, "tbRight", QStringLiteral("Выравнивание вправо без текста"), alignIcon(2, false));
    tbTop = button(ToolBar2, "tbTop", QStringLiteral("Выравнивание вверх без текста"), alignIcon(3, false));
    tbVertical = button(ToolBar2, "tbVertical", QStringLiteral("Выравнивание по вертикали без текста"),
                        alignIcon(4, false));
    tbBottom = button(ToolBar2, "tbBottom", QStringLiteral("Выравнивание вниз без текста"), alignIcon(5, false));
    ToolBar2->addSeparator();
    tbNoSel = button(ToolBar2, "tbNoSel", QStringLiteral("Отменить выделение"), markIcon(QStringLiteral("✕")));
    adjustSize();

    // INT_MIN stands for "nothing stored": bounds are loaded only when a Left value exists,
    // otherwise the size from adjustSize stays. The fit to the screens comes last so that it
    // covers both cases.
    TTempTmp state(this);
    if (state.ReadInteger(QStringLiteral("Left"), INT_MIN) != INT_MIN)
        state.LoadBounds(40);
    FitFormToScreens(this);
}

TFAlignSelComp::~TFAlignSelComp() = default;

std::vector<QAction *> TFAlignSelComp::AlignButtons() const
{
    return {tbLeftAll, tbGorizontalAll, tbRightAll, tbTopAll, tbVerticaltAll, tbBottomAll,
            tbLeft,    tbGorizontal,    tbRight,    tbTop,    tbVertical,     tbBottom};
}

// Moves all the buttons from the previous editor to Window; null leaves them connected to nothing.
// Window is also the context object of each connection, so Qt drops the connections when that
// editor is destroyed and the captured pointers are not used after that.
void TFAlignSelComp::Wire(TEditMnemo *Window)
{
    // Without this a click would run its command in the old editor as well as in the new one.
    // Disconnecting a connection that has already gone with its editor does no harm.
    for (const QMetaObject::Connection &c : FWired)
        disconnect(c);
    FWired.clear();
    FWindow = Window;
    if (!Window)
        return;
    // The strings go to AlignSelected exactly as written, uneven capitals included, so a spelling
    // cannot be changed here alone.
    const std::pair<QAction *, const char *> commands[] = {
        {tbLeftAll, "miAlignLeft"},
        {tbGorizontalAll, "miAlignHorizontalCenter"},
        {tbRightAll, "miAlignRight"},
        {tbTopAll, "miAlignTop"},
        {tbVerticaltAll, "miAlignVertCenter"},
        {tbBottomAll, "miAlignBottom"},
        {tbLeft, "miAlignLeftNoText"},
        {tbGorizontal, "miAlignHorizontalNoText"},
        {tbRight, "miAlignRightNoText"},
        {tbTop, "miAlignTopNotext"},
        {tbVertical, "miAlignVertNoText"},
        {tbBottom, "miAlignBottomNoText"},
    };
    // QLatin1String keeps only a pointer. That is enough because the literals outlive this
    // function, although the array itself does not.
    for (const auto &[button, name] : commands)
        FWired.push_back(connect(button, &QAction::triggered, Window,
                                 [Window, n = QLatin1String(name)] { Window->AlignSelected(n); }));
    FWired.push_back(connect(tbMove, &QAction::triggered, Window, [Window] {
        Window->tbAllMoveClick();
    }));
    FWired.push_back(connect(tbNoSel, &QAction::triggered, Window, [Window] { Window->mUnSelectAllClick(); }));
    // setChecked does not emit triggered, so copying the editor's state to the button does not run
    // tbAllMoveClick.
    tbMove->setChecked(Window->tbAllMove->isChecked());
}

// FWindow becomes null by itself when the editor is destroyed first, hence the test. The bounds
// are saved here, while the window still exists, because the destructor saves nothing.
void TFAlignSelComp::closeEvent(QCloseEvent *event)
{
    // The window it acts on shows "Выровнять" off again.
    if (FWindow)
        FWindow->SetAlignChecked(false);
    TTempTmp::SaveBoundsOnDestroy(this);
    QWidget::closeEvent(event);
}
