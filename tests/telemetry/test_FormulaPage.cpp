// The tools of the formula page: what they append, deleting the last piece,
// the pickers, the component tree and the memo hint.

#include "TelemetryFixture.h"

#include "support/MouseInput.h"
#include "telemetry/FormulaTools.h"
#include "telemetry/PropTma.h"
#include "telemetry/Tma_sel.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

TEST(FormulaPage, DialogsAndHints)
{
    TSelFunction f;
    // The dialog has its own order: ABS is row 0 here but index 3 in FunctTable, so a row number
    // is not an index into that table.
    EXPECT_EQ(f.L_Func->count(), 20);
    EXPECT_EQ(f.L_Func->item(0)->text(), "ABS");
    EXPECT_EQ(f.L_Func->item(18)->text(), "TANH");
    EXPECT_EQ(f.L_Func->item(19)->text(), "TRUNC");
    EXPECT_EQ(f.L_Function->text(), "ABS(x)");
    // The label with the parameters follows the current row, including one set by code.
    f.L_Func->setCurrentRow(10);
    EXPECT_EQ(f.L_Function->text(), "POWER(x; y)");

    TSelDigit d;
    EXPECT_FALSE(d.B_Ok->isEnabled());
    // The text grows as 1, 1., 1.5; the second point is dropped and the 2 still goes in.
    for (const char *k : {"1", ".", "5", ".", "2"})
        d.B_DigitClick(k);
    EXPECT_EQ(d.E_Digit->text(), "1.52") << "a second point is refused";
    EXPECT_TRUE(d.B_Ok->isEnabled());
    d.B_Clear->click();
    EXPECT_FALSE(d.B_Ok->isEnabled());

    QPlainTextEdit memo;
    TFZnak z;
    z.setFormula(&memo);
    for (const char *c : {"(", "1", "<=", ")"})
        z.SelToolBtnClick(c);
    EXPECT_EQ(memo.toPlainText(), "( 1  <= )");

    // Knows one address only, so the other address in the formula below gets the hint for an
    // unknown one.
    const auto name = [](const QString &t) { return t == u"10000001" ? QStringLiteral("ПС Южная Ток") : QString(); };
    const struct {
        // A character index into the text below, counted from 0: 1 is inside ABS, 6 and 17 are
        // inside the two addresses, and 26 is the point of 2.5. The bracket at 3 and the position
        // -1 belong to no piece and get the general hint.
        int pos;
        const char *hint;
    } hints[] = {
        {1, "Возвращает абсолютное значение аргумента x."},
        {6, "ПС Южная Ток"},
        {17, "Неизвестный (неправильный) номер TMA."},
        {26, "Это просто число!"},
        {3, "Здесь записана формула дорасчёта."},
        {-1, "Здесь записана формула дорасчёта."},
    };
    const QString text = "ABS(@10000001)+@10000009*2.5+1";
    for (const auto &h : hints)
        EXPECT_EQ(FormulaHintFor(text, h.pos, name), QString::fromUtf8(h.hint)) << h.pos;
}

class FormulaPageTest : public TelemetryDbTest
{
protected:
    void SetUp() override
    {
        TelemetryDbTest::SetUp();
        if (IsSkipped())
            return;
        // Created only after the base class is set up and the test is known to run; after a skip
        // the pointer stays null.
        frame = std::make_unique<TTMAProp>();
        frame->RefreshCB();
    }
    void TearDown() override
    {
        // Destroyed before the base class is taken down, in the reverse order of SetUp(). On a
        // null pointer reset() does nothing.
        frame.reset();
        TelemetryDbTest::TearDown();
    }
    std::unique_ptr<TTMAProp> frame;
};

TEST_P(FormulaPageTest, ToolsAppendAndDelete)
{
    // Makes 80000001 the current parameter, the address with which a picked one is compared
    // further down.
    frame->SMPropertyClick("80000001", 0);
    frame->E_Formula->setPlainText("12+@80");
    // One click removes a whole piece, not a character: first the unfinished address @80 with its
    // sign, then the plus.
    frame->TB_DeleteClick();
    EXPECT_EQ(frame->E_Formula->toPlainText(), "12+");
    frame->TB_DeleteClick();
    EXPECT_EQ(frame->E_Formula->toPlainText(), "12");

    QStringList texts;
    for (QAction *a : frame->SignPop->actions())
        if (a->menu())
            for (QAction *l : a->menu()->actions()) {
                // Each action appends to the formula, so it is emptied first to get the text of
                // one action alone.
                frame->E_Formula->clear();
                l->trigger();
                texts << frame->E_Formula->toPlainText();
            }
    // One-character comparisons have an additional blank in front, so all six comparisons are four
    // characters long.
    EXPECT_EQ(texts, (QStringList{"  < ", "  > ", "  = ", " <= ", " >= ", " <> ", " & ", " | ", " ~ ", " ; "}));

    frame->E_Formula->clear();
    // Stands in for the parameter picker; returning true means that a choice was made. It picks
    // the current parameter itself, which must give a message and leave the formula empty.
    frame->PickParameter = [](const QString &tag, const QString &, QString &tma, QString &name) {
        EXPECT_EQ(tag, "-3");
        tma = "80000001";
        name = "себя";
        return true;
    };
    frame->TB_SelTMAClick();
    EXPECT_EQ(answers.LastAsked().Text, "Адрес выбранного расчёта равен текущему!");
    EXPECT_EQ(frame->E_Formula->toPlainText(), "");
    frame->PickParameter = [](const QString &, const QString &, QString &tma, QString &name) {
        tma = "10000001";
        name = "Ток";
        return true;
    };
    // The address goes in with an @ before it; the name returned by the picker is not written.
    frame->TB_SelTMAClick();
    EXPECT_EQ(frame->E_Formula->toPlainText(), "@10000001");

    // Queued before the click because the dialog is answered while TB_FunctionClick() runs. Row 1
    // is CEIL, which is appended with its opening bracket and without a blank.
    answers.QueueDialog([](QDialog *d) {
        auto *f = qobject_cast<TSelFunction *>(d);
        f->L_Func->setCurrentRow(1);
        return mrOk;
    });
    frame->TB_FunctionClick();
    EXPECT_EQ(frame->E_Formula->toPlainText(), "@10000001CEIL(");
}

// The operator palette opened in the picker belongs to it: it stays over the
// modal picker and its buttons write into the formula. The component list
// keeps its designed columns with the values right-aligned.
TEST_P(FormulaPageTest, ThePaletteWorksOverTheModalPicker)
{
    run("UPDATE MAIN SET SOFT_VAL = 42.5 WHERE TMA = '10000001'");
    run("INSERT INTO BALANS (BAL_CODE, TMA) VALUES ('80000001', '10000001')");
    TSelectTMAForm f;
    // A modal window blocks input to windows that do not belong to it, so a palette without the
    // picker as its parent window would get no clicks.
    f.setWindowModality(Qt::ApplicationModal);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.SetVisKnd("", "80000001");
    TTMAProp *p = f.FTMAProp;
    QTabBar *bar = p->PageControl1->tabBar();
    testsupport::ClickAt(bar, bar->tabRect(p->PageControl1->indexOf(p->TSBalans)).center());
    ASSERT_EQ(p->PageControl1->currentWidget(), p->TSBalans);
    p->E_Formula->setPlainText("@10000001");
    testsupport::ClickAt(p->TB_Operation, QPoint(4, p->TB_Operation->height() / 2));
    TFZnak *palette = nullptr;
    // The palette is a window of its own, so it is looked for among the top-level widgets; the
    // visibility check passes over hidden ones.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *z = qobject_cast<TFZnak *>(w); z && z->isVisible())
            palette = z;
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    EXPECT_EQ(palette->windowHandle()->transientParent(), f.windowHandle()) << "kept over the picker";
    for (const char *sign : {"+", "("}) {
        QToolButton *b = nullptr;
        for (QToolButton *t : palette->Buttons)
            if (t->text() == QLatin1String(sign))
                b = t;
        ASSERT_NE(b, nullptr) << sign;
        // The click goes to the window and not straight to the button, so it is subject to the
        // blocking by modal windows. That is why the button's centre is mapped to palette
        // coordinates.
        QTest::mouseClick(palette->windowHandle(), Qt::LeftButton, {}, b->mapTo(palette, b->rect().center()));
    }
    EXPECT_EQ(p->E_Formula->toPlainText(), "@10000001 + (");

    const QTreeWidget *list = p->BalansList;
    EXPECT_EQ(list->columnWidth(0), 80);
    EXPECT_EQ(list->columnWidth(1), 180);
    EXPECT_EQ(list->columnWidth(2), 80);
    // The mask leaves out the vertical alignment, which may be combined in the same value.
    EXPECT_EQ(list->headerItem()->textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "42.500");
    EXPECT_EQ(list->topLevelItem(0)->textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    f.hide();
}

TEST_P(FormulaPageTest, ComponentTree)
{
    // Builds a chain: 80000002 uses the integral 60000001 and the average 70000001, the integral
    // comes from 80000001, and that balance uses 10000001.
    run("INSERT INTO INTEGRAL_TMA (TMA, I_TMA) VALUES ('60000001', '80000001')");
    run("INSERT INTO BALANS (BAL_CODE, TMA, NUM, SIGN) VALUES ('80000002', '60000001', 0, '^')");
    run("INSERT INTO BALANS (BAL_CODE, TMA, NUM, SIGN) VALUES ('80000002', '70000001', 1, '+')");
    run("INSERT INTO BALANS (BAL_CODE, TMA, NUM, SIGN) VALUES ('80000001', '10000001', 0, '^')");
    TFViewParts v;
    v.LogTMA = "80000002";
    v.NameTMA = "Баланс 2";
    // The address and the name are set before Start(), which builds the root and its first level
    // from them.
    v.Start();
    QTreeWidgetItem *root = v.Balans->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "Интеграл");
    EXPECT_EQ(root->child(0)->childCount(), 1) << "an integral is expandable";
    EXPECT_EQ(root->child(1)->childCount(), 0) << "an average is not";
    // Each level is expanded before the next one is read. The tree has to lead from the integral
    // through its balance to the measured parameter.
    root->child(0)->setExpanded(true);
    ASSERT_EQ(root->child(0)->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0), "Баланс");
    root->child(0)->child(0)->setExpanded(true);
    EXPECT_EQ(root->child(0)->child(0)->child(0)->text(0), "Ток фазы А");
    // BalansDblClick() takes no item and works on the current one, so that has to be set first.
    v.Balans->setCurrentItem(root->child(1));
    v.BalansDblClick();
    EXPECT_EQ(answers.LastAsked().Text,
              " Выбран элемент :\n\rНазвание : Среднее\n\rИмя КП    : ПС Южная\n\rАдрес       : 70000001");
}

INSTANTIATE_TEST_SUITE_P(Engines, FormulaPageTest, DBTEST_ENGINES);
