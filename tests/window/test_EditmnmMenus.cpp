/*
 * Checks the commands of a live editor window: where they stand, when they are enabled, and what
 * triggering them does. The tests look actions up by object name, since that name ties a menu
 * item, its tool button and its refresh rule together. Enabled, checked and visible states come
 * from a TCommandState: one test hands made-up states to ApplyCommandState, another reads the
 * state back from the window, and others call RefreshCommands before they trigger anything.
 * Dialogs are answered from a queue that has to be filled before the command that opens them.
 * ShowPoliPoints, KeepSelection and CurEditMnemo are shared between windows, so tests that change
 * the first two put them back.
 */
#include "WindowTestSupport.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "window/Editmnm.h"
#include "window/UnitInit.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/TopoLogPanel.h"
#include "window/uSortMnemo.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>

namespace
{

// Adds an optional second window to the single window of the base fixture. Tests that need two
// windows fill `second`, and teardown closes it.
struct MenusTest : OneWindowTest {
    void TearDown() override
    {
        // The second window goes before the base fixture takes down the first. In tests that never
        // create one, the pointer passed here is still empty.
        closeWindow(second);
        OneWindowTest::TearDown();
    }
    // A fatal assertion inside a helper returns from the helper only. If no scheme could be made,
    // the failure is recorded but the calling test runs on.
    void openScheme() { ASSERT_TRUE(newScheme()); }
    TLine *addLine(int x, int y)
    {
        auto *l = new TLine(w->VScrollBox());
        l->SetParent(w->VScrollBox());
        l->SetBounds(x, y, 200, 9);
        return l;
    }
    std::unique_ptr<TEditMnemo> second;
};

// Named items of a menu in their order.
QStringList namesIn(const QMenu *menu)
{
    // Duplicates are kept, and a submenu counts under the name of its menu action. Positions in
    // this list therefore ignore separators and nameless actions, so "next to" in the tests means
    // next among named items.
    QStringList names;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator() && !a->objectName().isEmpty())
            names << a->objectName();
    return names;
}

} // namespace

TEST_F(MenusTest, EveryBuiltCommandStandsInItsMenuInOrderWithCaptionAndShortcut)
{
    // An empty shortcut is a claim too: it becomes an empty QKeySequence, so such a row fails if
    // the item has any shortcut. The order of the rows matters as well, because rows naming the
    // same menu give the order expected in it.
    struct Item {
        const char *menu, *name, *caption, *shortcut;
    } items[] = {
        {"mFile", "miLocal", "&Локальный", ""},
        {"miLocal", "mFileNew", "&Новый...", ""},
        {"miLocal", "miFOpenLoc", "&Открыть", ""},
        {"miLocal", "miFSaveNew", "&Сохранить", ""},
        {"miLocal", "miFSaveAs", "Сохранить как...", ""},
        {"miLocal", "mFileDelete", "&Удалить", ""},
        {"miLocal", "miClose", "&Закрыть", ""},
        {"miLocal", "mFileSort", "&Сортировать...", ""},
        {"miLocal", "miName", "Параметры мнемосхемы...", ""},
        {"miLocal", "miChangeDir", "Каталог локальных таблиц...", ""},
        {"mFile", "miServer", "&Сервер", ""},
        {"miServer", "miFOpenSrv", "Взять &из...", ""},
        {"miServer", "miGiveBack", "&Вернуть", ""},
        {"miServer", "miFSave", "Вер&нуть в...", ""},
        {"miServer", "miFNew", "&Добавить", ""},
        {"miServer", "miFDelete", "&Удалить", ""},
        {"miServer", "miSaveForWeb", "Обновить для Web-ЗУЛ", ""},
        {"miServer", "miFSort", "&Сортировать...", ""},
        {"miServer", "miUnlockMnemos", "Разблокировать мнемосхемы", ""},
        {"miServer", "miFImage", "&Рисунки...", ""},
        {"mFile", "miConnect", "Регистрация &на сервере", ""},
        {"mFile", "miReconnect", "Переподключиться к серверу", ""},
        {"mFile", "miNewServer", "Выбор сервера", ""},
        {"mFile", "miOpenAnotherWind", "&Открыть новое окно", "Ctrl+W"},
        {"mFile", "miExit", "&Выход", "Alt+X"},
        {"mFile", "miSpeed", "&Мерялка скорости", "Ctrl+B"},
        {"mEdit", "miAllMove", "Групповое перемещение", ""},
        {"mEdit", "miMove", "Перемещение", ""},
        {"mOptions", "miTools", "&Инструменты", "Ctrl+I"},
        {"mOptions", "miStatusBar", "Панель состояния", "Ctrl+N"},
        {"mOptions", "miRules", "Линейки", ""},
        {"miRules", "miAllRules", "Показать обе", ""},
        {"miRules", "miHorzRule", "Горизонтальная", ""},
        {"miRules", "miVertRule", "Вертикальная", ""},
        {"mOptions", "miPaintGrid", "&Сетка", ""},
        {"mOptions", "miLineSelect", "Выделять линии", ""},
        {"mOptions", "miTMASelect", "Выделять совпадающие ТМА", ""},
        {"mOptions", "miShowPoliPoints", "Показать точки полилиний", ""},
        {"mOptions", "miShowAnchorPoints", "Показать точки привязки", ""},
        {"mOptions", "miScale", "Масштаб", ""},
        {"miScale", "miScale100", "100%", "Shift+0"},
        {"miScale", "miScaleWindow", "На окно", "Shift+1"},
        {"miScale", "miScaleCustom", "Произвольный...", "Shift+2"},
        {"miOption", "miSetURI", "Присвоение идентификаторов", ""},
        {"miOption", "miAutoSave", "Автосохранение", ""},
        {"miOption", "miAutoSaveInterval", "Интервал автосохранения...", ""},
        {"miSetting", "miCoordUnit", "Единицы координат", ""},
        {"miCoordUnit", "miPixelsCoord", "Пикселы", ""},
        {"miCoordUnit", "miMetricCoord", "Миллиметры", ""},
        {"miSetting", "miTextFormat", "&Текстовый формат схем", ""},
        {"miSetting", "miSaveAnotherSel", "Сохранять выделение при смене окна", ""},
        {"miSetting", "miEditComp", "Редактор новый", ""},
        {"miSetting", "miWarnNotTopo", "Предупреждать об отсутствии топологии", ""},
        {"mHelp", "miSprav", "&Справка...", ""},
        {"mHelp", "miAbout", "&О программе...", ""},
    };
    // Collected row by row: the miRules rows, for example, give miAllRules, miHorzRule,
    // miVertRule. Rows of different menus may be mixed without harm.
    QMap<QString, QStringList> expectedOrder;
    for (const Item &it : items) {
        SCOPED_TRACE(it.name);
        QMenu *menu = w->FindMenu(QLatin1String(it.menu));
        ASSERT_NE(menu, nullptr);
        QAction *a = nullptr;
        // Only direct children of the named menu are searched, so a command that has moved into a
        // submenu is reported as not being in its menu.
        for (QAction *x : menu->actions())
            if (x->objectName() == QLatin1String(it.name))
                a = x;
        ASSERT_NE(a, nullptr) << "not in " << it.menu;
        EXPECT_EQ(a->text(), QString::fromUtf8(it.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(it.shortcut)));
        expectedOrder[QLatin1String(it.menu)] << QLatin1String(it.name);
    }
    // In each menu the items keep the order of the table, whatever else is
    // put between them later.
    for (auto it = expectedOrder.cbegin(); it != expectedOrder.cend(); ++it) {
        QStringList present = namesIn(w->FindMenu(it.key()));
        // Names outside the table are dropped before comparing, so a new command needs no row
        // here. A second item with a name from the table survives the filter and makes the
        // comparison fail.
        present.erase(std::remove_if(present.begin(), present.end(),
                                     [&](const QString &n) { return !it.value().contains(n); }),
                      present.end());
        EXPECT_EQ(present, it.value()) << it.key().toStdString();
    }
    // Unlike the menus above, the bar is compared whole: a new visible top-level menu has to be
    // added to this list. Hidden ones are left out.
    QStringList top;
    for (QAction *a : w->menuBar()->actions())
        if (a->isVisible())
            top << a->objectName();
    EXPECT_EQ(top, (QStringList{"mFile", "mEdit", "mOptions", "miGISMap", "miOption", "miSetting", "mHelp"}));
    // Switches and radio items as a new window has them.
    for (QAction *a :
         {w->miConnect, w->miAllMove, w->miMove, w->miLineSelect, w->miTMASelect, w->miShowPoliPoints,
          w->miShowAnchorPoints, w->miEditComp, w->miAutoSave, w->miPixelsCoord, w->miMetricCoord})
        EXPECT_TRUE(a->isCheckable()) << a->objectName().toStdString();
    EXPECT_TRUE(w->miShowPoliPoints->isChecked());
    EXPECT_TRUE(w->miMetricCoord->isChecked());
    EXPECT_FALSE(w->miAllMove->isChecked()) << "group move starts off";
    // A hidden action stays in QMenu::actions(), which is why the table can check the caption and
    // shortcut of miSpeed although the user does not see it.
    EXPECT_FALSE(w->miSpeed->isVisible());
    // "Связи шин" is there with its two items hidden, whatever the refresher says.
    QMenu *bus = w->FindMenu(QStringLiteral("miBusTopo"));
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->menuAction()->isVisible());
    // Topo is switched on so that the items would have the most reason to appear, and they still
    // have to stay hidden.
    TCommandState topo;
    topo.Topo = true;
    w->ApplyCommandState(topo);
    for (QAction *a : bus->actions())
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    // Without this count the loop above would also pass on an empty menu.
    EXPECT_EQ(bus->actions().size(), 2);
    // The Debug menu is there, hidden until Ctrl+Shift+F12.
    ASSERT_NE(w->FindMenu(QStringLiteral("miDebug")), nullptr);
    EXPECT_FALSE(w->FindMenu(QStringLiteral("miDebug"))->menuAction()->isVisible());
}

TEST_F(MenusTest, ARightClickOpensTheCommandMenuWhereNoControlHasAMenuOfItsOwn)
{
    openScheme();
    w->cbLrs->addItem(QStringLiteral("Оборудование"));
    // The offscreen screen is narrow: small icons keep the whole bar on it.
    QToolBar *tools = w->TBarOpenClose;
    tools->setIconSize(QSize(4, 4));
    // The window must be shown and active first: the clicks go through windowHandle(), which needs
    // a native window, and the click points are worked out from laid-out widget sizes.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // childAt() finds visible widgets only, so the log has to be on screen before its case is
    // reached.
    w->TopoCommands()->ShowLog({QStringLiteral("URI:1")}, true);
    // Gives the button the tool bar made for an action. It is null when the bar holds no such
    // action, which the ASSERT_TRUE in the loop catches.
    const auto button = [&](const char *name) {
        return tools->widgetForAction(w->FindCommand(QLatin1String(name)));
    };
    QWidget *log = w->TopoCommands()->pnTopoLog->lbTopoLog->viewport();
    QMenu *commands = w->PopupMenu1;
    // The points are in the widget's own coordinates and are computed once, when the array is
    // built. A bar 600 wide gives x = 596, so the bar must not be resized after this.
    const struct Case {
        const char *where;
        QWidget *on;
        QPoint at;
        bool enabled;
        QString menu; // the object name of the menu that opens
    } cases[] = {
        {"the tool bar's free end", tools, QPoint(tools->width() - 4, tools->height() / 2), true,
         commands->objectName()},
        {"an enabled tool button", button("tbFileOpen"), QPoint(3, 3), true, commands->objectName()},
        {"the greyed \"Сортировать...\"", button("tbFileSort"), QPoint(3, 3), false, commands->objectName()},
        {"the greyed undo", button("tbUndo"), QPoint(3, 3), false, commands->objectName()},
        {"the greyed \"Выделять\"", w->TopoCommands()->cbSelectTopo, QPoint(3, 3), false,
         commands->objectName()},
        {"the layer box", w->cbLrs, QPoint(10, 5), true, commands->objectName()},
        {"the menu bar", w->menuBar(), QPoint(w->menuBar()->width() - 4, w->menuBar()->height() / 2), true,
         commands->objectName()},
        // Controls with menus of their own keep them.
        {"the scale box's text", w->cbScale->lineEdit(), QPoint(5, 5), true, QStringLiteral("qt_edit_menu")},
        {"the canvas", w->VScrollBox()->viewport(), QPoint(40, 40), true, w->PopupMenuEd->objectName()},
        {"the topology log", log, QPoint(5, 5), true, w->TopoCommands()->LogPopup->objectName()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(c.on);
        // Makes sure a case really tests what its title says, for instance that a greyed button is
        // greyed at the moment of the click.
        ASSERT_EQ(c.on->isEnabled(), c.enabled);
        // The click needs window coordinates. The childAt() check then proves that this widget is
        // the topmost one at that spot, as otherwise a neighbour could answer and the case would
        // pass for the wrong reason.
        const QPoint at = c.on->mapTo(w.get(), c.at);
        ASSERT_EQ(w->childAt(at), c.on);
        // Sent to the window and not to the widget, so the normal event delivery has to find the
        // target, disabled controls included.
        QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, at);
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->objectName(), c.menu);
        // The lists hold pointers, so equality means the very same QAction objects, not copies
        // with equal captions.
        if (shown == commands) {
            // The menu bar's own items, with their states: one menu serves both.
            EXPECT_EQ(shown->actions(), w->menuBar()->actions());
        }
        // An open popup would take the next click, so it is closed and its absence checked before
        // the following case.
        QTest::keyClick(shown, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(MenusTest, ItemsMadeElsewhereTakeTheirPlacesAndFollowTheRefresher)
{
    // A find item made by its own unit, without caption or shortcut.
    auto *find = new QAction(w.get());
    find->setObjectName(QStringLiteral("miFind"));
    // The place is found by object name, so the name has to be set before the call. Here the
    // caption and shortcut were empty and are filled in, while miFindNext below keeps the caption
    // it came with.
    ASSERT_TRUE(w->PlaceMenuItem(find));
    EXPECT_EQ(find->text(), QStringLiteral("Поиск..."));
    EXPECT_EQ(find->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    auto *next = new QAction(QStringLiteral("Найти далее"), w.get());
    next->setObjectName(QStringLiteral("miFindNext"));
    ASSERT_TRUE(w->PlaceMenuItem(next));
    EXPECT_EQ(next->text(), QStringLiteral("Найти далее"));
    auto *goTo = new QAction(w.get());
    goTo->setObjectName(QStringLiteral("miGoTo"));
    ASSERT_TRUE(w->PlaceMenuItem(goTo));
    auto *markers = new QMenu(w.get());
    markers->setObjectName(QStringLiteral("N68"));
    ASSERT_TRUE(w->PlaceMenu(markers));
    EXPECT_EQ(w->FindMenu(QStringLiteral("N68")), markers);
    EXPECT_EQ(markers->menuAction()->text(), QStringLiteral("Создать маркер"));
    // Four names appear twice: miFind, miFindNext, miGoTo and N68. These are the ones placed
    // above, standing beside the item of that name the menu has anyway. miFindPrev and N69 were
    // not placed and appear once. The list starts at miAllMove, so what stands before it is not
    // checked.
    QStringList edit = namesIn(w->mEdit);
    EXPECT_EQ(edit.mid(edit.indexOf(QStringLiteral("miAllMove"))),
              (QStringList{"miAllMove", "miMove", "miHorzExtend", "miVertExtend", "miScaleHorzLocation",
                           "miScaleVertLocation", "miCompConn", "miCompState", "miExtLink", "miExtLinks",
                           "miSetLayer", "miMyInsp", "miCrossLineStd", "miCrossLineArc", "miFind", "miFind",
                           "miFindNext", "miFindNext", "miFindPrev", "miGoTo", "miGoTo", "N68", "N68", "N69"}));
    // Placed before a later item that was there first.
    auto *shortCIM = new QAction(w.get());
    shortCIM->setObjectName(QStringLiteral("miShowShortCIM"));
    ASSERT_TRUE(w->PlaceMenuItem(shortCIM));
    const QStringList view = namesIn(w->mOptions);
    // The new item comes directly after miShowAnchorPoints, although miScale was in the menu
    // already. Placing is thus an insertion at a fixed position and not an append.
    EXPECT_EQ(view.indexOf(QStringLiteral("miShowShortCIM")) - 1, view.indexOf(QStringLiteral("miShowAnchorPoints")));
    EXPECT_LT(view.indexOf(QStringLiteral("miShowShortCIM")), view.indexOf(QStringLiteral("miScale")));

    auto *lupa = new QAction(w.get());
    lupa->setObjectName(QStringLiteral("tbLupa"));
    // Tool buttons work the same way by name, and the action receives its tool tip and icon from
    // the bar.
    ASSERT_TRUE(w->PlaceToolButton(lupa));
    EXPECT_EQ(lupa->toolTip(), QStringLiteral("Лупа"));
    EXPECT_FALSE(lupa->icon().isNull());
    QStringList tools;
    for (QAction *a : w->TBarOpenClose->actions())
        if (!a->objectName().isEmpty())
            tools << a->objectName();
    EXPECT_EQ(tools.indexOf(QStringLiteral("tbLupa")), tools.indexOf(QStringLiteral("tbPaintGrid")) + 1);

    // Separators show only between groups with something in them.
    auto visibleTools = [&] {
        // Turns the bar into a readable sequence, with "|" for a visible separator and an empty
        // string for a nameless action such as an embedded widget.
        QStringList seq;
        for (QAction *a : w->TBarOpenClose->actions())
            if (a->isVisible())
                seq << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return seq;
    };
    // False for an empty bar, for a separator at either end, and for two in a row. {"a", "|", "b"}
    // passes, while {"a", "|", "|", "b"} fails at i = 1.
    auto wellFormed = [](const QStringList &seq) {
        for (int i = 0; i + 1 < seq.size(); ++i)
            if (seq[i] == u"|" && seq[i + 1] == u"|")
                return false;
        return !seq.isEmpty() && seq.first() != u"|" && seq.last() != u"|";
    };
    EXPECT_TRUE(wellFormed(visibleTools())) << visibleTools().join(u' ').toStdString();
    // The topology view button and the box "Выделять" close the bar, each after a separator.
    const QStringList seq = visibleTools();
    EXPECT_TRUE(wellFormed(seq)) << seq.join(u' ').toStdString();
    // The last entry is empty because the action that carries the box has no object name.
    EXPECT_EQ(seq.mid(seq.size() - 4), (QStringList{"|", "tbTopoView", "|", ""}));

    // An item the menu names no place for goes after the item given.
    auto *setup = new QAction(QStringLiteral("Настройка редактора элементов..."), w.get());
    setup->setObjectName(QStringLiteral("miEditorSetup"));
    // The second argument names the neighbour to follow. The placed item can be found by
    // FindCommand afterwards, and an unknown neighbour makes the call return false.
    ASSERT_TRUE(w->PlaceMenuItemAfter(setup, QStringLiteral("miEditComp")));
    const QStringList settings = namesIn(w->miSetting);
    EXPECT_EQ(settings.indexOf(QStringLiteral("miEditorSetup")),
              settings.indexOf(QStringLiteral("miEditComp")) + 1);
    EXPECT_EQ(w->FindCommand(QStringLiteral("miEditorSetup")), setup);
    EXPECT_FALSE(w->PlaceMenuItemAfter(setup, QStringLiteral("miNoSuchThing")));

    // A name the menu keeps no place for is refused.
    auto *stray = new QAction(QStringLiteral("?"), w.get());
    stray->setObjectName(QStringLiteral("miNoSuchThing"));
    EXPECT_FALSE(w->PlaceMenuItem(stray));
    EXPECT_FALSE(w->PlaceToolButton(stray));
    // A placed item follows the rules: "Перейти на ..." needs a scheme.
    w->RefreshCommands();
    // The check is on the action placed by this test, even though the menu has another miGoTo, so
    // the refresher must reach placed items and not just built-in ones.
    EXPECT_FALSE(goTo->isEnabled());
    openScheme();
    w->RefreshCommands();
    EXPECT_TRUE(goTo->isEnabled());
}

// Feeds made-up states to the refresher, so the server and administrator rules can be checked
// without a connection. A case sets only what differs from a default TCommandState and lists only
// the commands it is about.
TEST_F(MenusTest, RefresherRulesFollowTheWindowState)
{
    enum What { Enabled, Checked, Visible };
    struct Expect {
        const char *name;
        What what;
        bool value;
    };
    struct Case {
        const char *title;
        std::function<void(TCommandState &)> set;
        std::vector<Expect> expect;
    };
    const Case cases[] = {
        {"no scheme, no session",
         [](TCommandState &) {},
         {{"mEdit", Enabled, false},
          {"miAllMove", Enabled, false},
          {"tbMove", Enabled, false},
          {"miClose", Enabled, false},
          {"miName", Enabled, false},
          {"tbName", Enabled, false},
          {"miFSaveNew", Enabled, false},
          {"miScale", Enabled, false},
          {"miScale100", Enabled, false},
          {"miAutoSave", Enabled, false},
          {"miSetURI", Enabled, false},
          {"miReconnect", Enabled, false},
          {"miUnlockMnemos", Visible, false},
          {"miOpenAnotherWind", Enabled, true},
          {"miFOpenLoc", Enabled, false},
          {"tbFileOpen", Enabled, false}}},
        {"scheme at 100 %",
         [](TCommandState &s) { s.S = s.E = true; },
         {{"mEdit", Enabled, true},
          {"miAllMove", Enabled, true},
          {"tbAllMove", Enabled, true},
          {"miMove", Enabled, true},
          {"miFSaveNew", Enabled, true},
          {"tbFileSave", Enabled, true},
          {"miFSaveAs", Enabled, true},
          {"miScale100", Enabled, false},
          {"miScaleWindow", Enabled, true},
          {"miScaleCustom", Enabled, true},
          {"miAutoSave", Enabled, true},
          {"tbAutoSave", Enabled, true},
          {"miSetURI", Enabled, true},
          {"miFNew", Enabled, false}}},
        {"scheme at 75 %: viewing only",
         [](TCommandState &s) {
             s.S = true;
             // At 75 the loop below leaves E false. Editing and saving are then off, but closing
             // and the scheme parameters stay on, and miScale100 becomes enabled because there is
             // now something to return to.
             s.Zoom = 75;
         },
         {{"mEdit", Enabled, false},
          {"miAllMove", Enabled, false},
          {"miFSaveNew", Enabled, false},
          {"tbFileSave", Enabled, false},
          {"miScale100", Enabled, true},
          {"miScaleWindow", Enabled, false},
          {"miScaleCustom", Enabled, true},
          {"miClose", Enabled, true},
          {"miName", Enabled, true}}},
        {"connected, two server schemes, scheme at 100 %",
         [](TCommandState &s) {
             s.S = s.E = s.C = s.D = true;
             // The counts stand for the entries of the server submenus. Here two of each are
             // enough for opening, saving, deleting and sorting.
             s.SrvOpenItems = 2;
             s.SrvSaveItems = 2;
             s.SrvDeleteItems = 2;
         },
         {{"miFOpenSrv", Enabled, true},
          {"tbmiFOpen", Enabled, true},
          {"miFSave", Enabled, true},
          {"miGiveBack", Enabled, true},
          {"tbmiFSave", Enabled, true},
          {"miFNew", Enabled, true},
          {"miFDelete", Enabled, true},
          {"miFSort", Enabled, true},
          {"tbmiFSort", Enabled, true},
          {"miReconnect", Enabled, true},
          {"miSaveForWeb", Enabled, false},
          {"miUnlockMnemos", Visible, false}}},
        {"connected, one server scheme, zoomed",
         [](TCommandState &s) {
             s.S = s.C = s.D = true;
             // One entry still allows opening. Saving stays off despite its one entry, as the zoom
             // leaves E false, and SrvDeleteItems is not set, so deleting is off too.
             s.Zoom = 50;
             s.SrvOpenItems = 1;
             s.SrvSaveItems = 1;
         },
         {{"miFOpenSrv", Enabled, true},
          {"miFSave", Enabled, false},
          {"miGiveBack", Enabled, false},
          {"miFNew", Enabled, false},
          {"miFSort", Enabled, false},
          {"miFDelete", Enabled, false}}},
        {"checked but no session yet",
         [](TCommandState &s) {
             // Only C is set and D is not. The entries and SendWeb are filled in on purpose, to
             // show that they do not enable the server commands by themselves.
             s.C = true;
             s.SrvOpenItems = 3;
             s.SendWeb = true;
         },
         {{"miReconnect", Enabled, true},
          {"tbReConnect", Enabled, true},
          {"miFOpenSrv", Enabled, false},
          {"miSaveForWeb", Enabled, false}}},
        {"administrator",
         [](TCommandState &s) { s.Admin = s.C = s.D = s.SendWeb = true; },
         {{"miUnlockMnemos", Visible, true},
          {"miUnlockMnemos", Enabled, true},
          {"miSaveForWeb", Enabled, true}}},
        {"administrator without the check",
         [](TCommandState &s) { s.Admin = true; },
         {{"miUnlockMnemos", Visible, true}, {"miUnlockMnemos", Enabled, false}}},
        {"four windows, kept selection, reconnect pending, local schemes",
         [](TCommandState &s) {
             s.WindowCount = 4;
             s.KeepSelection = s.ReconnectPending = true;
             // One local entry is enough to enable both opening and deleting.
             s.LocalOpenItems = 1;
             s.LocalDeleteItems = 1;
         },
         {{"miOpenAnotherWind", Enabled, false},
          {"miSaveAnotherSel", Checked, true},
          {"tbReConnect", Checked, true},
          {"miFOpenLoc", Enabled, true},
          {"tbFileOpen", Enabled, true},
          {"mFileDelete", Enabled, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TCommandState s;
        c.set(s);
        // Keeps made-up states in line with real ones: the test after this one finds E false at 75
        // and true at 100.
        if (s.S && s.Zoom == 100)
            s.E = true;
        // The cases run on one window with no reset between them, so the refresher has to
        // overwrite what the last state left. mEdit, for example, goes off, on and off again in
        // the first three cases.
        w->ApplyCommandState(s);
        for (const Expect &e : c.expect) {
            QAction *a = w->FindCommand(QLatin1String(e.name));
            ASSERT_NE(a, nullptr) << e.name;
            const bool actual = e.what == Enabled   ? a->isEnabled()
                                : e.what == Checked ? a->isChecked()
                                                    : a->isVisible();
            EXPECT_EQ(actual, e.value) << e.name;
            // A submenu has an enabled state of its own besides that of the action that opens it,
            // and the two must agree.
            if (e.what == Enabled && a->menu()) {
                EXPECT_EQ(a->menu()->isEnabled(), e.value) << e.name << " (its submenu)";
            }
        }
    }
}

// The counterpart of the test above: the state is read from a real window before a scheme exists,
// at 75 % and again at 100 %.
TEST_F(MenusTest, TheStateIsReadFromTheWindow)
{
    TCommandState s = w->CommandState();
    EXPECT_FALSE(s.S);
    EXPECT_FALSE(s.E);
    EXPECT_EQ(s.WindowCount, 1);
    EXPECT_EQ(s.LocalOpenItems, 0);
    openScheme();
    w->ApplyScale(75);
    s = w->CommandState();
    EXPECT_TRUE(s.S);
    EXPECT_FALSE(s.E);
    EXPECT_EQ(s.Zoom, 75);
    // The count was 0 before the scheme was made, so creating one also adds an entry to the open
    // and delete submenus.
    EXPECT_EQ(s.LocalOpenItems, 1) << "the new scheme is in the local catalogue";
    EXPECT_EQ(s.LocalDeleteItems, 1);
    w->ApplyScale(100);
    EXPECT_TRUE(w->CommandState().E);
}

TEST_F(MenusTest, EditingSwitchesReachTheMouseEditing)
{
    openScheme();
    // trigger() does nothing on a disabled action. The commands must be refreshed after the scheme
    // opens, or the switches below would silently stay as they are.
    w->RefreshCommands();
    TMouseEdit *ed = w->MouseEdit();
    ASSERT_NE(ed, nullptr);
    EXPECT_FALSE(ed->AllMove) << "group move starts off";
    EXPECT_FALSE(ed->Move);
    // Triggered on the tool button and checked on the menu item, which shows that the two are kept
    // in step.
    w->tbAllMove->trigger();
    EXPECT_TRUE(ed->AllMove);
    EXPECT_TRUE(w->miAllMove->isChecked());
    w->miLineSelect->trigger();
    w->miTMASelect->trigger();
    EXPECT_TRUE(ed->LineSelect);
    EXPECT_TRUE(ed->TMASelect);

    // Pan mode: menu, tool button and the space bar share one state.
    w->tbMove->trigger();
    EXPECT_TRUE(ed->Move);
    EXPECT_TRUE(w->miMove->isChecked());
    EXPECT_TRUE(w->tbMove->isChecked());
    EXPECT_EQ(w->VScrollBox()->Cursor(), crHandPoint);
    w->show();
    w->VScrollBox()->setFocus();
    // The key event goes straight to the window, so the focused widget is what separates this case
    // from the next one. The release of the key is what switches.
    QKeyEvent space(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(w.get(), &space);
    EXPECT_FALSE(ed->Move);
    EXPECT_FALSE(w->tbMove->isChecked());
    EXPECT_EQ(w->VScrollBox()->Cursor(), crDefault);
    // Typing a space in the zoom box is typing, not a switch.
    w->cbScale->lineEdit()->setFocus();
    // Focus may not arrive when the platform does not activate the window. The check is then
    // skipped, since the key would rightly count as a switch.
    if (QApplication::focusWidget() == w->cbScale->lineEdit()) {
        QKeyEvent typed(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(w.get(), &typed);
        EXPECT_FALSE(ed->Move);
    }

    // A scheme opened later takes the switches as they are.
    answers.Queue(mrNo);
    ASSERT_TRUE(w->CloseMnemo(false));
    openScheme();
    // Fetched anew: `ed` belongs to the scheme that has just been closed and must not be used from
    // here on.
    EXPECT_TRUE(w->MouseEdit()->AllMove);
    EXPECT_TRUE(w->MouseEdit()->LineSelect);
    EXPECT_FALSE(w->MouseEdit()->Move);
}

TEST_F(MenusTest, PointSwitchesReachElementsAndEveryWindow)
{
    openScheme();
    TLine *l = addLine(40, 40);
    // ShowPoliPoints is shared by the windows and outlives the test. It is compared with its
    // starting value, and the second trigger brings it back.
    const bool before = ShowPoliPoints;
    second = std::make_unique<TEditMnemo>();
    w->miShowPoliPoints->trigger();
    EXPECT_EQ(ShowPoliPoints, !before);
    EXPECT_EQ(w->miShowPoliPoints->isChecked(), ShowPoliPoints);
    EXPECT_EQ(second->miShowPoliPoints->isChecked(), ShowPoliPoints) << "the other window shows the same";
    second->miShowPoliPoints->trigger();
    EXPECT_EQ(ShowPoliPoints, before);
    EXPECT_EQ(w->miShowPoliPoints->isChecked(), before);

    w->miShowAnchorPoints->trigger();
    EXPECT_TRUE(w->miShowAnchorPoints->isChecked());
    // Read from the element itself, so the switch has to reach lines that were on the scheme
    // before it was turned.
    EXPECT_TRUE(l->ShowAnchorPoints());
    w->miShowAnchorPoints->trigger();
    EXPECT_FALSE(l->ShowAnchorPoints());

    w->miEditComp->trigger();
    EXPECT_TRUE(w->EditComp);
    w->miEditComp->trigger();
    EXPECT_FALSE(w->EditComp);
}

TEST_F(MenusTest, NumberingGivesNetworkElementsOneTwoThree)
{
    openScheme();
    TLine *a = addLine(40, 40);
    TLine *b = addLine(40, 80);
    // Both start with the same number, so the result 1 and 2 shows that numbering replaces
    // existing values and does not merely fill empty ones.
    a->SetURI(7);
    b->SetURI(7);
    w->RefreshCommands();
    ASSERT_TRUE(w->miSetURI->isEnabled());
    w->miSetURI->trigger();
    EXPECT_EQ(a->URI(), 1);
    EXPECT_EQ(b->URI(), 2);
}

namespace
{

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the sort dialog by putting the root's last child first.
TDialogAnswer lastFirst()
{
    TDialogAnswer a;
    a.OnDialog = [](QDialog *d) {
        auto *f = dynamic_cast<TfmSortMnemo *>(d);
        // Any other dialog is cancelled, so a wrong one leaves the order unchanged and the test
        // fails at its order check.
        if (!f)
            return mrCancel;
        // takeChild() detaches the item without deleting it, so it can be inserted again. With A1,
        // B2, C3 it takes index 2 and gives C3, A1, B2.
        QTreeWidgetItem *last = f->FRootNode->takeChild(f->FRootNode->childCount() - 1);
        f->FRootNode->insertChild(0, last);
        return mrOk;
    };
    return a;
}

} // namespace

TEST_F(MenusTest, LocalSortWritesTheCatalogueInTheNewOrderAndKeepsEachEntry)
{
    w.reset(); // the catalogue is read when no window holds it
    const QString mapPath = QDir(LocalDir).filePath(QStringLiteral("Map.mmn"));
    const QByteArray a = "[A1]\r\nMnmName=Альфа\r\nLongName=Альфа\r\nDateTime=01.02.2003 04:05:06\r\n";
    const QByteArray b = "[B2]\r\nMnmName=Бета\r\nLongName=Бета\r\nDateTime=02.02.2003 04:05:06\r\n";
    const QByteArray c = "[C3]\r\nMnmName=Гамма\r\nLongName=Гамма\r\nDateTime=03.02.2003 04:05:06\r\n";
    {
        // The inner block closes the file, and so flushes it, before the new window reads the
        // catalogue.
        QFile f(mapPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Whole, as a writer leaves it: every section ends with an empty line.
        f.write(toAnsi(QString::fromUtf8(a + "\r\n" + b + "\r\n" + c + "\r\n")));
    }
    w = std::make_unique<TEditMnemo>();
    // The items are named after the sections, while MnmName holds other text.
    ASSERT_EQ(namesIn(w->miFOpenLoc), (QStringList{"A1", "B2", "C3"}));
    w->RefreshCommands();
    EXPECT_TRUE(w->mFileSort->isEnabled());
    EXPECT_TRUE(w->tbFileSort->isEnabled());

    // Cancelled: nothing is written.
    const QByteArray original = readAll(mapPath);
    answers.Queue(mrCancel);
    w->mFileSort->trigger();
    EXPECT_EQ(readAll(mapPath), original);

    answers.Queue(lastFirst());
    w->tbFileSort->trigger();
    EXPECT_EQ(namesIn(w->miFOpenLoc), (QStringList{"C3", "A1", "B2"}));
    EXPECT_EQ(namesIn(w->mFileDelete), (QStringList{"C3", "A1", "B2"}));
    // The expected file is the same three fragments in another order, each with its closing empty
    // line. A sort that rebuilt entries or stamped a new DateTime would fail here.
    EXPECT_EQ(readAll(mapPath), toAnsi(QString::fromUtf8(c + "\r\n" + a + "\r\n" + b + "\r\n")))
        << "the entries move unchanged, dates included";

    // A catalogue that cannot be written is reported and the order stays.
    ASSERT_TRUE(QFile::remove(mapPath));
    // A directory under the file's name makes opening for writing fail whatever rights the user
    // running the tests has.
    ASSERT_TRUE(QDir(LocalDir).mkdir(QStringLiteral("Map.mmn")));
    answers.Queue(lastFirst());
    w->mFileSort->trigger();
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Не удалось записать каталог схем")));
    // The dialog did move the last entry: a successful write would have given B2, C3, A1. The old
    // order shows that the menus follow the catalogue only once it is written.
    EXPECT_EQ(namesIn(w->miFOpenLoc), (QStringList{"C3", "A1", "B2"}));
    ASSERT_TRUE(QDir(LocalDir).rmdir(QStringLiteral("Map.mmn")));
}

TEST_F(MenusTest, LeavingAWindowUnselectsThereUnlessTheSelectionIsKept)
{
    // The unselect command of the window, counted.
    auto *unselect = new QAction(w.get());
    unselect->setObjectName(QStringLiteral("mUnSelectAll"));
    // Placing the action under this name is what lets the window find it as its unselect command.
    ASSERT_TRUE(w->PlaceMenuItem(unselect));
    int runs = 0;
    QObject::connect(unselect, &QAction::triggered, [&] { ++runs; });
    second = std::make_unique<TEditMnemo>();
    w->show();
    second->show();
    // `runs` says whether the command is expected to run when the window is left. The second step
    // has it disabled, the third keeps the selection, and the last repeats the first to show that
    // neither condition sticks.
    struct Step {
        bool keep, enabled, runs;
    } steps[] = {{false, true, true}, {false, false, false}, {true, true, false}, {false, true, true}};
    // Activation arrives through the event loop, so events are pumped until it does. The limit of
    // 20 rounds turns a window that never activates into a failed assertion on CurEditMnemo
    // instead of a hang.
    auto activate = [](QWidget *x) {
        x->activateWindow();
        for (int i = 0; i < 20 && !x->isActiveWindow(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    for (const Step &s : steps) {
        activate(w.get());
        ASSERT_EQ(CurEditMnemo, w.get());
        // Set while the first window is still active, because the choice is made on leaving it.
        KeepSelection = s.keep;
        unselect->setEnabled(s.enabled);
        // Taken after the first window is active again, so only the switch to the second window is
        // counted.
        const int before = runs;
        activate(second.get());
        ASSERT_EQ(CurEditMnemo, second.get());
        EXPECT_EQ(runs - before, s.runs ? 1 : 0) << s.keep << s.enabled;
    }
    // The flag is shared and would otherwise carry over into later tests.
    KeepSelection = false;
}
