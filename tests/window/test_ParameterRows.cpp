// The parameter-row commands of the Debug menu on SQLite and PostgreSQL:
// abbreviations, TMAs into MAIN in one transaction, control points from
// hints, the substation script, the table frame and the control-point areas.

#include "foundation/db/FoundationDbFixture.h"

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Division.h"
#include "elements/kinds/Figure.h"
#include "elements/model/MyPoliLine.h"
#include "platform/core/AnsiText.h"
#include "window/ControlPointAreas.h"
#include "window/ParameterRows.h"
#include "window/UnitInit.h"

#include <QFile>

namespace
{

// Joins the two lines of a hint: the control point's name, then the signal's name.
const QString CRLF = QStringLiteral("\r\n");

// Gives each test a connected database with control points 7 and 8, both in division 2, kinds 1
// and 2, and an empty box without a parent. The session belongs to the base fixture's database
// object; this class only borrows the pointer.
class ParameterRowsTest : public FoundationDbTest
{
protected:
    // Runs once for the suite, before any SetUp makes a box or an element.
    static void SetUpTestSuite() { initializeUnits(); }
    void SetUp() override
    {
        start(false);
        // A skip raised inside a helper leaves only that helper, so SetUp has to look for it and
        // return by itself before it connects.
        if (IsSkipped())
            return;
        connectAll();
        box = std::make_unique<TMSB>(nullptr);
        s = base->ADatabase;
        exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (7, 'ПС Северная', 2)");
        exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (8, 'ПС Пустая', 2)");
        exec(s, "INSERT INTO NAME_KND (KIND, NAME) VALUES (1, 'Выключатель')");
        exec(s, "INSERT INTO NAME_KND (KIND, NAME) VALUES (2, 'Ток')");
    }
    void TearDown() override
    {
        // The box and the elements hanging on it go first, while everything the base fixture set
        // up still exists.
        box.reset();
        FoundationDbTest::TearDown();
    }
    // Makes an element whose hint drives the commands under test. The selection is held twice, in
    // the element's own flag and in the box's list, so both are set to agree.
    template <class T> T *put(const QString &hint, bool selected = true)
    {
        auto *e = new T(box.get());
        e->SetParent(box.get());
        e->SetMyHint(hint);
        if (selected) {
            e->SetSelect(true);
            box->ListOfSelect->SetSel(e, true);
        }
        return e;
    }
    // Teaches the database one abbreviation. The type becomes the first digit of the TMAs given
    // out: "1" leads to "10......" and "0" to "00......". The ID comes from a counter that starts
    // anew with each test's fixture.
    void kind(const QString &abbr, const QString &type, int kind)
    {
        exec(s, "INSERT INTO DISPNAME_KIND (ID, ABBR, TYPE_, KIND) VALUES (:I, :A, :T, :K)",
             {{"I", ++kinds}, {"A", abbr}, {"T", type}, {"K", kind}});
    }
    std::unique_ptr<TMSB> box;
    TOracleSession *s = nullptr;
    int kinds = 0;
};

} // namespace

TEST(DispatchAbbreviation, FirstRuleThatApplies)
{
    struct Case {
        const char *R, *Hint;
        bool Line, Trans;
        const char *Abbr;
    };
    // The order of the rules shows in the rows. The first bracket wins and keeps one letter, so
    // "(Ia)" gives "(I)". A line is judged by its whole hint, where "КВЛ-10" also contains "ВЛ"
    // and so must be recognised as КВЛ first; with neither mark it is "Л". Otherwise the text
    // before a dash counts, and "-1" has none.
    const Case cases[] = {
        {"Ток (Ia)", "", false, false, "(I)"},
        {"Напр (U) и ток (I)", "", false, false, "(U)"},
        {"ЗН 1", "", false, false, "ЗН"},
        {"ВТ 2", "", false, false, "ВТ"},
        {"линия", "ПС\r\nКВЛ-10 Южная", true, false, "КВЛ"},
        {"линия", "ПС\r\nВЛ-110 Южная", true, false, "ВЛ"},
        {"линия", "ПС\r\nФидер 3", true, false, "Л"},
        {"ТСН-1", "", false, false, "ТСН"},
        {"-1", "", false, false, ""},
        {"Т1", "", false, true, "Т"},
        {"просто текст", "", false, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DispatchAbbreviation(QString::fromUtf8(c.R), QString::fromUtf8(c.Hint), c.Line, c.Trans),
                  QString::fromUtf8(c.Abbr))
            << c.R;
}

TEST_P(ParameterRowsTest, TwoElementsNeverShareATmaAndTheRowsAreCommitted)
{
    kind("ТСН", "1", 2);
    auto *a = put<TCurrent>("ПС Северная\r\nТСН-1 ток");
    // The apostrophe shows that a name reaches MAIN unchanged and does not break the statement.
    auto *b = put<TCurrent>("ПС Северная\r\nТСН-2 ток д'Артаньяна");
    auto *bound = put<TCurrent>("ПС Северная\r\nТСН-3");
    // An element that already has a TMA keeps it and is not counted in Changed.
    bound->SetTMA("10007999");
    // No DISPNAME_KIND row fits this signal, so it stays without a TMA and the run still succeeds.
    auto *unknown = put<TCurrent>("ПС Северная\r\nШР-1");
    QStringList learnt;
    const TParameterRowsResult r = AssignTMAsToSelected(
        box.get(), s, 7, [&](const QString &T, const QString &, const QString &, const QString &CP) {
            learnt << T + "/" + CP;
        });
    ASSERT_TRUE(r.ok()) << r.Error.toStdString();
    EXPECT_EQ(r.Changed, 2);
    EXPECT_FALSE(a->TMA().isEmpty());
    EXPECT_FALSE(b->TMA().isEmpty());
    EXPECT_NE(a->TMA(), b->TMA());
    EXPECT_TRUE(a->TMA().startsWith("10") && a->TMA().size() == 8) << a->TMA().toStdString();
    EXPECT_EQ(bound->TMA(), "10007999");
    EXPECT_TRUE(unknown->TMA().isEmpty());
    EXPECT_EQ(learnt, (QStringList{a->TMA() + "/7", b->TMA() + "/7"}));
    EXPECT_FALSE(s->InTransaction());
    // A second session sees only committed rows, so finding them here proves the commit and not
    // just the insert.
    TOracleSession other;
    other.LogonDatabase = mainDb->logon();
    other.LogOn();
    EXPECT_EQ(text(&other, "SELECT NAME FROM MAIN WHERE TMA='" + b->TMA() + "'"), "ТСН-2 ток д'Артаньяна");
    EXPECT_EQ(count(&other, "SELECT COUNT(*) FROM MAIN WHERE CP=7 AND H_CP=7 AND KIND=2"), 2);
}

TEST_P(ParameterRowsTest, ALineOfAMissingAbbreviationIsLookedUpAsVL)
{
    kind("ВЛ", "0", 1);
    // The hint names neither ВЛ nor КВЛ, so its abbreviation is "Л", which DISPNAME_KIND lacks.
    // The leading "00" below can only come from the ВЛ row of type "0".
    auto *line = put<TMyPoliLine>("ПС Северная\r\nФидер 3");
    const TParameterRowsResult r = AssignTMAsToSelected(box.get(), s, 7, nullptr);
    ASSERT_TRUE(r.ok()) << r.Error.toStdString();
    EXPECT_TRUE(line->TMA().startsWith("00") && line->TMA().size() == 8)
        << line->TMA().toStdString() << r.Changed;
}

TEST_P(ParameterRowsTest, AFailedRunLeavesNeitherRowsNorTmas)
{
    kind("ТСН", "1", 2);
    auto *a = put<TCurrent>("ПС Северная\r\nТСН-1");
    exec(s, "DROP TABLE NAME_OBJECT"); // the carrier lookup fails after the first insert would
    auto *line = put<TMyPoliLine>("ПС Северная\r\nВЛ-1");
    kind("ВЛ", "0", 1);
    (void)line;
    const TParameterRowsResult r = AssignTMAsToSelected(box.get(), s, 7, nullptr);
    EXPECT_FALSE(r.ok());
    // The elements are checked as well as the table: a TMA left on an element after a rollback
    // would point to no row in MAIN.
    EXPECT_TRUE(a->TMA().isEmpty());
    EXPECT_TRUE(line->TMA().isEmpty());
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM MAIN"), 0);
}

TEST_P(ParameterRowsTest, ObjectNamesIgnoreBlanksDashesAndCase)
{
    exec(s, "INSERT INTO NAME_OBJECT (ID_OBJECT, NAME, CP) VALUES (40, 'ВЛ-110 Южная', 7)");
    // Without blanks, dashes and case both spellings come down to "вл110южная".
    EXPECT_EQ(IdObjectForName(s, "вл 110южная", 7), 40);
    const int id = IdObjectForName(s, "Шина 'А'", 7);
    EXPECT_GT(id, 40) << "a new number passes the rows already there";
    // The second lookup must find the row the first one added, not add another.
    EXPECT_EQ(IdObjectForName(s, "Шина 'А'", 7), id);
    s->Commit();
}

TEST_P(ParameterRowsTest, ControlPointsFollowTheHints)
{
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('10000001', 'old', 1)");
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('10000002', 'old', 1)");
    // Stored without "ПС" and in another case than the hint "ПС ЮЖНАЯ", which still has to find
    // it.
    exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (9, 'Южная', 2)");
    put<TCurrent>("ПС ЮЖНАЯ\r\nТок ввода")->SetTMA("10000001");
    put<TCurrent>("ПС Д'Артаньян\r\nТок 2")->SetTMA("10000002");
    // An empty first line names no control point, so nothing may be added for it; the count of 4
    // below covers 7, 8, 9 and Д'Артаньян.
    put<TCurrent>("\r\nбез объекта");
    const TParameterRowsResult r = ControlPointsFromHints(box.get(), s);
    ASSERT_TRUE(r.ok()) << r.Error.toStdString();
    EXPECT_EQ(text(s, "SELECT CP FROM MAIN WHERE TMA='10000001'"), "9");
    EXPECT_EQ(text(s, "SELECT NAME FROM MAIN WHERE TMA='10000001'"), "Ток ввода");
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM NAME_CP"), 4) << "one control point added";
    const QString cp = text(s, "SELECT CP FROM NAME_CP WHERE NAME='Д''Артаньян'");
    EXPECT_GT(cp.toInt(), 9) << "numbered past the control points there";
    EXPECT_EQ(text(s, "SELECT CP FROM MAIN WHERE TMA='10000002'"), cp);
}

TEST_P(ParameterRowsTest, TheScriptHasOneLinePerTextAndACommit)
{
    box->SetMnmName("ПС Северная");
    // Five texts give three lines. "ТП-1 к.1" and "ТП-1 к.2" both shorten to "ТП-1", which is
    // written once; the double blank becomes one, the quotes are doubled for SQL, and the empty
    // text is left out.
    for (const char *t : {"ТП-1 к.1", "ТП-1\r\nк.2", "ТП-\r\n1", "ТП  'Б'", ""}) {
        auto *d = new TDivision(box.get());
        d->SetParent(box.get());
        d->SetText(QString::fromUtf8(t));
    }
    const QString file = dir.filePath("ID1_PST.sql");
    WriteSubstationScript(box.get(), s, box->MnmName(), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString body = fromAnsi(f.readAll());
    // " к.2" goes after the line break became a blank; "-" before a break joins.
    EXPECT_EQ(body, "INSERT INTO E_SUBSTATIONS (NAME, DIVISION, CP) VALUES('ТП-1','2','7');\r\n"
                    "INSERT INTO E_SUBSTATIONS (NAME, DIVISION, CP) VALUES('ТП1','2','7');\r\n"
                    "INSERT INTO E_SUBSTATIONS (NAME, DIVISION, CP) VALUES('ТП ''Б''','2','7');\r\n"
                    "COMMIT;\r\n")
        << body.toStdString();
}

TEST_P(ParameterRowsTest, TheFrameHasRightAlignedColumnsTwelvePixelsApart)
{
    EXPECT_TRUE(GenerateTableFrame(box.get(), s, 8, 600, nullptr).isEmpty()) << "no signals";
    EXPECT_TRUE(GenerateTableFrame(box.get(), s, 99, 600, nullptr).isEmpty()) << "no control point";
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP, KIND, SOFT_VAL) VALUES ('00007001', 'Выкл 1', 7, 1, 1)");
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP, KIND, SOFT_VAL) VALUES ('00007002', 'Выкл 2', 7, 1, 0)");
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP, KIND, SOFT_VAL) VALUES ('10007001', 'Ток длинный', 7, 2, 5)");
    // Differs from the row above in its TMA, which starts with "5"; it gets no element, hence
    // three made from four rows.
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP, KIND, SOFT_VAL) VALUES ('50007001', 'Не тот тип', 7, 2, 5)");
    int placed = 0;
    const QList<TMyComponent *> made =
        GenerateTableFrame(box.get(), s, 7, 80, [&](TMyComponent *) { ++placed; });
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(placed, 3);
    auto *first = dynamic_cast<TCurrent *>(made[0]);
    ASSERT_TRUE(first);
    // The first section is the label for 1 and the third the label for 0.
    EXPECT_EQ(first->VFormat(), "Вкл;;Откл");
    EXPECT_EQ(first->GetValueLabel(1), "Вкл");
    EXPECT_EQ(first->GetValueLabel(0), "Откл");
    EXPECT_EQ(first->MyHint(), "ПС Северная" + CRLF + "Выкл 1");
    EXPECT_NE(dynamic_cast<TCurrent *>(made[2])->VFormat(), "Вкл;;Откл") << "a measurement";
    const int H = made[0]->Height();
    // Columns of as many elements as fit 80 pixels; each right-aligned.
    QMap<int, QList<TMyComponent *>> columns;
    for (TMyComponent *e : made) {
        EXPECT_EQ(e->Parent(), box.get());
        // Widths differ within a column, so the shared right edge identifies it. The map sorts its
        // keys, which puts the columns in order from left to right.
        columns[e->Left() + e->Width()] << e;
    }
    ASSERT_GE(columns.size(), 2) << "H=" << H;
    const QList<int> rights = columns.keys();
    int widest = 0;
    for (TMyComponent *e : columns.first())
        widest = std::max(widest, e->Width());
    // Margin, widest element, gap: with a widest of 50 the edge would be at 8 + 50 + 12 = 70.
    EXPECT_EQ(rights[0], 8 + widest + 12);
    EXPECT_EQ(columns.first().first()->Top(), 8);
    EXPECT_EQ(columns[rights[1]].first()->Top(), 8);
}

TEST_P(ParameterRowsTest, AreasOfControlPointsLargestFirst)
{
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('00007001', 'a', 7)");
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('00008001', 'b', 8)");
    auto row = [this](int id, int tag, int x, int y, int w, int h, const char *tma) {
        exec(
            s,
            "INSERT INTO MNEMO (IDMNEMO, TAG, X, Y, WIDTH, HEIGHT, TMA1) VALUES (:I, :G, :X, :Y, :W, :H, :T)",
            {{"I", id}, {"G", tag}, {"X", x}, {"Y", y}, {"W", w}, {"H", h}, {"T", tma}});
    };
    row(5, 1, 10, 10, 10, 10, "00007001");
    row(5, 1, 100, 100, 20, 20, "00007001");
    row(5, 1, 300, 300, 10, 10, "00008001");
    // Counts only when lines are asked for, as in the second call below; it then makes control
    // point 8 the larger area.
    row(5, 20, 300, 300, 500, 500, "00008001"); // a line
    // Lies in another scheme than the box's ID5: it adds 6 to the label "(5, 6)" but does not
    // stretch the area.
    row(6, 1, 0, 0, 5, 5, "00008001");
    box->SetNameBase("ID5");
    QList<TFigure *> areas = ShowControlPointAreas(box.get(), s, false, 1);
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(areas[0]->Text(), "ПС Северная (5)");
    const TFigure *a = areas[0];
    // The two elements of control point 7 reach from 10 to 100 + 20 = 120, a side of 110. The area
    // adds 2 pixels on each side: from 8, with a side of 114.
    EXPECT_EQ(Bounds(a->Left() + a->PctLeft(), a->Top() + a->PctTop(), a->PctWidth(), a->PctHeight()),
              Bounds(10 - 2, 10 - 2, 110 + 4, 110 + 4));
    EXPECT_EQ(areas[0]->Color(), TColor(0xFFFF00));
    EXPECT_EQ(areas[1]->Text(), "ПС Пустая (5, 6)");
    EXPECT_EQ(areas[1]->Color(), TColor(0xFFFF00 - 16));
    EXPECT_EQ(areas[0]->Tag(), ControlPointAreaTag);
    EXPECT_TRUE(areas[0]->MyControlStyle().contains(mcsTemporary));
    // Clears the first set, so the next call's count of two holds only new areas.
    HideControlPointAreas(box.get());
    areas = ShowControlPointAreas(box.get(), s, true, 1);
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(areas[0]->Text(), "ПС Пустая (5, 6)") << "with the line it is the largest";
    // Kept areas lose the temporary style and are no longer found as control-point areas.
    KeepControlPointAreas(box.get());
    EXPECT_FALSE(areas[0]->MyControlStyle().contains(mcsTemporary));
    EXPECT_FALSE(HasControlPointAreas(box.get()));
}

// Runs each TEST_P above once per engine; the abbreviation table is a plain TEST and needs no
// database.
INSTANTIATE_TEST_SUITE_P(Engines, ParameterRowsTest, DBTEST_ENGINES);
