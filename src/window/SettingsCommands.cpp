/*
 * Creates the settings actions of an editor window and opens the forms behind them.
 * BuildSettingsCommands is called with a window, makes its actions and hands them to that window's
 * menu and toolbar; their handlers collect the open canvases or layers at the moment of the click.
 * Changes reach other windows through the lists and callbacks given to the forms. Some state is
 * shared by the whole program: the one layers form, the one painting form, the print colour switch
 * and the district colours hook.
 */
#include "window/SettingsCommands.h"

#include "editor/MScrBx.h"
#include "elements/kinds/Telega.h"
#include "elements/model/MyControl.h"
#include "elements/model/ProgramLists.h"
#include "foundation/VexDialogs.h"
#include "gis/GISCompInfo.h"
#include "gis/GISInstall.h"
#include "gis/GISMap.h"
#include "properties/CodingColours.h"
#include "properties/Ini_Form.h"
#include "properties/LayersForm.h"
#include "properties/ScKind.h"
#include "properties/uSetCompPaint.h"
#include "window/Editmnm.h"
#include "window/Editmnm_GISMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>

namespace
{

// Drops the menu mnemonic for use as a form title: "&Виды Схем..." becomes "Виды Схем...".
QString captionOf(const QAction *Item)
{
    QString c = Item->text();
    return c.remove(QLatin1Char('&'));
}

std::vector<TMyScrollBox *> canvases()
{
    std::vector<TMyScrollBox *> r;
    for (TMSB *b : GetEditMnemos())
        r.push_back(b);
    return r;
}

void layerItems(TEditMnemo *W, TLayersList &List)
{
    W->GetLayerItems(List);
}

// Every open window: its canvas and how its layer box takes a new list.
std::vector<TLayerWindow> layerWindows()
{
    std::vector<TLayerWindow> r;
    // The loop covers slots 1 to 4 of the table and skips the empty ones.
    for (int i = 1; i <= 4; ++i)
        if (TEditMnemo *w = EditMnemoTable[i]) {
            // The layers form can stay open without blocking its window, so a window may be closed
            // while the form still holds these callbacks. The guard then turns null and they do
            // nothing.
            QPointer<TEditMnemo> guard(w);
            r.push_back({w->VScrollBox(), [guard](const TLayersList &List) {
                             if (!guard)
                                 return;
                             // The selected row is remembered by index across the refill. If the
                             // new list is shorter and the index no longer exists, the selection
                             // is left as SetLayerItems made it.
                             const int index = guard->cbLrs->currentIndex();
                             guard->SetLayerItems(List);
                             if (index >= 0 && index < guard->cbLrs->count())
                                 guard->cbLrs->setCurrentIndex(index);
                         },
                         [guard](int Hidden) {
                             if (guard)
                                 guard->ReportHiddenByLayers(Hidden);
                         }});
        }
    return r;
}

void colours(TEditMnemo *W, TCodingColours Kind, QAction *Item, int HelpContext)
{
    TCodingColoursForm f(W, Kind, canvases());
    f.setWindowTitle(captionOf(Item));
    f.setProperty("HelpContext", HelpContext);
    // Only the district kind needs more than the form itself does: the callback passes the new
    // list on to the maps of the open windows.
    if (Kind == ccDistricts)
        f.OnApplied = [] {
            // Every map takes the list; the districts' data follow its length.
            std::vector<TDistrictEntry> districts;
            for (const TDistrictColor &d : DistrictColorList)
                districts.push_back({d.Name, d.Color});
            for (TMSB *b : GetEditMnemos())
                if (TGISMap *map = CanvasGISMap(b)) {
                    map->AssignDistricts(districts);
                    map->Invalidate();
                }
            // The number of districts is passed along, so this comes after the list has been
            // rebuilt from DistrictColorList.
            LoadDistrictData(DistrictDataFileName(), int(districts.size()));
        };
    ExecModal(&f);
}

// The window is the parent and so owns the action; the object name is what other code can find it
// by.
QAction *command(TEditMnemo *W, const char *Name, const QString &Caption)
{
    auto *a = new QAction(Caption, W);
    a->setObjectName(QLatin1String(Name));
    return a;
}

} // namespace

void LayersCommand(TEditMnemo *W, bool FromControl)
{
    // The command works as a switch: if the form is open, from whichever window, it is closed and
    // no new one is made.
    if (TfrLayers *open = TfrLayers::Instance()) {
        open->close();
        return;
    }
    TLayersList layers;
    layerItems(W, layers);
    // The form frees itself on close, a modal one before ExecModal returns.
    QPointer<TfrLayers> f = CreateLayersForm(W, W->VScrollBox(), layers);
    // The form gets the function instead of a finished list, so each call of it sees the windows
    // open at that time.
    f->GetMnemos = layerWindows;
    f->setProperty("HelpContext", 56600);
    f->LayersGrid1->SetAutoSize(false);
    // From the menu or toolbar the form is shown beside the editor and this function returns at
    // once; otherwise it is modal and blocks here until closed.
    if (FromControl)
        f->show();
    else
        ExecModal(f);
    // After a modal run the form is already gone and f is null. Only the form that was just shown
    // without blocking gets its automatic sizing back.
    if (f)
        f->LayersGrid1->SetAutoSize(true);
}

// Serves as the step of the pass started below, so it has to change nothing but the canvas it is
// given.
void SetElementsTransparent(TMyScrollBox *Box)
{
    for (int i = 0; i < Box->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(Box->Components(i)))
            e->SetTransparent(true);
}

void AddSettingsDebugItems(TEditMnemo *W, QMenu *Menu)
{
    const QString transparent = QStringLiteral("* Прозрачность элементов");
    QAction *t = Menu->addAction(transparent);
    t->setObjectName(QStringLiteral("miCompTransparent"));
    // Rewrites every scheme of the server: the pass lets only administrators.
    QObject::connect(t, &QAction::triggered, W,
                     [W, transparent] { W->RunSchemePass(transparent, SetElementsTransparent, spsChanged); });
    QAction *p = Menu->addAction(QStringLiteral("Цвет печати"));
    p->setObjectName(QStringLiteral("miPrintColor"));
    QObject::connect(p, &QAction::triggered, W, [W] {
        // The switch is global to the program, but only the canvas of this window is refreshed
        // here.
        PrintColorMode = !PrintColorMode;
        if (TMSB *b = W->VScrollBox()) {
            b->ColorChanged();
            b->Invalidate();
        }
    });
}

void BuildSettingsCommands(TEditMnemo *W)
{
    QAction *layers = command(W, "miLayers", QStringLiteral("&Управление слоями..."));
    // W is also the context object of the connection, so Qt drops the handler when the window is
    // destroyed and the captured pointer is not used after that. The same holds for the other
    // handlers here.
    QObject::connect(layers, &QAction::triggered, W, [W] { LayersCommand(W, true); });
    W->PlaceMenuItem(layers);
    QAction *tbLevel = command(W, "tbLevel", QStringLiteral("Управление слоями..."));
    QObject::connect(tbLevel, &QAction::triggered, W, [W] { LayersCommand(W, true); });
    W->PlaceToolButton(tbLevel);

    QAction *kinds = command(W, "mSircuitKinds", QStringLiteral("&Виды Схем..."));
    QObject::connect(kinds, &QAction::triggered, W, [W, kinds] {
        TLayersList layers;
        layerItems(W, layers);
        // The form lives on the stack and ExecModal blocks, so the local layer list outlasts it.
        TScKindsForm f(W, W->VScrollBox(), QDir::currentPath(), layers);
        f.setWindowTitle(captionOf(kinds));
        f.setProperty("HelpContext", 56700);
        ExecModal(&f);
    });
    W->PlaceMenuItem(kinds);

    QAction *cols = command(W, "miColors", QStringLiteral("&Цвета элементов..."));
    QObject::connect(cols, &QAction::triggered, W, [W, cols] { colours(W, ccElements, cols, 56800); });
    W->PlaceMenuItem(cols);
    QAction *topo = command(W, "miTopoColors", QStringLiteral("Цвета топологии..."));
    QObject::connect(topo, &QAction::triggered, W, [W, topo] { colours(W, ccTopology, topo, 62600); });
    W->PlaceMenuItem(topo);
    // Set once, by the first window built. The hook takes its window as an argument and does not
    // capture W, because that first window may be closed while others still use the command.
    if (!DistrictColorsCommand)
        DistrictColorsCommand = [](TEditMnemo *Window) {
            // No menu item exists for this command, so a temporary action carries the caption that
            // colours needs for the title.
            QAction probe(QStringLiteral("Цвета объектов по районам..."));
            colours(Window, ccDistricts, &probe, 56800);
        };

    QAction *paint = command(W, "miCompPaint", QStringLiteral("Изображение элементов..."));
    QObject::connect(paint, &QAction::triggered, W, [W] {
        TfmSetCompPaint *f = TfmSetCompPaint::Instance();
        if (!f) {
            // One for the program, owned by the first window that opens it.
            f = new TfmSetCompPaint(W);
            f->setProperty("HelpContext", 61700);
        }
        // Refreshed at each opening, as the form is reused and windows may have been opened or
        // closed since the last time.
        f->FMnemos = canvases();
        f->cbOffTelegaCross->setChecked(TelegaCross);
        ExecModal(f);
    });
    W->PlaceMenuItem(paint);

    auto *project = new QMenu(QStringLiteral("Проект"), W);
    project->setObjectName(QStringLiteral("N7"));
    QAction *create = project->addAction(QStringLiteral("Создать"));
    create->setObjectName(QStringLiteral("miPrCreate"));
    QObject::connect(create, &QAction::triggered, W, [W] {
        TIniForm f(W);
        ExecModal(&f);
    });
    for (const auto &[name, caption] :
         {std::pair{"miPrOpen", "Открыть"}, std::pair{"miPrSave", "Сохранить"},
          std::pair{"miPrSaveAs", "Сохранить как..."}, std::pair{"miPrChange", "Изменить"},
          std::pair{"miPrDelete", "Удалить"}}) {
        // The captions are Cyrillic and must be decoded as UTF-8; the object names are plain
        // ASCII, for which Latin-1 is enough.
        QAction *a = project->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
    }
    W->PlaceMenu(project);
    project->menuAction()->setVisible(false);
}
