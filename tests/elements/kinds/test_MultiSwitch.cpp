// The multi-pole switch: pole count and order rules (a pole order is taken
// only as a whole permutation), value texts and states, the geometry of the
// circles and connection points without a paint, the drawing at 100 % and
// 200 %, and the stream round trip of every orientation.

#include "KindsTestSupport.h"

#include <cmath>

namespace
{

class MultiSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
        e = place<TMultiSwitch>(box.get(), 20, 20, "M1");
    }
    std::unique_ptr<TKindsScheme> box;
    TMultiSwitch *e = nullptr;
};

TRect shifted(const TMultiSwitch *m, int l, int t, int r, int b)
{
    return TRect(m->PctLeft() + l, m->PctTop() + t, m->PctLeft() + r, m->PctTop() + b);
}

} // namespace

TEST_F(MultiSwitchTest, ConstructionDefaults)
{
    TMultiSwitch m(nullptr);
    EXPECT_EQ(m.MyTag_(), 235);
    EXPECT_EQ(m.KindLabel(), QStringLiteral("Мультипереключатель"));
    EXPECT_TRUE(m.MyKindFlags().contains(mkfElectricChain));
    EXPECT_TRUE(m.MyKindFlags().contains(mkfBreaker));
    EXPECT_EQ(m.Priority, 113);
    EXPECT_EQ(m.PctWidth(), 32);
    EXPECT_EQ(m.PctHeight(), 32);
    EXPECT_EQ(m.MinConstrValue(), 1);
    EXPECT_EQ(m.MaxConstrValue(), 3);
    EXPECT_EQ(m.AnchorPointCount(), 4);
    EXPECT_EQ(m.ArrOfPoint().size(), 10u);
    EXPECT_EQ(m.PoleOrder(), QStringLiteral("1;2;3"));
    EXPECT_EQ(m.PoleDiameter(), 4);
    EXPECT_EQ(m.PoleOff(), 0);
    EXPECT_EQ(m.GetAnchorPoint(4), NullPoint);
    EXPECT_EQ(m.GetAnchorPoint(-1), NullPoint);
}

TEST_F(MultiSwitchTest, PoleCountKeepsTheOrder)
{
    e->SetPoleCount(1);
    EXPECT_EQ(e->PoleCount(), 2);
    EXPECT_EQ(e->AnchorPointCount(), 3);
    e->SetPoleCount(3);
    e->SetPoleOrder(QStringLiteral("3;1;2"));
    e->SetPoleCount(5);
    EXPECT_EQ(e->PoleOrder(), QStringLiteral("3;1;2;4;5"));
    EXPECT_EQ(e->MaxConstrValue(), 5);
    EXPECT_EQ(e->ArrOfPoint().size(), 14u);
    // Cutting a pole that the order still places gives the natural order back.
    e->SetPoleOrder(QStringLiteral("5;1;2;3;4"));
    e->SetPoleCount(4);
    EXPECT_EQ(e->PoleOrder(), QStringLiteral("1;2;3;4"));
    // A hostile count from a file is cut.
    e->SetPoleCount(2000000000);
    EXPECT_EQ(e->PoleCount(), TMultiSwitch::MaxPoleCount);
}

TEST_F(MultiSwitchTest, PoleOrderIsTakenOnlyAsAWholePermutation)
{
    const struct {
        const char *text;
        const char *error; // null: accepted
        const char *after;
    } cases[] = {
        {"3;1;2", nullptr, "3;1;2"},
        {" 2 ; 3 ;1 ", nullptr, "2;3;1"},
        {"1;2;3;7", nullptr, "1;2;3"}, // parts beyond the count are not read
        {"1;4;2", "Номер полюса 4 не в пределах 1..3", "1;2;3"},
        {"0;1;2", "Номер полюса 0 не в пределах 1..3", "1;2;3"},
        {"1;1;2", "Номер полюса 1 повторяется", "1;2;3"},
        {"1;x;2", "'x' is not a valid integer value", "1;2;3"},
        {"1;2", "'' is not a valid integer value", "1;2;3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        e->SetPoleOrder(QStringLiteral("1;2;3"));
        QString error;
        try {
            e->SetPoleOrder(QString::fromUtf8(c.text));
        } catch (const Exception &x) {
            error = x.Message();
        }
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
        EXPECT_EQ(e->PoleOrder(), QString::fromUtf8(c.after));
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(e->PoleIndex(e->PoleNum(i)), i);
    }
}

TEST_F(MultiSwitchTest, ValueTextsAndStates)
{
    e->SetPoleOff(2);
    const struct {
        double v;
        const char *label;
        int state;
        int pole;
    } cases[] = {
        {1, "Позиция 1", 1, 1},    {2, "Позиция 2", 0, 2},  {3, "Позиция 3", 1, 3}, {2.6, "Позиция 3", 1, 3},
        {0.7, "Позиция 1", -2, 1}, {0.3, "Неиспр.", -2, 0}, {0, "Неиспр.", -2, 0},  {-1, "Неиспр.", -2, 0},
        {4, "Неиспр.", -2, 0},     {NAN, "Неиспр.", -2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v);
        e->SetOwnValue(c.v);
        EXPECT_EQ(e->GetValueLabel(c.v), QString::fromUtf8(c.label));
        EXPECT_EQ(e->OffOnState(), c.state);
        EXPECT_EQ(e->ConnectedPole(), c.pole);
    }
    const int angles[4] = {3, 2, 1, 0};
    for (int d = 0; d < 4; ++d) {
        e->SetDirection(TDirection(d));
        EXPECT_EQ(e->AngleRotate(), angles[d]);
    }
}

TEST_F(MultiSwitchTest, GeometryWithoutAPaint)
{
    // 32 x 32, no margins, diameter 4: spacing 14, circles at y 0, 14, 28 on
    // the right edge, the common pole at y 14 on the left edge.
    TMultiSwitch m(nullptr);
    EXPECT_EQ(m.PolePctRect(0), shifted(&m, 0, 14, 4, 18));
    EXPECT_EQ(m.PolePctRect(1), shifted(&m, 28, 0, 32, 4));
    EXPECT_EQ(m.PolePctRect(3), shifted(&m, 28, 28, 32, 32));
    EXPECT_EQ(m.PolePctRect(4), TRect(0, 0, 0, 0));
    EXPECT_EQ(m.GetAnchorPoint(0), TPoint(m.PctLeft() + 2, m.PctTop() + 16));
    EXPECT_EQ(m.GetAnchorPoint(3), TPoint(m.PctLeft() + 30, m.PctTop() + 30));
    m.SetPoleOrder(QStringLiteral("3;1;2"));
    EXPECT_EQ(m.PolePctRect(3), shifted(&m, 28, 0, 32, 4));
    // Turned a quarter: the common pole at the top, the poles along the bottom.
    m.SetDirection(pp90);
    EXPECT_EQ(m.PolePctRect(0), shifted(&m, 14, 0, 18, 4));
    EXPECT_EQ(m.PolePctRect(3), shifted(&m, 28, 28, 32, 32));
    EXPECT_EQ(m.GetAnchorPoint(1), TPoint(m.PctLeft() + 30, m.PctTop() + 30));
    // Margins named by the unturned sides: MarginLeft moves the common pole.
    m.SetDirection(pp0);
    m.SetMarginLeft(3);
    m.SetMarginTop(2);
    m.SetMarginBottom(2);
    EXPECT_EQ(m.PolePctRect(0), shifted(&m, 3, 14, 7, 18));
    EXPECT_EQ(m.PolePctRect(3), shifted(&m, 28, 2, 32, 6));
}

TEST_F(MultiSwitchTest, Drawing)
{
    for (int scale : {100, 200}) {
        SCOPED_TRACE(scale);
        box->SetScale(scale);
        const int k = scale / 100;
        // The arm to the first position runs up from the common pole; its middle:
        const TRect c0 = e->PolePctRect(0), c1 = e->PolePctRect(1);
        const int mx = (c0.Right + c1.Left) / 2, my = (c0.Top + c0.Bottom + c1.Top + c1.Bottom) / 4;
        e->SetOwnValue(1);
        EXPECT_GT(countColor(box.get(), e, TRect(mx - k, my - 2 * k, mx + k + 1, my + 2 * k + 1), TestOn), 0);
        EXPECT_EQ(probe(box.get(), e, c1.Left, (c1.Top + c1.Bottom) / 2), TestOn);
        e->SetOwnValue(0.3); // rounds to no pole: circles only, no arm
        EXPECT_EQ(countColor(box.get(), e, TRect(mx - k, my - 2 * k, mx + k + 1, my + 2 * k + 1), TestOff),
                  0);
        EXPECT_EQ(probe(box.get(), e, c1.Left, (c1.Top + c1.Bottom) / 2), TestOff);
        e->SetPoleOff(1);
        e->SetOwnValue(1); // the off position: the arm in the off colour
        EXPECT_GT(countColor(box.get(), e, TRect(mx - k, my - 2 * k, mx + k + 1, my + 2 * k + 1), TestOff),
                  0);
        e->SetPoleOff(0);
    }
}

TEST_F(MultiSwitchTest, EveryOrientationRoundTrips)
{
    for (int d = 0; d < 4; ++d) {
        auto *m = place<TMultiSwitch>(box.get(), 60 + 40 * d, 60, QStringLiteral("D%1").arg(d).toLatin1());
        m->SetDirection(TDirection(d));
        m->SetPoleCount(3 + d);
        m->SetPoleOrder(d == 1 ? QStringLiteral("4;3;2;1") : m->PoleOrder());
        m->SetMarginLeft(d);
        m->SetMarginTop(2 * d);
        m->SetPoleOff(d % 3);
        m->SetRegul(d == 2);
        m->SetOwnValue(d + 1);
    }
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    EXPECT_TRUE(text.contains(QStringLiteral("PoleOrder = '4;3;2;1'")));
    EXPECT_TRUE(text.contains(QStringLiteral("Direction = pp270")));
    auto back = readScheme(first);
    auto *m = dynamic_cast<TMultiSwitch *>(back->FindComponent(QStringLiteral("D1")));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->PoleCount(), 4);
    EXPECT_EQ(m->PoleOrder(), QStringLiteral("4;3;2;1"));
    EXPECT_EQ(m->Direction(), pp90);
    EXPECT_EQ(writeScheme(back.get()), first);
    TMultiSwitch copy(nullptr);
    copy.Assign(m);
    EXPECT_EQ(copy.PoleOrder(), QStringLiteral("4;3;2;1"));
    EXPECT_EQ(copy.MarginTop(), 2);
    EXPECT_EQ(copy.PoleOff(), 1);
}
