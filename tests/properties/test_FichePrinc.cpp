/*
 * Drives a TFichePrinc window through its widgets and members, and checks the shapes, texts and
 * saved sizes that come out. The fixture builds a fresh window for each test, in a temporary
 * current directory with its own TempTmpFileName. open() hands the window a value range and its
 * texts, ordered begin, end, then one per value from the lowest up; FPaint_ carries those texts in
 * and, after saving, the results out. Questions the window asks are answered from a script, so an
 * answer has to be queued before the call that asks.
 */
#include "PropertiesTestSupport.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "properties/FichePrinc.h"
#include "properties/ShapeCanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// Members are destroyed in reverse order, so the window goes first, while the answerer and the
// temporary directory are still there.
class FichePrincTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current directory and TempTmpFileName are set before the window is built, so
        // whatever it reads or saves there cannot come from an earlier test.
        registerForPropertyTests();
        QDir::setCurrent(dir.path());
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        w = std::make_unique<TFichePrinc>();
    }
    void open(int min, int max, const QStringList &texts)
    {
        // Signals are blocked so that a half-set range never reaches the change handlers. With
        // live signals, going from -1..0 to 0..0 would look like a user making the ends equal,
        // which the window corrects to 0..1.
        w->seMin->blockSignals(true);
        w->seMax->blockSignals(true);
        w->seMin->setValue(min);
        w->seMax->setValue(max);
        w->seMin->blockSignals(false);
        w->seMax->blockSignals(false);
        w->FPaint_ = texts;
        w->Opening();
    }
    QTemporaryDir dir;
    TScriptedAnswerer answers;
    std::unique_ptr<TFichePrinc> w;
};

TEST_F(FichePrincTest, EqualRangeEndsBecomeZeroToOne)
{
    open(0, 0, {QString()});
    // These two edits go through live signals, unlike open(). The range becomes 0..3 first;
    // raising the lower end to 3 then makes the ends meet, and both are replaced.
    w->seMax->setValue(3);
    w->seMin->setValue(3);
    EXPECT_EQ(w->seMin->value(), 0);
    EXPECT_EQ(w->seMax->value(), 1);
    EXPECT_EQ(w->ValueCount(), 2);
    EXPECT_NE(w->ValueMemo(1), nullptr);
    // Begin, end and one layer for each of the values 0 and 1: 2 + 2 = 4.
    EXPECT_EQ(w->cbLayer->count(), 4);
}

TEST_F(FichePrincTest, RangeZeroShowsTheBeginPartOnly)
{
    // Two values, -1 and 0, call for four texts. This first opening puts an ellipse in the end
    // layer, so that the second one has something to clear.
    open(-1, 0, {QStringLiteral("Rectangle(0;0;10;10)"), QStringLiteral("Ellipse(0;0;5;5)"), "", ""});
    EXPECT_EQ(w->Picture().Layer(LayerEnd).Shapes.size(), 1u);
    // The same window is opened again. The range 0..0 takes a single text and has no end part and
    // no value memos.
    open(0, 0, {QStringLiteral("Rectangle(0;0;10;10)")});
    EXPECT_TRUE(w->MemoEnd->isHidden());
    EXPECT_TRUE(w->cbEnd->isHidden());
    EXPECT_EQ(w->cbLayer->count(), 1);
    EXPECT_EQ(w->ValueMemo(0), nullptr);
    EXPECT_TRUE(w->Picture().Layer(LayerEnd).Shapes.empty()) << "nothing of the earlier kind's end part";
}

TEST_F(FichePrincTest, TwoBackslashesAreNotDrawn)
{
    open(0, 0, {QStringLiteral("Rectangle(0;0;10;10)")});
    ASSERT_EQ(w->Picture().Layer(0).Shapes.size(), 1u);
    // The literal is two backslash characters. The one shape still counted afterwards is the
    // rectangle from the opening, since this text names none.
    w->MemoBegin->setPlainText(QStringLiteral("\\\\"));
    w->DrawFromText();
    EXPECT_EQ(w->Picture().Layer(0).Shapes.size(), 1u);
}

TEST_F(FichePrincTest, UnreadableNumbersAreNamedOnce)
{
    // Queued before open(), because the question comes up while Opening() reads the texts.
    answers.Queue(mrOk);
    open(0, 0, {QStringLiteral("Pen.Width=abc | Rectangle(0;0;10;10) | Ellipse(q;0;1;1)")});
    // Two unreadable numbers, one in an attribute and one in a shape, share a single message that
    // quotes both commands.
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.LastAsked().Text.startsWith(QStringLiteral("Ошибка!!!")));
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Pen.Width=abc")));
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Ellipse(q;0;1;1)")));
    // The bad pen width does not cost the rectangle that follows it; only the ellipse with the
    // unreadable coordinate is dropped.
    EXPECT_EQ(w->Picture().Layer(0).Shapes.size(), 1u);
}

TEST_F(FichePrincTest, SaveAndExitReturnsTheTextsExitReturnsNothing)
{
    open(0, 1, {QStringLiteral("Rectangle(0;0;10;10)"), QStringLiteral("Ellipse(0;0;4;4)"), "", "MoveTo(1;1) | LineTo(2;2)"});
    w->SaveAndExit();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    ASSERT_EQ(w->FPaint_.size(), 4);
    // Only the end is compared, as the saved text may put attributes in front of the shape. Each
    // command comes back followed by " | ", the last one too.
    EXPECT_TRUE(w->FPaint_[0].endsWith(QStringLiteral("Rectangle(0;0;10;10) | ")));
    EXPECT_TRUE(w->FPaint_[1].endsWith(QStringLiteral("Ellipse(0;0;4;4) | ")));
    // Index 3 is the text of value 1: begin, end, value 0, value 1.
    EXPECT_TRUE(w->FPaint_[3].endsWith(QStringLiteral("MoveTo(1;1) | LineTo(2;2) | ")));
    EXPECT_TRUE(w->Picture().Layer(0).Shapes.empty()) << "closing empties the layers";

    const QStringList given{QStringLiteral("Rectangle(0;0;10;10)")};
    // The window is reused after closing. Leaving through ExitAsked() must hand back FPaint_
    // exactly as given, without the trailing separator a save adds.
    open(0, 0, given);
    answers.Queue(mrOk);
    w->ExitAsked();
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(w->FPaint_, given);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Вы точно хотите выйти ? Все изменения будут утеряны."));
}

TEST_F(FichePrincTest, SavedWidthLeavesTheTestPanelOut)
{
    w->resize(900, 700);
    w->show();
    open(0, 0, {QStringLiteral("Rectangle(0;0;10;10)")});
    answers.Queue(mrOk);
    w->ExitAsked();
    // The first round stores the width without the panel as the reference. The default 0 stands
    // for a missing entry, which the next line rules out.
    const int plain = TTempTmp(w.get()).ReadInteger(QStringLiteral("Width"), 0);
    ASSERT_GT(plain, 0);
    w->show();
    open(0, 0, {QStringLiteral("Rectangle(0;0;10;10)")});
    const int before = w->width();
    // The panel makes the window wider than before, yet closing in this state has to store the
    // same width as the first round; otherwise the window would grow with every use of the panel.
    w->ToggleTest();
    EXPECT_GT(w->width(), before);
    answers.Queue(mrOk);
    w->ExitAsked();
    EXPECT_EQ(TTempTmp(w.get()).ReadInteger(QStringLiteral("Width"), 0), plain);
}

// "Тест ->" widens the window by the panel and leaves its height, also in
// what is saved.
TEST_F(FichePrincTest, TheTestPanelOnlyWidensTheWindow)
{
    w->resize(700, 480);
    w->show();
    // The frame height read below is only dependable once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    open(0, 0, {QStringLiteral("Rectangle(0;0;10;10)")});
    const QSize before = w->size();
    const int framed = w->frameGeometry().height(); // what is saved
    // The button is found by its caption, so changing that text makes the assertion after the loop
    // fail.
    QPushButton *test = nullptr;
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Тест ->"))
            test = b;
    ASSERT_TRUE(test);
    // The click goes to the native window at the button's mapped position, so it takes the same
    // route through the window as a real mouse click.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, test->mapTo(w.get(), test->rect().center()));
    ASSERT_TRUE(w->TestPanel->isVisible());
    // Lets resize and layout events still in the queue arrive before the sizes are compared.
    QCoreApplication::processEvents();
    EXPECT_GT(w->width(), before.width());
    EXPECT_EQ(w->height(), before.height());
    answers.Queue(mrOk);
    w->ExitAsked();
    EXPECT_EQ(TTempTmp(w.get()).ReadInteger(QStringLiteral("Height"), 0), framed);
}

// Dark points of an item's picture, by row.
std::vector<int> darkRows(const QComboBox *Combo, int Item)
{
    const QIcon icon = Combo->itemIcon(Item);
    std::vector<int> rows;
    if (icon.isNull())
        return rows;
    // Rendered at the combo's own icon size, so row counts can be read as line thickness in
    // points.
    const QImage img = icon.pixmap(Combo->iconSize()).toImage();
    for (int y = 0; y < img.height(); ++y) {
        int n = 0;
        // Each comparison adds 0 or 1. qGray() ignores alpha, so a fully transparent black point
        // would count as dark; the counts rely on samples with an opaque light ground.
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 100;
        rows.push_back(n);
    }
    return rows;
}

// Total of dark points in a sample. An item without an icon has no rows and gives 0, the same as a
// sample that draws nothing.
int sum(const std::vector<int> &Rows)
{
    int n = 0;
    for (int r : Rows)
        n += r;
    return n;
}

// The pen style, brush style and pen width lists show what each item draws.
TEST_F(FichePrincTest, StyleAndWidthListsDrawTheirSamples)
{
    QComboBox *pen = w->findChild<QComboBox *>(QStringLiteral("cbPenStyle"));
    QComboBox *brush = w->findChild<QComboBox *>(QStringLiteral("cbBrushStyle"));
    QComboBox *width = w->findChild<QComboBox *>(QStringLiteral("cbPenWidth"));
    ASSERT_TRUE(pen && brush && width);
    // Seven pen styles and seven brush styles, indexes 0 to 6; the width list has three named
    // entries and eight drawn ones.
    ASSERT_EQ(pen->count(), 7);
    ASSERT_EQ(brush->count(), 7);
    ASSERT_EQ(width->count(), 11);
    for (QComboBox *c : {pen, brush})
        for (int i = 0; i < c->count(); ++i)
            EXPECT_TRUE(c->itemText(i).isEmpty()) << i;

    // A solid line; dashes and dots draw less of it; a clear pen nothing.
    const int solid = sum(darkRows(pen, 0));
    EXPECT_GT(solid, 20);
    for (int i : {1, 2, 3, 4}) {
        EXPECT_GT(sum(darkRows(pen, i)), 0) << i;
        EXPECT_LT(sum(darkRows(pen, i)), solid) << i;
    }
    EXPECT_EQ(sum(darkRows(pen, 5)), 0);
    // The last pen style draws as much as the solid one, so its sample cannot be told from item 0
    // by the count.
    EXPECT_EQ(sum(darkRows(pen, 6)), solid);

    // A solid fill; no fill leaves the frame; hatches lie in between.
    const int full = sum(darkRows(brush, 0)), frame = sum(darkRows(brush, 1));
    EXPECT_GT(frame, 0);
    EXPECT_GT(full, frame);
    for (int i = 2; i <= 6; ++i) {
        EXPECT_GT(sum(darkRows(brush, i)), frame) << i;
        EXPECT_LT(sum(darkRows(brush, i)), full) << i;
    }

    // The symbolic widths by name, then lines one to eight points thick.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(width->itemText(i), QStringLiteral("Линия %1").arg(i + 1));
    for (int i = 3; i < 11; ++i) {
        const std::vector<int> rows = darkRows(width, i);
        // The number of rows with at least one dark point is the line's thickness. Item 3 gives 3
        // - 2 = 1 row, and item 10 gives 8.
        EXPECT_EQ(int(std::count_if(rows.begin(), rows.end(), [](int n) { return n > 0; })), i - 2) << i;
        EXPECT_TRUE(width->itemText(i).isEmpty()) << i;
    }
}

// A shape with a style the lists do not offer shows no item there and keeps
// the style when another attribute of it is chosen.
TEST_F(FichePrincTest, AStyleTheListsDoNotOfferIsKept)
{
    // The brush list offers indexes 0 to 6, so 7 is the first style with no item of its own.
    open(0, 0, {QStringLiteral("Brush.Style=7 | Rectangle(0;0;60;60)")});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    TShapeCanvas *canvas = w->Canvas();
    // The rulers take up the top and left edge of the canvas, so the offset is added to reach
    // picture point (30;30), inside the 60 by 60 rectangle.
    const QPoint at(TShapeCanvas::RulerSize + 30, TShapeCanvas::RulerSize + 30);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    // Current() counts from 1: the value 1 belongs to Shapes()[0].
    ASSERT_EQ(canvas->Current(), 1);
    QComboBox *brush = w->findChild<QComboBox *>(QStringLiteral("cbBrushStyle"));
    QComboBox *mode = w->findChild<QComboBox *>(QStringLiteral("cbPenMode"));
    EXPECT_EQ(brush->currentIndex(), -1);
    const int was = mode->currentIndex();
    mode->setFocus();
    // A key press makes the combo report a user's choice, which setCurrentIndex() would not do in
    // the same way. Applying the new mode must not write the brush list's -1 into the shape.
    QTest::keyClick(mode, Qt::Key_Down);
    ASSERT_EQ(mode->currentIndex(), was + 1);
    EXPECT_EQ(canvas->Shapes()[0].LineMode, was + 1);
    EXPECT_EQ(canvas->Shapes()[0].LineBrushStyle, 7);
}

TEST_F(FichePrincTest, ParametersWithAnEmptyFieldStoreNothing)
{
    TfmProperties *p = w->Properties();
    p->Load(w->Picture());
    p->seHeight->setValue(500);
    // Emptying the inner line edit gives the state a user leaves by deleting the digits;
    // setValue() cannot produce it.
    p->seLine2->findChild<QLineEdit *>()->clear();
    answers.Queue(mrOk);
    EXPECT_FALSE(p->Store(w->Picture()));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Линия2")));
    // The height of 500 was valid but is not stored either: one empty field holds back the whole
    // set.
    EXPECT_EQ(w->Picture().Height, 1000);
    // No new Load() is needed. The refused Store() left the 500 in its field, so filling the empty
    // one is enough.
    p->seLine2->setValue(7);
    EXPECT_TRUE(p->Store(w->Picture()));
    EXPECT_EQ(w->Picture().Height, 500);
    EXPECT_EQ(w->Picture().Line2, 7);
}

TEST_F(FichePrincTest, CtrlKeysInAMemoActOnItsText)
{
    open(0, 0, {QStringLiteral("Rectangle(0;0;10;10)")});
    w->cbText->setChecked(true);
    w->show();
    w->MemoBegin->setFocus();
    // The event is sent straight to the memo, so this checks the memo's own handling and not the
    // window's key routing.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(w->MemoBegin, &a);
    EXPECT_TRUE(w->Canvas()->MultiSel().empty());
    // selectedText() marks line breaks differently from toPlainText(), so this comparison holds
    // for one-line texts only.
    EXPECT_EQ(w->MemoBegin->textCursor().selectedText(), w->MemoBegin->toPlainText());
}

TEST_F(FichePrincTest, CtrlKeysReachThePictureWhateverHasTheFocusButATextField)
{
    open(0, 0, {QStringLiteral("Rectangle(0;0;10;10) | Ellipse(20;20;40;40)")});
    w->cbText->setChecked(true);
    w->show();
    w->activateWindow();
    // Focus and key clicks need an active window, not just a visible one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    TShapeCanvas *canvas = w->Canvas();
    ASSERT_EQ(canvas->Shapes().size(), 2u);
    QPushButton *test = nullptr;
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Тест ->"))
            test = b;
    ASSERT_TRUE(test);

    // The keys as the keyboard brings them, to the focused control: the
    // window takes them first.
    for (QWidget *focus : std::initializer_list<QWidget *>{test, w->cbGrid, w->ToolButtons.front()}) {
        SCOPED_TRACE(focus->metaObject()->className());
        // The clipboard is shared by all canvases, so it is emptied each round to show that this
        // round's Ctrl+C filled it.
        TShapeCanvas::Clipboard().clear();
        focus->setFocus();
        const auto ctrl = [&](Qt::Key k) { QTest::keyClick(focus, k, Qt::ControlModifier); };
        // One round: select both shapes, copy 2, drop the selection, paste to get 2 + 2 = 4, cut
        // back to 2. Ending with two shapes gives the next control the same start.
        ctrl(Qt::Key_A);
        EXPECT_EQ(canvas->MultiSel().size(), 2u);
        ctrl(Qt::Key_C);
        EXPECT_EQ(TShapeCanvas::Clipboard().size(), 2u);
        ctrl(Qt::Key_Z);
        EXPECT_TRUE(canvas->MultiSel().empty());
        ctrl(Qt::Key_V);
        EXPECT_EQ(canvas->Shapes().size(), 4u);
        ctrl(Qt::Key_X);
        EXPECT_EQ(canvas->Shapes().size(), 2u);
        // The canvas acts on the keys without taking the focus from the control.
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }

    // A text field keeps them for its text.
    for (QWidget *field : std::initializer_list<QWidget *>{w->MemoBegin, w->seMax}) {
        SCOPED_TRACE(field->metaObject()->className());
        field->setFocus();
        // If the window still took Ctrl+A here, both shapes would land in the canvas selection.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_TRUE(canvas->MultiSel().empty());
    }
    EXPECT_EQ(w->MemoBegin->textCursor().selectedText(), w->MemoBegin->toPlainText());
    EXPECT_EQ(w->seMax->findChild<QLineEdit *>()->selectedText(), w->seMax->text());
}

TEST_F(FichePrincTest, MemoDoubleClickEditsOnePartEnlarged)
{
    open(0, 1, {QStringLiteral("b"), QStringLiteral("e"), "v0", "v1"});
    // Mouse events of a text edit go to its viewport, so the event is sent there. The same event
    // serves twice: the first opens the enlarged memo, the second closes it.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(w->ValueMemo(1)->viewport(), &dbl);
    EXPECT_FALSE(w->MemoBig->isHidden());
    EXPECT_EQ(w->MemoBig->toPlainText(), QStringLiteral("v1"));
    w->MemoBig->setPlainText(QStringLiteral("changed"));
    QApplication::sendEvent(w->MemoBig->viewport(), &dbl);
    EXPECT_TRUE(w->MemoBig->isHidden());
    // Closing writes the text back to the memo it was opened from, here that of value 1.
    EXPECT_EQ(w->ValueMemo(1)->toPlainText(), QStringLiteral("changed"));
}

} // namespace
