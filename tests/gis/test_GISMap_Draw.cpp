// The map control drawn: pixel probes of its frame, scale changes around the
// view centre, label sizes and places, hit tests and the mouse.

#include "GISTestSupport.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "elements/model/Line.h"
#include "foundation/VexDialogs.h"
#include "gis/GISInstall.h"
#include "gis/GISWideLine.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace gistest;

namespace
{

// The map is anchored at 56 N, 37 E by a hidden point on level 7, so pixel
// positions at a scale give the coordinates of test objects.
constexpr double BaseLat = 56.0, BaseLon = 37.0;

// The inverse of the map's own projection. It holds while the map's north-west corner is BaseLat,
// BaseLon, so a test object must not lie north or west of the anchor.
TGeoPoint at(int x, int y, int scale)
{
    return PixelToGeo({x, y}, scale, BaseLon, BaseLat);
}

// The second point stretches the map to the south and east, so test objects inside that area do
// not move its corner. The two points take indexes 0 and 1, and a point added by a test starts at
// 2.
void anchor(TGISMap &m)
{
    for (TGeoPoint g : {TGeoPoint{BaseLat, BaseLon, 0}, TGeoPoint{55.0, 39.0, 0}}) {
        auto p = std::make_unique<TGIS_POINT>();
        p->DrawKind = dkPoint;
        p->Kind = 999;
        p->GeoPoint = g;
        p->Levels = {ml7};
        // The address of the kind's own draw set, not a copy, so the loaded kinds must outlive the
        // object.
        p->lpDrawSet = &DefaultKindInfo(dkPoint)->DrawSet;
        m.AddObject(std::move(p));
    }
}

// Adds a polygon given by its pixel corners at one scale. They are stored as coordinates, so at
// another scale the outline lies elsewhere: a corner at 100 for 50000 comes to about 250 for
// 20000.
TGIS_POLYGON *addPolygon(TGISMap &m, int kind, const std::vector<TPoint> &pixels, int scale,
                         const QString &label = {})
{
    auto p = std::make_unique<TGIS_POLYGON>();
    p->DrawKind = dkPolygon;
    p->Kind = kind;
    p->MyLabel = label;
    for (const TPoint &q : pixels)
        p->GeoPoints.push_back(at(q.X, q.Y, scale));
    PGIS_ObjKindInfo row = GetPolygonKindInfo(kind);
    p->lpDrawSet = &row->DrawSet;
    // The kind's levels are added to ml0, as the map would show the object at the base level and
    // wherever its kind asks.
    p->Levels = TMapLevels{ml0} + row->Levels;
    // The map takes the object over, so the plain pointer is kept before the move. It is good
    // until the map is closed.
    TGIS_POLYGON *r = p.get();
    m.AddObject(std::move(p));
    return r;
}

// Reads the painted frame, counted from the frame's corner and not the map's. TColor has red in
// the low byte, the reverse of QRgb, so pure green at 128 reads 0x008000 and yellow 0x00FFFF.
TColor pixel(TGISMap &m, int x, int y)
{
    const QRgb c = m.Frame().pixel(x, y);
    return TColor(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// Does nothing unless MNEMO_SCREENS_DIR names a folder. The pictures are for the eye and no test
// reads them.
void saveScreen(const QImage &img, const char *name)
{
    const QByteArray dir = qgetenv("MNEMO_SCREENS_DIR");
    if (!dir.isEmpty())
        img.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

} // namespace

// Each test gets a new map with no canvas behind it, a white ground and the two anchor points.
// White matters: the probes take clWhite to mean that nothing was drawn.
class GISMapDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadKinds();
        m.SetColor(clWhite);
        anchor(m);
    }
    TGISMap m{nullptr};
};

TEST_F(GISMapDraw, KindsWithAVisibleScaleAreDrawnUpToIt)
{
    m.SetScale(50000);
    addPolygon(m, 7, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}, 50000);
    // The limit itself still counts as visible: kind 7 is drawn at 50000 and gone at 50001.
    const struct {
        int Scale;
        bool Drawn;
    } cases[] = {{50000, true}, {50001, false}, {20000, true}, {100000, false}};
    for (const auto &c : cases) {
        m.SetScale(c.Scale);
        m.Redraw();
        // The bounds are read after each scale change because the pixel corners move with the
        // scale. The probe is the middle of the square.
        const TRect b = GetGISObjectBounds(m.GetPolygon(0));
        const int x = (b.Left + b.Right) / 2, y = (b.Top + b.Bottom) / 2;
        EXPECT_EQ(pixel(m, x, y), c.Drawn ? TColor(0x008000) : clWhite) << c.Scale;
        // The hit test follows the drawing, so a polygon that is not shown cannot be found under
        // the pointer.
        EXPECT_EQ(m.FindPolygon(x, y) != nullptr, c.Drawn) << c.Scale;
    }
}

TEST_F(GISMapDraw, PolygonsMeetingTheFrameAreDrawn)
{
    // The frame starts at the scroll position of the canvas, (500, 500).
    initializeGIS();
    TMSB box(nullptr);
    box.resize(800, 600);
    box.show();
    box.SetGISMapScale(100000);
    box.SetUseGISMap(true);
    TGISMap &map = *CanvasGISMap(&box);
    map.SetColor(clWhite);
    anchor(map);
    // The ranges are widened before the positions are set, so that 500 lies within them.
    box.HorzScrollBar()->SetRange(40000);
    box.VertScrollBar()->SetRange(40000);
    box.HorzScrollBar()->SetPosition(500);
    box.VertScrollBar()->SetPosition(500);
    const int w = map.Frame().width(), h = map.Frame().height(), o = 500;
    // Only the closing edge crosses the frame.
    addPolygon(map, 5, {{o + w - 200, o + h + 100}, {o + w + 100, o + h + 100}, {o + w + 100, o + h - 200}},
               100000);
    // A polygon larger than the frame, around its top.
    addPolygon(map, 7, {{o - 50, o - 50}, {o + w + 50, o - 50}, {o + w + 50, o + 30}, {o - 50, o + 30}},
               100000);
    // Goes to another scale and back, which makes the map work out its pixels anew. A scale change
    // also moves the scroll position to hold the view centre, so 500 is set again below.
    map.SetScale(20000);
    map.SetScale(100000);
    box.HorzScrollBar()->SetPosition(500);
    box.VertScrollBar()->SetPosition(500);
    map.Redraw();
    // The probes below count from the frame's corner, so they mean something only if the frame
    // starts at 500.
    ASSERT_EQ(map.FrameRect().Left, o);
    EXPECT_EQ(pixel(map, w - 20, h - 20), TColor(0xC8C8C8));
    EXPECT_EQ(pixel(map, w / 2, 5), clWhite); // the park is not drawn at 100000
    map.SetScale(20000);
    // The park is picked by its kind, since the order in which the map keeps polygons is not taken
    // for granted.
    const TRect park =
        GetGISObjectBounds(map.GetPolygon(0)->Kind == 7 ? map.GetPolygon(0) : map.GetPolygon(1));
    // Puts the frame's corner inside the park, 100 pixels from its left and 10 below its top. The
    // probe at (5, 5) then falls on its fill.
    box.HorzScrollBar()->SetPosition(park.Left + 100);
    box.VertScrollBar()->SetPosition(park.Top + 10);
    map.Redraw();
    EXPECT_EQ(pixel(map, 5, 5), TColor(0x008000));
    box.SetUseGISMap(false);
    // The factory is a global, so it is cleared here and later canvases do not go on using it.
    MapUnderlayFactory = nullptr;
}

TEST_F(GISMapDraw, ScaleChangeKeepsTheViewCentre)
{
    initializeGIS();
    TMSB box(nullptr);
    box.resize(800, 600);
    box.show();
    box.SetGISMapScale(100000);
    box.SetUseGISMap(true);
    TGISMap *map = CanvasGISMap(&box);
    ASSERT_NE(map, nullptr);
    anchor(*map);
    box.HorzScrollBar()->SetRange(40000);
    box.VertScrollBar()->SetRange(40000);
    const int w = box.ClientWidth(), h = box.ClientHeight();
    // Puts map pixel (3000, 2000) in the middle of the view.
    box.HorzScrollBar()->SetPosition(3000 - w / 2);
    box.VertScrollBar()->SetPosition(2000 - h / 2);
    map->Redraw();
    map->SetScale(50000);
    // Half the scale number doubles the pixels, so the centre (3000, 2000) becomes (6000, 4000).
    // The scroll position is again half a view less than that.
    EXPECT_EQ(box.ScrollPositions(), TPoint(6000 - w / 2, 4000 - h / 2));
    box.SetUseGISMap(false);
    MapUnderlayFactory = nullptr;
}

TEST_F(GISMapDraw, LabelFontFollowsTheScale)
{
    // The font shrinks as the scale number grows, though not in proportion: 1250 gives 12 and
    // 20000 gives 4. At 25000 it is 3, which is below the least size drawn.
    const struct {
        int Scale;
        int Size;
    } cases[] = {{1250, 12}, {2500, 10}, {5000, 8}, {20000, 4}, {25000, 3}};
    for (const auto &c : cases) {
        m.SetScale(c.Scale);
        EXPECT_EQ(m.LabelFontSize(), c.Size) << c.Scale;
    }
    // Labels of all polygons at 2500; none at 25000 (font below 4).
    for (int scale : {2500, 25000}) {
        m.SetScale(scale);
        addPolygon(m, 5, {{100, 100}, {400, 100}, {400, 200}, {100, 200}}, scale, QStringLiteral("Квартал"));
        m.SetShowPolygonLabels(solNone);
        m.Redraw();
        // A separate copy, as the next Redraw paints over the map's own frame.
        const QImage without = m.Frame().copy();
        // solSelected shows labels of kinds marked LBL alone, so the frame must equal the one
        // without labels. solAll ignores the mark, and then the font size decides.
        m.SetShowPolygonLabels(solSelected); // kind 5 has no LBL
        m.Redraw();
        EXPECT_EQ(m.Frame(), without) << scale;
        m.SetShowPolygonLabels(solAll);
        m.Redraw();
        EXPECT_EQ(m.Frame() != without, scale == 2500) << scale;
        if (scale == 2500)
            saveScreen(m.Frame().copy(0, 0, 500, 300), "map-label.png");
        // Close drops the anchors together with the polygon, so they are added again before the
        // next scale. Without them the corner would move and the pixel positions would no longer
        // hold.
        m.Close();
        anchor(m);
    }
}

// A line recoloured in place is painted as the frame paints it: nothing of
// its old colour shows at its edges.
TEST_F(GISMapDraw, RecolouredLineLeavesNoOldEdge)
{
    m.ResizeFrame(400, 300);
    m.SetScale(50000);
    auto p = std::make_unique<TGIS_POLYLINE>();
    p->DrawKind = dkPolyline;
    p->Kind = 0x0A;
    for (const TPoint &q : {TPoint{40, 30}, TPoint{170, 95}, TPoint{183, 260}, TPoint{350, 241}})
        p->GeoPoints.push_back(at(q.X, q.Y, 50000));
    PGIS_ObjKindInfo row = GetPolylineKindInfo(0x0A);
    p->lpDrawSet = &row->DrawSet;
    p->Levels = TMapLevels{ml0} + row->Levels;
    TGIS_POLYLINE *line = p.get();
    m.AddObject(std::move(p));
    m.SetScale(50000);
    m.Redraw();
    const QImage before = m.Frame().copy();
    // Repaints the line in the present frame without a full Redraw, which is the path under test.
    m.UpdateObjDrawSet(line, gsDefault, clBlue, 3);
    int red = 0, blue = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            // Counts exact colours, so a blended edge pixel is neither red nor blue. A trace of
            // that sort is caught by the comparison with a full Redraw at the end.
            red += pixel(m, x, y) == clRed;
            blue += pixel(m, x, y) == clBlue;
        }
    EXPECT_EQ(red, 0);
    // The line is about 480 pixels long and 3 wide, some 1400 pixels in all, so 1000 leaves room
    // for edges and joints.
    EXPECT_GT(blue, 1000);
    const QImage updated = m.Frame().copy();
    m.Redraw();
    EXPECT_EQ(m.Frame(), updated);
}

TEST_F(GISMapDraw, PolylineLabelPlaces)
{
    // The label is 60 by 14. On the level line it is centred on x = 200, from 170 to 230, and ends
    // 2 pixels above the line, at 48. Drawing the line from right to left changes nothing, so the
    // text is not turned upside down.
    const struct {
        TAPoint Points;
        TRect Rect;
        int Angle;
    } cases[] = {
        {{{100, 50}, {300, 50}}, Rect(170, 34, 230, 48), 0},
        {{{300, 50}, {100, 50}}, Rect(170, 34, 230, 48), 0},
        {{{100, 50}, {100, 250}}, Rect(84, 180, 144, 194), 900},
    };
    for (const auto &c : cases) {
        TRect r;
        int angle = 0;
        // Angles are in tenths of a degree, so 900 is text running upwards. The rectangle is that
        // of the unturned text, placed by its starting corner: from y = 180 the 60 pixels reach up
        // to 120, centred on the line's middle at 150.
        PolylineLabelPlace(c.Points, TDrawSet{}, 60, 14, r, angle);
        EXPECT_EQ(r, c.Rect);
        EXPECT_EQ(angle, c.Angle);
    }
    TRect r;
    int angle = 0;
    PolylineLabelPlace({{100, 50}, {300, 150}}, TDrawSet{}, 60, 14, r, angle);
    // The line falls 100 over 200, an angle of 26.57 degrees. Downward slopes are negative, hence
    // -266.
    EXPECT_EQ(angle, -266);
    // On a line that carries a symbol the label stands beside it: half the symbol's size of 8 to
    // the right of and below the middle (200, 50), which gives (204, 54).
    PolylineLabelPlace({{100, 50}, {300, 50}}, TDrawSet{gsCircle, 0, 8}, 60, 14, r, angle);
    EXPECT_EQ(r, Rect(204, 54, 264, 68));
}

TEST_F(GISMapDraw, MouseFindsObjectsOnlyWithNoButtonHeld)
{
    auto p = std::make_unique<TGIS_POINT>();
    p->DrawKind = dkPoint;
    p->Kind = 0x2F00;
    p->GeoPoint = at(200, 200, 100000);
    p->Levels = {ml0};
    p->lpDrawSet = &GetPointKindInfo(0x2F00)->DrawSet;
    p->MyLabel = QStringLiteral("Камера 1");
    m.AddObject(std::move(p));
    addPolygon(m, 5, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}, 100000, QStringLiteral("Дом"));
    // Index 2, since the two anchors come first. The pixel position is read after both objects are
    // in the map.
    const TPoint pt = m.GetPoint(2)->Point;
    // Five pixels off on both axes is 7.1 from the centre, outside a circle 12 across, and still
    // finds the point. The polygon under it is found as well, for each draw kind has its own
    // active object.
    m.Perform(WM_MOUSEMOVE, 0, mouseParam(pt.X + 5, pt.Y - 5));
    EXPECT_EQ(m.ActivePoint(), m.GetPoint(2));
    EXPECT_EQ(m.ActivePolyline(), nullptr);
    EXPECT_EQ(m.ActivePolygon(), m.GetPolygon(0));
    m.HintsOn = true;
    // The same move again: the hint is looked for only after HintsOn has been set.
    m.Perform(WM_MOUSEMOVE, 0, mouseParam(pt.X + 5, pt.Y - 5));
    EXPECT_TRUE(m.Hint().contains(QStringLiteral("Chamber: Камера 1")));
    // A move with the left button down, as in a drag, clears the objects found before.
    m.Perform(WM_MOUSEMOVE, TShiftState{ssLeft}.toInt(), mouseParam(pt.X, pt.Y));
    EXPECT_EQ(m.ActivePoint(), nullptr);
    EXPECT_EQ(m.ActivePolygon(), nullptr);
    // A point symbol is drawn in its kind's shape, centred on the point.
    m.Redraw();
    // No district colour for it: the points' fallback yellow.
    EXPECT_EQ(pixel(m, pt.X, pt.Y), TColor(0x00FFFF));
}

TEST_F(GISMapDraw, SchemeOverItsMap)
{
    initializeGIS();
    writeMap(QStringLiteral("town.mp"),
             "[POLYGON]\r\nType=0x07\r\nLabel=Park\r\nData0=(55.760,37.600),(55.760,37.640),(55.740,37.640),("
             "55.740,37.600)\r\n[END]\r\n"
             "[POLYGON]\r\nType=0x05\r\nLabel=Block "
             "1\r\nData0=(55.757,37.605),(55.757,37.612),(55.752,37.612),(55.752,37.605)\r\n[END]\r\n"
             "[POLYGON]\r\nType=0x05\r\nLabel=Block "
             "2\r\nData0=(55.757,37.615),(55.757,37.625),(55.750,37.625),(55.750,37.615)\r\n[END]\r\n"
             "[POLYLINE]\r\nType=0x0A\r\nLabel=Main "
             "pipe\r\nNumber=1\r\nData0=(55.748,37.600),(55.748,37.630),(55.742,37.640)\r\n[END]\r\n"
             "[POI]\r\nType=0x2F00\r\nLabel=TK-1\r\nData0=(55.748,37.615)\r\n[END]\r\n");
    // The folder is set before GISMapOpen, which is given only the bare name "town".
    MapDir = mapDir();
    TMSB box(nullptr);
    box.resize(800, 600);
    box.SetColor(clWhite);
    box.show();
    box.SetGISMapScale(10000);
    box.SetGISMapShow({dkPolygon, dkPolyline, dkPoint});
    box.SetGISMapFileName(QStringLiteral("town"));
    box.SetUseGISMap(true);
    box.GISMapOpen(false);
    TGISMap *map = CanvasGISMap(&box);
    ASSERT_NE(map, nullptr);
    // Three polygons, a line and a point, so no record of the file was dropped.
    ASSERT_EQ(map->ObjectCount(), 5);
    EXPECT_GT(map->Width(), 800);
    // A feeder of the scheme drawn over the map: a bus and two lines.
    const struct {
        TLineType Shape;
        int X, Y, W, H;
    } lines[] = {
        {ltHorizontalB, 150, 420, 400, 4}, {ltVerticalB, 250, 420, 4, 120}, {ltVerticalB, 450, 420, 4, 120}};
    for (const auto &l : lines) {
        auto *e = new TLine(&box);
        e->SetShape(l.Shape);
        e->SetBounds(l.X, l.Y, l.W, l.H);
        e->SetParent(&box);
    }
    box.Repaint();
    const QImage shot = box.grab().toImage();
    saveScreen(shot, "scheme-over-map.png");
    // The park's green lies beneath the scheme.
    const QRgb c = shot.pixel(5, 5);
    EXPECT_EQ(qGreen(c), 128);
    EXPECT_EQ(qRed(c), 0);
    box.SetUseGISMap(false);
    MapUnderlayFactory = nullptr;
}

// A full frame is painted in bands at once; whatever the bands, the frame is
// the one a single painter gives, pixel for pixel.
TEST(GISMapFrameBands, BandedFrameEqualsTheSinglePainterFrame)
{
    // Wide lines, symbols on lines and labels reach beyond their own points, so they are what a
    // border between bands could cut. The kinds are chosen to have all of these.
    writeFile(QDir::current().filePath(QStringLiteral("GISMap.goi")),
              ".POLYGON\r\n0x05 (200,200,200; L=1; LBL) Block\r\n0x07 (0,160,0) Park\r\n"
              ".POLYLINE\r\n0x0A (255,0,0; W=3; LBL) Main pipe\r\n0x02 (90,90,90; W=7) Street\r\n"
              "0x0B (0,0,255; F=CIRCLE; W=9) Valve line\r\n0x0C (0,90,255; F=BOW_TIE; W=11) Node line\r\n"
              ".POINT\r\n0x2F00 (-1,-1,-1; F=CIRCLE; W=12; LBL) Chamber\r\n0x2F01 (0,0,255; F=TRIANGLE; W=10) Tri\r\n");
    LoadGISObjKinds(QDir::current().filePath(QStringLiteral("GISMap.goi")));
    QByteArray mp;
    std::uint32_t seed = 42;
    // A generator with a fixed seed, so each run builds the same map and a failure can be
    // repeated. Dropping the low 8 bits leaves 24, which gives a value from 0 up to but not
    // including 1.
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    const char *lines[] = {"0x0A", "0x02", "0x0B", "0x0C"};
    // Polygons, lines and points take turns, 2000 of each. The line kinds go by n % 4, and as n
    // grows by 3 between lines all four kinds come up.
    for (int n = 0; n < 6000; ++n) {
        const double lat = 55.70 + rnd() * 0.05, lon = 37.50 + rnd() * 0.08;
        auto coord = [&](double a, double b) { return QStringLiteral("(%1,%2)").arg(a, 0, 'f', 6).arg(b, 0, 'f', 6); };
        QString data;
        if (n % 3 == 0) {
            mp += QByteArray("[POLYGON]\r\nType=") + (n % 2 ? "0x05" : "0x07") + "\r\nLabel=Дом " +
                  QByteArray::number(n) + "\r\nData0=";
            for (int i = 0; i < 6; ++i)
                data += (i ? "," : "") + coord(lat + 0.0004 * rnd(), lon + 0.0006 * rnd());
        } else if (n % 3 == 1) {
            mp += QByteArray("[POLYLINE]\r\nType=") + lines[n % 4] + "\r\nLabel=Труба " + QByteArray::number(n) +
                  "\r\nData0=";
            for (int i = 0; i < 8; ++i)
                data += (i ? "," : "") + coord(lat + 0.0003 * i * rnd(), lon + 0.0004 * i * rnd());
        } else {
            mp += QByteArray("[POI]\r\nType=") + (n % 2 ? "0x2F00" : "0x2F01") + "\r\nLabel=ТК-" +
                  QByteArray::number(n) + "\r\nData0=";
            data = coord(lat, lon);
        }
        mp += data.toUtf8() + "\r\n[END]\r\n\r\n";
    }
    writeMap(QStringLiteral("bands.mp"), mp);
    auto m = openMap(QStringLiteral("bands"));
    m->SetColor(clWhite);
    m->ResizeFrame(1000, 700);
    m->SetScale(20000);
    m->SetShowPolygonLabels(solAll);
    // One band is the reference picture. It is copied, as the later frames are painted over it.
    m->SetFrameBands(1);
    m->Redraw();
    const QImage single = m->Frame().copy();
    for (int bands : {2, 3, 4}) {
        m->SetFrameBands(bands);
        m->Redraw();
        EXPECT_TRUE(m->Frame() == single) << bands << " bands";
    }
    saveScreen(single, "map_frame_bands.png");
    // The frame is not blank: the comparison means something.
    int painted = 0;
    // Every seventh pixel both ways gives 143 x 100 = 14300 samples, of which more than 2000 must
    // be painted, about one in seven.
    for (int y = 0; y < single.height(); y += 7)
        for (int x = 0; x < single.width(); x += 7)
            painted += single.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(painted, 2000);
}

// The frame leaves out what cannot show (line pieces far outside it, points
// repeating the one before) and reuses its buffers: the picture is the one
// the painter gives for the whole outlines, pixel for pixel.
TEST(GISMapFramePicture, EqualsWholeOutlinesPainted)
{
    writeFile(QDir::current().filePath(QStringLiteral("GISMap.goi")),
              ".POLYGON\r\n0x05 (200,200,200) Block\r\n0x07 (0,160,0) Park\r\n"
              ".POLYLINE\r\n0x01 (0,0,0; W=1) Cable\r\n0x02 (90,90,90; W=2) Street\r\n"
              "0x0A (255,0,0; W=3) Main pipe\r\n0x0B (0,0,255; W=7) Avenue\r\n");
    LoadGISObjKinds(QDir::current().filePath(QStringLiteral("GISMap.goi")));
    std::uint32_t seed = 7;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    auto coord = [](double a, double b) {
        return QStringLiteral("(%1,%2)").arg(a, 0, 'f', 6).arg(b, 0, 'f', 6);
    };
    // At 20000 a frame of 600 x 400 shows a quarter of the area; lines walk
    // in and out of it, every fifth step repeats a point or moves it by less
    // than a pixel.
    QByteArray mp;
    const char *lines[] = {"0x01", "0x02", "0x0A", "0x0B"};
    for (int n = 0; n < 1200; ++n) {
        double lat = 55.700 + rnd() * 0.04, lon = 37.500 + rnd() * 0.09;
        QString data;
        // Even numbers are polygons of 3, 5 or 7 points, and odd ones are lines of 3 to 25. Every
        // fifth polygon has steps of 0.01 degree and not 0.0008, so some outlines are large
        // against the frame.
        const bool polygon = n % 2 == 0;
        const int count = polygon ? 3 + n % 6 : 2 + n % 24;
        const double step = polygon ? (n % 10 == 0 ? 0.01 : 0.0008) : 0.004;
        for (int i = 0; i < count; ++i) {
            // One draw settles the step: below 0.1 the point repeats, below 0.2 it moves by a
            // trifle, otherwise it walks. The first point has i = 0 and takes the walk.
            const double r = rnd();
            if (i && r < 0.1) {
                // the same point again
            } else if (i && r < 0.2) {
                lon += 0.00001;
            } else {
                // Taking away 0.5 lets the walk go either way. Longitude gets twice the step, as a
                // degree of it is shorter at this latitude.
                lat += (rnd() - 0.5) * step;
                lon += (rnd() - 0.5) * step * 2;
            }
            data += (i ? "," : "") + coord(lat, lon);
        }
        // The line shrinks to a single place, the extreme case of dropping repeated points:
        // something must still be painted as the whole outline would be.
        if (n == 1) // one point over and over
            data = coord(55.69, 37.51) + u',' + coord(55.69, 37.51) + u',' + coord(55.69, 37.51);
        mp += (polygon ? QByteArray("[POLYGON]\r\nType=") + (n % 4 ? "0x05" : "0x07")
                       : QByteArray("[POLYLINE]\r\nType=") + lines[n % 4]) +
              "\r\nData0=" + data.toUtf8() + "\r\n[END]\r\n\r\n";
    }
    writeMap(QStringLiteral("picture.mp"), mp);
    auto m = openMap(QStringLiteral("picture"));
    m->SetColor(clWhite);
    m->ResizeFrame(600, 400);
    m->SetScale(20000);
    // The plain picture below paints outlines alone, so points and both sorts of labels are turned
    // off in the frame.
    m->SetShowPoints(false);
    m->SetShowPolygonLabels(solNone);
    m->SetShowPolylineLabels(solNone);
    m->SetFrameBands(1);
    m->Redraw();
    const QImage frame = m->Frame().copy();

    QImage plain(frame.size(), frame.format());
    plain.fill(Qt::white);
    // The wide lines are written straight into the same pixels the painter uses. The address is
    // taken before the painter starts and while the image shares its data with no other, so it
    // stays good throughout.
    const TWideLineTarget wide{plain.bits(), plain.bytesPerLine(), plain.rect()};
    {
        QPainter qp(&plain);
        auto whole = [](const TAPoint &pts) {
            QPolygon q;
            for (const TPoint &p : pts)
                q << QPoint(p.X, p.Y);
            return q;
        };
        auto colour = [](const TGIS_OBJECT *o) { return toQColor(ColorToRGB(o->lpDrawSet->Color)); };
        int drawn = 0;
        // The order has to be the map's own, polygons first and lines over them, each by index,
        // because a later object covers an earlier one.
        for (int i = 0; i < m->PolygonCount(); ++i)
            if (const TGIS_POLYGON *p = m->GetPolygon(i); p->State.contains(gosVisible)) {
                qp.setPen(QPen(colour(p), 1));
                qp.setBrush(colour(p));
                qp.drawPolygon(whole(p->Points));
                ++drawn;
            }
        for (int i = 0; i < m->PolylineCount(); ++i)
            if (const TGIS_POLYLINE *p = m->GetPolyline(i); p->State.contains(gosVisible)) {
                if (p->lpDrawSet->Size > 1) {
                    // The offsets are 0 because this map has no canvas to scroll: the frame starts
                    // at the map's corner.
                    PaintWidePolyline(wide, p->Points, 0, 0, p->lpDrawSet->Size, colour(p).rgb());
                } else {
                    qp.setPen(QPen(colour(p), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                    qp.setBrush(Qt::NoBrush);
                    qp.drawPolyline(whole(p->Points));
                }
                ++drawn;
            }
        // Guards against an empty comparison: two white pictures would also be equal.
        EXPECT_GT(drawn, 100);
    }
    saveScreen(frame, "map_frame_picture.png");
    // Counts the differing pixels rather than stopping at the first, so a failure tells how far
    // the pictures are apart.
    int differ = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            differ += frame.pixel(x, y) != plain.pixel(x, y);
    EXPECT_EQ(differ, 0);
    // Banded, the frame is the same again.
    m->SetFrameBands(3);
    m->Redraw();
    EXPECT_TRUE(m->Frame() == frame);
}

// A polygon's label is drawn when its text fits the outline; an outline one
// pixel lower than the least that holds it is left without, whatever the
// font (line heights odd and even).
TEST(GISMapPolygonLabel, DrawnOnlyWhereTheOutlineHoldsIt)
{
    for (int size : {7, 8, 9, 10, 11, 12, 14}) {
        QImage img(400, 200, QImage::Format_RGB32);
        TFont f;
        f.SetName(QStringLiteral("Arial"));
        f.SetSize(size);
        const QString text = QStringLiteral("Дом 12");
        int h = 0, w = 0;
        {
            // The text is measured with the font it is later drawn in. The canvas is closed at the
            // end of the block, before the image is filled.
            TCanvas C(&img);
            C.SetFont(f);
            h = C.TextHeight(text);
            w = C.TextWidth(text);
        }
        // A rectangle's centre rounds half away: an odd line height needs one
        // pixel more.
        const int least = h + h % 2;
        for (int height : {least, least - 1}) {
            img.fill(Qt::white);
            {
                TCanvas C(&img);
                C.SetFont(f);
                // A clear brush keeps the text's background unpainted, so any pixel that is not
                // white comes from the letters.
                C.Brush()->SetStyle(bsClear);
                TGIS_POLYGON p;
                p.MyLabel = text;
                // The outline is 20 pixels wider than the text, so the height alone decides. The
                // pixel points are set directly, as no map is there to work them out from
                // coordinates.
                p.Points = {{20, 30}, {40 + w, 30}, {40 + w, 30 + height}, {20, 30 + height}};
                DrawPolygonLabel(&C, Rect(0, 0, 400, 200), &p);
            }
            bool inked = false;
            for (int y = 0; y < img.height() && !inked; ++y)
                for (int x = 0; x < img.width() && !inked; ++x)
                    inked = img.pixel(x, y) != qRgb(255, 255, 255);
            // A label must appear at the least height and be missing one pixel below it. Testing
            // both sides fixes the limit exactly.
            EXPECT_EQ(inked, height == least) << size << " pt, outline " << height << " px high";
        }
    }
}
