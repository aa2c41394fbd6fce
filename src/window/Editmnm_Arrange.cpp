// The editor window's commands that rearrange the drawing: the align
// commands and their tool window, mirror, shift, align to grid, extension
// and scaling of locations, containers, polyline points, crossings, merging
// and conversion; and the context menus of elements, polyline points and
// tables, whose items are copies of the window's commands.

#include "editor/EditHist.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/Rearrange.h"
#include "editor/SelComp.h"
#include "window/AlignSelComp.h"
#include "window/Editmnm.h"
#include "window/ElementHints.h"
#include "window/WaitCursor.h"
#include "elements/kinds/vexTable.h"
#include "elements/model/LayersGrid.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "properties/uAlignPoliLine.h"
#include "telemetry/SignTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace
{

const QString CRLF = QStringLiteral("\r\n");

// The align commands: item, caption and selection operation.
struct TAlignCommand {
    // Serves as the object name of the menu item and as the key AlignSelected searches for, so it
    // must be unique in the table.
    const char *Name;
    const char *Caption;
    // A member pointer, called on the selection list of the window where the command runs.
    void (TListOfSelect::*Op)();
};
// One row makes one command: buildArrangeCommands creates the items in this order and
// AlignSelected finds the operation by name. A new align command needs nothing but a row here.
const TAlignCommand kAlignCommands[] = {
    {"miAlignLeft", "Влево", &TListOfSelect::LeftSel},
    {"miAlignHorizontalCenter", "По горизонтали", &TListOfSelect::HorizontalCenterSel},
    {"miAlignRight", "Вправо", &TListOfSelect::RightSel},
    {"miAlignTop", "Вверх", &TListOfSelect::TopSel},
    {"miAlignVertCenter", "По вертикали", &TListOfSelect::VertCenterSel},
    {"miAlignBottom", "Вниз", &TListOfSelect::BottomSel},
    {"miAlignLeftNoText", "Без текста. Влево", &TListOfSelect::LeftNoTextSel},
    {"miAlignHorizontalNoText", "Без текста По горизонтали", &TListOfSelect::HorizontalNoTextSel},
    {"miAlignRightNoText", "Без текста. Вправо", &TListOfSelect::RightNoTextSel},
    {"miAlignTopNotext", "Без текста. Вверх", &TListOfSelect::TopNoTextSel},
    {"miAlignVertNoText", "Без текста По вертикали", &TListOfSelect::VertNoTextSel},
    {"miAlignBottomNoText", "Без текста. Вниз", &TListOfSelect::BottomNoTextSel},
};

QString topologyNeeded()
{
    return QStringLiteral("Для выполнения этой операции должна") + CRLF +
           QStringLiteral("быть построена топология мнемосхемы.");
}

// Accepts null, so callers can pass a FindCommand result straight in. For a submenu's action the
// menu behind it is switched along with the entry.
void setItemEnabled(QAction *a, bool Value)
{
    if (!a)
        return;
    a->setEnabled(Value);
    if (QMenu *m = a->menu())
        m->setEnabled(Value);
}

} // namespace

// ---------------------------------------------------------------- building

void TEditMnemo::buildArrangeCommands()
{
    // Creates a command and files its function under the object name. Triggering goes through
    // RunArrangeCommand, which looks the name up again; that is what lets a context menu copy with
    // the same object name run the same function.
    auto item = [this](const char *name, const char *caption, const std::function<void(QAction *)> &run) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        PlaceMenuItem(a);
        FArrangeCommands.insert(a->objectName(), run);
        connect(a, &QAction::triggered, this, [this, a] { RunArrangeCommand(a); });
        return a;
    };
    auto submenu = [this](const char *name, const char *caption) {
        auto *m = new QMenu(QString::fromUtf8(caption), this);
        m->setObjectName(QLatin1String(name));
        PlaceMenu(m);
        return m;
    };

    item("miMakeContainer", "Создать контейнер", [this](QAction *) { miMakeContainerClick(true); });
    item("miFreeContainer", "Убрать контейнер", [this](QAction *) { miMakeContainerClick(false); });
    item("miMergeLines1", "Объединить смежные линии (с одним ТМА)", [this](QAction *) { miMergeLinesClick(false); });
    item("miMergeLines2", "Объединить смежные линии (выделенные)", [this](QAction *) { miMergeLinesClick(true); });
    item("miConvToPoly", "Превратить в полилинию", [this](QAction *) { miConvToPolyClick(); });
    item("miMirrorLeftRight", "Отразить слева направо", [this](QAction *) { miMirrorClick(true); });
    item("miMirrorTopBottom", "Отразить сверху вниз", [this](QAction *) { miMirrorClick(false); });
    // This function uses its Sender: tbAlignClick has to undo the toggle of whichever action was
    // clicked, which may be a copy that is not checkable.
    miAlign = item("miAlign", "Выровнять", [this](QAction *Sender) { tbAlignClick(Sender); });
    miAlign->setCheckable(true);
    miAlign->setToolTip(QStringLiteral("Выравнивание выделенных элементов "));
    item("miAlignGrid", "Выровнять по сетке", [this](QAction *) { miAlignGridClick(false); });
    item("miAlignSelGrid", "Выровнять по сетке Выделенное", [this](QAction *) { miAlignGridClick(true); });
    QMenu *align1 = submenu("miAlign1", "Выровнять");
    for (const TAlignCommand &c : kAlignCommands) {
        // These actions belong to the submenu and are not placed through PlaceMenuItem, so the
        // registration and the connection are repeated here by hand.
        auto *a = align1->addAction(QString::fromUtf8(c.Caption));
        a->setObjectName(QLatin1String(c.Name));
        // Captured by value, because the function stays in the map long after the loop has ended.
        const QString name = a->objectName();
        FArrangeCommands.insert(name, [this, name](QAction *) { AlignSelected(name); });
        connect(a, &QAction::triggered, this, [this, a] { RunArrangeCommand(a); });
    }
    align1->menuAction()->setVisible(false);
    item("miAlignPoliLine", "Выровнять участки полилинии", [this](QAction *) { miAlignPoliLineClick(); });
    QMenu *shift = submenu("MIShift", "Сдвиг");
    const std::pair<const char *, const char *> shifts[] = {
        {"N15", "Сдвиг вверх"}, {"N16", "Сдвиг вниз"}, {"N18", "Сдвиг влево"}, {"N19", "Сдвиг вправо"}};
    // Runs parallel to shifts: the key at index i belongs to the item at index i, so both arrays
    // must be reordered together.
    const char *keys[] = {"Up", "Down", "Left", "Right"};
    for (int i = 0; i < 4; ++i) {
        auto *a = new QAction(QString::fromUtf8(shifts[i].second), this);
        a->setObjectName(QLatin1String(shifts[i].first));
        a->setShortcut(QKeySequence(QLatin1String(keys[i])));
        shift->addAction(a);
        // The direction code ShiftSel receives: up is 1, down 2, left 3 and right 4. It follows
        // from the order of shifts, so moving a row changes what its key does.
        const int dir = i + 1;
        FArrangeCommands.insert(a->objectName(), [this, dir](QAction *) { miShiftClick(dir); });
        connect(a, &QAction::triggered, this, [this, a] { RunArrangeCommand(a); });
    }
    // Off until refreshArrangeCommands sees a selection.
    setItemEnabled(shift->menuAction(), false);
    item("miHorzExtend", "Расширить вправо", [this](QAction *) { miExtendClick(false); });
    item("miVertExtend", "Расширить вниз", [this](QAction *) { miExtendClick(true); });
    item("miScaleHorzLocation", "Масштабировать расположение по X", [this](QAction *) { ScaleLocations(true, false); });
    item("miScaleVertLocation", "Масштабировать расположение по Y ",
         [this](QAction *) { ScaleLocations(false, true); });
    item("miCrossLineStd", "Пересечение линий по ГОСТ", [this](QAction *) { miCrossLineStdClick(); });
    item("miCrossLineArc", "Пересечение линий не по ГОСТ", [this](QAction *) { miCrossLineArcClick(); });
    item("miPopupOldHint", "Восстановить подсказку", [this](QAction *) { miPopupOldHintClick(); });

    // Template items the menu keeps hidden; the context menus offer copies.
    for (const char *name : {"miMergeLines1", "miMergeLines2", "miConvToPoly", "miMirrorLeftRight",
                             "miMirrorTopBottom", "miAlignPoliLine", "miHorzExtend", "miVertExtend",
                             "miPopupOldHint"})
        FindCommand(QLatin1String(name))->setVisible(false);
    // The starting state before any selection exists. FindCommand's result is used unchecked here
    // and in the loop above, so the names listed must have been created earlier in this method.
    for (const char *name : {"miMergeLines1", "miMergeLines2", "miConvToPoly", "miMakeContainer",
                             "miFreeContainer", "miAlign", "miPopupOldHint"})
        FindCommand(QLatin1String(name))->setEnabled(false);

    // Connected directly to tbAlignClick and not entered in FArrangeCommands; it passes itself as
    // Sender so that its own toggle can be undone.
    tbAlign = new QAction(QStringLiteral("Выровнять"), TBarOpenClose);
    tbAlign->setObjectName(QStringLiteral("tbAlign"));
    tbAlign->setToolTip(QStringLiteral("Выравнивание выделенных элементов "));
    tbAlign->setCheckable(true);
    PlaceToolButton(tbAlign);
    connect(tbAlign, &QAction::triggered, this, [this] { tbAlignClick(tbAlign); });

    PopupMenuEd = new QMenu(this);
    PopupMenuEd->setObjectName(QStringLiteral("PopupMenuEd"));

    // The table menu with the hidden point commands it keeps.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Adds an item to the table menu and enters it in FCommandNames, since the table handlers and
    // popupCopy later ask FindCommand for it by name.
    auto tableItem = [this](const char *name, const char *caption) {
        QAction *a = PopupMenu2->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        FCommandNames.insert(a->objectName(), a);
        return a;
    };
    for (const char *name : {"miTextEditing", "miColSizing", "miRowSizing"}) {
        // qstrcmp returns 0 for equal strings, hence the negation.
        const char *caption = !qstrcmp(name, "miTextEditing")  ? "Редактировать текст"
                              : !qstrcmp(name, "miColSizing") ? "Изменить ширину столбцов"
                                                              : "Изменить высоту строк";
        QAction *a = tableItem(name, caption);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { miGridStateChange(a); });
    }
    PopupMenu2->addSeparator();
    connect(tableItem("miAdjustBounds", "Подогнать размер"), &QAction::triggered, this,
            [this] { miAdjustBoundsClick(); });
    const std::pair<const char *, const char *> points[] = {{"miSepPoliLine", "Разделить полилинию"},
                                                            {"miSepPoliLine1", "Отделить начало"},
                                                            {"miSepPoliLine2", "Отделить хвост"},
                                                            {"miDelPoliPoint", "Удалить точку"}};
    // These four stay invisible in the table menu. ShowPointPopup takes copies of them, and a copy
    // does not inherit the hidden state.
    for (const auto &[name, caption] : points) {
        QAction *a = tableItem(name, caption);
        a->setVisible(false);
        const QString n = a->objectName();
        // One function covers the four names: the delete item is told apart first, then the Tail
        // flag is true for miSepPoliLine2 alone, so miSepPoliLine and miSepPoliLine1 both split at
        // the current point.
        FArrangeCommands.insert(n, [this, n](QAction *) {
            if (n == QLatin1String("miDelPoliPoint"))
                miDelPoliPointClick();
            else
                miSepPoliLineClick(n == QLatin1String("miSepPoliLine2"));
        });
        connect(a, &QAction::triggered, this, [this, a] { RunArrangeCommand(a); });
    }
    // The check marks are set at the moment of opening, because the same menu object serves
    // whichever table was clicked.
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { PopupMenu2Popup(); });
}

// Dispatches by object name and not by pointer, so an original and its copies are equal here. A
// null sender or an unregistered name does nothing.
void TEditMnemo::RunArrangeCommand(QAction *Sender)
{
    if (!Sender)
        return;
    const auto it = FArrangeCommands.constFind(Sender->objectName());
    if (it != FArrangeCommands.constEnd())
        (*it)(Sender);
}

// Sets the enabled state from the number of selected elements. With one element selected the shift
// items are on but the align items stay off, as aligning needs at least two; with none both groups
// are off.
void TEditMnemo::refreshArrangeCommands()
{
    const bool S = VPanelExist();
    // No panel or no selection list counts as an empty selection, which turns the commands below
    // off.
    const int cnt = S && FScrBox->ListOfSelect ? FScrBox->ListOfSelect->Count() : 0;
    const bool container = S && FScrBox->ListOfSelect && FScrBox->ListOfSelect->AsContainer();
    setItemEnabled(miAlign, cnt > 1);
    setItemEnabled(FindCommand(QStringLiteral("miAlignSelGrid")), cnt > 1);
    setItemEnabled(FindCommand(QStringLiteral("MIShift")), cnt > 0);
    // The arrow keys are the shift items' shortcuts: free while nothing is selected.
    for (const char *n : {"N15", "N16", "N18", "N19"})
        setItemEnabled(FindCommand(QLatin1String(n)), cnt > 0);
    // Making and freeing a container exclude each other: at most one of the two is enabled, and
    // neither without a selection.
    setItemEnabled(FindCommand(QStringLiteral("miMakeContainer")), cnt > 0 && !container);
    setItemEnabled(FindCommand(QStringLiteral("miFreeContainer")), cnt > 0 && container);
    // The tool window follows the selection of the window it acts on.
    if (TFAlignSelComp *f = FindAlignSelComp(); f && f->Window() == this)
        for (QAction *a : f->AlignButtons())
            a->setEnabled(cnt > 1);
}

// Connects the mouse editor and the history to this window. The handlers keep Box as a plain
// pointer, so it has to stay alive for as long as they can be called.
void TEditMnemo::setupArrangeHooks(TMSB *Box)
{
    FMouseEdit->OnPopupMenu = [this, Box](TPersistent *Sender, int X, int Y) {
        auto *e = dynamic_cast<TMyControl *>(Sender);
        // The table menu opens for an unselected element with this tag; once such an element is
        // selected it gets the ordinary element menu, with cut, copy and the rest.
        if (e && !e->Select() && e->MyTag_() == 90)
            ShowTablePopup(e, X, Y);
        else
            ShowElementPopup(e ? static_cast<TControl *>(e) : static_cast<TControl *>(Box), X, Y);
    };
    FMouseEdit->OnPointMenu = [this](TMyControl *Line, int X, int Y) { ShowPointPopup(Line, X, Y); };
    // Calls the global ExtendScheme and not the member of the same name, because the member would
    // add another history entry while the history itself is asking for the change.
    FEditHist->OnExtendScheme = [this, Box](bool Vertical, int At, int By) {
        ::ExtendScheme(Box, Vertical, At, By);
        // The jump targets go back and forth with the extension.
        if (Vertical)
            ShiftJumpTargets(Box, 0, 0, At + Box->PositionVSB(), By);
        else
            ShiftJumpTargets(Box, At + Box->PositionHSB(), By, 0, 0);
    };
    // Works on the elements the history hands over, not on the current selection, which may have
    // changed since the command was given.
    FEditHist->OnMirror = [Box](bool LeftRight, int Axis, const std::vector<TControl *> &Elements) {
        if (LeftRight)
            MirrorLeftRight(Box, Axis, Elements);
        else
            MirrorTopBottom(Box, Axis, Elements);
        Box->viewport()->update();
    };
}

// ---------------------------------------------------------------- context menus

TMyControl *TEditMnemo::PopupComponent() const
{
    // Null when the menu was opened over empty space or when the control is of another type, so
    // the handlers test the result before they act.
    return dynamic_cast<TMyControl *>(FPopupComponent.get());
}

// Adds a stand-alone copy of a command to a context menu and returns it, or null for an unknown
// name. The copy takes text, object name and optionally the icon, but not the checkable, hidden or
// disabled state. The menu is its parent, so the clear() before the next opening deletes it.
QAction *TEditMnemo::popupCopy(QMenu *Menu, const QString &Name, bool Icon)
{
    QAction *src = FindCommand(Name);
    if (!src)
        return nullptr;
    auto *a = new QAction(src->text(), Menu);
    a->setObjectName(src->objectName());
    if (Icon)
        a->setIcon(src->icon());
    // The caller has already decided whether to offer the command, so a disabled source does not
    // matter; ShowPointPopup overrides this afterwards.
    a->setEnabled(true);
    Menu->addAction(a);
    // The source is held through a QPointer, which turns null if that action is destroyed, so a
    // late click then does nothing.
    connect(a, &QAction::triggered, this, [this, a, src = QPointer<QAction>(src)] {
        if (FArrangeCommands.contains(a->objectName()))
            RunArrangeCommand(a);
        else if (src)
            src->trigger(); // a command of another unit: its own handler
    });
    return a;
}

// Rebuilds the element menu for the click. Inapplicable commands are mostly left out instead of
// greyed, so the contents depend on the command states, the selection count and the type of the
// element under the mouse.
void TEditMnemo::ShowElementPopup(TControl *Control, int X, int Y)
{
    if (!FScrBox)
        return;
    // Must come before the menu is filled, because the enabled test below reads the states of the
    // window's actions.
    RefreshCommands();
    TMSB *box = FScrBox.get();
    auto *e = dynamic_cast<TMyControl *>(Control);
    // A click on an element arrives relative to that element and is moved to the box's visible
    // area: an element at Left 200 clicked at X 15 gives 215. Mirror and extension later use this
    // point as their axis or start.
    FPopupPoint = e ? TPoint(e->Left() + X, e->Top() + Y) : TPoint(X, Y);
    FPopupComponent = TGuard<TControl>(e);
    PopupMenuEd->clear();
    const int selected = box->ListOfSelect->Count();
    // A hidden action reads as disabled: the hidden templates have their rules here.
    const TCommandState state = CommandState();
    // Tells whether to offer a command. An unknown name counts as disabled.
    auto enabled = [this, &state](const char *name) {
        const QLatin1String n(name);
        if (n == QLatin1String("miHorzExtend") || n == QLatin1String("miVertExtend"))
            return state.S;
        if (n == QLatin1String("miPopupOldHint"))
            return state.D;
        QAction *a = FindCommand(n);
        return a && a->isEnabled();
    };
    auto copy = [this](const char *name, bool icon = true) { return popupCopy(PopupMenuEd, QLatin1String(name), icon); };
    // Groups may turn out empty. QMenu by default folds neighbouring separators into one, so they
    // can be added without checking what came before.
    auto sep = [this] { PopupMenuEd->addSeparator(); };

    for (const char *n : {"mUnSelectAll", "miMakeContainer", "miFreeContainer"})
        if (enabled(n))
            copy(n);
    sep();
    for (const char *n : {"mCut", "mCopy", "mPaste", "miDupl", "miDel"})
        if (enabled(n))
            copy(n);
    sep();
    // The mirror templates are hidden and cannot be asked, so the state of the unselect command
    // stands in for them.
    if (enabled("mUnSelectAll")) {
        copy("miMirrorLeftRight");
        copy("miMirrorTopBottom");
    }
    sep();
    for (const char *n : {"miHorzExtend", "miVertExtend", "miScaleHorzLocation", "miScaleVertLocation"})
        if (enabled(n))
            copy(n);
    if (dynamic_cast<TLine *>(e) || dynamic_cast<TMyPoliLine *>(e)) {
        sep();
        // Merging by TMA needs one on the clicked line, while merging the selection needs at least
        // two selected elements.
        if (!e->TMA().isEmpty())
            copy("miMergeLines1");
        if (selected > 1)
            copy("miMergeLines2");
        if (dynamic_cast<TLine *>(e))
            copy("miConvToPoly");
    }
    // Remembered so that the polyline item further down joins this group, or opens its own with a
    // separator if the group was not started.
    const bool alignAdded = enabled("miAlign");
    if (alignAdded) {
        sep();
        copy("miAlign");
    }
    if (enabled("miAlignSelGrid"))
        copy("miAlignSelGrid");
    if (dynamic_cast<TMyPoliLine *>(e)) {
        if (!alignAdded)
            sep();
        copy("miAlignPoliLine");
    }
    sep();
    if (enabled("miSelCp"))
        copy("miSelCp", false);
    for (const char *n : {"miVoltageByColor", "miPopupOldHint"})
        if (enabled(n) && selected > 0)
            copy(n);
    sep();
    if (enabled("miCompConn"))
        copy("miCompConn");
    // Visibility is tested as well as the enabled state before this one is offered.
    if (QAction *a = FindCommand(QStringLiteral("miCompState")); a && a->isVisible() && a->isEnabled())
        copy("miCompState");
    if (enabled("miExtLink"))
        copy("miExtLink");
    sep();
    // Offered without a condition, like the two selection items at the end of the menu.
    copy("miDefault");
    for (const char *n : {"miSetLayer", "miMyInsp"})
        if (enabled(n))
            copy(n);
    // The menu item is hidden, so its enabled state cannot be read back.
    if (selected == 1 && miServer->isEnabled()) {
        sep();
        copy("miMySelect", false);
    }
    sep();
    copy("miVSelect", false);
    copy("miVUnSelect", false);
    // popup() returns at once and the chosen command runs later, which is why the point and the
    // element are kept in members and not passed along.
    PopupMenuEd->popup(box->viewport()->mapToGlobal(QPoint(FPopupPoint.X, FPopupPoint.Y)));
}

// Builds the menu of a single polyline point. It shares PopupMenuEd with the element menu, and
// unlike there the point commands stay visible but greyed when they do not apply.
void TEditMnemo::ShowPointPopup(TMyControl *Line, int X, int Y)
{
    auto *pl = dynamic_cast<TMyPoliLine *>(Line);
    if (!FScrBox || !pl)
        return;
    FPopupPoint = TPoint(pl->Left() + X, pl->Top() + Y);
    FPopupComponent = TGuard<TControl>(pl);
    PopupMenuEd->clear();
    // P is the index of the clicked point, which the box keeps in CurPointNo; the split and delete
    // handlers read it from there again.
    const int n = pl->Count(), P = FScrBox->CurPointNo;
    // An item running Command under the caption of Caption's item.
    auto offer = [this](const char *command, const char *caption, bool on) {
        QAction *a = popupCopy(PopupMenuEd, QLatin1String(command), true);
        if (!a)
            return;
        if (QAction *c = FindCommand(QLatin1String(caption)))
            a->setText(c->text());
        a->setEnabled(on);
    };
    // With one candidate point the line can be split at an inner point but not at its ends: with n
    // = 5 the item is on for P from 1 to 3.
    if (pl->EqualsCount(P) <= 1) {
        offer("miSepPoliLine", "miSepPoliLine", P > 0 && P < n - 1);
    } else {
        // N is the second place where the line could be cut, the one miSepPoliLineClick uses for
        // the tail. If P is the first point, a cut at P is pointless and N is offered instead, on
        // for n = 6 and N = 3 but greyed for N = 5. If N is the last point, P alone is left.
        // Otherwise both cuts appear under their own captions.
        const int N = pl->NextEqual(P);
        if (P == 0)
            offer("miSepPoliLine2", "miSepPoliLine", N < n - 1);
        else if (N == n - 1)
            offer("miSepPoliLine1", "miSepPoliLine", true);
        else {
            offer("miSepPoliLine1", "miSepPoliLine1", true);
            if (N >= 0)
                offer("miSepPoliLine2", "miSepPoliLine2", true);
        }
    }
    // A polyline keeps at least two points, so deletion needs three or more; the handler checks
    // this again.
    offer("miDelPoliPoint", "miDelPoliPoint", n > 2);
    PopupMenuEd->popup(FScrBox->viewport()->mapToGlobal(QPoint(FPopupPoint.X, FPopupPoint.Y)));
}

// Opens the fixed table menu, which is not rebuilt. FPopupComponent has to be set before popup(),
// because opening the menu emits aboutToShow and PopupMenu2Popup then reads the table from it.
void TEditMnemo::ShowTablePopup(TMyControl *Table, int X, int Y)
{
    if (!FScrBox || !Table)
        return;
    FPopupPoint = TPoint(Table->Left() + X, Table->Top() + Y);
    FPopupComponent = TGuard<TControl>(Table);
    PopupMenu2->popup(FScrBox->viewport()->mapToGlobal(QPoint(FPopupPoint.X, FPopupPoint.Y)));
}

void TEditMnemo::PopupMenu2Popup()
{
    auto *t = dynamic_cast<TvexTable *>(PopupComponent());
    if (!t)
        return;
    // At most one of the three marks is set, as the table has one state; in any other state none
    // is.
    const TTableGridState st = t->GridState();
    FindCommand(QStringLiteral("miTextEditing"))->setChecked(st == tgsEditing);
    FindCommand(QStringLiteral("miColSizing"))->setChecked(st == tgsColSizing);
    FindCommand(QStringLiteral("miRowSizing"))->setChecked(st == tgsRowSizing);
}

// Makes the three checkable items exclusive while still allowing none: clicking an unmarked item
// switches to its mode, and clicking the marked one clears it and leaves the table in tgsPassive.
void TEditMnemo::miGridStateChange(QAction *Sender)
{
    auto *t = dynamic_cast<TvexTable *>(PopupComponent());
    if (!t || !Sender)
        return;
    QAction *edit = FindCommand(QStringLiteral("miTextEditing")), *col = FindCommand(QStringLiteral("miColSizing")),
            *row = FindCommand(QStringLiteral("miRowSizing"));
    // A checkable action has toggled itself already.
    const bool on = Sender->isChecked();
    // The marks are cleared together and the sender's is put back, so at most one remains for the
    // choice below. setChecked does not emit triggered, so this handler is not entered again.
    for (QAction *a : {edit, col, row})
        a->setChecked(false);
    Sender->setChecked(on);
    t->SetGridState(edit->isChecked()  ? tgsEditing
                    : col->isChecked() ? tgsColSizing
                    : row->isChecked() ? tgsRowSizing
                                       : tgsPassive);
}

void TEditMnemo::miAdjustBoundsClick()
{
    if (auto *t = dynamic_cast<TvexTable *>(PopupComponent()))
        t->AdjustBounds();
}

// ---------------------------------------------------------------- align, mirror, shift, grid

void TEditMnemo::AlignSelected(const QString &Name)
{
    if (!FScrBox)
        return;
    // An unknown name falls through the loop without touching the history or the selection.
    for (const TAlignCommand &c : kAlignCommands)
        if (Name == QLatin1String(c.Name)) {
            TListOfSelect *sel = FScrBox->ListOfSelect.get();
            // The history is called on both sides of the operation, so the two calls must stay
            // around it. False stands for the selection here, as miAlignGridClick passes true for
            // the whole drawing.
            FEditHist->AddAlignHistItem(false);
            (sel->*c.Op)();
            FEditHist->AfterAlignHistItem();
            // The selection is dropped afterwards, so a further align command needs a new one.
            mUnSelectAllClick();
            return;
        }
}

// Shows a state without running the command: setChecked does not emit triggered. tbAlignClick
// calls it on another window when it takes the tool window away from there.
void TEditMnemo::SetAlignChecked(bool Value)
{
    miAlign->setChecked(Value);
    // setChecked has no effect on an action that is not checkable.
    tbAlign->setCheckable(true);
    tbAlign->setChecked(Value);
}

// Shows or hides the align tool window, which the editor windows share: an existing one is reused
// and moved to the window that asks for it.
void TEditMnemo::tbAlignClick(QAction *Sender)
{
    // The menu item and the tool button toggle themselves when triggered; the
    // command alone decides their state, for the element menu's copy too.
    if (Sender && Sender->isCheckable())
        Sender->setChecked(!Sender->isChecked());
    // The menu item and the button are handled as a pair; from here on miAlign's state says
    // whether to show or hide.
    mitbClick(miAlign, tbAlign);
    TFAlignSelComp *f = FindAlignSelComp();
    if (!f)
        f = new TFAlignSelComp;
    if (!miAlign->isChecked()) {
        f->hide();
        return;
    }
    // Another window that had it shows "Выровнять" off.
    if (f->Window() && f->Window() != this)
        f->Window()->SetAlignChecked(false);
    // A tool window of this window: it stays above it.
    if (f->parentWidget() != this)
        f->setParent(this, f->windowFlags() | Qt::Tool);
    // Comes before refreshArrangeCommands, which touches the tool window's buttons only if its
    // Window() is this one.
    f->Wire(this);
    f->setWindowIcon(windowIcon());
    refreshArrangeCommands();
    // Needed even if the tool window was already on screen, because setParent hides a widget.
    f->show();
}

// Mirrors the selected elements about a line through the point where the context menu was opened.
void TEditMnemo::miMirrorClick(bool LeftRight)
{
    if (!FScrBox)
        return;
    TMSB *box = FScrBox.get();
    // A copy of the list, so the mirroring does not depend on the selection staying as it is.
    const std::vector<TControl *> items = box->ListOfSelect->Items();
    // The click is relative to the visible area, so the scroll position is added: scrolled by 300
    // and clicked at 120, the axis lies at 420.
    const int axis = LeftRight ? box->PositionHSB() + FPopupPoint.X : box->PositionVSB() + FPopupPoint.Y;
    // The entry is made before the elements move, with the axis the mirroring itself uses.
    FEditHist->AddMirrorHistItem(LeftRight, axis);
    if (LeftRight)
        MirrorLeftRight(box, axis, items);
    else
        MirrorTopBottom(box, axis, items);
    box->viewport()->update();
    RefreshCommands();
}

// Direction is the code from buildArrangeCommands, 1 to 4 for up, down, left and right.
void TEditMnemo::miShiftClick(int Direction)
{
    if (!FScrBox || FScrBox->ListOfSelect->Count() == 0)
        return;
    FScrBox->ListOfSelect->ShiftSel(Direction);
    FScrBox->viewport()->update();
    RefreshCommands();
}

void TEditMnemo::miAlignGridClick(bool SelectedOnly)
{
    // Does nothing while the grid is not shown, so elements are not moved to lines the user cannot
    // see.
    if (!VPanelExist() || !FScrBox->ShowGrid())
        return;
    TMSB *box = FScrBox.get();
    FEditHist->AddAlignHistItem(!SelectedOnly);
    AlignElementsToGrid(box, box->Grid()->GridWidth(), box->Grid()->GridHeight(), SelectedOnly);
    FEditHist->AfterAlignHistItem();
    RefreshCommands();
}

void TEditMnemo::miAlignPoliLineClick()
{
    if (!FScrBox)
        return;
    // The dialog is created on first use and kept in FAlignPoliLine, so later calls find it again;
    // Prepare then gives it the current grid sizes.
    auto *dlg = qobject_cast<TfmAlignPoliLine *>(FAlignPoliLine.data());
    if (!dlg) {
        dlg = new TfmAlignPoliLine(this);
        FAlignPoliLine = dlg;
    }
    const int gw = FScrBox->Grid()->GridWidth(), gh = FScrBox->Grid()->GridHeight();
    dlg->Prepare(gw, gh);
    if (ExecModal(dlg) != mrOk)
        return;
    int dX = 0, dY = 0;
    // Fills dX and dY from the dialog's choices and the grid sizes; both are passed on to
    // AlignPoliline.
    dlg->Limits(gw, gh, dX, dY);
    // With the box ticked the polylines among the selected elements are aligned and other kinds
    // skipped; otherwise just the one the menu was opened on, selected or not.
    if (dlg->cbAll->isChecked()) {
        for (TControl *c : FScrBox->ListOfSelect->Items())
            if (auto *pl = dynamic_cast<TMyPoliLine *>(c))
                AlignPoliline(pl, dX, dY);
    } else if (auto *pl = dynamic_cast<TMyPoliLine *>(PopupComponent())) {
        AlignPoliline(pl, dX, dY);
    }
    FScrBox->viewport()->update();
}

// ---------------------------------------------------------------- extension and scaling

void TEditMnemo::ExtendScheme(bool Vertical, int From, int Delta)
{
    if (!FScrBox || Delta == 0)
        return;
    // The topology is recommended here, not required: the answer of BuildTopo is ignored and the
    // extension goes on, unlike in miCrossLineArcClick.
    if (!FScrBox->IsTopology(false))
        BuildTopo(QStringLiteral("Для коррекного расширения мнемосхемы") + CRLF +
                  QStringLiteral("рекомендуется  построить  топологию!"));
    TWaitCursor wait;
    QString error;
    // The leading colons pick the global function; without them the name would mean this member.
    // On failure the message is shown and neither the history nor the jump targets are touched.
    if (!::ExtendScheme(FScrBox.get(), Vertical, From, Delta, &error)) {
        ShowMessageAtMouse(error);
        return;
    }
    // The history gets position and amount in the pair of its axis, with zeros for the other. The
    // jump targets need From plus the scroll position: 100 in a view scrolled by 250 is 350.
    if (Vertical) {
        FEditHist->AddMnemoExtHistItem(0, From, 0, Delta);
        ShiftJumpTargets(FScrBox.get(), 0, 0, From + FScrBox->PositionVSB(), Delta);
    } else {
        FEditHist->AddMnemoExtHistItem(From, 0, Delta, 0);
        ShiftJumpTargets(FScrBox.get(), From + FScrBox->PositionHSB(), Delta, 0, 0);
    }
    RefreshCommands();
}

void TEditMnemo::miExtendClick(bool Vertical)
{
    if (!FScrBox)
        return;
    // A reference to the member for this direction, so the last amount entered is offered next
    // time, separately for width and height.
    int &last = Vertical ? dY__ : dX__;
    // The query edits this copy, so cancelling leaves the remembered amount as it was. Negative
    // amounts are accepted too.
    int amount = last;
    // A cancel changes and records nothing.
    if (!InputNumberQuery(Vertical ? QStringLiteral("Расширить по вертикали") : QStringLiteral("Расширить по горизонтали"),
                          QStringLiteral("На сколько пикселей:"), amount, -MaxStreamCoord, MaxStreamCoord, 1))
        return;
    last = amount;
    if (amount == 0)
        return;
    ExtendScheme(Vertical, Vertical ? FPopupPoint.Y : FPopupPoint.X, amount);
}

void TEditMnemo::ScaleLocations(bool ByX, bool ByY)
{
    if (!FScrBox)
        return;
    QString text = QStringLiteral("100");
    if (!InputQuery(QStringLiteral("Масштабировать расположение элементов"), QStringLiteral("Масштаб (%)"), text))
        return;
    // ParsePercent fills either k or the error text, and a bad entry ends the command before
    // anything moves.
    int k = 100;
    QString error;
    if (!ParsePercent(text, k, error)) {
        ShowMessageAtMouse(error);
        return;
    }
    // The axis not asked for stays at 100 percent: 150 entered for X gives kX = 150 and kY = 100.
    const int kX = ByX ? k : 100, kY = ByY ? k : 100;
    TWaitCursor wait;
    // The history entry is passed in as a callback, so the global function determines when it is
    // made.
    if (!::ScaleLocations(FScrBox.get(), kX, kY, &error, [&] { FEditHist->AddScaleLctnHistItem(kX, kY); })) {
        ShowMessageAtMouse(error);
        return;
    }
    RefreshCommands();
}

void TEditMnemo::miMakeContainerClick(bool Make)
{
    if (!FScrBox)
        return;
    // SetAsContainer changes the flag that refreshArrangeCommands reads, so the refresh below
    // swaps which of the two container items is enabled.
    FScrBox->ListOfSelect->SetAsContainer(Make);
    FScrBox->viewport()->update();
    refreshArrangeCommands();
}

// ---------------------------------------------------------------- polyline points

void TEditMnemo::miSepPoliLineClick(bool Tail)
{
    auto *pl = dynamic_cast<TMyPoliLine *>(PopupComponent());
    if (!FScrBox || !pl)
        return;
    // The index of the cut: the clicked point, or for the tail the one NextEqual gives. With
    // CurPointNo 2 and NextEqual 4 the head command cuts at 2 and the tail command at 4.
    const int S = Tail ? pl->NextEqual(FScrBox->CurPointNo) : FScrBox->CurPointNo;
    TMyPoliLine *np = SplitPolyline(pl, S);
    if (!np)
        return;
    // The new polyline gets its mouse handlers here, as do the results of merging and conversion.
    if (FMouseEdit)
        FMouseEdit->InstallHandlers(np);
    // The new part takes its visibility from the current layer list, if there are layers.
    if (cbLrs->count() > 0) {
        TLayersList layers;
        GetLayerItems(layers);
        np->SetVisSend(&layers);
    }
    FScrBox->SetChildOrder(np, 0);
    // Both parts store their initial values with the same scroll position, the old one too because
    // it has just lost points.
    const TPoint s(FScrBox->PositionHSB(), FScrBox->PositionVSB());
    pl->SaveInitValues(s);
    np->SaveInitValues(s);
    FEditHist->AddSepPolylineHistItem(pl, np, S);
    FScrBox->viewport()->update();
    RefreshCommands();
}

void TEditMnemo::miDelPoliPointClick()
{
    auto *pl = dynamic_cast<TMyPoliLine *>(PopupComponent());
    if (!FScrBox || !pl || pl->Count() <= 2)
        return;
    const int k = FScrBox->CurPointNo;
    // CurPointNo belongs to the box and not to this polyline, so it is checked against the point
    // count before use.
    if (k < 0 || k >= pl->Count())
        return;
    // Recorded before Delete, because the coordinates of point k can be read only while it still
    // exists.
    FEditHist->AddPointHistItem(TEditAction::edDelPoint, pl, pl->GetAPoint(k), k);
    pl->Delete(k);
    pl->SaveInitValues(TPoint(FScrBox->PositionHSB(), FScrBox->PositionVSB()));
    FScrBox->viewport()->update();
    RefreshCommands();
}

// ---------------------------------------------------------------- crossings, merging, conversion

void TEditMnemo::miCrossLineStdClick()
{
    if (!FScrBox)
        return;
    TWaitCursor wait;
    // Taking the arcs off needs no topology, in contrast to adding them.
    RemoveCrossArcs(FScrBox.get());
    FScrBox->viewport()->update();
}

void TEditMnemo::miCrossLineArcClick()
{
    if (!FScrBox)
        return;
    // Hops of an earlier run leave the topology behind the drawing: the
    // command takes them off and brings the topology up to date itself.
    if (!FScrBox->IsTopology(false) && !BuildTopo(topologyNeeded()))
        return;
    TWaitCursor wait;
    AddCrossArcs(FScrBox.get());
    FScrBox->viewport()->update();
}

// The clicked element is the base of the merge; if it is not a TMyComponent the cast gives null
// and MergeLinesFrom returns false.
void TEditMnemo::miMergeLinesClick(bool Selected)
{
    MergeLinesFrom(dynamic_cast<TMyComponent *>(PopupComponent()), Selected);
}

// Merges lines starting from base, either within the former selection or with no list given.
// Returns false for a missing base, a missing topology or a reported error, and true otherwise,
// even if no resulting line came back.
bool TEditMnemo::MergeLinesFrom(TMyComponent *base, bool Selected)
{
    if (!FScrBox || !base)
        return false;
    if (!FScrBox->IsTopology(false) && !BuildTopo(topologyNeeded()))
        return false;
    // The selected elements are copied before the selection is cleared on the next line; taken
    // afterwards the list would no longer hold them.
    const std::vector<TControl *> list = FScrBox->ListOfSelect->Items();
    mUnSelectAllClick();
    const TMergeResult r = MergeLines(FScrBox.get(), Selected ? &list : nullptr, base);
    if (!r.Error.isEmpty()) {
        ShowMessageAtMouse(r.Error);
        return false;
    }
    // The resulting line may be null without an error, so its handlers and its place in the child
    // order are set only when there is one.
    if (r.Result) {
        if (FMouseEdit)
            FMouseEdit->InstallHandlers(r.Result);
        FScrBox->SetChildOrder(r.Result, 0);
    }
    FScrBox->viewport()->update();
    RefreshCommands();
    return true;
}

void TEditMnemo::miConvToPolyClick()
{
    auto *line = dynamic_cast<TLine *>(PopupComponent());
    if (!FScrBox || !line)
        return;
    // The line leaves the selection, both its own flag and the list, before the conversion; after
    // ConvertToPoly the pointer is not used again.
    line->SetSelect(false);
    selectionDone(FScrBox->ListOfSelect->SetSel(line, false));
    TMyPoliLine *pl = ConvertToPoly(line, ElementBorderWidth);
    if (FMouseEdit)
        FMouseEdit->InstallHandlers(pl);
    FScrBox->SetChildOrder(pl, 0);
    // Stored with the scroll position, as for the other polylines changed by these commands.
    pl->SaveInitValues(TPoint(FScrBox->PositionHSB(), FScrBox->PositionVSB()));
    FScrBox->viewport()->update();
    RefreshCommands();
}

void TEditMnemo::miPopupOldHintClick()
{
    if (!FScrBox)
        return;
    TWaitCursor wait;
    // Goes through the whole selection, not just the clicked element. Elements lacking the mcsTMA
    // style or with a TMA of other than 8 characters are passed over.
    for (TControl *c : FScrBox->ListOfSelect->Items())
        if (auto *e = dynamic_cast<TMyControl *>(c);
            e && e->MyControlStyle().contains(mcsTMA) && e->TMA().size() == 8)
            Add_Hint(e, SignTable.get());
}
