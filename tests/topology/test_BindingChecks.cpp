// Elements sharing a TMA, additional TMA numbering and the comparison of two
// schemes.

#include "TopoTestSupport.h"

#include "elements/kinds/Off_knf.h"
#include "topology/BindingChecks.h"

namespace
{

// Works on element lists in component order, which is creation order here, so expected lists can
// be written in the order of the knife() calls.
class BindingChecksTest : public TopoFixture
{
protected:
    TOff_Knife *knife(int uri, int x, int y, const QString &tma, int sub = 0, const QString &hint = {})
    {
        auto *e = place<TOff_Knife>(uri, x, y, 20, 20);
        e->SetTMA(tma);
        e->SetSubTMA(sub);
        e->SetMyHint(hint);
        return e;
    }
    // Walks the components by index and keeps those that are TMyControl, skipping anything else
    // the box owns. A null box means the fixture's own.
    QList<TMyControl *> elements(TMyScrollBox *b = nullptr)
    {
        if (!b)
            b = box.get();
        QList<TMyControl *> out;
        for (int i = 0; i < b->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<TMyControl *>(b->Components(i)))
                out << e;
        return out;
    }
    // Gives one flag per element at the same index, so a whole selection is compared in one
    // expectation.
    static QList<bool> selected(const QList<TMyControl *> &Elements)
    {
        QList<bool> out;
        for (TMyControl *e : Elements)
            out << e->Select();
        return out;
    }
};

} // namespace

// The 5 and 7 passed in are offsets added to the element's centre, and the expected coordinates
// are computed the same way. The hint's line break must come out as a single space, keeping each
// element on one log line. The third element has another TMA, so it gets no line and stays
// unselected.
TEST_F(BindingChecksTest, ThreeElementsWithOneTMAGiveThreeLinesInTheLogFormat)
{
    TOff_Knife *a = knife(7, 100, 40, "10000001", 0, "ПС Южная\r\nЯч. 5");
    knife(8, 200, 40, "10000001", 1);
    knife(0, 10, 10, "20000002");
    knife(9, 300, 60, "10000001", 0);
    QStringList lines;
    FindDupleTMA(elements(), false, 5, 7, lines);
    const QString label = a->KindLabel();
    const int cx = a->Left() + a->Width() / 2 + 5, cy = a->Top() + a->Height() / 2 + 7;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Несколько элементов с одинаковым ТМА='10000001'.  Доб.ТМА:0  ") +
                            label +
                            QStringLiteral(" \"ПС Южная Яч. 5.  URI:7  Координаты [%1;%2].").arg(cx).arg(cy));
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral("Несколько элементов с одинаковым ТМА='10000001'.  Доб.ТМА:1  ")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(".  URI:8  Координаты [")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(".  URI:9  Координаты [")));
    EXPECT_EQ(selected(elements()), (QList<bool>{true, true, false, true}));
}

TEST_F(BindingChecksTest, MainAndExtendedModes)
{
    struct Case {
        const char *Name;
        bool Extended;
        QList<int> Subs;
        QList<bool> Found;
    };
    // Main mode compares the TMA alone, so sub-TMAs 1 and 2 still make a pair. Extended mode needs
    // both to agree: 1 and 2 differ, 3 and 3 match.
    const Case cases[] = {
        {"main mode: one TMA, any sub-TMA", false, {1, 2}, {true, true}},
        {"extended mode: sub-TMAs 1 and 2 differ", true, {1, 2}, {false, false}},
        {"extended mode: same sub-TMA", true, {3, 3}, {true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new box for each case, since elements left from the case before share the same TMA and
        // would be found too.
        box = std::make_unique<TMSB>(nullptr);
        knife(1, 0, 0, "10000001", c.Subs[0]);
        knife(2, 50, 0, "10000001", c.Subs[1]);
        QStringList lines;
        FindDupleTMA(elements(), c.Extended, 0, 0, lines);
        EXPECT_EQ(selected(elements()), c.Found);
        EXPECT_EQ(lines.isEmpty(), !c.Found[0]);
    }
}

TEST_F(BindingChecksTest, EmptyTMAsNeverMatchAndSelectionIsCleared)
{
    // Starts out selected, so the final expectation shows that a search without matches still
    // clears an earlier selection.
    knife(1, 0, 0, "")->SetSelect(true);
    knife(2, 50, 0, "");
    knife(3, 100, 0, "10000002");
    QStringList lines;
    FindDupleTMA(elements(), false, 0, 0, lines);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(selected(elements()), (QList<bool>{false, false, false}));
}

TEST_F(BindingChecksTest, AdditionalTMAsAreNumberedPerTMAInComponentOrder)
{
    // The starting value 9 is one the numbering never gives here, so a 0 in the result proves it
    // was written. TMA 10000001 occurs first, second and fourth and gets 0, 1 and 2, while
    // 20000002 has its own count starting at 0.
    knife(1, 0, 0, "10000001", 9);
    knife(2, 0, 0, "10000001", 9);
    knife(3, 0, 0, "20000002", 9);
    knife(4, 0, 0, "10000001", 9)->SetSelect(true);
    knife(5, 0, 0, "1000001", 7);  // seven characters: kept
    knife(6, 0, 0, "1000000A", 5); // not a decimal number: kept
    EXPECT_TRUE(GenSubTMA(elements()));
    QList<int> subs;
    for (TMyControl *e : elements())
        subs << e->SubTMA();
    EXPECT_EQ(subs, (QList<int>{0, 1, 0, 2, 7, 5}));
    EXPECT_EQ(selected(elements()), QList<bool>(6, false));
    // The second run finds the numbers already right and returns false: the result tells whether
    // anything changed.
    EXPECT_FALSE(GenSubTMA(elements()));
}

TEST_F(BindingChecksTest, ComparisonFindsTheDifferencesBothWays)
{
    TMSB other(nullptr);
    // Sets exact bounds without place() and gives no URI, so elements are matched by what is set
    // here: position, TMA and hint.
    auto put = [](TMSB *b, int x, const QString &tma, const QString &hint) {
        auto *e = new TOff_Knife(b);
        e->SetParent(b);
        e->SetBounds(x, 10, 20, 20);
        e->SetTMA(tma);
        e->SetMyHint(hint);
        return e;
    };
    put(box.get(), 0, "10000001", "А");
    put(box.get(), 30, "10000002", "Б");
    put(box.get(), 60, "10000003", "В"); // moved in the other
    put(box.get(), 90, "10000004", "Г"); // twin taken once
    put(box.get(), 90, "10000004", "Г");
    put(&other, 30, "10000002", "Б");
    put(&other, 0, "10000001", "А");
    put(&other, 61, "10000003", "В");
    put(&other, 90, "10000004", "Г");
    put(&other, 120, "10000005", "Д"); // only in the other
    QList<bool> differs, unmatched;
    // The first result runs parallel to the first list and the second to the other list. Both
    // elements at x = 90 look alike, but the other scheme has one such element; the first takes it
    // and the second, index 4, is left as a difference. A shift of one pixel, 60 against 61, is
    // enough to part a pair.
    CompareSchemes(elements(), elements(&other), differs, unmatched);
    EXPECT_EQ(differs, (QList<bool>{false, false, true, false, true}));
    EXPECT_EQ(unmatched, (QList<bool>{false, false, true, false, true}));

    // A component with another TMA or colour code is no twin.
    elements(&other)[1]->SetTMA("10000009");
    // The lists are ordered differently: index 1 in the other scheme is the former twin of index 0
    // here, hence differs[0] and unmatched[1].
    CompareSchemes(elements(), elements(&other), differs, unmatched);
    EXPECT_TRUE(differs[0]);
    EXPECT_TRUE(unmatched[1]);
}

TEST_F(BindingChecksTest, TheLogLineIsReadBackFromWhatTheProgramWroteNeverFromTheHint)
{
    // These hints imitate the fields the program itself writes after the hint. With the third one
    // the line holds both URI:99 and the real URI:22, and the parser must return 22 and the real
    // coordinates.
    const char *hints[] = {
        "URI:7", "Яч. [1;1]", "x.  URI:99  Координаты [5;5].", "a.  URI:4", "b.  Координаты [3;3]", ""};
    int uri = 20;
    for (const char *h : hints) {
        SCOPED_TRACE(h);
        TOff_Knife *e = knife(uri, 100, 40, "10000001", 0, QString::fromUtf8(h));
        // The negative coordinate checks that the sign survives writing and reading back.
        const QString line = DupleTMALine(e, 123, -45);
        int readUri = -1;
        TPoint at;
        ASSERT_TRUE(ParseDupleTMALine(line, readUri, at)) << line.toStdString();
        EXPECT_EQ(readUri, uri);
        EXPECT_EQ(at, TPoint(123, -45));
        ++uri;
    }
    // An element that is no component names none, whatever its hint says.
    auto *plain = new TMyControl(box.get());
    plain->SetParent(box.get());
    plain->SetTMA(QStringLiteral("10000001"));
    plain->SetMyHint(QStringLiteral("x.  URI:7  Координаты [1;1]"));
    // Starts at -1, the value for no component, so the 7 in the hint would show up if it were
    // taken for a URI.
    int readUri = -1;
    TPoint at;
    ASSERT_TRUE(ParseDupleTMALine(DupleTMALine(plain, 8, 9), readUri, at));
    EXPECT_EQ(readUri, -1);
    EXPECT_EQ(at, TPoint(8, 9));
    // A line of another log format is refused even though it contains a URI.
    EXPECT_FALSE(ParseDupleTMALine(QStringLiteral("[Ошибка 1] Элемент URI:3"), readUri, at));
}
