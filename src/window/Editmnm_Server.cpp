// Schemes kept on the database server: the three server menus, open with a
// lock, save (give back, save over, add), delete, sort, unlock, the web
// refresh and the pictures dialog.

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/Srv.h"
#include "editor/SrvCommands.h"
#include "editor/SrvImage.h"
#include "window/Editmnm.h"
#include "window/WaitCursor.h"
#include "window/uSortMnemo.h"
#include "foundation/BaseOfEd.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/core/IniFile.h"
#include "platform/db/OracleQuery.h"
#include "platform/vcl/Streaming.h"
#include "telemetry/SignTable.h"

#include <QDir>
#include <QMenu>
#include <QPointer>

namespace
{

const QString CRLF = QStringLiteral("\r\n");
const QString Quote = QStringLiteral("\"");

// The main database session, or null when no database object has been made. Menu handlers that can
// run without a database test the result before they use it.
TOracleSession *mainSession()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

// The scheme number of a server item name "ID<n>"; 0 when it is not one.
int serverId(const QString &Name)
{
    bool ok = false;
    // The first two characters are skipped, not compared: "ID17" gives 17. A bare "ID", letters
    // after it or a number too large for int make toInt fail, and the result is 0.
    const int id = Name.mid(2).toInt(&ok);
    return ok ? id : 0;
}

} // namespace

// Closes the timing that miFOpenSrvClick began; Counter is the value S_Begin returned there. The
// session must exist, because it is used here without a test; miFOpenSrvClick returns early when
// there is none.
void TEditMnemo::EndOpenTiming(int Counter)
{
    S_End(QString(), Counter);
    if (mainSession()->Connected() && SignTable) {
        // With nothing counted the divisor becomes 1, so the average is printed instead of
        // dividing by zero. A sum of 30 over 12 counts prints 2.500, the cast to double keeping
        // the fraction.
        const int count = SignTable->stCount == 0 ? 1 : SignTable->stCount;
        S_Quit();
        EnsureFBase()->lbStat->addItem(QString::asprintf("%-30s", "Ср.кол-во шагов") + QStringLiteral(" | ") +
                                       QString::asprintf("%5.3f", double(SignTable->stSumma) / count) +
                                       QStringLiteral(" | "));
    } else {
        S_Quit();
    }
}

// The three menus are emptied together because one index addresses the same scheme in all of them,
// as miFSaveClick and miFDeleteClick rely on.
void TEditMnemo::clearServerMenus()
{
    miFOpenSrv->clear();
    miFSave->clear();
    miFDelete->clear();
}

bool TEditMnemo::BuildSrvMenu()
{
    // The menus are emptied before the records are read, so a failed read returns false and leaves
    // them empty instead of showing old entries.
    clearServerMenus();
    QList<TMapRecordType> records;
    if (!ReadSrvMenuRecords(records))
        return false;
    for (const TMapRecordType &rec : records) {
        TMnmMenuItemIndex index;
        // ForAll is false: a rebuild fills the menus of this window and leaves the other windows
        // as they are. The returned index is not needed here.
        AddSrvMenuItems(rec, false, index);
    }
    return true;
}

// Adds one scheme to the open, save and delete menus, of this window or, with ForAll, of each
// window in table slots 1 to 4. Index receives the position in this window's open menu and keeps
// its old value if this window was not among those served.
void TEditMnemo::AddSrvMenuItems(const TMapRecordType &Rec, bool ForAll, TMnmMenuItemIndex &Index)
{
    for (int i = 1; i <= 4; ++i) {
        // Without ForAll just the pass with i equal to 1 does any work, and it serves this window
        // whatever its own slot is. Empty slots give null and are skipped.
        TEditMnemo *w = ForAll ? EditMnemoTable[i] : (i == 1 ? this : nullptr);
        if (!w)
            continue;
        // Each handler captures w, so a click is handled by the window whose menu holds the item,
        // not by the window that added it.
        TMnmMenuItem *open =
            AddMnmMenuItem(Rec, true, w->miFOpenSrv, [w](TMnmMenuItem *item) { w->miFOpenSrvClick(item); });
        AddMnmMenuItem(Rec, true, w->miFSave, [w](TMnmMenuItem *item) { w->miFSaveClick(item); });
        AddMnmMenuItem(Rec, true, w->miFDelete, [w](TMnmMenuItem *item) { w->miFDeleteClick(item); });
        if (w == this)
            Index = open->MnmMenuItemIndex();
    }
}

bool TEditMnemo::CheckMnemoLock(int Id)
{
    // The leading :: selects the free function. Without it the name would resolve to this
    // one-argument member.
    return ::CheckMnemoLock(Id, EditMnemoCount, FLockMnemoId);
}

void TEditMnemo::LockMnemo(int Id, bool Lock)
{
    ::LockMnemo(Id, Lock, FLockMnemoId);
}

// Opens a server scheme in a fixed order: the current scheme is closed, the lock is checked, the
// rows are read into a separate canvas, and that canvas is installed and set up only after a good
// read.
void TEditMnemo::miFOpenSrvClick(TMnmMenuItem *Sender)
{
    if (!Sender || !mainSession())
        return;
    // CloseMnemo can show dialogs and remove menu entries. The QPointer turns null if the clicked
    // item is destroyed meanwhile, and the opening then stops.
    const QPointer<TMnmMenuItem> item(Sender);
    if (!CloseMnemo(true) || !item)
        return;
    // Name, number and record are copied here, so nothing below depends on the menu item still
    // existing.
    const QString name = item->objectName();
    const int id = serverId(name);
    const TMapRecordType rec = item->Rec;
    bool opened = false;
    QString why;
    {
        TWaitCursor wait;
        // The lock is taken before the scheme is read, in one step with the
        // check, so two editors never both get a free scheme.
        if (!StructureOutdated && !CheckMnemoLock(id))
            return;
        // Looks for a local entry of the same name. SetupMnemo adds a new local entry when the
        // index it gets is negative.
        TMnmMenuItemIndex local;
        FindMnemoMenuIndex(miFOpenLoc, name, local);
        S_First();
        const int counter = S_Begin(QStringLiteral("Взять из.."), -1);
        // The scheme is read into a canvas of its own. If the read fails, that canvas is destroyed
        // with the block and FScrBox stays empty, as CloseMnemo left it.
        auto box = NewCanvas();
        TMapRecordType row;
        if (ReadMnemoFromSrv(mainSession(), id, box.get(), row, &why) == sorOk) {
            SetVScrollBox(std::move(box));
            TMSB *b = FScrBox.get();
            b->SetName(name);
            b->SetNameBase(name);
            // The menu record of the last menu build wins over the stream.
            b->SetShowMnm(rec.F_Show);
            b->SetMMenu1(rec.MMenu1);
            b->SetMMenu2(rec.MMenu2);
            // This has to come before SetupMnemo, which copies the canvas title to the window
            // title and to the menu entry's caption and long name.
            if (b->windowTitle().isEmpty())
                b->setWindowTitle(rec.LongName);
            if (SignTable) {
                // Both counters start from zero before SetupMnemo uses the table, so the average
                // shown by EndOpenTiming does not carry over earlier openings.
                SignTable->stSumma = 0;
                SignTable->stCount = 0;
            }
            SetupMnemo(rec, miFOpenLoc, true, local);
            opened = true;
        }
        // Reached after a good and a failed read alike, so it pairs with S_Begin. The return for a
        // refused lock lies before S_Begin.
        EndOpenTiming(counter);
    }
    if (!opened) {
        // Nothing is open now: the window says so, the lock goes back and the
        // user learns which scheme could not be read.
        if (FLockMnemoId == id && !StructureOutdated)
            LockMnemo(id, false);
        CloseWindowMnemo(false);
        ShowErrorDetails(QStringLiteral("Мнемосхема ") + Quote + rec.LongName + Quote + QStringLiteral(" (") +
                             name + QStringLiteral(") не открыта с сервера."),
                         why);
    }
    RefreshCommands();
}

void TEditMnemo::loadServerPictures()
{
    TOracleSession *session = mainSession();
    if (!session || !FScrBox)
        return;
    TOracleDataSet ds;
    ds.Session = session;
    TMemoryStream stream;
    QStringList failed;
    for (int i = 0; i < FScrBox->ComponentCount(); ++i) {
        auto *e = dynamic_cast<TMyControl *>(FScrBox->Components(i));
        // A picture element has to be both a TMyControl and an ISrvPicture; components that lack
        // either are passed over.
        auto *picture = dynamic_cast<ISrvPicture *>(FScrBox->Components(i));
        if (!e || !picture)
            continue;
        // A picture that cannot be read leaves its element in the scheme,
        // empty: deleting it would lose the element at the next save.
        if (!LoadBmpSrv(e, &ds, &stream)) {
            picture->ClearPicture();
            failed << picture->SrvPictureName();
        }
    }
    // Failures are gathered and reported in one message after the loop, so a scheme with many
    // unreadable pictures does not open a dialog for each.
    if (!failed.isEmpty())
        MessageDlgAtMouse(QStringLiteral("Не прочитаны с сервера рисунки:") + CRLF + failed.join(CRLF) +
                              CRLF + QStringLiteral("Элементы оставлены в схеме без рисунка."),
                          mtWarning, mbOK, 0);
}

int TEditMnemo::SaveMnemoToSrv(TOracleSession *Session, bool New, int Id)
{
    if (!FScrBox)
        return -1;
    return ::SaveMnemoToSrv(Session, FScrBox.get(), New, Id, SendWebPictures);
}

// Saves the open scheme to the server. A null Sender adds it as a new scheme; otherwise Sender
// names the server scheme to be replaced. miFNewClick and miGiveBackClick both end up here.
void TEditMnemo::miFSaveClick(TMnmMenuItem *Sender)
{
    if (!FScrBox || !FCurMenuItem)
        return;
    if (!CheckViewerVersion()) {
        MessageDlgAtMouse(QStringLiteral("ВНИМАНИЕ!!!") + CRLF +
                              QStringLiteral("На сервере устаревшая версия программы ") + Quote +
                              QStringLiteral("Схемы") + Quote + QStringLiteral("!") + CRLF +
                              QStringLiteral("Сохраните мнемосхему в локальном каталоге.") + CRLF +
                              QStringLiteral("Обновите версию программы ") + Quote + QStringLiteral("Схемы") +
                              Quote + QStringLiteral(" на сервере!"),
                          mtWarning, mbOK, 0);
        return;
    }
    const bool isNew = Sender == nullptr;
    TMnmMenuItem *cur = FCurMenuItem;
    // The question is put when an existing scheme is replaced in single-scheme work.
    // ConfirmAllMnemos clears FCopyOne after one general confirmation, so a run over all schemes
    // is not stopped here.
    if (Sender && FCopyOne &&
        MessageDlgAtMouse(QStringLiteral("Внимание! Таблица на сервере ") + Quote + Sender->Caption() +
                              Quote + QStringLiteral(" будет заменена локальной таблицей ") + Quote +
                              cur->Caption() + Quote + QStringLiteral("."),
                          mtWarning, mbOKCancel, 0) != mrOk)
        return;
    // The answer about the areas acts on the canvas, so it has to be given before the canvas is
    // written.
    askKeepControlPointAreas();
    AskMissingTopology();
    // Sender's name and index are copied before the save; below this point Sender itself is used
    // no more.
    const QString senderName = Sender ? Sender->objectName() : QString();
    const TMnmMenuItemIndex senderIndex = Sender ? Sender->MnmMenuItemIndex() : TMnmMenuItemIndex();
    TMapRecordType rec = cur->Rec;
    rec.Width = FScrBox->RangeHSB();
    rec.Height = FScrBox->RangeVSB();
    int id = isNew ? -1 : serverId(senderName);
    // The server rows take the scheme's names from the canvas, as the local
    // file does.
    FScrBox->setWindowTitle(windowTitle());
    FScrBox->SetMnmName(cur->Rec.MnmName);
    FScrBox->SetMMenu1(cur->Rec.MMenu1);
    FScrBox->SetMMenu2(cur->Rec.MMenu2);
    {
        TWaitCursor wait;
        // The global SrvCopyOne carries this window's FCopyOne into the save and is put back to
        // true afterwards.
        SrvCopyOne = FCopyOne;
        id = SaveMnemoToServers(FScrBox.get(), isNew, id, rec.LongName, SendWebPictures, &FLockMnemoId);
        SrvCopyOne = true;
    }
    if (id < 0)
        return;
    // The window now shows server scheme id: it holds that scheme's lock.
    if (!StructureOutdated && FLockMnemoId != id) {
        // The old lock goes back before the new one is taken. A window that holds 12 and has just
        // saved over 17 releases 12, then locks 17.
        if (FLockMnemoId > 0)
            LockMnemo(FLockMnemoId, false);
        LockMnemo(id, true);
    }
    const QString name = QStringLiteral("ID%1").arg(id);
    FScrBox->SetName(name);
    takeServerEntry(name);
    rec.DBFName = name;
    TMnmMenuItemIndex at = senderIndex;
    // A new scheme enters the menus of all open windows, and at receives its place in this one.
    // For a replaced scheme at is still the clicked item's place, which is valid in all three
    // menus.
    if (isNew)
        AddSrvMenuItems(rec, true, at);
    if (TMnmMenuItem *open = MnmMenuItemByIndex(miFOpenSrv, at)) {
        open->SetCaption(rec.LongName);
        open->Rec = rec;
    }
    for (QMenu *m : {miFSave, miFDelete})
        if (TMnmMenuItem *i = MnmMenuItemByIndex(m, at))
            i->SetCaption(rec.LongName);
    // The map command "Обновить главную таблицу" runs here for schemes with a
    // map underlay once the map subsystem exists.
    TIniFile update(QDir::current().filePath(QStringLiteral("Update.ini")));
    // Saving over "ID17" writes 17, the name without its first two characters; a new scheme writes
    // an empty value.
    update.WriteString(QStringLiteral("MNM"), QStringLiteral("ID"), isNew ? QString() : senderName.mid(2));
    RefreshCommands();
}

void TEditMnemo::miFNewClick()
{
    miFSaveClick(nullptr);
}

// Saves the scheme back over the server entry of the same name. It finds that entry in the save
// menu and passes it on as if it had been clicked; without such an entry nothing is saved and the
// user is told.
void TEditMnemo::miGiveBackClick()
{
    if (!FCurMenuItem)
        return;
    const QString name = FCurMenuItem->objectName();
    TMnmMenuItemIndex index;
    TMnmMenuItem *target = nullptr;
    if (FindMnemoMenuIndex(miFSave, name, index))
        target = MnmMenuItemByIndex(miFSave, index);
    if (!target) {
        ShowErrorDetails(QStringLiteral("Схема не сохранена. На сервере отсутствует таблица ") + name,
                         QString());
        return;
    }
    miFSaveClick(target);
}

void TEditMnemo::miFDeleteClick(TMnmMenuItem *Sender)
{
    if (!Sender)
        return;
    if (MessageDlgAtMouse(QStringLiteral("Внимание! Таблица ") + Quote + Sender->Caption() + Quote +
                              QStringLiteral(" будет удалена!"),
                          mtWarning, mbOKCancel, 0) != mrOk)
        return;
    // The index is taken first because Sender sits in one of the menus whose items are freed
    // below. A failed delete on the servers returns before any menu is touched.
    const TMnmMenuItemIndex index = Sender->MnmMenuItemIndex();
    TWaitCursor wait;
    if (!DeleteMnemoOnServers(serverId(Sender->objectName())))
        return;
    FreeMnmMenuItem(miFOpenSrv, index);
    FreeMnmMenuItem(miFSave, index);
    FreeMnmMenuItem(miFDelete, index);
    RefreshCommands();
}

void TEditMnemo::miFSortClick()
{
    TfmSortMnemo dlg(this);
    dlg.SetHelpContext(53500);
    dlg.CreateTree(miFOpenSrv);
    if (ExecModal(&dlg) != mrOk)
        return;
    TWaitCursor wait;
    QList<QPair<int, int>> order;
    const QList<QAction *> nodes = dlg.NodesInTreeOrder();
    // The position counts all tree nodes, groups included, so the numbers may have gaps but keep
    // the order. For the nodes group, ID5, ID9 the pairs are (5, 1) and (9, 2).
    for (int i = 0; i < nodes.size(); ++i)
        if (auto *item = qobject_cast<TMnmMenuItem *>(nodes[i]))
            order << qMakePair(serverId(item->objectName()), i);
    if (SaveSrvMenuOrder(order))
        BuildSrvMenu();
    RefreshCommands();
}

void TEditMnemo::miUnlockMnemosClick()
{
    UnlockMnemos(FLockMnemoId);
}

// Asks once for an operation on all schemes. Yes clears FCopyOne, which silences the per-scheme
// questions, and returns true; any other answer sets FCopyOne and returns false.
bool TEditMnemo::ConfirmAllMnemos()
{
    FCopyOne = MessageDlgAtMouse(QStringLiteral("*** ВНИМАНИЕ!!! ***") + CRLF +
                                     QStringLiteral("Изменения коснутся ВСЕХ мнемосхем!") + CRLF +
                                     QStringLiteral("Выполнить операцию?"),
                                 mtConfirmation, {mbYes, mbCancel}, 0) != mrYes;
    return !FCopyOne;
}

void TEditMnemo::miSaveForWebClick()
{
    TWaitCursor wait;
    miSrvRefreshClick();
}

void TEditMnemo::miFImageClick()
{
    TfmImage dlg(this);
    ExecModal(&dlg);
}

void TEditMnemo::miSpeedClick()
{
    EnsureFBase()->show();
}
