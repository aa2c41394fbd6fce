// Ways through the topology: the bus-link report and switching paths.

#include "TopoTestSupport.h"

#include "platform/core/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
// Checks the searches that run over a built topology: traces from bus to bus, which go to a report
// file or a list of strings, and paths from one element to another. A test draws lines and
// switches into the fixture's box, calls BuildTopo, runs a search and compares the ways found with
// the drawing. Searches leave marks and colours in the topology they share, so several tests clear
// the chain or rebuild before searching again. A temporary folder is current during each test.
const QString CRLF = QStringLiteral("\r\n");

class TopoWays : public TopoFixture
{
protected:
    void SetUp() override
    {
        TopoFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        SetBusTraceNodes(false);
        SetBusTraceNodes(true); // the default table
    }
    void TearDown() override
    {
        // The folder has to stop being current before the destructor of dir removes it, since
        // Windows does not delete a process's current folder.
        QDir::setCurrent(previous);
        TopoFixture::TearDown();
    }
    static QByteArray report()
    {
        QFile f(BusTopologyFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // The hint has two lines, and the expected reports hold only the second: "ПС", a line break
    // and "B1" shows as B1.
    static void name(TMyComponent *e, const char *n) { e->SetMyHint(QStringLiteral("ПС") + CRLF + n); }

    // B1 on top, a feeder down through a breaker to B2.
    void feeder()
    {
        // Neighbours overlap by a pixel: l1 runs from 1 for 100 to 101 and the breaker starts at
        // 100, the breaker ends at 120 and l2 starts at 119, l2 ends at 219 and b2 lies at 218.
        b1 = hLine(1, 0, 0, 200, true);
        l1 = vLine(2, 100, 1, 100);
        q1 = place<TOff_Knife>(3, 90, 100, 20, 20);
        q1->SetShape(ltOff_KnifeVertical);
        l2 = vLine(4, 100, 119, 100);
        b2 = hLine(5, 0, 218, 200, true);
        name(b1, "B1");
        name(l1, "L1");
        name(q1, "Q1");
        name(l2, "L2");
        name(b2, "B2");
        box->BuildTopo();
    }

    QTemporaryDir dir;
    QString previous;
    TLine *b1 = nullptr, *l1 = nullptr, *l2 = nullptr, *b2 = nullptr;
    TOff_Knife *q1 = nullptr;
};

TEST_F(TopoWays, TheReportNamesEveryNodeOrOnlyTheBuses)
{
    feeder();
    ASSERT_TRUE(topo().AllTraceBus());
    // Each bus is a start in turn, so the one feeder gives two lines, one per direction.
    EXPECT_EQ(report(), toAnsi(QStringLiteral("B1 - L1 - Q1 - L2 - B2\r\nB2 - L2 - Q1 - L1 - B1\r\n")));
    SetBusTraceNodes(false);
    ASSERT_TRUE(topo().AllTraceBus());
    EXPECT_EQ(report(), QByteArray("B1 - B2\r\nB2 - B1\r\n"));
}

TEST_F(TopoWays, OneBusGivesItsWaysColouredAndNoFileWithoutAWay)
{
    feeder();
    EXPECT_EQ(topo().TraceBusToBus(b1, TPoint(10, 0), nullptr), 1);
    EXPECT_EQ(report(), toAnsi(QStringLiteral("B1 - L1 - Q1 - L2 - B2\r\n")));
    // The ways keep the chain colour, a real colour code.
    for (TMyComponent *e : {(TMyComponent *)b1, (TMyComponent *)l1, (TMyComponent *)q1, (TMyComponent *)b2})
        EXPECT_EQ(e->NTopoColor(), TopoColorChain) << e->URI();
    EXPECT_TRUE(box->ChainShown());

    // The first trace's report has to go, or the last check would find that file and could not
    // tell whether the second trace wrote one.
    QFile::remove(BusTopologyFileName());
    TLine *alone = hLine(6, 400, 400, 100, true);
    box->BuildTopo();
    EXPECT_EQ(topo().TraceBusToBus(alone, TPoint(10, 0), nullptr), 0);
    EXPECT_FALSE(QFile::exists(BusTopologyFileName()));
}

TEST_F(TopoWays, TwoParallelWaysGiveTwoLines)
{
    TLine *a = hLine(1, 0, 0, 300, true);
    TLine *b = hLine(2, 0, 200, 300, true);
    name(a, "A");
    name(b, "B");
    name(vLine(3, 50, 1, 199), "X");
    name(vLine(4, 250, 1, 199), "Y");
    box->BuildTopo();
    QStringList lines;
    EXPECT_EQ(topo().TraceBusToBus(a, TPoint(10, 0), &lines), 2);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("A - X - B"), QStringLiteral("A - Y - B")}));
}

TEST_F(TopoWays, AllTraceBusWithoutBusesWritesAnEmptyFile)
{
    vLine(1, 0, 0, 100);
    box->BuildTopo();
    ASSERT_TRUE(topo().AllTraceBus());
    EXPECT_EQ(report(), QByteArray());
    box->DropTopology();
    EXPECT_FALSE(topo().AllTraceBus());
}

// Buses that share feeders, a feeder crossing a middle bus, a bus whose
// trace marks joins but reaches no other bus, and a colour from elsewhere.
class TopoWaysShared : public TopoWays
{
protected:
    // B1, B2 and B3 lie at heights 0, 200 and 400. L6 and the branch L7, Q8, L9 both lead from B1
    // to B2, L10 joins B2 to B3, and L11 runs from 1 for 399 to B3, passing B2. A0 with D stands
    // apart at 600. Counted from 0 in order of placing, A0 is 0, B1 is 2 and L10 is 9, the indexes
    // the tests use.
    void shared()
    {
        name(hLine(1, 0, 600, 100, true), "A0");
        name(vLine(2, 50, 601, 80), "D");
        name(hLine(3, 0, 0, 300, true), "B1");
        name(hLine(4, 0, 200, 300, true), "B2");
        name(hLine(5, 0, 400, 300, true), "B3");
        name(vLine(6, 50, 1, 199), "L6");
        name(vLine(7, 250, 1, 100), "L7");
        auto *q = place<TOff_Knife>(8, 240, 100, 20, 20);
        q->SetShape(ltOff_KnifeVertical);
        name(q, "Q8");
        name(vLine(9, 250, 119, 81), "L9");
        name(vLine(10, 150, 201, 199), "L10");
        name(vLine(11, 280, 1, 399), "L11");
        box->BuildTopo();
    }
    // What a trace leaves behind: a string of join marks per section and a colour per resource,
    // with -1 for an empty slot so that positions still match.
    struct TState {
        QStringList Marks;
        std::vector<int> Colours;
        bool operator==(const TState &) const = default;
    };
    TState state()
    {
        TState s;
        for (const TTopoItem &it : topo().Items())
            for (const TTopoSection &sec : it.Sections) {
                QString m;
                for (TJoinChain c : sec.JoinInChain)
                    m += QString::number(int(c));
                s.Marks << m;
            }
        for (int i = 0; i < box->ResourceCount(); ++i)
            s.Colours.push_back(box->GetResource(i) ? box->GetResource(i)->NTopoColor() : -1);
        return s;
    }
    // The report as the bus loop gives it with a whole reset after every bus.
    QByteArray referenceReport()
    {
        QStringList lines;
        for (const TTopoItem &it : topo().Items()) {
            TMyComponent *e = it.Resource;
            if (!e || !IsBusKind(e) || it.Sections.empty())
                continue;
            // The point is an offset from the area's own corner, like TPoint(10, 0) in the other
            // traces: an area from 100 to 400 gives 150, not 250.
            const TRect &a = it.Sections.front().TopoArea.Rect;
            topo().TraceBusToBus(e, TPoint((a.Right - a.Left) / 2, (a.Bottom - a.Top) / 2), &lines);
            topo().HideChain();
        }
        QByteArray out;
        for (const QString &l : lines)
            out += toAnsi(l + CRLF);
        return out;
    }
};

TEST_F(TopoWaysShared, TheReportOfEveryBusEqualsTheBusLoopWithWholeResets)
{
    for (bool elements : {true, false})
        for (bool chainBefore : {false, true}) {
            SCOPED_TRACE(testing::Message() << "elements " << elements << " chain before " << chainBefore);
            SetBusTraceNodes(elements);
            shared();
            // Run before both halves, so that the reference loop and AllTraceBus start from the
            // same colours and, if asked for, the same shown chain.
            auto prepare = [&] {
                box->GetResource(9)->SetNTopoColor(32772); // coloured by the server view
                if (chainBefore)
                    topo().TraceBusToBus(box->GetResource(2), TPoint(10, 0), nullptr);
            };
            prepare();
            const QByteArray expected = referenceReport();
            const TState after = state();
            box->BuildTopo();
            prepare();
            ASSERT_TRUE(topo().AllTraceBus());
            EXPECT_EQ(report(), expected);
            // Equal text is not enough: the marks and colours left behind must match those of the
            // reference loop too.
            EXPECT_EQ(state(), after);
            EXPECT_FALSE(expected.isEmpty());
        }
}

TEST_F(TopoWaysShared, ClearingTheChainUndoesEveryMarkOfEveryTrace)
{
    shared();
    topo().TraceBusToBus(box->GetResource(0), TPoint(10, 0), nullptr); // marks, no way
    // Nothing is cleared between the three searches, so the single ClearChain has to undo the
    // marks of them all.
    topo().ShowChain(box->GetResource(2), TPoint(10, 0), chpAll, TopoColorChain, TopoColorBreak);
    TAAMyComp ways;
    topo().FindAllPathes(box->GetResource(2), box->GetResource(9), ways);
    topo().ClearChain();
    for (const TTopoItem &it : topo().Items())
        for (const TTopoSection &sec : it.Sections)
            for (TJoinChain c : sec.JoinInChain)
                EXPECT_EQ(c, jcNotExamined) << it.Resource->URI();
}

// ---------------------------------------------------------------- switching paths

TEST_F(TopoWays, PathsRunFromTheRootToTheElement)
{
    feeder();
    TAAMyComp ways;
    topo().FindAllPathes(b1, b1, ways);
    ASSERT_EQ(ways.size(), 1u);
    EXPECT_EQ(ways.front(), (TAMyComp{b1, b1}));

    topo().ClearChain();
    topo().FindAllPathes(b1, l2, ways);
    // ways still held the path of the first search, so a size of 1 shows that a search replaces
    // the contents and does not append.
    ASSERT_EQ(ways.size(), 1u);
    EXPECT_EQ(ways.front(), (TAMyComp{b1, l1, q1, l2}));
    EXPECT_FALSE(topo().PathsCut());

    topo().ClearChain();
    // The last argument decides what is kept of a path: 7 leaves all four elements here, while the
    // next test gets only the breaker with 1 and nothing with 0.
    const TAAMyComp raw = topo().GetSwithers(b1, l2, 7);
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw.front(), (TAMyComp{b1, l1, q1, l2}));
}

TEST_F(TopoWays, OpenBreakersOnTheWayToAnOpenSwitchAreListedOnce)
{
    feeder();
    q1->SetOwnValue(0);
    // An open disconnector (kind 210) below, joined twice to the feeder's end.
    auto *sw = place<TOff_Knife>(6, 90, 300, 20, 20);
    sw->SetShape(ltOff_KnifeVertical);
    sw->SetOwnValue(0);
    TLine *down = vLine(7, 100, 219, 82);
    (void)down;
    box->BuildTopo();
    TAMyComp open = topo().FindOffSwithers(l1);
    EXPECT_EQ(std::count(open.begin(), open.end(), static_cast<TMyComponent *>(q1)), 1);

    // Only the breaker's value changes, so the topology is not built again; clearing the chain is
    // enough.
    q1->SetOwnValue(1);
    topo().ClearChain();
    TAAMyComp closed = topo().GetSwithers(b1, l2, 1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed.front(), (TAMyComp{q1}));
    EXPECT_TRUE(topo().GetSwithers(b1, l2, 0).front().empty());
}

TEST_F(TopoWays, AMeshedSchemeGivesDistinctWaysFromTheRootToTheElement)
{
    // A grid of 12 x 12 crossings joined by separate segments.
    const int n = 12, step = 60;
    TMyComponent *first = nullptr, *last = nullptr;
    int uri = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            // Segments are one pixel longer than the step, so each reaches the start of the next:
            // 0 to 61 against 60. The vertical one swaps the roles of r and c. first lies at the
            // top left; last, with r 11 and c 10, stands at 660 and runs down from 600 to the
            // bottom right corner.
            TLine *h = hLine(++uri, c * step, r * step, step + 1);
            TLine *v = vLine(++uri, r * step, c * step, step + 1);
            if (!first)
                first = h;
            last = v;
        }
    box->BuildTopo();
    TAAMyComp ways;
    topo().FindAllPathes(first, last, ways);
    // With a single way the comparison of pairs below would check nothing.
    ASSERT_GT(ways.size(), 1u);
    for (std::size_t i = 0; i < ways.size(); ++i) {
        EXPECT_EQ(ways[i].front(), first);
        EXPECT_EQ(ways[i].back(), last);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(ways[i], ways[j]);
    }
}

TEST_F(TopoWays, WaysWithoutTopologyAreEmpty)
{
    TLine *a = hLine(1, 0, 0, 100, true);
    EXPECT_TRUE(topo().GetSwithers(a, a, 255).empty());
    EXPECT_TRUE(topo().FindOffSwithers(a).empty());
}

} // namespace
