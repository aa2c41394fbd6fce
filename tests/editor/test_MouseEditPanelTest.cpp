// The panel indication test of Ctrl+click and of every selection change: the
// rows in MAIN of the elements get the server time in the column of the test
// mode, bound by their address (a hostile address changes no other row), each
// committed by itself, on SQLite and PostgreSQL.

#include "foundation/db/FoundationDbFixture.h"

#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "elements/kinds/Live.h"
#include "elements/model/ElementTestSupport.h"
#include "elements/model/MyComp.h"
#include "platform/db/DbHelpers.h"

#include <QApplication>
#include <QMouseEvent>

namespace
{

class PanelTestStamp : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        registerElementModel();
        registerLive();
        registerMScrBx();
        start();
        connectAll();
        other = std::make_unique<TOracleSession>();
        other->LogonDatabase = mainDb->logon();
        other->LogOn();
        for (const QString &tma : rows)
            exec(other.get(), QStringLiteral("INSERT INTO MAIN (TMA, NAME) VALUES (:T, :N)"),
                 {{QStringLiteral("T"), tma}, {QStringLiteral("N"), QStringLiteral("Сигнал")}});
    }
    void TearDown() override
    {
        if (other)
            other->LogOff();
        FoundationDbTest::TearDown();
    }
    // Rows whose column is set, seen from another session (so only committed work).
    QStringList stamped(const QString &column)
    {
        TOracleQuery q;
        q.Session = other.get();
        q.SetSQLText(QStringLiteral("SELECT TMA FROM MAIN WHERE %1 IS NOT NULL ORDER BY TMA").arg(column));
        q.Execute();
        QStringList r;
        for (; !q.Eof(); q.Next())
            r << q.FieldAsString(QStringLiteral("TMA"));
        return r;
    }

    const QStringList rows{QStringLiteral("10000001"), QStringLiteral("10000002"),
                           QStringLiteral("1' OR '1'='1")};
    std::unique_ptr<TOracleSession> other;
};

TEST_P(PanelTestStamp, StampsOnlyTheRowOfTheAddressInTheColumnOfTheMode)
{
    struct Case {
        QString tma;
        int mode;
        QString column;
    } cases[] = {{QStringLiteral("10000001"), 1, QStringLiteral("DATE_SHIELD")},
                 {QStringLiteral("10000002"), 0, QStringLiteral("ACT_TIME")},
                 {QStringLiteral("1' OR '1'='1"), 1, QStringLiteral("DATE_SHIELD")}};
    QStringList shield, act;
    for (const Case &c : cases) {
        EXPECT_TRUE(StampPanelTest(c.tma, c.mode)) << c.tma.toStdString();
        (c.column == QStringLiteral("ACT_TIME") ? act : shield) << c.tma;
        shield.sort();
        EXPECT_EQ(stamped(QStringLiteral("DATE_SHIELD")), shield) << c.tma.toStdString();
        EXPECT_EQ(stamped(QStringLiteral("ACT_TIME")), act) << c.tma.toStdString();
    }
    // The stamp is the server's time of day, not a constant.
    const QDateTime t = ServerTime(*other);
    TOracleQuery q;
    q.Session = other.get();
    q.SetSQLText(QStringLiteral("SELECT DATE_SHIELD FROM MAIN WHERE TMA=:T"));
    q.SetVariable(QStringLiteral("T"), QStringLiteral("10000001"));
    q.Execute();
    EXPECT_LE(std::abs(q.FieldAsDate(QStringLiteral("DATE_SHIELD")).secsTo(t)), 120);
}

TEST_P(PanelTestStamp, CtrlClickStampsWhileATestIsArmedAndSelectsAnyway)
{
    TMSB box(nullptr);
    box.resize(400, 300);
    box.show();
    TMouseEdit ed(&box);
    ed.InstallAll();
    auto *b = new TLive(&box);
    b->SetBounds(10, 10, 33, 33);
    b->SetParent(&box);
    b->SetTMA(QStringLiteral("10000002"));
    ed.InstallHandlers(b);
    int mode = -1;
    ed.PanelTestMode = [&] { return mode; };
    auto ctrlClick = [&] {
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent ev(type, QPointF(25, 25), box.viewport()->mapToGlobal(QPointF(25, 25)),
                           Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                           Qt::ControlModifier);
            QApplication::sendEvent(box.viewport(), &ev);
        }
    };
    ctrlClick(); // no test armed
    EXPECT_TRUE(b->Select());
    EXPECT_TRUE(stamped(QStringLiteral("ACT_TIME")).isEmpty());
    mode = 0;
    ctrlClick();
    EXPECT_FALSE(b->Select());
    EXPECT_EQ(stamped(QStringLiteral("ACT_TIME")), QStringList{QStringLiteral("10000002")});
    EXPECT_TRUE(stamped(QStringLiteral("DATE_SHIELD")).isEmpty());
}

// Every change of the selection stamps each selected element with an address
// while a test is armed: the earlier selection too, not only the clicked one;
// an element without an address or without the address style is left out.
TEST_P(PanelTestStamp, EverySelectionChangeStampsTheWholeSelection)
{
    TMSB box(nullptr);
    box.resize(400, 300);
    box.show();
    TMouseEdit ed(&box);
    ed.InstallAll();
    auto place = [&](int x, const QString &tma) {
        auto *e = new TLive(&box);
        e->SetBounds(x, 10, 33, 33);
        e->SetParent(&box);
        e->SetTMA(tma);
        ed.InstallHandlers(e);
        return e;
    };
    TLive *first = place(10, QStringLiteral("10000001"));
    TLive *bare = place(60, QString());
    TLive *styleless = place(110, QStringLiteral("10000002"));
    styleless->SetMyControlStyle(styleless->MyControlStyle() - TMyControlStyle{mcsTMA});
    int reported = -1;
    ed.OnSelectAction = [&](int n) { reported = n; };
    for (TLive *e : {first, styleless}) {
        e->SetSelect(true);
        box.ListOfSelect->SetSel(e, true);
    }
    int mode = -1;
    ed.PanelTestMode = [&] { return mode; };
    ed.SelectionChanged(2); // nothing armed
    EXPECT_EQ(reported, 2);
    EXPECT_TRUE(stamped(QStringLiteral("DATE_SHIELD")).isEmpty());
    mode = 1;
    // Ctrl+click on the element without an address adds it to the selection.
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent ev(type, QPointF(75, 25), box.viewport()->mapToGlobal(QPointF(75, 25)), Qt::LeftButton,
                       type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(box.viewport(), &ev);
    }
    EXPECT_TRUE(bare->Select());
    EXPECT_EQ(reported, 3);
    EXPECT_EQ(stamped(QStringLiteral("DATE_SHIELD")), QStringList{QStringLiteral("10000001")});
    EXPECT_TRUE(stamped(QStringLiteral("ACT_TIME")).isEmpty());
    mode = 0;
    EXPECT_EQ(ed.StampSelection(), 1);
    EXPECT_EQ(stamped(QStringLiteral("ACT_TIME")), QStringList{QStringLiteral("10000001")});
}

INSTANTIATE_TEST_SUITE_P(Engines, PanelTestStamp, DBTEST_ENGINES);

} // namespace
