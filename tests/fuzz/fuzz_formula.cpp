// Formula texts (typed, or FORMULA read from the server): the checker and
// compiler must answer with flags, and a program it accepts must evaluate
// or fail with an error letter.

#include "FuzzSupport.h"
#include "telemetry/FormulaCompiler.h"
#include "telemetry/TmaProcedures.h"

// Sends each input through TFormulaCompiler and, when it is accepted, rebuilds the compiled rows
// as a program for EvaluateProgram. Broken promises of the compiler end in a trap, while a
// rejected formula or an EFormulaEval is a normal result. The rows are read from the compiler's
// own St, so a program is built only after its error flags have been tested.
std::vector<QByteArray> FuzzSeeds()
{
    return {"1+2*3", "-1+2", "(1+2)*(3-4)", "1+ABS(2)*3", "POWER(1;2)/3", "IF(1>2;3;4)",
            "IF((1<2)&~(3<4);@10000001;TANH(1))", "2,5", "ABS()", "1 2", "IF(1<2&3<4;5;6)"};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("IF("), fuzz::quoted("@10000001"), fuzz::quoted("ABS("), fuzz::quoted("POWER("),
            fuzz::quoted(";"), fuzz::quoted("<="), fuzz::quoted("~("), fuzz::quoted("&")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    // Plain ASCII gives the same text twice. A lone byte 0xC1 becomes a replacement character as
    // UTF-8 but a letter as Latin-1, so both are tried.
    for (const QString &text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        TFormulaCompiler c([](const QString &tma) { return tma == u"10000001" ? QStringLiteral("x") : QString(); });
        QString shown;
        // Check must return true exactly when no error flag is set, so equality here is a
        // contradiction. The compiled rows must also stay within MaxFormulaElements.
        if (c.Check(text, &shown) == (c.FormulaErrors != 0) || c.St.count() > MaxFormulaElements)
            __builtin_trap();
        if (c.FormulaErrors) {
            if (FormulaErrorText(c.FormulaErrors).isEmpty())
                __builtin_trap();
            continue;
        }
        QList<TProgramRow> program;
        // m() is the last valid index, not the count, hence the inclusive bound.
        for (int i = 0; i <= c.St.m(); ++i) {
            const QString &id = c.St.FId[i];
            // An operand goes into one of two fields: "@10000001" gives "10000001" and an empty
            // second field, while "2" gives an empty first field and "2".
            program << TProgramRow{id.startsWith(u'@') ? id.mid(1) : QString(), id.startsWith(u'@') ? QString() : id,
                                   c.St.Oprn[i]};
        }
        try {
            EvaluateProgram(program, {{QStringLiteral("10000001"), 2.0}});
        } catch (const EFormulaEval &) {
        }
    }
    return 0;
}
