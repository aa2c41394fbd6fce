/*
 * Ties the map control to the scheme canvas. initializeGIS installs the factory that gives a
 * canvas its TGISUnderlay, fills the server storage's map hooks, registers the element classes and
 * loads the element and kind tables. The underlay owns one TVexMap and passes the canvas's
 * settings on to it; CanvasGISMap gets back from a canvas to that map, and both the hooks and
 * SetupCanvasMap go through it. SetupCanvasMap brings local files up to date first when asked to,
 * then opens the map, so the file names have to be set before it is called.
 */
#include "gis/GISInstall.h"

#include "editor/EditorPaths.h"
#include "editor/Srv.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "editor/SchemeClasses.h"
#include "gis/GISCamera.h"
#include "gis/GISComp.h"
#include "gis/GISCompInfo.h"
#include "gis/GISMapCommands.h"
#include "gis/GISPipe.h"
#include "gis/GISValve.h"
#include "gis/VexMap.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"

#include <QFileInfo>

#include <QDebug>
#include <QDir>

TGISUnderlay::TGISUnderlay(TMyScrollBox *Box) : FBox(Box), FMap(std::make_unique<TVexMap>(nullptr))
{
    FMap->SetAutoCreateComp(true);
    FMap->SetScale(Box->GISMapScale());
    FMap->SetParent(Box);
    FMap->SendToBack();
    FMap->HintsOn = true;
    FMap->SetFilePath(MapDir.isEmpty() ? QDir::current().filePath(QStringLiteral("MAP")) : MapDir);
    // The map moves with the scrolled content: on a canvas scrolled to 120, 40 its corner sits at
    // -120, -40. The size stays 0 until the projection sets it.
    const TPoint s = Box->ScrollPositions();
    FMap->SetBounds(-s.X, -s.Y, 0, 0);
}

TGISUnderlay::~TGISUnderlay()
{
    // The bound elements let go of the map while it still knows its canvas.
    FMap->Detach();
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

// Each setter redraws only when its own flag changes, so repeating the current set costs nothing,
// while flipping all three kinds redraws three times.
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
    // Width and Height used below come from the projected map, so they hold only after this call.
    FMap->Open();
    // The canvas scrolls over the whole map.
    if (FMap->Width() > FBox->HorzScrollBar()->Range())
        FBox->HorzScrollBar()->SetRange(FMap->Width());
    // The ranges only grow: a canvas range of 3000 over a map of 2000 stays 3000, which keeps the
    // scheme beyond the map's edge reachable.
    if (FMap->Height() > FBox->VertScrollBar()->Range())
        FBox->VertScrollBar()->SetRange(FMap->Height());
}

void TGISUnderlay::SetRedrawOnScroll(bool Value)
{
    FMap->SetRedrawOnScroll(Value);
    // Scrolling with the flag off can leave the picture behind the view, so switching it on draws
    // at once.
    if (Value)
        FMap->Redraw();
}

// Null for a null box, for a canvas without an underlay and for an underlay of another class, so
// callers need just one test.
TVexMap *CanvasGISMap(TMyScrollBox *Box)
{
    auto *u = Box ? dynamic_cast<TGISUnderlay *>(Box->GISMap()) : nullptr;
    return u ? u->Map() : nullptr;
}

void SetupCanvasMap(TMyScrollBox *Box, bool FromServer, TOracleSession *Session)
{
    using namespace gistext;
    TGISMap *m = CanvasGISMap(Box);
    if (!m)
        return;
    // Without a connected session the fetch is skipped without a message and the local files are
    // used.
    if (FromServer && Session && Session->Connected()) {
        TOracleQuery q;
        q.Session = Session;
        TMemoryStream s;
        const QString goi = GISObjKindsFileName();
        const int r = LoadGISFileSrv(goi, &q, &s);
        // Result 1 means the kinds have to be read again, 2 is a failure reported to the user;
        // other results pass silently.
        if (r == 1) {
            m->UpdateObjKindInfo();
        } else if (r == 2) {
            MessageDlgAtMouse(QStringLiteral("Ошибка чтения с сервера файла поддержки") + CRLF + QUOTE +
                                  QStringLiteral("GISMap.goi") + QUOTE + CRLF +
                                  QStringLiteral("Используем локальный файл") + CRLF + QUOTE + goi + QUOTE,
                              mtWarning, {mbOK}, 0);
            // The second message appears only when there is no local copy to fall back on. Setup
            // goes on to open the map even then.
            if (!QFileInfo::exists(goi))
                MessageDlgAtMouse(QStringLiteral("Отсутствует локальный файл поддержки ") + QUOTE +
                                      QStringLiteral("GISMap.goi") + QUOTE + QStringLiteral("!"),
                                  mtError, {mbOK}, 0);
        }
        for (int i = 0; i < m->FilesCount(); ++i) {
            const QString file = m->GetFileName(i);
            if (file.isEmpty())
                continue; // reported by the loading: a name outside the map folder
            if (LoadGISFileSrv(file, &q, &s) != 2)
                continue;
            const QString bare = QFileInfo(file).fileName();
            MessageDlgAtMouse(QStringLiteral("Ошибка чтения с сервера файла карты") + CRLF + QUOTE + bare +
                                  QUOTE + CRLF + QStringLiteral("Используем локальный файл") + CRLF + QUOTE +
                                  file + QUOTE,
                              mtWarning, {mbOK}, 0);
            if (!QFileInfo::exists(file))
                MessageDlgAtMouse(QStringLiteral("Отсутствует локальный файл карты ") + QUOTE + bare + QUOTE +
                                      QStringLiteral("!"),
                                  mtError, {mbOK}, 0);
        }
    }
    // Opening comes after the fetches so that it reads the refreshed files.
    Box->GISMapOpen(false);
    m->HintsOn = true;
    // The captured pointer is the map that holds the provider, so the function does not outlive
    // what it points to.
    m->HintProvider = [m](int X, int Y) { return GISMapHintAt(*m, X, Y); };
}

void registerGISComp()
{
    // The element bases' tables come first.
    registerSchemeClasses();
    registerEnum<TCameraState>("TCameraState", {"csNorm", "csNotNorm"});
    // The property table is published before its class is registered. ShowObjBounds is kept in the
    // element's Bond, so accessors go through it instead of naming members.
    publishProperties<TGISComp>([](TPublisher<TGISComp> &p) {
        p.boolean(
            "ShowObjBounds", [](const TGISComp *c) { return c->Bond().ShowObjBounds(); },
            [](TGISComp *c, bool v) { c->Bond().SetShowObjBounds(v); });
    });
    RegisterClass(TGISComp::StaticClass());
    publishProperties<TGISCamera>([](TPublisher<TGISCamera> &) {});
    RegisterClass(TGISCamera::StaticClass());
    publishProperties<TGISCompLive>([](TPublisher<TGISCompLive> &p) {
        p.boolean(
            "ShowObjBounds", [](const TGISCompLive *c) { return c->Bond().ShowObjBounds(); },
            [](TGISCompLive *c, bool v) { c->Bond().SetShowObjBounds(v); });
    });
    RegisterClass(TGISCompLive::StaticClass());
    registerGISPipe();
    RegisterClass(TGISPipe::StaticClass());
    publishProperties<TGISValve>([](TPublisher<TGISValve> &p) {
        p.integer("NColorMid", &TGISValve::NColorMid, &TGISValve::SetNColorMid).defaultValue(0);
    });
    RegisterClass(TGISValve::StaticClass());
}

void initializeGIS()
{
    MapUnderlayFactory = [](TMyScrollBox *Box) -> std::unique_ptr<TMapUnderlay> {
        return std::make_unique<TGISUnderlay>(Box);
    };
    TSrvHooks &hooks = SrvHooks();
    // Both are needed: the canvas's own switch and an underlay that really carries a TVexMap.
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
    registerGISComp();
    LoadCompInfo(CompInfoFileName());
    // A fault in the element info is only logged; start-up carries on.
    for (const QString &fault : GISCompInfoFaults)
        qWarning().noquote() << CompInfoFileName() << fault;
    GISObjKindListProvider = [] {
        std::vector<TGISObjKind> kinds;
        std::vector<std::pair<QString, PGIS_ObjKindInfo>> list;
        for (TGISObjDrawKind dk : {dkPolygon, dkPolyline, dkPoint})
            GetGISObjKindList(list, dk, true, true);
        for (const auto &[name, row] : list)
            kinds.push_back({name, row->Kind});
        return kinds;
    };
    // The provider above looks the kinds up when it is called, so the table can be read after the
    // provider is installed and reloaded later.
    ReloadGISObjKinds();
}
