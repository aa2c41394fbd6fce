/*
 * Reads stored measurements into grids and recalculates the hour sheet after a value has changed.
 * For a recalculation with a one-hour step, RecalcHourSheet has BalanceList gather the codes that
 * depend on the changed one, sorts them by priority and calls stored functions for them in that
 * order; for another step it hands the work to a server package. The two grid readers clear the
 * grid, run their queries and append formatted rows. The queries here share the session of
 * FOracleBase, and HourDelta keeps its default until ReadHourDelta has run.
 */
#include "telemetry/BaseZul.h"

#include "foundation/ErrorOra.h"
#include "foundation/GridRoutines.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/DbServerFunctions.h"

#include <QTableWidget>

#include <algorithm>
#include <cmath>

// A fraction of a day, as in TDateTime arithmetic: one hour is 1/24, which RecalcHourSheet turns
// into 3600 seconds.
double HourDelta = DefaultHourDelta;
int OperatorTabNum = 0;

namespace
{

// Null while there is no FOracleBase, so a caller that dereferences the result must have a
// database by then.
TOracleSession *mainSession()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

// Only the first row counts. No row gives the word EMPTY, which callers test with isEmptyCode; a
// failing query throws to the caller.
QString firstTma(const QString &sql, const QString &tma)
{
    TTuvakQuery q;
    q.Session = mainSession();
    q.SetSQLText(sql);
    q.SetVariable(QStringLiteral("TMA"), tma);
    q.Execute();
    return q.Eof() ? QStringLiteral("EMPTY") : q.FieldAsString(QStringLiteral("TMA"));
}

bool isEmptyCode(const QString &code)
{
    return code == QLatin1String("EMPTY");
}

// Stored functions of the hour sheet: an error number above 0 is shown.
void callHourFunction(const QString &name, const QVariantList &args, const QString &failure)
{
    TTuvakPackage p;
    p.Session = mainSession();
    try {
        const int r = p.CallIntegerFunction(name, args);
        if (r > 0)
            MessageDlgAtMouse(QStringLiteral("Значение ошибки = ") + QString::number(r), mtInformation,
                              {mbOK}, 0);
    } catch (const std::exception &e) {
        // An empty failure text selects the plain message, as AverageToHour does; otherwise the
        // error is shown as details under that text. Either way the exception stops here, so a
        // recalculation goes on with its next code.
        if (failure.isEmpty())
            ShowMessageAtMouse(ExceptionText(e));
        else
            ShowErrorDetails(ExceptionText(e), failure);
    }
}

QDateTime qtTime(TDateTime T)
{
    return DateTimeToQt(T);
}

// Rows are gathered first and the grid grows once: a long period has many.
void appendRows(QTableWidget *Grid, const std::vector<QStringList> &Rows)
{
    if (Rows.empty())
        return;
    // The earlier state is restored at the end, so a caller that has already switched updates off
    // does not get them back on too soon.
    const bool updates = Grid->updatesEnabled();
    Grid->setUpdatesEnabled(false);
    const int first = Grid->rowCount();
    Grid->setRowCount(first + int(Rows.size()));
    // Cells beyond the grid's columns are dropped, so a grid with fewer columns than the query
    // yields can be filled too. The grid owns the new items.
    for (size_t i = 0; i < Rows.size(); ++i)
        for (int c = 0; c < Rows[i].size() && c < Grid->columnCount(); ++c)
            Grid->setItem(first + int(i), c, new QTableWidgetItem(Rows[i][c]));
    Grid->setUpdatesEnabled(updates);
}

QString timeCell(const TField &f)
{
    return f.IsNull() ? QString() : ValueTimeText(f.AsDateTime());
}

// A null value gives a blank cell, which keeps it apart from a measured zero.
QString valueCell(const TField &f)
{
    return f.IsNull() ? QString() : FloatToStr(f.AsFloat());
}

} // namespace

QString ValueTimeText(const QDateTime &T)
{
    return T.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString ValueTimeText(TDateTime T)
{
    // Rounded first because a day fraction is seldom exact: a value a hair below 12:00:00 would
    // otherwise print as 11:59:59.
    return ValueTimeText(DateTimeToQt(RoundToSecond(T)));
}

bool ValueTimeFromText(const QString &Text, TDateTime &T)
{
    // "dd.mm.yyyy hh:nn:ss", read by position: a long period has many rows.
    const QString t = Text.trimmed();
    if (t.size() != 19)
        return false;
    // Reads len digits from a fixed position, "2024" growing as 2, 20, 202, 2024. The length check
    // above keeps each position inside the text.
    auto num = [&t](int from, int len, int &out) {
        out = 0;
        for (int i = from; i < from + len; ++i) {
            const QChar c = t.at(i);
            if (!c.isDigit())
                return false;
            out = out * 10 + c.digitValue();
        }
        return true;
    };
    int d, m, y, h, n, sec;
    if (!num(0, 2, d) || !num(3, 2, m) || !num(6, 4, y) || !num(11, 2, h) || !num(14, 2, n) ||
        !num(17, 2, sec))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid() || h > 23 || n > 59 || sec > 59)
        return false;
    // Day 0 of TDateTime is 30.12.1899, so "01.01.1900 06:00:00" becomes 2 + 21600 / 86400 = 2.25.
    // T is assigned only here, after all checks, and stays untouched when the text is refused.
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    T = double(date.toJulianDay() - base) + (h * 3600 + n * 60 + sec) / 86400.0;
    return true;
}

// Null, text that is no number, infinity, zero and negative values all give DefaultHourDelta.
double HourDeltaFrom(const QVariant &Value)
{
    bool ok = false;
    const double d = Value.toDouble(&ok);
    // The start rounding divides by the step.
    return ok && !Value.isNull() && std::isfinite(d) && d > 0 ? d : DefaultHourDelta;
}

void ReadHourDelta()
{
    // Set before the query, so an empty result leaves the default as well. A failure is not
    // reported to the user.
    HourDelta = DefaultHourDelta;
    try {
        TTuvakQuery q;
        q.Session = mainSession();
        q.SetSQLText(QStringLiteral("SELECT GETHOURDELTA() DT FROM DUAL"));
        q.Execute();
        if (!q.Eof())
            HourDelta = HourDeltaFrom(q.Field(QStringLiteral("DT")).Value());
    } catch (...) {
        HourDelta = DefaultHourDelta;
    }
}

TDateTime GetDBTime()
{
    const TDateTime local = Now();
    TOracleSession *s = mainSession();
    // Without a session this throws instead of falling back to the local clock; the local time
    // serves only when the server's answer is not a valid time.
    if (!s)
        throw EOracleError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
    const QDateTime t = ServerTime(*s);
    return t.isValid() ? DateTimeFromQt(t) : local;
}

QString IntegralOf(const QString &TMA)
{
    return firstTma(QStringLiteral("SELECT TMA FROM INTEGRAL_TMA WHERE I_TMA = :TMA"), TMA);
}

QString AverageOf(const QString &TMA)
{
    return firstTma(QStringLiteral("SELECT TMA FROM AVERAGE_TMA WHERE A_TMA = :TMA"), TMA);
}

// Appends the balances that TMA enters directly, each with its integral and average codes. A
// failing main query is shown and adds nothing.
void CollectBalances(const QString &TMA, bool WriteToEnd, TPriorBalansList &List)
{
    TTuvakQuery q;
    q.Session = mainSession();
    q.SetSQLText(QStringLiteral("SELECT BAL_FORM.BAL_CODE B_C, PRIOR_ FROM BAL_FORM, BALANS "
                                "WHERE BALANS.TMA = :TMA AND BALANS.BAL_CODE = BAL_FORM.BAL_CODE "
                                "ORDER BY BAL_FORM.BAL_CODE"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    try {
        q.Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
        return;
    }
    for (; !q.Eof(); q.Next()) {
        const QString bc = q.FieldAsString(QStringLiteral("B_C"));
        // Codes already listed are skipped regardless of case. This also ends the walk in
        // BalanceList when balances refer to each other in a circle, and it means that the first
        // path to reach a code settles its WriteToEnd.
        const bool known = std::any_of(List.begin(), List.end(), [&](const TPriorBalans &p) {
            return p.TMA.compare(bc, Qt::CaseInsensitive) == 0;
        });
        if (known)
            continue;
        TPriorBalans p;
        p.TMA = bc;
        p.Prior = q.FieldAsInteger(QStringLiteral("PRIOR_"));
        p.WriteToEnd = WriteToEnd;
        try {
            p.TMAI = IntegralOf(bc);
        } catch (...) {
        }
        try {
            p.TMAA = AverageOf(bc);
        } catch (const std::exception &e) {
            ShowErrorDetails(ExceptionText(e), QStringLiteral("AVERAGE_TMA"));
        }
        List.push_back(p);
    }
}

void SortByPrior(TPriorBalansList &List)
{
    // The sort has to be stable: codes of equal priority stay in the order in which they were
    // found.
    std::stable_sort(List.begin(), List.end(),
                     [](const TPriorBalans &a, const TPriorBalans &b) { return a.Prior < b.Prior; });
}

TPriorBalansList BalanceList(const QString &TMA)
{
    TPriorBalansList list;
    list.reserve(500);
    TPriorBalans first;
    first.TMA = TMA;
    // Puts the changed code ahead of balances with priority 0 and up; RecalcHourSheet counts on
    // finding it at index 0 after sorting.
    first.Prior = -1;
    first.TMAI = IntegralOf(TMA);
    first.TMAA = AverageOf(TMA);
    list.push_back(first);
    // Entries appended meanwhile are walked too.
    for (size_t i = 0; i < list.size(); ++i) {
        // A copy, not a reference: CollectBalances appends to the same vector, and a reallocation
        // would leave a reference dangling.
        const TPriorBalans e = list[i];
        CollectBalances(e.TMA, e.WriteToEnd, list);
        // Balances reached through an integral are marked to be recalculated up to the day end.
        // Those reached directly or through an average inherit the mark of the entry they came
        // from.
        if (!isEmptyCode(e.TMAI))
            CollectBalances(e.TMAI, true, list);
        if (!isEmptyCode(e.TMAA))
            CollectBalances(e.TMAA, e.WriteToEnd, list);
    }
    return list;
}

void CountIntegralToHour(const QString &TMA, const QString &TMAI, int N, TDateTime TFrom, TDateTime TTo,
                         bool Flag)
{
    callHourFunction(QStringLiteral("COUNT_INTEGRAL_TO_HOUR"),
                     {TMA, TMAI, OperatorTabNum, N, qtTime(TFrom), qtTime(TTo), Flag},
                     QStringLiteral("Ошибка при вычислении интеграла в часовой ведомости"));
}

void AverageToHour(const QString &TMAA, int N, TDateTime TFrom, TDateTime TTo)
{
    callHourFunction(QStringLiteral("AVERAGE_TO_HOUR"), {TMAA, OperatorTabNum, N, qtTime(TFrom), qtTime(TTo)},
                     QString());
}

void BalansToHour(const QString &TMA, int N, TDateTime TFrom, TDateTime TTo)
{
    callHourFunction(QStringLiteral("COUNT_BALANS_TO_HOUR"),
                     {TMA, OperatorTabNum, N, qtTime(TFrom), qtTime(TTo)},
                     QStringLiteral("Ошибка при пересчёте баланса в часовой ведомости"));
}

TDateTime RecalcDayEnd(TDateTime Now_, TDateTime TChange)
{
    const double day = std::floor(TChange);
    return std::floor(Now_) > day ? day + 1 - 1.0 / 86400 : Now_;
}

void RecalcHourSheet(const QString &TMA, int N, TDateTime TFrom, TDateTime TChange)
{
    const double seconds = HourDelta * 86400;
    // One second of tolerance either way absorbs rounding in the day fraction. A half-hour step
    // gives 1800 and takes the package route, which replaces the whole chain below.
    if (seconds < 3599 || seconds > 3601) {
        TTuvakPackage p;
        p.Session = mainSession();
        p.PackageName = QStringLiteral("AUTO_HOUR");
        try {
            p.CallProcedure(QStringLiteral("ACCOUNT_BALANS"),
                            {TMA, N, qtTime(TFrom), qtTime(TChange), OperatorTabNum});
        } catch (const std::exception &e) {
            ShowErrorDetails(ExceptionText(e),
                             QStringLiteral("Ошибка при пересчёте баланса в часовой ведомости"));
        }
        return;
    }
    TPriorBalansList list = BalanceList(TMA);
    SortByPrior(list);
    // Asked once, before the first stored function runs, so all entries marked WriteToEnd stop at
    // the same moment.
    const TDateTime dayEnd = RecalcDayEnd(GetDBTime(), TChange);
    for (size_t i = 0; i < list.size(); ++i) {
        const TPriorBalans &e = list[i];
        const TDateTime t = e.WriteToEnd ? dayEnd : TChange;
        // Entry 0 is the changed code itself, whose value is the starting point and is not
        // recomputed. For the others the balance comes before its integral and average, which
        // follow from it.
        if (i > 0 && e.TMA.startsWith(QLatin1Char('8')))
            BalansToHour(e.TMA, N, TFrom, t);
        if (!isEmptyCode(e.TMAI))
            CountIntegralToHour(e.TMA, e.TMAI, N, TFrom, t, false);
        if (!isEmptyCode(e.TMAA))
            AverageToHour(e.TMAA, N, TFrom, t);
    }
}

int BaseStepMinutes(int Index)
{
    static const int steps[] = {0, 1, 2, 3, 5, 10, 15, 20, 30, 60};
    // Index 4 gives 5 minutes and index 9 gives 30; an index outside 1..9 gives 0.
    return Index >= 1 && Index <= 9 ? steps[Index] : 0;
}

// Leaves exactly one row: row 0 keeps its cells if it exists and is added if not. Rows appended
// later therefore start at row 1.
void ClearValueGrid(QTableWidget *Grid)
{
    Grid->setRowCount(std::min(Grid->rowCount(), 1));
    if (Grid->rowCount() == 0)
        Grid->setRowCount(1);
}

// Finds the archives whose period overlaps the requested one and queries them one by one, oldest
// first. A failing archive is shown and skipped, so the grid still receives the rows of the
// others.
void ReadArchiveValues(int Step, const QString &TMA, QTableWidget *Grid, TDateTime TFrom, TDateTime TTo)
{
    TTuvakQuery bases;
    bases.Session = mainSession();
    bases.SetSQLText(QStringLiteral("SELECT BASE_NUMBER FROM BASES WHERE DATE_BEG <= :DE AND DATE_END > :DB "
                                    "ORDER BY DATE_BEG, DATE_END"));
    bases.DeclareVariable(QStringLiteral("DB"), otDate);
    bases.DeclareVariable(QStringLiteral("DE"), otDate);
    bases.SetVariable(QStringLiteral("DB"), qtTime(TFrom));
    bases.SetVariable(QStringLiteral("DE"), qtTime(TTo));
    ClearValueGrid(Grid);
    try {
        bases.Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), bases.SQLText());
        return;
    }
    const QString step = QString::number(std::max(0, Step));
    for (; !bases.Eof(); bases.Next()) {
        // The archive's name comes from its number, and only a table that exists is read.
        const int number = RoundHalfAway(bases.Field(QStringLiteral("BASE_NUMBER")).AsFloat());
        // Number 7 gives BASE_07. The name goes into the SQL as text because a table name cannot
        // be a bind variable.
        const QString table = QString::asprintf("BASE_%02d", number);
        TTuvakQuery q;
        q.Session = mainSession();
        // The steps drive the join (CROSS JOIN keeps that order on SQLite),
        // so each looks its row up by the archive's index.
        q.SetSQLText(QStringLiteral("SELECT TRUNC_MIN(B1.PAR_DATE_TIME, %2) PAR_DATE_TIME, B1.PAR_VALUE, "
                                    "GETSTRQUALITY(B1.QUALITY) QUALITY FROM "
                                    "(SELECT MAX(PAR_DATE_TIME) AS P_D_T FROM %1 "
                                    "WHERE TMA = :TMA AND PAR_DATE_TIME >= :DB AND PAR_DATE_TIME < :DE "
                                    "GROUP BY TRUNC_MIN(PAR_DATE_TIME, %2)) B2 CROSS JOIN %1 B1 "
                                    "WHERE B1.TMA = :TMA AND B1.PAR_DATE_TIME = B2.P_D_T "
                                    "ORDER BY B1.PAR_DATE_TIME")
                         .arg(table, step));
        q.DeclareVariable(QStringLiteral("DB"), otDate);
        q.DeclareVariable(QStringLiteral("DE"), otDate);
        q.SetVariable(QStringLiteral("TMA"), TMA);
        q.SetVariable(QStringLiteral("DB"), qtTime(TFrom));
        q.SetVariable(QStringLiteral("DE"), qtTime(TTo));
        try {
            // Thrown inside the try so that a number outside 0..99 or an absent table is handled
            // like a failed query: shown, then on to the next archive.
            if (number < 0 || number > 99 || !EngineTableExists(*mainSession(), table))
                throw EOracleError(942,
                                   QStringLiteral("ORA-00942: table or view does not exist (%1)").arg(table));
            q.Execute();
        } catch (const std::exception &e) {
            ShowErrorDetails(ExceptionText(e), q.SQLText());
            continue;
        }
        std::vector<QStringList> rows;
        rows.reserve(size_t(q.RowCount()));
        for (; !q.Eof(); q.Next())
            rows.push_back({timeCell(q.Field(QStringLiteral("PAR_DATE_TIME"))),
                            valueCell(q.Field(QStringLiteral("PAR_VALUE"))),
                            q.FieldAsString(QStringLiteral("QUALITY"))});
        appendRows(Grid, rows);
    }
}

// Unlike the archive reader, this takes both ends of the period, so a value stamped exactly TTo is
// shown.
void ReadHourSheetValues(const QString &TMA, QTableWidget *Grid, TDateTime TFrom, TDateTime TTo)
{
    ClearValueGrid(Grid);
    TTuvakQuery q;
    q.Session = mainSession();
    // The LEFT JOIN keeps hour values whose operator is not in USER_PSW; their name column then
    // holds two blanks.
    q.SetSQLText(
        QStringLiteral("SELECT PAR_DATE_TIME, PAR_VALUE, GETSTRQUALITY(QUALITY) QUALITY, "
                       "CASE F_HAND WHEN 0 THEN ' ' WHEN 1 THEN 'По константе' WHEN 2 THEN 'По графику' "
                       "WHEN 4 THEN 'Альтернативный' ELSE 'Не известно' END F_HAND, "
                       "COALESCE(ALLNAME, '  ') ALLNAME "
                       "FROM HOUR_REP LEFT JOIN USER_PSW ON HOUR_REP.OPERATOR_TABNUM = USER_PSW.TABNUM "
                       "WHERE TMA = :TMA AND PAR_DATE_TIME >= :DB AND PAR_DATE_TIME <= :DE "
                       "ORDER BY PAR_DATE_TIME"));
    q.DeclareVariable(QStringLiteral("DB"), otDate);
    q.DeclareVariable(QStringLiteral("DE"), otDate);
    q.SetVariable(QStringLiteral("TMA"), TMA);
    q.SetVariable(QStringLiteral("DB"), qtTime(TFrom));
    q.SetVariable(QStringLiteral("DE"), qtTime(TTo));
    try {
        q.Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
        return;
    }
    // Gathered in the order of the grid's columns, since appendRows places cells by position and
    // not by name.
    std::vector<QStringList> rows;
    rows.reserve(size_t(q.RowCount()));
    for (; !q.Eof(); q.Next())
        rows.push_back({timeCell(q.Field(QStringLiteral("PAR_DATE_TIME"))),
                        valueCell(q.Field(QStringLiteral("PAR_VALUE"))),
                        q.FieldAsString(QStringLiteral("QUALITY")), q.FieldAsString(QStringLiteral("F_HAND")),
                        q.FieldAsString(QStringLiteral("ALLNAME"))});
    appendRows(Grid, rows);
}
