// Scheme storage on the server, on SQLite and PostgreSQL: a save of a few
// hundred elements, the MNEMO rows it writes, opening it again, the lock seen
// from a second editor, a replaced save, mirroring to the second server,
// saves that fail half-way leaving the server as it was, and two editors at
// once: saves of one scheme, locks taken together, saves over a scheme that
// was deleted or is locked, and questions asked before anything is written.

#include "foundation/db/FoundationDbFixture.h"

#include "elements/model/ElementTestSupport.h"

#include "editor/MScrBx.h"
#include "editor/Srv.h"
#include "editor/SrvCommands.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl_Stream.h"
#include "foundation/VexDialogs.h"
#include "platform/db/DbHelpers.h"
#include "support/StatFailure.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace
{

// A scheme root that writes the elements it owns.
class TSrvTestScheme : public TMSB
{
    VCL_DECLARE_CLASS(TSrvTestScheme, TMSB)
public:
    explicit TSrvTestScheme(TComponent *owner) : TMSB(owner) {}
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override
    {
        for (int i = 0; i < ComponentCount(); ++i)
            if (Components(i)->Owner() == Root)
                Proc(Components(i));
    }
};
VCL_IMPLEMENT_CLASS(TSrvTestScheme)

// A picture element as the picture storage sees it.
class TPictureProbe : public TMyControl, public ISrvPicture
{
public:
    explicit TPictureProbe(TComponent *owner) : TMyControl(owner) { FMyTag = 10; }
    QString Name_ = QStringLiteral("pump.bmp");
    QByteArray Data;
    QString LoadedFormat;
    QString SrvPictureName() const override { return Name_; }
    QByteArray SavePictureData() const override { return Data; }
    bool LoadPictureData(const QByteArray &d, const QString &format) override
    {
        Data = d;
        LoadedFormat = format;
        return true;
    }
    void ClearPicture() override { Data.clear(); }
};

struct FailAt {
    int at;
};

class SrvTest : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        // A skip inside start() would not stop the test body.
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        registerElementModel();
        registerMScrBx();
        RegisterClass(TSrvTestScheme::StaticClass());
        SrvCopyOne = true;
        SrvHooks() = TSrvHooks();
        SrvBeforeMnemoInsert = nullptr;
    }
    void TearDown() override
    {
        SrvBeforeMnemoInsert = nullptr;
        SrvHooks() = TSrvHooks();
        FoundationDbTest::TearDown();
    }

    // n elements; every fifth has a 7-digit address (no row).
    std::unique_ptr<TSrvTestScheme> scheme(int n)
    {
        auto s = std::make_unique<TSrvTestScheme>(nullptr);
        s->resize(400, 300);
        s->SetColor(clWhite);
        for (int i = 0; i < n; ++i) {
            auto *e = new TMyCompLiveNew(s.get());
            e->SetBounds(10 + (i % 40) * 30, 10 + (i / 40) * 30, 20, 20);
            e->SetParent(s.get());
            e->SetURI(i + 1);
            e->SetTMA(i % 5 == 4 ? QStringLiteral("1234567")
                                 : QStringLiteral("1%1").arg(i, 7, 10, QLatin1Char('0')));
        }
        SetSrvCanvasValue(s.get(), QStringLiteral("MnmName"), QStringLiteral("ПС-1"));
        SetSrvCanvasValue(s.get(), QStringLiteral("Caption"), QStringLiteral("Подстанция 'Северная'"));
        return s;
    }

    static QSet<QString> boundTmas(TMyScrollBox *s)
    {
        QSet<QString> r;
        for (int i = 0; i < s->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<TMyControl *>(s->Components(i)); e && HasMnemoRow(e))
                r.insert(e->TMA());
        return r;
    }

    static QSet<QString> rowTmas(TOracleSession *s, int id)
    {
        TOracleQuery q;
        q.Session = s;
        q.SetSQLText(QStringLiteral("SELECT TMA1 FROM MNEMO WHERE IDMNEMO=:ID"));
        q.SetVariable(QStringLiteral("ID"), id);
        q.Execute();
        QSet<QString> r;
        for (; !q.Eof(); q.Next())
            r.insert(q.FieldAsString(QStringLiteral("TMA1")));
        return r;
    }

    static QByteArray blob(TOracleSession *s, const QString &column, int id)
    {
        TOracleQuery q;
        q.Session = s;
        q.SetSQLText(QStringLiteral("SELECT %1 FROM MAP WHERE IDMNEMO=:ID").arg(column));
        q.SetVariable(QStringLiteral("ID"), id);
        q.Execute();
        return q.Eof() ? QByteArray() : q.FieldAsBLOB(column);
    }

    void login(const QString &user, bool admin)
    {
        LoginUserName = user;
        UserIsAdmin = admin;
    }

    // Rebinds every bound element to addresses starting with Lead and names the scheme.
    static void makeVersion(TMyScrollBox *s, char lead, const QString &caption)
    {
        for (int i = 0; i < s->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<TMyControl *>(s->Components(i)); e && e->TMA().size() == 8)
                e->SetTMA(QLatin1Char(lead) + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')));
        SetSrvCanvasValue(s, QStringLiteral("Caption"), caption);
    }

    // Runs Work on a connection of its own, on a thread, while this thread
    // holds its transaction; on PostgreSQL it waits until the other
    // connection is seen waiting for a lock, then commits, so the two really
    // overlap. The other connection's work ends after that.
    void overlap(const std::function<void(TOracleSession &)> &Work)
    {
        const QString logon = mainDb->logon();
        std::atomic<bool> started{false};
        QThread *t = QThread::create([&] {
            TOracleSession other;
            other.LogonDatabase = logon;
            other.LogOn();
            started = true;
            Work(other);
            other.LogOff();
        });
        t->start();
        if (GetParam() == TDbEngine::PostgreSQL) {
            // Watched from a third connection outside any transaction (the
            // activity view is read once per transaction). A guard against a
            // hang, not a measurement: the test goes on either way.
            TOracleSession watch;
            watch.LogonDatabase = logon;
            watch.LogOn();
            QElapsedTimer guard;
            guard.start();
            bool waiting = false;
            while (!waiting && guard.elapsed() < 60000) {
                waiting =
                    count(&watch, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                 "current_database() AND wait_event_type = 'Lock'")) > 0;
                if (!waiting)
                    QThread::msleep(20);
            }
            EXPECT_TRUE(waiting) << "the other editor never waited for this one";
        } else {
            while (!started)
                QThread::msleep(5);
        }
        base->ADatabase->Commit();
        t->wait();
        delete t;
    }
};

TEST_P(SrvTest, SaveOpenAndRowsMatchElements)
{
    start();
    connectAll();
    auto s = scheme(300);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    EXPECT_FALSE(base->ADatabase->InTransaction());

    const QSet<QString> expected = boundTmas(s.get());
    EXPECT_EQ(expected.size(), 240);
    EXPECT_EQ(rowTmas(base->ADatabase, id), expected);
    EXPECT_EQ(count(base->ADatabase,
                    QStringLiteral("SELECT COUNT(*) FROM MNEMO WHERE IDMNEMO=%1 AND URI IS NULL").arg(id)),
              0);
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT LONG_NAME FROM MAP WHERE IDMNEMO=%1").arg(id)),
              QStringLiteral("Подстанция 'Северная'"));
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT MNM_NAME FROM MAP WHERE IDMNEMO=%1").arg(id)),
              QStringLiteral("ПС-1"));
    // The new scheme is granted to the user's group.
    EXPECT_EQ(
        count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM USER_G_ME WHERE USER_MNM=%1").arg(id)),
        1);

    // A second editor reads it back.
    TSrvTestScheme again(nullptr);
    TMapRecordType rec;
    ASSERT_EQ(ReadMnemoFromSrv(base->ADatabase, id, &again, rec), sorOk)
        << askedTexts().join("\n").toStdString();
    EXPECT_EQ(again.ComponentCount(), 300);
    EXPECT_EQ(boundTmas(&again), expected);
    EXPECT_EQ(rec.MnmName, QStringLiteral("ПС-1"));

    // Change and save over the same row: rows follow the elements, none doubled.
    dynamic_cast<TMyControl *>(again.Components(0))->SetTMA(QStringLiteral("99999999"));
    dynamic_cast<TMyControl *>(again.Components(1))->SetTMA(QString());
    ASSERT_EQ(SaveMnemoToServers(&again, false, id, rec.LongName, false), id);
    EXPECT_EQ(rowTmas(base->ADatabase, id), boundTmas(&again));
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MNEMO WHERE IDMNEMO=%1").arg(id)),
              239);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MAP")), 1);
}

TEST_P(SrvTest, AnElementTextHoldingNulIsSavedAlikeOnBothEngines)
{
    start();
    connectAll();
    auto s = scheme(3);
    // A jump target read from an old file, a NUL inside it.
    auto *e = dynamic_cast<TMyControl *>(s->Components(0));
    ASSERT_TRUE(e && HasMnemoRow(e));
    const QString jump = QStringLiteral("Схема") + QChar(0) + QStringLiteral(" 2");
    e->SetKadrGo(jump);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0) << askedTexts().join("\n").toStdString();
    // The row holds the text without the NUL, on every engine.
    const QString points = text(
        base->ADatabase,
        QStringLiteral("SELECT POINTS FROM MNEMO WHERE IDMNEMO=%1 AND TMA1='%2'").arg(id).arg(e->TMA()));
    EXPECT_TRUE(points.contains(QStringLiteral("\"KadrGo\":\"Схема 2\""))) << points.toStdString();
    EXPECT_FALSE(points.contains(QChar(0)));
    // The scheme's own stream keeps the element's text whole.
    TSrvTestScheme back(nullptr);
    TMapRecordType rec;
    ASSERT_EQ(ReadMnemoFromSrv(base->ADatabase, id, &back, rec), sorOk);
    auto *again = dynamic_cast<TMyControl *>(back.Components(0));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->KadrGo(), jump);
}

TEST_P(SrvTest, MapRowTakesCanvasAttributes)
{
    start();
    connectAll();
    auto s = scheme(5);
    SetSrvCanvasValue(s.get(), QStringLiteral("MMenu1"), QStringLiteral("Сети"));
    SetSrvCanvasValue(s.get(), QStringLiteral("ShowMnm"), false);
    SetSrvCanvasValue(s.get(), QStringLiteral("Status"), 0);
    s->SetColor(TColor(0x00123456));
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    const QString where = QStringLiteral(" FROM MAP WHERE IDMNEMO=%1").arg(id);
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT MENU1") + where), QStringLiteral("Сети"));
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT F_SHOW") + where), QStringLiteral("F"));
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT TOPO_STAT") + where), QStringLiteral("G"));
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COLOR") + where), 0x00123456);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT SCALE") + where), 100);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT NUM") + where), id);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT WIDTH") + where), s->HorzScrollBar()->Range());

    TSrvTestScheme back(nullptr);
    TMapRecordType rec;
    ASSERT_EQ(ReadMnemoFromSrv(base->ADatabase, id, &back, rec), sorOk);
    EXPECT_EQ(SrvCanvasValue(&back, QStringLiteral("Status")).toInt(), 0);
    EXPECT_FALSE(rec.F_Show);
    EXPECT_EQ(rec.MMenu1, QStringLiteral("Сети"));
}

TEST_P(SrvTest, EmptyRowOpensWithItsNames)
{
    start();
    connectAll();
    const int id = AddMapSrv(base->ADatabase, -1);
    ASSERT_GT(id, 0);
    base->ADatabase->Commit();
    TSrvTestScheme s(nullptr);
    TMapRecordType rec;
    ASSERT_EQ(ReadMnemoFromSrv(base->ADatabase, id, &s, rec), sorOk);
    EXPECT_EQ(SrvCanvasValue(&s, QStringLiteral("MnmName")).toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(s.ComponentCount(), 0);
    TMapRecordType none;
    EXPECT_EQ(ReadMnemoFromSrv(base->ADatabase, id + 100, &s, none), sorNotFound);
}

TEST_P(SrvTest, LockRefusesOrWarnsAndGiveBackFrees)
{
    start();
    connectAll();
    auto s = scheme(20);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);

    const QString lockUser = QStringLiteral("SELECT LOCK_USER FROM MAP WHERE IDMNEMO=%1").arg(id);
    login(QStringLiteral("ivanov"), false);
    int lockId = 0;
    // The check takes the free lock at once.
    ASSERT_TRUE(CheckMnemoLock(id, 1, lockId));
    EXPECT_EQ(lockId, id);
    EXPECT_EQ(text(base->ADatabase, lockUser), QStringLiteral("ivanov"));
    lockId = 0;
    ASSERT_TRUE(LockMnemo(id, true, lockId));
    EXPECT_EQ(lockId, id);
    // The same user on the same computer with one window opens it again silently...
    const size_t asked = answers.Asked().size();
    EXPECT_TRUE(CheckMnemoLock(id, 1, lockId));
    EXPECT_EQ(answers.Asked().size(), asked);
    // ...but with two windows is told.
    answers.Queue(mrOk);
    int other = 0;
    EXPECT_FALSE(CheckMnemoLock(id, 2, other));
    EXPECT_EQ(other, 0);

    // Another user is refused with the lock message.
    login(QStringLiteral("petrov"), false);
    answers.Queue(mrOk);
    EXPECT_FALSE(CheckMnemoLock(id, 1, other));
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("работает пользователь 'ivanov'")));
    EXPECT_EQ(answers.LastAsked().Buttons, TMsgDlgButtons(mbOK));
    // Nor can he take it, nor clear it by closing.
    EXPECT_FALSE(LockMnemo(id, true, other));
    ASSERT_TRUE(LockMnemo(id, false, other));
    EXPECT_EQ(text(base->ADatabase, lockUser), QStringLiteral("ivanov"));

    // A user with full rights is warned and may open anyway, without taking
    // the lock; his closing leaves it with its owner.
    login(QStringLiteral("sidorov"), true);
    answers.Queue(mrNo);
    EXPECT_FALSE(CheckMnemoLock(id, 1, other));
    answers.Queue(mrYes);
    EXPECT_TRUE(CheckMnemoLock(id, 1, other));
    EXPECT_TRUE(answers.LastAsked().Text.endsWith(QStringLiteral("Всё равно открыть?")));
    EXPECT_EQ(other, 0);
    ASSERT_TRUE(LockMnemo(id, false, other));
    EXPECT_EQ(text(base->ADatabase, lockUser), QStringLiteral("ivanov"));

    // Give back: the lock is gone for everybody.
    login(QStringLiteral("ivanov"), false);
    ASSERT_TRUE(LockMnemo(id, false, lockId));
    EXPECT_EQ(lockId, 0);
    login(QStringLiteral("petrov"), false);
    EXPECT_TRUE(CheckMnemoLock(id, 1, other));
    EXPECT_EQ(text(base->ADatabase, lockUser), QStringLiteral("petrov"));
}

TEST_P(SrvTest, TwoWindowsOfOneProgramShareTheLockUntilTheLastLetsGo)
{
    start();
    connectAll();
    auto s = scheme(5);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    const QString lockUser = QStringLiteral("SELECT LOCK_USER FROM MAP WHERE IDMNEMO=%1").arg(id);

    // Window A opens the scheme; window B, without full rights, is told as a
    // second user would be, even though it is the same user on this computer.
    login(QStringLiteral("ivanov"), false);
    int a = 0, b = 0;
    ASSERT_TRUE(CheckMnemoLock(id, 2, a));
    EXPECT_EQ(a, id);
    answers.Queue(mrOk);
    EXPECT_FALSE(CheckMnemoLock(id, 2, b));
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("работает пользователь 'ivanov'")));
    EXPECT_EQ(b, 0);
    // A window that is the only one open is still warned while another holds it.
    answers.Queue(mrOk);
    EXPECT_FALSE(CheckMnemoLock(id, 1, b));

    // With full rights B opens it anyway and shares the lock.
    login(QStringLiteral("ivanov"), true);
    answers.Queue(mrYes);
    ASSERT_TRUE(CheckMnemoLock(id, 2, b));
    EXPECT_EQ(b, id);
    // A save over the scheme from either window is asked, not silently the last word.
    for (int *holder : {&a, &b}) {
        answers.Queue(mrNo);
        const size_t asked = answers.Asked().size();
        EXPECT_FALSE(ConfirmSaveOverLock(id, holder));
        ASSERT_EQ(answers.Asked().size(), asked + 1);
        EXPECT_TRUE(answers.LastAsked().Text.endsWith(QStringLiteral("Всё равно сохранить?")));
    }
    // B gives it back ("Вернуть" keeps the lock of the scheme it shows).
    ASSERT_TRUE(LockMnemo(id, true, b));

    // "Разблокировать мнемосхемы" from a third window leaves the held scheme locked.
    const int other = AddMapSrv(base->ADatabase, -1);
    exec(base->ADatabase,
         QStringLiteral("UPDATE MAP SET LOCK_USER='petrov', LOCK_COMP='PC' WHERE IDMNEMO=:ID"),
         {{"ID", other}});
    ASSERT_TRUE(UnlockMnemos(0));
    EXPECT_EQ(text(base->ADatabase, lockUser), QStringLiteral("ivanov"));
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MAP WHERE LOCK_USER IS NOT NULL")),
              1);

    // B closes: A still edits, the lock stays; A closes: the scheme is free.
    ASSERT_TRUE(LockMnemo(id, false, b));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(text(base->ADatabase, lockUser), QStringLiteral("ivanov"));
    login(QStringLiteral("petrov"), false);
    answers.Queue(mrOk);
    int c = 0;
    EXPECT_FALSE(CheckMnemoLock(id, 1, c));
    login(QStringLiteral("ivanov"), false);
    ASSERT_TRUE(LockMnemo(id, false, a));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MAP WHERE LOCK_USER IS NOT NULL")),
              0);
    // Once both let go, the only window is not warned about its own scheme any more.
    const size_t asked = answers.Asked().size();
    ASSERT_TRUE(CheckMnemoLock(id, 1, a));
    EXPECT_EQ(answers.Asked().size(), asked);
    ASSERT_TRUE(LockMnemo(id, false, a));
}

TEST_P(SrvTest, UnlockReleasesOthersLocksOnlyForFullRights)
{
    start();
    connectAll();
    for (const char *who : {"ivanov", "petrov", "petrov"}) {
        const int id = AddMapSrv(base->ADatabase, -1);
        exec(base->ADatabase, QStringLiteral("UPDATE MAP SET LOCK_USER=:U, LOCK_COMP='PC' WHERE IDMNEMO=:ID"),
             {{"U", QString::fromLatin1(who)}, {"ID", id}});
    }
    const QString locked = QStringLiteral("SELECT COUNT(*) FROM MAP WHERE LOCK_USER IS NOT NULL");
    login(QStringLiteral("petrov"), false);
    ASSERT_TRUE(UnlockMnemos(0));
    EXPECT_EQ(count(base->ADatabase, locked), 1);
    login(QStringLiteral("admin"), true);
    ASSERT_TRUE(UnlockMnemos(0));
    EXPECT_EQ(count(base->ADatabase, locked), 0);
}

TEST_P(SrvTest, FailedSaveLeavesServerUnchanged)
{
    start();
    connectAll();
    auto s = scheme(200);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    const QByteArray stream = blob(base->ADatabase, QStringLiteral("STREAM"), id);
    const QSet<QString> rows = rowTmas(base->ADatabase, id);

    // A replaced save fails at the hundredth MNEMO row.
    for (int i = 0; i < 50; ++i)
        dynamic_cast<TMyControl *>(s->Components(i))
            ->SetTMA(QStringLiteral("2%1").arg(i, 7, 10, QLatin1Char('0')));
    int inserts = 0;
    SrvBeforeMnemoInsert = [&inserts](int) {
        if (++inserts == 100)
            throw EOracleError(1, QStringLiteral("ORA-00001: injected"));
    };
    EXPECT_EQ(SaveMnemoToServers(s.get(), false, id, QStringLiteral("ПС-1"), false), -1);
    EXPECT_FALSE(base->ADatabase->InTransaction());
    EXPECT_EQ(rowTmas(base->ADatabase, id), rows);
    EXPECT_EQ(blob(base->ADatabase, QStringLiteral("STREAM"), id), stream);
    EXPECT_TRUE(askedTexts()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Не смог внести изменения в мнемосхему")));

    // A new scheme that fails leaves no row behind.
    inserts = 0;
    EXPECT_EQ(SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-2"), false), -1);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MAP")), 1);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MNEMO WHERE IDMNEMO<>%1").arg(id)),
              0);
}

TEST_P(SrvTest, MirroringWritesBothServersWithOneNumber)
{
    start(true);
    connectAll(true);
    // The second server's sequence lags behind the main one's.
    for (int i = 0; i < 3; ++i)
        AddMapSrv(base->ADatabase, -1);
    base->ADatabase->Commit();
    auto s = scheme(100);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 3);
    EXPECT_EQ(rowTmas(base->ADatabase, id), boundTmas(s.get()));
    EXPECT_EQ(rowTmas(base->BDatabase, id), boundTmas(s.get()));
    EXPECT_EQ(blob(base->BDatabase, QStringLiteral("STREAM"), id),
              blob(base->ADatabase, QStringLiteral("STREAM"), id));
    EXPECT_FALSE(base->BDatabase->InTransaction());
    // The second server numbers its own next scheme after the mirrored one.
    EXPECT_EQ(AddMapSrv(base->BDatabase, -1), id + 1);
    base->BDatabase->Rollback();

    // Without mirroring the second server is not touched.
    MirrorToReserve = false;
    const int id2 = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-2"), false);
    ASSERT_GT(id2, id);
    EXPECT_EQ(count(base->BDatabase, QStringLiteral("SELECT COUNT(*) FROM MAP WHERE IDMNEMO=%1").arg(id2)),
              0);
}

TEST_P(SrvTest, SecondServerFailureKeepsMainCommit)
{
    start(true);
    connectAll(true);
    auto s = scheme(50); // 40 rows
    int inserts = 0;
    SrvBeforeMnemoInsert = [&inserts](int) {
        if (++inserts == 45)
            throw EOracleError(1, QStringLiteral("ORA-00001: injected"));
    };
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rowTmas(base->ADatabase, id).size(), 40);
    EXPECT_EQ(count(base->BDatabase, QStringLiteral("SELECT COUNT(*) FROM MAP")), 0);
    EXPECT_EQ(count(base->BDatabase, QStringLiteral("SELECT COUNT(*) FROM MNEMO")), 0);
    EXPECT_FALSE(base->BDatabase->InTransaction());
    EXPECT_TRUE(askedTexts().join(QLatin1Char('\n')).contains(QStringLiteral("на 2-м сервере")));
}

TEST_P(SrvTest, GivenNumberMovesSequenceForwardOnly)
{
    start();
    connectAll();
    EXPECT_EQ(AddMapSrv(base->ADatabase, 25), 25);
    EXPECT_EQ(AddMapSrv(base->ADatabase, -1), 26);
    EXPECT_EQ(AddMapSrv(base->ADatabase, 10), 10);
    EXPECT_EQ(AddMapSrv(base->ADatabase, -1), 27);
    base->ADatabase->Commit();
}

TEST_P(SrvTest, FailedTopologyLeavesNoOldTopology)
{
    start();
    connectAll();
    auto s = scheme(10);
    SrvHooks().SaveTopology = [](TMyScrollBox *, QByteArray &b) {
        b = "TPG-block";
        return 1;
    };
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(blob(base->ADatabase, QStringLiteral("TOPOLOGY"), id), QByteArray("TPG-block"));

    SrvHooks().SaveTopology = [](TMyScrollBox *, QByteArray &) { return -1; };
    ASSERT_EQ(SaveMnemoToServers(s.get(), false, id, QStringLiteral("ПС-1"), false), id);
    EXPECT_TRUE(blob(base->ADatabase, QStringLiteral("TOPOLOGY"), id).isEmpty());
    EXPECT_TRUE(askedTexts().contains(QStringLiteral("Ошибка сохранения топологии!")));
}

TEST_P(SrvTest, PicturesStoredPackedAndReadBack)
{
    start();
    connectAll();
    TSrvTestScheme s(nullptr);
    auto *pic = new TPictureProbe(&s);
    pic->SetParent(&s);
    pic->Data = QByteArray(4000, 'B');
    auto *jpg = new TPictureProbe(&s);
    jpg->SetParent(&s);
    jpg->Name_ = QStringLiteral("photo.BMP");
    jpg->Data = QByteArray(4000, 'J');
    const int id = SaveMnemoToServers(&s, true, -1, QStringLiteral("ПС"), false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MNEMO WHERE TAG=10")), 2);
    // Only the exact ".bmp" extension is packed.
    TOracleQuery q;
    q.Session = base->ADatabase;
    q.SetSQLText(QStringLiteral("SELECT NAME, LONGBMP FROM BMP ORDER BY NAME"));
    q.Execute();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldAsBLOB(QStringLiteral("LONGBMP")), jpg->Data);
    q.Next();
    EXPECT_TRUE(q.FieldAsBLOB(QStringLiteral("LONGBMP")).startsWith("ZLIB"));

    pic->Data.clear();
    TOracleDataSet ds;
    ds.Session = base->ADatabase;
    TMemoryStream m;
    ASSERT_TRUE(LoadBmpSrv(pic, &ds, &m));
    EXPECT_EQ(pic->Data, QByteArray(4000, 'B'));
    EXPECT_EQ(pic->LoadedFormat, QStringLiteral("bmp"));

    // Deleting the picture's uses asks even with a list, and commits.
    answers.Queue(mrOk);
    EXPECT_TRUE(DeleteBmpRefsSrv(base->ADatabase, QStringLiteral("PUMP.BMP")));
    EXPECT_TRUE(answers.LastAsked().Text.startsWith(QStringLiteral("Найдены ссылки на рисунок PUMP.BMP")));
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MNEMO WHERE TAG=10")), 1);
}

TEST_P(SrvTest, DeleteKeepsRowsOfMnemo)
{
    start();
    connectAll();
    auto s = scheme(10);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_TRUE(DeleteMnemoOnServers(id));
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MAP")), 0);
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MNEMO")), 8);
}

TEST_P(SrvTest, MenuRecordsFollowRightsAndOrder)
{
    start();
    connectAll();
    const int a = AddMapSrv(base->ADatabase, -1);
    const int b = AddMapSrv(base->ADatabase, -1);
    base->ADatabase->Commit();
    ASSERT_TRUE(SaveSrvMenuOrder({{a, 2}, {b, 1}}));
    UserIsAdmin = true;
    QList<TMapRecordType> recs;
    ASSERT_TRUE(ReadSrvMenuRecords(recs));
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].DBFName, QStringLiteral("ID%1").arg(b));
    UserIsAdmin = false;
    UserGroupId = 7;
    exec(base->ADatabase, QStringLiteral("INSERT INTO USER_G_ME (USER_GROUP, USER_MNM) VALUES (7, :ID)"),
         {{"ID", a}});
    ASSERT_TRUE(ReadSrvMenuRecords(recs));
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].DBFName, QStringLiteral("ID%1").arg(a));
}

TEST_P(SrvTest, ViewerVersionGate)
{
    start();
    connectAll();
    EXPECT_FALSE(CheckViewerVersion());
    exec(base->ADatabase,
         QStringLiteral("INSERT INTO PROGRAMMEXE (PRNAME, PRDATE_TIME) VALUES ('PTUVAK_O.EXE', :T)"),
         {{"T", QDateTime(QDate(2014, 9, 8), QTime(12, 0))}});
    EXPECT_FALSE(CheckViewerVersion());
    exec(base->ADatabase, QStringLiteral("UPDATE PROGRAMMEXE SET PRDATE_TIME=:T"),
         {{"T", QDateTime(QDate(2014, 9, 9), QTime(0, 0))}});
    EXPECT_TRUE(CheckViewerVersion());
}

TEST_P(SrvTest, WebPictureReplacedWithTheScheme)
{
    start();
    connectAll();
    auto s = scheme(30);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), true);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(SaveMnemoToServers(s.get(), false, id, QStringLiteral("ПС-1"), true) == id);
    TOracleQuery q;
    q.Session = base->ADatabase;
    q.SetSQLText(QStringLiteral("SELECT MNEMO_IMG FROM MAPWEB"));
    q.Execute();
    ASSERT_FALSE(q.Eof());
    const QImage img = QImage::fromData(q.FieldAsBLOB(QStringLiteral("MNEMO_IMG")), "JPEG");
    EXPECT_FALSE(img.isNull());
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_P(SrvTest, MapFilesGoUpAndComeBackInsideMapFolder)
{
    start();
    connectAll();
    QTemporaryDir local;
    const QString file = local.filePath(QStringLiteral("town.mp"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[IMG ID]\r\nName=town\r\n");
    }
    ASSERT_TRUE(SaveGISFileSrv(base->ADatabase, file));
    base->ADatabase->Commit();

    TOracleQuery q;
    q.Session = base->ADatabase;
    TMemoryStream m;
    // Same time as on the server: kept.
    EXPECT_EQ(LoadGISFileSrv(file, &q, &m), 0);
    // Missing locally: downloaded without a question, with the server's time.
    QTemporaryDir other;
    const QString there = SrvMapFilePath(other.path(), QStringLiteral("TOWN.MP"));
    ASSERT_FALSE(there.isEmpty());
    const size_t asked = answers.Asked().size();
    EXPECT_EQ(LoadGISFileSrv(there, &q, &m), 1);
    EXPECT_EQ(answers.Asked().size(), asked);
    QFile back(there);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("[IMG ID]\r\nName=town\r\n"));
    // A different local copy is replaced after Yes, the old one kept as ".~mp".
    QFile::remove(there);
    {
        QFile f(there);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.flush();
        f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), QFileDevice::FileModificationTime);
    }
    answers.Queue(mrYes);
    EXPECT_EQ(LoadGISFileSrv(there, &q, &m), 1);
    EXPECT_TRUE(QFileInfo::exists(other.filePath(QStringLiteral("TOWN.~mp"))));
    EXPECT_EQ(LoadGISFileSrv(other.filePath(QStringLiteral("none.mp")), &q, &m), 2);

    // Names from server data never leave the map folder.
    for (const char *bad : {"../evil.mp", "..\\evil.mp", "/etc/passwd", "C:evil.mp", "..", "sub/x.mp"})
        EXPECT_TRUE(SrvMapFilePath(other.path(), QString::fromLatin1(bad)).isEmpty()) << bad;
}

// A local map whose first look fails (a share) goes up all the same; when it
// differs from the server's, it is asked about before the server's replaces
// it, and kept as its ".~mp".
TEST_P(SrvTest, AMapThatCannotBeLookedAtGoesUpAndIsAskedAboutAndKeptBeforeItIsReplaced)
{
    start();
    connectAll();
    QTemporaryDir local;
    const QString file = local.filePath(QStringLiteral("town.mp"));
    const auto put = [&file](const QByteArray &bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto bytesOf = [](const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray server("[IMG ID]\r\nName=town\r\n");
    ASSERT_TRUE(put(server));
    {
        testsupport::StatFailure look(file, EIO, 1);
        ASSERT_TRUE(SaveGISFileSrv(base->ADatabase, file));
    }
    base->ADatabase->Commit();
    ASSERT_TRUE(put("mine"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), QFileDevice::FileModificationTime);
    }

    TOracleQuery q;
    q.Session = base->ADatabase;
    TMemoryStream m;
    const size_t asked = answers.Asked().size();
    answers.Queue(mrYes);
    {
        testsupport::StatFailure look(file, EIO, 1);
        EXPECT_EQ(LoadGISFileSrv(file, &q, &m), 1);
    }
    ASSERT_EQ(answers.Asked().size(), asked + 1);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("Заменить локальный файл")));
    EXPECT_EQ(bytesOf(local.filePath(QStringLiteral("town.~mp"))), QByteArray("mine"));
    EXPECT_EQ(bytesOf(file), server);
}

// A map file that cannot be looked at at all goes up with the time it was
// changed, as its read tells it, and comes back as the same file.
TEST_P(SrvTest, AMapThatCannotBeLookedAtGoesUpWithTheTimeItWasChanged)
{
    start();
    connectAll();
    QTemporaryDir local;
    const QString file = local.filePath(QStringLiteral("town.mp"));
    const QDateTime changed(QDate(2020, 1, 2), QTime(3, 4, 5, 678));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("[IMG ID]\r\nName=town\r\n"), 21);
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    {
        testsupport::StatFailure look(file);
        ASSERT_TRUE(SaveGISFileSrv(base->ADatabase, file));
    }
    base->ADatabase->Commit();
    TOracleQuery q;
    q.Session = base->ADatabase;
    q.SetSQLText(QStringLiteral("SELECT FDATE_TIME FROM MAPGIS WHERE FNAME = 'town.mp'"));
    q.Execute();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldAsDate(QStringLiteral("FDATE_TIME")), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    q.Close();
    TMemoryStream m;
    const size_t asked = answers.Asked().size();
    EXPECT_EQ(LoadGISFileSrv(file, &q, &m), 0);
    EXPECT_EQ(answers.Asked().size(), asked);
}

TEST_P(SrvTest, TwoEditorsSavingOneSchemeLeaveOneVersion)
{
    start();
    connectAll();
    auto first = scheme(60);
    const int id = SaveMnemoToServers(first.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    auto mine = scheme(60);
    makeVersion(mine.get(), '2', QStringLiteral("Версия А"));
    auto theirs = scheme(45);
    makeVersion(theirs.get(), '3', QStringLiteral("Версия Б"));

    // This editor's save is written and not yet committed when the other
    // editor saves the same scheme.
    const TSrvSaveAnswers none;
    ASSERT_EQ(WriteMnemoToSession(base->ADatabase, mine.get(), false, id, false, none), id);
    std::atomic<int> saved{0};
    overlap([&](TOracleSession &other) {
        const int r = WriteMnemoToSession(&other, theirs.get(), false, id, false, none);
        if (r >= 0)
            other.Commit();
        else
            other.Rollback();
        saved = r;
    });
    EXPECT_EQ(saved, id);
    // The later save wins whole: its rows beside its stream, none of the first.
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT LONG_NAME FROM MAP WHERE IDMNEMO=%1").arg(id)),
              QStringLiteral("Версия Б"));
    EXPECT_EQ(rowTmas(base->ADatabase, id), boundTmas(theirs.get()));
    TSrvTestScheme back(nullptr);
    TMapRecordType rec;
    ASSERT_EQ(ReadMnemoFromSrv(base->ADatabase, id, &back, rec), sorOk);
    EXPECT_EQ(boundTmas(&back), rowTmas(base->ADatabase, id));
}

TEST_P(SrvTest, TwoEditorsTakingOneLockGiveItToOne)
{
    start();
    connectAll();
    const int id = AddMapSrv(base->ADatabase, -1);
    base->ADatabase->Commit();
    // Both find the scheme free...
    EXPECT_TRUE(ReadMnemoLock(base->ADatabase, id).User.isEmpty());
    // ...and take it at the same moment.
    ASSERT_TRUE(TakeMnemoLock(base->ADatabase, id, QStringLiteral("ivanov"), QStringLiteral("pc-1"), true));
    std::atomic<int> took{-1};
    overlap([&](TOracleSession &other) {
        took = TakeMnemoLock(&other, id, QStringLiteral("petrov"), QStringLiteral("pc-2"), true);
        other.Commit();
    });
    EXPECT_EQ(took, 0);
    const TMnemoLock lock = ReadMnemoLock(base->ADatabase, id);
    EXPECT_EQ(lock.User, QStringLiteral("ivanov"));
    EXPECT_EQ(lock.Comp, QStringLiteral("pc-1"));
    // The holder takes it again; with ReuseOwn off not even he does.
    EXPECT_TRUE(TakeMnemoLock(base->ADatabase, id, QStringLiteral("ivanov"), QStringLiteral("pc-1"), true));
    EXPECT_FALSE(TakeMnemoLock(base->ADatabase, id, QStringLiteral("ivanov"), QStringLiteral("pc-1"), false));
    EXPECT_FALSE(TakeMnemoLock(base->ADatabase, id, QStringLiteral("ivanov"), QStringLiteral("pc-2"), true));
    base->ADatabase->Rollback();
}

TEST_P(SrvTest, SaveOverDeletedSchemeWritesNothing)
{
    start(true);
    connectAll(true);
    auto s = scheme(20);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    // Another editor deletes it; its MNEMO rows stay, as a delete leaves them.
    ASSERT_TRUE(DeleteMnemoOnServers(id));
    const QSet<QString> left = rowTmas(base->ADatabase, id);
    ASSERT_EQ(rowTmas(base->BDatabase, id), left);

    makeVersion(s.get(), '5', QStringLiteral("Новая"));
    EXPECT_EQ(SaveMnemoToServers(s.get(), false, id, QStringLiteral("ПС-1"), false), -1);
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Схема не сохранена. На сервере отсутствует таблица ID%1").arg(id));
    for (TOracleSession *db : {base->ADatabase, base->BDatabase}) {
        EXPECT_FALSE(db->InTransaction());
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM MAP")), 0);
        EXPECT_EQ(rowTmas(db, id), left);
    }
}

TEST_P(SrvTest, SchemeMissingOnSecondServerIsAddedThere)
{
    start(true);
    connectAll(true);
    // Saved while the second server was away.
    MirrorToReserve = false;
    auto s = scheme(20);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    MirrorToReserve = true;
    makeVersion(s.get(), '6', QStringLiteral("Снова"));
    ASSERT_EQ(SaveMnemoToServers(s.get(), false, id, QStringLiteral("ПС-1"), false), id);
    EXPECT_EQ(rowTmas(base->BDatabase, id), boundTmas(s.get()));
    EXPECT_EQ(blob(base->BDatabase, QStringLiteral("STREAM"), id),
              blob(base->ADatabase, QStringLiteral("STREAM"), id));
    EXPECT_FALSE(askedTexts().join(QLatin1Char('\n')).contains(QStringLiteral("на 2-м сервере")));
    // The second server numbers its own next scheme after it.
    EXPECT_EQ(AddMapSrv(base->BDatabase, -1), id + 1);
    base->BDatabase->Rollback();
}

TEST_P(SrvTest, SaveOverAnotherUsersLockAsksFirst)
{
    start();
    connectAll();
    auto s = scheme(10);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    const QByteArray stream = blob(base->ADatabase, QStringLiteral("STREAM"), id);
    exec(base->ADatabase,
         QStringLiteral("UPDATE MAP SET LOCK_USER='petrov', LOCK_COMP='pc-2' WHERE IDMNEMO=:ID"),
         {{"ID", id}});
    login(QStringLiteral("ivanov"), false);
    makeVersion(s.get(), '7', QStringLiteral("Правка"));

    answers.Queue(mrNo);
    EXPECT_EQ(SaveMnemoToServers(s.get(), false, id, QStringLiteral("ПС-1"), false), -1);
    EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("работает пользователь 'petrov'")));
    EXPECT_TRUE(answers.LastAsked().Text.endsWith(QStringLiteral("Всё равно сохранить?")));
    EXPECT_EQ(answers.LastAsked().Buttons, TMsgDlgButtons(mbYesNo));
    EXPECT_EQ(blob(base->ADatabase, QStringLiteral("STREAM"), id), stream);
    EXPECT_FALSE(base->ADatabase->InTransaction());

    answers.Queue(mrYes);
    ASSERT_EQ(SaveMnemoToServers(s.get(), false, id, QStringLiteral("ПС-1"), false), id);
    EXPECT_EQ(rowTmas(base->ADatabase, id), boundTmas(s.get()));
    // The lock is advisory: it stays with its owner.
    EXPECT_EQ(text(base->ADatabase, QStringLiteral("SELECT LOCK_USER FROM MAP WHERE IDMNEMO=%1").arg(id)),
              QStringLiteral("petrov"));

    // Over one's own lock nothing is asked.
    exec(base->ADatabase, QStringLiteral("UPDATE MAP SET LOCK_USER='ivanov', LOCK_COMP=:C WHERE IDMNEMO=:ID"),
         {{"ID", id}, {"C", GetComputerNameStr()}});
    const size_t asked = answers.Asked().size();
    ASSERT_EQ(SaveMnemoToServers(s.get(), false, id, QStringLiteral("ПС-1"), false), id);
    EXPECT_EQ(answers.Asked().size(), asked);
}

TEST_P(SrvTest, QuestionsComeBeforeTheFirstWrite)
{
    start();
    connectAll();
    TSrvTestScheme s(nullptr);
    auto *pic = new TPictureProbe(&s);
    pic->SetParent(&s);
    pic->Data = QByteArray(100, 'P');
    QTemporaryDir maps;
    const QString mapFile = maps.filePath(QStringLiteral("town.mp"));
    {
        QFile f(mapFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[IMG ID]\r\n");
    }
    SrvHooks().UsesGISMap = [](TMyScrollBox *) { return true; };
    SrvHooks().GISMapFiles = [&](TMyScrollBox *) { return QStringList{mapFile}; };
    SrvHooks().GISSupportFile = maps.filePath(QStringLiteral("GISMap.goi"));
    {
        QFile f(SrvHooks().GISSupportFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const int id = SaveMnemoToServers(&s, true, -1, QStringLiteral("ПС"), false);
    ASSERT_GT(id, 0);

    // Saved again: the picture and both map files are on the server now, so
    // each is asked about. Whenever a question is up, the save holds no
    // transaction and every other editor may write.
    QStringList questions;
    bool freeWhileAsked = true;
    auto probe = [&](QDialog *) {
        freeWhileAsked = freeWhileAsked && !base->ADatabase->InTransaction();
        if (GetParam() == TDbEngine::SQLite) {
            const QString name = QStringLiteral("probe");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(mainDb->logon());
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                QSqlQuery q(db);
                freeWhileAsked = freeWhileAsked && db.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                                 q.exec(QStringLiteral("ROLLBACK"));
            }
            QSqlDatabase::removeDatabase(name);
        }
        questions << answers.LastAsked().Text;
        return questions.size() == 1 ? mrNo : mrYes;
    };
    for (int i = 0; i < 3; ++i)
        answers.QueueDialog(probe);
    pic->Data = QByteArray(100, 'Q');
    ASSERT_EQ(SaveMnemoToServers(&s, false, id, QStringLiteral("ПС"), false), id);
    ASSERT_EQ(questions.size(), 3) << askedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Обновить картинку")));
    EXPECT_TRUE(questions[1].startsWith(QStringLiteral("Обновить файл поддержки")));
    EXPECT_TRUE(questions[2].startsWith(QStringLiteral("Обновить карту")));
    EXPECT_TRUE(freeWhileAsked);
    // The answers were kept: the picture stayed, the map files went.
    TOracleDataSet ds;
    ds.Session = base->ADatabase;
    TMemoryStream m;
    ASSERT_TRUE(LoadBmpSrv(pic, &ds, &m));
    EXPECT_EQ(pic->Data, QByteArray(100, 'P'));
    EXPECT_EQ(count(base->ADatabase, QStringLiteral("SELECT COUNT(*) FROM MAPGIS")), 3);
}

TEST_P(SrvTest, RowsCarryTheTimeTheyWereWritten)
{
    start();
    connectAll();
    TSrvTestScheme s(nullptr);
    auto *pic = new TPictureProbe(&s);
    pic->SetParent(&s);
    pic->Data = QByteArray(10, 'P');
    const QDateTime before = ServerTime(*base->ADatabase).addSecs(-1);
    const int id = SaveMnemoToServers(&s, true, -1, QStringLiteral("ПС"), false);
    ASSERT_GT(id, 0);
    TOracleQuery q;
    q.Session = base->ADatabase;
    for (const char *sql : {"SELECT DATE_TIME FROM MAP", "SELECT DATE_TIME FROM BMP"}) {
        q.SetSQLText(QString::fromLatin1(sql));
        q.Execute();
        ASSERT_FALSE(q.Eof()) << sql;
        const QDateTime t = q.FieldAsDate(QStringLiteral("DATE_TIME"));
        EXPECT_TRUE(t.isValid()) << sql;
        EXPECT_GE(t, before) << sql;
    }
    // The server menu shows it.
    UserIsAdmin = true;
    QList<TMapRecordType> recs;
    ASSERT_TRUE(ReadSrvMenuRecords(recs));
    ASSERT_EQ(recs.size(), 1);
    EXPECT_GT(recs[0].DateTime, 0);
}

TEST_P(SrvTest, UnreadableStreamSaysWhy)
{
    start();
    connectAll();
    auto s = scheme(5);
    const int id = SaveMnemoToServers(s.get(), true, -1, QStringLiteral("ПС-1"), false);
    ASSERT_GT(id, 0);
    const QByteArray good = blob(base->ADatabase, QStringLiteral("STREAM"), id);
    for (const QByteArray &bad : {QByteArray("garbage that is no stream"), good.left(good.size() / 2)}) {
        exec(base->ADatabase, QStringLiteral("UPDATE MAP SET STREAM=:S WHERE IDMNEMO=:ID"),
             {{"S", bad}, {"ID", id}});
        TSrvTestScheme back(nullptr);
        TMapRecordType rec;
        QString why;
        EXPECT_NE(ReadMnemoFromSrv(base->ADatabase, id, &back, rec, &why), sorOk);
        EXPECT_FALSE(why.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SrvTest, DBTEST_ENGINES);

// POINTS texts of single elements (no database).
TEST(SrvPoints, MembersInOrder)
{
    registerElementModel();
    auto box = makeBox();
    auto *e = new TMyCompLiveNew(box.get());
    e->SetParent(box.get());
    e->SetTMA(QStringLiteral("1234567"));
    EXPECT_FALSE(HasMnemoRow(e));
    e->SetTMA(QStringLiteral("12345678"));
    EXPECT_TRUE(HasMnemoRow(e));
    const QString live = MnemoPointsText(e);
    EXPECT_TRUE(live.startsWith(QStringLiteral("\"NColor1\":"))) << live.toStdString();
    e->SetKadrX(5);
    EXPECT_TRUE(MnemoPointsText(e).endsWith(QStringLiteral(",\"KadrX\":5,\"KadrY\":0")));
    e->SetKadrGo(QStringLiteral("ID7"));
    EXPECT_TRUE(MnemoPointsText(e).endsWith(QStringLiteral(",\"KadrGo\":\"ID7\",\"KadrX\":5,\"KadrY\":0")));
}

} // namespace
