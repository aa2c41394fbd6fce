// The links, markers, find and selection tools of the editor window: jump
// links within a scheme and across two open schemes, the ten view markers,
// find and go-to, selection by kind, the current layer, element templates,
// the mouse wheel and the reaction to every change of the selection.

#include "editor/EditorPaths.h"
#include "editor/FindComp.h"
#include "editor/MScrBx.h"
#include "editor/MnemoLinks.h"
#include "editor/MnemoMenus.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "elements/kinds/Telega.h"
#include "elements/model/LayersGrid.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "gis/GISInstall.h"
#include "platform/vcl/Graphics.h"
#include "properties/InspEngine.h"
#include "window/Editmnm.h"
#include "window/ExImpForm.h"
#include "window/GoToXY.h"
#include "window/WaitCursor.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QWheelEvent>

// Set by FindInterMnemoPair alone in this code, and true just when exactly two windows have an
// open scheme and each has one line joint as its whole selection.
bool InterMnemoLinkReady = false;

namespace
{

// The pair "Установить межсхемную связь" links.
QPointer<TMSB> LinkCanvas1, LinkCanvas2;
// Filled and cleared together with the two canvases: element 1 belongs to canvas 1, element 2 to
// canvas 2.
TGuard<TControl> LinkElement1, LinkElement2;

// The one selected element of a window's scheme, when it is a line joint.
TMyControl *soleSelectedJoint(TEditMnemo *W)
{
    TMSB *box = W ? W->VScrollBox() : nullptr;
    if (!box || box->ListOfSelect->Count() != 1)
        return nullptr;
    auto *e = dynamic_cast<TMyControl *>(box->ListOfSelect->GetControl(0));
    const int tag = e ? e->MyTag_() : 0;
    // The tags 30, 60 and 80 count as joints. An element that is no TMyControl has e null and tag
    // 0, so it fails this test before e could be used.
    return tag == 30 || tag == 60 || tag == 80 ? e : nullptr;
}

TEditMnemo *windowOf(const TMyScrollBox *Box)
{
    // The window table is used from slot 1 to 4. A canvas that belongs to none of these windows
    // gives null.
    for (int i = 1; i <= 4; ++i)
        if (TEditMnemo *w = EditMnemoTable[i]; w && w->VScrollBox() == Box)
            return w;
    return nullptr;
}

// Scrolls the canvas under the wheel.
class TWheelFilter : public QObject
{
public:
    explicit TWheelFilter(TEditMnemo *W) : QObject(W), FWindow(W) {}
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::Wheel)
            return QObject::eventFilter(Watched, Event);
        auto *w = static_cast<QWheelEvent *>(Event);
        const QPoint d = w->angleDelta();
        // The vertical turn wins; the horizontal one is used when there is no vertical part, since
        // some platforms report the wheel as horizontal while Alt is held, and WheelScroll uses
        // Alt for sideways scrolling.
        FWindow->WheelScroll(d.y() != 0 ? d.y() : d.x(), w->modifiers());
        // The event ends here, so the viewport does not scroll a second time by itself.
        return true;
    }

private:
    TEditMnemo *FWindow;
};

} // namespace

// ---------------------------------------------------------------- building

void TEditMnemo::buildLinkCommands()
{
    // Makes one command under its object name, the name by which FindCommand is asked for it
    // later. A null slot leaves the connection to the caller, for commands that need a lambda or
    // do nothing.
    auto item = [this](const char *name, void (TEditMnemo::*slot)()) {
        auto *a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        PlaceMenuItem(a);
        return a;
    };
    // Commands that depend on the selection start disabled; refreshLinkCommands enables them once
    // enough elements are selected.
    item("miCompConn", &TEditMnemo::miCompConnClick)->setEnabled(false);
    QAction *state = item("miCompState", nullptr); // its command does nothing
    state->setVisible(false);
    state->setEnabled(false);
    item("miExtLink", &TEditMnemo::miExtLinkClick)->setEnabled(false);
    item("miExtLinks", &TEditMnemo::miExtLinksClick);
    item("miSetLayer", &TEditMnemo::miSetLayerClick)->setEnabled(false);
    item("miFind", &TEditMnemo::miFindClick);
    item("miFindNext", &TEditMnemo::miFindNextClick)->setText(QStringLiteral("Искать далее"));
    item("miFindPrev", &TEditMnemo::miFindPrevClick)->setText(QStringLiteral("Искать назад"));
    item("miGoTo", &TEditMnemo::miGoToClick);
    QAction *vsel = item("miVSelect", nullptr);
    // The kind is read when the command is triggered, not when the menu is built, so it is the one
    // the mouse editor holds at that moment.
    connect(vsel, &QAction::triggered, this, [this] {
        if (FMouseEdit)
            SelectByKind(FMouseEdit->Sel_MyTag_, true);
    });
    vsel->setVisible(false);
    QAction *vunsel = item("miVUnSelect", nullptr);
    connect(vunsel, &QAction::triggered, this, [this] {
        if (FMouseEdit)
            SelectByKind(FMouseEdit->Sel_MyTag_, false);
    });
    vunsel->setVisible(false);
    item("miDefault", &TEditMnemo::miDefaultClick)->setVisible(false);
    // Both items share one method, told apart by its flag: false for export, true for import. The
    // lambda is needed because the action's own checked argument must not end up in that flag.
    connect(item("miExportLoc", nullptr), &QAction::triggered, this, [this] { miExportLocClick(false); });
    connect(item("miImportLoc", nullptr), &QAction::triggered, this, [this] { miExportLocClick(true); });

    // The markers: "Маркер i" sets marker i and lets this window go back to it.
    auto *make = new QMenu(QStringLiteral("Создать маркер"), this);
    make->setObjectName(QStringLiteral("N68"));
    auto *go = new QMenu(QStringLiteral("Перейти на маркер"), this);
    go->setObjectName(QStringLiteral("N69"));
    // Marker 3, for example, gets the commands XY31 (Ctrl+Shift+3, set) and XY32 (Ctrl+3, go). The
    // digit goes straight into the shortcut, so the count has to stay within one digit.
    for (int i = 0; i < MarkerCount; ++i) {
        QAction *set = make->addAction(QStringLiteral("Маркер %1").arg(i));
        set->setObjectName(QStringLiteral("XY") + QString::number(i) + u'1');
        set->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(i)));
        set->setCheckable(true);
        QAction *to = go->addAction(QStringLiteral("Маркер %1").arg(i));
        to->setObjectName(QStringLiteral("XY") + QString::number(i) + u'2');
        to->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(i)));
        // There is nothing to go to until the marker is set in this window; the handler below
        // enables the item then.
        to->setEnabled(false);
        connect(set, &QAction::triggered, this, [this, set, to, i] {
            SaveToXY_(i);
            to->setEnabled(true);
            // A click on a checkable action toggles its mark, so setting the same marker a second
            // time would clear it. The mark is put back by force to show that the marker is in
            // use.
            set->setChecked(true);
        });
        connect(to, &QAction::triggered, this, [this, i] { GoToXY_(i); });
        FCommandNames.insert(set->objectName(), set);
        FCommandNames.insert(to->objectName(), to);
    }
    PlaceMenu(make);
    PlaceMenu(go);
}

void TEditMnemo::setupLinkHooks(TMSB *Box)
{
    // Runs for a canvas whose mouse editor already exists, as FMouseEdit is used below without a
    // check. The filter sits on the viewport, because that is the widget that receives the wheel
    // events.
    Box->viewport()->installEventFilter(new TWheelFilter(this));
    // A press that selects looks for the inter-scheme pair at once.
    FMouseEdit->OnSelectAction = [this, previous = FMouseEdit->OnSelectAction](int Count) {
        if (previous)
            previous(Count);
        // The pair must be found before the refresh, which reads InterMnemoLinkReady to enable
        // miExtLink.
        FindInterMnemoPair();
        refreshLinkCommands();
    };
}

void TEditMnemo::refreshLinkCommands()
{
    // Without a canvas the count is 0, which disables every command below that depends on the
    // number of selected elements.
    const int cnt = FScrBox ? FScrBox->ListOfSelect->Count() : 0;
    for (const char *n : {"miCompConn", "miCompState"})
        if (QAction *a = FindCommand(QLatin1String(n)))
            a->setEnabled(cnt > 1);
    for (const char *n : {"miSetLayer", "miMyGenAdr"})
        if (QAction *a = FindCommand(QLatin1String(n)))
            a->setEnabled(cnt > 0);
    if (QAction *a = FindCommand(QStringLiteral("miMySelect")))
        a->setEnabled(cnt == 1);
    if (QAction *a = FindCommand(QStringLiteral("miExtLink")))
        a->setEnabled(InterMnemoLinkReady);
    // Linking all borders needs a scheme in both the window of slot 1 and the second window; the
    // selection plays no part.
    if (QAction *a = FindCommand(QStringLiteral("miExtLinks")))
        a->setEnabled(FScrBox && SecondEditMnemo && SecondEditMnemo->VScrollBox() && EditMnemoTable[1] &&
                      EditMnemoTable[1]->VScrollBox());
}

// ---------------------------------------------------------------- the selection

void TEditMnemo::SelectAction(int Count)
{
    selectionDone(Count);
}

void FindInterMnemoPair()
{
    // Windows are gathered in table order, so the scheme in the lower slot is always side 1 of the
    // pair.
    std::vector<TEditMnemo *> open;
    for (int i = 1; i <= 4; ++i)
        if (TEditMnemo *w = EditMnemoTable[i]; w && w->VScrollBox())
            open.push_back(w);
    // With one, three or four schemes open there is no pair, since it would not be clear which two
    // are meant.
    TMyControl *a = open.size() == 2 ? soleSelectedJoint(open[0]) : nullptr;
    TMyControl *b = open.size() == 2 ? soleSelectedJoint(open[1]) : nullptr;
    InterMnemoLinkReady = a && b;
    // All four are written on every call, so a pair that no longer holds is dropped at once and
    // miExtLinkClick cannot use an old one.
    LinkCanvas1 = InterMnemoLinkReady ? open[0]->VScrollBox() : nullptr;
    LinkCanvas2 = InterMnemoLinkReady ? open[1]->VScrollBox() : nullptr;
    LinkElement1 = InterMnemoLinkReady ? a : nullptr;
    LinkElement2 = InterMnemoLinkReady ? b : nullptr;
    // A selection made in one window changes what the other can do, so the item is updated in
    // both, not just in the active window.
    for (TEditMnemo *w : open)
        if (QAction *x = w->FindCommand(QStringLiteral("miExtLink")))
            x->setEnabled(InterMnemoLinkReady);
}

void TEditMnemo::SelectByKind(int Kind, bool Select)
{
    if (!FScrBox)
        return;
    TListOfSelect *sel = FScrBox->ListOfSelect.get();
    for (int i = 0; i < FScrBox->ControlCount(); ++i) {
        auto *e = dynamic_cast<TMyControl *>(FScrBox->Controls(i));
        // Hidden elements keep their state, and elements already in the wanted state are passed
        // over, so SelectLinked is not repeated for them.
        if (!e || e->MyKind() != Kind || e->Invisible() || e->Select() == Select)
            continue;
        e->SetSelect(Select);
        if (FMouseEdit)
            FMouseEdit->SelectLinked(e, Select);
        sel->SetSel(e, Select);
    }
    // The reaction runs once after the loop with the final count, rather than for each element.
    SelectAction(sel->Count());
}

void TEditMnemo::miSetLayerClick()
{
    if (!FScrBox)
        return;
    TLayersList layers;
    GetLayerItems(layers);
    // CurLevel counts from 1. The layer list is collected afresh just before, so it matches the
    // layers the window has now.
    FScrBox->ListOfSelect->SetLayer(CurLevel(), &layers);
    // The selection is dropped once the layer is set, so the next command does not act on the same
    // elements by accident.
    mUnSelectAllClick();
}

void TEditMnemo::miDefaultClick()
{
    TMyControl *def = FMouseEdit ? FMouseEdit->FDefControl : nullptr;
    // The templates are kept in the window of slot 1 and so are shared by the others; this window
    // keeps them itself only when that slot is empty.
    TEditMnemo *main = EditMnemoTable[1] ? EditMnemoTable[1] : this;
    if (!def)
        return;
    const QString key = ComponentTag(def, QStringLiteral("."));
    TComponent *t = nullptr;
    for (const auto &[k, c] : main->StoredMyComp)
        if (k == key)
            t = c.get();
    std::unique_ptr<TComponent> made;
    if (!t) {
        // No template has this key yet, so one is made from the element's own class. It has no
        // owner; the unique_ptr holds it and frees it if the cast below fails.
        made.reset(def->ClassType()->CreateComponent(nullptr));
        t = made.get();
    }
    auto *tm = dynamic_cast<TMyControl *>(t);
    if (!tm)
        return;
    TMyControlStyle style = tm->MyControlStyle();
    // The style flag is raised just for the length of Assign, which marks the copy as one into a
    // template, and is taken off again straight after.
    tm->SetMyControlStyle(style << mcsAssignDef);
    tm->Assign(def);
    tm->SetMyControlStyle(tm->MyControlStyle() >> mcsAssignDef);
    // Only a new template is added, and only after it has been filled. An existing one was updated
    // in place, so a key is never stored twice here.
    if (made)
        main->StoredMyComp.emplace_back(key, std::move(made));
}

// ---------------------------------------------------------------- links

void TEditMnemo::miCompConnClick()
{
    if (!FScrBox)
        return;
    const TCompConnResult r = LinkSelection(FScrBox->ListOfSelect->Items());
    // An odd count or more than four elements ends with a message and leaves the selection as it
    // is, so the user can correct it; any other result clears the selection.
    if (r == ccOddCount) {
        MessageDlgAtMouse(QStringLiteral("Выбрано нечетное кол-во"), mtWarning, mbOKCancel, 0);
        return;
    }
    if (r == ccTooMany) {
        MessageDlgAtMouse(QStringLiteral("Выбрано более 4-х"), mtWarning, mbOKCancel, 0);
        return;
    }
    mUnSelectAllClick();
}

void TEditMnemo::miExtLinkClick()
{
    // The pair is looked for again, because the selection or the open windows may have changed
    // since the item was enabled.
    FindInterMnemoPair();
    if (!InterMnemoLinkReady)
        return;
    QString error;
    if (!LinkInterMnemo(LinkCanvas1, dynamic_cast<TMyControl *>(LinkElement1.get()), LinkCanvas2,
                        dynamic_cast<TMyControl *>(LinkElement2.get()), &error))
        MessageDlgAtMouse(error, mtWarning, {mbOK}, 0);
}

void TEditMnemo::miExtLinksClick()
{
    TEditMnemo *mainW = EditMnemoTable[1];
    TEditMnemo *second = SecondEditMnemo;
    TMSB *A = mainW ? mainW->VScrollBox() : nullptr;
    TMSB *B = second ? second->VScrollBox() : nullptr;
    if (!A || !B)
        return;
    // The addresses first: a query that fails leaves both schemes as they were.
    TTuvakDataSet q;
    // Takes the TMA2 addresses of scheme A whose CP is also listed for scheme B, ordered by CP and
    // then by address. That list tells LinkBorders what the two schemes have in common.
    q.SetSQLText(QStringLiteral("SELECT TMA2 FROM MNEMO_V\r\nWHERE IDMNEMO=:A\r\nAND CP IN\r\n"
                                "(SELECT CP FROM CP_MNM_LOCAL_V WHERE IDMNEMO=:B)\r\nORDER BY CP, TMA2"));
    q.SetVariable(QStringLiteral("A"), A->MnemoID());
    q.SetVariable(QStringLiteral("B"), B->MnemoID());
    if (!q.TuvakOpen())
        return;
    QStringList L;
    for (; !q.Eof(); q.Next())
        L << q.FieldAsString(QStringLiteral("TMA2"));
    TWaitCursor wait;
    TBorderLinkHooks hooks;
    // The mark is placed by the mouse editor of the window that shows the canvas, as if the line
    // had been clicked at P. A canvas without a window or editor gives null.
    hooks.PlaceMark = [](TMyScrollBox *Canvas, TMyComponent *Line, TPoint P) -> TMyComponent * {
        TEditMnemo *w = windowOf(Canvas);
        return w && w->MouseEdit() ? w->MouseEdit()->SB_Click_Line(Line, P.X, P.Y, false) : nullptr;
    };
    hooks.NumberAndBuild = [second](TMyScrollBox *Canvas) {
        second->miSetURIClick();
        Canvas->BuildTopo();
    };
    LinkBorders(A, B, L, hooks);
    PaletteChoice.ReturnToPointer();
    // Marks and links may have changed on either side, so both canvases are repainted.
    for (TMSB *b : {A, B})
        b->viewport()->update();
}

// ---------------------------------------------------------------- markers

void TEditMnemo::SaveToXY_(int i)
{
    SaveToXY(FScrBox.get(), i);
}

void TEditMnemo::GoToXY_(int i)
{
    GoToXY(FScrBox.get(), i);
    if (FScrBox)
        FScrBox->viewport()->update();
}

// ---------------------------------------------------------------- find and go-to

void TEditMnemo::miFindClick()
{
    TFGoTo *f = FGoTo();
    // The dialog keeps its last choice. Coordinates belong to the go-to command, so find switches
    // to the name but leaves any other search field as it was.
    if (f->rbCoor->isChecked())
        f->rbName->setChecked(true);
    // Search by URI is offered only when the canvas holds resources.
    f->rbURI->setEnabled(FScrBox && FScrBox->ResourceCount() > 0);
    miFindAndGoToClick();
}

void TEditMnemo::miGoToClick()
{
    FGoTo()->rbCoor->setChecked(true);
    miFindAndGoToClick();
}

void TEditMnemo::miFindAndGoToClick()
{
    if (!FScrBox)
        return;
    TFGoTo *f = FGoTo();
    // Searching map objects is offered only when the canvas uses the map and really has one.
    f->SetUseGISMap(FScrBox->UseGISMap() && CanvasGISMap(FScrBox.get()));
    const int r = ExecModal(f);
    // The modal dialog runs its own event loop, during which the scheme can be closed, so the
    // canvas is checked again before it is used.
    if (!FScrBox)
        return;
    // Coordinates count only in the component mode. An accepted dialog in any other case starts a
    // search from the first element, while the next and back results go on from the last find.
    if (r == QDialog::Accepted && f->FindMode() == fmMnemoComp && f->rbCoor->isChecked())
        FScrBox->MouseTo(f->seH->value(), f->seV->value());
    else if (r == QDialog::Accepted)
        findStep(0, true);
    else if (r == GoToResultNext)
        findStep(1, false);
    else if (r == GoToResultBack)
        findStep(-1, false);
}

void TEditMnemo::findStep(int Step, bool FromStart)
{
    if (!FScrBox)
        return;
    // A step of 0, as used for a search from the start, counts as forward.
    const TFindDirection Direction = Step < 0 ? fdBackward : fdForward;
    TFGoTo *f = FGoTo();
    TMSB *box = FScrBox.get();
    // Map objects and scheme elements each remember their own last find, so stepping in one does
    // not move the other. With the last find at 7, a step back starts at 6.
    if (f->FindMode() == fmGISMapObj) {
        if (TGISMap *map = CanvasGISMap(box))
            f->FindAllGIS(box, map, FromStart ? 0 : LastGISFindIndex(box) + Step, Direction);
    } else {
        f->FindAll(box, FromStart ? 0 : LastFindIndex(box) + Step, Direction);
    }
    box->viewport()->update();
}

void TEditMnemo::miFindNextClick()
{
    findStep(1, false);
}

void TEditMnemo::miFindPrevClick()
{
    findStep(-1, false);
}

// ---------------------------------------------------------------- export and import

void TEditMnemo::miExportLocClick(bool Import)
{
    // With MapMnemo set, the dialog works on the shared map file in the local folder, otherwise on
    // a TMapFile made for this call alone.
    const auto map = MapMnemo ? SharedMapFile(QDir(LocalDir).filePath(QStringLiteral("Map.mmn")))
                              : std::make_shared<TMapFile>(QString());
    TfrExImp dlg(this, miFOpenLoc, map, Import);
    // Each imported record is passed on with a fresh menu index. The callback lives no longer than
    // the dialog, which ends with this method, so holding the window pointer is enough.
    dlg.OnImported = [this](const TMapRecordType &Rec) {
        TMnmMenuItemIndex index;
        NewItemOpenDelete(Rec, LocalDir, index, true);
    };
    ExecModal(&dlg);
}

// ---------------------------------------------------------------- the wheel

void TEditMnemo::WheelScroll(int AngleDelta, Qt::KeyboardModifiers Modifiers)
{
    if (!FScrBox)
        return;
    const int step = WheelScrollStep(AngleDelta);
    // Other flags, such as the keypad one, are masked off; otherwise they would spoil the exact
    // comparisons below.
    const Qt::KeyboardModifiers m = Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                 Qt::MetaModifier);
    // Alt alone scrolls sideways and no modifier scrolls up and down. Any other combination, such
    // as Ctrl or Alt with Shift, leaves the canvas where it is and skips the repaint.
    if (m == Qt::AltModifier)
        FScrBox->HorzScrollBar()->SetPosition(FScrBox->PositionHSB() - step);
    else if (m == Qt::NoModifier)
        FScrBox->VertScrollBar()->SetPosition(FScrBox->PositionVSB() - step);
    else
        return;
    FScrBox->viewport()->update();
}

// ---------------------------------------------------------------- debug: trucks

QAction *AddWithdrawableTrucksItem(TEditMnemo *Window, QMenu *Menu)
{
    // Without a window or a menu nothing is added and the answer is null, so the caller has to
    // check the result. Otherwise the menu owns the new action.
    if (!Window || !Menu)
        return nullptr;
    QAction *a = Menu->addAction(QStringLiteral("* Выкатные тележки - оборудование"));
    a->setObjectName(QStringLiteral("fff1"));
    QObject::connect(a, &QAction::triggered, Window, &TEditMnemo::fff1Click);
    return a;
}

void TEditMnemo::fff1Click()
{
    // Every scheme of the server, through the one pass: administrators only,
    // and a scheme is saved only when it was read whole and changed.
    RunSchemePass(QStringLiteral("* Выкатные тележки - оборудование"), [](TMyScrollBox *Canvas) {
        for (int i = 0; i < Canvas->ComponentCount(); ++i)
            if (auto *t = dynamic_cast<TTelega *>(Canvas->Components(i))) {
                // The first two characters of a filled address are replaced by 50 whatever they
                // were: 12345 becomes 50345, and a single 7 becomes 50. Empty addresses stay
                // empty, and a second run changes nothing more in the address.
                t->SetOwnValue(1);
                t->SetBorder(false);
                // An address beginning with 5 stands for equipment.
                if (!t->TMA().isEmpty())
                    t->SetTMA(QStringLiteral("50") + t->TMA().mid(2));
            }
    }, spsChanged);
}
