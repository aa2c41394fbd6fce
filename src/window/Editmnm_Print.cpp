// The window's printing commands: "&Печать..." and "Параметры с&траницы...".

#include "window/Editmnm.h"

#include "editor/MScrBx.h"
#include "foundation/vexClasses.h"

#include <QAction>

// Both actions belong to the window through their parent and are placed by PlaceMenuItem.
void TEditMnemo::buildPrintCommands()
{
    auto *print = new QAction(QStringLiteral("&Печать..."), this);
    print->setObjectName(QStringLiteral("miPrint"));
    connect(print, &QAction::triggered, this, &TEditMnemo::miPrintClick);
    PlaceMenuItem(print);
    // Kept hidden, as the window has always had it.
    auto *page = new QAction(QStringLiteral("Параметры с&траницы..."), this);
    page->setObjectName(QStringLiteral("miPageParam"));
    page->setVisible(false);
    connect(page, &QAction::triggered, this, &TEditMnemo::miPageParamClick);
    PlaceMenuItem(page);
}

// Without a canvas the click does nothing. The title is the firm name, a space and the scheme
// name.
void TEditMnemo::miPrintClick()
{
    if (TMSB *box = VScrollBox())
        box->PrintMnemo(objectName(), FirmName + QLatin1Char(' ') + box->MnmName());
}

// The settings are created on first use and then kept by the window, so a second opening starts
// from the values accepted before.
void TEditMnemo::miPageParamClick()
{
    if (!FPageSettings)
        FPageSettings = std::make_unique<TPageSettings>();
    TPageSetupDialog dialog;
    dialog.SetOptions(poMargins | poMinMargins);
    dialog.SetPageSetting(*FPageSettings);
    // Only an accepted dialog writes back; cancelling leaves the stored settings as they were.
    if (dialog.Execute())
        FPageSettings->Assign(*dialog.PageSetting());
}
