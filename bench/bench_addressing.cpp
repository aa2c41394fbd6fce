// The metering-device tree of the address dialogs over 1,000 control points,
// 10,000 metering points and 30,000 devices (10 divisions), on an embedded
// SQLite database and, when MNEMO_TEST_PG names a PostgreSQL server, on a
// fresh database there: the whole tree being built with points and devices.

#include "addressing/DeviceTree.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbSchema.h"
#include "platform/db/OracleQuery.h"

#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "BenchDb.h"
#include "BenchSupport.h"

namespace
{

// Seeds an empty database with generated rows, then times FillDeviceTree into one QTreeWidget that
// all iterations share. Both registered benchmarks go through buildTree, which stops early when
// benchEngineAvailable refuses the engine and otherwise runs fill once, ahead of the timed loop.
// The constants here size the generated SQL and also give the device count each finished tree is
// checked against.
constexpr int CPs = 1000, Points = 10000, Devices = 30000;

void exec(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    q.Execute();
}

QString numbers(int last)
{
    return QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) ")
        .arg(last);
}

void fill(TOracleSession &s)
{
    exec(s, QStringLiteral("INSERT INTO NAME_DIVISION (DIVISION, NAME) ") + numbers(10) +
                QStringLiteral("SELECT I, 'Район ' || CAST(I AS VARCHAR(10)) FROM N"));
    exec(s, QStringLiteral("INSERT INTO CIM_NAME_CP (CP, NAME, DIVISION) ") + numbers(CPs) +
                QStringLiteral("SELECT I, 'ПС ' || CAST(I AS VARCHAR(10)), 1 + I % 10 FROM N"));
    // The modulo deals the points out evenly: point 1000 goes to CP 1 and point 1 to CP 2, which
    // gives each CP ten points.
    exec(s, QStringLiteral("INSERT INTO C_POINTS (ID_POINT, CP, NAME) ") + numbers(Points) +
                QStringLiteral("SELECT I, 1 + I % %1, 'Присоединение ' || CAST(I AS VARCHAR(10)) FROM N")
                    .arg(CPs));
    exec(s,
         QStringLiteral("INSERT INTO C_COUNTS (ID_COUNT, ID_COUNT_TYPE, NAME, ID_COUNT_REAL_TYPE, ID_PO) ") +
             numbers(Devices) +
             QStringLiteral("SELECT I, 1, 'Устройство ' || CAST(I AS VARCHAR(10)), 104, I % 2 FROM N"));
    // Each point gets three devices; devices 1, 10001 and 20001 all land on point 2.
    exec(s, QStringLiteral("INSERT INTO C_POINTS_COUNTS (ID_POINT, ID_COUNT) ") + numbers(Devices) +
                QStringLiteral("SELECT 1 + I % %1, I FROM N").arg(Points));
    s.Commit();
}

void buildTree(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    BenchBase b(engine);
    TOracleSession &s = b.s;
    fill(s);
    QTreeWidget tree;
    for (auto _ : state) {
        FillDeviceTree(nullptr, &tree, true, true);
        int devices = 0;
        // This walk is inside the timed region, so its cost is part of the result.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            if (const TDeviceNodeData *d = DeviceNodeData(*it); d && d->Level == 4)
                ++devices;
        if (devices != Devices)
            state.SkipWithError("the tree is not complete");
    }
    state.counters["devices"] = Devices;
}

void BM_DeviceTreeSQLite(benchmark::State &s)
{
    buildTree(s, TDbEngine::SQLite);
}
void BM_DeviceTreePostgreSQL(benchmark::State &s)
{
    buildTree(s, TDbEngine::PostgreSQL);
}
BENCHMARK(BM_DeviceTreeSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeviceTreePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
