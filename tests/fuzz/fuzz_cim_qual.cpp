// CIM_Qual.dat: the local copy of the CIM dictionaries.

#include "FuzzSupport.h"
#include "addressing/CIM.h"

#include <QFile>

// Puts one record into each of the three global dictionaries, lets the program's own writer save
// them, and returns the bytes of that file as the seed.
std::vector<QByteArray> FuzzSeeds()
{
    ClearCIMDictionaries();
    CIMBaseVoltages.Add(QStringLiteral("110 кВ"), 3, {3, QStringLiteral("110"), 2, 110000});
    CIMEquipments.Add(QStringLiteral("Выключатель"), 6, {6, QStringLiteral("QF"), 1, 5, QStringLiteral("p")});
    CIMNameCPs.Add(QStringLiteral("ПС"), 7, {7, QStringLiteral("PS7"), 1, 2, 3, 11});
    CIMDictionariesLoaded = true;
    const QString path = fuzz::writeFile(QStringLiteral("seed.dat"), {});
    SaveCIMQualFile(path);
    // The dictionaries are global, so the seed records are cleared before any input is loaded.
    ClearCIMDictionaries();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return {f.readAll()};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("[CIM_BASEVOLTAGE]"),
            fuzz::quoted("[CIM_NAME_CP]"),
            fuzz::quoted("[CIM_EQUIPMENT]"),
            fuzz::quoted("ID="),
            fuzz::quoted("NAME='"),
            fuzz::quoted("; "),
            fuzz::quoted("\r\n"),
            fuzz::quoted("2147483647"),
            fuzz::quoted("-2147483648")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString path = fuzz::writeFile(QStringLiteral("CIM_Qual.dat"),
                                         QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    if (!LoadCIMQualFile(path))
        return 0;
    // Codes are composed from every loaded key, so that accepted records are also used, not just
    // parsed.
    for (const auto &i : CIMNameCPs)
        ComposeCIMCode(i.Key, 1, 1, 1, 1, 1);
    for (const auto &i : CIMEquipments)
        ComposeCIMCode(0, 1, 1, -1, i.Key, 7);
    // Writes the loaded records back through the saver, then empties the dictionaries so that they
    // do not carry over into the next input.
    SaveCIMQualFile(path);
    ClearCIMDictionaries();
    return 0;
}
