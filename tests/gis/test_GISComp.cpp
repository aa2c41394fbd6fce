// Map-bound elements: made by the map underlay from GISComp.ini, linked to
// their objects and owners, painted into the map frame in state colours,
// found under the pointer, and never written with the scheme.

#include "GISTestSupport.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "elements/kinds/GISOn_Auto.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/ProgramLists.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/vexUtils.h"
#include "gis/GISCamera.h"
#include "gis/GISCompInfo.h"
#include "gis/GISInstall.h"
#include "gis/GISPipe.h"
#include "gis/GISServer.h"
#include "gis/GISValve.h"
#include "platform/core/AnsiText.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gistest;

namespace
{

// Only W differs in purpose here: 2 makes Tiny too small to be painted, while the others are large
// enough. The valve's Cyrillic name goes through toAnsi because map files are not UTF-8.
const QByteArray BoundKinds = ".POLYGON\r\n"
                              "0x05 (200,200,200; L=1) Block\r\n"
                              ".POLYLINE\r\n"
                              "0x0A (255,0,0; W=3; LBL; N=NUMBER) Pipe\r\n"
                              ".POINT\r\n"
                              "0x2F00 (0,0,255; W=12; LBL; N=NUM) Chamber\r\n"
                              "0x2F01 (0,0,255; W=10; N=NUM; OWN=OWNER) " +
                              toAnsi(QStringLiteral("Задвижка")) +
                              "\r\n"
                              "0x2F02 (0,0,255; W=2; N=NUM) Tiny\r\n"
                              "0x2F03 (0,0,255; W=8; N=NUM) Odd\r\n"
                              "0x2F04 (0,0,255; W=8; N=NUM) Unknown\r\n";

// Districts, a pipe, a chamber with two valves numbered below it, a tiny
// point, an object of an unknown class, and one whose address is too long.
const QByteArray BoundMap =
    "[IMG ID]\r\nName=Bound\r\n[END-IMG ID]\r\n"
    "[DISTRICT]\r\nNUM=1\r\nNAME=South\r\nCOLOR=65280\r\n[END-DISTRICT]\r\n"
    "[DISTRICT]\r\nNUM=2\r\nNAME=North\r\nCOLOR=255\r\n[END-DISTRICT]\r\n"
    ".DISTRICT_002\r\n"
    "[POLYLINE]\r\nType=0x0A\r\nNumber=15\r\nEDGE=123\r\n"
    "Data0=(55.7450,37.6000),(55.7460,37.6100)\r\n[END]\r\n"
    "[POI]\r\nType=0x2F00\r\nNum=20\r\nLabel=" +
    toAnsi(QStringLiteral("ТК-5")) +
    "\r\nData0=(55.7480,37.6050)\r\n[END]\r\n"
    "[POI]\r\nType=0x2F01\r\nNum=3\r\nOwner=20\r\nData0=(55.7470,37.6020)\r\n[END]\r\n"
    "[POI]\r\nType=0x2F01\r\nNum=4\r\nOwner=20\r\nData0=(55.7470,37.6080)\r\n[END]\r\n"
    "[POI]\r\nType=0x2F02\r\nNum=30\r\nData0=(55.7460,37.6050)\r\n[END]\r\n"
    "[POI]\r\nType=0x2F03\r\nNum=31\r\nData0=(55.7465,37.6050)\r\n[END]\r\n"
    "[POI]\r\nType=0x2F03\r\nNum=1234567\r\nData0=(55.7466,37.6050)\r\n[END]\r\n"
    "[POI]\r\nType=0x2F04\r\nNum=32\r\nData0=(55.7467,37.6050)\r\n[END]\r\n";

// Keys are a letter, C for lines and N for points, and the kind code in decimal: 0x0A is 10 and
// 0x2F00 is 12032. The value holds the class, the colour numbers with an optional third, then the
// address prefix and the tag. The last row names a class that does not exist, to provoke a fault.
const QByteArray CompIni = "[COMP_INFO]\r\n"
                           "C-10=TGISPipe;1,2;04,7\r\n"
                           "N-12032=TGISCamera;1,2;05,3\r\n"
                           "N-12033=TGISValve;1,2,3;06,5\r\n"
                           "N-12034=TGISComp;1,2;07,1\r\n"
                           "N-12035=TGISComp;1,2;08,1\r\n"
                           "N-12036=TNoSuchClass;1,2;09,1\r\n";

// TColor keeps red in the low byte, the reverse of QRgb. Pure blue therefore comes out as
// 0xFF0000, the form in which the tests state their colours.
TColor pixel(const QImage &img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return TColor(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// Opens the bound map on a shown canvas for each test. The kinds, the class rows and the district
// colours live in globals, so SetUp loads them before the map is opened and TearDown empties those
// that could reach the next test.
class GISCompTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come first, since the helpers below build their paths from the current directory.
        QDir::setCurrent(dir.path());
        MapDir = mapDir();
        LoadGISObjKinds(writeFile(QDir::current().filePath(QStringLiteral("GISMap.goi")), BoundKinds));
        writeMap(QStringLiteral("bound.mp"), BoundMap);
        initializeGIS();
        LoadCompInfo(writeFile(QDir::current().filePath(QStringLiteral("GISComp.ini")), CompIni));
        // An empty list lets the map opened below fill it with its own districts.
        DistrictColorList.clear();
        box = std::make_unique<TMSB>(nullptr);
        box->resize(800, 600);
        box->show();
        box->SetGISMapScale(5000);
        box->SetGISMapShow(TGISObjDrawKinds{dkPolygon, dkPolyline, dkPoint});
        box->SetUseGISMap(true);
        box->SetGISMapFileName(QStringLiteral("bound"));
        box->GISMapOpen(false);
        map = CanvasGISMap(box.get());
        // With labels off, no text can lie over the pixels that the colour tests sample.
        map->SetShowPointLabels(solNone);
        map->SetShowPolylineLabels(solNone);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The canvas goes first, while the globals its map and elements may still use are in
        // place.
        box.reset();
        MapUnderlayFactory = nullptr;
        GISCompInfo.clear();
        DistrictColorList.clear();
        MapDir.clear();
    }
    // The cast also accepts derived classes, so asking for TGISComp returns cameras too.
    template <class T> std::vector<T *> elements() const
    {
        std::vector<T *> out;
        for (int i = 0; i < box->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<T *>(box->Components(i)))
                out.push_back(e);
        return out;
    }
    TMyComponent *byNum(int Num) const { return map->GetMyComponent(Num); }
    // The frame as the canvas shows it, elements painted in.
    QImage frame()
    {
        // Redraw renders the map and the grab makes the canvas paint over it at once, without
        // waiting for the event loop. The copy keeps its pixels when a later call paints the next
        // frame.
        map->Redraw();
        box->viewport()->grab();
        return map->Frame().copy();
    }
    // The frame pixel at the middle of an element's picture.
    TColor centre(const QImage &Img, TMyComponent *E, int Dx = 0) const
    {
        // Goes from canvas to frame coordinates by taking off the map's position and the frame's
        // own origin. With Left 100, PctLeft 5, PctWidth 10, map at 20 and frame at 30, x is 100 +
        // 5 + 5 - 20 - 30 = 60. Dx shifts the sample sideways, for pictures whose middle is not
        // filled.
        const int x = E->Left() + E->PctLeft() + E->PctWidth() / 2 - map->Left() - map->FrameRect().Left;
        const int y = E->Top() + E->PctTop() + E->PctHeight() / 2 - map->Top() - map->FrameRect().Top;
        return pixel(Img, x + Dx, y);
    }

    QTemporaryDir dir;
    std::unique_ptr<TMSB> box;
    // Belongs to the canvas, so it is valid only while the canvas keeps its map.
    TVexMap *map = nullptr;
};

TEST_F(GISCompTest, ControlObjectsGetElementsLinkedToObjectsAndOwners)
{
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->Opened());
    // The cast checks the class as well as the number, so a wrong class row fails in the assertion
    // below.
    auto *pipe = dynamic_cast<TGISPipe *>(byNum(15));
    auto *chamber = dynamic_cast<TGISCamera *>(byNum(20));
    auto *v3 = dynamic_cast<TGISValve *>(byNum(3));
    auto *v4 = dynamic_cast<TGISValve *>(byNum(4));
    ASSERT_TRUE(pipe && chamber && v3 && v4);
    // Prefix 04 and the number 15 padded to six digits.
    EXPECT_EQ(pipe->TMA(), QStringLiteral("04000015"));
    EXPECT_EQ(pipe->Tag(), 7);
    EXPECT_EQ(pipe->NColor1(), 1);
    // The pipe's row gives two colours, and the missing third reads as -1. The valve's row has
    // three.
    EXPECT_EQ(pipe->NColorMid(), -1);
    EXPECT_EQ(v3->NColorMid(), 3);
    EXPECT_EQ(v3->OwnValue(), 1);
    EXPECT_EQ(chamber->Text(), QStringLiteral("ТК-5"));
    // The valves were made before their chamber, yet belong to it.
    EXPECT_EQ(v3->Bond().GISOwner(), chamber);
    EXPECT_EQ(chamber->Bond().GISChildCount(), 2);
    // Children count from 0, so this valve has index 1 and its label ends in #2. The label is made
    // of the kind name, the owner's text and that ordinal.
    EXPECT_EQ(chamber->Bond().IndexOfGISChild(v4), 1);
    EXPECT_EQ(v4->Bond().MyLabel(), QStringLiteral("Задвижка ТК-5 #2"));
    EXPECT_EQ(v4->KindLabel(), QStringLiteral("Задвижка"));
    EXPECT_EQ(pipe->MyKind(), 600 + 0x0A);
    // The file puts its objects under .DISTRICT_002, and number 2 is North.
    EXPECT_EQ(pipe->Bond().DistrictName(), QStringLiteral("North"));
    EXPECT_EQ(pipe->MyHint(), QStringLiteral("North\r\nPipe\r\nPipe"));
    // The picture covers the projected object exactly.
    const TRect b = GetGISObjectBounds(pipe->Bond().GISObject());
    // The object's bounds are relative to the map, so the map's position is added before
    // comparing.
    EXPECT_EQ(TRect(pipe->Left() + pipe->PctLeft(), pipe->Top() + pipe->PctTop(),
                    pipe->Left() + pipe->PctLeft() + pipe->PctWidth(),
                    pipe->Top() + pipe->PctTop() + pipe->PctHeight()),
              TRect(b.Left + map->Left(), b.Top + map->Top(), b.Right + map->Left(), b.Bottom + map->Top()));
    // EDGE is the polyline's road number.
    EXPECT_EQ(static_cast<TGIS_POLYLINE *>(pipe->Bond().GISObject())->RoadID, 123);
    // An unknown class and an address of nine characters make nothing, and say so.
    EXPECT_EQ(byNum(1234567), nullptr);
    EXPECT_EQ(byNum(32), nullptr);
    // One fault for each object refused. The block kind has no class row either, but it is not in
    // this map.
    ASSERT_EQ(map->ElementFaults().size(), 2);
    EXPECT_TRUE(map->ElementFaults().join(u' ').contains(QStringLiteral("1234567")));
    EXPECT_TRUE(map->ElementFaults().join(u' ').contains(QStringLiteral("TNoSuchClass")));
    // The pipe and the valves are not counted, as they do not derive from TGISComp.
    EXPECT_EQ(elements<TGISComp>().size(), 3u); // chamber, tiny, odd
    // The kind factory knows the classes by their codes.
    EXPECT_EQ(GetClassByKind(751), TGISPipe::StaticClass());
    EXPECT_EQ(GetClassByKind(752), TGISValve::StaticClass());
    EXPECT_EQ(GetClassByKind(701), TGISCamera::StaticClass());
}

TEST_F(GISCompTest, FirstMapSeedsTheDistrictsLaterMapsTakeThem)
{
    // The list was empty before SetUp opened the map, so both entries come from the file. District
    // 2 is at index 1.
    ASSERT_EQ(DistrictColorList.size(), 2u);
    EXPECT_EQ(DistrictColorList[1].Name, QStringLiteral("North"));
    // A colour the file does not have. The second canvas opens the same file, where North is 255,
    // so getting 0x123456 back shows that the list wins over the file.
    DistrictColorList[1].Color = 0x123456;
    TMSB other(nullptr);
    other.SetGISMapScale(5000);
    other.SetUseGISMap(true);
    other.SetGISMapFileName(QStringLiteral("bound"));
    other.GISMapOpen(false);
    EXPECT_EQ(CanvasGISMap(&other)->GetDistrictColor(2), TColor(0x123456));
}

TEST_F(GISCompTest, StreamIsTheSameWithTheMapOpenOrClosed)
{
    TMyMemoryStream open;
    open.MyWriteComponentRes(QStringLiteral("TMSB"), box.get());
    // Automatic deletion is on just for the close, so the map takes its elements with it.
    map->SetAutoDeleteComp(true);
    map->Close();
    map->SetAutoDeleteComp(false);
    // Without these two checks equal bytes would prove little, because elements that survived the
    // close could be in both streams.
    EXPECT_TRUE(elements<TGISComp>().empty());
    EXPECT_TRUE(elements<TGISCompLive>().empty());
    TMyMemoryStream closed;
    closed.MyWriteComponentRes(QStringLiteral("TMSB"), box.get());
    EXPECT_EQ(open.Bytes(), closed.Bytes());
}

TEST_F(GISCompTest, ValueTextsRoundHalfToEven)
{
    auto *pipe = dynamic_cast<TGISPipe *>(byNum(15));
    auto *valve = dynamic_cast<TGISValve *>(byNum(3));
    // The row for 0.5 tells the rounding rules apart: half to even gives 0, closed, where half up
    // would give 1, open. A value of -1 reads differently for a pipe and a valve, and 2 lies
    // outside the known states of both.
    const struct {
        double Value;
        const char *Pipe, *Valve;
    } cases[] = {{0.4, "Закрыт", "Закрыт(а)"},
                 {1, "Открыт", "Открыт(а)"},
                 {-1, "В статике", "Приоткрыт(а)"},
                 {0.5, "Закрыт", "Закрыт(а)"},
                 {2, "Неизвестно", "Неисправен(на)"}};
    for (const auto &c : cases) {
        EXPECT_EQ(pipe->GetValueLabel(c.Value), QString::fromUtf8(c.Pipe)) << c.Value;
        EXPECT_EQ(valve->GetValueLabel(c.Value), QString::fromUtf8(c.Valve)) << c.Value;
    }
    // The state is rounded as the texts are, so 0.4 counts as closed.
    pipe->SetOwnValue(0.4);
    EXPECT_EQ(pipe->CommunState(), csClosed);
    // A pure colour gets darker, 255 to 170, while mid grey gets lighter, 128 to 191.
    EXPECT_EQ(TMyControlComp::DeriveBlinkColor(0x0000FF), TColor(0x0000AA));
    EXPECT_EQ(TMyControlComp::DeriveBlinkColor(0x808080), TColor(0xBFBFBF));
}

TEST_F(GISCompTest, ChamberPaintsNotNormalUntilEveryValveIsOpen)
{
    auto *chamber = dynamic_cast<TGISCamera *>(byNum(20));
    auto *v3 = dynamic_cast<TGISValve *>(byNum(3));
    auto *v4 = dynamic_cast<TGISValve *>(byNum(4));
    // The chamber's own defaults: green when normal, red when not.
    chamber->SetNColor1(0);
    chamber->SetNColor5(0);
    // One closed valve out of two is enough to make the chamber not normal.
    v3->SetOwnValue(1);
    v4->SetOwnValue(0);
    EXPECT_EQ(chamber->CameraState(), csNotNorm);
    QImage img = frame();
    EXPECT_EQ(centre(img, chamber), chamber->Color_Off());
    v4->SetOwnValue(1);
    EXPECT_EQ(chamber->CameraState(), csNorm);
    img = frame();
    EXPECT_EQ(centre(img, chamber), chamber->Color_ON());
    // If both colours were equal, the two pixel checks above would pass without the state having
    // any effect.
    EXPECT_NE(chamber->Color_ON(), chamber->Color_Off());
    // Kind colours: the object's own draw set colour.
    map->SetUseStateColors(false);
    img = frame();
    // The chamber's kind is drawn in (0,0,255), which is 0xFF0000 as a TColor.
    EXPECT_EQ(centre(img, chamber), TColor(0xFF0000));
}

TEST_F(GISCompTest, SmallObjectsAreNotPaintedValveOnAPointDrawsTheBowTie)
{
    TMyComponent *tiny = byNum(30);
    ASSERT_NE(tiny, nullptr);
    // The picture is under four pixels wide at this scale, and such an element reports that it
    // cannot be shown. It still exists and can be found by number.
    EXPECT_LT(tiny->PctWidth(), 4);
    EXPECT_FALSE(tiny->CanShow());
    auto *valve = dynamic_cast<TGISValve *>(byNum(3));
    EXPECT_TRUE(valve->CanShow());
    EXPECT_EQ(valve->SignOutline().size(), 5u);
    valve->SetOwnValue(0);
    QImage img = frame();
    // Beside the pinch of the bow-tie.
    EXPECT_EQ(centre(img, valve, -3), valve->Color_Off());
    // -1 is the partly open state, which takes the third colour.
    valve->SetOwnValue(-1);
    img = frame();
    EXPECT_EQ(centre(img, valve, -3), valve->Color_MID());
}

TEST_F(GISCompTest, ElementUnderThePointerAndTheHint)
{
    auto *pipe = dynamic_cast<TGISPipe *>(byNum(15));
    const TGIS_POLYLINE *line = static_cast<TGIS_POLYLINE *>(pipe->Bond().GISObject());
    // A point on the line itself, moved from map to canvas coordinates below.
    const TPoint mid = PolylineMidPoint(line->Points);
    const TPoint onLine{mid.X + map->Left(), mid.Y + map->Top()};
    EXPECT_EQ(map->ElementAtPoint(onLine), pipe);
    // Inside the picture but off the line: the pipe's own hit test says no.
    const TPoint corner{pipe->Left() + pipe->PctLeft() + 5, pipe->Top() + pipe->PctTop() + 5};
    EXPECT_EQ(map->ElementAtPoint(corner), nullptr);
    // Map and pipe get different cursors, so the checks can tell whose is in use.
    map->SetCursor(crCross);
    pipe->SetCursor(crHandPoint);
    QMouseEvent move(QEvent::MouseMove, QPointF(onLine.X, onLine.Y), QPointF(onLine.X, onLine.Y),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent handles the event before it returns and does not take ownership, so an event on
    // the stack will do and the results can be checked at once.
    QApplication::sendEvent(box->viewport(), &move);
    EXPECT_EQ(map->Cursor(), crHandPoint);
    EXPECT_EQ(map->Hint(), pipe->Hint());
    QMouseEvent off(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &off);
    // Leaving the element brings back the map's own cursor, so hovering must not lose it.
    EXPECT_EQ(map->Cursor(), crCross);
}

TEST_F(GISCompTest, ElementsLetGoOfAMapBeingDestroyed)
{
    auto *chamber = dynamic_cast<TGISCamera *>(byNum(20));
    auto *v3 = dynamic_cast<TGISValve *>(byNum(3));
    // The elements stay on the canvas without their map. The fixture's map pointer is not used
    // after this line.
    box->SetUseGISMap(false);
    EXPECT_EQ(v3->Bond().GISMap(), nullptr);
    EXPECT_EQ(v3->Bond().GISObject(), nullptr);
    // Unlinking keeps the owner; freeing the owner clears it, the number stays.
    EXPECT_EQ(v3->Bond().GISOwner(), chamber);
    chamber->Free();
    EXPECT_EQ(v3->Bond().GISOwner(), nullptr);
    // The number is kept apart from the link, so it can still tell which owner the file named.
    EXPECT_EQ(v3->Bond().GISOwnNum(), 20);
}

TEST_F(GISCompTest, BannerKeepsItsBoundsThroughSaveAndReopen)
{
    auto *banner = new TGISOn_Auto(box.get());
    banner->SetParent(box.get());
    banner->SetBounds(120, 80, 150, 40);
    // SetUp opened the map at 5000. An element bound to an object would move with this change,
    // while the banner has to stay where it was put.
    map->SetScale(10000);
    map->Redraw();
    EXPECT_EQ(banner->BoundsRect(), Bounds(120, 80, 150, 40));
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), box.get());
    TMSB again(nullptr);
    // The bytes go into a second stream, so reading does not depend on where writing left the
    // position of the first.
    TMyMemoryStream in;
    in.SetBytes(s.Bytes());
    in.MyReadComponentRes(&again);
    TGISOn_Auto *read = nullptr;
    for (int i = 0; i < again.ComponentCount(); ++i)
        if (auto *b = dynamic_cast<TGISOn_Auto *>(again.Components(i)))
            read = b;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->BoundsRect(), Bounds(120, 80, 150, 40));
}

TEST_F(GISCompTest, MainRowsComeFromTheBoundElements)
{
    // The file does not exist, which gives two districts filled with zeros. Index 1 is district 2,
    // the one the pipe lies in.
    LoadDistrictData(QStringLiteral("none.ini"), 2);
    GISDistrictData[1].CP = 7;
    const std::vector<TGISElementRow> rows = MapElementRows(*box);
    const auto pipe = std::find_if(
        rows.begin(), rows.end(), [](const TGISElementRow &r) { return r.TMA == QLatin1String("04000015"); });
    ASSERT_NE(pipe, rows.end());
    EXPECT_TRUE(pipe->Live);
    EXPECT_EQ(pipe->DistrictNum, 2);
    TGISMainRow r;
    QString why;
    ASSERT_TRUE(MainRowOfElement(*pipe, r, why));
    // Both values are 7 but come from different places: CP from the district data set above, Kind
    // from the tag in the pipe's class row.
    EXPECT_EQ(r.CP, 7);
    EXPECT_EQ(r.Kind, 7);
    EXPECT_EQ(r.HardMin, -1);
    EXPECT_EQ(r.HardMax, 1);
}

TEST_F(GISCompTest, OwnerRingsFromAFileAreNotLinked)
{
    // Two valves owning each other, and one owning itself.
    writeMap(QStringLiteral("ring.mp"),
             "[POI]\r\nType=0x2F01\r\nNum=3\r\nOwner=4\r\nData0=(55.7470,37.6020)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F01\r\nNum=4\r\nOwner=3\r\nData0=(55.7480,37.6080)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F01\r\nNum=5\r\nOwner=5\r\nData0=(55.7475,37.6050)\r\n[END]\r\n");
    // A canvas of its own, because the fixture's map already has elements numbered 3 and 4.
    TMSB other(nullptr);
    other.SetGISMapScale(5000);
    other.SetUseGISMap(true);
    other.SetGISMapFileName(QStringLiteral("ring"));
    other.GISMapOpen(false);
    TVexMap *m = CanvasGISMap(&other);
    auto *v3 = dynamic_cast<TGISValve *>(m->GetMyComponent(3));
    auto *v4 = dynamic_cast<TGISValve *>(m->GetMyComponent(4));
    auto *v5 = dynamic_cast<TGISValve *>(m->GetMyComponent(5));
    ASSERT_TRUE(v3 && v4 && v5);
    // One link of the ring is made and the one that would close it is refused. Following owners
    // upwards therefore comes to an end.
    EXPECT_EQ(v3->Bond().GISOwner(), v4);
    EXPECT_EQ(v4->Bond().GISOwner(), nullptr);
    EXPECT_EQ(v5->Bond().GISOwner(), nullptr);
    // The owner has no text of its own here, so its kind name stands in the label.
    EXPECT_EQ(v3->Bond().MyLabel(), QStringLiteral("Задвижка Задвижка #1"));
    // The refused owner's number is still kept.
    EXPECT_EQ(v4->Bond().GISOwnNum(), 3);
}

TEST_F(GISCompTest, InnerSchemeRowsTakeEveryAddressedElementOnce)
{
    TMSB scheme(nullptr);
    auto *pipe = new TGISPipe(&scheme);
    pipe->SetTMA(QStringLiteral("04000015"));
    pipe->SetMyHint(QStringLiteral("Труба"));
    // More than the kind is packed into this tag: the row below must give 7, without the upper
    // bits of 0x30007.
    pipe->SetTag(0x30007);
    auto *chamber = new TGISCamera(&scheme);
    chamber->SetTMA(QStringLiteral("05000020"));
    auto *sub = new TGISCamera(&scheme);
    sub->SetTMA(QStringLiteral("05000021"));
    // This chamber has an address but also a sub-address, and gets no row. With the one that has
    // no address at all, four elements give two rows.
    sub->SetSubTMA(1);
    new TGISCamera(&scheme); // no address
    const std::vector<TGISMainRow> rows = InnerSchemeRows(scheme, 12);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, QStringLiteral("Труба"));
    EXPECT_EQ(rows[0].Kind, 7);
    // The number passed in goes into the row as CP, with no district involved.
    EXPECT_EQ(rows[0].CP, 12);
    EXPECT_EQ(rows[0].HardMin, -1);
    EXPECT_EQ(rows[0].HardMax, 1);
    // Below the lowest allowed value of -1, so it cannot be mistaken for a real state.
    EXPECT_EQ(rows[0].HardVal, -2);
    EXPECT_EQ(rows[1].TMA, QStringLiteral("05000020"));
    EXPECT_EQ(rows[1].HardMax, 0);
}

} // namespace
