/*
 * Deselects the selected elements of a canvas on construction and selects them again on
 * destruction, remembering them through guarded pointers.
 */
#include "output/WithoutSelection.h"

#include "editor/MyScrollBox.h"
#include "elements/model/MyControl.h"

TWithoutSelection::TWithoutSelection(TMyScrollBox *Box)
{
    if (!Box)
        return;
    for (TControl *c : Box->ControlList())
        if (auto *e = dynamic_cast<TMyControl *>(c); e && e->Select()) {
            e->SetSelect(false);
            FSelected.emplace_back(e);
        }
}

TWithoutSelection::~TWithoutSelection()
{
    // A guard may yield null, so each one is tested.
    for (const TGuard<TMyControl> &g : FSelected)
        if (TMyControl *e = g.get())
            e->SetSelect(true);
}
