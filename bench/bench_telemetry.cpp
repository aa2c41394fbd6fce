// The parameter picker and the signal check tree over 100,000 parameters (20
// control points of 5,000 in 4 divisions), on an embedded SQLite database
// and, when MNEMO_TEST_PG names a PostgreSQL server, on a fresh database
// there: the list of one control point opening in the picker, and the whole
// check tree of signals being built.

#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleQuery.h"
#include "telemetry/TmaQueries.h"
#include "telemetry/Tma_sel.h"
#include "telemetry/uExtCheckTree.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <QUuid>

#include <benchmark/benchmark.h>

#include "BenchDb.h"
#include "BenchSupport.h"

namespace
{

constexpr int ParamCount = 100000;
constexpr int PerCP = 5000;

// Runs one statement without committing it; fill commits once after the last one.
void exec(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    q.Execute();
}

void fill(TOracleSession &s)
{
    for (int d = 1; d <= 4; ++d)
        exec(s, QStringLiteral("INSERT INTO NAME_DIVISION (DIVISION, NAME) VALUES (%1, 'Район %1')").arg(d));
    // Points go round the divisions, five to each: point 1 falls in division 2, point 4 in
    // division 1.
    for (int c = 1; c <= ParamCount / PerCP; ++c)
        exec(s, QStringLiteral("INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) VALUES (%1, 'ПС %1', %2)")
                    .arg(c)
                    .arg(1 + c % 4));
    exec(s, QStringLiteral("INSERT INTO NAME_KND (KIND, NAME, ID_TYPE) VALUES (5, 'Выключатели', 0)"));
    exec(s, QStringLiteral("INSERT INTO NAME_KND (KIND, NAME, ID_TYPE) VALUES (12, 'Токи', 1)"));
    // Both forms pad the number to eight digits, so I = 12 gives '00000012' on either engine.
    const QString tma = s.Engine() == TDbEngine::PostgreSQL ? QStringLiteral("LPAD(CAST(I AS VARCHAR), 8, '0')")
                                                            : QStringLiteral("printf('%08d', I)");
    // The database makes the rows itself in one statement: N counts from 0 to 99,999. The integer
    // division I / 5000 puts rows 0 to 4,999 in control point 1 and row 5,000 in point 2; even
    // rows are of kind 5, odd ones of kind 12. The order of the arg calls matters: SQLite's
    // expression brings in a %08, which arg takes for marker 8, so %3 is still the lowest marker
    // left for PerCP.
    exec(s, QStringLiteral("INSERT INTO MAIN (TMA, NAME, CP, H_CP, KIND) "
                           "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                           "SELECT %2, 'Параметр ' || CAST(I AS VARCHAR(10)), 1 + I / %3, 1 + I / %3, "
                           "CASE WHEN I % 2 = 0 THEN 5 ELSE 12 END FROM N")
                .arg(ParamCount - 1)
                .arg(tma)
                .arg(PerCP));
    s.Commit();
}

struct Setup : BenchBase {
    // The base is constructed first, so its session s is ready when fill uses it.
    explicit Setup(TDbEngine engine) : BenchBase(engine) { fill(s); }
};

void openControlPoint(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    // Declared before the form, so the form is destroyed while the database setup still exists.
    Setup setup(engine);
    TSelectTMAForm form;
    form.SetVisKnd(QString(), QString());
    QTreeWidgetItem *root = form.TreeView1->topLevelItem(0);
    // The items are found once outside the loop; the division is expanded before its first child
    // is asked for.
    QTreeWidgetItem *division = root->child(0);
    division->setExpanded(true);
    QTreeWidgetItem *cp = division->child(0);
    for (auto _ : state) {
        // The tree reports a change only when the current item differs. Without the step to the
        // root, the second pass would select the same point again and load nothing.
        form.TreeView1->setCurrentItem(root);
        form.TreeView1->setCurrentItem(cp);
        // Guards the timing: a list of any length but 5,000 marks the run as failed instead of
        // giving a false figure.
        if (form.ListView->topLevelItemCount() != PerCP)
            state.SkipWithError("the list is not complete");
    }
    state.counters["parameters"] = PerCP;
}

void refreshCheckTree(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    Setup setup(engine);
    TfrExtCheckTree tree;
    for (auto _ : state) {
        // The code in the last argument is that of the row fill makes for I = 12.
        tree.Refresh(ExtCheckTreeSignalsSql(), QStringLiteral("Контролируемые сигналы "), QStringLiteral("'00000012',"));
        if (tree.TMANodeCount() != ParamCount)
            state.SkipWithError("the tree is not complete");
    }
}

void BM_PickerControlPointSQLite(benchmark::State &s)
{
    openControlPoint(s, TDbEngine::SQLite);
}
void BM_PickerControlPointPostgreSQL(benchmark::State &s)
{
    openControlPoint(s, TDbEngine::PostgreSQL);
}
void BM_SignalCheckTreeSQLite(benchmark::State &s)
{
    refreshCheckTree(s, TDbEngine::SQLite);
}
void BM_SignalCheckTreePostgreSQL(benchmark::State &s)
{
    refreshCheckTree(s, TDbEngine::PostgreSQL);
}
// With a fixed count the library makes no trial runs to choose one, so the database of 100,000
// rows is not filled again for them.
BENCHMARK(BM_PickerControlPointSQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PickerControlPointPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SignalCheckTreeSQLite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SignalCheckTreePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
