#pragma once

// Routines the table-like dialogs share for their string grids
// (QTableWidget: the header is the widget's own, rows are data rows).

#include <QString>

#include <vector>

class QFontMetrics;
class QPainter;
class QRect;
class QTableWidget;
class TControl;
struct TRect;

// Removes a row; the last remaining row is emptied instead.
void GridDeleteRowAt(QTableWidget *Grid, int Index);
// Dest becomes a copy of Source: sizes, header texts and cells.
void GridCopyFrom(QTableWidget *Dest, const QTableWidget *Source);
// Draws a cell text: Alignment 0 left, 1 right, 2 centred; left when the cell
// is narrower than the text; vertically centred, 2-pixel margins, clipped.
void GridDrawCellText(QPainter &Painter, const QString &Text, const QRect &Rect, int Alignment);
// Word wrap at blanks, commas, hyphens and points within Width less a margin
// each side; the break character stays at the end of its line. Lines gets
// every line ended by CR LF (a text that fits is given back without one).
// The number of lines, or -1 when a word is wider than the space.
int WrapTextToWidth(const QString &Text, int Width, const QFontMetrics &Metrics, int Margin, QString &Lines);
// The title row is the widget's header while shown, else row 0 (grids whose
// first row holds the titles).
QString GridTitle(const QTableWidget *Grid, int Col);
// Widens columns 1 on until their titles wrap (pixel by pixel from MinWidth,
// then by the width of "Щ" while more than MaxLines lines, MaxLines > 0) and
// sets the title row's height from the largest line count.
void GridFitHeader(QTableWidget *Grid, int MinWidth, int Margin, int MaxLines);
// Widens every shown column whose header title does not fit in it to the
// title's width; never narrows one.
void GridFitTitles(QTableWidget *Grid);
// Draws the title of column ACol wrapped to the column's width, every line
// centred, the block centred in Rect's height.
void GridDrawWrappedHeader(QPainter &Painter, const QTableWidget *Grid, int ACol, const QRect &Rect,
                           int Margin);
// A text that fits Width less the width of "Ш" comes back unchanged and sets
// Width to its own width plus that letter; a longer one is cut into pieces
// that fit, joined by blanks, Width unchanged.
QString FitTextToWidth(const QString &Text, int &Width, const QFontMetrics &Metrics);
// True when characters 1-2, 4-5 and 7-10 are numbers (dd.mm.yyyy); the
// separators and ranges are not checked.
bool IsDateStrDMY(const QString &Text);
// Moves row FromIndex to ToIndex with every cell, hidden columns included;
// the rows between shift by one.
void GridMoveRow(QTableWidget *Grid, int FromIndex, int ToIndex);
// Moves column FromIndex to ToIndex with its cells, title and width.
void GridMoveColumn(QTableWidget *Grid, int FromIndex, int ToIndex);
// The control's bounds taken as they are: no repaint, no alignment of its
// children (scrolling and zoom move controls this way).
void ControlUpdateBoundsRect(TControl *Control, const TRect &Rect);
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
