/*
 * Runs one operation over a list of stored schemes and collects a result for each, in list order.
 * Run drives the dialog and hands an entry to runOne, which checks the connection, takes the lock
 * if the pass writes and turns standard exceptions into results. runLocked then reads the scheme,
 * applies the step and saves. The lock number is one variable in runOne, passed by address from
 * locking through saving to unlocking, so it must not be copied on the way.
 */
#include "window/SchemePass.h"

#include "editor/MyScrollBox.h"
#include "editor/Srv.h"
#include "editor/SrvCommands.h"
#include "elements/model/MyControl_Stream.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/OracleSession.h"

#include <QApplication>
#include <QProgressDialog>

namespace
{

const QString CRLF = QStringLiteral("\r\n");

TOracleSession *mainSession()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

// Bulk saves ask nothing per scheme and upload no pictures; the switch goes
// back however the save ends.
struct TQuietSaves {
    // The member initialiser runs before the constructor body, so Old holds the value from before
    // the pass.
    bool Old = SrvCopyOne;
    TQuietSaves() { SrvCopyOne = false; }
    ~TQuietSaves() { SrvCopyOne = Old; }
};

// Writes the canvas out as bytes, so that its state before and after a step can be compared.
QByteArray schemeStream(TMyScrollBox *Canvas)
{
    TMyMemoryStream s;
    s.ShowMessages = false;
    s.MyWriteComponentRes(QString(), Canvas);
    return s.Bytes();
}

} // namespace

TSchemePass::TSchemePass(QWidget *Parent, const QString &Title, TCanvasFactory NewCanvas)
    : FParent(Parent), FTitle(Title), FNewCanvas(std::move(NewCanvas))
{
}

TSchemePass::~TSchemePass() = default;

QProgressDialog *TSchemePass::Progress() const
{
    return FProgress;
}

QList<TSchemePassResult> TSchemePass::Run(const QList<TSchemePassEntry> &Schemes, const TStep &Step,
                                          TSchemePassSave Save)
{
    QList<TSchemePassResult> results;
    QProgressDialog progress(FTitle, QStringLiteral("Отмена"), 0, int(Schemes.size()), FParent);
    progress.setWindowTitle(FTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With the defaults, setValue at the maximum would reset and hide the dialog by itself.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    FProgress = &progress;
    TQuietSaves quiet;
    for (int i = 0; i < Schemes.size(); ++i) {
        // Lets a click on Cancel be delivered before the flag is tested.
        QApplication::processEvents();
        if (progress.wasCanceled()) {
            // The schemes not reached still get results: a cancel seen at i = 3 of 10 adds seven
            // cancelled entries, 3 to 9.
            for (int k = i; k < Schemes.size(); ++k)
                results << TSchemePassResult{Schemes[k], spoCancelled,
                                             QStringLiteral("пропущена: операция прервана")};
            break;
        }
        progress.setLabelText(Schemes[i].LongName);
        progress.setValue(i);
        results << runOne(Schemes[i], Step, Save);
    }
    progress.setValue(int(Schemes.size()));
    FProgress = nullptr;
    return results;
}

TSchemePassResult TSchemePass::runOne(const TSchemePassEntry &Entry, const TStep &Step, TSchemePassSave Save)
{
    TSchemePassResult r{Entry, spoUnchanged, QString()};
    TOracleSession *session = mainSession();
    if (!session || !session->Connected()) {
        r.Outcome = spoUnread;
        r.Why = QStringLiteral("нет соединения с сервером");
        return r;
    }
    // A scheme someone edits is left to him: no question, it is reported.
    int lockId = 0;
    const bool write = Save != spsNone;
    // The lock goes back however the scheme's turn ends.
    // The lock is known by the address of its holder's number.
    struct TLockBack {
        int Id = 0;
        int *LockId = nullptr;
        ~TLockBack()
        {
            // LockId stays null until the lock has been taken, so the early returns of runOne
            // release nothing. An exception must not leave a destructor, which is why everything
            // is caught here.
            if (!LockId)
                return;
            try {
                LockMnemo(Id, false, *LockId);
            } catch (...) {
                // Reported by the lock routine; the pass goes on.
            }
        }
    } lockBack{Entry.Id};
    if (write) {
        TMnemoLock lock;
        try {
            lock = ReadMnemoLock(session, Entry.Id);
        } catch (const std::exception &e) {
            r.Outcome = spoUnread;
            r.Why = ExceptionText(e);
            return r;
        }
        if (!lock.Found) {
            r.Outcome = spoUnread;
            r.Why = QStringLiteral("на сервере нет мнемосхемы ID%1").arg(Entry.Id);
            return r;
        }
        // The lock is tried only when the record names no user. A named user and a refused lock
        // both end the turn as locked, before lockBack is armed.
        if (!lock.User.isEmpty() || !LockMnemo(Entry.Id, true, lockId)) {
            r.Outcome = spoLocked;
            r.Why = QStringLiteral("заблокирована: работает пользователь '") + lock.User +
                    QStringLiteral("' за компьютером '") + lock.Comp + QStringLiteral("'");
            return r;
        }
        lockBack.LockId = &lockId;
    }
    try {
        runLocked(Entry, Step, Save, lockId, r);
    } catch (const std::exception &e) {
        // A failing step or save ends this scheme's turn only; nothing it
        // wrote stays.
        try {
            // The rollback comes before lockBack releases the lock at return. An error of the
            // rollback itself is dropped, so that the reason reported is the first one.
            session->Rollback();
        } catch (const std::exception &) {
        }
        r.Outcome = spoNotSaved;
        r.Why = QStringLiteral("ошибка: ") + ExceptionText(e);
    }
    return r;
}

void TSchemePass::runLocked(const TSchemePassEntry &Entry, const TStep &Step, TSchemePassSave Save,
                            int &lockId, TSchemePassResult &r)
{
    TOracleSession *session = mainSession();
    // A canvas per scheme, freed on return or exception, keeps anything of one scheme from
    // reaching the next.
    std::unique_ptr<TMyScrollBox> canvas = FNewCanvas();
    TMapRecordType rec;
    QString why;
    const TSrvOpenResult read = ReadMnemoFromSrv(session, Entry.Id, canvas.get(), rec, &why, true);
    if (read != sorOk) {
        r.Outcome = spoUnread;
        r.Why = QStringLiteral("не прочитана: ") + why;
    } else {
        // These are set before the snapshot below, so that filling them in from the record does
        // not count as a change made by the step.
        canvas->SetName(rec.DBFName);
        canvas->SetShowMnm(rec.F_Show);
        canvas->SetMMenu1(rec.MMenu1);
        canvas->SetMMenu2(rec.MMenu2);
        if (canvas->windowTitle().isEmpty())
            canvas->setWindowTitle(rec.LongName);
        bool changed = false;
        if (Step) {
            // A change counts only if it alters the written bytes. Without a step, changed stays
            // false: spsChanged then saves nothing, while spsAll still saves.
            const QByteArray before = schemeStream(canvas.get());
            Step(canvas.get());
            changed = schemeStream(canvas.get()) != before;
        }
        if (Save == spsAll || (Save == spsChanged && changed)) {
            // Success means that the scheme's own id comes back; another value is a failed save.
            // With spsNone the branch is skipped and the outcome stays spoUnchanged, even if the
            // step altered the canvas.
            if (SaveMnemoToServers(canvas.get(), false, Entry.Id, rec.LongName, SendWebPictures, &lockId) ==
                Entry.Id) {
                r.Outcome = spoSaved;
            } else {
                r.Outcome = spoNotSaved;
                r.Why = QStringLiteral("не сохранена");
            }
        }
    }
}

QString TSchemePass::ReportText(const QString &Title, const QList<TSchemePassResult> &Results)
{
    int saved = 0, unchanged = 0, failed = 0, cancelled = 0;
    QStringList lines;
    for (const TSchemePassResult &r : Results) {
        switch (r.Outcome) {
        case spoSaved:
            ++saved;
            break;
        case spoUnchanged:
            ++unchanged;
            break;
        case spoCancelled:
            ++cancelled;
            break;
        // Locked, unread and unsaved schemes share one count and are listed by name with the
        // reason. Cancelled ones are only counted: 3 saved, 1 locked and 2 cancelled give a single
        // detail line.
        default:
            ++failed;
            lines << QStringLiteral("\"") + r.Entry.LongName + QStringLiteral("\" (ID") +
                         QString::number(r.Entry.Id) + QStringLiteral("): ") + r.Why;
        }
    }
    QString text = Title + CRLF + QStringLiteral("Сохранено мнемосхем: ") + QString::number(saved) + CRLF +
                   QStringLiteral("Без изменений: ") + QString::number(unchanged) + CRLF +
                   QStringLiteral("Не обработано: ") + QString::number(failed);
    if (cancelled > 0)
        text += CRLF + QStringLiteral("Прервано, не пройдено мнемосхем: ") + QString::number(cancelled);
    if (!lines.isEmpty())
        text += CRLF + CRLF + lines.join(CRLF);
    return text;
}
