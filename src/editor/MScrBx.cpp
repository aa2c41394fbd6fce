#include "editor/MScrBx.h"

#include <QPainter>

VCL_IMPLEMENT_CLASS(TMSB)

TMSB::TMSB(TComponent *AOwner, QWidget *parent) : TMyScrollBox(AOwner, parent)
{
    // The editor works on its schemes in design state; the box passes it on
    // to every element placed on it or read into it.
    SetDesigning(true, false);
}

TMSB::~TMSB() = default;

void TMSB::SetShowGrid(bool Value)
{
    if (Value == FShowGrid)
        return;
    FShowGrid = Value;
    Invalidate();
}

void TMSB::PaintWindow(QPainter &painter, const QRect &clip)
{
    if (!FShowGrid)
        return;
    // The tile follows the scroll position: made for this paint, dropped after it.
    if (const QImage *tile = Grid()->CreateBitmap()) {
        painter.save();
        painter.setBrushOrigin(0, 0);
        painter.fillRect(clip, QBrush(*tile));
        painter.restore();
    }
    Grid()->DropBitmap();
}

namespace
{
int orderKey(const TMyControl *c)
{
    return c->MyKind() | (c->MyLevel() << 10);
}
} // namespace

void TMSB::SetChildOrder(TComponent *Child, int)
{
    auto *child = dynamic_cast<TMyControl *>(Child);
    if (!child || child->Parent() != this)
        return;
    const int key = orderKey(child);
    const std::vector<TControl *> &list = ControlList();
    int target = -1;
    for (int i = 0; i < int(list.size()); ++i) {
        auto *e = dynamic_cast<TMyControl *>(list[std::size_t(i)]);
        if (e && e != child && orderKey(e) > key) {
            target = i;
            break;
        }
    }
    const int cur = IndexOfControl(child);
    if (target < 0)
        target = ControlCount() - 1;
    else if (cur < target)
        --target; // the child leaves its place before the one it goes to
    SetControlIndex(child, target);
    child->Invalidate();
}

void registerMScrBx()
{
    RegisterClass(TMSB::StaticClass());
}
