#include "telemetry/FormulaCompiler.h"

#include <QList>

const TExpositionFunct FunctTable[FunctCount] = {
    {19000, 1, "TANH", "TANH(x)", "Возвращает гиперболический тангенс x."},
    {19002, 2, "POWER", "POWER(x; y)", "Возвращает x в степени y."},
    {19004, 3, "IF", "IF(логическое условие; x; y)",
     "Если логическое условие истинно, то выполняется выражение x, иначе - у."},
    {19006, 1, "ABS", "ABS(x)", "Возвращает абсолютное значение аргумента x."},
    {19008, 1, "CEIL", "CEIL(x)", "Возвращает наименьшее целое, большее или равное x."},
    {19010, 1, "COS", "COS(x)", "Возвращает косинус x. Угол x должен быть задан в радианах."},
    {19012, 1, "COSH", "COSH(x)", "Возвращает гиперболический косинус х."},
    {19014, 1, "EXP", "EXP(x)", "Возвращает e в степени x."},
    {19016, 1, "FLOOR", "FLOOR(x)", "Возвращает наибольшее целое, меньшее или равное x."},
    {19018, 1, "LN", "LN(x)", "Возвращает натуральный логарифм x."},
    {19020, 1, "SIGN", "SIGN(x)", "Возвращает знак x: -1, если x отрицательный, и 1, если положительный."},
    {19022, 1, "SIN", "SIN(x)", "Возвращает синус x. Угол x должен быть задан в радианах."},
    {19024, 1, "SINH", "SINH(x)", "Возвращает гиперболический синус x."},
    {19026, 1, "SQRT", "SQRT(x)", "Возвращает квадратный корень из x."},
    {19028, 1, "TAN", "TAN(x)", "Возвращает тангенс x."},
    {19030, 2, "LOG", "LOG(x; y)", "Возвращает логарифм y по основанию x, где x>1 и y>0."},
    {19032, 2, "MOD", "MOD(x; y)", "Возвращает остаток от деления x/y."},
    {19034, 2, "ROUND", "ROUND(x; y)", "Возвращает число x, округленное до y знаков."},
    {19036, 2, "TRUNC", "TRUNC(x; y)", "Возвращает число x, усечённое до y знаков."},
    {19038, 2, "QUALITY", "QUALITY(x; y)", "Возвращает в маске х \"Достоверность\" у."},
};

namespace
{

constexpr int kIF = 2;
// Brackets and calls nest at most this deep.
constexpr int kMaxDepth = 200;

bool isFig(QChar c) { return c >= u'0' && c <= u'9'; }
bool isFuncLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isLet(QChar c) { return c == u'@' || isFuncLetter(c); }
bool isOperation(QChar c) { return c == u'+' || c == u'-' || c == u'*' || c == u'/'; }
bool isLogicOp(QChar c)
{
    return c == u'&' || c == u'<' || c == u'=' || c == u'>' || c == u'|' || c == u'~';
}
bool isLogicC(QChar c) { return c == u'<' || c == u'=' || c == u'>'; }
bool isBracket(QChar c) { return c == u'(' || c == u')'; }
bool isOthers(QChar c) { return c == u'!' || c == u'?' || c == u',' || c == u';' || c == u'^'; }
bool isAllSymbol(QChar c)
{
    return c == u'.' || isOthers(c) || isLogicOp(c) || isLet(c) || isFig(c) || isOperation(c) || isBracket(c);
}
bool isAllSymbolNoIF(QChar c)
{
    return c == u',' || c == u'.' || c == u'^' || isLet(c) || isFig(c) || isOperation(c) || isBracket(c);
}
bool isBlank(QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; }
bool isOperandChar(QChar c) { return isFig(c) || isLet(c) || c == u'.' || c == u'$'; }

bool startsWith(QStringView s, bool (*cls)(QChar)) { return !s.isEmpty() && cls(s.front()); }

struct TFound {
    int Row = -1;
    QString Name;
    int At = -1;
};

// The first run of function letters (from From, before which the text has
// none) and its row.
TFound FindFunctionName(QStringView T, int From = 0)
{
    int i = From;
    while (i < T.size() && !isFuncLetter(T[i]))
        ++i;
    if (i >= T.size())
        return {};
    int j = i;
    while (j < T.size() && isFuncLetter(T[j]))
        ++j;
    const QString name = T.mid(i, j - i).toString();
    return {FunctionIndex(name), name, i};
}

// Text before the first ";" (the whole text without one, which then stays).
QString TakeArgument(QString &A)
{
    const int p = A.indexOf(u';');
    if (p < 0)
        return A;
    const QString arg = A.left(p);
    A = A.mid(p + 1);
    return arg;
}

QString StripUnbalanced(const QString &piece)
{
    const int open = int(piece.count(u'(')), close = int(piece.count(u')'));
    if (close > open)
        return piece.left(piece.size() - (close - open));
    if (open > close)
        return piece.mid(open - close);
    return piece;
}

QString ReadDigits(QStringView &S)
{
    int i = 0;
    while (i < S.size() && isFig(S[i]))
        ++i;
    const QString d = S.left(i).toString();
    S = S.mid(i);
    return d;
}

QString number3(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

} // namespace

// Counts the nesting of the recursive steps; beyond the bound a step does nothing.
struct TFormulaCompiler::Guard {
    TFormulaCompiler &c;
    bool ok;
    explicit Guard(TFormulaCompiler &compiler) : c(compiler), ok(++compiler.FDepth <= kMaxDepth)
    {
        if (!ok)
            c.setFlag(feTooDeep);
    }
    ~Guard() { --c.FDepth; }
};

int FunctionIndex(const QString &Name)
{
    for (int i = 0; i < FunctCount; ++i)
        if (Name.compare(QLatin1String(FunctTable[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FormulaErrorText(std::uint32_t Flags)
{
    static const std::pair<std::uint32_t, const char *> texts[] = {
        {feExtraOperation, "Лишняя операция (+,-,*,/). "},
        {feNoClosing, "Нехватает закрывающей скобки. "},
        {feNoOpening, "Нехватает открывающей скобки. "},
        {feBadIdentifier, "Неправильный идентификатор или число. "},
        {feOperationAfterBracket, "Ожидали операцию (+,-,*,/) после закрывающей скобки. "},
        {feTwoOperations, "Две операции (+,-,*,/) подряд. "},
        {feExtraMulDiv, "Лишняя операция (*,/). "},
        {feFunctionNoArgument, "Функция должна иметь аргумент. "},
        {feFunctionNoParameter, "Функция должна иметь хотя бы один параметр. "},
        {feBadSymbol, "Вы используете неразрешенный символ. "},
        {feSpecialSign, "Вы используете специфический знак в не том месте. "},
        {feUnknownTMA, "Неожиданный адрес ТМА. Длина не равна 8 или не цифра в адресе. "},
        {feUnknownFunction, "Ожидаемой функции нет в перечне. "},
        {feMissingParameter, "Отсутствует один из параметров в вызове функции. "},
        {feBadNumber, "Внутри числа должны быть только цифры или ','. "},
        {feNesting, "Ошибка при определении вложенности функций! "},
        {feEmptyBrackets, "Не должно быть () ."},
        {feBlankInside, "Внутри числа, адреса ТМА или названия функции\n\rесть пробел или они написаны в двух "
                        "строках. "},
        {feExtraLogic, "Лишняя логическая операция. "},
        {feBadLogic, "Несуществующая логическая операция. "},
        {feLogicTypes, "Несовместимость типов в логической операции. "},
        {feNotTypes, "Несовместимость типов в операции ~ (отрицание). "},
        {feNoLogicBeforeNot, "Отсутствие логической операции перед операцией ~ (отрицание). "},
        {feWrongComparison, ">< , <= , >= не являются логическими операциями. "},
        {feTooLong, "Формула слишком длинная: больше 2251 элементов или частей условия. "},
        {feTooDeep, "Слишком глубокая вложенность скобок или функций. "},
    };
    QString out;
    for (const auto &t : texts)
        if (Flags & t.first)
            out += QString::fromUtf8(t.second);
    return out;
}

const TFormulaCharSets &FormulaCharSets()
{
    static const TFormulaCharSets sets = [] {
        TFormulaCharSets s;
        s.AdOp = QStringLiteral("!?");
        s.OthersSymbol = s.AdOp + QStringLiteral(",;^");
        s.Operation = QStringLiteral("*+-/");
        s.LogicOp = QStringLiteral("&<=>|~");
        s.LogicC = QStringLiteral("<=>");
        s.Brackets = QStringLiteral("()");
        s.Figures = QStringLiteral("0123456789");
        for (char c = '@'; c <= 'Z'; ++c)
            s.Letters += QLatin1Char(c);
        for (char c = 'a'; c <= 'z'; ++c)
            s.Letters += QLatin1Char(c);
        s.AllSymbol = QStringLiteral(".") + s.OthersSymbol + s.LogicOp + s.Letters + s.Figures + s.Operation +
                      s.Brackets;
        s.AllSymbolNoIF = QStringLiteral(",.^") + s.Letters + s.Figures + s.Operation + s.Brackets;
        return s;
    }();
    return sets;
}

QString SpaceOperators(const QString &T)
{
    if (T.size() < 3)
        return T;
    QString out;
    out.reserve(T.size() * 2);
    out += T.front();
    for (int i = 1; i < T.size() - 1; ++i) {
        const QChar c = T[i];
        if ((c == u';' || isOperation(c) || isLogicOp(c)) && out.back() != u' ') {
            out += u' ';
            out += c;
            if (T[i + 1] != u' ')
                out += u' ';
        } else {
            out += c;
        }
    }
    out += T.back();
    return out;
}

TFormulaCompiler::TFormulaCompiler(TNameLookup Lookup) : FLookup(std::move(Lookup)) {}

bool TFormulaCompiler::Check(const QString &Text, QString *Shown)
{
    FormulaErrors = 0;
    FDepth = 0;
    St = TStack();
    QString text = Text;
    if (text.trimmed().isEmpty())
        text = QStringLiteral("0");
    if (Shown)
        *Shown = text;
    const QString T = NormalizeFormula(text, Shown);
    if (!(FormulaErrors & (feBlankInside | feTooLong)))
        St = CompileExpression(T);
    return FormulaErrors == 0;
}

QString TFormulaCompiler::NormalizeFormula(const QString &Text, QString *Shown)
{
    // Only Latin letters have a case in the language; others are refused below.
    QString T = Text;
    for (QChar &c : T)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    for (int i = 1; i < T.size(); ++i) {
        if (!isBlank(T[i]) || !(isFig(T[i - 1]) || isLet(T[i - 1])))
            continue;
        int j = i;
        while (j < T.size() - 1 && isBlank(T[j]))
            ++j;
        if (isFig(T[j]) || isLet(T[j])) {
            setFlag(feBlankInside);
            return QString();
        }
        i = j;
    }
    QString packed;
    packed.reserve(T.size());
    int runs = 0;
    for (const QChar c : T) {
        if (isBlank(c))
            continue;
        if (!isAllSymbol(c))
            setFlag(feBadSymbol);
        if (isOperandChar(c) && (packed.isEmpty() || !isOperandChar(packed.back())))
            ++runs;
        packed += c;
    }
    T = packed;
    // Every operand becomes an element at least: a longer text cannot fit.
    if (runs > MaxFormulaElements) {
        setFlag(feTooLong);
        return QString();
    }
    for (int i = 0; i + 1 < T.size(); ++i) {
        if (T[i] == u'(' && T[i + 1] == u')')
            setFlag(feEmptyBrackets);
        if (T[i] == u')' && (isFig(T[i + 1]) || isLet(T[i + 1]) || T[i + 1] == u'('))
            setFlag(feOperationAfterBracket);
    }
    CheckFunctionNesting(T, -1, 0);
    if (T.contains(QLatin1String("><")) || T.contains(QLatin1String("=<")) || T.contains(QLatin1String("=>")))
        setFlag(feWrongComparison);
    if (Shown)
        *Shown = SpaceOperators(T);
    return T;
}

void TFormulaCompiler::CheckArgumentChars(QStringView A)
{
    if (A.isEmpty())
        setFlag(feMissingParameter);
    for (const QChar c : A)
        if (!isAllSymbolNoIF(c)) {
            setFlag(feBadSymbol);
            break;
        }
}

void TFormulaCompiler::CheckFunctionNesting(QString T, int F, int depth)
{
    if (depth > kMaxDepth) {
        setFlag(feTooDeep);
        return;
    }
    const int n = F < 0 ? 1 : FunctTable[F].Arg;
    int from = 0;
    for (;;) {
        const TFound r = FindFunctionName(T, from);
        if (r.Row < 0) {
            for (int i = 1; i <= n; ++i) {
                if (i == n) {
                    CheckArgumentChars(T);
                    break;
                }
                const int p = T.indexOf(u';');
                if (F != kIF && i == 1)
                    CheckArgumentChars(p < 0 ? QStringView() : QStringView(T).left(p));
                // Every argument is written: a missing one would be compiled
                // as a copy of the last, an empty one as nothing at all.
                if (p < 0 || (F == kIF && p == 0))
                    setFlag(feMissingParameter);
                if (p >= 0)
                    T = T.mid(p + 1);
            }
            return;
        }
        const int at = r.At;
        QStringView rest = QStringView(T).mid(at + r.Name.size());
        const std::uint32_t before = FormulaErrors;
        const QString inside = ExtractBracket(rest).toString();
        if (FormulaErrors != before)
            return;
        // The call is where its name was found: no letters come before it.
        T.replace(at, r.Name.size() + inside.size() + 2, QStringLiteral("1"));
        from = at;
        CheckFunctionNesting(inside, r.Row, depth + 1);
    }
}

QStringView TFormulaCompiler::ExtractBracket(QStringView &E)
{
    if (E.isEmpty() || E.front() != u'(') {
        setFlag(feNoOpening);
        return {};
    }
    int level = 0;
    for (int i = 0; i < E.size(); ++i) {
        if (E[i] == u'(')
            ++level;
        else if (E[i] == u')')
            --level;
        if (level == 0) {
            const QStringView inside = E.mid(1, i - 1);
            E = E.mid(i + 1);
            return inside;
        }
    }
    setFlag(feNoClosing);
    const QStringView inside = E.mid(1);
    E = E.mid(E.size());
    return inside;
}

QString TFormulaCompiler::ReadOperand(QStringView &E)
{
    int i = 0;
    while (i < E.size() && isOperandChar(E[i]))
        ++i;
    const QString t = E.left(i).toString();
    E = E.mid(i);
    if (t.isEmpty())
        return t;
    const QChar first = t.front();
    if (isFuncLetter(first)) {
        if (FunctionIndex(t) < 0)
            setFlag(feUnknownFunction);
    } else if (first == u'@') {
        // An address is eight characters; the lookup decides whether it exists.
        const QString tma = t.mid(1);
        if (tma.size() != 8 || !FLookup || FLookup(tma).isEmpty())
            setFlag(feUnknownTMA);
    } else if (first == u'$') {
        for (int k = 1; k < t.size(); ++k)
            if (!isFig(t[k])) {
                setFlag(feNesting);
                break;
            }
    } else {
        int points = 0, digits = 0;
        for (const QChar c : t)
            if (c == u'.')
                ++points;
            else if (isFig(c))
                ++digits;
            else
                points = 2;
        // A lone "." is no number (it would be stored as 0).
        if (points > 1 || digits == 0)
            setFlag(feBadNumber);
    }
    return t;
}

void TFormulaCompiler::append(TStack &P, const QString &id, const QString &op)
{
    if (P.count() >= MaxFormulaElements) {
        setFlag(feTooLong);
        return;
    }
    P.add(id, op);
}

void TFormulaCompiler::appendStack(TStack &P, const TStack &Q)
{
    if (P.count() + Q.count() > MaxFormulaElements) {
        setFlag(feTooLong);
        return;
    }
    P.FId << Q.FId;
    P.Oprn << Q.Oprn;
}

TStack TFormulaCompiler::CompileExpression(QStringView E)
{
    TStack P;
    const Guard guard(*this);
    if (!guard.ok)
        return P;
    QList<QChar> S;
    QString N;
    auto attach = [&P](const QString &t) {
        if (!P.FId.isEmpty())
            P.FId.last() = t;
    };
    auto pop = [&](const QString &next, bool keep) {
        if (S.isEmpty())
            return;
        const QChar t = S.last();
        if (t == u'*' || t == u'/' || t == u'^') {
            append(P, QString(), QString(t));
            S.removeLast();
        } else if (next.startsWith(u'*') || next.startsWith(u'/')) {
            if (!keep)
                append(P, QString(), QStringLiteral("^"));
        } else {
            append(P, QString(), QString(t));
            S.removeLast();
        }
    };
    auto popAll = [&](const QString &next) {
        while (!S.isEmpty() && !flagged())
            pop(next, false);
    };
    auto isFunction = [](const QString &t) { return FunctionIndex(t) >= 0; };

    // The start.
    if (startsWith(E, [](QChar c) { return c == u'+' || c == u'-'; })) {
        append(P, QStringLiteral("0"), QStringLiteral("^"));
    } else if (startsWith(E, [](QChar c) { return c == u'*' || c == u'/'; })) {
        setFlag(feExtraMulDiv);
    } else if (startsWith(E, isOperandChar)) {
        const QString t = ReadOperand(E);
        if (!isFunction(t)) {
            S << u'^';
            pop(QString(), false);
            attach(t);
            if (!E.isEmpty() && !isOperation(E.front()))
                setFlag(feOperationAfterBracket);
        } else if (E.isEmpty()) {
            setFlag(feFunctionNoArgument);
        } else {
            const QString A = ExtractBracket(E).toString();
            const TStack Q = CompileFunction(t, A);
            if (A.isEmpty())
                setFlag(feFunctionNoParameter);
            if (!flagged())
                appendStack(P, Q);
        }
    }

    // The rounds.
    while (!E.isEmpty()) {
        const qsizetype before = E.size();
        if (isOthers(E.front()))
            setFlag(feSpecialSign);
        if (flagged())
            break;
        if (isOperation(E.front())) {
            S << E.front();
            E = E.mid(1);
            if (E.isEmpty()) {
                setFlag(feExtraOperation);
                break;
            }
            if (!isBracket(E.front())) {
                if (!isOperandChar(E.front())) {
                    setFlag(isOperation(E.front()) ? feTwoOperations : feBadIdentifier);
                    break;
                }
                const QString t = ReadOperand(E);
                if (E.isEmpty()) {
                    if (!isFunction(t)) {
                        pop(QString(), false);
                        attach(t);
                    } else {
                        setFlag(feFunctionNoArgument);
                    }
                    break;
                }
                if (isFunction(t)) {
                    const QString A = ExtractBracket(E).toString();
                    const TStack Q = CompileFunction(t, A);
                    if (flagged())
                        break;
                    appendStack(P, Q);
                    if (E.isEmpty()) {
                        pop(QString(), false);
                        break;
                    }
                }
                N = E.front();
                if (!isOperation(E.front())) {
                    setFlag(feExtraOperation);
                    break;
                }
                pop(N, false);
                if (!isFunction(t))
                    attach(t);
                if (N == u"+" || N == u"-")
                    popAll(N);
            }
        }
        if (startsWith(E, isOperandChar)) {
            S << u'^';
            const QString t = ReadOperand(E);
            if (!isFunction(t)) {
                pop(N, false);
                attach(t);
            } else if (!E.isEmpty()) {
                const QString A = ExtractBracket(E).toString();
                const TStack Q = CompileFunction(t, A);
                if (A.isEmpty())
                    setFlag(feFunctionNoParameter);
                if (flagged())
                    break;
                appendStack(P, Q);
            } else {
                setFlag(feFunctionNoArgument);
            }
        }
        if (E.isEmpty() || flagged())
            break;
        if (!isBracket(E.front())) {
            // Nothing of this round could read the text: it fits nowhere.
            if (E.size() == before && !isOperation(E.front())) {
                setFlag(feSpecialSign);
                break;
            }
            continue;
        }
        const QStringView G = ExtractBracket(E);
        const TStack Q = CompileExpression(G);
        if (flagged())
            break;
        appendStack(P, Q);
        if (S.isEmpty())
            continue;
        N = E.isEmpty() ? QString() : QString(E.front());
        if (!N.isEmpty() && !isOperation(N.front())) {
            setFlag(feOperationAfterBracket);
            break;
        }
        pop(N, true);
        if (N == u"+" || N == u"-")
            popAll(N);
    }
    popAll(QString());
    return P;
}

TStack TFormulaCompiler::CompileFunction(const QString &Name, QString A)
{
    TStack P;
    const Guard guard(*this);
    if (!guard.ok)
        return P;
    const int row = FunctionIndex(Name);
    const int n = row < 0 ? 1 : FunctTable[row].Arg;
    QList<TStack> K;
    int from = 0;
    for (;;) {
        const TFound r = FindFunctionName(A, from);
        if (r.Row >= 0) {
            const int at = r.At;
            QStringView rest = QStringView(A).mid(at + r.Name.size());
            const QString inside = ExtractBracket(rest).toString();
            if (flagged())
                return P;
            A.replace(at, r.Name.size() + inside.size() + 2, QStringLiteral("$") + number3(int(K.size())));
            from = at;
            K << CompileFunction(r.Name, inside);
            continue;
        }
        if (row != kIF) {
            P = CompileExpression(TakeArgument(A));
            for (int i = 2; i <= n; ++i)
                appendStack(P, CompileExpression(TakeArgument(A)));
            append(P, QString(), Name);
            SubstituteCalls(P, K);
        } else {
            TStack C = CompileCondition(TakeArgument(A));
            SubstituteCalls(C, K);
            TStack T = CompileExpression(TakeArgument(A));
            SubstituteCalls(T, K);
            append(C, QString::number(T.count() + 2), QStringLiteral("?"));
            appendStack(C, T);
            TStack X = CompileExpression(A);
            SubstituteCalls(X, K);
            append(C, QString::number(X.count() + 1), QStringLiteral("!"));
            appendStack(C, X);
            P = C;
        }
        return P;
    }
}

void TFormulaCompiler::SubstituteCalls(TStack &P, const QList<TStack> &K)
{
    for (int i = 0; i < K.size(); ++i) {
        const QString holder = QStringLiteral("$") + number3(i);
        const int at = int(P.FId.indexOf(holder));
        if (at < 0)
            continue;
        const QString op = P.Oprn[at];
        TStack Q = K[i];
        if (op != u"^")
            Q.add(QString(), op);
        if (P.count() - 1 + Q.count() > MaxFormulaElements) {
            setFlag(feTooLong);
            return;
        }
        P.FId.removeAt(at);
        P.Oprn.removeAt(at);
        for (int k = 0; k < Q.count(); ++k) {
            P.FId.insert(at + k, Q.FId[k]);
            P.Oprn.insert(at + k, Q.Oprn[k]);
        }
    }
}

TStack TFormulaCompiler::CompileCondition(const QString &Cond)
{
    TStack C;
    QStringList pieces;
    QString current;
    for (const QChar c : Cond) {
        if (isLogicOp(c)) {
            if (!current.isEmpty()) {
                pieces << current;
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        pieces << current;
    if (pieces.size() > MaxFormulaElements) {
        setFlag(feTooLong);
        return C;
    }
    QString skeleton;
    int from = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        pieces[i] = StripUnbalanced(pieces[i]);
        const int at = pieces[i].isEmpty() ? -1 : int(Cond.indexOf(pieces[i], from));
        if (at < 0)
            continue;
        skeleton += Cond.mid(from, at - from) + number3(i);
        from = at + int(pieces[i].size());
    }
    skeleton += Cond.mid(from);
    const TStack L = CompileLogic(skeleton);
    QStringList types;
    // A skeleton left half-read has no types to check.
    if (flagged() || !CheckLogicTypes(L, types))
        return C;
    for (int e = 0; e < L.count(); ++e) {
        if (!L.FId[e].isEmpty()) {
            // An operand of the skeleton is the number of a piece exactly as
            // it was written there; anything else (a piece number run into
            // text the pieces left behind) has no arithmetic to stand for.
            bool ok = false;
            const int piece = L.FId[e].toInt(&ok);
            if (!ok || piece < 0 || piece >= pieces.size() || number3(piece) != L.FId[e]) {
                setFlag(feBadLogic);
                return TStack();
            }
            const TStack Q = CompileExpression(pieces[piece]);
            if (flagged())
                return TStack();
            if (Q.count() == 0) {
                setFlag(feMissingParameter);
                return TStack();
            }
            appendStack(C, Q);
        }
        if (L.Oprn[e] != u"^")
            append(C, types.value(e), L.Oprn[e]);
    }
    return C;
}

TStack TFormulaCompiler::CompileLogic(QStringView S)
{
    TStack L;
    const Guard guard(*this);
    if (!guard.ok)
        return L;
    QStringList stack; // two-character codes
    QString N;
    auto attach = [&L](const QString &d) {
        if (!L.FId.isEmpty())
            L.FId.last() = d;
    };
    auto isComparison = [](const QString &t) { return isLogicC(t.front()); };
    auto pop = [&](const QString &next) {
        if (stack.isEmpty())
            return;
        const QString t = stack.last();
        const QChar n = next.isEmpty() ? QChar() : next.front();
        bool stays = false;
        if (t == u"^ " || t == u"~ ")
            stays = false;
        else if (isComparison(t))
            stays = n == u'&' || n == u'|' || n == u'~';
        else if (t == u"| ")
            stays = n == u'&' || n == u'~';
        else if (t == u"& ")
            stays = n == u'~';
        if (stays) {
            append(L, QString(), QStringLiteral("^"));
        } else {
            append(L, QString(), t.trimmed());
            stack.removeLast();
        }
    };
    auto popAfter = [&](const QString &next) {
        if (next.isEmpty())
            return;
        if (isLogicC(next.front())) {
            while (!stack.isEmpty() && !flagged())
                pop(next);
        } else if (next.front() == u'|') {
            while (!stack.isEmpty() && !isComparison(stack.last()) && !flagged())
                pop(next);
        }
    };
    auto readLogicOp = [&]() {
        QString code = QString(S.front()) + QLatin1Char(' ');
        if (S.size() > 1 && isLogicOp(S[1]) && S[1] != u'~') {
            if (isLogicC(S[0]) && isLogicC(S[1]) && S[0] != S[1]) {
                code = S.left(2).toString();
                S = S.mid(2);
                return code;
            }
            setFlag(feBadLogic);
        }
        S = S.mid(1);
        return code;
    };
    // A negated group: "~" is taken, the group must follow.
    auto negation = [&]() {
        stack << QStringLiteral("~ ");
        S = S.mid(1);
        if (!startsWith(S, isBracket)) {
            setFlag(feNotTypes);
            return false;
        }
        const QStringView G = ExtractBracket(S);
        const TStack Q = CompileLogic(G);
        if (flagged())
            return false;
        appendStack(L, Q);
        pop(QString());
        return true;
    };

    if (startsWith(S, [](QChar c) { return c == u'~'; }))
        negation();
    else if (startsWith(S, isLogicOp))
        setFlag(feExtraLogic);

    while (!S.isEmpty()) {
        const qsizetype before = S.size();
        if (isOthers(S.front()))
            setFlag(feSpecialSign);
        if (flagged())
            break;
        if (isLogicOp(S.front())) {
            if (S.front() == u'~')
                setFlag(feNoLogicBeforeNot);
            stack << readLogicOp();
            if (S.isEmpty())
                setFlag(feExtraLogic);
            if (flagged())
                break;
            if (!isBracket(S.front())) {
                if (S.front() == u'~') {
                    if (!negation())
                        break;
                    continue;
                }
                if (isLogicOp(S.front())) {
                    setFlag(feBadLogic);
                    break;
                }
                const QString d = ReadDigits(S);
                if (S.isEmpty()) {
                    pop(QString());
                    attach(d);
                    break;
                }
                N = S.front();
                if (!isLogicOp(S.front())) {
                    setFlag(feBadLogic);
                    break;
                }
                pop(N);
                attach(d);
                popAfter(N);
            }
        }
        if (S.isEmpty() || flagged())
            break;
        if (isFig(S.front())) {
            stack << QStringLiteral("^ ");
            const QString d = ReadDigits(S);
            pop(N);
            attach(d);
        }
        if (S.isEmpty() || flagged())
            break;
        if (!isBracket(S.front())) {
            if (S.size() == before && !isLogicOp(S.front())) {
                setFlag(feBadLogic);
                break;
            }
            continue;
        }
        const QStringView G = ExtractBracket(S);
        const TStack Q = CompileLogic(G);
        if (flagged())
            break;
        appendStack(L, Q);
        if (stack.isEmpty())
            continue;
        N = S.isEmpty() ? QString() : QString(S.front());
        if (!N.isEmpty() && !isLogicOp(N.front())) {
            setFlag(feBadLogic);
            break;
        }
        popAfter(N);
    }
    while (!stack.isEmpty() && !flagged())
        pop(QString());
    return L;
}

bool TFormulaCompiler::CheckLogicTypes(const TStack &L, QStringList &Types)
{
    QList<int> types;
    bool ok = true;
    Types.clear();
    for (int e = 0; e < L.count(); ++e) {
        if (!L.FId[e].isEmpty())
            types << 0;
        Types << QString::number(types.isEmpty() ? 0 : types.last());
        const QString &op = L.Oprn[e];
        if (op.isEmpty() || !isLogicOp(op.front()))
            continue;
        const QChar o = op.front();
        if (o == u'~') {
            if (types.isEmpty() || types.last() != 1)
                ok = false;
            continue;
        }
        if (types.size() < 2) {
            ok = false;
            types.clear();
            continue;
        }
        const int a = types[types.size() - 2], b = types.last();
        if (isLogicC(o) ? a != b : (a != 1 || b != 1))
            ok = false;
        types[types.size() - 2] = 1;
        types.removeLast();
    }
    if (types.isEmpty() || types.first() != 1)
        ok = false;
    if (!ok)
        setFlag(feLogicTypes);
    return ok;
}
