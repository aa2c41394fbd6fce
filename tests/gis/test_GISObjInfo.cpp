// The kinds file GISMap.goi: rows, lookups, faults and the write-back.

#include "gis/GISObjInfo.h"
#include "gis/GIS_Utils.h"

#include "platform/core/AnsiText.h"
#include "support/ReadFailure.h"
#include "support/StatFailure.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace
{

// Truncates, so a longer file left by an earlier test leaves no tail behind. The file is closed
// when f goes out of scope, so the bytes are on disk before a caller uses the path.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir::current().filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// A file that cannot be opened reads as an empty array, so a comparison with KindsFile fails for a
// missing file too.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Five rows over the three draw kinds, chosen so that each option is present in one row and absent
// in another. The comment line and the section lines matter as well: the save test expects them
// back byte for byte.
const QByteArray KindsFile = "; kinds of the city map\r\n"
                             ".POLYGON\r\n"
                             "0x05 (200,200,200; L=1) Block\r\n"
                             "0x07 (0,128,0; S=50000; LBL) Park\r\n"
                             ".POLYLINE\r\n"
                             "0x0A (255,0,0; W=3; L=2; LBL; N=NUMBER) Main pipe\r\n"
                             ".POINT\r\n"
                             "0x2F00 (-1,-1,-1; F=CIRCLE; W=12) Chamber\r\n"
                             "0x8001 (0,0,255; W=120; L=5; N=NUM; OWN=OWNER) Valve\r\n"
                             ".SPEC_TYPES\r\n"
                             "TYPEKEYWORD=KIND\r\n"
                             "camera=0x2F10\r\n";

} // namespace

TEST(GISObjKinds, RowsOfTheFile)
{
    ASSERT_TRUE(LoadGISObjKinds(writeFile(QStringLiteral("GISMap.goi"), KindsFile)));
    PGIS_ObjKindInfo pipe = GetPolylineKindInfo(0x0A);
    ASSERT_TRUE(IsKnownGISObjKind(pipe));
    // Red is in the low byte: (255,0,0) in the file is 0x0000FF in memory.
    EXPECT_EQ(pipe->DrawSet.Color, 0x0000FF);
    EXPECT_EQ(pipe->DrawSet.Size, 3);
    // L is a bit mask and not a level number: 2 is bit 1 alone, hence ml1. The valve's L=5 is 4 +
    // 1, hence ml0 and ml2.
    EXPECT_EQ(pipe->Levels, TMapLevels{ml1});
    EXPECT_TRUE(pipe->ShowLabel);
    EXPECT_EQ(pipe->ObjNum_Keyword, QStringLiteral("NUMBER"));
    EXPECT_EQ(pipe->Name, QStringLiteral("Main pipe"));
    PGIS_ObjKindInfo chamber = GetPointKindInfo(0x2F00);
    ASSERT_TRUE(IsKnownGISObjKind(chamber));
    // Three times -1 stands for the single value -1, not for three bytes packed into a colour.
    EXPECT_EQ(chamber->DrawSet.Color, -1);
    EXPECT_EQ(chamber->DrawSet.Shape, gsCircle);
    EXPECT_EQ(chamber->DrawSet.Size, 12);
    // A point code is used without its bits above bit 14; all digits of W count.
    PGIS_ObjKindInfo valve = GetPointKindInfo(1);
    ASSERT_TRUE(IsKnownGISObjKind(valve));
    EXPECT_EQ(valve->Kind, 0x8001);
    EXPECT_EQ(valve->DrawSet.Size, 120);
    EXPECT_EQ(valve->Levels, (TMapLevels{ml0, ml2}));
    EXPECT_EQ(valve->OwnNum_Keyword, QStringLiteral("OWNER"));
    EXPECT_EQ(GetPolygonKindInfo(7)->VisScale, 50000);
    EXPECT_EQ(TypeKeyword, QStringLiteral("KIND"));
    // Keywords are compared without regard to letter case: the file has "camera".
    EXPECT_EQ(TypeKeywordToKind(TypeKeywords, QStringLiteral("Camera")), 0x2F10);
    // A keyword the file does not list gives 0x8000, not zero or an error.
    EXPECT_EQ(TypeKeywordToKind(TypeKeywords, QStringLiteral("tank")), 0x8000);
    std::vector<std::pair<QString, PGIS_ObjKindInfo>> list;
    for (TGISObjDrawKind dk : {dkPolygon, dkPolyline, dkPoint})
        GetGISObjKindList(list, dk, true, true);
    // The three calls add to one list. Of the five rows the pipe and the valve are the ones that
    // carry N=, and two entries are expected.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, QStringLiteral("Main pipe"));
}

// An unknown code still gives a usable row, a separate one for each draw kind, so drawing code
// need not test for null there. IsKnownGISObjKind is what tells such a row from one of the file.
TEST(GISObjKinds, UnknownCodesGetTheDefaultRows)
{
    ASSERT_TRUE(LoadGISObjKinds(writeFile(QStringLiteral("GISMap.goi"), KindsFile)));
    const struct {
        TGISObjDrawKind Kind;
        TColor Color;
        int Size;
    } cases[] = {{dkPolygon, 0xC0C0C0, 1}, {dkPolyline, 0x808080, 1}, {dkPoint, 0x00FFFF, 8}};
    for (const auto &c : cases) {
        PGIS_ObjKindInfo r = GetKindInfo(c.Kind, 999);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(IsKnownGISObjKind(r));
        EXPECT_EQ(r->Name, QStringLiteral("<Неизвестный объект>"));
        EXPECT_EQ(r->DrawSet.Color, c.Color);
        EXPECT_EQ(r->DrawSet.Size, c.Size);
        // The default rows are on all eight levels, so an object of unknown kind is not hidden by
        // its level.
        EXPECT_EQ(MapLevelsToByte(r->Levels), 0xFF);
        // A negative code is the exception: it has no row, not even the default one, and a caller
        // must expect null.
        EXPECT_EQ(GetKindInfo(c.Kind, -1), nullptr);
    }
    TGIS_ObjKindInfo row;
    // 256 is bit 8, one past the eight levels. The row is accepted, but its level set is empty.
    ASSERT_TRUE(ParseGISKindRow(QStringLiteral("0x01 (1,2,3; L=256) X"), dkPolygon, row));
    EXPECT_TRUE(row.Levels.empty());
    // A missing file leaves every lookup on the default rows.
    ASSERT_TRUE(LoadGISObjKinds(QDir::current().filePath(QStringLiteral("none.goi"))));
    EXPECT_FALSE(IsKnownGISObjKind(GetPolylineKindInfo(0x0A)));
}

// A bad row costs only itself: loading goes on behind it and still returns true, so faults reach
// the caller only through the list passed in.
TEST(GISObjKinds, BadRowsAreNamedAndSkipped)
{
    const QByteArray text = ".POLYGON\r\n"
                            "0x05 (200,200,200) Block\r\n"
                            "0xZZ (1,2,3) Bad code\r\n"
                            "0x06 (1,x,3) Bad colour\r\n"
                            "0x08 (1,2,3; W=abc) Bad width\r\n"
                            "0x09 (1,2,3) Good\r\n"
                            "0x7FFFFFFF (1,2,3) Far code\r\n"
                            ".SPEC_TYPES\r\n"
                            "tank=lots\r\n";
    std::vector<TGISKindsFault> faults;
    ASSERT_TRUE(LoadGISObjKinds(writeFile(QStringLiteral("bad.goi"), text), &faults));
    ASSERT_EQ(faults.size(), 4u);
    EXPECT_EQ(faults[0].Line, 3);
    EXPECT_EQ(faults[0].Text, QStringLiteral("0xZZ (1,2,3) Bad code"));
    EXPECT_EQ(faults[3].Line, 9);
    EXPECT_TRUE(IsKnownGISObjKind(GetPolygonKindInfo(5)));
    EXPECT_TRUE(IsKnownGISObjKind(GetPolygonKindInfo(9)));
    // A far code takes one row, not a table of its size.
    EXPECT_TRUE(IsKnownGISObjKind(GetPolygonKindInfo(0x7FFFFFFF)));
}

TEST(GISObjKinds, SavingAChangedColourRewritesOnlyItsLine)
{
    const QString path = writeFile(QStringLiteral("GISMap.goi"), KindsFile);
    ASSERT_TRUE(LoadGISObjKinds(path));
    GetPolygonKindInfo(5)->DrawSet.Color = 0x0000FF;
    GetPointKindInfo(0x2F00)->DrawSet.Size = 8;
    // The lists name the changed codes of polygons, polylines and points, in that order. An empty
    // string means success; otherwise the result is the message for the user.
    ASSERT_EQ(SaveGISObjKindRows(path, {5}, {}, {0x2F00}), QString());
    // Built from the original text, so the comment, the order, the line ends and the untouched
    // rows must all come back unchanged. The chamber loses its W= because 8 is the default size of
    // a point.
    QByteArray expected = KindsFile;
    expected.replace("0x05 (200,200,200; L=1) Block", "0x05 (255,0,0; L=1) Block");
    expected.replace("0x2F00 (-1,-1,-1; F=CIRCLE; W=12) Chamber", "0x2F00 (-1,-1,-1; F=CIRCLE) Chamber");
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(readFile(QDir::current().filePath(QStringLiteral("GISMap.~goi"))), KindsFile);
    // What the writer writes reads back the same.
    ASSERT_TRUE(LoadGISObjKinds(path));
    EXPECT_EQ(GetPolygonKindInfo(5)->DrawSet.Color, 0x0000FF);
    EXPECT_EQ(GetPointKindInfo(0x2F00)->DrawSet.Size, 8);
    TGIS_ObjKindInfo big = *GetPointKindInfo(1);
    // The row is looked up by 1 but written with its full code 0x8001; writing the lookup code
    // would change the file.
    EXPECT_EQ(FormatGISKindRow(big), QStringLiteral("0x8001 (0,0,255; W=120; L=5; N=NUM; OWN=OWNER) Valve"));
    TGIS_ObjKindInfo poly = *GetPolygonKindInfo(7);
    // 5 is not the polygon default of 1, so W= is left out here because of the draw kind and not
    // because of the value.
    poly.DrawSet.Size = 5;
    EXPECT_FALSE(FormatGISKindRow(poly).contains(QStringLiteral("W=")));
}

TEST(GISObjKinds, AFailedSaveKeepsTheLiveFile)
{
    const QString path = writeFile(QStringLiteral("GISMap.goi"), KindsFile);
    ASSERT_TRUE(LoadGISObjKinds(path));
    GetPolygonKindInfo(5)->DrawSet.Color = 0x00FF00;
    // The backup's name is taken by a folder: no backup, no write.
    const QString backup = QFileInfo(path).dir().filePath(QStringLiteral("GISMap.~goi"));
    // A backup file left by an earlier test would keep mkpath from making a folder of that name.
    // The inner folder makes it non-empty, so a plain remove cannot clear it away.
    QFile::remove(backup);
    ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("/inner")));
    // The message names the backup and why it could not be kept.
    EXPECT_EQ(SaveGISObjKindRows(path, {5}, {}, {}), QStringLiteral("Ошибка записи файла \"") + backup +
                                                         QStringLiteral("\"\r\n") +
                                                         QString::fromLocal8Bit(std::strerror(EISDIR)));
    EXPECT_EQ(readFile(path), KindsFile);
    // The folder has to go before the next case, or that save would fail at the backup again and
    // never reach the write.
    QDir(backup).removeRecursively();
    {
        // A disk that fills only when the buffer goes out.
        testsupport::FileSizeLimit full(16);
        EXPECT_FALSE(SaveGISObjKindRows(path, {5}, {}, {}).isEmpty());
    }
    EXPECT_EQ(readFile(path), KindsFile);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".new")));
}

// A kinds file that cannot be looked at (a share) is no missing file: its
// save keeps its backup like any other.
TEST(GISObjKinds, AFileThatCannotBeLookedAtKeepsItsBackup)
{
    const QString path = writeFile(QStringLiteral("GISMap.goi"), KindsFile);
    const QString backup = QFileInfo(path).dir().filePath(QStringLiteral("GISMap.~goi"));
    // Other tests leave a backup with the same bytes. Without this line the check below could pass
    // on an old one although this save made none.
    QFile::remove(backup);
    ASSERT_TRUE(LoadGISObjKinds(path));
    GetPolygonKindInfo(5)->DrawSet.Color = 0x00FF00;
    {
        testsupport::StatFailure look(path);
        EXPECT_EQ(SaveGISObjKindRows(path, {5}, {}, {}), QString());
    }
    EXPECT_TRUE(readFile(backup) == KindsFile) << "no backup of the old file";
    // Shows that the save itself went through; the backup alone would also be there if the write
    // had been given up.
    EXPECT_NE(readFile(path), KindsFile);
}

TEST(GISObjKinds, AFileThatCannotBeReadAtSavingIsNamedWithTheReason)
{
    // An error at the open and one after a good open are both a read error
    // (the file is there); only a missing file is one that could not be opened.
    const QString path = writeFile(QStringLiteral("GISMap.goi"), KindsFile);
    ASSERT_TRUE(LoadGISObjKinds(path));
    GetPolygonKindInfo(5)->DrawSet.Color = 0x00FF00;
    // Both failures must give the same text: the read message, the path and the system's reason
    // for EIO.
    for (const auto at : {testsupport::ReadFailure::Open, testsupport::ReadFailure::Read}) {
        QString said;
        {
            // Ends with the inner block, because readFile below has to read the same path without
            // the failure.
            testsupport::ReadFailure failing(path, at, EIO);
            said = SaveGISObjKindRows(path, {5}, {}, {});
        }
        EXPECT_EQ(said, QStringLiteral("Ошибка чтения файла \"") + path + QStringLiteral("\"\r\n") +
                            QString::fromLocal8Bit(std::strerror(EIO)))
            << (at == testsupport::ReadFailure::Open ? "at the open" : "at a read");
        EXPECT_EQ(readFile(path), KindsFile);
    }
    const QString gone = QDir::current().filePath(QStringLiteral("Gone.goi"));
    // For a missing file the message is the one about opening, without a reason, and the save must
    // not create the file.
    EXPECT_EQ(SaveGISObjKindRows(gone, {5}, {}, {}),
              QStringLiteral("Ошибка открытия файла \"") + gone + "\"");
    EXPECT_FALSE(QFileInfo::exists(gone));
}
