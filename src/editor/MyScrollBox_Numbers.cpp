// The table of elements by number and the messages that keep it.

#include "editor/MyScrollBox.h"
#include "platform/vcl/ClassCast.h"

TMyComponent *TMyScrollBox::GetResource(int Index) const
{
    if (Index < 0 || Index >= ResourceCount())
        return nullptr;
    return FResources[std::size_t(Index)];
}

int TMyScrollBox::FreeURIFor(const TMyComponent *Element, int Wanted) const
{
    if (Wanted <= 0)
        return Wanted;
    const TMyComponent *holder = GetResource(Wanted - 1);
    if (!holder || holder == Element)
        return Wanted;
    const int own = Element ? Element->URI() : 0;
    if (own > 0 && GetResource(own - 1) == Element)
        return own;
    return ResourceCount() + 1;
}

namespace
{
// Numbers above this are kept by their elements but not indexed: a number
// read from a damaged file must not make the table take all memory.
constexpr int maxResourceSlots = 1 << 20;
} // namespace

void TMyScrollBox::setResource(int URI, TMyComponent *Element)
{
    if (URI <= 0 || URI > maxResourceSlots)
        return;
    if (ResourceCount() < URI)
        FResources.resize(std::size_t(URI), nullptr);
    FResources[std::size_t(URI - 1)] = Element;
}

void TMyScrollBox::freeResource(int URI)
{
    if (URI <= 0 || URI > ResourceCount())
        return;
    if (URI == ResourceCount())
        FResources.pop_back();
    else
        FResources[std::size_t(URI - 1)] = nullptr;
}

void TMyScrollBox::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_URICHANGE:
        WMUriChange(Message);
        break;
    case WM_URIFREE:
        WMUriFree(Message);
        break;
    case WM_URITAKE:
        WMUriTake(Message);
        break;
    case CM_CONTROLCHANGE:
        CMControlChange(Message);
        break;
    default:
        TScrollingWinControl::Dispatch(Message);
        break;
    }
}

void TMyScrollBox::WMUriChange(TMessage &Message)
{
    auto *e = reinterpret_cast<TMyComponent *>(Message.WParam);
    const int old = int(Message.LParam);
    if (FCanDropTopo && !FTopology.Empty())
        DropTopology();
    if (old > 0 && old <= ResourceCount() && FResources[std::size_t(old - 1)] == e)
        freeResource(old);
    if (e && e->URI() > 0)
        setResource(e->URI(), e);
}

void TMyScrollBox::WMUriFree(TMessage &Message)
{
    const int n = int(Message.WParam);
    auto *e = reinterpret_cast<TMyComponent *>(Message.LParam);
    // The element goes first, so that dropping the topology (which clears
    // the colours of a shown chain) never touches the element being freed.
    if (n > 0 && n <= ResourceCount()) {
        // Another element that carries the same number keeps its slot.
        TMyComponent *holder = FResources[std::size_t(n - 1)];
        if (!(e && holder && holder != e))
            freeResource(n);
    }
    if (!FTopology.Empty())
        DropTopology();
}

void TMyScrollBox::WMUriTake(TMessage &Message)
{
    auto *e = reinterpret_cast<TMyComponent *>(Message.WParam);
    const int old = int(Message.LParam);
    // The element that gave the number up no longer belongs to the kept
    // topology: the taker stands in for it, so nothing points at an element
    // that may be deleted without a number.
    const int n = e ? e->URI() : 0;
    if (TMyComponent *loser = n > 0 && n <= ResourceCount() ? FResources[std::size_t(n - 1)] : nullptr;
        loser && loser != e)
        FTopology.ReplaceResource(loser, e);
    if (old > 0 && old <= ResourceCount())
        FResources[std::size_t(old - 1)] = nullptr;
    if (e && e->URI() > 0)
        setResource(e->URI(), e);
    FTopoInvalidate = true;
}

void TMyScrollBox::CMControlChange(TMessage &Message)
{
    if (Message.LParam == 0)
        return;
    auto *e = ClassCast<TMyComponent>(reinterpret_cast<TControl *>(Message.WParam));
    if (!e)
        return;
    if (FAutoSetURI && !FResources.empty()) {
        e->SetURI(ResourceCount() + 1);
        return;
    }
    // A number the element announced before it was placed leaves the table
    // with it, so no slot points at an element that has no number.
    const int n = e->URI();
    if (n > 0 && n <= ResourceCount() && FResources[std::size_t(n - 1)] == e)
        freeResource(n);
    e->FlushURI();
}
