// The kinds file GISMap.goi: read, every row formatted, and the rows written
// back into the file.

#include "FuzzSupport.h"
#include "gis/GISObjInfo.h"
#include "platform/core/AnsiText.h"

#include <QFile>

// Loads an input as the kinds table, formats the rows of each drawing kind, saves them by their
// codes and loads the result again. The table is global state of the kinds module: the lists hold
// pointers into it, so it is freed only at the very end. Seeds come from FormatGISKindRow, the
// same function the run exercises.
std::vector<QByteArray> FuzzSeeds()
{
    QByteArray text = "; kinds\r\n.POLYGON\r\n";
    TGIS_ObjKindInfo rows[] = {
        {5, QStringLiteral("Квартал"), dkPolygon, 0, {}, {}, {gsDefault, 0xC8C8C8, 1}, {ml0}, true, 0},
        {10,
         QStringLiteral("Труба"),
         dkPolyline,
         0,
         QStringLiteral("NUMBER"),
         QStringLiteral("OWNER"),
         {gsBowTie, -1, 3},
         {ml1, ml2},
         false,
         50000},
        {0x8001,
         QStringLiteral("Камера"),
         dkPoint,
         0,
         QStringLiteral("NUM"),
         {},
         {gsCircle, 0xFF, 120},
         {},
         true,
         0}};
    // Each row is added before the heading of the next section, so the order of rows[] must follow
    // the headings: polygon, polyline, point.
    text += toAnsi(FormatGISKindRow(rows[0])) + "\r\n.POLYLINE\r\n";
    text += toAnsi(FormatGISKindRow(rows[1])) + "\r\n.POINT\r\n";
    text += toAnsi(FormatGISKindRow(rows[2])) + "\r\n.SPEC_TYPES\r\nTYPEKEYWORD=KIND\r\ncamera=0x2F10\r\n";
    return {text};
}

QStringList FuzzDictionary()
{
    QStringList d;
    for (const char *w : {".POLYGON", ".POLYLINE", ".POINT", ".SPEC_TYPES", "0x", "; W=", "; S=", "; L=",
                          "; F=CIRCLE", "; F=BOW_TIE", "; LBL", "; N=", "; OWN=", "-1,-1,-1",
                          "TYPEKEYWORD=", "$FF", "2147483647", "-2147483648", "0x7FFFFFFF"})
        d << fuzz::quoted(w);
    return d;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QString path = fuzz::writeFile(QStringLiteral("GISMap.goi"),
                                         QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)));
    std::vector<TGISKindsFault> faults;
    // A file that cannot be loaded leaves nothing to format or save.
    if (!LoadGISObjKinds(path, &faults))
        return 0;
    std::vector<int> codes[3];
    std::vector<std::pair<QString, PGIS_ObjKindInfo>> list;
    for (TGISObjDrawKind dk : {dkPolygon, dkPolyline, dkPoint}) {
        GetGISObjKindList(list, dk, false, false);
        for (const auto &[name, row] : list) {
            // The text is dropped; the call is made only to run the formatter on whatever values
            // the file supplied.
            FormatGISKindRow(*row);
            // The index relies on the three drawing kinds being consecutive from dkPolygon, so
            // that dkPoint lands in codes[2].
            codes[dk - dkPolygon].push_back(row->Kind);
        }
    }
    SaveGISObjKindRows(path, codes[0], codes[1], codes[2]);
    // The second load makes the reader take the file as the writer left it.
    LoadGISObjKinds(path);
    FreeGISObjKinds();
    return 0;
}
