// The passport as a .docx document: the OOXML parts written with
// QXmlStreamWriter and zipped with QuaZip; pictures go into the package as PNG.

#include "telemetry/PassportExport.h"

#include "telemetry/OoxmlPackage.h"

#include <QBuffer>
#include <QImage>
#include <QXmlStreamWriter>

namespace
{

// Elements and attributes are matched by these URIs. The short prefixes are only bound to them in
// begin() and styles(), so a changed character here makes a part unreadable to the office program.
const char *const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char *const R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const char *const A = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char *const PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Page: A4 in twentieths of a point, margins 2 cm + 3 pt, 1 cm + 3 pt and 1 cm.
constexpr int PageW = 11906, PageH = 16838;
constexpr double LeftPt = 59.69291338582677, RightPt = 31.346456692913385, TopPt = 28.346456692913385;
constexpr int Emu = 12700; // per point

// Rounds to the nearest twentieth of a point by adding a half and truncating, which holds for the
// non-negative lengths used here. LeftPt gives 1193.86 + 0.5, so 1194; RightPt gives 627 and TopPt
// 567.
int twips(double pt)
{
    return int(pt * 20 + 0.5);
}

// One embedded picture: its PNG bytes and its file name under word/media. Its place in the list
// matters too, since writeDocx derives the relation id from it.
struct TMedia {
    QString Name;
    QByteArray Png;
};

// Streams word/document.xml in a single forward pass, collecting the pictures on the way. Call
// begin() once, then paragraph(), table() and album() in reading order, then end(); nothing
// already written can be changed. Each method closes the elements it opened, so the body element
// is the current one again between calls.
class TDocx
{
public:
    // The text width is the page less both side margins, cut to whole points: 595.3 - 59.69 -
    // 31.35 = 504.26, so 504.
    TDocx() : x(&FBody) { FText = int(PageW / 20.0 - LeftPt - RightPt); }

    int textWidth() const { return FText; }

    void begin()
    {
        // Namespaces written before the first element are attached to it, so the root declares all
        // five prefixes. Without that the writer would make up prefixes of its own where each
        // namespace is first used.
        x.writeStartDocument();
        x.writeNamespace(QString::fromLatin1(W), QStringLiteral("w"));
        x.writeNamespace(QString::fromLatin1(R), QStringLiteral("r"));
        x.writeNamespace(QString::fromLatin1(WP), QStringLiteral("wp"));
        x.writeNamespace(QString::fromLatin1(A), QStringLiteral("a"));
        x.writeNamespace(QString::fromLatin1(PIC), QStringLiteral("pic"));
        x.writeStartElement(QString::fromLatin1(W), QStringLiteral("document"));
        // The document and body elements stay open here; end() closes them.
        x.writeStartElement(QString::fromLatin1(W), QStringLiteral("body"));
    }

    QByteArray end()
    {
        // The section properties have to be the last child of the body, so they are written here
        // after all the content.
        w("sectPr");
        empty("pgSz", {{"w", QString::number(PageW)}, {"h", QString::number(PageH)}});
        // The bottom margin takes the top one's value. Header and footer distances are zero
        // because the document has neither.
        empty("pgMar", {{"left", QString::number(twips(LeftPt))},
                        {"right", QString::number(twips(RightPt))},
                        {"top", QString::number(twips(TopPt))},
                        {"bottom", QString::number(twips(TopPt))},
                        {"header", QStringLiteral("0")},
                        {"footer", QStringLiteral("0")},
                        {"gutter", QStringLiteral("0")}});
        // Closes sectPr, body and document, in that order.
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndDocument();
        return FBody;
    }

    // A paragraph: alignment 0 left, 1 right, 2 centre; font, size, style bits.
    void paragraph(const QString &text, int alignment = 0,
                   const QString &font = QStringLiteral("Times New Roman"), int size = 12, int style = 0,
                   bool pageBreak = false)
    {
        w("p");
        w("pPr");
        // The schema wants pageBreakBefore ahead of jc among the paragraph properties.
        if (pageBreak)
            empty("pageBreakBefore", {});
        jc(alignment);
        x.writeEndElement();
        run(text, font, size, style);
        x.writeEndElement();
    }

    // Writes a table exactly as wide as the text. Widths are settled once, before the rows, and
    // used both in the grid and in each cell. A table without rows or columns leaves no trace in
    // the document.
    void table(const TPassportTable &t)
    {
        if (t.Rows.isEmpty() || t.ColumnCount() == 0)
            return;
        // The widths are taken as points, like FText: a column of 100 becomes 2000 twips, and the
        // whole table is 504 * 20 = 10080.
        const QList<int> widths = ScaledWidths(t, FText);
        w("tbl");
        w("tblPr");
        empty("tblW", {{"w", QString::number(twips(FText))}, {"type", QStringLiteral("dxa")}});
        w("tblBorders");
        // Border sizes are in eighths of a point: 4 gives a half-point frame, 2 gives
        // quarter-point inner lines. The sides go in the order the schema lists them.
        for (const char *side : {"top", "left", "bottom", "right"})
            border(side, 4);
        // A table of one row has no line between rows, and size 0 makes border() write "nil".
        border("insideH", t.Rows.size() > 1 ? 2 : 0);
        border("insideV", 2);
        x.writeEndElement();
        // Fixed layout makes Word keep the given widths instead of fitting the columns to their
        // contents.
        empty("tblLayout", {{"type", QStringLiteral("fixed")}});
        x.writeEndElement();
        w("tblGrid");
        for (int wd : widths)
            empty("gridCol", {{"w", QString::number(twips(wd))}});
        x.writeEndElement();
        for (int r = 0; r < t.Rows.size(); ++r) {
            // The column-number row is the last of the fixed rows, and exists only when there are
            // at least two. With FixedRows 2 it is row 1; with FixedRows 1 the single row is an
            // ordinary heading. It gets a lower row and 10 pt text.
            const bool numbers = t.FixedRows >= 2 && r == t.FixedRows - 1;
            w("tr");
            w("trPr");
            // Marked rows are repeated at the top of every page the table runs over. Word honours
            // this only for an unbroken run of rows from the first one, which this condition
            // gives.
            if (r < t.FixedRows)
                empty("tblHeader", {});
            // The height is a minimum, 140 twips for the number row and 200 for others, so a row
            // still grows with wrapped text.
            empty("trHeight",
                  {{"val", QString::number(twips(numbers ? 7 : 10))}, {"hRule", QStringLiteral("atLeast")}});
            x.writeEndElement();
            for (int c = 0; c < t.ColumnCount(); ++c) {
                // A row shorter than the column count is filled up with empty cells, so each row
                // has as many cells as the grid has columns.
                const TPassportCell cell = c < t.Rows[r].size() ? t.Rows[r][c] : TPassportCell{};
                w("tc");
                w("tcPr");
                empty("tcW",
                      {{"w", QString::number(twips(widths.value(c)))}, {"type", QStringLiteral("dxa")}});
                empty("vAlign", {{"val", QStringLiteral("center")}});
                x.writeEndElement();
                // A cell must hold at least one paragraph, so it is written even when the text is
                // empty.
                w("p");
                w("pPr");
                jc(cell.Alignment);
                x.writeEndElement();
                run(cell.Text, QStringLiteral("Times New Roman"), numbers ? 10 : 12, 0);
                x.writeEndElement();
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement();
    }

    // Each picture is followed by its label and, when there is one, its comment. An unreadable
    // picture puts its error text in the picture's place and adds nothing to Media, so image
    // numbers count only the pictures really embedded.
    void album(const QList<TPassportPicture> &pictures)
    {
        for (const TPassportPicture &p : pictures) {
            if (p.Image.isNull()) {
                paragraph(QStringLiteral("Изображение не читается: ") + p.Error, 2);
            } else {
                picture(p.Image);
            }
            paragraph(p.Label(), 2);
            // The line break after the heading word is turned into a br by run(), so heading and
            // comment share one paragraph.
            if (!p.Comment.isEmpty())
                paragraph(QStringLiteral("Примечания: \n") + p.Comment, 0);
        }
    }

    // Filled by picture() in document order and read once the body is finished. Entry i belongs to
    // image number i + 1; reordering the list would show the wrong pictures.
    QList<TMedia> Media;

private:
    // Opens an element and leaves it open: each call needs its own writeEndElement().
    void w(const char *name) { x.writeStartElement(QString::fromLatin1(W), QLatin1String(name)); }
    // Puts the attributes in the w namespace, as WordprocessingML requires. The drawing elements
    // in picture() take plain attributes and so don't go through here.
    void empty(const char *name, const QList<QPair<const char *, QString>> &attrs)
    {
        x.writeEmptyElement(QString::fromLatin1(W), QLatin1String(name));
        for (const auto &a : attrs)
            x.writeAttribute(QString::fromLatin1(W), QLatin1String(a.first), a.second);
    }
    // Any value other than 1 and 2 falls back to left.
    void jc(int alignment)
    {
        empty("jc", {{"val", alignment == 2   ? QStringLiteral("center")
                             : alignment == 1 ? QStringLiteral("right")
                                              : QStringLiteral("left")}});
    }
    void border(const char *side, int size)
    {
        empty(side, {{"val", size ? QStringLiteral("single") : QStringLiteral("nil")},
                     {"sz", QString::number(size)},
                     {"space", QStringLiteral("0")},
                     {"color", QStringLiteral("000000")}});
    }
    // Style bits: 1 bold, 2 italic, 4 underline, 8 strikeout, so 5 is bold and underlined. They
    // are tested out of numeric order because strike must come before the size and u after it.
    void run(const QString &text, const QString &font, int size, int style)
    {
        w("r");
        w("rPr");
        empty("rFonts", {{"ascii", font}, {"hAnsi", font}, {"cs", font}});
        if (style & 1)
            empty("b", {});
        if (style & 2)
            empty("i", {});
        if (style & 8)
            empty("strike", {});
        // The schema fixes the order of run properties.
        empty("sz", {{"val", QString::number(size * 2)}});
        // Sizes are in half-points, so 12 pt is written as 24. szCs repeats the size for complex
        // scripts, which ignore sz.
        empty("szCs", {{"val", QString::number(size * 2)}});
        if (style & 4)
            empty("u", {{"val", QStringLiteral("single")}});
        x.writeEndElement();
        // Windows line ends are reduced to a single \n first, so that "a\r\nb" gives two lines
        // with no stray \r at the end of the first.
        const QStringList lines =
            XmlSafeText(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
        // Breaks go between lines, not after them: three lines give three t elements and two br.
        // Empty text still gives one empty t, and blank lines inside the text survive.
        for (int i = 0; i < lines.size(); ++i) {
            if (i)
                empty("br", {});
            x.writeStartElement(QString::fromLatin1(W), QStringLiteral("t"));
            // Without this attribute Word drops spaces at the ends of the text, including the
            // single space documentXml writes after the title.
            x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            x.writeCharacters(lines[i]);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    // Encodes the image as PNG in memory, records it in Media and writes a centred paragraph that
    // refers to it by relation id. The bytes themselves reach the package later, in writeDocx.
    void picture(const QImage &image)
    {
        TMedia m;
        QBuffer buf(&m.Png);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, "PNG");
        // Numbers start at 1, so the first picture is image1.png with relation rIdImg1. The same
        // number serves as the drawing id, which has to be unique within the document.
        const int n = int(Media.size()) + 1;
        m.Name = QStringLiteral("image%1.png").arg(n);
        Media << m;
        // Pixels at 96 dpi; a picture wider than the text is narrowed to it.
        double wPt = image.width() * 0.75, hPt = image.height() * 0.75;
        // The height is scaled before wPt is overwritten, as it needs the old width. An image of
        // 1344 x 672 pixels is 1008 x 504 pt and becomes 504 x 252.
        if (wPt > FText) {
            hPt = hPt * FText / wPt;
            wPt = FText;
        }
        // Drawing sizes are whole EMU: 504 pt is 6400800. The same pair is written twice, as the
        // space kept in the text and as the size of the shape, and the two should agree.
        const QString cx = QString::number(qint64(wPt * Emu)), cy = QString::number(qint64(hPt * Emu));
        const QString id = QString::number(n);
        w("p");
        w("pPr");
        jc(2);
        x.writeEndElement();
        w("r");
        w("drawing");
        // An inline drawing sits in the line like a character, so the paragraph's centring applies
        // to it.
        x.writeStartElement(QString::fromLatin1(WP), QStringLiteral("inline"));
        x.writeEmptyElement(QString::fromLatin1(WP), QStringLiteral("extent"));
        x.writeAttribute(QStringLiteral("cx"), cx);
        x.writeAttribute(QStringLiteral("cy"), cy);
        x.writeEmptyElement(QString::fromLatin1(WP), QStringLiteral("docPr"));
        x.writeAttribute(QStringLiteral("id"), id);
        x.writeAttribute(QStringLiteral("name"), m.Name);
        x.writeStartElement(QString::fromLatin1(A), QStringLiteral("graphic"));
        x.writeStartElement(QString::fromLatin1(A), QStringLiteral("graphicData"));
        // The uri names the kind of content inside graphicData and has to equal the namespace of
        // the pic element.
        x.writeAttribute(QStringLiteral("uri"), QString::fromLatin1(PIC));
        x.writeStartElement(QString::fromLatin1(PIC), QStringLiteral("pic"));
        x.writeStartElement(QString::fromLatin1(PIC), QStringLiteral("nvPicPr"));
        x.writeEmptyElement(QString::fromLatin1(PIC), QStringLiteral("cNvPr"));
        x.writeAttribute(QStringLiteral("id"), id);
        x.writeAttribute(QStringLiteral("name"), m.Name);
        x.writeEmptyElement(QString::fromLatin1(PIC), QStringLiteral("cNvPicPr"));
        x.writeEndElement();
        x.writeStartElement(QString::fromLatin1(PIC), QStringLiteral("blipFill"));
        x.writeEmptyElement(QString::fromLatin1(A), QStringLiteral("blip"));
        // This id is looked up in word/_rels/document.xml.rels, where writeDocx enters the same
        // "rIdImg" plus number; change both together.
        x.writeAttribute(QString::fromLatin1(R), QStringLiteral("embed"), QStringLiteral("rIdImg") + id);
        // An empty fillRect stretches the picture over the whole shape, without cropping or
        // insets.
        x.writeStartElement(QString::fromLatin1(A), QStringLiteral("stretch"));
        x.writeEmptyElement(QString::fromLatin1(A), QStringLiteral("fillRect"));
        x.writeEndElement();
        x.writeEndElement();
        x.writeStartElement(QString::fromLatin1(PIC), QStringLiteral("spPr"));
        x.writeStartElement(QString::fromLatin1(A), QStringLiteral("xfrm"));
        x.writeEmptyElement(QString::fromLatin1(A), QStringLiteral("off"));
        x.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        x.writeEmptyElement(QString::fromLatin1(A), QStringLiteral("ext"));
        x.writeAttribute(QStringLiteral("cx"), cx);
        x.writeAttribute(QStringLiteral("cy"), cy);
        x.writeEndElement();
        x.writeStartElement(QString::fromLatin1(A), QStringLiteral("prstGeom"));
        x.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
        x.writeEmptyElement(QString::fromLatin1(A), QStringLiteral("avLst"));
        x.writeEndElement();
        x.writeEndElement(); // spPr
        x.writeEndElement(); // pic
        x.writeEndElement(); // graphicData
        x.writeEndElement(); // graphic
        x.writeEndElement(); // inline
        x.writeEndElement(); // drawing
        x.writeEndElement(); // r
        x.writeEndElement(); // p
    }

    // FBody must stay declared before x: members are built in this order, and x is given its
    // address in the constructor.
    QByteArray FBody;
    QXmlStreamWriter x;
    int FText = 0;
};

// Lays the content out from title to appendix and hands back the body XML together with the
// pictures it refers to. The two belong together, since the XML names pictures only by number.
QByteArray documentXml(const TPassportContent &d, QList<TMedia> &media)
{
    TDocx doc;
    doc.begin();
    for (const TTitleLine &l : d.Title)
        doc.paragraph(l.Text, l.Alignment, l.FontName, l.FontSize, l.FontStyle);
    doc.paragraph(QStringLiteral(" "));
    for (const TPassportBlock &b : d.Blocks) {
        switch (b.Kind) {
        case TPassportBlock::bkRows:
            // Rows without a heading still get an empty paragraph first; Word joins two tables
            // that follow each other directly.
            doc.paragraph(QString());
            doc.table(b.Table);
            break;
        case TPassportBlock::bkTable:
            doc.paragraph(b.Heading, 2);
            doc.table(b.Table);
            break;
        case TPassportBlock::bkAlbum:
            doc.paragraph(b.Heading, 2);
            doc.album(b.Pictures);
            break;
        case TPassportBlock::bkLongText:
            doc.paragraph(b.Heading, 0);
            break;
        }
    }
    // Keeps a closing table apart from the comment, or from the end of the body when nothing
    // follows.
    doc.paragraph(QString());
    if (!d.Comment.isEmpty())
        doc.paragraph(QStringLiteral("Примечания:\n") + d.Comment, 0);
    // The appendix starts on a new page through its heading's pageBreakBefore, so no empty page
    // appears when there are no pictures for it.
    if (!d.Appendix.isEmpty()) {
        doc.paragraph(QStringLiteral("Приложение. Альбом изображений"), 2, QStringLiteral("Times New Roman"),
                      13, 0, true);
        doc.album(d.Appendix);
    }
    const QByteArray out = doc.end();
    media = doc.Media;
    return out;
}

// Gives each part of the package its type, by extension or by name. An Override wins over the
// Default for its part, so the three named XML parts aren't taken for plain XML. Pictures need no
// entries of their own, as the png default covers them.
QByteArray contentTypes()
{
    return XmlPart([](QXmlStreamWriter &x) {
        x.writeDefaultNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
        x.writeStartElement(QStringLiteral("Types"));
        auto def = [&x](const char *ext, const char *type) {
            x.writeEmptyElement(QStringLiteral("Default"));
            x.writeAttribute(QStringLiteral("Extension"), QLatin1String(ext));
            x.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
        };
        def("rels", "application/vnd.openxmlformats-package.relationships+xml");
        def("xml", "application/xml");
        def("png", "image/png");
        // Part names here begin with a slash, while the zip entries in writeDocx don't.
        auto over = [&x](const char *part, const char *type) {
            x.writeEmptyElement(QStringLiteral("Override"));
            x.writeAttribute(QStringLiteral("PartName"), QLatin1String(part));
            x.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
        };
        over("/word/document.xml",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        over("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
        over("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
        x.writeEndElement();
    });
}

// Document-wide defaults: Times New Roman, 24 half-points (12 pt) and no space after a paragraph,
// so vertical gaps come from the empty paragraphs documentXml writes.
QByteArray styles()
{
    return XmlPart([](QXmlStreamWriter &x) {
        const QString w = QString::fromLatin1(W);
        x.writeNamespace(w, QStringLiteral("w"));
        x.writeStartElement(w, QStringLiteral("styles"));
        x.writeStartElement(w, QStringLiteral("docDefaults"));
        x.writeStartElement(w, QStringLiteral("rPrDefault"));
        x.writeStartElement(w, QStringLiteral("rPr"));
        x.writeEmptyElement(w, QStringLiteral("rFonts"));
        for (const char *a : {"ascii", "hAnsi", "cs"})
            x.writeAttribute(w, QLatin1String(a), QStringLiteral("Times New Roman"));
        x.writeEmptyElement(w, QStringLiteral("sz"));
        x.writeAttribute(w, QStringLiteral("val"), QStringLiteral("24"));
        x.writeEndElement();
        x.writeEndElement();
        x.writeStartElement(w, QStringLiteral("pPrDefault"));
        x.writeStartElement(w, QStringLiteral("pPr"));
        x.writeEmptyElement(w, QStringLiteral("spacing"));
        x.writeAttribute(w, QStringLiteral("after"), QStringLiteral("0"));
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement();
        x.writeEndElement();
    });
}

// Builds the body first, because that fills the media list from which the relations are made, and
// only then opens the package.
bool writeDocx(const TPassportContent &d, const QString &fileName, QString *error)
{
    QList<TMedia> media;
    const QByteArray document = documentXml(d, media);
    // Targets are relative to the folder of document.xml, so "media/image1.png" means
    // word/media/image1.png.
    QList<TOoxmlRelation> docRels{
        {QStringLiteral("rIdStyles"), OfficeRelationType("styles"), QStringLiteral("styles.xml")}};
    // The ids repeat picture()'s numbering: entry 0 is rIdImg1.
    for (int i = 0; i < media.size(); ++i)
        docRels.append({QStringLiteral("rIdImg%1").arg(i + 1), OfficeRelationType("image"),
                        QStringLiteral("media/") + media[i].Name});
    const QList<TOoxmlRelation> rootRels{
        {QStringLiteral("rId1"), OfficeRelationType("officeDocument"), QStringLiteral("word/document.xml")},
        {QStringLiteral("rId2"),
         QStringLiteral(
             "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
         QStringLiteral("docProps/core.xml")}};
    TOoxmlPackage zip(fileName);
    if (!zip.Open(error))
        return false;
    zip.Add(QStringLiteral("[Content_Types].xml"), contentTypes());
    zip.Add(QStringLiteral("_rels/.rels"), RelationshipsPart(rootRels));
    zip.Add(QStringLiteral("word/document.xml"), document);
    zip.Add(QStringLiteral("word/styles.xml"), styles());
    // The relations of a part live in a _rels folder beside it, under the part's name plus .rels;
    // elsewhere the pictures and styles would not be found.
    zip.Add(QStringLiteral("word/_rels/document.xml.rels"), RelationshipsPart(docRels));
    zip.Add(QStringLiteral("docProps/core.xml"), CorePropertiesPart(PassportDocxCaption(d.Names)));
    for (const TMedia &m : media)
        zip.Add(QStringLiteral("word/media/") + m.Name, m.Png);
    // The result of the whole write is the one Close reports.
    return zip.Close(error);
}

} // namespace

QString PassportDocxCaption(const TPassportNames &names)
{
    return QStringLiteral("Паспорт оборудования - ") + names.CN + QLatin1Char(' ') + names.MN;
}

bool WritePassportDocx(const TPassportContent &content, const QString &fileName, QString *error)
{
    // The package goes to the disk whole, in place of the old file.
    return writeDocx(content, fileName, error);
}
