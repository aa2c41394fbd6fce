/*
 * Checks page margins and the page setup dialog against a made-up 600 dpi printer instead of a
 * real one. The fixture installs the printer caps before a test body builds its settings, so
 * minimum margins and conversions have known pixel values. Margins go in and out in the current
 * unit, and GetPixMargin gives the same margins in pixels. Further tests turn the page, carry
 * margins from one settings object to the next through stored state, and answer the dialog with a
 * queued button.
 */
#include "OutputTestSupport.h"

#include "output/PageDialog.h"

using namespace outputtest;

namespace
{

// 600 pixels per inch, A4, 150 pixels unprintable on the left and top.
TPrinterCaps caps600()
{
    TPrinterCaps c;
    c.LogPixelsX = c.LogPixelsY = 600;
    c.PhysicalWidth = 4960;
    c.PhysicalHeight = 7016;
    c.PhysicalOffsetX = 150;
    c.PhysicalOffsetY = 150;
    // The 150 pixels are lost on both sides, hence 300. At 600 dpi the remaining 4660 pixels are
    // about 197 mm, which HorzSize repeats.
    c.HorzRes = 4960 - 300;
    c.VertRes = 7016 - 300;
    c.HorzSize = 197;
    c.VertSize = 284;
    return c;
}

struct PageSettingsTest : PrintFixture {
    void SetUp() override
    {
        PrintFixture::SetUp();
        setPrinterCapsForTesting(caps600());
    }
};

} // namespace

TEST_F(PageSettingsTest, MinimumMarginReadsInTheChosenUnit)
{
    TPageSettings s(this->box.get());
    struct Case {
        TUnit Units;
        int Left;
    };
    // The same 150 pixels in three units: a quarter inch is 6.35 mm, so 635 hundredths of a
    // millimetre or 250 thousandths of an inch.
    for (const Case &c : {Case{uPixels, 150}, Case{uMM, 635}, Case{uInches, 250}}) {
        s.SetUnits(c.Units);
        EXPECT_EQ(s.MinLeftMargin(), c.Left);
        EXPECT_EQ(s.LeftMargin(), c.Left); // raised to the minimum
    }
    s.SetUnits(uMM);
    s.SetLeftMargin(2000); // 20 mm
    s.SetUnits(uPixels);
    // 20 / 25.4 * 600 = 472.4, kept as 472.
    EXPECT_EQ(s.LeftMargin(), 472);
}

TEST_F(PageSettingsTest, MarginBelowTheMinimumIsStoredAsTheMinimum)
{
    TPageSettings s(this->box.get());
    s.SetTopMargin(20);
    EXPECT_EQ(s.TopMargin(), 150);
    s.SetTopMargin(300);
    EXPECT_EQ(s.TopMargin(), 300);
}

TEST_F(PageSettingsTest, LandscapeTurnsTheMargins)
{
    TPrinterCaps c = caps600();
    // Without an unprintable border the minimum is zero, so margins as small as 10 are not raised.
    c.PhysicalOffsetX = c.PhysicalOffsetY = 0;
    c.HorzRes = c.PhysicalWidth;
    c.VertRes = c.PhysicalHeight;
    setPrinterCapsForTesting(c);
    TPageSettings s(this->box.get());
    s.SetLeftMargin(10);
    s.SetTopMargin(20);
    s.SetRightMargin(30);
    s.SetBottomMargin(40);
    s.SetOrientation(QPageLayout::Landscape);
    // The QRect holds four margins, not an area: left takes the old top, top the old right, right
    // the old bottom and bottom the old left.
    EXPECT_EQ(s.GetPixMargin(), QRect(QPoint(20, 30), QPoint(40, 10)));
    EXPECT_EQ(s.GetPixPaperSize(), QSize(7016, 4960));
    s.SetOrientation(QPageLayout::Portrait);
    EXPECT_EQ(s.GetPixMargin(), QRect(QPoint(10, 20), QPoint(30, 40)));
}

TEST_F(PageSettingsTest, PixelsComeBackThroughTheStateFile)
{
    {
        TPageSettings s;
        s.SetUnits(uMM);
        s.SetLeftMargin(2000);
        s.SetBottomMargin(1500);
        EXPECT_EQ(s.GetPixMargin().left(), 472);
    }
    TPageSettings again;
    EXPECT_EQ(again.Units(), uMM);
    EXPECT_EQ(again.GetPixMargin().left(), 472);
    // 15 mm is 354.3 pixels.
    EXPECT_EQ(again.GetPixMargin().bottom(), 354);
    EXPECT_EQ(again.LeftMargin(), 1998); // 472 pixels read back in hundredths of a millimetre
}

TEST_F(PageSettingsTest, DialogOnlyChangesTheSettingsOnOk)
{
    TPageSettings window;
    window.SetTopMargin(400);
    for (TModalResult answer : {mrCancel, mrOk}) {
        TPageSetupDialog d;
        d.SetOptions(poMargins | poMinMargins);
        d.SetPageSetting(window);
        // The answer must be queued before Execute, which waits for it.
        answers.Queue(answer);
        const TUnit before = d.PageSetting()->Units();
        const bool ok = d.Execute();
        EXPECT_EQ(ok, answer == mrOk);
        EXPECT_EQ(d.PageSetting()->Units(), before);
        // The dialog works on its own settings; the caller copies them back after OK.
        if (ok)
            window.Assign(*d.PageSetting());
        EXPECT_EQ(window.GetPixMargin().top(), 400);
    }
}
