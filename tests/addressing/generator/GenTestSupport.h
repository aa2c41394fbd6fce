#pragma once

// A generator grid of given rows and page columns, read and written by data
// row as the generator's routines see it.

#include "addressing/generator/GenGrid.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// The topology support prints texts for the tests that include it.
#include "../../topology/TopoTestSupport.h"

inline std::unique_ptr<QTableWidget> genGrid(int Rows, int Cols = 10)
{
    auto g = std::make_unique<QTableWidget>(Rows, Cols + GenHiddenColumns);
    for (int c = Cols; c < g->columnCount(); ++c)
        g->setColumnHidden(c, true);
    SetGenCaption(g.get(), 0, QStringLiteral(" №"));
    GridNumberRows(g.get());
    return g;
}

// Column Col of every data row.
inline QStringList column(const QTableWidget *G, int Col)
{
    QStringList out;
    for (int r = 1; r <= GenRowCount(G); ++r)
        out << GenCell(G, Col, r);
    return out;
}

inline void setColumn(QTableWidget *G, int Col, const QStringList &Cells)
{
    for (int r = 1; r <= Cells.size() && r <= GenRowCount(G); ++r)
        SetGenCell(G, Col, r, Cells.at(r - 1));
}
