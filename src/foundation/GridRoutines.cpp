#include "foundation/GridRoutines.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTableWidget>

QString GridCell(const QTableWidget *Grid, int Row, int Col)
{
    const QTableWidgetItem *i = Grid->item(Row, Col);
    return i ? i->text() : QString();
}

void SetGridCell(QTableWidget *Grid, int Row, int Col, const QString &Text)
{
    if (QTableWidgetItem *i = Grid->item(Row, Col))
        i->setText(Text);
    else
        Grid->setItem(Row, Col, new QTableWidgetItem(Text));
}

void GridDeleteRowAt(QTableWidget *Grid, int Index)
{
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
