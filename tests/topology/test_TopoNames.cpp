// Two-line names derived from the drawing and the topology.

#include "TopoTestSupport.h"

#include "elements/kinds/vexText.h"
#include "platform/core/AnsiText.h"
#include "topology/TopoNames.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
const QString CRLF = QStringLiteral("\r\n");

class TopoNames : public TopoFixture
{
protected:
    TvexText *text(const QString &caption, int x, int y, int size = 10)
    {
        auto *t = new TvexText(box.get());
        t->SetParent(box.get());
        t->Font()->SetSize(size);
        t->SetCaption(caption);
        t->SetBounds(x, y, 20, 14);
        return t;
    }
};

TEST(TopoNamesText, SectionOfReadsDigitsAndRomanNumerals)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"", ""},       {"1С", "1"},      {"9", "9"},     {"0", ""},      {"I", "I"},
                 {"IСШ", "I"},   {"II", "II"},     {"IIСШ", "II"}, {"III", "III"}, {"IV", "IV"},
                 {"IVСШ", "IV"}, {"V", "V"},       {"VI", "VI"},   {"СШ", ""},     {"ТП", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(SectionOf(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TopoNamesText, AddFeederNoPutsVoltageAndCellAfterTheFirstPreferredToken)
{
    const struct {
        const char *own;
        bool ok;
        const char *out;
    } cases[] = {{"ВМ ФИДЕР", true, "ВМ-10 яч.5"},
                 {"ЛР ВМ", true, "ЛР ВМ-10 яч.5"}, // ВМ is preferred to ЛР
                 {"ТТ", true, "ТТ-10 яч.5"},
                 {"ВМ Т1", false, "ВМ Т1"},
                 {"ЯЧЕЙКА", false, "ЯЧЕЙКА"}};
    for (const auto &c : cases) {
        QString own = QString::fromUtf8(c.own);
        EXPECT_EQ(AddFeederNo(own, QStringLiteral("10"), QStringLiteral(" яч.5")), c.ok) << c.own;
        EXPECT_EQ(own, QString::fromUtf8(c.out)) << c.own;
    }
}

TEST_F(TopoNames, ASecondSectionTakesItsNameFromTheFirstSectionJoinedToIt)
{
    TLine *a = hLine(1, 0, 0, 100, true);
    TLine *II = hLine(2, 0, 30, 100, true);
    TLine *b = hLine(3, 0, 60, 100, true);
    vLine(4, 50, 31, 29); // joins II and b
    for (auto [bus, label] : {std::pair{a, "12"}, {II, "II"}, {b, "15"}}) {
        bus->SetText(QString::fromUtf8(label));
        bus->SetAlignText(atInside);
    }
    box->BuildTopo();
    ASSERT_TRUE(topo().FindCommonResource(II, b, -1));
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("topology.log"));
    TNameGenerator gen(topo());
    EXPECT_FALSE(gen.GenTextInBusHints(40, log));
    EXPECT_EQ(b->MyHint(), QStringLiteral("ТП-15") + CRLF + QStringLiteral("1С"));
    EXPECT_EQ(II->MyHint(), QStringLiteral("ТП-15") + CRLF + QStringLiteral("2С"));
    EXPECT_EQ(a->MyHint(), QStringLiteral("ТП-12") + CRLF + QStringLiteral("С"));
    ASSERT_EQ(gen.Log().size(), 1);
    EXPECT_TRUE(gen.Log().front().startsWith(QStringLiteral("Найдено несколько I-х секций")));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), toAnsi(gen.Log().front() + CRLF));
}

TEST_F(TopoNames, ASecondSectionWithoutNeighbourIsReportedAndKeepsItsHint)
{
    TLine *II = hLine(1, 0, 30, 100, true);
    II->SetText(QStringLiteral("II"));
    II->SetAlignText(atInside);
    II->SetMyHint(QStringLiteral("старое"));
    box->BuildTopo();
    TNameGenerator gen(topo());
    EXPECT_FALSE(gen.GenTextInBusHints(40, QString()));
    EXPECT_EQ(II->MyHint(), QStringLiteral("старое"));
    ASSERT_EQ(gen.Log().size(), 1);
    EXPECT_TRUE(gen.Log().front().contains(QStringLiteral("URI:1 )")));
}

TEST_F(TopoNames, A400VoltTransformerIsNamedFromItsText)
{
    auto *t = place<TTrans_2>(1, 0, 0, 20, 40);
    t->SetVoltage(10000);
    t->SetVoltage2(400);
    t->SetText(QStringLiteral("123") + CRLF + QStringLiteral("2"));
    auto *other = place<TTrans_2>(2, 100, 0, 20, 40);
    other->SetVoltage(110000);
    other->SetVoltage2(10000);
    other->SetText(QStringLiteral("7"));
    box->BuildTopo();
    std::vector<TMyComponent *> changed;
    TNameGenerator(topo()).GenTransBusHints(changed);
    EXPECT_EQ(t->MyHint(), QStringLiteral("ТП-123") + CRLF + QStringLiteral("Т 2"));
    EXPECT_TRUE(other->MyHint().isEmpty());
    EXPECT_EQ(changed, std::vector<TMyComponent *>{t});
}

TEST_F(TopoNames, ABusIsNamedFromItsLabelVoltageAndTheNearestLargeText)
{
    struct Case {
        const char *hint;
        const char *label; // a small text beside the bus, or none
        const char *expect;
    } cases[] = {
        {"I", nullptr, "ПС Южная\r\nIСШ 10"},
        {"2", nullptr, "ПС Южная\r\n2С 10"},
        {"", "2СШ", "ПС Южная\r\n2СШ 10"},
        {"", "1Т", "ПС Южная\r\n1С 10"},
        {"РП-5\r\nII", nullptr, "РП-5\r\nIIСШ 10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint);
        box = std::make_unique<TMSB>(nullptr);
        TLine *bus = hLine(1, 100, 100, 200, true);
        bus->SetVoltage(10000);
        bus->SetMyHint(QString::fromUtf8(c.hint));
        text(QStringLiteral("ПС Южная"), 100, 60, 12);
        if (c.label)
            text(QString::fromUtf8(c.label), 310, 95, 8);
        box->BuildTopo();
        TNameGenerator gen(topo());
        for (int i = 0; i < box->ControlCount(); ++i)
            gen.Texts.push_back(dynamic_cast<TMyControl *>(box->Controls(i)));
        std::vector<TMyComponent *> changed;
        gen.GenBusHints(10, changed);
        EXPECT_EQ(bus->MyHint(), QString::fromUtf8(c.expect));
        EXPECT_EQ(changed.size(), 1u);
    }
}

TEST_F(TopoNames, AFeederLineAndItsBreakerGetTheCellNumber)
{
    TLine *line = vLine(1, 100, 0, 200);
    line->SetVoltage(10000);
    line->SetMyHint(QStringLiteral("ПС-1") + CRLF + QStringLiteral("Л"));
    auto *cell = place<TMyPoint>(2, 95, 0, 10, 10);
    cell->SetText(QStringLiteral("5"));
    auto *k = place<TOff_Knife>(3, 90, 90, 20, 20);
    k->SetShape(ltOff_KnifeVertical);
    k->SetMyHint(QStringLiteral("ПС-1") + CRLF + QStringLiteral("ВМ"));
    box->BuildTopo();
    ASSERT_NE(signs(line, cell), -1);
    ASSERT_NE(signs(line, k), -1);
    std::vector<TMyComponent *> changed;
    TNameGenerator(topo()).GenHintsWithFiderNo(changed);
    EXPECT_EQ(line->MyHint(), QStringLiteral("ПС-1") + CRLF + QStringLiteral("Л-10 яч.5"));
    EXPECT_EQ(k->MyHint(), QStringLiteral("ПС-1") + CRLF + QStringLiteral("ВМ-10 яч.5"));
    EXPECT_EQ(changed.size(), 2u);
}

TEST_F(TopoNames, NothingIsNamedWithoutTopology)
{
    TLine *bus = hLine(1, 0, 0, 100, true);
    bus->SetMyHint(QStringLiteral("I"));
    TNameGenerator gen(topo());
    std::vector<TMyComponent *> changed;
    gen.GenBusHints(10, changed);
    gen.GenHintsWithFiderNo(changed);
    EXPECT_FALSE(gen.CurrentAsBusHints(40, QString()));
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(bus->MyHint(), QStringLiteral("I"));
}

} // namespace
