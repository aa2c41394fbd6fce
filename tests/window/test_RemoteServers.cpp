/*
 * Checks how remote server sections are read from an ini file and how a session to one of them is
 * opened and closed. The reading test writes its own tumo.ini in a temporary directory. The
 * connection tests run for each engine in DBTEST_ENGINES: SetUp puts two users and one group right
 * into the reserve database, and each test then sets the global login name and password or the
 * server name before it calls ConnectRemoteServer. The session is found again through
 * RemoteSession by the config's index, 3.
 */
#include "foundation/db/FoundationDbFixture.h"

#include "foundation/db/md5hash.h"
#include "window/RemoteServers.h"

namespace
{

TEST(RemoteServers, SectionsWithoutAUsableNameAreSkipped)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("tumo.ini");
    TMemIniFile ini(file);
    ini.WriteString("Alias", "DEFAULT_PASSWORD_", EncodePassword("общий", 7));
    ini.WriteString("RemoteServer_1", "TITLE", "без имени");
    ini.WriteString("RemoteServer_2", "NAME", "NORTH");
    ini.WriteString("RemoteServer_2", "TITLE", "Северный РДУ");
    ini.WriteString("RemoteServer_3", "NAME", "bad name; DROP");
    ini.WriteString("RemoteServer_8", "NAME", "SOUTH");
    ini.WriteString("RemoteServer_8", "SERVER_NAME", "south.sqlite");
    ini.WriteString("RemoteServer_8", "USER_NAME", "Петров");
    ini.WriteString("RemoteServer_8", "PASSWORD_", EncodePassword("свой", 3));
    // This name is well formed, yet only sections 2 and 8 are expected in the list: index 8 is
    // still read and index 9 no longer is.
    ini.WriteString("RemoteServer_9", "NAME", "NINTH");
    ini.UpdateFile();
    const QList<TRemoteServerConfig> list = ReadRemoteServers(file);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].ServerIndex, 2);
    EXPECT_EQ(list[0].Caption(), QStringLiteral("NORTH (Северный РДУ)"));
    EXPECT_EQ(list[0].ServerName, QStringLiteral("NORTH")) << "the name by default";
    EXPECT_EQ(list[0].UserLogin, QStringLiteral("ZUL"));
    EXPECT_EQ(list[0].Password, QStringLiteral("общий")) << "the installation's default password";
    EXPECT_EQ(list[1].ServerIndex, 8);
    EXPECT_EQ(list[1].UserLogin, QStringLiteral("Петров"));
    EXPECT_EQ(list[1].Password, QStringLiteral("свой"));
}

class RemoteConnect : public FoundationDbTest
{
protected:
    void SetUp() override
    {
        start(true);
        // A skip raised inside start() leaves only that function, so SetUp has to stop by itself
        // before it touches a database.
        if (IsSkipped())
            return;
        connectAll();
        TOracleSession other;
        // The same logon string becomes config.ServerName below, so the connection under test
        // finds the users written here.
        other.LogonDatabase = reserveDb->logon();
        other.LogOn();
        PasswordsHashed = true;
        for (auto [tab, name, group] : {std::tuple{1, "Иванов", 10}, {2, "Петров", 30}})
            exec(&other,
                 "INSERT INTO USER_PSW (TABNUM, NAME, PWD, GROUPID, WENABLED) VALUES (:T, :N, :P, :G, 'T')",
                 {{"T", tab}, {"N", QString::fromUtf8(name)}, {"P", PasswordHash("pw", true)}, {"G", group}});
        // Right 27 goes to group 10 only: Иванов (group 10) may connect, while Петров (group 30)
        // has a valid password and is still refused.
        exec(&other, "INSERT INTO USER_G_P (USER_GROUP, USER_PROP) VALUES (10, 27)");
        other.LogOff();
        config.ServerIndex = 3;
        config.Name = QStringLiteral("NORTH");
        config.ServerName = reserveDb->logon();
    }
    void TearDown() override
    {
        // The session in slot 3 outlives a test, so it is logged off before the base fixture takes
        // its databases down.
        if (TOracleSession *s = RemoteSession(3))
            s->LogOff();
        FoundationDbTest::TearDown();
    }
    TRemoteServerConfig config;
};

TEST_P(RemoteConnect, ConnectsOnlyAUserWithTheRightToChangeSchemes)
{
    LoginPassword = QStringLiteral("pw");
    LoginUserName = QStringLiteral("Петров");
    EXPECT_FALSE(ConnectRemoteServer(config, true));
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("У вас нет прав изменять мнемосхемы на этом сервере!"));
    // The refused login still leaves a session object in the slot, only a disconnected one.
    ASSERT_TRUE(RemoteSession(3));
    EXPECT_FALSE(RemoteSession(3)->Connected());

    LoginUserName = QStringLiteral("Иванов");
    ASSERT_TRUE(ConnectRemoteServer(config, true)) << askedTexts().join("|").toStdString();
    TOracleSession *s = RemoteSession(3);
    EXPECT_TRUE(s->Connected());
    EXPECT_EQ(s->objectName(), QStringLiteral("NORTH")) << "the key of its pairs";
    EXPECT_NE(s, base->ADatabase);
    // With false the call disconnects, and it returns false because no connection is left.
    EXPECT_FALSE(ConnectRemoteServer(config, false));
    EXPECT_FALSE(s->Connected());
    EXPECT_EQ(RemoteSession(3), s) << "the slot is kept for the run";
}

TEST_P(RemoteConnect, AnUnreachableServerIsExplained)
{
    config.ServerName = dir.filePath("missing.sqlite");
    EXPECT_FALSE(ConnectRemoteServer(config, true));
    EXPECT_FALSE(answers.Asked().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, RemoteConnect, DBTEST_ENGINES);

} // namespace
