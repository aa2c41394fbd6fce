/*
 * Checks the two forms that control which layers of a scheme are seen: the layers manager, which
 * renames, switches, reorders and deletes layers in every open window, and the scheme kinds form,
 * which keeps named sets of layer numbers in ScKinds.ini and shows one of them on its own canvas.
 * The first fixture gives the forms two canvases and a temporary folder; the tests work the grids,
 * tick lists and buttons, then look at the elements, the recorded layer boxes and the saved file.
 * Questions are answered by a scripted answerer, so an answer has to be queued before the call
 * that asks. The second fixture repeats import and export against a database.
 */
#include "PropertiesTestSupport.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/FoundationDbFixture.h"
#include "foundation/db/LoginType.h"
#include "platform/core/AnsiText.h"
#include "properties/LayersForm.h"
#include "properties/ScKind.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

// Flag 1 is the show switch in grid column 2 and flag 2 the mouse switch in column 3, so 3 means
// both are on. Earlier contents of the list are dropped.
void layers(TLayersList &l, std::initializer_list<std::pair<const char *, int>> rows)
{
    l.Clear();
    for (auto [name, flags] : rows)
        l.AddFlags(QString::fromUtf8(name), flags);
}

// The centre of a grid cell on its viewport.
QPoint cellCentre(const QTableWidget *Grid, int Row, int Col)
{
    // Row and Col count from 0, as in the Qt model. The grid's own SelectCell, SetCurrent,
    // SetEditText and CellText take the column first, and their row 1 is the first layer.
    return Grid->visualRect(Grid->model()->index(Row, Col)).center();
}

// A click on the tool bar's button of an action, as the user gives it.
void clickTool(QToolBar *Bar, QAction *Action)
{
    // widgetForAction gives null for an action that is not on the bar. A failed ASSERT leaves only
    // this helper, so the calling test still runs on.
    QWidget *b = Bar->widgetForAction(Action);
    ASSERT_TRUE(b && b->isVisible()) << Action->toolTip().toStdString();
    testsupport::ClickAt(b, b->rect().center());
}

// Two windows, each with one element on levels 0 to 3, and a list of three layers. Layer numbers
// start at 1, so the element on level 0 belongs to no listed layer; it shows that switching and
// deleting leave such elements alone.
struct LayersTest : ::testing::Test {
    static void SetUpTestSuite() { registerForPropertyTests(); }
    void SetUp() override
    {
        // Both the current folder and the temporary file point into the test's own folder, so
        // files written by relative name stay there.
        QDir::setCurrent(dir.path());
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        layers(list, {{"Шины", 3}, {"Подписи", 3}, {"Земля", 3}});
        for (TestCanvas &c : windows)
            for (int level : {0, 1, 2, 3})
                c.Add(210, 20 + 40 * level)->SetMyLevel(level);
    }
    // The manager over both windows; their layer boxes are recorded.
    TfrLayers *open()
    {
        // The form is made for the first window, and then both windows are registered. The
        // callback stands in for a window's layer box and copies what it receives into boxes[i].
        // It captures the fixture, so the form must not call it after the test has ended.
        auto *f = CreateLayersForm(nullptr, windows[0].box.get(), list);
        for (int i = 0; i < 2; ++i)
            f->FMnemos.push_back(
                {windows[i].box.get(), [this, i](const TLayersList &l) { boxes[i].Assign(l); }, {}});
        return f;
    }
    // Finds the first element on a level and skips components that are not elements. It returns
    // null when the level is empty, and the tests use the result unchecked, so ask only for levels
    // that are filled.
    TMyControl *at(int window, int level) const
    {
        for (int i = 0; i < windows[window].box->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<TMyControl *>(windows[window].box->Components(i));
                e && e->MyLevel() == level)
                return e;
        return nullptr;
    }
    QTemporaryDir dir;
    TScriptedAnswerer answers;
    TLayersList list;
    TLayersList boxes[2];
    TestCanvas windows[2];
};

TEST_F(LayersTest, SwitchesReachEveryWindowAtOnceOrWaitForApply)
{
    QPointer<TfrLayers> f = open();
    // Selecting a switch cell toggles it. With tbGroup off, the change reaches the elements of
    // both windows at once.
    f->LayersGrid1->SelectCell(2, 2); // "В" of layer 2
    for (int w : {0, 1}) {
        EXPECT_TRUE(at(w, 2)->Invisible());
        EXPECT_FALSE(at(w, 1)->Invisible());
    }
    f->LayersGrid1->SelectCell(3, 1); // "Ч" of layer 1
    EXPECT_TRUE(at(1, 1)->MyControlStyle().contains(mcsWithoutMouse));

    f->tbGroup->setChecked(true);
    f->LayersGrid1->SelectCell(2, 3); // layer 3 waits
    EXPECT_FALSE(at(0, 3)->Invisible());
    f->tbApplyClick();
    EXPECT_TRUE(at(0, 3)->Invisible());
    EXPECT_TRUE(at(1, 3)->Invisible());
    // Index 2 is layer 3. Its flags fell from 3 to 2 when the show switch went off, and the mouse
    // switch stayed on.
    EXPECT_EQ(boxes[1].Flags(2), 2) << "every layer box takes the list";
    EXPECT_FALSE(f->IsModify());
    f->close();
    EXPECT_TRUE(answers.Asked().empty()) << "nothing unapplied";
}

TEST_F(LayersTest, DeletingTheLastLayerHidesItEverywhereAndLayerZeroStays)
{
    QPointer<TfrLayers> f = open();
    f->LayersGrid1->SetCurrent(1, 3);
    f->tbDeleteClick();
    // Elements of a deleted layer are not removed: they stay on their level, hidden and deaf to
    // the mouse. The other levels, 0 included, keep their visibility.
    for (int w : {0, 1}) {
        EXPECT_TRUE(at(w, 3)->Invisible()) << w;
        EXPECT_TRUE(at(w, 3)->MyControlStyle().contains(mcsWithoutMouse));
        EXPECT_FALSE(at(w, 0)->Invisible());
        EXPECT_FALSE(at(w, 2)->Invisible());
        EXPECT_EQ(boxes[w].Count(), 2);
    }
    f->close();
}

TEST_F(LayersTest, ClosingAfterChangesAndAnsweringOkRestoresNamesAndVisibility)
{
    QPointer<TfrLayers> f = open();
    f->LayersGrid1->SetEditText(1, 1, QStringLiteral("Новое имя"));
    f->LayersGrid1->SelectCell(2, 1);
    ASSERT_TRUE(at(0, 1)->Invisible());
    // Closing asks its question before it returns, so the answer has to be waiting.
    answers.Queue(mrOk);
    f->close();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Слои элементов мнемосхемы были изменены.\r\nВосстановить исходные?"));
    // The switch had already taken effect in both windows, so restoring has to undo it there as
    // well as in the list. The name goes back along with the flags.
    EXPECT_FALSE(at(0, 1)->Invisible());
    EXPECT_FALSE(at(1, 1)->Invisible());
    EXPECT_EQ(boxes[0].Strings(0), QStringLiteral("Шины"));
    EXPECT_EQ(boxes[1].Flags(0), 3);
}

// A layer dragged by its number takes its name and switches to the row it is
// dropped on; OK gives every window the new order.
TEST_F(LayersTest, ALayerDraggedByItsNumberMovesWithItsSwitches)
{
    // Three different flag values let each row be recognised by its switches after the moves.
    layers(list, {{"Шины", 1}, {"Подписи", 2}, {"Земля", 3}});
    QPointer<TfrLayers> f = open();
    f->show();
    // The grid needs its layout before cell centres and button rectangles mean anything to the
    // mouse helpers.
    QApplication::processEvents();
    TLayersGrid *g = f->LayersGrid1;
    // Moving row 0 to row 2 gives Подписи, Земля, Шины. Шины had flags 1, hence "+" for show and
    // "-" for mouse in its new row.
    testsupport::DragAt(g->viewport(), cellCentre(g, 0, 0), cellCentre(g, 2, 0));
    ASSERT_EQ(g->Items()->Count(), 3);
    EXPECT_EQ(g->Items()->Strings(2), QStringLiteral("Шины"));
    EXPECT_EQ(g->Items()->Strings(0), QStringLiteral("Подписи"));
    EXPECT_EQ(g->CellText(2, 3), QStringLiteral("+")) << "its switches went with it";
    EXPECT_EQ(g->CellText(3, 3), QStringLiteral("-"));
    // The number column follows the position and does not travel with the layer: the moved row
    // reads "3.", not "1.".
    EXPECT_EQ(g->CellText(0, 3), QStringLiteral("3."));
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_TRUE(f->IsModify());
    // Dragged up, dropped above the first row: the first.
    testsupport::DragAt(g->viewport(), cellCentre(g, 1, 0), QPoint(cellCentre(g, 0, 0).x(), -5));
    // Земля was in row 1 and now leads Подписи and Шины. Their flags 3, 2 and 1 have to arrive in
    // both boxes in this order.
    EXPECT_EQ(g->Items()->Strings(0), QStringLiteral("Земля"));
    EXPECT_EQ(g->currentRow(), 0);
    clickTool(f->ToolBar1, f->tbOk);
    EXPECT_TRUE(answers.Asked().empty());
    for (const TLayersList &box : boxes) {
        ASSERT_EQ(box.Count(), 3);
        EXPECT_EQ(box.Strings(0), QStringLiteral("Земля"));
        EXPECT_EQ(box.Flags(0), 3);
        EXPECT_EQ(box.Strings(1), QStringLiteral("Подписи"));
        EXPECT_EQ(box.Strings(2), QStringLiteral("Шины"));
        EXPECT_EQ(box.Flags(2), 1);
    }
}

// ---------------------------------------------------------------- scheme kinds

TEST_F(LayersTest, KindsAreSetsOfLayerNumbers)
{
    // Layer 0 is part of every kind even when not asked for. Numbers are padded to two digits and
    // grow to three from 100 on.
    EXPECT_EQ(LayerText({1, 3}), QStringLiteral("00|01|03"));
    EXPECT_EQ(LayerText({}), QStringLiteral("00"));
    EXPECT_EQ(LayerText({100}), QStringLiteral("00|100"));
    // A search for "10" in the text "00|100" would find it inside 100, so the text has to be split
    // into numbers before it is asked about a layer.
    const QSet<int> s = LayerSet(QStringLiteral("00|100"));
    EXPECT_TRUE(s.contains(100));
    EXPECT_TRUE(s.contains(0));
    EXPECT_FALSE(s.contains(10)) << "numbers, not text";
}

TEST_F(LayersTest, ATickedKindIsSavedInTheFileAndShownByApply)
{
    {
        // Only the first window's box is given, so applying a kind may touch that canvas alone;
        // the second window is checked for this below.
        TScKindsForm f(nullptr, windows[0].box.get(), dir.path(), list);
        ASSERT_EQ(f.FStringList->Count(), 1);
        EXPECT_EQ(f.FStringList->Strings(0), QStringLiteral("<Без имени>=00")) << "no file yet";
        f.LayersGrid1->SetEditText(1, 1, QStringLiteral("Подача"));
        // Tick i stands for layer i + 1, so items 0 and 2 make a kind of layers 1 and 3.
        f.clbScKinds->item(0)->setCheckState(Qt::Checked);
        f.clbScKinds->item(2)->setCheckState(Qt::Checked);
        f.tbSaveClick();
        f.bbApplyClick();
        EXPECT_FALSE(at(0, 0)->Invisible()) << "layer 0 always shows";
        EXPECT_FALSE(at(0, 1)->Invisible());
        EXPECT_TRUE(at(0, 2)->Invisible());
        EXPECT_FALSE(at(0, 3)->Invisible());
        EXPECT_TRUE(windows[1].box->ComponentCount() > 0 && !at(1, 2)->Invisible()) << "only its canvas";
        // Leaving the form after a kind was applied asks about the canvas. OK puts back the
        // visibility from before, while the file saved earlier keeps the kind.
        answers.Queue(mrOk);
        f.reject();
        EXPECT_FALSE(at(0, 2)->Invisible()) << "OK restores the layers' own visibility";
    }
    QFile file(dir.filePath(QStringLiteral("ScKinds.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(fromAnsi(file.readAll()), QStringLiteral("Подача=00|01|03\r\n"));
}

TEST_F(LayersTest, ANameOutsideTheCodePageSurvivesTheFile)
{
    const QString name = QStringLiteral("Подача 給水");
    {
        // The inner block ends the first form before the second one starts, so the name can only
        // come from the disk.
        TScKindsForm f(nullptr, nullptr, dir.path(), list);
        f.LayersGrid1->SetEditText(1, 1, name);
        f.tbSaveClick();
    }
    TScKindsForm f(nullptr, nullptr, dir.path(), list);
    ASSERT_EQ(f.FStringList->Count(), 1);
    EXPECT_EQ(f.FStringList->Strings(0), name + QStringLiteral("=00"));
}

TEST_F(LayersTest, KindsTheDiskCannotTakeWholeAreNotCountedAsSaved)
{
    TScKindsString kinds(nullptr, dir.path());
    // Whatever the list started with is cleared, so the file holds exactly the 400 lines added
    // here.
    kinds.Clear();
    for (int i = 0; i < 400; ++i)
        kinds.Add(QStringLiteral("Вид %1=").arg(i) + LayerText({1, 2, 3}));
    ASSERT_TRUE(kinds.SaveFile());
    QFile f(kinds.FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    // Nothing at all, or 140 of the 400 lines.
    for (const long long limit : {0LL, 140LL * 20}) {
        SCOPED_TRACE(limit);
        kinds.Add(QStringLiteral("Ещё %1=00").arg(limit));
        bool saved = true;
        {
            // The limit holds only inside this block. It has to be lifted before the checks, which
            // open files again.
            testsupport::FileSizeLimit full(limit);
            saved = kinds.SaveFile();
        }
        EXPECT_FALSE(saved);
        ASSERT_FALSE(answers.Asked().empty());
        // The message counts the bytes that were wanted. "Ещё 0=00" with its line end adds 10; in
        // the second round that line is still in the list and "Ещё 2800=00" adds 13 more, hence 10
        // + 13.
        EXPECT_TRUE(answers.LastAsked().Text.endsWith(
            QStringLiteral("записано %1 байт из %2.").arg(limit).arg(whole.size() + 10 + (limit ? 13 : 0))))
            << answers.LastAsked().Text.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // After a failed save the file on disk has to be the complete earlier one, not a shortened
        // mixture.
        EXPECT_EQ(f.readAll(), whole);
        f.close();
    }
}

TEST_F(LayersTest, LayerNamesTheFileCannotHoldAreRefusedWhenTyped)
{
    // Two names would break the line structure of the layers file, and the third has characters
    // outside its code page. Kind names differ here: theirs may contain such characters and still
    // survive saving.
    const QString typed[] = {QStringLiteral("Шины\r\nЗемля"), QStringLiteral("Шины\n1"),
                             QStringLiteral("Подача 給水")};
    for (const QString &name : typed) {
        QPointer<TfrLayers> f = CreateLayersForm(nullptr, nullptr, list);
        // The answerer is shared by all rounds, so only the growth of the count belongs to this
        // name.
        const std::size_t asked = answers.Asked().size();
        f->LayersGrid1->SetEditText(1, 1, name);
        EXPECT_EQ(f->LayersGrid1->Items()->Strings(0), QStringLiteral("Шины")) << name.toStdString();
        EXPECT_FALSE(f->IsModify());
        ASSERT_EQ(answers.Asked().size(), asked + 1) << "the refusal is told";
        // A refusal must not block the cell: an ordinary name is accepted right after it. That
        // leaves the form modified, so closing asks and needs the queued answer.
        f->LayersGrid1->SetEditText(1, 1, QStringLiteral("Шины 110 кВ"));
        EXPECT_EQ(f->LayersGrid1->Items()->Strings(0), QStringLiteral("Шины 110 кВ"));
        answers.Queue(mrCancel);
        f->close();
    }
    // Whatever reaches the file keeps one line per name: the names after it
    // read back with their own flags.
    TLayersList l;
    // AddFlags goes past the grid's check and puts a line break into the list. If it reached the
    // file as it is, the first name would fill two lines and Подписи would no longer be read at
    // index 1 with flags 2.
    layers(l, {{"Шины\r\nЗемля", 1}, {"Подписи", 2}});
    TLayersList back;
    back.LoadFromBytes(l.SaveToBytes());
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Strings(1), QStringLiteral("Подписи"));
    EXPECT_EQ(back.Flags(1), 2);
}

TEST_F(LayersTest, AKindEditedInAWindowWithFewerLayersKeepsTheOthers)
{
    {
        QFile file(dir.filePath(QStringLiteral("ScKinds.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Layers 7 and 12 lie beyond the three listed here, so no tick stands for them.
        file.write(toAnsi(QStringLiteral("Подача=00|01|07|12\r\n")));
    }
    TScKindsForm f(nullptr, nullptr, dir.path(), list); // three layers listed
    ASSERT_EQ(f.clbScKinds->count(), 3);
    // Removing 1 and adding 3 turns "00|01|07|12" into "00|03|07|12". The numbers without a tick
    // must be carried over from the old line, not lost when the line is rebuilt from the ticks.
    f.clbScKinds->item(0)->setCheckState(Qt::Unchecked);
    f.clbScKinds->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(f.FStringList->Strings(0), QStringLiteral("Подача=00|03|07|12"));
    f.LayersGrid1->SetEditText(1, 1, QStringLiteral("Обратка"));
    EXPECT_EQ(f.FStringList->Strings(0), QStringLiteral("Обратка=00|03|07|12"));
}

TEST_F(LayersTest, AKindOfLayerHundredHidesLayerTen)
{
    // The element of level 3 moves to level 10, so at(0, 3) finds nothing from here on.
    at(0, 3)->SetMyLevel(10);
    TLayersList many;
    for (int i = 1; i <= 100; ++i)
        many.AddFlags(QStringLiteral("Слой %1").arg(i), 3);
    TScKindsForm f(nullptr, windows[0].box.get(), dir.path(), many);
    // Item 99 is layer 100, so the kind's text contains the digits of 10 without containing layer
    // 10. Applying it has to hide the element on that layer.
    f.clbScKinds->item(99)->setCheckState(Qt::Checked);
    EXPECT_EQ(f.FStringList->Strings(0), QStringLiteral("<Без имени>=00|100"));
    f.bbApplyClick();
    EXPECT_TRUE(at(0, 10)->Invisible());
    answers.Queue(mrCancel);
    f.reject();
    EXPECT_TRUE(at(0, 10)->Invisible()) << "Cancel keeps what the kind showed";
}

TEST_F(LayersTest, FileLinesWithoutEqualsAreReportedAndPassed)
{
    QFile file(dir.filePath(QStringLiteral("ScKinds.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The middle line has no equals sign. It is named in a message and skipped, so Обратка becomes
    // the second kind, at index 1.
    file.write(toAnsi(QStringLiteral("Подача=00|01\r\nмусор\r\nОбратка=00|02|03\r\n")));
    file.close();
    TScKindsForm f(nullptr, nullptr, dir.path(), list);
    ASSERT_EQ(f.FStringList->Count(), 2);
    EXPECT_EQ(f.FStringList->Strings(1), QStringLiteral("Обратка=00|02|03"));
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("мусор")));
    // Without a canvas there is nothing to show a kind on, so the OK button stays disabled while
    // editing the list still works.
    EXPECT_FALSE(f.tbOk->isEnabled()) << "no canvas";
    f.SetCurrRow(1);
    EXPECT_EQ(f.clbScKinds->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.clbScKinds->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(f.clbScKinds->item(2)->checkState(), Qt::Checked);
    // The first call removes the current kind and the second the one left. With an empty list the
    // button turns itself off, and adding starts again from an unnamed kind of layer 0 alone.
    f.tbDeleteClick();
    f.tbDeleteClick();
    EXPECT_EQ(f.FStringList->Count(), 0);
    EXPECT_FALSE(f.tbDelete->isEnabled());
    f.tbAddClick();
    EXPECT_EQ(f.FStringList->Strings(0), QStringLiteral("<Без имени>=00"));
}

// The row the grid highlights is the kind whose ticks are shown and edited,
// from the moment the form opens.
TEST_F(LayersTest, TheHighlightedKindIsTheOneTicked)
{
    {
        QFile file(dir.filePath(QStringLiteral("ScKinds.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            toAnsi(QStringLiteral("Оборудование=00|01\r\nСхема=00|02\r\nПодписи и измерения=00|03\r\n")));
    }
    TScKindsForm f(nullptr, nullptr, dir.path(), list);
    f.show();
    QApplication::processEvents();
    // Gives the ticked layers by number, so the first item counts as 1.
    const auto ticked = [&f] {
        QList<int> on;
        for (int i = 0; i < f.clbScKinds->count(); ++i)
            if (f.clbScKinds->item(i)->checkState() == Qt::Checked)
                on << i + 1;
        return on;
    };
    // Reads the selection model instead of currentRow(), because the row painted as selected and
    // the current row are separate state in Qt and could disagree. Several selected cells of one
    // row count once.
    const auto highlighted = [&f] {
        QList<int> rows;
        for (const QModelIndex &i : f.LayersGrid1->selectionModel()->selectedIndexes())
            if (!rows.contains(i.row()))
                rows << i.row();
        return rows;
    };
    // Row counts from 0; Shown lists the layers ticked on arrival; Tick is the layer number added
    // then; Line is the text the kind must have afterwards.
    struct Step {
        int Row;
        QList<int> Shown;
        int Tick;
        QString Line;
    };
    const Step steps[] = {{0, {1}, 3, QStringLiteral("Оборудование=00|01|03")},
                          {1, {2}, 1, QStringLiteral("Схема=00|01|02")},
                          {2, {3}, 2, QStringLiteral("Подписи и измерения=00|02|03")}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Row);
        // The first step presses no key, so it tests the state in which the form opens.
        if (s.Row > 0)
            testsupport::TypeKey(f.LayersGrid1, Qt::Key_Down);
        EXPECT_EQ(f.LayersGrid1->currentRow(), s.Row);
        EXPECT_EQ(highlighted(), QList<int>{s.Row});
        EXPECT_EQ(ticked(), s.Shown);
        // A tick has to change the line of the highlighted kind and of no other. The saved file at
        // the end confirms this for all three lines.
        f.clbScKinds->item(s.Tick - 1)->setCheckState(Qt::Checked);
        EXPECT_EQ(f.FStringList->Strings(s.Row), s.Line);
    }
    f.tbSaveClick();
    QFile file(dir.filePath(QStringLiteral("ScKinds.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(fromAnsi(file.readAll()), QStringLiteral("Оборудование=00|01|03\r\nСхема=00|01|02\r\n"
                                                       "Подписи и измерения=00|02|03\r\n"));
    f.hide();
}

// A kind dragged by its number moves with its layers, becomes the current
// row with its ticks shown, and is saved in its new place.
TEST_F(LayersTest, AKindDraggedByItsNumberIsSavedInItsNewPlace)
{
    {
        QFile file(dir.filePath(QStringLiteral("ScKinds.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(toAnsi(QStringLiteral("Оборудование=00|01\r\nСхема=00|02\r\nПодписи=00|03\r\n")));
    }
    TScKindsForm f(nullptr, nullptr, dir.path(), list);
    f.show();
    QApplication::processEvents();
    TStringsGrid *g = f.LayersGrid1;
    // Dragging the first kind to the last row gives Схема, Подписи, Оборудование.
    testsupport::DragAt(g->viewport(), cellCentre(g, 0, 0), cellCentre(g, 2, 0));
    EXPECT_EQ(g->currentRow(), 2);
    // The form keeps its own current row besides the grid's. Both have to follow the drop, or a
    // tick would change a different kind from the one highlighted.
    EXPECT_EQ(f.CurrRow(), 2);
    EXPECT_EQ(g->CellText(1, 3), QStringLiteral("Оборудование"));
    EXPECT_EQ(g->CellText(1, 1), QStringLiteral("Схема"));
    EXPECT_EQ(f.clbScKinds->item(0)->checkState(), Qt::Checked) << "the kind dropped is shown";
    EXPECT_EQ(f.clbScKinds->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.clbScKinds->item(2)->checkState(), Qt::Unchecked);
    // A drop on its own row moves nothing.
    testsupport::DragAt(g->viewport(), cellCentre(g, 1, 0), cellCentre(g, 1, 0) + QPoint(0, 3));
    // The drag of three pixels began and ended in the second row, so Подписи is still there.
    EXPECT_EQ(g->CellText(1, 2), QStringLiteral("Подписи"));
    clickTool(f.ToolBar1, f.tbSave);
    QFile file(dir.filePath(QStringLiteral("ScKinds.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(fromAnsi(file.readAll()),
              QStringLiteral("Схема=00|02\r\nПодписи=00|03\r\nОборудование=00|01\r\n"));
    f.hide();
}

// ---------------------------------------------------------------- the server

class LayersDb : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start();
        // A skip inside start() ends only that function. Without this check the set-up would go on
        // to connect to a server that is not available.
        if (IsSkipped())
            return;
        connectAll();
        registerForPropertyTests();
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        // A global that the forms consult for their export buttons, so it is set before a form is
        // created. TearDown clears it again to keep it from leaking into other tests.
        UserIsAdmin = true;
        layers(list, {{"Шины", 3}, {"Подписи", 3}});
    }
    void TearDown() override
    {
        UserIsAdmin = false;
        FoundationDbTest::TearDown();
    }
    // Returns one string per record with the fields joined by "|". A layer text has the same sign
    // inside, so name Обратка with layers "00|02" reads "Обратка|00|02".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        TOracleQuery q;
        q.Session = base->ADatabase;
        q.SetSQLText(sql);
        q.Execute();
        for (; !q.Eof(); q.Next()) {
            QStringList r;
            for (int i = 0; i < q.FieldCount(); ++i)
                r << q.Field(i).AsString();
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    TLayersList list;
};

TEST_P(LayersDb, ImportFillsGapsAndRefusesCodesOutOfRange)
{
    // Codes 1 and 3 leave a gap at 2, which the import has to fill with an unnamed layer so that
    // position and layer number still agree. Codes 0 and 2000000 are refused, and one message
    // names them both.
    exec(base->ADatabase, "INSERT INTO LAYERS (CODE, NAME) VALUES (1, 'Шины')");
    exec(base->ADatabase, "INSERT INTO LAYERS (CODE, NAME) VALUES (3, 'Земля')");
    exec(base->ADatabase, "INSERT INTO LAYERS (CODE, NAME) VALUES (0, 'ноль')");
    exec(base->ADatabase, "INSERT INTO LAYERS (CODE, NAME) VALUES (2000000, 'много')");
    base->ADatabase->Commit();
    TLayersList one;
    // The form starts with another layer, and none of it may be left after the import.
    layers(one, {{"Старый", 1}});
    QPointer<TfrLayers> f = CreateLayersForm(nullptr, nullptr, one);
    ASSERT_TRUE(f->tbImport->isEnabled());
    f->tbImportClick();
    TGridStrings *items = f->LayersGrid1->Items();
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Strings(0), QStringLiteral("Шины"));
    EXPECT_EQ(items->Strings(1), QStringLiteral("<Без имени>"));
    EXPECT_EQ(items->Strings(2), QStringLiteral("Земля"));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("0, 2000000")));
    EXPECT_TRUE(f->IsModify());
    answers.Queue(mrCancel);
    f->close();
}

TEST_P(LayersDb, ExportsReplaceTheTablesInOneTransaction)
{
    {
        QPointer<TfrLayers> f = CreateLayersForm(nullptr, nullptr, list);
        ASSERT_TRUE(f->tbExport->isEnabled());
        f->tbExportClick();
        f->close();
    }
    EXPECT_EQ(rows("SELECT CODE, NAME FROM LAYERS ORDER BY CODE"), (QStringList{"1|Шины", "2|Подписи"}));
    {
        QFile file(dir.filePath(QStringLiteral("ScKinds.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(toAnsi(QStringLiteral("Подача=00|01\r\nОбратка=00|02\r\n")));
    }
    // The form reads the two kinds from the file just written, and the export then sends them to
    // the table.
    TScKindsForm f(nullptr, nullptr, dir.path(), list);
    f.tbExportClick();
    EXPECT_EQ(rows("SELECT NAME, L_STR FROM SCKINDS ORDER BY NAME"),
              (QStringList{"Обратка|00|02", "Подача|00|01"}));
    exec(base->ADatabase, "DELETE FROM SCKINDS");
    base->ADatabase->Commit();
    f.tbImportClick();
    // An empty table differs from a missing file: the file's absence gives one unnamed kind, the
    // empty table gives none.
    EXPECT_EQ(f.FStringList->Count(), 0) << "an empty table leaves no kinds";
    EXPECT_EQ(f.LayersGrid1->Items()->Count(), 0);

    UserIsAdmin = false;
    // A new form is needed here, because the check is on the buttons of a form created while the
    // user is not an administrator. Import stays open to everyone.
    TScKindsForm user(nullptr, nullptr, dir.path(), list);
    EXPECT_TRUE(user.tbImport->isEnabled());
    EXPECT_FALSE(user.tbExport->isEnabled()) << "administrators only";
}

TEST_P(LayersDb, AFailedImportKeepsTheLayersAndTheKinds)
{
    {
        QFile file(dir.filePath(QStringLiteral("ScKinds.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(toAnsi(QStringLiteral("Подача=00|01\r\n")));
    }
    exec(base->ADatabase, "DROP TABLE SCKINDS");
    base->ADatabase->Commit();
    // A default answer covers whatever messages the failing imports bring up, so the test does not
    // depend on their number.
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    {
        QPointer<TfrLayers> f = CreateLayersForm(nullptr, nullptr, list);
        // The table goes only after the form is open, so the failure falls into the import itself.
        // The old layers must survive it, and the form must not count as modified.
        exec(base->ADatabase, "DROP TABLE LAYERS");
        base->ADatabase->Commit();
        f->tbImportClick();
        TGridStrings *items = f->LayersGrid1->Items();
        ASSERT_EQ(items->Count(), 2);
        EXPECT_EQ(items->Strings(0), QStringLiteral("Шины"));
        EXPECT_EQ(items->Strings(1), QStringLiteral("Подписи"));
        EXPECT_FALSE(f->IsModify());
        answers.Queue(mrCancel);
        f->close();
    }
    TScKindsForm f(nullptr, nullptr, dir.path(), list);
    // SCKINDS was dropped at the start, so this import fails too and the kind read from the file
    // has to stay.
    f.tbImportClick();
    ASSERT_EQ(f.FStringList->Count(), 1);
    EXPECT_EQ(f.FStringList->Strings(0), QStringLiteral("Подача=00|01"));
}

// Each TEST_P above runs once for every engine in this list, so the SQL used in the tests has to
// be valid for all of them.
INSTANTIATE_TEST_SUITE_P(Engines, LayersDb, DBTEST_ENGINES);

} // namespace
