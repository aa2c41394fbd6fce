/*
 * Prepares the process that the fuzz targets run in and builds their dictionary entries. The
 * fuzzer's start-up hook calls init(), which creates the application, the registrations, the
 * dialog answerer and a temporary folder, and then either returns for fuzzing or writes the seeds
 * and dictionary and exits. The file helpers depend on that folder, so init() has to run before
 * them.
 */
#include "FuzzSupport.h"

#include "window/UnitInit.h"
#include "foundation/VexDialogs.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Streaming.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <limits>
#include <memory>

namespace
{

// Yes (to all, where offered) to every question: a read offered an error goes
// on with the rest, and a stream of a thousand errors asks once.
class TYesAnswerer : public TDialogAnswerer
{
public:
    TDialogAnswer Answer(const TDialogQuestion &q, QDialog *) override
    {
        // Answers from the offered buttons alone, without touching the dialog, so no run waits for
        // a user.
        return {q.Buttons.contains(mbYesToAll) ? mrYesToAll : mrYes, {}, {}, {}};
    }
};

// Empty until init() fills it. As a static it is destroyed on normal exit, which removes the
// folder and its files.
std::unique_ptr<QTemporaryDir> &tempDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

QByteArray escaped(const QByteArray &b)
{
    QByteArray out;
    for (char c : b) {
        // Made unsigned so that bytes from 128 up give two hex digits; a line feed becomes \x0a,
        // padded because the escape needs both digits.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127 || c == '"' || c == '\\')
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// Lowest byte first, dropping whatever exceeds the given size: le(0x7FFF, 2) gives FF 7F.
QByteArray le(std::uint64_t v, int bytes)
{
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b.append(char(std::uint8_t(v >> (8 * i))));
    return b;
}

// With MNEMO_FUZZ_PREPARE set to a folder: the seeds go to <folder>/seeds and
// the dictionary to <folder>/dict, and the process ends. scripts/fuzz runs
// every target this way first, so the dictionaries follow the registry.
void prepareAndExit(const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("/seeds"));
    const std::vector<QByteArray> seeds = FuzzSeeds();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        QFile f(QStringLiteral("%1/seeds/seed-%2").arg(dir).arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(seeds[i]);
    }
    QStringList dict = FuzzDictionary() + fuzz::extremeIntegers();
    dict.removeDuplicates();
    // An empty name yields a bare pair of quotes, which holds no word to insert.
    dict.removeAll(QStringLiteral("\"\""));
    {
        QFile f(dir + QStringLiteral("/dict"));
        if (f.open(QIODevice::WriteOnly))
            f.write(dict.join(u'\n').toUtf8() + '\n');
    }
    std::exit(0);
}

} // namespace

namespace fuzz
{

void init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Must precede the QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps using argc and argv after construction, so they are static, not locals of
    // this call.
    static int argc = 1;
    static char name[] = "mnemo-fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
    initializeUnits();
    static TYesAnswerer answerer;
    SetDialogAnswerer(&answerer);
    tempDir() = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(tempDir()->path());
    // Comes last because the seeds and dictionary need the registrations and the work folder. The
    // current folder has already changed, so a relative path here would land inside the temporary
    // one.
    const QByteArray prepare = qgetenv("MNEMO_FUZZ_PREPARE");
    if (!prepare.isEmpty())
        prepareAndExit(QString::fromLocal8Bit(prepare));
}

QString workDir()
{
    return tempDir()->path();
}

QString writeFile(const QString &Name, const QByteArray &Bytes)
{
    const QString path = QDir(workDir()).filePath(Name);
    QFile f(path);
    // Truncating keeps the tail of a longer earlier input out of a shorter one.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(Bytes);
    return path;
}

QString quoted(const QByteArray &Word)
{
    return QString::fromLatin1("\"" + escaped(Word) + "\"");
}

QStringList nameEntries(const QString &Name)
{
    // Cut to 255 so that the length fits its single byte; "Left" gives "Left" and "\x04Left".
    const QByteArray n = Name.toLatin1().left(255);
    return {quoted(n), quoted(char(n.size()) + n)};
}

QStringList extremeIntegers()
{
    QStringList out;
    const std::int64_t values[] = {std::numeric_limits<std::int32_t>::max(),
                                   std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1,
                                   std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::uint32_t>::max(),
                                   std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min(),
                                   999999,
                                   1000000,
                                   1000001,
                                   65535,
                                   -1};
    for (std::int64_t v : values) {
        out << quoted(QByteArray::number(qlonglong(v)));
        // Four bytes keep just the low half of a 64-bit value, so the 64-bit maximum becomes FF FF
        // FF FF, the same entry as -1. prepareAndExit() removes such duplicates.
        out << quoted(char(vaInt32) + le(std::uint64_t(v), 4));
        out << quoted(char(vaInt64) + le(std::uint64_t(v), 8));
    }
    out << quoted(char(vaInt16) + le(0x7FFF, 2)) << quoted(char(vaInt16) + le(0x8000, 2));
    out << quoted(char(vaInt8) + le(0x7F, 1)) << quoted(char(vaInt8) + le(0x80, 1));
    return out;
}

QStringList registryNames()
{
    QSet<QString> names;
    for (TClass c : RegisteredClasses()) {
        names.insert(c->ClassName());
        for (const TPropInfo *p : c->Properties()) {
            names.insert(p->Name);
            if (p->Enum)
                for (const QString &m : p->Enum->Names)
                    names.insert(m);
        }
    }
    // QSet has no fixed order, so sorting keeps the dictionary the same from run to run.
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    QStringList out;
    for (const QString &n : sorted)
        out += nameEntries(n);
    return out;
}

} // namespace fuzz

// libFuzzer calls this once before the first input; the replay program too.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    return 0;
}
