/*
 * Checks how map elements reach the server's MAIN, control point and street tables, with the
 * fixture's tests run for the engines in DBTEST_ENGINES. Elements become rows through
 * MainRowOfElement, which takes the control point from the district table, so that table must be
 * loaded first. WriteMainRows then compares the rows with the stored ones and reports inserts,
 * updates, conflicts or an error. A conflict or an error must leave the tables as they were. Inner
 * schemes go the same way, but find or create their control point first, within the same
 * transaction.
 */
#include "foundation/db/FoundationDbFixture.h"
#include "gis/GISCompInfo.h"
#include "gis/GISServer.h"
#include "platform/db/DbHelpers.h"

#include "GISTestSupport.h"


namespace
{

class GISServerTest : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start();
        // A skip inside start() only leaves start() itself, so without this check the set-up would
        // go on to connect to a server that is not there.
        if (IsSkipped())
            return;
        connectAll();
        s = base->ADatabase;
        // District 2 has control point 7.
        QFile f(dir.filePath("Districts.ini"));
        f.open(QIODevice::WriteOnly);
        f.write("[1]\r\nCP=5\r\nDivision=1\r\n[2]\r\nCP=7\r\nDivision=4\r\n");
        // Closed before loading, since the text may still be in the write buffer. The table has
        // two districts: 1 with control point 5 and 2 with control point 7.
        f.close();
        LoadDistrictData(f.fileName(), 2);
    }

    // Gives the ten numbers in the order of the SELECT: 0 is CP, 1 is H_CP, 9 is SOFT_VAL. An
    // address that is not in MAIN gives an empty vector, so tests that index it rely on the row
    // being there.
    std::vector<double> mainRow(const QString &tma)
    {
        TOracleQuery q;
        q.Session = s;
        q.SetSQLText("SELECT CP, H_CP, HARD_MIN, HARD_MAX, SOFT_MIN, SOFT_MAX, U_MIN, U_MAX, HARD_VAL, SOFT_VAL "
                     "FROM MAIN WHERE TMA = :T");
        q.SetVariable("T", tma);
        q.Execute();
        std::vector<double> v;
        if (!q.Eof())
            for (int i = 0; i < 10; ++i)
                v.push_back(q.Field(i).AsFloat());
        return v;
    }

    // The limits -1 to 1 and the own value 1 show up in MAIN for live elements only; a static one
    // gets fixed numbers, as the first test shows.
    static TGISElementRow element(const QString &tma, const QString &name, int district, bool live = false)
    {
        TGISElementRow e;
        e.TMA = tma;
        e.Name = name;
        e.Tag = 3;
        e.Live = live;
        e.MinConstr = -1;
        e.MaxConstr = 1;
        e.OwnValue = 1;
        e.DistrictNum = district;
        return e;
    }

    // An element that MainRowOfElement refuses is left out, and its reason is lost unless skipped
    // is given. A test with a wrong district therefore sees fewer rows, not an error.
    static std::vector<TGISMainRow> rowsOf(const std::vector<TGISElementRow> &elements, QStringList *skipped = nullptr)
    {
        std::vector<TGISMainRow> rows;
        for (const auto &e : elements) {
            TGISMainRow r;
            QString why;
            if (MainRowOfElement(e, r, why))
                rows.push_back(r);
            else if (skipped)
                *skipped << why;
        }
        return rows;
    }

    // Borrowed from base, which the fixture holds; set again for each test.
    TOracleSession *s = nullptr;
};

TEST_P(GISServerTest, StaticAndLiveRowsTakeTheDistrictControlPoint)
{
    const auto rows = rowsOf({element("04000015", "ТК-15", 2), element("05000016", "Задвижка", 1, true)});
    const TGISMainWrite w = WriteMainRows(*s, rows);
    ASSERT_TRUE(w.Ok()) << w.Error.toStdString();
    EXPECT_EQ(w.Inserted, 2);
    // The static element has district 2, so both control points are 7; its limits are 0 to 250 and
    // 0 to 1 and its values 0, whatever the element carried. The live one below has district 1, so
    // 5, with its own limits -1 to 1 in all three pairs and its own value 1 in both value columns.
    EXPECT_EQ(mainRow("04000015"), (std::vector<double>{7, 7, 0, 250, 0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(mainRow("05000016"), (std::vector<double>{5, 5, -1, 1, -1, 1, -1, 1, 1, 1}));
    EXPECT_EQ(text(s, "SELECT NAME FROM MAIN WHERE TMA = '04000015'"), "ТК-15");
}

TEST_P(GISServerTest, SecondRunChangesNothingAChangedNameIsUpdated)
{
    auto elements = std::vector<TGISElementRow>{element("04000015", "ТК-15", 2), element("04000016", "ТК-16", 2)};
    ASSERT_TRUE(WriteMainRows(*s, rowsOf(elements)).Ok());
    TGISMainWrite again = WriteMainRows(*s, rowsOf(elements));
    EXPECT_EQ(again.Updated, 0);
    EXPECT_EQ(again.Inserted, 0);
    // The server's live value is its own: an update leaves it.
    exec(s, "UPDATE MAIN SET SOFT_VAL = 1 WHERE TMA = '04000016'");
    elements[1].Name = "ТК-16а";
    again = WriteMainRows(*s, rowsOf(elements));
    // Only the renamed element counts; the unchanged one is not written again.
    EXPECT_EQ(again.Updated, 1);
    EXPECT_EQ(again.Inserted, 0);
    EXPECT_EQ(text(s, "SELECT NAME FROM MAIN WHERE TMA = '04000016'"), "ТК-16а");
    EXPECT_EQ(mainRow("04000016")[9], 1);
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM MAIN WHERE TMA LIKE '0400%'"), 2);
}

TEST_P(GISServerTest, ManyRowsAreWrittenInBatches)
{
    std::vector<TGISElementRow> elements;
    // The address is the prefix and the number in six digits: 122 gives 04000122, the last of the
    // 123 rows.
    for (int i = 0; i < 123; ++i)
        elements.push_back(element(MapElementTMA("04", i), QStringLiteral("ТК-%1").arg(i), 2));
    TGISMainWrite w = WriteMainRows(*s, rowsOf(elements));
    ASSERT_TRUE(w.Ok()) << w.Error.toStdString();
    EXPECT_EQ(w.Inserted, 123);
    // Changes every row, so the second run is all updates, and puts quotes into each name on the
    // update path as well.
    for (auto &e : elements)
        e.Name += QStringLiteral(" 'новая'");
    w = WriteMainRows(*s, rowsOf(elements));
    ASSERT_TRUE(w.Ok()) << w.Error.toStdString();
    EXPECT_EQ(w.Updated, 123);
    // The last and the first row are read back, so a batch dropped at either end would be noticed.
    EXPECT_EQ(text(s, "SELECT NAME FROM MAIN WHERE TMA = '04000122'"), "ТК-122 'новая'");
    EXPECT_EQ(text(s, "SELECT NAME FROM MAIN WHERE TMA = '04000000'"), "ТК-0 'новая'");
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM MAIN WHERE TMA LIKE '04%' AND CP = 7"), 123);
}

TEST_P(GISServerTest, NamesOfAnyTextReachTheTableAsTheyAre)
{
    // Every row goes to the server as one bound text: quotes, backslashes,
    // brackets and control characters of names must come through untouched.
    const QString names[] = {QStringLiteral("ТК \"5\" 'a'"), QStringLiteral("C:\\теп\\ло"),
                             QStringLiteral("{\"tma\": 1}], [ \t"), QStringLiteral("Улица 1\r\n2")};
    std::vector<TGISElementRow> elements;
    // Odd numbers are live and even ones static, so both forms of row carry difficult names in one
    // write.
    for (int i = 0; i < 4; ++i)
        elements.push_back(element(MapElementTMA("04", i), names[i], 2, i % 2 == 1));
    elements.push_back(element(MapElementTMA("04", 9), QString(), 2));
    ASSERT_TRUE(WriteMainRows(*s, rowsOf(elements)).Ok());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text(s, QStringLiteral("SELECT NAME FROM MAIN WHERE TMA = '%1'").arg(MapElementTMA("04", i))),
                  names[i]);
    // An empty name is NULL, as every empty text the layer binds.
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM MAIN WHERE TMA = '04000009' AND NAME IS NULL"), 1);
    EXPECT_EQ(mainRow(MapElementTMA("04", 1)), (std::vector<double>{7, 7, -1, 1, -1, 1, -1, 1, 1, 1}));
    // The empty name is stored as NULL and must compare equal to the empty text on the map, or
    // that row would be updated on every run.
    const TGISMainWrite again = WriteMainRows(*s, rowsOf(elements));
    EXPECT_EQ(again.Updated + again.Inserted, 0);
}

TEST_P(GISServerTest, NulCharactersOfTextsAreDroppedAsInEveryBoundText)
{
    // Old map files carry NUL characters in names; the server keeps the
    // text without them, as the layer binds every text.
    const QChar nul(0);
    // The NUL sits inside the address: "0400", NUL, "0031" must be stored as 04000031.
    const QString tma = QStringLiteral("0400") + nul + QStringLiteral("0031");
    std::vector<TGISElementRow> elements{
        element(tma, QStringLiteral("ТК") + nul + QStringLiteral("-31 ул. Мира"), 2),
        element(MapElementTMA("04", 32), QString(nul) + nul, 2, true)};
    TGISMainWrite w = WriteMainRows(*s, rowsOf(elements));
    ASSERT_TRUE(w.Ok()) << w.Error.toStdString();
    EXPECT_EQ(w.Inserted, 2);
    EXPECT_EQ(text(s, "SELECT NAME FROM MAIN WHERE TMA = '04000031'"), "ТК-31 ул. Мира");
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM MAIN WHERE TMA = '04000032' AND NAME IS NULL"), 1);
    // The stored rows are what the map holds: nothing to write again.
    w = WriteMainRows(*s, rowsOf(elements));
    ASSERT_TRUE(w.Ok()) << w.Error.toStdString();
    EXPECT_EQ(w.Updated + w.Inserted, 0);
    // The same address with and without a NUL is one address.
    elements.push_back(element(QStringLiteral("04000031"), QStringLiteral("ТК-31а"), 2));
    w = WriteMainRows(*s, rowsOf(elements));
    EXPECT_EQ(w.Conflicts, QStringList{QStringLiteral("04000031")});
    EXPECT_EQ(text(s, "SELECT NAME FROM MAIN WHERE TMA = '04000031'"), "ТК-31 ул. Мира");
}

TEST_P(GISServerTest, AddressHeldTwiceWithDifferentDataWritesNothing)
{
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('04000001', 'было', 1)");
    // 04000015 comes twice with different names and is a conflict; 04000020 comes twice with equal
    // data and is none. One conflict still stops the whole write, so neither the update of
    // 04000001 nor the harmless pair reaches the table.
    auto rows = rowsOf({element("04000001", "стало", 2), element("04000015", "А", 2), element("04000015", "Б", 2),
                        element("04000020", "В", 2), element("04000020", "В", 2)});
    const TGISMainWrite w = WriteMainRows(*s, rows);
    EXPECT_EQ(w.Conflicts, QStringList{"04000015"});
    EXPECT_EQ(w.Inserted + w.Updated, 0);
    EXPECT_EQ(text(s, "SELECT NAME FROM MAIN WHERE TMA = '04000001'"), "было");
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM MAIN WHERE TMA IN ('04000015', '04000020')"), 0);
}

TEST_P(GISServerTest, FailureHalfWayKeepsTheTableAsItWas)
{
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP) VALUES ('04000001', 'было', 1)");
    // The server refuses one new row: the update before it goes back too.
    if (GetParam() == TDbEngine::SQLite) {
        // In SQLite, RAISE(ABORT) takes back only the statement that raised it and leaves the
        // transaction open, so undoing the earlier update is up to the writer.
        exec(s, "CREATE TRIGGER MAIN_REFUSE BEFORE INSERT ON MAIN WHEN NEW.TMA = '04000003' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        // The quotes are doubled because the function body is itself a quoted text.
        exec(s, "CREATE FUNCTION main_refuse() RETURNS trigger AS 'BEGIN IF NEW.TMA = ''04000003'' THEN "
                "RAISE EXCEPTION ''refused''; END IF; RETURN NEW; END' LANGUAGE plpgsql");
        exec(s, "CREATE TRIGGER main_refuse BEFORE INSERT ON MAIN FOR EACH ROW EXECUTE FUNCTION main_refuse()");
    }
    // In order: a row to update, a new row that is accepted and a new row that is refused. The
    // first two must vanish with the third.
    const auto rows = rowsOf({element("04000001", "стало", 2), element("04000002", "Н", 2),
                              element("04000003", "Н", 2)});
    const TGISMainWrite w = WriteMainRows(*s, rows);
    EXPECT_TRUE(w.Error.contains("refused")) << w.Error.toStdString();
    EXPECT_FALSE(w.Ok());
    EXPECT_EQ(text(s, "SELECT NAME FROM MAIN WHERE TMA = '04000001'"), "было");
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM MAIN WHERE TMA IN ('04000002', '04000003')"), 0);
}

TEST_P(GISServerTest, DistrictOutsideTheTableIsListedNotWritten)
{
    QStringList skipped;
    // The table holds districts 1 and 2, so 3 lies above it and 0 below; only the element of
    // district 1 becomes a row. The reason must name the district in brackets and the element, so
    // that a user can find it on the map.
    const auto rows = rowsOf({element("04000015", "ТК-15", 3), element("04000016", "ТК-16", 0),
                              element("04000017", "ТК-17", 1)},
                             &skipped);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_TRUE(skipped[0].contains("(3)") && skipped[0].contains("ТК-15")) << skipped[0].toStdString();
}

TEST_P(GISServerTest, SchemeControlPointIsKeptOrNextAfterTheHighest)
{
    exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (41, 'Котельная', 1)");
    // The name is known, so its own number comes back and no new one is taken, although the
    // division passed differs from the stored one.
    EXPECT_EQ(SchemeControlPoint(*s, "Котельная", 9), 41);
    // A quote in the name is data, not SQL.
    EXPECT_EQ(SchemeControlPoint(*s, "ТК-5 'Север'", 4), 42);
    s->Commit();
    EXPECT_EQ(SchemeControlPoint(*s, "ТК-5 'Север'", 4), 42);
    // count() simply reads one number, here the division stored with the new control point: the 4
    // that was passed in.
    EXPECT_EQ(count(s, "SELECT DIVISION FROM NAME_CP WHERE CP = 42"), 4);
}

namespace
{
// The rows carry no control point, as that comes from the scheme when it is written. Names are
// made from the address, so the same address in two schemes gives rows that are equal until the
// control points are filled in.
TGISInnerScheme innerScheme(const QString &name, int division, std::initializer_list<const char *> tmas)
{
    TGISInnerScheme s{name, division, {}};
    for (const char *t : tmas) {
        TGISMainRow r;
        r.TMA = QString::fromLatin1(t);
        r.Name = QStringLiteral("Э ") + r.TMA;
        r.Kind = 3;
        s.Rows.push_back(r);
    }
    return s;
}
} // namespace

TEST_P(GISServerTest, InnerSchemesAreWrittenWholeOrNotAtAll)
{
    exec(s, "INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (41, 'Котельная', 1)");
    // Committed, so that the rollback of a refused run below cannot take away control point 41,
    // which the last run expects to find.
    s->Commit();
    const auto cpRows = [&] { return count(s, "SELECT COUNT(*) FROM NAME_CP"); };
    const int before = cpRows();
    // One address in two schemes: their rows differ in the control point.
    TGISMainWrite w = WriteInnerSchemes(*s, {innerScheme("ТК-7", 2, {"05000001", "05000002"}),
                                             innerScheme("ТК-8", 2, {"05000002"})});
    EXPECT_EQ(w.Conflicts, QStringList{"05000002"});
    // The writer ends its transaction itself on every path tested here: conflict, server error and
    // success.
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(cpRows(), before);
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM MAIN WHERE TMA LIKE '0500000%'"), 0);
    // The server refuses a MAIN row: the new control point goes back too.
    if (GetParam() == TDbEngine::SQLite) {
        exec(s, "CREATE TRIGGER MAIN_REFUSE BEFORE INSERT ON MAIN WHEN NEW.TMA = '05000009' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        exec(s, "CREATE FUNCTION main_refuse() RETURNS trigger AS 'BEGIN IF NEW.TMA = ''05000009'' THEN "
                "RAISE EXCEPTION ''refused''; END IF; RETURN NEW; END' LANGUAGE plpgsql");
        exec(s, "CREATE TRIGGER main_refuse BEFORE INSERT ON MAIN FOR EACH ROW EXECUTE FUNCTION main_refuse()");
    }
    // Commits the trigger, so the write starts without an open transaction and its rollback takes
    // back only its own work.
    s->Commit();
    // The first scheme is fine and the second is refused, so the new control point and the row of
    // the first must go back too.
    w = WriteInnerSchemes(*s, {innerScheme("ТК-7", 2, {"05000001"}), innerScheme("Котельная", 9, {"05000009"})});
    EXPECT_TRUE(w.Error.contains("refused")) << w.Error.toStdString();
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(cpRows(), before);
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM MAIN WHERE TMA LIKE '0500000%'"), 0);
    // Accepted: new control points after the highest, the known one kept.
    w = WriteInnerSchemes(*s, {innerScheme("ТК-7", 2, {"05000001"}), innerScheme("Котельная", 9, {"05000003"}),
                               innerScheme("ТК-8", 4, {})});
    EXPECT_TRUE(w.Ok()) << w.Error.toStdString();
    EXPECT_EQ(w.Inserted, 2);
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(cpRows(), before + 2);
    // 42 is the next number after 41, so the refused runs have used up none. at() throws if the
    // row is missing, where plain indexing would read past the end.
    EXPECT_EQ(mainRow("05000001").at(0), 42);
    EXPECT_EQ(mainRow("05000003").at(1), 41);
    EXPECT_EQ(count(s, "SELECT DIVISION FROM NAME_CP WHERE NAME = 'ТК-8'"), 4);
}

TEST_P(GISServerTest, StreetsAreAddedOnceWhateverTheLetterCase)
{
    exec(s, "INSERT INTO STREET (STREETID, NAME) VALUES (1, 'Ленина')");
    // The first name matches a stored street, the third repeats the second within the same call,
    // and the empty one is dropped. The result lists just the streets added, in the spelling met
    // first, and the new id follows the highest one.
    const QStringList added = AddStreets(*s, {"ЛЕНИНА", "Мира", "мира", ""});
    EXPECT_EQ(added, QStringList{"Мира"});
    EXPECT_EQ(text(s, "SELECT NAME FROM STREET WHERE STREETID = 2"), "Мира");
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM STREET"), 2);
    EXPECT_TRUE(AddStreets(*s, {"Мира"}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, GISServerTest, DBTEST_ENGINES);

} // namespace
