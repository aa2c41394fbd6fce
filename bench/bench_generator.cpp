// The address generator over large grids: a page read of 5,000 addresses on
// an embedded SQLite database and, when MNEMO_TEST_PG names a server, on
// PostgreSQL; the mask generator and the column sort over 100,000 rows; the
// Excel export and import of 10,000 rows of 13 columns.

#include "addressing/generator/GenExcel.h"
#include "addressing/generator/GenGrid.h"
#include "addressing/generator/GenMasks.h"
#include "addressing/generator/GenRead.h"
#include "addressing/generator/GenTools.h"
#include "foundation/VexDialogs.h"
#include "platform/db/OracleQuery.h"

#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchDb.h"
#include "BenchSupport.h"

namespace
{

// Builds synthetic grids and times the generator's bulk operations on them: filling a column by
// address from a database, generating by mask, sorting, and a round trip through an Excel file.
// Each benchmark makes its grid once and reuses it, so a pass works on what the one before left
// behind. Rows are addressed from 1 and the column comes before the row in the cell calls.
// BM_PageRead is not registered itself but reached through one wrapper per engine.
std::unique_ptr<QTableWidget> grid(int Rows, int Cols)
{
    auto g = std::make_unique<QTableWidget>(Rows, Cols + GenHiddenColumns);
    // 7919 shares no factor with 100000, so a column holds no value twice in up to 100,000 rows,
    // yet the order looks shuffled and is the same in every run: in column 0, row 1 holds 7919 and
    // row 13 holds 2947.
    for (int r = 1; r <= Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            SetGenCell(g.get(), c, r, QString::number((r * 7919 + c) % 100000));
    return g;
}

void BM_PageRead(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    BenchBase b(engine);
    TOracleQuery q;
    q.Session = &b.s;
    q.SetSQLText(
        QStringLiteral("INSERT INTO TMA_TU (TMA, TU) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 "
                       "FROM N WHERE I < 5000) SELECT '0' || CAST(1000000 + I AS VARCHAR(10)), 'TU' FROM N"));
    q.Execute();
    b.s.Commit();
    auto g = grid(5000, 5);
    // These addresses match the inserted ones, 01000001 for row 1, so every row has something to
    // find.
    for (int r = 1; r <= 5000; ++r)
        SetGenCell(g.get(), 1, r, QStringLiteral("0%1").arg(1000000 + r));
    for (auto _ : state) {
        // Without this the check below could pass on the text left by the previous iteration.
        ClearColumnsFrom(g.get(), 4);
        FillColumnsByTma(g.get(), QStringLiteral("SELECT TMA,TU FROM TMA_TU WHERE TMA IN (##)"), 3);
        if (GenCell(g.get(), 4, 5000) != QLatin1String("TU"))
            state.SkipWithError("the page is not filled");
    }
}
void BM_PageReadSQLite(benchmark::State &s)
{
    BM_PageRead(s, TDbEngine::SQLite);
}
void BM_PageReadPostgreSQL(benchmark::State &s)
{
    BM_PageRead(s, TDbEngine::PostgreSQL);
}

void BM_Masks(benchmark::State &state)
{
    auto g = grid(100000, 5);
    const TGenCounter hash = ReadCounter("000", "FFF", "1", false), at = ReadCounter("00", "00", "1", false);
    for (auto _ : state)
        GenerateHardTMA(g.get(), QStringLiteral("XXXX###X"), hash, at, nullptr);
}

void BM_Sort(benchmark::State &state)
{
    auto g = grid(100000, 5);
    bool down = false;
    for (auto _ : state) {
        SortGridByColumn(g.get(), 2, 2, down);
        // Turning the direction makes each later pass reverse the rows; otherwise it would sort
        // rows already in order.
        down = !down;
    }
}

void BM_ExcelExchange(benchmark::State &state)
{
    QTemporaryDir dir;
    auto g = grid(10000, 13);
    const QString file = dir.filePath(QStringLiteral("bench.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!ExportGridToXlsx(g.get(), file, &error))
            state.SkipWithError("export failed");
        QList<QStringList> rows;
        // The workbook must have one row more than the 10,000 of the grid.
        if (!ReadWorkbookRows(file, rows, &error) || rows.size() != 10001)
            state.SkipWithError("import failed");
        ImportRowsToGrid(g.get(), rows);
    }
}

BENCHMARK(BM_PageReadSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PageReadPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Masks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExcelExchange)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
