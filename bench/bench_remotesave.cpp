// Saving a generated 10,000-element scheme on an outside server: layers and
// colours translated through RSDB_RELATIONS, the scheme written there and
// given back, against a plain server save of the same scheme on the same
// engine. The counter "ratio" is remote save / plain save; the goal is at
// most 1.3.

#include "editor/MScrBx.h"
#include "editor/Srv.h"
#include "editor/SrvCommands.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "platform/db/OracleQuery.h"
#include "window/RemoteServers.h"

#include <benchmark/benchmark.h>

#include "BenchDb.h"
#include "BenchSupport.h"

#include <QElapsedTimer>

using bench::registerAll;
using bench::TBenchBox;

namespace
{

constexpr int ElementCount = 10000;
// The numbers form one relation row of code 0: scheme 5 here answers to scheme 77 on the outside
// server.
constexpr int OurId = 5, TheirId = 77;

std::unique_ptr<TBenchBox> makeScheme()
{
    auto box = std::make_unique<TBenchBox>(nullptr);
    box->SetNameBase(QStringLiteral("ID%1").arg(OurId));
    for (int i = 0; i < ElementCount; ++i) {
        auto *el = new TMyCompLiveNew(box.get());
        el->SetParent(box.get());
        // A hundred elements to a row at a step of 20: element 250 lands at (1000, 40).
        el->SetBounds((i % 100) * 20, (i / 100) * 20, 16, 16);
        el->SetMyLevel(1 + i % 6);
        el->SetURI(i + 1);
        el->SetNColor1(i % 4);
        // Every tenth element, starting with 0, stays without an address; element 1 gets 10000001.
        if (i % 10)
            el->SetTMA(QStringLiteral("%1").arg(10000000 + i, 8, 10, QLatin1Char('0')));
    }
    return box;
}

// Commits after each statement, so a row is stored before another session reads or writes.
void exec(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    q.Execute();
    s.Commit();
}

void run(benchmark::State &state, TDbEngine engine)
{
    registerAll();
    // Checked before a database is made or a session opened, so an early return leaves nothing to
    // undo.
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    answers.SetDefaultAnswer(TDialogAnswer{mrOk, {}, {}, {}});
    BenchBase own(engine);
    BenchDb remoteDb(engine);
    TOracleSession remote;
    remote.setObjectName(QStringLiteral("NORTH"));
    remote.LogonDatabase = remoteDb.logon;
    remote.CreateMissing = true;
    remote.LogOn();
    ApplyMissingSchemaScripts(remote);
    exec(own.s,
         QStringLiteral("INSERT INTO RSDB_RELATIONS VALUES ('NORTH', 0, %1, %2)").arg(OurId).arg(TheirId));
    // 0 to 6 covers the levels (1 to 6) and colours (0 to 3) that makeScheme sets. The two codes
    // use different offsets, 3 becoming 13 under code 1 and 23 under code 4, so their results
    // can't be confused.
    for (int v = 0; v <= 6; ++v) {
        exec(own.s,
             QStringLiteral("INSERT INTO RSDB_RELATIONS VALUES ('NORTH', 1, %1, %2)").arg(v).arg(v + 10));
        exec(own.s,
             QStringLiteral("INSERT INTO RSDB_RELATIONS VALUES ('NORTH', 4, %1, %2)").arg(v).arg(v + 20));
    }
    auto box = makeScheme();
    SrvCopyOne = false;
    // The plain save writes a scheme of its own number on the outside server.
    const int plainId = SaveMnemoToSrv(&remote, box.get(), true, -1, false);
    remote.Commit();
    exec(remote, QStringLiteral("INSERT INTO MAP (IDMNEMO, LONG_NAME) VALUES (%1, 'Северная')").arg(TheirId));
    // Asks our own database, not the outside one, with one query per call; whatever calls the
    // remote save makes count in its time. A value without a row gives -1.
    const TRelationLookup lookup = [&own](int v, TRelationKind k) {
        TOracleQuery q;
        q.Session = &own.s;
        q.SetSQLText(QStringLiteral("SELECT LINK_VALUE FROM RSDB_RELATIONS WHERE RSDB_NAME='NORTH' AND "
                                    "CODE_PARA=:K AND OUR_VALUE=:V"));
        q.SetVariable(QStringLiteral("K"), int(k));
        q.SetVariable(QStringLiteral("V"), v);
        q.Execute();
        return q.Eof() ? -1 : q.FieldAsInteger(QStringLiteral("LINK_VALUE"));
    };
    double plain = 0, remoteTime = 0;
    // Both saves run in each iteration on the same box and session. The benchmark's own clock
    // covers just the remote save, since the plain one runs while it is paused; the ratio comes
    // from the separate timer.
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!SaveMnemoOnRemote(box.get(), {}, &remote, lookup))
            state.SkipWithError("remote save failed");
        remoteTime += t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        // Restarted after the pause, so the cost of pausing falls in neither sum.
        t.restart();
        if (SaveMnemoToSrv(&remote, box.get(), false, plainId, false) != plainId)
            state.SkipWithError("plain save failed");
        // The commit is part of the plain save's measured time.
        remote.Commit();
        plain += t.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    // Both sums cover the same iterations, so they divide without averaging: 2.6 s over 2.0 s
    // gives 1.3.
    state.counters["ratio"] = plain > 0 ? remoteTime / plain : 0;
    remote.LogOff();
}

void BM_RemoteSaveSQLite(benchmark::State &state)
{
    run(state, TDbEngine::SQLite);
}
void BM_RemoteSavePostgreSQL(benchmark::State &state)
{
    run(state, TDbEngine::PostgreSQL);
}
BENCHMARK(BM_RemoteSaveSQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RemoteSavePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
