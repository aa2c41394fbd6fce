// Kelva.pec: the inspector's catalogue of property captions.

#include "FuzzSupport.h"
#include "properties/InspEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Loads an input as the caption catalogue and looks each entry up both by property name and by
// caption. The catalogue is global and its load and save take no path, so the code moves the
// current directory to the work folder around them and restores it afterwards. The seed is the
// built-in catalogue, saved the same way.
std::vector<QByteArray> FuzzSeeds()
{
    ResetPropCatalogue();
    LoadBuiltinCatalogue();
    const QString path = fuzz::writeFile(QStringLiteral("seed.pec"), {});
    const QString saved = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).path());
    SavePropCaptions(PropCaptions);
    QDir::setCurrent(saved);
    // The full path is needed here because the current directory has already been restored.
    QFile f(QFileInfo(path).dir().filePath(PropCatalogueFileName));
    f.open(QIODevice::ReadOnly);
    return {f.readAll()};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("(+)"), fuzz::quoted(" = ["), fuzz::quoted("]"), fuzz::quoted(" , "),
            fuzz::quoted("\r\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString path = fuzz::writeFile(QStringLiteral("Kelva.pec"),
                                         QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    const QString saved = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).path());
    // Without the reset, captions from an earlier input could affect this one.
    ResetPropCatalogue();
    LoadPropCaptions();
    for (const TPropCompName &p : PropCaptions) {
        PropCaptionOf(p.NameProp);
        PropNameOfCaption(p.Name);
    }
    QDir::setCurrent(saved);
    return 0;
}
