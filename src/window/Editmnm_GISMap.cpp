/*
 * Builds the map menus of an editor window and carries out their commands on the window's current
 * canvas and its map. A single menu object, a child of the window, creates the actions, and its
 * handlers ask for the canvas and map anew at each click. Handlers that change the map mostly end
 * in a refresh, which derives enabled states and check marks from the window, canvas and map.
 * Commands that write to the database first pass a common permission check, then gather their rows
 * and report the result in a message box. The functions at the end create and refresh the menu
 * object and pass the map's mouse events on to the canvas.
 */
#include "window/Editmnm_GISMap.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MnemoMenus.h"
#include "elements/model/ProgramLists.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "gis/GISComp.h"
#include "gis/GISCompInfo.h"
#include "gis/GISCompLive.h"
#include "gis/GISDialogs.h"
#include "gis/GISInstall.h"
#include "gis/GISMap.h"
#include "gis/GISMapCommands.h"
#include "gis/GISServer.h"
#include "platform/vcl/FontMap.h"
#include "window/Editmnm.h"
#include "window/WaitCursor.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QMenu>
#include <QScrollBar>

// Empty until other code assigns it. The menu entry is enabled by Refresh only while a function is
// set, so assigning one later takes effect in the menu at the next Refresh.
std::function<void(TEditMnemo *)> DistrictColorsCommand;

namespace
{

// Without MapDir the folder is MAP under the process's current directory, worked out at each call,
// so a change of the working directory changes the result.
QString mapFolder()
{
    return MapDir.isEmpty() ? QDir::current().filePath(QStringLiteral("MAP")) : MapDir;
}

class TGISMapMenu : public QObject
{
public:
    explicit TGISMapMenu(TEditMnemo *W);
    void Refresh();

private:
    // Both accessors look up their object on each call instead of caching it, and either can give
    // null. Handlers therefore test the result before using it.
    TMSB *box() const { return W->VScrollBox(); }
    TVexMap *map() const { return CanvasGISMap(box()); }
    QAction *item(QMenu *Menu, const char *Name, const QString &Caption, const std::function<void()> &Click);
    QAction *radio(QMenu *Menu, QActionGroup *Group, const char *Name, const QString &Caption, int Tag,
                   const std::function<void(int)> &Click);
    bool chooseFiles(QStringList &Names);
    // Closes the map with its bound elements, runs Change on the file list
    // and opens it again at the same scale and scroll position.
    void reopen(const std::function<QString(const QString &)> &Change);
    void useMap();
    void deleteMap();
    void setFiles();
    void updateMain();
    void saveSubmnemo();
    void showElementBounds(bool On);
    // Runs Change on every live bound element of the canvas.
    void forEachLiveElement(const std::function<void(TGISCompLive *)> &Change);
    void addStreets();
    void saveToFiles();

    TEditMnemo *W;
    QMenu *miGISMap, *miGISMapView, *miGISMapScale, *miGISEdit, *miSubmnemo, *miGISDB;
    QAction *miUseGISMap, *miSetGMF, *miAddGMF, *miRemoveGMF, *miDeleteGISMap;
    QAction *miGISMapPolygons, *miGISMapPolylines, *miGISMapPoints, *miGISCompBounds, *miGISFont;
    QAction *miDistrictColors, *miSaveSubmnemo, *miUpdateMAIN, *miAddStreet;
    QAction *miGISDistrColors, *miGISKindColors, *miGISStateColors;
    QActionGroup *FScales, *FLevels, *FLabels, *FColors;
    QMenu *miGISComp;
};

// With an empty Click nothing is connected. The checkable items use this: they connect their own
// handler, because they need the On argument of triggered, which the wrapper here drops.
QAction *TGISMapMenu::item(QMenu *Menu, const char *Name, const QString &Caption, const std::function<void()> &Click)
{
    auto *a = Menu->addAction(Caption);
    a->setObjectName(QLatin1String(Name));
    if (Click)
        QObject::connect(a, &QAction::triggered, this, [Click] { Click(); });
    return a;
}

// The tag is stored twice on purpose: the click handler gets its own copy, and the Tag property
// lets Refresh find the action that matches the map's state. The group is exclusive by Qt's
// default, so checking one action clears the others.
QAction *TGISMapMenu::radio(QMenu *Menu, QActionGroup *Group, const char *Name, const QString &Caption, int Tag,
                            const std::function<void(int)> &Click)
{
    auto *a = item(Menu, Name, Caption, [Click, Tag] { Click(Tag); });
    a->setCheckable(true);
    a->setProperty("Tag", Tag);
    Group->addAction(a);
    return a;
}

// Handlers capture this and read the action fields only when clicked, so they may mention actions
// created further down. Refresh must stay the last call, since it touches nearly every field set
// here.
TGISMapMenu::TGISMapMenu(TEditMnemo *AW) : QObject(AW), W(AW)
{
    setObjectName(QStringLiteral("GISMapMenu"));
    miGISMap = new QMenu(QStringLiteral("&Карта"), W);
    miGISMap->setObjectName(QStringLiteral("miGISMap"));
    miUseGISMap = item(miGISMap, "miUseGISMap", QStringLiteral("Установить карту"), [this] { useMap(); });
    miGISMap->addSeparator();
    miSetGMF = item(miGISMap, "miSetGMF", QStringLiteral("Указать файл(ы)-источник(и)..."), [this] { setFiles(); });
    miAddGMF = item(miGISMap, "miAddGMF", QStringLiteral("Добавить файл-источник..."), [this] {
        QStringList names;
        // The old list and the chosen names are joined with a plus sign: "a.mp" with b.mp and c.mp
        // chosen gives "a.mp+b.mp+c.mp".
        if (chooseFiles(names))
            reopen([&](const QString &Old) { return (QStringList{Old} + names).join(u'+'); });
    });
    // Removes one file per run: only the first chosen name counts, and the empty check guards the
    // names[0] below.
    miRemoveGMF = item(miGISMap, "miRemoveGMF", QStringLiteral("Изъять файл-источник..."), [this] {
        QStringList names;
        if (!chooseFiles(names) || names.isEmpty())
            return;
        reopen([&](const QString &) {
            QStringList keep;
            // Rebuilds the list from the map's own files, comparing bare names without regard to
            // case. With A.mp and B.mp loaded and a.mp chosen, "B.mp" remains. reopen calls this
            // after closing the map, so the file names must still be readable then.
            for (int i = 0; i < map()->FilesCount(); ++i) {
                const QString f = QFileInfo(map()->GetFileName(i)).fileName();
                if (!f.isEmpty() && f.compare(names[0], Qt::CaseInsensitive) != 0)
                    keep << f;
            }
            return keep.join(u'+');
        });
    });
    miGISMap->addSeparator();

    miGISMapView = miGISMap->addMenu(QStringLiteral("Вид"));
    miGISMapView->setObjectName(QStringLiteral("miGISMapView"));
    miGISMapScale = miGISMapView->addMenu(QStringLiteral("Масштаб карты"));
    miGISMapScale->setObjectName(QStringLiteral("miGISMapScale"));
    FScales = new QActionGroup(this);
    const std::vector<int> &scales = GISMapScaleMeters();
    for (std::size_t i = 0; i < scales.size(); ++i) {
        // The tag is the list entry times 100, the unit in which Refresh compares it with the
        // map's scale. An entry of 5000 gives 500000, which is the one checked at the start.
        QAction *a = radio(miGISMapScale, FScales, "", GISMapScaleCaption(scales[i]), scales[i] * 100, [this](int Tag) {
            // Through the window, so that its scale box shows the new scale.
            if (box())
                W->ApplyScale(Tag);
            Refresh();
        });
        a->setObjectName(QStringLiteral("miGISMapScale%1").arg(i));
        a->setChecked(scales[i] * 100 == 500000);
    }
    // Makes an item a switch for one object kind, with Bit 0 for polygons, 1 for polylines and 2
    // for points. The handler changes only its own kind in the canvas's set and leaves the other
    // two as they are. It copies Bit, so it does not depend on this local lambda living on.
    auto show = [this](QAction *A, int Bit) {
        A->setCheckable(true);
        A->setChecked(true);
        A->setProperty("Tag", Bit);
        QObject::connect(A, &QAction::triggered, this, [this, Bit](bool On) {
            if (!box())
                return;
            TGISObjDrawKinds s = box()->GISMapShow();
            const TGISObjDrawKind k = Bit == 0 ? dkPolygon : Bit == 1 ? dkPolyline : dkPoint;
            if (On)
                s << k;
            else
                s >> k;
            box()->SetGISMapShow(s);
            if (TGISMap *m = map())
                m->Redraw();
        });
    };
    show(miGISMapPolygons = item(miGISMapView, "miGISMapPolygons", QStringLiteral("Показать полигоны"), {}), 0);
    show(miGISMapPolylines = item(miGISMapView, "miGISMapPolylines", QStringLiteral("Показать полилинии"), {}), 1);
    show(miGISMapPoints = item(miGISMapView, "miGISMapPoints", QStringLiteral("Показать точки"), {}), 2);
    miGISCompBounds = item(miGISMapView, "miGISCompBounds", QStringLiteral("Показать границы элементов"), {});
    miGISCompBounds->setCheckable(true);
    QObject::connect(miGISCompBounds, &QAction::triggered, this, [this](bool On) { showElementBounds(On); });
    miGISMapView->addSeparator();
    FLevels = new QActionGroup(this);
    // The tags are bit masks that ByteToMapLevels turns into a level set. The combined heat item
    // is 24, that is 8 for supply plus 16 for return, and 255 sets all eight bits. Refresh
    // compares these same numbers, so a new item needs a distinct tag.
    const struct {
        const char *Name, *Caption;
        int Tag;
    } levels[] = {{"miGISMapLevel0", "Уровень 0", 1},
                  {"miGISMapLevel1", "Уровень 1", 2},
                  {"miGISMapLevel2", "Уровень 2", 4},
                  {"miGISMapLevel3_4", "Уровень 3 (Тепловые объекты)", 24},
                  {"miGISMapLevel3", "Тепловые объекты - Подача", 8},
                  {"miGISMapLevel4", "Тепловые объекты - Обратка", 16},
                  {"miGISMapAllLevels", "Все уровни", 255}};
    for (const auto &l : levels)
        radio(miGISMapView, FLevels, l.Name, QString::fromUtf8(l.Caption), l.Tag, [this](int Tag) {
            if (box())
                box()->SetGISMapLevels(ByteToMapLevels(std::uint8_t(Tag)));
            if (TGISMap *m = map())
                m->Redraw();
            Refresh();
        });
    miGISMapView->addSeparator();
    FColors = new QActionGroup(this);
    // The tag is ignored. Qt updates the check marks of the group before it emits triggered, so
    // the two flags can be read from the actions. Choosing the kind colours leaves both flags
    // false, which is how that third mode is expressed.
    auto colours = [this](int) {
        if (TVexMap *m = map()) {
            m->SetUseDistrColors(miGISDistrColors->isChecked());
            m->SetUseStateColors(miGISStateColors->isChecked());
            m->Redraw();
        }
    };
    miGISDistrColors = radio(miGISMapView, FColors, "miGISDistrColors", QStringLiteral("Цвета районов"), 0, colours);
    miGISKindColors =
        radio(miGISMapView, FColors, "miGISKindColors", QStringLiteral("Цвета видов объектов"), 1, colours);
    miGISStateColors =
        radio(miGISMapView, FColors, "miGISStateColors", QStringLiteral("Цвета состояния объектов"), 2, colours);
    miGISStateColors->setChecked(true);
    miGISMapView->addSeparator();
    FLabels = new QActionGroup(this);
    // One setting goes to all three object kinds. Refresh reads back the polygon value alone, so
    // the three must be kept equal for the check mark to be true.
    auto labels = [this](int Tag) {
        if (TGISMap *m = map()) {
            const auto v = TShowObjectLabel(Tag);
            m->SetShowPolygonLabels(v);
            m->SetShowPolylineLabels(v);
            m->SetShowPointLabels(v);
            m->Redraw();
        }
        Refresh();
    };
    radio(miGISMapView, FLabels, "miGISNoLabels", QStringLiteral("Не показывать названия"), 0, labels);
    radio(miGISMapView, FLabels, "miGISSelLabels", QStringLiteral("Названия основных объектов"), 1, labels);
    radio(miGISMapView, FLabels, "miGISAllLabels", QStringLiteral("Названия всех объектов"), 2, labels);
    miGISFont = item(miGISMapView, "miGISFont", QStringLiteral("Шрифт надписей..."), [this] {
        TVexMap *m = map();
        if (!m || !box())
            return;
        bool ok = false;
        // The dialog starts from the map's font, but the choice is written to the canvas's font,
        // and the map is then told to use its parent's. Only the family and the point size are
        // taken over.
        const QFont f = QFontDialog::getFont(&ok, FontForDialog(m->Font()->qfont()), W);
        if (!ok)
            return;
        box()->Font()->SetName(f.family());
        box()->Font()->SetSize(f.pointSize());
        m->SetParentFont(true);
        m->Redraw();
    });

    miGISEdit = miGISMap->addMenu(QStringLiteral("Правка"));
    miGISEdit->setObjectName(QStringLiteral("miGISEdit"));
    item(miGISEdit, "miGISCoordOffs", QStringLiteral("Попрака координат"), [this] {
        if (!map())
            return;
        TFGISCoordOffs d(W);
        d.SetGISMap(map());
        d.exec();
    });
    item(miGISEdit, "miGISObjGroups", QStringLiteral("Группы объектов..."), [this] {
        if (!map())
            return;
        // One dialog object is kept in the global pointer and reused. Kind data and the map
        // pointer are set again at each opening, so that it works on the map current at that
        // moment and not on the one it was first opened for.
        if (!FGISObjGroups)
            FGISObjGroups = new TFGISObjGroups(W);
        FGISObjGroups->LoadKindInfo();
        FGISObjGroups->GISMap = map();
        FGISObjGroups->show();
    });
    miDistrictColors = item(miGISEdit, "miDistrictColors", QStringLiteral("Цвета объектов по районам..."), [this] {
        if (DistrictColorsCommand)
            DistrictColorsCommand(W);
    });
    item(miGISEdit, "miGISDelUnifo", QStringLiteral("Убрать неинформативные надписи"), [this] {
        if (TGISMap *m = map())
            RemoveUninformativeLabels(*m);
    });
    QAction *sep = miGISEdit->addSeparator();
    sep->setVisible(false);
    item(miGISEdit, "miSaveToGMF", QStringLiteral("Сохранить изменения в файлах *.mp..."), [this] { saveToFiles(); })
        ->setVisible(false);

    miSubmnemo = miGISMap->addMenu(QStringLiteral("Внутренние схемы объектов"));
    miSubmnemo->setObjectName(QStringLiteral("miSubmnemo"));
    miSaveSubmnemo =
        item(miSubmnemo, "miSaveSubmnemo", QStringLiteral("Сохранить на сервер"), [this] { saveSubmnemo(); });
    miGISDB = miGISMap->addMenu(QStringLiteral("База данных"));
    miGISDB->setObjectName(QStringLiteral("miGISDB"));
    miUpdateMAIN = item(miGISDB, "miUpdateMAIN", QStringLiteral("Обновить главную таблицу"), [this] { updateMain(); });
    miAddStreet = item(miGISDB, "miAddStreet", QStringLiteral("Дополнить справочник улиц"), [this] { addStreets(); });
    miGISMap->addSeparator();
    miDeleteGISMap = item(miGISMap, "miDeleteGISMap", QStringLiteral("Удалить карту"), [this] { deleteMap(); });
    W->PlaceMenu(miGISMap);

    // Test commands on the live bound elements.
    miGISComp = new QMenu(QStringLiteral("Компоненты ГИС"), W);
    miGISComp->setObjectName(QStringLiteral("miGISComp"));
    item(miGISComp, "miGISCompValue", QStringLiteral("Изменить состояние элемента"), [this] {
        // Swaps 0 and 1: an element at 0 goes to 1, and one at 1 goes back to 0.
        forEachLiveElement([](TGISCompLive *e) { e->SetOwnValue(1 - e->OwnValue()); });
    });
    item(miGISComp, "miGISCompBlink", QStringLiteral("Мигать"), [this] {
        forEachLiveElement([](TGISCompLive *e) { e->SetclState(TSetCompLiveState{} << clsVisible << clsChanged); });
    });
    W->PlaceMenu(miGISComp);
    Refresh();
}

void TGISMapMenu::forEachLiveElement(const std::function<void(TGISCompLive *)> &Change)
{
    if (!box())
        return;
    // Components of other types fail the cast and are passed over. The map is invalidated once
    // after the loop, not per element.
    for (int i = 0; i < box()->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TGISCompLive *>(box()->Components(i)))
            Change(e);
    if (TVexMap *m = map())
        m->Invalidate();
}

void TGISMapMenu::showElementBounds(bool On)
{
    if (!box())
        return;
    // Only the plain kinds: chambers, pipes and valves show their own outline.
    for (int i = 0; i < box()->ComponentCount(); ++i)
        if (IGISBound *b = GISBoundOf(box()->Components(i))) {
            const int tag = b->Element()->MyTag_();
            if (tag == GISCompKindFirst || tag == GISCompLiveKindFirst)
                b->Bond().SetShowObjBounds(On);
        }
    if (TVexMap *m = map())
        m->Invalidate();
}

// Works in two passes: first the enabled states, which need no map, then the check marks, which
// are read from it. Without a map the second pass is left out and the marks stay as they were.
// setChecked does not emit triggered, so marking an action here does not run its command.
void TGISMapMenu::Refresh()
{
    const TCommandState s = W->CommandState();
    TMSB *b = box();
    TVexMap *m = map();
    // Null canvas is ruled out here, and files below builds on withMap, so it may use the canvas
    // pointer without testing it again.
    const bool withMap = s.S && b && b->UseGISMap();
    const bool files = withMap && !b->GISMapFileName().isEmpty();
    const bool server = s.D;
    miGISMap->setEnabled(s.E);
    miGISMap->menuAction()->setEnabled(s.E);
    // A map can be installed only on a canvas that does not use one yet and holds at most one
    // control.
    miUseGISMap->setEnabled(s.S && b && !b->UseGISMap() && b->ControlCount() < 2);
    for (QAction *a : {miSetGMF, miAddGMF, miDeleteGISMap})
        a->setEnabled(withMap);
    miGISMapView->menuAction()->setEnabled(withMap);
    miRemoveGMF->setEnabled(files);
    miGISEdit->menuAction()->setEnabled(files);
    miDistrictColors->setEnabled(bool(DistrictColorsCommand));
    miGISDB->menuAction()->setEnabled(withMap && m && server);
    miUpdateMAIN->setEnabled(withMap && m && server);
    miAddStreet->setEnabled(withMap && m && server);
    miSubmnemo->menuAction()->setEnabled(server);
    miSaveSubmnemo->setEnabled(server);
    miGISCompBounds->setEnabled(withMap);
    miGISComp->menuAction()->setEnabled(withMap && m);
    if (!m)
        return;
    // Only a match is checked; the exclusive group clears the rest. If the map's scale is not
    // among the listed ones, the earlier mark stays.
    for (QAction *a : FScales->actions())
        if (a->property("Tag").toInt() == m->Scale())
            a->setChecked(true);
    miGISMapPolygons->setChecked(m->ShowPolygons());
    miGISMapPolylines->setChecked(m->ShowPolylines());
    miGISMapPoints->setChecked(m->ShowPoints());
    // The map's level set is turned back into a byte and then into an item tag, the reverse of the
    // path taken when a level item is clicked.
    const int level = MapLevelItemTag(MapLevelsToByte(m->Levels()));
    for (QAction *a : FLevels->actions())
        if (a->property("Tag").toInt() == level)
            a->setChecked(true);
    for (QAction *a : FLabels->actions())
        if (a->property("Tag").toInt() == int(m->ShowPolygonLabels()))
            a->setChecked(true);
    // State colours win over district colours when both flags are set, and kind colours are what
    // is left when neither is.
    if (m->UseStateColors())
        miGISStateColors->setChecked(true);
    else if (m->UseDistrColors())
        miGISDistrColors->setChecked(true);
    else
        miGISKindColors->setChecked(true);
}

// Returns true only when files were chosen and MapFileNamesInFolder accepted them for the map
// folder. Cancelling is silent, while a refusal has already been shown to the user, so callers
// simply return on false.
bool TGISMapMenu::chooseFiles(QStringList &Names)
{
    const QStringList files =
        getOpenFileNames(W, QStringLiteral("Выберите файл карты"), mapFolder(),
                         QStringLiteral("Карта польского формата (*.mp)|*.mp|Все файлы (*.*)|*.*"));
    if (files.isEmpty())
        return false;
    QString message;
    if (!MapFileNamesInFolder(files, mapFolder(), Names, message)) {
        MessageDlgAtMouse(message, mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

// The file name is cleared first, so the canvas does not start the map with a leftover list; files
// are set by a separate command. The mouse handlers can be connected only after SetUseGISMap,
// because ConnectGISMapMouse does nothing while the canvas has no map.
void TGISMapMenu::useMap()
{
    if (!box())
        return;
    box()->SetGISMapFileName(QString());
    box()->SetUseGISMap(true);
    ConnectGISMapMouse(W);
    FillScaleItems(W->cbScale, true);
    W->TimerScaleTimer();
}

void TGISMapMenu::deleteMap()
{
    if (!box())
        return;
    // The bound elements go with their map.
    if (TVexMap *m = map())
        m->SetAutoDeleteComp(true);
    // The map pointer is not used after this call. The scale box gets its ordinary entries back
    // before the scale is set to 100, since the map's scales no longer apply.
    box()->SetUseGISMap(false);
    FillScaleItems(W->cbScale, false);
    W->ApplyScale(100);
    Refresh();
}

void TGISMapMenu::setFiles()
{
    QStringList names;
    if (!box() || !chooseFiles(names))
        return;
    // Several names are stored as one string joined with plus signs, the same form that adding and
    // removing files produce.
    box()->SetGISMapFileName(names.join(u'+'));
    box()->GISMapOpen(true);
    if (TGISMap *m = map())
        m->Redraw();
    Refresh();
}

// Scale and scroll position are read before Close and put back around the opening: the scale
// before it, the scroll bars after it. Change receives the old joined name and returns the new
// one, and it is called only when both canvas and map exist.
void TGISMapMenu::reopen(const std::function<QString(const QString &)> &Change)
{
    TMSB *b = box();
    TVexMap *m = map();
    if (!b || !m)
        return;
    const TPoint scroll = b->ScrollPositions();
    const int scale = m->Scale();
    // The elements are made again from the new file set.
    m->SetAutoDeleteComp(true);
    m->Close();
    m->SetAutoDeleteComp(false);
    b->SetGISMapFileName(Change(b->GISMapFileName()));
    b->SetGISMapScale(scale);
    b->GISMapOpen(true);
    b->HorzScrollBar()->SetPosition(scroll.X);
    b->VertScrollBar()->SetPosition(scroll.Y);
    m->Redraw();
    Refresh();
}

// Turns the bound elements of the canvas into table rows and writes them in one call. Each early
// exit comes with a message, except when there is no canvas.
void TGISMapMenu::updateMain()
{
    const QString notDone = QStringLiteral("Таблица MAIN НЕ ОБНОВЛЕНА!");
    if (!box() || !GISMapWriteAllowed(notDone))
        return;
    const std::vector<TGISElementRow> elements = MapElementRows(*box());
    if (elements.empty()) {
        MessageDlgAtMouse(QStringLiteral("На схеме нет элементов, привязанных к карте.\r\n") + notDone,
                          mtInformation, {mbOK}, 0);
        return;
    }
    LoadDistrictData(DistrictDataFileName(), int(DistrictColorList.size()));
    TGISMainWrite w;
    QStringList skipped;
    {
        TWaitCursor wait;
        std::vector<TGISMainRow> rows;
        // An element that yields no row adds its reason to skipped and does not stop the others.
        for (const TGISElementRow &e : elements) {
            TGISMainRow r;
            QString why;
            if (MainRowOfElement(e, r, why))
                rows.push_back(r);
            else
                skipped << why;
        }
        // The dereference relies on GISMapWriteAllowed having confirmed the base and its
        // connection above. The block ends here so that the wait cursor is gone before a message
        // box opens.
        w = WriteMainRows(*FOracleBase->ADatabase, rows);
    }
    // Conflicts are reported before a general error, and either one ends the command without the
    // success text. At most 20 lines are listed, to keep the box on the screen.
    if (!w.Conflicts.isEmpty()) {
        MessageDlgAtMouse(QStringLiteral("Адреса с разными данными у разных объектов:\r\n") +
                              w.Conflicts.mid(0, 20).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + notDone,
                          mtError, {mbOK}, 0);
        return;
    }
    if (!w.Error.isEmpty()) {
        MessageDlgAtMouse(QStringLiteral("Ошибка обновления таблицы MAIN!\r\n") + w.Error, mtError, {mbOK}, 0);
        return;
    }
    QString text = QStringLiteral("Таблица MAIN обновлена.\r\nИзменено: %1, добавлено: %2.").arg(w.Updated).arg(w.Inserted);
    // The count covers all skipped elements though the list is cut: with 35 skipped, the text says
    // 35 and shows 20 reasons. Any skipped element also turns the message into a warning.
    if (!skipped.isEmpty())
        text += QStringLiteral("\r\nПропущено объектов: %1\r\n").arg(skipped.size()) +
                skipped.mid(0, 20).join(QStringLiteral("\r\n"));
    MessageDlgAtMouse(text, skipped.isEmpty() ? mtInformation : mtWarning, {mbOK}, 0);
}

// Opens each local scheme of the inner schemes menu in turn, saves it through the window's save
// commands and collects its rows. Success gives no closing message; conflicts and errors do.
void TGISMapMenu::saveSubmnemo()
{
    const QString notDone = QStringLiteral("Таблица MAIN обновлена НЕ БУДЕТ!");
    if (!GISMapWriteAllowed(notDone))
        return;
    TOracleSession *session = FOracleBase->ADatabase;
    LoadDistrictData(DistrictDataFileName(), int(DistrictColorList.size()));
    std::vector<TMnmMenuItem *> schemes;
    // An item is taken if its first or second menu caption begins with the text, in any letter
    // case. The pointers are collected before anything is opened or saved, so the menu items must
    // stay alive through the loop below.
    for (TMnmMenuItem *i = FirstMnmMenuItem(W->miFOpenLoc); i; i = NextMnmMenuItem(W->miFOpenLoc, i))
        if (i->Rec.MMenu1.startsWith(QStringLiteral("Внутренние схемы"), Qt::CaseInsensitive) ||
            i->Rec.MMenu2.startsWith(QStringLiteral("Внутренние схемы"), Qt::CaseInsensitive))
            schemes.push_back(i);
    // The schemes are gathered first; their control points and rows are
    // written afterwards in one transaction, so a refusal leaves no NAME_CP
    // row behind and no write lock held.
    std::vector<TGISInnerScheme> gathered;
    // Switched off for the whole loop and on again after it. The loop leaves early only by
    // continue, so keep it free of return, or the setting would stay off.
    W->SetCopyOne(false);
    for (TMnmMenuItem *item : schemes) {
        W->miFOpenLocClick(item);
        // The canvas is asked for after the scheme has been opened, and a scheme without one is
        // passed over.
        TMSB *b = box();
        if (!b)
            continue;
        const QString name = item->Rec.MnmName;
        MessageDlgAtMouse(QStringLiteral("Сохраняю '") + name + QStringLiteral("'"), mtInformation, {mbOK}, 0);
        TMnmMenuItem *server = nullptr;
        // Looks for a save entry of the same name, ignoring case. The search does not stop at a
        // match, so the last one counts. With no match the scheme is saved as a new one.
        for (TMnmMenuItem *s = FirstMnmMenuItem(W->miFSave); s; s = NextMnmMenuItem(W->miFSave, s))
            if (s->Rec.MnmName.compare(name, Qt::CaseInsensitive) == 0)
                server = s;
        if (server)
            W->miFSaveClick(server);
        else
            W->miFNewClick();
        // The canvas's tag serves as the district number. A district without data gives division 0
        // and the scheme is still gathered.
        const TDistrictData *d = DistrictDataOf(int(b->Tag()));
        TGISInnerScheme scheme;
        scheme.Name = name;
        scheme.Division = d ? d->Division : 0;
        scheme.Rows = InnerSchemeRows(*b, 0);
        gathered.push_back(std::move(scheme));
    }
    W->SetCopyOne(true);
    if (gathered.empty())
        return;
    TGISMainWrite w;
    {
        TWaitCursor wait;
        w = WriteInnerSchemes(*session, gathered);
    }
    if (!w.Conflicts.isEmpty())
        MessageDlgAtMouse(QStringLiteral("Адреса с разными данными у разных элементов:\r\n") +
                              w.Conflicts.mid(0, 20).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + notDone,
                          mtError, {mbOK}, 0);
    else if (!w.Error.isEmpty())
        MessageDlgAtMouse(QStringLiteral("Ошибка обновления таблицы MAIN!\r\n") + w.Error, mtError, {mbOK}, 0);
}

// Errors arrive here as exceptions, unlike the other two database commands, which find them in the
// result of the write. The map is tested first, so without one the user gets no message about
// write access.
void TGISMapMenu::addStreets()
{
    TVexMap *m = map();
    if (!m)
        return;
    if (!GISMapWriteAllowed(QStringLiteral("Справочник улиц НЕ ДОПОЛНЕН!")))
        return;
    TWaitCursor wait;
    try {
        const QStringList added = AddStreets(*FOracleBase->ADatabase, MapStreetNames(*m));
        MessageDlgAtMouse(QStringLiteral("В справочник улиц добавлено: %1").arg(added.size()), mtInformation, {mbOK},
                          0);
    } catch (const std::exception &e) {
        MessageDlgAtMouse(QStringLiteral("Ошибка дополнения справочника улиц!\r\n") + ExceptionText(e), mtError,
                          {mbOK}, 0);
    }
}

void TGISMapMenu::saveToFiles()
{
    TVexMap *m = map();
    if (!m)
        return;
    TF_CheckFiles d(W);
    std::vector<std::pair<QString, int>> files;
    // The dialog gets one entry per map file in map order, because GetChecked and SaveObjects
    // below share the same index.
    for (int i = 0; i < m->FilesCount(); ++i)
        files.emplace_back(QFileInfo(m->GetFileName(i)).fileName(), m->GetFileTag(i));
    d.AssignFiles(files);
    if (d.exec() != QDialog::Accepted)
        return;
    // Stops at the first failure. A file's tag is reset only after its own save succeeded: if the
    // second of three checked files fails, the first is saved with tag 0, while the second and
    // third keep their tags.
    for (int i = 0; i < m->FilesCount(); ++i) {
        if (!d.GetChecked(i))
            continue;
        const QString error = m->SaveObjects(i);
        if (!error.isEmpty()) {
            MessageDlgAtMouse(error, mtError, {mbOK}, 0);
            return;
        }
        m->SetFileTag(i, 0);
    }
    if (MessageDlgAtMouse(QStringLiteral("Рекомендуется перезагрузить схему.\r\nПерезагрузить сейчас ?"),
                          mtConfirmation, {mbYes, mbNo}, 0) == mrYes) {
        m->Close();
        box()->GISMapOpen(true);
    }
}

} // namespace

// Has to be called again whenever the canvas gets a new map, since the handlers are stored on the
// map itself. They keep plain pointers to the canvas, the map and, through moving, the window.
void ConnectGISMapMouse(TEditMnemo *W)
{
    TMSB *b = W->VScrollBox();
    TVexMap *m = CanvasGISMap(b);
    if (!m)
        return;
    // In "Перемещение" the canvas handles the left button over the map as
    // over its own surface.
    auto moving = [W] { return W->miMove && W->miMove->isChecked(); };
    // The map reports positions relative to itself, so its Left and Top are added to get canvas
    // coordinates: with Left at -200, a press at X 250 reaches the canvas as 50. The press of a
    // double click is not passed on.
    m->OnMouseDown = [b, m, moving](TPersistent *, TMouseButton Button, TShiftState Shift, int X, int Y) {
        if (!Shift.contains(ssDouble) && Button == mbLeft && moving() && b->OnMouseDown)
            b->OnMouseDown(b, Button, Shift, X + m->Left(), Y + m->Top());
    };
    m->OnMouseMove = [b, m, moving](TPersistent *, TShiftState Shift, int X, int Y) {
        // Movement counts as a drag only while the left button is held without the right or middle
        // one.
        const bool leftOnly = Shift.contains(ssLeft) && !Shift.contains(ssRight) && !Shift.contains(ssMiddle);
        if (leftOnly && moving() && b->OnMouseMove)
            b->OnMouseMove(b, Shift, X + m->Left(), Y + m->Top());
    };
    m->OnMouseUp = [b, m, moving](TPersistent *, TMouseButton Button, TShiftState Shift, int X, int Y) {
        if (Button == mbLeft && moving() && b->OnMouseUp)
            b->OnMouseUp(b, Button, Shift, X + m->Left(), Y + m->Top());
    };
}

// Shows the refusal itself, with the caller's NotDone text as its second line, so callers return
// without another message. A true result is what lets them use FOracleBase and its session
// directly.
bool GISMapWriteAllowed(const QString &NotDone)
{
    if (DBWriteEnabled && FOracleBase && FOracleBase->ADatabase->Connected())
        return true;
    MessageDlgAtMouse(QStringLiteral("Запись в базу данных отключена.\r\n") + NotDone, mtWarning, {mbOK}, 0);
    return false;
}

// The result is not stored because the object makes the window its parent and is deleted with it.
// Call this once per window: a second call would place the menus again.
void BuildGISMapCommands(TEditMnemo *W)
{
    new TGISMapMenu(W);
}

void RefreshGISMapCommands(TEditMnemo *W)
{
    // The class has no Q_OBJECT macro, so the lookup rests on the object name, which must match
    // the constructor's and stay unique among the window's direct children. Before the menu is
    // built nothing is found and the call does nothing.
    if (auto *m = W->findChild<TGISMapMenu *>(QStringLiteral("GISMapMenu"), Qt::FindDirectChildrenOnly))
        m->Refresh();
}
