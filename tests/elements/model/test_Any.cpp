#include "ElementTestSupport.h"

#include "elements/model/Any.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"

#include <gtest/gtest.h>

namespace
{

class AnyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerElementModel();
        registerAny();
    }
    void SetUp() override
    {
        BuildElementMaps();
        CustomLibs->Clear();
        CustomComps->Clear();
        CustomScripts->Clear();
        any = std::make_unique<TAny>(nullptr);
        any->SetColor_ON(clRed);
    }
    void TearDown() override { finalizeSys_Obj_Utl(); }

    // The script drawn into a white W x H bitmap for Value.
    QImage draw(int W, int H, double Value = 0)
    {
        TBitmap bmp(W, H);
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, W, H));
        any->PaintToBitmap(&bmp, Value);
        lastPenWidth = bmp.Canvas()->Pen()->Width();
        return bmp.image().copy();
    }
    static TColor at(const QImage &img, int x, int y) { return pixelAt(img, x, y); }

    TScriptedAnswerer answers;
    std::unique_ptr<TAny> any;
    int lastPenWidth = 0;
};

} // namespace

TEST_F(AnyTest, EllipseFillsThePictureInTheOnColourInEveryDirection)
{
    any->TestPaintText(QStringLiteral("HEIGHT=20|WIDTH=20|BRUSH.COLOR=-1|PEN.COLOR=-1|ELLIPSE(0;0;20;20)"));
    for (TDirection d : {pp0, pp90}) {
        any->SetDirection(d);
        const QImage img = draw(40, 40);
        EXPECT_EQ(at(img, 20, 20), clRed) << d;
        EXPECT_EQ(at(img, 2, 20), clRed) << d;
        EXPECT_EQ(at(img, 20, 37), clRed) << d;
        EXPECT_EQ(at(img, 1, 1), clWhite) << d;
        EXPECT_EQ(at(img, 38, 38), clWhite) << d;
    }
    EXPECT_EQ(answers.Asked().size(), 0u);
}

TEST_F(AnyTest, DesignLineWidthScalesWithTheSmallerFactor)
{
    any->TestPaintText(QStringLiteral("HEIGHT=20|WIDTH=10|LINE1=2|PEN.WIDTH=0"));
    draw(40, 40);
    EXPECT_EQ(lastPenWidth, 4);
    any->TestPaintText(QStringLiteral("HEIGHT=20|WIDTH=10|PEN.WIDTH=7"));
    draw(40, 40);
    EXPECT_EQ(lastPenWidth, 7);
}

TEST_F(AnyTest, PartsRunByValue)
{
    // Each part paints its own column of a 40 x 10 picture.
    auto col = [](int i, const char *c) {
        return QStringLiteral("HEIGHT=10|WIDTH=40|BRUSH.COLOR=%1|PEN.COLOR=%1|RECTANGLE(%2;0;%3;10)")
            .arg(QLatin1String(c))
            .arg(i * 10)
            .arg(i * 10 + 10);
    };
    any->TestPaintText(col(0, "$FF") + "~~" + col(1, "$FF00") + "~~" + col(2, "$FF0000") + "~~" +
                       col(3, "$FF"));
    ASSERT_EQ(any->PaintPartCount(), 4);
    EXPECT_EQ(any->MinConstrValue(), 0);
    EXPECT_EQ(any->MaxConstrValue(), 1);
    struct Case {
        double value;
        bool b, c;
    } cases[] = {{0, true, false}, {1, false, true}, {5, false, false}, {0.6, false, true}};
    for (const Case &k : cases) {
        const QImage img = draw(40, 10, k.value);
        EXPECT_EQ(at(img, 5, 5), TColor(0xFF)) << k.value;
        EXPECT_EQ(at(img, 35, 5), TColor(0xFF)) << k.value;
        EXPECT_EQ(at(img, 15, 5) == TColor(0xFF00), k.b) << k.value;
        EXPECT_EQ(at(img, 25, 5) == TColor(0xFF0000), k.c) << k.value;
    }
}

TEST_F(AnyTest, HeaderSetsTheValueRangeAndGrid)
{
    any->TestPaintText(QStringLiteral("ConstrValRange=(-1,2);Grid=5##p0~~p1~~p2~~p3~~p4~~p5"));
    EXPECT_EQ(any->MinConstrValue(), -1);
    EXPECT_EQ(any->MaxConstrValue(), 2);
    EXPECT_EQ(any->Grid(), 5);
    ASSERT_EQ(any->PaintPartCount(), 6);
    EXPECT_EQ(any->GetPaintPart(1), QStringLiteral("p1"));
    EXPECT_EQ(any->GetPaintPart(5), QStringLiteral("p5"));
    EXPECT_EQ(any->GetPaintPart(6), QString());
    // A header value that is not a number reaches the caller.
    EXPECT_THROW(any->TestPaintText(QStringLiteral("Grid=x##A")), EConvertError);
}

TEST_F(AnyTest, NumbersOfTheLanguage)
{
    struct Case {
        const char *text;
        double value;
    } cases[] = {{"1,5", 1.5}, {"1.5", 1.5}, {"$FF", 255}, {"$1G", 0}, {"", 0}, {" -3 ", -3}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TAny::StrToFloat_(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_THROW(TAny::StrToFloat_(QStringLiteral("abc")), EConvertError);
    EXPECT_THROW(TAny::StrToFloat_(QStringLiteral(" ")), EConvertError);

    TPaintStatement s;
    bool bad = false;
    ASSERT_TRUE(ParsePaintStatement(QStringLiteral("ellipse(1.5; 2,5; 3 ;4)"), s, bad));
    ASSERT_EQ(s.Pnt.size(), 2u);
    EXPECT_EQ(s.Pnt[0], TPoint(2, 2)); // halves to even
    // A TEXTOUT whose text holds "=" is an unknown NAME=value: nothing, no error.
    EXPECT_FALSE(ParsePaintStatement(QStringLiteral("TEXTOUT(1;1;\"a=b\")"), s, bad));
    EXPECT_FALSE(bad);
    for (const char *refused :
         {"HEIGHT=0", "WIDTH=x", "ELLIPSE(1;2)", "MOVETO(", "PEN.STYLE=9", "LINETO(a;b)"}) {
        EXPECT_FALSE(ParsePaintStatement(QString::fromLatin1(refused), s, bad)) << refused;
        EXPECT_TRUE(bad) << refused;
    }
}

TEST_F(AnyTest, BadStatementsAreReportedOnceWhenTheTextIsSet)
{
    const QString script = QStringLiteral("HEIGHT=0|WIDTH=zz|BRUSH.COLOR=-1|ELLIPSE(0;0;20;20)");
    any->TestPaintText(script);
    EXPECT_EQ(any->BadStatementCount(), 2);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Ошибка!!!"));
    // Painting asks nothing and divides by nothing.
    draw(40, 40);
    draw(40, 40);
    TAny other(nullptr);
    other.TestPaintText(script);
    EXPECT_EQ(answers.Asked().size(), 1u);
}

TEST_F(AnyTest, OwnScriptRegistersANewLibraryKind)
{
    any->SetPaintText(QStringLiteral("HEIGHT=5|WIDTH=5"));
    EXPECT_EQ(any->CustomTag(), 1);
    EXPECT_EQ(any->MyKind(), 501);
    EXPECT_EQ(any->KindLabel(), QStringLiteral("<Новый элемент 1>"));
    // A second element with the same script takes the same kind.
    TAny b(nullptr);
    b.SetPaintText(QStringLiteral("HEIGHT=5|WIDTH=5"));
    EXPECT_EQ(b.CustomTag(), 1);
    EXPECT_EQ(CustomCompCount(), 1);
    // An unknown kind on an element without a script.
    TAny c(nullptr);
    c.SetCustomTag(42);
    EXPECT_EQ(c.KindLabel(), QStringLiteral("<Неизвестный элемент>"));
    EXPECT_TRUE(c.MyKindFlags().contains(mkfCenterLine));
}

TEST_F(AnyTest, MirroringTwiceRestores)
{
    any->SetDirection(pp90);
    any->MirrorLeftRight();
    EXPECT_TRUE(any->Negative());
    EXPECT_EQ(any->Direction(), pp270);
    any->MirrorLeftRight();
    EXPECT_FALSE(any->Negative());
    EXPECT_EQ(any->Direction(), pp90);
}
