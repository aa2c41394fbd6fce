#include "editor/MyScrollBox.h"
#include "editor/Srv.h"
#include "elements/model/MyComp.h"
#include "foundation/db/LoginType.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Streaming.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>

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

struct PictureTest : ::testing::Test {
    std::unique_ptr<TMyScrollBox> box;
    int savedBorder = ElementBorderWidth;
    void SetUp() override
    {
        ElementBorderWidth = 4;
        UserAllName = QStringLiteral("Иванов И.И.");
        box = std::make_unique<TMyScrollBox>(nullptr);
        box->SetColor(clWhite);
        (new Fill(box.get(), clRed, Rect(0, 0, 404, 304)))->SetParent(box.get());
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
