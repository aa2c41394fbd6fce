// Finding elements of a scheme by name, address and number, one hit at a
// time, and the text rules of the map objects' address search.

#include "../topology/TopoTestSupport.h"
#include "editor/FindComp.h"
#include "elements/kinds/vexText.h"

namespace
{

// Gives each test a canvas to which elements are added in order. Their component index is what a
// search starts from and returns, so the order of creation decides the order of the hits.
class FindComp : public TopoFixture
{
public:
    void SetUp() override
    {
        TopoFixture::SetUp();
        registervexText();
        box->HorzScrollBar()->SetRange(5000);
        box->VertScrollBar()->SetRange(5000);
    }
    TMyComponent *named(const QString &text, const QString &hint = {})
    {
        TMyComponent *e = place<TDivision>(0, 40 * box->ComponentCount(), 10, 20, 10);
        e->SetText(text);
        e->SetHint(hint);
        return e;
    }
    TvexText *label(const QString &caption)
    {
        auto *t = new TvexText(box.get());
        t->SetParent(box.get());
        t->SetBounds(10, 300, 80, 16);
        t->SetCaption(caption);
        return t;
    }
    // Without further arguments a search accepts part of a name and disregards case. An empty
    // IgnoreChars means that blanks and signs are compared as they stand.
    static TFindCriteria byName(const QString &n, bool whole = false, bool cs = false, bool ignore = false)
    {
        TFindCriteria c;
        c.By = fbName;
        c.Name = n;
        c.WholeString = whole;
        c.CaseSensitive = cs;
        c.IgnoreChars = ignore ? FindIgnoreCharSet() : QString();
        return c;
    }
    // Finds the expected index by walking the canvas, independently of the search being tested.
    int indexOf(const TComponent *c) const
    {
        for (int i = 0; i < box->ComponentCount(); ++i)
            if (box->Components(i) == c)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(FindComp, IgnoreSetHoldsTheThirtyTwoCharacters)
{
    EXPECT_EQ(FindIgnoreCharSet(), QStringLiteral(" -+*/=<>%,.;:'\"_?!(){}[]\\|@#$&~^"));
    EXPECT_EQ(FindIgnoreCharSet().size(), 32);
}

TEST_F(FindComp, NameRulesOfTextsAndHints)
{
    TMyComponent *feeder = named(QStringLiteral("Фидер Южный-2"));
    // The short hint before the bar has two lines; the text behind the bar is the long hint, which
    // a name search leaves out.
    TMyComponent *hinted = named(QString(), QStringLiteral("Ввод 1\r\nТ-2 секция|долгая подсказка"));
    TvexText *caption = label(QStringLiteral("ПС Северная"));
    struct Case {
        TFindCriteria Criteria;
        const TMyControl *Element;
        bool Found;
    };
    // A whole-string search accepts either line of the short hint, or both joined by a blank. With
    // the ignored characters removed, "Фидер Южный-2" and "ФидерЮжный 2" both become "ФидерЮжный2"
    // and match; without that they differ.
    const Case cases[] = {
        {byName(QStringLiteral("южный")), feeder, true},
        {byName(QStringLiteral("южный"), false, true), feeder, false},
        {byName(QStringLiteral("фидер южный-2"), true), feeder, true},
        {byName(QStringLiteral("фидер"), true), feeder, false},
        {byName(QStringLiteral("ФидерЮжный 2"), false, false, true), feeder, true},
        {byName(QStringLiteral("ФидерЮжный 2")), feeder, false},
        {byName(QStringLiteral("Ввод 1"), true), hinted, true},
        {byName(QStringLiteral("Т-2 секция"), true), hinted, true},
        {byName(QStringLiteral("Ввод 1 Т-2 секция"), true), hinted, true},
        {byName(QStringLiteral("долгая")), hinted, false},
        {byName(QStringLiteral("северная")), caption, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindMatches(c.Element, c.Criteria), c.Found) << c.Criteria.Name.toStdString();
    // The same text matched above, so the element's invisibility alone must rule it out.
    feeder->SetInvisible(true);
    EXPECT_FALSE(FindMatches(feeder, byName(QStringLiteral("южный"))));
}

TEST_F(FindComp, ForwardSearchEndsWithoutWrappingAndBackSearchesFromTheLast)
{
    TMyComponent *a = named(QStringLiteral("Ячейка 1"));
    named(QStringLiteral("Шина"));
    TMyComponent *b = named(QStringLiteral("Ячейка 2"));
    const TFindCriteria c = byName(QStringLiteral("ячейка"));
    QString msg;
    EXPECT_EQ(FindAllComp(box.get(), c, 0, fdForward, &msg), indexOf(a));
    EXPECT_TRUE(a->SelectTMA());
    // The next search starts one past the last hit; starting at the hit itself would find it
    // again.
    EXPECT_EQ(FindAllComp(box.get(), c, LastFindIndex(box.get()) + 1, fdForward, &msg), indexOf(b));
    EXPECT_FALSE(a->SelectTMA()) << "the previous hit loses its highlight";
    EXPECT_TRUE(b->SelectTMA());
    // Runs twice to show that the position stops at ComponentCount: it neither wraps to the first
    // element nor moves on with each failed search.
    for (int i = 0; i < 2; ++i) {
        msg.clear();
        EXPECT_EQ(FindAllComp(box.get(), c, LastFindIndex(box.get()) + 1, fdForward, &msg), -1);
        EXPECT_EQ(msg, QStringLiteral("Поиск завершен."));
        EXPECT_EQ(LastFindIndex(box.get()), box->ComponentCount());
    }
    // With elements at 0, 1 and 2 the position is now 3, so going back starts at 2, the last one,
    // and finds it at once.
    EXPECT_EQ(FindAllComp(box.get(), c, LastFindIndex(box.get()) - 1, fdBackward, &msg), indexOf(b));
    msg.clear();
    // Starting from the beginning and finding nothing gives a different message from reaching the
    // end after earlier hits.
    EXPECT_EQ(FindAllComp(box.get(), byName(QStringLiteral("нет такого")), 0, fdForward, &msg), -1);
    EXPECT_EQ(msg, QStringLiteral("Поиск завершен безрезультатно!"));
}

TEST_F(FindComp, HitAtTheFirstComponentLosesItsHighlightToo)
{
    TMyComponent *first = named(QStringLiteral("Ввод"));
    // Index 0 is a real hit, not a sign for "none"; its highlight has to be removed like that of
    // any later one.
    ASSERT_EQ(indexOf(first), 0);
    named(QStringLiteral("Ввод резервный"));
    const TFindCriteria c = byName(QStringLiteral("ввод"));
    EXPECT_EQ(FindAllComp(box.get(), c, 0, fdForward), 0);
    EXPECT_TRUE(first->SelectTMA());
    EXPECT_EQ(FindAllComp(box.get(), c, 1, fdForward), 1);
    EXPECT_FALSE(first->SelectTMA());
}

TEST_F(FindComp, AddressAndNumberSearchesAndPositionsPerCanvas)
{
    TMyComponent *e = named(QStringLiteral("Выключатель"));
    // Address and number are set on the same element, so both kinds of search must return the same
    // index.
    e->SetTMA(QStringLiteral("11000123"));
    e->SetURI(42);
    TFindCriteria t;
    t.By = fbTMA;
    t.TMA = QStringLiteral("11000123");
    EXPECT_EQ(FindAllComp(box.get(), t, 0, fdForward), indexOf(e));
    TFindCriteria u;
    u.By = fbURI;
    u.URI = 42;
    EXPECT_EQ(FindAllComp(box.get(), u, 0, fdForward), indexOf(e));

    TMSB other(nullptr);
    // The position is kept for each canvas. A fresh one gives -1, so the usual "last plus one"
    // starts at 0, and asking about it leaves the first canvas's position alone.
    EXPECT_EQ(LastFindIndex(&other), -1) << "another canvas starts its own search";
    EXPECT_EQ(LastFindIndex(box.get()), indexOf(e));
}

TEST_F(FindComp, MapAddressMatchesWhateverTheBlanksAndCase)
{
    struct Case {
        const char *Typed, *Street, *House;
        bool Match;
    };
    // Blanks around the comma and letter case don't count, but the house must agree completely:
    // 12а is not 12. A lone comma matches nothing, even an object with neither street nor house.
    const Case cases[] = {
        {"Ленина , 12", "Ленина", "12", true},
        {"ленина,12", "ЛЕНИНА", "12", true},
        {"Ленина, 12а", "Ленина", "12", false},
        {",", "", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GISAddressMatches(QString::fromUtf8(c.Typed), QString::fromUtf8(c.Street),
                                    QString::fromUtf8(c.House)),
                  c.Match)
            << c.Typed;
    EXPECT_EQ(GISAddressText(QStringLiteral("Ленина"), QStringLiteral("12")), QStringLiteral("Ленина, 12"));
}
