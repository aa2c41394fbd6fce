// The disconnector: construction, the two-way orientation with the picture
// swap of the editor, and the fault it mends: reading a scheme never turns or
// resizes a disconnector, whatever order its shape and size are stored in.

#include "KindsTestSupport.h"

namespace
{

// A disconnector that is in the editor's design state from its creation, as
// the elements of an editing canvas are while a scheme is read into it.
class TDesignKnife : public TOff_Knife
{
    VCL_DECLARE_CLASS(TDesignKnife, TOff_Knife)
public:
    explicit TDesignKnife(TComponent *owner) : TOff_Knife(owner) { SetDesigning(true); }
};
VCL_IMPLEMENT_CLASS(TDesignKnife)

class OffKnifeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        RegisterClass(TDesignKnife::StaticClass());
        box = makeBox();
        e = place<TOff_Knife>(box.get(), 10, 10, "K1");
    }
    TColor at(int x, int y) { return probe(box.get(), e, x, y); }
    std::unique_ptr<TKindsScheme> box;
    TOff_Knife *e = nullptr;
};

QByteArray textToScheme(const QString &text)
{
    TMemoryStream in, out;
    in.SetBytes(text.toUtf8());
    ObjectTextToResource(&in, &out);
    return out.Bytes();
}

} // namespace

TEST_F(OffKnifeTest, ConstructionDefaults)
{
    TOff_Knife k(nullptr);
    expectDefaults(&k,
                   {210, "Разъединитель", 20, 14, TMyKindFlags{mkfElectricChain, mkfBreaker, mkfCenterLine},
                    2, ltOff_KnifeHorizontal, pp0, hvHorizontal});
    EXPECT_EQ(k.Priority, 60);
    // The value texts follow the drawing, which is closed at exactly 1 only.
    const std::pair<double, const char *> labels[] = {{0, "Откл."},       {1, "Вкл."},      {-1, "Переход"},
                                                      {0.999, "Неиспр."}, {0.4, "Неиспр."}, {2, "Неиспр."}};
    for (const auto &[v, label] : labels)
        EXPECT_EQ(k.GetValueLabel(v), QString::fromUtf8(label)) << v;
}

TEST_F(OffKnifeTest, ShapeChangeSwapsThePictureOnlyInDesignState)
{
    e->SetShape(ltOff_KnifeVertical);
    EXPECT_EQ(e->Direction(), pp90);
    EXPECT_EQ(e->PctWidth(), 20); // not designing: only turned
    e->SetShape(ltOff_KnifeHorizontal);
    e->SetDesigning(true);
    e->SetDirection(pp270);
    EXPECT_EQ(e->Shape(), ltOff_KnifeVertical);
    EXPECT_EQ(e->PctWidth(), 14);
    EXPECT_EQ(e->PctHeight(), 20);
    EXPECT_EQ(e->Height(), 20 + 2 * ElementBorderWidth);
    e->SetShapeValue(7); // outside 0..1: vertical, unchanged
    EXPECT_EQ(e->PctHeight(), 20);
    e->SetDirection(pp0);
    EXPECT_EQ(e->PctWidth(), 20);
    EXPECT_EQ(e->PctHeight(), 14);
}

TEST_F(OffKnifeTest, AnchorPointsPerOrientation)
{
    EXPECT_EQ(e->GetAnchorPoint(0), TPoint(4, 11));
    EXPECT_EQ(e->GetAnchorPoint(1), TPoint(23, 11));
    e->SetDesigning(true);
    e->SetShape(ltOff_KnifeVertical);
    EXPECT_EQ(e->GetAnchorPoint(0), TPoint(11, 4));
    EXPECT_EQ(e->GetAnchorPoint(1), TPoint(11, 23));
}

TEST_F(OffKnifeTest, ReadingKeepsShapeAndSizeInAnyPropertyOrder)
{
    // The same vertical disconnector, its shape stored after and before its size.
    const QString geometry =
        QStringLiteral("    Left = 10\n    Top = 10\n    Width = 22\n    Height = 28\n"
                       "    PctLeft = 4\n    PctTop = 4\n    PctWidth = 14\n    PctHeight = 20\n");
    const QString shape = QStringLiteral("    Shape = ltOff_KnifeVertical\n");
    const QString text = QStringLiteral("object TKindsScheme\n  object K1: TDesignKnife\n") + geometry +
                         shape + QStringLiteral("  end\n  object K2: TDesignKnife\n") + shape + geometry +
                         QStringLiteral("  end\nend\n");
    auto back = readScheme(textToScheme(text));
    ASSERT_EQ(back->ComponentCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto *k = dynamic_cast<TOff_Knife *>(back->Components(i));
        ASSERT_TRUE(k);
        ASSERT_TRUE(k->IsDesigning());
        SCOPED_TRACE(k->Name().toStdString());
        EXPECT_EQ(k->Shape(), ltOff_KnifeVertical);
        EXPECT_EQ(k->Direction(), pp90);
        EXPECT_EQ(k->GetPictRect(), TRect(4, 4, 18, 24));
        EXPECT_EQ(k->BoundsRect(), TRect(10, 10, 32, 38));
    }
    // And it is written back as it was read.
    const QByteArray once = writeScheme(back.get());
    EXPECT_EQ(writeScheme(readScheme(once).get()), once);
}

TEST_F(OffKnifeTest, KnifeClosedOnlyWhenExactlyOn)
{
    // Horizontal picture (4, 4)-(24, 18): the blade across at x 12..15 when open,
    // a band along the axis at y 9..12 when closed.
    struct Case {
        double v;
        bool closed;
        TColor color;
    } cases[] = {{1, true, TestOn}, {0, false, TestOff}, {-1, false, TestOff}, {2, false, TestOn}};
    for (const Case &c : cases) {
        e->SetOwnValue(c.v);
        SCOPED_TRACE(c.v);
        EXPECT_EQ(colorName(at(13, 5)), colorName(c.closed ? clWhite : c.color));
        EXPECT_EQ(colorName(at(9, 10)), colorName(c.closed ? c.color : clWhite));
    }
    // Vertical at double zoom: the band along the axis when closed, the blade across when open.
    e->SetDesigning(true);
    e->SetShape(ltOff_KnifeVertical);
    box->SetScale(200);
    const TRect p = e->GetPictRect();
    const int cx = (p.Left + p.Right) / 2, cy = (p.Top + p.Bottom) / 2;
    e->SetOwnValue(1);
    EXPECT_EQ(at(cx, p.Top + 12), TestOn);
    EXPECT_EQ(at(p.Left + 3, cy), clWhite);
    e->SetOwnValue(0);
    EXPECT_EQ(at(cx, p.Top + 12), clWhite);
    EXPECT_EQ(at(p.Left + 3, cy), TestOff);
}

TEST_F(OffKnifeTest, NotNormalAddsAWhiteFrameAndStubsTakeTheSymbolColour)
{
    box->SetColor(clSilver);
    e->SetOwnValue(1);
    e->SetLegsSize(4);
    // Stubs in the knife's colour at the axis, two pixels thick.
    EXPECT_EQ(at(5, 11), TestOn);
    EXPECT_EQ(at(5, 13), clSilver);
    e->SetclState({clsVisible, clsNotNorm});
    const TRect p = DeflateByLegs(e->GetPictRect(), 4, hvHorizontal);
    EXPECT_EQ(at(p.Left + 6, p.Top), clWhite);
}

TEST_F(OffKnifeTest, StoredPropertiesRoundTrip)
{
    e->SetDesigning(true);
    e->SetShape(ltOff_KnifeVertical);
    e->SetLegsSize(2);
    e->SetOwnValue(1);
    const QByteArray first = writeScheme(box.get());
    const QString text = schemeText(first);
    EXPECT_FALSE(text.contains(QStringLiteral("Direction")));
    EXPECT_TRUE(text.contains(QStringLiteral("LegsSize = 2")));
    auto back = readScheme(first);
    auto *k = dynamic_cast<TOff_Knife *>(back->FindComponent(QStringLiteral("K1")));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->Shape(), ltOff_KnifeVertical);
    EXPECT_EQ(k->LegsSize(), 2);
    EXPECT_EQ(k->GetPictRect(), e->GetPictRect());
    EXPECT_EQ(writeScheme(back.get()), first);
}
