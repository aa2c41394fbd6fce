/*
 * Drives the property inspector against a small canvas and checks its rows, value box, editors,
 * drop-down list, split, rolling up and placing. The fixture fills the global CIM dictionaries
 * with known keys and hands the inspector a host that points to the canvas and to a recording
 * history. A test adds elements, passes them to select(), which rebuilds the rows, and then acts
 * through CommitRow, RunEditor, direct key events or input sent to the native window. The results
 * are read back from the elements, the row texts and the history steps. Dialogs and messages are
 * answered by a TScriptedAnswerer, which has to exist before the action that asks.
 */
#include "CatalogueFolderTest.h"
#include "InspHistory.h"
#include "PropertiesTestSupport.h"

#include "addressing/CIM.h"
#include "elements/kinds/MyImage.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"
#include "properties/CIM_CodeEditor.h"
#include "properties/MyInsp.h"
#include "properties/UpdateText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace
{

class MyInspTest : public CatalogueFolderTest
{
protected:
    static void SetUpTestSuite() { registerForPropertyTests(); }
    void SetUp() override
    {
        CatalogueFolderTest::SetUp();
        LoadPropCaptions();
        ResetCIMEditorDefaults();
        initializeCIM();
        // The dictionaries are global, so entries of an earlier test are dropped before the known
        // ones go in.
        ClearCIMDictionaries();
        // The tests rely on these keys and short names: power object 7 is PS7, voltage 3 is 110,
        // group type 4 is Q, and equipment 6 is QF, whose entry carries 5, the key of type X. A
        // changed key or short name breaks the expected code PS7.110.Q2.XQF1 further down.
        CIMObjects.Add(QStringLiteral("Подстанция"), 11, {11, QStringLiteral("SS"), 1});
        CIMNameCPs.Add(QStringLiteral("ПС Северная"), 7, {7, QStringLiteral("PS7"), 1, 0, 0, 11});
        CIMBaseVoltages.Add(QStringLiteral("110 кВ"), 3, {3, QStringLiteral("110"), 1, 110000});
        CIMTypeFGs.Add(QStringLiteral("Ячейка"), 4, {4, QStringLiteral("Q"), 1});
        CIMTypeEquipments.Add(QStringLiteral("Коммутационные"), 5, {5, QStringLiteral("X"), 1});
        CIMEquipments.Add(QStringLiteral("Выключатель"), 6, {6, QStringLiteral("QF"), 1, 5, QString()});
        CIMDictionariesLoaded = true;
        TInspectorHost host;
        host.Box = canvas.box.get();
        host.Layers = {QStringLiteral("Слой 1")};
        host.History = &history;
        insp.SetHost(host);
    }
    void TearDown() override
    {
        ClearCIMDictionaries();
        CatalogueFolderTest::TearDown();
    }
    void select(std::initializer_list<TMyControl *> elements)
    {
        // Selecting takes both the flag on the element and its entry in the box's list. Nothing is
        // deselected here, so a test that changes its selection clears ListOfSelect first.
        for (TMyControl *e : elements) {
            e->SetSelect(true);
            canvas.box->ListOfSelect->SetSel(e, true);
        }
        // The rows are built from the selection as it is now, so this has to come after the loop;
        // row numbers looked up earlier may no longer fit.
        insp.Rebuild();
    }
    // The window shown and active, as the user finds it.
    void showInspector()
    {
        // Activation is asynchronous under a window system, and windowHandle(), to which click()
        // and key() send, exists only once the native window has been created. That is why tests
        // with real input call this first.
        insp.show();
        insp.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&insp));
    }
    // The mouse and the keys as the window system delivers them: into a
    // window, which hands them to an open pop-up first; what the press sets
    // going runs before the button comes up.
    static void click(QWidget *on, const QPoint &at)
    {
        // For a widget inside the open list, window() is the pop-up itself; for the others it is
        // the window they stand in. The point is mapped to that window because the event goes to
        // its handle and Qt finds the widget below it.
        QWidget *top = on->window();
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, on->mapTo(top, at));
        QCoreApplication::processEvents();
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, on->mapTo(top, at));
    }
    // Sent to the inspector's window even while the list is open, since Qt passes the keys on to
    // the active pop-up.
    void key(int k) { QTest::keyClick(insp.windowHandle(), Qt::Key(k)); }
    void openList() { click(insp.ComboBtn, insp.ComboBtn->rect().center()); }
    void chooseItem(int i)
    {
        // visualItemRect() counts in viewport coordinates, so the click goes to the viewport and
        // not to the list widget, whose frame would shift it.
        QListWidget *list = insp.LB1->ListBox;
        click(list->viewport(), list->visualItemRect(list->item(i)).center());
    }
    // Members are destroyed in reverse order: the inspector goes first, while the canvas and the
    // history its host points to are still alive.
    TestCanvas canvas;
    FakeHistory history;
    TFMyInsp insp;
};

TEST_F(MyInspTest, GridShowsTheRowsAndRefusedTextReverts)
{
    // Two different kinds at different places, so Left differs between them and its row shows an
    // empty value. That empty text is what a refused entry has to bring back.
    TMyControl *a = canvas.Add(210);
    TMyControl *b = canvas.Add(155, 100, 40);
    select({a, b});
    ASSERT_EQ(insp.Grid->rowCount(), int(insp.Engine.Rows.size()));
    EXPECT_EQ(insp.sb1->text(), QStringLiteral("Выделено 2"));
    const int left = insp.RowOfProperty(QStringLiteral("Left"));
    ASSERT_GE(left, 0);
    EXPECT_EQ(insp.Grid->item(left, 0)->text(), PropCaptionOf(QStringLiteral("Left")));
    TScriptedAnswerer answers;
    EXPECT_FALSE(insp.CommitRow(left, QStringLiteral("много")));
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(insp.Grid->item(left, 1)->text(), QString()) << "the previous text: the values differ";
    EXPECT_TRUE(history.Props.empty());
    EXPECT_TRUE(insp.CommitRow(left, QStringLiteral("60")));
    // The typed position is 4 more than Left(): 60 gives 56 for both kinds. The same offset
    // appears in the later tests, where 30 gives 26, 100 gives 96 and 120 gives 116.
    EXPECT_EQ(a->Left(), 56);
    EXPECT_EQ(b->Left(), 56);
    EXPECT_EQ(history.Props.size(), 1u);

    // Nothing selected: no grid, no value box, no keys taken.
    canvas.box->ListOfSelect->Clear();
    // Clearing the list alone does not touch the grid; the inspector learns of it from this call.
    // With no rows ItemIndex() is -1, and EditKey() returns false so the key is left to others.
    insp.Rebuild();
    EXPECT_TRUE(insp.Grid->isHidden());
    EXPECT_TRUE(insp.Edit1->isHidden());
    EXPECT_EQ(insp.ItemIndex(), -1);
    EXPECT_FALSE(insp.EditKey(Qt::Key_Down));
}

TEST_F(MyInspTest, CIMCodeEditorAppliesToEverySelectedElementAsOneStep)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    auto *b = static_cast<TMyComponent *>(canvas.Add(210, 100, 40));
    select({a, b});
    const int row = insp.RowOfProperty(QStringLiteral("CIM_Code"));
    ASSERT_GE(row, 0);
    TScriptedAnswerer answers;
    // The function stands in for the user: it gets the dialog, may change its fields, and its
    // return value is taken as the dialog's result. Checks made inside it see the dialog as it
    // would be shown.
    answers.QueueDialog([](QDialog *d) {
        auto *ed = dynamic_cast<TFCIM_CodeEditor *>(d);
        // The arguments are power object 7, voltage 3, group type 4, group number 2, equipment 6
        // and equipment number 1. Looked up in the dictionaries they give PS7, 110, Q with 2, then
        // X and QF with 1. The power object is stored as part 6, the other five as parts 1 to 5.
        ed->SetCIMCode(7, 3, 4, 2, 6, 1);
        EXPECT_EQ(ed->CodeLabel->text(), QStringLiteral("PS7.110.Q2.XQF1"));
        return mrOk;
    });
    ASSERT_TRUE(insp.RunEditor(row));
    for (TMyComponent *e : {a, b}) {
        EXPECT_EQ(e->CIM_Code(), QStringLiteral("PS7.110.Q2.XQF1"));
        EXPECT_EQ(e->CIMPart(6), 7);
    }
    // One record naming two elements means one undo step for the whole selection. The code editor
    // reports through ElementRecords, while plain values committed in a row are counted in Props.
    ASSERT_EQ(history.ElementRecords.size(), 1u);
    EXPECT_EQ(history.ElementRecords[0].Elements.size(), 2);
    EXPECT_TRUE(history.Props.empty());
    EXPECT_EQ(insp.Engine.Rows[std::size_t(row)].Prop->Text, QStringLiteral("PS7.110.Q2.XQF1"));
}

TEST_F(MyInspTest, CancelledEditorsChangeNothing)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    a->SetText(QStringLiteral("Q1"));
    select({a});
    TScriptedAnswerer answers;
    // One cancel for each of the three editors run below. RunEditor returns false for a cancelled
    // dialog and leaves both kinds of history record empty.
    answers.Queue(mrCancel).Queue(mrCancel).Queue(mrCancel);
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("CIM_Code"))));
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("CP_Name"))));
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("Text"))));
    EXPECT_EQ(a->CIM_Code(), QString());
    EXPECT_EQ(a->Text(), QStringLiteral("Q1"));
    EXPECT_TRUE(history.ElementRecords.empty());
    EXPECT_TRUE(history.Props.empty());
}

TEST_F(MyInspTest, TextEditorAndPowerObjectEditorWriteTheirValues)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    auto *b = static_cast<TMyComponent *>(canvas.Add(210, 100, 40));
    select({a, b});
    TScriptedAnswerer answers;
    answers.QueueDialog([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Редактор свойства '") +
                                        PropCaptionOf(QStringLiteral("Text")) + QLatin1Char('\''));
        // Each '#' stands for the element's own previous text, so the one entry "Ф-#" turns "1"
        // into "Ф-1" and "2" into "Ф-2".
        static_cast<TFUpdateText *>(d)->Memo1->setPlainText(QStringLiteral("Ф-#"));
        return mrOk;
    });
    // The texts are set after select(), so the rows were built before them. The replacement
    // therefore has to read the elements when the editor runs, not the text kept in the row.
    a->SetText(QStringLiteral("1"));
    b->SetText(QStringLiteral("2"));
    ASSERT_TRUE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("Text"))));
    EXPECT_EQ(a->Text(), QStringLiteral("Ф-1"));
    EXPECT_EQ(b->Text(), QStringLiteral("Ф-2"));

    answers.QueueDialog([](QDialog *d) {
        static_cast<TFCP_Editor *>(d)->SetCP(7);
        return mrOk;
    });
    // Choosing the object writes its key 7 into part 6 of both elements; CP_Name() then yields the
    // full name listed under that key, not the short name PS7.
    ASSERT_TRUE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("CP_Name"))));
    EXPECT_EQ(a->CIMPart(6), 7);
    EXPECT_EQ(b->CIMPart(6), 7);
    EXPECT_EQ(a->CP_Name(), QStringLiteral("ПС Северная"));
    // The text step and the power-object step.
    EXPECT_EQ(history.ElementRecords.size(), 2u);
}

TEST_F(MyInspTest, PowerObjectEditorWithoutAChoiceChangesNothing)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    auto *b = static_cast<TMyComponent *>(canvas.Add(210, 100, 40));
    // One element has object 7 and the other 0, so there is no common choice and the editor opens
    // with nothing selected.
    a->SetCIMPart(6, 7);
    select({a, b});
    TScriptedAnswerer answers;
    answers.QueueDialog([](QDialog *d) {
        // OK follows the choice: disabled at first, enabled once SetCP(7) selects an entry,
        // disabled again when the index goes back to -1.
        auto *ok = d->findChild<QDialogButtonBox *>()->buttons().at(0);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_FALSE(ok->isEnabled()) << "no object chosen";
        static_cast<TFCP_Editor *>(d)->SetCP(7);
        EXPECT_TRUE(ok->isEnabled());
        static_cast<TFCP_Editor *>(d)->cbObject->setCurrentIndex(-1);
        EXPECT_FALSE(ok->isEnabled());
        return mrOk; // as if it were pressed all the same
    });
    // The function above answered mrOk with an empty choice, so the disabled button alone is not
    // enough: RunEditor itself has to refuse, or 7 would be lost from the first element.
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("CP_Name"))));
    EXPECT_EQ(a->CIMPart(6), 7);
    EXPECT_EQ(b->CIMPart(6), 0);
    EXPECT_TRUE(history.ElementRecords.empty());
}

TEST_F(MyInspTest, CIMCodeEditorAppliesOnlyChangedPartsAndKeepsUnknownKeys)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    auto *b = static_cast<TMyComponent *>(canvas.Add(210, 100, 40));
    // Parts 6 (control point) and 1..5; b holds keys no dictionary lists.
    const int partsA[7] = {0, 3, 4, 2, 6, 1, 7}, partsB[7] = {0, 99, 4, 5, 66, 1, 77};
    for (int i = 1; i <= 6; ++i) {
        a->SetCIMPart(i, partsA[i]);
        b->SetCIMPart(i, partsB[i]);
    }
    // Looked up anew for each use, because a rebuild may move the row.
    const auto row = [this] { return insp.RowOfProperty(QStringLiteral("CIM_Code")); };
    TScriptedAnswerer answers;

    // One element with unknown keys: shown as unknown, an unchanged OK keeps them.
    select({b});
    // A key that is not listed still has to be visible as a number with a remark. Were the combo
    // left blank instead, it could not be told from a value the user had cleared.
    answers.QueueDialog([](QDialog *d) {
        auto *ed = static_cast<TFCIM_CodeEditor *>(d);
        EXPECT_TRUE(ed->cbBaseVoltage->currentText().contains(QStringLiteral("99")));
        EXPECT_TRUE(ed->cbBaseVoltage->currentText().contains(QStringLiteral("Нет в списке")));
        EXPECT_TRUE(ed->cbObject->currentText().contains(QStringLiteral("77")));
        EXPECT_TRUE(ed->cbEquipKind->currentText().contains(QStringLiteral("66")));
        return mrOk;
    });
    ASSERT_GE(row(), 0);
    // OK with nothing changed counts as no edit: false is returned, no record is made, and 99, 66
    // and 77 survive.
    EXPECT_FALSE(insp.RunEditor(row()));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(b->CIMPart(i), partsB[i]) << i;
    EXPECT_TRUE(history.ElementRecords.empty());

    // Two elements: the shared group type shows, the others stay blank;
    // changing the equipment number changes only that part of each.
    canvas.box->ListOfSelect->Clear();
    select({a, b});
    answers.QueueDialog([](QDialog *d) {
        auto *ed = static_cast<TFCIM_CodeEditor *>(d);
        EXPECT_EQ(ed->cbFGroupType->currentText(), QStringLiteral("Ячейка"));
        EXPECT_EQ(ed->cbBaseVoltage->currentIndex(), -1);
        EXPECT_EQ(ed->cbObject->currentIndex(), -1);
        // The number goes from the shared 1 to 3, and part 5 alone is written. Afterwards a holds
        // 3, 4, 2, 6, 3, 7 and b holds 99, 4, 5, 66, 3, 77. The blank combos mean "differs" here
        // and must not be written back as 0.
        ed->seEquipNum->setValue(3);
        return mrOk;
    });
    ASSERT_TRUE(insp.RunEditor(row()));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(a->CIMPart(i), i == 5 ? 3 : partsA[i]) << i;
        EXPECT_EQ(b->CIMPart(i), i == 5 ? 3 : partsB[i]) << i;
    }
    EXPECT_EQ(history.ElementRecords.size(), 1u);

    // Numbers beyond the editor's fields are shown and kept.
    a->SetCIMPart(3, 2000000);
    canvas.box->ListOfSelect->Clear();
    select({a});
    answers.QueueDialog([](QDialog *d) {
        EXPECT_EQ(static_cast<TFCIM_CodeEditor *>(d)->seFGroupNum->value(), 2000000);
        // With a single element, clearing a combo is a real change: part 2 becomes 0, while the
        // untouched group number keeps 2000000 instead of being cut to a smaller limit of its
        // field.
        static_cast<TFCIM_CodeEditor *>(d)->cbFGroupType->setCurrentIndex(-1);
        return mrOk;
    });
    ASSERT_TRUE(insp.RunEditor(row()));
    EXPECT_EQ(a->CIMPart(3), 2000000);
    EXPECT_EQ(a->CIMPart(2), 0);
}

TEST_F(MyInspTest, ReportAndAddressEditorsNeedTheDatabase)
{
    TMyControl *a = canvas.Add(210);
    select({a});
    TScriptedAnswerer answers;
    // Without a connection both calls return false and ask one message each. The two texts differ
    // only in their exclamation marks, so the order of the calls decides which entry is compared
    // with which.
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("ReportEXCEL"))));
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("TMA"))));
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Вы не подключены к базе данных!!!"));
    EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Вы не подключены к базе данных"));
}

TEST_F(MyInspTest, GroupSortingPutsHeadersBeforeEachGroup)
{
    TMyControl *a = canvas.Add(210);
    // Button 1 turns on sorting by group. It is pressed before select(), so the rows are built in
    // that order from the start.
    insp.rgSortMode->button(1)->click();
    select({a});
    ASSERT_FALSE(insp.Engine.Rows.empty());
    // A header row has no Prop. Code that walks the rows has to test the pointer before it reads a
    // value, as the loop below does.
    EXPECT_FALSE(insp.Engine.Rows[0].Prop) << "a header first";
    EXPECT_TRUE(insp.Engine.Rows[0].Caption.startsWith(QStringLiteral("--- ")));
    // Starting below the first group number, the loop lets the group stay or rise but never fall.
    // That holds when the rows of a group stand together and the groups come in ascending order.
    int group = -1;
    for (const TInspRow &r : insp.Engine.Rows)
        if (r.Prop) {
            EXPECT_GE(r.Prop->Group, group);
            group = r.Prop->Group;
        }
}

// Delivers the key straight to the widget and returns once it is handled. Neither focus nor a
// shown window is needed, unlike key(), and an open pop-up is bypassed.
void press(QWidget *w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &down);
}

// Rows of a layout such as "H a b H c": H a group header, any other word a row.
void layOut(TFMyInsp &insp, const QString &rows)
{
    insp.Engine.Rows.clear();
    int header = 0;
    for (const QString &w : rows.split(QLatin1Char(' '))) {
        if (w == QLatin1String("H")) {
            insp.Engine.Rows.push_back({QStringLiteral("--- группа ") + QString::number(header++), nullptr});
            continue;
        }
        auto p = std::make_unique<TProp>();
        // An integer row has no value list, so Up and Down move between rows and are not needed
        // for anything else.
        p->Kind = tkInteger;
        p->Text = w;
        insp.Engine.Rows.push_back({w, std::move(p)});
    }
    // The remembered property is cleared before ItemsChanged(), so each layout opens on its first
    // row of values and not on a row left over from the layout before.
    insp.LastProp.clear();
    insp.ItemsChanged();
}

TEST_F(MyInspTest, UpAndDownSkipOneGroupHeader)
{
    struct Case {
        const char *rows;
        int from, key, to;
    };
    // Row numbers count the headers too: in "H a b H c d" a is 1, b is 2, the second header 3, c
    // is 4 and d is 5. Up from 4 meets 3, a header, and goes on to 2; Up from 1 meets 0 with
    // nothing before it and stays at 1.
    const Case cases[] = {
        {"H a b H c d", 1, Qt::Key_Up, 1},   // first row of the first group stays
        {"H a b H c d", 4, Qt::Key_Up, 2},   // first row of a later group: last row before
        {"H a b H c d", 2, Qt::Key_Down, 4}, // last row of a group: the next header skipped
        {"H a b H c d", 5, Qt::Key_Down, 5}, // the last row stays
        {"H a b H c d", 1, Qt::Key_Down, 2}, {"H a H b", 3, Qt::Key_Up, 1}, {"a b c", 0, Qt::Key_Up, 0},
        {"a b c", 2, Qt::Key_Down, 2},       {"a b c", 2, Qt::Key_Up, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " from " + std::to_string(c.from));
        layOut(insp, QString::fromLatin1(c.rows));
        insp.SetItemIndex(c.from);
        ASSERT_EQ(insp.ItemIndex(), c.from);
        press(insp.Edit1, c.key);
        EXPECT_EQ(insp.ItemIndex(), c.to);
        // The value box has to follow the row, including where the key changed nothing.
        EXPECT_EQ(insp.Edit1->text(), insp.Engine.Rows[std::size_t(c.to)].Prop->Text);
    }
    // A header never becomes current: the row after it does.
    layOut(insp, QStringLiteral("H a b H c"));
    EXPECT_EQ(insp.ItemIndex(), 1) << "the rows open on the first row of values";
    // Row 3 is the second header, so asking for it ends on 4, and the value box is shown there.
    insp.SetItemIndex(3);
    EXPECT_EQ(insp.ItemIndex(), 4);
    EXPECT_FALSE(insp.Edit1->isHidden());
}

// The first row of an enumeration of "Нет" / "Да".
int booleanRow(const TFMyInsp &insp)
{
    // The row is found by its kind and its two values, in the order Нет, Да, so item 0 is false
    // and item 1 true. Headers are passed over because their Prop is null. The result is -1 if
    // there is no such row, which the callers check.
    for (int i = 0; i < int(insp.Engine.Rows.size()); ++i)
        if (const TProp *p = insp.Engine.Rows[std::size_t(i)].Prop.get();
            p && p->Kind == tkEnumeration &&
            p->cb == QStringList{QStringLiteral("Нет"), QStringLiteral("Да")})
            return i;
    return -1;
}

TEST_F(MyInspTest, ValueBoxKeysAndDoubleClick)
{
    TMyControl *a = canvas.Add(210);
    TMyControl *b = canvas.Add(210, 100, 40);
    select({a, b});
    TScriptedAnswerer answers;
    const int left = insp.RowOfProperty(QStringLiteral("Left"));
    // Left is a plain number: it has neither an editor nor a value list, so both buttons stay
    // hidden.
    insp.SetItemIndex(left);
    ASSERT_EQ(insp.ItemIndex(), left);
    EXPECT_TRUE(insp.EditBtn->isHidden());
    EXPECT_TRUE(insp.ComboBtn->isHidden());

    // Escape gives the text back and applies nothing.
    insp.Edit1->setText(QStringLiteral("77"));
    // QLineEdit::setText() clears the modified flag, while real typing sets it. The inspector goes
    // by that flag when it commits, so the tests raise it by hand after each setText() that stands
    // for typing.
    insp.Edit1->setModified(true);
    press(insp.Edit1, Qt::Key_Escape);
    EXPECT_EQ(insp.Edit1->text(), QString()) << "the two elements differ";
    EXPECT_FALSE(insp.Edit1->isModified());
    // Backspace on a row without a value list edits the text as usual.
    insp.Edit1->setText(QStringLiteral("77"));
    insp.Edit1->setCursorPosition(2);
    press(insp.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("7"));
    EXPECT_TRUE(history.Props.empty());

    // Enter commits to both elements as one step and stays on the row.
    insp.Edit1->setText(QStringLiteral("60"));
    insp.Edit1->setModified(true);
    // Both elements end at 60 - 4 = 56 with one history entry. The flag is cleared by the commit,
    // which is why the second Enter below adds nothing.
    press(insp.Edit1, Qt::Key_Return);
    EXPECT_EQ(a->Left(), 56);
    EXPECT_EQ(b->Left(), 56);
    EXPECT_EQ(history.Props.size(), 1u);
    EXPECT_EQ(insp.ItemIndex(), left);
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("60"));
    EXPECT_FALSE(insp.Edit1->isModified());
    // Enter on an unchanged text records nothing more.
    press(insp.Edit1, Qt::Key_Return);
    EXPECT_EQ(history.Props.size(), 1u);

    // Leaving a row with a typed text commits it first.
    const int top = insp.RowOfProperty(QStringLiteral("Top"));
    insp.SetItemIndex(left);
    insp.Edit1->setText(QStringLiteral("30"));
    insp.Edit1->setModified(true);
    // No Enter here: changing the row is what commits. The text has to be applied to Left before
    // Top becomes current, or 30 would be lost or land in the wrong row.
    insp.SetItemIndex(top);
    EXPECT_EQ(a->Left(), 26);
    EXPECT_EQ(insp.ItemIndex(), top);
    EXPECT_EQ(history.Props.size(), 2u);

    // Double click steps a Boolean row: Нет -> Да -> Нет, each applied.
    const int flag = booleanRow(insp);
    ASSERT_GE(flag, 0);
    insp.SetItemIndex(flag);
    EXPECT_FALSE(insp.ComboBtn->isHidden());
    // The row knows its caption only. Turning that back into the property name lets the test read
    // the value from the elements themselves and not from the text on show.
    const QString name = PropNameOfCaption(insp.Engine.Rows[std::size_t(flag)].Caption);
    const TPropInfo *info = a->ClassType()->FindProperty(name);
    ASSERT_TRUE(info);
    const QString first = insp.Edit1->text();
    const QString other = first == QStringLiteral("Да") ? QStringLiteral("Нет") : QStringLiteral("Да");
    insp.EditDblClick();
    EXPECT_EQ(insp.Edit1->text(), other);
    EXPECT_EQ(GetPropValue(a, *info).toBool(), other == QStringLiteral("Да"));
    EXPECT_EQ(GetPropValue(b, *info).toBool(), other == QStringLiteral("Да"));
    insp.EditDblClick();
    EXPECT_EQ(insp.Edit1->text(), first);
    // Two entries from the edits of Left and one for each double click make four.
    EXPECT_EQ(history.Props.size(), 4u);
    // Backspace on a value list empties the text and flags it for commit.
    press(insp.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(insp.Edit1->text(), QString());
    EXPECT_TRUE(insp.Edit1->isModified());
    // Escape drops the emptied, modified text. Without it the change of row below would try to
    // commit an empty value to the Boolean.
    press(insp.Edit1, Qt::Key_Escape);

    // Double click and Enter on a row with an editor run the editor.
    const int text = insp.RowOfProperty(QStringLiteral("Text"));
    insp.SetItemIndex(text);
    EXPECT_FALSE(insp.EditBtn->isHidden());
    // Two dialogs are expected, the first opened by the double click and cancelled, the second
    // opened by Enter and accepted. Pending() at 0 shows that both gestures really ran the editor.
    answers.Queue(mrCancel);
    insp.EditDblClick();
    answers.QueueDialog([](QDialog *d) {
        // The element has no text yet, so '#' is replaced by nothing and "Q#" becomes "Q".
        static_cast<TFUpdateText *>(d)->Memo1->setPlainText(QStringLiteral("Q#"));
        return mrOk;
    });
    press(insp.Edit1, Qt::Key_Enter);
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(static_cast<TMyComponent *>(a)->Text(), QStringLiteral("Q"));
    EXPECT_EQ(insp.ItemIndex(), text);
}

TEST_F(MyInspTest, LeavingTheWindowCommitsTypedTextButNotOfObjectRows)
{
    TMyControl *a = canvas.Add(210);
    select({a});
    const int font = insp.RowOfProperty(QStringLiteral("Font"));
    ASSERT_GE(font, 0);
    insp.SetItemIndex(font);
    EXPECT_TRUE(insp.Edit1->isReadOnly());
    // The box is read-only on an object row, so a user could not set this flag. Forcing it shows
    // that leaving the window still does not commit the displayed text as a font.
    insp.Edit1->setModified(true);
    insp.FormDeactivate();
    EXPECT_TRUE(history.Props.empty());
    press(insp.Edit1, Qt::Key_Escape);

    const int left = insp.RowOfProperty(QStringLiteral("Left"));
    insp.SetItemIndex(left);
    insp.Edit1->setText(QStringLiteral("100"));
    insp.Edit1->setModified(true);
    // Called directly in place of a real loss of activation, which would need a window system. The
    // typed 100 is stored as 96.
    insp.FormDeactivate();
    EXPECT_EQ(a->Left(), 96);
    ASSERT_EQ(history.Props.size(), 1u);
    // A click on the canvas commits before the canvas sees it.
    insp.Edit1->setText(QStringLiteral("120"));
    insp.Edit1->setModified(true);
    // FormDeactivate() is not called this time. The press goes to the canvas alone, and the
    // inspector has to commit because of it, so that the canvas works on the new position.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(700, 500), QPointF(700, 500), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas.box.get(), &click);
    EXPECT_EQ(a->Left(), 116);
    ASSERT_EQ(history.Props.size(), 2u);
    // A refused text reverts and the row stays current.
    TScriptedAnswerer answers;
    // Not a number, so one message is asked, the box returns to the last accepted 120 and the
    // history stays at two entries.
    insp.Edit1->setText(QStringLiteral("сто"));
    insp.Edit1->setModified(true);
    insp.FormDeactivate();
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("120"));
    EXPECT_EQ(insp.ItemIndex(), left);
    EXPECT_EQ(history.Props.size(), 2u);
}

TEST_F(MyInspTest, DropDownListCommitsAClickedOrEnteredItem)
{
    TMyControl *a = canvas.Add(210);
    TMyControl *b = canvas.Add(210, 100, 40);
    select({a, b});
    const int flag = booleanRow(insp);
    ASSERT_GE(flag, 0);
    insp.SetItemIndex(flag);
    showInspector();
    const QString name = PropNameOfCaption(insp.Engine.Rows[std::size_t(flag)].Caption);
    const TPropInfo *info = a->ClassType()->FindProperty(name);
    ASSERT_TRUE(info);
    openList();
    ASSERT_TRUE(insp.LB1->isVisible());
    ASSERT_EQ(insp.LB1->ListBox->count(), 2);
    // Item 1 is "Да". One click has to close the list, fill the value box and write true to both
    // elements as one step; no Enter follows.
    chooseItem(1);
    EXPECT_FALSE(insp.LB1->isVisible());
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("Да"));
    EXPECT_TRUE(GetPropValue(a, *info).toBool());
    EXPECT_TRUE(GetPropValue(b, *info).toBool());
    EXPECT_EQ(history.Props.size(), 1u);

    // The keys: the list starts at the present value, Up and Enter choose.
    openList();
    ASSERT_TRUE(insp.LB1->isVisible());
    // The list opens on item 1, the value set just before, so a single Up reaches item 0 and
    // Return commits "Нет".
    EXPECT_EQ(insp.LB1->ListBox->currentRow(), 1);
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_FALSE(insp.LB1->isVisible());
    EXPECT_EQ(insp.Edit1->text(), QStringLiteral("Нет"));
    EXPECT_FALSE(GetPropValue(a, *info).toBool());
    EXPECT_FALSE(GetPropValue(b, *info).toBool());
    EXPECT_EQ(history.Props.size(), 2u);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Eight items high at most, with a scroll bar allowance from nine items.
    const QRect twelve = TFMyInsp::DropDownRect(12, 11, 100, 50, 300, 40);
    EXPECT_EQ(twelve.height(), 8 * 12 + 2);
    EXPECT_EQ(twelve.width(), 124);
    EXPECT_EQ(twelve.right() + 1, 300) << "right-aligned with the grid";
    const QRect narrow = TFMyInsp::DropDownRect(3, 11, 20, 150, 300, 40);
    EXPECT_EQ(narrow.height(), 3 * 12 + 2);
    EXPECT_EQ(narrow.left(), 151) << "from the split to the grid's right end";
    EXPECT_EQ(narrow.right() + 1, 300);
}

// The list is as high as the values it shows, eight at most; more scroll.
TEST_F(MyInspTest, DropDownListIsAsHighAsItsItems)
{
    showInspector();
    // The counts cover a single value, a few, exactly the limit and more than the limit.
    for (const int count : {1, 2, 8, 12}) {
        SCOPED_TRACE(count);
        layOut(insp, QStringLiteral("a"));
        TProp &p = *insp.Engine.Rows[0].Prop;
        // layOut() made this row an integer and already current. It is turned into a value list
        // first and then selected again, so that the value box and the button the click needs
        // match the new kind.
        p.Kind = tkEnumeration;
        for (int i = 0; i < count; ++i)
            p.cb << QStringLiteral("Значение ") + QString::number(i);
        p.Text = p.cb.at(0);
        insp.SetItemIndex(0);
        openList();
        ASSERT_TRUE(insp.LB1->isVisible());
        QListWidget *list = insp.LB1->ListBox;
        ASSERT_EQ(list->count(), count);
        const int shown = std::min(count, 8);
        // The step is measured on the list as laid out, which keeps the check independent of the
        // font. Twelve values give 8 * step + 2, the same height as eight.
        const int step = list->visualItemRect(list->item(0)).height();
        EXPECT_EQ(insp.LB1->height(), shown * step + 2) << "the rows fill the list, frame aside";
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(shown - 1))))
            << "each shown value whole";
        if (count > shown) {
            EXPECT_FALSE(list->viewport()->rect().intersects(list->visualItemRect(list->item(shown))))
                << "nothing of the next value";
        }
        // The scroll bar may appear or vanish a little after the list opens, so its state is
        // waited for: hidden up to eight values, visible for twelve.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->isVisible() == (count > 8); }));
        key(Qt::Key_Escape);
        ASSERT_FALSE(insp.LB1->isVisible());
    }
}

TEST_F(MyInspTest, DropDownListClosesWithTheValueAsItWas)
{
    TMyControl *a = canvas.Add(210);
    select({a});
    const int flag = booleanRow(insp);
    ASSERT_GE(flag, 0);
    insp.SetItemIndex(flag);
    // Another window of the program, beside the inspector.
    QWidget editor;
    editor.setGeometry(20, 20, 200, 150);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    insp.move(300, 20);
    showInspector();
    const QString name = PropNameOfCaption(insp.Engine.Rows[std::size_t(flag)].Caption);
    const TPropInfo *info = a->ClassType()->FindProperty(name);
    ASSERT_TRUE(info);
    // Value and text are taken before the first opening. Every way of closing below is compared
    // with them, as none of them may commit.
    const bool value = GetPropValue(a, *info).toBool();
    const QString text = insp.Edit1->text();
    QListWidget *list = insp.LB1->ListBox;

    // The window system activating the editor, as its window manager does
    // on a click into its frame or a switch of windows by the keys.
    const auto activateEditor = [&] {
        // The wait is for focusWindow(), the window Qt believes has the keyboard, because the
        // request to the window system is answered later.
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == editor.windowHandle(); }));
    };
    const struct {
        const char *how;
        std::function<void()> close;
        // True where the user stays in the inspector, so the value box should have the focus
        // again. After a click elsewhere or a change of window the focus is not checked.
        bool backToValueBox;
        bool typeIntoEditor; // keys typed afterwards go to the editor, not the list
    } ways[] = {
        {"Escape", [&] { key(Qt::Key_Escape); }, true, false},
        {"another item taken with the keys, then Escape",
         [&] {
             // The list has two items, so this moves to the one that is not the present value. If
             // closing committed the highlighted item, the value would now change and the test
             // would notice; with the highlight unmoved it would not.
             key(list->currentRow() == 0 ? Qt::Key_Down : Qt::Key_Up);
             key(Qt::Key_Escape);
         },
         true, false},
        {"a click on another window", [&] { click(&editor, editor.rect().center()); }, false, false},
        {"a click on the inspector beside the list", [&] { click(insp.sb1, QPoint(2, 2)); }, false, false},
        {"the drop-down button again", [&] { openList(); }, true, false},
        {"another window made active", [&] { QApplication::setActiveWindow(&editor); }, false, false},
        {"another window activated by the window system", activateEditor, false, true},
        {"another item taken with the keys, then another window activated",
         [&] {
             key(list->currentRow() == 0 ? Qt::Key_Down : Qt::Key_Up);
             activateEditor();
         },
         false, true},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        insp.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&insp));
        openList();
        ASSERT_TRUE(insp.LB1->isVisible());
        // The list has to be the active pop-up, as this is what routes the mouse and the keys to
        // it. After closing there must be none, or the program's windows would get no input.
        ASSERT_EQ(QApplication::activePopupWidget(), insp.LB1);
        const int shown = list->currentRow();
        way.close();
        EXPECT_FALSE(insp.LB1->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the mouse and the keys are free again";
        if (way.typeIntoEditor) {
            // What would take the other value, had the list kept the keys.
            if (list->currentRow() == shown)
                QTest::keyClick(editor.windowHandle(), shown == 0 ? Qt::Key_Down : Qt::Key_Up);
            // Together with the arrow key before it, Return would choose the other value in a list
            // that still received keys. The arrow is skipped if the list already stands on the
            // other item, since it would move the highlight back to the present value.
            QTest::keyClick(editor.windowHandle(), Qt::Key_Return);
            EXPECT_FALSE(insp.LB1->isVisible());
            EXPECT_EQ(QGuiApplication::focusWindow(), editor.windowHandle()) << "the editor stays active";
            EXPECT_EQ(QApplication::activeWindow(), &editor);
        }
        EXPECT_EQ(insp.Edit1->text(), text);
        EXPECT_EQ(GetPropValue(a, *info).toBool(), value);
        EXPECT_TRUE(history.Props.empty());
        if (way.backToValueBox) {
            EXPECT_TRUE(insp.Edit1->hasFocus());
        }
    }
    // The mouse reaches the grid again: a click chooses another row.
    insp.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&insp));
    // Picks a row other than the current one, so that the click changes ItemIndex() and proves the
    // grid received it.
    const int other = flag == 0 ? 1 : 0;
    click(insp.Grid->viewport(), insp.Grid->visualRect(insp.Grid->model()->index(other, 0)).center());
    EXPECT_EQ(insp.ItemIndex(), other);
}

TEST_F(MyInspTest, ANarrowedWindowKeepsTheSplitInReach)
{
    TMyControl *a = canvas.Add(210);
    select({a});
    const int flag = booleanRow(insp);
    ASSERT_GE(flag, 0);
    insp.SetItemIndex(flag);
    insp.move(0, 0);
    showInspector();
    QWindow *win = insp.windowHandle();
    QWidget *view = insp.Grid->viewport();
    QTableWidget *grid = insp.Grid;
    // Taken on a row that is not current, because the value box and its button lie over the
    // current one and would receive the press.
    const int y = grid->visualRect(grid->model()->index(flag == 0 ? 1 : 0, 0)).center().y();
    const auto at = [&](int x) { return view->mapTo(&insp, QPoint(x, y)); };
    const auto split = [&] { return grid->columnWidth(0); };
    const auto drag = [&](int from, int to) {
        // A whole drag in window coordinates. Press, move and release go to the native window, so
        // the grid's viewport sees them as it would see a real mouse.
        QTest::mousePress(win, Qt::LeftButton, {}, at(from));
        QTest::mouseMove(win, at(to));
        QTest::mouseRelease(win, Qt::LeftButton, {}, at(to));
    };

    const int height = insp.height();
    // Wide or narrow, a split dragged far right stops where the value box
    // still shows a few letters left of its buttons.
    const struct {
        const char *how;
        int width;
        bool dragFarRight;
    } steps[] = {
        {"wide, the split dragged far right", 760, true},
        {"narrowed again", 340, false},
        {"narrow, the split dragged far right", 340, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.how);
        insp.resize(step.width, height);
        // No narrower than the window's layout allows.
        const int width = std::max(step.width, insp.minimumSizeHint().width());
        ASSERT_TRUE(QTest::qWaitFor([&] { return insp.width() == width; }));
        if (step.dragFarRight) {
            const int far = view->width() - 10;
            // The press lands one pixel left of the boundary and the release 10 pixels from the
            // right edge. The split has to stop short of that point but still pass the middle, so
            // a drag that is ignored fails too.
            drag(split() - 1, far);
            EXPECT_LT(split(), far);
            EXPECT_GT(split(), view->width() / 2) << "the split went right";
        }
        const QRect value = grid->visualRect(grid->model()->index(flag, 1));
        EXPECT_GT(value.intersected(view->rect()).width(), 0) << "the values are in view";
        // The column width counts from the start of the contents. Subtracting the header's offset
        // gives the place in view, which differs once the grid is scrolled sideways.
        ASSERT_LT(split() - grid->horizontalHeader()->offset(), view->width()) << "the split is in view";
        const QRect box = insp.Edit1->geometry();
        EXPECT_TRUE(insp.Edit1->isVisible());
        EXPECT_LT(box.right(), insp.ComboBtn->x()) << "the value box stands left of its button";
        EXPECT_TRUE(view->rect().contains(insp.ComboBtn->geometry()));
        EXPECT_GE(box.width(), insp.Edit1->fontMetrics().horizontalAdvance(QStringLiteral("00000")))
            << "a value of five digits fits";
    }
    const int offset = grid->horizontalHeader()->offset();

    // A drag on the split moves it and chooses no row.
    drag(split() - offset - 1, 100);
    // The mouse ended at 100 in the view, and the column is wider by whatever is scrolled out on
    // the left. For an offset of 30 the width would be 130, with the value box at 130 - 30 + 2 =
    // 102.
    EXPECT_EQ(split(), 100 + offset);
    EXPECT_EQ(insp.ItemIndex(), flag);
    EXPECT_EQ(insp.Edit1->x(), split() - offset + 2) << "the value box starts at the split";
}

TEST_F(MyInspTest, TheSplitIsDraggedWithTheMouseAndTheValuesFollowIt)
{
    TMyControl *a = canvas.Add(210);
    select({a});
    const int flag = booleanRow(insp);
    ASSERT_GE(flag, 0);
    insp.SetItemIndex(flag);
    showInspector();
    QWindow *win = insp.windowHandle();
    QWidget *view = insp.Grid->viewport();
    // On a row that is not the current one: the grid's own ground.
    const int y = insp.Grid->visualRect(insp.Grid->model()->index(flag == 0 ? 1 : 0, 0)).center().y();
    const auto at = [&](int x) { return view->mapTo(&insp, QPoint(x, y)); };
    const auto split = [&] { return insp.Grid->columnWidth(0); };
    // Before any drag the split stands in the middle, give or take one pixel for an odd width.
    const int middle = split();
    EXPECT_NEAR(middle, view->width() / 2, 1);

    // Ten pixels from the split the cursor is the usual one, two pixels away it is the split
    // cursor. No button is held, so the viewport has to report plain mouse moves for this to work.
    QTest::mouseMove(win, at(middle + 10));
    EXPECT_NE(view->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(win, at(middle + 2));
    EXPECT_EQ(view->cursor().shape(), Qt::SplitHCursor);

    // Each drag starts at the split and ends where the mouse goes; the split
    // never goes to 5 or below.
    const struct Drag {
        int to, expected;
    } drags[] = {{middle - 60, middle - 60}, {5, middle - 60}, {6, 6}, {middle + 40, middle + 40}};
    // The cases build on each other. After the first drag the split is at middle - 60; the drag to
    // 5 is refused and leaves it there; 6 is the smallest place accepted; the last drag brings it
    // back out to middle + 40.
    for (const Drag &d : drags) {
        SCOPED_TRACE(d.to);
        const int from = split();
        QTest::mousePress(win, Qt::LeftButton, {}, at(from - 1));
        QTest::mouseMove(win, at(d.to));
        QTest::mouseRelease(win, Qt::LeftButton, {}, at(d.to));
        EXPECT_EQ(split(), d.expected);
        EXPECT_EQ(insp.Edit1->x(), d.expected + 2) << "the value box starts at the split";
        EXPECT_EQ(insp.ItemIndex(), flag) << "a press at the split chooses no row";
    }

    // The value list, narrower than the captions, drops down from the split.
    openList();
    ASSERT_TRUE(insp.LB1->isVisible());
    // The list is a window of its own with screen coordinates, so the split is mapped to the
    // screen before comparing. It starts one pixel right of the split.
    EXPECT_EQ(insp.LB1->x(), view->mapToGlobal(QPoint(split() + 1, 0)).x());
    key(Qt::Key_Escape);
    EXPECT_FALSE(insp.LB1->isVisible());
}

TEST_F(MyInspTest, JumpTargetRowStoresTheNameOfTheChosenCaption)
{
    TInspectorHost host;
    host.Box = canvas.box.get();
    host.History = &history;
    // Captions and names are parallel lists: the index of a caption gives the name to store. The
    // return value is the caption that belongs to the element's present target.
    host.KadrTargets = [](TMyControl *e, QStringList &captions, QStringList &names) {
        captions = {QStringLiteral("ПС Северная"), QStringLiteral("ПС Южная")};
        names = {QStringLiteral("ID12"), QStringLiteral("ID15")};
        return e->KadrGo() == QLatin1String("ID15") ? captions.at(1) : captions.at(0);
    };
    insp.SetHost(host);
    TMyControl *a = canvas.Add(210);
    a->SetKadrGo(QStringLiteral("ID12"));
    // The KadrGo row is looked up with button 1 of the show mode pressed, and the button is
    // pressed before select() so the rows are built in that mode.
    insp.rbShowMode->button(1)->click();
    select({a});
    const int row = insp.RowOfProperty(QStringLiteral("KadrGo"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(insp.Engine.Rows[std::size_t(row)].Prop->Text, QStringLiteral("ПС Северная"));
    // The row shows and accepts captions, but the element stores names: "ПС Южная" is at index 1,
    // so ID15 is written. Choosing item 0 from the list later brings back ID12 by the same route.
    ASSERT_TRUE(insp.CommitRow(row, QStringLiteral("ПС Южная")));
    EXPECT_EQ(a->KadrGo(), QStringLiteral("ID15"));
    insp.SetItemIndex(row);
    showInspector();
    openList();
    chooseItem(0);
    EXPECT_EQ(a->KadrGo(), QStringLiteral("ID12"));
}

TEST_F(MyInspTest, PictureRowLoadsTheFileIntoEveryPictureAsOneUndoStep)
{
    // A working history takes the place of the recording one, because this test undoes and redoes
    // the change and needs the old pictures back.
    EditorHistory editor(canvas.box.get());
    TInspectorHost host;
    host.Box = canvas.box.get();
    host.History = &editor;
    insp.SetHost(host);
    auto *a = dynamic_cast<TMyImage *>(canvas.Add(10));
    auto *b = dynamic_cast<TMyImage *>(canvas.Add(10, 200, 40));
    ASSERT_TRUE(a && b);
    // The stored name ends in .bmp although the picture is loaded from a .png file. After an undo
    // the old name can therefore be told from one derived from the file. The second element starts
    // with neither picture nor name, which has to come back as empty.
    a->SetPictureName(QStringLiteral("старая.bmp"));
    QImage old(3, 3, QImage::Format_RGB32);
    old.fill(Qt::red);
    const QString oldFile = dir.filePath(QStringLiteral("старая.png"));
    ASSERT_TRUE(old.save(oldFile));
    ASSERT_TRUE(a->Picture()->LoadFromFile(oldFile));
    select({a, b});
    const int row = insp.RowOfProperty(QStringLiteral("Picture"));
    ASSERT_GE(row, 0);

    QImage img(5, 7, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString file = dir.filePath(QStringLiteral("схема.png"));
    ASSERT_TRUE(img.save(file));
    TScriptedAnswerer answers;
    // The file dialog is answered with a path instead of a dialog function. The full path is kept
    // in PictFileName, while the elements get the bare file name.
    answers.QueueText(file);
    ASSERT_TRUE(insp.RunEditor(row));
    EXPECT_EQ(answers.LastAsked().Kind, dkOpenFile);
    for (TMyImage *e : {a, b}) {
        EXPECT_EQ(e->Picture()->Width(), 5);
        EXPECT_EQ(e->Picture()->Height(), 7);
        EXPECT_EQ(e->PictureName(), QStringLiteral("схема.png"));
    }
    EXPECT_EQ(insp.PictFileName, file);
    EXPECT_EQ(editor.Steps(), 1);

    ASSERT_TRUE(editor.Hist.Undo());
    EXPECT_EQ(a->Picture()->Width(), 3);
    EXPECT_TRUE(b->Picture()->Empty());
    // The name the server stores the picture under comes back with it.
    EXPECT_EQ(a->PictureName(), QStringLiteral("старая.bmp"));
    EXPECT_TRUE(b->PictureName().isEmpty());
    ASSERT_TRUE(editor.Hist.Redo());
    EXPECT_EQ(a->Picture()->Width(), 5);
    EXPECT_EQ(b->Picture()->Height(), 7);
    EXPECT_EQ(b->PictureName(), QStringLiteral("схема.png"));
    // A further undo brings the step count to 0, so the checks after the failed and the cancelled
    // load would see any step they added.
    ASSERT_TRUE(editor.Hist.Undo());

    // A file that is no picture changes nothing and records nothing.
    const QString junk = dir.filePath(QStringLiteral("не картинка.png"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The name ends in .png but the contents are plain text, so the refusal has to come from
        // reading the file, not from its extension.
        f.write("not a picture");
    }
    // Undo and redo changed the elements behind the rows, so these are built again before the row
    // is looked up.
    insp.Rebuild();
    EXPECT_FALSE(insp.ApplyPicture(insp.RowOfProperty(QStringLiteral("Picture")), junk));
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    EXPECT_EQ(a->Picture()->Width(), 3);
    EXPECT_TRUE(b->Picture()->Empty());
    EXPECT_EQ(editor.Steps(), 0);
    // Cancelling the file dialog changes nothing either.
    answers.QueueText(QString(), mrCancel);
    EXPECT_FALSE(insp.RunEditor(insp.RowOfProperty(QStringLiteral("Picture"))));
    EXPECT_EQ(editor.Steps(), 0);
}

TEST_F(MyInspTest, RollingUpAndDownKeepsTheCurrentRow)
{
    TMyControl *a = canvas.Add(210);
    select({a});
    const int top = insp.RowOfProperty(QStringLiteral("Top"));
    insp.SetItemIndex(top);
    const int tall = insp.height();
    ASSERT_GT(tall, 30);
    EXPECT_EQ(insp.DefHeight, tall);

    // The event carries its type and nothing more, so rolling up has to depend on the type alone
    // and must not read a mouse position.
    QEvent dbl(QEvent::NonClientAreaMouseButtonDblClick);
    QCoreApplication::sendEvent(&insp, &dbl);
    EXPECT_TRUE(insp.RolledUp());
    EXPECT_LE(insp.height(), 30);
    EXPECT_TRUE(insp.CB1->isHidden());
    // The window is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the grid would show along with the window.
    EXPECT_FALSE(insp.Grid->isVisibleTo(&insp));

    insp.ToggleRollUp();
    EXPECT_FALSE(insp.RolledUp());
    EXPECT_EQ(insp.height(), tall);
    EXPECT_FALSE(insp.CB1->isHidden());
    EXPECT_TRUE(insp.Grid->isVisibleTo(&insp));
    // Rolling up hides the grid and the value box but must not drop the current row, and the box
    // has to show that row's text again.
    EXPECT_EQ(insp.ItemIndex(), top);
    EXPECT_EQ(insp.Edit1->text(), insp.Engine.Rows[std::size_t(top)].Prop->Text);
}

TEST_F(MyInspTest, ShowingTheHiddenWindowReturnsToEditing)
{
    TMyControl *a = canvas.Add(210);
    select({a});
    // The filter mode is chosen while the window is hidden. Showing it from there resets both the
    // engine's mode and the button; a call on a window already visible leaves them alone.
    insp.RG_E_F->button(imFilterKeep)->click();
    ASSERT_EQ(insp.Engine.Mode, imFilterKeep);
    insp.ShowForEditing();
    EXPECT_EQ(insp.Engine.Mode, imEdit);
    EXPECT_TRUE(insp.RG_E_F->button(imEdit)->isChecked());
    // A visible window keeps its mode.
    insp.RG_E_F->button(imFilterAdd)->click();
    insp.ShowForEditing();
    EXPECT_EQ(insp.Engine.Mode, imFilterAdd);
    // Shown rolled up, the kind combos stay out of the way.
    insp.ToggleRollUp();
    insp.hide();
    insp.ShowForEditing();
    EXPECT_LT(insp.height(), 20);
    EXPECT_TRUE(insp.CB1->isHidden());
    EXPECT_TRUE(insp.CB2->isHidden());
    insp.ToggleRollUp();
    EXPECT_FALSE(insp.CB1->isHidden());
    EXPECT_FALSE(insp.CB2->isHidden());
    insp.hide();
}

// Never placed before, the inspector opens beside the editor window it works
// for, not in the screen's corner; a stored place is kept, and one off every
// screen comes back onto the desktop.
TEST_F(MyInspTest, FirstShownBesideTheEditorAndStoredPlacesKeptOnScreen)
{
    // The state file name is global. It is pointed into the test's own folder for the duration and
    // put back at the end, so other tests do not read the places stored here.
    const QString savedFile = TempTmpFileName;
    TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget *editor = canvas.box.get();
    SetWindowFrameRect(editor, QRect(screen.topLeft() + QPoint(20, 30), QSize(300, 260)));
    QApplication::processEvents();
    // The frame is read back after the events are handled, because a window manager may place it
    // otherwise than asked. The expectations follow the real frame.
    const QRect e = WindowFrameRect(editor);
    {
        TFMyInsp first;
        TInspectorHost host;
        host.Box = canvas.box.get();
        first.SetHost(host);
        first.ShowForEditing();
        QApplication::processEvents();
        const QRect r = WindowFrameRect(&first);
        // QRect::right() is the last pixel inside, so + 1 puts the two frames edge to edge without
        // overlap. An editor frame from 20 to 319 gives an inspector at 320.
        EXPECT_EQ(r.left(), e.right() + 1);
        // Level with the scheme, below the editor's title bar.
        EXPECT_EQ(r.top(), editor->mapToGlobal(QPoint(0, 0)).y());
        EXPECT_GT(r.top(), e.top());
        EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // Moved by the user, it stays where it was put when shown again.
        first.hide();
        // Moved to a place that the first-time rule would not choose, so finding it there again
        // shows that the place was kept and not worked out anew.
        SetWindowFrameRect(&first, QRect(QPoint(screen.left() + 400, screen.top() + 10), r.size()));
        first.ShowForEditing();
        QApplication::processEvents();
        EXPECT_EQ(WindowFrameRect(&first).topLeft(), QPoint(screen.left() + 400, screen.top() + 10));
    }
    {
        // The place saved above comes back on the next start.
        TFMyInsp next;
        TInspectorHost host;
        host.Box = canvas.box.get();
        next.SetHost(host);
        next.ShowForEditing();
        QApplication::processEvents();
        EXPECT_EQ(WindowFrameRect(&next).topLeft(), QPoint(screen.left() + 400, screen.top() + 10));
    }
    {
        // Writes a place far off any screen into the state the next inspector reads. The block
        // ends before that inspector is built, so the writer is gone by then.
        TTempTmp state(&insp);
        state.WriteInteger(QStringLiteral("Left"), 5000);
        state.WriteInteger(QStringLiteral("Top"), -4000);
    }
    {
        TFMyInsp lost;
        TInspectorHost host;
        host.Box = canvas.box.get();
        lost.SetHost(host);
        lost.ShowForEditing();
        QApplication::processEvents();
        const QRect r = WindowFrameRect(&lost);
        // Compared with the whole desktop and not with one screen, since any visible place will
        // do.
        EXPECT_TRUE(DesktopRect().contains(r)) << r.x() << "," << r.y();
        lost.hide();
    }
    TempTmpFileName = savedFile;
}

// The side with room is taken; with none, the inspector stands over the
// editor's right edge.
TEST_F(MyInspTest, FirstPlaceTakesTheSideWithRoom)
{
    const QString savedFile = TempTmpFileName;
    TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget *editor = canvas.box.get();
    const int w = 400; // wider than the inspector with its frame
    struct Case {
        const char *what;
        QRect editor;
        // The values -1, -2 and -3 used below are marks for the three cases, not positions. The
        // real left edge is worked out once the inspector's width is known.
        int expectedLeft; // of the frame, relative to the screen
    };
    // Leaves 410 pixels for the inspector. On a screen 1280 wide narrow is 870, so the second
    // editor is 435 wide and touches the right edge: nothing is free on its right, 845 pixels are
    // free on its left.
    const int narrow = screen.width() - w - 10;
    for (const Case &c :
         {Case{"room on the right", QRect(0, 0, 200, 200), -1},
          Case{"room on the left only", QRect(screen.width() - narrow / 2, 0, narrow / 2, 200), -2},
          Case{"no room", QRect(0, 0, screen.width(), screen.height()), -3}}) {
        SetWindowFrameRect(editor, c.editor.translated(screen.topLeft()));
        QApplication::processEvents();
        const QRect e = WindowFrameRect(editor);
        // The previous round may have stored its place, which would be taken over in place of the
        // side chosen by room.
        QFile::remove(TempTmpFileName); // each case a first start
        TFMyInsp insp2;
        TInspectorHost host;
        host.Box = canvas.box.get();
        insp2.SetHost(host);
        insp2.ShowForEditing();
        QApplication::processEvents();
        const QRect r = WindowFrameRect(&insp2);
        const int width = r.width();
        // The cases are laid out for an inspector of at most 400 pixels. A wider one would make
        // "room on the left" untrue, so the round stops here with a clear failure.
        ASSERT_LE(width, w);
        // On the right it starts just past the editor, on the left it ends just before it, and
        // without room the right edges coincide: an editor ending at 1280 and an inspector 350
        // wide give a left edge of 930.
        const int expected = c.expectedLeft == -1   ? e.right() + 1
                             : c.expectedLeft == -2 ? e.left() - width
                                                    : e.right() + 1 - width;
        EXPECT_EQ(r.left(), expected) << c.what;
        EXPECT_TRUE(screen.contains(r)) << c.what;
        insp2.hide();
    }
    TempTmpFileName = savedFile;
}

} // namespace
