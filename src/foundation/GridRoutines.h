#pragma once

// Routines the table-like dialogs share for their string grids
// (QTableWidget: the header is the widget's own, rows are data rows).

#include <QString>

class QPainter;
class QRect;
class QTableWidget;

// Removes a row; the last remaining row is emptied instead.
void GridDeleteRowAt(QTableWidget *Grid, int Index);
// Dest becomes a copy of Source: sizes, header texts and cells.
void GridCopyFrom(QTableWidget *Dest, const QTableWidget *Source);
// Draws a cell text: Alignment 0 left, 1 right, 2 centred; left when the cell
// is narrower than the text; vertically centred, 2-pixel margins, clipped.
void GridDrawCellText(QPainter &Painter, const QString &Text, const QRect &Rect, int Alignment);
// The text of a cell, empty without an item.
QString GridCell(const QTableWidget *Grid, int Row, int Col);
void SetGridCell(QTableWidget *Grid, int Row, int Col, const QString &Text);
