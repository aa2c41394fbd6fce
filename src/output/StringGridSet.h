#pragma once

// Day and hour sheets of a set loaded into a string grid from the database
// functions RMT_QUERY.DAYSHEET and RMT_QUERY.HOURSHEET (registered procedures
// of the database layer), and the small routines they share.

#include "foundation/VexTypes.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTableWidget;
class TOracleSession;

// What a sheet cell knows beside its text.
struct TQualityVal {
    QString TMA; // at most 10 characters
    int TMAInt = 0;
    int Quality = 0; // 0 good, 1024 no value, 4096 not real-time
    int F_Hand = 0;
};
Q_DECLARE_METATYPE(TQualityVal)

constexpr int QualityNoValue = 1024;
constexpr int QualityNotRealTime = 4096;
// Strings the sheet functions give at most, and their length.
constexpr int SheetMaxStrings = 1000;
constexpr int SheetMaxStringLength = 2000;

// The text before the first "|", removed from S with the "|"; the whole
// rest when there is none.
QString CutToken(QString &S);
// X rounded to Digits decimals, halves away from zero.
double RoundToDigits(int Digits, double X);
bool CellQuality(const QTableWidget *Grid, int Row, int Col, TQualityVal &Out);
void SetCellQuality(QTableWidget *Grid, int Row, int Col, const TQualityVal &Q);
// Drops the quality of every cell but (0, 0).
void FreeQualityObjects(QTableWidget *Grid);

// The strings a function of RMT_QUERY returns (at most SheetMaxStrings of
// SheetMaxStringLength); EOracleError with the statement added on failure.
QStringList RmtQueryStrings(TOracleSession &Session, const QString &Function, const QVariantList &Parameters,
                            const QString &Statement);

// Raise EOracleError when the function fails (the statement text added).
void LoadDaySheet(TOracleSession &Session, int SheetId, int NSheet, TDateTime CurDate, QTableWidget *Grid);
void LoadHourSheet(TOracleSession &Session, int SheetId, int CurDate, bool ValuesOnly, QTableWidget *Grid,
                   TDateTime HourDelta);
// LoadHourSheet for the screen: the grid hidden meanwhile, the time column
// sized, the first data cell current. Errors are shown, not raised.
void ShowHourSheet(TOracleSession &Session, int SheetId, int CurDate, QTableWidget *Grid, TDateTime HourDelta);
