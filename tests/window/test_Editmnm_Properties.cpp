/*
 * Exercises the property side of the editor window: menu entries, the dialog for one element, the
 * group inspector, the coordinate unit and the grid settings. Tests open a scheme holding one
 * line, select it both on the element and in the canvas's selection list, and run commands through
 * the fixture's helper. Dialog answers have to be queued before the command that shows the dialog.
 * The inspector is reached through the global MyInsp(), so its rows and visibility are shared
 * state that must follow the window's scheme.
 */
#include "WindowTestSupport.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "window/Editmnm.h"
#include "window/UnitInit.h"
#include "elements/model/Line.h"
#include "foundation/VexDialogs.h"
#include "properties/EdMyControlComp.h"
#include "properties/EditHistory.h"
#include "properties/MyInsp.h"
#include "properties/SetGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

struct PropertyCommands : OneWindowTest {
    void TearDown() override
    {
        // The inspector is reached through a global and may still be shown from this test. It may
        // also not exist yet, hence the check.
        if (MyInsp())
            MyInsp()->hide();
        OneWindowTest::TearDown();
    }
    // Gives a new scheme with one line at left 40, top 40, 200 wide and 9 high, or null when the
    // scheme could not be made. The scroll box owns the line, so the pointer dies with the scheme.
    TLine *openScheme()
    {
        if (!newScheme())
            return nullptr;
        auto *l = new TLine(w->VScrollBox());
        l->SetParent(w->VScrollBox());
        l->SetBounds(40, 40, 200, 9);
        return l;
    }
    // The command as the refresher leaves it for the window's state.
    QAction *command(const char *name)
    {
        w->RefreshCommands();
        return w->FindCommand(QLatin1String(name));
    }
};

TEST_F(PropertyCommands, MenusCarryTheCommands)
{
    struct Item {
        const char *Name, *Caption, *Menu;
    } items[] = {{"miMyInsp", "Групповое редактирование...", "mEdit"},
                 {"miSetPaintGrid", "Размер сетки...", "mOptions"},
                 {"miSetColorGrid", "Яркость сетки...", "mOptions"},
                 {"miPropSetting", "Настройка редактора элементов...", "miSetting"}};
    for (const Item &i : items) {
        QAction *a = command(i.Name);
        ASSERT_NE(a, nullptr) << i.Name;
        EXPECT_EQ(a->text(), QString::fromUtf8(i.Caption));
        EXPECT_TRUE(w->FindMenu(QLatin1String(i.Menu))->actions().contains(a)) << i.Name;
    }
    for (int tag : TEdObjsForm::EditorTags())
        EXPECT_TRUE(bool(EditorClassByTag(tag))) << tag;
    // A tag without an editor gives an empty function; bool() tests that without calling it.
    EXPECT_FALSE(bool(EditorClassByTag(175)));
}

TEST_F(PropertyCommands, RightClickDialogAndInspectorWorkOnTheOpenScheme)
{
    TLine *l = openScheme();
    ASSERT_NE(l, nullptr);
    // The dialog of the line's kind, applied with a new caption.
    answers.QueueDialog([](QDialog *d) {
        auto *f = dynamic_cast<TEdMyControlCompForm *>(d);
        if (!f)
            return mrCancel;
        f->mText->setPlainText(QStringLiteral("Ввод 1"));
        // The form's own save handler is called directly, since returning mrOk alone would not
        // press its button.
        f->bbSaveClick();
        return mrOk;
    });
    // The editor is looked up by the element's tag and called with the element and window, as a
    // right click would do it.
    EditorClassByTag(l->MyTag_())(l, w.get());
    EXPECT_EQ(l->Text(), QStringLiteral("Ввод 1"));
    // The dialog is one step of the window's history.
    ASSERT_EQ(w->EditHistory(), static_cast<IEditHistory *>(w.get()));
    QAction *undo = command("miUndo");
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(l->Text(), QString());
    command("miRedo")->trigger();
    EXPECT_EQ(l->Text(), QStringLiteral("Ввод 1"));

    l->SetSelect(true);
    // Selection is held in two places, the element's flag and the canvas's list, and both are set
    // before the inspector opens.
    w->VScrollBox()->ListOfSelect->SetSel(l, true);
    command("miMyInsp")->trigger();
    TFMyInsp *insp = MyInsp();
    EXPECT_TRUE(insp->isVisible());
    EXPECT_GE(insp->RowOfProperty(QStringLiteral("Text")), 0);
    EXPECT_EQ(insp->sb1->text(), QStringLiteral("Выделено 1"));

    // Closing the scheme takes the rows along; a later rebuild finds no canvas.
    answers.Queue(mrNo);
    ASSERT_TRUE(w->CloseMnemo(false));
    // Rows and FMyControl refer to elements of the scheme just closed, so anything left here would
    // point at destroyed objects.
    EXPECT_TRUE(insp->Engine.Rows.empty());
    EXPECT_EQ(insp->Engine.FMyControl, nullptr);
    insp->Rebuild();
    EXPECT_EQ(insp->Grid->rowCount(), 0);
}

// Switching the coordinate unit shows the open inspector's geometry rows in
// the new unit at once.
TEST_F(PropertyCommands, CoordinateUnitRefreshesTheOpenInspector)
{
    TLine *l = openScheme();
    ASSERT_NE(l, nullptr);
    l->SetSelect(true);
    w->VScrollBox()->ListOfSelect->SetSel(l, true);
    command("miMyInsp")->trigger();
    TFMyInsp *insp = MyInsp();
    const int row = insp->RowOfProperty(QStringLiteral("Left"));
    ASSERT_GE(row, 0);
    // The row is looked up again at each call because a refresh may rebuild the grid and move it.
    auto shown = [&] { return insp->Grid->item(insp->RowOfProperty(QStringLiteral("Left")), 1)->text(); };
    // Millimetres are quarter pixels.
    const bool metric = w->CoordUnit() == 1;
    // The line's left edge is 40 pixels, so the metric display is 40 / 4 = 10. Either unit may be
    // active at the start, and the test goes to the other and back.
    EXPECT_EQ(shown(), metric ? QStringLiteral("10") : QStringLiteral("40"));
    (metric ? w->miPixelsCoord : w->miMetricCoord)->trigger();
    EXPECT_EQ(shown(), metric ? QStringLiteral("40") : QStringLiteral("10"));
    (metric ? w->miMetricCoord : w->miPixelsCoord)->trigger();
    EXPECT_EQ(shown(), metric ? QStringLiteral("10") : QStringLiteral("40"));
}

// A kind filter of the inspector that empties the selection sets the
// window's commands as any selection change does.
TEST_F(PropertyCommands, InspectorFilterTellsTheWindowOfTheNewSelection)
{
    TLine *l = openScheme();
    ASSERT_NE(l, nullptr);
    l->SetSelect(true);
    w->VScrollBox()->ListOfSelect->SetSel(l, true);
    command("miMyInsp")->trigger();
    QAction *copy = w->FindCommand(QStringLiteral("mCopy"));
    ASSERT_TRUE(copy->isEnabled());
    // The one selected line is of this kind, so removing the kind takes the selection from one to
    // none.
    MyInsp()->Engine.RemoveKindFromSelection(l->KindLabel());
    EXPECT_EQ(w->VScrollBox()->ListOfSelect->Count(), 0);
    EXPECT_FALSE(copy->isEnabled());
}

TEST_F(PropertyCommands, NewEditorSendsTheRightClickToTheInspector)
{
    TLine *l = openScheme();
    ASSERT_NE(l, nullptr);
    w->EditComp = true;
    // With EditComp set, the same editor function selects the line and shows the inspector instead
    // of opening the property dialog.
    EditorClassByTag(l->MyTag_())(l, w.get());
    EXPECT_TRUE(l->Select());
    EXPECT_TRUE(w->VScrollBox()->ListOfSelect->Contains(l));
    EXPECT_TRUE(MyInsp()->isVisible());
    EXPECT_EQ(answers.Asked().size(), 1u) << "only the new-scheme dialog, no property dialog";
    EditorClassByTag(l->MyTag_())(l, w.get());
    EXPECT_FALSE(l->Select()) << "a second click takes it out of the selection";
}

TEST_F(PropertyCommands, GridDefaultsFollowTheDialogWhenAsked)
{
    ASSERT_NE(openScheme(), nullptr);
    answers.QueueDialog([](QDialog *d) {
        auto *g = static_cast<TFSetGrid *>(d);
        g->SEX->setValue(21);
        g->cbDefault->setChecked(true);
        return mrOk;
    });
    command("miSetPaintGrid")->trigger();
    EXPECT_EQ(w->VScrollBox()->Grid()->GridWidth(), 21);
    // The ticked default box carries 21 past the open grid into the window's own field as well.
    EXPECT_EQ(w->GridWidth_, 21);
    answers.QueueDialog([](QDialog *d) {
        static_cast<TFSetGrid *>(d)->SEX->setValue(3);
        return mrCancel;
    });
    command("miSetColorGrid")->trigger();
    EXPECT_EQ(w->VScrollBox()->Grid()->GridColorB(), w->GridColorB_) << "cancel restores";
}

} // namespace
