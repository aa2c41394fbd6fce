/*
 * Drives the numeric spin edit and the ellipsis edit through the events a user would cause, then
 * checks the value, the displayed text and the number of beeps. Most tests make their own widget
 * and send key or focus events straight to it, so the effects can be checked on the next line. The
 * number lives in two forms, the text and the value read from it, and many checks are about when
 * one is brought in line with the other.
 */
#include "foundation/MySpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// Counts the beeps instead of sounding them.
class TCountingSpinEdit : public TMyFloatSpinEdit
{
public:
    int Beeps = 0;

protected:
    void Beep() override { ++Beeps; }
};

// Sends one key press per character with key code 0, so the widget can go only by the event's
// text. No release events follow.
void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// For shortcuts, text carries the control character that goes with the key, such as \x16 for
// Ctrl+V.
void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(MyFloatSpinEdit, StartsAtZeroWithUnitStep)
{
    TMyFloatSpinEdit e;
    EXPECT_EQ(e.text(), QStringLiteral("0.0"));
    EXPECT_EQ(e.Increment(), 1.0);
    EXPECT_EQ(e.MinValue(), 0.0);
    EXPECT_EQ(e.MaxValue(), 0.0);
    EXPECT_TRUE(e.EditorEnabled());
    ASSERT_NE(e.Button(), nullptr);
}

TEST(MyFloatSpinEdit, UpButtonAddsTheStepAndClamps)
{
    TCountingSpinEdit e;
    e.SetMinValue(0);
    e.SetMaxValue(100);
    e.SetIncrement(0.5);
    // The step starts from the text just set: 99.8 + 0.5 = 100.3, which is cut to the maximum 100.
    // The step down then starts from 100, not from 100.3, and gives 99.5.
    e.setText(QStringLiteral("99.8"));
    e.Button()->UpButton()->click();
    EXPECT_EQ(e.Value(), 100.0);
    EXPECT_EQ(e.text(), QStringLiteral("100"));
    e.Button()->DownButton()->click();
    EXPECT_EQ(e.Value(), 99.5);
    EXPECT_EQ(e.text(), QStringLiteral("99.5"));
    // Arrow keys act as the buttons.
    key(&e, Qt::Key_Down);
    EXPECT_EQ(e.Value(), 99.0);
    key(&e, Qt::Key_Up);
    // From 99.0 the two steps give 99.5 and 100.0, so the maximum is reached without a beep.
    key(&e, Qt::Key_Up);
    EXPECT_EQ(e.Value(), 100.0);
    EXPECT_EQ(e.Beeps, 0);
}

TEST(MyFloatSpinEdit, WithoutARangeAnyNumberIsKept)
{
    TMyFloatSpinEdit e;
    // Minimum and maximum are both still 0 here, which counts as no range rather than as a range
    // holding only zero.
    e.SetValue(-12345.25);
    EXPECT_EQ(e.Value(), -12345.25);
    EXPECT_EQ(e.text(), QStringLiteral("-12345.25"));
    // The sum as a double is slightly above 0.3, and 17 digits would show 0.30000000000000004.
    e.SetValue(0.1 + 0.2);
    EXPECT_EQ(e.text(), QStringLiteral("0.3")); // 15 significant digits
}

TEST(MyFloatSpinEdit, ReadingTheText)
{
    // Each row holds the text set, the value expected within -10 to 50, and the text shown after
    // the refresh.
    const std::tuple<const char *, double, const char *> cases[] = {
        {"2,5", 2.5, "2.5"}, // separators become the decimal point
        {"3:75", 3.75, "3.75"}, {"-1;5", -1.5, "-1.5"}, {"abc", -10, "-10"}, // not a number: the minimum
        {"", -10, "-10"},       {"1e1", 10, "10"},      {"500", 50, "50"},   // clamped
    };
    for (const auto &[text, value, shown] : cases) {
        TMyFloatSpinEdit e;
        e.SetMinValue(-10);
        e.SetMaxValue(50);
        e.setText(QString::fromUtf8(text));
        e.RefreshValue();
        EXPECT_EQ(e.Value(), value) << text;
        EXPECT_EQ(e.text(), QString::fromUtf8(shown)) << text;
    }

    // A text that is no number stays as typed (separators replaced) until Value is written.
    TMyFloatSpinEdit e;
    e.SetMinValue(1);
    e.setText(QStringLiteral("x,y"));
    // Unlike RefreshValue, this returns the minimum without writing it back to the text.
    EXPECT_EQ(e.ReadValue(), 1.0);
    EXPECT_EQ(e.text(), QStringLiteral("x.y"));
}

TEST(MyFloatSpinEdit, RefusedCharactersBeepAndChangeNothing)
{
    TCountingSpinEdit e;
    e.setText(QString());
    // The letter and the comma are refused, one beep each. A typed comma is not turned into a
    // point, though one already in the text is when it is read.
    type(&e, QStringLiteral("1a,2"));
    EXPECT_EQ(e.text(), QStringLiteral("12"));
    EXPECT_EQ(e.Beeps, 2);
    // Characters are checked one by one, not the number they form, so signs are accepted even at
    // the end.
    type(&e, QStringLiteral(".5-+"));
    EXPECT_EQ(e.text(), QStringLiteral("12.5-+"));

    EXPECT_TRUE(e.IsValidChar(QChar(8)));
    EXPECT_FALSE(e.IsValidChar(QChar(13)));
    EXPECT_FALSE(e.IsValidChar(QChar(0x0661))); // a non-Latin digit
    // With the editor disabled, digits and backspace (8) are refused, but Ctrl+C (3) still passes.
    e.SetEditorEnabled(false);
    EXPECT_FALSE(e.IsValidChar(QLatin1Char('5')));
    EXPECT_FALSE(e.IsValidChar(QChar(8)));
    EXPECT_TRUE(e.IsValidChar(QChar(3)));
}

TEST(MyFloatSpinEdit, EditorDisabledStillSteps)
{
    TCountingSpinEdit e;
    e.SetEditorEnabled(false);
    e.SetValue(5);
    type(&e, QStringLiteral("7"));
    EXPECT_EQ(e.text(), QStringLiteral("5"));
    EXPECT_EQ(e.Beeps, 1);
    e.Button()->UpButton()->click();
    EXPECT_EQ(e.Value(), 6.0);
}

TEST(MyFloatSpinEdit, ReadOnlyBeepsOnButtonsAndKeys)
{
    TCountingSpinEdit e;
    e.SetValue(3);
    e.setReadOnly(true);
    e.Button()->UpButton()->click();
    e.Button()->DownButton()->click();
    key(&e, Qt::Key_Up);
    EXPECT_EQ(e.Value(), 3.0);
    EXPECT_EQ(e.Beeps, 3);
}

TEST(MyFloatSpinEdit, LeavingTheEditCommitsTheText)
{
    QWidget form;
    auto *e = new TMyFloatSpinEdit(&form);
    auto *other = new QPushButton(&form);
    form.show();
    e->setFocus();
    e->setText(QStringLiteral("7,25"));
    // The event is sent directly, so the result does not depend on the window system moving the
    // focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e, &out);
    EXPECT_EQ(e->Value(), 7.25);
    EXPECT_EQ(e->text(), QStringLiteral("7.25"));
    (void)other;
}

TEST(MyFloatSpinEdit, PastingOnlyWhenTheEditorIsEnabled)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("3,5"));
    TCountingSpinEdit e;
    e.setText(QString());
    // Pasting skips the check on typed characters, so the comma gets in.
    key(&e, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(e.text(), QStringLiteral("3,5")); // pasted as it is...
    e.RefreshValue();
    EXPECT_EQ(e.Value(), 3.5); // ...and read with the decimal point
    EXPECT_EQ(e.text(), QStringLiteral("3.5"));

    e.SetEditorEnabled(false);
    // With everything selected, a paste or cut that got through would change the text.
    e.selectAll();
    key(&e, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    key(&e, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
    EXPECT_EQ(e.text(), QStringLiteral("3.5"));
    // Enabled again so that read-only alone has to stop the next paste.
    e.SetEditorEnabled(true);
    e.setReadOnly(true);
    key(&e, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(e.text(), QStringLiteral("3.5"));
}

TEST(MyFloatSpinEdit, EnteringByKeyboardSelectsAll)
{
    QWidget form;
    auto *e = new TMyFloatSpinEdit(&form);
    form.show();
    e->SetValue(12.5);
    // Clears any selection, so that what is selected afterwards comes from the focus event.
    e->deselect();
    QFocusEvent byTab(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(e, &byTab);
    EXPECT_EQ(e->selectedText(), QStringLiteral("12.5"));
    e->deselect();
    QFocusEvent byMouse(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(e, &byMouse);
    EXPECT_TRUE(e->selectedText().isEmpty());
}

TEST(EllipsisEdit, ButtonFiresTheEventWithTheEditAsSender)
{
    TEllipsisEdit e;
    QObject *sender = nullptr;
    int clicks = 0;
    e.OnEditorClick = [&](QObject *s) {
        sender = s;
        ++clicks;
    };
    EXPECT_EQ(e.Button()->text(), QStringLiteral("···"));
    EXPECT_TRUE(e.Button()->font().bold());
    e.resize(200, 24);
    e.show();
    // The button is 17 wide, at the right edge and of full height: 200 - 17 = 183.
    EXPECT_EQ(e.Button()->geometry(), QRect(183, 0, 17, 24));
    e.Button()->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &e);
}
