// The replay program of a fuzz target: its seeds, then every file of the
// folders or files named on the command line, through the target's entry.
// A fault shows as a crash or a sanitizer report, so the test fails.

#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *, char ***);

namespace
{

int feed(const QByteArray &b)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size()));
}

} // namespace

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int seeds = 0, files = 0;
    for (const QByteArray &b : FuzzSeeds()) {
        feed(b);
        ++seeds;
    }
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QStringList paths;
        if (QFileInfo(arg).isDir()) {
            const QDir dir(arg);
            for (const QString &n : dir.entryList(QDir::Files, QDir::Name))
                paths << dir.filePath(n);
        } else {
            paths << arg;
        }
        for (const QString &p : paths) {
            QFile f(p);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(p));
                return 1;
            }
            std::fprintf(stderr, "replay %s\n", qPrintable(QFileInfo(p).fileName()));
            feed(f.readAll());
            ++files;
        }
    }
    std::printf("%d seeds, %d saved inputs replayed\n", seeds, files);
    return 0;
}
