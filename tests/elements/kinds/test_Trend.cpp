// The live trend: its defaults, the layout facts (scale width, label
// decimals, too small an element), the value mapping without division by
// zero, averaging of fast samples, autoscaling, the timer, the stream and
// the settings dialog's all-or-nothing apply.

#include "KindsTestSupport.h"

#include "elements/kinds/Trend.h"
#include "elements/kinds/TrendDial.h"
#include "foundation/VexDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

namespace
{

constexpr double Second = 1.0 / 86400;

class TrendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        registerTrend();
        box = makeBox();
        t = new TTrend(box.get());
        t->SetName(QStringLiteral("Tr1"));
        t->SetParent(box.get());
        t->SetBounds(5, 5, t->Width(), t->Height());
    }
    // Width of a text in the scale font.
    int scaleWidth(const QString &text)
    {
        QImage img(1, 1, QImage::Format_RGB32);
        TCanvas c(&img);
        c.Font()->SetName(QStringLiteral("Courier New Cyr"));
        c.Font()->SetSize(8);
        c.Font()->SetCharset(RUSSIAN_CHARSET);
        const int w = c.TextWidth(text);
        c.ReleaseHandle();
        return w;
    }
    std::unique_ptr<TKindsScheme> box;
    TTrend *t = nullptr;
};

} // namespace

TEST_F(TrendTest, Defaults)
{
    TTrend free(nullptr);
    EXPECT_EQ(free.MyTag_(), 435);
    EXPECT_EQ(free.KindLabel(), QStringLiteral("Тренд"));
    EXPECT_EQ(free.Width(), 370);
    EXPECT_EQ(free.Height(), 150);
    EXPECT_EQ(free.MinValue(), 0);
    EXPECT_EQ(free.MaxValue(), 500);
    EXPECT_EQ(free.TimeView(), 300);
    EXPECT_EQ(free.Interval(), 1000u);
    EXPECT_EQ(free.TrendType(), (TTrendTypeSet{V_Top, V_Left, V_Bottom, V_Info, V_Right}));
    EXPECT_FALSE(free.Error());
    EXPECT_EQ(free.Timer(), nullptr); // no timer before a parent
    EXPECT_EQ(free.GetAnchorPoint(0), NullPoint);
    // The timer runs from the moment the element gets a parent.
    ASSERT_TRUE(t->Timer());
    EXPECT_TRUE(t->Timer()->isActive());
    EXPECT_EQ(t->Timer()->interval(), 1000);
    t->SetStop(true);
    EXPECT_FALSE(t->Timer()->isActive());
}

TEST_F(TrendTest, ValueScaleWidthAndLabelDecimals)
{
    t->SetTrendType(TTrendTypeSet{V_Top, V_Bottom, V_Info, V_Right});
    EXPECT_EQ(t->GraphRect().Left, 2); // a hidden scale is 1 pixel wide
    t->SetMinValue(-1000);
    t->SetMaxValue(500);
    t->SetTrendType(TTrendTypeSet{V_Top, V_Left, V_Bottom, V_Info, V_Right});
    const int sh = scaleWidth(QStringLiteral("Щ"));
    EXPECT_EQ(t->WidthLeftScale(), scaleWidth(QStringLiteral("1000")) + sh + 8);

    const struct {
        double max;
        int decimals;
        const char *label; // of 0.5 * max
    } cases[] = {{500, 0, "  250"}, {1, 1, "    0.5"}, {0.01, 3, "    0.005"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.max);
        t->SetMinValue(0);
        t->SetMaxValue(c.max);
        EXPECT_EQ(t->PrintMarksPoint(), c.decimals);
        EXPECT_EQ(t->ScaleLabel(c.max / 2).trimmed(), QString::fromLatin1(c.label).trimmed());
    }
}

TEST_F(TrendTest, NoDivisionByZero)
{
    // Min = Max: the mapping gives the middle of the plot.
    t->SetMinValue(7);
    t->SetMaxValue(7);
    const TRect g = t->GraphRect();
    EXPECT_GE(t->ValueToY(7), g.Top);
    EXPECT_LE(t->ValueToY(7), g.Bottom);
    EXPECT_GE(t->ValueToY(1e300), -200);
    // A time view far wider than the plot, and a plot one pixel wide.
    t->SetTimeView(3600);
    t->SetBounds(t->Left(), t->Top(), 63, 100);
    const double now = 45000;
    for (int i = 0; i < 5; ++i)
        t->TickAt(now + i * Second);
    EXPECT_FALSE(t->Error());
    // Too small: a plain field, no plot.
    t->SetBounds(t->Left(), t->Top(), 40, 40);
    EXPECT_TRUE(t->Error());
    t->TickAt(now + 10 * Second);
    // An inverted range is widened at the next rebuild.
    t->SetBounds(t->Left(), t->Top(), 370, 150);
    t->SetMaxValue(500);
    t->SetMinValue(600);
    EXPECT_DOUBLE_EQ(t->MaxValue(), 600.01);
}

TEST_F(TrendTest, FastSamplesAreAveragedIntoOnePoint)
{
    t->SetTimeView(300); // 300 s over the plot: about a second per pixel
    const double secPerPixel = 300.0 / t->GraphRect().Width();
    const double t0 = 45000;
    t->PaintLine(t0, 10);
    EXPECT_EQ(t->NumXY(), 1);
    // Two samples within one pixel: summed into the point being collected.
    t->PaintLine(t0 + 0.1 * secPerPixel * Second, 20);
    t->PaintLine(t0 + 0.2 * secPerPixel * Second, 40);
    EXPECT_EQ(t->NumXY(), 1);
    // Three pixels later: the point closes as the mean of its samples.
    t->PaintLine(t0 + 3.5 * secPerPixel * Second, 60);
    EXPECT_EQ(t->NumXY(), 2);
    EXPECT_DOUBLE_EQ(t->Point(1).Y, (20 + 40 + 60) / 3.0);
    // Snapped to whole pixels of time.
    EXPECT_NEAR((t->Point(1).X - t0) / Second / secPerPixel, 3.0, 1e-6);
    EXPECT_EQ(t->MinVal, 10);
    EXPECT_EQ(t->MaxVal, 60);
    EXPECT_EQ(t->Total(), 4);
    EXPECT_DOUBLE_EQ(t->Suma(), 130);
}

TEST_F(TrendTest, AutoScaleCases)
{
    const struct {
        double minVal, maxVal;
        double min, max;
    } cases[] = {{5, 5, 4.9, 5.1}, {5, 5.05, 4.9, 5.15}, {0, 100, -5, 105}, {-40, 0, -42, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.maxVal);
        t->MinVal = c.minVal;
        t->MaxVal = c.maxVal;
        t->AutoScale();
        EXPECT_NEAR(t->MinValue(), c.min, 1e-9);
        EXPECT_NEAR(t->MaxValue(), c.max, 1e-9);
    }
}

TEST_F(TrendTest, TicksPlotMemoryAndRestartOnNewAddress)
{
    const double now = 45000;
    t->TickAt(now);
    t->TickAt(now + 5 * Second);
    EXPECT_GT(t->OwnValue(), 0); // an unbound trend watches the program's memory
    EXPECT_GT(t->MaxXY(), 0);
    t->SetTMA(QStringLiteral("12345678"));
    t->TickAt(now + 10 * Second); // a new address only restarts
    EXPECT_EQ(t->MaxXY(), 0);
    EXPECT_EQ(t->NumXY(), 0);
    t->SetInterval(0);
    EXPECT_EQ(t->Interval(), MinTrendInterval);
    EXPECT_EQ(t->Timer()->interval(), int(MinTrendInterval));
}

TEST_F(TrendTest, StreamRoundTrip)
{
    t->SetCaption(QStringLiteral("Нагрузка Т1"));
    t->SetMinValue(-5.5);
    t->SetMaxValue(120);
    t->SetTrendType(TTrendTypeSet{V_Left, V_Bottom});
    t->SetInterval(250);
    t->SetColorGraph(clRed);
    t->SetNColor1(5);
    const QByteArray bytes = writeScheme(box.get());
    EXPECT_FALSE(schemeText(bytes).contains(QStringLiteral("NColor1"))); // not stored here
    auto back = readScheme(bytes);
    auto *r = dynamic_cast<TTrend *>(back->FindComponent(QStringLiteral("Tr1")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Caption(), QStringLiteral("Нагрузка Т1"));
    EXPECT_DOUBLE_EQ(r->MinValue(), -5.5);
    EXPECT_DOUBLE_EQ(r->MaxValue(), 120);
    EXPECT_EQ(r->TrendType(), (TTrendTypeSet{V_Left, V_Bottom}));
    EXPECT_EQ(r->Interval(), 250u);
    EXPECT_EQ(r->ColorGraph(), clRed);
    EXPECT_FALSE(r->Stop());
}

TEST_F(TrendTest, DialogAppliesAllOrNothing)
{
    TTrendDial dlg;
    dlg.LoadFrom(t);
    EXPECT_EQ(dlg.edMax->text(), QStringLiteral("500"));
    EXPECT_FALSE(dlg.cbRestart->isChecked());
    dlg.seStepX->setValue(40);
    dlg.edCaption->setText(QStringLiteral("Новый"));
    dlg.edControl->setText(QStringLiteral("1,5")); // not the program's decimal point
    {
        TScriptedAnswerer answers;
        EXPECT_FALSE(dlg.ApplyTo(t));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.LastAsked().Text.contains(QStringLiteral("1,5")));
    }
    EXPECT_EQ(t->StepHorizontalScale(), 12);
    EXPECT_TRUE(t->Caption().isEmpty());

    dlg.edControl->setText(QStringLiteral("1.5"));
    dlg.edMin->setText(QStringLiteral("200"));
    dlg.edMax->setText(QStringLiteral("100"));
    dlg.cbLeft->setChecked(false);
    EXPECT_TRUE(dlg.ApplyTo(t));
    EXPECT_EQ(t->StepHorizontalScale(), 40);
    EXPECT_EQ(t->Caption(), QStringLiteral("Новый"));
    EXPECT_DOUBLE_EQ(t->CurentValue, 1.5);
    EXPECT_DOUBLE_EQ(t->MaxValue(), 100);
    EXPECT_DOUBLE_EQ(t->MinValue(), 99.9);
    EXPECT_FALSE(t->TrendType().contains(V_Left));
    // The spin boxes hold the limits of the fields.
    EXPECT_EQ(dlg.seInterval->minimum(), 25);
    EXPECT_EQ(dlg.seTop->minimum(), 19);
}
