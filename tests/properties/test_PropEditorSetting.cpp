#include "CatalogueFolderTest.h"
#include "foundation/VexDialogs.h"
#include "platform/core/AnsiText.h"
#include "platform/core/WholeFile.h"
#include "properties/InspEngine.h"
#include "properties/PropEditorSetting.h"
#include "support/MouseInput.h"
#include "support/ReadFailure.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace
{

class PropEditorSettingTest : public CatalogueFolderTest
{
protected:
    QStringList fileLines() const
    {
        QFile f(PropCatalogueFileName);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l = fromAnsi(f.readAll()).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    TfmPropEditorSetting w;
};

TEST_F(PropEditorSettingTest, BuiltinSavedUnchangedWritesEveryEntryVisibleInItsOrder)
{
    w.tbLoadProgListClick();
    EXPECT_FALSE(w.tbLoadUserList->isEnabled());
    ASSERT_TRUE(w.tbApplyClick());
    EXPECT_TRUE(w.tbLoadUserList->isEnabled());
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 136 + 220);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("(+)AutoSize ")));
    for (int i = 0; i < 136; ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("(+)"))) << i;
    EXPECT_TRUE(lines[136].startsWith(QStringLiteral("True ")));
}

TEST_F(PropEditorSettingTest, GroupOrderBecomesTheUnsortedOrderOfTheInspector)
{
    w.tbLoadProgListClick();
    // One property hidden by a click in the visibility column.
    w.sgPropList->cellClicked(0, 3);
    EXPECT_EQ(w.sgPropList->item(0, 3)->text(), QStringLiteral("-"));
    w.SortGrid(1);
    ASSERT_TRUE(w.tbApplyClick());
    ResetPropCatalogue();
    LoadPropCaptions();
    ASSERT_EQ(PropCaptions.size(), 136u);
    for (std::size_t i = 1; i < PropCaptions.size(); ++i) {
        const TPropCompName &a = PropCaptions[i - 1], &b = PropCaptions[i];
        EXPECT_TRUE(a.Group < b.Group ||
                    (a.Group == b.Group && QString::compare(a.Name, b.Name, Qt::CaseInsensitive) <= 0))
            << a.Name.toStdString() << " / " << b.Name.toStdString();
        EXPECT_EQ(b.UserID, int(i));
    }
    int group = 0, user = 0;
    QString caption;
    bool visible = true;
    PropCatalogueItem(QStringLiteral("AutoSize"), group, user, caption, visible);
    EXPECT_FALSE(visible);
}

TEST_F(PropEditorSettingTest, FailedSaveIsReportedAndTheFileStaysWhole)
{
    w.tbLoadProgListClick();
    ASSERT_TRUE(w.tbApplyClick());
    const QStringList before = fileLines();
    w.sgPropList->item(0, 1)->setText(QStringLiteral("Новое название"));
    TScriptedAnswerer answers;
    {
        testsupport::FileSizeLimit full(2000);
        EXPECT_FALSE(w.tbApplyClick());
    }
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(fileLines(), before);
}

TEST_F(PropEditorSettingTest, ACaptionGivenTwiceIsRefused)
{
    w.tbLoadProgListClick();
    ASSERT_TRUE(w.tbApplyClick());
    const QStringList before = fileLines();
    // Another letter case is the same caption.
    w.sgPropList->item(1, 1)->setText(w.sgPropList->item(0, 1)->text().toUpper());
    TScriptedAnswerer answers;
    EXPECT_FALSE(w.tbApplyClick());
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].Text.contains(w.sgPropList->item(1, 1)->text()));
    EXPECT_EQ(fileLines(), before);
}

// A click on the tool bar's button of an action, as the user gives it.
void clickTool(TfmPropEditorSetting &Form, QAction *Action)
{
    auto *bar = Form.findChild<QToolBar *>();
    QWidget *b = bar ? bar->widgetForAction(Action) : nullptr;
    ASSERT_TRUE(b && b->isVisible()) << Action->text().toStdString();
    testsupport::ClickAt(b, b->rect().center());
}

// The grid filled while the file could not be read holds the built-in
// catalogue: saving it is refused and said, also once the catalogue has been
// read whole elsewhere, and "Сохранить и закрыть" stays open. A whole read
// of the form's own lifts the refusal.
TEST_F(PropEditorSettingTest, WhatAFailedReadMadeIsNotSavedOverTheFile)
{
    const QByteArray bytes =
        "\xEF\xBB\xBF" + QStringLiteral("(+)Text = [04]Подпись 中文 ünï\r\nTrue , Истина\r\n").toUtf8();
    {
        QFile f(PropCatalogueFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto file = [] {
        QFile f(PropCatalogueFileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        testsupport::ReadFailure failing(PropCatalogueFileName, testsupport::ReadFailure::Read);
        w.show();
        QApplication::processEvents();
        clickTool(w, w.tbLoadUserList);
    }
    ASSERT_EQ(w.sgPropList->rowCount(), 136) << "the built-in catalogue";
    // The inspector's command reads the catalogue whole meanwhile.
    LoadPropCaptions();
    ASSERT_EQ(PropCaptionOf(QStringLiteral("Text")), QStringLiteral("Подпись 中文 ünï"));

    TScriptedAnswerer answers;
    clickTool(w, w.tbApply);
    clickTool(w, w.tbOk);
    ASSERT_EQ(answers.Asked().size(), 2u);
    for (const TDialogQuestion &q : answers.Asked()) {
        const QString told = q.Text + q.Details;
        EXPECT_TRUE(
            told.contains(QDir::toNativeSeparators(QFileInfo(PropCatalogueFileName).absoluteFilePath())))
            << told.toStdString();
        EXPECT_TRUE(told.contains(systemErrorText(EIO))) << told.toStdString();
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(file(), bytes);

    clickTool(w, w.tbLoadUserList);
    ASSERT_EQ(w.sgPropList->rowCount(), 1);
    EXPECT_EQ(w.sgPropList->item(0, 1)->text(), QStringLiteral("Подпись 中文 ünï"));
    clickTool(w, w.tbApply);
    EXPECT_EQ(answers.Asked().size(), 2u) << "saved without a word";
    EXPECT_TRUE(file().startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(file().contains(QStringLiteral("Подпись 中文 ünï").toUtf8()));
}

// The form as the user has it: shown and active, the mouse and the keys
// delivered through its window.
class ShownFormTest : public PropEditorSettingTest
{
protected:
    void showForm()
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    void click(QWidget *On, const QPoint &At)
    {
        QWidget *top = On->window();
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, On->mapTo(top, At));
        QCoreApplication::processEvents();
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, On->mapTo(top, At));
    }
    void clickCell(int Row, int Col)
    {
        QTableWidget *g = w.sgPropList;
        click(g->viewport(), g->visualItemRect(g->item(Row, Col)).center());
    }
    void clickTool(QAction *Action)
    {
        auto *bar = w.findChild<QToolBar *>();
        QWidget *b = bar ? bar->widgetForAction(Action) : nullptr;
        ASSERT_TRUE(b && b->isVisible()) << Action->text().toStdString();
        click(b, b->rect().center());
    }
    // Letters typed one by one (any alphabet: no key code of their own).
    static void typeText(QWidget *To, const QString &Text)
    {
        for (const QChar c : Text)
            QTest::sendKeyEvent(QTest::Click, To, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The inline editor of the grid, once open (within the double-click time).
    template <class T> T *editorOpened(const char *Name)
    {
        T *e = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                e = w.sgPropList->findChild<T *>(QLatin1String(Name));
                return e && e->isVisible();
            },
            QApplication::doubleClickInterval() + 2000);
        return e && e->isVisible() ? e : nullptr;
    }
};

// A click on the cell already current opens its editor over it: the caption
// in edName, the group in cbGroup with the cell's group chosen. The first
// click, which makes the cell current, opens none.
TEST_F(ShownFormTest, AClickOnTheCurrentCellOpensItsEditor)
{
    showForm();
    ASSERT_GT(w.sgPropList->rowCount(), 3);
    clickCell(3, 2);
    ASSERT_EQ(w.sgPropList->currentRow(), 3);
    ASSERT_EQ(w.sgPropList->currentColumn(), 2);
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(w.sgPropList->findChild<QComboBox *>(QStringLiteral("cbGroup")), nullptr)
        << "a cell made current opens nothing";
    clickCell(3, 2);
    auto *group = editorOpened<QComboBox>("cbGroup");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->currentIndex(), w.sgPropList->item(3, 2)->data(Qt::UserRole).toInt());
    EXPECT_TRUE(w.sgPropList->visualItemRect(w.sgPropList->item(3, 2)).intersects(group->geometry()));
    QTest::keyClick(group, Qt::Key_Escape);
    QTest::qWait(QApplication::doubleClickInterval() + 100);

    const QString was = w.sgPropList->item(3, 1)->text();
    clickCell(3, 1);
    clickCell(3, 1);
    auto *name = editorOpened<QLineEdit>("edName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), was);
    EXPECT_TRUE(name->hasFocus());
    QTest::keyClick(name, Qt::Key_End);
    typeText(name, QStringLiteral(" новое"));
    QTest::keyClick(name, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.sgPropList->item(3, 1)->text(), was + QStringLiteral(" новое"));
}

// A caption a Windows-1251 Kelva.pec cannot hold: "Сохранить" and
// "Сохранить и закрыть" refuse it in a box naming the letters, write
// nothing, and the form stays open with the user's text, also once the box
// has given the form back.
TEST_F(ShownFormTest, ACaptionTheFileCannotHoldIsRefusedAndTheTextKept)
{
    w.tbLoadProgListClick();
    ASSERT_TRUE(w.tbApplyClick());
    ResetPropCatalogue();
    showForm();
    const QStringList before = fileLines();
    clickCell(2, 1);
    clickCell(2, 1);
    auto *name = editorOpened<QLineEdit>("edName");
    ASSERT_NE(name, nullptr);
    QTest::keyClick(name, Qt::Key_End);
    typeText(name, QStringLiteral(" 中文ü"));
    QTest::keyClick(name, Qt::Key_Return);
    QCoreApplication::processEvents();
    const QString typed = w.sgPropList->item(2, 1)->text();
    ASSERT_TRUE(typed.endsWith(QStringLiteral(" 中文ü")));

    // The box is shown as the user sees it and closed by Enter.
    TScriptedAnswerer answers;
    int formLeft = 0;
    const auto shownAndClosed = [this, &formLeft](QDialog *d) {
        QTimer::singleShot(0, d, [this, d, &formLeft] {
            // The window manager gives the new box the focus.
            d->activateWindow();
            (void)QTest::qWaitFor([d] { return QApplication::activeWindow() == d; });
            formLeft += !w.isActiveWindow();
            QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        });
        d->exec();
        return TModalResult(mrOk);
    };
    answers.QueueDialog(shownAndClosed).QueueDialog(shownAndClosed);
    for (QAction *save : {w.tbApply, w.tbOk}) {
        SCOPED_TRACE(save->text().toStdString());
        clickTool(save);
        // The window manager gives the form back once the box has gone.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        EXPECT_EQ(w.sgPropList->item(2, 1)->text().toStdString(), typed.toStdString());
    }
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(formLeft, 2) << "each box took the form's place";
    for (const TDialogQuestion &q : answers.Asked())
        for (const QString &letter : {QStringLiteral("中"), QStringLiteral("文"), QStringLiteral("ü")})
            EXPECT_TRUE(q.Text.contains(letter)) << q.Text.toStdString();
    EXPECT_EQ(fileLines(), before);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.sgPropList->item(2, 1)->text().toStdString(), typed.toStdString());
}

// A group chosen in cbGroup by the keys is the group "Сохранить" writes.
TEST_F(ShownFormTest, AGroupChosenInTheComboIsTheOneSaved)
{
    showForm();
    const int row = 3;
    const QString name = w.sgPropList->item(row, 0)->text();
    const int was = w.sgPropList->item(row, 2)->data(Qt::UserRole).toInt();
    clickCell(row, 2);
    clickCell(row, 2);
    auto *group = editorOpened<QComboBox>("cbGroup");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->currentIndex(), was);
    const bool last = was == group->count() - 1;
    QTest::keyClick(w.windowHandle(), last ? Qt::Key_Up : Qt::Key_Down);
    const int chosen = group->currentIndex();
    ASSERT_NE(chosen, was);
    // Leaving the cell stores the editor's value.
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.sgPropList->item(row, 2)->text(), GroupNames.at(chosen));
    EXPECT_EQ(w.sgPropList->item(row, 2)->data(Qt::UserRole).toInt(), chosen);
    clickTool(w.tbApply);
    const QString start = QStringLiteral("(+)") + name + QLatin1Char(' ');
    const QStringList lines =
        fileLines().filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(start)));
    ASSERT_EQ(lines.size(), 1) << start.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" = [%1]").arg(chosen, 2, 10, QLatin1Char('0'))))
        << lines[0].toStdString();
}

// Columns 0, 1 and 2 share the grid's client width beside the visibility
// column, at every size of the form.
TEST_F(ShownFormTest, TheFirstThreeColumnsShareTheWidth)
{
    showForm();
    QTableWidget *g = w.sgPropList;
    for (const int width : {w.minimumWidth() + 40, 900, w.minimumWidth()}) {
        SCOPED_TRACE(width);
        w.resize(width, w.height());
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.width() == width; }));
        QCoreApplication::processEvents();
        const int third = (g->viewport()->width() - g->columnWidth(3) - 4) / 3;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g->columnWidth(c), third) << c;
        EXPECT_LE(3 * third + g->columnWidth(3), g->viewport()->width());
    }
}

// However narrow the user makes the window, every command of its bar is in
// sight: none hides behind the bar's overflow button.
TEST_F(ShownFormTest, EveryCommandOfTheBarStaysInSight)
{
    showForm();
    w.resize(200, w.height());
    QCoreApplication::processEvents();
    auto *bar = w.findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);
    for (QAction *a : {w.tbLoadUserList, w.tbLoadProgList, w.tbApply, w.tbOk, w.tbClose}) {
        QWidget *b = bar->widgetForAction(a);
        EXPECT_TRUE(b && b->isVisible() && bar->rect().contains(b->geometry()) &&
                    w.rect().contains(b->mapTo(&w, b->rect().bottomRight())))
            << a->text().toStdString();
    }
}

// Dark points of Image inside Rect; Outside counts those outside the
// Size-sized square at its centre.
int darkPoints(const QImage &Image, const QRect &Rect, const QSize &Size, int *Outside)
{
    const QRect middle = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Size, Rect);
    int dark = 0;
    *Outside = 0;
    for (int y = Rect.top() + 1; y < Rect.bottom(); ++y)
        for (int x = Rect.left() + 1; x < Rect.right(); ++x)
            if (qGray(Image.pixel(x, y)) < 110) {
                ++dark;
                *Outside += !middle.adjusted(-1, -1, 1, 1).contains(x, y);
            }
    return dark;
}

// The visibility column shows a tick where the property is visible and
// nothing where it is not; its header is an eye, not the word.
TEST_F(ShownFormTest, VisibilityIsATickUnderAnEye)
{
    showForm();
    QTableWidget *g = w.sgPropList;
    ASSERT_GT(g->rowCount(), 4);
    g->item(2, 3)->setText(QStringLiteral("-"));
    g->setCurrentCell(4, 0);
    QCoreApplication::processEvents();
    const QImage cells = g->viewport()->grab().toImage();
    int outside = 0;
    EXPECT_GT(darkPoints(cells, g->visualItemRect(g->item(1, 3)), QSize(16, 16), &outside), 6) << "a tick";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(darkPoints(cells, g->visualItemRect(g->item(2, 3)), QSize(16, 16), &outside), 0) << "nothing";
    EXPECT_EQ(g->item(2, 3)->text(), QStringLiteral("-")) << "the cell keeps its value";

    QHeaderView *h = g->horizontalHeader();
    const QImage header = h->grab().toImage();
    const QRect eye(h->sectionViewportPosition(3), 0, h->sectionSize(3), h->height());
    EXPECT_GT(darkPoints(header, eye, QSize(16, 16), &outside), 6) << "an eye";
    EXPECT_EQ(outside, 0) << "no word beside it";
    EXPECT_EQ(g->horizontalHeaderItem(3)->text(), QStringLiteral("Видимость"));
}

// Past the form's own refusal box, the typed text stays only while the form
// comes back from the box: once another window has been taken, the return
// to the form reads the file again.
TEST_F(ShownFormTest, AfterItsBoxAReturnFromAnotherWindowDropsTheEdits)
{
    w.tbLoadProgListClick();
    ASSERT_TRUE(w.tbApplyClick());
    ResetPropCatalogue();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Другое окно"));
    other.resize(200, 100);
    other.show();
    showForm();
    const QString saved = w.sgPropList->item(2, 1)->text();
    clickCell(2, 1);
    clickCell(2, 1);
    auto *name = editorOpened<QLineEdit>("edName");
    ASSERT_NE(name, nullptr);
    QTest::keyClick(name, Qt::Key_End);
    typeText(name, QStringLiteral(" 中文"));
    QTest::keyClick(name, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.sgPropList->item(2, 1)->text(), saved + QStringLiteral(" 中文"));

    TScriptedAnswerer answers;
    answers.QueueDialog([&](QDialog *d) {
        QTimer::singleShot(0, d, [d] {
            d->activateWindow();
            (void)QTest::qWaitFor([d] { return QApplication::activeWindow() == d; });
            QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        });
        d->exec();
        return TModalResult(mrOk);
    });
    clickTool(w.tbApply);
    ASSERT_EQ(answers.Asked().size(), 1u);
    // Wherever the focus went, the box gives the form back with the text.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.sgPropList->item(2, 1)->text(), saved + QStringLiteral(" 中文"));
    // The user works in another window, then comes back to the form.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    click(&other, other.rect().center());
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.sgPropList->item(2, 1)->text().toStdString(), saved.toStdString());
}

// The window manager may put the focus on another window when the box goes;
// the form takes itself back and keeps the text.
TEST_F(ShownFormTest, TheBoxGivesTheFormBackWithTheText)
{
    w.tbLoadProgListClick();
    ASSERT_TRUE(w.tbApplyClick());
    ResetPropCatalogue();
    QWidget other;
    other.resize(200, 100);
    other.show();
    showForm();
    w.sgPropList->item(1, 1)->setText(w.sgPropList->item(0, 1)->text());
    TScriptedAnswerer answers;
    answers.QueueDialog([&](QDialog *d) {
        QTimer::singleShot(0, d, [d, &other] {
            d->activateWindow();
            (void)QTest::qWaitFor([d] { return QApplication::activeWindow() == d; });
            QTest::keyClick(d->windowHandle(), Qt::Key_Return);
            // Where the window manager puts the focus as the box goes.
            other.activateWindow();
        });
        d->exec();
        return TModalResult(mrOk);
    });
    clickTool(w.tbApply);
    ASSERT_EQ(answers.Asked().size(), 1u);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.sgPropList->item(1, 1)->text(), w.sgPropList->item(0, 1)->text()) << "the text kept";
}

// Scrolling the grid with an editor open hides the editor and stores
// nothing: by the wheel, by the scroll bar clicked or dragged, by a key that
// brings other rows into sight. Tab, which leaves the cell within sight,
// stores.
TEST_F(ShownFormTest, ScrollingTheGridHidesTheEditorWithoutStoring)
{
    showForm();
    QTableWidget *g = w.sgPropList;
    QScrollBar *bar = g->verticalScrollBar();
    const auto press = [](QWidget *On, const QPoint &At) {
        QWidget *top = On->window();
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, On->mapTo(top, At));
    };
    const auto release = [](QWidget *On, const QPoint &At) {
        QWidget *top = On->window();
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, On->mapTo(top, At));
    };
    // A turn of the wheel down, over the cells at At.
    const auto wheelAt = [g](const QPoint &At) {
        QWheelEvent turn(At, g->viewport()->mapToGlobal(At), {}, QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &turn);
    };
    const auto sliderCentre = [bar] {
        QStyleOptionSlider o;
        o.initFrom(bar);
        o.orientation = Qt::Vertical;
        o.minimum = bar->minimum();
        o.maximum = bar->maximum();
        o.sliderPosition = o.sliderValue = bar->value();
        o.pageStep = bar->pageStep();
        o.singleStep = bar->singleStep();
        return bar->style()
            ->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, bar)
            .center();
    };
    struct Case {
        const char *What;
        int Col;
        std::function<void()> Gesture;
        bool Scrolls;
    } cases[] = {
        {"wheel over the cells", 1,
         [&] { wheelAt(QPoint(g->viewport()->width() / 2, g->viewport()->height() - 10)); }, true},
        {"wheel, the group's combo open", 2,
         [&] { wheelAt(QPoint(g->columnViewportPosition(0) + 10, g->viewport()->height() - 10)); }, true},
        {"click on the bar below its slider", 1,
         [&] {
             const QPoint at(bar->width() / 2, bar->height() - 20);
             press(bar, at);
             release(bar, at);
         },
         true},
        {"slider dragged", 2,
         [&] {
             const QPoint from = sliderCentre();
             press(bar, from);
             QTest::mouseMove(bar->window()->windowHandle(), bar->mapTo(bar->window(), from + QPoint(0, 60)));
             release(bar, from + QPoint(0, 60));
         },
         true},
        {"page down", 1, [&] { QTest::keyClick(w.windowHandle(), Qt::Key_PageDown); }, true},
        {"tab within sight", 1, [&] { QTest::keyClick(w.windowHandle(), Qt::Key_Tab); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        g->scrollToTop();
        QCoreApplication::processEvents();
        const int row = 2;
        QTableWidgetItem *cell = g->item(row, c.Col);
        const QString text = cell->text();
        const int group = cell->data(Qt::UserRole).toInt();
        clickCell(row, c.Col);
        clickCell(row, c.Col);
        QWidget *editor = nullptr;
        if (c.Col == 1) {
            auto *name = editorOpened<QLineEdit>("edName");
            ASSERT_NE(name, nullptr);
            QTest::keyClick(name, Qt::Key_End);
            typeText(name, QStringLiteral(" правка"));
            editor = name;
        } else {
            auto *combo = editorOpened<QComboBox>("cbGroup");
            ASSERT_NE(combo, nullptr);
            QTest::keyClick(w.windowHandle(), group == combo->count() - 1 ? Qt::Key_Up : Qt::Key_Down);
            ASSERT_NE(combo->currentIndex(), group);
            editor = combo;
        }
        const QPointer<QWidget> open = editor;
        c.Gesture();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->value() != 0, c.Scrolls);
        if (!c.Scrolls) {
            EXPECT_EQ(cell->text(), text + QStringLiteral(" правка")) << "leaving stores";
            QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
            cell->setText(text);
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            continue;
        }
        EXPECT_TRUE(!open || !open->isVisible()) << "the editor hidden";
        EXPECT_EQ(cell->text(), text);
        EXPECT_EQ(cell->data(Qt::UserRole).toInt(), group);
        // Nothing is left to store once the cell is left.
        g->setCurrentCell(row + 1, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(cell->text(), text);
        EXPECT_EQ(cell->data(Qt::UserRole).toInt(), group);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
    }
}

// After the form's box the focus may stay with another window: work there
// before the form is back makes the form's return a return from there,
// which reads the file again. A click or a key in that window, each.
TEST_F(ShownFormTest, WorkElsewhereBeforeTheFormIsBackDropsTheEdits)
{
    w.tbLoadProgListClick();
    ASSERT_TRUE(w.tbApplyClick());
    ResetPropCatalogue();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Другое окно"));
    other.resize(200, 100);
    other.show();
    showForm();
    const QString saved = w.sgPropList->item(0, 1)->text();
    const std::function<void()> gestures[] = {
        [&] {
            QTest::mousePress(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
            QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
        },
        [&] { QTest::keyClick(other.windowHandle(), Qt::Key_A); },
    };
    for (const auto &work : gestures) {
        // A caption given twice is refused in a box.
        w.sgPropList->item(1, 1)->setText(saved);
        TScriptedAnswerer answers;
        answers.QueueDialog([&](QDialog *d) {
            QTimer::singleShot(0, d, [d, &other] {
                d->activateWindow();
                (void)QTest::qWaitFor([d] { return QApplication::activeWindow() == d; });
                QTest::keyClick(d->windowHandle(), Qt::Key_Return);
                // Where the window manager puts the focus as the box goes.
                other.activateWindow();
            });
            d->exec();
            return TModalResult(mrOk);
        });
        // The click straight to the button: the form's return to itself
        // still waits in the queue when the click is done.
        ::clickTool(w, w.tbApply);
        ASSERT_EQ(answers.Asked().size(), 1u);
        // The user works in that window before the form has come back.
        work();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        EXPECT_NE(w.sgPropList->item(1, 1)->text(), saved) << "the file's caption again";
    }
}

// A catalogue that cannot be read is said when the form reads it, naming the
// file and the reason, once while the failure lasts; not first at a later
// "Сохранить".
TEST_F(ShownFormTest, AFailedReadIsSaidWhenItHappensOnce)
{
    {
        QFile f(PropCatalogueFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toAnsi(QStringLiteral("(+)Text = [04]Подпись\r\nTrue , Да\r\n")));
    }
    TScriptedAnswerer answers;
    // The program's own teller: a box.
    struct TBoxTeller {
        TBoxTeller()
        {
            setRefusedWriteTeller([](const QString &Why) { MessageDlgAtMouse(Why, mtError, mbOK, 0); });
        }
        ~TBoxTeller() { setRefusedWriteTeller({}); }
    } teller;
    {
        testsupport::ReadFailure failing(PropCatalogueFileName, testsupport::ReadFailure::Read);
        showForm();
        ASSERT_EQ(answers.Asked().size(), 1u);
        const QString told = answers.Asked()[0].Text;
        EXPECT_TRUE(
            told.contains(QDir::toNativeSeparators(QFileInfo(PropCatalogueFileName).absoluteFilePath())))
            << told.toStdString();
        EXPECT_TRUE(told.contains(systemErrorText(EIO))) << told.toStdString();
        clickTool(w.tbLoadUserList);
        EXPECT_EQ(answers.Asked().size(), 1u) << "said once";
    }
}

} // namespace
