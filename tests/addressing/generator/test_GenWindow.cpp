// The generator window on a selection: its pages and columns, the generators
// behind its buttons, the find dialog of its tools, the kind filters.
// With MNEMO_SCREENSHOT_DIR set the window, the find dialog and the connection
// dialog are saved there as pictures.

#include "GenTestSupport.h"

#include "addressing/generator/GenTmaTu.h"
#include "addressing/generator/GenTools.h"
#include "editor/EditorPaths.h"
#include "editor/NewObj.h"
#include "editor/Repl.h"
#include "editor/SelComp.h"
#include "foundation/BtnStringGrid.h"
#include "foundation/VexDialogs.h"
#include "platform/core/WholeFile.h"
#include "support/KeyInput.h"
#include "support/MouseInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTabBar>

namespace
{

// Drives a generator window filled from four selected elements and checks what it leaves in the
// grid, in the elements and on disk. The fixture builds the selection, points LocalDir at a
// temporary folder, then creates the window and hands it the list; the tests act through page
// switches, button clicks and synthetic events and read cells back. The grid helpers take the
// column before the row and count data rows from 1, while the Qt model counts them from 0. Replies
// to questions and dialogs come from one scripted queue, so they must be queued before the action
// that asks.
class GenWindow : public TopoFixture
{
protected:
    void SetUp() override
    {
        TopoFixture::SetUp();
        for (int i = 0; i < 4; ++i) {
            auto *e = place<TOn_Knife>(0, 20 + 40 * i, 30, 20, 20);
            // Addresses run from 01000001 to 01000003; the fourth element gets an empty one, so
            // the selection also holds a row without an address.
            e->SetTMA(i < 3 ? QString("0100000%1").arg(i + 1) : QString());
            // The name column shows the second line of the hint: "ПС\r\nВыключатель 1" appears
            // there as "Выключатель 1".
            e->SetHint(QString("ПС\r\nВыключатель %1").arg(i + 1));
            box->ListOfSelect->AddSel(e);
        }
        // The memo files go to the test's own folder.
        savedLocalDir = LocalDir;
        LocalDir = dir.path();
        w = std::make_unique<TLGenTmaTu>();
        w->EditSetStringGrid(box->ListOfSelect.get(), box.get());
    }
    void TearDown() override
    {
        w->hide();
        // The window must go while LocalDir still names the temporary folder, because its
        // destruction writes the memo files. Restoring the path first would send them to the real
        // folder.
        w.reset();
        LocalDir = savedLocalDir;
        TopoFixture::TearDown();
    }
    // Does nothing unless the variable names a folder. Otherwise the widget is shown, since
    // pending events have to lay it out before it is grabbed, and it stays shown afterwards, so
    // hiding it is left to the caller or to TearDown.
    void shot(QWidget *W, const QString &Name)
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("MNEMO_SCREENSHOT_DIR"));
        if (folder.isEmpty())
            return;
        W->show();
        QApplication::processEvents();
        W->grab().save(QDir(folder).filePath(Name + ".png"));
    }
    QTemporaryDir dir;
    QString savedLocalDir;
    // Declared before the window, so it outlives it even if members are destroyed without
    // TearDown.
    TScriptedAnswerer answers;
    std::unique_ptr<TLGenTmaTu> w;
};

} // namespace

TEST_F(GenWindow, PagesSetTheirColumnsOverTheSelectionRows)
{
    EXPECT_EQ(w->windowTitle(), "Генерация адресов и команд");
    QTableWidget *g = w->StringGrid1;
    ASSERT_EQ(GenRowCount(g), 4);
    EXPECT_EQ(column(g, 2).first(), "Выключатель 1");
    QStringList tabs;
    for (int i = 0; i < w->PageControl1->count(); ++i)
        tabs << w->PageControl1->tabText(i);
    // The count and the captions include hidden tabs, which is why "ФизАдрес" is expected here
    // although its tab is not visible below.
    EXPECT_EQ(tabs, QStringList({"Адрес", "ФизАдрес", "ТУ", "Передача ТИ ТС", "Индикация ТС", "ТС от Щита",
                                 "Текущее значение и схема НР", "Отвечает за связь", "Связи на Кадре",
                                 "Сим модель"}));
    // Without a database only the element pages are offered.
    EXPECT_FALSE(w->PageControl1->isTabVisible(gpHardTMA));
    EXPECT_TRUE(w->PageControl1->isTabVisible(gpConSh));
    EXPECT_EQ(GenColCount(g), 10);
    EXPECT_EQ(GenCaption(g, 9), " Код присоединения");
    shot(w.get(), "generator-address");

    // Selecting a page from code works even though its tab is not offered without a database.
    w->SetCurrentPage(gpHardTMA);
    // Six columns means indexes 0 to 5, so column 6, read below, lies just past the visible ones.
    EXPECT_EQ(GenColCount(g), 6);
    EXPECT_EQ(GenCaption(g, 4), " Физадрес");
    // The hidden column keeps the caption the page gives it.
    EXPECT_EQ(GenCaption(g, 6), " Код достоверности");
    EXPECT_TRUE(g->isColumnHidden(6));
    w->findChild<QPushButton *>("Button1")->click();
    // With the default settings the button numbers the four rows in steps of 10, padded to eight
    // characters.
    EXPECT_EQ(column(g, 4), QStringList({"00000000", "00000010", "00000020", "00000030"}));
    // "10-ичный" turns the range into decimal and back.
    w->check("CheckBox1")->setChecked(true);
    // FFF is 15*256 + 15*16 + 15 = 4095; clearing the box must give the same hexadecimal text
    // back.
    EXPECT_EQ(w->edit("Edit3")->text(), "4095");
    w->check("CheckBox1")->setChecked(false);
    EXPECT_EQ(w->edit("Edit3")->text(), "FFF");
    shot(w.get(), "generator-hardware");

    w->SetCurrentPage(gpTU);
    w->findChild<QPushButton *>("Button3")->click();
    EXPECT_EQ(GenCell(g, 4, 1), "3000000000");
    w->SetCurrentPage(gpConSh);
    // Pages reuse the same column indexes: column 6 carried " Код достоверности" on the hardware
    // page and is a link column here. Code that addresses a column by index has to know the
    // current page.
    EXPECT_EQ(GenCaption(g, 6), " Переход на X");
    EXPECT_EQ(GenCell(g, 6, 1), "0");
    shot(w.get(), "generator-links");
}

TEST_F(GenWindow, ToolsAskThroughTheSharedFindDialog)
{
    QTableWidget *g = w->StringGrid1;
    w->SetCurrentPage(gpConSh);
    // Qt takes the row first, unlike the grid helpers: this is the first data row, column 2, the
    // names.
    g->setCurrentCell(0, 2);
    // The handler runs in place of the user when the tool opens its dialog, and its return value
    // becomes the dialog's result.
    answers.QueueDialog([this](QDialog *d) {
        auto *f = qobject_cast<TFRepl *>(d);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), "Найти и оставить");
        // isVisibleTo tells whether the control would show once the dialog does, so the check does
        // not depend on the dialog being on screen.
        EXPECT_TRUE(f->rbAll->isVisibleTo(f));
        EXPECT_FALSE(f->lbRepl->isVisibleTo(f));
        // The text is only a part of "Выключатель 3", yet it has to keep that row and drop the
        // other three.
        f->lbFind->setText("3");
        f->rbInTeal->setChecked(true);
        shot(f, "find-dialog");
        return mrOk;
    });
    w->FilterRows(3);
    EXPECT_EQ(column(g, 2), QStringList({"Выключатель 3"}));
    // The spin box follows the filter and holds the number of rows left.
    EXPECT_EQ(w->SpinEdit->value(), 1);

    // Cancel changes nothing.
    answers.Queue(mrCancel);
    w->FilterRows(4);
    // The count is still 1 from the first filter; a cancelled tool neither filters further nor
    // brings rows back.
    EXPECT_EQ(GenRowCount(g), 1);

    // The connection dialog as the address page shows it.
    TF_NewObj *d = F_NewObj();
    d->Edit1->setText("Ввод 1");
    d->Edit2->setText("7");
    shot(d, "new-connection-dialog");
    // TearDown hides only the generator window, so a dialog shown for its picture has to be hidden
    // here.
    d->hide();
}

TEST_F(GenWindow, KindFiltersReportTheChosenKind)
{
    QStringList kept;
    w->OnSelChanged = [&kept](const QString &k) { kept << k; };
    w->SetKindItems({"Выключатель", "Разъединитель"});
    // The window adds "<<Все>>" to the two kinds given, and it starts out selected.
    EXPECT_EQ(w->CB1->count(), 3);
    EXPECT_EQ(w->CB1->currentText(), "<<Все>>");
    w->CB1->setCurrentIndex(w->CB1->findText("Выключатель"));
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the test emits
    // it itself.
    emit w->CB1->activated(w->CB1->currentIndex());
    EXPECT_EQ(kept, QStringList({"Выключатель"}));
}

TEST_F(GenWindow, HeaderClickSortsAndReverses)
{
    QTableWidget *g = w->StringGrid1;
    w->SetCurrentPage(gpConSh);
    // The signal carries the column and then the row, with row 0 as the header. The rows already
    // stand in this order, so it is the second click that proves the sorting.
    emit w->StringGrid1->FixedCellClick(2, 0);
    EXPECT_EQ(column(g, 2).first(), "Выключатель 1");
    emit w->StringGrid1->FixedCellClick(2, 0);
    EXPECT_EQ(column(g, 2).first(), "Выключатель 4");
    // The number column does not sort.
    emit w->StringGrid1->FixedCellClick(0, 0);
    EXPECT_EQ(column(g, 2).first(), "Выключатель 4");
}

TEST_F(GenWindow, SchemeCommandsCheckEveryRowFirst)
{
    QTableWidget *g = w->StringGrid1;
    w->SetCurrentPage(gpConSh);
    int kept = 0;
    w->SelectInvisible = [&kept] { ++kept; };
    // A row the user added has no element: nothing is hidden.
    g->setRowCount(5);
    // Row 5 has a name but the selection has only four elements, so nothing stands behind it.
    SetGenCell(g, 3, 5, "новая");
    w->KeepRows();
    EXPECT_EQ(kept, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(box->ListOfSelect->Element(i)->Invisible());
    // The refusal names the offending row by its number in the grid, counted from 1.
    EXPECT_NE(answers.LastAsked().Text.indexOf("Строка 5"), -1);

    g->setRowCount(4);
    // With rows and elements matching again the command goes through: the callback fires once and
    // the four elements turn invisible.
    w->KeepRows();
    EXPECT_EQ(kept, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(box->ListOfSelect->Element(i)->Invisible());
}

TEST_F(GenWindow, ValuesMoveBetweenGridAndElements)
{
    QTableWidget *g = w->StringGrid1;
    // Element counts from 0, so this element belongs to grid row 2.
    auto *live = dynamic_cast<TMyCompLive *>(box->ListOfSelect->Element(1));
    ASSERT_NE(live, nullptr);
    live->SetOwnValue(2.5);
    w->SetCurrentPage(gpConSh);
    SetGenColCount(g, 6);
    // Button15 copies the elements' own values into column 4; Button16 writes that column back to
    // the elements.
    w->findChild<QPushButton *>("Button15")->click();
    EXPECT_EQ(GenCell(g, 4, 2), "2.5");
    SetGenCell(g, 4, 2, "7");
    // The bad cell stands below the valid 7 on purpose. A command that applied rows while checking
    // them would already have changed row 2 when it met the "x", and the element would no longer
    // hold 2.5.
    SetGenCell(g, 4, 3, "x");
    // A cell that is no number stops the command before any element changes.
    w->findChild<QPushButton *>("Button16")->click();
    EXPECT_EQ(live->OwnValue(), 2.5);
    // An empty cell is not an error, unlike "x": the command now runs and row 2 receives its 7.
    SetGenCell(g, 4, 3, "");
    w->findChild<QPushButton *>("Button16")->click();
    EXPECT_EQ(live->OwnValue(), 7.0);
}

TEST_F(GenWindow, ValuesFromElementsAreTheirShortestExactText)
{
    QTableWidget *g = w->StringGrid1;
    auto *live = dynamic_cast<TMyCompLive *>(box->ListOfSelect->Element(1));
    ASSERT_NE(live, nullptr);
    w->SetCurrentPage(gpConSh);
    SetGenColCount(g, 6);
    // 0.1 + 0.2 needs 17 digits to be told from 0.3, 1e-7 needs an exponent, and the last value
    // lies beyond 2^53, where a double no longer holds every integer.
    for (double v : {1.0 / 3, 0.1 + 0.2, 2.5, 1e-7, 123456789012345678.0}) {
        live->SetOwnValue(v);
        w->findChild<QPushButton *>("Button15")->click();
        const QString cell = GenCell(g, 4, 2);
        // The comparison is exact on purpose: the text must read back as the same double, not a
        // close one.
        EXPECT_EQ(cell.toDouble(), v) << cell.toStdString();
        // Seventeen significant digits are enough for any double, so that form is the upper bound.
        // For 1e-7 it is the long 9.9999999999999995e-08, which a shortest text undercuts.
        EXPECT_LE(cell.size(), QString::number(v, 'g', 17).size()) << cell.toStdString();
    }
}

TEST_F(GenWindow, ClosingAsksToSaveChangedOrNot)
{
    // Untouched grid: the question still comes; Cancel keeps the window.
    std::size_t asked = answers.Asked().size();
    answers.Queue(mrCancel);
    EXPECT_FALSE(w->close());
    // The list of questions only grows here, so the test compares it with the size taken before:
    // one more after Cancel, two after No.
    ASSERT_EQ(answers.Asked().size(), asked + 1);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Сохранить изменения ?"));
    answers.Queue(mrNo);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(answers.Asked().size(), asked + 2);

    // Opened again, "Да" runs "Сохранить" with its own confirmation.
    w->show();
    SetGenCell(w->StringGrid1, 2, 1, QStringLiteral("Новое имя"));
    asked = answers.Asked().size();
    // Replies are used in order: Yes answers the question about saving, No the confirmation that
    // "Сохранить" then asks. Declining the confirmation still lets the window close.
    answers.Queue(mrYes);
    answers.Queue(mrNo);
    EXPECT_TRUE(w->close());
    ASSERT_EQ(answers.Asked().size(), asked + 2);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Вы действительно хотите сохранить данные?"));
    EXPECT_EQ(answers.Pending(), 0);
}

TEST_F(GenWindow, DragsCopyAndCountOverCells)
{
    QTableWidget *g = w->StringGrid1;
    w->SetCurrentPage(gpConSh);
    g->resize(600, 300);
    QWidget *v = g->viewport();
    // Turns a grid row counted from 1 into the model's row and gives the cell's centre in viewport
    // coordinates.
    auto at = [g](int Row, int Col) { return g->visualRect(g->model()->index(Row - 1, Col)).center(); };
    auto send = [v](QEvent::Type Type, const QPoint &P, Qt::KeyboardModifiers K) {
        const Qt::MouseButton b = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // A move has no button that caused it but still reports the left one as held; a release
        // names the left button and reports none held.
        QMouseEvent e(Type, P, v->mapToGlobal(P), b,
                      Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, K);
        QApplication::sendEvent(v, &e);
    };
    SetGenCell(g, 8, 1, "A1");
    send(QEvent::MouseButtonPress, at(1, 8), Qt::ControlModifier);
    send(QEvent::MouseMove, at(3, 8), Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, at(3, 8), Qt::ControlModifier);
    // The pointer jumps from row 1 straight to row 3, and the cell it reaches still takes the text
    // of the pressed one.
    EXPECT_EQ(GenCell(g, 8, 3), "A1");
    // Shift counts on from the cell above.
    SetGenCell(g, 7, 1, "5");
    send(QEvent::MouseButtonPress, at(1, 7), Qt::ShiftModifier);
    // Each row is visited in turn because a cell counts on from the one above it: 5 gives 6, and 6
    // gives 7.
    send(QEvent::MouseMove, at(2, 7), Qt::ShiftModifier);
    send(QEvent::MouseMove, at(3, 7), Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, at(3, 7), Qt::ShiftModifier);
    EXPECT_EQ(column(g, 7).mid(0, 3), QStringList({"5", "6", "7"}));
    // After the release a move changes nothing.
    send(QEvent::MouseMove, at(4, 7), Qt::ShiftModifier);
    // That last move still reported the left button as held, so it is the release that ended the
    // drag, not the button state.
    EXPECT_EQ(GenCell(g, 7, 4), "0");
}

TEST_F(GenWindow, DraggingARowNumberMovesTheRowAndRenumbers)
{
    QTableWidget *g = w->StringGrid1;
    w->SetCurrentPage(gpConSh);
    g->resize(600, 300);
    QWidget *v = g->viewport();
    auto at = [g](int Row, int Col) { return g->visualRect(g->model()->index(Row - 1, Col)).center(); };
    auto send = [v](QEvent::Type Type, const QPoint &P) {
        const Qt::MouseButton b = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(Type, P, v->mapToGlobal(P), b,
                      Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &e);
    };
    const int last = g->columnCount() - 1; // a hidden column
    const QString first = GenCell(g, 1, 1), third = GenCell(g, 1, 3);
    // Marks the row in a column nobody sees, to prove that the whole row moves and not just its
    // visible cells.
    SetGenCell(g, last, 1, "kept");
    send(QEvent::MouseButtonPress, at(1, 0));
    send(QEvent::MouseMove, at(3, 0));
    send(QEvent::MouseButtonRelease, at(3, 0));
    // Rows 1, 2, 3 become 2, 3, 1: the dragged row lands on the target and those it passed move up
    // by one.
    EXPECT_EQ(GenCell(g, 1, 3), first);
    EXPECT_EQ(GenCell(g, 1, 2), third);
    EXPECT_EQ(GenCell(g, last, 3), "kept");
    // The numbers do not travel with the rows; they are written anew by position, padded to three
    // characters.
    EXPECT_EQ(column(g, 0).mid(0, 3), QStringList({"  1", "  2", "  3"}));
}

TEST_F(GenWindow, MemoLinesNameTheCurrentRowAndAreKept)
{
    QTableWidget *g = w->StringGrid1;
    w->Memo2->setPlainText("Ячейка #\nВвод # кВ");
    w->Memo1->setPlainText("Ток фазы А");
    // This text is what replaces the "#": "Ввод # кВ" over a cell holding "10" becomes "Ввод 10
    // кВ".
    SetGenCell(g, 2, 1, "10");
    g->setCurrentCell(0, 2);
    QApplication::processEvents();
    QWidget *v = w->Memo2->viewport();
    // Blocks count from 0, so block 1 is the second line. The rectangle is the thin cursor at its
    // start, hence the shift of 4 pixels into the text.
    const QRect second = w->Memo2->cursorRect(QTextCursor(w->Memo2->document()->findBlockByNumber(1)));
    const QPoint p = second.center() + QPoint(4, 0);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, v->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(v, &dbl);
    EXPECT_EQ(GenCell(g, 2, 1), "Ввод 10 кВ");
    // The memos reach their files when the window goes.
    w.reset();
    // The file keeps the line with its "#", not the text that was put into the cell.
    EXPECT_EQ(readAnsiLines(dir.filePath("Memo2.tmp")), QStringList({"Ячейка #", "Ввод # кВ"}));
    EXPECT_EQ(readAnsiLines(dir.filePath("Memo.tmp")), QStringList({"Ток фазы А"}));
    // TearDown calls hide on the window without a null check, so there has to be one again.
    w = std::make_unique<TLGenTmaTu>();
}

// Every page's tab is in sight at once, in as many rows as the width needs,
// so the last page is one click away.
TEST_F(GenWindow, EveryPageTabIsInSightAndTheLastOneClickAway)
{
    w->show();
    // Every page offered, as while connected.
    for (int p = gpCount - 1; p >= 0; --p)
        w->SetCurrentPage(TGenPage(p));
    // The loop ran backwards and ended on page 0, so the click on the last tab below is a real
    // change of page.
    QApplication::processEvents();
    // Where a page's tab shows: a button of its caption, or a tab of a tab bar.
    struct Tab {
        // Null means no visible tab has the caption; Rect is in this widget's own coordinates.
        QWidget *On = nullptr;
        QRect Rect;
    };
    const auto find = [this](const QString &Caption) {
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->text() == Caption && b->isVisible())
                return Tab{b, b->rect()};
        for (QTabBar *bar : w->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isVisible() && bar->tabText(i) == Caption)
                    return Tab{bar, bar->tabRect(i)};
        return Tab{};
    };
    Tab last;
    for (int p = 0; p < gpCount; ++p) {
        const QString caption = QString::fromUtf8(GenPageDef(TGenPage(p)).Caption);
        const Tab tab = find(caption);
        ASSERT_TRUE(tab.On) << caption.toStdString();
        EXPECT_TRUE(tab.On->visibleRegion().contains(tab.Rect)) << caption.toStdString();
        // QRegion accepts a rectangle that merely overlaps it, while QRect needs all of it inside.
        // This check, in window coordinates, is the one that rules out a tab cut off at the
        // window's edge.
        EXPECT_TRUE(w->rect().contains(tab.Rect.translated(tab.On->mapTo(w.get(), QPoint(0, 0)))))
            << caption.toStdString();
        last = tab;
    }
    ASSERT_TRUE(last.On);
    testsupport::ClickAt(last.On, last.Rect.center());
    EXPECT_EQ(w->CurrentPage(), gpSIM);
}

// The row numbers take no typing; the cells beside them do.
TEST_F(GenWindow, RowNumbersRefuseAnEditByKeys)
{
    using namespace testsupport;
    QTableWidget *g = w->StringGrid1;
    w->SetCurrentPage(gpConSh);
    w->show();
    QApplication::processEvents();
    // The keys go to the grid the click chose, or to the cell editor it opened.
    const auto focused = [g]() -> QWidget * {
        for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return g;
    };
    // A press on a number starts a row drag, so the keys reach it from the
    // address cell beside it.
    const auto type = [&](int Row, int Col, const QString &Text) {
        // For column 0 the click goes to column 1 of the same row, and the Left key then steps
        // onto the number.
        const QModelIndex cell = g->model()->index(Row - 1, std::max(Col, 1));
        g->scrollTo(cell);
        ClickAt(g->viewport(), g->visualRect(cell).center());
        if (Col == 0)
            TypeKey(focused(), Qt::Key_Left);
        // The receiver is looked up again for each key, because F2 may have opened an editor that
        // must get the text and the Return.
        TypeKey(focused(), Qt::Key_F2);
        for (QChar c : Text)
            TypeKey(focused(), c.unicode(), c);
        TypeKey(focused(), Qt::Key_Return);
        QApplication::processEvents(); // the editor hands its text over queued
    };
    type(1, 0, "7");
    // Shows that the Left key did reach the number column; otherwise an unchanged number would
    // prove nothing.
    EXPECT_EQ(g->currentColumn(), 0);
    EXPECT_EQ(GenCell(g, 0, 1), "  1");
    EXPECT_EQ(focused(), g); // no editor took the keys
    // The same keys in an ordinary cell do change it, so the refusal above is not just keys going
    // astray.
    type(1, 7, "7");
    EXPECT_EQ(GenCell(g, 7, 1), "7");
}
