// The Debug commands that join elements and parameter rows: the table frame
// of a new scheme, TMAs into MAIN, control points and names from hints, and
// the substation script.

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MnemoMenus.h"
#include "editor/MouseEdit.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/OracleSession.h"
#include "telemetry/SignTable.h"
#include "window/Editmnm.h"
#include "window/ParameterRows.h"
#include "window/WaitCursor.h"

#include <QDir>
#include <QMenu>

namespace
{

// Null covers three cases at once: no database module, no session object, or a session that is not
// connected. The click handlers below therefore test one pointer, except miDvLnTx_SubStnClick,
// which passes it on even when it is null.
TOracleSession *connectedSession()
{
    TOracleSession *s = FOracleBase ? FOracleBase->ADatabase : nullptr;
    return s && s->Connected() ? s : nullptr;
}

// The control point chosen in the object picker; -1 when cancelled.
int chooseControlPoint()
{
    return PickObjectCode(QStringLiteral("NAME_CP"), QStringLiteral("CP"), QStringLiteral("NAME"));
}

// Meant for results whose ok() is false. The text shown tells the user that the changes were
// cancelled, so only an operation that undoes its work on failure should report through here.
void reportFailure(const TParameterRowsResult &R)
{
    ShowErrorDetails(R.Error + QStringLiteral("\r\nИзменения отменены."), R.SQL);
}

} // namespace

// The items end up in two menus, Debug and Hints. Apart from the table frame they are not disabled
// here, so each handler checks for itself that a scheme is open and, where it needs one, that
// there is a connection.
void TEditMnemo::addParameterRowItems(QMenu *Debug, QMenu *Hints)
{
    QAction *kadr = addDebugItem(Debug, "miGenKadr", QStringLiteral("Сгенерировать табличный кадр"),
                                 [this] { miGenKadrClick(); });
    kadr->setEnabled(false); // a new local scheme enables it
    addDebugItem(Debug, "miInMain", QStringLiteral("Присвоить ТМА выбранным и внести в MAIN"),
                 [this] { miInMainClick(); });
    addDebugItem(Hints, "miDvLnTx_SubStn", QStringLiteral("Текст раздела линий ---> в справочник ТП, РП"),
                 [this] { miDvLnTx_SubStnClick(); });
    addDebugItem(Hints, "miTMA_CP_NAME", QStringLiteral("Устаноивть в базе КП и имя  в соотв. с хинтом"),
                 [this] { miTMA_CP_NAMEClick(); });
}

// FindCommand may give null, and then nothing is enabled. This is the counterpart of the
// switch-off at the start of miGenKadrClick.
void TEditMnemo::EnableTableFrame()
{
    DebugMenu();
    if (QAction *a = FindCommand(QStringLiteral("miGenKadr")))
        a->setEnabled(true);
}

void TEditMnemo::miGenKadrClick()
{
    // Whatever comes next, the frame is made once per new scheme.
    if (QAction *a = FindCommand(QStringLiteral("miGenKadr")))
        a->setEnabled(false);
    // From here on an early return leaves the item disabled: a missing connection or a cancelled
    // picker uses up the attempt too, until EnableTableFrame runs again.
    TOracleSession *session = connectedSession();
    if (!FScrBox || !session)
        return;
    const int cp = chooseControlPoint();
    if (cp < 0)
        return;
    TMSB *box = FScrBox.get();
    try {
        TWaitCursor wait;
        // The callback gives an element the window's mouse handlers, so that it can be edited like
        // the others; without a mouse editor it does nothing.
        GenerateTableFrame(box, session, cp, box->viewport()->height(), [this](TMyComponent *e) {
            if (FMouseEdit)
                FMouseEdit->InstallHandlers(e);
        });
    } catch (const std::exception &e) {
        // There is no return after the message: the redraw and the command refresh below also run
        // after a failure, so the view matches whatever is in the scheme by then.
        ShowErrorDetails(ExceptionText(e), QString());
    }
    box->Invalidate();
    RefreshCommands();
}

void TEditMnemo::miInMainClick()
{
    TOracleSession *session = connectedSession();
    if (!FScrBox || !session)
        return;
    // The right is checked before the picker opens, so that a user who may not change anything is
    // not asked to choose a control point first.
    if (!UserIsAdmin) {
        MessageDlgAtMouse(QStringLiteral("Изменять ТМА может только администратор."), mtError, mbOK, 0);
        return;
    }
    const int cp = chooseControlPoint();
    if (cp < 0)
        return;
    TParameterRowsResult r;
    {
        // The inner block ends the wait cursor before reportFailure can open its dialog.
        TWaitCursor wait;
        r = AssignTMAsToSelected(
            FScrBox.get(), session, cp,
            [this](const QString &TMA, const QString &Name, const QString &Hint, const QString &CP) {
                if (SignTable)
                    SignTable->AddToSigTableNew(TMA, Name, Hint, CP);
            });
    }
    if (!r.ok())
        reportFailure(r);
    FScrBox->Invalidate();
    RefreshCommands();
}

// Works like miInMainClick but asks for no control point, because here the points are taken from
// the hints of the elements.
void TEditMnemo::miTMA_CP_NAMEClick()
{
    TOracleSession *session = connectedSession();
    if (!FScrBox || !session)
        return;
    if (!UserIsAdmin) {
        MessageDlgAtMouse(QStringLiteral("Изменять ТМА может только администратор."), mtError, mbOK, 0);
        return;
    }
    TParameterRowsResult r;
    {
        TWaitCursor wait;
        r = ControlPointsFromHints(FScrBox.get(), session);
    }
    if (!r.ok())
        reportFailure(r);
}

// Returns the path of the script, or an empty string when no scheme is open or the writing threw.
// A missing connection does not stop it.
QString TEditMnemo::miDvLnTx_SubStnClick()
{
    if (!FScrBox)
        return {};
    TMnmMenuItem *item = CurMenuItem();
    // The current menu item names the file; without one the canvas name does. An item with the
    // object name "abc" gives "abc_PST.sql" in LocalDir.
    const QString name = item ? item->objectName() : FScrBox->Name();
    const QString file = QDir(LocalDir).filePath(name + QStringLiteral("_PST.sql"));
    try {
        WriteSubstationScript(FScrBox.get(), connectedSession(), FScrBox->MnmName(), file);
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), QDir::toNativeSeparators(file));
        return {};
    }
    return file;
}
