// A local save in a large working folder: a scheme of 1,000 elements saved
// by the editor window's save command (scheme file, its backup, the
// catalogue) in a folder that holds nothing else, and in one that holds
// 3,000 other files, a thousand schemes with their topologies and backups.
// What the folder's size adds to a save is what the save's listings of the
// folder cost. Asked for: a save in the 3,000 files costs no more than it
// did before the writers took what stopped ones left.

#include "editor/EditorPaths.h"
#include "elements/model/Line.h"
#include "foundation/VexDialogs.h"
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

namespace
{

constexpr int ElementCount = 1000;

struct TFolderWindow {
    QTemporaryDir dir;
    TScriptedAnswerer answers;
    std::unique_ptr<TEditMnemo> w;
    int planted = 0; // the other schemes' files in the folder

    TFolderWindow()
    {
        LocalDir = QFileInfo(dir.path()).canonicalFilePath();
        QDir::setCurrent(LocalDir);
        w = std::make_unique<TEditMnemo>();
        bench::newScheme(*w, answers, QStringLiteral("Bench"), QStringLiteral("Схема в большой папке"));
        TMSB *box = w->VScrollBox();
        for (int i = 0; i < ElementCount; ++i) {
            auto *l = new TLine(box);
            l->SetParent(box);
            if (i % 2)
                l->SetShape(ltVerticalA);
            l->SetBounds((i % 40) * 40, (i / 40) * 40, i % 2 ? 9 : 30, i % 2 ? 30 : 9);
        }
        w->SetCopyOne(false); // bulk mode: no questions
        w->miFSaveNewClick();
        w->miFSaveNewClick(); // the backup is there from now on
    }

    // Files of other schemes up to Count, a scheme, its topology and its
    // backup each.
    void plant(int count)
    {
        const QDir d(LocalDir);
        for (; planted < count; ++planted) {
            const QString stem = QStringLiteral("S%1").arg(planted / 3, 4, 10, QLatin1Char('0'));
            static const char *const ext[] = {".mnm", ".tpg", ".~mn"};
            QFile f(d.filePath(stem + QLatin1String(ext[planted % 3])));
            if (f.open(QIODevice::WriteOnly))
                f.write("TPF0 another scheme");
        }
    }
};

TFolderWindow &window()
{
    bench::registerAll();
    static TFolderWindow fw;
    return fw;
}

void BM_SaveInFolder(benchmark::State &state)
{
    TFolderWindow &fw = window();
    fw.plant(int(state.range(0)));
    for (auto _ : state)
        if (!fw.w->miFSaveNewClick())
            state.SkipWithError("not saved");
    state.counters["files"] = double(QDir(LocalDir).count());
}
BENCHMARK(BM_SaveInFolder)->Arg(0)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv, [] { window().w.reset(); });
}
