// The banner: its defaults, the outline and text position of every figure,
// the embossed edge and the circle at 100 % and 200 %, the font that follows
// the zoom, the selection frame, Assign and the stream round trip.

#include "KindsTestSupport.h"

namespace
{

class BannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
        box->SetColor(clWhite);
        b = new TGISOn_Auto(box.get());
        b->SetName(QStringLiteral("B1"));
        b->SetBounds(30, 30, 15, 24);
        b->SetParent(box.get());
    }
    TColor at(int x, int y) { return probe(box.get(), b, x, y); }
    std::unique_ptr<TKindsScheme> box;
    TOn_Auto *b = nullptr;
};

} // namespace

TEST_F(BannerTest, ConstructionDefaults)
{
    TOn_Auto a(nullptr);
    EXPECT_EQ(a.MyTag_(), 800);
    EXPECT_EQ(a.KindLabel(), QStringLiteral("Транспарант"));
    EXPECT_EQ(a.VidFig(), 0);
    EXPECT_EQ(a.Bord1Color(), clWhite);
    EXPECT_EQ(a.Bord2Color(), clGray);
    EXPECT_EQ(a.Priority, 110);
    EXPECT_TRUE(a.Transparent());
    EXPECT_EQ(a.Caption(), QStringLiteral("A"));
    EXPECT_EQ(a.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(a.Font()->Size(), 10);
    EXPECT_TRUE(a.Font()->Style().contains(fsBold));
    EXPECT_EQ(a.Font()->Color(), clWhite);
    EXPECT_EQ(a.Color(), clRed);
    EXPECT_EQ(a.Width(), 15);
    EXPECT_EQ(a.Height(), 24);
    // Not on the palette.
    EXPECT_EQ(GetClassByKind(800), nullptr);
}

TEST_F(BannerTest, OutlinePerFigure)
{
    const struct {
        int fig;
        TPoint p[6];
    } cases[] = {
        {0, {{10, 0}, {4, 0}, {0, 4}, {0, 23}, {14, 23}, {14, 4}}},
        {7, {{10, 0}, {4, 0}, {0, 4}, {0, 23}, {14, 23}, {14, 4}}},
        {1, {{14, 0}, {0, 0}, {0, 0}, {0, 23}, {14, 23}, {14, 0}}},
        {2, {{7, 0}, {0, 12}, {7, 23}, {7, 23}, {7, 23}, {14, 12}}},
        {4, {{8, 0}, {8, 0}, {0, 23}, {0, 23}, {14, 23}, {8, 0}}},
        {5, {{14, 0}, {0, 0}, {0, 0}, {8, 23}, {8, 23}, {14, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fig);
        TPoint P[6];
        TOn_Auto::Outline(c.fig, 15, 24, P);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(P[i], c.p[i]) << i;
    }
    // Text: centred; lower for the upward triangle, higher for the downward one.
    EXPECT_EQ(TOn_Auto::TextPos(0, 15, 24, 7, 12), TPoint(4, 6));
    EXPECT_EQ(TOn_Auto::TextPos(4, 15, 24, 7, 12), TPoint(4, 10));
    EXPECT_EQ(TOn_Auto::TextPos(5, 15, 24, 7, 12), TPoint(4, 2));
}

TEST_F(BannerTest, DrawingAtBothZooms)
{
    b->SetCaption(QString());
    for (int scale : {100, 200}) {
        SCOPED_TRACE(scale);
        box->SetScale(scale);
        const int W = b->Width(), H = b->Height(), k = H / 5;
        b->SetVidFig(0);
        EXPECT_EQ(W, 15 * scale / 100);
        // Cut corner outside, body inside, light edge at the top, dark on the right.
        EXPECT_EQ(at(0, 0), clWhite);
        EXPECT_EQ(at(W / 2, H / 2), clRed);
        EXPECT_EQ(at(W / 2, 0), clWhite);
        EXPECT_EQ(at(W - 1, H / 2), clGray);
        EXPECT_EQ(at(0, H / 2), clWhite);
        EXPECT_EQ(at(W - 1, H - 1), clGray);
        EXPECT_EQ(at(1, k + 2), clGray); // the dark inner edge on the left
        b->SetVidFig(3);
        b->SetBord1Color(TestYellow);
        b->SetBord2Color(TestBlue);
        EXPECT_EQ(at(W / 2, H / 2), clRed);
        EXPECT_EQ(at(0, 0), clWhite); // outside the circle: the box
        // Down the middle: outer ring light then inner ring dark at the top,
        // the outer ring dark at the bottom.
        std::vector<TColor> down, up;
        for (int y = 0; y < H && down.size() < 2; ++y)
            if (TColor c = at(W / 2, y); c != clWhite && (down.empty() || down.back() != c))
                down.push_back(c);
        for (int y = H - 1; y >= 0 && up.empty(); --y)
            if (TColor c = at(W / 2, y); c != clWhite)
                up.push_back(c);
        EXPECT_EQ(down, (std::vector<TColor>{TestYellow, TestBlue}));
        EXPECT_EQ(up, (std::vector<TColor>{TestBlue}));
        b->SetBord1Color(clWhite);
        b->SetBord2Color(clGray);
    }
}

TEST_F(BannerTest, FontFollowsTheZoomAndSelectionShows)
{
    box->SetScale(200);
    EXPECT_EQ(b->Font()->Size(), 20);
    box->SetScale(100);
    EXPECT_EQ(b->Font()->Size(), 10);
    // A selected banner draws the selection frame over its edge.
    b->SetVidFig(1);
    b->SetCaption(QString());
    const QImage before = box->ClientImage();
    b->SetSelect(true);
    const QImage after = box->ClientImage();
    EXPECT_NE(before, after);
}

TEST_F(BannerTest, AssignAndRoundTrip)
{
    const int figs[] = {0, 1, 2, 3, 4, 5, 7};
    int i = 0;
    for (int f : figs) {
        auto *a = new TGISOn_Auto(box.get());
        a->SetName(QStringLiteral("V%1").arg(f));
        a->SetBounds(60 + 20 * i++, 60, 15, 24);
        a->SetParent(box.get());
        a->SetVidFig(f);
        a->SetCaption(QStringLiteral("З%1").arg(f));
        a->SetBord1Color(TestYellow);
        a->SetBord2Color(TestBlue);
    }
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    EXPECT_TRUE(text.contains(QStringLiteral("VidFig = 7")));
    EXPECT_TRUE(text.contains(QStringLiteral("object V4: TGISOn_Auto")));
    EXPECT_TRUE(text.contains(QStringLiteral("Color = clRed")));
    auto back = readScheme(first);
    auto *v = dynamic_cast<TOn_Auto *>(back->FindComponent(QStringLiteral("V4")));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->VidFig(), 4);
    EXPECT_EQ(v->Caption(), QStringLiteral("З4"));
    EXPECT_EQ(v->Bord2Color(), TestBlue);
    EXPECT_EQ(v->Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(writeScheme(back.get()), first);
    TOn_Auto copy(nullptr);
    copy.Assign(v);
    EXPECT_EQ(copy.VidFig(), 4);
    EXPECT_EQ(copy.Bord1Color(), TestYellow);
    EXPECT_EQ(copy.Caption(), QStringLiteral("З4"));
}

TEST_F(BannerTest, RecordsOfEarlierBuildsAreReadAndStoredAsTGISOn_Auto)
{
    // Earlier builds wrote banners as TOn_Auto records.
    delete b;
    for (int f : {0, 3, 5}) {
        auto *a = new TOn_Auto(box.get());
        a->SetName(QStringLiteral("V%1").arg(f));
        a->SetBounds(60 + 20 * f, 60, 15, 24);
        a->SetParent(box.get());
        a->SetVidFig(f);
    }
    const QByteArray old = writeScheme(box.get());
    ASSERT_TRUE(schemeText(old).contains(QStringLiteral("object V3: TOn_Auto")));
    auto back = readScheme(old);
    auto *v = dynamic_cast<TGISOn_Auto *>(back->FindComponent(QStringLiteral("V3")));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->VidFig(), 3);
    const QByteArray now = writeScheme(back.get());
    EXPECT_EQ(schemeText(now), QString(schemeText(old)).replace(QStringLiteral(": TOn_Auto"),
                                                                 QStringLiteral(": TGISOn_Auto")));
    EXPECT_EQ(GetClass(QStringLiteral("TOn_Auto")), TGISOn_Auto::StaticClass());
}

// Declared True, created False: the flag is written whatever its value, so
// a record as earlier files hold it ("ParentFont = False") saves back byte
// for byte, and a banner that follows its parent's font reads back so.
TEST_F(BannerTest, ParentFontIsWrittenEitherWayAndReadsBack)
{
    const QByteArray created = writeScheme(box.get());
    EXPECT_TRUE(schemeText(created).contains(QStringLiteral("ParentFont = False"))) << schemeText(created).toStdString();
    auto back = readScheme(created);
    auto *v = dynamic_cast<TOn_Auto *>(back->FindComponent(QStringLiteral("B1")));
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->ParentFont());
    EXPECT_EQ(writeScheme(back.get()), created);

    b->SetParentFont(true);
    const QByteArray following = writeScheme(box.get());
    EXPECT_TRUE(schemeText(following).contains(QStringLiteral("ParentFont = True")));
    back = readScheme(following);
    v = dynamic_cast<TOn_Auto *>(back->FindComponent(QStringLiteral("B1")));
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->ParentFont());
    EXPECT_EQ(writeScheme(back.get()), following);
}
