// Elements replaced by another kind on the open scheme: properties, number,
// parent and handlers go over, the geometry follows each command's rule; and
// the sectional-link abbreviations.

#include "WindowTestSupport.h"

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Figure.h"
#include "elements/kinds/Motor.h"
#include "elements/kinds/OffOn.h"
#include "elements/kinds/Off_Grnd.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/ShOff_Grnd.h"
#include "elements/kinds/Trans_2.h"
#include "elements/kinds/vexBtn.h"
#include "elements/model/Any.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoliLine.h"
#include "window/ElementReplacements.h"
#include "window/SectionLinkNames.h"

namespace
{

// Builds a small scheme in a fresh box for each test, runs one replacement command on it and
// checks what the box then holds. The helpers create elements with the box as owner and parent,
// and all() finds the results by walking the box's components. Since a command replaces objects, a
// test records the old picture rectangle first and fetches the new element by type afterwards, not
// through its old pointer. Pictures are compared in canvas coordinates, because two kinds may
// frame the same picture differently.
struct ElementReplacementsTest : WindowFolderTest {
    std::unique_ptr<TMSB> box;
    void SetUp() override
    {
        WindowFolderTest::SetUp();
        box = std::make_unique<TMSB>(nullptr);
    }
    // Sets the element's outer bounds only. Tests that care where the picture lies set it
    // themselves or go through placeElement.
    template <class T> T *put(int x, int y, int w, int h)
    {
        auto *e = new T(box.get());
        e->SetParent(box.get());
        e->SetBounds(x, y, w, h);
        return e;
    }
    // An element whose picture lands at (x, y), numbered uri.
    template <class T> T *place(T *e, int x, int y, int w, int h, int uri)
    {
        placeElement(e, x, y, w, h, uri);
        return e;
    }
    // Works in two passes: the picture rectangle is set first, then the element is shifted back by
    // the picture's own offset, so that the picture, not the frame, starts at (x, y). Width and
    // height are read back from the element rather than taken from w and h, which keeps whatever
    // frame size it has after SetPictBounds.
    void placeElement(TMyComponent *e, int x, int y, int w, int h, int uri)
    {
        e->SetParent(box.get());
        e->SetBounds(x, y, w, h);
        e->SetPictBounds(0, 0, w, h);
        e->SetBounds(x - e->PctLeft(), y - e->PctTop(), e->Width(), e->Height());
        e->SetURI(uri);
    }
    TLine *line(int x, int y, int w, int h, TLineType Shape, int uri)
    {
        auto *l = new TLine(box.get());
        l->SetShape(Shape);
        return place(l, x, y, w, h, uri);
    }
    // The picture in canvas coordinates.
    static TRect picture(const TMyComponent *e)
    {
        return Bounds(e->Left() + e->PctLeft(), e->Top() + e->PctTop(), e->PctWidth(), e->PctHeight());
    }
    // Returns a separate list of pointers, so a caller can free the elements while looping over
    // it. The dynamic_cast also accepts classes derived from T.
    template <class T> QList<T *> all()
    {
        QList<T *> out;
        for (int i = 0; i < box->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<T *>(box->Components(i)))
                out << e;
        return out;
    }
};

} // namespace

TEST_F(ElementReplacementsTest, GroundsSwapKindsKeepingShapeNumberAndHandlers)
{
    auto *g = put<TOff_Ground>(40, 50, 30, 60);
    g->SetShapeValue(OffGrndHorizontalLeft);
    g->SetPictBounds(3, 4, 20, 50);
    // Taken before the command runs, since the ground is gone from the box afterwards.
    const TRect was = picture(g);
    g->SetTMA("00000001");
    g->SetMyHint("ПС\r\nЗН-1");
    g->SetURI(7);
    ASSERT_EQ(g->URI(), 7);
    int clicks = 0;
    // The counter shows that the handler itself was carried over: calling it through the new
    // element must still reach this lambda.
    g->SetOnDblClick([&](TPersistent *) { ++clicks; });
    EXPECT_EQ(GroundsToShortGrounds(box.get()), 1);
    ASSERT_TRUE(all<TOff_Ground>().isEmpty());
    ASSERT_EQ(all<TShOff_Ground>().size(), 1);
    TShOff_Ground *s = all<TShOff_Ground>().first();
    EXPECT_EQ(s->ShapeValue(), int(OffGrndHorizontalLeft));
    EXPECT_EQ(picture(s), was);
    EXPECT_EQ(s->TMA(), "00000001");
    EXPECT_EQ(s->MyHint(), "ПС\r\nЗН-1");
    EXPECT_EQ(s->URI(), 7);
    EXPECT_EQ(s->Parent(), box.get());
    ASSERT_TRUE(s->OnDblClick);
    s->OnDblClick(s);
    EXPECT_EQ(clicks, 1);

    // The box now holds two short grounds, the converted one and this regulated one. Only the
    // first goes back, still with number 7, which proves that the number survives both directions.
    auto *regulated = put<TShOff_Ground>(0, 0, 20, 20);
    regulated->SetRegul(true);
    EXPECT_EQ(ShortGroundsToGrounds(box.get()), 1) << "a regulated one stays";
    EXPECT_EQ(all<TShOff_Ground>(), QList<TShOff_Ground *>{regulated});
    EXPECT_EQ(all<TOff_Ground>().first()->URI(), 7);
}

TEST_F(ElementReplacementsTest, KnivesBecomeSquareSwitchesAndBack)
{
    auto *horizontal = put<TOff_Knife>(100, 100, 40, 20);
    horizontal->SetShapeValue(ltOff_KnifeHorizontal);
    // The picture is 36 wide and 12 high. The switch's square is 36 by 36, so it gains 24 in
    // height and its top must rise by half of that, 12, for the centre to stay put.
    horizontal->SetPictBounds(2, 4, 36, 12);
    const TRect was = picture(horizontal);
    EXPECT_EQ(KnivesToSwitches(box.get()), 1);
    TOffOn *sw = all<TOffOn>().first();
    EXPECT_EQ(int(sw->Direction()), 0);
    // A square picture of the knife's width, moved up to keep its centre.
    EXPECT_EQ(picture(sw), Bounds(was.Left, was.Top - 12, 36, 36));

    struct Case {
        int Direction, Shape;
    };
    // Directions 0 and 2 both give shape 1, while 1 and 3 give shape 0: a knife keeps the axis of
    // the switch but not which way round it stood.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 1}, Case{3, 0}}) {
        // Both kinds are cleared first, because the part above leaves a switch and each round
        // leaves a knife. Otherwise the count of 1 and the use of first() would pick up leftovers.
        for (TOffOn *o : all<TOffOn>())
            o->Free();
        for (TOff_Knife *k : all<TOff_Knife>())
            k->Free();
        auto *o = put<TOffOn>(10, 10, 20, 20);
        o->SetDirection(TDirection(c.Direction));
        EXPECT_EQ(SwitchesToKnives(box.get()), 1);
        EXPECT_EQ(all<TOff_Knife>().first()->ShapeValue(), c.Shape) << c.Direction;
    }
    // The last round turned its switch into a knife, so this automat is the sole switch in the box
    // and the expected count is 0.
    auto *automat = put<TOffOn>(10, 10, 20, 20);
    automat->SetOnOffType(otAutomat);
    EXPECT_EQ(SwitchesToKnives(box.get()), 0) << "only plain disconnectors";
}

TEST_F(ElementReplacementsTest, TheSkiIsCentredOnTheSwitchPicture)
{
    auto *o = put<TOffOn>(100, 200, 30, 40);
    o->SetDirection(TDirection(0));
    // A picture 20 by 30 gives a ski 20 by 10. The switch's centre lies 15 below its top and half
    // the ski's height is 5, so the ski starts 10 below the old top.
    o->SetPictBounds(5, 5, 20, 30);
    const TRect was = picture(o);
    EXPECT_EQ(SwitchesToSkis(box.get()), 1);
    TMotor *m = all<TMotor>().first();
    EXPECT_EQ(m->Shape(), mshSki);
    EXPECT_FALSE(m->Transparent());
    EXPECT_EQ(m->PctWidth(), 20);
    EXPECT_EQ(m->PctHeight(), 10);
    // Half as high as wide, centred on the switch's picture.
    EXPECT_EQ(picture(m), Bounds(was.Left, was.Top + 15 - 5, 20, 10));
}

TEST_F(ElementReplacementsTest, ButtonsOfFortyByTwentyBecomeMeasurements)
{
    auto *b = new TvexButton(box.get());
    b->SetParent(box.get());
    // The blanks round the caption are there to be trimmed: the measurement's format must come out
    // as "12.5".
    b->SetCaption(" 12.5 ");
    b->SetBounds(50, 60, 40, 20);
    ASSERT_EQ(b->BoundsRect(), Bounds(50, 60, 40, 20));
    b->SetKadrGo("ID3");
    b->SetKadrX(7);
    b->SetMyLevel(3);
    // One pixel too wide, so it must stay a button. It accounts for the single TvexButton left
    // after the command.
    put<TvexButton>(0, 0, 41, 20);
    EXPECT_EQ(ButtonsToMeasurements(box.get()), 1);
    EXPECT_EQ(all<TvexButton>().size(), 1);
    TCurrent *c = all<TCurrent>().first();
    EXPECT_EQ(picture(c), Bounds(50, 60, 40, 20)) << "the frame where the button was";
    EXPECT_EQ(c->VFormat(), "12.5");
    EXPECT_EQ(c->KadrGo(), "ID3");
    EXPECT_EQ(c->KadrX(), 7);
    EXPECT_EQ(c->MyLevel(), 3);
    EXPECT_EQ(c->NColorB(), -1);
    EXPECT_EQ(c->OwnValue(), 1);
}

TEST_F(ElementReplacementsTest, HintedUserElementsBecomeTrapeziumsAndPolylinesTakeTheBorder)
{
    auto *a = put<TAny>(10, 20, 30, 40);
    a->SetHint("Шина");
    const TRect was = picture(a);
    a->SetMyLevel(2);
    // Has no hint, so it is passed over and remains as the one TAny counted below.
    put<TAny>(0, 0, 10, 10);
    EXPECT_EQ(HintedAnysToTrapeziums(box.get()), 1);
    ASSERT_EQ(all<TFigure>().size(), 1);
    TFigure *f = all<TFigure>().first();
    EXPECT_EQ(f->Shape(), 175);
    EXPECT_EQ(picture(f), was);
    EXPECT_EQ(f->MyLevel(), 2);
    EXPECT_EQ(all<TAny>().size(), 1);

    auto *p = put<TMyPoliLine>(0, 0, 50, 50);
    SetPolylineBorders(box.get(), 5);
    EXPECT_EQ(p->DopLine(), 5);
}

TEST_F(ElementReplacementsTest, SelectedBusFiguresBesideALineBecomeTransformers)
{
    line(100, 100, 100, 1, ltHorizontalA, 1);
    auto busFigure = [this] {
        auto *f = new TFigure(box.get());
        f->SetShape(172);
        f->SetAppointment(fgaBus);
        return f;
    };
    // The picture spans x from 60 to 101 and y from 90 to 110, so its right edge just overlaps the
    // start of the line at (100, 100). The other figure, at (400, 400), touches nothing.
    auto *bus = place(busFigure(), 60, 90, 41, 20, 2);
    bus->SetMyHint("ТП-5\r\nШина");
    auto *alone = place(busFigure(), 400, 400, 40, 20, 3);
    ASSERT_EQ(bus->URI(), 2);
    for (TFigure *f : {bus, alone}) {
        f->SetSelect(true);
        // Selection is kept in two places, the element's own flag and the box's list, so the test
        // sets both.
        box->ListOfSelect->SetSel(f, true);
    }
    // The topology must be built before the command, after the elements are in place. Replacing a
    // bus drops it again, as the last check shows.
    box->BuildTopo();
    ASSERT_TRUE(box->IsTopology(false));
    EXPECT_EQ(BusesToTransformers(box.get(), 2), 1);
    ASSERT_EQ(all<TTrans_2>().size(), 1);
    // Its picture is expected at left 100 - 38 + 1 = 63 and top 100 - 14 + 2 = 88, with 29 / 2
    // rounded down to 14. The right edge is then 101, the same as the bus figure had.
    TTrans_2 *t = all<TTrans_2>().first();
    EXPECT_EQ(t->Shape(), ltTrans_2Horizontal);
    EXPECT_FALSE(t->Regul());
    EXPECT_EQ(t->MyHint(), "ТП-5\r\nШина");
    EXPECT_EQ(t->URI(), 2);
    EXPECT_EQ(t->AlignText(), atLeft);
    // Left of the line's start, centred on it across.
    EXPECT_EQ(picture(t), Bounds(100 - 38 + 1, 100 - 29 / 2 + 2, 38, 25));
    EXPECT_TRUE(t->Select());
    EXPECT_EQ(all<TFigure>(), QList<TFigure *>{alone}) << "a bus without a line stays";
    EXPECT_FALSE(box->IsTopology(false));
}

TEST_F(ElementReplacementsTest, ADisconnectorBetweenSectionsOfOneObjectIsOfferedTheLinkName)
{
    struct Case {
        const char *What, *Own, *Bus2;
        int Voltage;
        const char *First, *NewOwn;
    };
    // An offer needs both buses to share the first hint line and the name to start with a known
    // abbreviation. A number already in the name is kept; otherwise the voltage is added in
    // kilovolts, so 6000 turns "ШР яч.5" into "СР-6 яч.5".
    const Case cases[] = {
        {"voltage in the name", "ШР-10 яч.5", "ПС Северная\r\nII СШ", 10000, "ПС Северная", "СР-10 яч.5"},
        {"voltage added", "ШР яч.5", "ПС Северная\r\nII СШ", 6000, "ПС Северная", "СР-6 яч.5"},
        {"buses of two objects", "ШР-10", "ПС Южная\r\nI СШ", 10000, nullptr, nullptr},
        {"not a disconnector name", "ШРА-10", "ПС Северная\r\nII СШ", 10000, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // A new box per case drops the previous lines and knife, so the numbers 1 to 4 can be used
        // again.
        box = std::make_unique<TMSB>(nullptr);
        line(0, 0, 200, 1, ltHorizontalB, 1)->SetMyHint("ПС Северная\r\nI СШ");
        line(0, 200, 200, 1, ltHorizontalB, 2)->SetMyHint(QString::fromUtf8(c.Bus2));
        // Joins the two horizontal buses at x = 100, from y = 1 to 200. The knife's picture, 90 to
        // 110 both ways, sits across it.
        line(100, 1, 1, 199, ltVerticalA, 3);
        auto *k = place(new TOff_Knife(box.get()), 90, 90, 20, 20, 4);
        k->SetShape(ltOff_KnifeVertical);
        // The old object name differs from that of the buses, so the proposed first line can only
        // have come from them.
        k->SetMyHint("ПС Старая\r\n" + QString::fromUtf8(c.Own));
        k->SetVoltage(c.Voltage);
        box->BuildTopo();
        TSectionLinkName name;
        ASSERT_EQ(SectionLinkProposal(box.get(), k, name), c.First != nullptr);
        if (!c.First)
            continue;
        EXPECT_EQ(name.First, QString::fromUtf8(c.First));
        EXPECT_EQ(name.Own, QString::fromUtf8(c.NewOwn));
        EXPECT_EQ(name.Question(), "Элемент ПС Старая~" + QString::fromUtf8(c.Own) +
                                       " лежит на СП!\r\nИзменить наименование на " + name.First + "~" +
                                       name.Own + " ?");
    }
}

TEST(SectionLinkAbbreviation, DisconnectorsAndBreakersOnly)
{
    struct Case {
        const char *S, *A, *N;
    };
    // The abbreviation must end the name or be followed by a hyphen or blank, so "ШРА-1" fails.
    // Disconnectors all become "СР", while breakers keep their letters behind a "С": "МВ" gives
    // "СМВ". Without a match both results stay empty.
    const Case cases[] = {
        {"ШР", "ШР", "СР"},     {"ШР-10", "ШР", "СР"}, {"ЛР 2", "ЛР", "СР"}, {"ТР-1", "ТР", "СР"},
        {"МВ-10", "МВ", "СМВ"}, {"ВМ 6", "ВМ", "СВМ"}, {"ШРА-1", "", ""},    {"ЗН-1", "", ""},
    };
    for (const Case &c : cases) {
        QString a, n;
        EXPECT_EQ(SectionLinkAbbreviation(QString::fromUtf8(c.S), a, n), *c.A != 0) << c.S;
        EXPECT_EQ(a, QString::fromUtf8(c.A)) << c.S;
        EXPECT_EQ(n, QString::fromUtf8(c.N)) << c.S;
    }
}
