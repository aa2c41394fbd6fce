#include "gis/GISInstall.h"

#include "editor/EditorPaths.h"
#include "editor/Srv.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/vexClasses.h"
#include "gis/GISMap.h"

#include <QDir>

TGISUnderlay::TGISUnderlay(TMyScrollBox *Box) : FBox(Box), FMap(std::make_unique<TGISMap>(nullptr))
{
    FMap->SetScale(Box->GISMapScale());
    FMap->SetParent(Box);
    FMap->SendToBack();
    FMap->HintsOn = true;
    const TPoint s = Box->ScrollPositions();
    FMap->SetBounds(-s.X, -s.Y, 0, 0);
}

TGISUnderlay::~TGISUnderlay()
{
    FMap->SetParent(nullptr);
}

void TGISUnderlay::SetFileName(const QString &Value)
{
    FMap->SetFileName(Value);
}

void TGISUnderlay::SetLevels(TMapLevels Value)
{
    FMap->SetLevels(Value);
}

void TGISUnderlay::SetMapScale(int Value)
{
    FMap->SetScale(Value);
}

void TGISUnderlay::SetShow(TGISObjDrawKinds Value)
{
    FMap->SetShowPolygons(Value.contains(dkPolygon));
    FMap->SetShowPolylines(Value.contains(dkPolyline));
    FMap->SetShowPoints(Value.contains(dkPoint));
}

TGISObjDrawKinds TGISUnderlay::Show() const
{
    TGISObjDrawKinds s;
    if (FMap->ShowPolygons())
        s << dkPolygon;
    if (FMap->ShowPolylines())
        s << dkPolyline;
    if (FMap->ShowPoints())
        s << dkPoint;
    return s;
}

bool TGISUnderlay::HasMap() const
{
    return !FMap->IsEmpty();
}

void TGISUnderlay::Open(bool MakeLog)
{
    FMap->SetFilePath(MapDir.isEmpty() ? QDir::current().filePath(QStringLiteral("MAP")) : MapDir);
    FMap->SetMakeLog(MakeLog);
    FMap->Open();
    // The canvas scrolls over the whole map.
    if (FMap->Width() > FBox->HorzScrollBar()->Range())
        FBox->HorzScrollBar()->SetRange(FMap->Width());
    if (FMap->Height() > FBox->VertScrollBar()->Range())
        FBox->VertScrollBar()->SetRange(FMap->Height());
}

void TGISUnderlay::SetRedrawOnScroll(bool Value)
{
    FMap->SetRedrawOnScroll(Value);
    if (Value)
        FMap->Redraw();
}

TGISMap *CanvasGISMap(TMyScrollBox *Box)
{
    auto *u = Box ? dynamic_cast<TGISUnderlay *>(Box->GISMap()) : nullptr;
    return u ? u->Map() : nullptr;
}

void initializeGIS()
{
    MapUnderlayFactory = [](TMyScrollBox *Box) -> std::unique_ptr<TMapUnderlay> {
        return std::make_unique<TGISUnderlay>(Box);
    };
    TSrvHooks &hooks = SrvHooks();
    hooks.UsesGISMap = [](TMyScrollBox *Box) { return Box->UseGISMap() && CanvasGISMap(Box) != nullptr; };
    hooks.GISMapFiles = [](TMyScrollBox *Box) {
        QStringList files;
        if (TGISMap *m = CanvasGISMap(Box))
            for (int i = 0; i < m->FilesCount(); ++i)
                if (const QString f = m->GetFileName(i); !f.isEmpty())
                    files << f;
        return files;
    };
    hooks.SaveMapToStream = [](TMyScrollBox *Box, QByteArray &Bytes) {
        TGISMapStream s;
        if (TGISMap *m = CanvasGISMap(Box))
            m->SaveMapToStream(&s);
        Bytes = s.Bytes();
        return true;
    };
    GISObjKindListProvider = [] {
        std::vector<TGISObjKind> kinds;
        std::vector<std::pair<QString, PGIS_ObjKindInfo>> list;
        for (TGISObjDrawKind dk : {dkPolygon, dkPolyline, dkPoint})
            GetGISObjKindList(list, dk, true, true);
        for (const auto &[name, row] : list)
            kinds.push_back({name, row->Kind});
        return kinds;
    };
    ReloadGISObjKinds();
}
