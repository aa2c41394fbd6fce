// Finding the objects of the map under a scheme: by address whatever the
// blanks and letter case, by name with the ignore set, polylines never; a
// hit on hidden levels gives way to its copy on a shown level, else the view
// goes to it and the reason is told; the search does not wrap round.

#include "editor/MyScrollBox.h"
#include "gis/GISMap.h"
#include "window/FindGISObj.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace
{

// Sets up a 400 by 300 view and a map showing level ml0 alone, fills the map with labelled objects
// and searches it by address or name. A search returns the index of the hit or -1, scrolls the
// view, and hands back an end-of-search message and a reason for a hidden hit. The last index is
// remembered for the box, so a test continues a search by passing LastGISFindIndex plus or minus
// one as the next start.
class FindGISObj : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box = std::make_unique<TMyScrollBox>(nullptr);
        box->resize(400, 300);
        // The wide ranges leave room for the scroll positions that centre a hit, which a short
        // range would cut off.
        box->HorzScrollBar()->SetRange(100000);
        box->VertScrollBar()->SetRange(100000);
        map = std::make_unique<TGISMap>(nullptr);
        map->SetLevels(TMapLevels{ml0});
    }
    // The map takes ownership, and the returned pointer is only for looking at the object later. A
    // polyline has no house number, so the house argument is dropped for it. Polygons and
    // polylines get three vertices starting at (lat, lon).
    template <class T> T *add(const char *label, const char *street, const char *house, TMapLevels levels,
                              double lat, double lon)
    {
        auto o = std::make_unique<T>();
        o->MyLabel = QString::fromUtf8(label);
        o->StreetDesc = QString::fromUtf8(street);
        o->Levels = levels;
        if constexpr (std::is_same_v<T, TGIS_POINT>) {
            o->DrawKind = dkPoint;
            o->HouseNumber = QString::fromUtf8(house);
            o->GeoPoint = {lat, lon};
        } else {
            o->DrawKind = std::is_same_v<T, TGIS_POLYGON> ? dkPolygon : dkPolyline;
            if constexpr (std::is_same_v<T, TGIS_POLYGON>)
                o->HouseNumber = QString::fromUtf8(house);
            o->GeoPoints = {{lat, lon}, {lat + 0.001, lon}, {lat + 0.001, lon + 0.001}};
        }
        T *raw = o.get();
        map->AddObject(std::move(o));
        return raw;
    }
    static TGISFindCriteria byAddress(const char *a)
    {
        TGISFindCriteria c;
        c.By = gfbAddress;
        c.Address = QString::fromUtf8(a);
        return c;
    }
    // With ignore set, the characters of FindIgnoreCharSet() do not count in the comparison;
    // otherwise the set is empty and the text must match with its punctuation.
    static TGISFindCriteria byName(const char *n, bool whole = false, bool ignore = false)
    {
        TGISFindCriteria c;
        c.By = gfbName;
        c.Name = QString::fromUtf8(n);
        c.WholeString = whole;
        c.IgnoreChars = ignore ? FindIgnoreCharSet() : QString();
        return c;
    }
    // Both texts are cleared first, so a check after the call never sees the words of an earlier
    // search.
    int find(const TGISFindCriteria &c, int from, TFindDirection d = fdForward)
    {
        message.clear();
        hidden.clear();
        return FindAllGISObj(box.get(), map.get(), c, from, d, &message, &hidden);
    }

    std::unique_ptr<TMyScrollBox> box;
    std::unique_ptr<TGISMap> map;
    QString message, hidden;
};

TEST_F(FindGISObj, MatchesPolygonsAndPointsByAddressOrNameNeverPolylines)
{
    // Objects are numbered polygons first, then polylines, then points.
    add<TGIS_POLYGON>("Школа № 5", "Ленина", "12", {ml0}, 55.0, 37.0);
    add<TGIS_POLYLINE>("Ленина", "Ленина", "", {ml0}, 55.01, 37.01);
    add<TGIS_POINT>("Колодец К-7", "Мира", "5а", {ml0}, 55.02, 37.02);
    // The polygon is 0, the polyline 1 and the point 2, so no row expects 1. "Колодец К7" finds
    // "Колодец К-7" as a whole string because the hyphen is ignored, while "колодец" alone is only
    // part of that label and fails when the whole string is asked for.
    struct Case {
        TGISFindCriteria c;
        int hit;
    } cases[] = {
        {byAddress("ленина ,12"), 0},
        {byAddress("Ленина, 12"), 0},
        {byAddress("МИРА,5А"), 2},
        {byAddress("Ленина, 13"), -1},
        {byAddress("Ленина, "), -1}, // the polyline's street alone never matches
        {byName("ленина"), -1},
        {byName("колодец"), 2},
        {byName("колодец", true), -1},
        {byName("Колодец К7", true, true), 2},
        {byName("школа № 5", true), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(find(c.c, 0), c.hit) << (c.c.Address + c.c.Name).toStdString();
}

TEST_F(FindGISObj, GoesToTheHitAndDoesNotWrapRound)
{
    add<TGIS_POINT>("Колодец 1", "", "", {ml0}, 55.0, 37.0);
    TGIS_POINT *second = add<TGIS_POINT>("Колодец 2", "", "", {ml0}, 55.01, 37.02);
    const TGISFindCriteria c = byName("колодец");
    EXPECT_EQ(find(c, 0), 0);
    EXPECT_EQ(find(c, LastGISFindIndex(box.get()) + 1), 1);
    const TRect r = GetGISObjectBounds(second);
    // The centre of the object minus half the view, held at 0 for objects near the map's edge.
    EXPECT_EQ(box->HorzScrollBar()->Position(), std::max(0, (r.Left + r.Right) / 2 - box->Width() / 2));
    EXPECT_EQ(box->VertScrollBar()->Position(), std::max(0, (r.Top + r.Bottom) / 2 - box->Height() / 2));
    EXPECT_TRUE(hidden.isEmpty());
    // Running off the end leaves the index at 2, one past the last object. The second pass starts
    // from 3 and must leave it there, so repeated searches do not drift.
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(find(c, LastGISFindIndex(box.get()) + 1), -1);
        EXPECT_EQ(message, QStringLiteral("Поиск завершен."));
        EXPECT_EQ(LastGISFindIndex(box.get()), 2);
    }
    // From 2 the backward search starts at 1 and finds the last object again, so the end position
    // also serves for turning round.
    EXPECT_EQ(find(c, LastGISFindIndex(box.get()) - 1, fdBackward), 1);
    EXPECT_EQ(find(byName("люк"), 0), -1);
    EXPECT_EQ(message, QStringLiteral("Поиск завершен безрезультатно!"));
    // Starting at 1, the last object, this covers the whole map backwards. Failing that way leaves
    // the index at -1, one before the first object.
    EXPECT_EQ(find(byName("люк"), 1, fdBackward), -1);
    EXPECT_EQ(message, QStringLiteral("Поиск завершен безрезультатно!"));
    EXPECT_EQ(LastGISFindIndex(box.get()), -1);
}

TEST_F(FindGISObj, AHiddenHitGivesWayToItsShownCopyOrTellsWhyItIsHidden)
{
    // The three points get indices 0, 1 and 2 in the order added. The first hit for "колодец" is
    // 0, on hidden levels, and the search answers 1 instead, the object with the same label and
    // place on ml0.
    add<TGIS_POINT>("Колодец", "", "", {ml1, ml3}, 55.0, 37.0);
    add<TGIS_POINT>("Колодец", "", "", {ml0}, 55.0, 37.0); // the same on the shown level
    add<TGIS_POINT>("Задвижка", "", "", {ml2}, 55.1, 37.1);
    EXPECT_EQ(find(byName("колодец"), 0), 1);
    EXPECT_TRUE(hidden.isEmpty());
    EXPECT_EQ(find(byName("задвижка"), 0), 2);
    EXPECT_EQ(hidden, QStringLiteral("Объект находится на невидимом слое (слоях) 2"));
    // Hiding the points hides the copy as well, so the search stays with 0 and gives both reasons,
    // the group first and then the levels.
    map->SetShowPoints(false);
    // A hidden group is reported even for a copy that exists on a shown level.
    EXPECT_EQ(find(byName("колодец"), 0), 0);
    EXPECT_EQ(hidden, QStringLiteral("Объект принадлежит невидимой группе 'Точки'\r\n"
                                     "Объект находится на невидимом слое (слоях) 1, 3"));
}

} // namespace
