// The earthing switching kinds with four orientations: the disconnector with
// earthing blade, the earthing blade, the closer and the portable earthing.
// Their shared orientation table, connection points, mirrors, value texts,
// symbols in their states and their stored properties.

#include "KindsTestSupport.h"

namespace
{

// Google Test builds a new fixture object for each test, so the shapes, values and zoom set in one
// test never reach the next.
class OffGroundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs before every test, so within one process this registration is repeated and
        // has to stand repeated calls.
        registerKindsForTests();
        box = makeBox();
        box->resize(600, 400);
    }
    std::unique_ptr<TKindsScheme> box;
};

// Shared by the disconnector and the earthing blade. The closer has neither mkfGround nor
// mkfBreaker and the portable earthing has no mkfBreaker, so those two spell out their own sets
// below.
const TMyKindFlags EarthSwitchFlags{mkfElectricChain, mkfGround, mkfBreaker, mkfSideLine, mkfLine90};

} // namespace

TEST_F(OffGroundTest, ConstructionDefaults)
{
    TOff_Ground og(nullptr);
    TShOff_Ground sh(nullptr);
    TLongOff lo(nullptr);
    TBus_On_Grnd bg(nullptr);
    expectDefaults(&og, {200, "Разъединитель + земля", 14, 50, EarthSwitchFlags, 1, OffGrndVerticalDown, pp90,
                         hvVertical});
    expectDefaults(
        &sh, {205, "Заземляющий нож", 14, 40, EarthSwitchFlags, 1, OffGrndVerticalDown, pp90, hvVertical});
    // The 2 after the flags, against 1 for the other kinds, goes with the closer's two connection
    // points, which the orientation test reads as indices 0 and 1.
    expectDefaults(&lo, {207, "Замыкатель", 20, 30, TMyKindFlags{mkfElectricChain, mkfSideLine, mkfLine90}, 2,
                         OffGrndVerticalDown, pp90, hvVertical});
    expectDefaults(&bg, {203, "Переносное заземление(стационарное)", 14, 20,
                         TMyKindFlags{mkfElectricChain, mkfGround, mkfSideLine, mkfLine90}, 1,
                         OffGrndVerticalDown, pp90, hvVertical});
    EXPECT_EQ(og.Priority, 70);
    EXPECT_EQ(sh.Priority, 70);
    EXPECT_EQ(lo.Priority, 77);
    EXPECT_EQ(bg.Priority, 73);
    EXPECT_TRUE(og.MyControlStyle().contains(mcsNoColor));
    EXPECT_TRUE(lo.MyControlStyle().contains(mcsNoColor));
    EXPECT_FALSE(sh.MyControlStyle().contains(mcsNoColor));
    EXPECT_FALSE(sh.Negative());
    EXPECT_FALSE(sh.Regul());
    for (TMyCompLive *e : std::initializer_list<TMyCompLive *>{&og, &sh, &lo, &bg}) {
        EXPECT_EQ(e->GetValueLabel(1), QStringLiteral("Установлено"));
        EXPECT_EQ(e->GetValueLabel(0), QStringLiteral("Снято"));
        // -1 shares the text of 0, so only the value 1 of these three reads as installed.
        EXPECT_EQ(e->GetValueLabel(-1), QStringLiteral("Снято"));
    }
}

TEST_F(OffGroundTest, OrientationTableAnchorsAndPictureSwap)
{
    // Shape, direction, angle (closer's angle), connection point on a 14 x 50
    // picture at (4, 4) turned by the shape.
    struct Case {
        TOffGrndShape shape;
        TDirection dir;
        int angle, closerAngle;
        TPoint anchor;
        int w, h;
    } cases[] = {
        {OffGrndHorizontalRight, pp0, 1, 2, {4, 11}, 50, 14},
        {OffGrndHorizontalLeft, pp180, 3, 0, {53, 11}, 50, 14},
        {OffGrndVerticalUp, pp270, 2, 3, {11, 53}, 14, 50},
        {OffGrndVerticalDown, pp90, 0, 1, {11, 4}, 14, 50},
    };
    auto *og = place<TOff_Ground>(box.get(), 10, 10);
    auto *lo = place<TLongOff>(box.get(), 100, 10);
    // The w and h columns expect a turn to exchange the picture's sides, which the TOff_Knife
    // tests tie to the design state. The closer stays out of that state, and its size is not
    // compared.
    og->SetDesigning(true);
    // The cases act on the same elements, so their order matters. From the initial 14 x 50 a
    // quarter turn gives 50 x 14, a half turn keeps it, a quarter turn brings back 14 x 50 and a
    // half turn keeps that.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.shape));
        // The disconnector is turned by direction and the closer by shape, so the table is
        // exercised from both sides; Shape() must then follow the direction.
        og->SetDirection(c.dir);
        lo->SetShape(c.shape);
        EXPECT_EQ(og->Shape(), c.shape);
        EXPECT_EQ(og->Direction(), c.dir);
        EXPECT_EQ(og->AngleRotate(), c.angle);
        // The closer's angle is one step ahead of the disconnector's, modulo 4: 1 becomes 2, and 3
        // wraps to 0.
        EXPECT_EQ(lo->AngleRotate(), c.closerAngle);
        EXPECT_EQ(og->PctWidth(), c.w);
        EXPECT_EQ(og->PctHeight(), c.h);
        // The point is centred across the axis, 4 + 14 / 2 = 11, and lies on the first or last
        // pixel along it: 4, or 4 + 50 - 1 = 53.
        EXPECT_EQ(og->GetAnchorPoint(0), c.anchor);
    }
    // A closer's two points coincide.
    EXPECT_EQ(lo->GetAnchorPoint(0), lo->GetAnchorPoint(1));
    // An out-of-range value falls back to the horizontal right shape. The last case left the
    // element vertical, so the check sees a real change.
    og->SetShapeValue(7);
    EXPECT_EQ(og->Shape(), OffGrndHorizontalRight);
    PArOfStr names = nullptr;
    // names starts null and is dereferenced next, so this call has to point it at the list of
    // texts.
    EXPECT_EQ(og->GetTypeStr(names), 3);
    EXPECT_EQ(names->at(2), QStringLiteral("Вертикальный Вниз"));
}

TEST_F(OffGroundTest, MirrorsTurnTheShapeAndTheEarthingBladeKnife)
{
    auto *sh = place<TShOff_Ground>(box.get(), 10, 10);
    sh->MirrorLeftRight(); // vertical: the shape stays, the knife turns
    EXPECT_EQ(sh->Shape(), OffGrndVerticalDown);
    EXPECT_TRUE(sh->Negative());
    // A mirror along the axis turns both the shape and the knife, so the flag set by the first
    // mirror goes back to false.
    sh->MirrorTopBottom();
    EXPECT_EQ(sh->Shape(), OffGrndVerticalUp);
    EXPECT_FALSE(sh->Negative());
    auto *bg = place<TBus_On_Grnd>(box.get(), 60, 10);
    bg->SetShape(OffGrndHorizontalRight);
    bg->MirrorLeftRight();
    EXPECT_EQ(bg->Shape(), OffGrndHorizontalLeft);
    auto *lo = place<TLongOff>(box.get(), 100, 10);
    // Unlike the earthing blade, a vertical closer keeps its shape under this mirror.
    lo->MirrorTopBottom();
    EXPECT_EQ(lo->Shape(), OffGrndVerticalDown);
}

TEST_F(OffGroundTest, DisconnectorWithEarthingBladeSymbol)
{
    auto *og = place<TOff_Ground>(box.get(), 10, 10);
    // Picture (4, 4)-(18, 54): lead at x 10..11, knife (4, 10)-(18, 36), earth from y 42.
    struct Case {
        double v;
        bool closed;
        TColor c;
    } cases[] = {{1, true, TestOn}, {0, false, TestOff}, {-1, false, TestOff}, {2, false, TestOn}};
    for (const Case &c : cases) {
        // Colour and blade position are separate decisions: 2 takes the on colour yet leaves the
        // blade open, as only exactly 1 closes it.
        og->SetOwnValue(c.v);
        SCOPED_TRACE(c.v);
        EXPECT_EQ(probe(box.get(), og, 10, 6), c.c);
        EXPECT_EQ(probe(box.get(), og, 8, 42), c.c);
        // This point is beside the axis and is covered only by the open blade lying across; the
        // next one is on the axis and is covered only by the closed blade.
        EXPECT_EQ(probe(box.get(), og, 5, 22), c.closed ? clWhite : c.c);
        EXPECT_EQ(probe(box.get(), og, 10, 16), c.closed ? c.c : clWhite);
    }
    // Double zoom: the knife across when open, along when closed.
    box->SetScale(200);
    // Read after the zoom change, because the probe points below are derived from the scaled
    // rectangle.
    const TRect p = og->GetPictRect();
    const int cx = (p.Left + p.Right) / 2;
    og->SetOwnValue(1);
    // Three tenths of the height is y = 4 + 15 = 19 at normal size: inside the knife's 10 to 36,
    // but above the crosswise blade probed at y 22.
    EXPECT_EQ(probe(box.get(), og, cx, p.Top + p.Height() * 3 / 10), TestOn);
    og->SetOwnValue(0);
    EXPECT_EQ(probe(box.get(), og, cx, p.Top + p.Height() * 3 / 10), clWhite);
}

TEST_F(OffGroundTest, EarthEndFollowsTheShape)
{
    // The earth symbol lies in the end part named by the shape, in the symbol colour.
    struct Case {
        TOffGrndShape shape;
        bool earthLeftOrTop;
    } cases[] = {{OffGrndHorizontalRight, false},
                 {OffGrndHorizontalLeft, true},
                 {OffGrndVerticalDown, false},
                 {OffGrndVerticalUp, true}};
    auto *bg = place<TBus_On_Grnd>(box.get(), 10, 10);
    auto *ks = place<TKsnEarth>(box.get(), 60, 10);
    bg->SetDesigning(true);
    ks->SetDesigning(true);
    for (const Case &c : cases) {
        for (TOffGrndLive *e : std::initializer_list<TOffGrndLive *>{bg, ks}) {
            e->SetShape(c.shape);
            // Set again on every pass, because the previous one left the element at 2.
            e->SetOwnValue(1);
            SCOPED_TRACE(e->ClassName().toStdString() + " " + std::to_string(int(c.shape)));
            const TRect p = e->GetPictRect();
            const bool horz = e->TypeHV() == hvHorizontal;
            // The two halves of the axis.
            TRect first = p, last = p;
            if (horz) {
                // The halves meet without overlapping; an odd pixel would go to the second.
                first.Right = p.Left + p.Width() / 2;
                last.Left = first.Right;
            } else {
                first.Bottom = p.Top + p.Height() / 2;
                last.Top = first.Bottom;
            }
            const TRect &earth = c.earthLeftOrTop ? first : last;
            const TRect &lead = c.earthLeftOrTop ? last : first;
            // Comparing amounts of colour instead of fixed pixels lets one check serve both
            // symbols: the earth end holds more of it than the lead.
            EXPECT_GT(countColor(box.get(), e, earth, TestOn), countColor(box.get(), e, lead, TestOn));
            // The exact-on rule: a fault draws in the off colour.
            e->SetOwnValue(2);
            // This differs from the disconnector with earthing blade, which keeps the on colour at
            // 2.
            EXPECT_EQ(countColor(box.get(), e, p, TestOn), 0);
            EXPECT_GT(countColor(box.get(), e, p, TestOff), 0);
        }
    }
}

TEST_F(OffGroundTest, EarthingBladeAndCloserFollowTheirValue)
{
    auto *sh = place<TShOff_Ground>(box.get(), 10, 10);
    auto *lo = place<TLongOff>(box.get(), 60, 10);
    for (TMyCompLive *e : std::initializer_list<TMyCompLive *>{sh, lo}) {
        SCOPED_TRACE(e->ClassName().toStdString());
        const TRect p = e->GetPictRect();
        e->SetOwnValue(0);
        EXPECT_GT(countColor(box.get(), e, p, TestOff), 0);
        EXPECT_EQ(countColor(box.get(), e, p, TestOn), 0);
        // Above 0 both take the on colour, a fault included.
        e->SetOwnValue(2);
        EXPECT_GT(countColor(box.get(), e, p, TestOn), 0);
        EXPECT_EQ(countColor(box.get(), e, p, TestOff), 0);
    }
    // The closer's blade lies on the lead when closed: the lead is whole.
    const TRect p = lo->GetPictRect();
    const int cx = (p.Left + p.Right) / 2;
    lo->SetOwnValue(1);
    // The strip is three pixels wide around the axis. A whole lead fills at least one column, so
    // the count reaches the picture height, 30 for the default closer.
    const int closedLead = countColor(box.get(), lo, TRect(cx - 1, p.Top, cx + 2, p.Bottom), TestOn);
    EXPECT_GE(closedLead, p.Height());
    lo->SetOwnValue(0);
    // Counted in the off colour, since the value 0 recolours the symbol; the open blade leaves a
    // gap in the strip.
    EXPECT_LT(countColor(box.get(), lo, TRect(cx - 1, p.Top, cx + 2, p.Bottom), TestOff), closedLead);
}

TEST_F(OffGroundTest, StoredPropertiesRoundTrip)
{
    auto *sh = place<TShOff_Ground>(box.get(), 10, 10, "SH1");
    // Set before the shape, so that the turn to horizontal is made as in the editor and the stored
    // size belongs to the stored shape.
    sh->SetDesigning(true);
    sh->SetShape(OffGrndHorizontalLeft);
    sh->SetRegul(true);
    auto *sh2 = place<TShOff_Ground>(box.get(), 80, 10, "SH2");
    sh2->SetNegative(true);
    auto *lo = place<TLongOff>(box.get(), 10, 80, "LO1");
    lo->SetLegsSize(4);
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    EXPECT_FALSE(text.contains(QStringLiteral("Direction")));
    EXPECT_EQ(text.count(QStringLiteral("Regul = True")), 1); // False is the default
    // Both earthing blades write it, SH1 with False as well; the closer adds none.
    EXPECT_EQ(text.count(QStringLiteral("Negative")), 2);     // no default: always written
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = OffGrndHorizontalLeft")));
    auto back = readScheme(first);
    auto *b = dynamic_cast<TShOff_Ground *>(back->FindComponent(QStringLiteral("SH1")));
    auto *b2 = dynamic_cast<TShOff_Ground *>(back->FindComponent(QStringLiteral("SH2")));
    auto *l = dynamic_cast<TLongOff *>(back->FindComponent(QStringLiteral("LO1")));
    ASSERT_TRUE(b && b2 && l);
    EXPECT_EQ(b->Shape(), OffGrndHorizontalLeft);
    // Direction is not in the stream, so this value can only come from the stored shape.
    EXPECT_EQ(b->Direction(), pp180);
    EXPECT_TRUE(b->Regul());
    EXPECT_TRUE(b2->Negative());
    // Reading the shape must not exchange the sides of a picture that was stored already turned.
    EXPECT_EQ(b->GetPictRect(), sh->GetPictRect());
    EXPECT_EQ(l->LegsSize(), 4);
    EXPECT_EQ(writeScheme(back.get()), first);
}
