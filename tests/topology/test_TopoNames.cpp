// Two-line names derived from the drawing and the topology.

#include "TopoTestSupport.h"

#include "elements/kinds/vexText.h"
#include "platform/core/AnsiText.h"
#include "topology/TopoNames.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
// Checks how names are worked out from the drawing, its texts, voltages and joins. A name is a
// hint of two lines separated by this break: the object first, then the element in it. A test
// draws a scheme, gives some elements hints or texts, builds the topology and lets a
// TNameGenerator method rewrite the hints. Methods that take a changed list put the renamed
// elements there, so the tests can also see what was left alone. The derived fixtures supply a
// ready scheme of two buses joined by a line, one of them with a breaker.
const QString CRLF = QStringLiteral("\r\n");

class TopoNames : public TopoFixture
{
protected:
    // The bus test sets an object's name at size 12 and a label at 8, either side of the 10 it
    // passes to GenBusHints. The bounds are 20 by 14 whatever the caption.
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
    // The name is cut after the chosen token and gets the voltage and cell: ВМ ФИДЕР loses ФИДЕР
    // and becomes ВМ-10 яч.5, while text before the token stays, as in ЛР ВМ. On false the name
    // must be left as it was.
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
    // Buses a and b both lie 30 from II, so distance cannot choose between them; the line from II
    // to b does.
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
    // The label 15 of b gives the object, and II takes the same object as section 2. No second
    // section is joined to a, so its section has no number.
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
    // Numbered elements are all it needs: with a topology or before one is built.
    for (bool built : {true, false}) {
        SCOPED_TRACE(built);
        // The same box serves both passes, so the second uses new numbers and each pass frees its
        // elements at the end.
        auto *t = place<TTrans_2>(built ? 1 : 3, 0, 0, 20, 40);
        // Only this one has a 400 side; the other, 110000 to 10000, keeps its empty hint even
        // though it has a text.
        t->SetVoltage(10000);
        t->SetVoltage2(400);
        t->SetText(QStringLiteral("123") + CRLF + QStringLiteral("2"));
        auto *other = place<TTrans_2>(built ? 2 : 4, 100, 0, 20, 40);
        other->SetVoltage(110000);
        other->SetVoltage2(10000);
        other->SetText(QStringLiteral("7"));
        if (built)
            box->BuildTopo();
        else
            box->DropTopology();
        std::vector<TMyComponent *> changed;
        TNameGenerator(topo()).GenTransBusHints(changed);
        EXPECT_EQ(t->MyHint(), QStringLiteral("ТП-123") + CRLF + QStringLiteral("Т 2"));
        EXPECT_TRUE(other->MyHint().isEmpty());
        EXPECT_EQ(changed, std::vector<TMyComponent *>{t});
        t->Free();
        other->Free();
    }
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
        // The caller has to fill Texts before GenBusHints, which finds the object's name and the
        // label there.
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
    // The point covers y 0..10 at the top end of the line, and its text becomes the cell number of
    // both the line and the breaker on it.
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

// Two buses one above the other joined by a line; connection points at its
// ends when Cells.
class TopoLineNames : public TopoNames
{
protected:
    void scene(const char *Hint1, const char *Hint2, const char *LineHint, bool Cells)
    {
        box = std::make_unique<TMSB>(nullptr);
        b1 = hLine(1, 0, 0, 200, true);
        b2 = hLine(2, 0, 200, 200, true);
        line = vLine(3, 100, 1, 199);
        for (TLine *l : {b1, b2, line})
            l->SetVoltage(10000);
        b1->SetMyHint(QString::fromUtf8(Hint1));
        b2->SetMyHint(QString::fromUtf8(Hint2));
        line->SetMyHint(QString::fromUtf8(LineHint));
        // Each point is centred on one end of the line, so 3 is the cell at bus 1 and 4 the cell
        // at bus 2.
        if (Cells) {
            place<TMyPoint>(4, 96, -4, 9, 9)->SetText(QStringLiteral("3"));
            place<TMyPoint>(5, 96, 196, 9, 9)->SetText(QStringLiteral("4"));
        }
        box->BuildTopo();
    }
    TLine *b1 = nullptr, *b2 = nullptr, *line = nullptr;
};

TEST_F(TopoLineNames, ALineBetweenTwoBusesIsNamedFromTheirObjectsAndCells)
{
    // Buses of one object make the line a sectional link, СП. Two objects give both ends, with
    // cells where there are points and sections where not: ТП-5 яч.3 instead of ТП-5 1С. The
    // substation goes first although it is bus 2, and its cell, 4, becomes the line's number: Л 4.
    const struct {
        const char *bus1, *bus2, *line;
        bool cells;
        const char *expect;
    } cases[] = {
        {"ТП-5\r\n1С", "ТП-5\r\n2С", "", false, "ТП-5\r\nСП 10"},
        {"ТП-5\r\n1С", "ТП-5\r\n2С", "СП 6", false, "ТП-5\r\nСП 10"},
        {"ТП-5\r\n1С", "ТП-5\r\n2С", "ТП-5\r\nСП 6", false, "ТП-5\r\nСП 6"},
        {"ТП-5\r\n1С", "ТП-7\r\n2С", "", false, "ВЛ 10кВ\r\nТП-5 1С - ТП-7 2С"},
        {"ТП-5\r\n1С", "ТП-7\r\n2С", "", true, "ВЛ 10кВ\r\nТП-5 яч.3 - ТП-7 яч.4"},
        {"ТП-5\r\n1С", "ТП-7\r\n2С", "КЛ 10\r\nЛ-10", false, "КЛ 10\r\nТП-5 1С - ТП-7 2С"},
        // a substation's feeder: the substation first, its cell names the line
        {"ТП-5\r\n1С", "ПС-110 Южная\r\nIСШ", "", true, "ПС-110 Южная\r\nЛ 4 - ТП-5 яч.3"},
        {"ТП-5\r\n1С", "ПС-110 Южная\r\nIСШ", "", false, "ПС-110 Южная\r\nЛ - ТП-5"},
        {"ТП-5\r\n1С", "ТП-7\r\n2С", "ТП-5\r\nЛ-12 Лесная", false, "ТП-5\r\nЛ-12 Лесная"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bus2 << " / " << c.line << " cells " << c.cells);
        scene(c.bus1, c.bus2, c.line, c.cells);
        std::vector<TMyComponent *> changed;
        TNameGenerator(topo()).GenBusToBusLineHints(changed);
        EXPECT_EQ(line->MyHint(), QString::fromUtf8(c.expect));
        // A line whose hint comes out as it went in, such as ТП-5 with СП 6, is not listed as
        // changed.
        EXPECT_EQ(changed.size(), line->MyHint() == QString::fromUtf8(c.line) ? 0u : 1u);
    }
}

TEST_F(TopoLineNames, ABranchLineIsNamedAfterTheLineItLeaves)
{
    TLine *bus = hLine(1, 0, 0, 200, true);
    bus->SetMyHint(QStringLiteral("ТП-5\r\n1С"));
    TLine *down = vLine(2, 100, 1, 100);
    down->SetVoltage(10000);
    // branch starts at x 100, y 100, on the lower end of down, which spans y 1..101. Only one bus
    // touches down, so it takes the branch's name and adds отп. with the bus's object.
    TLine *branch = hLine(3, 100, 100, 150);
    branch->SetMyHint(QStringLiteral("ПС-1\r\nЛ-5 Северная"));
    box->BuildTopo();
    std::vector<TMyComponent *> changed;
    TNameGenerator(topo()).GenBusToBusLineHints(changed);
    EXPECT_EQ(down->MyHint(), QStringLiteral("ВЛ 10кВ\r\nЛ-5 Северная отп. ТП-5"));
    EXPECT_EQ(branch->MyHint(), QStringLiteral("ПС-1\r\nЛ-5 Северная"));
    EXPECT_EQ(changed, std::vector<TMyComponent *>{down});
}

TEST_F(TopoNames, AVoltageTransformerTakesTheObjectOfItsBus)
{
    TLine *bus = hLine(1, 0, 0, 200, true);
    bus->SetMyHint(QStringLiteral("ТП-5\r\n1С"));
    vLine(2, 100, 1, 100);
    // Both transformers hang from the same bus in the same way, so the difference in outcome comes
    // from their own hints, ТН-10 and Т-1.
    auto *tn = place<TTrans_2>(3, 90, 100, 20, 40);
    tn->SetMyHint(QStringLiteral("ТН-10"));
    vLine(4, 40, 1, 100);
    auto *t = place<TTrans_2>(5, 30, 100, 20, 40);
    t->SetMyHint(QStringLiteral("Т-1"));
    box->BuildTopo();
    std::vector<TMyComponent *> changed;
    TNameGenerator(topo()).GenTransHints(changed);
    EXPECT_EQ(tn->MyHint(), QStringLiteral("ТП-5\r\nТН-10"));
    EXPECT_EQ(t->MyHint(), QStringLiteral("Т-1"));
    EXPECT_EQ(changed, std::vector<TMyComponent *>{tn});
}

// A feeder from bus 1 (above) down a line to a breaker on bus 2 (below).
class TopoElementNames : public TopoNames
{
protected:
    void SetUp() override
    {
        TopoNames::SetUp();
        b1 = hLine(1, 0, 0, 200, true);
        b1->SetMyHint(QStringLiteral("ТП-987\r\n1С"));
        l1 = vLine(2, 100, 1, 100);
        k = place<TOff_Knife>(3, 90, 100, 20, 20);
        k->SetShape(ltOff_KnifeVertical);
        // Bus 2 at y 118 lies inside the breaker's picture, 100..120, so the breaker joins it
        // directly, with the line on its other side.
        b2 = hLine(4, 0, 118, 200, true);
        b2->SetMyHint(QStringLiteral("ТП-12\r\n2С"));
        for (TMyComponent *e : {(TMyComponent *)b1, (TMyComponent *)l1, (TMyComponent *)k, (TMyComponent *)b2})
            e->SetVoltage(10000);
        box->BuildTopo();
    }
    TLine *b1 = nullptr, *l1 = nullptr, *b2 = nullptr;
    TOff_Knife *k = nullptr;
};

TEST_F(TopoElementNames, AnElementIsNamedFromTheBusesOfItsLine)
{
    TMyComponent *r1 = nullptr, *r2 = nullptr, *p1 = nullptr, *p2 = nullptr;
    topo().GetRelBus(l1, r1, r2, p1, p2);
    ASSERT_EQ(r1, b1);
    ASSERT_EQ(r2, b2);
    // The breaker lies on bus 2: its object, and the far bus names it.
    const struct {
        const char *hint;
        // Variant 1 adds the voltage and the far bus with its section, ВН-10 ТП-987 1С; variant 2
        // adds just the far object's number, ВН 987. An object already in the hint, РП-3, stays in
        // place of the bus's.
        int variant;
        const char *expect;
    } cases[] = {
        {"ВН", 1, "ТП-12\r\nВН-10 ТП-987 1С"},
        {"ВН", 2, "ТП-12\r\nВН 987"},
        {"СВ", 1, "ТП-12\r\nСВ-10-1"},
        {"РП-3\r\nВН", 2, "РП-3\r\nВН 987"},
        {"ВН-10 ТП-5", 1, "ВН-10 ТП-5"}, // named already
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hint << " variant " << c.variant);
        k->SetMyHint(QString::fromUtf8(c.hint));
        TNameGenerator(topo()).GenCompHints2({k}, c.variant);
        EXPECT_EQ(k->MyHint(), QString::fromUtf8(c.expect));
    }
}

TEST_F(TopoElementNames, AnElementIsNamedFromItsLine)
{
    // The line's voltage suffix is dropped before its name is used: Л-5-10 gives Л-5, and the
    // breaker gets its own -10, so ВМ becomes ВМ-10 Л-5.
    const struct {
        const char *line, *hint, *expect;
    } cases[] = {
        {"ПС-1\r\nЛ-5-10", "ВМ", "ПС-1\r\nВМ-10 Л-5"},
        {"ВЛ\r\nЛ-7", "ВМ", "ЩИТ\r\nВМ-10 Л-7"},   // a line class is no object
        {"ПС-1\r\nСП-3", "ВМ", "ВМ"},               // a sectional link names nothing
        {"ПС-1\r\nЛ-5", "ВМ-10 Л-3", "ВМ-10 Л-3"}, // named already
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        l1->SetMyHint(QString::fromUtf8(c.line));
        k->SetMyHint(QString::fromUtf8(c.hint));
        TNameGenerator(topo()).GenCompHints1({k});
        EXPECT_EQ(k->MyHint(), QString::fromUtf8(c.expect));
    }
}

TEST_F(TopoNames, NothingIsNamedWithoutTopology)
{
    TLine *bus = hLine(1, 0, 0, 100, true);
    bus->SetMyHint(QStringLiteral("I"));
    TNameGenerator gen(topo());
    std::vector<TMyComponent *> changed;
    gen.GenBusHints(10, changed);
    gen.GenHintsWithFiderNo(changed);
    gen.GenBusToBusLineHints(changed);
    gen.GenTransHints(changed);
    gen.GenCompHints2({bus}, 1);
    gen.GenCompHints1({bus});
    EXPECT_FALSE(gen.CurrentAsBusHints(40, QString()));
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(bus->MyHint(), QStringLiteral("I"));
}

} // namespace
