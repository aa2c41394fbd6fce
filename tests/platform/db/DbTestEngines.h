#pragma once

// Database tests run on both engines: an SQLite file in a temporary folder and
// a database of its own on the throwaway PostgreSQL server (MNEMO_TEST_PG),
// so tests running side by side never share tables.

#include "support/TestSupport.h"

#include "platform/db/OracleSession.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace dbtest
{

inline std::string engineName(const ::testing::TestParamInfo<TDbEngine> &info)
{
    return info.param == TDbEngine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

#define DBTEST_ENGINES ::testing::Values(TDbEngine::SQLite, TDbEngine::PostgreSQL), dbtest::engineName

// A fresh database. With empty = true it holds no structure yet (an SQLite
// file that exists but is empty); otherwise the SQLite file is created with
// the structure, and a PostgreSQL database gets it from the test.
class TestDatabase
{
public:
    TestDatabase(TDbEngine engine, bool empty = false) : FEngine(engine)
    {
        if (engine == TDbEngine::SQLite) {
            FLogon = FDir.filePath(QStringLiteral("test.sqlite"));
            if (empty) {
                QFile f(FLogon);
                f.open(QIODevice::WriteOnly);
                return;
            }
            // The program opens only database files that exist; a test's
            // database is made the way the first run makes its own.
            TOracleSession s;
            s.LogonDatabase = FLogon;
            s.CreateMissing = true;
            try {
                s.LogOn();
                s.LogOff();
            } catch (const EOracleError &e) {
                ADD_FAILURE() << e.Message().toStdString();
            }
            return;
        }
        const QString admin = testsupport::postgresUrl();
        FName = QStringLiteral("e_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
        {
            QSqlDatabase db = adminDb(admin);
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(FName)))
                ADD_FAILURE() << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(FAdminName);
        QUrl url(admin);
        url.setPath(QLatin1Char('/') + FName);
        FLogon = url.toString();
        FAdmin = admin;
    }
    ~TestDatabase()
    {
        if (FEngine != TDbEngine::PostgreSQL || FName.isEmpty())
            return;
        {
            QSqlDatabase db = adminDb(FAdmin);
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FName));
        }
        QSqlDatabase::removeDatabase(FAdminName);
    }
    const QString &logon() const { return FLogon; }
    const QString &folder() const { return FDirPath; }

private:
    QSqlDatabase adminDb(const QString &url)
    {
        const QUrl u(url);
        FAdminName = QStringLiteral("admin_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FAdminName);
        db.setHostName(u.host());
        db.setPort(u.port(5432));
        db.setUserName(u.userName());
        db.setDatabaseName(u.path().mid(1));
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
        return db;
    }
    TDbEngine FEngine;
    QTemporaryDir FDir;
    QString FDirPath = FDir.path();
    QString FLogon, FName, FAdmin, FAdminName;
};

// Skips a PostgreSQL case when no server was started for the tests.
#define DBTEST_SKIP_WITHOUT_SERVER(engine)                                                                   \
    do {                                                                                                     \
        if ((engine) == TDbEngine::PostgreSQL && testsupport::postgresUrl().isEmpty())                       \
            GTEST_SKIP() << "PostgreSQL not available: set MNEMO_TEST_PG (scripts/test starts a server)";    \
    } while (0)

} // namespace dbtest
