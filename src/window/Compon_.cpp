/*
 * Builds the element palette, a grid of checkable buttons whose clicks end up in the shared
 * PaletteChoice: tbElement for the kind and Variety for the variant. A plain button goes straight
 * to SBMyButtonClick; one with a menu goes to tbFigureClick, and the chosen menu item then sets
 * the variant or the button's Tag before it too calls SBMyButtonClick. The fixed buttons come from
 * a table, and buildUserButtons adds the custom elements and a button for each further library.
 * F_Comp holds the current palette, which ShowCompPalette makes on demand and RecreateCompPalette
 * replaces.
 */
#include "window/Compon_.h"

#include "window/PaletteImages.h"

#include "editor/MouseEdit.h"
#include "elements/kinds/MyImage.h"
#include "elements/model/Any.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"
#include "platform/vcl/Graphics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <climits>

// The destructor sets this back to null, so a null test is enough even after the owner has
// destroyed the palette.
TF_Comp *F_Comp = nullptr;

namespace
{

constexpr int ButtonsPerRow = 12;

// A button's picture, and the same on a light face while it is pressed.
void setButtonPicture(QToolButton *Button, const QImage &Picture)
{
    QIcon icon(QPixmap::fromImage(Picture));
    // QIcon::On is the checked state, so the light face stays for as long as the tool is chosen,
    // not just while the mouse is down.
    icon.addPixmap(QPixmap::fromImage(PressedPicture(Picture)), QIcon::Normal, QIcon::On);
    Button->setIcon(icon);
}

struct TButtonRow {
    const char *Name;
    const char *Hint;
    // Stored as the button's Tag property, from which SBMyButtonClick takes tbElement.
    int Kind;
};

// The order here is the order in the grid, twelve to a row: "tbShOff_Ground" is the thirteenth
// entry, index 12, and so opens the second row.
const TButtonRow Buttons[] = {
    {"tbMouse", "Указатель мыши", 0},
    {"tbLine", "Линия, Шина", 20},
    {"tbMyPoliLine", "Кривая Линия", 15},
    {"tbPoint", "Точка соединения", 30},
    {"tbText", "Текст", 94},
    {"tbTable", "Таблица", 90},
    {"tbInstr", "Инструкция", 96},
    {"tbMyButton", "Кнопка", 98},
    {"tbKsn", "КСН", 115},
    {"tbRvs", "Разрядники", 135},
    {"tbDgk", "ДГК", 110},
    {"tbOff_Ground", "Разъединитель и земля", 200},
    {"tbShOff_Ground", "Заземляющий нож", 205},
    {"tbTrans_2", "Трансформатор 2 обмотки", 150},
    {"tbTrans_3", "Трансформатор 3 обмотки", 160},
    {"tbTrans_LR", "ЛРТ", 165},
    {"tbTrans_C", "Трансформатор тока", 155},
    {"tbOff_Knife", "Разъединитель", 210},
    {"tbLongOff", "Замыкатель", 207},
    {"tbOn_Off", "Коммутационные аппараты", 232},
    {"tbMultiSwitch", "Многополюсный переключатель", 235},
    {"tbLive", "Выключатель", 420},
    {"tbImage", "Рисунок", 10},
    {"tbTrend", "Тренд", 435},
    {"tbMagnAct", "Магнитный пускатель", 170},
    {"tbDivision", "Раздел линии", 80},
    {"tbBus_On_Grnd", "Переносное заземление(стационарное)", 203},
    {"tbKsnEarth", "Земля длинная", 116},
    {"tbGround", "Земля короткая", 240},
    {"tbTelega", "Тележка выкатная", 70},
    {"tbCabel", "Кабельная воронка", 60},
    {"tbPrez", "Предохранитель", 120},
    {"tbBsk", "БСК", 105},
    {"tbGen1", "Генератор", 40},
    {"tbActivator", "Сдвоенный реактор", 55},
    {"tbGen2", "Реактор", 50},
    {"tbCurrent", "Текущее значение", 440},
    {"tbFigure", "Фигуры", 172},
    {"tbArmature", "Арматура", 191},
    {"tbBochka", "Резервуар", 430},
    {"tbMotor", "Фигуры Живые", 400},
    {"tbGate", "Задвижка, Вентиль, Клапан", 410},
    {"tbBAccid", "Аварии", 600},
    {"tbAny", "Прочее", 500},
    {"tbOn_Knife", "Размыкающие Ножи", 220},
};

QStringList words(std::initializer_list<const char *> l)
{
    QStringList r;
    for (const char *s : l)
        r << QString::fromUtf8(s);
    return r;
}

} // namespace

// No border icons: the palette cannot be closed, only moved.
TF_Comp::TF_Comp(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("F_Comp"));
    setWindowTitle(QStringLiteral("Элементы"));
    // The chosen tool stands out plainly from the others.
    setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; padding: 0px; }"
                                 "QToolButton:hover { border: 1px solid #7a9cc6; }"
                                 "QToolButton:checked { background: #a8c8f0; border: 2px solid #1f4f96; }"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    tlbControls = new QWidget(this);
    tlbControls->setObjectName(QStringLiteral("tlbControls"));
    FGrid = new QGridLayout(tlbControls);
    FGrid->setSpacing(1);
    FGrid->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(tlbControls);

    for (const TButtonRow &row : Buttons) {
        // The hint is the kind's caption where the kind table has it.
        bool found = false;
        QString hint = MapCaption(ElementTagMap, row.Kind, &found).trimmed();
        if (!found || row.Kind == 172 || row.Kind == 600) // these take their kind from the menu
            hint = QString::fromUtf8(row.Hint);
        addButton(QString::fromLatin1(row.Name), hint, row.Kind);
    }
    FButtons.value(QStringLiteral("tbAny"))->setToolTip(QStringLiteral("Прочее"));

    // Tags pair with the items by index. For "tbLine" the tag becomes Variety, so the first item
    // gives 2 and the second 0.
    addMenu(FButtons[QStringLiteral("tbLine")],
            words({"Вертикальная линия", "Горизонтальная линия", "Вертикальная шина", "Горизонтальная шина"}),
            {2, 0, 3, 1});
    addMenu(FButtons[QStringLiteral("tbMyPoliLine")], words({"Линия", "Шина"}), {0, 1});
    // These tags are element kinds, not varieties: choosing "Эллипс" changes the button's own Tag
    // from 172 to 171.
    addMenu(FButtons[QStringLiteral("tbFigure")],
            words({"Прямоугольник", "Эллипс", "Ромб", "Трапеция", "Треугольник", "Конденсатор",
                   "Индуктивная катушка"}),
            {172, 171, 176, 175, 177, 174, 173});
    addMenu(FButtons[QStringLiteral("tbOn_Off")],
            words({"Разъединитель (рубильник)", "Автомат", "Контактор", "Отделитель", "Короткозамыкатель",
                   "Выключатель нагрузки"}),
            {0, 1, 2, 3, 4, 5});
    addMenu(FButtons[QStringLiteral("tbBAccid")],
            words({"Текстовая авария", "Графическая авария", "Сигнальная авария"}), {600, 610, 615});
    addMenu(FButtons[QStringLiteral("tbMotor")],
            words({"Эллипс", "Прямоугольник", "Ромб", "Лыжи", "Пи-фигура", "Выключатель", "Насос"}),
            {0, 1, 2, 3, 4, 406, 407});
    addMenu(FButtons[QStringLiteral("tbGate")],
            words({"Вентиль", "Задвижка", "Задвижка с ЭП", "Обратный Клапан", "Регулирующий Клапан",
                   "Предохран. Клапан", "Кран Шаровый", "Кран Дисковый", "Клапан Дроссельный",
                   "Регулятор Давления"}),
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    addMenu(FButtons[QStringLiteral("tbArmature")],
            words({"Фильтр-грязевик", "Расходомерная шайба", "Конденсационный горшок"}), {0, 1, 2});
    buildUserButtons();

    // setChecked does not emit clicked, so PaletteChoice has to be set by hand to agree with the
    // checked pointer button.
    FButtons[QStringLiteral("tbMouse")]->setChecked(true);
    PaletteChoice.tbElement = 0;
    PaletteChoice.Variety = 0;
    // The callback captures this palette, which is why the destructor has to clear it.
    PaletteChoice.OnReturnToPointer = [this] { ChoosePointer(); };
    adjustSize();
    // The place the user left it at; a first start opens where the owner puts it.
    TTempTmp state(this);
    // INT_MIN is the answer for a missing value. Both coordinates must be stored, otherwise the
    // bounds are not loaded and the flag stays false.
    FBoundsRestored = state.ReadInteger(QStringLiteral("Left"), INT_MIN) != INT_MIN &&
                      state.ReadInteger(QStringLiteral("Top"), INT_MIN) != INT_MIN;
    if (FBoundsRestored)
        state.LoadBounds(40);
}

void TF_Comp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FitFormToScreens(this);
}

// A spontaneous event comes from the window system and is refused; a close() called by the program
// is not spontaneous and goes through.
void TF_Comp::closeEvent(QCloseEvent *event)
{
    // A window manager that still offers to close it is refused: without the
    // palette nothing could be placed.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TF_Comp::keyPressEvent(QKeyEvent *event)
{
    // With the pointer already chosen there is nothing to cancel, so Escape takes the normal path
    // through the base class.
    if (event->key() == Qt::Key_Escape && PaletteChoice.tbElement != 0) {
        PaletteChoice.ReturnToPointer();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Lets one click outside an open palette menu both close the menu and act on what lies under it.
// The press is taken from the menu, the menu is hidden, and an equal press is sent to the window
// at that point. Returning true keeps the menu from handling the original press as well.
bool TF_Comp::eventFilter(QObject *watched, QEvent *event)
{
    auto *menu = qobject_cast<QMenu *>(watched);
    if (!menu || event->type() != QEvent::MouseButtonPress || menu->parentWidget() != this)
        return QWidget::eventFilter(watched, event);
    auto *press = static_cast<QMouseEvent *>(event);
    if (menu->rect().contains(press->position().toPoint()))
        return false;
    const QPoint global = press->globalPosition().toPoint();
    menu->hide();
    // Null means that no widget of this program is at the point, so the click just closes the
    // menu.
    QWidget *target = QApplication::widgetAt(global);
    // The button that opened the menu only closes it, as the menu itself does.
    if (!target || target == FPopupButton)
        return true;
    QWindow *window = target->window()->windowHandle();
    if (!window)
        return true;
    // The press is made when it is delivered: a mouse event made now shares
    // its point with the mouse's own, which the release of this very click,
    // sent to the menu's window still holding the pointer, rewrites in the
    // menu's coordinates before a posted press would arrive.
    const Qt::MouseButton button = press->button();
    // Copied by value, because the original event no longer exists when the queued call runs.
    const Qt::MouseButtons buttons = press->buttons();
    const Qt::KeyboardModifiers modifiers = press->modifiers();
    // With the window as context object, the call is dropped if that window is destroyed before
    // its turn comes.
    QMetaObject::invokeMethod(
        window,
        [window, global, button, buttons, modifiers] {
            // The position is worked out on delivery: with the window's corner at (300, 200), a
            // global point (310, 225) becomes (10, 25).
            const QPointF local = window->mapFromGlobal(QPointF(global));
            QMouseEvent again(QEvent::MouseButtonPress, local, local, QPointF(global), button, buttons, modifiers);
            QCoreApplication::sendEvent(window, &again);
        },
        Qt::QueuedConnection);
    return true;
}

// Saves the bounds while the window still exists, and removes the callback that would otherwise
// call into a destroyed palette. RecreateCompPalette relies on the saving done here.
TF_Comp::~TF_Comp()
{
    TTempTmp::SaveBoundsOnDestroy(this);
    PaletteChoice.OnReturnToPointer = nullptr;
    if (F_Comp == this)
        F_Comp = nullptr;
}

int TF_Comp::tbElement() const
{
    return PaletteChoice.tbElement;
}

int TF_Comp::Variety() const
{
    return PaletteChoice.Variety;
}

QToolButton *TF_Comp::Button(const QString &Name) const
{
    return FButtons.value(Name);
}

QMenu *TF_Comp::Menu(const QString &ButtonName) const
{
    return FMenus.value(ButtonName);
}

QToolButton *TF_Comp::addButton(const QString &Name, const QString &Hint, int Kind)
{
    auto *b = new QToolButton(tlbControls);
    b->setObjectName(Name);
    b->setToolTip(Hint);
    b->setCheckable(true);
    // Exclusive checking is left to SBMyButtonClick and ChoosePointer, which set every button's
    // state themselves.
    b->setAutoExclusive(false);
    setButtonPicture(b, PaletteButtonPicture(Kind, Hint));
    b->setFixedSize(PaletteImageWidth + 4, PaletteImageHeight + 4);
    b->setProperty("Tag", Kind);
    b->setIconSize(QSize(PaletteImageWidth, PaletteImageHeight));
    // The tool bar wraps: a fixed number of buttons per row.
    const int n = int(FButtons.size());
    FGrid->addWidget(b, n / ButtonsPerRow, n % ButtonsPerRow);
    FButtons.insert(Name, b);
    // Whether there is a menu is looked up at the click, so addMenu may be called after the button
    // is made.
    connect(b, &QToolButton::clicked, this, [this, b] {
        if (FMenus.contains(b->objectName()))
            tbFigureClick(b);
        else
            SBMyButtonClick(b);
    });
    return b;
}

// Makes the popup menu for a button and registers it under the button's name, which is what turns
// the click from a direct choice into opening a menu. The object name swaps the first two letters:
// "tbLine" gives "pmLine".
QMenu *TF_Comp::addMenu(QToolButton *Button, const QStringList &Items, const QList<int> &Tags)
{
    auto *m = new QMenu(this);
    m->setObjectName(QStringLiteral("pm") + Button->objectName().mid(2));
    // Sends the menu's mouse presses through eventFilter, which handles those that fall outside
    // it.
    m->installEventFilter(this);
    const QString name = Button->objectName();
    for (int i = 0; i < Items.size(); ++i) {
        if (name == QLatin1String("tbMotor") && i == 5)
            m->addSeparator();
        QAction *a = m->addAction(Items[i]);
        // value(i) gives 0 when Tags is shorter than Items.
        const int tag = Tags.value(i), pos = i;
        connect(a, &QAction::triggered, this, [this, name, tag, pos] {
            QToolButton *b = FButtons.value(name);
            // The item's meaning depends on the button. For these two it replaces the kind in Tag,
            // which must happen before SBMyButtonClick reads it; elsewhere it sets Variety, from
            // the tag for some buttons and from the position for the rest. In "tbGate" the third
            // item gives Variety 2.
            if (name == QLatin1String("tbFigure") || name == QLatin1String("tbBAccid"))
                b->setProperty("Tag", tag);
            else if (name == QLatin1String("tbLine") || name == QLatin1String("tbMotor") ||
                     name.startsWith(QLatin1String("tbAny")))
                PaletteChoice.Variety = tag;
            else
                PaletteChoice.Variety = pos;
            SBMyButtonClick(b);
        });
    }
    FMenus.insert(name, m);
    return m;
}

// Works in three steps: a button and an empty menu for each library, then the new place for
// "tbAny", then one menu item per custom element. The menus must exist before the last step, which
// finds them by library number in byLib.
void TF_Comp::buildUserButtons()
{
    TStringList libs;
    TCustCompList comps;
    GetCustomComps(&libs, &comps, nullptr);
    addMenu(FButtons[QStringLiteral("tbAny")], {}, {});
    FMenus[QStringLiteral("tbAny")]->setProperty("Tag", 0);
    QMap<int, QMenu *> byLib{{0, FMenus[QStringLiteral("tbAny")]}};
    for (int i = 0; i < libs.Count(); ++i) {
        // Library 0 is "Прочее" itself; one button serves one library number.
        const int id = int(reinterpret_cast<qintptr>(libs.Objects(i)));
        if (byLib.contains(id))
            continue;
        QToolButton *b = addButton(QStringLiteral("tbAny%1").arg(id), libs[i], 500);
        QMenu *m = addMenu(b, {}, {});
        // The library number on the menu later tells which button its items belong to.
        m->setProperty("Tag", id);
        byLib[id] = m;
    }
    if (byLib.size() > 1 && comps.Count() > 0) {
        // "Прочее" goes after the library buttons; those behind its old
        // place close up, so no cell stays empty.
        QToolButton *any = FButtons[QStringLiteral("tbAny")];
        // The full order is collected before anything is removed, because each removal shifts the
        // grid's indices. With two added libraries "tbAny" goes from index 43 to 46, row 3 column
        // 10, and "tbOn_Knife" moves up into index 43.
        QList<QWidget *> order;
        for (int i = 0; i < FGrid->count(); ++i)
            if (QWidget *w = FGrid->itemAt(i)->widget(); w != any)
                order << w;
        order << any;
        for (QWidget *w : order)
            FGrid->removeWidget(w);
        for (int n = 0; n < order.size(); ++n)
            FGrid->addWidget(order[n], n / ButtonsPerRow, n % ButtonsPerRow);
    }
    // One element without an owner serves for all the icons; it gets each custom tag in turn and
    // paints itself into a bitmap.
    TAny scratch(nullptr);
    QStringList undrawable;
    for (int i = 0; i < comps.Count(); ++i) {
        const int tag = comps.CustomTag(i);
        // An element without data counts as belonging to library 0.
        const int lib = comps.GetCompData(i) ? comps.GetCompData(i)->LibID : 0;
        QString kindName, script;
        TCustCompData data;
        // An element whose paint script header cannot be read is left out of the menu, and its
        // name is kept for the single message at the end.
        if (GetCustomComp(tag, kindName, script, data) && !ReadPaintScriptHeader(script).Readable) {
            undrawable << comps[i];
            continue;
        }
        // A library number that has no button falls back to the "tbAny" menu.
        QMenu *m = byLib.value(lib, byLib[0]);
        QAction *a = m->addAction(comps[i]);
        a->setObjectName(QStringLiteral("miAny%1").arg(tag));
        scratch.SetCustomTag(tag);
        TBitmap bmp(PaletteImageWidth, PaletteImageHeight);
        // The bitmap is filled with the button face colour first, so that colour shows wherever
        // the element paints nothing.
        bmp.Canvas()->Brush()->SetColor(clBtnFace);
        bmp.Canvas()->FillRect(TRect(0, 0, PaletteImageWidth, PaletteImageHeight));
        scratch.PaintToBitmap(&bmp, 0);
        const QIcon icon(QPixmap::fromImage(bmp.image()));
        a->setIcon(icon);
        // The count is 1 only right after the first item was added, so a library button takes the
        // picture of its first drawable element.
        if (m->actions().size() == 1 && lib > 0)
            if (QToolButton *b = FButtons.value(QStringLiteral("tbAny%1").arg(lib)))
                setButtonPicture(b, bmp.image());
        // Goes by the menu actually used, not by lib alone: an element that fell back to the
        // "tbAny" menu has to check that button.
        const QString name =
            m->property("Tag").toInt() > 0 ? QStringLiteral("tbAny%1").arg(lib) : QStringLiteral("tbAny");
        connect(a, &QAction::triggered, this, [this, tag, name] {
            PaletteChoice.Variety = tag;
            SBMyButtonClick(FButtons.value(name));
        });
    }
    if (!undrawable.isEmpty())
        MessageDlgAtMouse(
            QStringLiteral("Рисунок пользовательских элементов не читается, в палитре их нет:\r\n") +
                undrawable.join(QStringLiteral("\r\n")),
            mtWarning, mbOK, 0);
}

// Every choice by mouse ends here. Variety is not touched, so the menu handlers set it beforehand.
// The loop also undoes Qt's own toggle: a second click on the chosen button would uncheck it, and
// here it is checked again.
void TF_Comp::SBMyButtonClick(QToolButton *Sender)
{
    if (!Sender)
        return;
    PaletteChoice.tbElement = Sender->property("Tag").toInt();
    for (QToolButton *b : std::as_const(FButtons))
        b->setChecked(b == Sender);
}

// Changes only the check marks; PaletteChoice is not written here.
void TF_Comp::ChoosePointer()
{
    for (QToolButton *b : std::as_const(FButtons))
        b->setChecked(b->objectName() == QLatin1String("tbMouse"));
}

// Opens the button's menu. Three of the buttons also choose a default at once, so closing the menu
// without picking still leaves a tool: "tbLine" gives kind 20 with variety 2, the same as its
// first item.
void TF_Comp::tbFigureClick(QToolButton *Sender)
{
    FPopupButton = Sender;
    const QString name = Sender->objectName();
    if (name == QLatin1String("tbLine")) {
        PaletteChoice.tbElement = 20;
        PaletteChoice.Variety = 2;
    } else if (name == QLatin1String("tbMyPoliLine")) {
        PaletteChoice.tbElement = 15;
        PaletteChoice.Variety = 0;
    } else if (name == QLatin1String("tbMotor")) {
        PaletteChoice.tbElement = 400;
        PaletteChoice.Variety = 0;
    }
    // Corrects the toggle made by the click. With the pointer active, "tbGate" compares 0 with 410
    // and stays unchecked until an item is picked.
    Sender->setChecked(PaletteChoice.tbElement == Sender->property("Tag").toInt());
    // popup returns at once; the choice arrives later through the action's triggered signal.
    if (QMenu *m = FMenus.value(name))
        m->popup(Sender->mapToGlobal(QPoint(Sender->width(), Sender->height())));
}

// Builds the palette anew, which also reads the custom elements again and resets the choice to the
// pointer. Owner, frame and visibility are read first because the delete destroys their source.
// Without a palette it does nothing.
void RecreateCompPalette()
{
    if (!F_Comp)
        return;
    QWidget *owner = F_Comp->parentWidget();
    // The outer frame: the inner rectangle put back on an unshown window
    // would be taken for the frame, and the palette would sink by its title bar.
    const QRect frame = WindowFrameRect(F_Comp);
    const bool shown = F_Comp->isVisible();
    delete F_Comp; // keeps its bounds in the state file
    F_Comp = new TF_Comp(owner);
    SetWindowFrameRect(F_Comp, frame);
    if (shown)
        F_Comp->show();
}

// Returns true only when this call made the palette; Owner matters only in that case.
bool ShowCompPalette(QWidget *Owner)
{
    const bool made = !F_Comp;
    if (made)
        F_Comp = new TF_Comp(Owner);
    // Tested before isVisible, because Qt counts a minimised window as visible and it would
    // otherwise stay minimised.
    if (F_Comp->isMinimized())
        F_Comp->showNormal();
    else if (!F_Comp->isVisible())
        F_Comp->show();
    return made;
}

// Returns false both for an element that is not an image, null included, and for a file that does
// not load. In the second case the picture name has already been changed.
bool LoadPlacedPicture(TMyControl *Element, const QString &File)
{
    auto *image = dynamic_cast<TMyImage *>(Element);
    if (!image)
        return false;
    // Only the name is kept, without the folder: "pics/pump.bmp" is stored as "pump.bmp".
    image->SetPictureName(QFileInfo(File).fileName());
    return image->Picture()->LoadFromFile(File);
}
