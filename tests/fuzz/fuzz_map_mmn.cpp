// The local catalogue Map.mmn: every section read as the scheme menus read
// it, then one record updated and the catalogue written back.

#include "editor/MapFile.h"
#include "FuzzSupport.h"

#include <QFile>

// Opens an input as a catalogue, lists its sections, reads a record from each and updates the
// first one. The seed is written through TMapFile too, with a record of texts and a colour beside
// one that sets little more than a flag and a scale. In both directions the TMapFile object works
// on a file that must exist under its path beforehand.
std::vector<QByteArray> FuzzSeeds()
{
    const QString path = fuzz::writeFile(QStringLiteral("seed.mmn"), {});
    {
        TMapFile map(path);
        TMapRecordType a;
        a.MnmName = QStringLiteral("Подстанция 1");
        // The inner quotes make the seed cover values that contain quote characters.
        a.LongName = QStringLiteral("ПС 110 кВ \"Северная\"");
        a.Color = 0x00FFEEDD;
        a.MMenu1 = QStringLiteral("Схемы");
        map.SetMapRec(QStringLiteral("ID12"), a);
        TMapRecordType b;
        b.F_Show = false;
        b.Scale = 150;
        map.SetMapRec(QStringLiteral("LOCAL_1"), b);
        // The records reach the disk here, before the file is opened for reading below.
        map.UpdateFile();
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return {f.readAll()};
}

QStringList FuzzDictionary()
{
    QStringList d;
    for (const char *w : {"[", "]", "=", "\r\n", "MnmName=", "DBFName=", "LongName=", "Color=", "Scale=", "Width=",
                          "Height=", "DateTime=", "F_Show=", "MMenu1=", "MMenu2=", "31.12.9999 23:59:59",
                          "2147483647", "-2147483648", "4294967295", "$7FFFFFFF"})
        d << fuzz::quoted(w);
    return d;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString path = fuzz::writeFile(QStringLiteral("Map.mmn"),
                                         QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    TMapFile map(path);
    QStringList sections, names;
    map.ReadSections(sections);
    map.ReadSectionsString(QStringLiteral("MnmName"), QString(), names);
    // One record is reused for all sections, so after the loop it holds what the last read left in
    // it.
    TMapRecordType rec;
    for (const QString &s : sections)
        map.GetMapRec(s, rec);
    // An input without sections has no first name to update, and first() must not be called on an
    // empty list.
    if (!sections.isEmpty()) {
        rec.LongName = QStringLiteral("Новое имя");
        map.UpdateMapRec(sections.first(), rec);
    }
    return 0;
}
