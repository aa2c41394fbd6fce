// Bulk changes of one scheme: trucks, measurement colours by signal letter,
// category colours of buses, text visibility and buses from figures.

#include "WindowTestSupport.h"

#include "editor/MScrBx.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Figure.h"
#include "elements/kinds/Telega.h"
#include "elements/kinds/Trans_3.h"
#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "elements/model/MyPoint.h"
#include "platform/core/AnsiText.h"
#include "window/SchemeTransforms.h"

#include <QFile>

namespace
{

// Every test starts with an empty scheme box. Elements are created with the box as owner, so tests
// hold plain pointers, never delete them, and must not use them once the box is replaced or a
// transform has removed the element.
struct SchemeTransformsTest : WindowFolderTest {
    std::unique_ptr<TMSB> box;
    void SetUp() override
    {
        WindowFolderTest::SetUp();
        box = std::make_unique<TMSB>(nullptr);
    }
    template <class T> T *put(int x, int y, int w = 20, int h = 20)
    {
        auto *e = new T(box.get());
        e->SetParent(box.get());
        e->SetBounds(x, y, w, h);
        return e;
    }
    // Walks the component list anew on each call and picks by dynamic_cast, so after a transform
    // that deletes elements the result holds only those still in the scheme.
    template <class T> QList<T *> all()
    {
        QList<T *> out;
        for (int i = 0; i < box->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<T *>(box->Components(i)))
                out << e;
        return out;
    }
    TTelega *truck(int x, int y, TTelegaType shape, const QString &tma)
    {
        auto *t = put<TTelega>(x, y);
        t->SetShape(shape);
        t->SetTMA(tma);
        return t;
    }
};

} // namespace

// Both trucks share one TMA but start 150 apart, too far to be joined. Even so the pair is
// recognised: the first one loses its border because a partner follows it, and both get OwnValue 1
// while the leading 00 of the address becomes 01.
TEST_F(SchemeTransformsTest, TrucksFarApartStaySingleAndGetBorders)
{
    TTelega *a = truck(0, 0, ltTelegaHorizontalRight, "00000001");
    TTelega *b = truck(150, 0, ltTelegaHorizontalLeft, "00000001");
    ConvertTelegas(box.get());
    ASSERT_EQ(all<TTelega>().size(), 2);
    EXPECT_FALSE(a->Border()); // it had a partner
    EXPECT_TRUE(b->Border());  // none after it
    for (TTelega *t : {a, b}) {
        EXPECT_FALSE(t->Doubles());
        EXPECT_EQ(t->OwnValue(), 1);
        EXPECT_EQ(t->TMA(), "01000001");
    }
}

// The second truck stands 40 to the right and 30 below the first, near enough to be joined when
// both lie on the same axis. Which one survives depends on the direction it looks, not on the
// order of creation.
TEST_F(SchemeTransformsTest, CloseTrucksOfOneTMABecomeOneDoubleTruck)
{
    struct Case {
        const char *Name;
        TTelegaType First, Second;
        int Kept; // index of the one left, -1: both
    };
    const Case cases[] = {
        {"horizontal, the left-looking second stays", ltTelegaHorizontalRight, ltTelegaHorizontalLeft, 1},
        {"horizontal, the left-looking first stays", ltTelegaHorizontalLeft, ltTelegaHorizontalRight, 0},
        {"vertical, the up-looking first stays", ltTelegaVerticalUp, ltTelegaVerticalDown, 0},
        {"mixed orientations change nothing", ltTelegaVerticalUp, ltTelegaHorizontalLeft, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs its own box: a truck left from the case before carries the same TMA and
        // would take part in the pairing.
        box = std::make_unique<TMSB>(nullptr);
        TTelega *t[] = {truck(0, 0, c.First, "00000001"), truck(40, 30, c.Second, "00000001")};
        // The name is copied before the conversion because the transform removes one of the two
        // trucks, after which its pointer can no longer be read.
        const QString kept = c.Kept < 0 ? QString() : t[c.Kept]->Name();
        ConvertTelegas(box.get());
        const QList<TTelega *> left = all<TTelega>();
        if (c.Kept < 0) {
            ASSERT_EQ(left.size(), 2);
            EXPECT_FALSE(left[0]->Doubles());
            continue;
        }
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left[0]->Name(), kept);
        EXPECT_TRUE(left[0]->Doubles());
        EXPECT_FALSE(left[0]->Select());
        // The first shape alone tells the axis, since only pairs of one orientation reach this
        // point. The expected length is 60 on either axis.
        const bool vertical = c.First == ltTelegaVerticalUp;
        EXPECT_EQ(vertical ? left[0]->PctHeight() : left[0]->PctWidth(), 60);
    }
}

TEST_F(SchemeTransformsTest, MeasurementColourByTheLastSignalLetter)
{
    struct Case {
        const char *Name;
        TColor Color;
    };
    const Case cases[] = {
        {"Ток (I)", TColor(0xFF0000)},   {"Мощность P)", TColor(0x8000)},       {"Напряжение U)", clBlack},
        {"Реактивная Q)", TColor(0x80)}, {"Энергия I) и W)", TColor(0xFF00FF)}, {"Без буквы", TColor(-1)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeasurementColorByName(QString::fromUtf8(c.Name)), c.Color) << c.Name;

    TCurrent *lettered = put<TCurrent>(0, 0);
    lettered->SetTMA("10000001");
    lettered->SetTxtVisible(true);
    TCurrent *plain = put<TCurrent>(50, 0);
    plain->SetTMA("10000002");
    plain->SetTxtVisible(true);
    // Read before the run, so the later check compares with the element's real starting colour and
    // not with an assumed default.
    const TColor plainColor = plain->FontIn()->Color();
    QStringList asked;
    // Stands in for the name lookup and records each address, which proves one request per
    // measurement in the order of the scheme. Only the element whose name has a letter is
    // recoloured, and its text is hidden as well.
    ColorMeasurements(box.get(), [&asked](const QString &tma) {
        asked << tma;
        return tma == "10000001" ? QStringLiteral("Ввод (I) и W)") : QStringLiteral("Без буквы");
    });
    EXPECT_EQ(asked, (QStringList{"10000001", "10000002"}));
    EXPECT_EQ(lettered->FontIn()->Color(), TColor(0xFF00FF));
    EXPECT_FALSE(lettered->TxtVisible());
    EXPECT_EQ(plain->FontIn()->Color(), plainColor);
    EXPECT_TRUE(plain->TxtVisible());
}

// The number in the first line of a bus hint is the key in the ini file: "ТП-12" finds 12=1 and
// "КТП 7" finds 7=2. Category 1 also underlines the text and category 2 does not.
TEST_F(SchemeTransformsTest, BusesColouredByCategoryFromStationsCat)
{
    auto bus = [this](const QString &hint) {
        auto *f = put<TFigure>(0, 0);
        f->SetShape(172);
        f->SetAppointment(fgaBus);
        f->SetMyHint(hint);
        return f;
    };
    TFigure *net = bus(QStringLiteral("ТП-12\r\nШины"));
    TFigure *abon = bus(QStringLiteral("КТП 7"));
    TFigure *bad = bus(QStringLiteral("ТП-8"));
    TFigure *unknown = bus(QStringLiteral("ТП-99"));
    TFigure *plain = put<TFigure>(0, 0);
    plain->SetShape(172);
    plain->SetColor(TColor(0x123456));
    // Underlined beforehand, so the last checks show that a bus without a category has the
    // underline taken away, not just that it never had one.
    unknown->Font()->SetStyle(TFontStyles() << fsUnderline);

    const QString ini = QDir::current().filePath("StationsCat.ini");
    EXPECT_FALSE(ColorBusesByCategory(box.get(), ini)); // missing: nothing recoloured
    EXPECT_NE(net->Color(), CategoryColor(1));

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(toAnsi(QStringLiteral("[NetStations]\r\n12=1\r\n[AbonStations]\r\n7=2\r\n8=x\r\n")));
    // Closed before the transform opens the same file by path, because buffered text may not have
    // reached the disk until then.
    f.close();
    ASSERT_TRUE(ColorBusesByCategory(box.get(), ini));
    EXPECT_EQ(net->Color(), TColor(0x8080FF));
    EXPECT_TRUE(net->Font()->Style().contains(fsUnderline));
    EXPECT_EQ(abon->Color(), TColor(0xFFCF9F));
    EXPECT_FALSE(abon->Font()->Style().contains(fsUnderline));
    EXPECT_EQ(bad->Color(), clWhite); // not an integer: white
    EXPECT_EQ(unknown->Color(), clWhite);
    EXPECT_FALSE(unknown->Font()->Style().contains(fsUnderline));
    EXPECT_EQ(plain->Color(), TColor(0x123456)); // not a bus
}

// All three texts are switched on first, so the two that stay visible were really passed over and
// the figure's change can be seen.
TEST_F(SchemeTransformsTest, TextVisibilitySkipsTransformersAndMeasurements)
{
    auto *t3 = put<TTrans_3>(0, 0);
    auto *cur = put<TCurrent>(0, 40);
    auto *fig = put<TFigure>(0, 80);
    t3->SetTxtVisible(true);
    cur->SetTxtVisible(true);
    fig->SetTxtVisible(true);
    SetTextVisible(box.get(), false);
    EXPECT_TRUE(t3->TxtVisible());
    EXPECT_TRUE(cur->TxtVisible());
    EXPECT_FALSE(fig->TxtVisible());
}

TEST_F(SchemeTransformsTest, FiguresBecomeBusesByShape)
{
    auto *trap = put<TFigure>(0, 0);
    trap->SetShape(175);
    auto *rect = put<TFigure>(0, 40);
    rect->SetShape(172);
    // Set so that the change to an opaque white bus can be observed below.
    rect->SetTransparent(true);
    auto *ellipse = put<TFigure>(0, 80);
    ellipse->SetShape(171);
    const TColor ellipseColor = ellipse->Color();
    TrapeziumsToBuses(box.get());
    EXPECT_EQ(trap->Appointment(), fgaBus);
    // Checked between the two calls: after the second the rectangle is a bus anyway, and nothing
    // would show that the first one handles shape 175 only.
    EXPECT_EQ(rect->Appointment(), fgaFigure);
    RectanglesToBuses(box.get());
    EXPECT_EQ(rect->Appointment(), fgaBus);
    EXPECT_EQ(rect->Color(), clWhite);
    EXPECT_FALSE(rect->Transparent());
    EXPECT_EQ(ellipse->Appointment(), fgaFigure);
    EXPECT_EQ(ellipse->Color(), ellipseColor);
}

// Only the start of the hint changes and the following lines are kept. "КТП-6" already contains
// "ТП-6", so it guards against a second "К" being put in front.
TEST_F(SchemeTransformsTest, KTPAndDisconnectorTextsFromHints)
{
    auto bus = [this](const QString &hint) {
        auto *f = put<TFigure>(0, 0);
        f->SetShape(175);
        f->SetAppointment(fgaBus);
        f->SetMyHint(hint);
        return f;
    };
    TFigure *tp = bus("ТП-5\r\nШины");
    TFigure *ktp = bus("КТП-6");
    BusHintsToKTP(box.get());
    EXPECT_EQ(tp->MyHint(), "КТП-5\r\nШины");
    EXPECT_EQ(ktp->MyHint(), "КТП-6");

    struct Case {
        const char *Hint, *Text;
    };
    // With two lines the text comes from the second, trimmed and cut at the first space, and
    // "ЗН-3" is further shortened to "ЗН". A hint of one line comes back whole.
    const Case cases[] = {
        {"ПС Южная\r\n ЛР-10 на Л-5 ", "ЛР-10"},
        {"ПС Южная\r\nЗН-3 яч.4", "ЗН"},
        {"ЗН 7", "ЗН 7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GroundTextFromHint(QString::fromUtf8(c.Hint)), QString::fromUtf8(c.Text)) << c.Hint;
}

TEST_F(SchemeTransformsTest, OnlyPointsOfTheAShapesMove)
{
    struct Case {
        TMyPointType Shape;
        int Shift;
    };
    // A shapes go one unit left and one up, so 5 and 6 become 4 and 5, while B shapes stay. The
    // points are created in this order, and the check below relies on equal indexes.
    const Case cases[] = {{ptHPointA, 1}, {ptVPointA, 1}, {ptHPointB, 0}, {ptVPointB, 0}};
    QList<TMyPoint *> points;
    for (const Case &c : cases) {
        auto *p = put<TMyPoint>(0, 0);
        p->SetShape(c.Shape);
        p->SetPctLeft(5);
        p->SetPctTop(6);
        points << p;
    }
    ShiftConnectionPoints(box.get());
    for (int i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i]->PctLeft(), 5 - cases[i].Shift) << i;
        EXPECT_EQ(points[i]->PctTop(), 6 - cases[i].Shift) << i;
    }
}

// The first text has the canvas size, 10, and ends up simply following the canvas font. The second
// differs in size and style, so it takes the name Arial but keeps 14 and bold.
TEST_F(SchemeTransformsTest, TextsTakeTheCanvasFontKeepingTheirOwnSizeAndStyle)
{
    box->Font()->SetName("Arial");
    box->Font()->SetSize(10);
    auto *same = put<TvexText>(0, 0);
    same->Font()->SetName("Tahoma");
    same->Font()->SetSize(10);
    auto *bigger = put<TvexText>(0, 40);
    bigger->Font()->SetName("Tahoma");
    bigger->Font()->SetSize(14);
    bigger->Font()->SetStyle(TFontStyles() << fsBold);
    TextFontsFromCanvas(box.get());
    EXPECT_TRUE(same->ParentFont());
    EXPECT_EQ(same->Font()->Name(), "Arial");
    EXPECT_TRUE(bigger->ParentColor());
    EXPECT_EQ(bigger->Font()->Name(), "Arial");
    EXPECT_EQ(bigger->Font()->Size(), 14);
    EXPECT_TRUE(bigger->Font()->Style().contains(fsBold));
}
