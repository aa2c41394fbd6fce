#pragma once
// A database of its own for a benchmark: an SQLite file in a temporary folder,
// or a new database on the PostgreSQL server that MNEMO_TEST_PG names.

#include "foundation/db/OracleBase.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleSession.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

struct BenchDb {
    QTemporaryDir dir;
    QString logon;
    QString admin, name;
    explicit BenchDb(TDbEngine engine)
    {
        if (engine == TDbEngine::SQLite) {
            logon = dir.filePath(QStringLiteral("bench.sqlite"));
            return;
        }
        admin = qEnvironmentVariable("MNEMO_TEST_PG");
        name = QStringLiteral("b_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
        run(QStringLiteral("CREATE DATABASE %1").arg(name));
        QUrl url(admin);
        url.setPath(QLatin1Char('/') + name);
        logon = url.toString();
    }
    ~BenchDb()
    {
        if (!name.isEmpty())
            run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }
    void run(const QString &sql)
    {
        const QString conn = QStringLiteral("bench_admin");
        {
            QUrl url(admin);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
            db.setHostName(url.host());
            db.setPort(url.port(5432));
            db.setUserName(url.userName());
            db.setDatabaseName(url.path().mid(1));
            if (db.open())
                QSqlQuery(db).exec(sql);
        }
        QSqlDatabase::removeDatabase(conn);
    }
};

// False, with the benchmark marked skipped, when the engine has no server here.
inline bool benchEngineAvailable(benchmark::State &state, TDbEngine engine)
{
    if (engine == TDbEngine::PostgreSQL && qEnvironmentVariableIsEmpty("MNEMO_TEST_PG")) {
        state.SkipWithError("MNEMO_TEST_PG not set");
        return false;
    }
    return true;
}

// The program's database object logged on to a fresh benchmark database with
// the full structure.
struct BenchBase {
    BenchDb db;
    TFOracleBase base;
    TOracleSession &s;
    explicit BenchBase(TDbEngine engine) : db(engine), base(nullptr, db.dir.path()), s(*base.ADatabase)
    {
        s.LogonDatabase = db.logon;
        s.CreateMissing = true;
        s.LogOn();
        ApplyMissingSchemaScripts(s);
    }
};
