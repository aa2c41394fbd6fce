#include "foundation/GridRoutines.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBlock>

#include <algorithm>
#include <limits>
#include <stdexcept>

QString GridCell(const QTableWidget *Grid, int Row, int Col)
{
    const QTableWidgetItem *i = Grid->item(Row, Col);
    return i ? i->text() : QString();
}

void SetGridCell(QTableWidget *Grid, int Row, int Col, const QString &Text)
{
    if (QTableWidgetItem *i = Grid->item(Row, Col))
        i->setText(Text);
    else
        Grid->setItem(Row, Col, new QTableWidgetItem(Text));
}

void GridDeleteRowAt(QTableWidget *Grid, int Index)
{
    if (!Grid || Index < 0 || Index >= Grid->rowCount())
        return;
    if (Grid->rowCount() > 1) {
        Grid->removeRow(Index);
        return;
    }
    for (int c = 0; c < Grid->columnCount(); ++c)
        SetGridCell(Grid, Index, c, QString());
}

void GridCopyFrom(QTableWidget *Dest, const QTableWidget *Source)
{
    if (!Dest || !Source)
        return;
    Dest->clearContents();
    Dest->setColumnCount(Source->columnCount());
    Dest->setRowCount(Source->rowCount());
    for (int c = 0; c < Source->columnCount(); ++c) {
        if (const QTableWidgetItem *h = Source->horizontalHeaderItem(c))
            Dest->setHorizontalHeaderItem(c, h->clone());
        for (int r = 0; r < Source->rowCount(); ++r)
            SetGridCell(Dest, r, c, GridCell(Source, r, c));
    }
}

void GridDrawCellText(QPainter &Painter, const QString &Text, const QRect &Rect, int Alignment)
{
    const QFontMetrics fm = Painter.fontMetrics();
    const int tw = fm.horizontalAdvance(Text), th = fm.height();
    // Right and bottom exclusive, as the cell rectangles of the program are.
    const int left = Rect.left(), right = Rect.left() + Rect.width(), top = Rect.top(),
              bottom = Rect.top() + Rect.height();
    if (Rect.width() < tw + 2)
        Alignment = 0;
    int x = left + 2;
    if (Alignment == 1)
        x = std::max(right - tw - 2, left + 2);
    else if (Alignment == 2)
        x = std::max((left + right - tw) / 2, left + 2);
    const int y = std::max((top + bottom - th) / 2, top + 2);
    Painter.save();
    Painter.setClipRect(Rect);
    Painter.drawText(QPoint(x, y + fm.ascent()), Text);
    Painter.restore();
}

QString GridRowText(const QTableWidget *Grid, int Row)
{
    QString s = QStringLiteral("|");
    for (int c = 0; c < Grid->columnCount(); ++c)
        s += GridCell(Grid, Row, c) + QLatin1Char('|');
    return s + QStringLiteral("\r\n");
}

QString GridText(const QTableWidget *Grid)
{
    QString s = QStringLiteral("|");
    for (int c = 0; c < Grid->columnCount(); ++c) {
        const QTableWidgetItem *h = Grid->horizontalHeaderItem(c);
        s += (h ? h->text() : QString()) + QLatin1Char('|');
    }
    s += QStringLiteral("\r\n");
    for (int r = 0; r < Grid->rowCount(); ++r)
        s += GridRowText(Grid, r);
    return s;
}

void GridCopyRowToClipboard(const QTableWidget *Grid)
{
    if (Grid && Grid->currentRow() >= 0)
        QGuiApplication::clipboard()->setText(GridRowText(Grid, Grid->currentRow()));
}

void GridCopyToClipboard(const QTableWidget *Grid)
{
    if (Grid)
        QGuiApplication::clipboard()->setText(GridText(Grid));
}

int GridPasteText(QTableWidget *Grid, const QString &Text)
{
    if (!Grid)
        return 0;
    int row = std::max(Grid->currentRow(), 0);
    int inserted = 0;
    const QStringList lines = Text.split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("Название")) || !line.contains(QLatin1Char('|')))
            continue;
        QString rest = line.mid(line.indexOf(QLatin1Char('|')) + 1);
        row = std::min(row, Grid->rowCount());
        Grid->insertRow(row);
        for (int c = 0; c < Grid->columnCount(); ++c) {
            const int bar = rest.indexOf(QLatin1Char('|'));
            if (bar < 0)
                break;
            SetGridCell(Grid, row, c, rest.left(bar));
            rest.remove(0, bar + 1);
        }
        ++row;
        ++inserted;
    }
    return inserted;
}

int GridPasteFromClipboard(QTableWidget *Grid)
{
    return GridPasteText(Grid, QGuiApplication::clipboard()->text());
}

void GridInsertEmptyRow(QTableWidget *Grid)
{
    if (!Grid)
        return;
    const int row = Grid->currentRow() >= 0 ? Grid->currentRow() : Grid->rowCount();
    Grid->insertRow(row);
    for (int c = 0; c < Grid->columnCount(); ++c)
        SetGridCell(Grid, row, c, QString());
}

void GridRemoveCurrentRow(QTableWidget *Grid)
{
    if (Grid)
        GridDeleteRowAt(Grid, Grid->currentRow());
}

void GridNumberRows(QTableWidget *Grid)
{
    if (!Grid || Grid->columnCount() == 0)
        return;
    for (int r = 0; r < Grid->rowCount(); ++r)
        SetGridCell(Grid, r, 0, QString::asprintf("%3d", r + 1));
}

namespace
{

template <class Less> void quickSort(TMySortArray &A, int L, int R, const Less &less)
{
    while (L < R) {
        int i = L, j = R;
        const auto pivot = A[std::size_t((L + R) / 2)];
        while (i <= j) {
            while (less(A[std::size_t(i)], pivot))
                ++i;
            while (less(pivot, A[std::size_t(j)]))
                --j;
            if (i <= j) {
                std::swap(A[std::size_t(i)], A[std::size_t(j)]);
                ++i;
                --j;
            }
        }
        // The smaller part recursively, so deep ranges never exhaust the stack.
        if (j - L < R - i) {
            quickSort(A, L, j, less);
            L = i;
        } else {
            quickSort(A, i, R, less);
            R = j;
        }
    }
}

} // namespace

void SortMySortArray(TMySortArray &A, int Kind, int Direction)
{
    const bool down = Direction == 1;
    if (Kind == 2) {
        // Keys converted once; the array changes only when all are integers.
        std::vector<std::pair<qint64, std::size_t>> keys;
        keys.reserve(A.size());
        for (std::size_t i = 0; i < A.size(); ++i) {
            bool ok = false;
            const qint64 v = A[i].Kod_.trimmed().toLongLong(&ok);
            if (!ok || v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
                throw std::invalid_argument(
                    QStringLiteral("'%1' is not a valid integer value").arg(A[i].Kod_).toStdString());
            keys.emplace_back(v, i);
        }
        std::sort(keys.begin(), keys.end(), [down](const auto &a, const auto &b) {
            return down ? a.first > b.first : a.first < b.first;
        });
        TMySortArray sorted;
        sorted.reserve(A.size());
        for (const auto &k : keys)
            sorted.push_back(std::move(A[k.second]));
        A = std::move(sorted);
        return;
    }
    if (A.size() < 2)
        return;
    quickSort(A, 0, int(A.size()) - 1, [down](const TMySort &a, const TMySort &b) {
        const int c = QString::compare(a.Kod_, b.Kod_, Qt::CaseSensitive);
        return down ? c > 0 : c < 0;
    });
}

void MemoPosFromPoint(const QPlainTextEdit *Memo, int X, int Y, int &Line, int &Column)
{
    const QTextCursor c = Memo->cursorForPosition(QPoint(X, Y));
    Line = c.blockNumber();
    Column = c.positionInBlock();
}
