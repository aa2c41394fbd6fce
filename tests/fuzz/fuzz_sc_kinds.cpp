// ScKinds.ini: the scheme kinds, one "name=layer text" line each.

#include "FuzzSupport.h"
#include "properties/ScKind.h"

#include <QDir>
#include <QFile>

// Loads an input as the list of kinds, parses the layer text of each line and saves the list.
// TScKindsString is given only the folder, so an input must be stored there as ScKinds.ini before
// the object is made.
std::vector<QByteArray> FuzzSeeds()
{
    const QString dir = fuzz::workDir();
    // Removing the old file keeps an earlier input out of the seed.
    QFile::remove(QDir(dir).filePath(QStringLiteral("ScKinds.ini")));
    TScKindsString kinds(nullptr, dir);
    kinds.Clear();
    kinds.Add(QStringLiteral("Подача=") + LayerText({1, 3}));
    kinds.Add(QStringLiteral("Все=") + LayerText({1, 2, 10, 100}));
    kinds.SaveFile();
    QFile f(kinds.FileName());
    f.open(QIODevice::ReadOnly);
    return {f.readAll()};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("="), fuzz::quoted("|"), fuzz::quoted("00"), fuzz::quoted("\r\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    fuzz::writeFile(QStringLiteral("ScKinds.ini"),
                    QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TScKindsString kinds(nullptr, fuzz::workDir());
    // Everything after the first equals sign is parsed: "A=1=2" gives "1=2", and a line without
    // one gives an empty text.
    for (int i = 0; i < kinds.Count(); ++i)
        LayerSet(kinds.Strings(i).section(QLatin1Char('='), 1));
    kinds.SaveFile();
    return 0;
}
