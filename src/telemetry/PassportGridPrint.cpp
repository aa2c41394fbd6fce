/*
 * Prints a table grid over as many pages as it needs. PrintStringGrid runs the page loop and hands
 * DrawStringGridEx a start row; that draws the title, the captions and the rows until one does not
 * fit, and returns the index of that row, from which the next page goes on. Title and captions are
 * therefore repeated on the following pages.
 */
#include "telemetry/PassportGridPrint.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>

#include <cmath>
#include <stdexcept>

namespace
{

QString cellText(const QTableWidget *grid, int row, int col)
{
    // Row -1 stands for the caption line, which lets captions and data share one measuring and
    // drawing loop.
    if (row < 0) {
        const QTableWidgetItem *h = grid->horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem *it = grid->item(row, col);
    return it ? it->text() : QString();
}

int columnUnits(int col)
{
    return col == 0 ? 200 : col == 1 ? 1100 : 3000;
}

} // namespace

int DrawStringGridEx(const QTableWidget *grid, double /*scale*/, int fromRow, int leftMargin, int topMargin,
                     int yFloor, QPainter *dest)
{
    if (fromRow < 0 || fromRow >= grid->rowCount())
        return -1;
    dest->save();
    dest->setBrush(Qt::NoBrush);
    QFont font = grid->font();
    font.setPointSize(14);
    dest->setFont(font);
    // Measured with the grid's own font family, before it is changed below. The ratio of the
    // printed 14-point width to the screen width turns 2 screen pixels into the cell margin m: a
    // ratio of 6.2 gives 12.
    const double gridWidth = QFontMetricsF(grid->font()).horizontalAdvance(QStringLiteral("test"));
    const double scale =
        gridWidth > 0
            ? QFontMetricsF(font, dest->device()).horizontalAdvance(QStringLiteral("test")) / gridWidth
            : 1;
    font.setFamily(QStringLiteral("Times New Roman"));
    dest->setFont(font);
    const int m = int(std::lround(scale * 2));
    dest->drawText(QRect(50 + leftMargin, topMargin, 3950, 300), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("                     Паспорт оборудования\r\n"
                                  "                     Создано  :      ") +
                       QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy г.  hh ч. mm м.")));
    font.setPointSize(11);
    QFont captionFont(QStringLiteral("Arial"), 11);
    int y = 400;
    QList<int> rows{-1};
    for (int r = fromRow; r < grid->rowCount(); ++r)
        rows << r;
    int result = -1;
    bool drewData = false;
    for (int r : rows) {
        const QFont f = r < 0 ? captionFont : font;
        const QFontMetrics fm(f, dest->device());
        int h = fm.height() + 3 * m;
        // The tallest wrapped cell sets the row height. The measuring width is less by m on both
        // sides because the text is drawn in a box inset by m; measuring the full width would miss
        // line breaks.
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QRect need = fm.boundingRect(QRect(0, 0, columnUnits(c) - 2 * m, 100000), Qt::TextWordWrap,
                                               cellText(grid, r, c));
            h = qMax(h, need.height() + 2 * m);
        }
        // A data row is not held back until one has been drawn on the page; otherwise the same
        // index would come back again and again and the page loop would not end.
        if (topMargin + y + h > yFloor && (r < 0 || drewData)) {
            result = r;
            break;
        }
        dest->setFont(f);
        dest->setPen(QPen(Qt::black, 2));
        int x = leftMargin;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QRect box(x, topMargin + y, columnUnits(c), h);
            dest->drawRect(box);
            dest->drawText(box.adjusted(m, m, -m, -m), Qt::TextWordWrap, cellText(grid, r, c));
            x += columnUnits(c);
        }
        drewData = drewData || r >= 0;
        y += h;
    }
    dest->restore();
    return result;
}

void PrintStringGrid(const QTableWidget *grid, double scale, int leftMargin, int topMargin, int bottomMargin,
                     QPrinter *printer, QPainter *painter)
{
    if (!painter || !painter->isActive() || painter->device() != printer)
        throw std::runtime_error(
            "function  PrintStringGrid must be called between Printer.BeginDoc and Printer.EndDoc");
    const int floor = printer->height() - bottomMargin;
    int row = 0;
    // A new page is begun only when rows remain, so no blank sheet follows the last one.
    while ((row = DrawStringGridEx(grid, scale, row, leftMargin, topMargin, floor, painter)) != -1)
        printer->newPage();
}
