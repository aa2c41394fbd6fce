#pragma once

// The generator's grid tools: fills, filters, sorting by a column, name
// composition, aligning addresses of equal names, and the name memo files.

#include <QString>
#include <QStringList>

class QTableWidget;
class THeldFile;

enum TFillMode { fmEmptyLike = 1, fmFillEmpty, fmFillAll, fmReplace, fmAddText };
// Mode on column Col of every data row; Value: the current cell's text.
// fmReplace replaces Find by Repl; fmAddText puts Find before (AtStart) or after every cell.
void FillColumn(QTableWidget *Grid, int Col, const QString &Value, TFillMode Mode, const QString &Find = {},
                const QString &Repl = {}, bool AtStart = true);

enum TFilterMode { flKeepTwins = 1, flRemoveTwins, flKeepMatching, flRemoveMatching };
enum TFindPlace { fpStart, fpEnd, fpAnywhere };
// Whether a cell holds Find at Place (first occurrence at the start or ending at the end).
bool CellMatches(const QString &Cell, const QString &Find, TFindPlace Place);
// Keeps the rows the mode keeps, in their order, at the top; the grid is cut to them.
void FilterRows(QTableWidget *Grid, int Col, const QString &Value, TFilterMode Mode, const QString &Find = {},
                TFindPlace Place = fpStart);

// Sorts the data rows by column Col: Kind 1 text, 2 number; Descending. Rows
// with equal cells keep their order. False (the grid unchanged, Error set)
// when a number cell is no integer.
bool SortGridByColumn(QTableWidget *Grid, int Col, int Kind, bool Descending, QString *Error = nullptr);

// A fragment with "#" wraps the name; a name with "#" takes the fragment there;
// a name with "~" just gets a space in its place.
QString ComposeName(const QString &Fragment, const QString &Name);
// Consecutive rows of equal names take the first row's address; a name ending
// with "-" starts a group of its own.
void AlignTma(QTableWidget *Grid);
// Column To := column From on every data row.
void CopyColumn(QTableWidget *Grid, int From, int To);
// The connection name joined into a row's name ("Изменить").
QString NameWithConnection(const QString &Name, const QString &Connection);

// The lines of a memo file (Windows-1251) read through its holder; empty when
// it cannot be read, which is said. A memo whose read failed is not saved
// over; the refusal is said, as the window that saves it has no box.
QStringList LoadMemoFile(THeldFile &Memo);
bool SaveMemoFile(THeldFile &Memo, const QStringList &Lines);
