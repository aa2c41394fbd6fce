#include "window/Editmnm_GISMap.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "gis/GISDialogs.h"
#include "gis/GISInstall.h"
#include "gis/GISMap.h"
#include "gis/GISMapCommands.h"
#include "gis/GISServer.h"
#include "window/Editmnm.h"
#include "window/WaitCursor.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QMenu>
#include <QScrollBar>

std::function<void(TEditMnemo *)> DistrictColorsCommand;

namespace
{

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
    TMSB *box() const { return W->VScrollBox(); }
    TGISMap *map() const { return CanvasGISMap(box()); }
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
    void addStreets();
    void saveToFiles();

    TEditMnemo *W;
    QMenu *miGISMap, *miGISMapView, *miGISMapScale, *miGISEdit, *miSubmnemo, *miGISDB;
    QAction *miUseGISMap, *miSetGMF, *miAddGMF, *miRemoveGMF, *miDeleteGISMap;
    QAction *miGISMapPolygons, *miGISMapPolylines, *miGISMapPoints, *miGISCompBounds, *miGISFont;
    QAction *miDistrictColors, *miSaveSubmnemo, *miUpdateMAIN, *miAddStreet;
    QAction *miGISDistrColors, *miGISKindColors, *miGISStateColors;
    QActionGroup *FScales, *FLevels, *FLabels, *FColors;
};

QAction *TGISMapMenu::item(QMenu *Menu, const char *Name, const QString &Caption, const std::function<void()> &Click)
{
    auto *a = Menu->addAction(Caption);
    a->setObjectName(QLatin1String(Name));
    if (Click)
        QObject::connect(a, &QAction::triggered, this, [Click] { Click(); });
    return a;
}

QAction *TGISMapMenu::radio(QMenu *Menu, QActionGroup *Group, const char *Name, const QString &Caption, int Tag,
                            const std::function<void(int)> &Click)
{
    auto *a = item(Menu, Name, Caption, [Click, Tag] { Click(Tag); });
    a->setCheckable(true);
    a->setProperty("Tag", Tag);
    Group->addAction(a);
    return a;
}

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
        if (chooseFiles(names))
            reopen([&](const QString &Old) { return (QStringList{Old} + names).join(u'+'); });
    });
    miRemoveGMF = item(miGISMap, "miRemoveGMF", QStringLiteral("Изъять файл-источник..."), [this] {
        QStringList names;
        if (!chooseFiles(names) || names.isEmpty())
            return;
        reopen([&](const QString &) {
            QStringList keep;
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
        QAction *a = radio(miGISMapScale, FScales, "", GISMapScaleCaption(scales[i]), scales[i] * 100, [this](int Tag) {
            if (box())
                box()->SetGISMapScale(Tag);
            Refresh();
        });
        a->setObjectName(QStringLiteral("miGISMapScale%1").arg(i));
        a->setChecked(scales[i] * 100 == 500000);
    }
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
    // Bound elements come with the map underlay's elements.
    miGISCompBounds = item(miGISMapView, "miGISCompBounds", QStringLiteral("Показать границы элементов"), {});
    miGISCompBounds->setCheckable(true);
    miGISCompBounds->setEnabled(false);
    miGISMapView->addSeparator();
    FLevels = new QActionGroup(this);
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
    auto colours = [this](int) {
        if (TGISMap *m = map())
            m->SetUseDistrColors(miGISDistrColors->isChecked());
    };
    miGISDistrColors = radio(miGISMapView, FColors, "miGISDistrColors", QStringLiteral("Цвета районов"), 0, colours);
    miGISKindColors =
        radio(miGISMapView, FColors, "miGISKindColors", QStringLiteral("Цвета видов объектов"), 1, colours);
    miGISStateColors =
        radio(miGISMapView, FColors, "miGISStateColors", QStringLiteral("Цвета состояния объектов"), 2, colours);
    miGISStateColors->setChecked(true);
    miGISMapView->addSeparator();
    FLabels = new QActionGroup(this);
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
        TGISMap *m = map();
        if (!m || !box())
            return;
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, m->Font()->qfont(), W);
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
    // Saving inner schemes comes with the map-bound elements.
    miSaveSubmnemo = item(miSubmnemo, "miSaveSubmnemo", QStringLiteral("Сохранить на сервер"), {});
    miGISDB = miGISMap->addMenu(QStringLiteral("База данных"));
    miGISDB->setObjectName(QStringLiteral("miGISDB"));
    miUpdateMAIN = item(miGISDB, "miUpdateMAIN", QStringLiteral("Обновить главную таблицу"), [this] { updateMain(); });
    miAddStreet = item(miGISDB, "miAddStreet", QStringLiteral("Дополнить справочник улиц"), [this] { addStreets(); });
    miGISMap->addSeparator();
    miDeleteGISMap = item(miGISMap, "miDeleteGISMap", QStringLiteral("Удалить карту"), [this] { deleteMap(); });
    W->PlaceMenu(miGISMap);
    Refresh();
}

void TGISMapMenu::Refresh()
{
    const TCommandState s = W->CommandState();
    TMSB *b = box();
    TGISMap *m = map();
    const bool withMap = s.S && b && b->UseGISMap();
    const bool files = withMap && !b->GISMapFileName().isEmpty();
    const bool server = s.D;
    miGISMap->setEnabled(s.E);
    miGISMap->menuAction()->setEnabled(s.E);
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
    miSaveSubmnemo->setEnabled(false);
    if (!m)
        return;
    for (QAction *a : FScales->actions())
        if (a->property("Tag").toInt() == m->Scale())
            a->setChecked(true);
    miGISMapPolygons->setChecked(m->ShowPolygons());
    miGISMapPolylines->setChecked(m->ShowPolylines());
    miGISMapPoints->setChecked(m->ShowPoints());
    const int level = MapLevelItemTag(MapLevelsToByte(m->Levels()));
    for (QAction *a : FLevels->actions())
        if (a->property("Tag").toInt() == level)
            a->setChecked(true);
    for (QAction *a : FLabels->actions())
        if (a->property("Tag").toInt() == int(m->ShowPolygonLabels()))
            a->setChecked(true);
    if (m->UseDistrColors())
        miGISDistrColors->setChecked(true);
}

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

void TGISMapMenu::useMap()
{
    if (!box())
        return;
    box()->SetGISMapFileName(QString());
    box()->SetUseGISMap(true);
    FillScaleItems(W->cbScale, true);
    W->TimerScaleTimer();
}

void TGISMapMenu::deleteMap()
{
    if (!box())
        return;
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
    box()->SetGISMapFileName(names.join(u'+'));
    box()->GISMapOpen(true);
    if (TGISMap *m = map())
        m->Redraw();
    Refresh();
}

void TGISMapMenu::reopen(const std::function<QString(const QString &)> &Change)
{
    TMSB *b = box();
    TGISMap *m = map();
    if (!b || !m)
        return;
    const TPoint scroll = b->ScrollPositions();
    const int scale = m->Scale();
    m->Close();
    b->SetGISMapFileName(Change(b->GISMapFileName()));
    b->SetGISMapScale(scale);
    b->GISMapOpen(true);
    b->HorzScrollBar()->SetPosition(scroll.X);
    b->VertScrollBar()->SetPosition(scroll.Y);
    m->Redraw();
    Refresh();
}

void TGISMapMenu::updateMain()
{
    if (!GISMapWriteAllowed(QStringLiteral("Таблица MAIN НЕ ОБНОВЛЕНА!")))
        return;
    // The rows come from the map-bound elements of the scheme.
    MessageDlgAtMouse(QStringLiteral("На схеме нет элементов, привязанных к карте.\r\nТаблица MAIN НЕ ОБНОВЛЕНА!"),
                      mtInformation, {mbOK}, 0);
}

void TGISMapMenu::addStreets()
{
    TGISMap *m = map();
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
    TGISMap *m = map();
    if (!m)
        return;
    TF_CheckFiles d(W);
    std::vector<std::pair<QString, int>> files;
    for (int i = 0; i < m->FilesCount(); ++i)
        files.emplace_back(QFileInfo(m->GetFileName(i)).fileName(), m->GetFileTag(i));
    d.AssignFiles(files);
    if (d.exec() != QDialog::Accepted)
        return;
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

bool GISMapWriteAllowed(const QString &NotDone)
{
    if (DBWriteEnabled && FOracleBase && FOracleBase->ADatabase->Connected())
        return true;
    MessageDlgAtMouse(QStringLiteral("Запись в базу данных отключена.\r\n") + NotDone, mtWarning, {mbOK}, 0);
    return false;
}

void BuildGISMapCommands(TEditMnemo *W)
{
    new TGISMapMenu(W);
}

void RefreshGISMapCommands(TEditMnemo *W)
{
    if (auto *m = W->findChild<TGISMapMenu *>(QStringLiteral("GISMapMenu"), Qt::FindDirectChildrenOnly))
        m->Refresh();
}
