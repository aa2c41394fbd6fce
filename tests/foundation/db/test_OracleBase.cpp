/*
 * Tests the owner of the two server sessions: how it reads tumo.ini, what happens right after
 * log-on, how the write switch and the error messages act, and how writes are repeated on the
 * reserve. The ini tests build the object on a temporary folder, while the others run per engine
 * through two fixtures, one with the main server alone and one with a reserve. Three globals steer
 * the statement classes: DBWriteEnabled decides whether a write runs at all, MirrorToReserve
 * whether it also goes to BDatabase, and ShowDBErrors whether a failure shows a message. A failing
 * reserve clears MirrorToReserve, so the mirror tests read it as a sign of trouble there.
 */
#include "FoundationDbFixture.h"

#include "foundation/TempTmp.h"
#include "foundation/vexUtils.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QStatusBar>

namespace
{

class OracleBaseTest : public FoundationDbTest
{
protected:
    void SetUp() override { start(); }
};

// Passing true asks the fixture for a reserve database as well; the tests then connect both with
// connectAll(true).
class MirrorTest : public FoundationDbTest
{
protected:
    void SetUp() override { start(true); }
};

TEST(OracleBaseIni, SettingsOfTumoIni)
{
    QTemporaryDir dir;
    {
        TMemIniFile ini(dir.filePath("tumo.ini"));
        ini.WriteString("Alias", "SERVER_NAME", "base1");
        // The two passwords are encoded with different second arguments, and both are expected
        // back in clear although that number is not stored separately.
        ini.WriteString("Alias", "DEFAULT_PASSWORD_", EncodePassword("DEFAULTPW", 0x1234));
        ini.WriteString("Alias_1", "SERVER_NAME", "base2");
        ini.WriteString("Alias_1", "PASSWORD_", EncodePassword("reserve", 0x0101));
        ini.WriteString("Timer", "AutoConnect", "1");
        ini.WriteString("Timer_1", "AutoConnect", "0");
        // The settings are held in memory until this call, and the object below reads the file
        // from disk.
        ini.UpdateFile();
    }
    {
        // The block matters: the object's end sets FOracleBase back to null, which is checked
        // before a second one is made from the changed file.
        TFOracleBase base(nullptr, dir.path());
        EXPECT_FALSE(TwoServers);
        EXPECT_EQ(ProgramDir, dir.path());
        EXPECT_EQ(TempTmpFileName, dir.path() + "/Temp.tmp");
        EXPECT_EQ(base.ADatabase->LogonDatabase, "base1");
        EXPECT_EQ(base.ADatabase->LogonUsername, "USER_ZUL");
        // No PASSWORD_: the installation's default setting.
        EXPECT_EQ(base.ADatabase->LogonPassword, "DEFAULTPW");
        // Without N_Server set to 2 the [Alias_1] section is not applied, so the reserve keeps an
        // empty name and a single blank as password, even though the file names base2.
        EXPECT_EQ(base.BDatabase->LogonDatabase, "");
        EXPECT_EQ(base.BDatabase->LogonPassword, " ");
        EXPECT_TRUE(base.AutoConnect);
        EXPECT_EQ(FOracleBase, &base);
        EXPECT_EQ(base.AllStateSRV, (QStringList{"Основной", "Резерв", "Автономный"}));
    }
    EXPECT_EQ(FOracleBase, nullptr);
    {
        TMemIniFile ini(dir.filePath("tumo.ini"));
        ini.WriteString("Mode", "N_Server", "2");
        ini.UpdateFile();
    }
    TFOracleBase base(nullptr, dir.path());
    EXPECT_TRUE(TwoServers);
    EXPECT_EQ(base.BDatabase->LogonDatabase, "base2");
    EXPECT_EQ(base.BDatabase->LogonPassword, "reserve");
    // The reserve's Timer section is read last and wins.
    EXPECT_FALSE(base.AutoConnect);
    // TwoServers is a global that outlives the object, so it is put back for the tests that
    // follow.
    TwoServers = false;
}

TEST(OracleBaseIni, MissingTumoIniGivesDefaults)
{
    QTemporaryDir dir;
    TFOracleBase base(nullptr, dir.path());
    EXPECT_EQ(base.ADatabase->LogonDatabase, "SERVER_ZUL");
    EXPECT_EQ(base.ADatabase->LogonUsername, "USER_ZUL");
    // A plain name without a folder stands for a .sqlite file of that name in the program's
    // folder.
    EXPECT_EQ(TOracleSession::SqliteFileOf(base.ADatabase->LogonDatabase), dir.path() + "/SERVER_ZUL.sqlite");
}

TEST(OracleBaseIni, OnlyTheFirstRunCreatesTheEmbeddedDatabase)
{
    TScriptedAnswerer answers;
    // Only the default name, left out or written in full, may create the file. A mistyped name
    // such as SERVER_ZULL has to fail with a message instead of quietly opening a new empty
    // database.
    struct Case {
        const char *mainName; // SERVER_NAME of [Alias], null for none
        bool created;
    } cases[] = {{nullptr, true}, {"SERVER_ZUL", true}, {"SERVER_ZULL", false}, {"other.sqlite", false}};
    for (const Case &c : cases) {
        // A fresh folder for each case, so a file created by one cannot satisfy the next. It is
        // declared before the object and therefore outlives it.
        QTemporaryDir folder;
        {
            TMemIniFile ini(folder.filePath("tumo.ini"));
            if (c.mainName)
                ini.WriteString("Alias", "SERVER_NAME", c.mainName);
            // The second server is named but not there: it is never made.
            ini.WriteString("Mode", "N_Server", "2");
            ini.WriteString("Alias_1", "SERVER_NAME", "RESERVE");
            ini.UpdateFile();
        }
        TFOracleBase base(nullptr, folder.path());
        const QString file = TOracleSession::SqliteFileOf(base.ADatabase->LogonDatabase);
        EXPECT_EQ(ConnectSession(base.ADatabase, true), c.created) << file.toStdString();
        EXPECT_EQ(QFileInfo::exists(file), c.created) << file.toStdString();
        if (!c.created) {
            EXPECT_EQ(answers.LastAsked().Text,
                      "Неверное имя сервера '" + file +
                          "'!\r\nПроверьте параметр SERVER_NAME в файле 'tumo.ini'\r\n"
                          "и настройки TNS ORACLE!");
        }
        EXPECT_FALSE(ConnectSession(base.BDatabase, false));
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("RESERVE.sqlite")));
        base.ADatabase->LogOff();
    }
    TwoServers = false;
}

TEST_P(OracleBaseTest, WorkstationAddressIsNotLoopback)
{
    // What the machine's interfaces say, asked independently of the program.
    QStringList network;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
            network << a.toString();
    if (network.isEmpty())
        GTEST_SKIP() << "this machine has no network address besides loopback";
    // Before and after log-on (the test server listens on loopback only).
    for (bool connected : {false, true}) {
        if (connected) {
            ASSERT_TRUE(ConnectSession(base->ADatabase, false));
        }
        const QString ip = TFOracleBase::GetIPAddr();
        EXPECT_FALSE(QHostAddress(ip).isLoopback()) << ip.toStdString();
        EXPECT_TRUE(network.contains(ip)) << ip.toStdString();
    }
}

TEST_P(OracleBaseTest, AfterLogOn)
{
    // NAME_CP belongs to the telemetry tables; a numeric CP switches numbering.
    {
        // A separate session changes the table and ends with the block, before the base logs on
        // and looks at the type of CP.
        TOracleSession s;
        s.LogonDatabase = mainDb->logon();
        s.LogOn();
        // A dispatch database keeps its own table in place of our view.
        exec(&s, "DROP VIEW NAME_CP");
        exec(&s, "CREATE TABLE NAME_CP (CP INTEGER, NAME VARCHAR(60))");
    }
    ASSERT_TRUE(ConnectSession(base->ADatabase, true));
    EXPECT_TRUE(PasswordsHashed);
    EXPECT_TRUE(CPIsNumber);
    // With a numeric CP the empty code is "0" and not an empty text.
    EXPECT_EQ(EmptyCPCode, "0");
    // Writing is still off at log-on: no sort order statement.
    EXPECT_EQ(base->ADatabase->SessionParameter("NLS_SORT"), "");
    EXPECT_TRUE(answers.Asked().empty()) << askedTexts().join("|").toStdString();
    // The sort order is set during log-on, so turning the switch on is not enough and a second
    // log-on is needed.
    base->ADatabase->LogOff();
    DBWriteEnabled = true;
    base->ADatabase->LogOn();
    // The expected order follows the server's major version: BINARY below 10, the case-insensitive
    // BINARY_CI from 10 on.
    const bool old = VersionMajor(base->ADatabase->ServerVersion()) < 10;
    EXPECT_EQ(base->ADatabase->SessionParameter("NLS_SORT"), old ? "BINARY" : "BINARY_CI");
}

TEST_P(OracleBaseTest, WithdrawnAccessEndsTheSession)
{
    connectAll();
    exec(base->ADatabase, "INSERT INTO USER_PSW (TABNUM, NAME, WENABLED) VALUES (5, 'u', 'T')");
    // Before the first user log-on nothing is checked.
    base->CheckUserAccess();
    EXPECT_EQ(terminated, 0);
    // Setting the number by hand takes the place of a user log-on, and from here on the check
    // looks at the row.
    base->UserTabNum = 5;
    base->CheckUserAccess();
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(answers.Asked().empty());
    exec(base->ADatabase, "UPDATE USER_PSW SET WENABLED = 'F' WHERE TABNUM = 5");
    // A reconnection runs the check after log-on.
    base->ADatabase->LogOff();
    // Either a failed connection or one that was closed again is accepted; only a session left
    // open fails the test.
    EXPECT_FALSE(ConnectSession(base->ADatabase, false) && base->ADatabase->Connected());
    EXPECT_EQ(terminated, 1);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Kind, dkDetails);
    EXPECT_EQ(answers.LastAsked().Text, "Вам запрещена работа с сервером. Сеанс прекращен.");
    EXPECT_EQ(answers.LastAsked().Details, "Обратитесь к администратору ЗУЛ за допуском к работе.");
    EXPECT_FALSE(base->ADatabase->Connected());
}

TEST_P(OracleBaseTest, CommitAndRollbackObeyTheWriteSwitch)
{
    connectAll();
    TTuvakQuery q;
    q.SetSQLText("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('A', '1')");
    // With false the statement is not committed, which leaves the open transaction the next steps
    // need.
    ASSERT_TRUE(q.TuvakExecSQL(false));
    EXPECT_TRUE(base->ADatabase->InTransaction());
    DBWriteEnabled = false;
    // With writing off, both calls leave the transaction as it is. The final count of 1 confirms
    // that Rollback_ did not discard the row.
    base->Commit_();
    base->Rollback_();
    EXPECT_TRUE(base->ADatabase->InTransaction());
    DBWriteEnabled = true;
    base->Commit_();
    EXPECT_FALSE(base->ADatabase->InTransaction());
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM SYS_PARA"), 1);
}

TEST_P(OracleBaseTest, WritingOffRunsOnlyReadingStatements)
{
    connectAll();
    // The two names contain RMT_QUERY and AUTO_HOUR with other letters around them, so the
    // exemption below has to find the name inside a longer one.
    exec(base->ADatabase, "CREATE TABLE XRMT_QUERY_T (A INTEGER)");
    exec(base->ADatabase, "CREATE TABLE AUTO_HOUR_T (A INTEGER)");
    DBWriteEnabled = false;
    TTuvakQuery q;
    // Leading blanks and lower case must not keep a select from being recognised.
    q.SetSQLText("   select count(*) from SYS_PARA");
    EXPECT_TRUE(q.TuvakOpen());
    EXPECT_FALSE(q.Eof());
    // A blocked write is not reported as done.
    q.SetSQLText("UPDATE SYS_PARA SET VALUE_ = 'x'");
    EXPECT_FALSE(q.TuvakExecSQL(true));
    // Tells a write that was held back from one that failed, since both return false.
    EXPECT_TRUE(q.WriteSkipped());
    // The word SELECT inside a quoted value does not turn an insert into a reading statement.
    q.SetSQLText("INSERT INTO SYS_PARA (NAME_) VALUES ('SELECT')");
    EXPECT_FALSE(q.TuvakExecSQL(true));
    // A select that writes is no reading statement.
    q.SetSQLText("SELECT * INTO SYS_COPY FROM SYS_PARA");
    EXPECT_FALSE(q.TuvakExecSQL(true));
    // The remote-query and hourly tables are written while read-only.
    q.SetSQLText("INSERT INTO XRMT_QUERY_T (A) VALUES (1)");
    EXPECT_TRUE(q.TuvakExecSQL(false));
    q.SetSQLText("INSERT INTO AUTO_HOUR_T (A) VALUES (1)");
    EXPECT_TRUE(q.TuvakExecSQL(false));
    // ...but not when the name is only quoted text.
    q.SetSQLText("INSERT INTO SYS_PARA (NAME_) VALUES ('RMT_QUERY')");
    EXPECT_FALSE(q.TuvakExecSQL(false));
    // Called on the session itself, because base->Commit_() does nothing while writing is off.
    base->ADatabase->Commit();
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM SYS_PARA"), 0);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM XRMT_QUERY_T"), 1);
    TTuvakDataSet ds;
    // The data set follows the same rules as the query. No row has A = 2, and a write that changes
    // nothing still counts as done.
    ds.SetSQLText("DELETE FROM XRMT_QUERY_T WHERE A = 2");
    EXPECT_TRUE(ds.TuvakExecSQL(true));
    ds.SetSQLText("DELETE FROM SYS_PARA");
    EXPECT_FALSE(ds.TuvakExecSQL(true));
    TTuvakPackage p;
    p.PackageName = "DBMS_Application_Info";
    // A package function may write, so it is not called and -1 comes back.
    EXPECT_EQ(p.CallIntegerFunction("Set_Module", {"a", "b"}), -1);
    // Held-back writes are silent: nothing in this test has shown a message.
    EXPECT_TRUE(answers.Asked().empty()) << askedTexts().join("|").toStdString();
}

TEST_P(OracleBaseTest, ErrorsAreReportedWithPrefixAndSql)
{
    connectAll();
    TTuvakQuery q;
    q.SetSQLText("INSERT INTO NO_SUCH_TABLE (A) VALUES (1)");
    EXPECT_FALSE(q.TuvakExecSQL(true));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Kind, dkDetails);
    // The message starts with the class and method that failed, and the SQL text goes into the
    // details.
    EXPECT_TRUE(answers.LastAsked().Text.startsWith("TuvakQuery.TuvakExecSQL\r\n"));
    EXPECT_EQ(answers.LastAsked().Details, "INSERT INTO NO_SUCH_TABLE (A) VALUES (1)");
    q.SetSQLText("SELECT NOPE FROM SYS_PARA");
    EXPECT_FALSE(q.TuvakOpen());
    EXPECT_TRUE(answers.LastAsked().Text.startsWith("TuvakQuery.TuvakOpen\r\n"));
    TTuvakDataSet ds;
    ds.SetSQLText("SELECT NOPE FROM SYS_PARA");
    EXPECT_FALSE(ds.TuvakOpen());
    EXPECT_TRUE(answers.LastAsked().Text.startsWith("TuvakDataSet.TuvakOpen\r\n"));
    ds.SetSQLText("UPDATE NOPE SET A = 1");
    EXPECT_FALSE(ds.TuvakExecSQL(false));
    EXPECT_TRUE(answers.LastAsked().Text.startsWith("TuvakDataSet.TuvakExecSQL\r\n"));
    // This class reports under the TuvakQuery prefix, not under a name of its own.
    TVexOraQuery v;
    v.SetSQLText("UPDATE NOPE SET A = 1");
    EXPECT_FALSE(v.TuvakExecSQL(true));
    EXPECT_TRUE(answers.LastAsked().Text.startsWith("TuvakQuery.TuvakExecSQL\r\n"));
    // The count is taken first, because the failed open below must return false without adding a
    // message.
    const size_t shown = answers.Asked().size();
    ShowDBErrors = false;
    EXPECT_FALSE(q.TuvakOpen());
    EXPECT_EQ(answers.Asked().size(), shown);
}

TEST_P(OracleBaseTest, FailedWriteRollsBack)
{
    connectAll();
    TTuvakQuery q;
    q.SetSQLText("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('A', '1')");
    ASSERT_TRUE(q.TuvakExecSQL(false));
    // The name 'A' is already there, so this insert fails, and the rollback takes the uncommitted
    // first row with it. That is why the count is 0 and not 1.
    q.SetSQLText("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('A', '2')");
    EXPECT_FALSE(q.TuvakExecSQL(true));
    EXPECT_FALSE(base->ADatabase->InTransaction());
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM SYS_PARA"), 0);
}

TEST_P(OracleBaseTest, LogonFailuresAreExplained)
{
    // An embedded database has no server, user or port that could be wrong, so only the path is
    // tried and the rest is left out.
    if (GetParam() == TDbEngine::SQLite) {
        base->ADatabase->LogonDatabase = "/no-such-folder-e/x.sqlite";
        EXPECT_FALSE(ConnectSession(base->ADatabase, true));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.LastAsked().DlgType, mtError);
        EXPECT_EQ(answers.LastAsked().Text, "Неверное имя сервера '/no-such-folder-e/x.sqlite'!\r\n"
                                            "Проверьте параметр SERVER_NAME в файле 'tumo.ini'\r\n"
                                            "и настройки TNS ORACLE!");
        return;
    }
    QUrl url(testsupport::postgresUrl());
    // Three different failures follow, each with its own message: an unknown database, an unknown
    // user and a port where no server answers. The final count of 3 shows one message for each.
    url.setPath("/no_such_db_e");
    base->ADatabase->LogonDatabase = url.toString();
    EXPECT_FALSE(ConnectSession(base->ADatabase, true));
    EXPECT_TRUE(answers.LastAsked().Text.startsWith("Неверное имя сервера '" + url.toString() + "'!\r\n"));
    url = QUrl(testsupport::postgresUrl());
    url.setUserName("nobody_e");
    url.setPassword("topsecret");
    base->ADatabase->LogonDatabase = url.toString();
    base->ADatabase->LogonUsername = "nobody_e";
    EXPECT_FALSE(ConnectSession(base->ADatabase, true));
    EXPECT_TRUE(answers.LastAsked().Text.startsWith("Неверное имя базы данных 'nobody_e' на сервере '"));
    EXPECT_TRUE(answers.LastAsked().Text.endsWith("'!\r\nПроверьте параметр USER_NAME в файле 'tumo.ini'!"));
    // The address carries the password, so the message has to leave it out when it names the
    // server.
    EXPECT_FALSE(answers.LastAsked().Text.contains("topsecret"));
    url = QUrl(testsupport::postgresUrl());
    url.setPort(1);
    base->ADatabase->LogonDatabase = url.toString();
    EXPECT_FALSE(ConnectSession(base->ADatabase, true));
    EXPECT_EQ(answers.LastAsked().Text, "Сервер '" + url.toString() + "' в данный момент не подключен!");
    EXPECT_EQ(answers.Asked().size(), 3u);
}

TEST_P(OracleBaseTest, ServerLineOfTheStatusBar)
{
    QStatusBar sb;
    base->NameSRVToSB(&sb);
    // Found by its object name. The second NameSRVToSB call has to reuse this label, as the same
    // pointer is read again afterwards.
    auto *panel = sb.findChild<QLabel *>("Panel0");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), "   postgres@" + base->ADatabase->DisplayDatabase() + "   ");
    TwoServers = true;
    MirrorToReserve = true;
    UserAllName = "Иванов И.И.";
    base->NameSRVToSB(&sb);
    EXPECT_EQ(panel->text(), "   Два сервера. Работаю с: \"" + base->ADatabase->DisplayDatabase() +
                                 "\"   Пользователь: \"Иванов И.И.\"");
    // With two servers but no mirroring the line opens with a warning that there is no hot
    // reserve.
    MirrorToReserve = false;
    EXPECT_TRUE(base->NameSRVText().startsWith("   Нет горячего резерва. Работаю с: \""));
    TwoServers = false;
}

TEST_P(MirrorTest, WritesReachBothServersReadsOnlyTheMain)
{
    connectAll(true);
    // Created on the main server only, so any statement that also reached the reserve would fail
    // there and clear MirrorToReserve.
    exec(base->ADatabase, "CREATE TABLE ONLY_MAIN (A INTEGER)");
    TTuvakQuery q;
    q.SetSQLText("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES (:N, :V)");
    q.SetVariable("N", "O'Brien");
    q.SetVariable("V", "1");
    ASSERT_TRUE(q.TuvakExecSQL(true));
    // After the write has gone to both servers the query points to the main one again, so the next
    // read goes there.
    EXPECT_EQ(q.Session, base->ADatabase);
    EXPECT_EQ(text(base->ADatabase, "SELECT NAME_ FROM SYS_PARA"), "O'Brien");
    EXPECT_EQ(text(base->BDatabase, "SELECT NAME_ FROM SYS_PARA"), "O'Brien");
    // The reserve's part was committed as well, not only the main one.
    EXPECT_FALSE(base->BDatabase->InTransaction());
    // A select touches only the main server (the table is not on the reserve).
    q.SetSQLText("SELECT COUNT(*) FROM ONLY_MAIN");
    EXPECT_TRUE(q.TuvakExecSQL(true));
    EXPECT_TRUE(MirrorToReserve);
    // TuvakOpen never repeats, even a writing statement.
    q.SetSQLText("INSERT INTO ONLY_MAIN (A) VALUES (1)");
    EXPECT_TRUE(q.TuvakOpen());
    EXPECT_TRUE(MirrorToReserve);
    // TuvakOpen left the insert uncommitted, so it is committed before the next write.
    base->Commit_();
    TTuvakDataSet ds;
    ds.SetSQLText("UPDATE SYS_PARA SET VALUE_ = '2'");
    ASSERT_TRUE(ds.TuvakExecSQL(true));
    EXPECT_EQ(text(base->BDatabase, "SELECT VALUE_ FROM SYS_PARA"), "2");
    EXPECT_TRUE(answers.Asked().empty()) << askedTexts().join("|").toStdString();
}

TEST_P(MirrorTest, PackageCallsRunOnTheReserveFirst)
{
    connectAll(true);
    QStringList calls;
    // The procedure notes the session it runs on and returns the number of calls so far: 1 on the
    // reserve, 2 on the main server. A result of 2 therefore shows that the caller gets the main
    // server's answer.
    RegisterStoredProcedure("TEST_E.WHO", [&](TOracleSession &s, const QVariantList &) -> QVariant {
        calls << s.objectName();
        return calls.size();
    });
    TTuvakPackage p;
    p.PackageName = "TEST_E";
    EXPECT_EQ(p.CallIntegerFunction("WHO", {}), 2);
    EXPECT_EQ(calls, (QStringList{"BDatabase", "ADatabase"}));
    EXPECT_EQ(p.Session, base->ADatabase);
}

TEST_P(MirrorTest, FailingReserveIsReportedAndMirroringEnds)
{
    connectAll(true);
    // Only the reserve is cut off. The write still returns true, because the main server decides
    // the result.
    base->BDatabase->LogOff();
    TTuvakQuery q;
    q.SetSQLText("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('A', '1')");
    EXPECT_TRUE(q.TuvakExecSQL(true));
    EXPECT_FALSE(MirrorToReserve);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.LastAsked().Text.startsWith("Ошибка записи на резервном сервере!"));
    EXPECT_EQ(answers.LastAsked().Details, q.SQLText());
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM SYS_PARA"), 1);
    // Later writes go to the main server only, without further boxes.
    q.SetSQLText("INSERT INTO SYS_PARA (NAME_, VALUE_) VALUES ('B', '1')");
    EXPECT_TRUE(q.TuvakExecSQL(true));
    EXPECT_EQ(answers.Asked().size(), 1u);
}

TEST_P(MirrorTest, ReserveStatementFailureKeepsTheMainWrite)
{
    connectAll(true);
    // Here the reserve stays connected and the statement itself fails, as the table is missing
    // there.
    exec(base->ADatabase, "CREATE TABLE ONLY_MAIN (A INTEGER)");
    TTuvakQuery q;
    q.SetSQLText("INSERT INTO ONLY_MAIN (A) VALUES (1)");
    EXPECT_TRUE(q.TuvakExecSQL(true));
    EXPECT_FALSE(MirrorToReserve);
    EXPECT_EQ(count(base->ADatabase, "SELECT COUNT(*) FROM ONLY_MAIN"), 1);
    // The failed statement must not leave a transaction open on the reserve, even though mirroring
    // has ended.
    EXPECT_FALSE(base->BDatabase->InTransaction());
    EXPECT_EQ(answers.Asked().size(), 1u);
}
INSTANTIATE_TEST_SUITE_P(Engines, OracleBaseTest, DBTEST_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, MirrorTest, DBTEST_ENGINES);

} // namespace
