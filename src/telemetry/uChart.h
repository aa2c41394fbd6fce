#pragma once

// "Статистика по выборке": how the slots of a signal table are filled. A
// green area marks occupied slots (10) against free ones (0), a red line the
// probe steps of each record, a yellow line their mean.

#include <QVector>
#include <QWidget>

class TSignTable;

class TfrChart : public QWidget
{
    Q_OBJECT
public:
    // Table null (disconnected): the chart stays empty.
    explicit TfrChart(const TSignTable *Table, QWidget *owner = nullptr);

    QVector<double> Series1; // Count per slot
    QVector<double> Series2; // 10 occupied, 0 free
    double Series3 = 0;      // the mean of Series1

protected:
    void paintEvent(QPaintEvent *e) override;
};

// The command: closes the program's chart when it is open, otherwise opens it
// on the table. Returns the chart shown, or null when it was closed.
TfrChart *ToggleSignTableChart(const TSignTable *Table);
