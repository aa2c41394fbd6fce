#pragma once

// A program folder with tumo.ini pointing at a fresh database (and, when
// asked, a second one as the reserve server), the session object on it, the
// scripted answerer for every box, and the global switches reset.

#include "platform/db/DbTestEngines.h"

#include "foundation/VexDialogs.h"
#include "foundation/db/LoginType.h"
#include "foundation/db/OracleBase.h"
#include "foundation/db/md5hash.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbSchema.h"

#include <QTemporaryDir>

class FoundationDbTest : public ::testing::TestWithParam<TDbEngine>
{
protected:
    // Called from SetUp of derived fixtures: reserve adds the second database;
    // structure = false leaves the main database empty.
    void start(bool reserve = false, bool structure = true)
    {
        DBTEST_SKIP_WITHOUT_SERVER(GetParam());
        mainDb = std::make_unique<dbtest::TestDatabase>(GetParam(), !structure);
        if (structure)
            createStructure(mainDb->logon());
        if (reserve) {
            reserveDb = std::make_unique<dbtest::TestDatabase>(GetParam());
            createStructure(reserveDb->logon());
        }
        TMemIniFile ini(dir.filePath("tumo.ini"));
        ini.WriteString("Alias", "SERVER_NAME", mainDb->logon());
        ini.WriteString("Alias", "USER_NAME", "postgres");
        if (reserve) {
            ini.WriteString("Mode", "N_Server", "2");
            ini.WriteString("Alias_1", "SERVER_NAME", reserveDb->logon());
            ini.WriteString("Alias_1", "USER_NAME", "postgres");
        }
        ini.UpdateFile();
        resetGlobals();
        terminated = 0;
        TerminateApplication = [this] { ++terminated; };
        base = std::make_unique<TFOracleBase>(nullptr, dir.path());
        answers.SetDefaultAnswer(TDialogAnswer{mrCancel, {}, {}, {}});
    }

    void TearDown() override
    {
        base.reset();
        TerminateApplication = [] {};
        resetGlobals();
    }

    static void resetGlobals()
    {
        ShowDBErrors = true;
        DBWriteEnabled = false;
        MirrorToReserve = false;
        TwoServers = false;
        CPIsNumber = false;
        EmptyCPCode = "000";
        PasswordsHashed = false;
        LoginUserName.clear();
        LoginPassword.clear();
        UserAllName.clear();
        UserGroupId = 0;
        UserIsAdmin = false;
        ClearLogonArgument();
    }

    static void createStructure(const QString &logon)
    {
        TOracleSession s;
        s.LogonDatabase = logon;
        s.LogOn();
        ApplyMissingSchemaScripts(s);
        s.LogOff();
    }

    // Connects the mainDb session (and the reserve) with writing on.
    void connectAll(bool mirror = false)
    {
        ASSERT_TRUE(ConnectSession(base->ADatabase, false));
        if (mirror) {
            ASSERT_TRUE(ConnectSession(base->BDatabase, false));
        }
        DBWriteEnabled = true;
        MirrorToReserve = mirror;
    }

    // A statement on a session of its own, committed.
    static void exec(TOracleSession *s, const QString &sql, const QVariantMap &vars = {})
    {
        TOracleQuery q;
        q.Session = s;
        q.SetSQLText(sql);
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            q.SetVariable(it.key(), it.value());
        q.Execute();
        s->Commit();
    }

    static int count(TOracleSession *s, const QString &sql)
    {
        TOracleQuery q;
        q.Session = s;
        q.SetSQLText(sql);
        q.Execute();
        return q.Field(0).AsInteger();
    }

    static QString text(TOracleSession *s, const QString &sql)
    {
        TOracleQuery q;
        q.Session = s;
        q.SetSQLText(sql);
        q.Execute();
        return q.Eof() ? QString() : q.Field(0).AsString();
    }

    // The kinds and texts of the boxes shown so far.
    QStringList askedTexts() const
    {
        QStringList t;
        for (const auto &q : answers.Asked())
            t << q.Text;
        return t;
    }

    QTemporaryDir dir;
    std::unique_ptr<dbtest::TestDatabase> mainDb, reserveDb;
    std::unique_ptr<TFOracleBase> base;
    TScriptedAnswerer answers;
    int terminated = 0;
};
