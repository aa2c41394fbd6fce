// The user element kinds dialog and the magnifier, in the places the
// window's menus keep for them.

#include "editor/MScrBx.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/OracleSession.h"
#include "properties/CustCompList.h"
#include "properties/Lupa.h"
#include "window/Compon_.h"
#include "window/Editmnm.h"

#include <QAction>

void TEditMnemo::buildDesignerCommands()
{
    // The object name is set before the PlaceMenuItem call, and tbLupa below goes through
    // PlaceToolButton instead. The two magnifier actions are separate objects that share one slot.
    auto *custom = new QAction(QStringLiteral("Пользовательские элементы..."), this);
    custom->setObjectName(QStringLiteral("miCustomComp"));
    connect(custom, &QAction::triggered, this, &TEditMnemo::miCustomCompClick);
    PlaceMenuItem(custom);
    auto *lupa = new QAction(QStringLiteral("&Лупа"), this);
    lupa->setObjectName(QStringLiteral("miLupa"));
    connect(lupa, &QAction::triggered, this, &TEditMnemo::tbLupaClick);
    PlaceMenuItem(lupa);
    auto *tool = new QAction(QStringLiteral("Лупа"), this);
    tool->setObjectName(QStringLiteral("tbLupa"));
    connect(tool, &QAction::triggered, this, &TEditMnemo::tbLupaClick);
    PlaceToolButton(tool);
}

void TEditMnemo::miCustomCompClick()
{
    // The chain stops at the first null pointer, so a missing base or session counts as not
    // connected and the dialog still opens.
    const bool connected = FOracleBase && FOracleBase->ADatabase && FOracleBase->ADatabase->Connected();
    TfmCustCompList *d = CustCompList(connected);
    d->Mnemo = VScrollBox();
    d->OnApplied = [] { RecreateCompPalette(); };
    d->UpdateActions();
    ExecModal(d);
}

void TEditMnemo::tbLupaClick()
{
    // The magnifier is found again by type and object name, so a second click raises the existing
    // one. A TFLupa must carry the name FLupa for this to work.
    auto *lupa = findChild<TFLupa *>(QStringLiteral("FLupa"));
    if (!lupa)
        lupa = new TFLupa(this);
    lupa->show();
    lupa->raise();
}
