// The placard palette and the telemetry dialogs of the editor window, on both engines.

#include "TelemetryFixture.h"

#include "editor/MScrBx.h"
#include "editor/SchemeClasses.h"
#include "elements/kinds/On_auto.h"
#include "elements/model/MyComp.h"
#include "foundation/GridRoutines.h"
#include "foundation/db/SelBase.h"
#include "platform/core/IniFile.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"
#include "telemetry/ManHintText.h"
#include "telemetry/MyTransp.h"
#include "telemetry/Name_Kind.h"
#include "telemetry/SelCp.h"
#include "telemetry/SelObject.h"
#include "telemetry/UpdateKnd.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

class TmaDialogsTest : public TelemetryDbTest
{
protected:
    static void SetUpTestSuite() { registerSchemeClasses(); }
    void SetUp() override
    {
        TelemetryDbTest::SetUp();
        if (IsSkipped())
            return;
        savedCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        if (!savedCwd.isEmpty())
            QDir::setCurrent(savedCwd);
        TelemetryDbTest::TearDown();
    }
    void placard(int id, const QVariant &caption, int code, const QString &style, double width,
                 double fontSize, int bmp = 0, const char *visible = "T")
    {
        run("INSERT INTO NAME_TRANSP (ID_TRANSP, PRIORITY, NAME, CAPTION, CAPTION_KOD, VIDFIG, COLOR, "
            "FONTCOLOR, "
            "FONTCHARSET, FONTNAME, FONTSTYLE, WIDTH, FONTSIZE, N_BMP, N_PP, VISIBLE) "
            "VALUES (:I, 7, :N, :C, :K, 2, 255, 65280, 204, 'Arial', :S, :W, :F, :B, :P, :V)",
            {{"I", id},
             {"N", QStringLiteral("Плакат %1").arg(id)},
             {"C", caption},
             {"K", code},
             {"S", style},
             {"W", width},
             {"F", fontSize},
             {"B", bmp},
             {"P", 10 - id},
             {"V", visible}});
    }
    QString value(const QString &sql) { return text(base->ADatabase, sql); }
    QString savedCwd;
};

TEST_P(TmaDialogsTest, PalettePicksAPlacardAndStylesABanner)
{
    placard(14, QVariant(), 9650, "14", 2, 0.5);
    placard(3, "Работа", 0, "", 0, 0, 999);
    placard(5, "Скрыт", 0, "", 0, 0, 0, "F");
    TFMyTransp f;
    EXPECT_EQ(FMyTransp, &f);
    ASSERT_EQ(f.TranspProp.size(), 2u);
    EXPECT_EQ(f.FindTeg(14), 1);
    EXPECT_EQ(f.FindTeg(5), -1);
    EXPECT_EQ(f.Cre_Color(14), TColor(65280));
    EXPECT_EQ(f.Cre_Color(99), TColor(-1));
    // Buttons in N_PP order after the cancel button; a picture number outside the list shows none.
    const QList<QAbstractButton *> buttons = f.Group->buttons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[1]->property("Tag").toInt(), 14);
    EXPECT_TRUE(buttons[2]->icon().isNull());
    EXPECT_TRUE(f.BMCansel_->isChecked());
    EXPECT_FALSE(f.TransparSelect());
    buttons[1]->click();
    EXPECT_TRUE(f.TransparSelect());
    EXPECT_EQ(f.Transpar_Tag, 14);
    EXPECT_EQ(f.Transpar_Hint, QStringLiteral("Плакат 14"));

    TOn_Auto banner(nullptr);
    banner.SetBounds(0, 0, 20, 12);
    EXPECT_FALSE(f.Cre_On_Auto(&banner, 99));
    ASSERT_TRUE(f.Cre_On_Auto(&banner, 14));
    EXPECT_EQ(banner.Caption(), QStringLiteral("▲"));
    EXPECT_EQ(banner.Font()->Size(), 10);
    EXPECT_EQ(banner.Width(), 40);
    EXPECT_TRUE(banner.Font()->Style().contains(fsBold));
    EXPECT_TRUE(banner.Font()->Style().contains(fsStrikeOut));
    EXPECT_FALSE(banner.Font()->Style().contains(fsItalic));
    EXPECT_EQ(banner.KindLabel(), QStringLiteral("Плакат 14"));
    EXPECT_EQ(banner.Priority, 7);
    EXPECT_EQ(banner.Color(), TColor(255));
    ASSERT_TRUE(f.Cre_On_Auto(&banner, 3));
    EXPECT_EQ(banner.Caption(), QStringLiteral("Работа"));
    EXPECT_TRUE(banner.Font()->Style().empty());
    EXPECT_EQ(banner.Width(), 40) << "WIDTH 0 keeps the width";
    if (!qEnvironmentVariable("MNEMO_SCREENSHOT_DIR").isEmpty())
        f.grab().save(QDir(qEnvironmentVariable("MNEMO_SCREENSHOT_DIR")).filePath("placards.png"));
}

TEST_P(TmaDialogsTest, HostilePlacardValuesAreBounded)
{
    placard(1, QVariant(), 0x110000, "", 1e300, 1e12);
    placard(2, " ", 0xD800, "", -1, -1);
    TFMyTransp f;
    TOn_Auto banner(nullptr);
    banner.SetBounds(0, 0, 20, 12);
    ASSERT_TRUE(f.Cre_On_Auto(&banner, 1));
    EXPECT_EQ(banner.Caption(), QString());
    EXPECT_EQ(banner.Width(), MaxBannerWidth);
    EXPECT_EQ(banner.Font()->Size(), MaxBannerFontSize);
    const int size = banner.Font()->Size();
    ASSERT_TRUE(f.Cre_On_Auto(&banner, 2));
    EXPECT_EQ(banner.Caption(), QString());
    EXPECT_EQ(banner.Width(), MaxBannerWidth);
    EXPECT_EQ(banner.Font()->Size(), size);
}

TEST_P(TmaDialogsTest, NoPlacardsLeaveTheCancelButtonDownAndKindsAreBound)
{
    TFMyTransp f;
    EXPECT_EQ(f.Group->buttons().size(), 1);
    f.BMCansel_->click();
    EXPECT_FALSE(f.TransparSelect());
    EXPECT_FALSE(f.LiveDown());
    f.ToolBar1->findChild<QToolButton *>("BM_Shunt")->setChecked(true);
    EXPECT_TRUE(f.LiveDown());
    EXPECT_TRUE(f.CabelDown());
    f.ToolBar1->findChild<QToolButton *>("BM_BOLT")->setChecked(true); // the fixed buttons are grouped
    EXPECT_TRUE(f.LineDown());
    EXPECT_FALSE(f.LiveDown());
    run("INSERT INTO TRANSP_KIND (ID_TRANSP, KIND) VALUES (4, 5)");
    EXPECT_TRUE(TFMyTransp::Transp_Kind("4", "00000012"));
    EXPECT_FALSE(TFMyTransp::Transp_Kind("4", "10000001"));
    EXPECT_FALSE(TFMyTransp::Transp_Kind("4", "x' OR '1'='1"));
    EXPECT_FALSE(TFMyTransp::Transp_Kind("4 OR 1=1", "00000012"));
}

TEST_P(TmaDialogsTest, PaletteKeepsItsBoundsInTempTmp)
{
    {
        TFMyTransp f;
        f.setGeometry(50, 60, 300, 70);
    }
    TIniFile ini(dir.filePath("Temp.tmp"));
    EXPECT_EQ(ini.ReadInteger("MyTransp", "Left", -1), 50);
    EXPECT_EQ(ini.ReadInteger("MyTransp", "Width", -1), 300);
    EXPECT_EQ(FMyTransp, nullptr);
}

TEST_P(TmaDialogsTest, ControlPointFilterListsNamesAndPassesTheCode)
{
    TFSelCp f;
    ASSERT_EQ(f.CB1->count(), 4);
    EXPECT_EQ(f.CB1->itemText(0), QStringLiteral("ПС Без района"));
    f.CB1->setCurrentIndex(f.CB1->findText(QStringLiteral("ПС Южная")));
    QStringList calls;
    f.SelectCP = [&](const QString &cp, bool keep) { calls << cp + (keep ? "+" : "-"); };
    f.SelectAllCP = [&](const QString &cp) { calls << cp + "*"; };
    f.BKeep->click();
    f.BRemove->click();
    f.BAll->click();
    EXPECT_EQ(calls, (QStringList{"12+", "12-", "12*"}));
    f.resize(400, 100);
    if (!qEnvironmentVariable("MNEMO_SCREENSHOT_DIR").isEmpty())
        f.grab().save(QDir(qEnvironmentVariable("MNEMO_SCREENSHOT_DIR")).filePath("dialog-selcp.png"));
}

TEST_P(TmaDialogsTest, KindDesignIsStoredVerbatim)
{
    TF_UpdateKnd f;
    ASSERT_GT(f.CBKind->count(), 0);
    f.CBKind->setCurrentIndex(f.CBKind->findText(QStringLiteral("Токи")));
    f.KodeString = "Font.Name=Arial|Color=clRed|Caption='x''; DELETE FROM NAME_KND; --|";
    EXPECT_TRUE(f.Apply());
    EXPECT_EQ(value("SELECT CURRENT_DESIGN FROM NAME_KND WHERE KIND = 12"), f.KodeString);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NAME_KND"), "6");
    if (!qEnvironmentVariable("MNEMO_SCREENSHOT_DIR").isEmpty())
        f.grab().save(QDir(qEnvironmentVariable("MNEMO_SCREENSHOT_DIR")).filePath("dialog-updateknd.png"));
}

TEST_P(TmaDialogsTest, HintEditorWritesOnlyEditedRows)
{
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(400, 300);
    auto make = [&](const QString &tma, const QString &hint, const QString &text, int x) {
        auto *e = new TMyComponent(box.get());
        e->SetParent(box.get());
        e->SetBounds(x, 10, 30, 20);
        e->SetTMA(tma);
        e->SetMyHint(hint);
        e->SetText(text);
        return e;
    };
    TMyComponent *a = make("10000001", "Т1", "A", 10);
    TMyComponent *b = make("00000012", "ПС Южная\r\nВыключатель", "B", 900);
    TfmManHintText f;
    f.Canvas = box.get();
    f.SetCompList({a, b});
    ASSERT_EQ(f.StringGrid1->rowCount(), 2);
    EXPECT_EQ(f.StringGrid1->item(0, 1)->text(), QStringLiteral("ЩИТ"));
    EXPECT_EQ(f.StringGrid1->item(0, 2)->text(), QStringLiteral("Т1"));
    EXPECT_EQ(f.StringGrid1->item(1, 1)->text(), QStringLiteral("ПС Южная"));
    EXPECT_FALSE(f.BSave->isEnabled());
    f.StringGrid1->item(1, 3)->setText("Б");
    EXPECT_TRUE(f.BSave->isEnabled());
    f.Save();
    EXPECT_EQ(a->MyHint(), QStringLiteral("Т1")) << "an untouched one-line hint stays";
    EXPECT_EQ(b->Text(), QStringLiteral("Б"));
    EXPECT_EQ(b->MyHint(), QStringLiteral("ПС Южная\r\nВыключатель"));
    // Saving an edited one-line hint adds the shield line.
    f.StringGrid1->item(0, 2)->setText("Т2");
    f.Save();
    EXPECT_EQ(a->MyHint(), QStringLiteral("ЩИТ\r\nТ2"));
    // Closing with edits asks; No leaves the element.
    f.show();
    f.StringGrid1->item(0, 3)->setText("ZZ");
    answers.Queue(mrNo);
    f.close();
    EXPECT_EQ(askedTexts().last(), QStringLiteral("Сохранить изменения?"));
    EXPECT_EQ(a->Text(), QStringLiteral("A"));
    // Sorting by the address moves the elements with their rows.
    f.SetCompList({a, b});
    f.SortByColumn(0);
    EXPECT_EQ(f.RowElement(0), b);
    EXPECT_EQ(f.StringGrid1->item(0, 0)->text(), QStringLiteral("00000012"));
    // A row whose element lies outside the view scrolls to it.
    box->HorzScrollBar()->SetRange(3000);
    f.FrameRow(0);
    EXPECT_GT(box->HorzScrollBar()->Position(), 0);
    if (!qEnvironmentVariable("MNEMO_SCREENSHOT_DIR").isEmpty())
        f.grab().save(QDir(qEnvironmentVariable("MNEMO_SCREENSHOT_DIR")).filePath("dialog-hints.png"));
}

TEST_P(TmaDialogsTest, ObjectPickerCancelGivesMinusOne)
{
    answers.Queue(mrCancel);
    EXPECT_EQ(SelectObjectCode("NAME_OBJECT", "ID_OBJECT", "NAME"), -1);
    run("INSERT INTO NAME_OBJECT (ID_OBJECT, NAME, CP) VALUES (77, 'Подстанция Южная', 12)");
    answers.QueueDialog([](QDialog *d) {
        auto *f = dynamic_cast<TF_SelObject *>(d);
        f->SelBase1->SetValID(77);
        if (!qEnvironmentVariable("MNEMO_SCREENSHOT_DIR").isEmpty())
            f->grab().save(
                QDir(qEnvironmentVariable("MNEMO_SCREENSHOT_DIR")).filePath("dialog-selobject.png"));
        return mrOk;
    });
    EXPECT_EQ(SelectObjectCode("NAME_OBJECT", "ID_OBJECT", "NAME"), 77);
    // A table that is not ours finds nothing.
    answers.Queue(mrOk);
    EXPECT_EQ(SelectObjectCode("MAIN; DROP TABLE MAIN", "ID", "NAME"), -1);
}

// The control points are a view: the picker lists and searches them as it
// does a table, while a name that is no table or view of ours stays refused.
TEST_P(TmaDialogsTest, ObjectPickerListsTheControlPointsOfTheirView)
{
    const auto listed = [](TSelBase *sel) {
        QStringList out;
        for (int r = 0; r < sel->DBGrid()->rowCount(); ++r)
            out << sel->DBGrid()->item(r, 0)->text();
        return out;
    };
    QStringList dropped, found;
    answers.QueueDialog([&](QDialog *d) {
        auto *f = dynamic_cast<TF_SelObject *>(d);
        f->SelBase1->Button1->click();
        dropped = listed(f->SelBase1);
        f->SelBase1->Edit1->setText(QStringLiteral("южн"));
        found = listed(f->SelBase1);
        f->SelBase1->Accept();
        if (!qEnvironmentVariable("MNEMO_SCREENSHOT_DIR").isEmpty())
            f->grab().save(QDir(qEnvironmentVariable("MNEMO_SCREENSHOT_DIR")).filePath("dialog-selcp.png"));
        return mrOk;
    });
    EXPECT_EQ(SelectObjectCode("NAME_CP", "CP", "NAME"), 12);
    EXPECT_EQ(dropped, QStringList({"ПС Без района", "ПС Дальняя", "ПС Северная", "ПС Южная"}));
    EXPECT_EQ(found, QStringList{"ПС Южная"});

    // A view the structure does not define lists nothing, though the database has it.
    run("CREATE VIEW OTHER_CP AS SELECT CP, NAME FROM CIM_NAME_CP");
    for (const char *table : {"OTHER_CP", "NAME_CP; DELETE FROM CIM_NAME_CP", "NAME_CPX"}) {
        SCOPED_TRACE(table);
        TF_SelObject f;
        f.SetLookup(table, "CP", "NAME");
        f.SelBase1->DropDown();
        EXPECT_TRUE(listed(f.SelBase1).isEmpty());
        f.SelBase1->SetValID(12);
        EXPECT_TRUE(f.SelBase1->Text().isEmpty());
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM CIM_NAME_CP"), "4");
}

TEST_P(TmaDialogsTest, ObjectPickerTakesEnterOnTheFocusedButtonOnly)
{
    // Enter in the lookup's edit chooses nothing; on a focused button it presses that button.
    for (const char *focused : {"BOK", "BCancel", ""}) {
        TF_SelObject f;
        f.SetLookup("NAME_OBJECT", "ID_OBJECT", "NAME");
        f.show();
        QApplication::setActiveWindow(&f);
        QWidget *target = *focused ? static_cast<QWidget *>(f.findChild<QPushButton *>(focused))
                                   : static_cast<QWidget *>(f.SelBase1->findChild<QLineEdit *>());
        ASSERT_NE(target, nullptr) << focused;
        target->setFocus();
        testsupport::TypeKey(target, Qt::Key_Return);
        const int expected = QString(focused) == "BOK" ? QDialog::Accepted : QDialog::Rejected;
        EXPECT_EQ(f.isVisible(), !*focused) << focused;
        if (*focused) {
            EXPECT_EQ(f.result(), expected) << focused;
        }
    }
}

// The lookup panel fills the picker whatever the keys in its edit do to its
// list: Enter takes the name and folds the list, Escape only folds it.
TEST_P(TmaDialogsTest, ObjectPickerPanelKeepsItsSizeWhateverTheKeys)
{
    run("INSERT INTO NAME_OBJECT (ID_OBJECT, NAME, CP) VALUES (77, 'Подстанция Южная', 12)");
    TF_SelObject f;
    f.SetLookup("NAME_OBJECT", "ID_OBJECT", "NAME");
    f.show();
    QApplication::setActiveWindow(&f);
    f.SelBase1->Edit1->setFocus();
    QApplication::processEvents();
    const QRect panel = f.SelBase1->geometry();
    ASSERT_GT(panel.width(), 300);
    struct Step {
        int Key;
        const char *Text;
        bool ListShown;
    };
    const Step steps[] = {{0, "ю", true},
                          {Qt::Key_Return, "", false},
                          {Qt::Key_Return, "", false},
                          {0, "юж", true},
                          {Qt::Key_Escape, "", false},
                          {Qt::Key_Escape, "", false},
                          {Qt::Key_Enter, "", false}};
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(++n);
        if (*s.Text)
            f.SelBase1->Edit1->setText(QString::fromUtf8(s.Text));
        else
            testsupport::TypeKey(f.SelBase1->Edit1, s.Key);
        QApplication::processEvents();
        EXPECT_EQ(f.SelBase1->DBGrid()->isVisible(), s.ListShown);
        EXPECT_EQ(f.SelBase1->geometry(), panel);
        EXPECT_TRUE(f.isVisible()) << "keys in the edit do not close the picker";
    }
    EXPECT_EQ(f.SelBase1->ValID(), 77);
}

// A row chosen from the focused list stays the chosen one: Enter in the edit
// afterwards takes it again, and OK gives its code, not the next row's.
TEST_P(TmaDialogsTest, ObjectPickerKeepsTheChosenRowThroughASecondEnter)
{
    struct Case {
        const char *Name;
        std::function<void(QTableWidget *)> Choose;
    };
    const auto rowCentre = [](QTableWidget *grid, int row) {
        return grid->visualRect(grid->model()->index(row, 0)).center();
    };
    const Case cases[] = {
        {"clicked", [&](QTableWidget *grid) { testsupport::ClickAt(grid->viewport(), rowCentre(grid, 2)); }},
        {"arrows and Enter",
         [](QTableWidget *grid) {
             testsupport::TypeKey(grid, Qt::Key_Home);
             testsupport::TypeKey(grid, Qt::Key_Down);
             testsupport::TypeKey(grid, Qt::Key_Down);
             testsupport::TypeKey(grid, Qt::Key_Return);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TF_SelObject f;
        f.SetLookup("NAME_CP", "CP", "NAME");
        f.show();
        QApplication::setActiveWindow(&f);
        TSelBase *sel = f.SelBase1;
        QTableWidget *grid = sel->DBGrid();
        testsupport::ClickAt(sel->Button1, sel->Button1->rect().center());
        ASSERT_TRUE(grid->isVisible());
        ASSERT_EQ(grid->rowCount(), 4);
        ASSERT_EQ(grid->item(2, 0)->text(), QStringLiteral("ПС Северная"));
        ASSERT_TRUE(grid->hasFocus());
        c.Choose(grid);
        EXPECT_FALSE(grid->isVisible());
        EXPECT_EQ(sel->Edit1->text(), QStringLiteral("ПС Северная"));
        // A click in the edit: the window system's press gives it the focus.
        sel->Edit1->setFocus(Qt::MouseFocusReason);
        testsupport::ClickAt(sel->Edit1, sel->Edit1->rect().center());
        ASSERT_TRUE(sel->Edit1->hasFocus());
        testsupport::TypeKey(sel->Edit1, Qt::Key_Return);
        EXPECT_EQ(sel->Edit1->text(), QStringLiteral("ПС Северная"));
        EXPECT_TRUE(f.isVisible());
        testsupport::ClickAt(f.BOK, f.BOK->rect().center());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(sel->ValID(), 7);
        EXPECT_EQ(sel->Text(), QStringLiteral("ПС Северная"));
    }
}

// A double click in the list, as the window system delivers it, closes the
// picker with OK and the row's code: its first click chose the row and folded
// the list, so the second lands on whatever now stands where the row was.
TEST_P(TmaDialogsTest, ObjectPickerClosesWithOKOnADoubleClickInTheList)
{
    // A user's double click: the program runs between its two clicks, which
    // come well inside the double-click time.
    int time = 100000;
    const auto doubleClick = [&time](QWindow *w, const QPoint &at) {
        const QPointF global = w->mapToGlobal(QPointF(at));
        time += 10000;
        for (const int offset : {0, 150}) {
            qt_handleMouseEvent(w, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                                Qt::NoModifier, time + offset);
            qt_handleMouseEvent(w, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                                Qt::NoModifier, time + offset + 50);
            QApplication::processEvents();
        }
    };
    // Every row, its upper and its lower half: the folded list leaves the
    // lookup's edit over one of them.
    for (int row = 0; row < 4; ++row)
        for (const double height : {0.25, 0.75}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " at " << height);
            TF_SelObject f;
            f.SetLookup("NAME_CP", "CP", "NAME");
            f.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
            TSelBase *sel = f.SelBase1;
            QTableWidget *grid = sel->DBGrid();
            testsupport::ClickAt(sel->Button1, sel->Button1->rect().center());
            ASSERT_TRUE(grid->isVisible());
            ASSERT_EQ(grid->rowCount(), 4);
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            const int code = grid->item(row, 0)->data(Qt::UserRole).toInt();
            const QString name = grid->item(row, 0)->text();
            doubleClick(f.windowHandle(),
                        grid->viewport()->mapTo(
                            &f, QPoint(cell.center().x(), cell.top() + int(cell.height() * height))));
            QApplication::processEvents();
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_EQ(sel->ValID(), code);
            EXPECT_EQ(sel->Text(), name);
        }
    // A double click elsewhere in the panel or in its edit chooses nothing.
    TF_SelObject g;
    g.SetLookup("NAME_CP", "CP", "NAME");
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    const QPoint places[] = {g.SelBase1->mapTo(&g, QPoint(10, 60)),
                             g.SelBase1->Edit1->mapTo(&g, g.SelBase1->Edit1->rect().center())};
    for (const QPoint &at : places) {
        QTest::mouseDClick(g.windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_TRUE(g.isVisible());
    }
}

TEST_P(TmaDialogsTest, AbbreviationsJoinTheirTypeAndKind)
{
    run("INSERT INTO DISPNAME_KIND (ID, ABBR, TYPE_, KIND) VALUES (1, 'ВЛ', '1', 12)");
    run("INSERT INTO DISPNAME_KIND (ID, ABBR, TYPE_, KIND) VALUES (2, 'ЯЧ', '7', 12)"); // no such type
    run("INSERT INTO DISPNAME_KIND (ID, ABBR, TYPE_, KIND) VALUES (3, 'Q', '0', 5)");
    TF_Name_Kind f;
    ASSERT_EQ(f.DBGrid1->rowCount(), 2);
    EXPECT_EQ(GridCell(f.DBGrid1, 0, 0), QStringLiteral("Q"));
    EXPECT_EQ(qobject_cast<QComboBox *>(f.DBGrid1->cellWidget(1, 2))->currentText(), QStringLiteral("ТИТ"));
    EXPECT_EQ(qobject_cast<QComboBox *>(f.DBGrid1->cellWidget(1, 4))->currentText(), QStringLiteral("Токи"));
    // Choosing a name writes its code at once.
    auto *kinds = qobject_cast<QComboBox *>(f.DBGrid1->cellWidget(1, 4));
    f.ChooseKind(1, kinds->findText(QStringLiteral("Выключатели")));
    EXPECT_EQ(value("SELECT KIND FROM DISPNAME_KIND WHERE ID = 1"), "5");
    f.DBGrid1->item(1, 0)->setText("ВЛЭП");
    EXPECT_EQ(value("SELECT ABBR FROM DISPNAME_KIND WHERE ID = 1"), QStringLiteral("ВЛЭП"));
    ASSERT_TRUE(f.InsertRow()) << askedTexts().join("\n").toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM DISPNAME_KIND"), "4");
    ASSERT_TRUE(f.DeleteRow(0));
    EXPECT_EQ(value("SELECT COUNT(*) FROM DISPNAME_KIND WHERE ID = 3"), "0");
    f.Refresh();
    EXPECT_EQ(f.DBGrid1->rowCount(), 2);
    if (!qEnvironmentVariable("MNEMO_SCREENSHOT_DIR").isEmpty())
        f.grab().save(QDir(qEnvironmentVariable("MNEMO_SCREENSHOT_DIR")).filePath("dialog-namekind.png"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TmaDialogsTest, DBTEST_ENGINES);
