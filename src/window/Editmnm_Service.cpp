// The binding checks of the "&Сервис" menu: visibility filters by binding,
// elements sharing a TMA, numbering of additional TMAs and the comparison of
// two open schemes.

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/model/LayersGrid.h"
#include "elements/model/MyComp.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/OracleSession.h"
#include "telemetry/SignTable.h"
#include "topology/BindingChecks.h"
#include "window/ControlPointAreas.h"
#include "window/Editmnm.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/WaitCursor.h"

#include "window/TopoLogPanel.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

namespace
{

// Collects the elements of a canvas in component order, leaving out components that are not
// TMyControl. The pointers are borrowed, so the list may be used only while the canvas keeps its
// components.
QList<TMyControl *> elementsOf(TMyScrollBox *Box)
{
    QList<TMyControl *> out;
    for (int i = 0; i < Box->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(Box->Components(i)))
            out << e;
    return out;
}

// Indexed by TBindingFilter, so the order has to follow that enumeration. The captions in
// buildServiceCommands follow the same order.
const char *const kFilterNames[] = {"miCheckTMA", "miCheckNotTMA", "miCheckNotURI", "miShowStatic"};

} // namespace

void TEditMnemo::buildServiceCommands()
{
    auto make = [this](const char *Name, const QString &Caption, bool Checkable) {
        auto *a = new QAction(Caption, this);
        a->setObjectName(QLatin1String(Name));
        a->setCheckable(Checkable);
        return a;
    };
    // The two binding views are one radio group; each filter restores the
    // layers' visibility when switched off.
    auto *bindings = new QActionGroup(this);
    // ExclusiveOptional lets a click on the checked view uncheck it. Under plain exclusive
    // grouping one of the two views could not be switched off again from the menu.
    bindings->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const QString captions[] = {
        QStringLiteral("&Контроль привязок"), QStringLiteral("&Показать непривязанное"),
        QStringLiteral("Показать элементы сети без URI"), QStringLiteral("Показать статические объекты")};
    for (int f = bfNotInMain; f <= bfStatic; ++f) {
        QAction *a = make(kFilterNames[f], captions[f], true);
        // The group holds the filters up to bfUnbound. When it unchecks one because the other was
        // clicked, triggered is not emitted for the first, which does no harm: the new filter sets
        // the visibility of all elements anew.
        if (f <= bfUnbound)
            bindings->addAction(a);
        if (f == bfStatic)
            a->setVisible(false); // shown with the Debug menu
        // The signal is triggered, not toggled: setChecked in SetBindingFilter emits only toggled,
        // so it does not call the filter a second time.
        connect(a, &QAction::triggered, this,
                [this, f](bool on) { SetBindingFilter(TBindingFilter(f), on); });
        PlaceMenuItem(a);
    }

    QAction *areas = make("miViewLinkCP", QStringLiteral("Показать привязки к КП"), true);
    connect(areas, &QAction::triggered, this, &TEditMnemo::miViewLinkCPClick);
    PlaceMenuItem(areas);

    auto *duple = new QMenu(QStringLiteral("Поиск элементов с одинаковым ТМА"), this);
    duple->setObjectName(QStringLiteral("miFindDupleTMA"));
    const QString modes[] = {QStringLiteral("Основной ТМА"), QStringLiteral("Расширенный ТМА")};
    for (int mode = 0; mode < 2; ++mode) {
        QAction *a = duple->addAction(modes[mode]);
        a->setObjectName(mode == 0 ? QStringLiteral("miFindDupleTMA0") : QStringLiteral("miFindDupleTMA1"));
        connect(a, &QAction::triggered, this, [this, mode] { miFindDupleTMAClick(mode); });
    }
    PlaceMenu(duple);

    auto *sub = new QMenu(QStringLiteral("Присвоение добавочных ТМА"), this);
    sub->setObjectName(QStringLiteral("miGenSubTMA"));
    QAction *cur = make("miGenSubTMA_Curr", QStringLiteral("Для текущей мнемосхемы"), false);
    QAction *all = make("miGenSubTMA_All", QStringLiteral("Для всех мнемосхем"), false);
    sub->addAction(cur);
    sub->addAction(all);
    connect(cur, &QAction::triggered, this, &TEditMnemo::miGenSubTMA_CurrClick);
    connect(all, &QAction::triggered, this, &TEditMnemo::miGenSubTMA_AllClick);
    PlaceMenu(sub);

    QAction *compare = make("miCompareMnemo", QStringLiteral("Сравнить мнемосхемы"), false);
    connect(compare, &QAction::triggered, this, &TEditMnemo::miCompareMnemoClick);
    PlaceMenuItem(compare);
}

// Takes back what a binding filter did to visibility, by handing each element the layer list
// again.
void TEditMnemo::restoreLayerVisibility()
{
    if (!FScrBox)
        return;
    TLayersList layers;
    const bool known = cbLrs->count() > 0;
    if (known)
        GetLayerItems(layers);
    for (TMyControl *e : elementsOf(FScrBox.get())) {
        // Without layer names the scheme is shown whole, as when it is read.
        if (known)
            e->SetVisSend(&layers);
        else
            e->SetInvisible(false);
    }
}

// Switches one filter on or off. The menu check is set first, so it is right also when code calls
// this or when no canvas is open.
void TEditMnemo::SetBindingFilter(TBindingFilter Filter, bool On)
{
    if (QAction *a = FindCommand(QLatin1String(kFilterNames[Filter])))
        a->setChecked(On);
    if (!FScrBox)
        return;
    // The static view also switches the way elements are painted, so ShowStatic handles both its
    // on and off states.
    if (Filter == bfStatic) {
        ShowStatic(On);
        return;
    }
    if (!On) {
        restoreLayerVisibility();
        FScrBox->Invalidate();
        return;
    }
    for (TMyControl *e : elementsOf(FScrBox.get())) {
        bool shown = false;
        switch (Filter) {
        case bfNotInMain:
            // Shows elements whose TMA is not found: r starts out empty, and the element is shown
            // if r.TMA is still empty after the lookup. Without a signal table this means every
            // element that has a TMA. Elements without one stay hidden in this view.
            if (e->MyControlStyle().contains(mcsTMA) && !e->TMA().isEmpty()) {
                TSignRec r;
                if (SignTable)
                    SignTable->GetValue_(e->TMA(), r);
                shown = r.TMA.isEmpty();
            }
            break;
        case bfUnbound:
            // A TMA counts as bound only at exactly 8 characters, so an empty one and one of 7
            // characters are both shown.
            shown = e->MyControlStyle().contains(mcsTMA) && e->TMA().size() != 8;
            break;
        case bfNoURI: {
            auto *c = dynamic_cast<TMyComponent *>(e);
            // Only elements of an electric or hydro chain can appear. One that is not a
            // TMyComponent has no URI to ask for and is shown, as is one whose URI is zero or
            // negative.
            shown =
                (e->MyKindFlags().contains(mkfElectricChain) || e->MyKindFlags().contains(mkfHydroChain)) &&
                (!c || c->URI() <= 0);
            break;
        }
        case bfStatic:
            break;
        }
        // Visibility is set both ways for each element, so the result does not depend on the
        // layers or on the filter used before.
        e->SetInvisible(!shown);
    }
    FScrBox->Invalidate();
}

void TEditMnemo::ShowStatic(bool Value)
{
    if (!FScrBox)
        return;
    // Switching off first restores the layers and then ends web painting. Switching on skips the
    // layers and shows every element, hidden layers included.
    if (!Value)
        restoreLayerVisibility();
    for (TMyControl *e : elementsOf(FScrBox.get())) {
        if (Value)
            e->SetInvisible(false);
        e->SetWebPainting(Value);
    }
    FScrBox->Invalidate();
}

void TEditMnemo::miFindDupleTMAClick(int Mode)
{
    if (QMenu *m = FindMenu(QStringLiteral("miFindDupleTMA")))
        m->menuAction()->setData(Mode);
    if (!FScrBox)
        return;
    QStringList lines;
    {
        // The inner block ends the wait cursor before the message below can open.
        TWaitCursor wait;
        const TPoint scroll = FScrBox->ScrollPositions();
        FindDupleTMA(elementsOf(FScrBox.get()), Mode == 1, scroll.X, scroll.Y, lines);
    }
    FScrBox->Invalidate();
    if (lines.isEmpty()) {
        MessageDlgAtMouse(QStringLiteral("Элементы с одинаковыми ТМА не обнаружены."), mtInformation, mbOK,
                          0);
        return;
    }
    if (FTopoCommands) {
        // The log is cleared first, so it holds the result of this search alone.
        FTopoCommands->pnTopoLog->Clear();
        FTopoCommands->ShowLog(lines, true);
    }
}

void TEditMnemo::miGenSubTMA_CurrClick()
{
    if (!FScrBox)
        return;
    TWaitCursor wait;
    GenSubTMA(elementsOf(FScrBox.get()));
    FScrBox->Invalidate();
}

void TEditMnemo::miGenSubTMA_AllClick()
{
    RunSchemePass(
        QStringLiteral("Присвоение добавочных ТМА"), [](TMyScrollBox *Box) { GenSubTMA(elementsOf(Box)); },
        spsChanged);
}

// Compares the main window's scheme with another. Run from the main window, it takes the first
// occupied slot from 2 to 4; run elsewhere, it takes the calling window. With slots 1, 3 and 4
// open, a call from 1 compares with 3 and a call from 4 compares with 4.
void TEditMnemo::miCompareMnemoClick()
{
    TEditMnemo *first = EditMnemoTable[1];
    TEditMnemo *other = nullptr;
    if (first == this) {
        for (int i = 2; i <= 4 && !other; ++i)
            other = EditMnemoTable[i];
    } else {
        other = this;
    }
    if (!first || !other || !first->FScrBox || !other->FScrBox)
        return;
    for (TEditMnemo *w : {first, other}) {
        // Old selections are dropped in both windows, so what is selected afterwards is the result
        // of the comparison. Both views also start from the same corner.
        w->mUnSelectAllClick();
        w->FScrBox->HorzScrollBar()->SetPosition(0);
        w->FScrBox->VertScrollBar()->SetPosition(0);
    }
    const QList<TMyControl *> a = elementsOf(first->FScrBox.get());
    const QList<TMyControl *> b = elementsOf(other->FScrBox.get());
    QList<bool> differs, unmatched;
    CompareSchemes(a, b, differs, unmatched);
    // Flags[i] belongs to Elements[i], so the two lists must have the same order and length. The
    // first window gets the elements that differ, the other those without a match.
    auto mark = [](TEditMnemo *W, const QList<TMyControl *> &Elements, const QList<bool> &Flags) {
        TListOfSelect *sel = W->FScrBox->ListOfSelect.get();
        for (int i = 0; i < Elements.size(); ++i)
            if (Flags[i]) {
                Elements[i]->SetSelect(true);
                sel->AddSel(Elements[i]);
            }
        W->selectionDone(sel->Count());
    };
    mark(first, a, differs);
    mark(other, b, unmatched);
    miSaveAnotherSel->setChecked(true);
    // setChecked does not emit triggered, so the command's handler is called directly.
    miSaveAnotherSelClick();
}

void TEditMnemo::miViewLinkCPClick(bool On)
{
    if (QAction *a = FindCommand(QStringLiteral("miViewLinkCP")))
        a->setChecked(On);
    if (!FScrBox)
        return;
    if (!On) {
        HideControlPointAreas(FScrBox.get());
        return;
    }
    TOracleSession *session = FOracleBase ? FOracleBase->ADatabase : nullptr;
    if (!session || !session->Connected())
        return;
    // OK takes the lines into account; No, or closing the question, leaves them out. It is asked
    // before the wait cursor is set.
    const bool withLines =
        MessageDlgAtMouse(QStringLiteral("С учетом линий?"), mtInformation, {mbNo, mbOK}, 0) == mrOk;
    try {
        TWaitCursor wait;
        ShowControlPointAreas(FScrBox.get(), session, withLines, ElementBorderWidth);
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), QString());
    }
}

void TEditMnemo::askKeepControlPointAreas()
{
    const QAction *a = FindCommand(QStringLiteral("miViewLinkCP"));
    // The question makes sense only in single-scheme work, with the command checked and rectangles
    // really on the canvas. In a run over all schemes FCopyOne is false and nothing is asked.
    if (!FScrBox || !FCopyOne || !a || !a->isChecked() || !HasControlPointAreas(FScrBox.get()))
        return;
    if (MessageDlgAtMouse(QStringLiteral("Сохранять выделение областей КП ?"), mtConfirmation, {mbYes, mbNo}, 0) ==
        mrYes)
        KeepControlPointAreas(FScrBox.get());
}
