#pragma once

// The logic of the server commands that needs no editor window: the server
// menu records, the lock check and the lock, opening a scheme's row into a
// canvas, writing one scheme to one session and to both servers, the order
// of the server menu and the release of locks. The window wires them to its
// menus and passes its canvas and state.

#include "editor/MapFile.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class TOracleSession;
class TMyScrollBox;
struct TSrvSaveAnswers;

// The structure check at the first connection failed: the lock protocol is off.
extern bool StructureOutdated;
// SYS_PARA SEND_WEB = '1': every server save also writes the web picture.
extern bool SendWebPictures;

// The MAP rows the user may edit, in menu order (ORDER BY NUM); false when the
// query failed (reported). DBFName is "ID" + IDMNEMO.
bool ReadSrvMenuRecords(QList<TMapRecordType> &Records);

// A scheme's MAP row as far as its lock goes; User empty when it is free.
struct TMnemoLock {
    bool Found = false;
    QString MnmName, User, Comp;
};
TMnemoLock ReadMnemoLock(TOracleSession *Session, int Id);
// Takes the lock of scheme Id for User on computer Comp with one conditional
// update: when it is free, or (ReuseOwn) already theirs. True when this call
// holds the lock. Not committed; raises on a database error.
bool TakeMnemoLock(TOracleSession *Session, int Id, const QString &User, const QString &Comp, bool ReuseOwn);

// A window's LockMnemoId field also names the window to the locks: the
// windows of this program that hold one scheme share its lock row, and the
// row is cleared only when the last of them lets go.
//
// Whether the scheme may be opened, taking its lock at once: it was free, or
// left locked by this user on this computer while one window is open (then
// LockMnemoId := Id), or it is another's and a user with full rights opens it
// anyway (no lock taken, LockMnemoId unchanged). Another window of this
// program holding it is met as another user: told, or with full rights asked,
// and the window that opens it anyway shares the lock (LockMnemoId := Id).
bool CheckMnemoLock(int Id, int EditMnemoCount, int &LockMnemoId);
// Takes (Lock) or clears this user's lock of a scheme, mirrored and committed;
// clearing leaves another user's lock alone and the row locked while another
// window of this program holds it. LockMnemoId follows the lock held.
bool LockMnemo(int Id, bool Lock, int &LockMnemoId);
// A window going away without closing its scheme: its share of a lock is
// dropped from this program's list; the row itself is left as a crash leaves it.
void ForgetMnemoLock(int &LockMnemoId);
// Before a save over scheme Id: true when nobody else (another user, or a
// window of this program other than the one of LockHolder) holds its lock, or
// the user confirms saving anyway (the lock is advisory).
bool ConfirmSaveOverLock(int Id, const int *LockHolder = nullptr);
// "Разблокировать мнемосхемы": every lock but those of the schemes windows of
// this program hold; a user
// without full rights over schemes releases only his own locks.
bool UnlockMnemos(int LockMnemoId);

// The server allows saving: the viewer PTUVAK_O.EXE is not older than 09/09/2014.
bool CheckViewerVersion();
QDate DMYToDate(const QString &Text);

enum TSrvOpenResult { sorOk, sorNotFound, sorBadStream, sorError, sorBadTopology };
// Reads MAP row Id into Canvas (an empty stream sets the row's names, colour
// and menu placement), its status and topology. The row's record comes back in Rec.
// Why can come back with the reason of a failure (nothing is shown here).
// Whole: a stream must be there and every element must be read (an unknown class or a bad value fails
// the read, nothing is asked or shown) and so must the topology block.
TSrvOpenResult ReadMnemoFromSrv(TOracleSession *Session, int Id, TMyScrollBox *Canvas, TMapRecordType &Rec,
                                QString *Why = nullptr, bool Whole = false);

// WriteMnemoToSession's answer for a replaced scheme whose MAP row is gone.
inline constexpr int SrvSchemeMissing = -2;
// The message of a save over a scheme that is not on the server.
QString SchemeMissingText(int Id);

// Writes the canvas to one session as a new (New) or replaced scheme, without
// committing, asking nothing; the scheme's IDMNEMO or -1 (reported). A
// replaced scheme's MAP row is locked before anything is written; when it is
// gone nothing is written and the answer is SrvSchemeMissing, or with
// AddMissing the row is added under Id. The steps after the MAP row (web
// picture) follow in order; new per-scheme tables join there.
int WriteMnemoToSession(TOracleSession *Session, TMyScrollBox *Canvas, bool New, int Id, bool SendWebPictures,
                        const TSrvSaveAnswers &Answers, bool AddMissing = false);
// WriteMnemoToSession timed for the speed form, the save's questions asked
// first unless Answers are given.
int SaveMnemoToSrv(TOracleSession *Session, TMyScrollBox *Canvas, bool New, int Id, bool SendWebPictures,
                   const TSrvSaveAnswers *Answers = nullptr);
// The whole save: its questions first (a scheme locked by another user, then
// pictures and map files), the main session in one transaction (rolled back
// and reported on a failure, the second server then untouched), then, while
// mirroring, the second session in a transaction of its own with the main
// server's number. The number on the main server, or -1.
int SaveMnemoToServers(TMyScrollBox *Canvas, bool New, int Id, const QString &LongName, bool SendWebPictures,
                       const int *LockHolder = nullptr);

// Writes the menu order (pairs of IDMNEMO and NUM, the node index of the sort
// dialog's tree) to the main server only and commits; on a failure rolls back
// and leaves the old order.
bool SaveSrvMenuOrder(const QList<QPair<int, int>> &IdNum);

// Deletes a scheme on the main server and, while mirroring, on the second.
bool DeleteMnemoOnServers(int Id);
