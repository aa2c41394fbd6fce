// A scheme with every kind of switching element, earth symbol and power
// transformer in every orientation and state: written through the stream,
// read back and written again byte for byte; the first write is kept as a
// fixture file for opening in the program.

#include "KindsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace
{

// Fills a real canvas with eleven kinds of element, writes it, reads the bytes into a second
// canvas and requires the second write to equal the first. fillScheme lays the elements out in
// rows, giving the switching and earth elements these four values in each shape, and the
// transformers their arcs and arrows instead. The first bytes are also saved as a fixture file,
// with pictures when a folder for them exists. A separate test checks that palette codes lead to
// the right classes.
constexpr double Values[] = {0, 1, -1, 2};

// Builds the scheme: one row per kind, a column per orientation and value.
void fillScheme(TMSB *box)
{
    // Shared by the row helper, which moves it down after each row, and by the transformer rows,
    // which continue from where it stops.
    int y = 8;
    // Counts across all prefixes, so names stay unique in the scheme; the comparison after reading
    // finds elements by name.
    int serial = 0;
    auto name = [&serial](const char *prefix) {
        return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(++serial);
    };
    // Calls make for every shape and value, so a kind with four shapes fills 4 * 4 = 16 cells. The
    // value is set last, on an element that already has its shape and place.
    auto row = [&](auto make, int shapes, int cellW, int cellH) {
        int x = 8;
        for (int s = 0; s < shapes; ++s)
            for (double v : Values) {
                TMyCompLive *e = make(x, y, s);
                e->SetOwnValue(v);
                x += cellW;
            }
        y += cellH;
    };
    // Returns the concrete type it was given, so a row can go on to call setters that only that
    // class has.
    auto live = [&](auto *e, int x, int y, int s, const char *prefix) {
        e->SetName(name(prefix));
        e->SetDesigning(true);
        e->SetParent(box);
        e->SetShapeValue(s);
        // Position comes after the shape, because the bounds reuse the current width and height,
        // which a change of orientation may alter.
        e->SetBounds(x, y, e->Width(), e->Height());
        e->SetNColor1(ciOn);
        e->SetNColor5(ciOff);
        return e;
    };
    row([&](int x, int y, int s) { return live(new TLive(box), x, y, 1 - s, "Live"); }, 2, 40, 45);
    row([&](int x, int y, int s) { return live(new TOff_Knife(box), x, y, 1 - s, "Knife"); }, 2, 40, 45);
    row([&](int x, int y, int s) { return live(new TOn_Knife(box), x, y, s, "OnKnife"); }, 2, 40, 45);
    row([&](int x, int y, int s) { return live(new TOff_Ground(box), x, y, s, "OffGround"); }, 4, 66, 66);
    row(
        [&](int x, int y, int s) {
            auto *e = live(new TShOff_Ground(box), x, y, s, "ShOffGround");
            // Over s = 0 to 3 the two flags take all four combinations: none, Negative, Regul,
            // both.
            e->SetNegative(s % 2 == 1);
            e->SetRegul(s >= 2);
            return e;
        },
        4, 56, 56);
    row(
        [&](int x, int y, int s) {
            auto *e = live(new TLongOff(box), x, y, s, "LongOff");
            // Just one shape gets a different leg size, so the row holds both changed and
            // unchanged legs.
            if (s == 1)
                e->SetLegsSize(3);
            return e;
        },
        4, 46, 46);
    row([&](int x, int y, int s) { return live(new TBus_On_Grnd(box), x, y, s, "BusOnGrnd"); }, 4, 36, 36);
    row([&](int x, int y, int s) { return live(new TGround(box), x, y, s, "Ground"); }, 4, 30, 30);
    row([&](int x, int y, int s) { return live(new TKsnEarth(box), x, y, s, "KsnEarth"); }, 4, 36, 36);

    // Transformers: every shape, arc and arrow.
    int x = 8;
    // Two shapes, three arcs and two arrow settings give 12 transformers.
    for (int shape = 0; shape < 2; ++shape)
        for (TDugaAll duga : {duNone, duOne, duSecond})
            for (bool regul : {false, true}) {
                auto *t = new TTrans_2(box);
                t->SetName(name("Trans2_"));
                t->SetDesigning(true);
                t->SetParent(box);
                t->SetShapeValue(shape);
                t->SetDugaAll(duga);
                t->SetRegul(regul);
                // Called after shape, arc and arrow, so the size passed on is the one those
                // setters leave.
                t->SetBounds(x, y, t->Width(), t->Height());
                t->SetNColor1(ciOn);
                t->SetNColor2(ciBlue);
                t->SetNColor3(ciYellow);
                t->SetVoltage2(110000);
                x += 56;
            }
    y += 60;
    x = 8;
    // Four shapes with and without the arrow give 8 more.
    for (int shape = 0; shape < 4; ++shape)
        for (bool regul : {false, true}) {
            auto *t = new TTrans_3(box);
            t->SetName(name("Trans3_"));
            t->SetDesigning(true);
            t->SetParent(box);
            t->SetShapeValue(shape);
            t->SetRegul(regul);
            t->SetBounds(x, y, t->Width(), t->Height());
            t->SetNColor1(ciOn);
            t->SetNColor2(ciBlue);
            t->SetNColor3(ciYellow);
            t->SetVoltage3(35000);
            x += 56;
        }
}

QString fixturePath()
{
    const QString env = qEnvironmentVariable("MNEMO_KINDS_FIXTURE");
    // An unset variable and an empty one are treated alike: the file then goes to the current
    // directory.
    return env.isEmpty() ? QDir::current().filePath(QStringLiteral("mnemo_kinds_fixture.mnm")) : env;
}

} // namespace

TEST(KindsScheme, EveryKindStateAndOrientationRoundTripsByteForByte)
{
    registerKindsForTests();
    // The scheme is written through the real canvas class with its own child
    // order, as the program writes it.
    auto newCanvas = [] {
        auto b = std::make_unique<TMSB>(nullptr);
        b->SetDesigning(false, false);
        return b;
    };
    // Picks the drawn elements out of the canvas's components, so anything else it owns does not
    // disturb the count.
    auto elements = [](TMSB *b) {
        std::vector<TMyComponent *> list;
        for (int i = 0; i < b->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<TMyComponent *>(b->Components(i)))
                list.push_back(e);
        return list;
    };
    auto box = newCanvas();
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The widest row has 16 cells of 66 starting at x 8 and ends at 1064, and the last row starts
    // at y 473, so the whole scheme fits at 100 %.
    box->resize(1100, 760);
    box->show();
    // Lets the pending show and resize events take effect before the canvas is filled.
    QApplication::processEvents();
    box->SetColor(clWhite);
    fillScheme(box.get());
    const auto made = elements(box.get());
    // Three kinds with 2 shapes and six with 4, times four values, plus the transformers: 24 + 96
    // + 12 + 8 = 140. Adding a kind to fillScheme means updating this sum.
    ASSERT_EQ(int(made.size()), 3 * 8 + 6 * 16 + 12 + 8);

    const QByteArray first = writeScheme(box.get());
    EXPECT_TRUE(schemeText(first).startsWith(QStringLiteral("object TMSB")));
    auto back = newCanvas();
    {
        TMyMemoryStream s;
        s.SetBytes(first);
        s.MyReadComponentRes(back.get());
    }
    // Compared as a fatal check first, since an element lost or doubled in reading makes the
    // details below pointless.
    ASSERT_EQ(elements(back.get()).size(), made.size());
    for (TMyComponent *a : made) {
        auto *b = dynamic_cast<TMyComponent *>(back->FindComponent(a->Name()));
        ASSERT_TRUE(b) << a->Name().toStdString();
        SCOPED_TRACE(a->Name().toStdString());
        EXPECT_EQ(b->ClassName(), a->ClassName());
        EXPECT_EQ(b->ShapeValue(), a->ShapeValue());
        EXPECT_EQ(b->Direction(), a->Direction());
        EXPECT_EQ(b->GetPictRect(), a->GetPictRect());
        EXPECT_EQ(b->BoundsRect(), a->BoundsRect());
        for (int k = 0; k < a->AnchorPointCount(); ++k)
            EXPECT_EQ(b->GetAnchorPoint(k), a->GetAnchorPoint(k));
    }
    // Comes after the comparison by element, so a difference is first reported with a name and a
    // property rather than as two unequal byte blocks.
    const QByteArray second = writeScheme(back.get());
    EXPECT_EQ(second, first);

    // Kept for opening in the program.
    QSaveFile f(fixturePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(first);
    ASSERT_TRUE(f.commit());

    // Pictures are optional: without this folder the step is skipped and the test result is not
    // affected.
    if (QDir(QStringLiteral("/tmp/shots")).exists()) {
        box->ClientImage().save(QStringLiteral("/tmp/shots/kinds_fixture_render.png"));
        box->resize(1400, 900);
        box->SetScale(200);
        // Scrolls back to the origin after the zoom, so the second picture starts from the same
        // corner as the first.
        box->HorzScrollBar()->SetPosition(0);
        box->VertScrollBar()->SetPosition(0);
        box->ClientImage().save(QStringLiteral("/tmp/shots/kinds_fixture_render_200.png"));
    }
}

TEST(KindsScheme, PaletteCodesGiveTheirClasses)
{
    registerKindsForTests();
    struct Case {
        int code;
        const char *cls;
        int tag;
    } cases[] = {{420, "TLive", 420},         {210, "TOff_Knife", 210}, {200, "TOff_Ground", 200},
                 {205, "TShOff_Ground", 205}, {220, "TOn_Knife", 220},  {207, "TLongOff", 207},
                 {203, "TBus_On_Grnd", 203},  {240, "TGround", 240},    {116, "TKsnEarth", 116},
                 {150, "TTrans_2", 150},      {160, "TTrans_3", 160}};
    auto box = makeBox();
    for (const Case &c : cases) {
        // Goes the way from code to class to new element; for these kinds the element's tag equals
        // the code that led to it.
        TClass cls = GetClassByKind(c.code);
        ASSERT_TRUE(cls) << c.code;
        EXPECT_EQ(cls->ClassName(), QString::fromLatin1(c.cls));
        auto *e = dynamic_cast<TMyControl *>(cls->CreateComponent(box.get()));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->MyTag_(), c.tag);
    }
    // Codes without a class, and classes not registered, give none.
    EXPECT_EQ(GetClassByKind(245), nullptr);
    EXPECT_EQ(GetClassByKind(233), nullptr);
    EXPECT_EQ(GetClassByKind(800), nullptr);
    EXPECT_EQ(GetClassByKind(700), nullptr);
}
