// The address and command generator, opened on the selection of this
// window's canvas from the Debug menu (its place in the service menu is kept
// hidden).

#include "addressing/generator/GenTmaTu.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "foundation/VexDialogs.h"
#include "properties/InspEngine.h"
#include "properties/MyInsp.h"
#include "telemetry/SignTable.h"
#include "window/Editmnm.h"

#include <QAction>
#include <QComboBox>

namespace
{

// The kind filters of the generator work through an inspector engine of
// their own, on the canvas the generator was opened on.
TInspectorEngine &generatorKinds()
{
    static TInspectorEngine engine;
    return engine;
}

} // namespace

void TEditMnemo::buildGeneratorCommands()
{
    auto *gen = new QAction(QStringLiteral("Генератор адресов и комманд..."), this);
    gen->setObjectName(QStringLiteral("miMyGenAdr"));
    gen->setVisible(false);
    gen->setEnabled(false);
    connect(gen, &QAction::triggered, this, &TEditMnemo::miMyGenAdrClick);
    PlaceMenuItem(gen);
}

void TEditMnemo::miMyGenAdrClick()
{
    TMSB *box = VScrollBox();
    if (!box)
        return;
    const bool existed = LGenTmaTuExists();
    TLGenTmaTu *gen = LGenTmaTu();
    if (existed && gen->isVisible() &&
        MessageDlgAtMouse(
            QStringLiteral("Генератор адресов и команд уже на экране!\r\nОбновить в нём список выбранных "
                           "элементов?"),
            mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
        gen->raise();
        gen->activateWindow();
        return;
    }
    QStringList layers;
    for (int i = 0; i < cbLrs->count(); ++i)
        layers << cbLrs->itemText(i);
    auto refillKinds = [gen, box = QPointer<TMSB>(box), layers] {
        if (!box)
            return;
        generatorKinds().BuildInspectorItems(box->ListOfSelectOld.get(), box->ListOfSelect.get(), layers);
        gen->SetKindItems(generatorKinds().KindCombo);
    };
    refillKinds();
    gen->OnSelChanged = [](const QString &Kind) { generatorKinds().KeepKindInSelection(Kind); };
    gen->OnSelChanged_ = [](const QString &Kind) { generatorKinds().RemoveKindFromSelection(Kind); };
    gen->AddToSigTable = [this](const QString &TMA, const QString &Name, const QString &NameAll,
                                const QString &CP) {
        if (SignTable)
            SignTable->AddToSigTableNew(TMA, Name, NameAll, CP);
    };
    gen->SelectInvisible = [this] { SelectInvisible(); };
    gen->UnSelectInvisible = [this] { UnSelectInvisible(); };
    // Every later selection change of this canvas refills the kind filters.
    if (TMouseEdit *ed = MouseEdit(); ed && FGenHooked != ed) {
        FGenHooked = ed;
        auto previous = ed->OnSelectAction;
        ed->OnSelectAction = [previous, refillKinds, g = QPointer<TLGenTmaTu>(gen)](int Count) {
            if (previous)
                previous(Count);
            if (g && g->isVisible())
                refillKinds();
        };
    }
    MyInsp()->hide();
    gen->EditSetStringGrid(box->ListOfSelect.get(), box);
}
