// Zoom: the elements and fonts scaled by the box's Scale in percent.

#include "editor/MyScrollBox.h"

#include "editor/TuvakShape.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"

#include <QScopeGuard>

void TMyScrollBox::SetScale(int Value)
{
    if (Value == FScale || Value < MinBoxScale)
        return;
    ChangeScale(Value, 100);
}

void TMyScrollBox::SaveInitValues(const TPoint &)
{
    FInitTxtFont.Take(*Font(), 100);
    FInitPctFont.Take(FFontIn, 100);
}

void TMyScrollBox::RestoreInitValues(const TPoint &)
{
    FInitTxtFont.RestoreTo(*Font());
    FInitPctFont.RestoreTo(FFontIn);
}

void TMyScrollBox::ChangeScale(int M, int D)
{
    if (D != 100)
        return;
    // Elements re-lay out as fonts and bounds change on the way; none of that
    // may be taken for their 100 % geometry.
    FRescaling = true;
    const auto rescaled = qScopeGuard([this] { FRescaling = false; });
    if (!IsLoading()) {
        if (FScale == 100)
            SaveInitValues(ScrollPositions());
        else
            RestoreInitValues(ScrollPositions());
    }
    const int centreX = FHorzBar.Position() + Width() / 2;
    const int centreY = FVertBar.Position() + Height() / 2;
    FHorzBar.SetPosition(0);
    FVertBar.SetPosition(0);
    // Children may not change during the loop; take a copy.
    const std::vector<TControl *> children = ControlList();
    for (TControl *c : children) {
        if (c == Shape)
            continue; // not an element: redrawn by whoever drags it
        try {
            c->ChangeScale(M, FScale);
        } catch (const Exception &e) {
            MessageDlgAtMouse(e.Message() + QStringLiteral("\r\n") + c->ClassName(), mtError, {mbOK}, 0);
        } catch (const std::exception &e) {
            MessageDlgAtMouse(QString::fromUtf8(e.what()) + QStringLiteral("\r\n") + c->ClassName(), mtError,
                              {mbOK}, 0);
        }
    }
    if (M != 100) {
        Font()->SetSize(MulDivInt(Font()->Size(), M, 100));
        FFontIn.SetSize(MulDivInt(FFontIn.Size(), M, 100));
    }
    updateRange();
    const int oldScale = FScale;
    FHorzBar.SetPosition(MulDivInt(centreX, M, oldScale) - Width() / 2);
    FVertBar.SetPosition(MulDivInt(centreY, M, oldScale) - Height() / 2);
    FScale = M;
    Invalidate();
}
