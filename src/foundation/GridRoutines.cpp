/*
 * Helpers for table widgets used as string grids: they measure and wrap titles, draw cells, move
 * rows and columns, exchange rows with the clipboard as bar-separated text, and sort keyed
 * records. WrapTextToWidth decides the line breaks for both sizing (GridFitHeader) and painting
 * (GridDrawWrappedHeader), so the two need the same margin and font to agree. GridCell and
 * SetGridCell cope with cells that have no item, so cell texts are read and written through them.
 * No state is kept between calls.
 */
#include "foundation/GridRoutines.h"

#include "platform/vcl/Controls.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBlock>

#include <algorithm>
#include <limits>
#include <stdexcept>

// Scans once, with s the start of the current line and b the last break seen in it; b equal to s
// means none yet. With 10-pixel characters, Width 44 and Margin 2, 40 pixels remain: "ab cd"
// reaches 40 at "c", so "ab " is emitted, s becomes 4, and "cd" follows as the second line.
int WrapTextToWidth(const QString &Text, int Width, const QFontMetrics &Metrics, int Margin, QString &Lines)
{
    const int avail = Width - 2 * Margin;
    // An exact fit is accepted here, while the loop below breaks as soon as a piece reaches the
    // width.
    if (Text.size() <= 1 || Metrics.horizontalAdvance(Text) <= avail) {
        Lines = Text;
        return 1;
    }
    const auto isBreak = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
               c == QLatin1Char('.');
    };
    const QString eol = QStringLiteral("\r\n");
    Lines.clear();
    int count = 0;
    // 1-based positions, as the wrapping rule is stated.
    int s = 1, b = 1;
    const int n = int(Text.size());
    for (int p = 1; p <= n; ++p) {
        if (Metrics.horizontalAdvance(Text.mid(s - 1, p - s + 1)) >= avail) {
            if (b == s)
                b = p;
            Lines += Text.mid(s - 1, b - s + 1) + eol;
            ++count;
            // No break was found in the piece. That is accepted only if it ends with the text;
            // otherwise the caller must widen, and Lines is then incomplete.
            if (b == p) {
                if (p != n)
                    return -1;
                return count;
            }
            s = b + 1;
            b = s;
        }
        if (isBreak(Text.at(p - 1)))
            b = p;
    }
    if (s <= n) {
        Lines += Text.mid(s - 1) + eol;
        ++count;
    }
    return count;
}

QString GridTitle(const QTableWidget *Grid, int Col)
{
    if (Grid->horizontalHeader()->isHidden())
        return GridCell(Grid, 0, Col);
    const QTableWidgetItem *h = Grid->horizontalHeaderItem(Col);
    return h ? h->text() : QString();
}

void GridFitTitles(QTableWidget *Grid)
{
    if (!Grid)
        return;
    QHeaderView *header = Grid->horizontalHeader();
    for (int c = 0; c < Grid->columnCount(); ++c) {
        // A hidden or zero-width column must stay out of sight, so it is not widened.
        if (header->isSectionHidden(c) || Grid->columnWidth(c) <= 0)
            continue;
        const QTableWidgetItem *h = Grid->horizontalHeaderItem(c);
        if (!h || h->text().trimmed().isEmpty())
            continue;
        // The hint covers the header's own margins as well as the text, so it is compared with the
        // whole column width.
        const int need = header->sectionSizeHint(c);
        if (Grid->columnWidth(c) < need)
            Grid->setColumnWidth(c, need);
    }
}

void GridFitHeader(QTableWidget *Grid, int MinWidth, int Margin, int MaxLines)
{
    if (!Grid)
        return;
    QHeaderView *header = Grid->horizontalHeader();
    const QFontMetrics fm(header->isHidden() ? Grid->font() : header->font());
    // At least 1, or the MaxLines loop could stand still.
    const int step = std::max(1, fm.horizontalAdvance(QStringLiteral("Щ")));
    int most = 0;
    QString lines;
    // Column 0 keeps its width and does not count towards the height.
    for (int c = 1; c < Grid->columnCount(); ++c) {
        const QString title = GridTitle(Grid, c);
        int w = MinWidth;
        int n = WrapTextToWidth(title, w, fm, Margin, lines);
        // A word wider than the column: one pixel more until it fits.
        while (n <= 0) {
            ++w;
            n = WrapTextToWidth(title, w, fm, Margin, lines);
        }
        // Ends at the latest when the whole title fits, as that counts as one line.
        while (MaxLines > 0 && n > MaxLines) {
            w += step;
            n = WrapTextToWidth(title, w, fm, Margin, lines);
        }
        Grid->setColumnWidth(c, w);
        most = std::max(most, n);
    }
    const int h = fm.height();
    // With a font height of 16 and Margin 2, one line gives 24 and three lines give 52.
    const int height = most == 1 ? h + h / 2 : most * h + 2 * Margin;
    if (most == 0)
        return;
    if (header->isHidden())
        Grid->setRowHeight(0, height);
    else
        header->setFixedHeight(height);
}

void GridDrawWrappedHeader(QPainter &Painter, const QTableWidget *Grid, int ACol, const QRect &Rect,
                           int Margin)
{
    const QFontMetrics fm = Painter.fontMetrics();
    const QString title = GridTitle(Grid, ACol);
    Painter.fillRect(Rect, Grid->palette().button());
    QString lines;
    const int n = WrapTextToWidth(title, Grid->columnWidth(ACol), fm, Margin, lines);
    // A word too wide for the column cannot be wrapped, so the title is drawn on one line from the
    // left.
    if (n < 1) {
        Painter.drawText(QPoint(Rect.left() + 2, Rect.top() + fm.ascent()), title.trimmed());
        return;
    }
    const int h = fm.height();
    const int width = Grid->columnWidth(ACol);
    const QStringList parts = lines.split(QStringLiteral("\r\n"));
    // Wrapped text ends with CR LF, so the split leaves an empty last part; counting to n keeps it
    // out.
    for (int k = 0; k < n && k < parts.size(); ++k) {
        // The blank kept at a break would shift the centred line.
        const QString line = parts.at(k).trimmed();
        const int x = Rect.left() + (width - fm.horizontalAdvance(line)) / 2;
        const int top = Rect.top() + (Rect.height() - n * h) / 2 + k * h;
        Painter.drawText(QPoint(x, top + fm.ascent()), line);
    }
}

// Cuts between any two characters, words or not. With 10-pixel characters and Width 40, a piece
// may take 30 pixels, so "abcdefg" becomes "abc def g".
QString FitTextToWidth(const QString &Text, int &Width, const QFontMetrics &Metrics)
{
    const int l = Metrics.horizontalAdvance(QStringLiteral("Ш"));
    const int tw = Metrics.horizontalAdvance(Text);
    if (tw < Width - l) {
        Width = tw + l;
        return Text;
    }
    QString result, piece;
    for (const QChar c : Text) {
        // The test for an empty piece lets one character through even when it is too wide, so no
        // empty piece is added.
        if (!piece.isEmpty() && Metrics.horizontalAdvance(piece + c) > Width - l) {
            result += piece + QLatin1Char(' ');
            piece.clear();
        }
        piece += c;
    }
    return result + piece;
}

bool IsDateStrDMY(const QString &Text)
{
    // Blanks may lead a number, not follow it.
    const auto number = [&Text](int From, int Count) {
        const QString piece = Text.mid(From - 1, Count);
        bool ok = false;
        piece.toInt(&ok);
        // toInt ignores blanks at both ends, hence the extra test; it also fails on an empty
        // piece, so back() has a character to look at.
        return ok && !piece.back().isSpace();
    };
    return number(1, 2) && number(4, 2) && number(7, 4);
}

// Items are taken out of the table before being placed, because a table refuses an item it still
// owns. With rows A B C D, moving 0 to 2 shifts B and C up and gives B C A D.
void GridMoveRow(QTableWidget *Grid, int FromIndex, int ToIndex)
{
    if (!Grid || FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= Grid->rowCount() ||
        ToIndex >= Grid->rowCount())
        return;
    const int cols = Grid->columnCount();
    // A cell without an item travels as null and leaves its target empty.
    std::vector<QTableWidgetItem *> moved(std::size_t(cols), nullptr);
    for (int c = 0; c < cols; ++c)
        moved[std::size_t(c)] = Grid->takeItem(FromIndex, c);
    const int dir = ToIndex > FromIndex ? 1 : -1;
    for (int r = FromIndex; r != ToIndex; r += dir)
        for (int c = 0; c < cols; ++c)
            Grid->setItem(r, c, Grid->takeItem(r + dir, c));
    for (int c = 0; c < cols; ++c)
        Grid->setItem(ToIndex, c, moved[std::size_t(c)]);
}

void GridMoveColumn(QTableWidget *Grid, int FromIndex, int ToIndex)
{
    if (!Grid || FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= Grid->columnCount() ||
        ToIndex >= Grid->columnCount())
        return;
    const int rows = Grid->rowCount();
    std::vector<QTableWidgetItem *> moved(std::size_t(rows), nullptr);
    for (int r = 0; r < rows; ++r)
        moved[std::size_t(r)] = Grid->takeItem(r, FromIndex);
    QTableWidgetItem *title = Grid->takeHorizontalHeaderItem(FromIndex);
    const int width = Grid->columnWidth(FromIndex);
    // Each step fills the column emptied by the one before, starting with FromIndex, so no item is
    // overwritten.
    const int dir = ToIndex > FromIndex ? 1 : -1;
    for (int c = FromIndex; c != ToIndex; c += dir) {
        for (int r = 0; r < rows; ++r)
            Grid->setItem(r, c, Grid->takeItem(r, c + dir));
        Grid->setHorizontalHeaderItem(c, Grid->takeHorizontalHeaderItem(c + dir));
        Grid->setColumnWidth(c, Grid->columnWidth(c + dir));
    }
    for (int r = 0; r < rows; ++r)
        Grid->setItem(r, ToIndex, moved[std::size_t(r)]);
    Grid->setHorizontalHeaderItem(ToIndex, title);
    Grid->setColumnWidth(ToIndex, width);
}

void ControlUpdateBoundsRect(TControl *Control, const TRect &Rect)
{
    if (Control)
        Control->UpdateBoundsRaw(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

QString GridCell(const QTableWidget *Grid, int Row, int Col)
{
    const QTableWidgetItem *i = Grid->item(Row, Col);
    return i ? i->text() : QString();
}

// An existing item is changed in place, keeping its flags and formatting; a new one becomes the
// table's property.
void SetGridCell(QTableWidget *Grid, int Row, int Col, const QString &Text)
{
    if (QTableWidgetItem *i = Grid->item(Row, Col))
        i->setText(Text);
    else
        Grid->setItem(Row, Col, new QTableWidgetItem(Text));
}

void GridDeleteRowAt(QTableWidget *Grid, int Index)
{
    // Index may be the -1 of a grid without a current row, which GridRemoveCurrentRow passes on.
    if (!Grid || Index < 0 || Index >= Grid->rowCount())
        return;
    if (Grid->rowCount() > 1) {
        Grid->removeRow(Index);
        return;
    }
    for (int c = 0; c < Grid->columnCount(); ++c)
        SetGridCell(Grid, Index, c, QString());
}

void GridCopyFrom(QTableWidget *Dest, const QTableWidget *Source)
{
    if (!Dest || !Source)
        return;
    Dest->clearContents();
    Dest->setColumnCount(Source->columnCount());
    Dest->setRowCount(Source->rowCount());
    for (int c = 0; c < Source->columnCount(); ++c) {
        // A header item belongs to one table, so Dest gets its own copy; the cells pass on only
        // their text.
        if (const QTableWidgetItem *h = Source->horizontalHeaderItem(c))
            Dest->setHorizontalHeaderItem(c, h->clone());
        for (int r = 0; r < Source->rowCount(); ++r)
            SetGridCell(Dest, r, c, GridCell(Source, r, c));
    }
}

void GridDrawCellText(QPainter &Painter, const QString &Text, const QRect &Rect, int Alignment)
{
    const QFontMetrics fm = Painter.fontMetrics();
    const int tw = fm.horizontalAdvance(Text), th = fm.height();
    // Right and bottom exclusive, as the cell rectangles of the program are.
    const int left = Rect.left(), right = Rect.left() + Rect.width(), top = Rect.top(),
              bottom = Rect.top() + Rect.height();
    if (Rect.width() < tw + 2)
        Alignment = 0;
    // In a 100-pixel cell starting at 0, a 30-pixel text lands at 2, 68 or 35 for Alignment 0, 1
    // or 2.
    int x = left + 2;
    if (Alignment == 1)
        x = std::max(right - tw - 2, left + 2);
    else if (Alignment == 2)
        x = std::max((left + right - tw) / 2, left + 2);
    const int y = std::max((top + bottom - th) / 2, top + 2);
    Painter.save();
    Painter.setClipRect(Rect);
    Painter.drawText(QPoint(x, y + fm.ascent()), Text);
    Painter.restore();
}

QString GridRowText(const QTableWidget *Grid, int Row)
{
    QString s = QStringLiteral("|");
    for (int c = 0; c < Grid->columnCount(); ++c)
        s += GridCell(Grid, Row, c) + QLatin1Char('|');
    return s + QStringLiteral("\r\n");
}

QString GridText(const QTableWidget *Grid)
{
    QString s = QStringLiteral("|");
    for (int c = 0; c < Grid->columnCount(); ++c) {
        const QTableWidgetItem *h = Grid->horizontalHeaderItem(c);
        s += (h ? h->text() : QString()) + QLatin1Char('|');
    }
    s += QStringLiteral("\r\n");
    for (int r = 0; r < Grid->rowCount(); ++r)
        s += GridRowText(Grid, r);
    return s;
}

void GridCopyRowToClipboard(const QTableWidget *Grid)
{
    if (Grid && Grid->currentRow() >= 0)
        QGuiApplication::clipboard()->setText(GridRowText(Grid, Grid->currentRow()));
}

void GridCopyToClipboard(const QTableWidget *Grid)
{
    if (Grid)
        QGuiApplication::clipboard()->setText(GridText(Grid));
}

int GridPasteText(QTableWidget *Grid, const QString &Text)
{
    if (!Grid)
        return 0;
    // Without a current row the text goes in at the top.
    int row = std::max(Grid->currentRow(), 0);
    int inserted = 0;
    const QStringList lines = Text.split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("Название")) || !line.contains(QLatin1Char('|')))
            continue;
        // "|a|b|" becomes "a|b|", and each cell is what stands before the next bar; a piece with
        // no closing bar is dropped, and cells beyond the last column are ignored.
        QString rest = line.mid(line.indexOf(QLatin1Char('|')) + 1);
        row = std::min(row, Grid->rowCount());
        Grid->insertRow(row);
        for (int c = 0; c < Grid->columnCount(); ++c) {
            const int bar = rest.indexOf(QLatin1Char('|'));
            if (bar < 0)
                break;
            SetGridCell(Grid, row, c, rest.left(bar));
            rest.remove(0, bar + 1);
        }
        // The next row goes below this one, which keeps the order of the text.
        ++row;
        ++inserted;
    }
    return inserted;
}

int GridPasteFromClipboard(QTableWidget *Grid)
{
    return GridPasteText(Grid, QGuiApplication::clipboard()->text());
}

void GridInsertEmptyRow(QTableWidget *Grid)
{
    if (!Grid)
        return;
    const int row = Grid->currentRow() >= 0 ? Grid->currentRow() : Grid->rowCount();
    Grid->insertRow(row);
    for (int c = 0; c < Grid->columnCount(); ++c)
        SetGridCell(Grid, row, c, QString());
}

void GridRemoveCurrentRow(QTableWidget *Grid)
{
    if (Grid)
        GridDeleteRowAt(Grid, Grid->currentRow());
}

void GridNumberRows(QTableWidget *Grid)
{
    if (!Grid || Grid->columnCount() == 0)
        return;
    // Padding to three places lets the numbers sort correctly as texts up to 999.
    for (int r = 0; r < Grid->rowCount(); ++r)
        SetGridCell(Grid, r, 0, QString::asprintf("%3d", r + 1));
}

namespace
{

// Sorts A from L to R inclusive. The scans stop at elements equal to the pivot and step past them
// after the swap, so the loop ends even when all keys are equal; equal keys may change their
// order.
template <class Less> void quickSort(TMySortArray &A, int L, int R, const Less &less)
{
    while (L < R) {
        int i = L, j = R;
        // A copy, since the swaps may move the pivot's element.
        const auto pivot = A[std::size_t((L + R) / 2)];
        while (i <= j) {
            while (less(A[std::size_t(i)], pivot))
                ++i;
            while (less(pivot, A[std::size_t(j)]))
                --j;
            if (i <= j) {
                std::swap(A[std::size_t(i)], A[std::size_t(j)]);
                ++i;
                --j;
            }
        }
        // The smaller part recursively, so deep ranges never exhaust the stack.
        if (j - L < R - i) {
            quickSort(A, L, j, less);
            L = i;
        } else {
            quickSort(A, i, R, less);
            R = j;
        }
    }
}

} // namespace

// Any Kind other than 2 compares texts, where "10" comes before "9"; any Direction other than 1
// ascends.
void SortMySortArray(TMySortArray &A, int Kind, int Direction)
{
    const bool down = Direction == 1;
    if (Kind == 2) {
        // Keys converted once; the array changes only when all are integers.
        std::vector<std::pair<qint64, std::size_t>> keys;
        keys.reserve(A.size());
        for (std::size_t i = 0; i < A.size(); ++i) {
            bool ok = false;
            const qint64 v = A[i].Kod_.trimmed().toLongLong(&ok);
            if (!ok || v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
                throw std::invalid_argument(
                    QStringLiteral("'%1' is not a valid integer value").arg(A[i].Kod_).toStdString());
            keys.emplace_back(v, i);
        }
        std::sort(keys.begin(), keys.end(), [down](const auto &a, const auto &b) {
            return down ? a.first > b.first : a.first < b.first;
        });
        TMySortArray sorted;
        sorted.reserve(A.size());
        for (const auto &k : keys)
            sorted.push_back(std::move(A[k.second]));
        A = std::move(sorted);
        return;
    }
    if (A.size() < 2)
        return;
    quickSort(A, 0, int(A.size()) - 1, [down](const TMySort &a, const TMySort &b) {
        const int c = QString::compare(a.Kod_, b.Kod_, Qt::CaseSensitive);
        return down ? c > 0 : c < 0;
    });
}

// A line is a paragraph of the text here: a long one wrapped on screen still counts once.
void MemoPosFromPoint(const QPlainTextEdit *Memo, int X, int Y, int &Line, int &Column)
{
    const QTextCursor c = Memo->cursorForPosition(QPoint(X, Y));
    Line = c.blockNumber();
    Column = c.positionInBlock();
}
