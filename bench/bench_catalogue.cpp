// The local catalogue Map.mmn: an editor window made on a working folder of
// 500, 2,000 and 5,000 listed schemes (their files there, in submenus of two
// levels and directly in the menu), a save that merges another program's
// change of the catalogue into the window's menus, and two processes saving
// at one instant, each adding its own entry, 1,000 pairs: the counter "lost"
// is the entries the file lacks at the end; and the turn of a save that no
// other writer meets, taken and given back.

#include "editor/EditorPaths.h"
#include "editor/MapFile.h"
#include "editor/MnemoMenus.h"
#include "foundation/VexDialogs.h"
#include "platform/core/TurnLock.h"
#include "window/Editmnm.h"
#include "window/UNewFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A working folder with Entries schemes listed; LocalDir names it.
struct TCatalogueFolder {
    QTemporaryDir dir;
    QString map;

    explicit TCatalogueFolder(int Entries)
    {
        bench::registerAll();
        LocalDir = QFileInfo(dir.path()).canonicalFilePath();
        QDir::setCurrent(LocalDir);
        map = QDir(LocalDir).filePath(QStringLiteral("Map.mmn"));
        TMapFile m(map);
        for (int i = 0; i < Entries; ++i) {
            TMapRecordType r;
            r.MnmName = QStringLiteral("S%1").arg(i);
            r.LongName = QStringLiteral("Схема %1").arg(i);
            // A tenth directly in the menu, the rest under 20 districts, half
            // of those under 5 voltages.
            if (i % 10) {
                r.MMenu1 = QStringLiteral("Район %1").arg(i % 20);
                if (i % 2)
                    r.MMenu2 = QStringLiteral("%1 кВ").arg(35 * (i % 5 + 1));
            }
            m.SetMapRec(r.MnmName, r);
            QFile f(QDir(LocalDir).filePath(r.MnmName + QStringLiteral(".mnm")));
            if (f.open(QIODevice::WriteOnly))
                f.write("scheme");
        }
        m.UpdateFile();
    }
};

// An editor window made on the folder (its catalogue read, its menus built).
void BM_CatalogueWindow(benchmark::State &state)
{
    const int entries = int(state.range(0));
    TCatalogueFolder folder(entries);
    for (auto _ : state) {
        auto w = std::make_unique<TEditMnemo>();
        state.PauseTiming();
        int listed = 0;
        for (TMnmMenuItem *m = FirstMnmMenuItem(w->miFOpenLoc); m; m = NextMnmMenuItem(w->miFOpenLoc, m))
            ++listed;
        if (listed != entries)
            state.SkipWithError("not every scheme listed");
        w.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_CatalogueWindow)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The window's save of its open scheme after another program has added an
// entry and deleted the one it added before: the catalogue merged and the
// menus rebuilt in file order.
void BM_MergingSave(benchmark::State &state)
{
    const int entries = int(state.range(0));
    TCatalogueFolder folder(entries);
    TScriptedAnswerer answers;
    TEditMnemo w;
    bench::newScheme(w, answers, QStringLiteral("OWN"), QStringLiteral("Своя"));
    if (!w.VPanelExist() || !w.miFSaveNewClick()) {
        state.SkipWithError("no scheme saved");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TMapFile other(folder.map);
            other.EraseSection(QStringLiteral("OTHER%1").arg(round));
            TMapRecordType r;
            r.MnmName = QStringLiteral("OTHER%1").arg(++round);
            r.LongName = QStringLiteral("Чужая %1").arg(round);
            r.MMenu1 = QStringLiteral("Район 3");
            other.SetMapRec(r.MnmName, r);
            other.UpdateFile();
        }
        state.ResumeTiming();
        if (!w.miFSaveNewClick())
            state.SkipWithError("the save failed");
    }
    if (!FindMnemoMenuItem(w.miFOpenLoc, QStringLiteral("OTHER%1").arg(round)))
        state.SkipWithError("the other program's entry is not in the menu");
    w.SetCopyOne(false);
    w.CloseMnemo(false);
    state.counters["entries"] = entries + 1;
}
BENCHMARK(BM_MergingSave)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// Two processes, each with its own catalogue of the file as a running
// program has, save at one instant: each round both are told to go through
// a pipe, and each adds an entry of its own and writes the catalogue.
void BM_TwoProcessesSaveAtOnce(benchmark::State &state)
{
    const int pairs = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString map = QDir(dir.path()).filePath(QStringLiteral("Map.mmn"));
        int go[2], done[2];
        if (::pipe(go) != 0 || ::pipe(done) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const auto save = [&map](TMapFile &m, const QString &name) {
            TMapRecordType r;
            r.MnmName = name;
            r.LongName = name;
            m.SetMapRec(name, r);
            return m.UpdateFile();
        };
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            ::close(done[0]);
            TMapFile own(map);
            char c = 0;
            for (int i = 0; i < pairs && ::read(go[0], &c, 1) == 1; ++i) {
                c = save(own, QStringLiteral("C%1").arg(i)) ? 1 : 0;
                if (::write(done[1], &c, 1) != 1)
                    break;
            }
            ::_exit(0);
        }
        ::close(go[0]);
        ::close(done[1]);
        TMapFile own(map);
        int refused = 0;
        for (int i = 0; i < pairs; ++i) {
            char c = 1;
            if (::write(go[1], &c, 1) != 1)
                break;
            if (!save(own, QStringLiteral("P%1").arg(i)))
                ++refused;
            if (::read(done[0], &c, 1) != 1)
                break;
            if (!c)
                ++refused;
        }
        ::close(go[1]);
        ::close(done[0]);
        ::waitpid(child, nullptr, 0);
        QStringList listed;
        TMapFile(map).ReadSections(listed);
        state.counters["lost"] = double(2 * pairs - listed.size());
        state.counters["refused"] = refused;
    }
    state.counters["pairs"] = pairs;
}
BENCHMARK(BM_TwoProcessesSaveAtOnce)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The catalogue's turn as a save with no other writer takes it: made, then
// given back.
void BM_TurnWithoutOtherWriter(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString map = QDir(dir.path()).filePath(QStringLiteral("Map.mmn"));
    for (auto _ : state) {
        TTurnLock turn(map);
        if (!turn.Take() || !turn.Release())
            state.SkipWithError("the turn was not had");
    }
}
BENCHMARK(BM_TurnWithoutOtherWriter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv);
}
