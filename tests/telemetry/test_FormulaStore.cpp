// Storing formulas, the evaluation order of computed parameters, the trial
// value and the server's error letters, on both engines.

#include "TelemetryFixture.h"

#include "platform/db/OraclePackage.h"
#include "platform/db/StatementTrace.h"
#include "telemetry/PropTma.h"
#include "telemetry/TmaProcedures.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>

// Runs the formula frame against a database and compares what it leaves in BAL_FORM and BALANS,
// and what its message boxes say, with expected text. A test first fills tables with run() or
// addParam(), then goes through save(), which types into the frame and settles the transaction,
// and at last reads back with rows(), order() or text(). The frame works on the session the
// queries use, so a rollback in save() is visible to the next check. The last test in the file
// needs no database: it feeds hand-written program rows straight to EvaluateProgram.
class FormulaStoreTest : public TelemetryDbTest
{
protected:
    // The base SetUp may skip the test, and a skip merely returns from that function, so the
    // derived part has to ask IsSkipped() itself before it touches the database. The loop adds
    // parameters 80000002 to 80000005, and the frame is built after them so that RefreshCB() runs
    // with the parameters in place.
    void SetUp() override
    {
        TelemetryDbTest::SetUp();
        if (IsSkipped())
            return;
        RegisterTelemetryProcedures();
        for (int i = 2; i <= 5; ++i)
            addParam(QStringLiteral("8000000%1").arg(i), QStringLiteral("Расчёт %1").arg(i), 12, 300);
        frame = std::make_unique<TTMAProp>();
        frame->RefreshCB();
    }
    // GoogleTest calls TearDown even after a skipped SetUp, where frame is still null; reset()
    // accepts that. The frame goes before the base class takes down the fixture it works with.
    void TearDown() override
    {
        frame.reset();
        TelemetryDbTest::TearDown();
    }
    // Saves a formula as the frame's save does: one transaction, committed
    // when it succeeded, rolled back otherwise.
    bool save(const QString &code, const QString &formula, const QString &comment = QString())
    {
        frame->ETMA->setText(code);
        frame->E_Formula->setPlainText(formula);
        frame->M_Comment->setPlainText(comment);
        const bool ok = frame->SaveFormula(code);
        if (ok)
            base->ADatabase->Commit();
        else
            base->ADatabase->Rollback();
        return ok;
    }
    QStringList order() { return rows("SELECT BAL_CODE, PRIOR_ FROM BAL_FORM ORDER BY PRIOR_"); }
    // Turns a result into one comma-joined string per record, so a whole table compares in one
    // EXPECT_EQ. A null field becomes the word NULL, which keeps it apart from an empty or zero
    // value.
    QStringList rows(const QString &sql)
    {
        TOracleQuery q;
        q.Session = base->ADatabase;
        q.SetSQLText(sql);
        q.Execute();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            QStringList r;
            for (int i = 0; i < q.FieldCount(); ++i)
                r << (q.Field(i).IsNull() ? QStringLiteral("NULL") : q.Field(i).AsString());
            out << r.join(',');
        }
        return out;
    }
    std::unique_ptr<TTMAProp> frame;
};

TEST_P(FormulaStoreTest, RowsOfAProgramAndTheFirstOrder)
{
    run("INSERT INTO BAL_FORM (BAL_CODE, FORMULA, PRIOR_) VALUES ('80000005', '1', 7)");
    ASSERT_TRUE(save("80000002", "1+2*3", "Комментарий с 'апострофом'"));
    // The program is in postfix order, and an operand may sit in the same row as its operator. For
    // 1+2*3: push 1, push 2, multiply the top by 3 to get 6, then a "+" without operand adds the
    // two stacked values, giving 7.
    EXPECT_EQ(rows("SELECT TMA, DIGIT, NUM, SIGN FROM BALANS WHERE BAL_CODE = '80000002' ORDER BY NUM"),
              (QStringList{"NULL,1,0,^", "NULL,2,1,^", "NULL,3,2,*", "NULL,NULL,3,+"}));
    // The stored text is the formula rebuilt with spaces, not the typed string.
    EXPECT_EQ(text(base->ADatabase, "SELECT FORMULA FROM BAL_FORM WHERE BAL_CODE = '80000002'"), "1 + 2 * 3");
    EXPECT_EQ(text(base->ADatabase, "SELECT COMMENT_ FROM BAL_FORM WHERE BAL_CODE = '80000002'"),
              "Комментарий с 'апострофом'");
    // Created after 7, then numbered 0..n-1.
    EXPECT_EQ(order(), (QStringList{"80000005,0", "80000002,1"}));
}

TEST_P(FormulaStoreTest, OrderFollowsUseAndCyclesKeepNothing)
{
    // 70000002 is an average taken from 80000004. A formula that reads the average therefore
    // depends on 80000004 indirectly, a link that is found in AVERAGE_TMA and not in the formula
    // text.
    run("INSERT INTO AVERAGE_TMA (TMA, A_TMA, DEPTH) VALUES ('70000002', '80000004', 5)");
    addParam("70000002", "Среднее расчёта", 12, 300);
    // The dependent formula is saved first on purpose. Creation order would give 80000002 the
    // number 0, while the expected order puts it last, after 80000003 and 80000004.
    ASSERT_TRUE(save("80000002", "@70000002+@80000003"));
    ASSERT_TRUE(save("80000003", "@10000001*2"));
    ASSERT_TRUE(save("80000004", "5"));
    EXPECT_EQ(order(), (QStringList{"80000003,0", "80000004,1", "80000002,2"}))
        << "after its computed operand and the source of its average";

    // 80000002 already uses 80000003, so making 80000003 use 80000002 closes a ring. The order and
    // the program rows are recorded first, because a refused save has to leave both exactly as
    // they were.
    const QStringList before = order();
    const QStringList program = rows("SELECT NUM, SIGN FROM BALANS WHERE BAL_CODE = '80000003' ORDER BY NUM");
    EXPECT_FALSE(save("80000003", "@80000002+1"));
    EXPECT_EQ(order(), before);
    EXPECT_EQ(rows("SELECT NUM, SIGN FROM BALANS WHERE BAL_CODE = '80000003' ORDER BY NUM"), program);
    EXPECT_TRUE(askedTexts().join('|').contains("Кольцевая(ые) зависимость(и) среди расчетов"));
    EXPECT_TRUE(askedTexts().join('|').contains("Адрес: 80000003")) << askedTexts().join('|').toStdString();

    // A formula naming its own address is the shortest ring. It brings up a message of its own
    // besides the one about priorities, and the former text "5" survives.
    EXPECT_FALSE(save("80000004", "@80000004+1"));
    EXPECT_TRUE(askedTexts().join('|').contains("Нельзя вычислить расчёт через самого себя!"));
    EXPECT_TRUE(askedTexts().join('|').contains("Не могу раставить приоритеты!"));
    EXPECT_EQ(text(base->ADatabase, "SELECT FORMULA FROM BAL_FORM WHERE BAL_CODE = '80000004'"), "5")
        << "a formula that uses itself is not kept";
}

TEST_P(FormulaStoreTest, FailedCheckOrReadWritesNothing)
{
    // A decimal comma is refused in a formula, and the refusal leaves neither a BAL_FORM nor a
    // BALANS row behind.
    EXPECT_FALSE(save("80000002", "2,5"));
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM BAL_FORM"), 0);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM BALANS"), 0);
    // The links cannot be read: no order is a failed order.
    run("DROP TABLE AVERAGE_TMA");
    // "1+1" is a valid formula without references, so the failure can come just from ordering:
    // without AVERAGE_TMA the links are unreadable, and the save fails instead of keeping a
    // guessed order.
    EXPECT_FALSE(save("80000002", "1+1"));
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM BAL_FORM"), 0);
}

TEST_P(FormulaStoreTest, TrialValueAndServerErrors)
{
    // The trial value works on current values from MAIN: 2 * 3 + 1 = 7, shown with three decimals.
    run("UPDATE MAIN SET SOFT_VAL = 2 WHERE TMA = '10000001'");
    run("UPDATE MAIN SET SOFT_VAL = 3 WHERE TMA = '80000003'");
    ASSERT_TRUE(save("80000003", "3"));
    ASSERT_TRUE(save("80000002", "@10000001*@80000003+1"));
    frame->SMPropertyClick("80000002", 0);
    frame->TB_Get_Function_ResClick();
    EXPECT_EQ(answers.LastAsked().Text, "Значение расчета = 7.000");

    // The condition 2 > 1 picks the branch 1/0. Saving succeeds because the division fails at
    // evaluation time, so the trial answers with a message instead of a number.
    ASSERT_TRUE(save("80000004", "IF(@10000001>1;1/0;2)"));
    frame->ETMA->setText("80000004");
    frame->TB_Get_Function_ResClick();
    EXPECT_EQ(answers.LastAsked().Text, "Не могу посчитать текущий расчет!");

    // The date is bound as a variable, which avoids a date literal that both engines would have to
    // read alike. The letters ZN select the division text, and the box appends the stored time.
    run("UPDATE BAL_FORM SET ERROR_ = 'ZN', ERROR_DATE_TIME = :T WHERE BAL_CODE = '80000002'",
        {{"T", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))}});
    frame->ETMA->setText("80000002");
    frame->TBErrorClick();
    EXPECT_EQ(answers.LastAsked().Text, "Деление на нуль\n\rОшибка при вычислении расчета! \n\r"
                                        "Время записи последней ошибки : 04.03.2026  в 05:06:07.");
    // This parameter has a BAL_FORM row but no error in it, which gives the plain "no errors"
    // answer.
    frame->ETMA->setText("80000003");
    frame->TBErrorClick();
    EXPECT_EQ(answers.LastAsked().Text, "Не было ошибок при вычислении даного расчёта!");
}

TEST_P(FormulaStoreTest, TrialValueRefreshesTheComponentsAndKeepsTheTypedFormula)
{
    run("UPDATE MAIN SET SOFT_VAL = 1 WHERE TMA IN ('10000001', '10000002', '20000001')");
    // Three references give three component rows in BalansList, filled when the parameter is
    // opened.
    ASSERT_TRUE(save("80000002", "@10000001+@10000002*2+@20000001"));
    frame->SMPropertyClick("80000002", 0);
    ASSERT_EQ(frame->BalansList->topLevelItemCount(), 3);
    run("UPDATE MAIN SET SOFT_VAL = 4 WHERE TMA = '10000001'");
    frame->E_Formula->setPlainText("@10000001+1"); // typed, not yet saved
    // Repeating the trial is what would show rows piling up: appending would leave 12 rows after
    // three clicks, refreshing leaves 3.
    for (int i = 0; i < 3; ++i) {
        frame->TB_Get_Function_ResClick();
        EXPECT_TRUE(answers.LastAsked().Text.startsWith("Значение расчета = "))
            << answers.LastAsked().Text.toStdString();
    }
    ASSERT_EQ(frame->BalansList->topLevelItemCount(), 3) << "refreshed, not appended";
    EXPECT_EQ(frame->BalansList->topLevelItem(0)->text(2), "4.000") << "with the current values";
    EXPECT_EQ(frame->E_Formula->toPlainText(), "@10000001+1");
}

TEST_P(FormulaStoreTest, ErrorsOfAParameterNeverEvaluated)
{
    // No BAL_FORM row at all: nothing went wrong either.
    frame->SMPropertyClick("80000005", 0);
    // The count is taken before the click so that exactly one new box can be proven, whatever
    // opening the parameter may have asked.
    const std::size_t asked = answers.Asked().size();
    frame->TBErrorClick();
    ASSERT_EQ(answers.Asked().size(), asked + 1);
    EXPECT_EQ(answers.LastAsked().Text, "Не было ошибок при вычислении даного расчёта!");
    EXPECT_EQ(answers.LastAsked().DlgType, mtInformation);
}

TEST_P(FormulaStoreTest, MemoHintLooksEachAddressUpOnceAndQuietly)
{
    frame->SMPropertyClick("80000002", 0);
    frame->E_Formula->resize(400, 100);
    frame->E_Formula->setPlainText("@10000001+@99999999");
    int lookups = 0;
    // The trace sees statements as they are run and counts those that look up a parameter by
    // address. It captures the local counter by reference, so it has to be cleared before this
    // test ends.
    StatementTrace = [&](const TOracleSession *, const QString &sql) {
        if (sql.contains("MAIN.TMA = :TMA"))
            ++lookups;
    };
    frame->resize(900, 700);
    frame->show();
    // Aims at the middle of the character with index chars: the left edge of the text, plus the
    // width of what stands before it, plus half its own width. This holds while the text fits on
    // one line. The event goes to the viewport, since that is the widget of a QPlainTextEdit that
    // receives mouse moves.
    auto move = [this](int chars) {
        const QString text = frame->E_Formula->toPlainText();
        const QFontMetrics fm = frame->E_Formula->fontMetrics();
        const QRect r = frame->E_Formula->cursorRect(QTextCursor(frame->E_Formula->document()));
        const QPointF p(r.left() + fm.horizontalAdvance(text.left(chars)) +
                            fm.horizontalAdvance(text[chars]) / 2,
                        r.center().y());
        QMouseEvent e(QEvent::MouseMove, p, frame->E_Formula->viewport()->mapToGlobal(p), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame->E_Formula->viewport(), &e);
    };
    // Indexes 2, 4 and 6 lie in the first address and 13 and 15 in the second, as "+" is at 9 and
    // the next "@" at 10. The 25 moves must cost two queries, so a result is remembered per
    // address.
    for (int i = 0; i < 5; ++i)
        for (int c : {2, 4, 6, 13, 15})
            move(c);
    EXPECT_EQ(lookups, 2) << "one query per address";
    // A failing lookup shows no box on every move.
    run("DROP VIEW NAME_CP");
    // A new address forces a new lookup, which now fails. Five moves raise the count from 2 to 3
    // and no box appears, so a failure is remembered like a result.
    frame->E_Formula->setPlainText("@20000001");
    const std::size_t asked = answers.Asked().size();
    for (int i = 0; i < 5; ++i)
        move(3);
    StatementTrace = {};
    EXPECT_EQ(answers.Asked().size(), asked);
    EXPECT_EQ(lookups, 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, FormulaStoreTest, DBTEST_ENGINES);

TEST(FormulaEval, ElementMeanings)
{
    // Builds a row from address, number and sign, in that order.
    const auto row = [](const char *tma, const char *digit, const char *sign) {
        return TProgramRow{QString::fromLatin1(tma), QString::fromLatin1(digit), QString::fromLatin1(sign)};
    };
    // IF(1>2;3;4) and 1+ABS(-2)*3 with its empty "^".
    EXPECT_EQ(EvaluateProgram({row("", "1", "^"), row("", "2", "^"), row("", "0", ">"), row("", "3", "?"),
                               row("", "3", "^"), row("", "2", "!"), row("", "4", "^")},
                              {}),
              4);
    // 0 - 2 gives -2 and ABS makes it 2. The "^" without address or number must push nothing: then
    // 2 * 3 = 6 and 1 + 6 = 7, while a pushed zero would spoil the product.
    EXPECT_EQ(EvaluateProgram({row("", "1", "^"), row("", "0", "^"), row("", "2", "-"), row("", "", "ABS"),
                               row("", "", "^"), row("", "3", "*"), row("", "", "+")},
                              {}),
              7);
    // Three ways to fail, all reported by the same exception: a division by zero, an address with
    // no value supplied, and a "+" reached by a jump with nothing on the stack.
    EXPECT_THROW(EvaluateProgram({row("", "1", "^"), row("", "0", "/")}, {}), EFormulaEval);
    EXPECT_THROW(EvaluateProgram({row("10000001", "", "^")}, {}), EFormulaEval);
    EXPECT_THROW(EvaluateProgram({row("", "1", "!"), row("", "", "+")}, {}), EFormulaEval);
}
