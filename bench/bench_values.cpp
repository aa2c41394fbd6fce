// The values of one parameter over a period: 100,000 archive rows read into
// the values table and drawn as the graph of "Свойства параметра", on an
// embedded SQLite database and, when MNEMO_TEST_PG names a server, on
// PostgreSQL; and painting a graph of that many points.

#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "output/Mygraph.h"
#include "platform/db/OracleQuery.h"
#include "telemetry/BaseZul.h"
#include "telemetry/PropTMAHand.h"

#include <QImage>
#include <QPainter>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include "BenchDb.h"
#include "BenchSupport.h"

namespace
{

constexpr int RowCount = 100000;

// Leaves the statement uncommitted; fill commits once at the end.
void exec(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    q.Execute();
}

// One value every 10 seconds from 1 December 2026.
void fill(TOracleSession &s)
{
    exec(s, "CREATE TABLE BASE_01 (TMA VARCHAR(20), PAR_DATE_TIME TIMESTAMP, PAR_VALUE DOUBLE PRECISION, "
            "QUALITY BIGINT)");
    // The server's archives are indexed by parameter and time.
    exec(s, "CREATE INDEX BASE_01_I1 ON BASE_01 (TMA, PAR_DATE_TIME)");
    // The archive is entered for the whole of December 2026. The last row lies 999,990 seconds
    // after the start, on 12 December at 13:46:30, so all rows fall inside.
    exec(s, "INSERT INTO BASES (BASE_NUMBER, DATE_BEG, DATE_END) VALUES (1, '2026-12-01 00:00:00', "
            "'2027-01-01 00:00:00')");
    exec(s, "INSERT INTO MAIN (TMA, NAME, CP, H_CP, KIND) VALUES ('10000001', 'Ток', 1, 1, 12)");
    // Each engine has its own date arithmetic. I = 6 gives 00:01:00 on 1 December with both;
    // SQLite stores it as text with milliseconds.
    const QString time =
        s.Engine() == TDbEngine::PostgreSQL
            ? QStringLiteral("TIMESTAMP '2026-12-01 00:00:00' + I * INTERVAL '10 second'")
            : QStringLiteral(
                  "strftime('%Y-%m-%d %H:%M:%S.000', '2026-12-01', '+' || (I * 10) || ' seconds')");
    // One statement makes all the rows, N counting from 0 to 99,999. The values form a saw from 0
    // to 999: row 1,234 holds 234.
    exec(s, QStringLiteral("INSERT INTO BASE_01 (TMA, PAR_DATE_TIME, PAR_VALUE, QUALITY) "
                           "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                           "SELECT '10000001', %2, I % 1000, 0 FROM N")
                .arg(RowCount - 1)
                .arg(time));
    s.Commit();
}

void tableAndGraph(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    BenchBase setup(engine);
    // The rows are in place before the dialog is made, and filling is not timed.
    fill(setup.s);
    TLVRec rec;
    rec.TMA = QStringLiteral("10000001");
    TFPropTMA dlg;
    // The dialog keeps a pointer to rec, which is declared before it and so outlives it.
    dlg.SelLVData = &rec;
    for (auto _ : state) {
        // The period asked for is the one entered in BASES, so the whole archive is read.
        ReadArchiveValues(0, rec.TMA, dlg.sgData, DateTimeFromQt(QDateTime(QDate(2026, 12, 1), QTime(0, 0))),
                          DateTimeFromQt(QDateTime(QDate(2027, 1, 1), QTime(0, 0))));
        // The graph is filled after the table has been read, and both steps count in the time.
        dlg.FillGraph();
        // A complete table has one row more than the archive: 100,001.
        if (dlg.sgData->rowCount() != RowCount + 1)
            state.SkipWithError("the table is not complete");
    }
    state.counters["rows"] = RowCount;
}

void paintGraph(benchmark::State &state)
{
    TMyGraph g;
    g.resize(1200, 700);
    std::vector<TDoublePoint> pts(RowCount);
    // X is in days: 8,640 steps of ten seconds make one, so point 8,640 lies at 45001. The points
    // span about 11.6 days, and Y repeats its saw a hundred times.
    for (int i = 0; i < RowCount; ++i)
        pts[size_t(i)] = {45000 + i / 8640.0, double(i % 1000)};
    g.XYGrid->DataXY = pts;
    g.XYGrid->DeltaPoints[0] = RowCount;
    // The values reach from 0 to 999, so about 100 units stay free above and below the curve.
    g.SetMaxY(1100);
    g.SetMinY(-100);
    // The axis ends at the outer points; taking back and front works because X grows with i.
    g.SetMaxX(pts.back().X);
    g.SetMinX(pts.front().X);
    g.Date_ = true;
    // As large as the widget, so the whole graph is drawn; made once, so its allocation is not
    // timed.
    QImage img(g.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        g.render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}

void BM_ValuesTableAndGraphSQLite(benchmark::State &s)
{
    tableAndGraph(s, TDbEngine::SQLite);
}
void BM_ValuesTableAndGraphPostgreSQL(benchmark::State &s)
{
    tableAndGraph(s, TDbEngine::PostgreSQL);
}
void BM_ValuesGraphPaint(benchmark::State &s)
{
    paintGraph(s);
}
// Fixed counts spare the trial runs, each of which would fill the database anew.
BENCHMARK(BM_ValuesTableAndGraphSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ValuesTableAndGraphPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ValuesGraphPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
