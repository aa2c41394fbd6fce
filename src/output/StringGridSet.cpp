/*
 * Fills table widgets with day and hour sheets fetched from the Oracle package RMT_QUERY. The
 * package returns a list of strings whose fields are separated by bars. The loaders cut these
 * fields off the front one at a time with CutToken, so the order of the calls is the format of the
 * data. Cell text goes into the table item, and the quality that belongs to it is kept in the same
 * item under Qt::UserRole, where CellQuality finds it again.
 */
#include "output/StringGridSet.h"

#include "foundation/GridRoutines.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "platform/db/OraclePackage.h"

#include <QTableWidget>

#include <cmath>

namespace
{

// Holds a pointer to the caller's session, so the session must outlive the object.
class TRmtQuery : public TOraclePackage
{
public:
    explicit TRmtQuery(TOracleSession &S)
    {
        Session = &S;
        PackageName = QStringLiteral("RMT_QUERY");
    }
    // The strings the function returns, as many as the PL/SQL table holds.
    QStringList Strings(const QString &Function, const QVariantList &Parameters, const QString &Statement)
    {
        QVariant v;
        try {
            v = callOn(Session, Function, Parameters);
        } catch (const EOracleError &e) {
            // Statement is never run; it only tells the reader of the error which call failed. It
            // has to be kept in step with the function and parameters by hand. The error code is
            // passed on unchanged.
            throw EOracleError(e.ErrorCode(), e.Message() + QStringLiteral("\r\n") + Statement);
        }
        QStringList out = v.toStringList().mid(0, SheetMaxStrings);
        for (QString &s : out)
            s.truncate(SheetMaxStringLength);
        return out;
    }
};

} // namespace

QStringList RmtQueryStrings(TOracleSession &Session, const QString &Function, const QVariantList &Parameters,
                            const QString &Statement)
{
    TRmtQuery q(Session);
    return q.Strings(Function, Parameters, Statement);
}

namespace
{

// Empty text, words, infinity and NaN all give false. The conversion follows the C locale, so
// "1.5" is a number and "1,5" is not.
bool number(const QString &S, double &V)
{
    bool ok = false;
    V = S.trimmed().toDouble(&ok);
    return ok && std::isfinite(V);
}

// The table owns the new item. Row and Col must lie inside the table's present size, because the
// table takes no item outside it.
QTableWidgetItem *cell(QTableWidget *Grid, int Row, int Col)
{
    QTableWidgetItem *it = Grid->item(Row, Col);
    if (!it) {
        it = new QTableWidgetItem;
        Grid->setItem(Row, Col, it);
    }
    return it;
}

QString numberText(double V)
{
    return FloatToStr(V);
}

} // namespace

// Shortens S as it reads: "a|b" returns "a" and leaves "b". Without a bar the whole text is
// returned and S becomes empty. After "a|" S is empty as well, so a last empty field looks the
// same as the end.
QString CutToken(QString &S)
{
    const int at = S.indexOf(QLatin1Char('|'));
    if (at < 0) {
        const QString all = S;
        S.clear();
        return all;
    }
    const QString token = S.left(at);
    S.remove(0, at + 1);
    return token;
}

double RoundToDigits(int Digits, double X)
{
    if (!std::isfinite(X))
        return X;
    const double p = std::pow(10.0, Digits);
    const double v = X * p;
    // A half that the binary value of X misses by a hair still rounds away.
    const double r = std::round(v + std::copysign(1e-9, v));
    return r / p;
}

// On false Out is left as it was, so a caller may fill it with defaults first.
bool CellQuality(const QTableWidget *Grid, int Row, int Col, TQualityVal &Out)
{
    const QTableWidgetItem *it = Grid->item(Row, Col);
    if (!it || !it->data(Qt::UserRole).canConvert<TQualityVal>())
        return false;
    Out = it->data(Qt::UserRole).value<TQualityVal>();
    return true;
}

void SetCellQuality(QTableWidget *Grid, int Row, int Col, const TQualityVal &Q)
{
    // The length limit is applied to a copy, so the caller's value stays whole.
    TQualityVal q = Q;
    q.TMA.truncate(10);
    cell(Grid, Row, Col)->setData(Qt::UserRole, QVariant::fromValue(q));
}

// Clears only the stored qualities; the items and their texts remain. The corner cell 0, 0 is left
// alone.
void FreeQualityObjects(QTableWidget *Grid)
{
    for (int r = 0; r < Grid->rowCount(); ++r)
        for (int c = 0; c < Grid->columnCount(); ++c)
            if ((r != 0 || c != 0) && Grid->item(r, c))
                Grid->item(r, c)->setData(Qt::UserRole, QVariant());
}

void LoadDaySheet(TOracleSession &Session, int SheetId, int NSheet, TDateTime CurDate, QTableWidget *Grid)
{
    const QString statement = QStringLiteral("BEGIN :o:=RMT_QUERY.DAYSHEET(:SHEETID,:CURDATE,:NSHEET); end;");
    Grid->setColumnCount(std::max(Grid->columnCount(), 8));
    for (int c = 0; c < Grid->columnCount(); ++c)
        Grid->setColumnWidth(c, 20);
    TRmtQuery q(Session);
    const QStringList rows =
        q.Strings(QStringLiteral("DAYSHEET"), {SheetId, CurDate, NSheet == 2 ? 0 : NSheet}, statement);
    // Nothing is cleared until the query has returned, so after a database error the old rows are
    // still there. Row 0 keeps its headings: the clearing starts at row 1, and the table gets one
    // row more than there are strings.
    FreeQualityObjects(Grid);
    Grid->setRowCount(int(rows.size()) + 1);
    for (int r = 1; r < Grid->rowCount(); ++r)
        for (int c = 0; c < Grid->columnCount(); ++c)
            if (Grid->item(r, c))
                Grid->item(r, c)->setText(QString());
    for (int i = 0; i < rows.size(); ++i) {
        const int row = i + 1;
        QString s = rows.at(i);
        // The body runs at least once, so even an empty string gets its row of blank cells.
        do {
            SetGridCell(Grid, row, 0, CutToken(s));
            // Blanked first, so a short string or a value that is not a number leaves an empty
            // cell.
            for (int c = 1; c <= 7; ++c)
                SetGridCell(Grid, row, c, QString());
            for (int c = 1; c <= 4 && !s.isEmpty(); ++c) {
                // On this sheet two fields stand before each value, as in "A|0|12.5": the TMA
                // text, the quality, then the value. If the string ends after the first, the cell
                // is marked as having no value. A quality that is not a number counts as 0.
                if (NSheet == 0) {
                    TQualityVal qv;
                    qv.TMA = CutToken(s).left(10);
                    if (s.isEmpty()) {
                        qv.Quality = QualityNoValue; // the string ended before its quality
                    } else {
                        bool ok = false;
                        qv.Quality = CutToken(s).trimmed().toInt(&ok);
                        if (!ok)
                            qv.Quality = 0;
                    }
                    SetCellQuality(Grid, row, c, qv);
                }
                SetGridCell(Grid, row, c, CutToken(s));
            }
            double c1 = 0, c2 = 0, c3 = 0;
            // Column 2 is compared with columns 1 and 3. For 10, 12 and 8, columns 4 to 7 get 2,
            // 20, 4 and 33.333. The first percentage is taken of column 1 and the second of column
            // 2; a zero there leaves the percentage blank.
            if (number(GridCell(Grid, row, 2), c2)) {
                if (number(GridCell(Grid, row, 1), c1)) {
                    SetGridCell(Grid, row, 4, numberText(RoundToDigits(3, c2 - c1)));
                    if (c1 != 0)
                        SetGridCell(Grid, row, 5, numberText(RoundToDigits(3, (c2 - c1) * 100 / c1)));
                }
                if (number(GridCell(Grid, row, 3), c3)) {
                    SetGridCell(Grid, row, 6, numberText(RoundToDigits(3, c2 - c3)));
                    if (c2 != 0)
                        SetGridCell(Grid, row, 7, numberText(RoundToDigits(3, (c2 - c3) * 100 / c2)));
                }
            }
        } while (s.contains(QLatin1Char('|')));
    }
}

// The table is emptied before the query, so a database error leaves it with a single blank cell.
void LoadHourSheet(TOracleSession &Session, int SheetId, int CurDate, bool ValuesOnly, QTableWidget *Grid,
                   TDateTime HourDelta)
{
    FreeQualityObjects(Grid);
    Grid->clearContents();
    Grid->setColumnCount(1);
    Grid->setRowCount(1);
    const double hour = 1.0 / 24, second = 1.0 / 86400;
    // HourDelta is a fraction of a day held as a double, so it is compared with 1/24 to within a
    // second.
    const bool hourly = HourDelta > hour - second && HourDelta < hour + second;
    TRmtQuery q(Session);
    const QStringList cols =
        hourly ? q.Strings(QStringLiteral("HOURSHEET"), {SheetId, CurDate},
                           QStringLiteral("BEGIN :o:=RMT_QUERY.HOURSHEET(:SHEETID,:CURDATE); end;"))
               : q.Strings(QStringLiteral("HOURSHEET"), {SheetId, CurDate, false},
                           QStringLiteral("BEGIN :o:=RMT_QUERY.HOURSHEET(:SHEETID,:CURDATE,FALSE); end;"));
    Grid->setColumnCount(std::max<int>(1, int(cols.size())));
    bool ok = false;
    // The first string carries the number of rows, heading included. If it is missing, unreadable
    // or below 1, only the heading row is made.
    int rowCount = cols.isEmpty() ? 1 : cols.at(0).trimmed().toInt(&ok);
    if (!ok || rowCount < 1)
        rowCount = 1;
    rowCount = std::min(rowCount, 100000);
    Grid->setRowCount(rowCount);
    SetGridCell(Grid, 0, 0, QStringLiteral("Время"));
    for (int r = 1; r < rowCount; ++r) {
        // Row 1 is midnight. With hourly steps row 25 is a full day later, which formats as 00:00
        // and is shown as 24:00.
        QString t = FormatDateTime(QStringLiteral(" hh:nn"), (r - 1) * HourDelta);
        if (r > 1 && t == QLatin1String(" 00:00"))
            t = QStringLiteral(" 24:00");
        SetGridCell(Grid, r, 0, t);
    }
    // Each further string is one column, made of entries such as "3=5.2|0|0|": a row number, then
    // three fields. A bad or out-of-range row number ends that column only; what was already read
    // stays.
    for (int c = 1; c < cols.size(); ++c) {
        QString s = cols.at(c);
        while (!s.isEmpty()) {
            const int eq = s.indexOf(QLatin1Char('='));
            if (eq < 0)
                break;
            bool numberOk = false;
            const int row = s.left(eq).trimmed().toInt(&numberOk);
            if (!numberOk || row < 0 || row >= rowCount)
                break;
            s.remove(0, eq + 1);
            // The last two fields are still cut off, or the next entry's row number would be read
            // from the wrong place.
            if (ValuesOnly) {
                SetGridCell(Grid, row, c, CutToken(s));
                CutToken(s);
                CutToken(s);
            } else if (row == 0) {
                SetGridCell(Grid, 0, c, CutToken(s));
                TQualityVal head;
                head.TMA = CutToken(s).left(10);
                const QString realTime = CutToken(s);
                // The quality is 0 only if the third field is T in either case and the second
                // starts with 1 or 2.
                head.Quality = realTime.trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 &&
                                       (head.TMA.startsWith(QLatin1Char('1')) || head.TMA.startsWith(QLatin1Char('2')))
                                   ? 0
                                   : QualityNotRealTime;
                SetCellQuality(Grid, 0, c, head);
                // Every cell below starts out as having no value, and later entries fill in those
                // that do. The entry for row 0 must therefore come first in the string, or it
                // would wipe values already read.
                for (int r = 1; r < rowCount; ++r) {
                    SetGridCell(Grid, r, c, QString());
                    TQualityVal empty;
                    empty.Quality = QualityNoValue;
                    empty.F_Hand = 1;
                    SetCellQuality(Grid, r, c, empty);
                }
            } else {
                const QString value = CutToken(s);
                double v = 0;
                SetGridCell(Grid, row, c, number(value, v) ? numberText(v) : value.trimmed());
                TQualityVal qv;
                // Starts from the quality stored in the cell, so members not read here keep their
                // values.
                CellQuality(Grid, row, c, qv);
                bool qOk = false, hOk = false;
                qv.Quality = CutToken(s).trimmed().toInt(&qOk);
                qv.F_Hand = CutToken(s).trimmed().toInt(&hOk);
                if (!qOk)
                    qv.Quality = 0;
                if (!hOk)
                    qv.F_Hand = 0;
                SetCellQuality(Grid, row, c, qv);
            }
        }
    }
}

// Loads values without qualities. The table is hidden while it fills, and on an error it is shown
// again before the message appears.
void ShowHourSheet(TOracleSession &Session, int SheetId, int CurDate, QTableWidget *Grid, TDateTime HourDelta)
{
    Grid->hide();
    try {
        LoadHourSheet(Session, SheetId, CurDate, true, Grid, HourDelta);
    } catch (const std::exception &e) {
        Grid->show();
        MessageDlgAtMouse(ExceptionText(e), mtError, {mbOK}, 0);
        return;
    }
    Grid->setColumnWidth(0, Grid->fontMetrics().horizontalAdvance(QStringLiteral(" Время")) + 12);
    Grid->show();
    // A sheet with headings only has no cell 1, 1 to select.
    if (Grid->rowCount() > 1 && Grid->columnCount() > 1)
        Grid->setCurrentCell(1, 1);
}
