#include "addressing/generator/GenGrid.h"

void SetGenColCount(QTableWidget *Grid, int Count)
{
    const int old = GenColCount(Grid);
    if (Count == old)
        return;
    // The hidden cells stay with their rows: they move with the boundary.
    if (Count > old) {
        for (int c = old; c < Count; ++c)
            Grid->insertColumn(c);
    } else {
        for (int c = old - 1; c >= Count; --c)
            Grid->removeColumn(c);
    }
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
    Index = GenCell(Grid, 3, Row).trimmed().toInt(&ok);
    return ok;
}

int GenCellInt(const QTableWidget *Grid, int Col, int Row, int Default)
{
    bool ok = false;
    const int v = GenCell(Grid, Col, Row).trimmed().toInt(&ok);
    return ok ? v : Default;
}
