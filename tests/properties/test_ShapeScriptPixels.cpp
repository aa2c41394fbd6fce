// The picture editor's round trip: a script opened and saved unchanged draws
// the same pixels as the element drew it before.

#include "PropertiesTestSupport.h"

#include "foundation/VexDialogs.h"
#include "properties/ShapeScript.h"

#include <gtest/gtest.h>

namespace
{

QImage drawScript(const QString &Script)
{
    TAny any(nullptr);
    any.SetColor_ON(clRed);
    any.TestPaintText(Script);
    TBitmap bmp(120, 120);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(TRect(0, 0, 120, 120));
    any.PaintToBitmap(&bmp, 0);
    return bmp.image().copy();
}

QString savedUnchanged(const QString &Body)
{
    TShapePicture p;
    p.ReadTexts({Body}, 0);
    return StoredScript(0, 0, 20, p.TranslateLines(0));
}

} // namespace

TEST(ShapeScriptPixels, AnUnchangedRoundTripDrawsTheSamePixels)
{
    registerForPropertyTests();
    TScriptedAnswerer answers;
    const QString head = QStringLiteral("Height=100 | Width=100 | Line1=10 | Line2=15 | Line3=20 | ");
    const QString cases[] = {
        // A text under a rectangle stays under it.
        head + QStringLiteral("TextOut(30;40;\"ТЕКСТ\") | Brush.Color=255 | Brush.Style=0 | "
                              "Rectangle(10;10;90;90) | TextOut(20;92;\"Над\")"),
        // No pen width anywhere: the lines keep the canvas's width.
        head + QStringLiteral("MoveTo(10;50) | LineTo(90;50) | Ellipse(20;20;40;40)"),
        // Values of exactly -100 on the first shape.
        head + QStringLiteral("Brush.Color=-100 | Pen.Color=-100 | Pen.Width=3 | Rectangle(10;10;60;60)"),
        // Pen and brush changes after the last shape, before a text and between a line's points.
        head + QStringLiteral("Pen.Width=5 | MoveTo(10;10) | Pen.Color=255 | LineTo(90;90) | Brush.Color=65280 | "
                              "TextOut(10;60;\"Т\") | Rectangle(50;10;80;40) | Pen.Color=16711680"),
    };
    const QImage blank = drawScript(QStringLiteral("ConstrValRange=(0,-1); Grid=20##") + head);
    for (const QString &body : cases) {
        SCOPED_TRACE(body.toStdString());
        const QString original = QStringLiteral("ConstrValRange=(0,-1); Grid=20##") + body;
        const QString saved = savedUnchanged(body);
        ASSERT_NE(drawScript(original), blank) << "the case draws something";
        EXPECT_EQ(drawScript(saved), drawScript(original)) << saved.toStdString();
        // And a second round trip writes the same text.
        EXPECT_EQ(savedUnchanged(saved.section(QStringLiteral("##"), 1)), saved);
    }
    EXPECT_FALSE(savedUnchanged(cases[1]).contains(QStringLiteral("Pen.Width")));
    EXPECT_TRUE(savedUnchanged(cases[2]).contains(QStringLiteral("Pen.Color=-100")));
}
