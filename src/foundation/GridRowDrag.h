#pragma once

// Moving a grid row with the mouse, as the string grids do it: a left press
// on one of the row's fixed cells takes the row, the release over another
// row drops it there (above the first row or below the last one: that end).
// A line shows where the row will land while it is dragged.

#include <QObject>

#include <functional>

class QFrame;
class QPoint;
class QTableWidget;

class TGridRowDrag : public QObject
{
public:
    // FixedCols: the columns whose cells take their row (0: rows do not
    // move); Drop(From, To) moves the row, in the widget's rows. The row
    // dropped becomes current afterwards.
    TGridRowDrag(QTableWidget *Grid, std::function<int()> FixedCols,
                 std::function<void(int From, int To)> Drop);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    int dropRow(const QPoint &At) const;
    void showMark(int To);
    QTableWidget *FGrid;
    QObject *FViewport; // kept at install: the grid may be half destroyed when it is asked
    std::function<int()> FFixedCols;
    std::function<void(int From, int To)> FDrop;
    QFrame *FMark;
    // The row being dragged, -1 for none.
    int FMovingRow = -1;
};
