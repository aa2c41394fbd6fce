#pragma once

// Routines the table-like dialogs share for their string grids
// (QTableWidget: the header is the widget's own, rows are data rows).

#include <QString>

#include <vector>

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

// Row routines of the string grids. A row is every cell of the widget's
// columns: hidden columns (data a dialog keeps beside the shown ones) travel
// with the row through copying, pasting, inserting and deleting.
// The clipboard form of a row: "|" and every cell followed by "|", CR LF.
QString GridRowText(const QTableWidget *Grid, int Row);
// The header line (the header texts) and every row.
QString GridText(const QTableWidget *Grid);
void GridCopyRowToClipboard(const QTableWidget *Grid);
void GridCopyToClipboard(const QTableWidget *Grid);
// Inserts the rows of Text at the current row, in their order: lines holding
// "Название" (a copied header) or no "|" are skipped. The number of rows inserted.
int GridPasteText(QTableWidget *Grid, const QString &Text);
int GridPasteFromClipboard(QTableWidget *Grid);
// An empty row at the current row (the last row plus one when none is current).
void GridInsertEmptyRow(QTableWidget *Grid);
// Removes the current row; the only row is emptied instead.
void GridRemoveCurrentRow(QTableWidget *Grid);
// "%3d" row numbers in column 0.
void GridNumberRows(QTableWidget *Grid);

// A sort key and the text that travels with it.
struct TMySort {
    QString Kod_;
    QString Str_;
};
using TMySortArray = std::vector<TMySort>;
// Kind 1 orders keys as texts (ordinal), 2 as integers; Direction 1 is
// descending. Raises std::invalid_argument for a key of Kind 2 that is no
// integer, leaving the array as it was.
void SortMySortArray(TMySortArray &A, int Kind, int Direction);

class QPlainTextEdit;
// The 0-based line and column of the character nearest to a viewport point.
void MemoPosFromPoint(const QPlainTextEdit *Memo, int X, int Y, int &Line, int &Column);
