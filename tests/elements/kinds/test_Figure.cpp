// Figures, buses and armatures: construction, what each shape may be, the
// bus kind and colour, shape changes that take the appointment along, the
// outline, the fittings, and the stream.

#include "KindsTestSupport.h"

namespace
{

// Fixture with the kinds registered and an empty canvas; tests that only check state build
// elements without an owner.
class FigureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        box = makeBox();
    }
    std::unique_ptr<TKindsScheme> box;
};

} // namespace

TEST_F(FigureTest, ConstructionDefaults)
{
    TFigure f(nullptr);
    EXPECT_EQ(f.MyTag_(), 171);
    EXPECT_EQ(f.MyKind(), 171);
    EXPECT_EQ(f.KindLabel(), QStringLiteral("Эллипс"));
    // The flags are compared as text, and the expected text is made by the same conversion, so a
    // difference lies in the flags themselves.
    EXPECT_EQ(f.KindFlagsStr(), KindFlagsToStr(TMyKindFlags{mkfVerticalUp}));
    EXPECT_EQ(f.PenWidth(), 2);
    EXPECT_TRUE(f.Contour());
    EXPECT_EQ(f.Appointment(), fgaFigure);
    EXPECT_EQ(f.ArrOfPoint().size(), 6u);
    EXPECT_EQ(f.GetPictRect().Width(), 20);
    // A plain figure is not connected.
    EXPECT_EQ(f.GetAnchorPoint(0), NullPoint);
    EXPECT_EQ(f.GetAnchorPoint(7), NullPoint);

    TMagneticActuator m(nullptr);
    expectDefaults(&m, {170, "Магнитный пускатель", 20, 20, TMyKindFlags{mkfElectricChain, mkfCenterLine}, 2,
                        0, pp0, hvHorizontal});
    EXPECT_EQ(m.ArrOfPoint().size(), 4u);
    TArmature a(nullptr);
    EXPECT_EQ(a.MyKind(), 191);
    EXPECT_EQ(a.KindLabel(), QStringLiteral("Фильтр-грязевик"));
    EXPECT_EQ(a.KindFlagsStr(), KindFlagsToStr(TMyKindFlags{mkfHydroChain}));
    EXPECT_EQ(a.GetPictRect().Width(), 25);
    EXPECT_EQ(a.PenWidth(), 2);
    // Angles and names of the direction-shaped figures.
    const int angles[] = {0, 3, 2, 1};
    // The angle runs against the direction number, (4 - d) mod 4: direction 1 gives 3, and
    // direction 3 gives 1.
    for (int d = 0; d < 4; ++d) {
        m.SetDirection(TDirection(d));
        EXPECT_EQ(m.AngleRotate(), angles[d]);
        EXPECT_EQ(m.ShapeValue(), d);
    }
    PArOfStr names = nullptr;
    EXPECT_EQ(m.GetTypeStr(names), 3);
}

// Takes each shape through both requests, bus and plain figure. A request the shape does not allow
// is refused and leaves the appointment as it was.
TEST_F(FigureTest, AppointmentsEachShapeAllows)
{
    struct Case {
        int shape;
        const char *caption;
        // Whether the shape accepts the appointment of a bus and of a plain figure. The coil and
        // the capacitor accept neither and stay reactive.
        bool bus, figure;
        TFGAppointment after; // the appointment the shape itself sets
    } cases[] = {{171, "Эллипс", true, true, fgaFigure},
                 {172, "Прямоугольник", true, true, fgaFigure},
                 {173, "Индуктивность", false, false, fgaReactive},
                 {174, "Конденсатор", false, false, fgaReactive},
                 {175, "Трапеция", true, true, fgaFigure},
                 {176, "Ромб", true, true, fgaFigure},
                 {177, "Треугольник", false, true, fgaFigure}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        TFigure f(nullptr);
        // A new figure is already 171, so that case goes by way of 172; otherwise setting 171
        // would change nothing and prove nothing.
        f.SetShape(c.shape == 171 ? 172 : 171);
        f.SetShape(c.shape);
        EXPECT_EQ(f.Appointment(), c.after);
        EXPECT_EQ(f.KindLabel(), QString::fromUtf8(c.caption));
        f.SetAppointment(fgaBus);
        EXPECT_EQ(f.Appointment() == fgaBus, c.bus);
        // A bus reports its shape number plus 10, so a rectangle goes from 172 to 182. A triangle
        // refuses and stays 177.
        EXPECT_EQ(f.MyKind(), c.bus ? c.shape + 10 : c.shape);
        EXPECT_EQ(f.MyKindFlags().contains(mkfBus), c.bus);
        f.SetAppointment(fgaFigure);
        EXPECT_EQ(f.Appointment() == fgaFigure, c.figure);
        if (c.figure) {
            EXPECT_FALSE(f.MyKindFlags().contains(mkfElectricChain));
            // The bus suffix in the label has to go when the appointment goes back.
            EXPECT_EQ(f.KindLabel(), QString::fromUtf8(c.caption));
        } else {
            // Reactive: a chain element with a centre line.
            EXPECT_TRUE(f.MyKindFlags().contains(mkfCenterLine));
            EXPECT_TRUE(f.MyKindFlags().contains(mkfElectricChain));
        }
    }
}

// A shape change keeps the appointment if the new shape allows it and otherwise takes the one the
// shape sets itself. Kind, label and flags must follow in the same step.
TEST_F(FigureTest, ShapeChangeTakesTheAppointmentAlong)
{
    TFigure f(nullptr);
    f.SetAppointment(fgaBus);
    EXPECT_EQ(f.KindLabel(), QStringLiteral("Эллипс: Шина ТП"));
    f.SetShape(172);
    EXPECT_EQ(f.Appointment(), fgaBus);
    EXPECT_EQ(f.MyKind(), 182);
    EXPECT_EQ(f.KindLabel(), QStringLiteral("Прямоугольник: Шина ТП"));
    // A triangle may not be a bus: it becomes a plain figure.
    f.SetShape(177);
    EXPECT_EQ(f.Appointment(), fgaFigure);
    EXPECT_EQ(f.MyKind(), 177);
    EXPECT_EQ(f.KindLabel(), QStringLiteral("Треугольник"));
    EXPECT_FALSE(f.MyKindFlags().contains(mkfBus));
    EXPECT_FALSE(f.MyKindFlags().contains(mkfElectricChain));
    f.SetShape(171);
    f.SetAppointment(fgaBus);
    // Coming from a bus, the coil has to lose the bus flag as well as gain the centre line.
    f.SetShape(173);
    EXPECT_EQ(f.Appointment(), fgaReactive);
    EXPECT_TRUE(f.MyKindFlags().contains(mkfCenterLine));
    EXPECT_FALSE(f.MyKindFlags().contains(mkfBus));
    EXPECT_EQ(f.KindLabel(), QStringLiteral("Индуктивность"));
    // The way back: a rhombus cannot be reactive, so it becomes a plain figure and both chain
    // flags go.
    f.SetShape(176);
    EXPECT_EQ(f.Appointment(), fgaFigure);
    EXPECT_EQ(f.KindFlagsStr(), KindFlagsToStr(TMyKindFlags{mkfVerticalUp}));
}

TEST_F(FigureTest, BusFillsInItsOnColourAtBothZooms)
{
    auto *f = new TFigure(box.get());
    f->SetBounds(20, 20, f->Width(), f->Height());
    f->SetParent(box.get());
    f->SetShape(172);
    f->SetTransparent(false);
    f->SetColor(TestYellow);
    f->SetAppointment(fgaBus);
    // Checked before any colour index is set; once there is one, it decides the colour instead.
    EXPECT_EQ(f->Color_ON(), TestYellow); // no colour index: the background
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        box->SetScale(zoom);
        // A radius of 2 covers 5 by 5 pixels, so 25 means that every sampled pixel has the colour.
        EXPECT_EQ(colorNear(box.get(), f, 0.5, 0.5, 2, TestYellow), 25);
        // The colour changes after the figure became a bus, so the on colour must follow the
        // background and not keep the one from the switch.
        f->SetColor(TestBlue);
        EXPECT_EQ(colorNear(box.get(), f, 0.5, 0.5, 2, TestBlue), 25);
        // At 0.02 of the width the point lies on the outline; radius 0 samples that single pixel.
        EXPECT_EQ(colorNear(box.get(), f, 0.02, 0.5, 0, TestBlue), 1); // the outline too
        // Puts yellow back for the next zoom, and also for the index test below, where blue must
        // then come from the index alone.
        f->SetColor(TestYellow);
    }
    box->SetScale(100);
    // With a colour index of its own the bus shows that colour at once.
    f->SetNColor1(ciBlue);
    EXPECT_EQ(colorNear(box.get(), f, 0.5, 0.5, 2, TestBlue), 25);
    // A bus has two connection points.
    EXPECT_NE(f->GetAnchorPoint(0), NullPoint);
    EXPECT_NE(f->GetAnchorPoint(1), NullPoint);
    EXPECT_EQ(f->GetAnchorPoint(2), NullPoint);
}

TEST_F(FigureTest, OutlineAndFilling)
{
    auto *f = place<TFigure>(box.get(), 20, 20);
    f->SetShape(172);
    f->SetTransparent(false);
    f->SetColor(TestYellow);
    EXPECT_EQ(colorNear(box.get(), f, 0.02, 0.5, 0, TestOn), 1);
    EXPECT_EQ(colorNear(box.get(), f, 0.5, 0.5, 2, TestYellow), 25);
    // Without the outline no on colour may remain at the edge, nor anywhere in the picture.
    f->SetContour(false);
    EXPECT_EQ(colorNear(box.get(), f, 0.02, 0.5, 0, TestOn), 0);
    EXPECT_EQ(countColor(box.get(), f, f->GetPictRect(), TestOn), 0);
    // Every shape paints something at both zooms, within its picture.
    f->SetContour(true);
    for (int zoom : {100, 200}) {
        box->SetScale(zoom);
        // The threshold is low on purpose: the shapes differ widely, and this only proves that
        // each one draws its lines.
        for (int s = 171; s <= 177; ++s) {
            f->SetShape(s);
            EXPECT_GT(countColor(box.get(), f, f->GetPictRect(), TestOn), 8) << s << " at " << zoom;
        }
    }
}

// The source differs from a new figure in each property checked, so a property that is not copied
// shows up as its default.
TEST_F(FigureTest, AssignCopiesOnlyWhatTheSourceHas)
{
    TFigure src(nullptr);
    src.SetShape(175);
    src.SetPenWidth(5);
    src.SetNegative(true);
    src.SetDirection(pp90);
    src.SetContour(false);
    TFigure dst(nullptr);
    dst.Assign(&src);
    EXPECT_EQ(dst.Shape(), 175);
    EXPECT_EQ(dst.PenWidth(), 5);
    EXPECT_TRUE(dst.Negative());
    EXPECT_EQ(dst.Direction(), pp90);
    EXPECT_FALSE(dst.Contour());
    TArmature arm(nullptr);
    arm.SetPenWidth(7);
    TFigure other(nullptr);
    // An armature is no figure: its pen width of 7 is not taken over although both classes have
    // one, and the target keeps its own 2 and shape 171.
    other.Assign(&arm);
    EXPECT_EQ(other.PenWidth(), 2);
    EXPECT_EQ(other.Shape(), 171);
}

TEST_F(FigureTest, ArmatureTypes)
{
    auto *a = place<TArmature>(box.get(), 20, 20);
    struct Case {
        TArmatureType type;
        int kind;
        const char *caption;
    } cases[] = {{atFilter, 191, "Фильтр-грязевик"},
                 {atFlowmeter, 192, "Расходомерная шайба"},
                 {atCondensPot, 193, "Конденсационный горшок"}};
    for (const Case &c : cases) {
        a->SetArmatureType(c.type);
        EXPECT_EQ(a->MyKind(), c.kind);
        // The kind follows the type from 191 to 193, but the tag stays that of the class.
        EXPECT_EQ(a->MyTag_(), 191);
        EXPECT_EQ(a->KindLabel(), QString::fromUtf8(c.caption));
        for (int zoom : {100, 200}) {
            box->SetScale(zoom);
            EXPECT_GT(countColor(box.get(), a, a->GetPictRect(), TestOn), 10) << c.kind;
        }
        box->SetScale(100);
    }
    // The condensate pot's lower right half is filled, the upper left is not.
    EXPECT_GT(colorNear(box.get(), a, 0.62, 0.62, 1, TestOn), 0);
    // Both samples rely on the loop having ended with the condensate pot and the scale back at
    // 100.
    EXPECT_EQ(colorNear(box.get(), a, 0.38, 0.38, 1, TestOn), 0);
}

// Builds each mix of shape, requested appointment and direction, then the actuators and armatures:
// 56 figures, 4 actuators and 12 armatures. The running number n keeps all the names different,
// which the lookup by name below needs.
TEST_F(FigureTest, EveryShapeRoundTrips)
{
    int n = 0;
    for (int s = 171; s <= 177; ++s)
        for (TFGAppointment ap : {fgaFigure, fgaBus})
            for (int d = 0; d < 4; ++d) {
                // Rows follow the shape; columns follow direction and appointment together, so no
                // two figures share a place.
                auto *f = placeDesigning<TFigure>(box.get(), 8 + 30 * (2 * d + ap), 8 + 30 * (s - 171),
                                                  QStringLiteral("F%1").arg(++n));
                f->SetShape(s);
                // Set after the shape, since a later shape change could take it away. The coil,
                // the capacitor and the triangle refuse the bus, so these figures keep what their
                // shape gave them.
                f->SetAppointment(ap);
                f->SetDirection(TDirection(d));
                f->SetNegative(d % 2 == 1);
                // Only the coils in direction 0 get this, so the file holds figures with and
                // without it.
                f->SetRegul(s == 173 && d == 0);
                f->SetContour(d != 3);
            }
    for (int d = 0; d < 4; ++d)
        placeDesigning<TMagneticActuator>(box.get(), 260 + 30 * d, 8, QStringLiteral("M%1").arg(++n))
            ->SetDirection(TDirection(d));
    for (int t = 0; t < 3; ++t)
        for (int d = 0; d < 4; ++d) {
            auto *a = placeDesigning<TArmature>(box.get(), 260 + 30 * d, 40 + 30 * t,
                                                QStringLiteral("A%1").arg(++n));
            a->SetArmatureType(TArmatureType(t));
            a->SetDirection(TDirection(d));
            // Runs from 0 to 2, so a zero width has to come back as well.
            a->SetPenWidth(t);
        }
    auto back = expectRoundTrip(box.get());
    // Goes through the original canvas and compares with what each figure really holds, not with
    // what was asked for above, because some requests were refused.
    for (int i = 0; i < box->ComponentCount(); ++i)
        if (auto *f = dynamic_cast<TFigure *>(box->Components(i))) {
            auto *b = dynamic_cast<TFigure *>(back->FindComponent(f->Name()));
            ASSERT_TRUE(b);
            EXPECT_EQ(b->Appointment(), f->Appointment()) << f->Name().toStdString();
            // The label is not set by the test; it shows that shape and appointment were put
            // together properly after reading.
            EXPECT_EQ(b->KindLabel(), f->KindLabel());
        }
    const QString text = schemeText(writeScheme(box.get()));
    EXPECT_TRUE(text.contains(QStringLiteral("Shape = 177")));
    EXPECT_TRUE(text.contains(QStringLiteral("Appointment = fgaBus")));
    EXPECT_TRUE(text.contains(QStringLiteral("ArmatureType = atCondensPot")));
    // False is written out as well, here for the figures in even directions.
    EXPECT_TRUE(text.contains(QStringLiteral("Negative = False")));
}
