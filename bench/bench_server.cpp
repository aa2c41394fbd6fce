// Server storage of a generated 10,000-element scheme: one save (MAP row with
// its compressed stream, one MNEMO row per bound element, commit) and one open
// (MAP row read, stream decompressed and read into a new canvas), on an
// embedded SQLite database and, when MNEMO_TEST_PG names a PostgreSQL server,
// on a fresh database there. The counter "outside_db" is the share of the
// time spent in the program's own work (stream writing or reading,
// compression, the MNEMO row values), measured on the same scheme apart from
// the database calls.

#include "editor/Compressor.h"
#include "editor/MScrBx.h"
#include "editor/Srv.h"
#include "editor/SrvCommands.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyControl_Stream.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <benchmark/benchmark.h>

#include "BenchDb.h"
#include "BenchSupport.h"

using bench::registerAll;
using bench::TBenchBox;

namespace
{

constexpr int ElementCount = 10000;

std::unique_ptr<TBenchBox> makeScheme()
{
    auto box = std::make_unique<TBenchBox>(nullptr);
    for (int i = 0; i < ElementCount; ++i) {
        auto *el = new TMyCompLiveNew(box.get());
        el->SetParent(box.get());
        el->SetBounds((i % 100) * 20, (i / 100) * 20, 16, 16);
        el->SetMyLevel(1 + i % 6);
        el->SetURI(i + 1);
        el->SetText(QStringLiteral("Выкл %1").arg(i));
        // Nine in ten are bound to a telemetry address and get a MNEMO row.
        if (i % 10)
            el->SetTMA(QStringLiteral("%1").arg(10000000 + i, 8, 10, QLatin1Char('0')));
    }
    return box;
}

// The program's own share of a save: stream, compression, row values.
double ownSaveSeconds(TBenchBox *box)
{
    QElapsedTimer t;
    t.start();
    TMyMemoryStream s;
    s.MyWriteComponentRes(box->ClassName(), box);
    CompressMemStream(&s, 0);
    qsizetype n = 0;
    for (int i = 0; i < box->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TMyControl *>(box->Components(i)); e && HasMnemoRow(e))
            n += MnemoPointsText(e).size() + e->ExtTMA().size();
    benchmark::DoNotOptimize(n);
    return t.nsecsElapsed() / 1e9;
}

double ownOpenSeconds(const QByteArray &packed)
{
    QElapsedTimer t;
    t.start();
    TMyMemoryStream s;
    s.SetBytes(packed);
    CompressMemStream(&s, 1);
    s.SetPosition(0);
    auto box = std::make_unique<TBenchBox>(nullptr);
    s.MyReadComponentRes(box.get());
    const double r = t.nsecsElapsed() / 1e9;
    return r;
}

void run(benchmark::State &state, TDbEngine engine, bool open)
{
    registerAll();
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers; // any report is answered, never shown
    BenchDb db(engine);
    TOracleSession session;
    session.LogonDatabase = db.logon;
    session.CreateMissing = true;
    session.LogOn();
    ApplyMissingSchemaScripts(session);
    auto box = makeScheme();
    SrvCopyOne = false;
    const int id = SaveMnemoToSrv(&session, box.get(), true, -1, false);
    session.Commit();
    if (id < 0) {
        state.SkipWithError("save failed");
        return;
    }
    QByteArray packed;
    {
        TOracleQuery q;
        q.Session = &session;
        q.SetSQLText(QStringLiteral("SELECT STREAM FROM MAP WHERE IDMNEMO=:ID"));
        q.SetVariable(QStringLiteral("ID"), id);
        q.Execute();
        packed = q.FieldAsBLOB(QStringLiteral("STREAM"));
    }
    double total = 0, own = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (open) {
            auto canvas = std::make_unique<TBenchBox>(nullptr);
            TMapRecordType rec;
            if (ReadMnemoFromSrv(&session, id, canvas.get(), rec) != sorOk ||
                canvas->ComponentCount() != ElementCount)
                state.SkipWithError("open failed");
            total += t.nsecsElapsed() / 1e9;
            state.PauseTiming();
            canvas.reset();
            own += ownOpenSeconds(packed);
            state.ResumeTiming();
        } else {
            if (SaveMnemoToSrv(&session, box.get(), false, id, false) != id)
                state.SkipWithError("save failed");
            session.Commit();
            total += t.nsecsElapsed() / 1e9;
            state.PauseTiming();
            own += ownSaveSeconds(box.get());
            state.ResumeTiming();
        }
    }
    state.counters["elements/s"] =
        benchmark::Counter(double(ElementCount) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["outside_db"] = total > 0 ? own / total : 0;
    session.LogOff();
}

void BM_SaveSQLite(benchmark::State &state)
{
    run(state, TDbEngine::SQLite, false);
}
void BM_OpenSQLite(benchmark::State &state)
{
    run(state, TDbEngine::SQLite, true);
}
void BM_SavePostgreSQL(benchmark::State &state)
{
    run(state, TDbEngine::PostgreSQL, false);
}
void BM_OpenPostgreSQL(benchmark::State &state)
{
    run(state, TDbEngine::PostgreSQL, true);
}
BENCHMARK(BM_SaveSQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenSQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SavePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
