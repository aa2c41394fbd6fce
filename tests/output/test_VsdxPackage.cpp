// The .vsdx package writer and the stencil reader, checked by independent
// readers: unzip, xmllint and libvisio's vsd2xhtml.

#include "VisioTestSupport.h"
#include "support/TestSupport.h"

#include <QFile>

using namespace visiotest;

namespace
{

// Supplies a sample drawing, built straight through the drawing interface without a scheme, and
// the path it is saved to.
struct VsdxPackageTest : VisioFixture {
    QString out() const { return QDir(dir.path()).filePath(QStringLiteral("Схема.vsdx")); }
    // Builds a 20 x 10 inch page with three shapes from two masters and one drawn line. The tests
    // that save it rely on these counts.
    TVsdxDrawing drawing()
    {
        TVsdxStencil st;
        EXPECT_TRUE(st.Open(stencil())) << st.Error().toStdString();
        TVsdxDrawing d;
        d.SetPageCell(1, 10, 0, QStringLiteral("20"));
        d.SetPageCell(1, 10, 1, QStringLiteral("10"));
        d.SetPageCell(1, 10, 6, QStringLiteral("53"));
        // The first master is used twice to show that it is copied once, and the first text
        // contains characters that XML must escape.
        for (const auto &[name, x, text] : {std::tuple{QStringLiteral("Выключатель"), 2.0, QStringLiteral("Q1 & <Ввод>")},
                                            std::tuple{QStringLiteral("Трансформатор"), 6.0, QStringLiteral("Т-1")},
                                            std::tuple{QStringLiteral("Выключатель"), 9.0, QStringLiteral("Q2")}}) {
            const TVsdxMaster *m = st.ItemU(name);
            EXPECT_NE(m, nullptr);
            // This function returns a value, so ASSERT is not available; a missing master is
            // reported and its shape left out.
            if (!m)
                continue;
            // The reference is used up before the next Drop, which could move the shapes in their
            // vector.
            TVsdxShape &s = d.Drop(*m);
            d.SetCell(s, 1, 1, 2, QStringLiteral("1"));
            d.SetCell(s, 1, 1, 3, QStringLiteral("0.5"));
            d.SetCell(s, 1, 1, 0, QString::number(x));
            d.SetCell(s, 1, 1, 1, QStringLiteral("5"));
            d.SetCell(s, 1, 1, 6, QStringLiteral("90deg"));
            s.Text = text;
            s.HasText = true;
            d.SetCell(s, 3, 0, 7, QStringLiteral("8 pt"));
            d.SetCell(s, 9, 0, 0, QStringLiteral("width-0.5"));
            d.SetCell(s, 9, 0, 1, QStringLiteral("Height--0.25"));
            d.SetCell(s, 1, 3, 6, QStringLiteral("100%"));
        }
        // Runs along the top edge of the 10-inch page, so a reader that counts from the top shows
        // it at height 0.
        d.DrawLine(0, 10, 1, 10);
        return d;
    }
};

} // namespace

// Cells are addressed by section, row and column numbers and written under names. An unknown
// triple has an empty name, and setting such a cell throws instead of writing a nameless one.
TEST_F(VsdxPackageTest, CellIndexesNameThePackageCells)
{
    struct Case {
        int S, R, C;
        const char *Name;
    } cases[] = {{1, 1, 0, "PinX"},          {1, 1, 1, "PinY"},       {1, 1, 2, "Width"},   {1, 1, 3, "Height"},
                 {1, 10, 0, "PageWidth"},    {1, 10, 1, "PageHeight"}, {1, 12, 6, "TxtAngle"}, {3, 0, 7, "Size"},
                 {1, 3, 6, "FillForegndTrans"}, {9, 0, 0, "X"},         {9, 0, 1, "Y"},       {7, 7, 7, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(VsdxCellName(c.S, c.R, c.C), QLatin1String(c.Name)) << c.S << "," << c.R << "," << c.C;
    TVsdxDrawing d;
    TVsdxShape &line = d.DrawLine(0, 0, 1, 1);
    EXPECT_THROW(d.SetCell(line, 7, 7, 7, QStringLiteral("1")), std::invalid_argument);
}

// Checks the package in stages: the archive, its list of parts, each part as XML, the copied
// masters, and last the drawing as another reader shows it.
TEST_F(VsdxPackageTest, WrittenPackageOpensInIndependentReaders)
{
    ASSERT_TRUE(drawing().Save(out()));
    // When the variable names a folder, the sample is left there for viewing; no check depends on
    // it.
    if (const QString shots = qEnvironmentVariable("MNEMO_SCREENS"); !shots.isEmpty())
        QFile::copy(out(), QDir(shots).filePath(QStringLiteral("sample.vsdx")));
    // Starts at -1 so that a tool which could not be run is not mistaken for success.
    int code = -1;
    tool(QStringLiteral("unzip"), {QStringLiteral("-t"), out()}, &code);
    EXPECT_EQ(code, 0);

    // The -Z1 option lists one name per line, which is why the output can be split at line ends.
    const QStringList names = tool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), out()}).split(u'\n', Qt::SkipEmptyParts);
    // Two masters dropped three times: each copied once.
    for (const char *part : {"[Content_Types].xml", "_rels/.rels", "visio/document.xml", "visio/pages/pages.xml",
                             "visio/pages/page1.xml", "visio/pages/_rels/page1.xml.rels", "visio/masters/masters.xml",
                             "visio/masters/master1.xml", "visio/masters/master2.xml"})
        EXPECT_TRUE(names.contains(QLatin1String(part))) << part;
    EXPECT_FALSE(names.contains(QStringLiteral("visio/masters/master3.xml")));
    // The drawing program is asked to work the masters' formulas out again.
    QByteArray custom;
    ASSERT_TRUE(ReadZipPart(out(), QStringLiteral("docProps/custom.xml"), custom));
    EXPECT_TRUE(custom.contains("name='RecalcDocument'><vt:bool>true</vt:bool>")) << custom.toStdString();
    for (const QString &name : names) {
        QByteArray data;
        ASSERT_TRUE(ReadZipPart(out(), name, data)) << name.toStdString();
        // xmllint reads a file, so each part is written out in turn under the same name; opening
        // it for writing truncates the one before.
        const QString file = QDir(dir.path()).filePath(QStringLiteral("part.xml"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        const QString msg = tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &code);
        EXPECT_EQ(code, 0) << name.toStdString() << ": " << msg.toStdString();
    }

    // Every dropped shape uses a master copied unchanged from the stencil.
    QByteArray page, masters, copied, original;
    ASSERT_TRUE(ReadZipPart(out(), QStringLiteral("visio/pages/page1.xml"), page));
    ASSERT_TRUE(ReadZipPart(out(), QStringLiteral("visio/masters/masters.xml"), masters));
    // Two shapes refer to the first master and one to the second, matching the order of the drops.
    EXPECT_EQ(QString::fromUtf8(page).count(QStringLiteral("Master='1'")), 2);
    EXPECT_EQ(QString::fromUtf8(page).count(QStringLiteral("Master='2'")), 1);
    EXPECT_TRUE(masters.contains("<Master ID='2' NameU='" + QStringLiteral("Трансформатор").toUtf8()));
    ASSERT_TRUE(ReadZipPart(out(), QStringLiteral("visio/masters/master2.xml"), copied));
    ASSERT_TRUE(ReadZipPart(stencil(), QStringLiteral("visio/masters/master2.xml"), original));
    // Compared byte for byte, so even a harmless reformatting of the master's XML would fail.
    EXPECT_EQ(copied, original);

    // Placed here so that the checks above still run on a machine without the reader.
    if (!haveVsd2xhtml())
        GTEST_SKIP() << "vsd2xhtml (Debian package libvisio-tools) is not installed";
    const QString html = tool(QStringLiteral("vsd2xhtml"), {out()}, &code);
    EXPECT_EQ(code, 0) << html.toStdString();
    // The reader's output is markup as well, so the expected text is in escaped form.
    for (const QString &text : {QStringLiteral("Q1 &amp; &lt;Ввод&gt;"), QStringLiteral("Т-1"), QStringLiteral("Q2")})
        EXPECT_TRUE(html.contains(text)) << text.toStdString();
    // The page: 20 x 10 inches.
    EXPECT_TRUE(html.contains(QStringLiteral("width=\"20.0000in\" height=\"10.0000in\""))) << html.toStdString();
    // The drawn line and the outlines of the three dropped masters.
    EXPECT_TRUE(html.contains(QStringLiteral("M0.0000,0.0000\nL72.0000,0.0000"))) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<svg:path")), 4) << html.toStdString();
}

namespace
{

// A unit square whose outline follows its size, as the drawing program's
// own masters do; Cells: its own size and place cells.
QString sizedSquare(int id, const QString &cells)
{
    QString geometry;
    const char *corners[] = {"0", "0", "1", "0", "1", "1", "0", "1", "0", "0"};
    // The last two values go in by one arg call, which fills %3 and %4 wherever they occur. The
    // first point is a MoveTo and the other four are LineTo.
    for (int i = 0; i < 5; ++i)
        geometry += QStringLiteral("<Row T='%1' IX='%2'><Cell N='X' V='%3' F='Width*%3'/><Cell N='Y' V='%4' F='Height*%4'/></Row>")
                        .arg(i ? QStringLiteral("LineTo") : QStringLiteral("MoveTo"))
                        .arg(i + 1)
                        .arg(QLatin1String(corners[2 * i]), QLatin1String(corners[2 * i + 1]));
    // The cells and the geometry are inserted by a single call, so a percent sign inside one is
    // not taken for a place marker of the other.
    return QStringLiteral("<Shape ID='%1' Type='Shape' LineStyle='0' FillStyle='0' TextStyle='0'>%2"
                          "<Section N='Geometry' IX='0'>%3</Section></Shape>")
        .arg(id)
        .arg(cells, geometry);
}

} // namespace

// Saves shapes at sizes other than those of their masters and checks the outlines another reader
// draws. That works only if the size formulas, including those of shapes inside a group, were
// worked out for the new sizes.
TEST_F(VsdxPackageTest, IndependentReaderDrawsTheDroppedMastersAtTheirSize)
{
    if (!haveVsd2xhtml())
        GTEST_SKIP() << "vsd2xhtml (Debian package libvisio-tools) is not installed";
    // A square and a group of two squares side by side, each half as wide
    // as the group, in a stencil with empty page sheets.
    const QString plain = sizedSquare(5, QStringLiteral("<Cell N='PinX' V='0.5'/><Cell N='PinY' V='0.5'/><Cell N='Width' V='1'/>"
                                                        "<Cell N='Height' V='1'/><Cell N='LocPinX' V='0.5' F='Width*0.5'/>"
                                                        "<Cell N='LocPinY' V='0.5' F='Height*0.5'/>"));
    // One half of the group. The pin is at quarter/4 of the group's width: for a width of 2 the
    // halves are centred at 0.5 and 1.5, the stored values, and for a width of 4 at 1 and 3. The
    // formulas refer to the group by its ID in the master, 5.
    auto half = [](int id, const char *pin, int quarter) {
        return sizedSquare(id, QStringLiteral("<Cell N='PinX' V='%1' F='GUARD(Sheet.5!Width*%2/4)'/>"
                                              "<Cell N='PinY' V='0.5' F='Sheet.5!Height*0.5'/>"
                                              "<Cell N='Width' V='1' F='Sheet.5!Width*0.5'/><Cell N='Height' V='1' F='Sheet.5!Height'/>"
                                              "<Cell N='LocPinX' V='0.5' F='Width*0.5'/><Cell N='LocPinY' V='0.5' F='Height*0.5'/>")
                                   .arg(QLatin1String(pin)).arg(quarter));
    };
    // The group is 2 x 1 inches and holds the two halves as its own shapes with IDs 6 and 7.
    const QString group = QStringLiteral(
        "<Shape ID='5' Type='Group' LineStyle='0' FillStyle='0' TextStyle='0'>"
        "<Cell N='PinX' V='1'/><Cell N='PinY' V='0.5'/><Cell N='Width' V='2'/><Cell N='Height' V='1'/>"
        "<Cell N='LocPinX' V='1' F='Width*0.5'/><Cell N='LocPinY' V='0.5' F='Height*0.5'/><Shapes>%1%2</Shapes></Shape>")
        .arg(half(6, "0.5", 1), half(7, "1.5", 3));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("группы.vssx"));
    // A name with quotes and markup stays one attribute.
    const QString pair = QStringLiteral("Пара 'А' & \"<Б>\"");
    ASSERT_TRUE(WriteStencil(path, {{QStringLiteral("Квадрат"), plain}, {pair, group}}));
    TVsdxStencil st;
    ASSERT_TRUE(st.Open(path)) << st.Error().toStdString();
    TVsdxDrawing d;
    d.SetPageCell(1, 10, 0, QStringLiteral("20"));
    d.SetPageCell(1, 10, 1, QStringLiteral("10"));
    // The square twice as wide; the group at twice and at its own size.
    for (const auto &[name, x, w] : {std::tuple{QStringLiteral("Квадрат"), 2, 2}, std::tuple{pair, 7, 4},
                                     std::tuple{pair, 11, 2}}) {
        ASSERT_NE(st.ItemU(name), nullptr) << name.toStdString();
        TVsdxShape &s = d.Drop(*st.ItemU(name));
        // Only the outer size and place are set; the sizes of the two halves must follow from
        // their formulas.
        d.SetCell(s, 1, 1, 2, QString::number(w));
        d.SetCell(s, 1, 1, 3, QStringLiteral("1"));
        d.SetCell(s, 1, 1, 0, QString::number(x));
        d.SetCell(s, 1, 1, 1, QStringLiteral("5"));
    }
    // Each instance of the group lists both squares under IDs of its own.
    const std::vector<TVsdxShape> &shapes = d.Shapes();
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[1].Type, QStringLiteral("Group"));
    ASSERT_EQ(shapes[2].SubShapes.size(), 2u);
    // The shape on the page keeps a link to the shape of the master it came from, which has ID 7
    // there.
    EXPECT_EQ(shapes[2].SubShapes[1].MasterShape, 7);
    QList<int> ids;
    for (const TVsdxShape &s : shapes) {
        ids << s.ID;
        for (const TVsdxSubShape &sub : s.SubShapes)
            ids << sub.ID;
    }
    // Numbers run through the whole page: the square is 1, the first group 2 with 3 and 4, the
    // second group 5 with 6 and 7.
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5, 6, 7}));

    ASSERT_TRUE(d.Save(out()));
    int code = -1;
    // The reader puts each path step on a new line; without the line ends a whole outline can be
    // searched as one string.
    const QString html = tool(QStringLiteral("vsd2xhtml"), {out()}, &code).remove(u'\n');
    EXPECT_EQ(code, 0) << html.toStdString();
    // Outlines in points from the top of the 10-inch page: the square from
    // 1 to 3 inches, the wide group's halves from 5 to 9, the other's from 10 to 12.
    for (const auto &[left, right] : {std::pair{72, 216}, std::pair{360, 504}, std::pair{504, 648}, std::pair{720, 792},
                                      std::pair{792, 864}})
        EXPECT_TRUE(html.contains(QStringLiteral("M%1.0000,396.0000L%2.0000,396.0000L%2.0000,324.0000").arg(left).arg(right)))
            << left << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<svg:path")), 5) << html.toStdString();

    // Cells that keep the master's values are not repeated on the page.
    QByteArray page;
    ASSERT_TRUE(ReadZipPart(out(), QStringLiteral("visio/pages/page1.xml"), page));
    // Shape 5 is the group dropped at the master's own size, so its contents need no changed
    // values. The text after its opening tag is what gets searched.
    const QString last = QString::fromUtf8(page).section(QStringLiteral("<Shape ID='5'"), 1);
    EXPECT_FALSE(last.contains(QStringLiteral("F='Inh'"))) << last.toStdString();
}

TEST_F(VsdxPackageTest, DeeplyNestedGroupsOfAStencilStopAtALimit)
{
    // A hostile stencil: groups nested 300,000 deep, which overflowed the
    // stack when followed to the end.
    QString nested;
    // Builds the opening tags and then as many closing ones, so the XML is well formed and its
    // depth is the only unusual thing about it.
    for (int i = 0; i < 300000; ++i)
        nested += QStringLiteral("<Shape ID='%1' Type='Group'><Shapes>").arg(i + 5);
    for (int i = 0; i < 300000; ++i)
        nested += QStringLiteral("</Shapes></Shape>");
    const QString path = QDir(dir.path()).filePath(QStringLiteral("deep.vssx"));
    ASSERT_TRUE(WriteStencil(path, {{QStringLiteral("Глубокий"), nested}}));
    TVsdxStencil st;
    ASSERT_TRUE(st.Open(path)) << st.Error().toStdString();
    TVsdxDrawing d;
    const TVsdxShape &s = d.Drop(st.Masters().front());
    int depth = 0;
    // Follows the first child level by level in a loop, so the check itself does not depend on the
    // depth. The 32 counts the levels below the dropped shape.
    for (const std::vector<TVsdxSubShape> *level = &s.SubShapes; !level->empty(); level = &level->front().Shapes)
        ++depth;
    EXPECT_EQ(depth, 32);
    // The shortened tree must still be one that can be saved.
    ASSERT_TRUE(d.Save(out()));
}

// EvalSizeFormula gets the sizes through a callback and reports by its result whether the formula
// could be worked out.
TEST(VsdxFormula, SizeFormulasAreComputedOrRefused)
{
    // Sheet 0, the shape itself, is 2 wide and 6 high; sheet 5 is 10 by 30. Any other sheet
    // throws, and the evaluator must turn that into a refusal, as with Sheet.6.
    const auto size = [](int sheet, bool height) {
        if (sheet != 0 && sheet != 5)
            throw std::invalid_argument("sheet");
        return (sheet ? 10.0 : 2.0) * (height ? 3 : 1);
    };
    struct Case {
        const char *Formula;
        bool Ok;
        // With these sizes GUARD(Height-0.25) is 6 - 0.25 = 5.75, Sheet.5!Width*0.25+1 is 3.5 and
        // -(Width+Height)/2 is -4. Division by zero, a unit, an unknown name, an open bracket and
        // an empty formula are refused.
        double Value;
    } cases[] = {{"Width*0.5", true, 1},           {"GUARD(Height-0.25)", true, 5.75},
                 {"Sheet.5!Width*0.25+1", true, 3.5}, {"-(Width+Height)/2", true, -4},
                 {"1.5e-1*2", true, 0.3},         {"Sheet.6!Width", false, 0},
                 {"Width/0", false, 0},           {"0.5 in", false, 0},
                 {"Angle*2", false, 0},           {"Width*(1", false, 0},
                 {"", false, 0}};
    for (const Case &c : cases) {
        double v = 0;
        EXPECT_EQ(EvalSizeFormula(QLatin1String(c.Formula), size, v), c.Ok) << c.Formula;
        // The value is compared only after a success; a refusal promises nothing here about v.
        if (c.Ok) {
            EXPECT_NEAR(v, c.Value, 1e-12) << c.Formula;
        }
    }
}

TEST_F(VsdxPackageTest, StencilReadsMastersAndRefusesOtherFiles)
{
    TVsdxStencil st;
    ASSERT_TRUE(st.Open(stencil()));
    QStringList names;
    for (const TVsdxMaster &m : st.Masters())
        names << m.NameU;
    // The masters come in the order of the stencil, and an unknown name gives null instead of an
    // error.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Выключатель"), QStringLiteral("Трансформатор")}));
    EXPECT_EQ(st.ItemU(QStringLiteral("Нет такого")), nullptr);

    const QString text = QDir(dir.path()).filePath(QStringLiteral("a.vssx"));
    ASSERT_TRUE(writeAnsiLines(text, {QStringLiteral("не zip")}));
    const QString empty = QDir(dir.path()).filePath(QStringLiteral("b.vssx"));
    ASSERT_TRUE(WriteStencil(empty, {}));
    // Three failures: a file that is no archive, a package without masters, and a path with no
    // file. The same stencil object is used again after its successful opening, so a failed Open
    // must also leave it closed.
    for (const QString &path : {text, empty, QDir(dir.path()).filePath(QStringLiteral("нет.vssx"))}) {
        EXPECT_FALSE(st.Open(path)) << path.toStdString();
        EXPECT_EQ(st.Error(), QStringLiteral("Ошибка открытия ") + path + QStringLiteral(" !"));
        EXPECT_FALSE(st.IsOpen());
    }
}

TEST_F(VsdxPackageTest, FailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(drawing().Save(out()));
    QFile f(out());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // Closed here because the same object reads the file again after the failed save.
    f.close();
    // The disk takes only part of the new package.
    QString error;
    {
        // Limits file sizes to 16 bytes within this block, so the write breaks off partway and the
        // error can state how much was written. The limit is gone before the old file is read
        // again.
        testsupport::FileSizeLimit full(16);
        // An empty drawing is saved over the full one; any trace of it would show in the byte
        // comparison.
        EXPECT_FALSE(TVsdxDrawing().Save(out(), &error));
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(out()) +
                                 QStringLiteral("\r\n")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("записано 16 байт из "))) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(VsdxPackageTest, CaptionsWithControlCharactersGiveAPageOtherProgramsRead)
{
    QString hostile;
    // Starts at 1 and includes tab, line feed and carriage return, which XML 1.0 allows, among
    // control characters that it does not.
    for (char16_t c = 1; c < 0x20; ++c)
        hostile += QChar(c);
    // A noncharacter and half of a surrogate pair, neither of which may stand in an XML document.
    hostile += QChar(0xFFFF);
    hostile += QChar(0xDC00);
    TVsdxStencil st;
    ASSERT_TRUE(st.Open(stencil())) << st.Error().toStdString();
    TVsdxDrawing d;
    d.SetPageCell(1, 10, 0, QStringLiteral("20"));
    d.SetPageCell(1, 10, 1, QStringLiteral("10"));
    const TVsdxMaster *m = st.ItemU(QStringLiteral("Выключатель"));
    ASSERT_NE(m, nullptr);
    TVsdxShape &s = d.Drop(*m);
    d.SetCell(s, 1, 1, 0, QStringLiteral("2"));
    d.SetCell(s, 1, 1, 1, QStringLiteral("5"));
    // The unusual characters lie between ordinary ones, and the last word is looked for below to
    // show that the text was not cut off at them.
    s.Text = QStringLiteral("Q1") + hostile + QStringLiteral("конец");
    s.HasText = true;
    ASSERT_TRUE(d.Save(out()));

    QByteArray page;
    ASSERT_TRUE(ReadZipPart(out(), QStringLiteral("visio/pages/page1.xml"), page));
    const QString file = QDir(dir.path()).filePath(QStringLiteral("page1.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(page);
    f.close();
    int code = -1;
    const QString msg = tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &code);
    EXPECT_EQ(code, 0) << msg.toStdString();
    // The check with xmllint needs no libvisio, so it is done before the test may be skipped.
    if (!haveVsd2xhtml())
        GTEST_SKIP() << "vsd2xhtml (Debian package libvisio-tools) is not installed";
    const QString html = tool(QStringLiteral("vsd2xhtml"), {out()}, &code);
    EXPECT_EQ(code, 0) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("конец"))) << html.toStdString();
}

TEST_F(VsdxPackageTest, AStencilPartAboveTheSizeLimitIsRefusedWithAMessage)
{
    // The stencil again, its masters part padded beyond the limit.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("huge.vssx"));
    std::vector<std::pair<QString, QByteArray>> parts;
    const QStringList names =
        tool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), stencil()}).split(u'\n', Qt::SkipEmptyParts);
    // An empty list would give a package without parts, which Open would refuse for another reason
    // than the size.
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        QByteArray data;
        ASSERT_TRUE(ReadZipPart(stencil(), name, data)) << name.toStdString();
        // Blanks after the root element are allowed in XML, so the part stays well formed and only
        // its size is wrong. Added to the existing data they exceed the limit.
        if (name == QStringLiteral("visio/masters/masters.xml"))
            data += QByteArray(ZipPartSizeLimit, ' ');
        parts.emplace_back(name, data);
    }
    ASSERT_TRUE(WriteZipParts(path, parts));
    // Releases the padded copy before Open reads the package.
    parts.clear();
    TVsdxStencil st;
    EXPECT_FALSE(st.Open(path));
    EXPECT_FALSE(st.IsOpen());
    // The message must name the part that was too large, not just the stencil.
    EXPECT_TRUE(st.Error().contains(QStringLiteral("visio/masters/masters.xml"))) << st.Error().toStdString();
}
