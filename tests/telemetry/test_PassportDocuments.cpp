// The passport documents: the content read once for every output, the
// document view with its print, the .docx and .xlsx files read back with an
// independent zip and XML reader, and the title editor, on both engines.

#include "PassportFixture.h"

#include "foundation/CellEditors.h"
#include "support/KeyInput.h"
#include "telemetry/PassportDocument.h"
#include "telemetry/PassportExport.h"
#include "telemetry/PassportGridPrint.h"
#include "telemetry/PictureBlob.h"
#include "telemetry/uPasspView.h"
#include "telemetry/uTitleEditTMA.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace
{

// Returns the unpacked bytes of one part. An archive that does not open, a part that is not there
// and a part with no bytes all give an empty array, so a failure shows up later, as a mismatch in
// what the caller compares.
QByteArray zipPart(const QString &zipName, const QString &part)
{
    QuaZip zip(zipName);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(part))
        return {};
    // A QuaZipFile made on an open archive reads the entry that setCurrentFile has just chosen, so
    // that choice has to come first.
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// An archive that cannot be opened gives an empty list. The replacement test relies on this: names
// in the list mean that the old non-zip bytes are gone.
QStringList zipNames(const QString &zipName)
{
    QuaZip zip(zipName);
    return zip.open(QuaZip::mdUnzip) ? zip.getFileNameList() : QStringList();
}

// Elements named local in xml, each with its text (all inner text) and attributes.
struct TXmlElement {
    QString Text;
    QXmlStreamAttributes Attributes;
};
// Matches by local name, so "tbl" finds w:tbl whatever the prefix, while attributes are looked up
// by their qualified name, such as "w:sz". Reading an element's text moves the reader to its end
// tag, so an element of the same name nested inside adds its text to the outer one and gets no
// entry of its own.
QList<TXmlElement> elements(const QByteArray &xml, const QString &local)
{
    QList<TXmlElement> out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == local) {
            TXmlElement e;
            // The attributes have to be copied now: the next call moves the reader on to the end
            // tag, where they are gone.
            e.Attributes = r.attributes();
            // Without IncludeChildElements a child element would be an error to the reader, and
            // cells and table elements do have children.
            e.Text = r.readElementText(QXmlStreamReader::IncludeChildElements);
            out << e;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Every XML part of a package is well-formed.
void expectWellFormed(const QString &zipName)
{
    for (const QString &name : zipNames(zipName))
        if (name.endsWith(".xml") || name.endsWith(".rels")) {
            // A part that could not be read arrives here as an empty document, which the reader
            // also reports as an error, so it does not pass unnoticed.
            QXmlStreamReader r(zipPart(zipName, name));
            while (!r.atEnd())
                r.readNext();
            EXPECT_FALSE(r.hasError()) << name.toStdString() << ": " << r.errorString().toStdString();
        }
}

// The top-level tables of a document body (nested ones are not written).
int countTables(const QByteArray &xml)
{
    // A table inside a table is swallowed with the text of the outer one, so it would not raise
    // this count.
    return int(elements(xml, QStringLiteral("tbl")).size());
}

// Waits up to 30 seconds and returns standard output alone. A program that is missing or does not
// start gives an empty string: checks that a text is present then fail, but checks that a text is
// absent pass, so a test needs at least one of the first kind.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a cell ("C1") of an .xlsx sheet (inline strings).
QString xlsxCell(const QString &file, int sheet, const QString &ref)
{
    // Sheets count from 1 in the order they stand in the package. Since the strings are inline,
    // the text lies inside the cell element and no shared string table has to be looked up. A cell
    // that is absent and an empty one both give an empty string.
    const QByteArray xml = zipPart(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
    for (const TXmlElement &c : elements(xml, QStringLiteral("c")))
        if (c.Attributes.value(QStringLiteral("r")) == ref)
            return c.Text;
    return {};
}

// One flat colour is enough, because the tests compare sizes and counts and not what is drawn.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    return img;
}

} // namespace

// Runs each test once per database engine, on top of the shared passport fixture. It adds the
// names printed in the headers and a list of the files that the export commands asked to open.
class PassportDocumentsTest : public PassportDbTest
{
protected:
    // A skip raised in the base class returns from the base SetUp alone, so it is asked for again
    // before anything more is set up.
    void SetUp() override
    {
        PassportDbTest::SetUp();
        if (IsSkipped())
            return;
        // Replaces the opening of a finished file by a note of its name, so no outside program is
        // started. The function holds a pointer to this fixture, and TearDown has to clear it
        // before the fixture goes.
        OpenExportedFile() = [this](const QString &f) { opened << f; };
        // Filled by position. The second and third come out in the title property of the .docx,
        // the last two joined by a slash in cell D4 of the .xlsx header.
        names = {QStringLiteral("Южные сети"), QStringLiteral("ПС Южная"), QStringLiteral("Трансформатор Т1"),
                 QStringLiteral("Трансформаторы"), QStringLiteral("Силовые")};
    }
    // The view is a single shared window that outlives a test body, so it is destroyed while the
    // base fixture is still standing. Otherwise the next test would meet the document of this one.
    void TearDown() override
    {
        TfmPasspView::DestroyInstance();
        OpenExportedFile() = {};
        PassportDbTest::TearDown();
    }
    // Adds one field of the title layout: nrow picks the line and npos the place in it. Kind 0 is
    // literal text, which loses its last character when read, hence the closing space or dot in
    // the calls below. PassportTitleValueKind plus a property number stands for that property's
    // title value.
    void title(int nrow, int npos, int kind, const QVariant &text, const QVariant &font = "Times New Roman",
               const QVariant &size = 12, int style = 0, int align = 0)
    {
        run("INSERT INTO PASSP_TITLE_FLD (NROW, NPOS, FONT_NAME, FONT_SIZE, FONT_STYLE, ALIGNMENT, KIND, "
            "TEXT) "
            "VALUES (:R, :P, :F, :S, :ST, :A, :K, :T)",
            {{"R", nrow},
             {"P", npos},
             {"F", font},
             {"S", size},
             {"ST", style},
             {"A", align},
             {"K", kind},
             {"T", text}});
    }
    // A picture of equipment 10000500. Property 0 means the equipment's own album, which becomes
    // the appendix; another number ties the picture to that property. npp sets the order inside
    // the album.
    void bmp(int id, int prop, int npp, const QString &caption, const QByteArray &bytes,
             const QString &comment = {})
    {
        run("INSERT INTO PRIBOR_BMP (ID_BMP, TMA, ID_PROP, N_PP, CAPTION, COMMENTAR, LONGBMP) "
            "VALUES (:I, '10000500', :P, :N, :C, :M, :B)",
            {{"I", id}, {"P", prop}, {"N", npp}, {"C", caption}, {"M", comment}, {"B", bytes}});
    }
    // Values, a table row, an album picture of property 7 and two of the
    // equipment's own album (one of them wider than the page).
    void furnish()
    {
        // 200 letters are more than a cell of the .xlsx output takes, so the same value shows that
        // the .docx keeps it whole and the .xlsx cuts it at ExcelValueLimit.
        run("UPDATE PROP_IN_PRIBOR SET PROP_VALUE = :V WHERE TMA = '10000500' AND ID_PRIBOR_PROP = 4",
            {{"V", QString(200, u'ж')}});
        run("UPDATE PROP_IN_PRIBOR SET PROP_VALUE = 'Длинное описание' WHERE TMA = '10000500' AND "
            "ID_PRIBOR_PROP = 9");
        // A table's key is the equipment's address, a dot and the number of the table property,
        // here 8. Properties 20 and 21 are its columns, and these two inserts fill one row of it.
        run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 20, "
            "'16', 1)");
        run("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) VALUES ('10000500.8', 21, "
            "'ВН', 1)");
        run("INSERT INTO PRIBOP_COMMENT_ (TMA, COMMENTS_) VALUES ('10000500', 'Проверен в 2026 году')");
        // Picture 1 goes to the album of property 7, pictures 2 and 3 to the equipment's own.
        // Their sizes differ so that a test can tell by the width which one it has got.
        bmp(1, 7, 1, QStringLiteral("Шильдик"), EncodeBmp(picture(120, 80)));
        bmp(2, 0, 1, QStringLiteral("Общий вид"), EncodeBmp(picture(2000, 100)),
            QStringLiteral("Снято летом"));
        bmp(3, 0, 2, QStringLiteral("Схема"), EncodeBmp(picture(300, 50)));
        title(1, 0, 0, "ABCDEFGH ", "Arial", 14, 1, 2);
        title(2, 0, 7, QVariant());
        title(2, 1, 0, " / .");
        title(2, 2, PassportTitleValueKind + 1, QVariant());
        run("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('10000500', 1, '400')");
    }
    // Loads the grid again on each call, so rows deleted by a test since the last call are gone
    // from the result. With a null comment the text comes from the database; a given one is used
    // in its place.
    TPassportContent content(const QString *comment = nullptr)
    {
        EXPECT_TRUE(load());
        return ReadPassportContent("10000500", names, grid.get(), 2, comment);
    }
    QString file(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    TPassportNames names;
    QStringList opened;
};

// ---------------------------------------------------------------- content

TEST_P(PassportDocumentsTest, RowsAreCutIntoBlocksAroundTablesAlbumsAndLongTexts)
{
    furnish();
    const TPassportContent d = content();
    // The kinds follow the order of the rows. The album of property 7, the table of 8 and the long
    // text of 9 each end the running block of plain rows, and nothing plain comes after them.
    QList<int> kinds;
    for (const TPassportBlock &b : d.Blocks)
        kinds << b.Kind;
    EXPECT_EQ(kinds, (QList<int>{TPassportBlock::bkRows, TPassportBlock::bkAlbum, TPassportBlock::bkTable,
                                 TPassportBlock::bkLongText}));
    // The heading "Ввод:" and its two members, then rows 3 to 6.
    EXPECT_EQ(d.Blocks[0].Table.Rows.size(), 7);
    EXPECT_EQ(d.Blocks[1].Heading, "6. Фото");
    ASSERT_EQ(d.Blocks[1].Pictures.size(), 1);
    EXPECT_EQ(d.Blocks[1].Pictures[0].Label(), "Рис.1  Шильдик");
    const TPassportTable &t = d.Blocks[2].Table;
    // Two fixed rows head the table and one row of values follows, which makes the three rows
    // expected next. The first value row is therefore Rows[2].
    EXPECT_EQ(t.FixedRows, 2);
    ASSERT_EQ(t.Rows.size(), 3);
    EXPECT_EQ(t.Rows[0][1].Text, "Мощность");
    EXPECT_EQ(t.Rows[2][2].Text, "ВН");
    EXPECT_EQ(d.Blocks[3].Heading, "8. Описание Длинное описание");
    // The uncut list has the 7 plain rows and one row each for the album, the table and the long
    // text: 7 + 3 = 10.
    EXPECT_EQ(d.AllRows.Rows.size(), 10);
    EXPECT_EQ(d.Comment, "Проверен в 2026 году");
    ASSERT_EQ(d.Appendix.size(), 2);
    // The picture keeps its own 2000 pixels here. Fitting it to the page is left to the code that
    // builds the document.
    EXPECT_EQ(d.Appendix[0].Image.width(), 2000);

    // Without table, album and long text the rows make one block.
    run("DELETE FROM PROP_IN_PRIBOR WHERE ID_PRIBOR_PROP IN (7, 8, 9)");
    const QString memo = QStringLiteral("Из формы");
    // The stored comment is still in the database, so getting the memo text back proves that the
    // caller's text wins over it.
    const TPassportContent plain = content(&memo);
    ASSERT_EQ(plain.Blocks.size(), 1);
    EXPECT_EQ(plain.Blocks[0].Kind, TPassportBlock::bkRows);
    EXPECT_EQ(plain.Comment, memo);
}

TEST_P(PassportDocumentsTest, TitleLinesTakeTheirFirstRowsFormatAndDefaults)
{
    furnish();
    title(3, -1, 0, QVariant(), QVariant(), QVariant()); // a line of format only, NULL font and size
    title(4, 0, 99, "x", "Arial", 10, 0, 7);             // unknown kind and alignment
    // Works from the address and the names alone; no grid has to be loaded for the title.
    const QList<TTitleLine> t = ReadPassportTitle("10000500", names);
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[0].Text, "ABCDEFGH");
    EXPECT_EQ(t[0].FontName, "Arial");
    EXPECT_EQ(t[0].FontSize, 14);
    EXPECT_EQ(t[0].FontStyle, 1);
    EXPECT_EQ(t[0].Alignment, 2);
    // The fields of a line are joined in the order of their places, with nothing put between them.
    EXPECT_EQ(t[1].Text, "Трансформатор Т1 / 400");
    EXPECT_EQ(t[2].Text, "");
    EXPECT_EQ(t[2].FontName, "Times New Roman");
    EXPECT_EQ(t[2].FontSize, 12);
    // A field of unknown kind adds no text but its line stays, so later lines keep their numbers.
    // The unknown alignment 7 falls back to 0.
    EXPECT_EQ(t[3].Text, "");
    EXPECT_EQ(t[3].Alignment, 0);
    // The address is bound: a hostile one finds no values.
    EXPECT_EQ(ReadPassportTitle("10000500' OR '1'='1", names)[1].Text, "Трансформатор Т1 / ");
    // The last character is dropped whatever it is, and not just a space or a dot: "ABCDEFGH"
    // gives "ABCDEFG".
    EXPECT_EQ(TitleFieldText(0, "ABCDEFGH", {}, names), "ABCDEFG");
}

// ---------------------------------------------------------------- document

TEST(PassportDocument, PicturesFitTheTextWidthAndPassportsAppendAfterABreak)
{
    TPassportContent d;
    d.Title = {TTitleLine{QStringLiteral("Arial"), 14, 1, 2, QStringLiteral("ПАСПОРТ")}};
    TPassportPicture wide{1, QStringLiteral("Широкий"), {}, picture(2000, 101), {}};
    TPassportPicture narrow{2, QStringLiteral("Узкий"), {}, picture(300, 50), {}};
    // A picture that could not be decoded is carried as a null image with the reason in its last
    // member. The document prints the reason where the picture would stand and still gives it a
    // caption and number.
    TPassportPicture broken{
        3, QStringLiteral("Битый"), {}, QImage(), QStringLiteral("Неизвестный формат изображения")};
    d.Appendix = {wide, narrow, broken};
    QTextDocument doc;
    // 680 is the width for pictures to fit into. The last argument chooses between replacing what
    // the document holds and adding to it.
    BuildPassportDocument(&doc, d, 680, false);
    QList<QSize> sizes;
    QStringList texts;
    // An image in a QTextDocument is a fragment with an image format inside an ordinary text
    // block, so one walk over blocks and fragments collects both the texts and the picture sizes.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        texts << b.text();
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                sizes << QSize(int(f.width()), int(f.height()));
            }
    }
    // 101 * 680 / 2000 = 34.34; the narrow one keeps its size.
    EXPECT_EQ(sizes, (QList<QSize>{QSize(680, 34), QSize(300, 50)}));
    EXPECT_TRUE(texts.contains("Рис.1  Широкий"));
    EXPECT_TRUE(texts.contains("Изображение не читается: Неизвестный формат изображения"));
    EXPECT_TRUE(texts.contains("Рис.3  Битый"));
    EXPECT_EQ(doc.begin().charFormat().fontPointSize(), 14);

    // Building again without appending must give the same count, not twice as many blocks. With
    // appending, blocks 0 to single - 1 are the first passport and block number single opens the
    // second, which is where the page break is looked for.
    const int single = doc.blockCount();
    BuildPassportDocument(&doc, d, 680, false);
    EXPECT_EQ(doc.blockCount(), single);
    BuildPassportDocument(&doc, d, 680, true);
    EXPECT_EQ(doc.blockCount(), 2 * single);
    EXPECT_EQ(doc.findBlockByNumber(single).blockFormat().pageBreakPolicy(),
              QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(doc.findBlockByNumber(single).text(), "ПАСПОРТ");
}

TEST_P(PassportDocumentsTest, TheViewPrintsTheWholePassport)
{
    furnish();
    ASSERT_TRUE(load());
    TfmPasspView *v = TfmPasspView::Instance();
    v->OpenPassport(nullptr, "10000500", grid.get(), nullptr, 2, false);
    ASSERT_TRUE(v->HasDocument());
    // Two tables: the rows and the table property.
    int tables = 0;
    // A QTextTable is a QTextFrame, so tables are found among the child frames of the root. The
    // comparison adds 1 for each frame that is a table.
    for (QTextFrame *f : v->Document()->rootFrame()->childFrames())
        tables += qobject_cast<QTextTable *>(f) != nullptr;
    EXPECT_EQ(tables, 2);

    // Printing to a PDF file needs no printer and leaves something that another program can read
    // back.
    QPrinter printer(QPrinter::HighResolution);
    TfmPasspView::SetupPrinter(&printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("passport.pdf"));
    v->PrintTo(&printer);
    // The dash sends the text to standard output, where runTool collects it. Without pdftotext on
    // the machine the text is empty and the checks below fail.
    const QString text = runTool("pdftotext", {file("passport.pdf"), "-"});
    for (const char *s :
         {"ABCDEFGH", "Трансформатор Т1 / 400", "Рис.1", "Шильдик", "Примечания:", "Проверен в 2026 году",
          "Приложение. Альбом изображений", "Общий вид", "Снято летом", "Мощность"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(text.contains("ABCDEFGH ")) << "the stored text's last character is not printed";
    // pdftotext ends each page with a form feed, so two of them mean at least two pages.
    EXPECT_GE(text.count(u'\f'), 2) << "the appendix starts a page";

    v->Preview(true);
    EXPECT_GE(v->PageCount(), 2);
    EXPECT_FALSE(v->tbFirst->isEnabled());
    EXPECT_TRUE(v->tbNext->isEnabled());
    // A page number past the end goes to the last page, and there the button for the last page
    // switches off.
    v->GoToPage(4);
    EXPECT_EQ(v->CurrentPage(), v->PageCount());
    EXPECT_FALSE(v->tbLast->isEnabled());
    v->SetZoomText("75%");
    EXPECT_EQ(v->seZoom->value(), 75);
    // Text without a number in it sets the zoom to 50 and does not keep the 75 entered before.
    v->SetZoomText("много");
    EXPECT_EQ(v->seZoom->value(), 50);
    v->Preview(false);
    EXPECT_EQ(v->windowTitle(), "Паспорт оборудования");
}

// ---------------------------------------------------------------- files

TEST_P(PassportDocumentsTest, TheDocxHoldsTablesTitleValuesAndPicturesFromMemory)
{
    furnish();
    const QString f = file("Трансформатор.docx");
    ASSERT_TRUE(WritePassportDocx(content(), f));
    expectWellFormed(f);
    const QByteArray doc = zipPart(f, "word/document.xml");
    EXPECT_EQ(countTables(doc), 2);
    // Word text is cut into runs, and one phrase may be spread over several. Joining the runs
    // first lets the phrase be found however it was cut.
    QString all;
    for (const TXmlElement &t : elements(doc, "t"))
        all += t.Text;
    EXPECT_TRUE(all.contains(QString(200, u'ж'))) << "the value whole";
    EXPECT_TRUE(all.contains("ABCDEFGH"));
    EXPECT_TRUE(all.contains("Приложение. Альбом изображений"));
    EXPECT_TRUE(all.contains("Рис.2  Схема"));
    // value(0) gives an empty element when there is none, so a missing title is reported as a
    // mismatch and does not crash the test.
    EXPECT_EQ(elements(zipPart(f, "docProps/core.xml"), "title").value(0).Text,
              "Паспорт оборудования - ПС Южная Трансформатор Т1");
    const QStringList parts = zipNames(f);
    // One picture of property 7 and two of the appendix.
    EXPECT_EQ(parts.filter("word/media/").size(), 3);
    QImage fromPackage;
    // The pictures are stored in the database as BMP and go into the package as PNG with all their
    // pixels: the wide one is still 2000 across, however small it is shown on the page.
    EXPECT_TRUE(fromPackage.loadFromData(zipPart(f, "word/media/image2.png"), "PNG"));
    EXPECT_EQ(fromPackage.width(), 2000);
    // Outer borders 0.5 pt, inner 0.25 pt; margins 59.69 and 31.35 pt.
    QStringList sizes;
    // Border widths are written in eighths of a point: 0.5 pt gives 4 and 0.25 pt gives 2. There
    // are two tables, so each value comes twice, the top borders first and the inner ones after
    // them.
    for (const TXmlElement &e : elements(doc, "top") + elements(doc, "insideV"))
        sizes << e.Attributes.value("w:sz").toString();
    EXPECT_EQ(sizes, (QStringList{"4", "4", "2", "2"}));
    // Margins are written in twentieths of a point: 59.69 × 20 = 1193.8, rounded to 1194.
    EXPECT_EQ(elements(doc, "pgMar").value(0).Attributes.value("w:left"), QStringLiteral("1194"));
    EXPECT_FALSE(QFile::exists("TempImage"));
    // This second reader is optional; on a machine without docx2txt its checks are left out.
    if (!QStandardPaths::findExecutable("docx2txt").isEmpty()) {
        const QString text = runTool("docx2txt", {f, "-"});
        EXPECT_TRUE(text.contains("Примечания:"));
        EXPECT_TRUE(text.contains("Проверен в 2026 году"));
    }

    // No own pictures: no appendix.
    run("DELETE FROM PRIBOR_BMP WHERE ID_PROP = 0");
    ASSERT_TRUE(WritePassportDocx(content(), f));
    // The variable still holds the text of the first file, appendix included, and the check below
    // would fail on it.
    all.clear();
    for (const TXmlElement &t : elements(zipPart(f, "word/document.xml"), "t"))
        all += t.Text;
    EXPECT_FALSE(all.contains("Приложение"));
}

TEST_P(PassportDocumentsTest, TheXlsxHasAHeaderASheetPerTableAndTheAlbum)
{
    furnish();
    TPassportContent d = content();
    // Changes the names in this copy of the content alone. 40 letters are more than the 31 a sheet
    // name may have, so the sheet list below shows the cut.
    d.Names.MN = QString(40, u'Т');
    const QString f = file("passport.xlsx");
    ASSERT_TRUE(WritePassportXlsx(d, f));
    expectWellFormed(f);
    QStringList sheets;
    for (const TXmlElement &e : elements(zipPart(f, "xl/workbook.xml"), "sheet"))
        sheets << e.Attributes.value("name").toString();
    EXPECT_EQ(sheets, (QStringList{QString(31, u'Т'), "Обмотки", "Альбом изображений"}));
    EXPECT_EQ(xlsxCell(f, 1, "C1"), "Паспорт оборудования");
    EXPECT_EQ(xlsxCell(f, 1, "D4"), "Трансформаторы/Силовые");
    EXPECT_EQ(xlsxCell(f, 1, "C2"), "Предприятие:");
    // Row 7 onward: the rows; "Изготовитель" is the 5th passport row.
    EXPECT_EQ(xlsxCell(f, 1, "D11"), QString(ExcelValueLimit, u'ж'));
    EXPECT_EQ(xlsxCell(f, 2, "C4"), "16");
    EXPECT_EQ(xlsxCell(f, 2, "D4"), "ВН");
    // Only the equipment's own album goes into the workbook; the picture of property 7 is not
    // among its media.
    EXPECT_EQ(zipNames(f).filter("xl/media/").size(), 2);

    // The kind alone when the subgroup has its name; no pictures, no album sheet.
    run("DELETE FROM PRIBOR_BMP WHERE ID_PROP = 0");
    d = content();
    // When both names are equal, D4 shows the name once, without a slash.
    d.Names.SKN = d.Names.KN;
    ASSERT_TRUE(WritePassportXlsx(d, f));
    EXPECT_EQ(xlsxCell(f, 1, "D4"), "Трансформаторы");
    EXPECT_EQ(elements(zipPart(f, "xl/workbook.xml"), "sheet").size(), 2);
}

TEST_P(PassportDocumentsTest, TheCommandsProposeTheNameWriteAndOpen)
{
    furnish();
    ASSERT_TRUE(load());
    const QString target = file("Т1.docx");
    // The answer for the file dialog has no extension. The file still appears as "Т1.docx", so the
    // command adds it.
    answers.QueueText(file("Т1"));
    // The slash, the colon and the quotes cannot stand in a file name and each becomes an
    // underscore: the proposed name ends in "Т1_2_ _верх_.docx".
    names.MN = QStringLiteral("Т1/2: \"верх\"");
    ASSERT_TRUE(PassportToWord(nullptr, "10000500", names, 2, nullptr, grid.get()));
    EXPECT_TRUE(answers.Asked().back().Details.endsWith("Т1_2_ _верх_.docx"));
    EXPECT_EQ(opened, QStringList{file("Т1.docx")});
    EXPECT_TRUE(QFile::exists(target));
    answers.QueueText(file("Т1.xlsx"));
    ASSERT_TRUE(PassportToExcel(nullptr, "10000500", names, nullptr, grid.get()));
    EXPECT_EQ(opened.size(), 2);
    // After a cancelled dialog the command returns false and opens nothing, so the list stays at
    // two files.
    answers.Queue(mrCancel);
    EXPECT_FALSE(PassportToExcel(nullptr, "10000500", names, nullptr, grid.get()));
    EXPECT_EQ(opened.size(), 2);
}

TEST(PassportFiles, AFailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    TPassportContent d;
    d.Names.MN = QStringLiteral("Т1");
    QString why;
    // The target is a folder: the complete temporary file cannot take its place.
    QDir(dir.path()).mkdir("busy.docx");
    EXPECT_FALSE(WritePassportDocx(d, dir.filePath("busy.docx"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(WritePassportXlsx(d, dir.filePath("missing/x.xlsx"), &why));
    // The listing would also show a temporary file left behind by either failed write; the folder
    // made above is the one entry allowed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"busy.docx"});
    // A good write replaces an older file.
    QFile old(dir.filePath("p.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_TRUE(WritePassportXlsx(d, dir.filePath("p.xlsx"), &why));
    // The names can be listed only if the file is now a zip archive and no longer the three bytes
    // written above.
    EXPECT_FALSE(zipNames(dir.filePath("p.xlsx")).isEmpty());
}

TEST(PassportFiles, SheetAndFileNames)
{
    // Each forbidden character becomes one underscore, so "a[1]:b/c\d?*" gives "a_1__b_c_d__".
    // Names are compared without regard to case, as "лист" blocks "Лист". A repeated name of 31
    // letters is cut to 27 to make room for the four characters of " (2)": 27 + 4 = 31. A name of
    // nothing but apostrophes falls back to "Лист".
    struct Case {
        QString wanted;
        QStringList taken;
        QString name;
    };
    for (const Case &c :
         {Case{"Обмотки", {}, "Обмотки"}, Case{"a[1]:b/c\\d?*", {}, "a_1__b_c_d__"},
          Case{QString(40, u'x'), {}, QString(31, u'x')}, Case{"Лист", {"лист"}, "Лист (2)"},
          Case{QString(31, u'y'), {QString(31, u'y')}, QString(27, u'y') + " (2)"}, Case{"''", {}, "Лист"}})
        EXPECT_EQ(UniqueSheetName(c.wanted, c.taken), c.name) << c.wanted.toStdString();
    // The leading dots are dropped and the slash becomes an underscore, so a name cannot lead out
    // of the chosen folder.
    EXPECT_EQ(PassportFileBaseName("../Т1: \"а\""), "_Т1_ _а_");
    EXPECT_EQ(PassportFileBaseName(""), "Паспорт");
    // The two conversions undo each other; the tolerance covers floating-point rounding.
    EXPECT_NEAR(PointsToChars(CharsToPoints(12)), 12, 1e-9);
}

// ---------------------------------------------------------------- title editor

TEST_P(PassportDocumentsTest, TheTitleEditorShowsAndSavesTheEquipmentsValues)
{
    title(1, 0, 0, "Паспорт ");
    title(2, -1, 0, QVariant(), "Arial", 20); // only the line's format
    title(3, 0, PassportTitleValueKind + 4, QVariant());
    title(3, 1, 0, " - .");
    title(3, 2, PassportTitleValueKind + 4, QVariant());
    title(4, 0, PassportTitleValueKind + 7, QVariant()); // an album: no title value
    run("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('10000500', 4, 'Завод')");
    auto f = std::make_unique<TfmTitleEditTMA>();
    f->SetInfo("10000500", names);
    f->LoadTitle();
    ASSERT_EQ(f->Rows().size(), 4);
    EXPECT_TRUE(f->Rows()[1].Labels.isEmpty());
    // A line without fields still takes the height of its own font, 20 points here, plus 10
    // pixels.
    EXPECT_EQ(f->Rows()[1].Panel->height(), QFontMetrics(QFont("Arial", 20)).height() + 10);
    EXPECT_EQ(f->Field(2, 0)->text(), "Завод");
    EXPECT_EQ(f->Field(2, 1)->text(), " - ");
    EXPECT_EQ(f->Field(2, 2)->text(), "Завод");
    EXPECT_EQ(f->Field(3, 0)->text(), "<Не введено>");

    f->SelectField(f->Field(3, 0));
    EXPECT_TRUE(f->tbText->isEnabled());
    // The field can be selected and the command is on, but property 7 has no value to enter: the
    // call returns null and the user is told why.
    EXPECT_EQ(f->EnterValue(), nullptr);
    EXPECT_EQ(answers.LastAsked().Text, "Параметр был удалён из списка параметров");

    f->SelectField(f->Field(2, 0));
    QWidget *e = f->EnterValue();
    ASSERT_NE(e, nullptr);
    qobject_cast<QLineEdit *>(e)->setText("Новый завод");
    // Leaving the cell with true takes over the typed text; it reaches the database at Save.
    ASSERT_TRUE(f->ExitCell(true));
    EXPECT_EQ(f->Field(2, 0)->text(), "Новый завод");
    EXPECT_EQ(f->Field(2, 2)->text(), "Завод") << "only the edited field changes on screen";
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(value("SELECT VALUE FROM PASSP_TITLE_VAR WHERE TMA = '10000500' AND ID_PROP = 4"),
              "Новый завод");
    // Both fields of the line read the same stored row, so after saving the new value shows in
    // both, although the second still had the old one on screen.
    EXPECT_EQ(ReadPassportTitle("10000500", names)[2].Text, "Новый завод - Новый завод");

    // An emptied value is stored as no row at all, not as a row with empty text.
    f->Property(4)->CurValue.clear();
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(number("SELECT COUNT(*) FROM PASSP_TITLE_VAR WHERE TMA = '10000500'"), 0);

    // A failing insert takes the delete back with it, and says so.
    f->Property(4)->CurValue = "Завод";
    ASSERT_TRUE(f->Save());
    // With the column renamed the insert cannot work. The old value found at the end of the test,
    // read under the new column name, shows that the whole save was undone.
    run("ALTER TABLE PASSP_TITLE_VAR RENAME COLUMN VALUE TO OLD_VALUE");
    f->Property(4)->CurValue = "Другой";
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(answers.LastAsked().Text, "Шапка паспорта не сохранена!");
    EXPECT_EQ(value("SELECT OLD_VALUE FROM PASSP_TITLE_VAR WHERE TMA = '10000500'"), "Завод");
}

// A value is entered as the user enters it: a click on its field selects it,
// a second click opens its editor, keys type it and "Сохранить и закрыть"
// stores it.
TEST_P(PassportDocumentsTest, TheTitleTakesAValueByTwoClicksAndKeys)
{
    title(1, 0, 0, "Изготовитель: .");
    title(1, 1, PassportTitleValueKind + 4, QVariant());
    title(1, 2, 0, ", масса: .");
    title(1, 3, PassportTitleValueKind + 3, QVariant());
    // LoadTitle is not called here, as the user would not call it: the fields have to be there
    // once the dialog is shown.
    TfmTitleEditTMA f;
    f.SetInfo("10000500", names);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The click is sent to the window and not to the widget, so it reaches the field only if the
    // field really lies at that place and nothing covers it.
    const auto clickOn = [&f](QWidget *w) {
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, w->mapTo(&f, w->rect().center()));
        QApplication::processEvents();
    };
    TTitleLabel *maker = f.Field(0, 1), *mass = f.Field(0, 3);
    ASSERT_NE(maker, nullptr);
    ASSERT_NE(mass, nullptr);
    // The maker comes second, so it is left selected and ready for its second click, and the mass
    // must have lost its selection by then.
    for (TTitleLabel *field : {mass, maker}) {
        const QImage unselected = field->grab().toImage();
        clickOn(field);
        EXPECT_TRUE(field->Selected());
        EXPECT_NE(field->grab().toImage(), unselected) << "the selected field shows its frame";
        EXPECT_TRUE(f.tbText->isEnabled()) << field->text().toStdString();
        EXPECT_EQ(f.Editors->Visible(), nullptr) << "the first click only selects";
    }
    EXPECT_FALSE(mass->Selected());
    clickOn(maker);
    QWidget *e = f.Editors->Visible();
    ASSERT_EQ(e, f.Editors->ed) << "the second click opens the field's editor";
    EXPECT_EQ(e->parentWidget(), f.Rows()[0].Panel);
    // The space is sent with its real key code; the other letters have no code here and are
    // carried by their text.
    for (const QChar c : QStringLiteral("Новый завод"))
        testsupport::TypeKey(e, c == u' ' ? Qt::Key_Space : 0, QString(c));
    testsupport::TypeKey(e, Qt::Key_Return);
    EXPECT_EQ(f.Editors->Visible(), nullptr);
    EXPECT_EQ(maker->text(), "Новый завод");
    clickOn(f.tbSave);
    EXPECT_EQ(value("SELECT VALUE FROM PASSP_TITLE_VAR WHERE TMA = '10000500' AND ID_PROP = 4"),
              "Новый завод");
    EXPECT_TRUE(f.isVisible()) << "the dialog stays open after saving";
}

// A field at the right end of its line, right-aligned or pushed there by the
// text before it, opens its editor inside the line and the window, over the
// field, so that what is typed can be seen.
TEST_P(PassportDocumentsTest, AValueAtTheRightEndIsEditedInsideTheWindow)
{
    title(1, 0, 0, "Изготовитель: .", "Times New Roman", 12, 0, 1);
    title(1, 1, PassportTitleValueKind + 4, QVariant(), "Times New Roman", 12, 0, 1);
    // Thirty wide letters push the value that follows them to the right end of its line; the
    // closing dot is dropped as in other literal texts.
    title(2, 0, 0, QString(30, u'ш') + QLatin1Char('.'));
    title(2, 1, PassportTitleValueKind + 3, QVariant());
    run("INSERT INTO PASSP_TITLE_VAR (TMA, ID_PROP, VALUE) VALUES ('10000500', 3, '7')");
    TfmTitleEditTMA f;
    f.SetInfo("10000500", names);
    // Loaded before the window is shown, because the width set below is computed from the finished
    // fields.
    f.LoadTitle();
    // The long text and its field just fill the window.
    f.resize(f.Field(1, 0)->width() + f.Field(1, 1)->width() + 4, 300);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    for (const auto &[row, align] : {std::pair{0, "right-aligned"}, std::pair{1, "after a long text"}}) {
        SCOPED_TRACE(align);
        TTitleLabel *field = f.Field(row, 1);
        ASSERT_NE(field, nullptr);
        QWidget *line = f.Rows()[row].Panel;
        // Checks that the case is set up as meant. The editor is at least 16 pixels wider than the
        // field, so opened at the field's left edge it would run past the line and has to move
        // left.
        ASSERT_GT(field->geometry().right() + 16, line->width()) << "the field ends near the line's end";
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, field->mapTo(&f, field->rect().center()));
            QApplication::processEvents();
        }
        QWidget *e = f.Editors->Visible();
        ASSERT_NE(e, nullptr) << "the second click opens the editor";
        EXPECT_TRUE(line->rect().contains(e->geometry())) << "inside its line";
        // The editor's position counts from its line, so it is mapped to the dialog before it is
        // compared with the window.
        EXPECT_TRUE(f.rect().contains(QRect(e->mapTo(&f, QPoint()), e->size()))) << "inside the window";
        EXPECT_LE(e->x(), field->x()) << "over its field";
        EXPECT_GE(e->geometry().right(), field->geometry().right());
        EXPECT_GE(e->width(), field->width() + 16) << "as wide as it is made";
        // Closes the editor, so the next round cannot mistake this one for its own.
        testsupport::TypeKey(e, Qt::Key_Escape);
    }
}

// No layout rows are inserted here, so the editor has to supply one line with one field by itself.
TEST_P(PassportDocumentsTest, AnEmptyLayoutShowsTheDefaultTitle)
{
    TfmTitleEditTMA f;
    f.SetInfo("10000500", names);
    f.LoadTitle();
    ASSERT_EQ(f.Rows().size(), 1);
    EXPECT_EQ(f.Field(0, 0)->text(), "ПАСПОРТ ОБОРУДОВАНИЯ");
}

// Repeats the TEST_P cases on each engine; the plain TEST cases touch no database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, PassportDocumentsTest, DBTEST_ENGINES);

// ---------------------------------------------------------------- grid print

TEST(PassportGridPrint, TheGridPrintsPageByPageOnlyWhilePrinting)
{
    QTemporaryDir dir;
    QTableWidget grid(120, 3);
    SetupPassportGrid(&grid);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            grid.setItem(
                r, c,
                new QTableWidgetItem(c == 2 ? QStringLiteral("Значение %1").arg(r) : QString::number(r)));
    // One row higher than a page cannot be moved whole to the next one, so the print has to find a
    // way past it and still reach the last row.
    grid.item(5, 2)->setText(QString(3000, u'ж')); // taller than a page
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    // This painter was never begun on the printer, and printing with it has to end in an
    // exception.
    QPainter idle;
    EXPECT_THROW(PrintStringGrid(&grid, 1, 0, 0, 0, &printer, &idle), std::runtime_error);
    {
        // The painter has to be gone before the file is read: its destructor ends the painting,
        // and that completes the PDF.
        QPainter p(&printer);
        // The rows are numbered 0 to 119, so 120 is one past the last and the answer is -1.
        EXPECT_EQ(DrawStringGridEx(&grid, 1, 120, 0, 0, printer.height(), &p), -1);
        PrintStringGrid(&grid, 1, 100, 100, 100, &printer, &p);
    }
    const QString text = runTool("pdftotext", {dir.filePath("grid.pdf"), "-"});
    EXPECT_TRUE(text.contains("Паспорт оборудования"));
    EXPECT_TRUE(text.contains("Наименование"));
    // The value of the last row, which shows that the print went on to the end past the oversized
    // row.
    EXPECT_TRUE(text.contains("Значение 119"));
    EXPECT_GE(text.count(u'\f'), 3);
}
