// Passport documents on an embedded SQLite database and, when MNEMO_TEST_PG
// names a PostgreSQL server, there too: a passport of 500 rows with 3 table
// properties and an album of 20 pictures made into the document (goal:
// under 1 s) and into each file (goal: under 2 s).

#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/OracleQuery.h"
#include "telemetry/Passport.h"
#include "telemetry/PassportDocument.h"
#include "telemetry/PassportExport.h"
#include "telemetry/PictureBlob.h"

#include <QTableWidget>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchDb.h"
#include "BenchSupport.h"

namespace
{

// Tables stand at multiples of 150, so Rows must be at least 450 for three of them.
constexpr int Rows = 500;
constexpr int Tables = 3;
constexpr int Pictures = 20;
const char *const Tma = "00000001";

void exec(TOracleSession &s, const QString &sql, const QVariantMap &vars = {})
{
    TOracleQuery q;
    q.Session = &s;
    q.SetSQLText(sql);
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    q.Execute();
}

// Plain rows of types 0 to 3; every 150th a table of 3 columns and 20 rows.
void fill(TOracleSession &s)
{
    for (int i = 1; i <= Rows; ++i) {
        // True for 150, 300 and 450. The second condition caps the number of tables if Rows grows:
        // at 600 the quotient is 4, above Tables, and the row stays plain.
        const bool table = i % 150 == 0 && i / 150 <= Tables;
        exec(s,
             QStringLiteral("INSERT INTO PRIBOR_PROPERTY (ID_PRIB_PROP, NAME_PROP, TYPE_PROP, GR_KIND) "
                            "VALUES (:I, :N, :T, '1')"),
             {{"I", i}, {"N", QStringLiteral("Свойство %1").arg(i)}, {"T", table ? 5 : i % 4}});
        exec(s,
             QStringLiteral("INSERT INTO PROP_IN_PRIBOR (TMA, ID_PRIBOR_PROP, GR_KIND, PROP_VALUE, N_PP) "
                            "VALUES (:TMA, :I, '1', :V, :I)"),
             {{"TMA", Tma}, {"I", i}, {"V", QStringLiteral("Значение %1").arg(i)}});
        if (!table)
            continue;
        // The columns are properties 1 to 3, already inserted by the time the first table is
        // reached at 150. Column numbers are stored from 0, hence c - 1.
        for (int c = 1; c <= 3; ++c) {
            exec(s,
                 QStringLiteral("INSERT INTO TABLE_PROPS (ID_TABLE_PROP, ID_PROP, N_COL, COL_WIDTH) "
                                "VALUES (:T, :P, :C, 100)"),
                 {{"T", i}, {"P", c}, {"C", c - 1}});
            // Each cell is a row of its own, 60 to a table. The table's key joins the passport and
            // property numbers, as in "00000001.150", and the text names the place: "7-2" is row
            // 7, column 2.
            for (int r = 1; r <= 20; ++r)
                exec(s,
                     QStringLiteral("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) "
                                    "VALUES (:ID, :P, :V, :R)"),
                     {{"ID", QStringLiteral("%1.%2").arg(QLatin1String(Tma)).arg(i)},
                      {"P", c},
                      {"V", QStringLiteral("%1-%2").arg(r).arg(c)},
                      {"R", r}});
        }
    }
    // 580 x 600 pixels of 24 bits: about one megabyte as BMP.
    QImage picture(580, 600, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    // Encoded once, and the same bytes are bound for each of the 20 rows, so preparing the data
    // does not repeat the encoding.
    const QByteArray bmp = EncodeBmp(picture);
    for (int i = 1; i <= Pictures; ++i)
        exec(s,
             QStringLiteral("INSERT INTO PRIBOR_BMP (ID_BMP, TMA, ID_PROP, N_PP, CAPTION, LONGBMP) "
                            "VALUES (:I, :TMA, 0, :I, :C, :B)"),
             {{"I", i}, {"TMA", Tma}, {"C", QStringLiteral("Рисунок %1").arg(i)}, {"B", bmp}});
    s.Commit();
}

enum TOutput { toDocument, toDocx, toXlsx };

// The grid is loaded once before the clock starts. Each timed pass then reads the content afresh,
// pictures included, and makes one output from it, so the figures cover reading as well as
// writing.
void passportOutput(benchmark::State &state, TDbEngine engine, TOutput output)
{
    if (!benchEngineAvailable(state, engine))
        return;
    TScriptedAnswerer answers;
    BenchBase setup(engine);
    fill(setup.s);
    QTableWidget grid;
    int count = 0;
    QString sub;
    // Without a loaded grid there is nothing to read the content from, so the function leaves
    // before the timed loop.
    if (!LoadPassportGrid(QString::fromLatin1(Tma), 500, &grid, count, sub, nullptr, nullptr)) {
        state.SkipWithError("the passport is not loaded");
        return;
    }
    const TPassportNames names{QStringLiteral("Сети"), QStringLiteral("ПС"), QStringLiteral("Т1"),
                               QStringLiteral("Трансформаторы"), QStringLiteral("Силовые")};
    const QString file =
        setup.db.dir.filePath(output == toDocx ? QStringLiteral("p.docx") : QStringLiteral("p.xlsx"));
    for (auto _ : state) {
        const TPassportContent d = ReadPassportContent(QString::fromLatin1(Tma), names, &grid, 2, nullptr);
        // Guards against a fast figure from an incomplete album. SkipWithError does not leave the
        // body: the rest of this pass still runs, and the loop ends after it.
        if (d.Appendix.size() != Pictures)
            state.SkipWithError("the album is not complete");
        bool ok = true;
        if (output == toDocument) {
            // A new document for each pass, so none is built on top of the last one; its
            // destruction is timed too. This branch has no result to check, and ok stays true.
            QTextDocument doc;
            BuildPassportDocument(&doc, d, 680, false);
        } else {
            ok = output == toDocx ? WritePassportDocx(d, file) : WritePassportXlsx(d, file);
        }
        if (!ok)
            state.SkipWithError("the file was not written");
    }
    state.counters["rows"] = Rows;
}

void BM_PassportDocumentSQLite(benchmark::State &s)
{
    passportOutput(s, TDbEngine::SQLite, toDocument);
}
void BM_PassportDocxSQLite(benchmark::State &s)
{
    passportOutput(s, TDbEngine::SQLite, toDocx);
}
void BM_PassportXlsxSQLite(benchmark::State &s)
{
    passportOutput(s, TDbEngine::SQLite, toXlsx);
}
// PostgreSQL is measured for the document only. The two file formats run on SQLite alone.
void BM_PassportDocumentPostgreSQL(benchmark::State &s)
{
    passportOutput(s, TDbEngine::PostgreSQL, toDocument);
}

} // namespace

// Three fixed passes, so the filling, with its separate statement for each row and cell, is not
// repeated while the library looks for an iteration count.
BENCHMARK(BM_PassportDocumentSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PassportDocxSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PassportXlsxSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PassportDocumentPostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

// The BENCHMARK lines register their functions during static initialisation, before main starts,
// so no list of them is passed on here.
int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
