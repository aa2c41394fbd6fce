/*
 * Opens the telemetry dialogs of the editor window and writes an element's design as text. Three
 * dialogs are created at first use and kept in program-wide guarded pointers shared by the editor
 * windows, while the name and kind dialog lives on the stack for one modal run. Commands that need
 * a selection take it from the window's scroll box and stop early when it is empty.
 * ElementDesignText reads the properties by name and feeds the dialog behind miMySelect.
 */
#include "window/Editmnm_TmaDialogs.h"

#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/model/MyControl.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "properties/InspEngine.h"
#include "telemetry/ManHintText.h"
#include "telemetry/Name_Kind.h"
#include "telemetry/SelCp.h"
#include "telemetry/UpdateKnd.h"
#include "window/Editmnm.h"

#include <QAction>
#include <QPointer>
#include <QStatusBar>

namespace
{

// One program-wide instance of each.
QPointer<TFSelCp> FSelCp;
// A QPointer turns null when its dialog is deleted, so the null test before each use also covers a
// dialog that has gone away and makes a new one.
QPointer<TF_UpdateKnd> F_UpdateKnd;
QPointer<TfmManHintText> fmManHintText;

// The properties a signal kind's design is made of, in order.
const char *const kDesignProps[] = {
    "BVShape",      "BVStyle",        "FrameSize",          "Font",    "FontIn",      "ParentFont",
    "ParentFontIn", "ShapeAlignment", "ShapeAlignPosition", "Color",   "Transparent", "ParentColor",
    "Vformat",      "PctHeight",      "PctWidth",           "AutoSize"};
const char *const kFontProps[] = {"Charset", "Color", "Height", "Name", "Style"};

// A window without a scroll box or selection list counts as having nothing selected.
int selectedCount(TEditMnemo *W)
{
    TMSB *box = W->VScrollBox();
    return box && box->ListOfSelect ? box->ListOfSelect->Count() : 0;
}

void miSelCpClick(TEditMnemo *W)
{
    if (!FSelCp) {
        FSelCp = new TFSelCp;
        // Closing must only hide this dialog, because the same instance is shown again on the next
        // click.
        FSelCp->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // The dialog can outlive the window that opened it. The guarded pointer makes both callbacks
    // do nothing then, and setting them on each click ties the dialog to the window used last.
    QPointer<TEditMnemo> w(W);
    FSelCp->SelectCP = [w](const QString &CP, bool Keep) {
        if (w)
            w->mSelectCP(CP, Keep);
    };
    FSelCp->SelectAllCP = [w](const QString &CP) {
        if (w)
            w->mSelectAllCP(CP);
    };
    W->statusBar()->showMessage(QStringLiteral("Выделено ") + QString::number(selectedCount(W)));
    FSelCp->show();
    FSelCp->raise();
}

void miMySelectClick(TEditMnemo *W)
{
    TMSB *box = W->VScrollBox();
    if (!box || !box->ListOfSelect || box->ListOfSelect->Count() == 0)
        return;
    // Only the first selected element serves as the sample, however many are selected.
    auto *e = dynamic_cast<TMyControl *>(box->ListOfSelect->GetControl(0));
    if (!e)
        return;
    if (!F_UpdateKnd)
        F_UpdateKnd = new TF_UpdateKnd;
    // ElementDesignText puts "|" between entries; the one added here closes the last entry as
    // well.
    F_UpdateKnd->KodeString = ElementDesignText(e) + QLatin1Char('|');
    ExecModal(F_UpdateKnd);
}

} // namespace

void ManHintTextCommand(TEditMnemo *W)
{
    TMSB *box = W->VScrollBox();
    if (!box)
        return;
    if (selectedCount(W) == 0) {
        MessageDlgAtMouse(QStringLiteral("Нет выделенных элементов, однако"), mtInformation, {mbOK}, 0);
        return;
    }
    if (!fmManHintText)
        fmManHintText = new TfmManHintText;
    fmManHintText->Canvas = box;
    QPointer<TEditMnemo> w(W);
    fmManHintText->OnChanged = [w] {
        if (w && w->VScrollBox())
            w->VScrollBox()->Invalidate();
    };
    fmManHintText->SetCompList(box->ListOfSelect->Items());
    fmManHintText->show();
    fmManHintText->raise();
}

void NameKindCommand(TEditMnemo *W)
{
    // The pointers are tested from left to right before Connected() is asked, so starting without
    // a database ends here quietly.
    if (!FOracleBase || !FOracleBase->ADatabase || !FOracleBase->ADatabase->Connected())
        return;
    TF_Name_Kind f(W);
    ExecModal(&f);
}

// Walks kDesignProps in order and skips properties the element lacks. A skipped one still counts
// as the first entry, so an element without BVShape gets a text that begins with "|".
QString ElementDesignText(const TMyControl *E)
{
    auto *inst = const_cast<TMyControl *>(E);
    bool first = true;
    QString out;
    for (const char *name : kDesignProps) {
        const QString p = QLatin1String(name);
        QString text;
        const TPropPath path = FindPropPath(inst, p);
        if (!path.Info) {
            first = false;
            continue;
        }
        // The prefix test catches Font and FontIn but not ParentFont. Such a property is written
        // as its parts, for example "Font.Color=...|Font.Height=...", and parts that are not found
        // are left out.
        if (p.startsWith(QLatin1String("Font"))) {
            QStringList sub;
            for (const char *s : kFontProps) {
                const TPropPath sp = FindPropPath(inst, p + QLatin1Char('.') + QLatin1String(s));
                if (sp.Info)
                    sub << p + QLatin1Char('.') + QLatin1String(s) + QLatin1Char('=') +
                               PropValueText(sp.Instance, *sp.Info);
            }
            text = sub.join(QLatin1Char('|'));
        } else {
            text = p + QLatin1Char('=') + PropValueText(path.Instance, *path.Info);
        }
        // The first entry stands alone; every later one follows a "|".
        out += first ? text : QLatin1Char('|') + text;
        first = false;
    }
    return out;
}

void BuildTmaDialogCommands(TEditMnemo *W)
{
    auto *selCp = new QAction(QStringLiteral("Работа с КП..."), W);
    selCp->setObjectName(QStringLiteral("miSelCp"));
    QObject::connect(selCp, &QAction::triggered, W, [W] { miSelCpClick(W); });
    W->PlaceMenuItem(selCp);
    auto *mySelect = new QAction(QStringLiteral("Подобное при выборке измерений"), W);
    mySelect->setObjectName(QStringLiteral("miMySelect"));
    mySelect->setVisible(false);
    mySelect->setEnabled(false);
    QObject::connect(mySelect, &QAction::triggered, W, [W] { miMySelectClick(W); });
    W->PlaceMenuItem(mySelect);
}
