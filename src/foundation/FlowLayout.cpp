/*
 * Places items from left to right and wraps them into lines. The walk over the items is in place,
 * which serves both questions Qt asks: heightForWidth runs it without moving anything, setGeometry
 * runs it to lay the items out, so the height promised matches the lines made. Empty items, such
 * as hidden widgets, take neither room nor spacing.
 */
#include "foundation/FlowLayout.h"

#include <QWidget>

#include <algorithm>

TFlowLayout::TFlowLayout(QWidget *parent, int Spacing) : QLayout(parent), FSpacing(Spacing) {}

TFlowLayout::~TFlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. The layout owns the items,
    // not the widgets in them.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem *item)
{
    FItems.append(item);
}

QLayoutItem *TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

QSize TFlowLayout::minimumSize() const
{
    // As narrow as the widest item: the others go to lines of their own.
    QSize s;
    for (const QLayoutItem *item : FItems)
        s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // One line of all the items.
    int w = 0, h = 0, shown = 0;
    for (const QLayoutItem *item : FItems) {
        if (item->isEmpty())
            continue;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    return {w + std::max(0, shown - 1) * FSpacing + m.left() + m.right(), h + m.top() + m.bottom()};
}

void TFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int TFlowLayout::place(const QRect &Rect, bool Apply) const
{
    const QRect area = Rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), lineHeight = 0;
    for (QLayoutItem *item : FItems) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The first item of a line never wraps, even when too wide. QRect::right is one less than
        // x + width, hence the + 1. In a width of 100 with spacing 2, items 40 wide start at 0 and
        // 42; the third would end at 124 and wraps.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + FSpacing;
            lineHeight = 0;
        }
        if (Apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + FSpacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - Rect.y() + contentsMargins().bottom();
}
