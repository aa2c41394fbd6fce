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

// The structure check at the first connection failed: the lock protocol is off.
extern bool StructureOutdated;
// SYS_PARA SEND_WEB = '1': every server save also writes the web picture.
extern bool SendWebPictures;

// The MAP rows the user may edit, in menu order (ORDER BY NUM); false when the
// query failed (reported). DBFName is "ID" + IDMNEMO.
bool ReadSrvMenuRecords(QList<TMapRecordType> &Records);

// Whether the scheme may be opened: free, or left locked by this user on this
// computer while one window is open, or (UserIsAdmin) confirmed anyway.
bool CheckMnemoLock(int Id, int EditMnemoCount);
// Writes (Lock) or clears the lock columns through the query wrappers with
// commit; LockMnemoId follows the lock written.
bool LockMnemo(int Id, bool Lock, int &LockMnemoId);
// "Разблокировать мнемосхемы": every lock but the window's own scheme's; a user
// without full rights over schemes releases only his own locks.
bool UnlockMnemos(int LockMnemoId);

// The server allows saving: the viewer PTUVAK_O.EXE is not older than 09/09/2014.
bool CheckViewerVersion();
QDate DMYToDate(const QString &Text);

enum TSrvOpenResult { sorOk, sorNotFound, sorBadStream, sorError };
// Reads MAP row Id into Canvas (an empty stream sets the row's names, colour
// and menu placement), its status and topology. The row's record comes back in Rec.
TSrvOpenResult ReadMnemoFromSrv(TOracleSession *Session, int Id, TMyScrollBox *Canvas, TMapRecordType &Rec);

// Writes the canvas to one session as a new (New) or replaced scheme, without
// committing; the scheme's IDMNEMO or -1.
int SaveMnemoToSrv(TOracleSession *Session, TMyScrollBox *Canvas, bool New, int Id, bool SendWebPictures);
// The whole save: the main session in one transaction (rolled back and
// reported on a failure, the second server then untouched), then, while
// mirroring, the second session in a transaction of its own with the main
// server's number. The number on the main server, or -1.
int SaveMnemoToServers(TMyScrollBox *Canvas, bool New, int Id, const QString &LongName, bool SendWebPictures);

// Writes the menu order (pairs of IDMNEMO and NUM, the node index of the sort
// dialog's tree) to the main server only and commits; on a failure rolls back
// and leaves the old order.
bool SaveSrvMenuOrder(const QList<QPair<int, int>> &IdNum);

// Deletes a scheme on the main server and, while mirroring, on the second.
bool DeleteMnemoOnServers(int Id);
