// The scheme's topology as the canvas keeps it.

#include "editor/MyScrollBox.h"

bool TMyScrollBox::IsTopology(bool CheckValid)
{
    if (FTopology.Empty())
        return false;
    if (!CheckValid)
        return true;
    if (!FTopoMoved.empty()) {
        std::vector<int> moved;
        moved.swap(FTopoMoved);
        if (!FTopoInvalidate && !FTopology.MatchesDrawing(moved))
            FTopoInvalidate = true;
    }
    return !FTopoInvalidate;
}

void TMyScrollBox::ElementGeometryChanged(TMyControl *Element)
{
    if (FTopology.Empty() || FTopoInvalidate)
        return;
    const auto *e = dynamic_cast<const TMyComponent *>(Element);
    const int uri = e ? e->URI() : 0;
    if (uri < 1 || uri > int(FTopology.Items().size()) ||
        FTopology.Items()[std::size_t(uri - 1)].Resource != e)
        return;
    // A drag sets the same element at every step.
    if (FTopoMoved.empty() || FTopoMoved.back() != uri)
        FTopoMoved.push_back(uri);
}

void TMyScrollBox::MarkTopologyStale()
{
    FTopoMoved.clear();
    if (!FTopology.Empty())
        FTopoInvalidate = true;
}

bool TMyScrollBox::IsTopologyCurrent()
{
    if (!IsTopology(true))
        return false;
    if (!FTopology.MatchesDrawing())
        FTopoInvalidate = true;
    return !FTopoInvalidate;
}

void TMyScrollBox::DropTopology()
{
    FTopology.Drop();
    FTopoInvalidate = false;
    FTopoMoved.clear();
}

void TMyScrollBox::BuildTopo()
{
    FTopology.BuildTopo();
    FTopoInvalidate = false;
    FTopoMoved.clear();
}

bool TMyScrollBox::LoadTopology(const QByteArray &Block, QString *Error)
{
    FTopoInvalidate = false;
    FTopoMoved.clear();
    qsizetype at = 0;
    const bool ok = Error ? FTopology.ReadTopology(Block, at, *Error) : FTopology.LoadTopology(Block);
    // A block whose areas the drawing no longer gives is kept but stale:
    // the next save asks for a build instead of storing it again.
    if (ok)
        FTopoInvalidate = !FTopology.MatchesDrawing();
    return ok;
}

void TMyScrollBox::AddTopoJoin(TMyComponent *BaseComp, int BaseSection, TMyComponent *JoinComp,
                               int JoinSection)
{
    FTopology.AddTopoJoin(BaseComp, BaseSection, JoinComp, JoinSection);
}

TPoint TMyScrollBox::TopoScrollPos() const
{
    auto *self = const_cast<TMyScrollBox *>(this);
    return {self->HorzScrollBar()->Position(), self->VertScrollBar()->Position()};
}

TColor TMyScrollBox::TopoBackColor() const
{
    return Color();
}

void TMyScrollBox::RunAtFullScale(const std::function<void()> &Work)
{
    // Joins must not depend on the zoom in force: build on the 100 % geometry.
    const int scale = FScale;
    if (scale != 100)
        SetScale(100);
    try {
        Work();
    } catch (...) {
        if (scale != 100)
            SetScale(scale);
        throw;
    }
    if (scale != 100)
        SetScale(scale);
}
