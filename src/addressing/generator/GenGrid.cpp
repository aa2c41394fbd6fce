/*
 * Sets the size and captions of the generator's grid and reads its cells as integers, with the
 * shown width kept apart from the real column count.
 */
#include "addressing/generator/GenGrid.h"

void SetGenColCount(QTableWidget *Grid, int Count)
{
    // Cells keep their columns: the columns past the shown ones are hidden,
    // never removed, so what a page keeps there survives the next page.
    if (Grid->columnCount() < Count + GenHiddenColumns)
        Grid->setColumnCount(Count + GenHiddenColumns);
    // GenColCount reads this property, so it must change together with the hidden flags: going
    // from 6 shown columns to 4 keeps all 13 and hides 4 to 12.
    Grid->setProperty("GenColCount", Count);
    for (int c = 0; c < Grid->columnCount(); ++c)
        Grid->setColumnHidden(c, c >= Count);
}

void SetGenRowCount(QTableWidget *Grid, int Count)
{
    Grid->setRowCount(std::max(Count, 1));
    GridNumberRows(Grid);
}

void SetGenCaption(QTableWidget *Grid, int Col, const QString &Caption)
{
    if (QTableWidgetItem *h = Grid->horizontalHeaderItem(Col))
        h->setText(Caption);
    else
        Grid->setHorizontalHeaderItem(Col, new QTableWidgetItem(Caption));
}

QString GenCaption(const QTableWidget *Grid, int Col)
{
    const QTableWidgetItem *h = Grid->horizontalHeaderItem(Col);
    return h ? h->text() : QString();
}

bool GenRowIndex(const QTableWidget *Grid, int Row, int &Index)
{
    bool ok = false;
    // Index is overwritten even on failure, then with 0.
    Index = GenCell(Grid, 3, Row).trimmed().toInt(&ok);
    return ok;
}

int GenCellInt(const QTableWidget *Grid, int Col, int Row, int Default)
{
    bool ok = false;
    const int v = GenCell(Grid, Col, Row).trimmed().toInt(&ok);
    return ok ? v : Default;
}
