// The live figure: construction, kinds and captions, the apparatus presets
// and the flag update they share with the shape, the Pi figure's points,
// the state colour, jumper and triangle at 100 % and 200 %, and the stream.

#include "KindsTestSupport.h"

namespace
{

// Provides the registered kinds and an empty box. Tests of plain properties use a motor without
// owner on the stack; those that draw or store place one in the box.
class MotorTest : public ::testing::Test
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

TEST_F(MotorTest, ConstructionDefaults)
{
    TMotor m(nullptr);
    EXPECT_EQ(m.MyTag_(), 400);
    // MyKind refines the tag by the shape.
    EXPECT_EQ(m.MyKind(), 401);
    EXPECT_EQ(m.KindLabel(), QStringLiteral("Фигура Живая (Круг)"));
    EXPECT_EQ(m.PctWidth(), 25);
    EXPECT_EQ(m.PctHeight(), 25);
    // The flags are compared in their text form, so a failure lists them by name.
    EXPECT_EQ(m.KindFlagsStr(),
              KindFlagsToStr(TMyKindFlags{mkfElectricChain, mkfHydroChain, mkfBreaker, mkfCenterLine}));
    EXPECT_EQ(m.TypeHV(), hvHorizontal);
    EXPECT_NE(m.GetAnchorPoint(1), NullPoint);
    EXPECT_TRUE(m.Border());
    EXPECT_FALSE(m.Transparent());
    EXPECT_EQ(m.PenWidth(), 1);
    EXPECT_EQ(m.Color_Off(), clBtnFace);
    // Points 0 and 1 exist; index 2 is the first past the end.
    EXPECT_EQ(m.GetAnchorPoint(2), NullPoint);
    EXPECT_EQ(m.GetValueLabel(-1), QStringLiteral("Переход"));
    EXPECT_EQ(m.GetValueLabel(3), QStringLiteral("Неиспр."));
}

// One motor goes through the shapes in turn. The circle comes last, right after the Pi figure, to
// show that the side-line flag is dropped again and the centre-line flag returns.
TEST_F(MotorTest, KindsAndCaptions)
{
    TMotor m(nullptr);
    struct Case {
        TMotorShape shape;
        int kind;
        const char *caption;
        bool side;
    } cases[] = {{mshSquare, 402, "Фигура Живая (Прямоуг.)", false},
                 {mshRhombus, 403, "Фигура Живая (Ромб)", false},
                 {mshSki, 404, "Фигура Живая (\"Лыжи\")", false},
                 {mshPiFigure, 405, "Фигура Живая (\"Пи\")", true},
                 {mshCircle, 401, "Фигура Живая (Круг)", false}};
    for (const Case &c : cases) {
        m.SetShape(c.shape);
        EXPECT_EQ(m.MyKind(), c.kind);
        EXPECT_EQ(m.KindLabel(), QString::fromUtf8(c.caption));
        EXPECT_EQ(m.MyKindFlags().contains(mkfSideLine), c.side);
        EXPECT_EQ(m.MyKindFlags().contains(mkfCenterLine), !c.side);
    }
}

TEST_F(MotorTest, ApparatusPresetsRunTheShapeUpdate)
{
    TMotor m(nullptr);
    // Starts from the Pi figure, the one shape with the side-line flag, so a preset that changed
    // the shape without updating the flags would be noticed.
    m.SetShape(mshPiFigure);
    m.SetApparatus(apSwitch);
    // With an apparatus set, the kind comes from it and no longer from the shape, which would give
    // 402 for the square.
    EXPECT_EQ(m.MyKind(), 406);
    EXPECT_EQ(m.KindLabel(), QStringLiteral("Фигура Живая: Выключатель"));
    EXPECT_EQ(m.Shape(), mshSquare);
    EXPECT_TRUE(m.Border());
    EXPECT_EQ(m.Jumper(), jtInside);
    EXPECT_EQ(m.AddlFigure(), afNone);
    // The flags follow the square, not the Pi figure it was.
    EXPECT_TRUE(m.MyKindFlags().contains(mkfCenterLine));
    EXPECT_FALSE(m.MyKindFlags().contains(mkfSideLine));
    EXPECT_EQ(m.GetAnchorPoint(0), TPoint(m.PctLeft(), m.PctTop() + m.PctHeight() / 2));

    // The Pi figure is set again so that the second preset also starts from the wrong flags.
    m.SetShape(mshPiFigure);
    m.SetApparatus(apPump);
    EXPECT_EQ(m.MyKind(), 407);
    EXPECT_EQ(m.Shape(), mshCircle);
    EXPECT_FALSE(m.Border());
    EXPECT_EQ(m.AddlFigure(), afTriangle);
    EXPECT_EQ(m.Jumper(), jtNone);
    EXPECT_TRUE(m.MyKindFlags().contains(mkfCenterLine));
    m.SetApparatus(apUndefine);
    // Clearing the apparatus hands the kind back to the shape. The pump's circle stays, hence 401,
    // but its triangle goes.
    EXPECT_EQ(m.MyKind(), 401);
    EXPECT_EQ(m.AddlFigure(), afNone);
}

TEST_F(MotorTest, PiFigurePointsAndMirrors)
{
    TMotor m(nullptr);
    m.SetShape(mshPiFigure);
    // Read once before the loops: the expected points assume that neither pen width nor direction
    // moves the picture rectangle.
    const TRect p = m.GetPictRect();
    const int X0 = p.Left, Y0 = p.Top, W = p.Width(), H = p.Height();
    for (int pen : {1, 4}) {
        m.SetPenWidth(pen);
        // Points sit on the middle of the line, half a pen in from the edge: a pen of 4 moves them
        // by 2, a pen of 1 not at all.
        const int hp = pen == 1 ? 0 : 2; // round(0.5) = 0
        struct Case {
            TDirection d;
            TPoint p0, p1;
        } cases[] = {{pp0, {X0, Y0 + H - hp}, {X0 + W, Y0 + H - hp}},
                     {pp90, {X0 + hp, Y0}, {X0 + hp, Y0 + H}},
                     {pp180, {X0 + W, Y0 + hp}, {X0, Y0 + hp}},
                     {pp270, {X0 + W - hp, Y0 + H}, {X0 + W - hp, Y0}}};
        for (const Case &c : cases) {
            m.SetDirection(c.d);
            EXPECT_EQ(m.GetAnchorPoint(0), c.p0) << int(c.d);
            EXPECT_EQ(m.GetAnchorPoint(1), c.p1) << int(c.d);
            EXPECT_EQ(m.GetAnchorPoint(2), NullPoint);
            EXPECT_EQ(m.GetAnchorPoint(-1), NullPoint);
        }
    }
    // The Pi figure on its side is changed by the left-right mirror, from pp90 to pp270, but not
    // by the top-bottom one. The circle does turn on a top-bottom mirror, back to pp90.
    m.SetDirection(pp90);
    m.MirrorLeftRight();
    EXPECT_EQ(m.Direction(), pp270);
    m.MirrorTopBottom();
    EXPECT_EQ(m.Direction(), pp270);
    m.SetShape(mshCircle);
    m.MirrorTopBottom();
    EXPECT_EQ(m.Direction(), pp90);
    EXPECT_EQ(m.AngleRotate(), 3);
}

TEST_F(MotorTest, StateJumperAndTriangleAtBothZooms)
{
    auto *m = place<TMotor>(box.get(), 40, 40);
    m->SetApparatus(apSwitch);
    // Positions are given as fractions of the picture, so the same checks serve both zooms.
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        box->SetScale(zoom);
        m->SetOwnValue(0);
        // Off: the face in the off colour, the jumper across (horizontal).
        EXPECT_GT(colorNear(box.get(), m, 0.2, 0.2, 1, TestOff), 0);
        EXPECT_GT(colorNear(box.get(), m, 0.5, 0.5, 0, clBlack), 0);
        // Above the centre: free of black while the jumper lies across, and black once it stands
        // along at value 1.
        EXPECT_EQ(colorNear(box.get(), m, 0.5, 0.32, 0, clBlack), 0);
        m->SetOwnValue(1);
        // On: the on colour, the jumper along.
        EXPECT_GT(colorNear(box.get(), m, 0.2, 0.2, 1, TestOn), 0);
        EXPECT_GT(colorNear(box.get(), m, 0.5, 0.32, 0, clBlack), 0);
        EXPECT_EQ(colorNear(box.get(), m, 0.32, 0.5, 0, clBlack), 0);
    }
    m->SetApparatus(apPump);
    for (int zoom : {100, 200}) {
        box->SetScale(zoom);
        // A black triangle pointing right in the middle.
        EXPECT_GT(colorNear(box.get(), m, 0.55, 0.5, 1, clBlack), 0);
        // Left of the triangle, so a figure filling the whole circle would fail here.
        EXPECT_EQ(colorNear(box.get(), m, 0.3, 0.5, 1, clBlack), 0);
    }
}

// The limit is on the number of recorded drawing calls: a loop that ran once per unit of pen width
// would go far beyond 200.
TEST_F(MotorTest, HugePenWidthStaysInsideThePicture)
{
    auto *m = place<TMotor>(box.get(), 40, 40);
    for (TMotorShape s : {mshCircle, mshSquare, mshRhombus, mshSki, mshPiFigure}) {
        m->SetShape(s);
        m->SetPenWidth(65535);
        const TCanvasRecording rec = recordPaint(m);
        EXPECT_LT(rec.size(), 200u) << int(s);
        // One toggle per shape, with a recording before and after, so both border settings are
        // drawn for each of the five, whichever it starts with.
        m->SetBorder(!m->Border());
        EXPECT_LT(recordPaint(m).size(), 200u) << int(s);
    }
}

// A preset overwrites shape, border, jumper and added figure. If the reader applied it after the
// stored values, or let it win over them, the elements would come back changed.
TEST_F(MotorTest, LoadingKeepsTheStoredShape)
{
    int n = 0;
    for (TApparatus ap : {apUndefine, apSwitch, apPump})
        for (int s = 0; s < 5; ++s) {
            auto *m = placeDesigning<TMotor>(box.get(), 8 + 36 * s, 8 + 36 * int(ap),
                                             QStringLiteral("M%1").arg(++n));
            // Goes first here for the same reason: the setters below replace what the preset
            // chose.
            m->SetApparatus(ap);
            m->SetShape(TMotorShape(s));
            m->SetDirection(TDirection(s % 4));
            m->SetJumper(TJumperType(s % 3));
            m->SetAddlFigure(TAddlFigure(s % 2));
            m->SetPenWidth(1 + s % 3);
            m->SetBorder(s % 2 == 0);
            m->SetOwnValue(s % 2);
        }
    auto back = expectRoundTrip(box.get());
    // M10 is the last of the second row, apSwitch with s = 4. Its shape is therefore the Pi
    // figure, and its jumper 4 % 3 = 1, which is jtInside.
    auto *m = dynamic_cast<TMotor *>(back->FindComponent(QStringLiteral("M10")));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Apparatus(), apSwitch);
    EXPECT_EQ(m->Shape(), mshPiFigure); // not the preset square
    EXPECT_EQ(m->Jumper(), jtInside);
    const QString text = schemeText(writeScheme(box.get()));
    // A pen width of 1 is the constructor's value, and it is written all the same.
    EXPECT_TRUE(text.contains(QStringLiteral("PenWidth = 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Border = False")));
    EXPECT_TRUE(text.contains(QStringLiteral("Apparatus = apPump")));
}
