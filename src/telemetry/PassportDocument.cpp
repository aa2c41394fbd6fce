/*
 * Lays out a passport's content as a rich text document of paragraphs, bordered tables and
 * pictures. BuildPassportDocument sets the order: title, blocks, comment, appendix.
 * TDocumentWriter inserts each part through one cursor that is back at the document's end after
 * every step, so the order of calls is the order on the page. The document may already hold other
 * passports; the new one then starts on a new page, and picture numbering goes on from a counter
 * kept on the document itself.
 */
#include "telemetry/PassportDocument.h"

#include "foundation/vexUtils.h"
#include "platform/vcl/FontMap.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

namespace
{

const char *const NormalFont = "Times New Roman";
// Dynamic property of the document holding the last picture number used; it outlives the writer,
// which exists for one passport only.
const char *const PictureCountProp = "passportPictureCount";

// Any value other than 1 and 2 falls back to left.
Qt::Alignment alignmentOf(int a)
{
    switch (a) {
    case 1:
        return Qt::AlignRight;
    case 2:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// The style is a sum of bits: 5 is bold (1) with underline (4).
QTextCharFormat charFormat(const QString &family, int size, int style = 0)
{
    QTextCharFormat f;
    // The Windows names draw through the installed fonts of the same metrics.
    f.setFontFamilies({mapFontFamily(family)});
    f.setFontPointSize(size);
    f.setFontWeight(style & 1 ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style & 2);
    f.setFontUnderline(style & 4);
    f.setFontStrikeOut(style & 8);
    return f;
}

QTextCharFormat normal(int size = TPassportDocumentStyle::NormalSize)
{
    return charFormat(QString::fromUtf8(NormalFont), size);
}

class TDocumentWriter
{
public:
    TDocumentWriter(QTextDocument *doc, int pageWidth) : FDoc(doc), FCursor(doc), FWidth(pageWidth)
    {
        // A new cursor stands at the start of the document; without this move an added passport
        // would be written before the earlier ones.
        FCursor.movePosition(QTextCursor::End);
        FEmpty = doc->isEmpty();
        FPictures = doc->property(PictureCountProp).toInt();
    }

    // A new paragraph (the first one reuses the document's empty block).
    void paragraph(const QString &text, const QTextCharFormat &f, int alignment, bool pageBreak = false)
    {
        QTextBlockFormat b;
        b.setAlignment(alignmentOf(alignment));
        if (pageBreak)
            b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // An empty QTextDocument already has one block. Formatting that block instead of inserting
        // another avoids a blank line at the top.
        if (FEmpty) {
            FCursor.setBlockFormat(b);
            FCursor.setBlockCharFormat(f);
            FEmpty = false;
        } else {
            FCursor.insertBlock(b, f);
        }
        // Each line of the text becomes a block of its own, and "\r\n" is reduced first so that no
        // stray "\r" stays in the text. An empty text splits into one empty line, which is how the
        // callers get blank paragraphs.
        const QStringList lines =
            QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i)
                FCursor.insertBlock(b, f);
            FCursor.insertText(lines[i], f);
        }
    }

    void table(const TPassportTable &t)
    {
        // A property table that could not be opened arrives empty and is left out; its heading has
        // been written by then.
        if (t.Rows.isEmpty() || t.ColumnCount() == 0)
            return;
        paragraph(QString(), normal(), 0);
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(3);
        // Qt repeats these rows at the top of each page the table runs on to. Tables of plain rows
        // have none.
        tf.setHeaderRowCount(t.FixedRows);
        QList<QTextLength> widths;
        for (int w : ScaledWidths(t, FWidth - 2))
            widths << QTextLength(QTextLength::FixedLength, qMax(w - 7, 1));
        tf.setColumnWidthConstraints(widths);
        tf.setAlignment(Qt::AlignLeft);
        QTextTable *tt = FCursor.insertTable(int(t.Rows.size()), t.ColumnCount(), tf);
        for (int r = 0; r < t.Rows.size(); ++r) {
            // Marks the heading rows after the first, which hold column numbers and take their own
            // font size. With fewer than two heading rows there are none.
            const bool numbers = t.FixedRows >= 2 && r >= 1 && r < t.FixedRows;
            const QTextCharFormat f =
                normal(numbers ? TPassportDocumentStyle::ColNumberSize : TPassportDocumentStyle::NormalSize);
            // Both limits matter: a short row leaves its last cells empty, and cells beyond the
            // column count are dropped.
            for (int c = 0; c < t.ColumnCount() && c < t.Rows[r].size(); ++c) {
                const TPassportCell &cell = t.Rows[r][c];
                QTextTableCell tc = tt->cellAt(r, c);
                // Starts from the cell's present format so that only the vertical alignment
                // changes.
                QTextCharFormat cf = tc.format();
                cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                tc.setFormat(cf);
                QTextCursor cc = tc.firstCursorPosition();
                QTextBlockFormat b;
                b.setAlignment(alignmentOf(cell.Alignment));
                cc.setBlockFormat(b);
                cc.insertText(cell.Text, f);
            }
        }
        // insertTable left the cursor in the first cell; without this move the next paragraph
        // would land inside the table.
        FCursor.movePosition(QTextCursor::End);
        FEmpty = false;
    }

    void album(const QList<TPassportPicture> &pictures)
    {
        for (const TPassportPicture &p : pictures) {
            // This centred blank paragraph is the one the image is then inserted into.
            paragraph(QString(), normal(), 2);
            if (p.Image.isNull()) {
                paragraph(QStringLiteral("Изображение не читается: ") + p.Error, normal(), 2);
            } else {
                // Names stay unique when passports are appended.
                const QString name = QStringLiteral("passport-picture:%1").arg(++FPictures);
                FDoc->setProperty(PictureCountProp, FPictures);
                // The image format below refers to the picture only by name, so the resource has
                // to be registered under exactly that name.
                FDoc->addResource(QTextDocument::ImageResource, QUrl(name), p.Image);
                QTextImageFormat img;
                img.setName(name);
                int w = p.Image.width(), h = p.Image.height();
                // Only pictures wider than the page are scaled, keeping their proportions: 1200 by
                // 900 on a width of 600 is shown as 600 by 450.
                if (w > FWidth) {
                    h = RoundHalfAway(double(h) * FWidth / w);
                    w = FWidth;
                }
                img.setWidth(w);
                img.setHeight(h);
                FCursor.insertImage(img);
            }
            // Written for unreadable pictures too, so the numbering matches the album.
            paragraph(p.Label(), normal(), 2);
            if (!p.Comment.isEmpty())
                paragraph(QStringLiteral("Примечания: \r\n") + p.Comment, normal(), 0);
        }
        paragraph(QString(), normal(), 0);
    }

private:
    QTextDocument *FDoc;
    QTextCursor FCursor;
    int FWidth;
    bool FEmpty = true;
    int FPictures = 0;
};

} // namespace

void BuildPassportDocument(QTextDocument *doc, const TPassportContent &d, int pageWidth, bool addToPool)
{
    if (!addToPool)
        doc->clear();
    // Has to be read after the clearing and before the first insert: it is true only when earlier
    // passports remain, and a fresh document gets no empty first page.
    const bool pageBreak = !doc->isEmpty();
    // Turned off before the writing so that the inserts are not kept as undo steps; it stays off
    // afterwards.
    doc->setUndoRedoEnabled(false);
    TDocumentWriter w(doc, pageWidth);
    bool first = true;
    for (const TTitleLine &l : d.Title) {
        w.paragraph(l.Text, charFormat(l.FontName, l.FontSize, l.FontStyle), l.Alignment, first && pageBreak);
        first = false;
    }
    // Blank line after the title. When there are no title lines, it carries the page break in
    // their place.
    w.paragraph(QString(), normal(), 0, first && pageBreak);
    for (const TPassportBlock &b : d.Blocks) {
        switch (b.Kind) {
        case TPassportBlock::bkRows:
            w.table(b.Table);
            break;
        case TPassportBlock::bkTable:
            w.paragraph(b.Heading, normal(), 2);
            w.table(b.Table);
            break;
        case TPassportBlock::bkAlbum:
            w.paragraph(b.Heading, normal(), 2);
            w.album(b.Pictures);
            break;
        case TPassportBlock::bkLongText:
            // The heading already ends with the value, so nothing else of the long text is left to
            // write.
            w.paragraph(b.Heading, normal(), 0);
            w.paragraph(QString(), normal(), 0);
            break;
        }
    }
    if (!d.Comment.isEmpty()) {
        w.paragraph(QString(), normal(), 0);
        w.paragraph(QStringLiteral("Примечания:\r\n") + d.Comment, normal(), 0);
    }
    // The appendix starts on a new page, even in a document with a single passport.
    if (!d.Appendix.isEmpty()) {
        w.paragraph(QStringLiteral("Приложение. Альбом изображений"),
                    normal(TPassportDocumentStyle::CaptionSize), 2, true);
        w.album(d.Appendix);
    }
}
