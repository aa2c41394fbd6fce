#pragma once

// A string grid printed as a report table: the title band on the first page,
// the header row of the checked columns on every page, the rows (a cell
// highlighted where the tool grid marks it), the summary band at the end.

#include "output/ReportPage.h"

#include <QPointer>

#include <vector>

class QListWidget;
class QTableWidget;

class TfPrintOneTable : public TReportPrintForm
{
public:
    QPointer<QTableWidget> TablePr;
    bool PrintParte = false; // selected rows only
    QPointer<QListWidget> chlbColumn;
    // Names rows or columns to highlight (column 2 holding "_").
    QPointer<QTableWidget> ToolSG;

    // The column count; sizes WidthColumn.
    int SetPrevValue();
    std::vector<int> WidthColumn;
    // The columns printed, in order.
    std::vector<int> PrintedColumns() const;
    int Render(QPainter *P, QPaintDevice *Dev, int OnlyPage, const std::function<bool()> &NewPage) override;

    // The rows each page printed (row 0, the header, not counted), filled by Render.
    std::vector<std::vector<int>> PageRows;

private:
    QString cellText(int Row, int Col) const;
    bool highlighted(int Row, int Col) const;
};
