// The passport as an .xlsx workbook: the header cells and the property rows
// on the first sheet, a sheet per table property and the equipment's album on
// a sheet of its own. SpreadsheetML parts written directly: libxlsxwriter
// bundles a minizip whose symbols clash with QuaZip's in one process.

#include "telemetry/OoxmlPackage.h"
#include "telemetry/PassportExport.h"

#include "foundation/vexUtils.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QXmlStreamWriter>

#include <cmath>

namespace
{

// These URIs are identifiers which readers compare literally, not addresses to be fetched; a
// changed character makes the part unreadable to them.
const char *const MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const XdrNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const char *const ANs = "http://schemas.openxmlformats.org/drawingml/2006/main";

// An A4 page in points less the sheet's margins (Excel's defaults, inches).
constexpr double MarginLR = 0.7, MarginTB = 0.75;
// 210 by 297 mm at 72 points per inch: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 = 841.89.
constexpr double A4Width = 595.2755905511811, A4Height = 841.8897637795276;
constexpr double RowPoints = 15.75; // a row of "Times New Roman" 12
// An inch has 914400 of these units and 72 points, and 914400 / 72 = 12700. Drawing parts take
// sizes and offsets in them.
constexpr int Emu = 12700;          // per point

// Cell styles of styles.xml, by index.
enum TXlsxStyle { xsDefault, xsText, xsCaption, xsCellLeft, xsCellCentre, xsNumberCell };

// A picture placed on a sheet. Row is the zero-based row of its top edge, OffsetPt the distance
// from the left edge of column A; the sizes stay in points until drawingXml converts them. Png
// holds the encoded file as it goes into the package.
struct TXlsxPicture {
    int Row = 0;
    double OffsetPt = 0, WidthPt = 0, HeightPt = 0;
    QByteArray Png;
};

// A sheet held in memory until it is written as XML. The maps are sorted by key, so cells come out
// in ascending column order without further sorting. A row may have a height and no cells, which
// sheetXml takes into account.
struct TXlsxSheet {
    QString Name;
    QMap<int, QMap<int, QPair<QString, int>>> Cells; // row, column (zero-based) -> text, style
    QMap<int, double> RowHeights;
    QMap<int, double> ColumnWidths; // characters
    int TitleRows = 0;              // rows repeated on every printed page
    QList<TXlsxPicture> Pictures;

    // Creates the row when needed and replaces what the cell held before, text and style alike.
    void text(int row, int col, const QString &t, int style = xsText) { Cells[row][col] = {t, style}; }
};

// Turns a zero-based column into letters. The letters have no zero digit, hence the 1 taken off
// before each division. Column 27 becomes 28: 27 % 26 = 1 gives B, then 27 / 26 = 1 gives A, so
// the result is AB. Column 25 gives Z and 26 gives AA.
QString columnName(int col)
{
    QString s;
    for (++col; col > 0; col = (col - 1) / 26)
        s.prepend(QChar(u'A' + (col - 1) % 26));
    return s;
}

// Writes a worksheet part. The schema fixes the order of the child elements (format, columns,
// data, margins, page setup, drawing), so a new element has to go in at its proper place. The
// drawing flag must be set exactly when writeXlsx adds the relationships of the sheet, or the
// reference and its target no longer match.
QByteArray sheetXml(const TXlsxSheet &s, bool drawing)
{
    return XmlPart([&](QXmlStreamWriter &x) {
        // Namespaces announced before the root element are declared on it; the r prefix is needed
        // there for the drawing reference at the end.
        x.writeDefaultNamespace(QString::fromLatin1(MainNs));
        x.writeNamespace(QString::fromLatin1(RelNs), QStringLiteral("r"));
        x.writeStartElement(QStringLiteral("worksheet"));
        x.writeEmptyElement(QStringLiteral("sheetFormatPr"));
        x.writeAttribute(QStringLiteral("defaultRowHeight"), QString::number(RowPoints));
        // The schema wants at least one col inside cols, so the element is left out when no widths
        // are set.
        if (!s.ColumnWidths.isEmpty()) {
            x.writeStartElement(QStringLiteral("cols"));
            for (auto it = s.ColumnWidths.cbegin(); it != s.ColumnWidths.cend(); ++it) {
                x.writeEmptyElement(QStringLiteral("col"));
                // Columns count from one in the file and from zero in the map: key 0 becomes min 1
                // and max 1, a range of a single column.
                x.writeAttribute(QStringLiteral("min"), QString::number(it.key() + 1));
                x.writeAttribute(QStringLiteral("max"), QString::number(it.key() + 1));
                x.writeAttribute(QStringLiteral("width"), QString::number(qMax(it.value(), 0.0), 'f', 2));
                x.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
            }
            x.writeEndElement();
        }
        x.writeStartElement(QStringLiteral("sheetData"));
        // Joins the rows that have cells with those that have just a height. The latter are
        // appended at the end, so the list is sorted again: cells in 0 and 5 and a height for 3
        // give 0, 5, 3 and then 0, 3, 5. Rows are expected in ascending order in the file.
        QList<int> rows = s.Cells.keys();
        for (int r : s.RowHeights.keys())
            if (!s.Cells.contains(r))
                rows << r;
        std::sort(rows.begin(), rows.end());
        for (int r : rows) {
            x.writeStartElement(QStringLiteral("row"));
            x.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
            if (s.RowHeights.contains(r)) {
                x.writeAttribute(QStringLiteral("ht"), QString::number(s.RowHeights[r], 'f', 2));
                x.writeAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
            }
            // value() returns an empty map for a row that has only a height, and leaves the sheet
            // unchanged.
            const QMap<int, QPair<QString, int>> cells = s.Cells.value(r);
            for (auto c = cells.cbegin(); c != cells.cend(); ++c) {
                x.writeStartElement(QStringLiteral("c"));
                x.writeAttribute(QStringLiteral("r"), columnName(c.key()) + QString::number(r + 1));
                x.writeAttribute(QStringLiteral("s"), QString::number(c.value().second));
                // The text stands in the cell itself, so the package needs no shared string part.
                // It also keeps values that look like numbers as text.
                x.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                x.writeStartElement(QStringLiteral("is"));
                x.writeStartElement(QStringLiteral("t"));
                // Without this attribute a reader may drop blanks at the start and end of the
                // text.
                x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                x.writeCharacters(XmlSafeText(c.value().first));
                x.writeEndElement();
                x.writeEndElement();
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeEmptyElement(QStringLiteral("pageMargins"));
        for (const auto &m : {QPair<const char *, double>{"left", MarginLR},
                              {"right", MarginLR},
                              {"top", MarginTB},
                              {"bottom", MarginTB},
                              {"header", 0.3},
                              {"footer", 0.3}})
            x.writeAttribute(QLatin1String(m.first), QString::number(m.second));
        x.writeEmptyElement(QStringLiteral("pageSetup"));
        // Paper size 9 is A4, the page for which buildSheets works out its widths.
        x.writeAttribute(QStringLiteral("paperSize"), QStringLiteral("9"));
        if (drawing) {
            x.writeEmptyElement(QStringLiteral("drawing"));
            // The id has to equal the one writeXlsx puts into the relationships of this sheet.
            x.writeAttribute(QString::fromLatin1(RelNs), QStringLiteral("id"), QStringLiteral("rIdDrawing"));
        }
        x.writeEndElement();
    });
}

// Writes the drawing part of a sheet. firstImage is the workbook-wide number of its first picture
// and goes only into the picture names; the rIdImg ids count from 1 within the drawing and must
// agree with the relationships that writeXlsx builds in the same order.
QByteArray drawingXml(const TXlsxSheet &s, int firstImage)
{
    return XmlPart([&](QXmlStreamWriter &x) {
        const QString xdr = QString::fromLatin1(XdrNs), a = QString::fromLatin1(ANs),
                      r = QString::fromLatin1(RelNs);
        x.writeNamespace(xdr, QStringLiteral("xdr"));
        x.writeNamespace(a, QStringLiteral("a"));
        x.writeNamespace(r, QStringLiteral("r"));
        x.writeStartElement(xdr, QStringLiteral("wsDr"));
        for (int i = 0; i < s.Pictures.size(); ++i) {
            const TXlsxPicture &p = s.Pictures[i];
            const QString id = QString::number(i + 1);
            // Anchored by one corner with a size of its own, so the picture keeps its proportions
            // whatever the heights of the rows under it.
            x.writeStartElement(xdr, QStringLiteral("oneCellAnchor"));
            x.writeStartElement(xdr, QStringLiteral("from"));
            x.writeTextElement(xdr, QStringLiteral("col"), QStringLiteral("0"));
            // The unit is a whole number, so the fraction is cut off: 10.5 points become 133350.
            x.writeTextElement(xdr, QStringLiteral("colOff"), QString::number(qint64(p.OffsetPt * Emu)));
            // Anchor rows count from zero, unlike the r attributes of the sheet, so the row is
            // written without adding one.
            x.writeTextElement(xdr, QStringLiteral("row"), QString::number(p.Row));
            x.writeTextElement(xdr, QStringLiteral("rowOff"), QStringLiteral("0"));
            x.writeEndElement();
            x.writeEmptyElement(xdr, QStringLiteral("ext"));
            x.writeAttribute(QStringLiteral("cx"), QString::number(qint64(p.WidthPt * Emu)));
            x.writeAttribute(QStringLiteral("cy"), QString::number(qint64(p.HeightPt * Emu)));
            x.writeStartElement(xdr, QStringLiteral("pic"));
            x.writeStartElement(xdr, QStringLiteral("nvPicPr"));
            x.writeEmptyElement(xdr, QStringLiteral("cNvPr"));
            // Ids only have to differ within the drawing; the pictures get 2, 3 and so on.
            x.writeAttribute(QStringLiteral("id"), QString::number(i + 2));
            x.writeAttribute(QStringLiteral("name"), QStringLiteral("image%1.png").arg(firstImage + i));
            x.writeEmptyElement(xdr, QStringLiteral("cNvPicPr"));
            x.writeEndElement();
            x.writeStartElement(xdr, QStringLiteral("blipFill"));
            x.writeEmptyElement(a, QStringLiteral("blip"));
            x.writeAttribute(r, QStringLiteral("embed"), QStringLiteral("rIdImg") + id);
            x.writeStartElement(a, QStringLiteral("stretch"));
            x.writeEmptyElement(a, QStringLiteral("fillRect"));
            x.writeEndElement();
            x.writeEndElement();
            x.writeStartElement(xdr, QStringLiteral("spPr"));
            x.writeStartElement(a, QStringLiteral("prstGeom"));
            x.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
            x.writeEmptyElement(a, QStringLiteral("avLst"));
            x.writeEndElement();
            x.writeEndElement();
            x.writeEndElement(); // pic
            x.writeEmptyElement(xdr, QStringLiteral("clientData"));
            x.writeEndElement(); // oneCellAnchor
        }
        x.writeEndElement();
    });
}

// Writes the styles part. Cells refer to cellXfs entries by position, and those refer in turn to
// fonts, fills and borders by position, so reordering a list changes the look of cells without any
// error. Fonts are 0 Calibri 11, 1 Times New Roman 12 and 2 Times New Roman 10; border 0 is empty
// and border 1 is thin on four sides.
QByteArray stylesXml()
{
    return XmlPart([](QXmlStreamWriter &x) {
        x.writeDefaultNamespace(QString::fromLatin1(MainNs));
        x.writeStartElement(QStringLiteral("styleSheet"));
        x.writeStartElement(QStringLiteral("fonts"));
        for (const auto &f :
             {QPair<const char *, int>{"Calibri", 11}, {"Times New Roman", 12}, {"Times New Roman", 10}}) {
            x.writeStartElement(QStringLiteral("font"));
            x.writeEmptyElement(QStringLiteral("sz"));
            x.writeAttribute(QStringLiteral("val"), QString::number(f.second));
            x.writeEmptyElement(QStringLiteral("name"));
            x.writeAttribute(QStringLiteral("val"), QLatin1String(f.first));
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeStartElement(QStringLiteral("fills"));
        // Excel reserves the first two fills for these patterns, so both are listed although the
        // cell styles use just the first.
        for (const char *p : {"none", "gray125"}) {
            x.writeStartElement(QStringLiteral("fill"));
            x.writeEmptyElement(QStringLiteral("patternFill"));
            x.writeAttribute(QStringLiteral("patternType"), QLatin1String(p));
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeStartElement(QStringLiteral("borders"));
        for (bool thin : {false, true}) {
            x.writeStartElement(QStringLiteral("border"));
            for (const char *side : {"left", "right", "top", "bottom", "diagonal"}) {
                if (thin && QLatin1String(side) != QLatin1String("diagonal")) {
                    x.writeStartElement(QLatin1String(side));
                    x.writeAttribute(QStringLiteral("style"), QStringLiteral("thin"));
                    x.writeEmptyElement(QStringLiteral("color"));
                    x.writeAttribute(QStringLiteral("auto"), QStringLiteral("1"));
                    x.writeEndElement();
                } else {
                    x.writeEmptyElement(QLatin1String(side));
                }
            }
            x.writeEndElement();
        }
        x.writeEndElement();
        // The base format to which the xfId 0 of the entries below refers.
        x.writeStartElement(QStringLiteral("cellStyleXfs"));
        x.writeEmptyElement(QStringLiteral("xf"));
        x.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
        x.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
        x.writeEndElement();
        // Text format "@" (49) everywhere; see TXlsxStyle for the order.
        struct Xf {
            int font, border;
            const char *align;
            bool wrap;
        };
        x.writeStartElement(QStringLiteral("cellXfs"));
        // The entries follow TXlsxStyle: position 3 (font 1, border 1, left, wrapped) is
        // xsCellLeft, position 5 with the smaller font is xsNumberCell. A new style needs an
        // enumerator and an entry at the same position. A null alignment marks the default style,
        // which keeps number format 0 and gets no apply flags.
        for (const Xf &f : {Xf{0, 0, nullptr, false}, Xf{1, 0, "left", false}, Xf{1, 0, "center", false},
                            Xf{1, 1, "left", true}, Xf{1, 1, "center", true}, Xf{2, 1, "center", true}}) {
            x.writeStartElement(QStringLiteral("xf"));
            x.writeAttribute(QStringLiteral("numFmtId"),
                             f.align ? QStringLiteral("49") : QStringLiteral("0"));
            x.writeAttribute(QStringLiteral("fontId"), QString::number(f.font));
            x.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
            x.writeAttribute(QStringLiteral("borderId"), QString::number(f.border));
            x.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
            if (f.align) {
                x.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
                x.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
                x.writeAttribute(QStringLiteral("applyBorder"), QStringLiteral("1"));
                x.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
                // alignment is a child element, so it comes after the attributes of xf; the writer
                // could not add those to xf once the child is begun.
                x.writeEmptyElement(QStringLiteral("alignment"));
                x.writeAttribute(QStringLiteral("horizontal"), QLatin1String(f.align));
                x.writeAttribute(QStringLiteral("vertical"), QStringLiteral("center"));
                if (f.wrap)
                    x.writeAttribute(QStringLiteral("wrapText"), QStringLiteral("1"));
            }
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeEndElement();
    });
}

// Puts a sheet name into apostrophes for use in a reference and doubles those inside it: A'1
// becomes 'A''1'. Names with blanks or punctuation would otherwise break the reference.
QString quotedSheet(const QString &name)
{
    return QLatin1Char('\'') + QString(name).replace(QLatin1String("'"), QLatin1String("''")) +
           QLatin1Char('\'');
}

// Writes the list of sheets and their repeated rows. Sheet i gets the relationship id rId(i + 1),
// the same formula as in writeXlsx, so both have to change together.
QByteArray workbookXml(const QList<TXlsxSheet> &sheets)
{
    return XmlPart([&](QXmlStreamWriter &x) {
        x.writeDefaultNamespace(QString::fromLatin1(MainNs));
        x.writeNamespace(QString::fromLatin1(RelNs), QStringLiteral("r"));
        x.writeStartElement(QStringLiteral("workbook"));
        x.writeStartElement(QStringLiteral("sheets"));
        for (int i = 0; i < sheets.size(); ++i) {
            x.writeEmptyElement(QStringLiteral("sheet"));
            x.writeAttribute(QStringLiteral("name"), XmlSafeText(sheets[i].Name));
            x.writeAttribute(QStringLiteral("sheetId"), QString::number(i + 1));
            x.writeAttribute(QString::fromLatin1(RelNs), QStringLiteral("id"),
                             QStringLiteral("rId%1").arg(i + 1));
        }
        x.writeEndElement();
        x.writeStartElement(QStringLiteral("definedNames"));
        for (int i = 0; i < sheets.size(); ++i) {
            if (sheets[i].TitleRows <= 0)
                continue;
            x.writeStartElement(QStringLiteral("definedName"));
            x.writeAttribute(QStringLiteral("name"), QStringLiteral("_xlnm.Print_Titles"));
            // localSheetId is the zero-based position in the list, not the sheetId above, which
            // starts at one. With 5 title rows the name refers to rows $1:$5 of that sheet.
            x.writeAttribute(QStringLiteral("localSheetId"), QString::number(i));
            x.writeCharacters(quotedSheet(sheets[i].Name) +
                              QStringLiteral("!$1:$%1").arg(sheets[i].TitleRows));
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeEndElement();
    });
}

// Declares the type of the package parts, by extension or by name. The part names repeat the
// numbering of writeXlsx; a part added there whose type differs from the default of its extension
// needs an entry here too.
QByteArray contentTypesXml(const QList<TXlsxSheet> &sheets)
{
    return XmlPart([&](QXmlStreamWriter &x) {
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
        auto over = [&x](const QString &part, const char *type) {
            x.writeEmptyElement(QStringLiteral("Override"));
            x.writeAttribute(QStringLiteral("PartName"), part);
            x.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
        };
        over(QStringLiteral("/xl/workbook.xml"),
             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
        over(QStringLiteral("/xl/styles.xml"),
             "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
        over(QStringLiteral("/docProps/core.xml"),
             "application/vnd.openxmlformats-package.core-properties+xml");
        int drawing = 0;
        for (int i = 0; i < sheets.size(); ++i) {
            over(QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i + 1),
                 "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
            // Drawings are numbered by sheets that have pictures, not by sheet: if the third sheet
            // alone has some, its part is drawing1.xml. writeXlsx counts in the same way.
            if (!sheets[i].Pictures.isEmpty())
                over(QStringLiteral("/xl/drawings/drawing%1.xml").arg(++drawing),
                     "application/vnd.openxmlformats-officedocument.drawing+xml");
        }
        x.writeEndElement();
    });
}

// A bordered block from (row, col), zero-based; rows beyond the table's are
// empty but formatted; the first column centred.
void writeBlock(TXlsxSheet &s, int row, int col, const TPassportTable &t, int rows, bool centre,
                const QList<int> &widthsPt, int valueLimit)
{
    // The list of widths also decides how many columns the block has; the widths replace those set
    // for the same columns before.
    for (int c = 0; c < widthsPt.size(); ++c)
        s.ColumnWidths[col + c] = PointsToChars(widthsPt[c]);
    for (int r = 0; r < rows; ++r) {
        // With two or more fixed rows the last of them gets the smaller font and three quarters of
        // the usual height: 15.75 * 0.75 = 11.8125, written as 11.81.
        const bool numbers = t.FixedRows >= 2 && r == t.FixedRows - 1;
        if (numbers)
            s.RowHeights[row + r] = RowPoints * 0.75;
        for (int c = 0; c < widthsPt.size(); ++c) {
            // A row or column beyond the table's data gives an empty string, so short rows and
            // extra rows still get their borders.
            QString v = r < t.Rows.size() && c < t.Rows[r].size() ? t.Rows[r][c].Text : QString();
            // A limit of 0 leaves the text whole, as for the table sheets.
            if (valueLimit > 0)
                v = LeftWhole(v, valueLimit);
            s.text(row + r, col + c, v,
                   numbers            ? xsNumberCell
                   : centre || c == 0 ? xsCellCentre
                                      : xsCellLeft);
        }
    }
}

// Lays the passport out on sheets. Column A is a narrow margin, except on the album sheet, where
// it takes the full width; rows and columns are zero-based throughout. Widths are worked out in
// points and stored in characters.
QList<TXlsxSheet> buildSheets(const TPassportContent &d)
{
    // The printable area: 595.28 - 100.8 is about 494 points of width and 841.89 - 108 about 734
    // of height. T is the width for the tables, after the margin column is taken off.
    const double W = RoundHalfAway(A4Width - 72 * 2 * MarginLR),
                 H = RoundHalfAway(A4Height - 72 * 2 * MarginTB);
    const int T = int((W - CharsToPoints(1)) * 0.947);
    QList<TXlsxSheet> sheets;
    QStringList taken;
    // Adds a sheet under a name not yet taken and returns a reference into the list. The next call
    // may move the list's elements, so a sheet has to be finished before another is added, as is
    // done with first below.
    auto add = [&](const QString &wanted) -> TXlsxSheet & {
        TXlsxSheet s;
        s.Name = UniqueSheetName(wanted, taken);
        taken << s.Name;
        s.ColumnWidths[0] = 1;
        sheets << s;
        return sheets.last();
    };

    TXlsxSheet &first = add(d.Names.MN);
    // The subgroup is named after the kind only when the two differ, so the same name is not
    // printed twice.
    const QString kind = d.Names.SKN == d.Names.KN ? d.Names.KN : d.Names.KN + QLatin1Char('/') + d.Names.SKN;
    const QString header[5][2] = {
        {QStringLiteral("Паспорт оборудования"),
         QStringLiteral("Создано :   ") +
             QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyyг.   hh:mm"))},
        {QStringLiteral("Предприятие:"), d.Names.DN},
        {QStringLiteral("Подстанция:"), d.Names.CN},
        {QStringLiteral("Вид/Подгруппа:"), kind},
        {QStringLiteral("Наименование:"), d.Names.MN}};
    for (int r = 0; r < 5; ++r) {
        first.text(r, 2, header[r][0]);
        first.text(r, 3, header[r][1]);
    }
    // One row more than the data, which leaves an empty bordered line at the end of the table.
    const int rows = int(d.AllRows.Rows.size()) + 1;
    writeBlock(first, 6, 1, d.AllRows, rows, false, ScaledWidths(d.AllRows, T), ExcelValueLimit);
    if (!d.Comment.isEmpty()) {
        // One blank row separates the comment from the table. With 10 data rows the block has 11
        // and fills rows 6 to 16; 17 stays empty, the label goes to 18 and the comment to 19.
        first.text(6 + rows + 1, 2, QStringLiteral("Примечания:"));
        first.text(6 + rows + 2, 2, d.Comment);
    }
    first.TitleRows = 5;

    for (const TPassportBlock &b : d.Blocks) {
        if (b.Kind != TPassportBlock::bkTable)
            continue;
        TXlsxSheet &s = add(b.Name);
        // Puts the heading near the middle of the table, which starts in column 1: 5 columns take
        // 1 to 5, and 5 / 2 + 1 = 3 is the central one.
        s.text(0, b.Table.ColumnCount() / 2 + 1, b.Heading);
        writeBlock(s, 1, 1, b.Table, int(b.Table.Rows.size()), true, ScaledWidths(b.Table, T), 0);
        // The heading takes row 0 above the table, hence one more than its fixed rows: 2 fixed
        // rows repeat the first 3 rows of the sheet.
        s.TitleRows = b.Table.FixedRows + 1;
    }

    if (!d.Appendix.isEmpty()) {
        TXlsxSheet &s = add(QStringLiteral("Альбом изображений"));
        const double width = W * 0.947;
        s.ColumnWidths[0] = PointsToChars(width);
        // The distance in rows between the starts of two pictures: 734 / 15.75 is 46.6, rounded up
        // to 47, plus 1 gives 48. Pictures start at rows 0, 48, 96, whatever their heights.
        const int band = int(std::ceil(H / RowPoints)) + 1;
        int start = 0;
        for (const TPassportPicture &p : d.Appendix) {
            double h = 0;
            // An unreadable picture leaves its error text in the place of the image. Its height
            // stays 0, so the label follows in the next row and the numbering of the others is
            // kept.
            if (p.Image.isNull()) {
                s.text(start, 0, QStringLiteral("Изображение не читается: ") + p.Error);
            } else {
                TXlsxPicture pic;
                QBuffer buf(&pic.Png);
                buf.open(QIODevice::WriteOnly);
                p.Image.save(&buf, "PNG");
                // Pixels at 96 dpi are three quarters of a point.
                pic.WidthPt = p.Image.width() * 0.75;
                pic.HeightPt = p.Image.height() * 0.75;
                if (pic.WidthPt > width) {
                    // The height is scaled before the width is overwritten, as it needs the old
                    // width. An image of 1200 by 800 pixels is 900 by 600 points; fitted to about
                    // 468 it becomes some 312 high.
                    pic.HeightPt = pic.HeightPt * width / pic.WidthPt;
                    pic.WidthPt = width;
                }
                // Centres a narrower picture: 300 points wide in 468 leaves an offset of 84. A
                // picture that was scaled down gets 0.
                pic.OffsetPt = (width - pic.WidthPt) / 2;
                pic.Row = start;
                h = pic.HeightPt;
                s.Pictures << pic;
            }
            // The first row wholly below the picture: 312 / 15.75 is 19.8, cut to 19, plus 1 gives
            // row 20 from the start.
            const int row = start + int(h / RowPoints) + 1;
            s.text(row, 0, p.Label(), xsCaption);
            if (!p.Comment.isEmpty()) {
                s.text(row + 1, 0, QStringLiteral("Примечания:"));
                s.text(row + 2, 0, p.Comment);
            }
            start += band;
        }
    }
    return sheets;
}

// Builds the sheets in memory first and then writes the parts with the relationships that tie them
// together. Part names, ids and numbers must agree with those in workbookXml, contentTypesXml,
// sheetXml and drawingXml. Failure to open ends it at once; otherwise the result is what Close
// reports.
bool writeXlsx(const TPassportContent &d, const QString &fileName, QString *error)
{
    const QList<TXlsxSheet> sheets = buildSheets(d);
    TOoxmlPackage zip(fileName);
    if (!zip.Open(error))
        return false;
    zip.Add(QStringLiteral("[Content_Types].xml"), contentTypesXml(sheets));
    zip.Add(
        QStringLiteral("_rels/.rels"),
        RelationshipsPart(
            {{QStringLiteral("rId1"), OfficeRelationType("officeDocument"),
              QStringLiteral("xl/workbook.xml")},
             {QStringLiteral("rId2"),
              QStringLiteral(
                  "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
              QStringLiteral("docProps/core.xml")}}));
    zip.Add(QStringLiteral("docProps/core.xml"),
            CorePropertiesPart(QStringLiteral("Паспорта оборудования - ") + d.Names.MN));
    zip.Add(QStringLiteral("xl/workbook.xml"), workbookXml(sheets));
    zip.Add(QStringLiteral("xl/styles.xml"), stylesXml());
    // Targets are relative to the folder of the part that owns the relationships, here xl, so they
    // carry no xl/ prefix.
    QList<TOoxmlRelation> bookRels;
    for (int i = 0; i < sheets.size(); ++i)
        bookRels.append({QStringLiteral("rId%1").arg(i + 1), OfficeRelationType("worksheet"),
                         QStringLiteral("worksheets/sheet%1.xml").arg(i + 1)});
    bookRels.append(
        {QStringLiteral("rIdStyles"), OfficeRelationType("styles"), QStringLiteral("styles.xml")});
    zip.Add(QStringLiteral("xl/_rels/workbook.xml.rels"), RelationshipsPart(bookRels));
    // Both counters run through the whole workbook, because drawings and images of different
    // sheets share their folders; only the rIdImg ids start again for each drawing.
    int drawing = 0, image = 0;
    for (int i = 0; i < sheets.size(); ++i) {
        const TXlsxSheet &s = sheets[i];
        const bool pictures = !s.Pictures.isEmpty();
        zip.Add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheetXml(s, pictures));
        if (!pictures)
            continue;
        ++drawing;
        zip.Add(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(i + 1),
                RelationshipsPart({{QStringLiteral("rIdDrawing"), OfficeRelationType("drawing"),
                                    QStringLiteral("../drawings/drawing%1.xml").arg(drawing)}}));
        // Passes image + 1 before the loop below advances the counter, so the names in the drawing
        // match the files: after 2 images the next drawing starts with image3.png.
        zip.Add(QStringLiteral("xl/drawings/drawing%1.xml").arg(drawing), drawingXml(s, image + 1));
        QList<TOoxmlRelation> rels;
        for (int p = 0; p < s.Pictures.size(); ++p) {
            const QString name = QStringLiteral("image%1.png").arg(++image);
            rels.append({QStringLiteral("rIdImg%1").arg(p + 1), OfficeRelationType("image"),
                         QStringLiteral("../media/") + name});
            zip.Add(QStringLiteral("xl/media/") + name, s.Pictures[p].Png);
        }
        // A relationships part has to carry the name of its owner plus .rels in a _rels folder
        // beside it, or readers do not find the images.
        zip.Add(QStringLiteral("xl/drawings/_rels/drawing%1.xml.rels").arg(drawing), RelationshipsPart(rels));
    }
    return zip.Close(error);
}

} // namespace

// The entry point for the export; returns false when the package cannot be opened or closed, with
// error passed on to both steps.
bool WritePassportXlsx(const TPassportContent &content, const QString &fileName, QString *error)
{
    // The package goes to the disk whole, in place of the old file.
    return writeXlsx(content, fileName, error);
}
