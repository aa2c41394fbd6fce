// Scheme to drawing conversion: element keys, geometry in page inches, the
// text control formulas, lines for plain polylines, the missing-kind list and
// the mapping file.

#include "VisioTestSupport.h"

#include "elements/kinds/vexTable.h"
#include "support/ReadFailure.h"
#include "support/StatFailure.h"

#include <cmath>

using namespace visiotest;

namespace
{

// Adds a lookup by key to the fixture, so that a test can name the shape it expects instead of
// relying on its position in the drawing.
struct VisioConvertTest : VisioFixture {
    // Finds the one shape of a key and reports a failure when there are none or several. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value. The reference
    // points into the drawing and must not be used after the drawing is cleared or converted
    // again.
    const TVsdxShape &only(int key)
    {
        const TVsdxShape *found = nullptr;
        for (const TVsdxShape &s : conv.Drawing.Shapes())
            if (s.Key == key) {
                EXPECT_EQ(found, nullptr) << "two shapes of key " << key;
                found = &s;
            }
        EXPECT_NE(found, nullptr) << "no shape of key " << key;
        // Gives the caller a valid object after a failed lookup, so the test goes on to report
        // instead of dereferencing null.
        static TVsdxShape none;
        return found ? *found : none;
    }
};

} // namespace

TEST_F(VisioConvertTest, KeysFollowThePublishedVariants)
{
    auto *tc = place<TTrans_C>(box.get(), 10, 10);
    tc->SetCircleCount(3);
    auto *rvs = place<TRvs>(box.get(), 50, 10);
    rvs->SetKindCond(TKindCond(1));
    rvs->SetSpark(true);
    auto *rvsPlain = place<TRvs>(box.get(), 90, 10);
    rvsPlain->SetKindCond(TKindCond(0));
    rvsPlain->SetSpark(false);
    auto *pa = place<TMyPoint>(box.get(), 10, 60);
    pa->SetShape(ptVPointA);
    auto *pb = place<TMyPoint>(box.get(), 40, 60);
    pb->SetShape(ptVPointB);
    // Both points must be of one kind, with the second shape really taken; otherwise the
    // difference in their keys would not come from the shape.
    ASSERT_EQ(pb->Shape(), ptVPointB);
    ASSERT_EQ(pb->MyKind(), pa->MyKind());
    auto *single = place<TTelega>(box.get(), 10, 100);
    single->SetDoubles(false);
    auto *twin = place<TTelega>(box.get(), 60, 100);
    twin->SetDoubles(true);
    auto *gen = place<TGen1>(box.get(), 120, 100);

    // The parity of the shape value is added to the kind, so the two point variants have
    // neighbouring keys.
    const int vA = pa->MyKind() + int(ptVPointA) % 2;
    struct Case {
        TMyControl *E;
        int Key;
    } cases[] = {
        {tc, 155 + 3},   {rvs, 135 + 3},         {rvsPlain, 135},         {pa, vA},
        {pb, vA + 1},    {single, 70},           {twin, 71},              {gen, gen->MyKind()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.E->ClassName().toStdString());
        EXPECT_EQ(VisioKeyOf(c.E), c.Key);
    }
}

TEST_F(VisioConvertTest, TextControlFormulasFollowTheTable)
{
    // w = 2, h = 1, tw = 0.5, th = 0.25: halves 1, 0.5, 0.25, 0.125.
    const char *table[5][4][2] = {
        {{"width-1", "Height--0.125"}, {"Width--0.125", "Height-0.5"}, {"1", "-0.125"}, {"-0.125", "Height-0.5"}},
        {{"Width-1", "-0.125"}, {"-0.125", "0.5"}, {"width-1", "Height--0.125"}, {"--0.125", "0.5"}},
        {{"-0.25", "Height-0.5"}, {"Width-1", "Height--0.25"}, {"Width--0.25", "Height-0.5"}, {"1", "-0.25"}},
        {{"width--0.25", "Height-0.5"}, {"1", "-0.25"}, {"1.75", "Height-0.5"}, {"Width-1", "Height--0.25"}},
        {{"2", "1"}, {"2", "1"}, {"2", "1"}, {"2", "1"}},
    };
    // The alignment values index the table directly, so atTop to atInside must stay 0 to 4 in this
    // order.
    for (int a = atTop; a <= atInside; ++a)
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(testing::Message() << "align " << a << " rotation " << r);
            const TVisioTextPos p = VisioTextControl(TAlignText(a), r, 2, 1, 0.5, 0.25);
            // The formula text itself is compared, including the mixed case of width and Width and
            // the doubled minus. A formula of equal value but other spelling fails here.
            EXPECT_EQ(p.X, QLatin1String(table[a][r][0]));
            EXPECT_EQ(p.Y, QLatin1String(table[a][r][1]));
        }
    // The drawing program reads "--" as plus.
    EXPECT_DOUBLE_EQ(EvalCellFormula(QStringLiteral("Height--0.125"), 2, 1), 1.125);
    // The names in a formula are read without regard to case, as the table contains both
    // spellings.
    EXPECT_DOUBLE_EQ(EvalCellFormula(QStringLiteral("width-1"), 2, 1), 1);
    EXPECT_DOUBLE_EQ(EvalCellFormula(QStringLiteral("--0.125"), 2, 1), 0.125);
}

TEST_F(VisioConvertTest, PlainPolylineBecomesLinesAndABusIsListed)
{
    // With an empty mapping the bus has no master and must be listed, while the plain polyline
    // needs none.
    writeMapping({});
    polyline({{0, 0}, {96, 0}, {96, 96}, {192, 96}});
    TMyPoliLine *bus = polyline({{0, 200}, {96, 200}}, plaBus);
    setRange();
    // 960 pixels at 96 per inch make a page 10 inches high, which the expected Y values below rely
    // on.
    ASSERT_EQ(box->VertScrollBar()->Range(), 960);
    conv.Convert(box.get());

    std::vector<std::array<double, 4>> lines;
    for (const TVsdxShape &s : conv.Drawing.Shapes()) {
        // Master 0 marks a shape drawn directly rather than dropped from the stencil.
        EXPECT_EQ(s.MasterID, 0);
        lines.push_back({s.X1, s.Y1, s.X2, s.Y2});
    }
    // Three segments from four points. Y is counted from the bottom of the page, so pixel 0
    // becomes 10 and pixel 96 becomes 9. The coordinates are whole inches, which lets the doubles
    // be compared exactly.
    const std::vector<std::array<double, 4>> want{{0, 10, 1, 10}, {1, 10, 1, 9}, {1, 9, 2, 9}};
    EXPECT_EQ(lines, want);
    EXPECT_EQ(missingTexts(), QStringList{QStringLiteral("16 - ") + bus->KindLabel()});
}

// Places one element for each sizing rule of the converter and compares size, centre and angle
// with values worked out from the pixel bounds.
TEST_F(VisioConvertTest, GeometryPlacesSizesAndTurnsLikeTheElement)
{
    auto *gen = place<TGen1>(box.get(), 96, 192);
    auto *lr = place<TTrans_LR>(box.get(), 288, 96);
    lr->SetDugaOrient(duLeft); // a quarter turn
    auto *line = new TLine(box.get());
    line->SetShape(ltHorizontalA);
    line->SetBounds(0, 480, 192, 16);
    line->SetParent(box.get());
    // The expected cases below name this key as the number 20, so the kind is settled first.
    ASSERT_EQ(line->MyKind(), 20);
    auto *label = new TvexText(box.get());
    label->SetBounds(96, 672, 96, 24);
    label->SetParent(box.get());
    label->SetCaption(QStringLiteral("Подстанция"));
    auto *table = new TvexTable(box.get());
    table->SetBounds(480, 96, 192, 96);
    table->SetParent(box.get());
    // Each of the five keys needs an entry naming a master that the stencil has; otherwise its
    // element would be listed as missing and no shape would be found.
    writeMapping({QStringLiteral("%1=Выключатель").arg(gen->MyKind()), QStringLiteral("165=Трансформатор"),
                  QStringLiteral("%1=Выключатель").arg(line->MyKind()), QStringLiteral("94=Выключатель"),
                  QStringLiteral("%1=Выключатель").arg(table->MyKind())});
    setRange();
    conv.Convert(box.get());
    EXPECT_TRUE(conv.Missing.empty()) << missingTexts().join(u',').toStdString();

    // Pixel tops are measured downwards and PinY upwards, so each expected centre is the page
    // height less the top and less half the height.
    const double ppi = 96, pageH = 10;
    struct Case {
        int Key;
        double W, H, CX, CY, Angle;
    } cases[] = {
        {gen->MyKind(), gen->PctWidth() / ppi, gen->PctHeight() / ppi,
         (96 + gen->PctLeft()) / ppi + gen->PctWidth() / ppi / 2,
         pageH - (192 + gen->PctTop()) / ppi - gen->PctHeight() / ppi / 2, 0},
        // Width and height exchanged at a quarter turn.
        {165, lr->PctHeight() / ppi, lr->PctWidth() / ppi, (lr->Left() + lr->PctLeft()) / ppi + lr->PctWidth() / ppi / 2,
         pageH - (lr->Top() + lr->PctTop()) / ppi - lr->PctHeight() / ppi / 2, 90},
        // A line: an eighth of its height.
        {20, line->PctWidth() / ppi, line->PctHeight() / ppi / 8,
         (line->Left() + line->PctLeft()) / ppi + line->PctWidth() / ppi / 2,
         pageH - (line->Top() + line->PctTop()) / ppi - line->PctHeight() / ppi / 2, 0},
        // Other elements: the 10-pixel allowance on the width.
        {table->MyKind(), (table->Width() + 10) / ppi, table->Height() / ppi,
         table->Left() / ppi + (table->Width() + 10) / ppi / 2, pageH - table->Top() / ppi - table->Height() / ppi / 2,
         0},
        // A text label: its own width.
        {94, label->Width() / ppi, label->Height() / ppi, label->Left() / ppi + label->Width() / ppi / 2,
         pageH - label->Top() / ppi - label->Height() / ppi / 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Key);
        const TVsdxShape &s = only(c.Key);
        EXPECT_NEAR(s.Num(QStringLiteral("Width")), c.W, 1e-9);
        EXPECT_NEAR(s.Num(QStringLiteral("Height")), c.H, 1e-9);
        EXPECT_NEAR(s.Num(QStringLiteral("PinX")), c.CX, 1e-9);
        EXPECT_NEAR(s.Num(QStringLiteral("PinY")), c.CY, 1e-9);
        // The cases give degrees, while the cell holds radians.
        EXPECT_NEAR(s.Num(QStringLiteral("Angle")), c.Angle * M_PI / 180, 1e-9);
    }
    EXPECT_EQ(only(94).Text, QStringLiteral("Подстанция"));
    EXPECT_EQ(only(94).Cells.at(QStringLiteral("LinePattern")).Value, QStringLiteral("48"));
    EXPECT_EQ(conv.Drawing.PageCell(QStringLiteral("PageHeight")), QStringLiteral("10"));
    EXPECT_EQ(conv.Drawing.PageCell(QStringLiteral("PageWidth")), QStringLiteral("20"));
}

// The counterpart of the quarter turn in the geometry test: a vertical label gets the angle, but
// its width and height stay in place.
TEST_F(VisioConvertTest, TextLabelIsNeverExchangedOnATurn)
{
    auto *label = new TvexText(box.get());
    label->SetBounds(0, 0, 96, 24);
    label->SetParent(box.get());
    label->SetCaption(QStringLiteral("Т1"));
    label->SetShapeAlignPosition(apVertical);
    ASSERT_EQ(label->AngleRotate(), 1);
    // Read after the label has been turned, so they are the sizes the converter will see.
    const double w = label->Width() / 96.0, h = label->Height() / 96.0;
    writeMapping({QStringLiteral("94=Выключатель")});
    setRange();
    conv.Convert(box.get());
    const TVsdxShape &s = only(94);
    EXPECT_NEAR(s.Num(QStringLiteral("Width")), w, 1e-9);
    EXPECT_NEAR(s.Num(QStringLiteral("Height")), h, 1e-9);
    EXPECT_NEAR(s.Num(QStringLiteral("Angle")), M_PI / 2, 1e-9);
}

// Converts twice with the same mapping file. The first run adds the unknown kind to the file under
// its own label; the second finds that entry but no such master in the stencil.
TEST_F(VisioConvertTest, MissingKindIsListedOnceAndRegistered)
{
    // One key that is not a number and one valid entry. Both must still be in the file after the
    // converter has added to it.
    writeMapping({QStringLiteral("abc=Выключатель"), QStringLiteral("%1=Выключатель").arg(TGen1(nullptr).MyKind())});
    place<TGen1>(box.get(), 10, 10);
    auto *m1 = place<TMotor>(box.get(), 100, 10);
    // A second motor of the same key must not give a second line in the list.
    place<TMotor>(box.get(), 200, 10);
    setRange();
    conv.Convert(box.get());
    const int key = VisioKeyOf(m1);
    EXPECT_EQ(missingTexts(), QStringList{QString::number(key) + QStringLiteral(" - ") + m1->KindLabel()});
    EXPECT_EQ(conv.Missing[0].Key, key);

    TMemIniFile ini(mappingFile());
    QStringList keys;
    ini.ReadSection(QStringLiteral("ZUL_VISIO"), keys);
    // The new key comes after the old ones, and the non-numeric key is left in the file although
    // it is not used.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("abc"), QString::number(TGen1(nullptr).MyKind()), QString::number(key)}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ZUL_VISIO"), QString::number(key), {}), m1->KindLabel());
    // A kind that is merely unregistered is listed without a message.
    EXPECT_TRUE(answers.Asked().empty());

    // The next run finds the kind and the key that is no number stays ignored.
    conv.Convert(box.get());
    EXPECT_EQ(conv.ElemList.filter(QStringLiteral("abc")), QStringList());
    EXPECT_EQ(conv.Missing.size(), 1u); // the caption is no master of the stencil
    // Only the second run asks something, and its message names the stencil that lacks the master.
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QDir::toNativeSeparators(stencil())));
}

TEST_F(VisioConvertTest, CaptionAndTextAreWrittenOnlyWhenShown)
{
    struct Case {
        QString Text;
        bool Visible;
        QString Want;
    } cases[] = {
        {QStringLiteral("Т-1"), true, QStringLiteral("  Т-1")},
        {QStringLiteral("Т-1"), false, QString()},
        {QStringLiteral("   "), true, QString()},
    };
    writeMapping({QStringLiteral("%1=Трансформатор").arg(TGen1(nullptr).MyKind())});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // Each case starts with a fresh box and a cleared drawing, because only() fails when a
        // shape of the same key remains from the case before.
        box = makeBox();
        auto *g = place<TGen1>(box.get(), 10, 10);
        g->SetText(c.Text);
        g->SetTxtVisible(c.Visible);
        setRange();
        conv.Drawing.Clear();
        conv.Convert(box.get());
        const TVsdxShape &s = only(g->MyKind());
        EXPECT_EQ(s.HasText, !c.Want.isEmpty());
        EXPECT_EQ(s.Text, c.Want);
        // The text control exists exactly when a text is written.
        EXPECT_EQ(s.Control.empty(), c.Want.isEmpty());
        EXPECT_EQ(s.Cells.at(QStringLiteral("FillForegndTrans")).Formula, g->Transparent() ? "100%" : "0%");
    }
}

TEST_F(VisioConvertTest, MappingFileMissingOrUnwritable)
{
    // No file: an empty mapping and the default stencil, no message.
    EXPECT_TRUE(conv.ReadMapping());
    EXPECT_TRUE(conv.ElemList.isEmpty());
    EXPECT_EQ(conv.VisioElem, QDir(visioDir()).filePath(QStringLiteral("Наши элементы.vss")));
    EXPECT_TRUE(answers.Asked().empty());

    // The mapping cannot be written: the failure is shown once, the list is kept.
    QDir(visioDir()).mkpath(QStringLiteral("zul_visio.ini"));
    place<TMotor>(box.get(), 10, 10);
    place<TGen1>(box.get(), 100, 10);
    setRange();
    conv.Convert(box.get());
    EXPECT_EQ(conv.Missing.size(), 2u);
    // Two missing kinds must not give two messages about the same write. Other questions may be
    // present, so only those with this beginning are counted.
    int writeFaults = 0;
    for (const TDialogQuestion &q : answers.Asked())
        writeFaults += q.Text.startsWith(QStringLiteral("Не удалось записать файл"));
    EXPECT_EQ(writeFaults, 1);
    // A direct call reports the failure through its result.
    conv.ElemList = QStringList{QStringLiteral("1=a")};
    EXPECT_FALSE(conv.WriteMapping());
}

// A mapping file that cannot be looked at (a share) is read all the same;
// one that cannot be read is said, not taken for an empty mapping.
TEST_F(VisioConvertTest, AMappingFileIsReadWhateverALookSaysAndAFailedReadIsSaid)
{
    writeMapping({QStringLiteral("5=Выключатель")});
    {
        // The failure applies while the object lives, so the block ends before the next condition
        // is set up.
        testsupport::StatFailure look(mappingFile());
        EXPECT_TRUE(conv.ReadMapping());
    }
    EXPECT_EQ(conv.ElemList, QStringList{QStringLiteral("5=Выключатель")});
    EXPECT_TRUE(answers.Asked().empty());
    {
        testsupport::ReadFailure failing(mappingFile(), testsupport::ReadFailure::Read);
        // Unlike the file that does not exist, this one gives false together with one message.
        EXPECT_FALSE(conv.ReadMapping());
    }
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral(" Ошибка открытия ") + QDir::toNativeSeparators(mappingFile()));
}

TEST_F(VisioConvertTest, UnreadableStencilListsEveryMappedKind)
{
    // Two kinds of unreadable stencil: a 512-byte file that is no zip package, and a real package
    // cut in half. A zip archive keeps its directory at the end, so the second loses it.
    const QString binary = QDir(visioDir()).filePath(QStringLiteral("Наши элементы.vss"));
    const QString damaged = QDir(visioDir()).filePath(QStringLiteral("Битый.vssx"));
    QFile f(binary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
    f.close();
    QFile::copy(stencil(), damaged);
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::ReadWrite));
    d.resize(d.size() / 2);
    d.close();

    for (const QString &path : {binary, damaged}) {
        SCOPED_TRACE(path.toStdString());
        box = makeBox();
        auto *g = place<TGen1>(box.get(), 10, 10);
        // The kind is mapped to a name that the good stencil has, so it is the unreadable file
        // alone that puts it on the missing list.
        writeMapping({QStringLiteral("%1=Выключатель").arg(g->MyKind())}, path);
        setRange();
        // The answers add up over both passes, so the new message is counted from here.
        const std::size_t before = answers.Asked().size();
        conv.Drawing.Clear();
        conv.Convert(box.get());
        ASSERT_EQ(answers.Asked().size(), before + 1);
        EXPECT_TRUE(answers.LastAsked().Text.startsWith(QStringLiteral("Ошибка открытия ") + path + QStringLiteral(" !")));
        // The advice about the .vssx format belongs to the old binary format; a damaged .vssx gets
        // the plain error.
        EXPECT_EQ(answers.LastAsked().Text.contains(QStringLiteral("в формате .vssx")), path == binary);
        EXPECT_EQ(conv.Drawing.ShapeCount(), 0);
        EXPECT_EQ(missingTexts(), QStringList{QString::number(g->MyKind()) + QStringLiteral(" - ") + g->KindLabel()});
    }
}

// A scheme name becomes a file name, and names may contain separators, a drive or parent steps.
// Whatever the name, the result must be a file directly in the converter folder with the extension
// kept.
TEST_F(VisioConvertTest, SideFilesStayInsideTheConverterFolder)
{
    // Cleaned because absolutePath gives a cleaned path, and the two are compared as text.
    const QString inside = QDir::cleanPath(visioDir());
    for (const QString &name : {QStringLiteral("ПС Южная"), QStringLiteral("../x"), QStringLiteral("a\\..\\..\\b"),
                                QStringLiteral("/etc/passwd"), QStringLiteral("C:\\x"), QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = VisioSideFile(visioDir(), name, QStringLiteral(".vsdx"));
        // An empty name would make the folder check below meaningless, so it ends the test.
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(QFileInfo(file).absolutePath(), inside);
        EXPECT_TRUE(file.endsWith(QLatin1String(".vsdx")));
    }
}
