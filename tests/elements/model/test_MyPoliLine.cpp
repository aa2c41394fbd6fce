// Polylines: the element (kind, geometry, "Points" text, stream, zoom,
// painting) and its point operations (editing, sections, hit test, merging).

#include "LinesTestSupport.h"

#include <gtest/gtest.h>

#include "foundation/vexUtils.h"

#include <cmath>
#include <functional>

namespace
{

// Points are stored relative to the element, so scheme position = stored position + Left and Top.
// The helpers convert both ways, which lets tests state places that do not depend on where the
// element currently sits.
class PoliLineTest : public ::testing::Test
{
protected:
    void SetUp() override { registerLinesForTests(); }

    // Adds points given in scheme coordinates.
    static void addScheme(TMyPoliLine &p, std::initializer_list<TPoint> pts, TPointTag tag = ptOrdinar)
    {
        // Left and Top are read again for each point because Add can move the element. With Left
        // at 100 the scheme X 110 is passed as 10; once Left is 108, the scheme X 210 must be
        // passed as 102. An offset read once would shift the later points.
        for (const TPoint &s : pts)
            p.Add(TPoint(s.X - p.Left(), s.Y - p.Top()), tag);
    }
    static TAPoint schemePoints(const TMyPoliLine &p)
    {
        // The shift is applied to a copy, so the line keeps its own coordinates.
        TAPoint r = p.Points();
        OffsetPoints(r, p.Left(), p.Top());
        return r;
    }
    static TPoint schemePoint(const TMyPoliLine &p, int i)
    {
        // GetAPoint clamps its index, so an index past the end gives the place of the last point
        // and no error.
        const TPoint q = p.GetAPoint(i);
        return TPoint(q.X + p.Left(), q.Y + p.Top());
    }
};

// Ends every record with a carriage return, the last one included, as the stored text does.
QString pointsText(std::initializer_list<const char *> records)
{
    QString s;
    for (const char *r : records)
        s += QString::fromLatin1(r) + QChar(13);
    return s;
}

} // namespace

// ---------------------------------------------------------------- the element

TEST_F(PoliLineTest, NewPolylineDefaults)
{
    TMyPoliLine p(nullptr);
    EXPECT_EQ(p.MyKind(), 15);
    EXPECT_EQ(p.KindLabel(), QStringLiteral("Изогнутая Линия"));
    EXPECT_TRUE(p.MyKindFlags().contains(mkfLine));
    EXPECT_TRUE(p.MyKindFlags().contains(mkfElectricChain));
    EXPECT_TRUE(p.MyKindFlags().contains(mkfHydroChain));
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.Size(), 5);
    EXPECT_EQ(p.Size05(), 2);
    EXPECT_EQ(p.BorderSize(), 1);
    EXPECT_EQ(p.StyleLineExt(), lsSolid);
    EXPECT_EQ(p.FormatABC(), f0);
    EXPECT_EQ(p.CommunState(), csUnknown);
    EXPECT_EQ(p.Width(), 5);
    EXPECT_EQ(p.Height(), 5);
    EXPECT_EQ(p.hvType(pp90), hvNo);
}

TEST_F(PoliLineTest, HalfSizeRoundsHalvesToEven)
{
    // The odd sizes decide this: 5 / 2 = 2.5 becomes 2, 7 / 2 = 3.5 becomes 4, 3 gives 2 and 1
    // gives 0. Integer division would give 1 for size 3 and 3 for size 7.
    struct Case {
        int size, half;
    } cases[] = {{4, 2}, {6, 3}, {5, 2}, {3, 2}, {1, 0}, {7, 4}};
    for (const Case &c : cases) {
        TMyPoliLine p(nullptr);
        p.SetSize(c.size);
        EXPECT_EQ(p.Size05(), c.half) << c.size;
    }
}

TEST_F(PoliLineTest, AppointmentDecidesKindAndAssignCopiesIt)
{
    TMyPoliLine a(nullptr), b(nullptr);
    // Kind, label and flags all follow the appointment, and the bus and line flags exclude each
    // other.
    a.SetAppointment(plaBus);
    EXPECT_EQ(a.MyKind(), 16);
    EXPECT_EQ(a.KindLabel(), QStringLiteral("Изогнутая Шина"));
    EXPECT_TRUE(a.MyKindFlags().contains(mkfBus));
    EXPECT_FALSE(a.MyKindFlags().contains(mkfLine));
    addScheme(a, {{10, 10}, {50, 10}});
    a.Add(TPoint(30, 30), ptCrossArc);
    a.SetLitera(QStringLiteral("ВЛ"));
    a.SetSize(4);
    // The target starts as an ordinary line of kind 15, so each value checked below must have come
    // through Assign, including the derived half size and the crossing-arc count.
    b.Assign(&a);
    EXPECT_EQ(b.MyKind(), 16);
    EXPECT_EQ(b.KindLabel(), QStringLiteral("Изогнутая Шина"));
    EXPECT_TRUE(b.MyKindFlags().contains(mkfBus));
    EXPECT_FALSE(b.MyKindFlags().contains(mkfLine));
    EXPECT_EQ(b.Points(), a.Points());
    EXPECT_EQ(b.PointTags(), a.PointTags());
    EXPECT_EQ(b.CrossArcCount(), 1);
    EXPECT_EQ(b.Litera(), QStringLiteral("ВЛ"));
    EXPECT_EQ(b.Size(), 4);
    EXPECT_EQ(b.Size05(), 2);
    a.SetAppointment(plaLine);
    EXPECT_EQ(a.MyKind(), 15);
    EXPECT_TRUE(a.MyKindFlags().contains(mkfLine));
}

TEST_F(PoliLineTest, PointsKeepTheirSchemePlaceWhileThePictureFollowsThem)
{
    TMyPoliLine p(nullptr);
    p.SetBounds(100, 100, 5, 5);
    addScheme(p, {{110, 110}, {210, 110}, {210, 160}});
    EXPECT_EQ(schemePoints(p), (TAPoint{{110, 110}, {210, 110}, {210, 160}}));
    // The picture is the points' box grown by Size05, the bounds the picture.
    EXPECT_EQ(p.PctWidth(), 100 + 5);
    EXPECT_EQ(p.PctHeight(), 50 + 5);
    // The leftmost and topmost point always keeps Size05 = 2 from the picture's edge here, so
    // scheme point (110, 110) puts the element at 108.
    EXPECT_EQ(p.GetAPoint(0), TPoint(2, 2));
    EXPECT_EQ(p.BoundsRect(), TRect(108, 108, 108 + 105, 108 + 55));
    // A point inside the picture changes nothing but the drawing.
    p.Add(TPoint(50, 30));
    EXPECT_EQ(p.BoundsRect(), TRect(108, 108, 108 + 105, 108 + 55));
    // Moving a point to the left moves the element, not the other points.
    p.SetAPoint(0, TPoint(-48, 2));
    // Element X -48 with Left at 108 is scheme X 60, and Left becomes 60 - 2 = 58. The other
    // points must get new stored values to stay where they were in the scheme.
    EXPECT_EQ(schemePoint(p, 0), TPoint(60, 110));
    EXPECT_EQ(schemePoint(p, 2), TPoint(210, 160));
    EXPECT_EQ(p.Left(), 58);
    p.Delete(0);
    EXPECT_EQ(schemePoint(p, 0), TPoint(210, 110));
    // With the far point gone, the leftmost is the one added at element X 50 while Left was 108,
    // which is scheme X 158, so Left returns to 156.
    EXPECT_EQ(p.Left(), 108 + 50 - 2); // the inner point is now the leftmost
}

TEST_F(PoliLineTest, SelectTMAGrowsASearchFrameMargin)
{
    TMyPoliLine p(nullptr);
    p.SetBounds(100, 100, 5, 5);
    addScheme(p, {{110, 110}, {210, 110}});
    const TRect before = p.BoundsRect();
    // The margin of 4 is added on all four sides, and the picture moves inward by the same 4
    // (PctLeft), so the points do not move in the scheme.
    p.SetSelectTMA(true);
    EXPECT_EQ(p.DopLine(), 4);
    EXPECT_EQ(p.BoundsRect(), TRect(before.Left - 4, before.Top - 4, before.Right + 4, before.Bottom + 4));
    EXPECT_EQ(schemePoint(p, 0), TPoint(110, 110));
    EXPECT_EQ(p.PctLeft(), 4);
    p.SetSelectTMA(false);
    EXPECT_EQ(p.DopLine(), 4); // the margin stays
}

TEST_F(PoliLineTest, PaperFormatFrame)
{
    TMyPoliLine p(nullptr);
    addScheme(p, {{10, 10}, {30, 30}});
    // Choosing a format discards the two points and puts a closed rectangle in their place: five
    // points, the last equal to the first. Size and border change with it.
    p.SetFormatABC(fA4a);
    ASSERT_EQ(p.Count(), 5);
    EXPECT_EQ(p.GetAPoint(4), p.GetAPoint(0));
    EXPECT_EQ(p.GetAPoint(1).X - p.GetAPoint(0).X, 1086);
    EXPECT_EQ(p.GetAPoint(2).Y - p.GetAPoint(1).Y, 798);
    EXPECT_EQ(p.Size(), 2);
    EXPECT_EQ(p.BorderSize(), 0);
    EXPECT_EQ(p.Left(), 60 - p.Size05()); // the frame starts at scheme point (60 - Size05, 0)
    EXPECT_EQ(p.Top(), 0);
    // Size 2 gives Size05 = 1, so Left is 59 and the first point lies at 59 + 1 = 60.
    EXPECT_EQ(schemePoint(p, 0), TPoint(60, 1));
    // In these entries the ending a goes with the wider sheet and b with the taller one.
    EXPECT_EQ(PaperFormatSizes[fA4b], TPoint(210, 297));
    EXPECT_EQ(PaperFormatSizes[fC5a], TPoint(229, 162));
    EXPECT_EQ(PaperFormatSizes[fB0b], TPoint(1000, 1414));
}

TEST_F(PoliLineTest, MirroringTwiceRestoresThePoints)
{
    TMyPoliLine p(nullptr);
    addScheme(p, {{10, 10}, {60, 20}, {30, 50}});
    const TAPoint before = p.Points();
    p.MirrorLeftRight();
    // Mirroring replaces X by PctWidth - X. The points span 50, so the picture is 55 wide and the
    // first point goes from 2 to 53. Doing it again gives 55 - 53 = 2, with no rounding to lose.
    EXPECT_EQ(p.GetAPoint(0).X, p.PctWidth() - before[0].X);
    EXPECT_EQ(p.GetAPoint(1).X, p.PctWidth() - before[1].X);
    p.MirrorLeftRight();
    EXPECT_EQ(p.Points(), before);
    // The switch mirrors the points themselves, and setting it back undoes that. The two vertical
    // flips between cancel out and must not disturb it.
    p.SetZerkalo(true);
    EXPECT_NE(p.Points(), before);
    p.MirrorTopBottom();
    p.MirrorTopBottom();
    p.SetZerkalo(false);
    EXPECT_EQ(p.Points(), before);
}

// ---------------------------------------------------------------- the "Points" text

TEST_F(PoliLineTest, PointsTextLayout)
{
    // The first record is a four-digit count. Each following record holds six digits of X, six of
    // Y and two for the tag, so (12, 345) is 000012, 000345, 00. Without a tag list the tag is
    // written as 00.
    const QString s = TMyPoliLine::PointsToString({{12, 345}, {0, 999999}}, nullptr);
    EXPECT_EQ(s, pointsText({"0002", "00001200034500", "00000099999900"}));
    TAPointTag tags{ptCrossArc, ptOrdinar};
    EXPECT_EQ(TMyPoliLine::PointsToString({{12, 345}, {1, 2}}, &tags),
              pointsText({"0002", "00001200034501", "00000100000200"}));
    EXPECT_EQ(TMyPoliLine::PointsToString({}, nullptr), pointsText({"0000"}));
    // A separate layout: comma-separated, with neither a count nor tags, so an empty list gives an
    // empty string and not the "0000" record.
    EXPECT_EQ(TMyPoliLine::APointsToString({{12, 345}, {1, 2}}),
              QStringLiteral("000012,000345,000001,000002"));
    EXPECT_EQ(TMyPoliLine::APointsToString({}), QString());
}

TEST_F(PoliLineTest, PointsTextReadsAllThreeLayoutsAndNeverFails)
{
    // Eight characters split 4 + 4, twelve split 6 + 6, and fourteen add a two-character tag. The
    // eleven-character record also splits after six: 000100 and 00020 give (100, 20). A bad or
    // negative count gives no points, and a bad field gives zero for that field alone.
    struct Case {
        QString text;
        TAPoint points;
        TAPointTag tags;
    } cases[] = {
        {pointsText({"0002", "00100020", "00300040"}), {{10, 20}, {30, 40}}, {ptOrdinar, ptOrdinar}},
        {pointsText({"0002", "000010000020", "000030000040"}), {{10, 20}, {30, 40}}, {ptOrdinar, ptOrdinar}},
        {pointsText({"0002", "00001000002001", "00003000004000"}),
         {{10, 20}, {30, 40}},
         {ptCrossArc, ptOrdinar}},
        // Cut short: the missing record is the point (0, 0).
        {pointsText({"0002", "00001000002000"}), {{10, 20}, {0, 0}}, {ptOrdinar, ptOrdinar}},
        // Not numbers: zeros.
        {pointsText({"0001", "0000x000002000"}), {{0, 20}}, {ptOrdinar}},
        {pointsText({"00x1", "00001000002000"}), {}, {}},
        // Signs and blanks in a field read as numbers.
        {pointsText({"0002", "-00010 0002001", "+00030  4000 1"}),
         {{-10, 20}, {30, 4000}},
         {ptCrossArc, ptCrossArc}},
        {pointsText({" 002", "00010000020"}), {{100, 20}, {0, 0}}, {ptOrdinar, ptOrdinar}},
        {QString(), {}, {}},
        {QStringLiteral("-005"), {}, {}},
    };
    // Points and tags are compared separately because both lists must have the same length, even
    // where a missing record was filled in.
    for (const Case &c : cases) {
        TAPoint pts;
        TAPointTag tags;
        TMyPoliLine::ParsePointsString(c.text, pts, tags);
        EXPECT_EQ(pts, c.points) << qPrintable(c.text);
        EXPECT_EQ(tags, c.tags) << qPrintable(c.text);
    }
}

TEST_F(PoliLineTest, PointsTextRefusesWhatItCannotHold)
{
    // One point over the limit must make the writer throw instead of storing a wrong count.
    TAPoint many(MaxStoredPoints + 1, TPoint(1, 1));
    EXPECT_THROW(TMyPoliLine::PointsToString(many, nullptr), EWriteError);
    // Each coordinate must lie between 0 and 999999 because it has six digits to fill. A negative
    // value is refused on writing although the parser understands a minus sign.
    for (const TPoint &bad : {TPoint(1000000, 5), TPoint(5, 1000000), TPoint(-1, 5), TPoint(5, -3)}) {
        try {
            TMyPoliLine::PointsToString({{1, 1}, bad}, nullptr);
            ADD_FAILURE() << bad.X << "," << bad.Y;
        } catch (const EWriteError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("999999"))) << qPrintable(e.Message());
        }
    }
    // The limits themselves fit and read back exactly.
    TAPoint edge(MaxStoredPoints, TPoint(MaxStoredCoord, 0));
    // One point is turned round so that the largest value is tried in Y as well as in X.
    edge[17] = TPoint(0, MaxStoredCoord);
    TAPoint back;
    TAPointTag tags;
    TMyPoliLine::ParsePointsString(TMyPoliLine::PointsToString(edge, nullptr), back, tags);
    EXPECT_EQ(back, edge);
}

TEST_F(PoliLineTest, SchemeWithAnUnstorablePolylineIsNotWritten)
{
    TLinesTestRoot root(nullptr);
    auto *p = new TMyPoliLine(&root);
    addScheme(*p, {{10, 10}, {20, 10}});
    // Together with the two points above this makes two more than can be stored, so both deletions
    // below are needed to come down to exactly the limit.
    for (int i = 0; i < MaxStoredPoints; ++i)
        p->Add(TPoint(5, 5));
    EXPECT_THROW(writeRoot(&root), EWriteError);
    p->Delete(0);
    p->Delete(0);
    EXPECT_NO_THROW(writeRoot(&root));
}

TEST_F(PoliLineTest, StreamRoundTrip)
{
    TLinesTestRoot root(nullptr);
    root.SetName(QStringLiteral("Root"));
    auto *p = new TMyPoliLine(&root);
    p->SetName(QStringLiteral("P1"));
    p->SetBounds(100, 80, 5, 5);
    addScheme(*p, {{110, 90}, {300, 90}, {300, 200}});
    // Insert takes element coordinates, unlike addScheme. With the element at (108, 88) this is
    // scheme point (208, 90), on the first segment.
    p->Insert(1, TPoint(100, 2), ptCrossArc);
    p->SetSize(4);
    p->SetDopLine(3);
    p->SetAppointment(plaBus);
    p->SetLitera(QStringLiteral("Л-1"));
    p->SetCommunState(csOpened);
    p->SetStyleLineExt(lsDash);
    p->SetBorderSize(2);
    const QByteArray bytes = writeRoot(p->Owner());
    const QString text = textOf(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("Appointment = plaBus"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("StyleLineExt = lsDash"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Points = "))) << qPrintable(text);
    // Properties the test never touched are left out of the text.
    EXPECT_FALSE(text.contains(QStringLiteral("OwnValue"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Zerkalo"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("FormatABC"))) << qPrintable(text);
    // The stored order of these two properties is part of what is being fixed here, since the
    // reader applies values in the order they appear.
    EXPECT_LT(text.indexOf(QStringLiteral("Litera")), text.indexOf(QStringLiteral("Points")));

    auto back = readRoot(bytes);
    ASSERT_EQ(back->ComponentCount(), 1);
    auto *r = dynamic_cast<TMyPoliLine *>(back->Components(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Points(), p->Points());
    EXPECT_EQ(r->PointTags(), p->PointTags());
    EXPECT_EQ(r->CrossArcCount(), 1);
    EXPECT_EQ(r->Size(), 4);
    // Size05 is derived from the size and has to be worked out again when the line is read.
    EXPECT_EQ(r->Size05(), 2);
    EXPECT_EQ(r->DopLine(), 3);
    EXPECT_EQ(r->BorderSize(), 2);
    EXPECT_EQ(r->MyKind(), 16);
    EXPECT_EQ(r->Litera(), QStringLiteral("Л-1"));
    EXPECT_EQ(r->CommunState(), csOpened);
    EXPECT_EQ(r->BoundsRect(), p->BoundsRect());
    EXPECT_EQ(r->GetPictRect(), p->GetPictRect());
    // Saving the line that was read must give the same bytes, which also covers properties not
    // compared one by one.
    EXPECT_EQ(writeRoot(back.get()), bytes);
}

TEST_F(PoliLineTest, OpeningKeepsPointsOnTheirStoredPicture)
{
    TLinesTestRoot root(nullptr);
    auto *p = new TMyPoliLine(&root);
    p->SetBounds(200, 80, 5, 5);
    addScheme(*p, {{210, 90}, {300, 90}, {300, 200}});
    p->SetText(QStringLiteral("Л-1"));
    // A caption on the left widens the element and pushes the picture right inside it. The stored
    // points then depend on PctLeft, which is what the edited file below puts to the test.
    p->SetAlignText(atLeft);
    p->SetTextMargin(10);
    p->SetTxtVisible(true);
    const TAPoint points = p->Points();
    const int pctLeft = p->PctLeft();
    ASSERT_GT(pctLeft, 20); // the caption lies left of the picture
    // A file whose caption was laid out with other measures: the layout on
    // opening differs from the stored one, which is kept.
    QByteArray text = ObjectBinaryToText(writeRoot(&root));
    ASSERT_TRUE(text.contains("TextMargin = 10"));
    // Only the margin changes. The stored bounds, picture place and points still belong to a
    // margin of 10, so a fresh layout that replaced the stored one would pull the picture away
    // from its points.
    text.replace("TextMargin = 10", "TextMargin = 30");
    auto back = readRoot(ObjectTextToBinary(text));
    auto *r = dynamic_cast<TMyPoliLine *>(back->Components(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->PctLeft(), pctLeft);
    EXPECT_EQ(r->BoundsRect(), p->BoundsRect());
    EXPECT_EQ(r->Points(), points);
}

// ---------------------------------------------------------------- zoom

TEST_F(PoliLineTest, ZoomKeepsPointsInsideAndReturnsExactly)
{
    auto box = makeBox();
    auto *p = new TMyPoliLine(box.get());
    p->SetParent(box.get());
    p->SetBounds(33, 47, 5, 5);
    addScheme(*p, {{41, 51}, {141, 51}, {141, 133}, {77, 190}});
    p->SetSize(1);
    const TAPoint at100 = schemePoints(*p);
    const TRect bounds100 = p->BoundsRect();
    // The scales follow one another without a return to 100, so rounding would pile up if each
    // step started from the last result. X 41 at 25 percent is 10.25; rounded to 10 and scaled
    // back it would be 40.
    for (int z : {50, 33, 150, 25}) {
        box->SetScale(z);
        // A width of 1 at 25 percent would round to nothing, so the size is held at 1 or more.
        EXPECT_GE(p->Size(), 1) << z;
        for (const TPoint &q : p->Points()) {
            EXPECT_LE(q.X, p->Width() - 1) << z;
            EXPECT_LE(q.Y, p->Height() - 1) << z;
            EXPECT_GE(q.X, 0) << z;
            EXPECT_GE(q.Y, 0) << z;
        }
    }
    box->SetScale(50);
    // 141 halves to 70.5, so the rounding may go either way and the check allows one pixel.
    EXPECT_NEAR(schemePoint(*p, 1).X, 141 / 2.0, 1.0);
    box->SetScale(100);
    // Back at 100 the comparison is exact, with no tolerance for positions, bounds or size.
    EXPECT_EQ(schemePoints(*p), at100);
    EXPECT_EQ(p->BoundsRect(), bounds100);
    EXPECT_EQ(p->Size(), 1);
}

// ---------------------------------------------------------------- point operations

TEST_F(PoliLineTest, CrossingArcCountFollowsTheTags)
{
    TMyPoliLine p(nullptr);
    addScheme(p, {{0, 0}, {100, 0}});
    p.Insert(1, TPoint(40, 2), ptCrossArc);
    p.Insert(2, TPoint(60, 2), ptCrossArc);
    p.Add(TPoint(102, 50));
    EXPECT_EQ(p.CrossArcCount(), 2);
    EXPECT_EQ(p.Count(), 5);
    // A, arc, arc, B, C: two sections, the first from A to B.
    EXPECT_EQ(p.SectionCount(), 2);
    // Ordinary points are numbered without the arcs, so ordinary 1 is stored point 3 and ordinary
    // 2 is stored point 4.
    EXPECT_EQ(p.GetOrdinarPoint(0), p.GetAPoint(0));
    EXPECT_EQ(p.GetOrdinarPoint(1), p.GetAPoint(3));
    EXPECT_EQ(p.GetOrdinarPoint(2), p.GetAPoint(4));
    EXPECT_EQ(p.GetSectOrient(0), soHorz);
    EXPECT_EQ(p.GetSectOrient(1), soVert);
    // Two sections have the numbers 0 and 1. Anything outside gives soMissing, and the index is
    // not clamped as it is for points.
    EXPECT_EQ(p.GetSectOrient(2), soMissing);
    EXPECT_EQ(p.GetSectOrient(-1), soMissing);
    p.Delete(1);
    EXPECT_EQ(p.CrossArcCount(), 1);
    // Changing a tag also has to update the arc count. With no arcs left, every pair of
    // neighbouring points is a section again: four points, three sections.
    p.SetAPointTag(1, ptOrdinar);
    EXPECT_EQ(p.CrossArcCount(), 0);
    EXPECT_EQ(p.SectionCount(), p.Count() - 1);
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.CrossArcCount(), 0);
}

TEST_F(PoliLineTest, IndexesAreClampedAndEqualPointsFound)
{
    TMyPoliLine p(nullptr);
    addScheme(p, {{0, 0}, {50, 0}, {0, 0}, {50, 50}, {0, 0}});
    // An index outside the list is moved to the nearest end instead of failing.
    EXPECT_EQ(p.GetAPoint(99), p.GetAPoint(4));
    EXPECT_EQ(p.GetAPoint(-3), p.GetAPoint(0));
    EXPECT_EQ(p.EqualsCount(0), 3);
    // A point counts as equal to itself, so the smallest answer for a valid point is 1.
    EXPECT_EQ(p.EqualsCount(1), 1);
    EXPECT_EQ(p.NextEqual(0), 2);
    EXPECT_EQ(p.NextEqual(2), 4);
    // The search runs forward only and does not wrap round, so the last of the equal points has no
    // next one.
    EXPECT_EQ(p.NextEqual(4), -1);
    EXPECT_EQ(p.NextEqual(1), -1);
}

TEST_F(PoliLineTest, SectionOrientationAndBounds)
{
    TMyPoliLine p(nullptr);
    p.SetBounds(200, 100, 5, 5);
    addScheme(p, {{210, 110}, {310, 110}, {310, 110}, {310, 160}, {350, 200}});
    // The rectangle is in scheme coordinates and widened by Size05 = 2 across the section only: Y
    // 110 becomes 108 to 112 while X keeps the end points. A zero-length section is treated like a
    // horizontal one, and a diagonal gets the plain box of its ends.
    struct Case {
        int index;
        TSectOrient orient;
        TRect bounds;
    } cases[] = {
        {0, soHorz, TRect(210, 108, 310, 112)}, {1, soPoint, TRect(310, 108, 310, 112)},
        {2, soVert, TRect(308, 110, 312, 160)}, {3, soDiagonal, TRect(310, 160, 350, 200)},
        {4, soMissing, TRect(0, 0, 0, 0)},      {-1, soMissing, TRect(0, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(p.GetSectOrient(c.index), c.orient) << c.index;
        EXPECT_EQ(p.GetSectBoundsRect(c.index), c.bounds) << c.index;
    }
}

TEST_F(PoliLineTest, HitTestOfSegments)
{
    // Element coordinates: the first point lies at (Size05, Size05).
    TMyPoliLine h(nullptr);
    addScheme(h, {{0, 0}, {100, 0}});
    TMyPoliLine s(nullptr);
    addScheme(s, {{0, 0}, {100, 100}});
    TMyPoliLine z(nullptr);
    addScheme(z, {{0, 0}, {100, 0}, {100, 100}});
    // Straight segments accept 2 pixels, sideways and past the ends: 102 hits and 103 misses. The
    // diagonal is more generous: 8 below it, about 5.7 away, still hits, and 10 below, about 7.1
    // away, misses. A corner shared by two segments goes to the lower number.
    struct Case {
        TMyPoliLine *line;
        TPoint at; // relative to the first point
        int segment;
    } cases[] = {
        {&h, {50, 2}, 0},   {&h, {50, -2}, 0}, {&h, {50, 3}, -1},  {&h, {103, 0}, -1},
        {&h, {102, 0}, 0},  {&h, {-2, 0}, 0},  {&s, {50, 58}, 0},  {&s, {50, 60}, -1},
        {&z, {100, 50}, 1}, {&z, {100, 0}, 0}, {&z, {50, 50}, -1},
    };
    for (const Case &c : cases) {
        const TPoint o = c.line->GetAPoint(0);
        const TPoint q(o.X + c.at.X, o.Y + c.at.Y);
        // The result is kept in the line and read through LineNo, so this call has to come first.
        c.line->IsMyLine(q);
        EXPECT_EQ(c.line->LineNo(), c.segment) << c.at.X << "," << c.at.Y;
        // The message answers with the segment number plus one, because 0 has to mean a miss.
        EXPECT_EQ(c.line->Perform(CM_HITTEST, 0, mouseParam(q.X, q.Y)), c.segment + 1)
            << c.at.X << "," << c.at.Y;
    }
}

TEST_F(PoliLineTest, HitTestOfAFilledPolygonAndWhileDrawing)
{
    TMyPoliLine t(nullptr);
    addScheme(t, {{0, 0}, {200, 0}, {100, 150}, {0, 0}});
    // Filling makes the whole inside sensitive, and a hit there is credited to the nearest edge,
    // however far away.
    t.SetPolygon_(true);
    const TPoint o = t.GetAPoint(0);
    t.IsMyLine(TPoint(o.X + 100, o.Y + 30)); // inside, nearest the top edge
    EXPECT_EQ(t.LineNo(), 0);
    // This point is 90 from the top edge but only about 8 from the right one, hence segment 1.
    t.IsMyLine(TPoint(o.X + 130, o.Y + 90)); // inside, nearest the right edge
    EXPECT_EQ(t.LineNo(), 1);
    t.IsMyLine(TPoint(o.X + 20, o.Y + 120)); // outside, far from every edge
    EXPECT_EQ(t.LineNo(), -1);
    EXPECT_EQ(t.Perform(CM_HITTEST, 0, mouseParam(o.X + 20, o.Y + 120)), 0);
    // The free function gets the three corners without the repeated closing point that the element
    // itself holds.
    EXPECT_EQ(PolygonHitEdge(TPoint(100, 30), {{0, 0}, {200, 0}, {100, 150}}), 0);
    EXPECT_EQ(PolygonHitEdge(TPoint(300, 30), {{0, 0}, {200, 0}, {100, 150}}), -1);

    TMyPoliLine drawing(nullptr);
    // While this flag is set, any position counts as a hit, even far outside a line that has no
    // points yet.
    drawing.CreateFlag = true;
    EXPECT_EQ(drawing.Perform(CM_HITTEST, 0, mouseParam(500, 500)), 1);
}

TEST_F(PoliLineTest, FindPointTellsTheNearerEnd)
{
    TMyPoliLine p(nullptr);
    addScheme(p, {{0, 0}, {100, 0}, {100, 0}, {100, 100}});
    const TPoint o = p.GetAPoint(0);
    // FindPoint is asked only after IsMyLine has picked the segment. The three questions below all
    // refer to this one segment of length 100.
    p.IsMyLine(TPoint(o.X + 50, o.Y));
    ASSERT_EQ(p.LineNo(), 0);
    TFindPointRec r = p.FindPoint(o.X + 50, o.Y);
    EXPECT_EQ(r.PointNo, 0);
    EXPECT_EQ(r.Percent, 50);
    r = p.FindPoint(o.X + 60, o.Y);
    // The percentage is signed by the end it is measured from. At 60 the second end is nearer, so
    // the answer is point 1 and 60 - 100 = -40. Exactly halfway the first end wins with 50.
    EXPECT_EQ(r.PointNo, 1);
    EXPECT_EQ(r.Percent, -40);
    r = p.FindPoint(o.X + 10, o.Y);
    EXPECT_EQ(r.PointNo, 0);
    EXPECT_EQ(r.Percent, 10);
    // A segment of zero length under the mouse: a grab at its point.
    TMyPoliLine zero(nullptr);
    // Two equal points give a segment of length 0, where a percentage cannot be formed by dividing
    // by the length. The answer must be 0 at the first point.
    addScheme(zero, {{10, 10}, {10, 10}});
    const TPoint zp = zero.GetAPoint(0);
    zero.IsMyLine(zp);
    ASSERT_EQ(zero.LineNo(), 0);
    r = zero.FindPoint(zp.X, zp.Y);
    EXPECT_EQ(r.PointNo, 0);
    EXPECT_EQ(r.Percent, 0);
    TMyPoliLine none(nullptr);
    none.IsMyLine(TPoint(1, 1));
    EXPECT_EQ(none.FindPoint(1, 1).PointNo, -1);
}

TEST_F(PoliLineTest, MergeJoinsTouchingEnds)
{
    // Closeness goes by each axis: (96, 96) is 4 away from (100, 100) in both X and Y, about 5.7
    // in a straight line, and still joins, while 5 along X alone does not. At the joint this
    // line's own point is kept and the other's is dropped.
    struct Case {
        std::initializer_list<TPoint> other;
        bool merged;
        TAPoint result;
    } cases[] = {
        // this last ~ other first (3 pixels apart): the other's points follow.
        {{{203, 102}, {300, 102}, {300, 150}}, true, {{100, 100}, {200, 100}, {300, 102}, {300, 150}}},
        // this last ~ other last.
        {{{300, 150}, {300, 100}, {200, 100}}, true, {{100, 100}, {200, 100}, {300, 100}, {300, 150}}},
        // this first ~ other first: they precede in reverse order.
        {{{100, 100}, {100, 50}, {0, 50}}, true, {{0, 50}, {100, 50}, {100, 100}, {200, 100}}},
        // this first ~ other last: they precede in their own order.
        {{{0, 50}, {100, 50}, {96, 96}}, true, {{0, 50}, {100, 50}, {100, 100}, {200, 100}}},
        // 5 pixels apart: no merge.
        {{{205, 100}, {300, 100}}, false, {{100, 100}, {200, 100}}},
    };
    for (const Case &c : cases) {
        TMyPoliLine a(nullptr), b(nullptr);
        a.SetBounds(90, 90, 5, 5);
        addScheme(a, {{100, 100}, {200, 100}});
        // The two lines sit at different origins, so points copied without converting between them
        // would land in the wrong place.
        b.SetBounds(7, 300, 5, 5);
        addScheme(b, c.other);
        const TAPoint otherBefore = b.Points();
        EXPECT_EQ(a.MergeWith(&b), c.merged);
        EXPECT_EQ(schemePoints(a), c.result);
        EXPECT_EQ(b.Points(), otherBefore); // the other line is not changed
    }
}

TEST_F(PoliLineTest, MergeKeepsSchemePlacesWithoutTheDuplicatedJoint)
{
    TMyPoliLine a(nullptr), b(nullptr);
    a.SetBounds(90, 90, 5, 5);
    addScheme(a, {{100, 100}, {200, 100}});
    b.SetBounds(7, 300, 5, 5);
    addScheme(b, {{203, 102}, {300, 102}, {300, 150}});
    // Built from the other line's stored point 1, so it lies 20 below scheme point (300, 102), at
    // (300, 122).
    b.Insert(2, TPoint(b.GetAPoint(1).X, b.GetAPoint(1).Y + 20), ptCrossArc);
    ASSERT_TRUE(a.MergeWith(&b));
    EXPECT_EQ(schemePoints(a), (TAPoint{{100, 100}, {200, 100}, {300, 102}, {300, 122}, {300, 150}}));
    // The other's crossing-arc point is taken as an ordinary point.
    EXPECT_EQ(a.CrossArcCount(), 0);
    EXPECT_EQ(a.GetAPointTag(3), ptOrdinar);
}

// ---------------------------------------------------------------- painting

namespace
{

// The box owns the line, which is why p is a raw pointer that nothing here deletes. It dies with
// the box at the end of each test.
class PoliLinePaintTest : public PoliLineTest
{
protected:
    void SetUp() override
    {
        PoliLineTest::SetUp();
        box = makeBox();
        p = new TMyPoliLine(box.get());
        setStateColors(p);
        p->SetParent(box.get());
        p->SetBounds(20, 20, 5, 5);
        addScheme(*p, {{40, 40}, {240, 40}, {240, 200}});
    }
    // The flag is global, so it is cleared even after a failed check; otherwise point marks would
    // appear in the pictures of later tests.
    void TearDown() override { ShowPoliPoints = false; }
    TColor at(int x, int y) { return pixelAt(box->ClientImage(), x, y); }
    std::unique_ptr<TMyScrollBox> box;
    TMyPoliLine *p = nullptr;
};

} // namespace

TEST_F(PoliLinePaintTest, StateColoursAlongTheLine)
{
    for (const StateColourCase &c : StateColourCases) {
        p->SetCommunState(c.state);
        // One probe in the middle of each segment and one 20 pixels below the first, where only
        // the background may show.
        EXPECT_EQ(colorName(at(140, 40)), colorName(c.color)) << c.state;
        EXPECT_EQ(colorName(at(240, 120)), colorName(c.color)) << c.state;
        EXPECT_EQ(at(140, 60), clWhite) << c.state;
    }
}

TEST_F(PoliLinePaintTest, SearchFrameAroundTheLine)
{
    // The line's centre is at Y 40, so the probes at 34 and 46 lie 6 pixels away on either side,
    // beyond the outline.
    p->SetCommunState(csOpened);
    EXPECT_EQ(at(140, 35), clWhite);
    p->SetSelectTMA(true);
    // The wide inverted stroke shows beyond the outline, the line stays red.
    EXPECT_EQ(at(140, 34), clBlack);
    EXPECT_EQ(at(140, 46), clBlack);
    EXPECT_EQ(at(140, 37), clWhite); // the outline in the element colour
    EXPECT_EQ(at(140, 40), RGBColor(255, 0, 0));
    p->SetSelectTMA(false);
    EXPECT_EQ(at(140, 34), clWhite);
}

TEST_F(PoliLinePaintTest, FilledPolygonHasNoOutlineAndNoLetters)
{
    // Repeating the first point closes the line into a triangle with corners (40, 40), (240, 40)
    // and (240, 200).
    addScheme(*p, {{40, 40}});
    p->SetCommunState(csClosed);
    p->SetLitera(QStringLiteral("ЖЖЖЖ"));
    p->SetPolygon_(true);
    const TColor green = RGBColor(0, 255, 0);
    // Inside the triangle and on its edges: the state colour only.
    for (const TPoint &q : {TPoint(200, 60), TPoint(140, 40), TPoint(230, 150), TPoint(140, 90)})
        EXPECT_EQ(colorName(at(q.X, q.Y)), colorName(green)) << q.X << "," << q.Y;
    // At X 60 the slanted edge is at Y 56, so this point is well outside the fill.
    EXPECT_EQ(at(60, 150), clWhite);
}

TEST_F(PoliLinePaintTest, LettersAlongSegmentsIncludingDegenerateOnes)
{
    TCanvasRecording rec;
    p->SetLitera(QStringLiteral("Л"));
    // A zero-length segment and a nearly vertical one whose X step rounds to 0.
    addScheme(*p, {{240, 200}, {241, 700}});
    // The canvas keeps only a pointer to the recording, so it has to be taken off again before rec
    // goes out of scope.
    p->DrawCanvas()->SetRecording(&rec);
    (void)box->ClientImage();
    // Asks for another painting while recording is on, so the counts do not rest on whether the
    // first image had already been painted.
    box->Invalidate();
    (void)box->ClientImage();
    p->DrawCanvas()->SetRecording(nullptr);
    int texts = 0;
    for (const TCanvasOp &op : rec)
        if (op.Name == QStringLiteral("TextOut") && op.Text == QStringLiteral("Л"))
            ++texts;
    EXPECT_GT(texts, 0);
    // The upper bound catches a letter loop that hardly advances along the nearly vertical
    // segment, where X grows by 1 over 500 pixels of Y.
    EXPECT_LT(texts, 100);
}

TEST_F(PoliLinePaintTest, ThickDashedLineAndPointMarks)
{
    p->SetCommunState(csOpened);
    p->SetStyleLineExt(lsDash);
    int red = 0, white = 0;
    // Each of the 160 pixels counts once as red or as anything else, so both counts over 20 means
    // real dashes and real gaps, whatever the exact dash length.
    for (int x = 60; x < 220; ++x)
        (at(x, 40) == RGBColor(255, 0, 0) ? red : white) += 1;
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);

    ShowPoliPoints = true;
    p->SetStyleLineExt(lsSolid);
    // The flag lives outside the element, so an explicit repaint is requested after it has been
    // set.
    p->Invalidate();
    EXPECT_EQ(at(40 - 1, 40), clBlack);      // first point: black inside
    EXPECT_EQ(at(240, 200 - 1), clRed);      // last point: red inside
    EXPECT_EQ(at(240 - 1, 40 + 1), clWhite); // inner point: white inside
}

TEST_F(PoliLinePaintTest, HostileStoredValuesPaintABoundedNumberOfPrimitives)
{
    struct Case {
        const char *what;
        std::function<TMyControl *()> make; // the element, placed on the box
        const char *primitive;              // what is counted
    };
    TMyScrollBox *b = box.get();
    auto tallLine = [b](TLineStyle style) {
        auto *l = new TLine(b);
        setStateColors(l);
        l->SetParent(b);
        l->SetShape(ltVerticalA);
        l->SetStyleLineExt(style);
        l->SetBounds(100, 10, 9, 2000000);
        return l;
    };
    // The order matters: the first three cases change the same polyline and nothing resets it, so
    // its huge size is still there when the letters are added.
    const Case cases[] = {
        {"thick dashed polyline of a huge size",
         [this] {
             p->SetStyleLineExt(lsDash);
             p->SetSize(2000000);
             return p;
         },
         "MoveTo"},
        {"thick dash-dash-dot polyline of a huge size",
         [this] {
             p->SetStyleLineExt(lsDashDashDot);
             p->SetSize(2000000);
             return p;
         },
         "LineTo"},
        {"letters along very long segments",
         [this] {
             addScheme(*p, {{40, 40}, {900000, 40}, {900000, 900000}});
             p->SetLitera(QStringLiteral("Л"));
             return p;
         },
         "TextOut"},
        {"very tall dash-dash-dot line", [&] { return tallLine(lsDashDashDot); }, "LineTo"},
        {"very tall dashed line", [&] { return tallLine(lsDash); }, "LineTo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMyControl *e = c.make();
        TCanvasRecording rec;
        e->DrawCanvas()->SetRecording(&rec);
        box->Invalidate();
        (void)box->ClientImage();
        e->DrawCanvas()->SetRecording(nullptr);
        int n = 0;
        // The comparison counts as 0 or 1, so n is the number of recorded operations with the
        // chosen name.
        for (const TCanvasOp &op : rec)
            n += op.Name == QLatin1String(c.primitive);
        // Bounded by the 400 x 300 view, not by the stored value.
        EXPECT_GT(n, 0);
        EXPECT_LT(n, 100000);
        // Lines made by tallLine are deleted here, so the next case paints without them. The
        // polyline belongs to the box and must survive for the other cases.
        if (e != p)
            std::unique_ptr<TMyControl> gone(e);
    }
}
