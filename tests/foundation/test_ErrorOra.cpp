/*
 * Drives message boxes, a number prompt, a wait window and a colour dialog without a user at the
 * screen. Where a call would wait for an answer, a TScriptedAnswerer supplies the next queued one:
 * a text, a modal result, or a callback that inspects and operates the live dialog. Answers are
 * used up in queue order, so the order of calls in a test matters, and Asked keeps the questions
 * for checks afterwards. Other tests show a form directly and click it or send it keys.
 */
#include "foundation/ErrorOra.h"
#include "foundation/MySpinEdit.h"
#include "support/KeyInput.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(ErrorBox, DetailsButtonOnlyWithDetails)
{
    TScriptedAnswerer answers;
    // Starts as the opposite of the expected value, so the check fails if the callback does not
    // run.
    bool hadButton = true;
    QString caption, first;
    answers.QueueDialog([&](QDialog *d) {
        auto *f = qobject_cast<TErrorOraForm *>(d);
        // isHidden reads the button's own state; isVisible would also be false whenever the dialog
        // itself is not shown.
        hadButton = !f->btDop->isHidden();
        caption = f->windowTitle();
        first = f->FirstMessage();
        return mrOk;
    });
    ShowErrorDetails(QStringLiteral("TFoo.Bar: ошибка\r\nвторая строка"), QString());
    EXPECT_FALSE(hadButton);
    EXPECT_EQ(caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(first, QStringLiteral("TFoo.Bar: ошибка\nвторая строка"));

    answers.QueueDialog([&](QDialog *d) {
        hadButton = !qobject_cast<TErrorOraForm *>(d)->btDop->isHidden();
        return mrOk;
    });
    MessageDlgDetails(QStringLiteral("м"), QStringLiteral("select 1"), mtWarning);
    EXPECT_TRUE(hadButton);
    const TDialogQuestion &q = answers.LastAsked();
    EXPECT_EQ(q.Kind, dkDetails);
    EXPECT_EQ(q.Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(q.Details, QStringLiteral("select 1"));
    // Entry 0 belongs to the earlier ShowErrorDetails call, which asks as mtError.
    EXPECT_EQ(answers.Asked()[0].DlgType, mtError);
}

TEST(ErrorBox, DetailsButtonTwiceReturnsToTheFirstSize)
{
    TErrorOraForm form;
    form.SetFirstMessage(QStringLiteral("сообщение"));
    form.SetLastMessage(QStringLiteral("select * from MAP\r\nwhere 1 = 0"));
    form.show();
    // Taken after show, when the form has its real size; collapsing must return to exactly this.
    const QSize collapsed = form.size();
    EXPECT_EQ(form.btDop->text(), QStringLiteral("Дополнительно  >>"));

    form.btDop->click();
    // The panel exists just while the form is expanded: the first click creates it, and after the
    // second DetailsPanel is null again.
    ASSERT_NE(form.DetailsPanel(), nullptr);
    EXPECT_EQ(form.btDop->text(), QStringLiteral("Дополнительно  <<"));
    auto *memo = form.DetailsPanel()->findChild<QPlainTextEdit *>();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("select * from MAP\nwhere 1 = 0"));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(form.DetailsPanel()->size(), form.pnFirst->size());
    EXPECT_GT(form.height(), collapsed.height());
    // Below the button panel.
    EXPECT_GT(form.DetailsPanel()->y(), form.pnButton->y());

    form.btDop->click();
    EXPECT_EQ(form.DetailsPanel(), nullptr);
    EXPECT_EQ(form.btDop->text(), QStringLiteral("Дополнительно  >>"));
    EXPECT_EQ(form.size(), collapsed);
}

namespace
{

void pressKey(int key)
{
    // On failure ASSERT_NE leaves just this helper; the calling test goes on.
    QWidget *to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    testsupport::TypeKey(to, key);
}

} // namespace

TEST(ErrorBox, EnterOnTheFocusedDetailsButtonOpensTheDetails)
{
    TErrorOraForm form;
    form.SetFirstMessage(QStringLiteral("сообщение"));
    form.SetLastMessage(QStringLiteral("подробности"));
    form.show();
    // focusWidget looks in the active window, so without this call pressKey could find no widget
    // to type to.
    QApplication::setActiveWindow(&form);
    form.btDop->setFocus();
    pressKey(Qt::Key_Return);
    // Enter must act on the focused button and not close the form as a default button would.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.btDop->text(), QStringLiteral("Дополнительно  <<"));
}

TEST(InputNumber, EnterAnswersWithTheFocusedButton)
{
    // Enter in the field and on OK accepts; Tab to "Отмена" and Enter cancels.
    for (int tabs : {0, 1, 2}) {
        TScriptedAnswerer answers;
        answers.QueueDialog([&](QDialog *d) {
            d->show();
            QApplication::setActiveWindow(d);
            d->findChild<TMyFloatSpinEdit *>()->setFocus();
            for (int i = 0; i < tabs; ++i)
                pressKey(Qt::Key_Tab);
            pressKey(Qt::Key_Return);
            EXPECT_FALSE(d->isVisible()) << tabs;
            // The key press has already closed the dialog, so its own result is passed on as the
            // answer. That makes the outcome depend on which widget took Enter.
            return TModalResult(d->result());
        });
        int value = 4;
        const bool accepted = InputNumberQuery(QStringLiteral("Ш"), QStringLiteral("П"), value, 0, 10, 1);
        EXPECT_EQ(accepted, tabs < 2) << tabs;
    }
}

TEST(InputNumber, ClampsRoundsAndCancels)
{
    TScriptedAnswerer answers;
    // Answers for the five calls below, in order: 12 is clamped to 10, 2.5 rounds to 3, -2,5 (a
    // comma also works as the decimal sign) rounds away from zero to -3, and a cancel gives back
    // the starting value 5.
    answers.QueueText(QStringLiteral("12"))
        .QueueText(QStringLiteral("2.5"))
        .QueueText(QStringLiteral("-2,5"))
        .Queue(mrCancel)
        .QueueText(QStringLiteral("что-то"));
    EXPECT_EQ(InputNumber(QStringLiteral("Число"), QStringLiteral("Введите"), 5, 1, 10, 1), 10);
    EXPECT_EQ(InputNumber(QStringLiteral("Число"), QStringLiteral("Введите"), 5, 1, 10, 1), 3);
    EXPECT_EQ(InputNumber(QStringLiteral("Число"), QStringLiteral("Введите"), 5, -10, 10, 1), -3);
    EXPECT_EQ(InputNumber(QStringLiteral("Число"), QStringLiteral("Введите"), 5, 1, 10, 1), 5);
    // Not a number: the minimum.
    EXPECT_EQ(InputNumber(QStringLiteral("Число"), QStringLiteral("Введите"), 5, 1, 10, 1), 1);
    EXPECT_EQ(answers.Asked()[0].Kind, dkInputNumber);
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Число"));
    EXPECT_EQ(answers.Asked()[0].Details, QStringLiteral("5"));
}

TEST(InputNumber, DialogLayoutInDialogUnits)
{
    TScriptedAnswerer answers;
    QDialog *seen = nullptr;
    QSize size;
    QRect ok, cancel;
    QString okText, cancelText;
    double shown = 0;
    answers.QueueDialog([&](QDialog *d) {
        // Sizes and texts are copied while the dialog exists; after the call this pointer is just
        // compared with null, never dereferenced.
        seen = d;
        size = d->size();
        ok = d->findChild<QPushButton *>(QStringLiteral("OK"))->geometry();
        okText = d->findChild<QPushButton *>(QStringLiteral("OK"))->text();
        cancel = d->findChild<QPushButton *>(QStringLiteral("Cancel"))->geometry();
        cancelText = d->findChild<QPushButton *>(QStringLiteral("Cancel"))->text();
        auto *edit = d->findChild<TMyFloatSpinEdit *>();
        shown = edit->Value();
        edit->setText(QStringLiteral("7"));
        return mrOk;
    });
    EXPECT_EQ(InputNumber(QStringLiteral("Ш"), QStringLiteral("П"), 4, 0, 10, 2), 7);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(shown, 4.0);
    EXPECT_EQ(okText, QStringLiteral("OK"));
    EXPECT_EQ(cancelText, QStringLiteral("Отмена"));
    // Both buttons 50 x 14 units on one row, the second 54 units to the right.
    EXPECT_EQ(ok.size(), cancel.size());
    EXPECT_EQ(ok.y(), cancel.y());
    // Dividing by the button width cancels the pixel size of a dialog unit: 54 / 50 = 1.08
    // whatever the font.
    EXPECT_NEAR(double(cancel.x() - ok.x()) / ok.width(), 54.0 / 50.0, 0.05);
    // The OK button gives the pixels per unit in each direction, which then scale a dialog of 180
    // x 63 units. With a 100 x 28 button both factors are 2, so 360 x 126 and a ratio of about
    // 2.86.
    EXPECT_NEAR(double(size.width()) / size.height(),
                (180.0 * ok.width() / 50.0) / (63.0 * ok.height() / 14.0), 0.05);
}

TEST(WaitWindow, SizedByTheLongerTextAndPlacedByTheText)
{
    const QFontMetrics fm(QApplication::font());
    const QString title = QStringLiteral("Очень длинный заголовок окна");
    const QString text = QStringLiteral("Ждите");
    PInfoWindowRec rec = CreateInfoWindow(title, text, iiInformation);
    ASSERT_NE(rec->Wnd, nullptr);
    EXPECT_TRUE(rec->Wnd->isVisible());
    EXPECT_EQ(rec->Wnd->windowTitle(), title);
    EXPECT_EQ(rec->WindowRect.height(), 64);
    // W per character, at least the font's average: the text always fits.
    const int width = rec->WindowRect.width();
    // The title has 28 characters and the text 5, so the longer one sets the width: 28 * w + 48.
    // With w = 8 that is 272.
    EXPECT_EQ((width - 40 - 8) % 28, 0);
    const int w = (width - 40 - 8) / 28;
    EXPECT_GE(w, fm.averageCharWidth());
    EXPECT_GE(5 * w, fm.horizontalAdvance(text));
    // Left from the text's length alone, so a long title is not centred.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a screen 1000 wide at x = 0 and with w = 8 this gives (1000 - 40 - 48) / 2 = 456, where
    // centring the 272 wide window would give 364.
    EXPECT_EQ(rec->WindowRect.x(), screen.x() + (screen.width() - 5 * w - 40 - 8) / 2);
    EXPECT_EQ(rec->WindowRect.y(), screen.y() + screen.height() / 2 - 32);
    EXPECT_NE(rec->WindowRect.center().x(), screen.center().x());

    PInfoWindowRec plain =
        CreateInfoWindow(QStringLiteral("t"), QStringLiteral("Идёт сохранение схемы"), iiNone);
    EXPECT_GE(plain->WindowRect.width(),
              fm.horizontalAdvance(QStringLiteral("Идёт сохранение схемы")) + 8 + 8);

    PInfoWindowRec wait = ShowWaitWindow(QStringLiteral("Идёт сохранение"));
    EXPECT_EQ(wait->Wnd->windowTitle(), QStringLiteral("*** ОЖИДАЙТЕ! ***"));
    // CloseWaitWindow takes over the record, so the window pointer is fetched first. The QPointer
    // turns null when the window is destroyed, not when it is merely hidden.
    QWidget *window = wait->Wnd.get();
    QPointer<QWidget> guard(window);
    CloseWaitWindow(std::move(wait));
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(rec->Wnd->isVisible()); // each notice is closed by its own record
}

TEST(MapColorDialog, DistrictChoiceAndOrdinaryColours)
{
    TMapColorDialog dlg;
    dlg.SetColor(clRed);
    TScriptedAnswerer answers;
    bool panelShown = false;
    QString panelText;
    answers.QueueDialog([&](QDialog *d) {
        auto *panel = d->findChild<QLabel *>(QStringLiteral("ColorPanel"));
        panelShown = panel && !panel->isHidden();
        panelText = panel ? panel->text() : QString();
        // Chooses the district from inside the running dialog. Execute still returns true, and
        // Color keeps the value set before.
        dlg.SelectDistrict();
        return mrOk;
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(panelText, QStringLiteral("Район"));
    EXPECT_TRUE(dlg.DistrictColor());
    EXPECT_EQ(dlg.Color(), clRed); // the last colour cell chosen

    // Then an ordinary colour clears the district choice.
    answers.QueueDialog([&](QDialog *d) {
        EXPECT_TRUE(dlg.DistrictColor()); // shown selected at once
        // Setting a colour drops the district flag, which had carried over from the previous
        // Execute.
        static_cast<QColorDialog *>(d)->setCurrentColor(QColor(0, 0, 255));
        return mrOk;
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_FALSE(dlg.DistrictColor());
    EXPECT_EQ(dlg.Color(), clBlue);

    // A plain scripted answer: "Район" or a colour.
    answers.QueueText(QStringLiteral("Район")).QueueText(QStringLiteral("clLime")).Queue(mrCancel);
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(dlg.DistrictColor());
    EXPECT_TRUE(dlg.Execute());
    EXPECT_FALSE(dlg.DistrictColor());
    EXPECT_EQ(dlg.Color(), clLime);
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(answers.LastAsked().Kind, dkColor);
}
