/*
 * Checks the captions, layout, answers and placement of the program's dialogs, and the delayed
 * hints and control helpers that go with them. Where a TScriptedAnswerer is alive, dialog calls go
 * to it: it hands out its queued answers in order and records each question for the later
 * expectations. Tests without one show real widgets and feed them events, so they must let the
 * event loop run before looking at the result. Screen layout, pointer position, application
 * display name, default locale and the pending hint are shared by the whole process. Fixtures or
 * the tests themselves therefore put back the ones that would disturb later tests.
 */
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"
#include "platform/vcl/Controls.h"
#include "support/KeyInput.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QWindow>
#include <gtest/gtest.h>

#include <limits>

namespace
{

// Screen layout and pointer of a test, restored afterwards.
struct ScreenFixture : ::testing::Test {
    // gtest runs this even after an ASSERT has left the test body early, so a faked layout or
    // pointer cannot leak into the next test. The empty list is what drops the faked monitors.
    void TearDown() override
    {
        setScreenLayoutForTesting({});
        clearMousePosForTesting();
    }
};

// The texts follow the order of the dialog's child objects, not positions on the screen, and keep
// the "&" of the mnemonic. Comparing the whole list therefore checks the order of creation and
// that no further button exists.
QStringList buttonTexts(QDialog *dlg)
{
    QStringList out;
    for (QPushButton *b : dlg->findChildren<QPushButton *>())
        out << b->text();
    return out;
}

} // namespace

TEST(MessageCaptions, TypesAndButtonsHaveTheRussianTexts)
{
    // mtCustom has no caption of its own and takes the application's display name, so the name has
    // to be set before the table is checked.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Редактор мнемосхем"));
    const std::pair<TMsgDlgType, const char *> types[] = {
        {mtWarning, "Предупреждение"},    {mtError, "Ошибка"},
        {mtInformation, "Информация"},    {mtConfirmation, "Подтверждение"},
        {mtCustom, "Редактор мнемосхем"},
    };
    for (auto [type, caption] : types)
        EXPECT_EQ(MsgDlgCaption(type), QString::fromUtf8(caption)) << int(type);

    // Each row gives the caption with its mnemonic mark and the modal result. mbHelp maps to
    // mrNone, the one result here that is no answer, which fits a Help button that leaves the
    // dialog open.
    const std::tuple<TMsgDlgBtn, const char *, TModalResult> buttons[] = {
        {mbYes, "&Да", mrYes},
        {mbNo, "&Нет", mrNo},
        {mbOK, "OK", mrOk},
        {mbCancel, "Отмена", mrCancel},
        {mbAbort, "Прервать", mrAbort},
        {mbRetry, "Повторить", mrRetry},
        {mbIgnore, "&Игнорировать", mrIgnore},
        {mbAll, "&All", mrAll},
        {mbNoToAll, "Нет для всех", mrNoToAll},
        {mbYesToAll, "Да для всех", mrYesToAll},
        {mbHelp, "&Помощь", mrNone},
        {mbClose, "&Закрыть", mrClose},
    };
    for (auto [b, caption, result] : buttons) {
        EXPECT_EQ(MsgDlgButtonCaption(b), QString::fromUtf8(caption)) << int(b);
        EXPECT_EQ(MsgDlgButtonResult(b), result) << int(b);
    }
}

TEST(MessageDialog, ShowsTextIconAndButtonsInOrder)
{
    // The buttons are passed as Help, No, OK but come out as No, OK, Help: they form a set, so the
    // order in the call is lost and the dialog uses its own. The CR LF pair must become a single
    // line feed in the label.
    auto dlg = CreateMessageDialog(QStringLiteral("строка 1\r\nстрока 2"), mtWarning, {mbHelp, mbNo, mbOK});
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Предупреждение"));
    EXPECT_EQ(buttonTexts(dlg.get()), (QStringList{"&Нет", "OK", "&Помощь"}));
    auto *text = dlg->findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("строка 1\nстрока 2"));
    EXPECT_NE(dlg->findChild<QLabel *>(QStringLiteral("Image")), nullptr);
    // The buttons are found by object names such as "OK", "No" and "Help", which do not change
    // with the Russian captions. Renaming them would break this lookup and those in the next test.
    auto *ok = dlg->findChild<QPushButton *>(QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());

    // A custom message has no icon, so there must be no label named "Image" at all, not just an
    // empty one.
    auto custom = CreateMessageDialog(QStringLiteral("x"), mtCustom, mbOK);
    EXPECT_EQ(custom->findChild<QLabel *>(QStringLiteral("Image")), nullptr);
}

TEST(MessageDialog, HelpKeepsItOpenAndEscapeAnswersWithTheCancelButton)
{
    auto dlg = CreateMessageDialog(QStringLiteral("?"), mtWarning, {mbOK, mbNo, mbHelp});
    dlg->show();
    // Help gives no answer, so the dialog must still be open for the No button, whose click both
    // hides it and sets the result.
    dlg->findChild<QPushButton *>(QStringLiteral("Help"))->click();
    EXPECT_TRUE(dlg->isVisible());
    dlg->findChild<QPushButton *>(QStringLiteral("No"))->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), mrNo);

    // Escape: Cancel when there is one, else No, else OK; no such button: mrCancel.
    const std::pair<TMsgDlgButtons, TModalResult> cases[] = {
        {mbYesNoCancel, mrCancel}, {mbYesNo, mrNo}, {mbOK, mrOk}, {mbAbortRetryIgnore, mrCancel}};
    for (auto [buttons, expected] : cases) {
        auto d = CreateMessageDialog(QStringLiteral("?"), mtConfirmation, buttons);
        d->show();
        // The key goes straight to the dialog, so this part does not depend on which button has
        // the focus. For mbAbortRetryIgnore the answer is mrCancel although no such button is
        // shown, so callers must be ready for a result outside their own set.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d.get(), &esc);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), expected) << buttons.bits();
    }
}

TEST_F(ScreenFixture, OnOneMonitorTheMessageIsCentred)
{
    setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)});
    // The pointer stands far from the middle on purpose: a dialog opened at the pointer would fail
    // the two checks of the centre.
    setMousePosForTesting(QPoint(1800, 1000));
    TScriptedAnswerer answers;
    QRect placed;
    // The geometry is copied inside the callback, while the dialog is certain to exist. After the
    // call only this copy is used, never the pointer.
    answers.QueueDialog([&](QDialog *d) {
        placed = QRect(d->pos(), d->size());
        return mrOk;
    });
    EXPECT_EQ(MessageDlgAtMouse(QStringLiteral("текст"), mtInformation, mbOK, 0), mrOk);
    // Integer division matters here: with an odd remainder the position is rounded down, and the
    // expectation rounds the same way.
    EXPECT_EQ(placed.x(), (1920 - placed.width()) / 2);
    EXPECT_EQ(placed.y(), (1080 - placed.height()) / 2);
}

TEST_F(ScreenFixture, OnTwoMonitorsTheMessageOpensAtThePointerInsideTheDesktop)
{
    setScreenLayoutForTesting({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)});
    TScriptedAnswerer answers;
    QRect placed;
    auto capture = [&](QDialog *d) {
        placed = QRect(d->pos(), d->size());
        return mrOk;
    };

    // The point lies on the second monitor, which starts at x = 1920. It leaves 1840 pixels to the
    // right and 780 below, enough for this short message, so the top left corner lands exactly on
    // the pointer.
    setMousePosForTesting(QPoint(2000, 300));
    answers.QueueDialog(capture);
    MessageDlgAtMouse(QStringLiteral("текст"), mtInformation, mbOK, 0);
    EXPECT_EQ(placed.topLeft(), QPoint(2000, 300));

    // Near the right and bottom edges it is pushed back inside.
    setMousePosForTesting(QPoint(3700, 1070));
    answers.QueueDialog(capture);
    MessageDlgAtMouse(QStringLiteral("текст"), mtInformation, mbOK, 0);
    // From x = 3700 only 140 pixels remain to the right edge at 3840, and from y = 1070 only 10 to
    // the bottom. The limit is the edge of the joined desktop, not of one monitor, and the dialog
    // moves without shrinking.
    EXPECT_EQ(placed.x(), 3840 - placed.width());
    EXPECT_EQ(placed.y(), 1080 - placed.height());
}

TEST(ScriptedAnswerer, AnswersInOrderAndRecordsWhatWasAsked)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Редактор мнемосхем"));
    TScriptedAnswerer answers;
    // Queue returns the answerer, so answers can be chained. They are used first in, first out,
    // one for each dialog.
    answers.Queue(mrNo).Queue(mrYes);
    EXPECT_EQ(MessageDlgAtMouse(QStringLiteral("первый"), mtConfirmation, mbYesNo, 12), mrNo);
    // The scripted mrYes comes back although the message has no Yes button. The answerer does not
    // check an answer against the buttons, so a test must queue one that the real dialog could
    // give.
    EXPECT_EQ(MessageDlgAtMouse(QStringLiteral("второй"), mtWarning, {mbOK, mbNo, mbHelp}, 48600), mrYes);
    ShowMessageAtMouse(QStringLiteral("третий"));

    // ASSERT rather than EXPECT, because the entries are indexed below and a shorter list would be
    // read past its end.
    ASSERT_EQ(answers.Asked().size(), 3u);
    const TDialogQuestion &q1 = answers.Asked()[0];
    EXPECT_EQ(q1.Kind, dkMessage);
    EXPECT_EQ(q1.Text, QStringLiteral("первый"));
    EXPECT_EQ(q1.Caption, QStringLiteral("Подтверждение"));
    EXPECT_EQ(q1.DlgType, mtConfirmation);
    EXPECT_EQ(q1.Buttons, mbYesNo);
    EXPECT_EQ(q1.HelpCtx, 12);
    EXPECT_EQ(answers.Asked()[1].Buttons, (TMsgDlgButtons{mbOK, mbNo, mbHelp}));
    const TDialogQuestion &q3 = answers.Asked()[2];
    // A plain message is recorded as a custom one with a single OK button, which is why its
    // caption is the display name set at the start.
    EXPECT_EQ(q3.DlgType, mtCustom);
    EXPECT_EQ(q3.Caption, QStringLiteral("Редактор мнемосхем"));
    EXPECT_EQ(q3.Buttons, TMsgDlgButtons(mbOK));
    // The third had no answer queued: counted, answered with the default.
    EXPECT_EQ(answers.Unanswered(), 1);
    // Both queued answers were used up. The third question did not take one, so it shows in
    // Unanswered and not as a negative count here.
    EXPECT_EQ(answers.Pending(), 0);
}

TEST(ScriptedAnswerer, NestedAnswererRestoresTheOuterOne)
{
    TScriptedAnswerer outer;
    {
        // The constructor puts the new answerer in place of the current one and its destructor
        // puts the former back, so answerers must end in the reverse order of their creation.
        // Stack scopes ensure that.
        TScriptedAnswerer inner;
        inner.Queue(mrRetry);
        EXPECT_EQ(CurrentDialogAnswerer(), &inner);
        EXPECT_EQ(MessageDlgAtMouse(QStringLiteral("x"), mtError, mbAbortRetryIgnore, 0), mrRetry);
    }
    EXPECT_EQ(CurrentDialogAnswerer(), &outer);
    // The question asked in the inner scope went to the inner answerer alone and was not passed on
    // or copied to the outer one.
    EXPECT_TRUE(outer.Asked().empty());
}

TEST(ScriptedAnswerer, InputAndFileDialogs)
{
    TScriptedAnswerer answers;
    // The first answer carries a text and accepts, the second cancels. The variable is both input
    // and output: it goes from "старое" to "новое" on acceptance, and the cancelled call must
    // leave "новое" alone.
    answers.QueueText(QStringLiteral("новое")).Queue(mrCancel);
    QString value = QStringLiteral("старое");
    EXPECT_TRUE(InputQuery(QStringLiteral("Имя"), QStringLiteral("Введите имя"), value));
    EXPECT_EQ(value, QStringLiteral("новое"));
    EXPECT_FALSE(InputQuery(QStringLiteral("Имя"), QStringLiteral("Введите имя"), value));
    EXPECT_EQ(value, QStringLiteral("новое"));
    EXPECT_EQ(answers.Asked()[0].Kind, dkInputQuery);
    // Details holds the value offered when the dialog was asked, so it still reads "старое" after
    // the variable has been overwritten.
    EXPECT_EQ(answers.Asked()[0].Details, QStringLiteral("старое"));

    // Four answers for the four file dialogs below, in the same order. The second holds a path but
    // is cancelled, so the save dialog must return an empty string and not that path.
    answers.QueueText(QStringLiteral("/tmp/a.mnm"))
        .QueueText(QStringLiteral("/tmp/b.mnm"), mrCancel)
        .QueueFiles({QStringLiteral("/x/1"), QStringLiteral("/x/2")})
        .QueueText(QStringLiteral("/x"));
    EXPECT_EQ(getOpenFileName(nullptr, QStringLiteral("Открыть"), QString(), QStringLiteral("Схемы|*.mnm")),
              QStringLiteral("/tmp/a.mnm"));
    EXPECT_EQ(getSaveFileName(nullptr, QStringLiteral("Сохранить"), QString(), QString()), QString());
    EXPECT_EQ(getOpenFileNames(nullptr, QString(), QString(), QString()),
              (QStringList{QStringLiteral("/x/1"), QStringLiteral("/x/2")}));
    EXPECT_EQ(getExistingDirectory(nullptr, QString(), QStringLiteral("/start")), QStringLiteral("/x"));
    // The record goes on from the two input dialogs, entries 0 and 1. The open dialog is therefore
    // 2, save 3, several files 4 and the directory 5.
    EXPECT_EQ(answers.Asked()[2].Kind, dkOpenFile);
    EXPECT_EQ(answers.Asked()[2].Filter, QStringLiteral("Схемы|*.mnm"));
    EXPECT_EQ(answers.Asked()[5].Kind, dkDirectory);
    EXPECT_EQ(answers.Asked()[5].Details, QStringLiteral("/start"));
}

TEST(ScriptedAnswerer, ModalFormsGetTheirDialogToFillIn)
{
    TScriptedAnswerer answers;
    QDialog form;
    form.setWindowTitle(QStringLiteral("Форма"));
    // The callback gets the real form, so a test can fill in its fields before the answer is
    // given. Its return value becomes both the result of ExecModal and the form's own result().
    answers.QueueDialog([](QDialog *d) {
        d->setProperty("filled", true);
        return mrOk;
    });
    answers.Queue(mrCancel);
    EXPECT_EQ(ExecModal(&form), mrOk);
    EXPECT_TRUE(form.property("filled").toBool());
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(ExecModal(&form), mrCancel);
    EXPECT_EQ(answers.Asked()[0].Kind, dkForm);
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Форма"));
    // For a form, Text holds the class name, which tells forms apart even where two share a title.
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("QDialog"));
}

TEST(ShowErrorFmt, FormatsAndShowsAnError)
{
    TScriptedAnswerer answers;
    answers.Queue(mrOk);
    EXPECT_EQ(ShowErrorFmt(QStringLiteral("Ошибка %d в %s"), {42, QStringLiteral("схеме")}), mrOk);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка 42 в схеме"));
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    EXPECT_EQ(answers.LastAsked().Buttons, TMsgDlgButtons(mbOK));

    // A format that does not fit its arguments raises and shows nothing.
    EXPECT_THROW(ShowErrorFmt(QStringLiteral("%d"), {QStringLiteral("x")}), EConvertError);
    // Here the argument has the right type, but the second %s has none left to take. A missing
    // argument raises as well, instead of leaving a gap in the text.
    EXPECT_THROW(ShowErrorFmt(QStringLiteral("%s %s"), {QStringLiteral("x")}), EConvertError);
    // Still the one question from the valid call: the text is formatted before the answerer is
    // asked, so a bad format leaves no record.
    EXPECT_EQ(answers.Asked().size(), 1u);
}

TEST(FormatText, ConversionsWidthsAndPrecision)
{
    // The rules are those of the Delphi Format function, not of printf. "%0.8d" pads 1234 with
    // zeros to eight digits, "%x" gives capitals, "%f" defaults to two decimals and "%e" writes an
    // exponent of three digits. "%8.3f" turns -2.25 into "-2.250" and adds two spaces to reach
    // eight characters. "%1:s" picks an argument by its index from 0, and "%*d" takes the width 4
    // from the list before the value 7.
    const std::tuple<const char *, QVariantList, const char *> cases[] = {
        {"%d", {-7}, "-7"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%0.8d", {1234}, "00001234"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%f", {1.5}, "1.50"},
        {"%8.3f", {-2.25}, "  -2.250"},
        {"%g", {0.1}, "0.1"},
        {"%g", {1e20}, "1E20"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3s", {QStringLiteral("abcdef")}, "abc"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b a"},
        {"%*d", {4, 7}, "   7"},
    };
    for (const auto &[fmt, args, expected] : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(fmt), args), QString::fromUtf8(expected)) << fmt;
    // An integer is not turned into a floating-point number for %f. Callers have to pass a double,
    // such as 1.0.
    EXPECT_THROW(FormatText(QStringLiteral("%f"), {1}), EConvertError);
    EXPECT_THROW(FormatText(QStringLiteral("%"), {}), EConvertError);
    EXPECT_THROW(FormatText(QStringLiteral("%q"), {1}), EConvertError);
}

TEST_F(ScreenFixture, PlacementRules)
{
    // Pointer inside (the right edge counts as inside): no move.
    EXPECT_EQ(MoveRectToPoint(QRect(100, 100, 400, 300), QPoint(500, 400)), QRect(100, 100, 400, 300));
    // Outside along X only: centred on the pointer along X.
    EXPECT_EQ(MoveRectToPoint(QRect(100, 100, 400, 300), QPoint(1000, 200)), QRect(800, 100, 400, 300));
    // Outside along both axes: half the size is taken from the pointer, 50 - 200 = -150 and 50 -
    // 150 = -100. The negative result shows that this step does not keep the rectangle on the
    // desktop; that is the work of FitRectToDesktop.
    EXPECT_EQ(MoveRectToPoint(QRect(100, 100, 400, 300), QPoint(50, 50)), QRect(-150, -100, 400, 300));

    const QRect desk(0, 0, 1920, 1080);
    // The width fits, so only the position changes: 1920 - 1200 = 720. The next case is larger
    // than the desktop, so its size is cut to 1920 by 1080 and it starts at the corner.
    EXPECT_EQ(FitRectToDesktop(QRect(2500, 0, 1200, 900), desk), QRect(720, 0, 1200, 900));
    EXPECT_EQ(FitRectToDesktop(QRect(-50, -20, 3000, 2000), desk), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(FitRectToDesktop(QRect(10, 20, 300, 200), desk), QRect(10, 20, 300, 200));
    // Raw values from a file, at the ends of the int range.
    const int Max = std::numeric_limits<int>::max(), Min = std::numeric_limits<int>::min();
    // This overload takes left, top, width and height as plain numbers. Adding a width to a left
    // edge near the maximum would overflow int, so the edges cannot simply be summed in that type.
    // Negative sizes end as 0, and Max - 5 with width 300 ends at 1920 - 300 = 1620.
    EXPECT_EQ(FitRectToDesktop(Max, Max, Max, Max, desk), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(FitRectToDesktop(Min, Min, Min, Min, desk), QRect(0, 0, 0, 0));
    EXPECT_EQ(FitRectToDesktop(Max - 5, Min + 5, 300, 200, desk), QRect(1620, 0, 300, 200));

    // The desktop spans every monitor and always holds (0, 0).
    setScreenLayoutForTesting({QRect(0, 0, 1920, 1080), QRect(-1280, 200, 1280, 1024)});
    // The left edge is -1280 and the right one 1920, which gives a width of 3200. The second
    // monitor reaches down to 200 + 1024 = 1224, while the top stays at 0.
    EXPECT_EQ(DesktopRect(), QRect(-1280, 0, 3200, 1224));
    setScreenLayoutForTesting({QRect(100, 100, 800, 600)});
    // The lone monitor ends at 100 + 800 = 900 and 100 + 600 = 700. The rectangle still starts at
    // the origin, not at the monitor's own corner.
    EXPECT_EQ(DesktopRect(), QRect(0, 0, 900, 700));

    // MoveFormToMouse does nothing on one monitor, moves on two.
    QWidget form;
    form.setGeometry(100, 100, 400, 300);
    setMousePosForTesting(QPoint(1500, 900));
    // The layout in force is still the single 800 by 600 monitor from above, so the form stays
    // although the pointer is outside it.
    MoveFormToMouse(&form);
    EXPECT_EQ(form.pos(), QPoint(100, 100));
    setScreenLayoutForTesting({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)});
    MoveFormToMouse(&form);
    // Half the size is taken from the pointer: 1500 - 200 = 1300 and 900 - 150 = 750. The form
    // ends at y = 1050, inside the desktop, so it is not pushed back.
    EXPECT_EQ(form.pos(), QPoint(1300, 750));
}

TEST(ControlRoutines, SetEnabledDeepSkipsTheTaggedSubtreeOnlyWhenEnabling)
{
    QWidget panel;
    auto *plain = new QWidget(&panel);
    auto *tagged = new QWidget(&panel);
    tagged->setProperty("Tag", 7);
    auto *inner = new QWidget(tagged);
    // Both are disabled on purpose before the call, so that an enabling pass that wrongly entered
    // the tagged subtree would show.
    tagged->setEnabled(false);
    inner->setEnabled(false);

    SetEnabledDeep(&panel, true, 7);
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_FALSE(tagged->isEnabled());
    EXPECT_FALSE(inner->isEnabled());

    SetEnabledDeep(&panel, false, 7);
    // isEnabled() would prove little here, since a child of a disabled widget reports false
    // without being touched. WA_ForceDisabled shows that each widget was disabled by itself, the
    // tagged subtree included.
    for (QWidget *w : {&panel, plain, tagged, inner})
        EXPECT_TRUE(w->testAttribute(Qt::WA_ForceDisabled));

    // With tag 0 nothing is left out: neither the widgets without a Tag property nor the one
    // tagged 7.
    SetEnabledDeep(&panel, true, 0);
    for (QWidget *w : {&panel, plain, tagged, inner})
        EXPECT_TRUE(w->isEnabled());
}

TEST(ControlRoutines, SetMenuItemAvailUnchecksAHiddenItem)
{
    QAction item(QStringLiteral("Пункт"));
    item.setCheckable(true);
    item.setChecked(true);
    SetMenuItemAvail(&item, false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(item.isVisible());
    EXPECT_FALSE(item.isChecked());
    SetMenuItemAvail(&item, true);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_TRUE(item.isVisible());
    // Making the item available again does not bring its check mark back. A caller that needs the
    // old state has to keep it.
    EXPECT_FALSE(item.isChecked());
}

namespace
{

// A container at a fixed place on the screen.
class TTestBox : public TWinControl
{
public:
    TTestBox() : TWinControl(nullptr) { SetBounds(0, 0, 500, 400); }
    // A fixed origin lets the tests work out screen positions without a real window: a child at
    // (10, 10) lies at (110, 110) on the screen.
    TPoint ClientOrigin() const override { return {100, 100}; }
    bool Showing() const override { return true; }
};

// The box is given both to the constructor and as parent, and nothing here deletes the control: it
// goes away with the box. A child added later lies in front of the earlier ones.
TControl *childAt(TTestBox &box, int l, int t, int w, int h, const QString &hint)
{
    auto *c = new TControl(&box);
    c->SetParent(&box);
    c->SetBounds(l, t, w, h);
    c->SetHint(hint);
    return c;
}

// Timers fire only while events are processed, so this keeps running the event loop until the time
// is over. A plain sleep would leave a pending hint unshown.
void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct HintTest : ::testing::Test {
    QWidget active; // makes the application the foreground one
    void SetUp() override
    {
        active.show();
        active.activateWindow();
        waitMs(20);
        // The pending or shown hint is global state, so it is cleared before the test as well as
        // after it.
        HideMyHint(true);
    }
    void TearDown() override
    {
        HideMyHint(true);
        clearMousePosForTesting();
    }
};

} // namespace

TEST_F(HintTest, TwoCallsWithinTheDelayShowOneHintForTheSecondControl)
{
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        GTEST_SKIP() << "the platform does not make the application active";
    TTestBox box;
    TControl *a = childAt(box, 10, 10, 50, 50, QStringLiteral("первый"));
    TControl *b = childAt(box, 100, 10, 50, 50, QStringLiteral("второй|длинная подсказка"));
    // The box begins at (100, 100) on the screen, so b covers x from 200 and y from 110, 50 pixels
    // each way. The pointer at (220, 120) is inside it.
    setMousePosForTesting(QPoint(100 + 120, 100 + 20)); // over b
    ShowMyHint(a);
    ShowMyHint(b);
    // The second call replaces the first control at once, before any delay has passed.
    EXPECT_EQ(MyHintControl(), b);
    waitMs(60);
    // Only the part before the bar is shown as the hint; the rest is the long text. The hint
    // starts at the pointer's x and somewhere below it.
    EXPECT_EQ(MyHintText(), QStringLiteral("второй"));
    EXPECT_EQ(MyHintPos().x(), 220);
    EXPECT_GT(MyHintPos().y(), 120);
    HideMyHint(true);
    EXPECT_EQ(MyHintControl(), nullptr);
    EXPECT_TRUE(MyHintText().isEmpty());
}

TEST_F(HintTest, NoHintWhereTheControlIsCoveredOrNotUnderThePointer)
{
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        GTEST_SKIP() << "the platform does not make the application active";
    TTestBox box;
    TControl *under = childAt(box, 10, 10, 100, 100, QStringLiteral("снизу"));
    childAt(box, 50, 50, 100, 100, QStringLiteral("сверху")); // later: drawn in front
    // The screen point (160, 160) lies in both controls: the lower one spans 110 to 210 and the
    // upper one 150 to 250 along each axis. The upper one wins, so asking for the lower one's hint
    // shows nothing.
    setMousePosForTesting(QPoint(100 + 60, 100 + 60));
    ShowMyHint(under);
    waitMs(60);
    EXPECT_TRUE(MyHintText().isEmpty());

    setMousePosForTesting(QPoint(100 + 20, 100 + 20)); // uncovered part
    ShowMyHint(under);
    waitMs(60);
    EXPECT_EQ(MyHintText(), QStringLiteral("снизу"));

    setMousePosForTesting(QPoint(0, 0)); // outside: the shown hint goes away
    ShowMyHint(under);
    waitMs(60);
    EXPECT_TRUE(MyHintText().isEmpty());

    // The application's handler may forbid it.
    ApplicationOnShowHint = [](QString &, bool &canShow, TControl *) { canShow = false; };
    // The same place showed the hint a moment ago, so only the handler can be the reason that none
    // appears now.
    setMousePosForTesting(QPoint(100 + 20, 100 + 20));
    ShowMyHint(under);
    waitMs(60);
    // The handler is global. Left in place, it would forbid the hints of later tests and of the
    // rest of the program.
    ApplicationOnShowHint = nullptr;
    EXPECT_TRUE(MyHintText().isEmpty());
}

TEST_F(HintTest, ControlDestroyedBeforeTheTimerFires)
{
    auto box = std::make_unique<TTestBox>();
    TControl *c = childAt(*box, 10, 10, 50, 50, QStringLiteral("x"));
    setMousePosForTesting(QPoint(120, 120));
    ShowMyHint(c);
    // The control dies while its hint is still waiting. The pending pointer must be cleared right
    // away, or the timer would later reach a destroyed object; c itself must not be used after
    // this line.
    box.reset();
    EXPECT_EQ(MyHintControl(), nullptr);
    waitMs(40);
    EXPECT_TRUE(MyHintText().isEmpty());
}

TEST_F(ScreenFixture, ADialogNobodyPlacedOpensOnTheMonitorUnderThePointer)
{
    struct Case {
        QList<QRect> monitors;
        QPoint mouse;
        QPoint topLeft;
    } cases[] = {
        // One monitor: centred, wherever the pointer is.
        {{QRect(0, 0, 1920, 1080)}, QPoint(1800, 1000), QPoint(760, 390)},
        // Two monitors: at the pointer, kept on the desktop.
        {{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}, QPoint(3700, 1000), QPoint(3440, 780)},
        {{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}, QPoint(2880, 540), QPoint(2680, 390)},
    };
    for (const Case &c : cases) {
        setScreenLayoutForTesting(c.monitors);
        setMousePosForTesting(c.mouse);
        // Each case gets a new dialog, since one that has been moved counts as placed and would
        // stay where it is. On one monitor the place is (1920 - 400) / 2 = 760 and (1080 - 300) /
        // 2 = 390. On two, the pointer at 2880 gives 2880 - 200 = 2680, and the one near the
        // corner is limited to 3840 - 400 = 3440.
        QDialog d;
        d.setFixedSize(400, 300);
        placeDialog(&d);
        EXPECT_EQ(d.pos(), c.topLeft) << c.mouse.x();
    }
    // A dialog its own code placed stays where it was put.
    setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)});
    QDialog placed;
    placed.setFixedSize(400, 300);
    placed.move(10, 20);
    placeDialog(&placed);
    EXPECT_EQ(placed.pos(), QPoint(10, 20));
    // One its own code sized keeps that size, however little it holds; an
    // unsized one takes the size its contents ask for.
    for (const bool sized : {true, false}) {
        QDialog d;
        auto *layout = new QVBoxLayout(&d);
        layout->addWidget(new QLabel(QStringLiteral("Печать")));
        if (sized)
            d.resize(1000, 700);
        placeDialog(&d);
        if (sized)
            EXPECT_EQ(d.size(), QSize(1000, 700));
        else
            EXPECT_EQ(d.size(), d.sizeHint());
        // The size has to be settled before the position is worked out from it. The sized dialog
        // lands at (460, 190): half of 1920 - 1000 and half of 1080 - 700.
        EXPECT_EQ(d.pos(), QPoint((1920 - d.width()) / 2, (1080 - d.height()) / 2)) << sized;
    }
}

// A dialog the user must answer is never hidden under a stay-on-top window:
// one opened from such a window stays on top with it, and a modal one stays
// on top while any such window is shown. Every window comes up on the screen.
TEST(DialogLayering, DialogsOpenAboveStayOnTopWindows)
{
    // The call names no window and acts on the whole application, so it comes before the windows
    // of this test are shown.
    KeepWindowsOnScreenAndDialogsOnTop();
    QWidget main;
    main.show();
    QWidget palette(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    palette.show();
    QApplication::processEvents();
    // The flag is read from the native window and not from the widget, so it shows what the window
    // was really given. The handle is null until the widget has a native window, and this then
    // counts as not on top.
    const auto onTop = [](QWidget *w) {
        return w->windowHandle() && (w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    };
    struct Case {
        const char *what;
        bool fromPalette, modal, paletteShown, above;
    } cases[] = {
        {"modal dialog of the main window", false, true, true, true},
        {"dialog opened from the palette", true, false, true, true},
        {"plain dialog of the main window", false, false, true, false},
        {"modal dialog with the palette hidden", false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        palette.setVisible(c.paletteShown);
        QDialog dialog(c.fromPalette ? &palette : &main);
        dialog.setModal(c.modal);
        // The rule is asked before the dialog is shown, and after showing it the real window flag
        // must agree with it.
        EXPECT_EQ(OpensAboveStayOnTop(&dialog), c.above);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(onTop(&dialog), c.above);
        dialog.hide();
    }
    EXPECT_FALSE(OpensAboveStayOnTop(&palette)); // already there
    EXPECT_FALSE(OpensAboveStayOnTop(&main));

    // A window placed with its title bar above the screen comes up on it.
    QWidget stray;
    stray.resize(300, 200);
    stray.move(-40, -60);
    stray.show();
    QApplication::processEvents();
    // frameGeometry() includes the title bar, so the whole frame has to be on the screen and not
    // just the contents.
    EXPECT_EQ(stray.frameGeometry().topLeft(), QPoint(0, 0));
}

// The file dialogs list sizes and dates as the program writes them (its
// Russian locale), not in the system's default language.
TEST(FileDialogs, SizesAndDatesInTheProgramsLocale)
{
    // A default-constructed QLocale is a copy of the current default, which makes it possible to
    // restore it after the dialog has closed.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.mnm"));
    {
        // The inner block closes the file, so all 3000 bytes are on disk before the dialog lists
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'x'));
    }
    QString size, date;
    // No answerer is active, so the real dialog opens and blocks the call below. The timer fires
    // inside the dialog's own event loop, where it can be reached as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
        QElapsedTimer t;
        t.start();
        // The file model reads the directory in the background, so its rows arrive later. Events
        // are processed until one is there, for at most five seconds.
        while (view && view->model()->rowCount(view->rootIndex()) == 0 && t.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (view && view->model()->rowCount(view->rootIndex()) > 0) {
            const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
            // In Qt's file model column 1 is the size and column 3 the date of the last change.
            size = row.siblingAtColumn(1).data().toString();
            date = row.siblingAtColumn(3).data().toString();
        }
        d->reject();
    });
    EXPECT_TRUE(getOpenFileName(nullptr, QStringLiteral("Открыть"), dir.path(), QStringLiteral("Схемы|*.mnm")).isEmpty());
    QLocale::setDefault(saved);
    const QDateTime modified = QFileInfo(file).lastModified();
    // The default locale is already restored here, so the expected texts name the Russian one
    // explicitly.
    EXPECT_EQ(date, QLocale(QLocale::Russian, QLocale::Russia).toString(modified, QLocale::ShortFormat));
    EXPECT_EQ(size, QLocale(QLocale::Russian, QLocale::Russia).formattedDataSize(3000));
    EXPECT_FALSE(date.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << qPrintable(date);
}

namespace
{

// Space carries its character as a typed key would; the other keys used here produce no text.
void sendKey(QWidget *to, int key)
{
    testsupport::TypeKey(to, key, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
}

} // namespace

TEST(MessageDialog, EnterAndSpaceAnswerWithTheFocusedButtonEscapeWithTheCancelOne)
{
    struct Case {
        TMsgDlgButtons buttons;
        // The order is the one in which Tab visits the buttons, not the order in a set's name: for
        // mbYesAllNoAllCancel the two "to all" buttons come after Cancel.
        std::vector<TModalResult> inTabOrder; // from the button focused on opening
        TModalResult onEscape;
    };
    const Case cases[] = {
        {mbYesNo, {mrYes, mrNo}, mrNo},
        {mbYesNoCancel, {mrYes, mrNo, mrCancel}, mrCancel},
        {mbOKCancel, {mrOk, mrCancel}, mrCancel},
        {mbAbortRetryIgnore, {mrAbort, mrRetry, mrIgnore}, mrCancel},
        {mbYesAllNoAllCancel, {mrYes, mrNo, mrCancel, mrNoToAll, mrYesToAll}, mrCancel},
    };
    // Tab and Right move forward, Left backward; Enter, Return and Space press what has the focus.
    for (const Case &c : cases) {
        const int n = int(c.inTabOrder.size());
        // The count runs up to n itself, so the last round passes the end and must be back at the
        // first button.
        for (int step = 0; step < n + 1; ++step) {
            for (int moveKey : {int(Qt::Key_Tab), int(Qt::Key_Right), int(Qt::Key_Left)}) {
                for (int pressKey : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
                    // A new dialog for each combination, because the key press answers and closes
                    // it.
                    auto dlg = CreateMessageDialog(QStringLiteral("Сохранить?"), mtConfirmation, c.buttons);
                    dlg->show();
                    // Without an active window there is no focus widget to send the keys to.
                    QApplication::setActiveWindow(dlg.get());
                    QApplication::processEvents();
                    ASSERT_NE(QApplication::focusWidget(), nullptr);
                    for (int i = 0; i < step; ++i)
                        sendKey(QApplication::focusWidget(), moveKey);
                    // In C++ the remainder of a negative number is negative, hence the added n.
                    // With three buttons, one step to the left gives (-1 + 3) % 3 = 2, the last
                    // button.
                    const int at = moveKey == Qt::Key_Left ? ((-step % n) + n) % n : step % n;
                    sendKey(QApplication::focusWidget(), pressKey);
                    EXPECT_FALSE(dlg->isVisible());
                    EXPECT_EQ(dlg->result(), c.inTabOrder[at])
                        << "buttons " << c.buttons.bits() << ", " << step << " x key " << moveKey << ", then key "
                        << pressKey;
                }
            }
        }
        auto dlg = CreateMessageDialog(QStringLiteral("?"), mtConfirmation, c.buttons);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        QApplication::processEvents();
        // The focus is moved off the first button before Escape, to show that Escape ignores the
        // focus: with Abort, Retry, Ignore the answer is mrCancel and not mrRetry.
        sendKey(QApplication::focusWidget(), Qt::Key_Tab);
        sendKey(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(dlg->result(), c.onEscape) << c.buttons.bits();
    }
}
