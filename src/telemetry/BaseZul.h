#pragma once

// Routines the parameter-values dialog and the retrospective frame share: the
// server's clock, the step of the hour sheet, the readers that fill a value
// grid from the hour sheet or from the archive tables, and the recalculation
// of the hour sheet after a hand value dated in the past.

#include "foundation/VexTypes.h"

#include <QDateTime>
#include <QString>
#include <vector>

class QTableWidget;
class TOracleSession;

// The step of the hour sheet, in days (ReadHourDelta).
extern double HourDelta;
// The table number of the operator, passed to every stored routine.
extern int OperatorTabNum;

// The step from the server's GETHOURDELTA; one hour when there is none, or a
// value no start rounding can divide by.
void ReadHourDelta();
double HourDeltaFrom(const QVariant &Value);
// The server's clock; the workstation's when the server returns no row.
TDateTime GetDBTime();

struct TPriorBalans {
    QString TMA;
    QString TMAI = QStringLiteral("EMPTY");
    QString TMAA = QStringLiteral("EMPTY");
    int Prior = 0;
    bool WriteToEnd = false;
};
using TPriorBalansList = std::vector<TPriorBalans>;

QString IntegralOf(const QString &TMA);
QString AverageOf(const QString &TMA);
void CollectBalances(const QString &TMA, bool WriteToEnd, TPriorBalansList &List);
void SortByPrior(TPriorBalansList &List);
// The list RecalcHourSheet works through, before sorting.
TPriorBalansList BalanceList(const QString &TMA);
void CountIntegralToHour(const QString &TMA, const QString &TMAI, int N, TDateTime TFrom, TDateTime TTo,
                         bool Flag);
void AverageToHour(const QString &TMAA, int N, TDateTime TFrom, TDateTime TTo);
void BalansToHour(const QString &TMA, int N, TDateTime TFrom, TDateTime TTo);
void RecalcHourSheet(const QString &TMA, int N, TDateTime TFrom, TDateTime TChange);
// The last moment the WriteToEnd entries of a change are recomputed to.
TDateTime RecalcDayEnd(TDateTime Now, TDateTime TChange);

// Minutes of an archive step by list position; 0 = every stored value.
int BaseStepMinutes(int Index);
// Keeps the title row only.
void ClearValueGrid(QTableWidget *Grid);
void ReadArchiveValues(int Step, const QString &TMA, QTableWidget *Grid, TDateTime TFrom, TDateTime TTo);
void ReadHourSheetValues(const QString &TMA, QTableWidget *Grid, TDateTime TFrom, TDateTime TTo);
// The time text of the value grids, and its reading back.
QString ValueTimeText(TDateTime T);
QString ValueTimeText(const QDateTime &T);
bool ValueTimeFromText(const QString &Text, TDateTime &T);
