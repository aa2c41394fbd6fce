/*
 * Loads the rows of BMP into FRows and shows them in a grid, with the current row's EXPLAIN text
 * in a memo below. Typing in the memo locks the server row first and then changes only the cache,
 * while a deletion clears the picture's uses on the server at once and queues the BMP row in
 * FDeleted. ApplyUpdates sends the queue and the changed comments in one transaction. FFilling
 * tells the signal handlers that the code, not the user, is changing the widgets.
 */
#include "editor/SrvImage.h"

#include "editor/Srv.h"
#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/OracleQuery.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// Longest comment the memo keeps, counted in QString units: pasting 35 characters leaves the first
// 30.
constexpr int MaxExplain = 30;

// Null until the database object exists, so callers test the result before using it.
TOracleSession *mainSession()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

} // namespace

TfmImage::TfmImage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmImage"));
    setWindowTitle(QStringLiteral("Рисунок"));
    setProperty("HelpContext", 53700);
    resize(420, 360);

    dbgBmp = new QTableWidget(0, 3, this);
    dbgBmp->setObjectName(QStringLiteral("dbgBmp"));
    dbgBmp->setHorizontalHeaderLabels(
        {QStringLiteral("Имя"), QStringLiteral("Дата"), QStringLiteral("Содержание")});
    dbgBmp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBmp->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBmp->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgBmp->verticalHeader()->hide();
    dbgBmp->horizontalHeader()->setStretchLastSection(true);

    Label1 = new QLabel(QStringLiteral("Комментарий"), this);
    dbmBmp = new QPlainTextEdit(this);
    dbmBmp->setObjectName(QStringLiteral("dbmBmp"));
    dbmBmp->setToolTip(QStringLiteral("Содержание"));
    dbmBmp->setMaximumHeight(60);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    btDelBmp = new QPushButton(QStringLiteral("Удалить"), this);
    btBmp = new QPushButton(QStringLiteral("Выход"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(btDelBmp);
    buttons->addStretch();
    buttons->addWidget(btBmp);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dbgBmp, 1);
    layout->addWidget(Label1);
    layout->addWidget(dbmBmp);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TfmImage::Button1Click);
    connect(btDelBmp, &QPushButton::clicked, this, &TfmImage::btDelBmpClick);
    connect(btBmp, &QPushButton::clicked, this, &TfmImage::btBmpClick);
    connect(dbmBmp, &QPlainTextEdit::textChanged, this, &TfmImage::memoChanged);
    connect(dbgBmp, &QTableWidget::currentCellChanged, this, [this] { rowChanged(); });

    TTempTmp(this).LoadBounds();
    // Comes last because filling the grid writes to the memo as well, so both widgets must exist
    // by now.
    OpenTable();
}

TfmImage::~TfmImage()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

// Drops unsaved edits and queued deletions along with the old rows. The grid is rebuilt only after
// the query succeeded.
bool TfmImage::OpenTable()
{
    FRows.clear();
    FDeleted.clear();
    TTuvakDataSet ds;
    ds.SetSQLText(QStringLiteral("SELECT NAME, DATE_TIME, EXPLAIN FROM BMP ORDER BY NAME"));
    if (!ds.TuvakOpen())
        return false;
    for (; !ds.Eof(); ds.Next())
        FRows.append({ds.FieldAsString(QStringLiteral("NAME")), ds.FieldAsDate(QStringLiteral("DATE_TIME")),
                      ds.FieldAsString(QStringLiteral("EXPLAIN")), false});
    fillGrid();
    return true;
}

// Grid row i shows FRows[i], and the other methods rely on that to use the grid's row number as a
// cache index.
void TfmImage::fillGrid()
{
    FFilling = true;
    dbgBmp->setRowCount(int(FRows.size()));
    for (int i = 0; i < FRows.size(); ++i) {
        const TBmpRow &r = FRows[i];
        dbgBmp->setItem(i, 0, new QTableWidgetItem(r.Name));
        dbgBmp->setItem(i, 1,
                        new QTableWidgetItem(r.DateTime.isValid()
                                                 ? r.DateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                                 : QString()));
        dbgBmp->setItem(i, 2, new QTableWidgetItem(r.Explain));
    }
    FFilling = false;
    if (!FRows.isEmpty() && CurrentRow() < 0)
        SetCurrentRow(0);
    // Called directly because the current index may stay the same while its record changes:
    // deleting row 2 of 5 moves the old row 3 to index 2. Signals raised during the refill were
    // ignored as well.
    rowChanged();
}

// Answers -1 when nothing is selected or the grid's index lies outside the cache, so a result of 0
// or more can index FRows.
int TfmImage::CurrentRow() const
{
    const int r = dbgBmp->currentRow();
    return r >= 0 && r < FRows.size() ? r : -1;
}

void TfmImage::SetCurrentRow(int Row)
{
    dbgBmp->setCurrentCell(Row, 0);
}

void TfmImage::rowChanged()
{
    if (FFilling)
        return;
    // setPlainText emits textChanged. Without the flag, merely selecting a row would make
    // memoChanged lock it and mark it as changed.
    FFilling = true;
    const int r = CurrentRow();
    dbmBmp->setPlainText(r >= 0 ? FRows[r].Explain : QString());
    dbmBmp->setEnabled(r >= 0);
    FFilling = false;
}

// Runs on every edit of the memo. The row lock is obtained before the cache changes, so a refused
// lock leaves both FRows and the grid as they were.
void TfmImage::memoChanged()
{
    if (FFilling)
        return;
    const int r = CurrentRow();
    if (r < 0)
        return;
    if (!lockRow(r)) {
        // Another editor has the row: the comment stays as the server has it.
        FFilling = true;
        dbmBmp->setPlainText(FRows[r].Explain);
        FFilling = false;
        return;
    }
    QString text = dbmBmp->toPlainText();
    if (text.size() > MaxExplain) {
        text.truncate(MaxExplain);
        // Replacing the text would re-enter this handler and also puts the cursor at the start,
        // hence the flag and the move to the end.
        FFilling = true;
        dbmBmp->setPlainText(text);
        dbmBmp->moveCursor(QTextCursor::End);
        FFilling = false;
    }
    FRows[r].Explain = text;
    FRows[r].Changed = true;
    if (QTableWidgetItem *item = dbgBmp->item(r, 2))
        item->setText(text);
}

// True means editing may go on, which includes having no session or an engine without row locks.
// NOWAIT makes a row held elsewhere fail at once instead of freezing the dialog. The lock belongs
// to the transaction, not to the query object, so it outlives this method, and Locked spares a
// query on each further keystroke.
bool TfmImage::lockRow(int Row)
{
    TBmpRow &row = FRows[Row];
    TOracleSession *main = mainSession();
    if (row.Locked || !main || !EngineLocksRows(*main))
        return true;
    const QString sql = QStringLiteral("SELECT NAME FROM BMP WHERE NAME=:N FOR UPDATE NOWAIT");
    try {
        TOracleQuery q;
        q.Session = main;
        q.SetSQLText(sql);
        q.SetVariable(QStringLiteral("N"), row.Name);
        q.Execute();
    } catch (const std::exception &e) {
        ShowErrorDetails(QStringLiteral("Рисунок \"%1\" сейчас изменяет другой пользователь.").arg(row.Name),
                         ExceptionText(e));
        return false;
    }
    row.Locked = true;
    return true;
}

void TfmImage::btDelBmpClick()
{
    const int r = CurrentRow();
    TOracleSession *main = mainSession();
    if (r < 0 || !main)
        return;
    // A copy, not a reference: removeAt destroys the cached row while the name is still needed for
    // the second server.
    const QString name = FRows[r].Name;
    // The deletion commits at once, which ends the row locks of edited comments too.
    struct LocksFollowTransaction {
        TfmImage *form;
        TOracleSession *session;
        // Runs on every way out, exceptions included. A flag left true after the transaction ended
        // would make lockRow skip locking a row that is no longer held.
        ~LocksFollowTransaction()
        {
            if (!session->InTransaction())
                for (TBmpRow &row : form->FRows)
                    row.Locked = false;
        }
    } follow{this, main};
    try {
        // A false answer leaves the cache untouched. After success only the uses are gone; the BMP
        // row itself waits in FDeleted for ApplyUpdates.
        if (!DeleteBmpRefsSrv(main, name))
            return;
        FDeleted << name;
        FRows.removeAt(r);
        fillGrid();
        if (MirrorToReserve && FOracleBase->BDatabase && FOracleBase->BDatabase->Connected())
            DeleteBmpRefsSrv(FOracleBase->BDatabase, name);
    } catch (const std::exception &) {
        // Reported where it happened; the row stays listed.
    }
}

// Deletions go first, then changed comments, all under one commit: two queued names and one edited
// row give two DELETEs and one UPDATE. A row edited and then deleted has left FRows, so it gets no
// UPDATE. On failure FDeleted and the Changed flags stay, so the same work can be sent again.
bool TfmImage::ApplyUpdates()
{
    TOracleSession *main = mainSession();
    if (!main)
        return false;
    // Declared outside the try block so that the error report can show the last statement
    // prepared.
    QString sql;
    try {
        for (const QString &name : std::as_const(FDeleted)) {
            TOracleQuery q;
            q.Session = main;
            sql = QStringLiteral("DELETE FROM BMP WHERE NAME=:N");
            q.SetSQLText(sql);
            q.SetVariable(QStringLiteral("N"), name);
            q.Execute();
        }
        for (const TBmpRow &r : std::as_const(FRows)) {
            if (!r.Changed)
                continue;
            TOracleQuery q;
            q.Session = main;
            sql = QStringLiteral("UPDATE BMP SET EXPLAIN=:E WHERE NAME=:N");
            q.SetSQLText(sql);
            q.SetVariable(QStringLiteral("E"), r.Explain);
            q.SetVariable(QStringLiteral("N"), r.Name);
            q.Execute();
        }
        main->Commit();
    } catch (const std::exception &e) {
        main->Rollback();
        ShowErrorDetails(QString::fromLocal8Bit(e.what()), sql);
        return false;
    }
    FDeleted.clear();
    for (TBmpRow &r : FRows)
        r.Changed = r.Locked = false;
    return true;
}

void TfmImage::Button1Click()
{
    if (ApplyUpdates())
        done(QDialog::Accepted);
}

void TfmImage::btBmpClick()
{
    // Rolling back releases the row locks taken while typing. Uses of pictures already removed by
    // a committed deletion do not come back.
    if (TOracleSession *main = mainSession(); main && main->Connected())
        main->Rollback();
    FDeleted.clear();
    for (TBmpRow &r : FRows)
        r.Locked = false;
    done(QDialog::Rejected);
}

void ShowServerPictures(QWidget *parent)
{
    TfmImage form(parent);
    ExecModal(&form);
}
