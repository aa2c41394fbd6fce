#pragma once

// The formula of a computed parameter (address 8...): its character classes,
// the function table, the checker with its error flags and messages, and the
// compiler from text to the postfix program of BALANS rows the server's
// evaluator executes. No database here: the lookup of a referenced parameter
// is handed in, so the checker runs alike in the frame, in tests and in the
// fuzz target.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>

// One compiled program: element i is (FId[i], Oprn[i]).
struct TStack {
    QStringList FId;
    QStringList Oprn;
    // Index of the last element; -1 without elements.
    int m() const { return int(Oprn.size()) - 1; }
    int count() const { return int(Oprn.size()); }
    void add(const QString &id, const QString &op)
    {
        FId << id;
        Oprn << op;
    }
};

// The most elements of a program (and pieces of a condition).
constexpr int MaxFormulaElements = 2251;

struct TExpositionFunct {
    int Res;
    int Arg;
    const char *Name;
    const char *LittleComment;
    const char *BigComment;
};
constexpr int FunctCount = 20;
extern const TExpositionFunct FunctTable[FunctCount];
// Row of the function (letter case ignored), or -1.
int FunctionIndex(const QString &Name);

// Error flags of a check, in the order their texts are reported.
enum TFormulaFlag : std::uint32_t {
    feExtraOperation = 0x1,
    feNoClosing = 0x10,
    feNoOpening = 0x20,
    feBadIdentifier = 0x40,
    feOperationAfterBracket = 0x2,
    feTwoOperations = 0x4,
    feExtraMulDiv = 0x8,
    feFunctionNoArgument = 0x80,
    feFunctionNoParameter = 0x100,
    feBadSymbol = 0x200,
    feSpecialSign = 0x400,
    feUnknownTMA = 0x8000,
    feUnknownFunction = 0x2000,
    feMissingParameter = 0x4000,
    feBadNumber = 0x1000,
    feNesting = 0x40000,
    feEmptyBrackets = 0x10000,
    feBlankInside = 0x20000,
    feExtraLogic = 0x200000,
    feBadLogic = 0x100000,
    feLogicTypes = 0x400000,
    feNotTypes = 0x800000,
    feNoLogicBeforeNot = 0x1000000,
    feWrongComparison = 0x2000000,
    // Beyond what the evaluator can hold.
    feTooLong = 0x4000000,
    feTooDeep = 0x8000000,
};

// The texts of the set flags, concatenated in report order.
QString FormulaErrorText(std::uint32_t Flags);

// The character classes of formula texts, as the frame shows them.
struct TFormulaCharSets {
    QString Figures, Letters, Operation, LogicOp, LogicC, AdOp, Brackets, OthersSymbol, AllSymbol, AllSymbolNoIF;
};
const TFormulaCharSets &FormulaCharSets();

// The text with a blank around every operator, ";" and logical sign.
QString SpaceOperators(const QString &T);

class TFormulaCompiler
{
public:
    // Name of a parameter for a reference (its address without "@"); empty
    // when there is no such parameter.
    using TNameLookup = std::function<QString(const QString &TMA)>;
    explicit TFormulaCompiler(TNameLookup Lookup = {});

    // Checks and compiles Text into St; Shown gets the text the memo shows
    // afterwards (Text itself when normalisation stopped). True without flags.
    bool Check(const QString &Text, QString *Shown = nullptr);

    std::uint32_t FormulaErrors = 0;
    TStack St;

    // The steps, public for the tests.
    QString NormalizeFormula(const QString &T, QString *Shown);
    TStack CompileExpression(QStringView E);

private:
    struct Guard;
    bool flagged() const { return FormulaErrors != 0; }
    void setFlag(std::uint32_t f) { FormulaErrors |= f; }
    void CheckFunctionNesting(QString T, int F, int depth);
    void CheckArgumentChars(QStringView A);
    QStringView ExtractBracket(QStringView &E);
    QString ReadOperand(QStringView &E);
    TStack CompileFunction(const QString &Name, QString A);
    TStack CompileCondition(const QString &Cond);
    TStack CompileLogic(QStringView S);
    bool CheckLogicTypes(const TStack &L, QStringList &Types);
    void SubstituteCalls(TStack &P, const QList<TStack> &K);
    void append(TStack &P, const QString &id, const QString &op);
    void appendStack(TStack &P, const TStack &Q);

    TNameLookup FLookup;
    int FDepth = 0;
};
