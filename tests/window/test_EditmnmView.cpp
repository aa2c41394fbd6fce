/*
 * Drives the editor's main window through its own actions, key presses and mouse moves, then
 * checks the state left in widgets, globals and files. Each test runs on the fixture's window `w`,
 * while `answers` stands in for the user in dialogs: replies are queued before the call that asks,
 * and the texts asked are read back afterwards. Tests that need a drawing open a scheme first.
 * Text in the zoom box is rewritten by a delayed timer, so the event loop has to run before it is
 * read, whereas the zoom itself can be read at once. Several case tables carry state from row to
 * row, so their order matters.
 */
#include "WindowTestSupport.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "window/Editmnm.h"
#include "window/EditmnmIcons.h"
#include "window/RulerPanel.h"
#include "window/Startup.h"
#include "window/UnitInit.h"
#include "elements/model/Line.h"
#include "foundation/VexDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace
{

// Adds to the one-window fixture a scheme with something on it, typing into the zoom box and a
// short wait for delayed updates.
struct ViewTest : OneWindowTest {
    void openScheme()
    {
        // A failed assertion here leaves only this helper, not the test that called it, so the
        // test would go on without a scheme.
        ASSERT_TRUE(newScheme());
        auto *l = new TLine(w->VScrollBox());
        l->SetParent(w->VScrollBox());
        // The line reaches from x = 40 to x = 940, so the scheme is not empty and has a real
        // extent.
        l->SetBounds(40, 40, 900, 9);
    }
    // Sends only the press, straight to the line edit inside the combo box, so the box's own key
    // handling is not involved. The text matters as well as the code: a line edit inserts the
    // event's text.
    void key(int code, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(w->cbScale->lineEdit(), &press);
    }
    // Types character by character because a zoom may be applied or a character refused in the
    // middle of the text. Digit codes are consecutive in Qt, so '7' becomes Qt::Key_0 + 7; other
    // characters go out as Key_unknown and are told apart by their text alone.
    void typeInScale(const QString &text)
    {
        w->cbScale->lineEdit()->clear();
        for (const QChar c : text)
            key(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown, QString(c));
    }
    static void settle()
    {
        // The box is rewritten 1 ms after a zoom change.
        QEventLoop loop;
        // Ten milliseconds leave room for the 1 ms rewrite to run inside this loop. Reading the
        // box without this wait could still give the old text.
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// Searches the whole tree below root, since actions may belong to nested widgets, and returns the
// first match, or nullptr if the name is absent.
QAction *find(QWidget *root, const QString &name)
{
    for (QAction *a : root->findChildren<QAction *>())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

} // namespace

TEST_F(ViewTest, MenuItemsStandInTheirMenusWithTheirShortcuts)
{
    // The menu and item columns hold object names, while the caption is compared with its '&'
    // mnemonic included. An empty shortcut stands for an action without one, as it builds an empty
    // QKeySequence. miCoordUnit occurs in both name columns: as an item of miSetting and as the
    // menu holding the two units.
    struct Item {
        const char *menu, *name, *caption, *shortcut;
    } items[] = {
        {"mOptions", "miTools", "&Инструменты", "Ctrl+I"},
        {"mOptions", "miStatusBar", "Панель состояния", "Ctrl+N"},
        {"miRules", "miAllRules", "Показать обе", ""},
        {"miRules", "miHorzRule", "Горизонтальная", ""},
        {"miRules", "miVertRule", "Вертикальная", ""},
        {"mOptions", "miPaintGrid", "&Сетка", ""},
        {"miScale", "miScale100", "100%", "Shift+0"},
        {"miScale", "miScaleWindow", "На окно", "Shift+1"},
        {"miScale", "miScaleCustom", "Произвольный...", "Shift+2"},
        {"mEdit", "miAllMove", "Групповое перемещение", ""},
        {"miOption", "miAutoSave", "Автосохранение", ""},
        {"miOption", "miAutoSaveInterval", "Интервал автосохранения...", ""},
        {"miCoordUnit", "miPixelsCoord", "Пикселы", ""},
        {"miCoordUnit", "miMetricCoord", "Миллиметры", ""},
        {"miSetting", "miCoordUnit", "Единицы координат", ""},
        {"miSetting", "miTextFormat", "&Текстовый формат схем", ""},
        {"miSetting", "miSaveAnotherSel", "Сохранять выделение при смене окна", ""},
        {"miSetting", "miWarnNotTopo", "Предупреждать об отсутствии топологии", ""},
        {"miLocal", "miChangeDir", "Каталог локальных таблиц...", ""},
        {"mHelp", "miSprav", "&Справка...", ""},
        {"mHelp", "miAbout", "&О программе...", ""},
    };
    for (const Item &it : items) {
        SCOPED_TRACE(it.name);
        auto *menu = w->findChild<QMenu *>(QLatin1String(it.menu));
        ASSERT_NE(menu, nullptr);
        QAction *a = nullptr;
        // Only the menu's direct actions are searched, so an item moved into a submenu fails here
        // even though it still exists in the window.
        for (QAction *x : menu->actions())
            if (x->objectName() == QLatin1String(it.name))
                a = x;
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(it.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(it.shortcut)));
    }
    // The top menus in their order.
    QStringList top;
    // Hidden top menus are skipped, so the list is what the user sees in the bar.
    for (QAction *a : w->menuBar()->actions())
        if (a->isVisible())
            top << a->text();
    EXPECT_EQ(top, (QStringList{"&Файл", "&Правка", "&Вид", "&Карта", "&Сервис", "&Настройки", "&?"}));
    // The form's states before the first refresh.
    EXPECT_TRUE(w->miWarnNotTopo->isChecked());
    EXPECT_FALSE(w->miTextFormat->isChecked());
    EXPECT_EQ(w->AutoSaveMinutes(), 1);
    EXPECT_FALSE(w->AutoSaveTimer->isActive());
}

TEST_F(ViewTest, ToolButtonsHavePicturesAndTheirCaptionsAsTips)
{
    // For these buttons the tip must be free of '&', which would otherwise show up as a plain
    // character in a tool tip.
    for (const char *name :
         {"tbNewServer", "tbConnect", "tbFileOpen", "tbFileSave", "tbFileSort", "tbName", "tbReConnect",
          "tbmiFOpen", "tbmiFSave", "tbmiFSort", "tbAllMove", "tbMove", "tbAutoSave", "tbPaintGrid"}) {
        SCOPED_TRACE(name);
        QAction *a = find(w.get(), QLatin1String(name));
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull());
        EXPECT_FALSE(a->toolTip().isEmpty());
        EXPECT_FALSE(a->toolTip().contains(u'&'));
    }
    // Without a theme picture the button still gets one, drawn from its caption.
    EXPECT_FALSE(
        ToolIcon(QStringLiteral("tbNoSuchButton"), QStringLiteral("Что-то")).pixmap(16, 16).isNull());
    // The order of the tool bar around the zoom box.
    QStringList order;
    // A widget placed on a tool bar, such as cbScale, is wrapped in an action that has no name
    // here, so the name is taken from the widget itself.
    for (QAction *a : w->TBarOpenClose->actions())
        if (!a->isSeparator())
            order << (a->objectName().isEmpty() ? w->TBarOpenClose->widgetForAction(a)->objectName()
                                                : a->objectName());
    const QStringList tail = order.mid(order.indexOf(QStringLiteral("tbAllMove")));
    EXPECT_EQ(tail, (QStringList{"tbAllMove", "tbMove", "tbAlign", "tbCopyTMA", "tbAutoSave", "tbUndo", "tbRedo",
                                 "tbPaintGrid", "tbLupa", "cbScale", "tbLevel", "cbLrs", "tbTopoView", "cbSelectTopo"}));
    EXPECT_EQ(order.indexOf(QStringLiteral("tbFileSave")), order.indexOf(QStringLiteral("tbFileOpen")) + 1);
}

TEST_F(ViewTest, BarsRulersAndTheGroupSwitchToggle)
{
    // The window must be shown first: isVisible() is false for any child of a hidden window,
    // whatever its own setting.
    w->show();
    w->miStatusBar->trigger();
    EXPECT_TRUE(w->miStatusBar->isChecked());
    EXPECT_TRUE(w->statusBar()->isVisible());
    w->miStatusBar->trigger();
    EXPECT_FALSE(w->statusBar()->isVisible());

    // The starting state of the tool bar is read rather than assumed; the test only requires that
    // one click inverts both the check and the bar.
    const bool tools = w->miTools->isChecked();
    w->miTools->trigger();
    EXPECT_EQ(w->miTools->isChecked(), !tools);
    EXPECT_EQ(w->TBarOpenClose->isVisible(), !tools);

    // Rulers: each click and the checks and panels it leaves.
    struct Step {
        // The rows form one sequence starting with no ruler shown. The horizontal item shows one
        // ruler, the vertical item adds the other and thereby checks "all"; "all" then hides both
        // and shows both again, and the last click removes the horizontal one, which unchecks
        // "all".
        QAction *item;
        bool all, horz, vert;
    } steps[] = {
        {w->miHorzRule, false, true, false},  {w->miVertRule, true, true, true},
        {w->miAllRules, false, false, false}, {w->miAllRules, true, true, true},
        {w->miHorzRule, false, false, true},
    };
    for (const Step &s : steps) {
        s.item->trigger();
        EXPECT_EQ(w->miAllRules->isChecked(), s.all) << s.item->objectName().toStdString();
        EXPECT_EQ(w->miHorzRule->isChecked(), s.horz);
        EXPECT_EQ(w->miVertRule->isChecked(), s.vert);
        EXPECT_EQ(w->pnHorzRule->isVisible(), s.horz);
        EXPECT_EQ(w->pnVertRule->isVisible(), s.vert);
    }
    w->miHorzRule->trigger(); // both shown: the horizontal ruler leaves the corner free
    // Lets pending layout and resize events run, so the geometry read next is that of both rulers
    // shown. A panel 800 wide would then hold a ruler 775 wide, starting at x = 23.
    QApplication::processEvents();
    EXPECT_EQ(w->pnHorzRule->Ruler()->x(), 23);
    EXPECT_EQ(w->pnHorzRule->Ruler()->width(), w->pnHorzRule->width() - 23 - 2);

    // The menu item and the tool button share one state.
    w->mitbClick(w->miAllMove, w->tbAllMove);
    EXPECT_TRUE(w->miAllMove->isChecked());
    EXPECT_TRUE(w->tbAllMove->isChecked());
    w->mitbClick(w->miAllMove, w->tbAllMove);
    EXPECT_FALSE(w->miAllMove->isChecked());
    EXPECT_FALSE(w->tbAllMove->isChecked());
}

TEST_F(ViewTest, CurrentLayerIgnoresNumbersOutsideTheList)
{
    w->cbLrs->clear();
    // Both items carry the same data, 3, so the levels 1 and 2 expected below can only come from
    // the position in the list, counted from 1.
    w->cbLrs->addItem(QStringLiteral("Слой 1"), 3);
    w->cbLrs->addItem(QStringLiteral("Слой 2"), 3);
    w->cbLrs->setCurrentIndex(0);
    // With two layers, 0 and -1 lie below the range and 3 just above it; each must leave the first
    // layer chosen.
    for (int v : {0, 3, -1})
        w->SetCurLevel(v);
    EXPECT_EQ(w->CurLevel(), 1);
    w->SetCurLevel(2);
    EXPECT_EQ(w->CurLevel(), 2);
    // With no item selected the level reads 0, which is therefore not a valid layer number.
    w->cbLrs->setCurrentIndex(-1);
    EXPECT_EQ(w->CurLevel(), 0);
}

TEST_F(ViewTest, ALayerChosenInTheBoxIsTheLayerOfTheNextPlacedElement)
{
    w->cbLrs->clear();
    for (const char *name : {"Слой 1", "Слой 2", "Слой 3"})
        w->cbLrs->addItem(QString::fromUtf8(name), 3);
    w->cbLrs->setCurrentIndex(0);
    openScheme();
    // Chosen after the scheme is open, as the user does.
    for (int layer : {3, 2}) {
        SCOPED_TRACE(layer);
        w->cbLrs->setCurrentIndex(layer - 1);
        PaletteChoice.tbElement = 20;
        PaletteChoice.Variety = 0;
        TMyControl *e = w->MouseEdit()->sb_Click(200, 200 + 40 * layer);
        // The palette choice is a global, so it is cleared before the assertion that may leave the
        // test; otherwise later tests would start with an element still picked.
        PaletteChoice.tbElement = 0;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->MyLevel(), layer);
    }
}

TEST_F(ViewTest, TheZoomBoxTakesNumbersAndWordsAndRefusesWhatIsOutOfRange)
{
    openScheme();
    settle();
    EXPECT_EQ(w->cbScale->currentText(), QStringLiteral("100%"));
    // The form's list, with 300 %, until a map scheme refills it.
    EXPECT_NE(w->cbScale->findText(QStringLiteral("300%")), -1);
    // Each row starts from the zoom the previous one left. Typing '%' after a valid number applies
    // it without Enter, as in "50%". The 'x' of "15x" is refused and leaves "15" in the box with
    // the zoom still 150, and a lone '%' leaves the box empty. After Enter, 1000 and 4 are out of
    // range, so the box returns to "50%".
    struct Case {
        const char *typed;
        bool enter;
        int zoom;
        const char *box;
    } cases[] = {
        {"150", true, 150, "150%"}, {"15x", false, 150, "15"}, {"%", false, 150, ""},
        {"50%", false, 50, "50%"},  {"1000", true, 50, "50%"}, {"4", true, 50, "50%"},
        {"100", true, 100, "100%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeInScale(QString::fromUtf8(c.typed));
        if (c.enter)
            key(Qt::Key_Return);
        settle();
        EXPECT_EQ(w->VScrollBox()->Scale(), c.zoom);
        EXPECT_EQ(w->cbScale->currentText(), QString::fromUtf8(c.box));
    }
    // Editing commands wait for 100 %, the "100%" item for another zoom.
    w->ApplyScale(75);
    settle();
    EXPECT_FALSE(w->mEdit->isEnabled());
    EXPECT_TRUE(w->miScale100->isEnabled());
    w->miScale100->trigger();
    settle();
    EXPECT_EQ(w->VScrollBox()->Scale(), 100);
    EXPECT_TRUE(w->mEdit->isEnabled());
    EXPECT_FALSE(w->miScale100->isEnabled());
    answers.QueueText(QStringLiteral("200"));
    w->miScaleCustom->trigger();
    // No wait is needed here: only the text of the box is delayed, not the zoom.
    EXPECT_EQ(w->VScrollBox()->Scale(), 200);
}

// Keys reach the box itself, as a user's do (the box hands them on to its
// line edit): a typed zoom is applied on Enter, anything else refused with
// the zoom in force shown again.
TEST_F(ViewTest, AZoomTypedIntoTheBoxAndEnteredIsAppliedOrRefused)
{
    openScheme();
    w->show();
    settle();
    // Press and release both go to the combo box rather than its line edit, so this path also
    // covers the forwarding that `key` bypasses.
    const auto press = [this](int code, const QString &text) {
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(w->cbScale, &down);
        QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(w->cbScale, &up);
    };
    // Rows build on each other: after "120" is applied, four refused entries must all keep 120.
    // The limits are tried from both sides, with 4 and 801 refused, 5 and 800 accepted. A null box
    // marks the row where the resulting zoom depends on the window size, so its zoom field is not
    // used.
    struct Case {
        const char *typed;
        bool pasted; // set as a whole, as a paste does
        int zoom;
        const char *box;
    } cases[] = {
        {"120", false, 120, "120%"}, {"abc%", true, 120, "120%"}, {"abc%", false, 120, "120%"},
        {"4", false, 120, "120%"},   {"801", false, 120, "120%"}, {"75%", false, 75, "75%"},
        {"5", false, 5, "5%"},       {"800", false, 800, "800%"}, {"По ширине", true, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        w->cbScale->lineEdit()->clear();
        const QString typed = QString::fromUtf8(c.typed);
        // Setting the text as a whole goes around the key-by-key filter, so "abc%" really stands
        // in the box when Enter comes and must be refused at that point.
        if (c.pasted)
            w->cbScale->lineEdit()->setText(typed);
        else
            for (const QChar ch : typed)
                press(ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_unknown, QString(ch));
        press(Qt::Key_Return, QStringLiteral("\r"));
        settle();
        if (!c.box) {
            // A word of the list fits the scheme: some zoom in range, shown in the box.
            EXPECT_GE(w->VScrollBox()->Scale(), 5);
            EXPECT_EQ(w->cbScale->currentText(), QString::number(w->VScrollBox()->Scale()) + u'%');
            continue;
        }
        EXPECT_EQ(w->VScrollBox()->Scale(), c.zoom);
        EXPECT_EQ(w->cbScale->currentText(), QString::fromUtf8(c.box));
    }
}

TEST_F(ViewTest, CustomZoomTakesOnlyWholeNumbersFromFiveToEightHundred)
{
    openScheme();
    // Blanks around the number are accepted, but signs below zero, fractions, words and an empty
    // answer are not. 2147483648 is one more than a 32-bit signed int can hold, so it checks that
    // an overflowing number is refused rather than wrapped.
    struct Case {
        const char *typed;
        int zoom; // after the answer; 0: refused, the zoom stays
    } cases[] = {
        {"5", 5}, {"800", 800},       {" 150 ", 150},    {"4", 0},   {"801", 0},  {"-100", 0},
        {"0", 0}, {"99999999999", 0}, {"2147483648", 0}, {"abc", 0}, {"12.5", 0}, {"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Returning to 100 before each row makes a refusal recognisable: the zoom must still be
        // 100, not the value accepted in the row before.
        w->ApplyScale(100);
        // The count is taken before the click because earlier questions stay in the list. An
        // accepted answer adds one entry, the prompt; a refused one adds two, the prompt and the
        // notice.
        const size_t asked = answers.Asked().size();
        answers.QueueText(QString::fromUtf8(c.typed));
        w->miScaleCustom->trigger();
        EXPECT_EQ(w->VScrollBox()->Scale(), c.zoom ? c.zoom : 100);
        // A refusal says what is accepted; an accepted zoom asks nothing more.
        ASSERT_GE(answers.Asked().size(), asked + 1);
        if (c.zoom) {
            EXPECT_EQ(answers.Asked().size(), asked + 1);
        } else {
            ASSERT_EQ(answers.Asked().size(), asked + 2);
            EXPECT_EQ(answers.LastAsked().Text,
                      QStringLiteral("Масштаб должен быть целым числом от 5 до 800 процентов."));
        }
    }
    // Cancelled: nothing changes, nothing is said.
    w->ApplyScale(100);
    const size_t asked = answers.Asked().size();
    // The cancelled prompt must add exactly one entry, which proves that cancelling is not treated
    // like an empty answer: that would add the refusal notice too.
    answers.Queue(mrCancel);
    w->miScaleCustom->trigger();
    EXPECT_EQ(answers.Asked().size(), asked + 1);
    EXPECT_EQ(w->VScrollBox()->Scale(), 100);
}

TEST_F(ViewTest, StatusBarShowsThePointerInTheWindowsUnit)
{
    openScheme();
    w->resize(800, 600);
    w->show();
    w->miStatusBar->trigger();
    QApplication::processEvents();
    QWidget *vp = w->VScrollBox()->viewport();
    // Sends the move to the viewport, whose coordinates are those of the visible part; no button
    // is held, so it is a plain hover and not a drag.
    auto moveTo = [&](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    };
    // The metric rows show 4 pixels to the millimetre: 400 and 20 give 100 and 5. For 402 and 22
    // the quotients are 100.5 and 5.5, which round up to 101 and 6.
    struct Case {
        QAction *unit;
        QPoint at;
        const char *text;
    } cases[] = {
        {w->miMetricCoord, {400, 20}, "<мм:100,5>"},
        {w->miMetricCoord, {402, 22}, "<мм:101,6>"}, // halves away from zero
        {w->miPixelsCoord, {400, 20}, "<px:400,20>"},
        {w->miPixelsCoord, {3, 7}, "<px:3,7>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The unit is switched before the pointer moves, so the check does not depend on whether
        // switching alone rewrites the text.
        c.unit->trigger();
        moveTo(c.at);
        EXPECT_EQ(w->stbEdit->text(), QString::fromUtf8(c.text));
    }
    // Scrolled: the scheme point, not the screen point.
    w->VScrollBox()->horizontalScrollBar()->setValue(0);
    // The maximum is raised so that the value 100 is within reach; a scroll bar clamps values to
    // its range.
    w->VScrollBox()->verticalScrollBar()->setMaximum(1000);
    w->VScrollBox()->verticalScrollBar()->setValue(100);
    // The scrolled check runs only if the bar really took the value. Then y = 7 in the viewport is
    // 7 + 100 = 107 in the scheme, while x stays 3.
    if (w->VScrollBox()->verticalScrollBar()->value() == 100) {
        moveTo({3, 7});
        EXPECT_EQ(w->stbEdit->text(), QStringLiteral("<px:3,107>"));
    }
    // A new scheme starts with an empty status.
    answers.Queue(mrNo);
    ASSERT_TRUE(w->CloseMnemo(false));
    answers.Queue(newFileAnswer(QStringLiteral("SCH2"), QStringLiteral("Вторая")));
    w->mFileNew->trigger();
    EXPECT_TRUE(w->stbEdit->text().isEmpty());
}

TEST_F(ViewTest, MapScaleItemsAreWrittenInMetresAndKilometres)
{
    QComboBox box;
    // This box stands alone, outside the window, so it is given the Tag property here before it is
    // filled.
    box.setProperty("Tag", 0);
    FillScaleItems(&box, true);
    ASSERT_EQ(box.count(), 19);
    EXPECT_EQ(box.itemText(0), QStringLiteral("1м"));
    EXPECT_EQ(box.itemText(12), QStringLiteral("750м"));
    EXPECT_EQ(box.itemText(15), QStringLiteral("2.5км"));
    // The item's data is the length in centimetres: 2.5 km is 2500 m, or 250000 cm.
    EXPECT_EQ(box.itemData(15).toInt(), 250000);
    // Refilling the same box must replace the map items with percentages; this list has no 300%,
    // unlike the one the form starts with.
    FillScaleItems(&box, false);
    EXPECT_EQ(box.findText(QStringLiteral("300%")), -1);
    EXPECT_EQ(box.itemText(box.count() - 1), QStringLiteral("Целиком"));
}

TEST_F(ViewTest, AutosaveAsksOnlyWithASchemeAndCountsFromTheAnswer)
{
    // The timer's handler is called directly, so nothing has to wait for a real interval. With no
    // scheme open it must not ask anything.
    w->AutoSaveTimerTimer();
    EXPECT_TRUE(answers.Asked().empty());
    openScheme();
    w->miAutoSave->trigger();
    EXPECT_TRUE(w->AutoSaveTimer->isActive());
    EXPECT_TRUE(w->tbAutoSave->isChecked());
    answers.Queue(mrYes);
    // The size before the call is also the index of the first question the call adds, so the text
    // is found even if more questions follow it.
    const size_t before = answers.Asked().size();
    w->AutoSaveTimerTimer();
    ASSERT_GT(answers.Asked().size(), before);
    EXPECT_TRUE(answers.Asked()[before].Text.contains(QStringLiteral("Сохранить в локальном каталоге?")));
    EXPECT_TRUE(QFileInfo::exists(QDir(LocalDir).filePath(QStringLiteral("SCH.mnm"))));
    EXPECT_TRUE(w->AutoSaveTimer->isActive());
    answers.Queue(TDialogAnswer{mrOk, QStringLiteral("15"), {}, {}});
    w->miAutoSaveIntervalClick();
    // Minutes become milliseconds: 15 * 60000 = 900000. The button's tip must follow the new
    // interval as well.
    EXPECT_EQ(w->AutoSaveTimer->interval(), 15 * 60000);
    EXPECT_EQ(w->tbAutoSave->toolTip(), QStringLiteral("Автосохранение 15 мин"));
    w->miAutoSave->trigger();
    EXPECT_FALSE(w->AutoSaveTimer->isActive());
}

TEST_F(ViewTest, WorkingFolderChangeIsRefusedForAFolderAnotherEditorHolds)
{
    // The window's own folder is claimed first, so that the end of the test can show the claim
    // being given up.
    ASSERT_TRUE(ClaimInstanceMapping(LocalDir));
    QTemporaryDir other;
    // LocalDir is compared as a canonical path, and a temporary folder may be reached through a
    // symbolic link, so the expected path is resolved too.
    const QString otherDir = QFileInfo(other.path()).canonicalFilePath();
    {
        // Another editor holds the folder.
        QLockFile held(InstanceLockFileOf(otherDir));
        ASSERT_TRUE(held.tryLock(0));
        answers.QueueFiles({otherDir});
        w->miChangeDir->trigger();
        EXPECT_TRUE(
            answers.LastAsked().Text.contains(QStringLiteral("блокирован другим экземпляром Редактора")));
        // After the refusal the old folder must still be in force, not just the message shown.
        EXPECT_EQ(LocalDir, QFileInfo(dir.path()).canonicalFilePath());
    }
    // Free now: the window takes it, with its catalogue, and tumo.ini says so.
    answers.QueueFiles({otherDir});
    w->miChangeDir->trigger();
    EXPECT_EQ(LocalDir, otherDir);
    EXPECT_EQ(InstanceMappingName, InstanceKeyOf(otherDir));
    // The paths are read again from disk, which shows that the change was stored and not only set
    // in memory.
    EXPECT_EQ(ReadStartPaths(QDir::currentPath(), 4).LocalDir, otherDir);
    // The folder left behind is free for another editor.
    QLockFile old(InstanceLockFileOf(dir.path()));
    // A timeout of 0 means one attempt without waiting, so it succeeds only if the lock on the old
    // folder has already been given up.
    EXPECT_TRUE(old.tryLock(0));
    CloseInstanceMapping();
}

TEST_F(ViewTest, ContextHelpWalksUpToTheFirstControlWithAContext)
{
    // The three kinds of result are a context found on the way up, the window's own as the last
    // resort, and 0 when there is none. The widget without a parent has nothing to climb to, so it
    // gives 0.
    EXPECT_EQ(w->HelpContextOf(w->cbLrs), 55700) << "inside the tool bar";
    EXPECT_EQ(w->HelpContextOf(w->menuBar()), 57400) << "the window's own";
    EXPECT_EQ(w->HelpContextOf(w->miFSaveNew), 52100);
    EXPECT_EQ(w->HelpContextOf(w->miConnect), 53900);
    EXPECT_EQ(w->HelpContextOf(w->miAbout), 0);
    QWidget loose;
    EXPECT_EQ(w->HelpContextOf(&loose), 0);
    // The help file is missing here: a notice, nothing opens.
    w->miSprav->trigger();
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Файл справки")));
}
