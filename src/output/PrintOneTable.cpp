/*
 * Lays a string grid out over as many pages as it needs. Render picks columns and rows, measures
 * the widths over all of them, then walks down the sheet with y and starts a new page when the
 * next row does not fit. The same walk serves measuring, drawing one page and printing all:
 * drawing() decides whether anything is painted, so the page count and PageRows come out the same.
 * Texts and fonts come from the shared report globals, which must be set beforehand.
 */
#include "output/PrintOneTable.h"

#include "foundation/GridRoutines.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QTableWidget>

namespace
{
// Letters of every height: the row height of the table.
const QString RowSample = QStringLiteral("яскцюуфФQqNЖРЇ");
const QColor Highlight(0xE6, 0xE6, 0xE6);
} // namespace

// Sets all widths back to zero, so Render calls it before measuring; columns that are not printed
// keep the zero.
int TfPrintOneTable::SetPrevValue()
{
    const int n = TablePr ? TablePr->columnCount() : 0;
    WidthColumn.assign(std::size_t(n), 0);
    return n;
}

std::vector<int> TfPrintOneTable::PrintedColumns() const
{
    std::vector<int> out;
    if (!TablePr)
        return out;
    for (int c = 0; c < TablePr->columnCount(); ++c) {
        // Item c of the list stands for column c. With no list every column is printed; a column
        // without an item in the list is left out.
        const QListWidgetItem *it = chlbColumn ? chlbColumn->item(c) : nullptr;
        if (!chlbColumn || (it && it->checkState() == Qt::Checked))
            out.push_back(c);
    }
    return out;
}

QString TfPrintOneTable::cellText(int Row, int Col) const
{
    const QString t = GridCell(TablePr, Row, Col).trimmed();
    // An empty cell is measured and drawn as one space.
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

bool TfPrintOneTable::highlighted(int Row, int Col) const
{
    if (!ToolSG)
        return false;
    // For the table named "StringGrid2" the tool grid has a line per table row, for other tables a
    // line per column.
    const int at = TablePr && TablePr->objectName() == QLatin1String("StringGrid2") ? Row : Col;
    return GridCell(ToolSG, at, 2).contains(QLatin1Char('_'));
}

// Returns the number of pages, also when P is null or OnlyPage picks one page, and 0 without a
// table.
int TfPrintOneTable::Render(QPainter *P, QPaintDevice *Dev, int OnlyPage, const std::function<bool()> &NewPage)
{
    PageRows.clear();
    if (!TablePr)
        return 0;
    SetPrevValue();
    const QRect content = ReportContentRect(Dev, Page);
    const QFont tableFont = FontRecToFont(TableFontRec), headFont = FontRecToFont(TitleTableFontRec);
    const QFontMetrics tm(tableFont, Dev), hm(headFont, Dev);
    const std::vector<int> cols = PrintedColumns();
    std::vector<int> rows;
    // Row 0 is the header and is drawn separately. With PrintParte a row counts when it is
    // selected over its whole width.
    for (int r = 1; r < TablePr->rowCount(); ++r)
        if (!PrintParte || TablePr->selectionModel()->isRowSelected(r, QModelIndex()))
            rows.push_back(r);
    // Widths: the widest text of the column + 8.
    long long total = 0;
    for (int c : cols) {
        int w = hm.horizontalAdvance(cellText(0, c));
        for (int r : rows)
            w = std::max(w, tm.horizontalAdvance(cellText(r, c)));
        WidthColumn[std::size_t(c)] = w + 8;
        total += w + 8;
    }
    // With 600 and 400 on a sheet 500 wide they become 300 and 200. The product is computed in
    // long long so it cannot overflow, and no column falls below one pixel.
    if (total > content.width()) // too wide for the sheet: every column gives up its share
        for (int c : cols)
            WidthColumn[std::size_t(c)] =
                std::max(1, int(WidthColumn[std::size_t(c)] * (long long)content.width() / total));
    // Both fonts share one row height, so the page break below can count header and rows alike.
    const int rowH = std::max(tm.boundingRect(RowSample).height(), hm.boundingRect(RowSample).height()) + 2;
    const int titleH = ReportBandHeight(Dev, TitleFontRec, ReportStrTitle, content.width());
    const int summaryH = ReportBandHeight(Dev, SummaryFontRec, ReportStrBottom, content.width());

    int page = 1;
    int y = content.top();
    // Reads page by reference, so the answer changes after newPage(). It must be asked before each
    // drawRow, which uses P unchecked.
    const auto drawing = [&] { return P && (OnlyPage == 0 || OnlyPage == page); };
    const auto drawRow = [&](int r, int top) {
        int x = content.left();
        P->setFont(r == 0 ? headFont : tableFont);
        const TReportFontRec &rec = r == 0 ? TitleTableFontRec : TableFontRec;
        for (int c : cols) {
            const int w = WidthColumn[std::size_t(c)];
            const QRect cell(x, top, w, rowH);
            P->fillRect(cell, r > 0 && highlighted(r, c) ? Highlight : QColor(Qt::white));
            P->setPen(Qt::black);
            // One pixel less each way, because drawRect's outline would otherwise fall outside the
            // cell.
            P->drawRect(cell.adjusted(0, 0, -1, -1));
            P->setPen(toQColor(TColor(rec.Color)));
            P->drawText(cell.adjusted(4, 0, -4, 0), int(Qt::AlignVCenter | FontRecAlignment(rec)), cellText(r, c));
            x += w;
        }
    };
    const auto newPage = [&] {
        if (P && OnlyPage == 0 && NewPage)
            NewPage();
        ++page;
        y = content.top();
    };
    PageRows.emplace_back();
    if (drawing())
        DrawReportBand(*P, TitleFontRec, ReportStrTitle, QRect(content.left(), y, content.width(), titleH));
    y += titleH;
    if (drawing())
        drawRow(0, y);
    y += rowH;
    for (int r : rows) {
        // bottom() is the last pixel inside, hence the + 1: with height 100 and rows of 20, the
        // header and four rows fit. The second test keeps the first row on page one when only the
        // header stands above it.
        if (y + rowH > content.bottom() + 1 && y > content.top() + rowH) {
            newPage();
            PageRows.emplace_back();
            if (drawing())
                drawRow(0, y); // the header again at the top of every page
            y += rowH;
        }
        if (drawing())
            drawRow(r, y);
        PageRows.back().push_back(r);
        y += rowH;
    }
    if (summaryH > 0) {
        // A summary that does not fit gets a page without a header row. Its empty PageRows entry
        // keeps one entry per page.
        if (y + summaryH > content.bottom() + 1) {
            newPage();
            PageRows.emplace_back();
        }
        if (drawing())
            DrawReportBand(*P, SummaryFontRec, ReportStrBottom, QRect(content.left(), y, content.width(), summaryH));
    }
    return page;
}
