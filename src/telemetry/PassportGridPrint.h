#pragma once

// A passport grid printed as it stands, page by page: a title with the time
// of printing, the captions and the rows in boxes.

class QPainter;
class QPrinter;
class QTableWidget;

// Draws the captions and the rows from fromRow on a page with its floor at
// yFloor; returns the first row that did not fit, or -1 when all did (and
// for a fromRow outside the grid). The first row of a page is always drawn,
// so a row taller than a page cannot stop the printing.
int DrawStringGridEx(const QTableWidget *grid, double scale, int fromRow, int leftMargin, int topMargin,
                     int yFloor, QPainter *dest);
// painter must be printing on printer (raises otherwise).
void PrintStringGrid(const QTableWidget *grid, double scale, int leftMargin, int topMargin, int bottomMargin,
                     QPrinter *printer, QPainter *painter);
