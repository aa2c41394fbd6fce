// The map underlay under the scheme.

#include "editor/MyScrollBox.h"

#include <QGuiApplication>

// Keeps the map settings in the box's own fields and passes each change on to the underlay while
// one exists. Settings made with the map off are therefore only stored, and SetUseGISMap hands
// over the whole set when it creates the underlay. Opening the map is a separate step, done by
// GISMapOpen.
std::function<std::unique_ptr<TMapUnderlay>(TMyScrollBox *Box)> MapUnderlayFactory;

void TMyScrollBox::SetGISMapFileName(const QString &Value)
{
    if (Value == FGISMapFileName)
        return;
    FGISMapFileName = Value;
    if (FGISMap)
        FGISMap->SetFileName(Value);
}

void TMyScrollBox::SetGISMapLevels(TMapLevels Value)
{
    if (Value == FGISMapLevels)
        return;
    FGISMapLevels = Value;
    if (FGISMap)
        FGISMap->SetLevels(Value);
}

void TMyScrollBox::SetGISMapScale(int Value)
{
    if (Value == FGISMapScale)
        return;
    FGISMapScale = Value;
    if (FGISMap)
        FGISMap->SetMapScale(Value);
}

void TMyScrollBox::SetGISMapShow(TGISObjDrawKinds Value)
{
    if (Value == FGISMapShow)
        return;
    FGISMapShow = Value;
    if (FGISMap)
        FGISMap->SetShow(Value);
}

void TMyScrollBox::SetUseGISMap(bool Value)
{
    if (Value == FUseGISMap)
        return;
    FUseGISMap = Value;
    if (!Value) {
        // Only the underlay goes; the stored settings stay for the next switch-on.
        FGISMap.reset();
        Invalidate();
        return;
    }
    // The flag is already true here, so UseGISMap() can be true while GISMap() is null.
    if (!MapUnderlayFactory)
        return;
    FGISMap = MapUnderlayFactory(this);
    if (!FGISMap)
        return;
    FGISMap->SetFileName(FGISMapFileName);
    FGISMap->SetLevels(FGISMapLevels);
    FGISMap->SetMapScale(FGISMapScale);
    FGISMap->SetShow(FGISMapShow);
    Invalidate();
}

void TMyScrollBox::GISMapOpen(bool MakeLog)
{
    if (!FGISMap || (FGISMapFileName.isEmpty() && !FGISMap->HasMap()))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The override cursor is a stack in Qt, so it must be popped on the exception path too.
    try {
        FGISMap->Open(MakeLog);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
}

void TMyScrollBox::ValidGISMapShow()
{
    if (FGISMap)
        FGISMapShow = FGISMap->Show();
}

void TMyScrollBox::SetUseNoParent(bool Value)
{
    if (Value == FUseNoParent)
        return;
    FUseNoParent = Value;
    if (ComponentCount() > 0)
        Invalidate();
}
