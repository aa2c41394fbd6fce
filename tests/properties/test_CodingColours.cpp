/*
 * Exercises the coding colour form in its three modes (elements, districts, topology), the truck
 * cross settings and the connection fields of TIniForm. The forms work on program globals, so
 * ProgramLists puts a list of its own in place for each test and restores the old state
 * afterwards. The first fixture needs no server; CodingColoursDb repeats the idea with a connected
 * session and checks export and import against the tables themselves. Dialog questions are met by
 * a scripted answerer, so an answer is queued before the call that asks.
 */
#include "PropertiesTestSupport.h"

#include "elements/kinds/Telega.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/FoundationDbFixture.h"
#include "foundation/db/LoginType.h"
#include "foundation/vexClasses.h"
#include "properties/CodingColours.h"
#include "properties/Ini_Form.h"
#include "properties/uSetCompPaint.h"
#include "support/MouseInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

// The program's lists as a test leaves them.
struct ProgramLists {
    // The element list is replaced by a pointer swap, while the topology colours and districts are
    // copied aside and stay in place for the test to change.
    ProgramLists()
    {
        own = std::make_unique<TColorList>();
        saved = ElementColorList;
        ElementColorList = own.get();
        std::copy(std::begin(TopoColors), std::end(TopoColors), topo);
        districts = DistrictColorList;
    }
    ~ProgramLists()
    {
        // The old pointer goes back before own is destroyed, so the global never points at a
        // deleted list. TelegaCross is not saved: it is simply put to false.
        ElementColorList = saved;
        std::copy(std::begin(topo), std::end(topo), TopoColors);
        DistrictColorList = districts;
        TelegaCross = false;
    }
    std::unique_ptr<TColorList> own;
    TColorList *saved;
    // The copy takes the whole of TopoColors, so this array has to be at least as long.
    TColor topo[5];
    std::vector<TDistrictColor> districts;
};

// Members are destroyed in reverse order, so lists puts the globals back while the scripted
// answerer and the temporary folder still exist.
struct CodingColoursTest : ::testing::Test {
    static void SetUpTestSuite() { registerForPropertyTests(); }
    void SetUp() override { TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp")); }
    QTemporaryDir dir;
    TScriptedAnswerer answers;
    ProgramLists lists;
};

// The numbers shown match the base of each list: element row 0 reads "0.", while district row 0
// reads "1.". In the grid, row 0 is the heading, so the first colour is at CellText(0, 1).
TEST_F(CodingColoursTest, ElementColoursCountFromZeroTheOthersFromOne)
{
    DistrictColorList = {{QStringLiteral("Центральный"), 0x00FF00}};
    TCodingColoursForm elements(nullptr, ccElements, {});
    TCodingColoursForm districts(nullptr, ccDistricts, {});
    TCodingColoursForm topo(nullptr, ccTopology, {});
    EXPECT_EQ(elements.RowNumber(0), QStringLiteral("0."));
    EXPECT_EQ(elements.StringsGrid1->CellText(0, 1), QStringLiteral("0."));
    EXPECT_EQ(districts.StringsGrid1->CellText(0, 1), QStringLiteral("1."));
    EXPECT_EQ(districts.RowName(0), QStringLiteral("Центральный"));
    EXPECT_EQ(topo.RowCount(), 4);
    EXPECT_EQ(topo.RowName(3), QStringLiteral("Цвет заземленных элементов"));
    EXPECT_FALSE(topo.tbAdd->isEnabled()) << "the topology list neither grows nor shrinks";
    EXPECT_FALSE(topo.tbDelete->isEnabled());
    EXPECT_TRUE(districts.tbAdd->isEnabled());
    // Apply needs a canvas in the list given to the constructor, and all three forms here get an
    // empty one.
    EXPECT_FALSE(elements.tbApply->isEnabled()) << "no canvases";
    EXPECT_FALSE(elements.tbExport->isEnabled()) << "not connected";
}

// Covers the three ways out after Apply. Leaving by reject asks whether to restore: OK brings back
// both the old colour and the old row count, Cancel keeps what was applied. Leaving by OK puts no
// question.
TEST_F(CodingColoursTest, ApplyThenExitAsksAndOkRestores)
{
    const int before = ElementColorList->Count();
    const TColor first = ElementColorList->GetColor(0);
    TestCanvas canvas;
    {
        TCodingColoursForm f(nullptr, ccElements, {canvas.box.get()});
        f.SetRowColour(0, 0x123456);
        // A new row is added at the end and has no colour of its own yet, so it reads as
        // NoCodingColour.
        f.tbAddClick();
        EXPECT_EQ(f.RowColour(f.RowCount() - 1), NoCodingColour);
        f.tbApplyClick();
        EXPECT_EQ(ElementColorList->GetColor(0), 0x123456);
        EXPECT_EQ(ElementColorList->Count(), before + 1);
        answers.Queue(mrOk);
        f.reject();
        EXPECT_EQ(answers.LastAsked().Text,
                  QStringLiteral("Цвета элементов мнемосхемы были изменены.\r\nВосстановить исходные?"));
    }
    EXPECT_EQ(ElementColorList->GetColor(0), first);
    EXPECT_EQ(ElementColorList->Count(), before);
    {
        TCodingColoursForm f(nullptr, ccTopology, {canvas.box.get()});
        f.SetRowColour(1, 0x00AA00);
        f.tbApplyClick();
        answers.Queue(mrCancel);
        f.reject();
    }
    EXPECT_EQ(TopoColors[1], 0x00AA00) << "Cancel keeps the applied colours";
    {
        TCodingColoursForm f(nullptr, ccTopology, {canvas.box.get()});
        f.tbOkClick();
    }
    // The two questions are those of the two reject calls above, so the form closed by OK has
    // added none.
    EXPECT_EQ(answers.Asked().size(), 2u) << "OK asks nothing";
}

// A colour dragged by its number moves with its name, the row dropped is
// current, and OK gives the colours in their new order.
TEST_F(CodingColoursTest, AColourDraggedByItsNumberMovesWithItsName)
{
    // Four different colours make each place recognisable. Moving row 0 to row 3 turns the order
    // 0, 1, 2, 3 into 1, 2, 3, 0, so place 0 ends with was[1], place 2 with was[3] and place 3
    // with was[0].
    const TColor was[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    std::copy(std::begin(was), std::end(was), TopoColors);
    TCodingColoursForm f(nullptr, ccTopology, {});
    // The form has to be on screen and laid out before visualRect can give the points for the
    // drag.
    f.show();
    QApplication::processEvents();
    TStringsGrid *g = f.StringsGrid1;
    const auto cell = [g](int row) { return g->visualRect(g->model()->index(row, 0)).center(); };
    testsupport::DragAt(g->viewport(), cell(0), cell(3));
    EXPECT_EQ(f.RowName(3), TopoColourName(0));
    EXPECT_EQ(f.RowColour(3), was[0]);
    EXPECT_EQ(f.RowName(0), TopoColourName(1));
    EXPECT_EQ(f.CurrRow(), 3);
    EXPECT_EQ(g->currentColumn(), 1) << "names are what is chosen";
    // The number belongs to the place and not to the colour, so the last row still reads "4."
    // after the move.
    EXPECT_EQ(g->CellText(0, 4), QStringLiteral("4."));
    QWidget *ok = f.ToolBar1->widgetForAction(f.tbOk);
    ASSERT_TRUE(ok && ok->isVisible());
    testsupport::ClickAt(ok, ok->rect().center());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(TopoColors[0], was[1]);
    EXPECT_EQ(TopoColors[2], was[3]);
    EXPECT_EQ(TopoColors[3], was[0]);
    EXPECT_TRUE(answers.Asked().empty());
}

// Apply compares the box with the program's flag: with no difference nothing is repainted, and
// after the tick the flag is set and Repainted gives 1.
TEST_F(CodingColoursTest, TruckCrossRepaintsOnlyWhenItChanges)
{
    TestCanvas canvas;
    canvas.Add(70);
    canvas.Add(210);
    // Made with new so that the test can end its life by hand and see Instance() go back to null.
    auto *f = new TfmSetCompPaint(nullptr);
    f->FMnemos = {canvas.box.get()};
    EXPECT_EQ(TfmSetCompPaint::Instance(), f);
    f->tbApplyClick();
    EXPECT_EQ(f->Repainted(), 0) << "unchanged";
    f->cbOffTelegaCross->setChecked(true);
    f->tbApplyClick();
    EXPECT_TRUE(TelegaCross);
    EXPECT_EQ(f->Repainted(), 1);
    delete f;
    EXPECT_EQ(TfmSetCompPaint::Instance(), nullptr);
}

// The server name and user belong to a remote connection, the folder and its button to a local
// one. Ticking the box turns the first pair off and the second on.
TEST_F(CodingColoursTest, TheLocalServerBoxSwitchesTheConnectionFields)
{
    TIniForm f;
    EXPECT_TRUE(f.cbServerName->isEnabled());
    EXPECT_FALSE(f.cbRemoteDir->isEnabled());
    EXPECT_FALSE(f.sbRemoteDir->isEnabled());
    f.cbLocSQL->setChecked(true);
    EXPECT_FALSE(f.cbServerName->isEnabled());
    EXPECT_FALSE(f.cbUserName->isEnabled());
    EXPECT_TRUE(f.cbRemoteDir->isEnabled());
    EXPECT_TRUE(f.sbRemoteDir->isEnabled());
}

// ---------------------------------------------------------------- the server

class CodingColoursDb : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start();
        // A skip inside start() returns only from start(), so SetUp has to leave here itself
        // before it uses a connection.
        if (IsSkipped())
            return;
        connectAll();
        registerForPropertyTests();
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        UserIsAdmin = true;
        // Made last, so a skipped test has no lists; reset() in TearDown accepts the null pointer.
        lists = std::make_unique<ProgramLists>();
    }
    void TearDown() override
    {
        lists.reset();
        UserIsAdmin = false;
        FoundationDbTest::TearDown();
    }
    // Gives each row as one string with its fields joined by '|', such as "1|Северный|255", so a
    // whole table can be compared with a string list.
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
    std::unique_ptr<ProgramLists> lists;
};

// Codes in the tables follow the numbering of the form: districts are stored from 1, elements from
// 0. Each export is read back with plain SQL, so a mistake shared by export and import could not
// hide.
TEST_P(CodingColoursDb, EveryListGoesToItsTableAndBack)
{
    DistrictColorList = {{QStringLiteral("Северный"), 0x0000FF}, {QStringLiteral("Южный"), 0x00FF00}};
    {
        TCodingColoursForm f(nullptr, ccDistricts, {});
        ASSERT_TRUE(f.tbExport->isEnabled());
        f.tbExportClick();
    }
    // Colours are stored as decimal numbers: 0x0000FF is 255 and 0x00FF00 is 65280.
    EXPECT_EQ(rows("SELECT CODE_, NAME_, VALUE_ FROM DISTRICT_COLORS ORDER BY CODE_"),
              (QStringList{"1|Северный|255", "2|Южный|65280"}));
    TColorList two;
    two.Clear();
    two.AddColor(QStringLiteral("Чёрный"), 0);
    two.AddColor(QStringLiteral("Красный"), 0x0000FF);
    ElementColorList->Assign(two);
    {
        TCodingColoursForm f(nullptr, ccElements, {});
        f.tbExportClick();
    }
    EXPECT_EQ(rows("SELECT CODE_, NAME_, VALUE_ FROM COLORS ORDER BY CODE_"),
              (QStringList{"0|Чёрный|0", "1|Красный|255"}));
    {
        TCodingColoursForm f(nullptr, ccTopology, {});
        f.SetRowColour(0, 0x010203);
        f.tbExportClick();
    }
    // 0x010203 is 1 * 65536 + 2 * 256 + 3 = 66051. Sorting by name puts TOPOCOLOR1 first, which is
    // form row 0.
    EXPECT_EQ(rows("SELECT NAME_, TYPE_, VALUE_, DESCRIPTION_ FROM SYS_PARA WHERE NAME_ LIKE 'TOPOCOLOR%' "
                   "ORDER BY NAME_")
                  .first(),
              QStringLiteral("TOPOCOLOR1|5|66051|Цвет элементов в цепи"));

    // Takes the number away from one colour only. The import must still bring both rows, keep the
    // name, and mention that colour in its message.
    exec(base->ADatabase, "UPDATE COLORS SET VALUE_=NULL WHERE CODE_=1");
    base->ADatabase->Commit();
    TCodingColoursForm f(nullptr, ccElements, {});
    f.tbImportClick();
    ASSERT_EQ(f.RowCount(), 2);
    EXPECT_EQ(f.RowName(1), QStringLiteral("Красный"));
    EXPECT_EQ(f.RowColour(1), NoCodingColour) << "no number: reported, the default kept";
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Красный")));
}

// Server row 2 fills form row 1 with its own name and colour. The other three have no server row,
// so they take their default colours, and the first is seen to keep its name.
TEST_P(CodingColoursDb, OnlyTopoColourTwoOnTheServer)
{
    exec(base->ADatabase, "DELETE FROM SYS_PARA WHERE NAME_ LIKE 'TOPOCOLOR%'");
    exec(base->ADatabase,
         "INSERT INTO SYS_PARA (NAME_, VALUE_, DESCRIPTION_) VALUES ('TOPOCOLOR2', '255', 'Разрыв')");
    base->ADatabase->Commit();
    // A filler colour in all four places shows whether a row was really set by the import or just
    // left as it was.
    for (int i = 0; i < 4; ++i)
        TopoColors[i] = 0x111111;
    TCodingColoursForm f(nullptr, ccTopology, {});
    f.tbImportClick();
    EXPECT_EQ(f.RowName(0), QStringLiteral("Цвет элементов в цепи")) << "previous name";
    EXPECT_EQ(f.RowColour(0), DefaultTopoColours[0]);
    EXPECT_EQ(f.RowName(1), QStringLiteral("Разрыв"));
    EXPECT_EQ(f.RowColour(1), 255);
    EXPECT_EQ(f.RowColour(2), DefaultTopoColours[2]);
    EXPECT_EQ(f.RowColour(3), DefaultTopoColours[3]);
}

// Import without a row clears the box. The first export has to insert the row, and the second has
// to change that same row: a second insert would make the query return two values instead of one.
TEST_P(CodingColoursDb, TheTruckRowIsMadeWhenMissing)
{
    exec(base->ADatabase, "DELETE FROM SYS_PARA WHERE NAME_='PC_TELEGAKREST'");
    base->ADatabase->Commit();
    auto *f = new TfmSetCompPaint(nullptr);
    f->cbOffTelegaCross->setChecked(true);
    f->tbImportClick();
    EXPECT_FALSE(f->cbOffTelegaCross->isChecked()) << "no row: cleared";
    f->cbOffTelegaCross->setChecked(true);
    f->tbExportClick();
    EXPECT_EQ(rows("SELECT VALUE_ FROM SYS_PARA WHERE NAME_='PC_TELEGAKREST'"), QStringList{"1"});
    f->cbOffTelegaCross->setChecked(false);
    f->tbExportClick();
    EXPECT_EQ(rows("SELECT VALUE_ FROM SYS_PARA WHERE NAME_='PC_TELEGAKREST'"), QStringList{"0"});
    f->cbOffTelegaCross->setChecked(true);
    exec(base->ADatabase, "UPDATE SYS_PARA SET VALUE_='1' WHERE NAME_='PC_TELEGAKREST'");
    base->ADatabase->Commit();
    // The box is cleared first, so only the import can have ticked it again.
    f->cbOffTelegaCross->setChecked(false);
    f->tbImportClick();
    EXPECT_TRUE(f->cbOffTelegaCross->isChecked());
    delete f;
}

TEST_P(CodingColoursDb, AFailedImportKeepsTheTable)
{
    DistrictColorList = {{QStringLiteral("Северный"), 0x0000FF}};
    TColorList two;
    two.Clear();
    two.AddColor(QStringLiteral("Чёрный"), 0);
    two.AddColor(QStringLiteral("Красный"), 0x0000FF);
    ElementColorList->Assign(two);
    exec(base->ADatabase, "DROP TABLE COLORS");
    exec(base->ADatabase, "DROP TABLE DISTRICT_COLORS");
    base->ADatabase->Commit();
    // A default answer serves however many error messages the failed reads bring up.
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    // The last row is 0x0000FF in both lists: index 1 of the two elements and index 0 of the
    // single district. Count and colour together show that the old rows are still there.
    for (auto [kind, count] : {std::pair{ccElements, 2}, std::pair{ccDistricts, 1}}) {
        TCodingColoursForm f(nullptr, kind, {});
        f.tbImportClick();
        ASSERT_EQ(f.RowCount(), count) << int(kind);
        EXPECT_EQ(f.RowColour(count - 1), 0x0000FF);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CodingColoursDb, DBTEST_ENGINES);

} // namespace
