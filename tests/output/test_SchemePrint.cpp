/*
 * Checks what comes out of a scheme when it is printed, previewed or exported, by reading back the
 * PDF, the picture file or the dialogs that were shown. A test puts coloured elements into the
 * box, queues its answers and only then calls PrintMnemo, because that call runs through its
 * dialogs before it returns; one test drives TSchemePrintJob directly instead. The print dialog
 * takes the first answer, and the sheet question, the file name or the preview takes the next. The
 * program's printer and PrintColorMode are shared state, so several tests also check that a job
 * leaves such settings as it found them.
 */
#include "OutputTestSupport.h"

#include "editor/SchemeClasses.h"
#include "elements/kinds/Live.h"
#include "output/SchemePrint.h"
#include "platform/vcl/Streaming.h"
#include "support/SvgPicture.h"

#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPrinterInfo>
#include <QRegularExpression>

using namespace outputtest;

namespace
{

// TColor keeps red in the low byte, so the first value is a light red. Any two of these colours,
// and each of them and white, differ by 127 in at least one channel, which lets sheetOf match with
// a tolerance.
const TColor kSheetColours[4] = {0x8080FF, 0x80FF80, 0xFF8080, 0x80FFFF};

// Four quadrants of distinct colours that print on 2 x 2 sheets at 100 dpi.
struct SheetsTest : PrintFixture {
    void SetUp() override
    {
        PrintFixture::SetUp();
        add(kSheetColours[0], Rect(0, 0, 750, 1100));
        add(kSheetColours[1], Rect(750, 0, 1500, 1100));
        add(kSheetColours[2], Rect(0, 1100, 750, 2200));
        add(kSheetColours[3], Rect(750, 1100, 1500, 2200));
        ASSERT_EQ(box->HorzScrollBar()->Range(), 1500);
    }
    // Which quadrant's colour the middle of a page shows (-1 none).
    int sheetOf(const QImage &page) const
    {
        const QColor c = page.pixelColor(page.width() / 2, page.height() / 2);
        for (int i = 0; i < 4; ++i) {
            const QColor want = toQColor(kSheetColours[i]);
            if (std::abs(c.red() - want.red()) < 20 && std::abs(c.green() - want.green()) < 20 &&
                std::abs(c.blue() - want.blue()) < 20)
                return i + 1;
        }
        return -1;
    }
    // Reads the pages in file order and keeps repeats, so a second copy shows up as the same
    // numbers again.
    std::vector<int> printedSheets()
    {
        std::vector<int> sheets;
        for (int p = 1; p <= pdfPages(pdf()); ++p)
            sheets.push_back(sheetOf(pdfImage(pdf(), p)));
        return sheets;
    }
};

} // namespace

TEST_F(SheetsTest, RangeAndCopiesPrintTheChosenSheetsInOrder)
{
    struct Case {
        // From of 0 selects printing all pages; otherwise From and To are 1-based and inclusive.
        int From, To, Copies;
        std::vector<int> Sheets;
    };
    // Two copies of sheets 2 to 3 are expected as 2, 3, 2, 3: the whole range is repeated, not
    // each sheet in turn.
    const Case cases[] = {
        {0, 0, 1, {1, 2, 3, 4}},
        {2, 3, 1, {2, 3}},
        {2, 3, 2, {2, 3, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << ".." << c.To << " x" << c.Copies);
        // Without this, the PDF of the previous case could be read as the result of this one.
        QFile::remove(pdf());
        answerDialog([&c](TExtendedPrintDialog *) {
            QPrinter &p = ProgramPrinter();
            p.setPrintRange(c.From ? QPrinter::PageRange : QPrinter::AllPages);
            p.setFromTo(c.From, c.To);
            p.setCopyCount(c.Copies);
        });
        answers.Queue(mrOk); // "Печатать?"
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QStringLiteral("ПС Южная"));
        EXPECT_EQ(printedSheets(), c.Sheets);
        // The pages are already repeated in the file, yet the printer must still hold the chosen
        // copy count afterwards.
        EXPECT_EQ(ProgramPrinter().copyCount(), c.Copies);
        EXPECT_EQ(box->Scale(), 100);
    }
}

TEST_F(SheetsTest, QuestionNamesTheSheetCounts)
{
    answerDialog();
    // The print dialog is accepted and only the sheet question is refused, so the counts are
    // worked out but no file may appear.
    answers.Queue(mrCancel);
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
    // Entry 0 is the print dialog and entry 1 the question. The ASSERT stops the test before an
    // index beyond the list is read.
    ASSERT_GE(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].Text,
              QStringLiteral("Горизонталь - 2 лист.\r\nВертикаль - 2 лист.\r\nПечатать? "));
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(SheetsTest, GuidesFrameAndStampGoWhereTheSheetLies)
{
    // chk4 adds the corner guides, chk2 the frame together with its stamp.
    answerDialog([](TExtendedPrintDialog *d) {
        d->chk2->setChecked(true);
        d->chk4->setChecked(true);
    });
    answers.Queue(mrOk);
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QStringLiteral("ПС Южная"));
    ASSERT_EQ(pdfPages(pdf()), 4);
    // Sheets are numbered row by row: 1 and 2 on top, 3 and 4 below. Even numbers are thus the
    // last column and numbers above 2 the last row.
    for (int sheet = 1; sheet <= 4; ++sheet) {
        SCOPED_TRACE(sheet);
        // The checks below probe two neighbouring pixels at each edge, since rounding may move a
        // thin line by one pixel. Ten pixels from the corner is about 2.5 mm at 100 dpi, well
        // within a 5 mm arm.
        const QImage img = pdfImage(pdf(), sheet);
        ASSERT_FALSE(img.isNull());
        const int W = img.width(), H = img.height();
        // The guides' arms (5 mm long) in every corner.
        EXPECT_TRUE(dark(img, 10, 0) || dark(img, 10, 1));
        EXPECT_TRUE(dark(img, W - 10, 0) || dark(img, W - 10, 1));
        EXPECT_TRUE(dark(img, W - 1, H - 10) || dark(img, W - 2, H - 10));
        EXPECT_TRUE(dark(img, 0, H - 10) || dark(img, 1, H - 10));
        // The frame's lines: left and top on the first column and row,
        // right and bottom on the last ones only.
        const bool lastCol = sheet % 2 == 0, lastRow = sheet > 2;
        // Searches a small rectangle, both ends included, because the frame's line may fall on any
        // of the four outermost pixels. The callers probe at a third of the width or height, far
        // beyond the guides' arms, so a guide can't be taken for the frame.
        const auto lineAt = [&img](int x0, int x1, int y0, int y1) {
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    if (dark(img, x, y))
                        return true;
            return false;
        };
        EXPECT_EQ(lineAt(0, 3, H / 3, H / 3), !lastCol);
        EXPECT_EQ(lineAt(W - 4, W - 1, H / 3, H / 3), lastCol);
        EXPECT_EQ(lineAt(W / 3, W / 3, 0, 3), !lastRow);
        EXPECT_EQ(lineAt(W / 3, W / 3, H - 4, H - 1), lastRow);
        // The stamp belongs to the bottom right corner of the whole scheme, hence to sheet 4
        // alone.
        const QString text = pdfText(pdf(), sheet);
        EXPECT_EQ(text.contains(QStringLiteral("Исп.:")), sheet == 4);
        EXPECT_EQ(text.contains(QStringLiteral("Время:")), sheet == 4);
        EXPECT_EQ(text.contains(QStringLiteral("ПС Южная")), sheet == 4);
    }
}

TEST_F(PrintFixture, QuarterMillimetrePerPixelGivesTheScale)
{
    // 24 dots per millimetre: one pixel at 100 % is six printer pixels.
    TPrinterCaps caps;
    // 4800 pixels over 200 mm and 6720 over 280 mm both give 24 dots per millimetre, and 24 x 25.4
    // is about 610 dots per inch. The values have to agree with each other in this way.
    caps.HorzRes = caps.PhysicalWidth = 4800;
    caps.VertRes = caps.PhysicalHeight = 6720;
    caps.HorzSize = 200;
    caps.VertSize = 280;
    caps.LogPixelsX = caps.LogPixelsY = 610;
    setPrinterCapsForTesting(caps);
    add(clWhite, Rect(0, 0, 1000, 2500));
    answerDialog();
    int scaleAsked = 0;
    TDialogAnswer question;
    // Reads the scale while the question is open, in the middle of the job; after PrintMnemo
    // returns, a temporary zoom of the box would no longer be visible.
    question.OnDialog = [&](QDialog *) {
        scaleAsked = box->Scale();
        return mrCancel;
    };
    answers.Queue(question);
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
    // At 600 %: 5996 by 14996 printer pixels. The box draws at 100 %, the
    // painter enlarges.
    EXPECT_EQ(scaleAsked, 100);
    // 5996 / 4800 is about 1.25 and 14996 / 6720 about 2.23; both are rounded up, which gives 2
    // and 3 sheets.
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Горизонталь - 2 лист.\r\nВертикаль - 3 лист.\r\nПечатать? "));
    EXPECT_EQ(box->Scale(), 100);
}

TEST_F(PrintFixture, OrientationFollowsTheSchemeBeforeTheDialog)
{
    struct Case {
        TRect Scheme;
        QPageLayout::Orientation Want;
    };
    // A square scheme counts as portrait: only one that is wider than it is high turns the page.
    // Starting with landscape also shows that a later portrait scheme turns it back.
    const Case cases[] = {
        {Rect(0, 0, 600, 300), QPageLayout::Landscape},
        {Rect(0, 0, 400, 400), QPageLayout::Portrait},
        {Rect(0, 0, 300, 600), QPageLayout::Portrait},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Scheme.Right);
        // A fresh box for each case, as the elements of the previous one would otherwise still
        // count towards the scheme's size.
        box = std::make_unique<TMyScrollBox>(nullptr);
        add(clWhite, c.Scheme);
        // This cancels the print dialog itself, so the orientation found below must have been set
        // before the dialog opened.
        answers.Queue(mrCancel);
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
        EXPECT_EQ(ProgramPrinter().pageLayout().orientation(), c.Want);
    }
}

TEST_F(PrintFixture, MonochromeChoiceInvertsTheSwitchForTheJob)
{
    // Black while the switch is on, red otherwise: what the sheet shows is the switch.
    Probe *p = add(clRed, Rect(0, 0, 400, 400));
    // Evaluated when the element is painted, so the printed colour records the switch's value
    // during the job and not the value at setup.
    p->Fill = [] { return PrintColorMode ? clBlack : clRed; };
    // With the switch on, rb2 must turn it off for the job: Fill then returns red, which the pixel
    // below shows. Afterwards the switch has to be on again.
    PrintColorMode = true;
    answerDialog([](TExtendedPrintDialog *d) {
        d->rb2->setChecked(true);
        d->chk1->setChecked(true);
    });
    answers.Queue(mrOk);
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
    const QImage img = pdfImage(pdf(), 1);
    ASSERT_FALSE(img.isNull());
    const QColor c = img.pixelColor(50, 50);
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 60);
    EXPECT_TRUE(PrintColorMode);
}

TEST_F(PrintFixture, OnePageFitsTheSchemeAndPutsEverythingBack)
{
    add(clRed, Rect(0, 0, 3000, 1000));
    // Scale, scroll positions, colour and switch all get distinctive values, so that a job which
    // merely resets them to defaults fails the checks at the end.
    box->SetScale(150);
    box->SetHSP(7);
    box->SetVSP(9);
    box->SetColor(clYellow);
    PrintColorMode = true;
    struct Case {
        const char *Name;
        QString File;
        bool Fails;
    };
    // The second path lies in a directory that does not exist, so the job fails after the question
    // was accepted. Everything must be put back on that path too.
    const Case cases[] = {
        {"written", pdf(), false},
        {"unwritable", dir.filePath(QStringLiteral("missing/out.pdf")), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramPrinter().setOutputFileName(c.File);
        answerDialog([](TExtendedPrintDialog *d) {
            d->chk1->setChecked(true);
            d->rb2->setChecked(true);
            d->rb3->setChecked(true);
        });
        int scaleAsked = 0;
        TDialogAnswer question;
        question.OnDialog = [&](QDialog *) {
            scaleAsked = box->Scale();
            return mrOk;
        };
        answers.Queue(question);
        // A successful job adds two entries, the print dialog and the question; a third one is the
        // error report. The count is relative because the entries of earlier cases stay in the
        // list.
        const std::size_t before = answers.Asked().size();
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
        // The box draws at 100 %, the painter shrinks.
        EXPECT_EQ(scaleAsked, 100);
        EXPECT_EQ(box->Scale(), 150);
        if (!c.Fails) {
            // The wide scheme prints landscape, 1169 pixels wide at 100 dpi:
            // 3000 - 4 pixels fit at 39 %, 1168 pixels.
            const QImage page = pdfImage(pdf(), 1);
            ASSERT_FALSE(page.isNull());
            // Column 1160 tells 39 % from 38 %: 2996 pixels at 38 % would end near 1138 and leave
            // this pixel white.
            const QColor end = page.pixelColor(1160, 5);
            EXPECT_TRUE(end.red() > 200 && end.green() < 80) << "the scheme ends before the sheet's edge";
        }
        EXPECT_EQ(box->HSP(), 7);
        EXPECT_EQ(box->VSP(), 9);
        EXPECT_EQ(box->Color(), clYellow);
        EXPECT_TRUE(PrintColorMode);
        EXPECT_EQ(QFile::exists(c.File), !c.Fails);
        const bool reported = answers.Asked().size() > before + 2;
        EXPECT_EQ(reported, c.Fails);
        if (reported) {
            EXPECT_TRUE(answers.LastAsked().Text.contains(c.File));
        }
    }
}

// The preview shows what the sheet prints: the elements' outer band at the
// bottom and the right (where a caption's lower half lies) is on both.
TEST_F(PrintFixture, PreviewAndSheetDrawTheSameExtent)
{
    add(clRed, Rect(0, 0, 600, 400));
    TSchemePrintOptions options;
    options.OnePage = true;
    // The job is built without PrintMnemo, so no dialog takes part and the preview picture and the
    // sheet come from the same object and scale.
    TSchemePrintJob job(box.get(), ProgramPrinter(), options);
    job.SetPrintScale(100);
    const std::shared_ptr<QPicture> picture = job.ThemeToMetafile(QString());
    ASSERT_TRUE(picture);
    // The full 600 by 400 is expected here, whereas an exported picture leaves out the four pixels
    // of element border.
    EXPECT_EQ(picture->boundingRect(), QRect(0, 0, 600, 400));
    EXPECT_EQ(job.DrawnExtent(), QSize(600, 400));
    QImage shown(700, 500, QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter p(&shown);
    p.drawPicture(0, 0, *picture);
    p.end();
    // Each point has a coordinate in the last four pixels, past 596 or 396, and would stay white
    // if that outer band were cut off.
    for (const QPoint at : {QPoint(300, 398), QPoint(598, 200), QPoint(598, 398)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        EXPECT_EQ(shown.pixelColor(at), toQColor(clRed));
    }
    // The sheet draws them too, at 100 dpi and 100 %.
    job.PrintThemeSheets(QString(), 1, 1, 1, 1);
    const QImage page = pdfImage(pdf(), 1);
    ASSERT_FALSE(page.isNull());
    const QColor corner = page.pixelColor(598, 398);
    EXPECT_TRUE(corner.red() > 200 && corner.green() < 80) << corner.name().toStdString();
}

TEST_F(PrintFixture, NoPrinterIsReportedAndNothingPrints)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    // With an output file name QPrinter writes to that file and needs no printer; the empty name
    // takes this away, so the missing printer matters.
    ProgramPrinter().setOutputFileName(QString());
    add(clWhite, Rect(0, 0, 100, 100));
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
    // A single entry means that the message came instead of the print dialog, not after it.
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.LastAsked().Text,
              QStringLiteral("Не установлен принтер\r\nОбратитесь к Администратору"));
}

TEST_F(PrintFixture, PictureExportWritesTheChosenFormat)
{
    add(clRed, Rect(0, 0, 200, 100));
    struct Case {
        QString Name;
        QByteArray Magic;
    };
    // A name without an extension is saved as a bitmap and gets .bmp appended.
    const Case cases[] = {
        {QStringLiteral("схема.bmp"), "BM"},
        {QStringLiteral("схема.svg"), "<?xml"},
        {QStringLiteral("схема"), "BM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        answerDialog([](TExtendedPrintDialog *d) { d->chkToFile->setChecked(true); });
        // When printing to a file is chosen, the next answer is the file name instead of the reply
        // to the sheet question.
        answers.QueueText(dir.filePath(c.Name));
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
        QString written = dir.filePath(c.Name);
        if (!written.contains(QLatin1Char('.')))
            written += QStringLiteral(".bmp");
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith(c.Magic));
        if (c.Magic == "BM") {
            const QImage img = QImage::fromData(bytes, "BMP");
            EXPECT_EQ(img.size(), QSize(196, 96)); // less the element border
        } else {
            EXPECT_TRUE(bytes.contains("<svg"));
        }
        // The choice must not outlive the job, or the next print dialog would begin with output to
        // a file.
        EXPECT_FALSE(Printer_Set()->PrintDialog1->PrintToFile());
    }
}

TEST_F(PrintFixture, UnwritablePictureIsNamed)
{
    add(clRed, Rect(0, 0, 200, 100));
    // The directory does not exist, so the file can't be created; the message has to name the full
    // path.
    const QString file = dir.filePath(QStringLiteral("нет/схема.bmp"));
    answerDialog([](TExtendedPrintDialog *d) { d->chkToFile->setChecked(true); });
    answers.QueueText(file);
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
    EXPECT_TRUE(answers.LastAsked().Text.contains(file));
    EXPECT_EQ(answers.LastAsked().DlgType, mtError);
}

TEST_F(PrintFixture, PagesWiderThanSixteenBitsPlaceEverySheet)
{
    // A plotter page of 70,000 pixels at 4 dots per millimetre.
    TPrinterCaps caps;
    // 70000 pixels over 17500 mm are 4 dots per millimetre, so a scheme pixel of a quarter
    // millimetre is one printer pixel. The scheme ends near 70100, just past the first page, and
    // needs a second sheet.
    caps.HorzRes = caps.PhysicalWidth = 70000;
    caps.VertRes = caps.PhysicalHeight = 1000;
    caps.HorzSize = 17500;
    caps.VertSize = 250;
    caps.LogPixelsX = caps.LogPixelsY = 102;
    setPrinterCapsForTesting(caps);
    Probe *first = add(clRed, Rect(0, 0, 100, 100));
    // 70010 does not fit in 16 bits: it would wrap to 4474 and put the element in the wrong place.
    // Done rightly, it begins 10 pixels into sheet 2.
    Probe *second = add(clBlue, Rect(70010, 0, 70100, 100));
    int firstPaints = 0, secondPaints = 0;
    // Counting paints shows which elements a sheet draws without rendering a page this wide. Only
    // sheet 2 is printed, so the first element must not be painted at all.
    first->OnPaint = [&firstPaints] { ++firstPaints; };
    second->OnPaint = [&secondPaints] { ++secondPaints; };
    answerDialog([](TExtendedPrintDialog *) {
        ProgramPrinter().setPrintRange(QPrinter::PageRange);
        ProgramPrinter().setFromTo(2, 2);
    });
    answers.Queue(mrOk);
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
    EXPECT_EQ(answers.Asked()[1].Text,
              QStringLiteral("Горизонталь - 2 лист.\r\nВертикаль - 1 лист.\r\nПечатать? "));
    EXPECT_EQ(firstPaints, 0);
    EXPECT_EQ(secondPaints, 1);
}

// One page holds the whole scheme, its far end included, however wide the
// scheme: below the box's smallest zoom the painter shrinks the rest.
TEST_F(PrintFixture, OnePageHoldsTheWholeSchemeHoweverWide)
{
    struct Case {
        const char *Name;
        int Width;
        int Right; // where the scheme ends on the sheet
    };
    // Landscape A4 at 100 dpi is 1169 pixels wide; 60,000 pixels print at
    // the smallest whole percent.
    const Case cases[] = {
        {"150,000 px", 150000, 1169},
        {"60,000 px", 60000, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        box = std::make_unique<TMyScrollBox>(nullptr);
        box->resize(300, 200);
        box->SetColor(clWhite);
        // The scheme is red except for its last 1000 pixels. These shrink to about 8 pixels on the
        // sheet in the wide case and to 10 at 1 %.
        add(clRed, Rect(0, 0, c.Width - 1000, 20000));
        add(clBlue, Rect(c.Width - 1000, 0, c.Width, 20000)); // the far end
        QFile::remove(pdf());
        answerDialog([](TExtendedPrintDialog *d) { d->chk1->setChecked(true); });
        const std::size_t before = answers.Asked().size();
        int scaleAsked = 0;
        TDialogAnswer question;
        question.OnDialog = [&](QDialog *) {
            scaleAsked = box->Scale();
            return mrOk;
        };
        answers.Queue(question); // "Печатать?", nothing else
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
        EXPECT_EQ(scaleAsked, 100); // the painter shrinks
        // Exactly the print dialog and the question: any further entry would be an error message.
        ASSERT_EQ(answers.Asked().size(), before + 2);
        EXPECT_EQ(pdfPages(pdf()), 1);
        EXPECT_EQ(box->Scale(), 100);
        const QImage page = pdfImage(pdf(), 1);
        ASSERT_FALSE(page.isNull());
        const auto red = [&page](int x) {
            const QColor p = page.pixelColor(x, 5);
            return p.red() > 200 && p.green() < 80 && p.blue() < 80;
        };
        const auto blue = [&page](int x) {
            const QColor p = page.pixelColor(x, 5);
            return p.blue() > 200 && p.red() < 80 && p.green() < 80;
        };
        // The far end is on the sheet, the red part before it.
        EXPECT_TRUE(red(5));
        // For the 60,000 pixel scheme blue covers about columns 590 to 600, so 597 is blue and 585
        // red. For 150,000 it covers about 1161 to 1169, so 1166 is blue and 1154 red.
        EXPECT_TRUE(blue(c.Right - 3));
        EXPECT_TRUE(red(c.Right - 15));
    }
}

// A preview of a large scheme on a fine printer shows the scheme: its
// picture is drawn, not a bitmap beyond what Qt's image reader accepts.
TEST_F(PrintFixture, PreviewOnAFinePrinterShowsTheScheme)
{
    add(clRed, Rect(0, 0, 750, 1100));
    add(clBlue, Rect(750, 0, 1500, 1100));
    add(clLime, Rect(0, 1100, 1500, 2200));
    // At 1200 dpi a quarter millimetre is about 12 printer pixels, so this scheme would need a
    // bitmap of roughly 18,000 by 26,000 pixels.
    ProgramPrinter().setResolution(1200);
    answerDialog([](TExtendedPrintDialog *d) { d->chk3->setChecked(true); });
    QImage previewed;
    answers.QueueDialog([&previewed](QDialog *d) {
        // Any other dialog is cancelled without a grab, so a preview that never opens leaves the
        // image null and fails the ASSERT below.
        if (!d->inherits("TPrintPreview_form"))
            return mrCancel;
        d->resize(1000, 800);
        d->show();
        // Lets the shown form handle its pending layout and paint events before it is grabbed.
        QApplication::processEvents();
        previewed = d->grab().toImage();
        d->hide();
        return mrCancel;
    });
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
    // Set back before the ASSERT, which leaves the test at once on failure and would let the fine
    // resolution reach later tests.
    ProgramPrinter().setResolution(100);
    ASSERT_FALSE(previewed.isNull());
    // Every second pixel in both directions is sampled, so 1000 hits stand for about 4000 pixels.
    // Lime fills as much of the scheme as red and blue together, hence twice their threshold.
    int red = 0, blue = 0, lime = 0;
    for (int y = 0; y < previewed.height(); y += 2)
        for (int x = 0; x < previewed.width(); x += 2) {
            const QColor c = previewed.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
            lime += c.green() > 200 && c.red() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 1000);
    EXPECT_GT(blue, 1000);
    EXPECT_GT(lime, 2000);
    EXPECT_EQ(box->Scale(), 100);
}

// The exported picture's stamp lies under the scheme, not over its bottom.
TEST_F(PrintFixture, PictureStampCoversNoneOfTheScheme)
{
    add(clBlue, Rect(0, 0, 400, 300));
    const QString file = dir.filePath(QStringLiteral("рамка.bmp"));
    answerDialog([](TExtendedPrintDialog *d) {
        d->chkToFile->setChecked(true);
        d->chk2->setChecked(true);
    });
    answers.QueueText(file);
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QStringLiteral("ПС Южная"));
    const QImage img(file);
    ASSERT_FALSE(img.isNull());
    ASSERT_GE(img.width(), 396);
    // The scheme takes 296 rows, 300 less the border; the stamp's band must add more than 60 below
    // them.
    ASSERT_GT(img.height(), 296 + 60);
    // Inside the frame's lines every pixel of the scheme is its own blue.
    int other = 0;
    // An exact comparison is possible because a BMP keeps colours without loss. Starting at 3 and
    // ending at column 392 leaves out the frame's lines, while the rows run down to the scheme's
    // last one, where a stamp placed too high would show.
    for (int y = 3; y < 296; ++y)
        for (int x = 3; x < 392; ++x)
            other += img.pixelColor(x, y) != QColor(0, 0, 255);
    EXPECT_EQ(other, 0);
    // The stamp is written in the band below.
    int ink = 0;
    for (int y = 296; y < img.height() - 3; ++y)
        for (int x = 3; x < img.width() - 3; ++x)
            ink += dark(img, x, y);
    EXPECT_GT(ink, 50);
}

// The stamp is written in letters of about 3 mm whatever the printer's
// resolution, not in the screen font's pixels.
TEST_F(PrintFixture, StampIsReadableAtEveryResolution)
{
    add(clWhite, Rect(0, 0, 300, 200));
    // A font of 12 pixels would be about 8.6 points high at 100 dpi but only 1.4 at 600, so the
    // two resolutions together expose a size given in pixels.
    for (const int dpi : {100, 600}) {
        SCOPED_TRACE(dpi);
        QFile::remove(pdf());
        ProgramPrinter().setResolution(dpi);
        answerDialog([](TExtendedPrintDialog *d) {
            d->chk1->setChecked(true);
            d->chk2->setChecked(true);
        });
        answers.Queue(mrOk);
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QStringLiteral("ПС Южная"));
        const QString bbox =
            runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf(), QStringLiteral("-")});
        // <word xMin=".." yMin=".." xMax=".." yMax="..">Южная</word>
        const QRegularExpression word(
            QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Южная<"));
        const QRegularExpressionMatch m = word.match(bbox);
        ASSERT_TRUE(m.hasMatch()) << bbox.toStdString();
        // pdftotext gives its boxes in points of 1/72 inch whatever the printer's resolution, so
        // both passes share the same limits. The box spans the whole line height of the word,
        // which is why the upper limit lies well above 8.5.
        const double points = m.captured(2).toDouble() - m.captured(1).toDouble();
        EXPECT_GT(points, 7.0); // 3 mm letters are some 8.5 points
        EXPECT_LT(points, 14.0);
    }
    ProgramPrinter().setResolution(100);
}

// The page holds none of the editor's marks: selected elements print, show
// in the preview and go into a picture as unselected ones do, and they stay
// selected, each where it was.
TEST_F(PrintFixture, SelectedElementsOutputAsUnselectedOnes)
{
    registerSchemeClasses();
    std::vector<TMyControl *> elements;
    for (int i = 0; i < 3; ++i) {
        auto *b = new TLive(box.get());
        // The middle element is vertical, so both orientations are covered.
        b->SetShape(i == 1 ? ltLiveVertical : ltLiveHorizontal);
        b->SetParent(box.get());
        b->SetBounds(30 + 70 * i, 40, b->Width(), b->Height());
        elements.push_back(b);
    }
    QApplication::processEvents();
    // Exports under the given name and loads the result as an image; an SVG has to be rendered
    // first, so that both formats can be compared pixel by pixel.
    const auto picture = [this](const QString &Name) {
        const QString file = dir.filePath(Name);
        answerDialog([](TExtendedPrintDialog *d) { d->chkToFile->setChecked(true); });
        answers.QueueText(file);
        PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
        return Name.endsWith(QLatin1String(".svg")) ? testsupport::svgPicture(file) : QImage(file);
    };
    // Each Make runs one whole output and returns what it shows. It is called twice per kind, so
    // it must queue its own answers every time.
    struct Output {
        const char *What;
        std::function<QImage()> Make;
    };
    const Output outputs[] = {
        {"sheet",
         [this] {
             QFile::remove(pdf());
             answerDialog();
             answers.Queue(mrOk); // "Печатать?"
             PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
             return pdfImage(pdf(), 1);
         }},
        {"preview",
         [this] {
             answerDialog([](TExtendedPrintDialog *d) { d->chk3->setChecked(true); });
             QImage shown;
             answers.QueueDialog([&shown](QDialog *d) {
                 if (!d->inherits("TPrintPreview_form"))
                     return mrCancel;
                 d->resize(800, 600);
                 d->show();
                 QApplication::processEvents();
                 shown = d->grab().toImage();
                 d->hide();
                 return mrCancel;
             });
             PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
             return shown;
         }},
        {"bmp", [&] { return picture(QStringLiteral("схема.bmp")); }},
        {"svg", [&] { return picture(QStringLiteral("схема.svg")); }},
    };
    // Each element: whether it is selected, and its stream (its place among it).
    const auto state = [&elements] {
        // The selection flag is written beside the streamed properties, so a lost selection and a
        // moved element both change the text.
        QStringList r;
        for (TMyControl *e : elements) {
            TMemoryStream s;
            s.WriteComponent(e);
            r << QString::number(e->Select()) + QLatin1Char(' ') + QString::fromLatin1(s.Bytes().toHex());
        }
        return r;
    };
    for (const Output &o : outputs) {
        SCOPED_TRACE(o.What);
        // The previous round ended with the elements selected, so they are cleared before the
        // reference image is made.
        for (TMyControl *e : elements)
            e->SetSelect(false);
        const QImage plain = o.Make();
        ASSERT_FALSE(plain.isNull());
        for (TMyControl *e : elements)
            e->SetSelect(true);
        // Taken after selecting and just before the output, so that any difference found later
        // comes from the output itself.
        const QStringList before = state();
        const QImage selected = o.Make();
        EXPECT_TRUE(selected == plain) << "no selection marks";
        EXPECT_EQ(state(), before);
    }
}
