// The Debug commands that replace elements of the open scheme by another
// kind, and the bulk settings beside them. They record no undo history: the
// scheme stays modified until the user saves it.

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "window/Editmnm.h"
#include "window/Editmnm_TopoCommands.h"
#include "window/ElementReplacements.h"
#include "window/SectionLinkNames.h"
#include "window/WaitCursor.h"

#include <QDialog>
#include <QMenu>

// Simple replacements share the replace helper; those that need topology, a border width or other
// arguments have handlers of their own.
void TEditMnemo::addReplacementItems(QMenu *Menu)
{
    // Turns a converter function into a menu handler. Change is captured by value because the
    // handler runs long after this call has ended. The scheme is tested at click time, since none
    // may be open when the menu is built.
    auto replace = [this](int (*Change)(TMyScrollBox *)) {
        return [this, Change] {
            if (!FScrBox)
                return;
            Change(FScrBox.get());
            RefreshCommands();
        };
    };
    addDebugItem(Menu, "miBusIsTrans", QStringLiteral("Шины ТП --> трансформаторы"), [this] {
        if (!FScrBox)
            return;
        // BuildTopo is called only when the scheme has no topology yet; if it returns false, the
        // replacement is not started.
        if (!FScrBox->IsTopology(true) &&
            !BuildTopo(QStringLiteral(
                "Для выполнения этой операции должна\r\nбыть построена топология мнемосхемы.")))
            return;
        // Created only after the topology step, so the wait cursor covers just the replacement.
        TWaitCursor wait;
        BusesToTransformers(FScrBox.get(), ElementBorderWidth);
        RefreshCommands();
    });
    addDebugItem(Menu, "miPoliDopLine", QStringLiteral("Установить Доп. область у полилиний"), [this] {
        if (FScrBox)
            SetPolylineBorders(FScrBox.get(), ElementBorderWidth);
    });
    addDebugItem(Menu, "N30", QStringLiteral("Измерения вместо кнопок"), replace(ButtonsToMeasurements));
    addDebugItem(Menu, "N32", QStringLiteral("Заземляющий нож вместо Разъединитель+Земля"),
                 replace(GroundsToShortGrounds));
    addDebugItem(Menu, "N76", QStringLiteral("Разъединитель+Земля вместо Заземляющий нож"),
                 replace(ShortGroundsToGrounds));
    addDebugItem(Menu, "N33", QStringLiteral("Разъединитель (рубильник) вместо Разъединитель"),
                 replace(KnivesToSwitches));
    addDebugItem(Menu, "N33a", QStringLiteral("Разъединитель вместо Разъединитель (рубильник)"),
                 replace(SwitchesToKnives));
    addDebugItem(Menu, "miSkis", QStringLiteral("\"Лыжи\" вместо Разъединитель"), replace(SwitchesToSkis));
    addDebugItem(Menu, "miTrapInstAny", QStringLiteral("Трапеция вместо \"Прочее\""),
                 replace(HintedAnysToTrapeziums));
    addDebugItem(Menu, "miRectInstAny", QStringLiteral("Прямоугольник вместо \"Прочее\""), [this] {
        // Unlike the simple replacements this one depends on how elements are joined, so it stops
        // unless the topology is valid.
        if (!FScrBox || !FTopoCommands || !FTopoCommands->needValidTopology())
            return;
        TWaitCursor wait;
        JoinedAnysToRectangles(FScrBox.get());
        RefreshCommands();
    });
    addDebugItem(Menu, "miScaleMnm", QStringLiteral("Масштабировать расположение элементов"),
                 [this] { ScaleLocations(true, true); });
}

// Goes through the elements one by one, proposes a name for each that SectionLinkProposal accepts,
// and returns how many the user agreed to. It returns 0 without a scheme or a valid topology.
int TEditMnemo::miSDinstBDClick()
{
    if (!FScrBox || !FTopoCommands || !FTopoCommands->needValidTopology())
        return 0;
    TMSB *box = FScrBox.get();
    int renamed = 0;
    for (int i = 0; i < box->ResourceCount(); ++i) {
        TMyComponent *e = box->GetResource(i);
        TSectionLinkName name;
        if (!e || !SectionLinkProposal(box, e, name))
            continue;
        // The view moves to the element before the question, so the user can see what is being
        // renamed.
        box->CursorToComp(e);
        // The question stays clear of the element the view was scrolled to.
        auto dialog = CreateMessageDialog(name.Question(), mtConfirmation, {mbYes, mbNo});
        // On a first monitor 1920 wide the dialog goes to x = 960, y = 100. With no monitor listed
        // the width counts as 0.
        dialog->move(MonitorRects().value(0).width() / 2, 100);
        TDialogQuestion question;
        question.Kind = dkMessage;
        question.Caption = dialog->windowTitle();
        question.Text = name.Question();
        question.DlgType = mtConfirmation;
        question.Buttons = {mbYes, mbNo};
        // Any answer but Yes skips this element only; the loop goes on to the next.
        if (ExecQuestion(dialog.get(), question) != mrYes)
            continue;
        // The new hint has two lines, First above Own, and replaces the old one.
        e->SetMyHint(name.First + QStringLiteral("\r\n") + name.Own);
        // Renamed elements are left selected, which shows the user what changed. One that was
        // selected already is not entered again.
        if (!e->Select()) {
            e->SetSelect(true);
            box->ListOfSelect->SetSel(e, true);
        }
        ++renamed;
    }
    // Redraw and refresh come once, after the last question, even if nothing was renamed.
    box->Invalidate();
    RefreshCommands();
    return renamed;
}
