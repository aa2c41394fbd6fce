// The service and Debug commands of the editor window: the Debug menu and its
// visibility item, the binding filters, the duplicate search into the log
// panel, scheme comparison, value generators and the "Тест 1" aid.

#include "ScreenShot.h"
#include "WindowTestSupport.h"

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/Off_knf.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/TopoLogPanel.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

namespace
{

struct EditmnmServiceTest : OneWindowTest {
    // Places a 20 by 20 element at height 20, owned by the scheme's scroll box. Tests vary x to
    // keep the elements apart; the duplicate test also relies on the size when it checks a centre
    // point.
    TMyCompLiveNew *put(int x, const QString &tma, int sub = 0)
    {
        auto *e = new TMyCompLiveNew(w->VScrollBox());
        e->SetBounds(x, 20, 20, 20);
        e->SetParent(w->VScrollBox());
        e->SetTMA(tma);
        e->SetSubTMA(sub);
        return e;
    }
    QAction *item(const char *name) { return w->FindCommand(QLatin1String(name)); }
};

// Gives object names, not captions, in menu order. Separators are left out, so first() is the
// first real command.
QStringList names(const QMenu *m)
{
    QStringList out;
    for (QAction *a : m->actions())
        if (!a->isSeparator())
            out << a->objectName();
    return out;
}

} // namespace

// Toggles the menu through N21 twice and checks that miShowStatic, an item looked up on the
// window, appears and disappears together with it.
TEST_F(EditmnmServiceTest, DebugMenuIsOneHiddenMenuShownByItsFirstItem)
{
    QMenu *debug = w->FindMenu("miDebug");
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug, w->DebugMenu()); // built once
    const QStringList items = names(debug);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), "N21");
    for (const char *n : {"miSrvRefresh", "miTelega", "miCurrentFontColor", "miColorCat", "miUsedColors",
                          "miGenLiveVal", "miGenCurrentVal", "N8", "miCustomCompDebug", "CLocal1", "N30", "N32",
                          "N76", "N33", "N33a", "miSkis", "miTrapInstAny", "miRectInstAny", "miScaleMnm",
                          "miPoliDopLine", "miGenKadr", "miInMain", "miBusIsTrans"})
        EXPECT_TRUE(items.contains(QLatin1String(n))) << n;

    QAction *n21 = item("N21");
    EXPECT_EQ(n21->shortcut(), QKeySequence("Ctrl+Shift+F12"));
    EXPECT_TRUE(w->actions().contains(n21)); // the shortcut works while the menu is hidden
    EXPECT_FALSE(debug->menuAction()->isVisible());
    EXPECT_FALSE(item("miShowStatic")->isVisible());
    n21->trigger();
    EXPECT_TRUE(debug->menuAction()->isVisible());
    EXPECT_TRUE(item("miShowStatic")->isVisible());
    // The menu has not been popped up, so it is given the size of its contents before the picture
    // is taken.
    debug->adjustSize();
    EXPECT_TRUE(ScreenShot(debug, "debug_menu"));
    n21->trigger();
    EXPECT_FALSE(debug->menuAction()->isVisible());
    EXPECT_FALSE(item("miShowStatic")->isVisible());

    EXPECT_TRUE(item("miCustomCompDebug")->isEnabled());
}

// Runs each filter on and off over two bound elements and one without a TMA, reading the result
// from their Invisible flags.
TEST_F(EditmnmServiceTest, BindingFiltersShowTheirElementsAndGiveVisibilityBack)
{
    ASSERT_TRUE(newScheme());
    // Components keep only TMAs of eight characters; others are refused.
    TMyCompLiveNew *eight = put(0, "10000001");
    TMyCompLiveNew *other = put(40, "20000002");
    TMyCompLiveNew *none = put(120, "");
    struct Case {
        const char *Name;
        TEditMnemo::TBindingFilter Filter;
        QList<bool> Shown;
    };
    // Shown follows the order eight, other, none. Without a MAIN table no TMA can be found there,
    // so both bound elements count as missing, while the unbound one is hidden because it has no
    // TMA to look up.
    const Case cases[] = {
        {"unbound: TMA not 8 characters", TEditMnemo::bfUnbound, {false, false, true}},
        {"missing from MAIN (no table: every bound one)", TEditMnemo::bfNotInMain, {true, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        w->SetBindingFilter(c.Filter, true);
        QList<bool> shown;
        for (TMyCompLiveNew *e : {eight, other, none})
            shown << !e->Invisible();
        EXPECT_EQ(shown, c.Shown);
        // The filter is taken off before the next case, which therefore starts with all three
        // elements visible again.
        w->SetBindingFilter(c.Filter, false);
        for (TMyCompLiveNew *e : {eight, other, none})
            EXPECT_FALSE(e->Invisible());
    }
    // The two binding views are one radio group.
    item("miCheckTMA")->trigger();
    item("miCheckNotTMA")->trigger();
    EXPECT_FALSE(item("miCheckTMA")->isChecked());
    EXPECT_TRUE(item("miCheckNotTMA")->isChecked());
}

// Searches the same three elements in both modes: first with the sub-TMA as part of the
// comparison, then by TMA alone.
TEST_F(EditmnmServiceTest, DuplicateSearchFillsTheLogPanelOrSaysNoneFound)
{
    ASSERT_TRUE(newScheme());
    put(0, "10000001", 0);
    put(40, "10000001", 1);
    put(80, "10000002", 0);
    // The dialogs asked so far, including those from creating the scheme, are counted first so
    // that exactly one new message can be proved.
    const int asked = int(answers.Asked().size());
    // The pairs 10000001/0 and 10000001/1 differ in this mode, so nothing is listed and the
    // message appears instead.
    w->miFindDupleTMAClick(1); // extended: the sub-TMAs differ
    ASSERT_EQ(int(answers.Asked().size()), asked + 1);
    EXPECT_EQ(answers.Asked().back().Text, "Элементы с одинаковыми ТМА не обнаружены.");

    // By TMA alone the elements at 0 and 40 match, which gives one log line for each; 10000002
    // occurs once and is not listed.
    w->miFindDupleTMAClick(0);
    const QStringList lines = w->TopoCommands()->pnTopoLog->Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Несколько элементов с одинаковым ТМА='10000001'.  Доб.ТМА:0  "));
    // The mode last used is kept in the menu action's data.
    EXPECT_EQ(w->FindMenu("miFindDupleTMA")->menuAction()->data().toInt(), 0);
    TTopoLogRef ref;
    EXPECT_TRUE(ParseTopoLogLine(lines[1], ref));
    // A log line can be parsed back into a place on the scheme: the second element starts at 40
    // and is 20 wide, so its centre is 40 + 20 / 2 = 50.
    EXPECT_EQ(ref.Point.X, 50);
    w->resize(1000, 600);
    w->show();
    EXPECT_TRUE(ScreenShot(w.get(), "duplicate_log"));
}

// Both schemes hold 10000001, and each has one TMA of its own: 10000002 here and 10000003 there.
// One selected element per window is therefore the whole difference.
TEST_F(EditmnmServiceTest, ComparisonSelectsTheDifferencesInBothWindows)
{
    ASSERT_TRUE(newScheme());
    put(0, "10000001");
    TMyCompLiveNew *onlyHere = put(40, "10000002");
    auto other = std::make_unique<TEditMnemo>();
    answers.Queue(newFileAnswer("SCH2", "Вторая"));
    other->mFileNew->trigger();
    ASSERT_TRUE(other->VPanelExist());
    auto *twin = new TMyCompLiveNew(other->VScrollBox());
    twin->SetBounds(0, 20, 20, 20);
    twin->SetParent(other->VScrollBox());
    twin->SetTMA("10000001");
    auto *onlyThere = new TMyCompLiveNew(other->VScrollBox());
    onlyThere->SetBounds(40, 20, 20, 20);
    onlyThere->SetParent(other->VScrollBox());
    onlyThere->SetTMA("10000003");

    // The click is not told which windows to compare, so the test first makes sure that the table
    // of editor windows holds w at index 1.
    ASSERT_EQ(EditMnemoTable[1], w.get());
    w->miCompareMnemoClick();
    EXPECT_TRUE(onlyHere->Select());
    EXPECT_TRUE(onlyThere->Select());
    EXPECT_FALSE(twin->Select());
    EXPECT_EQ(w->VScrollBox()->ListOfSelect->Count(), 1);
    EXPECT_EQ(other->VScrollBox()->ListOfSelect->Count(), 1);
    EXPECT_TRUE(w->miSaveAnotherSel->isChecked());
    closeWindow(other);
}

// The timer has to run while at least one generator is on: switching off the values leaves it
// active for the live one, and switching off that one stops it.
TEST_F(EditmnmServiceTest, ValueGeneratorsShareOneTimer)
{
    ASSERT_TRUE(newScheme());
    auto *breaker = new TLive(w->VScrollBox());
    breaker->SetParent(w->VScrollBox());
    breaker->SetOwnValue(0);
    QAction *live = item("miGenLiveVal"), *values = item("miGenCurrentVal");
    live->trigger();
    values->trigger();
    EXPECT_TRUE(w->DebugTimer->isActive());
    values->trigger();
    EXPECT_TRUE(w->DebugTimer->isActive());
    // Ticks are called directly, so the result does not depend on the timer's interval. The
    // breaker starts at 0 and flips with each tick: 1, then 0.
    w->DebugTimerTick();
    EXPECT_EQ(breaker->OwnValue(), 1);
    w->DebugTimerTick();
    EXPECT_EQ(breaker->OwnValue(), 0);
    live->trigger();
    EXPECT_FALSE(w->DebugTimer->isActive());
}

// The command returns at once with the save button disabled and leaves the rest to a timer, so the
// window keeps handling events during the wait.
TEST_F(EditmnmServiceTest, Test1WaitsInTheEventLoop)
{
    QAction *save = item("tbFileSave");
    ASSERT_NE(save, nullptr);
    const bool enabled = save->isEnabled();
    item("TEST1")->trigger();
    EXPECT_FALSE(save->isEnabled());
    auto *timer = w->findChild<QTimer *>("Test1Timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    // When the wait is over the button is as the window's state says.
    timer->start(0);
    // The loop ends only when the timer goes inactive, as a single-shot timer does on firing; one
    // that kept repeating would hang the test here.
    while (timer->isActive())
        QCoreApplication::processEvents();
    EXPECT_EQ(save->isEnabled(), enabled);
}

// Builds two bus sections of one station joined by a vertical line with a knife on it, then runs
// the renaming three times: without a topology, answered No and answered Yes. The return value is
// the number of elements renamed.
TEST_F(EditmnmServiceTest, SectionalLinkNamesAskPerElementAndSelectTheRenamed)
{
    ASSERT_TRUE(newScheme());
    TMSB *box = w->VScrollBox();
    // Positions by the drawn picture, not the component's frame. The second SetBounds moves the
    // frame back by the picture's offset: with an offset of 3, x = 90 puts the frame at 87 and the
    // picture at 90.
    auto place = [box](TMyComponent *e, int x, int y, int wd, int h, int uri) {
        e->SetParent(box);
        e->SetBounds(x, y, wd, h);
        e->SetPictBounds(0, 0, wd, h);
        e->SetBounds(x - e->PctLeft(), y - e->PctTop(), e->Width(), e->Height());
        e->SetURI(uri);
        return e;
    };
    auto line = [&](int x, int y, int wd, int h, TLineType shape, int uri) {
        auto *l = new TLine(box);
        l->SetShape(shape);
        return place(l, x, y, wd, h, uri);
    };
    line(0, 0, 200, 1, ltHorizontalB, 1)->SetMyHint("ПС Северная\r\nI СШ");
    line(0, 200, 200, 1, ltHorizontalB, 2)->SetMyHint("ПС Северная\r\nII СШ");
    // Starts at y = 1 and is 199 high, so it spans the gap between the buses at y = 0 and y = 200.
    // The knife's box runs from 90 to 110 and is centred on this line at x = 100; the topology
    // needs these contacts to see the link.
    line(100, 1, 1, 199, ltVerticalA, 3);
    auto *k = new TOff_Knife(box);
    k->SetShape(ltOff_KnifeVertical);
    place(k, 90, 90, 20, 20, 4);
    k->SetMyHint("ПС Старая\r\nШР-10");
    k->SetVoltage(10000);
    // Without a valid topology: the error and nothing else.
    EXPECT_EQ(w->miSDinstBDClick(), 0);
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    // The topology is built only after all elements stand in place, since the links come from
    // their positions.
    box->BuildTopo();
    // A refusal leaves the hint as it was and counts nothing, so the same element is offered again
    // on the next run.
    answers.Queue(mrNo);
    EXPECT_EQ(w->miSDinstBDClick(), 0);
    EXPECT_EQ(k->MyHint(), "ПС Старая\r\nШР-10");
    answers.Queue(mrYes);
    EXPECT_EQ(w->miSDinstBDClick(), 1);
    // The question shows the hint's line break as "~", while the stored hint keeps the real break.
    // The station name in the new hint is that of the two buses, not the knife's old one.
    EXPECT_EQ(answers.LastAsked().Text, "Элемент ПС Старая~ШР-10 лежит на СП!\r\n"
                                        "Изменить наименование на ПС Северная~СР-10 ?");
    EXPECT_EQ(k->MyHint(), "ПС Северная\r\nСР-10");
    EXPECT_TRUE(k->Select());
}
