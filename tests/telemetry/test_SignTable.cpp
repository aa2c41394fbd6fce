/*
 * Checks TSignTable, a fixed-size hash table of signal records keyed by TMA, first in memory and
 * then filled from a query. The table has twice as many slots as the number given to its
 * constructor. A key has a home slot, and a taken slot sends the search on to the next one,
 * wrapping at the end; Add, AddToSigTableNew and GetValue_ depend on the same path. GetVal reads a
 * slot by index, which lets the tests see where a record landed, while stCount and stSumma add up
 * lookups and the slots they visited. The last part runs on the database engines, each test with a
 * database of its own.
 */
#include "telemetry/SignTable.h"

#include "platform/db/DbSchema.h"
#include "platform/db/DbTestEngines.h"
#include "platform/db/OracleQuery.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

TSignRec rec(const QString &tma, const QString &name = QString(), const QString &cp = QString())
{
    // Count is set to a value that Add must overwrite: the tests expect the number of steps from
    // the home slot there, 0 for a record stored at home.
    TSignRec r;
    r.TMA = tma;
    r.Name = name;
    r.CP = cp;
    r.NameCP = QStringLiteral("КП ") + cp;
    r.Count = 77; // ignored by Add
    return r;
}

// Slot index holding tma, -1 when none.
int slotOf(const TSignTable &t, const QString &tma)
{
    // A plain scan over the slots that doesn't use the hash, so a wrong home slot can't hide
    // behind a lookup making the same mistake.
    for (uint32_t i = 0; i < t.Size(); ++i)
        if (t.GetVal(i).TMA == tma)
            return int(i);
    return -1;
}

} // namespace

// The home slot is the eight low bytes read as an unsigned 64-bit number,
// first character lowest, modulo the slot count.
TEST(SignTable, HomeSlotFromEightLowBytes)
{
    struct Case {
        QString tma;
        int n;
        int slot;
    };
    const QChar ff(0xFF), hiFF(0x04FF); // both have the low byte 0xFF
    // Traced for "00000001" and n = 3, six slots: the number is even because its lowest byte is
    // 48. Modulo 3 each byte counts by its own value, since 256 leaves 1, and 7 * 48 + 49 = 385
    // leaves 1. Even and leaving 1 gives slot 4. With eight 0xFF bytes and 14 slots the unsigned
    // number leaves 1, where a signed -1 would give a negative index.
    const Case cases[] = {
        {QStringLiteral("00000001"), 3, 4},
        {QStringLiteral("00000001"), 1000, 240},
        {QStringLiteral("12345678"), 1000, 1505},
        {QStringLiteral("ABCDEFGH"), 7, 11},
        {QStringLiteral("0000000") + ff, 7, 4},
        {QString(8, ff), 7, 1}, // all bits set: a signed reading would go negative
        {QString(8, hiFF), 1000, 1615},
    };
    for (const Case &c : cases) {
        TSignTable t(c.n);
        t.Add(rec(c.tma, QStringLiteral("x")));
        EXPECT_EQ(slotOf(t, c.tma), c.slot) << c.tma.toStdString() << " n=" << c.n;
        EXPECT_EQ(t.GetVal(c.slot).Count, 0);

        TSignRec r;
        t.GetValue_(c.tma, r);
        EXPECT_EQ(r.TMA, c.tma);
        EXPECT_EQ(t.stCount, 1);
        EXPECT_EQ(t.stSumma, 1) << "a key in its home slot costs one probe";
    }
}

TEST(SignTable, CollisionsProbeOnAndWrapAround)
{
    // 256 is divisible by 4, so only the lowest byte, the first character, counts: '0' is 48 and
    // '4' is 52, both home 0; '3' is 51 and '7' is 55, both home 3.
    TSignTable t(2); // 4 slots: the home slot is the first character's code mod 4
    ASSERT_EQ(t.Size(), 4u);
    t.Add(rec("00000000", "a", "1")); // slot 0
    t.Add(rec("40000000", "b", "2")); // home 0 -> slot 1
    t.Add(rec("30000000", "c", "3")); // slot 3
    t.Add(rec("70000000", "d", "4")); // home 3 -> wraps to 0, 1 -> slot 2

    EXPECT_EQ(slotOf(t, "00000000"), 0);
    EXPECT_EQ(slotOf(t, "40000000"), 1);
    EXPECT_EQ(t.GetVal(1).Count, 1);
    EXPECT_EQ(slotOf(t, "30000000"), 3);
    EXPECT_EQ(slotOf(t, "70000000"), 2);
    EXPECT_EQ(t.GetVal(2).Count, 3);

    TSignRec r;
    t.GetValue_("40000000", r);
    EXPECT_EQ(r.TMA, "40000000");
    EXPECT_EQ(r.Name, "b");
    EXPECT_EQ(r.CP, "2");
    EXPECT_EQ(r.NameCP, "КП 2");
    // stSumma counts the slots visited, the final one included: slot 0, then slot 1. The next
    // lookup visits 3, 0, 1 and 2 and adds four.
    EXPECT_EQ(t.stSumma, 2);
    t.GetValue_("70000000", r);
    EXPECT_EQ(r.Name, "d");
    EXPECT_EQ(t.stSumma, 2 + 4);
    EXPECT_EQ(t.stCount, 2);
}

TEST(SignTable, LookupResultAndCounters)
{
    TSignTable t(5);
    t.Add(rec("12345678", "Ток", "12"));

    TSignRec r;
    // A marker value: the lookup must fill the other fields and leave this one as the caller set
    // it.
    r.Count = 5;
    t.GetValue_("12345678", r);
    EXPECT_EQ(r.TMA, "12345678");
    EXPECT_EQ(r.Count, 5) << "a lookup leaves Count alone";
    EXPECT_EQ(r.CP, "12");

    // A failed lookup empties only TMA.
    t.GetValue_("87654321", r);
    EXPECT_TRUE(r.TMA.isEmpty());
    EXPECT_EQ(r.Name, "Ток");
    EXPECT_EQ(r.CP, "12");
    EXPECT_EQ(t.stCount, 2);
    // The failed lookup costs one visit too. "87654321" has home slot 0 of 10, which is free, and
    // a free slot ends the search.
    EXPECT_EQ(t.stSumma, 2);

    t.stSumma = 0;
    t.stCount = 0;
    t.GetValue_("12345678", r);
    EXPECT_EQ(t.stCount, 1);
    EXPECT_EQ(t.stSumma, 1);
}

TEST(SignTable, FirstRecordForATmaWins)
{
    TSignTable t(4);
    t.Add(rec("00000000", "первый", "1"));
    t.Add(rec("00000000", "второй", "2"));
    t.AddToSigTableNew("00000000", "третий", "КП\r\nтретий", "3");

    int used = 0;
    for (uint32_t i = 0; i < t.Size(); ++i)
        used += t.GetVal(i).TMA.isEmpty() ? 0 : 1;
    EXPECT_EQ(used, 1);
    TSignRec r;
    t.GetValue_("00000000", r);
    EXPECT_EQ(r.Name, "первый");
    EXPECT_EQ(r.CP, "1");

    // Also when the duplicate's probe passes other keys first.
    t.Add(rec("80000000", "другой", "8")); // home 0 ('8' = 56), stored in slot 1
    t.Add(rec("80000000", "повтор", "9"));
    t.GetValue_("80000000", r);
    EXPECT_EQ(r.Name, "другой");
}

TEST(SignTable, FullTableDropsRecordsAndLookupsStop)
{
    TSignTable t(1); // 2 slots
    t.Add(rec("00000000", "a"));
    t.Add(rec("10000000", "b"));
    // The home is slot 0 ('2' is 50, even) and both slots are taken. The table never grows, so a
    // caller has to size it for its records beforehand.
    t.Add(rec("20000000", "c")); // no free slot: dropped, no loop
    EXPECT_EQ(slotOf(t, "20000000"), -1);
    EXPECT_EQ(t.GetVal(0).TMA, "00000000");
    EXPECT_EQ(t.GetVal(1).TMA, "10000000");

    TSignRec r;
    t.GetValue_("20000000", r);
    EXPECT_TRUE(r.TMA.isEmpty());
    // Steps 1, 2, 3: past the slot count the probe stops at slot 0.
    EXPECT_EQ(t.stSumma, 4);

    // '1' is 49, so this key sits in its home slot 1 and is still found although the table is
    // full.
    t.GetValue_("10000000", r);
    EXPECT_EQ(r.Name, "b");
}

TEST(SignTable, KeysNotEightLongStartAtSlotZero)
{
    TSignTable t(5);
    t.Add(rec("12345678", "eight")); // home 5 of 10
    t.Add(rec("123", "short"));
    t.Add(rec("123456789", "long"));
    // An empty TMA is also how a free slot reads, so such a record can't be told from no record.
    t.Add(rec("", "empty"));
    EXPECT_EQ(slotOf(t, "123"), 0);
    EXPECT_EQ(t.GetVal(0).Count, 0);
    EXPECT_EQ(slotOf(t, "123456789"), 1);
    EXPECT_EQ(t.GetVal(1).Count, 1);
    EXPECT_EQ(slotOf(t, "12345678"), 5);

    TSignRec r;
    t.GetValue_("123456789", r);
    EXPECT_EQ(r.Name, "long");
    EXPECT_EQ(t.stSumma, 2);
    // Seven characters also start at slot 0; the search passes the two odd-length keys and finds
    // nothing.
    t.GetValue_("1234567", r);
    EXPECT_TRUE(r.TMA.isEmpty());
}

TEST(SignTable, AddToSigTableNewStripsTheParameterName)
{
    struct Case {
        QString nameTma, nameAll, nameCP;
    };
    const Case cases[] = {
        {"Ток фидера 5", "ПС Северная\r\nТок фидера 5", "ПС Северная"},
        {"Ток", "ab", "ab"},             // nothing removed, two characters kept
        {"Ток", "Токab", "ab"},          // two left after the removal: kept
        {"Ток", "xТокТокyz", "x"},       // every occurrence removed, then two cut
        {"ток", "КП\r\nТок", "КП\r\nТ"}, // case-sensitive: only the cut
        {"", "КП 1\r\n", "КП 1"},
        {"Ток", "", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        TSignTable t(2);
        // Seven zeros and one digit keep the key at eight characters, which holds for up to ten
        // cases.
        const QString tma = QStringLiteral("0000000") + QString::number(n++);
        t.AddToSigTableNew(tma, c.nameTma, c.nameAll, "42");
        TSignRec r;
        // The steps are to remove the parameter name wherever it occurs and then to cut two
        // characters, meant for the line break, if more than two are left. "xТокТокyz" becomes
        // "xyz" and then "x"; "ab" stays whole.
        t.GetValue_(tma, r);
        ASSERT_EQ(r.TMA, tma);
        EXPECT_EQ(r.Name, c.nameTma);
        EXPECT_EQ(r.CP, "42");
        EXPECT_EQ(r.NameCP, c.nameCP) << c.nameAll.toStdString();
    }
}

TEST(SignTable, ClearEmptiesSlotsKeepsSizeAndCounters)
{
    TSignTable t(3);
    t.Add(rec("00000000", "a"));
    t.Add(rec("00000000x", "b"));
    TSignRec r;
    t.GetValue_("00000000", r);
    t.Clear();
    EXPECT_EQ(t.Size(), 6u);
    // Runs two past the end on purpose: an index outside the table gives an empty record.
    for (uint32_t i = 0; i < t.Size() + 2; ++i) {
        EXPECT_TRUE(t.GetVal(i).TMA.isEmpty());
        EXPECT_EQ(t.GetVal(i).Count, 0);
    }
    EXPECT_EQ(t.stCount, 1);
    EXPECT_EQ(t.stSumma, 1);
    t.GetValue_("00000000", r);
    EXPECT_TRUE(r.TMA.isEmpty());
    t.Add(rec("00000000", "c"));
    t.GetValue_("00000000", r);
    EXPECT_EQ(r.Name, "c");
}

TEST(SignTable, ZeroSlotsStoreAndFindNothing)
{
    // Zero and negative sizes both give no slots, so there is nothing to take the remainder by.
    // Adding is ignored, and a lookup still counts and empties TMA.
    for (int n : {0, -3}) {
        TSignTable t(n);
        EXPECT_EQ(t.Size(), 0u);
        t.Add(rec("12345678", "a"));
        t.AddToSigTableNew("87654321", "b", "КП\r\nb", "1");
        TSignRec r;
        r.Name = "keep";
        t.GetValue_("12345678", r);
        EXPECT_TRUE(r.TMA.isEmpty());
        EXPECT_EQ(r.Name, "keep");
        EXPECT_EQ(t.stCount, 1);
        EXPECT_TRUE(t.GetVal(0).TMA.isEmpty());
        t.Clear();
        EXPECT_EQ(t.Size(), 0u);
    }
}

TEST(SignTable, GetValCopiesSlotFieldsButNotTheControlPointNumber)
{
    TSignTable t(2);
    t.Add(rec("40000000", "n", "7"));
    t.Add(rec("00000000", "m", "8"));
    const TSignRec v = t.GetVal(1);
    EXPECT_EQ(v.TMA, "00000000");
    EXPECT_EQ(v.Name, "m");
    EXPECT_EQ(v.NameCP, "КП 8");
    EXPECT_EQ(v.Count, 1);
    // Code that walks the slots with GetVal gets no CP; to have it, look the record up with
    // GetValue_ by its TMA.
    EXPECT_TRUE(v.CP.isEmpty());
}

// ------------------------------------------------------------ LoadFromQuery

class SignTableLoad : public ::testing::TestWithParam<TDbEngine>
{
protected:
    void SetUp() override
    {
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<dbtest::TestDatabase>(GetParam());
        session.LogonDatabase = db->logon();
        session.LogOn();
        ApplyMissingSchemaScripts(session);
    }
    void TearDown() override
    {
        // After a skipped or failed SetUp the session was never opened, so LogOff is called only
        // on a live one.
        if (session.Connected())
            session.LogOff();
    }
    // A default QVariant stands for a missing name or number, which the loading test expects back
    // as an empty string.
    void addMain(const QString &tma, const QVariant &name, const QVariant &cp)
    {
        TOracleQuery q;
        q.Session = &session;
        q.SetSQLText("INSERT INTO MAIN (TMA, NAME, CP) VALUES (:TMA, :NAME, :CP)");
        q.DeclareVariable("TMA", otString);
        q.DeclareVariable("NAME", otString);
        q.DeclareVariable("CP", otInteger);
        q.SetVariable("TMA", tma);
        q.SetVariable("NAME", name);
        q.SetVariable("CP", cp);
        q.Execute();
    }

    // Declared before the session, so the session is destroyed first and the database outlives it.
    std::unique_ptr<dbtest::TestDatabase> db;
    TOracleSession session;
};

TEST_P(SignTableLoad, AddsRowsFromTheCurrentRowOn)
{
    addMain("00000001", "Первый", 1);
    addMain("00000002", "Второй", 2);
    addMain("00000003", QVariant(), 3);
    addMain("00000004", "Без КП", QVariant());

    TOracleQuery q;
    q.Session = &session;
    q.SetSQLText("SELECT MAIN.TMA, MAIN.NAME, MAIN.CP, "
                 "CASE WHEN MAIN.CP = 2 THEN 'ПС Вторая' END AS NAME_CP FROM MAIN ORDER BY MAIN.TMA");
    q.Execute();
    // Leaves the query on the second row. LoadFromQuery carries on from there to the end without
    // rewinding, so the first record must be absent below.
    q.Next(); // rows before the current one are not read

    TSignTable t(4);
    t.LoadFromQuery(q);
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is restored";
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == "*** ОЖИДАЙТЕ! ***")
            << "the wait window is closed";

    TSignRec r;
    t.GetValue_("00000001", r);
    EXPECT_TRUE(r.TMA.isEmpty());

    t.GetValue_("00000002", r);
    EXPECT_EQ(r.TMA, "00000002");
    EXPECT_EQ(r.Name, "Второй");
    EXPECT_EQ(r.CP, "2");
    EXPECT_EQ(r.NameCP, "ПС Вторая");

    // A fresh record, so that nothing left from the previous lookup can pass for a field of this
    // one.
    r = TSignRec();
    t.GetValue_("00000003", r);
    EXPECT_EQ(r.TMA, "00000003");
    EXPECT_EQ(r.Name, "");
    EXPECT_EQ(r.CP, "3");
    EXPECT_EQ(r.NameCP, "");

    r = TSignRec();
    t.GetValue_("00000004", r);
    EXPECT_EQ(r.Name, "Без КП");
    EXPECT_EQ(r.CP, "");
}

TEST_P(SignTableLoad, ColumnsMissingFromTheQueryReadAsEmpty)
{
    addMain("00000001", "Первый", 1);
    TOracleQuery q;
    q.Session = &session;
    q.SetSQLText("SELECT TMA, NAME FROM MAIN");
    q.Execute();
    TSignTable t(1);
    t.LoadFromQuery(q);
    TSignRec r;
    t.GetValue_("00000001", r);
    EXPECT_EQ(r.Name, "Первый");
    EXPECT_EQ(r.CP, "");
    EXPECT_EQ(r.NameCP, "");
}

INSTANTIATE_TEST_SUITE_P(Engines, SignTableLoad, DBTEST_ENGINES);
