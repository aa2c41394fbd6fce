// MAIN rows of 20,000 map-bound elements written to the server: the first
// run inserts them, a run with every name changed updates them all, a run
// with nothing changed only compares.

#include "BenchDb.h"
#include "BenchSupport.h"
#include "gis/GISServer.h"

namespace
{

// Times WriteMainRows on a database made for the run. rows builds each batch with TMA values that
// depend on the index alone, so two batches of the same size differ only in their names, and a
// second write meets rows it already knows. The insert benchmark takes a new base for each
// iteration, while the update benchmark fills one base and writes to it again in the loop. Both
// set DBWriteEnabled before the first write and check the returned counts.
std::vector<TGISMainRow> rows(int Count, const QString &NamePrefix)
{
    std::vector<TGISMainRow> out;
    out.reserve(std::size_t(Count));
    for (int i = 0; i < Count; ++i) {
        TGISMainRow r;
        r.TMA = QStringLiteral("04%1").arg(i, 6, 10, QLatin1Char('0'));
        r.Name = NamePrefix + QString::number(i);
        r.CP = r.H_CP = 7;
        r.Kind = 3;
        r.HardMax = 250;
        r.SoftMax = r.UMax = 1;
        out.push_back(r);
    }
    return out;
}

void BM_MainInsert20000(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    DBWriteEnabled = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<BenchBase>(engine);
        // The batch is built with the clock stopped, so only the write itself is timed.
        const auto r = rows(20000, QStringLiteral("ТК-"));
        state.ResumeTiming();
        const TGISMainWrite w = WriteMainRows(b->s, r);
        if (w.Inserted != 20000)
            state.SkipWithError("not every row inserted");
        state.PauseTiming();
        // The base goes before the next iteration makes its own, and its teardown stays out of the
        // insert time.
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_MainInsert20000, SQLite, TDbEngine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_MainInsert20000, PostgreSQL, TDbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_MainUpdate20000(benchmark::State &state, TDbEngine engine, bool changed)
{
    if (!benchEngineAvailable(state, engine))
        return;
    DBWriteEnabled = true;
    BenchBase b(engine);
    WriteMainRows(b.s, rows(20000, QStringLiteral("ТК-")));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The round number gives each pass a prefix not used before, "Камера 1-" and then "Камера
        // 2-". With one fixed prefix the second pass would find its names already stored and have
        // nothing to update.
        const auto r = rows(20000, changed ? QStringLiteral("Камера %1-").arg(++round) : QStringLiteral("ТК-"));
        state.ResumeTiming();
        const TGISMainWrite w = WriteMainRows(b.s, r);
        if (w.Updated != (changed ? 20000 : 0) || w.Inserted != 0)
            state.SkipWithError("unexpected update count");
    }
}
BENCHMARK_CAPTURE(BM_MainUpdate20000, PostgreSQLAllChanged, TDbEngine::PostgreSQL, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_MainUpdate20000, PostgreSQLUnchanged, TDbEngine::PostgreSQL, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_MainUpdate20000, SQLiteAllChanged, TDbEngine::SQLite, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
