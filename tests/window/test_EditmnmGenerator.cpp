// The address generator from the editor window: the Debug menu opens it on
// the canvas's selection (its service menu place stays hidden), a second call asks before refilling it, the kind
// filters narrow the selection, and the group inspector takes its place.

#include "ScreenShot.h"
#include "WindowTestSupport.h"

#include "addressing/generator/GenGrid.h"
#include "addressing/generator/GenTmaTu.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/model/MyComp.h"
#include "foundation/BtnStringGrid.h"

#include <QComboBox>
#include <QMenu>

namespace
{

struct EditmnmGeneratorTest : OneWindowTest {
    TMyCompLiveNew *put(int x, const QString &tma)
    {
        auto *e = new TMyCompLiveNew(w->VScrollBox());
        e->SetBounds(x, 20, 20, 20);
        e->SetParent(w->VScrollBox());
        e->SetTMA(tma);
        e->SetSelect(true);
        w->VScrollBox()->ListOfSelect->AddSel(e);
        return e;
    }
    void TearDown() override
    {
        if (LGenTmaTuExists())
            LGenTmaTu()->hide();
        OneWindowTest::TearDown();
    }
};

} // namespace

TEST_F(EditmnmGeneratorTest, MenuItemsOpenTheGeneratorOnTheSelection)
{
    ASSERT_TRUE(newScheme());
    put(10, "01000001");
    put(60, "01000002");
    // The service menu keeps its place hidden; the Debug menu opens it.
    QAction *option = w->FindCommand("miMyGenAdr");
    ASSERT_NE(option, nullptr);
    EXPECT_FALSE(option->isVisible());
    EXPECT_EQ(option->text(), "Генератор адресов и комманд...");
    ASSERT_NE(w->FindMenu("miOption"), nullptr);
    EXPECT_TRUE(w->FindMenu("miOption")->actions().contains(option));
    QAction *debug = nullptr;
    for (QAction *a : w->DebugMenu()->actions())
        if (a->objectName() == "miMyGenAdr")
            debug = a;
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(debug->isEnabled());
    debug->trigger();
    TLGenTmaTu *g = LGenTmaTu();
    ASSERT_TRUE(g->isVisible());
    EXPECT_EQ(GenRowCount(g->StringGrid1), 2);
    EXPECT_EQ(GenCell(g->StringGrid1, 1, 2), "01000002");
    EXPECT_TRUE(ScreenShot(g, "generator-from-window"));

    // Visible already: "No" keeps its rows.
    put(110, "01000003");
    answers.Queue(mrNo);
    debug->trigger();
    EXPECT_NE(answers.LastAsked().Text.indexOf("Генератор адресов и команд уже на экране!"), -1);
    EXPECT_EQ(GenRowCount(g->StringGrid1), 2);
    answers.Queue(mrYes);
    debug->trigger();
    EXPECT_EQ(GenRowCount(g->StringGrid1), 3);

    // The group inspector hides the generator.
    w->FindCommand("miMyInsp")->trigger();
    EXPECT_FALSE(g->isVisible());
}
