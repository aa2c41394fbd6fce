// The telemetry dialogs as the editor window opens them.

#include "WindowTestSupport.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "elements/model/MyComp.h"
#include "telemetry/ManHintText.h"
#include "telemetry/SelCp.h"
#include "telemetry/UpdateKnd.h"
#include "window/Editmnm_TmaDialogs.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTableWidget>

namespace
{

constexpr int kSwitch = 40;

// Works on a shown window with an empty new scheme. The helpers act through the window's own
// palette, mouse and selection code, so the dialogs meet the state a user would have produced.
struct EditmnmTmaDialogsTest : OneWindowTest {
    void SetUp() override
    {
        OneWindowTest::SetUp();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(newScheme());
    }
    TMSB *box() { return w->VScrollBox(); }
    // Chooses a palette entry, clicks the canvas and clears the choice again, so that later clicks
    // do not place another element. The result can be null, which the callers check before use.
    TMyControl *place(int x, int y)
    {
        PaletteChoice.tbElement = kSwitch;
        PaletteChoice.Variety = 0;
        TMyControl *e = w->MouseEdit()->sb_Click(x, y);
        PaletteChoice.tbElement = 0;
        return e;
    }
    // The selection lives in two places, the element's own flag and ListOfSelect, and both are set
    // here. SelectAction then gives the window the new count; with an empty list that is 0, the
    // state "nothing selected".
    void select(std::initializer_list<TMyControl *> elements)
    {
        w->mUnSelectAllClick();
        for (TMyControl *e : elements) {
            e->SetSelect(true);
            box()->ListOfSelect->AddSel(e);
        }
        w->SelectAction(box()->ListOfSelect->Count());
    }
    // Returns the first top-level widget of the wanted type, or null when there is none. Comparing
    // the pointers from two calls shows whether a command reused its dialog.
    template <class T> T *topLevel()
    {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *f = dynamic_cast<T *>(t))
                return f;
        return nullptr;
    }
};

} // namespace

TEST_F(EditmnmTmaDialogsTest, ControlPointFilterOpensOnceAndCountsTheSelection)
{
    TMyControl *a = place(100, 100);
    ASSERT_TRUE(a);
    select({a});
    QAction *cmd = w->FindCommand("miSelCp");
    ASSERT_TRUE(cmd);
    cmd->setEnabled(true); // enabled while connected; no server here
    cmd->trigger();
    EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("Выделено 1"));
    auto *f = topLevel<TFSelCp>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    // "Оставить" of a control point no selected element belongs to empties the selection.
    ASSERT_TRUE(f->SelectCP);
    // No placed element belongs to "999", so keeping just that control point's elements leaves
    // none of the one selected.
    f->SelectCP("999", true);
    EXPECT_EQ(box()->ListOfSelect->Count(), 0);
    cmd->trigger();
    EXPECT_EQ(topLevel<TFSelCp>(), f) << "one instance for the program";
    f->close();
}

TEST_F(EditmnmTmaDialogsTest, LikeMeasurementsStoresTheDesignOfTheFirstSelected)
{
    TMyControl *a = place(100, 100);
    ASSERT_TRUE(a);
    select({a});
    QAction *cmd = w->FindCommand("miMySelect");
    ASSERT_TRUE(cmd);
    QString design;
    // The handler runs when the command opens its dialog: it copies the text the dialog was given
    // and cancels. It has to be queued before the trigger, because the command waits for the
    // dialog's answer.
    answers.QueueDialog([&](QDialog *d) {
        if (auto *f = dynamic_cast<TF_UpdateKnd *>(d))
            design = f->KodeString;
        return mrCancel;
    });
    cmd->trigger();
    EXPECT_TRUE(design.endsWith('|'));
    EXPECT_EQ(design, ElementDesignText(a) + "|");
    EXPECT_TRUE(design.contains("Color=")) << design.toStdString();
    EXPECT_TRUE(design.contains("PctWidth=")) << design.toStdString();
    EXPECT_TRUE(design.contains("Font.Style=[")) << design.toStdString();
    // One entry per property the element has (a font in five parts); one it
    // lacks adds nothing, so no entry is empty, and a design whose first
    // property is missing begins with "|".
    const QStringList all{"BVShape",   "BVStyle",        "FrameSize",          "Font",  "FontIn",
                          "ParentFont", "ParentFontIn",  "ShapeAlignment",     "ShapeAlignPosition",
                          "Color",     "Transparent",    "ParentColor",        "Vformat", "PctHeight",
                          "PctWidth",  "AutoSize"};
    // Derives the expected number from the properties the element really has. With Font, Color and
    // PctWidth, for example, it would be 5 + 1 + 1 = 7.
    int entries = 0;
    for (const QString &p : all)
        if (a->ClassType()->FindProperty(p))
            entries += p.startsWith("Font") ? 5 : 1;
    ASSERT_FALSE(a->ClassType()->FindProperty("BVShape"));
    ASSERT_TRUE(design.startsWith('|'));
    // Takes off the leading and the closing bar before splitting, as both would give empty parts:
    // "|a|b|" becomes "a|b" and yields two entries.
    const QStringList parts = design.mid(1).chopped(1).split('|');
    EXPECT_EQ(parts.size(), entries) << design.toStdString();
    EXPECT_FALSE(parts.contains(QString())) << design.toStdString();
    // Without exactly one selected element the command does nothing.
    select({});
    // Emptied so that the first run's text cannot be mistaken for a second one; if the dialog
    // opened, the handler below would fill it again.
    design.clear();
    answers.QueueDialog([&](QDialog *d) {
        if (auto *f = dynamic_cast<TF_UpdateKnd *>(d))
            design = f->KodeString;
        return mrCancel;
    });
    cmd->trigger();
    EXPECT_TRUE(design.isEmpty());
}

TEST_F(EditmnmTmaDialogsTest, HintEditorNeedsASelection)
{
    QAction *cmd = w->FindCommand("miManHintText");
    ASSERT_TRUE(cmd);
    select({});
    cmd->trigger();
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Нет выделенных элементов, однако"));
    TMyControl *a = place(100, 100);
    select({a});
    cmd->trigger();
    auto *f = topLevel<TfmManHintText>();
    ASSERT_TRUE(f);
    // The grid has one row per selected element, here a single one.
    EXPECT_EQ(f->StringGrid1->rowCount(), 1);
    f->close();
}
