#pragma once

// The generator's grid as its routines see it: data rows 1 to RowCount
// (widget row r - 1; the header is the widget's own), column 0 the row
// number, columns 1 to 3 the address, the name and the element's index in the
// selection, the page's columns from 4 on. At least seven hidden columns
// follow the shown ones and travel with the rows.

#include "foundation/GridRoutines.h"

#include <QTableWidget>

constexpr int GenHiddenColumns = 7;

inline int GenRowCount(const QTableWidget *Grid)
{
    return Grid->rowCount();
}
inline int GenColCount(const QTableWidget *Grid)
{
    const QVariant shown = Grid->property("GenColCount");
    return shown.isValid() ? shown.toInt() : Grid->columnCount() - GenHiddenColumns;
}
inline QString GenCell(const QTableWidget *Grid, int Col, int Row)
{
    return GridCell(Grid, Row - 1, Col);
}
inline void SetGenCell(QTableWidget *Grid, int Col, int Row, const QString &Text)
{
    SetGridCell(Grid, Row - 1, Col, Text);
}
// Shown columns (the hidden ones are kept).
void SetGenColCount(QTableWidget *Grid, int Count);
// Data rows: at least one; the rows are renumbered.
void SetGenRowCount(QTableWidget *Grid, int Count);
void SetGenCaption(QTableWidget *Grid, int Col, const QString &Caption);
QString GenCaption(const QTableWidget *Grid, int Col);
// Column 3 of a row as the element's index; false when it is no integer.
bool GenRowIndex(const QTableWidget *Grid, int Row, int &Index);
// Whole integer of a cell, Default when it is none ("1.5" is none).
int GenCellInt(const QTableWidget *Grid, int Col, int Row, int Default = 0);
