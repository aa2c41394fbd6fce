// Layers.ini: the layer names and their visible and sensitive flags.

#include "elements/model/LayersGrid.h"
#include "FuzzSupport.h"

#include <QFile>

// Loads an input as a layer list, queries the flags of each layer and saves the list through the
// same THeldFile. The seed is a list saved by the same class, with one layer that is visible and
// sensitive, one only visible and one with no flags.
std::vector<QByteArray> FuzzSeeds()
{
    TLayersList layers;
    layers.AddFlags(QStringLiteral("Основной"), TLayersList::lfVisible | TLayersList::lfSensitive);
    layers.AddFlags(QStringLiteral("Подписи"), TLayersList::lfVisible);
    layers.AddFlags(QStringLiteral("Hidden"), 0);
    const QString path = fuzz::writeFile(QStringLiteral("seed.ini"), {});
    THeldFile file(path);
    layers.SaveToFile(file);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return {f.readAll()};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("="), fuzz::quoted("\r\n"), fuzz::quoted("[Layers]"), fuzz::quoted("2147483647"),
            fuzz::quoted("-2147483648"), fuzz::quoted("4294967295")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString path = fuzz::writeFile(QStringLiteral("Layers.ini"),
                                         QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TLayersList layers;
    THeldFile file(path);
    // When the file is not accepted, it is left as it was and no flags are queried.
    if (!layers.LoadFromFile(file))
        return 0;
    for (int i = 0; i < layers.Count(); ++i) {
        layers.GetVisibility(i);
        layers.GetSensitivity(i);
        // The getters count layers from zero but this call is given numbers from one: index 0 is
        // tested as layer 1.
        TestLayerFlag(&layers, i + 1, TLayersList::lfVisible);
    }
    layers.SaveToFile(file);
    return 0;
}
