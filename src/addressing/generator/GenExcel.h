#pragma once

// The generator's Excel exchange: the shown columns of the grid written as an
// .xlsx workbook of its own parts (captions bold, a page footer), and the first five columns of a sheet of an
// .xlsx or old .xls workbook read back into the grid.

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

// The most rows a sheet may bring (the generator's row limit).
constexpr int GenMaxSheetRows = 100000;

// False with Error set when the file cannot be written.
bool ExportGridToXlsx(const QTableWidget *Grid, const QString &Path, QString *Error);
// The cells of the first sheet, row by row (at most MaxRows; Truncated tells
// when there were more). False with Error for a file that cannot be read or
// is not a workbook.
bool ReadWorkbookRows(const QString &Path, QList<QStringList> &Rows, QString *Error,
                      int MaxRows = GenMaxSheetRows, bool *Truncated = nullptr);
// Sheet row i into grid data row i + 1, its cells j into columns j (0 to 4); a
// first row of the grid's own captions (as the export writes it) is skipped.
// The grid keeps its row count: the number of rows that did not fit.
int ImportRowsToGrid(QTableWidget *Grid, const QList<QStringList> &Rows);
// "<Caption>.xlsx"; a chosen name loses every trailing Excel extension and
// gets ".xlsx" once.
QString ExcelFileName(const QString &Name);
