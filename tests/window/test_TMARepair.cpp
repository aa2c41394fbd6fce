// Wrong TMA type prefixes renamed in MAIN with their satellite rows, on
// SQLite and PostgreSQL, and the replacement of digits 3-5.

#include "foundation/db/FoundationDbFixture.h"

#include "editor/MScrBx.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Figure.h"
#include "elements/kinds/Live.h"
#include "window/TMARepair.h"
#include "window/UnitInit.h"

namespace
{

class TMARepairTest : public FoundationDbTest
{
protected:
    static void SetUpTestSuite() { initializeUnits(); }
    void SetUp() override
    {
        start(false);
        if (IsSkipped())
            return;
        ASSERT_TRUE(ConnectSession(base->ADatabase, false));
        box = std::make_unique<TMSB>(nullptr);
    }
    void TearDown() override
    {
        box.reset();
        FoundationDbTest::TearDown();
    }

public:
    template <class T> T *put(const QString &tma)
    {
        auto *e = new T(box.get());
        e->SetParent(box.get());
        e->SetTMA(tma);
        elements << e;
        return e;
    }
    void param(const QString &tma)
    {
        exec(base->ADatabase, "INSERT INTO MAIN (TMA, NAME, CP) VALUES (:T, :N, 7)",
             {{"T", tma}, {"N", "П " + tma}});
    }
    std::unique_ptr<TMSB> box;
    QList<TMyControl *> elements;
};

} // namespace

TEST_P(TMARepairTest, PrefixesFollowTheElementKind)
{
    struct Case {
        const char *Name;
        std::function<TMyControl *(TMARepairTest *)> Make;
        const char *Prefix;
    };
    const Case cases[] = {
        {"breaker 50 -> 00", [](TMARepairTest *t) { return t->put<TLive>("50000001"); }, "00"},
        {"breaker 51 -> 01", [](TMARepairTest *t) { return t->put<TLive>("51000001"); }, "01"},
        {"breaker 00 stays", [](TMARepairTest *t) { return t->put<TLive>("00000001"); }, ""},
        {"measurement 00 -> 10", [](TMARepairTest *t) { return t->put<TCurrent>("00000001"); }, "10"},
        {"measurement 51 -> 11", [](TMARepairTest *t) { return t->put<TCurrent>("51000001"); }, "11"},
        {"figure 00 -> 50", [](TMARepairTest *t) { return t->put<TFigure>("00000001"); }, "50"},
        {"figure 50 stays", [](TMARepairTest *t) { return t->put<TFigure>("50000001"); }, ""},
        {"text bus on a telesignal stays",
         [](TMARepairTest *t) {
             auto *c = t->put<TCurrent>("00000001");
             c->SetShowPPP(acText);
             return c;
         },
         ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CorrectedTMAPrefix(c.Make(this)), QLatin1String(c.Prefix)) << c.Name;
}

TEST_P(TMARepairTest, OneNewTMAPerOldOneWithItsSatelliteRows)
{
    param("50000001");
    param("00000007"); // the largest number of prefix 00 so far
    param("00000001");
    exec(base->ADatabase, "INSERT INTO HARD_TMA (TMA, H_TMA) VALUES ('50000001', 'H1')");
    TLive *a = put<TLive>("50000001");
    TLive *b = put<TLive>("50000001"); // the same parameter: the same new TMA
    TLive *kept = put<TLive>("00000001");
    QString error;
    int renamed = 0;
    ASSERT_TRUE(CorrectWrongTMAs(base->ADatabase, elements, error, &renamed)) << error.toStdString();
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(a->TMA(), "00000008");
    EXPECT_EQ(b->TMA(), "00000008");
    EXPECT_EQ(kept->TMA(), "00000001");
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE TMA='00000008'"), 1);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE TMA='50000001'"), 0);
    EXPECT_EQ(text(base->ADatabase, "SELECT H_TMA FROM HARD_TMA WHERE TMA='00000008'"), "H1");
    EXPECT_FALSE(base->ADatabase->InTransaction());
}

TEST_P(TMARepairTest, AFailedRenameChangesNothing)
{
    param("50000001");
    param("50000002");
    param("00000003"); // 00 goes on at 4: 50000001 -> 00000004, 50000002 -> 00000005
    exec(base->ADatabase, "INSERT INTO HARD_TMA (TMA, H_TMA) VALUES ('50000002', 'H2')");
    // A stray satellite row under the second new number: its rename breaks the key.
    exec(base->ADatabase, "INSERT INTO HARD_TMA (TMA, H_TMA) VALUES ('00000005', 'H5')");
    TLive *a = put<TLive>("50000001");
    TLive *b = put<TLive>("50000002");
    QString error;
    EXPECT_FALSE(CorrectWrongTMAs(base->ADatabase, elements, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(a->TMA(), "50000001");
    EXPECT_EQ(b->TMA(), "50000002");
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE TMA IN ('50000001', '50000002')"), 2);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM MAIN WHERE TMA IN ('00000004', '00000005')"), 0);
    EXPECT_FALSE(base->ADatabase->InTransaction());
}

TEST_P(TMARepairTest, DigitsThreeToFiveAreReplacedOnlyWithThreeCharacters)
{
    TLive *a = put<TLive>("00123456");
    TLive *b = put<TLive>("00999456");
    EXPECT_EQ(ReplaceTMADigits3to5(elements, "12", "77"), 0);
    EXPECT_EQ(ReplaceTMADigits3to5(elements, "123", "7777"), 0);
    EXPECT_EQ(ReplaceTMADigits3to5(elements, "123", "777"), 1);
    EXPECT_EQ(a->TMA(), "00777456");
    EXPECT_EQ(b->TMA(), "00999456");
}

TEST_P(TMARepairTest, InterlocksAndAlarmsFollowTheRenameAndASecondRunChangesNothing)
{
    param("50000001");
    param("50000002");
    param("00000003");
    param("00000009");
    // The breaker 50000001 is interlocked with 00000003 and is a member of
    // the generalised alarm 00000009.
    exec(base->ADatabase, "INSERT INTO VALID_STATES (TMA, VAL, LINK_TMA, LINK_VAL) VALUES ('00000003', 1, "
                          "'50000001', 0)");
    exec(base->ADatabase,
         "INSERT INTO GEN_ALARM_CONTENT (TMA, CONTENT, F_TYPE) VALUES ('00000009', '50000001', 0)");
    base->ADatabase->Commit();
    TLive *breaker = put<TLive>("50000001");
    // A breaker and a figure sharing a parameter want two types: it stays.
    TLive *shared = put<TLive>("50000002");
    TFigure *figure = put<TFigure>("50000002");
    QString error;
    int renamed = 0;
    ASSERT_TRUE(CorrectWrongTMAs(base->ADatabase, elements, error, &renamed)) << error.toStdString();
    EXPECT_EQ(renamed, 1);
    const QString fresh = breaker->TMA();
    EXPECT_EQ(fresh, "00000010");
    EXPECT_EQ(text(base->ADatabase, "SELECT LINK_TMA FROM VALID_STATES WHERE TMA='00000003'"), fresh);
    EXPECT_EQ(text(base->ADatabase, "SELECT CONTENT FROM GEN_ALARM_CONTENT WHERE TMA='00000009'"), fresh);
    EXPECT_EQ(shared->TMA(), "50000002");
    EXPECT_EQ(figure->TMA(), "50000002");

    const auto snapshot = [this] {
        QStringList out;
        for (TMyControl *e : elements)
            out << e->TMA();
        for (const char *sql : {"SELECT TMA FROM MAIN ORDER BY TMA", "SELECT LINK_TMA FROM VALID_STATES",
                                "SELECT CONTENT FROM GEN_ALARM_CONTENT"}) {
            TOracleQuery q;
            q.Session = base->ADatabase;
            q.SetSQLText(QLatin1String(sql));
            q.Execute();
            for (; !q.Eof(); q.Next())
                out << q.Field(0).AsString();
        }
        return out;
    };
    const QStringList once = snapshot();
    ASSERT_TRUE(CorrectWrongTMAs(base->ADatabase, elements, error, &renamed)) << error.toStdString();
    EXPECT_EQ(renamed, 0);
    EXPECT_EQ(snapshot(), once);
}

INSTANTIATE_TEST_SUITE_P(Engines, TMARepairTest, DBTEST_ENGINES);
