// The window's property commands: the element dialogs of a right click, the
// group inspector, the catalogue settings and the grid dialogs.

#include "addressing/generator/GenTmaTu.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "elements/model/LayersGrid.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/OracleSession.h"
#include "properties/EdObjs.h"
#include "properties/EditHistory.h"
#include "properties/MyInsp.h"
#include "properties/PropEditorSetting.h"
#include "properties/SetGrid.h"
#include "telemetry/SignTable.h"
#include "window/Editmnm.h"
#include "window/ElementHints.h"

#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>

namespace
{

// The tests run from the outside in, so neither pointer is followed while it is null.
bool mainSessionConnected()
{
    return FOracleBase && FOracleBase->ADatabase && FOracleBase->ADatabase->Connected();
}

// The server schemes of the window's menu "Взять из", all levels.
void collectSchemes(QMenu *Menu, QStringList &Captions, QStringList &Names)
{
    // Captions and Names grow in step: the entries at one index describe the same scheme, and
    // callers rely on that to go from a name to its caption.
    if (!Menu)
        return;
    for (QAction *a : Menu->actions()) {
        // A submenu is descended into and adds no entry of its own. Actions of another class than
        // TMnmMenuItem, such as separators, are passed over.
        if (a->menu())
            collectSchemes(a->menu(), Captions, Names);
        else if (auto *item = qobject_cast<TMnmMenuItem *>(a)) {
            // The mnemonic mark is dropped, so "&Abc" is listed as "Abc".
            Captions << QString(item->text()).remove(QLatin1Char('&'));
            Names << item->objectName();
        }
    }
}

QAction *makeCommand(QObject *Parent, const char *Name, const QString &Caption)
{
    auto *a = new QAction(Caption, Parent);
    a->setObjectName(QLatin1String(Name));
    return a;
}

} // namespace

// The caller gets the window itself as the history interface, not FEditHist; null means that there
// is no history to record into.
IEditHistory *TEditMnemo::EditHistory()
{
    // The window's own undo history, once a scheme gave it one.
    return FEditHist ? this : nullptr;
}

// The callbacks put into C capture this window, so the context must not be used after the window
// is gone.
void TEditMnemo::fillEditorContext(TEditorContext &C)
{
    C.Layers = cbLrs;
    C.History = EditHistory();
    C.Connected = mainSessionConnected();
    // Gives one template element per component tag. The first request creates an element of the
    // copy's class and stores it, and later requests with the same tag get that same object.
    // StoredMyComp owns it, so the caller must not delete it.
    C.TemplateOf = [this](TMyControl *Copy) -> TMyControl * {
        const QString key = ComponentTag(Copy, QStringLiteral("."));
        for (auto &[k, t] : StoredMyComp)
            if (k == key)
                return dynamic_cast<TMyControl *>(t.get());
        std::unique_ptr<TComponent> made(Copy->ClassType()->CreateComponent(nullptr));
        auto *e = dynamic_cast<TMyControl *>(made.get());
        // Only a TMyControl is stored; anything else is freed with the local pointer and the
        // result is null. Moving the owner into the list does not move the object, so e stays
        // valid.
        if (e)
            StoredMyComp.emplace_back(key, std::move(made));
        return e;
    };
    // The layer list is read at the moment of the call, so a layer switched since the context was
    // filled is taken into account.
    C.ApplyLayers = [this](TMyControl *Element) {
        TLayersList layers;
        GetLayerItems(layers);
        Element->SetVisSend(&layers);
    };
    // Offline both lists stay as they came in, with no server schemes added.
    if (C.Connected)
        collectSchemes(miFOpenSrv, C.KadrCaptions, C.KadrNames);
    C.SchemeDir = LocalDir.isEmpty() ? QDir::currentPath() : LocalDir;
    C.AddToSigTable = [this](const QString &TMA, const QString &Name, const QString &NameAll,
                             const QString &CP) {
        if (SignTable)
            SignTable->AddToSigTableNew(TMA, Name, NameAll, CP);
    };
    C.AddHint = [this](TMyControl *Element) { return Add_Hint(Element, SignTable.get()); };
    C.ShowHelp = [this](int Context) { ShowHelpContext(Context); };
}

void TEditMnemo::buildPropertyCommands()
{
    // The right click opens the dialog of the element's kind.
    static bool registered = false;
    // Registration is done once per process, though every window runs this method. The handler
    // therefore captures no window and finds the one concerned through Owner.
    if (!registered) {
        registered = true;
        for (int tag : TEdObjsForm::EditorTags())
            RegisterEditorClass(tag, [](TMyControl *Element, QWidget *Owner) {
                auto *w = qobject_cast<TEditMnemo *>(Owner);
                // "Редактор новый": the click goes to the group inspector.
                if (w && w->EditComp && w->VScrollBox()) {
                    // The click toggles the element: a selected one is dropped, an unselected one
                    // added. The element's own flag and the canvas list are changed together,
                    // before the inspector reads the selection.
                    const bool on = !Element->Select();
                    Element->SetSelect(on);
                    w->VScrollBox()->ListOfSelect->SetSel(Element, on);
                    w->miGroupEditClick();
                    return;
                }
                // With an owner of another class the dialog still opens, but on a default context.
                TEditorContext c;
                if (w)
                    w->fillEditorContext(c);
                TEdObjsForm::EditElement(Owner, Element, c);
            });
    }
    // The items take the places the window's menu keeps for them.
    QAction *insp = makeCommand(this, "miMyInsp", QStringLiteral("Групповое редактирование..."));
    connect(insp, &QAction::triggered, this, &TEditMnemo::miGroupEditClick);
    PlaceMenuItem(insp);
    QAction *size = makeCommand(this, "miSetPaintGrid", QStringLiteral("Размер сетки..."));
    connect(size, &QAction::triggered, this, [this] { miGridClick(1); });
    PlaceMenuItem(size);
    QAction *colour = makeCommand(this, "miSetColorGrid", QStringLiteral("Яркость сетки..."));
    connect(colour, &QAction::triggered, this, [this] { miGridClick(2); });
    PlaceMenuItem(colour);
    QAction *settings =
        makeCommand(this, "miPropSetting", QStringLiteral("Настройка редактора элементов..."));
    connect(settings, &QAction::triggered, this, [] {
        TfmPropEditorSetting *w = PropEditorSetting();
        w->show();
        w->raise();
        w->activateWindow(); // it fills its grid from the file when it becomes active
    });
    // If the item cannot be placed after miEditComp, it goes to the end of the miSetting menu.
    if (!PlaceMenuItemAfter(settings, QStringLiteral("miEditComp")))
        if (QMenu *m = FindMenu(QStringLiteral("miSetting")))
            m->addAction(settings);
}

// Opens the group inspector on the canvas selection. A fresh host is built at each opening, so
// layers, unit and connection state are those of that moment.
void TEditMnemo::miGroupEditClick()
{
    TMSB *box = VScrollBox();
    if (!box)
        return;
    LoadPropCaptions();
    TFMyInsp *insp = MyInsp();
    TInspectorHost host;
    host.Box = box;
    for (int i = 0; i < cbLrs->count(); ++i)
        host.Layers << cbLrs->itemText(i);
    host.History = EditHistory();
    host.Metric = CoordUnit() == 1;
    host.Connected = mainSessionConnected();
    // Fills the list of schemes an element can lead to and returns the caption of its present
    // target.
    host.KadrTargets = [this](TMyControl *Element, QStringList &Captions, QStringList &Names) {
        if (mainSessionConnected()) {
            collectSchemes(miFOpenSrv, Captions, Names);
            // The match covers the whole name and ignores case. Escaping keeps special characters
            // literal: without it a target "a.1" would also match "ab1". A target not in the list
            // gives an empty caption.
            const int i = Names.indexOf(QRegularExpression(QRegularExpression::escape(Element->KadrGo()),
                                                           QRegularExpression::CaseInsensitiveOption));
            return i >= 0 ? Captions.at(i) : QString();
        }
        // Offline the present target is the only choice. Its caption comes from the element's
        // Caption property, or is the target name itself if the class has no such property.
        QString t = Element->KadrGo();
        if (const TPropInfo *p = Element->ClassType()->FindProperty(QStringLiteral("Caption")))
            t = GetPropValue(Element, *p).toString().remove(QLatin1Char('&'));
        Captions << t;
        Names << Element->KadrGo();
        return t;
    };
    host.AddToSigTable = [this](const QString &TMA, const QString &Name, const QString &NameAll,
                                const QString &CP) {
        if (SignTable)
            SignTable->AddToSigTableNew(TMA, Name, NameAll, CP);
    };
    // A filter that changes the selection tells the window as every selection change does.
    host.SelectAction = [this](int) {
        if (FMouseEdit)
            FMouseEdit->StampSelection();
        FindInterMnemoPair();
        RefreshCommands();
    };
    insp->SetHost(host);
    // Every later selection change of this canvas rebuilds the rows.
    if (TMouseEdit *ed = MouseEdit(); ed && FInspHooked != ed) {
        // Remembering the hooked editor keeps a second opening from wrapping the handler again,
        // which would rebuild the rows several times per selection change.
        FInspHooked = ed;
        auto previous = ed->OnSelectAction;
        // The earlier handler is kept and runs first. The guarded pointer turns null if the
        // inspector is destroyed, so the handler may outlive it.
        ed->OnSelectAction = [previous, insp = QPointer<TFMyInsp>(insp)](int Count) {
            if (previous)
                previous(Count);
            if (insp && insp->isVisible())
                insp->Rebuild();
        };
    }
    insp->Rebuild();
    // One of the two tools on the selection at a time.
    if (LGenTmaTuExists())
        LGenTmaTu()->hide();
    insp->ShowForEditing();
}

void TEditMnemo::RefreshGroupInspector()
{
    // Only an inspector this window's selection feeds shows its rows anew.
    if (!VPanelExist() || !FInspHooked || FInspHooked != MouseEdit())
        return;
    TFMyInsp *insp = MyInsp();
    if (!insp->isVisible())
        return;
    // The host was given the unit at opening; it is renewed before the rebuild because the rows
    // are made from it.
    insp->Engine.Metric = CoordUnit() == 1;
    insp->Rebuild();
}

void TEditMnemo::miGridClick(int Mode)
{
    TMSB *box = VScrollBox();
    if (!box || !ExecuteGridDialog(box, Mode, this))
        return;
    const TMnemoGrid *g = box->Grid();
    GridMain_ = g->GridMain();
    GridWidth_ = g->GridWidth();
    GridHeight_ = g->GridHeight();
    GridDWidth_ = g->GridDWidth();
    GridDHeight_ = g->GridDHeight();
    GridColorB_ = g->GridColorB();
    GridColorS_ = g->GridColorS();
}
