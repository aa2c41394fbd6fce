// The formula checker and compiler: programs, flags and their messages,
// the spaced text, and hostile texts that must end in messages.

#include "telemetry/FormulaCompiler.h"

#include <gtest/gtest.h>


namespace
{

// Writes each element as operand and operation. m() is the last index, not the count, hence the
// <=; a program without elements gives an empty string.
QString program(const TStack &s)
{
    QStringList out;
    for (int i = 0; i <= s.m(); ++i)
        out << QStringLiteral("(%1,%2)").arg(s.FId[i], s.Oprn[i]);
    return out.join(QLatin1Char(' '));
}

// The name lookup handed to the compiler. An empty name means that the address is unknown, which
// the compiler reports as feUnknownTMA.
QString known(const QString &tma)
{
    return tma == u"10000001" || tma == u"80000002" ? QStringLiteral("ПС Южная Ток") : QString();
}

} // namespace

TEST(FormulaCompiler, ProgramsAndFlags)
{
    // The programs read as stack code: ^ pushes, an operation with an operand changes the top, and
    // one without joins the top two. So 1-2*3*4 pushes 1 and 2, multiplies by 3 and 4 to get 24,
    // and subtracts for -23. In an IF, the 3 of (3,?) is the distance to the start of the else
    // value, and the 2 of (2,!) the distance past it.
    const struct {
        const char *text;
        std::uint32_t flags;
        const char *program; // checked when not null
    } cases[] = {
        {"", 0, "(0,^)"},
        {"-1+2", 0, "(0,^) (1,-) (2,+)"},
        {"(1+2)*(3-4)", 0, "(1,^) (2,+) (3,^) (4,-) (,*)"},
        {"1-2*3*4", 0, "(1,^) (2,^) (3,*) (4,*) (,-)"},
        {"1+ABS(2)*3", 0, "(1,^) (2,^) (,ABS) (,^) (3,*) (,+)"},
        {"POWER(1;2)/3", 0, "(1,^) (2,^) (,POWER) (3,/)"},
        {"IF(1>2;3;4)", 0, "(1,^) (2,^) (0,>) (3,?) (3,^) (2,!) (4,^)"},
        {"if((1<2)&(3<4);5;6)", 0, "(1,^) (2,^) (0,<) (3,^) (4,^) (0,<) (1,&) (3,?) (5,^) (2,!) (6,^)"},
        {"abs(tanh(1))", 0, "(1,^) (,TANH) (,ABS)"},
        {"POWER(TANH(1);2)", 0, "(1,^) (,TANH) (2,^) (,POWER)"},
        {"@10000001*2", 0, "(@10000001,^) (2,*)"},
        {"2,5", feOperationAfterBracket | feSpecialSign, nullptr},
        {"2.5.1", feBadNumber, nullptr},
        {"ABS()", feFunctionNoParameter | feMissingParameter | feEmptyBrackets, nullptr},
        {"1 2", feBlankInside, ""},
        {"IF(1<2&3<4;5;6)", feLogicTypes, nullptr},
        {"@99999999+1", feUnknownTMA, nullptr},
        {"@1000000+1", feUnknownTMA, nullptr},
        {"1+", feExtraOperation, nullptr},
        {"*2", feExtraMulDiv, nullptr},
        {"1++2", feTwoOperations, nullptr},
        {"(1+2", feNoClosing, nullptr},
        {"XYZ(1)", feUnknownFunction | feOperationAfterBracket, nullptr},
        {"1<2", feBadSymbol | feOperationAfterBracket, nullptr},
        {"IF(1=<2;3;4)", feWrongComparison, nullptr},
        {"1#2", feBadSymbol | feOperationAfterBracket, nullptr},
        {"ПС+1", feBadSymbol, nullptr},
    };
    for (const auto &c : cases) {
        TFormulaCompiler f(known);
        const bool ok = f.Check(QString::fromUtf8(c.text));
        // Compares the whole set of flags, so an additional message for a text fails the case too.
        EXPECT_EQ(f.FormulaErrors, c.flags) << c.text << " got 0x" << std::hex << f.FormulaErrors;
        EXPECT_EQ(ok, c.flags == 0) << c.text;
        // A null program is not compared, while an empty string demands a program without
        // elements, as for "1 2".
        if (c.program) {
            EXPECT_EQ(program(f.St), QString::fromUtf8(c.program)) << c.text;
        }
    }
}

// Texts the evaluator could not run, or would run to a value the text does
// not say, are refused with a message; what was accepted before still is.
TEST(FormulaCompiler, RefusesWhatWouldCompileToAWrongProgram)
{
    // Only one flag is named for each text, since a broken text may set others as well; the test
    // below therefore uses & and not equality.
    const struct {
        const char *text;
        std::uint32_t flag; // one flag that must be among those set
    } refused[] = {
        {"IF(1(<)+1;3;4)", feBadLogic},
        {"IF((1<2)1;3;4)", feOperationAfterBracket},
        {".", feBadNumber},
        {"1+.", feBadNumber},
        {"IF(1>2;3)", feMissingParameter},
        {"IF(1>2;;4)", feMissingParameter},
        {"IF(1>2;3;)", feMissingParameter},
        {"IF(;3;4)", feMissingParameter},
        {"ABS(IF(1>2;3))", feMissingParameter},
    };
    for (const auto &c : refused) {
        TFormulaCompiler f(known);
        EXPECT_FALSE(f.Check(QString::fromUtf8(c.text))) << c.text;
        EXPECT_TRUE(f.FormulaErrors & c.flag) << c.text << " got 0x" << std::hex << f.FormulaErrors;
        // A refusal without a message would leave the user with no reason, so every refused text
        // must produce one.
        EXPECT_FALSE(FormulaErrorText(f.FormulaErrors).isEmpty()) << c.text;
    }
    const struct {
        const char *text, *program;
    } accepted[] = {
        {".5+1", "(.5,^) (1,+)"},
        {"5.", "(5.,^)"},
        {"IF(~(1>2);3;4)", "(1,^) (2,^) (0,>) (1,~) (3,?) (3,^) (2,!) (4,^)"},
        {"IF((1<2)|(@10000001>=4);ABS(-1);IF(1=1;2;3))", nullptr},
    };
    for (const auto &c : accepted) {
        TFormulaCompiler f(known);
        QString shown;
        EXPECT_TRUE(f.Check(QString::fromUtf8(c.text), &shown))
            << c.text << " got 0x" << std::hex << f.FormulaErrors;
        if (c.program) {
            EXPECT_EQ(program(f.St), QString::fromUtf8(c.program)) << c.text;
        }
        // The stored (spaced) text reads back to the same program.
        TFormulaCompiler again(known);
        QString shownAgain;
        EXPECT_TRUE(again.Check(shown, &shownAgain)) << shown.toStdString();
        // Spacing must not change the meaning, and spacing a text that is already spaced must
        // change nothing; otherwise a formula would drift each time it is opened and stored.
        EXPECT_EQ(program(again.St), program(f.St)) << shown.toStdString();
        EXPECT_EQ(shownAgain, shown);
    }
}

TEST(FormulaCompiler, MessagesInReportOrder)
{
    // The message for the bracket comes first although its flag is written second: the order
    // belongs to FormulaErrorText(), not to the caller.
    EXPECT_EQ(FormulaErrorText(feSpecialSign | feOperationAfterBracket),
              "Ожидали операцию (+,-,*,/) после закрывающей скобки. Вы используете специфический знак в не том месте. ");
    EXPECT_EQ(FormulaErrorText(feBlankInside),
              "Внутри числа, адреса ТМА или названия функции\n\rесть пробел или они написаны в двух строках. ");
    EXPECT_EQ(FormulaErrorText(feUnknownTMA | feBadNumber),
              "Неожиданный адрес ТМА. Длина не равна 8 или не цифра в адресе. "
              "Внутри числа должны быть только цифры или ','. ");
    // The empty text of a check is shown as 0; a blank inside a name leaves the text as it was.
    TFormulaCompiler f(known);
    QString shown;
    // The text is spaced even when the formula is refused. Outside an IF the comparison is not
    // recognised as one sign, so "<=" comes out as "< =".
    f.Check("1+2*(3-4)<=5", &shown);
    EXPECT_EQ(shown, "1 + 2 * (3 - 4) < =5");
    f.Check("12 3+1", &shown);
    EXPECT_EQ(shown, "12 3+1");
    // Blanks alone count as an empty formula, whose program is a single pushed 0.
    f.Check("  ", &shown);
    EXPECT_EQ(shown, "0");
}

TEST(FormulaCompiler, HostileTextsEndInMessages)
{
    const QString deep = QString(50000, u'(') + QStringLiteral("1") + QString(50000, u')');
    const QString calls = QStringLiteral("ABS(").repeated(20000) + QStringLiteral("1") + QString(20000, u')');
    // 3001 ones joined by plus signs, with no nesting, so this text tests the limit on elements
    // and not the one on depth.
    const QString wide = QStringLiteral("1+").repeated(3000) + QStringLiteral("1");
    const QString opens = QString(100000, u'(');
    const QString junk = QString(100000, QChar(0x0416));
    const QString semis = QStringLiteral("IF(;;;;;").repeated(2000);
    for (const QString &text : {deep, calls, wide, opens, junk, semis}) {
        TFormulaCompiler f(known);
        EXPECT_FALSE(f.Check(text));
        EXPECT_FALSE(FormulaErrorText(f.FormulaErrors).isEmpty());
        // The limit on elements holds for the partial program left behind by a refused text too.
        EXPECT_LE(f.St.count(), MaxFormulaElements);
    }
    TFormulaCompiler f(known);
    // Apart from its length this formula is correct, and the next one is balanced and merely too
    // deep, so each reaches the limit it is meant for.
    f.Check(wide);
    EXPECT_TRUE(f.FormulaErrors & feTooLong);
    f.Check(deep);
    EXPECT_TRUE(f.FormulaErrors & feTooDeep);
}

TEST(FormulaCompiler, FunctionTable)
{
    // The search ignores case and compares whole names: ABSX does not match ABS.
    EXPECT_EQ(FunctionIndex("abs"), 3);
    EXPECT_EQ(FunctionIndex("TRUNC"), 18);
    EXPECT_EQ(FunctionIndex("ABSX"), -1);
    // Res follows from the position, for example 19006 for ABS at index 3. An entry inserted in
    // the middle would shift the numbers of all entries after it.
    for (int i = 0; i < FunctCount; ++i)
        EXPECT_EQ(FunctTable[i].Res, 19000 + 2 * i);
}
