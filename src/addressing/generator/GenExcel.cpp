/*
 * Exchanges the generator's grid with Excel in both directions. Export turns the grid into one
 * worksheet part, adds the fixed parts a minimal workbook needs and hands the list to the zip
 * writer. Import starts in ReadWorkbookRows, which picks the .xlsx or the .xls reader by the
 * leading bytes of the file; both readers fill the same list of text rows. ImportRowsToGrid then
 * copies such a list into the grid as a separate step. The readers report failure through a text
 * that must be non-null and empty on entry, which ReadWorkbookRows provides.
 */
#include "addressing/generator/GenExcel.h"

#include "addressing/generator/GenGrid.h"
#include "foundation/XmlText.h"
#include "foundation/ZipParts.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <freexl.h>

QString ExcelFileName(const QString &Name)
{
    // Every trailing ".xls"/".xlsx" goes, but only from the file's own name:
    // a suffix never spans a "/", so a folder called "x.xls" stays.
    QString n = Name;
    // Each pass removes one suffix and starts over, until a pass finds none: "plan.xls.XLSX" loses
    // ".XLSX", then ".xls", and ends as "plan.xlsx".
    for (bool chopped = true; chopped;) {
        chopped = false;
        for (const QLatin1String ext : {QLatin1String(".xlsx"), QLatin1String(".xls")})
            if (n.endsWith(ext, Qt::CaseInsensitive)) {
                n.chop(ext.size());
                chopped = true;
                break;
            }
    }
    return n + QStringLiteral(".xlsx");
}

namespace
{

// "A", "B", ... "AA" of a 0-based column.
QString columnName(int Col)
{
    // Column letters have no zero digit, so the number is made 1-based and reduced by one before
    // each division. Column 54 becomes 55: 54 % 26 = 2 gives "C", 54 / 26 = 2 gives "B", hence
    // "BC". columnOf is the inverse.
    QString n;
    for (++Col; Col > 0; Col = (Col - 1) / 26)
        n.prepend(QChar(u'A' + (Col - 1) % 26));
    return n;
}

// Builds the worksheet part in memory. The captions take sheet row 1, so data row r lands in sheet
// row r + 1; the hidden columns are left out because the width comes from GenColCount.
QByteArray sheetXml(const QTableWidget *Grid)
{
    QString x =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<sheetData>");
    const int cols = GenColCount(Grid);
    auto row = [&](int Row, auto Cell, bool Bold) {
        x += QStringLiteral("<row r=\"%1\">").arg(Row + 1);
        for (int c = 0; c < cols; ++c) {
            const QString t = Cell(c);
            // A skipped cell leaves a gap in the row, which is harmless because the cells that are
            // written carry their own reference.
            if (t.isEmpty())
                continue;
            // Inline strings keep the text in the sheet itself, so no shared string part is
            // needed, and xml:space keeps leading and trailing blanks. The cell text goes in with
            // the last arg call, so a "%1" typed in a cell is not taken for a place marker.
            x += QStringLiteral(
                     "<c r=\"%1%2\" t=\"inlineStr\"%3><is><t xml:space=\"preserve\">%4</t></is></c>")
                     .arg(columnName(c))
                     .arg(Row + 1)
                     .arg(Bold ? QStringLiteral(" s=\"1\"") : QString(), XmlEscapedText(t));
        }
        x += QStringLiteral("</row>");
    };
    row(
        0, [Grid](int c) { return GenCaption(Grid, c); }, true);
    for (int r = 1; r <= GenRowCount(Grid); ++r)
        row(
            r, [Grid, r](int c) { return GenCell(Grid, c, r); }, false);
    // &P and &N are the spreadsheet codes for page number and page count; their ampersands must be
    // escaped in XML. The footer has to follow sheetData, as the schema fixes the order of
    // elements.
    x +=
        QStringLiteral("</sheetData><headerFooter><oddFooter>Page &amp;P of &amp;N</oddFooter></headerFooter>"
                       "</worksheet>");
    return x.toUtf8();
}

// The part names here must agree with the names ExportGridToXlsx gives the zip entries, apart from
// the leading slash.
const char *const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";
// The entry point of the package: a reader finds the workbook through this relation.
const char *const kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
// The r:id of the sheet must match the Id in kWorkbookRels that targets the worksheet.
const char *const kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet 1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char *const kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
// Style 1: the bold captions.
const char *const kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
    "</styleSheet>";

} // namespace

bool ExportGridToXlsx(const QTableWidget *Grid, const QString &Path, QString *Error)
{
    // Renaming a part here also means changing the content types and the relations that point to
    // it.
    const std::pair<const char *, QByteArray> parts[] = {
        {"[Content_Types].xml", kContentTypes},
        {"_rels/.rels", kRootRels},
        {"xl/workbook.xml", kWorkbook},
        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
        {"xl/styles.xml", kStyles},
        {"xl/worksheets/sheet1.xml", sheetXml(Grid)},
    };
    std::vector<std::pair<QString, QByteArray>> zipped;
    for (const auto &[name, data] : parts)
        zipped.emplace_back(QLatin1String(name), data);
    if (WriteZipParts(Path, zipped))
        return true;
    if (Error)
        *Error = QStringLiteral("не удалось записать файл");
    return false;
}

namespace
{

// One part whole, bounded; a part above the bound is refused with Error.
bool zipPart(const QString &Path, const QString &Part, QByteArray &Data, QString *Error)
{
    // Error is set for an oversized part alone. Other failures return false and leave it
    // untouched, so a caller can go on without an optional part yet stop when Error is filled.
    const TZipPartRead r = ReadZipPartBounded(Path, Part, Data);
    if (r == TZipPartRead::TooLarge && Error)
        *Error = ZipPartTooLargeText(Path, Part);
    return r == TZipPartRead::Ok;
}

// "BC12" -> column 54 (0-based); -1 for a reference without letters.
int columnOf(const QString &Ref)
{
    // Reads the letters as base 26 with digits 1 to 26: in "BC12" B gives 2, C gives 2 * 26 + 3 =
    // 55, and the result is 54. Small letters count like capitals.
    int col = 0, letters = 0;
    for (QChar ch : Ref) {
        if (!ch.isLetter())
            break;
        col = col * 26 + (ch.toUpper().unicode() - 'A' + 1);
        ++letters;
        // 16384 columns is the width limit of an .xlsx sheet; stopping here also keeps a long run
        // of letters from overflowing the int.
        if (col > 16384)
            return -1;
    }
    return letters ? col - 1 : -1;
}

// Collects the texts that cells of type "s" refer to by position. A workbook may lack this part,
// as the exported ones do, and then the list is empty.
QStringList sharedStrings(const QString &Path, QString *Error)
{
    QStringList out;
    QByteArray data;
    if (!zipPart(Path, QStringLiteral("xl/sharedStrings.xml"), data, Error))
        return out;
    QXmlStreamReader x(data);
    QString current;
    bool inSi = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) {
            inSi = true;
            current.clear();
        } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
            // Formatted text is split into several t elements within one si, so the pieces are
            // joined.
            current += x.readElementText();
        } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
            // An si without text still adds an empty entry; leaving it out would shift the indexes
            // of the strings after it.
            out << current;
            inSi = false;
        }
    }
    return out;
}

// The first sheet's part: from the workbook's relations, else the usual name.
QString firstSheetPart(const QString &Path, QString *Error)
{
    QByteArray book, rels;
    QString rid;
    if (zipPart(Path, QStringLiteral("xl/workbook.xml"), book, Error)) {
        QXmlStreamReader x(book);
        // Stops at the first sheet element that has an id. The attribute is compared by its local
        // name, so r:id matches under whatever prefix the file uses, while sheetId does not.
        while (!x.atEnd() && rid.isEmpty())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
    }
    if (!rid.isEmpty() && zipPart(Path, QStringLiteral("xl/_rels/workbook.xml.rels"), rels, Error)) {
        QXmlStreamReader x(rels);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship") &&
                x.attributes().value(QLatin1String("Id")) == rid) {
                // A target with a leading slash counts from the package root, another one from the
                // workbook's folder: "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both
                // give "xl/worksheets/sheet1.xml".
                QString target = x.attributes().value(QLatin1String("Target")).toString();
                if (target.startsWith(QLatin1Char('/')))
                    return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// The sheet is read as a stream: reading stops at the row limit, so a sheet
// that inflates to gigabytes is never held whole.
bool readXlsx(const QString &Path, QList<QStringList> &Rows, QString *Error, int MaxRows, bool *Truncated)
{
    {
        // Tests that the file opens as an archive, so that a file of another kind gets its own
        // message. The inner scope closes the archive before the part readers open it again by
        // path.
        QuaZip zip(Path);
        if (!zip.open(QuaZip::mdUnzip)) {
            *Error = QStringLiteral("файл не является книгой Excel");
            return false;
        }
    }
    // An empty list is no failure, so success is judged by Error; that is why it must be empty on
    // entry.
    const QStringList strings = sharedStrings(Path, Error);
    if (!Error->isEmpty())
        return false;
    const QString sheet = firstSheetPart(Path, Error);
    if (!Error->isEmpty())
        return false;
    // The parser and the state below live outside the lambda because a row, a cell or even a tag
    // may be split between two pieces of the part.
    QXmlStreamReader x;
    QStringList row;
    // The 0-based number of the row last started, -1 before the first.
    int rowIndex = -1;
    QString ref, type, value;
    bool inCell = false, inValue = false, done = false;
    // Pulls the tokens the bytes so far make; false once the limit is reached.
    auto take = [&]() {
        while (!done) {
            const auto token = x.readNext();
            // Running out of bytes in mid-document is normal between pieces: true asks for the
            // next one and the parser resumes where it stopped. Another error is final.
            if (token == QXmlStreamReader::Invalid)
                return x.error() == QXmlStreamReader::PrematureEndOfDocumentError;
            if (token == QXmlStreamReader::EndDocument)
                return false;
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("row")) {
                    bool ok = false;
                    const int r = x.attributes().value(QLatin1String("r")).toInt(&ok) - 1;
                    // Row numbers may be missing, repeated or go backwards; such a row goes right
                    // after the last one. After r="5" (index 4) a row with r="3" gets index 5, so
                    // rows keep their order and none is overwritten.
                    const int target = ok && r > rowIndex ? r : rowIndex + 1;
                    // Checked before the gap is filled, so a huge row number cannot make the list
                    // grow beyond MaxRows.
                    if (target >= MaxRows) {
                        if (Truncated)
                            *Truncated = true;
                        done = true;
                        break;
                    }
                    // Rows the sheet leaves out are empty rows.
                    while (Rows.size() < target)
                        Rows << QStringList();
                    // Rows now holds exactly target entries, so the append at the closing tag puts
                    // this row at index target.
                    rowIndex = target;
                    row.clear();
                } else if (x.name() == QLatin1String("c")) {
                    ref = x.attributes().value(QLatin1String("r")).toString();
                    type = x.attributes().value(QLatin1String("t")).toString();
                    value.clear();
                    inCell = true;
                } else if (inCell && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                    // Text is gathered inside v or t alone, so the formula of a cell is ignored
                    // and its stored result is taken.
                    inValue = true;
                }
            } else if (x.isCharacters()) {
                // A cell holds at most what a spreadsheet cell can.
                constexpr qsizetype maxCellText = 32767;
                // The parser may deliver one text in several tokens, so the value is appended to
                // and the limit applies to the sum.
                if (inValue && value.size() < maxCellText)
                    value += x.text().left(maxCellText - value.size());
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) {
                    inValue = false;
                } else if (x.name() == QLatin1String("c") && inCell) {
                    inCell = false;
                    // The value of a shared string cell is an index into strings; a bad index
                    // gives an empty cell. Other types keep the stored text, so a date arrives as
                    // its serial number.
                    if (type == QLatin1String("s")) {
                        bool ok = false;
                        const int i = value.toInt(&ok);
                        value = ok && i >= 0 && i < strings.size() ? strings.at(i) : QString();
                    }
                    // A cell without a reference goes next to the last one held by the row.
                    const int col = ref.isEmpty() ? int(row.size()) : columnOf(ref);
                    // Drops cells with an unusable reference or beyond 1024 columns, which bounds
                    // the padding below: a row whose first cell is "C1" gets two empty strings
                    // before it.
                    if (col >= 0 && col < 1024) {
                        while (row.size() <= col)
                            row << QString();
                        row[col] = value;
                    }
                } else if (x.name() == QLatin1String("row")) {
                    Rows << row;
                }
            }
        }
        // The loop is left here only with done set, so this yields false and no more pieces are
        // taken.
        return !done;
    };
    const TZipPartRead r = ReadZipPartChunks(Path, sheet, [&](const QByteArray &piece) {
        x.addData(piece);
        return take();
    });
    if (r == TZipPartRead::Missing) {
        *Error = QStringLiteral("в книге нет листа");
        return false;
    }
    if (r == TZipPartRead::TooLarge) {
        *Error = ZipPartTooLargeText(Path, sheet);
        return false;
    }
    if (r == TZipPartRead::Damaged) {
        *Error = QStringLiteral("лист повреждён");
        return false;
    }
    // Broken XML ends take early without being a fault of the zip part, so the parser has to be
    // asked separately.
    if (x.hasError() && x.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        *Error = QStringLiteral("лист повреждён (%1)").arg(x.errorString());
        return false;
    }
    return true;
}

// Reads the old binary format through FreeXL. Unlike readXlsx it gives each row the full sheet
// width, with empty strings for empty cells.
bool readXls(const QString &Path, QList<QStringList> &Rows, QString *Error, int MaxRows, bool *Truncated)
{
    const void *handle = nullptr;
    const QByteArray name = QFile::encodeName(Path);
    if (freexl_open(name.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        *Error = QStringLiteral("файл не является книгой Excel");
        return false;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    // Sheets are numbered from 0, so this takes the first one. From here on each way out must
    // close the handle.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
        freexl_close(handle);
        *Error = QStringLiteral("в книге нет листа");
        return false;
    }
    // Cutting the count before the loop keeps the surplus rows from being read.
    if (rows > unsigned(MaxRows)) {
        rows = unsigned(MaxRows);
        if (Truncated)
            *Truncated = true;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            QString t;
            // A cell that cannot be read stays empty but is still appended, so the cells after it
            // keep their columns.
            if (freexl_get_cell_value(handle, r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                case FREEXL_CELL_INT:
                    t = QString::number(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    // Fifteen significant digits hide binary rounding: 0.30000000000000004 is read
                    // as "0.3".
                    t = QString::number(v.value.double_value, 'g', 15);
                    break;
                case FREEXL_CELL_NULL:
                    break;
                // FreeXL returns strings, dates and times alike as UTF-8 text. The text is copied
                // into a QString, so it outlives the handle.
                default:
                    t = QString::fromUtf8(v.value.text_value);
                }
            }
            row << t;
        }
        Rows << row;
    }
    freexl_close(handle);
    return true;
}

} // namespace

bool ReadWorkbookRows(const QString &Path, QList<QStringList> &Rows, QString *Error, int MaxRows,
                      bool *Truncated)
{
    // The readers write to their error text without a null check; this local one lets the caller
    // pass a null Error.
    QString error;
    Rows.clear();
    if (Truncated)
        *Truncated = false;
    QFile f(Path);
    QByteArray magic;
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("файл не открывается");
    } else {
        // The content decides and not the suffix, so an .xls file renamed to .xlsx still reaches
        // the right reader. An empty file matches neither signature and is refused.
        magic = f.read(8);
        f.close();
    }
    bool ok = false;
    if (error.isEmpty()) {
        if (magic.startsWith("PK"))
            ok = readXlsx(Path, Rows, &error, MaxRows, Truncated);
        else if (magic.startsWith("\xD0\xCF\x11\xE0"))
            ok = readXls(Path, Rows, &error, MaxRows, Truncated);
        else
            error = QStringLiteral("файл не является книгой Excel");
    }
    // A reader can fail after delivering some rows; they are dropped so that the caller gets no
    // partial sheet.
    if (!ok) {
        Rows.clear();
        if (Error)
            *Error = error;
    }
    return ok;
}

int ImportRowsToGrid(QTableWidget *Grid, const QList<QStringList> &Rows)
{
    // The caption must not be blank for the first row to count as captions; otherwise a data row
    // with an empty first cell would be skipped in a grid without captions.
    int first = 0;
    if (!Rows.isEmpty() && !Rows.first().isEmpty() &&
        Rows.first().first().trimmed() == GenCaption(Grid, 0).trimmed() &&
        !GenCaption(Grid, 0).trimmed().isEmpty())
        first = 1;
    int left = 0;
    for (int i = first; i < Rows.size(); ++i) {
        // With captions skipped, sheet row 1 goes to grid row 1. Three data rows for a grid of two
        // fill both and return 1.
        const int row = i - first + 1;
        if (row > GenRowCount(Grid)) {
            ++left;
            continue;
        }
        // A short sheet row gives empty strings for its missing cells, so old grid text there is
        // cleared. Grid rows past the end of the sheet keep their contents.
        for (int j = 0; j < 5 && j < Grid->columnCount(); ++j)
            SetGenCell(Grid, j, row, Rows.at(i).value(j));
    }
    return left;
}
