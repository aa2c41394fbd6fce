#pragma once

// Named timing counters of long commands and the small window that lists
// them. A timing period (S_First .. S_Quit, nestable) clears the counters when
// it opens; steps are timed by S_Begin/S_End pairs; every S_Quit rebuilds the
// list: name, completed runs and accumulated time of each named counter.

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

struct TStatRecord {
    QString S_Name;    // empty = free slot
    double S_Time = 0; // accumulated time, fraction of a day
    double S_Now = 0;  // time of day of the last start, fraction of a day
    int S_Num = 0;     // completed runs
};

constexpr int StatRecordCount = 201;
extern TStatRecord StatRecord[StatRecordCount];
// Nesting depth of timing periods; 0 = none, every timing call does nothing.
extern int S_Work;

// The time of day as a fraction of a day. By default it follows a monotonic
// clock from the wall time of its first use, so a difference never goes
// negative (a clock change or midnight inside a period); tests may set their own.
extern std::function<double()> StatClock;
double StatTimeOfDay();

void S_First();
// The slot started, -1 outside a period or when no slot is found. index in
// 0..200 is the slot itself; anything else (callers pass -1) selects by name.
int S_Begin(const QString &s, int index = -1);
// index is the slot S_Begin returned; a negative one selects by name.
void S_End(const QString &s, int index = -1);
// Rebuilds the report (and FBase's list) and closes one period.
void S_Quit();
// The report lines of the named counters as they stand now.
QStringList StatReportLines();

class TFBase : public QWidget
{
    Q_OBJECT
public:
    explicit TFBase(QWidget *owner = nullptr);
    ~TFBase() override;

    QListWidget *lbStat;

protected:
    void showEvent(QShowEvent *event) override;
};

// The single timing window; null until EnsureFBase.
extern TFBase *FBase;
// Creates FBase when missing (hidden, a window of its own). With an owner the
// form dies with it; without one it lives until FreeFBase or the application
// ends.
TFBase *EnsureFBase(QWidget *owner = nullptr);
void FreeFBase();
