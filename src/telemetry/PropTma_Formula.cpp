// The formula of a computed parameter in the property frame: checking,
// writing BAL_FORM and BALANS, the evaluation order of all computed
// parameters, and the two questions to the server's evaluator.

#include "telemetry/PropTma.h"

#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/db/DbHelpers.h"
#include "telemetry/TmaLock.h"

#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>

#include <vector>

namespace
{

const QString LFCR = QStringLiteral("\n\r");

// A column that isn't in the result and a NULL value both give an empty string, so callers can't
// tell them apart.
QString fieldText(const TOracleQuery &q, const QString &name)
{
    const int i = q.FieldIndex(name);
    return i < 0 || q.Field(i).IsNull() ? QString() : q.Field(i).AsString();
}

// Runs a statement of the caller's transaction; false (reported) on an error.
bool execBound(const QString &sql, const QVariantMap &vars)
{
    // Unlike a self-committing helper this leaves commit and rollback to the caller, so several
    // calls can succeed or fail as one.
    TTuvakQuery q;
    q.SetSQLText(sql);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    try {
        q.Execute();
        // A write the query layer skipped counts as a failure, so SaveFormula stops instead of
        // going on as if the rows had been written.
        return !q.WriteSkipped();
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
        return false;
    }
}

// A read-only function of the server: its value as it returns it.
class TFunctionCall : public TTuvakPackage
{
public:
    // Hands the call to callOn with the session of the package. Errors come out as exceptions,
    // which TB_Get_Function_ResClick catches.
    QVariant Call(const QString &Name, const QVariantList &Parameters) { return callOn(Session, Name, Parameters); }
};

} // namespace

// Returns "control point name, space, parameter name". An empty result means the query failed, the
// address is unknown or its control point has no row, since the join drops such a parameter.
// Report decides whether a failed query is shown.
QString TTMAProp::GetTMAFullName(const QString &TMA, bool Report)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NAME_CP.NAME NCP, MAIN.NAME NM FROM NAME_CP, MAIN WHERE MAIN.TMA = :TMA "
                                "AND MAIN.CP = NAME_CP.CP"));
    q.SetVariable(QStringLiteral("TMA"), TMA);
    try {
        q.Execute();
    } catch (const std::exception &e) {
        if (Report)
            ShowErrorDetails(ExceptionText(e), q.SQLText());
        return QString();
    }
    if (q.Eof())
        return QString();
    return fieldText(q, QStringLiteral("NCP")) + QLatin1Char(' ') + fieldText(q, QStringLiteral("NM"));
}

// Compiles the text in E_Formula and keeps the outcome in FormulaErrors and St. SaveFormula writes
// BALANS from St, so this has to succeed before those rows are built.
bool TTMAProp::CheckFormula()
{
    TFormulaCompiler c([this](const QString &tma) { return GetTMAFullName(tma); });
    QString shown;
    const bool ok = c.Check(E_Formula->toPlainText(), &shown);
    FormulaErrors = c.FormulaErrors;
    St = c.St;
    // The compiler may return the text in another form. It is put back only if it differs, because
    // setPlainText resets the cursor and the undo history.
    if (shown != E_Formula->toPlainText())
        E_Formula->setPlainText(shown);
    if (!ok)
        MessageDlgAtMouse(FormulaErrorText(FormulaErrors), mtError, {mbOK}, 0);
    return ok;
}

void TTMAProp::TB_ChekClick()
{
    // CheckFormula shows the errors itself, so only success needs a message here.
    if (CheckFormula())
        MessageDlgAtMouse(QStringLiteral("Ошибок в формуле не обнаружено."), mtInformation, {mbOK}, 0);
}

// Returns -1 when the count couldn't be read. That differs from 0, which makes SaveFormula create
// rows; a failed query must not do so.
int TTMAProp::FormulaRowCount(const QString &Code)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) PCOUNT FROM BAL_FORM WHERE BAL_CODE = :CODE"));
    q.SetVariable(QStringLiteral("CODE"), Code);
    if (!q.TuvakOpen() || q.Eof())
        return -1;
    return q.FieldAsInteger(QStringLiteral("PCOUNT"));
}

// Creates placeholder rows for a parameter without a formula, within the caller's transaction.
// SaveFormula then overwrites the '0' formula and deletes the '^' row when it writes the real
// elements.
bool TTMAProp::CreateFormulaRows(const QString &Code)
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT MAX(PRIOR_) MAX_COUNT FROM BAL_FORM"));
    if (!q.TuvakOpen())
        return false;
    // A new formula goes to the end of the order: a largest PRIOR_ of 12 gives 13, an empty table
    // gives 1. ComputePriorities renumbers it later.
    const int largest = q.Eof() || q.Field(QStringLiteral("MAX_COUNT")).IsNull()
                            ? 0
                            : q.FieldAsInteger(QStringLiteral("MAX_COUNT"));
    return execBound(QStringLiteral("INSERT INTO BAL_FORM (BAL_CODE, FORMULA, PRIOR_) VALUES (:CODE, '0', :PRIOR)"),
                     {{QStringLiteral("CODE"), Code}, {QStringLiteral("PRIOR"), largest + 1}}) &&
           execBound(QStringLiteral("INSERT INTO BALANS (BAL_CODE, DIGIT, NUM, SIGN) VALUES (:CODE, 0, 0, '^')"),
                     {{QStringLiteral("CODE"), Code}});
}

// Writes the formula text, its elements and the new evaluation order. It neither commits nor rolls
// back; false can come after some rows have been written, so the caller has to roll back then.
bool TTMAProp::SaveFormula(const QString &Code)
{
    try {
        // The lock is taken before the rows are counted, so the count is read while the parameter
        // row is held.
        LockParameterRow(Code);
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), QString());
        return false;
    }
    int n = FormulaRowCount(Code);
    if (n == 0) {
        if (!CreateFormulaRows(Code))
            return false;
        // Counting again confirms that the rows exist before anything relies on them.
        n = FormulaRowCount(Code);
    }
    // The check stands before the UPDATE and DELETE, so a faulty formula leaves an existing one as
    // it was.
    if (n <= 0 || !CheckFormula())
        return false;
    const QString code = QStringLiteral("CODE");
    // The recorded server error belongs to the previous formula, so it is cleared together with
    // the text. The text is read after CheckFormula, which may have rewritten it.
    if (!execBound(QStringLiteral("UPDATE BAL_FORM SET FORMULA = :FORMULA, COMMENT_ = :COMMENT_, ERROR_ = NULL, "
                                  "ERROR_DATE_TIME = NULL WHERE BAL_CODE = :CODE"),
                   {{QStringLiteral("FORMULA"), E_Formula->toPlainText()},
                    {QStringLiteral("COMMENT_"), M_Comment->toPlainText()},
                    {code, Code}}) ||
        !execBound(QStringLiteral("DELETE FROM BALANS WHERE BAL_CODE = :CODE"), {{code, Code}}))
        return false;
    TTuvakQuery ins;
    ins.SetSQLText(QStringLiteral(
        "INSERT INTO BALANS (BAL_CODE, TMA, DIGIT, NUM, SIGN) VALUES (:CODE, :TMA, :DIGIT, :NUM, :SIGN)"));
    try {
        // m() is the index of the last element, not a count, hence the <=.
        for (int i = 0; i <= St.m(); ++i) {
            const QString &id = St.FId[i];
            ins.SetVariable(code, Code);
            // An element is an address, a number or neither. "@8012" stores TMA 8012 and a NULL
            // DIGIT; "2.5" stores DIGIT 2.5 and a NULL TMA; an empty id leaves both NULL and the
            // row carries just its SIGN. The NULLs are typed so that the binding still knows the
            // column type.
            ins.SetVariable(QStringLiteral("TMA"), id.startsWith(u'@') ? QVariant(id.mid(1)) : QVariant(QMetaType(QMetaType::QString)));
            ins.SetVariable(QStringLiteral("DIGIT"), !id.isEmpty() && !id.startsWith(u'@')
                                                         ? QVariant(id.toDouble())
                                                         : QVariant(QMetaType(QMetaType::Double)));
            // Rows have no order of their own in a table; NUM keeps the element's position.
            ins.SetVariable(QStringLiteral("NUM"), i);
            ins.SetVariable(QStringLiteral("SIGN"), St.Oprn[i]);
            ins.Execute();
        }
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), ins.SQLText());
        return false;
    }
    // This must follow the inserts: the links are read back from BALANS and have to include the
    // formula just written.
    if (!ComputePriorities(Code)) {
        MessageDlgAtMouse(QStringLiteral("Не могу раставить приоритеты!\n\rПри вычислении некоторых расчётов будут "
                                         "\n\rиспользоваться старые значения!\n\rОчистите формулу и удалите расчёт!"),
                          mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

// Orders all formulas so that each comes after those it uses, and stores the position in PRIOR_.
// The argument is unnamed because the whole table is ordered whichever formula changed.
bool TTMAProp::ComputePriorities(const QString &)
{
    TOracleSession *session = FOracleBase ? FOracleBase->ADatabase : nullptr;
    if (!session)
        return false;
    // The order and every link are read once, holding BAL_FORM until the
    // caller's transaction ends.
    QStringList W;
    QList<int> prior;
    QHash<QString, QSet<QString>> uses;
    {
        TTuvakQuery q;
        QString sql = QStringLiteral("SELECT BAL_CODE, PRIOR_ FROM BAL_FORM ORDER BY PRIOR_, BAL_CODE");
        if (EngineLocksRows(*session))
            sql += QStringLiteral(" FOR UPDATE");
        q.SetSQLText(sql);
        if (!q.TuvakOpen())
            return false;
        bool ok = true;
        // A failed fetch ends the loop with ok false and the method gives up; sorting a partly
        // read list would give wrong positions.
        for (; ok && !q.Eof(); ok = q.TuvakNext()) {
            W << fieldText(q, QStringLiteral("BAL_CODE"));
            // A NULL becomes -1, which equals no position, so such a row is sure to be renumbered.
            prior << (q.Field(QStringLiteral("PRIOR_")).IsNull() ? -1 : q.FieldAsInteger(QStringLiteral("PRIOR_")));
        }
        if (!ok)
            return false;
    }
    {
        TTuvakQuery q;
        // Addresses starting with 4, 6 or 7 are replaced by the parameter they derive from, as the
        // dependency is really on that one. If 4010 has D_TMA 8005, a formula using 4010 is linked
        // to 8005. Rows that don't end at an address starting with 8 are dropped.
        q.SetSQLText(QStringLiteral(
            "SELECT BALANS.BAL_CODE BAL_CODE, CASE SUBSTR(BALANS.TMA, 1, 1) WHEN '4' THEN DIFFERENC_TMA.D_TMA "
            "WHEN '6' THEN INTEGRAL_TMA.I_TMA WHEN '7' THEN AVERAGE_TMA.A_TMA ELSE BALANS.TMA END TMA "
            "FROM BALANS LEFT JOIN DIFFERENC_TMA ON BALANS.TMA = DIFFERENC_TMA.TMA "
            "LEFT JOIN INTEGRAL_TMA ON BALANS.TMA = INTEGRAL_TMA.TMA "
            "LEFT JOIN AVERAGE_TMA ON BALANS.TMA = AVERAGE_TMA.TMA "
            "WHERE BALANS.TMA IS NOT NULL AND (BALANS.TMA LIKE '8%' OR "
            "(BALANS.TMA LIKE '4%' AND DIFFERENC_TMA.D_TMA LIKE '8%') OR "
            "(BALANS.TMA LIKE '6%' AND INTEGRAL_TMA.I_TMA LIKE '8%') OR "
            "(BALANS.TMA LIKE '7%' AND AVERAGE_TMA.A_TMA LIKE '8%'))"));
        if (!q.TuvakOpen())
            return false;
        bool ok = true;
        // The set removes repeated uses of one address; upper case on both sides makes the lookup
        // below independent of letter case.
        for (; ok && !q.Eof(); ok = q.TuvakNext())
            uses[fieldText(q, QStringLiteral("BAL_CODE")).toUpper()].insert(fieldText(q, QStringLiteral("TMA")).toUpper());
        if (!ok)
            return false;
    }
    const int n = int(W.size());
    // Entries by number (their first slot); links as numbers, self links refused.
    QHash<QString, int> idOf;
    // Runs backwards because insert replaces an earlier entry: of two codes that differ only in
    // case the lowest slot remains.
    for (int i = n - 1; i >= 0; --i)
        idOf.insert(W[i].toUpper(), i);
    std::vector<std::vector<int>> deps(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (const QString &t : uses.value(W[i].toUpper())) {
            const auto j = idOf.constFind(t);
            // A used address without a row in BAL_FORM has no position, so it can't restrict the
            // order.
            if (j == idOf.cend())
                continue;
            if (*j == i) {
                MessageDlgAtMouse(QStringLiteral("Нельзя вычислить расчёт через самого себя!"), mtError, {mbOK}, 0);
                return false;
            }
            deps[size_t(i)].push_back(*j);
        }
    // at gives the entry in a slot and slotOf the slot of an entry. Each is the inverse of the
    // other, and a swap has to update both.
    std::vector<int> at(static_cast<size_t>(n)), slotOf(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        at[size_t(i)] = slotOf[size_t(i)] = i;
    // Slots below placed are final. An entry may go there once everything it uses is already below
    // placed.
    int placed = 0;
    while (placed < n) {
        const int start = placed;
        // Example: A, B, C, where A uses C. A must wait; B swaps into slot 0, giving B, A, C; C
        // swaps into slot 1, giving B, C, A. The next pass starts at slot 2, finds C below it and
        // places A.
        for (int p = start; p < n; ++p) {
            const int e = at[size_t(p)];
            bool ready = true;
            for (const int d : deps[size_t(e)])
                if (slotOf[size_t(d)] >= placed) {
                    ready = false;
                    break;
                }
            if (!ready)
                continue;
            if (p != placed) {
                const int other = at[size_t(placed)];
                std::swap(at[size_t(p)], at[size_t(placed)]);
                slotOf[size_t(e)] = placed;
                slotOf[size_t(other)] = p;
            }
            ++placed;
        }
        // A full pass that placed nothing means each remaining entry waits for another remaining
        // one, so further passes would loop forever.
        if (placed == start)
            break;
    }
    const QStringList W0 = W;
    for (int i = 0; i < n; ++i)
        W[i] = W0[at[size_t(i)]];
    if (placed < n) {
        QString lines;
        // The rest holds the members of a ring and also formulas that merely use one, so the list
        // can be longer than the ring itself.
        for (int i = placed; i < n; ++i) {
            TTuvakQuery q;
            q.SetSQLText(QStringLiteral("SELECT MAIN.NAME NM_MAIN, NAME_CP.NAME NM_CP FROM NAME_CP, MAIN "
                                        "WHERE MAIN.TMA = :TMA AND MAIN.CP = NAME_CP.CP"));
            q.SetVariable(QStringLiteral("TMA"), W[i]);
            if (q.TuvakOpen() && !q.Eof())
                lines += QStringLiteral("Название: ") + fieldText(q, QStringLiteral("NM_MAIN")) +
                         QStringLiteral(" КП: ") + fieldText(q, QStringLiteral("NM_CP")) + QStringLiteral(" Адрес: ") +
                         W[i] + LFCR;
        }
        if (!lines.isEmpty())
            MessageDlgAtMouse(QStringLiteral(" Кольцевая(ые) зависимость(и) среди расчетов :\n\r") + lines + LFCR +
                                  QStringLiteral("РАСЧЁТ НЕ СОХРАНЯЮ !"),
                              mtInformation, {mbOK}, 0);
        return false;
    }
    // Moved rows are renumbered a batch per statement.
    QList<int> moved;
    // prior still follows the old order, but it is compared only where the code kept its slot, so
    // it belongs to the same row. With an unchanged order and values 0, 1, 5 just the third row is
    // rewritten, to 2.
    for (int i = 0; i < n; ++i)
        if (W[i] != W0[i] || prior[i] != i)
            moved << i;
    TTuvakQuery u;
    try {
        // Limits the bound variables to 400 in one statement; 450 moved rows take three statements
        // of 200, 200 and 50.
        constexpr int batch = 200;
        for (int from = 0; from < moved.size(); from += batch) {
            const int to = std::min(int(moved.size()), from + batch);
            QString cases, codes;
            for (int k = from; k < to; ++k) {
                // The cast gives the CASE result a definite type, which a bare bound variable
                // lacks.
                cases += QStringLiteral(" WHEN :C%1 THEN CAST(:P%1 AS INTEGER)").arg(k - from);
                codes += (k > from ? QStringLiteral(", :C%1") : QStringLiteral(":C%1")).arg(k - from);
            }
            // The IN list is essential: a CASE without a matching branch yields NULL, so without
            // it the other rows would lose their PRIOR_.
            u.SetSQLText(QStringLiteral("UPDATE BAL_FORM SET PRIOR_ = CASE BAL_CODE") + cases +
                         QStringLiteral(" END WHERE BAL_CODE IN (") + codes + QLatin1Char(')'));
            for (int k = from; k < to; ++k) {
                u.SetVariable(QStringLiteral("C%1").arg(k - from), W[moved[k]]);
                u.SetVariable(QStringLiteral("P%1").arg(k - from), moved[k]);
            }
            u.Execute();
        }
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), u.SQLText());
        return false;
    }
    return true;
}

void TTMAProp::TB_Get_Function_ResClick()
{
    double x = 0;
    try {
        TFunctionCall p;
        // The server gets just the address, so it can't take account of formula text that is still
        // unsaved in the editor.
        x = p.Call(QStringLiteral("COUNT_ONE_BALANS"), {ETMA->text()}).toDouble();
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Не могу посчитать текущий расчет!"), ExceptionText(e));
        return;
    }
    refreshBalansList(ETMA->text());
    MessageDlgAtMouse(QStringLiteral("Значение расчета = ") + FormatFloatSpec(QStringLiteral(".3"), x),
                      mtInformation, {mbOK}, 0);
}

// Turns the error letters stored by the server into lines of text. Several may occur together, and
// the lines follow this table, not the string: "NZ" gives the line for Z, then N, then the time.
// Blank input gives an empty string, which TBErrorClick takes as no errors; an unlisted letter
// gives the time line alone.
QString FormulaServerErrorText(const QString &Errors, const QDateTime &When)
{
    static const std::pair<QChar, const char *> letters[] = {
        {u'Z', "Деление на нуль"},
        {u'T', "Невозможный тип в логической операции! "},
        {u'E', "Вами используется несуществующая операция! "},
        {u'N', "Ошибка при вычислении расчета! "},
        {u'F', "Ошибка при разборке стека с вещественными данными! "},
        {u'B', "Ошибка при разборке стека с логическими данными! "},
    };
    const QString e = Errors.trimmed();
    QString out;
    for (const auto &l : letters)
        if (e.contains(l.first))
            out += QString::fromUtf8(l.second) + LFCR;
    if (!e.isEmpty())
        out += QStringLiteral("Время записи последней ошибки : ") +
               When.toString(QStringLiteral("dd.MM.yyyy  в hh:mm:ss."));
    return out;
}

void TTMAProp::TBErrorClick()
{
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT ERROR_, ERROR_DATE_TIME FROM BAL_FORM WHERE BAL_CODE = :CODE"));
    q.SetVariable(QStringLiteral("CODE"), ETMA->text());
    if (!q.TuvakOpen())
        return;
    // No row yet (never saved, never evaluated): no errors either.
    const QString text =
        q.Eof() ? QString()
                : FormulaServerErrorText(fieldText(q, QStringLiteral("ERROR_")),
                                         q.Field(QStringLiteral("ERROR_DATE_TIME")).Value().toDateTime());
    // Decided by the built text, so a missing row, a NULL and a blank ERROR_ all lead to the same
    // answer.
    if (text.isEmpty())
        MessageDlgAtMouse(QStringLiteral("Не было ошибок при вычислении даного расчёта!"), mtInformation, {mbOK}, 0);
    else
        MessageDlgAtMouse(text, mtError, {mbOK}, 0);
}
