#include "foundation/BtnStringGrid.h"
#include "foundation/GridRoutines.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace
{

// Three shown columns and a hidden fourth holding data of the dialog.
std::unique_ptr<QTableWidget> gridWithHiddenColumn()
{
    auto g = std::make_unique<QTableWidget>(2, 4);
    g->setColumnHidden(3, true);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            SetGridCell(g.get(), r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    return g;
}

} // namespace

TEST(GridRoutines, HiddenCellsTravelThroughCopyAndPaste)
{
    auto g = gridWithHiddenColumn();
    g->setCurrentCell(1, 0);
    const QString line = GridRowText(g.get(), 1);
    EXPECT_EQ(line, "|r1c0|r1c1|r1c2|r1c3|\r\n");

    auto target = std::make_unique<QTableWidget>(1, 4);
    target->setColumnHidden(3, true);
    target->setCurrentCell(0, 0);
    // A copied header line ("Название") and a line without bars are skipped.
    EXPECT_EQ(GridPasteText(target.get(), "|№|Название|x|\r\n" + line + "no bars\r\n"), 1);
    ASSERT_EQ(target->rowCount(), 2);
    EXPECT_EQ(GridCell(target.get(), 0, 3), "r1c3");
    EXPECT_EQ(GridCell(target.get(), 0, 1), "r1c1");
}

TEST(GridRoutines, OnlyDataRowIsEmptiedNotRemoved)
{
    auto g = gridWithHiddenColumn();
    g->setCurrentCell(0, 1);
    GridRemoveCurrentRow(g.get());
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(GridCell(g.get(), 0, 0), "r1c0");
    g->setCurrentCell(0, 1);
    GridRemoveCurrentRow(g.get());
    EXPECT_EQ(g->rowCount(), 1);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(GridCell(g.get(), 0, c).isEmpty());

    GridInsertEmptyRow(g.get());
    GridNumberRows(g.get());
    EXPECT_EQ(GridCell(g.get(), 1, 0), "  2");
}

TEST(GridRoutines, SortsKeysAsNumbersOrTexts)
{
    auto keys = [](const TMySortArray &a) {
        QStringList k;
        for (const TMySort &s : a)
            k << s.Kod_ + "=" + s.Str_;
        return k.join(' ');
    };
    const TMySortArray input{{"10", "a"}, {"9", "b"}, {"100", "c"}};
    TMySortArray a = input;
    SortMySortArray(a, 2, 0);
    EXPECT_EQ(keys(a), "9=b 10=a 100=c");
    a = input;
    SortMySortArray(a, 1, 0);
    EXPECT_EQ(keys(a), "10=a 100=c 9=b");
    SortMySortArray(a, 1, 1);
    EXPECT_EQ(keys(a), "9=b 100=c 10=a");
    // A key that is no integer leaves the array as it was.
    a = {{"1", "x"}, {"1.5", "y"}};
    EXPECT_THROW(SortMySortArray(a, 2, 0), std::invalid_argument);
    EXPECT_EQ(keys(a), "1=x 1.5=y");
}

namespace
{

void mouse(QWidget *W, QEvent::Type Type, const QPoint &P, Qt::MouseButtons Buttons = Qt::LeftButton)
{
    const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(Type, P, W->mapToGlobal(P), button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

} // namespace

TEST(BtnStringGrid, HeaderClicksOnlyWhenReleasedOverIt)
{
    TBtnStringGrid g;
    g.setColumnCount(3);
    g.setRowCount(2);
    g.resize(300, 120);
    g.show();
    QList<int> clicks;
    QObject::connect(&g, &TBtnStringGrid::FixedCellClick, [&clicks](int c, int) { clicks << c; });
    QHeaderView *h = g.horizontalHeader();
    QWidget *v = h->viewport();
    const QPoint first(h->sectionViewportPosition(0) + h->sectionSize(0) / 2, h->height() / 2);
    const QPoint second(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->height() / 2);
    auto click = [&](const QPoint &p) {
        mouse(v, QEvent::MouseButtonPress, p);
        mouse(v, QEvent::MouseButtonRelease, p, Qt::NoButton);
    };

    // Without FixedButtons a header is no button.
    click(first);
    EXPECT_TRUE(clicks.isEmpty());

    g.SetFixedButtons(true);
    mouse(v, QEvent::MouseButtonPress, first);
    EXPECT_TRUE(g.ButtonHeader()->Sunk());
    mouse(v, QEvent::MouseMove, second);
    EXPECT_FALSE(g.ButtonHeader()->Sunk());
    mouse(v, QEvent::MouseButtonRelease, second, Qt::NoButton);
    EXPECT_TRUE(clicks.isEmpty());

    // Moving back over it before the release clicks.
    mouse(v, QEvent::MouseButtonPress, first);
    mouse(v, QEvent::MouseMove, second);
    mouse(v, QEvent::MouseMove, first);
    mouse(v, QEvent::MouseButtonRelease, first, Qt::NoButton);
    EXPECT_EQ(clicks, QList<int>{0});

    // A refused press leaves the header raised.
    g.OnCheckButton = [](int) { return false; };
    mouse(v, QEvent::MouseButtonPress, first);
    EXPECT_FALSE(g.ButtonHeader()->Sunk());
    mouse(v, QEvent::MouseButtonRelease, first, Qt::NoButton);
    EXPECT_EQ(clicks.size(), 1);
}

namespace
{

void mouseWith(QWidget *W, QEvent::Type Type, const QPoint &P, Qt::MouseButton Button,
               Qt::MouseButtons Buttons)
{
    QMouseEvent e(Type, P, W->mapToGlobal(P), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

// A monospaced font, so widths are whole multiples of one character.
QFont monoFont()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(12);
    return f;
}

// The width of K characters of the monospaced font (glyph advances are
// fractional, so K times one character may differ from it).
int chars(const QFontMetrics &Fm, int K)
{
    return Fm.horizontalAdvance(QString(K, QLatin1Char('x')));
}

QString rowOf(const QTableWidget &G, int Row)
{
    QString s;
    for (int c = 0; c < G.columnCount(); ++c)
        s += GridCell(&G, Row, c) + QLatin1Char('|');
    return s;
}

} // namespace

TEST(GridRoutines, WrapsTextAtBreakCharacters)
{
    const QFontMetrics fm(monoFont());
    ASSERT_EQ(fm.horizontalAdvance(QStringLiteral("Мощность,")), chars(fm, 9));
    struct Case {
        const char *text;
        int avail; // in characters
        int result;
        const char *lines;
    } cases[] = {
        // Fits: given back without a line end.
        {"ab cd", 5, 1, "ab cd"},
        {"x", 0, 1, "x"},
        // The word with its comma fits, not with the blank: the blank starts the next line.
        {"Мощность, кВт", 10, 2, "Мощность,\r\n кВт\r\n"},
        {"Ток фазы-А", 6, 3, "Ток \r\nфазы-\r\nА\r\n"},
        // A word wider than the space.
        {"Напряжение кВ", 5, -1, "Напря\r\n"},
        // The long word ends the text exactly: its line is kept.
        {"ab abcdef", 6, 2, "ab \r\nabcdef\r\n"},
    };
    for (const Case &c : cases) {
        QString lines;
        const int margin = 3;
        EXPECT_EQ(
            WrapTextToWidth(QString::fromUtf8(c.text), chars(fm, c.avail) + 2 * margin, fm, margin, lines),
            c.result)
            << c.text;
        EXPECT_EQ(lines, QString::fromUtf8(c.lines)) << c.text;
    }
}

TEST(GridRoutines, FitsTextToWidthAndChecksDateShape)
{
    const QFontMetrics fm(monoFont());
    int width = chars(fm, 20);
    EXPECT_EQ(FitTextToWidth(QStringLiteral("abc"), width, fm), "abc");
    EXPECT_EQ(width, chars(fm, 3) + fm.horizontalAdvance(QStringLiteral("Ш")));
    width = chars(fm, 5) + 1;
    EXPECT_EQ(FitTextToWidth(QStringLiteral("abcdefghij"), width, fm), "abcd efgh ij");
    EXPECT_EQ(width, chars(fm, 5) + 1);

    for (const auto &[text, shape] :
         std::initializer_list<std::pair<const char *, bool>>{{"14.12.2026", true},
                                                              {"14/12/2026", true},
                                                              {"99.99.9999", true},
                                                              {"1a.12.2026", false},
                                                              {"14.12.26", true},
                                                              {"14.12.", false},
                                                              {" 4.12.2026", true},
                                                              {"14.12.20  ", false},
                                                              {"", false},
                                                              {"14.1x.2026", false}})
        EXPECT_EQ(IsDateStrDMY(QString::fromUtf8(text)), shape) << text;
}

TEST(GridRoutines, FitsAndDrawsWrappedHeaders)
{
    QTableWidget g(2, 3);
    g.horizontalHeader()->setFont(monoFont());
    g.setFont(monoFont());
    const QFontMetrics fm(monoFont());
    const int cw = chars(fm, 1);
    g.setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Напряжение"), QStringLiteral("Ток фазы А")});
    // MinWidth 20: the long word widens its column pixel by pixel until it fits.
    GridFitHeader(&g, 20, 2, 0);
    QString lines;
    EXPECT_EQ(WrapTextToWidth(QStringLiteral("Напряжение"), g.columnWidth(1), fm, 2, lines), 1);
    EXPECT_LE(WrapTextToWidth(QStringLiteral("Напряжение"), g.columnWidth(1) - 1, fm, 2, lines), 0);
    // A line breaks once the width reaches the space, so the last character
    // may overhang it.
    EXPECT_EQ(g.columnWidth(1), chars(fm, 9) + 5);
    const int n = WrapTextToWidth(QStringLiteral("Ток фазы А"), g.columnWidth(2), fm, 2, lines);
    EXPECT_GT(n, 1);
    EXPECT_EQ(g.horizontalHeader()->height(), n * fm.height() + 4);

    // At most one line: widened by "Щ" steps; the row gets one and a half lines.
    GridFitHeader(&g, 20, 2, 1);
    EXPECT_EQ(WrapTextToWidth(QStringLiteral("Ток фазы А"), g.columnWidth(2), fm, 2, lines), 1);
    EXPECT_EQ(g.horizontalHeader()->height(), fm.height() + fm.height() / 2);

    // Without a shown header row 0 holds the titles.
    QTableWidget t(3, 2);
    t.horizontalHeader()->hide();
    t.setFont(monoFont());
    SetGridCell(&t, 0, 1, QStringLiteral("Мощность, кВт"));
    GridFitHeader(&t, chars(fm, 10) + 4, 2, 3);
    EXPECT_EQ(t.columnWidth(1), chars(fm, 10) + 4);
    EXPECT_EQ(t.rowHeight(0), 2 * fm.height() + 4);

    // Drawn: two lines, each centred in the column.
    QImage img(t.columnWidth(1), t.rowHeight(0), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(monoFont());
    p.setPen(Qt::black);
    GridDrawWrappedHeader(p, &t, 1, img.rect(), 2);
    p.end();
    auto inkRows = [&img](int Top, int Bottom, int &Left, int &Right) {
        Left = img.width();
        Right = -1;
        for (int y = Top; y < Bottom; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    Left = std::min(Left, x);
                    Right = std::max(Right, x);
                }
    };
    const int h = fm.height(), top = (img.height() - 2 * h) / 2;
    int l1, r1, l2, r2;
    inkRows(top, top + h, l1, r1);
    inkRows(top + h, top + 2 * h, l2, r2);
    ASSERT_GE(r1, 0);
    ASSERT_GE(r2, 0);
    // "Мощность," is nine characters, "кВт" three: both centred.
    EXPECT_NEAR((l1 + r1) / 2.0, img.width() / 2.0, cw);
    EXPECT_NEAR((l2 + r2) / 2.0, img.width() / 2.0, cw);
    EXPECT_GT(r1 - l1, 2 * (r2 - l2));
}

TEST(GridRoutines, MovesRowsAndColumnsWithHiddenCells)
{
    QTableWidget g(4, 3);
    g.setColumnHidden(2, true);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            SetGridCell(&g, r, c, QStringLiteral("%1%2").arg(QChar('a' + r)).arg(c));
    GridMoveRow(&g, 0, 2);
    EXPECT_EQ(rowOf(g, 0) + rowOf(g, 1) + rowOf(g, 2) + rowOf(g, 3), "b0|b1|b2|c0|c1|c2|a0|a1|a2|d0|d1|d2|");
    GridMoveRow(&g, 3, 0);
    EXPECT_EQ(rowOf(g, 0) + rowOf(g, 1), "d0|d1|d2|b0|b1|b2|");
    GridMoveRow(&g, 0, 9); // out of range: nothing
    EXPECT_EQ(rowOf(g, 0), "d0|d1|d2|");

    g.setHorizontalHeaderLabels({"A", "B", "C"});
    g.setColumnWidth(0, 40);
    GridMoveColumn(&g, 0, 1);
    EXPECT_EQ(rowOf(g, 0), "d1|d0|d2|");
    EXPECT_EQ(g.horizontalHeaderItem(1)->text(), "A");
    EXPECT_EQ(g.columnWidth(1), 40);
}

TEST(BtnStringGrid, DoubleClickPressesTwiceAndRightDragMovesColumn)
{
    TBtnStringGrid g;
    g.setColumnCount(3);
    g.setRowCount(2);
    g.setHorizontalHeaderLabels({"A", "B", "C"});
    SetGridCell(&g, 0, 0, "a");
    SetGridCell(&g, 0, 1, "b");
    g.resize(300, 120);
    g.SetFixedButtons(true);
    g.show();
    QList<int> clicks;
    QObject::connect(&g, &TBtnStringGrid::FixedCellClick, [&clicks](int c, int) { clicks << c; });
    QHeaderView *h = g.horizontalHeader();
    QWidget *v = h->viewport();
    auto centre = [h](int s) {
        return QPoint(h->sectionViewportPosition(s) + h->sectionSize(s) / 2, h->height() / 2);
    };

    // Press, release, double click, release: two clicks.
    mouseWith(v, QEvent::MouseButtonPress, centre(1), Qt::LeftButton, Qt::LeftButton);
    mouseWith(v, QEvent::MouseButtonRelease, centre(1), Qt::LeftButton, Qt::NoButton);
    mouseWith(v, QEvent::MouseButtonDblClick, centre(1), Qt::LeftButton, Qt::LeftButton);
    mouseWith(v, QEvent::MouseButtonRelease, centre(1), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, (QList<int>{1, 1}));
    // A column width changing under a press ends it without a click.
    mouseWith(v, QEvent::MouseButtonPress, centre(1), Qt::LeftButton, Qt::LeftButton);
    g.setColumnWidth(0, g.columnWidth(0) + 1);
    EXPECT_FALSE(g.ButtonHeader()->Sunk());
    mouseWith(v, QEvent::MouseButtonRelease, centre(1), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks.size(), 2);

    // Without column moving the right button does nothing.
    // Dropped past the middle of the last section, where the column lands there.
    auto rightDrag = [&](int From, int To) {
        const QPoint end(h->sectionViewportPosition(To) + h->sectionSize(To) * 3 / 4, centre(To).y());
        mouseWith(v, QEvent::MouseButtonPress, centre(From), Qt::RightButton, Qt::RightButton);
        for (int x = centre(From).x(); x < end.x(); x += 4)
            mouseWith(v, QEvent::MouseMove, QPoint(x, end.y()), Qt::NoButton, Qt::RightButton);
        mouseWith(v, QEvent::MouseMove, end, Qt::NoButton, Qt::RightButton);
        mouseWith(v, QEvent::MouseButtonRelease, end, Qt::RightButton, Qt::NoButton);
    };
    rightDrag(0, 2);
    EXPECT_EQ(rowOf(g, 0), "a|b||");

    g.SetColMoving(true);
    QList<QPair<int, int>> moves;
    QObject::connect(&g, &TBtnStringGrid::OnColumnMoved,
                     [&moves](int f, int t) { moves << qMakePair(f, t); });
    rightDrag(0, 2);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.front(), qMakePair(0, 2));
    // The cells moved, not only the picture: indexes keep naming what is shown.
    EXPECT_EQ(rowOf(g, 0), "b||a|");
    EXPECT_EQ(g.horizontalHeaderItem(2)->text(), "A");
    EXPECT_EQ(h->visualIndex(2), 2);
    EXPECT_EQ(clicks.size(), 2);
}

TEST(BtnStringGrid, DraggingNumberCellMovesRow)
{
    TBtnStringGrid g;
    g.setColumnCount(3);
    g.setColumnHidden(2, true);
    g.setRowCount(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 1; c < 3; ++c)
            SetGridCell(&g, r, c, QStringLiteral("%1%2").arg(QChar('a' + r)).arg(c));
    GridNumberRows(&g);
    g.resize(300, 200);
    g.show();
    QList<QPair<int, int>> moves;
    QObject::connect(&g, &TBtnStringGrid::OnRowMoved, [&](int f, int t) {
        moves << qMakePair(f, t);
        GridNumberRows(&g);
    });
    QWidget *v = g.viewport();
    auto cell = [&g](int r, int c) { return g.visualRect(g.model()->index(r, c)).center(); };
    auto drag = [&](QPoint From, QPoint To) {
        mouseWith(v, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
        mouseWith(v, QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton);
        mouseWith(v, QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
    };
    // Row moving off: a plain press.
    drag(cell(0, 0), cell(2, 0));
    EXPECT_TRUE(moves.isEmpty());

    g.SetFixedCols(1);
    g.SetRowMoving(true);
    // A data cell does not move its row.
    drag(cell(0, 1), cell(2, 1));
    EXPECT_TRUE(moves.isEmpty());
    drag(cell(0, 0), cell(2, 0));
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.front(), qMakePair(0, 2));
    EXPECT_EQ(rowOf(g, 2), "  3|a1|a2|");
    EXPECT_EQ(rowOf(g, 0), "  1|b1|b2|");
    EXPECT_EQ(g.currentRow(), 2);
}

// Narrow columns of the dialogs' designs widen to their bold titles; a wide
// column, a column without a title and a hidden one stay as they are.
TEST(GridRoutines, TitlesFitTheirColumns)
{
    QTableWidget g(1, 4);
    g.setHorizontalHeaderLabels({QStringLiteral(" Код присоединения"), QStringLiteral("Код"), QString(),
                                 QStringLiteral("Изображение")});
    QFont bold = g.horizontalHeader()->font();
    bold.setBold(true);
    g.horizontalHeader()->setFont(bold);
    const QFontMetrics fm(bold);
    for (int c = 0; c < 4; ++c)
        g.setColumnWidth(c, 30);
    g.setColumnWidth(1, 300);
    g.setColumnHidden(3, true);
    GridFitTitles(&g);
    EXPECT_GE(g.columnWidth(0), fm.horizontalAdvance(QStringLiteral(" Код присоединения")));
    EXPECT_EQ(g.columnWidth(1), 300);
    EXPECT_EQ(g.columnWidth(2), 30);
    EXPECT_TRUE(g.isColumnHidden(3));
    // A second fit changes nothing.
    const int fitted = g.columnWidth(0);
    GridFitTitles(&g);
    EXPECT_EQ(g.columnWidth(0), fitted);
}
