/*
 * Runs a stored formula program on a stack of numbers and truth values, and registers the dispatch
 * server's procedures under their names. COUNT_ONE_BALANS reads a program's BALANS rows with the
 * current values of their parameters, hands both to EvaluateProgram and returns the number left on
 * the stack. An evaluation that fails throws EFormulaEval with a letter, which the procedure turns
 * into an Oracle error number. The other procedures return a fixed 0 or an empty value without
 * touching the database.
 */
#include "telemetry/TmaProcedures.h"

#include "platform/db/OraclePackage.h"
#include "platform/db/OracleQuery.h"
#include "telemetry/FormulaCompiler.h"

#include <QVariant>

#include <cmath>

namespace
{

// Evaluation runs at most this many steps: a program of the editor's never
// loops, a hostile one must not hang the caller.
constexpr int kMaxSteps = 1000000;

bool isComparison(const QString &s)
{
    return s == u"<" || s == u">" || s == u"=" || s == u"<>" || s == u"<=" || s == u">=";
}

// For two-argument functions x is the first argument and y the second; otherwise y is 0. LOG takes
// its base first: x = 2, y = 8 gives 3.
double applyFunction(const QString &name, double x, double y)
{
    const QString n = name.toUpper();
    if (n == u"TANH") return std::tanh(x);
    if (n == u"POWER") return std::pow(x, y);
    if (n == u"ABS") return std::fabs(x);
    if (n == u"CEIL") return std::ceil(x);
    if (n == u"COS") return std::cos(x);
    if (n == u"COSH") return std::cosh(x);
    if (n == u"EXP") return std::exp(x);
    if (n == u"FLOOR") return std::floor(x);
    if (n == u"LN") return std::log(x);
    if (n == u"SIGN") return x < 0 ? -1 : x > 0 ? 1 : 0;
    if (n == u"SIN") return std::sin(x);
    if (n == u"SINH") return std::sinh(x);
    if (n == u"SQRT") return std::sqrt(x);
    if (n == u"TAN") return std::tan(x);
    if (n == u"LOG") return std::log(y) / std::log(x);
    if (n == u"MOD") {
        if (y == 0)
            throw EFormulaEval('Z', QStringLiteral("Деление на нуль"));
        return std::fmod(x, y);
    }
    if (n == u"ROUND" || n == u"TRUNC") {
        // y is the number of decimals, cut to a whole number. ROUND of 2.718 with y = 1 scales by
        // 10 to 27.18, rounds to 27 and returns 2.7; a y of 0 gives f = 1.
        const double f = std::pow(10.0, std::trunc(y));
        return (n == u"ROUND" ? std::round(x * f) : std::trunc(x * f)) / f;
    }
    // The quality mask is the acquisition server's; the value passes.
    if (n == u"QUALITY") return x;
    throw EFormulaEval('E', QStringLiteral("Вами используется несуществующая операция! "));
}

} // namespace

// The text is kept as UTF-8, so a reader of what() has to decode it with fromUtf8, as
// COUNT_ONE_BALANS does.
EFormulaEval::EFormulaEval(char letter, const QString &text) : std::runtime_error(text.toStdString()), Letter(letter)
{
}

// Pushing 2, pushing 3, then a * row and a + row with Digit 4 leaves 6 and then 10. An empty
// program fails with F, since there is no result to pop.
double EvaluateProgram(const QList<TProgramRow> &Program, const QHash<QString, double> &Values)
{
    // Truth values are stored as 1.0 or 0.0 with Logical set, so that pop can refuse a number
    // where a condition is expected and the reverse.
    struct TValue {
        double V;
        bool Logical;
    };
    QList<TValue> stack;
    auto pop = [&stack](bool logical) {
        if (stack.isEmpty())
            throw EFormulaEval(logical ? 'B' : 'F', logical ? QStringLiteral("Ошибка при разборке стека с логическими данными! ")
                                                            : QStringLiteral("Ошибка при разборке стека с вещественными данными! "));
        const TValue v = stack.takeLast();
        if (v.Logical != logical)
            throw EFormulaEval('T', QStringLiteral("Невозможный тип в логической операции! "));
        return v.V;
    };
    // TMA wins over Digit when both are filled. A parameter without an entry in Values fails with
    // N instead of counting as 0. When the row names no operand, has turns false and the caller
    // pushes nothing.
    auto operand = [&Values](const TProgramRow &r, bool &has) {
        has = true;
        if (!r.TMA.isEmpty()) {
            const auto it = Values.constFind(r.TMA);
            if (it == Values.cend())
                throw EFormulaEval('N', QStringLiteral("Ошибка при вычислении расчета! "));
            return *it;
        }
        if (r.Digit.isEmpty()) {
            has = false;
            return 0.0;
        }
        bool ok = false;
        const double d = r.Digit.toDouble(&ok);
        if (!ok)
            throw EFormulaEval('N', QStringLiteral("Ошибка при вычислении расчета! "));
        return d;
    };
    int steps = 0;
    for (qsizetype i = 0; i < Program.size(); ++i) {
        if (++steps > kMaxSteps)
            throw EFormulaEval('N', QStringLiteral("Ошибка при вычислении расчета! "));
        const TProgramRow &r = Program[i];
        const QString &s = r.Sign;
        bool has = false;
        if (s == u"^") {
            const double v = operand(r, has);
            if (has)
                stack << TValue{v, false};
        } else if (s == u"+" || s == u"-" || s == u"*" || s == u"/") {
            // An operand on the row itself becomes the right-hand one: with 3 on the stack, a -
            // row with Digit 5 pushes 5 and yields 3 - 5 = -2.
            const double v = operand(r, has);
            if (has)
                stack << TValue{v, false};
            // The right operand lies on top, so b must be popped before a, or subtraction and
            // division would swap sides.
            const double b = pop(false), a = pop(false);
            if (s == u"/" && b == 0)
                throw EFormulaEval('Z', QStringLiteral("Деление на нуль"));
            stack << TValue{s == u"+" ? a + b : s == u"-" ? a - b : s == u"*" ? a * b : a / b, false};
        } else if (s == u"?" || s == u"!") {
            const qsizetype d = r.Digit.toLongLong();
            if (d < 1)
                throw EFormulaEval('N', QStringLiteral("Ошибка при вычислении расчета! "));
            // ! jumps without touching the stack, ? when the popped condition is false. The loop's
            // own ++i adds the last step: Digit 3 at index 4 continues at index 4 + 2 + 1 = 7.
            if (s == u"!" || pop(true) == 0)
                i += d - 1;
        } else if (isComparison(s)) {
            // Digit 1 says that the comparison is between truth values, otherwise between numbers.
            const bool logical = r.Digit == u"1";
            const double b = pop(logical), a = pop(logical);
            const bool v = s == u"<" ? a < b : s == u">" ? a > b : s == u"=" ? a == b : s == u"<>" ? a != b
                         : s == u"<=" ? a <= b : a >= b;
            stack << TValue{v ? 1.0 : 0.0, true};
        } else if (s == u"&" || s == u"|") {
            const double b = pop(true), a = pop(true);
            stack << TValue{(s == u"&" ? (a != 0 && b != 0) : (a != 0 || b != 0)) ? 1.0 : 0.0, true};
        } else if (s == u"~") {
            stack << TValue{pop(true) != 0 ? 0.0 : 1.0, true};
        } else {
            const int f = FunctionIndex(s);
            if (f < 0)
                throw EFormulaEval('E', QStringLiteral("Вами используется несуществующая операция! "));
            double y = 0;
            if (FunctTable[f].Arg == 2)
                y = pop(false);
            const double x = pop(false);
            stack << TValue{applyFunction(s, x, y), false};
        }
    }
    // The program has to leave exactly one number; a truth value fails with T and leftovers with
    // F.
    const double v = pop(false);
    if (!stack.isEmpty())
        throw EFormulaEval('F', QStringLiteral("Ошибка при разборке стека с вещественными данными! "));
    return v;
}

void RegisterTelemetryProcedures()
{
    // The hour sheet's routines: the dispatch server's work, here they report success.
    for (const char *name : {"HAND_INPUT_TO_HOUR", "COUNT_INTEGRAL_TO_HOUR", "AVERAGE_TO_HOUR", "COUNT_BALANS_TO_HOUR"})
        RegisterStoredProcedure(QString::fromLatin1(name), [](TOracleSession &, const QVariantList &) { return 0; });
    for (const char *name : {"AUTO_HOUR.ACCOUNT_BALANS", "RMT_QUERY.RETRO"})
        RegisterStoredProcedure(QString::fromLatin1(name),
                                [](TOracleSession &, const QVariantList &) { return QVariant(); });
    for (const char *name : {"REFRESH_TMA", "REFR_SW_LOCK", "REFR_LIMITS"})
        RegisterStoredProcedure(QString::fromLatin1(name),
                                [](TOracleSession &, const QVariantList &) { return QVariant(); });
    RegisterStoredProcedure(QStringLiteral("COUNT_ONE_BALANS"), [](TOracleSession &s, const QVariantList &p) {
        TOracleQuery q;
        q.Session = &s;
        // NUM gives the running order, and jump distances count these rows. The outer join keeps
        // operator and constant rows, which have no match in MAIN.
        q.SetSQLText(QStringLiteral("SELECT BALANS.TMA TMA, BALANS.DIGIT DIGIT, BALANS.SIGN SIGN, MAIN.SOFT_VAL SV "
                                    "FROM BALANS LEFT JOIN MAIN ON MAIN.TMA = BALANS.TMA "
                                    "WHERE BALANS.BAL_CODE = :CODE ORDER BY BALANS.NUM"));
        q.SetVariable(QStringLiteral("CODE"), p.value(0).toString());
        q.Execute();
        QList<TProgramRow> program;
        QHash<QString, double> values;
        for (; !q.Eof(); q.Next()) {
            TProgramRow r;
            r.TMA = q.Field(QStringLiteral("TMA")).IsNull() ? QString() : q.Field(QStringLiteral("TMA")).AsString();
            // Seventeen digits restore the same double in operand, while 1 is written as plain
            // "1", the form the comparison flag is tested for.
            if (!q.Field(QStringLiteral("DIGIT")).IsNull())
                r.Digit = QString::number(q.Field(QStringLiteral("DIGIT")).AsFloat(), 'g', 17);
            r.Sign = q.Field(QStringLiteral("SIGN")).AsString().trimmed();
            if (!r.TMA.isEmpty() && !q.Field(QStringLiteral("SV")).IsNull())
                values.insert(r.TMA, q.Field(QStringLiteral("SV")).AsFloat());
            program << r;
        }
        if (program.isEmpty())
            throw EOracleError(1403, QStringLiteral("ORA-01403: no data found"));
        try {
            return QVariant(EvaluateProgram(program, values));
        } catch (const EFormulaEval &e) {
            // The letter's character code is added to 20000: Z is 90, so a division by zero is
            // raised as ORA-20090.
            throw EOracleError(20000 + e.Letter, QStringLiteral("ORA-%1: %2").arg(20000 + e.Letter).arg(QString::fromUtf8(e.what())));
        }
    });
}
