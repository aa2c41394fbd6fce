// Computed parameters: compiling a formula of 2,000 elements (goal: under
// 5 ms), and ordering 2,000 computed parameters that each use the next one,
// stored in the wrong order (goal: under 1 s), on SQLite and, when
// MNEMO_TEST_PG names a server, on PostgreSQL.

#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleQuery.h"
#include "telemetry/FormulaCompiler.h"
#include "telemetry/PropTma.h"

#include <benchmark/benchmark.h>

#include "BenchDb.h"
#include "BenchSupport.h"

namespace
{

// Times two separate things: TFormulaCompiler on one long generated text, and
// TTMAProp::ComputePriorities on a chain of parameters in a seeded database. orderComputed writes
// and commits the chain once, then orders it in each iteration and rolls back between them with
// the clock stopped.
constexpr int Computed = 2000;

void exec(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    q.Execute();
}

void BM_CompileFormula(benchmark::State &state)
{
    // 330 groups of six elements: (@a, ^), (1.5, +), (2, *), (, -) ... and a call.
    QString text = QStringLiteral("0");
    for (int i = 0; i < 330; ++i)
        text += QStringLiteral("-(@10000001+1.5)*ABS(%1)").arg(i);
    int elements = 0;
    for (auto _ : state) {
        // A new compiler is made for every pass, so its construction is timed too. The callback
        // gives the same name for any address, which keeps database lookups out of the figure.
        TFormulaCompiler c([](const QString &) { return QStringLiteral("ПС Ток"); });
        if (!c.Check(text))
            state.SkipWithError(FormulaErrorText(c.FormulaErrors).toStdString().c_str());
        elements = c.St.count();
    }
    state.counters["elements"] = elements;
}

void orderComputed(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    BenchBase b(engine);
    TOracleSession &s = b.s;
    DBWriteEnabled = true;
    // Both expressions build the same code, an 8 and seven zero-padded digits: I = 5 gives
    // 80000005.
    const QString code = s.Engine() == TDbEngine::PostgreSQL ? QStringLiteral("'8' || LPAD(CAST(I AS VARCHAR), 7, '0')")
                                                             : QStringLiteral("printf('8%07d', I)");
    const QString next = QString(code).replace(QStringLiteral("I"), QStringLiteral("(I + 1)"));
    const QString numbers =
        QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1) ").arg(Computed - 1);
    exec(s, QStringLiteral("INSERT INTO BAL_FORM (BAL_CODE, FORMULA, PRIOR_) ") + numbers +
                QStringLiteral("SELECT %1, '1', I FROM N").arg(code));
    // The last parameter gets no link, so the chain ends there. The SQLite code contains %07,
    // which QString::arg reads as marker 7; it survives because the second arg call fills the
    // lowest marker, %3.
    exec(s, QStringLiteral("INSERT INTO BALANS (BAL_CODE, TMA, NUM, SIGN) ") + numbers +
                QStringLiteral("SELECT %1, %2, 0, '^' FROM N WHERE I < %3").arg(code, next).arg(Computed - 1));
    s.Commit();
    TTMAProp frame;
    for (auto _ : state) {
        if (!frame.ComputePriorities(QString()))
            state.SkipWithError("not ordered");
        state.PauseTiming();
        // Drops what the pass left uncommitted, so that the next one does not start from its
        // result.
        s.Rollback();
        state.ResumeTiming();
    }
    DBWriteEnabled = false;
    state.counters["parameters"] = Computed;
}

void BM_OrderComputedSQLite(benchmark::State &s)
{
    orderComputed(s, TDbEngine::SQLite);
}
void BM_OrderComputedPostgreSQL(benchmark::State &s)
{
    orderComputed(s, TDbEngine::PostgreSQL);
}
BENCHMARK(BM_CompileFormula)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderComputedSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OrderComputedPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
