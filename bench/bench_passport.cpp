// Passports on an embedded SQLite database and, when MNEMO_TEST_PG names a
// PostgreSQL server, on a fresh database there: a passport of 1,000 rows
// loaded into its grid (goal: under 50 ms), and an album of 20 pictures of
// about one megabyte each saved in one go (goal: under 2 s), and a table
// property whose stored rows run to number 6,000 opened (goal: under 200 ms).

#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/OracleQuery.h"
#include "telemetry/Passport.h"
#include "telemetry/uBmp.h"
#include "telemetry/uPropTable.h"

#include <QTableWidget>

#include <benchmark/benchmark.h>

#include "BenchDb.h"
#include "BenchSupport.h"

namespace
{

constexpr int Rows = 1000;
constexpr int Pictures = 20;
constexpr int TableRows = 6000;

// Runs one statement through a query of its own on the given session. It does not commit, so the
// callers here commit once their rows are in.
void exec(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    q.Execute();
}

void fill(TOracleSession &s)
{
    // One recursive statement makes the numbers 1 to Rows and a property from each. Four of every
    // ten names carry a group before a colon: 12 gives 'Группа 1:Свойство 12', while 15 gives
    // plain 'Свойство 15'. The types run through 0 to 6. Only %1 is a place marker for arg; the
    // space in "% 10" and "% 7" keeps those as SQL remainders.
    exec(s,
         QStringLiteral(
             "INSERT INTO PRIBOR_PROPERTY (ID_PRIB_PROP, NAME_PROP, TYPE_PROP, GR_KIND) "
             "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
             "SELECT I, CASE WHEN I % 10 < 4 THEN 'Группа ' || CAST(I / 10 AS VARCHAR(10)) || ':Свойство ' "
             "ELSE 'Свойство ' END || CAST(I AS VARCHAR(10)), I % 7, '1' FROM N")
             .arg(Rows));
    // Gives the passport one value for each property just inserted, so it has to follow the first
    // statement. The property number also serves as the row's order number.
    exec(s, QStringLiteral(
                "INSERT INTO PROP_IN_PRIBOR (TMA, ID_PRIBOR_PROP, GR_KIND, PROP_VALUE, N_PP) "
                "SELECT '00000001', ID_PRIB_PROP, '1', 'Значение ' || CAST(ID_PRIB_PROP AS VARCHAR(10)), "
                "ID_PRIB_PROP FROM PRIBOR_PROPERTY"));
    s.Commit();
}

// Fills the database once, outside the timed loop, then loads the same passport into one grid
// again and again. The first pass meets an empty grid, the later ones a grid that already holds
// rows.
void loadPassport(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    BenchBase setup(engine);
    fill(setup.s);
    QTableWidget grid;
    for (auto _ : state) {
        int count = 0;
        QString sub;
        // More rows than were stored are accepted, fewer are not: 1,000 pass, 999 stop the
        // benchmark with an error.
        if (!LoadPassportGrid(QStringLiteral("00000001"), 500, &grid, count, sub, nullptr, nullptr) ||
            grid.rowCount() < Rows)
            state.SkipWithError("the passport is not complete");
    }
    state.counters["rows"] = Rows;
}

void saveAlbum(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    BenchBase setup(engine);
    // Switched on only while the albums are saved and off again after the loop. The early return
    // above comes before this line, so it leaves the flag alone.
    DBWriteEnabled = true;
    // 580 x 600 pixels of 24 bits: about one megabyte as BMP.
    QImage picture(580, 600, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    for (auto _ : state) {
        // Emptying the table, loading the album and importing the files stay out of the measured
        // time. The delete comes before Load, so each pass starts from an empty table and saves
        // the same 20 pictures instead of a growing album.
        state.PauseTiming();
        exec(setup.s, QStringLiteral("DELETE FROM PRIBOR_BMP"));
        setup.s.Commit();
        TfBMP album;
        album.Load(QStringLiteral("00000001"), QStringLiteral("@"));
        const QString file = setup.db.dir.filePath(QStringLiteral("p.bmp"));
        picture.save(file, "BMP");
        for (int i = 0; i < Pictures; ++i) {
            album.AddPicture();
            album.ImportFile(file);
        }
        // Save is timed, and so is the destruction of album, which goes out of scope at the end of
        // the pass with the clock running.
        state.ResumeTiming();
        if (!album.Save())
            state.SkipWithError("the album was not saved");
    }
    DBWriteEnabled = false;
    state.counters["pictures"] = Pictures;
}

// Property 1 is the table itself, and properties 2 and 3 become its columns through TABLE_PROPS.
// Values are stored for property 2 alone; the other column stays empty.
void openTable(benchmark::State &state, TDbEngine engine)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    BenchBase setup(engine);
    exec(setup.s,
         QStringLiteral("INSERT INTO PRIBOR_PROPERTY (ID_PRIB_PROP, NAME_PROP, TYPE_PROP) VALUES (1, "
                        "'Обмотки', 5)"));
    exec(setup.s,
         QStringLiteral("INSERT INTO PRIBOR_PROPERTY (ID_PRIB_PROP, NAME_PROP, TYPE_PROP) VALUES (2, "
                        "'Напряжение', 0)"));
    exec(setup.s,
         QStringLiteral("INSERT INTO PRIBOR_PROPERTY (ID_PRIB_PROP, NAME_PROP, TYPE_PROP) VALUES (3, "
                        "'Схема', 1)"));
    exec(setup.s,
         QStringLiteral("INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (1, "
                        "2, 1, 0)"));
    exec(setup.s,
         QStringLiteral("INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) VALUES (1, "
                        "3, 2, 0)"));
    // Every tenth row stored, the last one numbered 6,000.
    exec(setup.s,
         QStringLiteral("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) "
                        "WITH RECURSIVE N(I) AS (SELECT 10 UNION ALL SELECT I + 10 FROM N WHERE I < %1) "
                        "SELECT '00000001.1', 2, CAST(I AS VARCHAR(10)), I FROM N")
             .arg(TableRows));
    setup.s.Commit();
    for (auto _ : state) {
        // The form is made anew in each pass, so its construction and destruction count in the
        // time. The gaps between stored rows must show as rows too: 600 stored ones have to give
        // 6,000 below the fixed rows.
        TfPropTable table(nullptr, true);
        if (!table.OpenTable(QStringLiteral("00000001.1")) ||
            table.PropTable->rowCount() != TfPropTable::FixedRows + TableRows)
            state.SkipWithError("the table is not complete");
    }
    state.counters["rows"] = TableRows;
}

void BM_PropTableOpenSQLite(benchmark::State &s)
{
    openTable(s, TDbEngine::SQLite);
}
void BM_PropTableOpenPostgreSQL(benchmark::State &s)
{
    openTable(s, TDbEngine::PostgreSQL);
}
void BM_PassportLoadSQLite(benchmark::State &s)
{
    loadPassport(s, TDbEngine::SQLite);
}
void BM_PassportLoadPostgreSQL(benchmark::State &s)
{
    loadPassport(s, TDbEngine::PostgreSQL);
}
void BM_AlbumSaveSQLite(benchmark::State &s)
{
    saveAlbum(s, TDbEngine::SQLite);
}
void BM_AlbumSavePostgreSQL(benchmark::State &s)
{
    saveAlbum(s, TDbEngine::PostgreSQL);
}
// With a fixed iteration count the library does not call the function repeatedly to find one,
// which would create and fill a database each time.
BENCHMARK(BM_PassportLoadSQLite)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PassportLoadPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AlbumSaveSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AlbumSavePostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PropTableOpenSQLite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PropTableOpenPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
