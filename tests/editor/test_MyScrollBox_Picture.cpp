#include "editor/MyScrollBox.h"
#include "editor/Srv.h"
#include "elements/model/MyComp.h"
#include "foundation/db/LoginType.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Streaming.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QPainter>

namespace
{

class Fill : public TControl
{
public:
    Fill(TComponent *owner, TColor colour, const TRect &bounds) : TControl(owner), Colour(colour)
    {
        SetBoundsRect(bounds);
    }
    TColor Colour;
    void Paint() override
    {
        Canvas()->Brush()->SetColor(Colour);
        Canvas()->FillRect(Rect(0, 0, Width(), Height()));
    }
};

// A framed body with a caption that runs past the element's right edge.
class Mark : public TControl
{
public:
    Mark(TComponent *owner, TColor colour, const TRect &bounds) : TControl(owner), Colour(colour)
    {
        SetBoundsRect(bounds);
    }
    TColor Colour;
    void Paint() override
    {
        Canvas()->Pen()->SetColor(clBlack);
        Canvas()->Brush()->SetColor(Colour);
        Canvas()->Rectangle(0, 0, Width() - 2, Height() - 2);
        Canvas()->Ellipse(3, 3, Width() - 5, Height() - 5);
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->TextOut(2, 2, QStringLiteral("Q12 яч."));
    }
};

struct PictureTest : ::testing::Test {
    std::unique_ptr<TMyScrollBox> box;
    Fill *red = nullptr;
    int savedBorder = ElementBorderWidth;
    void SetUp() override
    {
        ElementBorderWidth = 4;
        UserAllName = QStringLiteral("Иванов И.И.");
        box = std::make_unique<TMyScrollBox>(nullptr);
        box->SetColor(clWhite);
        red = new Fill(box.get(), clRed, Rect(0, 0, 404, 304)); // the box owns it
        red->SetParent(box.get());
        QApplication::processEvents();
    }
    // The red element's bounds, the scheme's extent following.
    void setBounds(int Left, int Top, int Width, int Height)
    {
        red->SetBounds(Left, Top, Width, Height);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        box.reset();
        ElementBorderWidth = savedBorder;
        UserAllName.clear();
    }
};

} // namespace

TEST_F(PictureTest, PictureIsTheSchemeLessTheBorderAndIsKept)
{
    ASSERT_EQ(box->HorzScrollBar()->Range(), 404);
    TBitmap *first = box->ThemeToBmp(QString(), false);
    EXPECT_EQ(first->Width(), 400);
    EXPECT_EQ(first->Height(), 300);
    EXPECT_EQ(first->image().pixelColor(399, 299), QColor(Qt::red));
    EXPECT_EQ(box->ThemeToBmp(QStringLiteral("ПС"), true), first);
}

// The stamp's box sits in the bottom right corner of a band under the
// scheme, so it covers none of the scheme.
TEST_F(PictureTest, StampBoxSitsInTheBottomRightCornerUnderTheScheme)
{
    TBitmap *bmp = box->ThemeToBmp(QStringLiteral("ПС Южная 110 кВ"), true);
    const QImage img = bmp->image();
    ASSERT_EQ(img.width(), 400);
    ASSERT_GE(img.height(), 300 + 65);
    EXPECT_EQ(img.pixelColor(390, 295), QColor(Qt::red));
    // The stamp's widest line decides where its box starts.
    int w = 0;
    for (const QString &l : SchemeStampLines(QStringLiteral("ПС Южная 110 кВ"), QDateTime::currentDateTime()))
        w = std::max(w, bmp->Canvas()->TextWidth(l));
    const int X0 = img.width() - 31 - w, Y0 = img.height() - 65;
    EXPECT_GT(Y0, 300);
    const auto isBlack = [&img](int x, int y) { return img.pixelColor(x, y).lightness() < 60; };
    EXPECT_TRUE(isBlack(X0, Y0 + 40) || isBlack(X0 + 1, Y0 + 40) || isBlack(X0 - 1, Y0 + 40));
    EXPECT_TRUE(isBlack(X0 + 5, Y0) || isBlack(X0 + 5, Y0 + 1) || isBlack(X0 + 5, Y0 - 1));
    EXPECT_FALSE(isBlack(X0 - 4, Y0 + 40));
    EXPECT_FALSE(isBlack(X0 + 5, Y0 - 4));
    // The frame along the picture's edge.
    EXPECT_TRUE(isBlack(1, 150));
    EXPECT_TRUE(isBlack(200, 1));
}

TEST_F(PictureTest, StampLinesNameTheUserAndTheTime)
{
    const QDateTime at(QDate(2026, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(SchemeStampLines(QStringLiteral("ПС"), at),
              QStringList({QStringLiteral("ПС"), QStringLiteral("Исп.: Иванов И.И."), QStringLiteral("Дата: 05.03.2026"),
                           QStringLiteral("Время: 07:08:09")}));
}

TEST_F(PictureTest, WebPictureIsThePictureWithoutFrame)
{
    TMemoryStream jpeg;
    ASSERT_TRUE(MakeSchemeJpeg(box.get(), &jpeg));
    const QImage img = QImage::fromData(QByteArray(jpeg.Memory(), int(jpeg.Size())), "JPEG");
    EXPECT_EQ(img.size(), QSize(400, 300));
    // No frame: the corner keeps the scheme's colour.
    EXPECT_GT(img.pixelColor(1, 150).red(), 200);
}

namespace
{

// The box painting every control once into an image of Size, as it repaints
// its view: what the picture must show pixel for pixel.
QImage repaint(TMyScrollBox *Box, const QSize &Size)
{
    QImage img(Size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    Box->PaintControls(p, QRect(QPoint(0, 0), Size));
    return img;
}

} // namespace

// The picture is the scheme as the box paints it, also after the scheme has
// changed size or colour between pictures, on a background that is not white.
TEST_F(PictureTest, PictureIsTheBoxsRepaintPixelForPixel)
{
    box->SetColor(clTeal);
    for (int i = 0; i < 12; ++i)
        (new Mark(box.get(), i % 2 ? clYellow : clFuchsia,
                  Rect(20 + i * 29, 15 + i * 21, 60 + i * 29, 45 + i * 21)))
            ->SetParent(box.get());
    QApplication::processEvents();
    QSize size;
    const auto expectRepaint = [this, &size](const char *when) {
        const QImage picture =
            box->ThemeToBmp(QString(), false)->image().convertToFormat(QImage::Format_RGB32);
        size = picture.size();
        EXPECT_TRUE(picture == repaint(box.get(), size)) << when;
    };
    expectRepaint("first");
    EXPECT_EQ(size, QSize(400, 300));
    expectRepaint("again");
    setBounds(0, 0, 600, 500);
    expectRepaint("larger");
    EXPECT_EQ(size, QSize(596, 496));
    setBounds(0, 0, 50, 40);
    expectRepaint("smaller");
    EXPECT_LT(size.width(), 400);
    box->SetColor(clNavy);
    expectRepaint("another colour");
}

// With the frame the picture grows a band under the scheme and, for a narrow
// scheme, a strip beside it; both take the box's colour, not what the memory
// held.
TEST_F(PictureTest, BandAndStripAroundTheSchemeTakeTheBoxsColour)
{
    box->SetColor(clOlive);
    setBounds(0, 0, 44, 34);
    for (int pass = 0; pass < 2; ++pass) {
        const QImage img = box->ThemeToBmp(QStringLiteral("ПС Южная 110 кВ"), true)->image();
        const QSize scheme = SchemePictureSize(box.get());
        ASSERT_EQ(scheme, QSize(40, 30));
        ASSERT_GT(img.width(), scheme.width() + 40);
        const QColor olive(0x80, 0x80, 0);
        EXPECT_EQ(img.pixelColor(20, 15), QColor(Qt::red));
        EXPECT_EQ(img.pixelColor(scheme.width() + 10, 15), olive);
        EXPECT_EQ(img.pixelColor(scheme.width() + 30, scheme.height() - 1), olive);
        EXPECT_EQ(img.pixelColor(20, scheme.height()), olive);
        EXPECT_EQ(img.pixelColor(img.width() - 40, 10), olive);
        // The part of the picture that is scheme is the repaint.
        EXPECT_TRUE(img.copy(QRect(QPoint(3, 3), scheme - QSize(3, 3))) ==
                    repaint(box.get(), scheme).copy(QRect(QPoint(3, 3), scheme - QSize(3, 3))));
    }
}
