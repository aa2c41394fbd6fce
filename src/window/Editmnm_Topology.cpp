// The editor window's side of the scheme topology: building it on request,
// the question before a save when it is missing, and the server hooks that
// store the topology block with a scheme.

#include "editor/MScrBx.h"
#include "editor/Srv.h"
#include "window/Editmnm.h"
#include "window/WaitCursor.h"
#include "foundation/VexDialogs.h"

namespace
{
const QString CRLF = QStringLiteral("\r\n");

// The next free number from V on: a number held by a locked element is skipped.
int nextFreeURI(const TMyScrollBox *Box, int V)
{
    int n = V + 1;
    for (const TMyComponent *e = Box->GetResource(n - 1); e && e->LockURI(); e = Box->GetResource(n - 1))
        ++n;
    return n;
}

// Network elements get the numbers 1, 2, 3 ... in child order; locked ones
// keep theirs and elements outside the network lose theirs.
void numberElements(TMyScrollBox *Box)
{
    int v = 0;
    for (int i = 0; i < Box->ControlCount(); ++i) {
        auto *e = dynamic_cast<TMyComponent *>(Box->Controls(i));
        if (!e)
            continue;
        const TMyKindFlags f = e->MyKindFlags();
        if (!f.contains(mkfElectricChain) && !f.contains(mkfHydroChain))
            e->SetURI(0);
        else if (!e->LockURI()) {
            v = nextFreeURI(Box, v);
            e->SetURI(v);
        }
    }
}

bool hasNumberedElement(const TMyScrollBox *Box)
{
    for (int i = 0; i < Box->ResourceCount(); ++i)
        if (Box->GetResource(i))
            return true;
    return false;
}
} // namespace

void InstallTopologyServerHooks()
{
    TSrvHooks &h = SrvHooks();
    if (!h.SaveTopology)
        h.SaveTopology = [](TMyScrollBox *Box, QByteArray &Block) {
            if (!TopologyStore()->IsTopology(Box, true))
                return 0; // a stale one is never stored as the scheme's
            return TopologyStore()->SaveTopology(Box, Block) ? 1 : -1;
        };
    if (!h.LoadTopology)
        h.LoadTopology = [](TMyScrollBox *Box, const QByteArray &Block) { return Box->LoadTopology(Block); };
}

bool TEditMnemo::BuildTopo(const QString &Msg)
{
    if (!FScrBox)
        return false;
    if (MessageDlgAtMouse(Msg + CRLF + QStringLiteral("Построить и сохранить топологию?"), mtWarning, mbYesNo,
                          0) != mrYes)
        return false;
    TWaitCursor wait;
    if (!hasNumberedElement(FScrBox.get()))
        numberElements(FScrBox.get());
    FScrBox->BuildTopo();
    return true;
}

void TEditMnemo::AskMissingTopology()
{
    // Asked whenever the save would drop the topology: the local and the
    // server save keep the block by this same test, which also finds a
    // topology that an edit has left behind the drawing.
    if (!FScrBox || !FCopyOne || !miWarnNotTopo->isChecked() || FScrBox->Status() == msInfo ||
        TopologyStore()->IsTopology(FScrBox.get(), true))
        return;
    BuildTopo(QStringLiteral("*** ВНИМАНИЕ!!! ***") + CRLF +
              QStringLiteral("Отсутствует топология мнемосхемы!"));
}

void TEditMnemo::miSetURIClick()
{
    if (!FScrBox)
        return;
    numberElements(FScrBox.get());
    RefreshCommands();
}
