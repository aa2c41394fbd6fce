/*
 * Prints the scheme shown on a canvas, on a grid of sheets or fitted to one sheet, or saves it as
 * a BMP or SVG picture. PrintMnemo shows the dialog, turns its answers into options and a sheet
 * range, and runs a TSchemePrintJob while two keeper objects hold the canvas state and colours to
 * put back. The job's scale is the box's zoom times FFactor, the factor handed to the painter.
 * Sheet counts, the preview and the sheets all depend on that product, so the zoom and the factor
 * must be settled before any extent is measured or drawn.
 */
#include "output/SchemePrint.h"

#include "editor/MyScrollBox.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "output/Print_preview.h"
#include "output/Printer_Set.h"
#include "output/Printers.h"
#include "output/WithoutSelection.h"
#include "platform/core/IniFile.h"
#include "platform/db/OracleSession.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRadioButton>
#include <QSvgGenerator>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{

// The height of the stamp's letters on paper, in millimetres.
constexpr double StampLetterMm = 3.0;

// What a print job changes on the canvas, put back on every way out.
class TBoxStateKeeper
{
public:
    // Keeps the pointer only, so the box must outlive the keeper.
    explicit TBoxStateKeeper(TMyScrollBox *Box)
        : FBox(Box), FScale(Box->Scale()), FHSP(Box->HSP()), FVSP(Box->VSP()), FPos(Box->ScrollPositions())
    {
    }
    // The zoom goes back first and the offsets and scroll positions after it, so whatever the zoom
    // setter does to them is overwritten by the saved values.
    ~TBoxStateKeeper()
    {
        FBox->SetScale(FScale);
        FBox->SetHSP(FHSP);
        FBox->SetVSP(FVSP);
        FBox->HorzScrollBar()->SetPosition(FPos.X);
        FBox->VertScrollBar()->SetPosition(FPos.Y);
    }
    TBoxStateKeeper(const TBoxStateKeeper &) = delete;
    TBoxStateKeeper &operator=(const TBoxStateKeeper &) = delete;

private:
    TMyScrollBox *FBox;
    int FScale, FHSP, FVSP;
    TPoint FPos;
};

// The job's colours: white background and the inverted monochrome switch.
class TBoxColourKeeper
{
public:
    // FColor is read in the initialiser list, before the body turns the background white. The
    // monochrome switch is a global that is flipped, not set: a canvas already in monochrome
    // prints in its colours, and the other way round.
    TBoxColourKeeper(TMyScrollBox *Box, const TSchemePrintOptions &Options)
        : FBox(Box), FColor(Box->Color()), FOptions(Options)
    {
        if (FOptions.Transparent)
            FBox->SetColor(clWhite);
        if (FOptions.Mono) {
            PrintColorMode = !PrintColorMode;
            FBox->ColorChanged();
        }
    }
    // Flipping a second time restores the switch only if nothing else changed it during the job.
    // The same options copy decides what is undone, so just what the constructor changed is put
    // back.
    ~TBoxColourKeeper()
    {
        if (FOptions.Transparent)
            FBox->SetColor(FColor);
        if (FOptions.Mono) {
            PrintColorMode = !PrintColorMode;
            FBox->ColorChanged();
        }
    }
    TBoxColourKeeper(const TBoxColourKeeper &) = delete;
    TBoxColourKeeper &operator=(const TBoxColourKeeper &) = delete;

private:
    TMyScrollBox *FBox;
    TColor FColor;
    TSchemePrintOptions FOptions;
};

} // namespace

// The tests run from left to right, so a null box or a missing map gives false before anything is
// called through it.
bool ShowsMapUnderlay(TMyScrollBox *Box)
{
    return Box && Box->UseGISMap() && Box->GISMap() && Box->GISMap()->HasMap();
}

// The job works on this copy, so later changes in the dialog do not reach it. With both Mono and
// Transparent false, the canvas keeps its own colours.
TSchemePrintOptions SchemePrintOptions(const TExtendedPrintDialog &Dialog)
{
    TSchemePrintOptions o;
    o.Mono = Dialog.rb2->isChecked();
    o.Transparent = Dialog.rb3->isChecked();
    o.OnePage = Dialog.chk1->isChecked();
    o.Frame = Dialog.chk2->isChecked();
    o.Preview = Dialog.chk3->isChecked();
    o.Guides = Dialog.chk4->isChecked();
    o.ToFile = Dialog.PrintToFile();
    return o;
}

void PrintMnemo(TMyScrollBox *Box, const QString &AName, const QString &DocName)
{
    TPrinter_Set *ps = Printer_Set();
    ps->Name_Program = AName;
    TExtendedPrintDialog *d = ps->PrintDialog1;
    d->setOption(QAbstractPrintDialog::PrintPageRange, true);
    d->setOption(QAbstractPrintDialog::PrintToFile, true);
    // Only a limit of zero is replaced: 0 and 0 become 1 and 100, while 1 and 40 stay as they are.
    if (d->minPage() == 0 || d->maxPage() == 0)
        d->setMinMax(d->minPage() == 0 ? 1 : d->minPage(), d->maxPage() == 0 ? 100 : d->maxPage());
    QPrinter &printer = ProgramPrinter();
    // Landscape is chosen only for a scheme strictly wider than it is high; equal ranges give
    // portrait. This happens before the dialog opens, and only with a printer installed.
    if (PrinterInstalled())
        printer.setPageOrientation(Box->VertScrollBar()->Range() < Box->HorzScrollBar()->Range()
                                       ? QPageLayout::Landscape
                                       : QPageLayout::Portrait);
    if (!ps->Print_Dialog_())
        return;
    const TSchemePrintOptions options = SchemePrintOptions(*d);
    TSchemePrintJob job(Box, printer, options);
    // The range is counted in sheets of the grid, from 1. A page range is mended where needed: 0
    // to 0 becomes 1 to 1, and 5 to 2 becomes 5 to 5. Selection and current page both mean the
    // first sheet.
    switch (printer.printRange()) {
    case QPrinter::AllPages:
        job.FirstPage = 1;
        job.LastPage = INT_MAX; // every sheet of the grid
        break;
    case QPrinter::Selection:
    case QPrinter::CurrentPage:
        job.FirstPage = job.LastPage = 1;
        break;
    case QPrinter::PageRange:
        job.FirstPage = std::max(1, printer.fromPage());
        job.LastPage = std::max(job.FirstPage, printer.toPage());
        break;
    }
    {
        // The keepers stand outside the try block, so they put the canvas back after success and
        // after a reported error alike. They are destroyed in reverse order, colours first.
        const TBoxStateKeeper state(Box);
        const TBoxColourKeeper colours(Box, options);
        try {
            if (options.ToFile)
                job.SaveThemePicture(DocName);
            else
                job.PrintThemePages(DocName);
        } catch (const std::exception &e) {
            const QString text =
                options.ToFile ? ExceptionText(e) : PrintFailedText(printer, ExceptionText(e));
            MessageDlgAtMouse(text, mtError, {mbOK}, 0);
        }
    }
    // The dialog belongs to the shared printer settings and outlives this call, so the file switch
    // is cleared for the next print.
    d->SetPrintToFile(false);
}

// Whether a map fixes the zoom is decided once, here. FFactor starts at 1, so the job's scale is
// at first just the box's zoom.
TSchemePrintJob::TSchemePrintJob(TMyScrollBox *Box, QPrinter &Printer, const TSchemePrintOptions &Options)
    : FBox(Box), FPrinter(Printer), FOptions(Options), FFixedZoom(ShowsMapUnderlay(Box))
{
}

// The box itself is not touched. With the box at 100, a scale of 250 gives the factor 2.5; with
// the box at 50 it gives 5. A later change of the box's zoom shifts PrintScale, so this must then
// be called again.
void TSchemePrintJob::SetPrintScale(double Percent)
{
    // The painter enlarges or shrinks what the box draws: zoomed for the
    // paper instead, the elements would keep their one-pixel edges and slots,
    // which vanish at a printer's resolution.
    FFactor = Percent / std::max(1, FBox->Scale());
}

double TSchemePrintJob::PrintScale() const
{
    return FBox->Scale() * FFactor;
}

namespace
{
// A size of scheme pixels at a factor, in printer pixels.
QSize scaledSize(const QSize &s, double Factor)
{
    // Sizes round up, so a partly covered printer pixel counts as a whole one. The result stays
    // between 1 and a quarter of the int range, which leaves room for adding coordinates.
    const auto scaled = [Factor](int v) {
        return int(std::clamp<double>(CeilEps(v * Factor), 1, std::numeric_limits<int>::max() / 4));
    };
    return Factor == 1 ? s : QSize(scaled(s.width()), scaled(s.height()));
}

// The part of the scheme a sheet draws: everything up to the elements' far
// edges, their outer band included (where a caption may reach).
QSize drawnSchemeSize(TMyScrollBox *Box)
{
    return QSize(std::max(1, Box->HorzScrollBar()->Range()), std::max(1, Box->VertScrollBar()->Range()));
}
} // namespace

// Measured at the box's present zoom and then multiplied: a picture of 1000 by 500 at the factor
// 2.5 gives 2500 by 1250.
QSize TSchemePrintJob::Extent() const
{
    return scaledSize(SchemePictureSize(FBox), FFactor);
}

QSize TSchemePrintJob::DrawnExtent() const
{
    return scaledSize(drawnSchemeSize(FBox), FFactor);
}

namespace
{
// The one-page scale for a factor k of 100 %: the whole percent below it,
// or k itself where no whole percent is small enough.
double onePageScale(double Percent)
{
    // The result is strictly below the limit, so that rounding cannot push the scheme over the
    // sheet's edge: 73.4 gives 73, and exactly 80 gives 79. Below MinBoxScale the unrounded
    // percentage is used.
    const int whole = CeilEps(Percent) - 1;
    return whole >= TMyScrollBox::MinBoxScale ? whole : Percent;
}
} // namespace

// The scale is fitted to the paper first, then the sheets are counted, then the user may stop at
// the preview or the question, and only after that does anything go to the printer.
void TSchemePrintJob::PrintThemePages(const QString &DocName)
{
    Printer_Set()->Name_Program = FBox->Name();
    const TBoxStateKeeper keep(FBox);
    // The scheme is drawn as at 100 %, from the elements' own rectangles; a
    // map and its bound elements stay at the box's zoom.
    const double zoom = PrintScale();
    // The zoom was read before this change, and SetPrintScale then splits it anew. A box at 50
    // goes to 100 with the factor 0.5, so the job's scale is still 50. A map scheme stays at 50
    // with the factor 1.
    if (!FFixedZoom)
        FBox->SetScale(100);
    SetPrintScale(zoom);
    const double saved = PrintScale();
    const TPrinterCaps c = PrinterCaps(FPrinter);
    const int PW = c.HorzRes, PH = c.VertRes;
    // These four sizes are divisors or dividends in all the scale sums below, so a printer
    // reporting zero is refused here.
    if (PW <= 0 || PH <= 0 || c.HorzSize <= 0 || c.VertSize <= 0)
        throw Exception(QStringLiteral("Принтер не сообщил размеров листа"));
    // Printer pixels per millimetre, the denser axis deciding: 4800 pixels over 200 mm give 24.
    const double dpm = std::max(double(PW) / c.HorzSize, double(PH) / c.VertSize);
    int Cols = 1, Rows = 1;
    double h = 1;
    // Reads the extent at the current scale, so it has to run again after a scale change. An
    // extent 5000 wide on sheets 4800 wide needs two columns.
    const auto countSheets = [&] {
        const QSize e = Extent();
        Cols = std::max(1, CeilEps(double(e.width()) / PW));
        Rows = std::max(1, CeilEps(double(e.height()) / PH));
    };
    // At 100 % the extent is the base size, so kx and ky are factors of it. With paper of 4800 by
    // 6800, an extent of 1600 by 2000 and 24 pixels per mm, kx is 3 and ky with a frame is (6800 -
    // 480) / 2000 = 3.16. The smaller, 3, means 300 %, and onePageScale makes it 299.
    if (FOptions.OnePage) {
        SetPrintScale(100);
        const QSize e = Extent();
        const double kx = double(c.HorzRes) / e.width();
        // The frame keeps 20 mm free for the stamp.
        const double ky = FOptions.Frame
                              ? (c.VertRes - dpm * 5 * 4) / e.height()
                              : c.VertRes / std::max(1.0, FBox->VertScrollBar()->Range() * FFactor);
        SetPrintScale(onePageScale(std::max(0.0, std::min(kx, ky)) * 100));
        FBox->SetHSP(0);
        FBox->SetVSP(0);
    } else {
        // One scheme pixel at 100 % prints as a quarter of a millimetre.
        h = dpm / 4;
        // With 24 pixels per mm h is 6, so a scheme at 100 % prints at 600 % and one at 50 %
        // prints at 300 %. The scale is cut to a whole percent before the sheets are counted.
        SetPrintScale(std::trunc(PrintScale() * h));
        countSheets();
    }
    if (FOptions.Preview) {
        // Shrunk so the whole scheme fits the preview's page.
        const int n = std::max(Cols, Rows);
        // The longer side of the grid sets the divisor: 600 % on 3 by 2 sheets is drawn at 200 %.
        // Where the whole percent would fall under MinBoxScale, the exact quotient is kept.
        const double shrunk = std::floor(PrintScale() / n);
        SetPrintScale(shrunk >= TMyScrollBox::MinBoxScale ? shrunk : PrintScale() / n);
        std::shared_ptr<QPicture> mf;
        // A preview that cannot be drawn does not end the job: the error is shown, mf stays null,
        // and the user is asked below whether to print without it.
        try {
            mf = ThemeToMetafile(DocName);
        } catch (const std::exception &e) {
            MessageDlgAtMouse(ExceptionText(e), mtError, {mbOK}, 0);
        }
        if (mf) {
            TPrintout printout;
            printout.ClearPrintBuff();
            printout.AddSplitters(Cols, Rows);
            printout.add_metafile(1, mf, 0, 0);
            if (printout.Preview() != 1)
                return;
            // The preview's scale is applied to the saved scale, not to the shrunken one the
            // picture was drawn at. Paper resolution is left out here and multiplied in further
            // down.
            const double s = printout.GetScale();
            if (FOptions.OnePage)
                SetPrintScale(onePageScale(s * PrintScale()));
            else
                SetPrintScale(std::max(1, CeilEps(s * saved)));
        } else {
            SetPrintScale(saved);
            if (MessageDlgAtMouse(
                    QStringLiteral("Предпросмотр не возможен по техническим причинам\r\nПечатать?"),
                    mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
                return;
        }
        // Here the scale is relative to the scheme again, so h brings it back to printer pixels:
        // 150 % with h at 6 becomes 900 %. The sheets are recounted because the preview may have
        // changed the scale.
        if (!FOptions.OnePage)
            SetPrintScale(std::max(1.0, std::trunc(PrintScale() * h)));
        countSheets();
    } else {
        // Without a preview this question is the last chance to stop. It names the size of the
        // whole grid, whatever range of sheets was chosen.
        const QString question = QStringLiteral("Горизонталь - ") + QString::number(Cols) +
                                 QStringLiteral(" лист.\r\n") + QStringLiteral("Вертикаль - ") +
                                 QString::number(Rows) + QStringLiteral(" лист.\r\n") +
                                 QStringLiteral("Печатать? ");
        if (MessageDlgAtMouse(question, mtConfirmation, {mbOK, mbCancel}, 0) != mrOk)
            return;
    }
    PrintThemeSheets(DocName, Cols, Rows, FirstPage, LastPage);
}

// Depends on the factor set beforehand. The caller has already shrunk it, so the picture fits one
// preview page.
std::shared_ptr<QPicture> TSchemePrintJob::ThemeToMetafile(const QString &DocName)
{
    (void)DocName; // the preview's picture has no frame and so no stamp
    // Drawn, not a bitmap: the preview's picture costs no memory for its size.
    // It shows what the sheets draw, not the exported picture's smaller extent.
    const QSize e = DrawnExtent();
    const QSize scheme = drawnSchemeSize(FBox);
    auto pic = std::make_shared<QPicture>();
    const TWithoutSelection page(FBox);
    QPainter p;
    if (!p.begin(pic.get()))
        throw Exception(QStringLiteral("Нет рисунка схемы"));
    // The clip is set before scaling and so is in output pixels, while the fill and PaintTo after
    // it work in scheme pixels. A scheme of 600 by 400 at the factor 2 is clipped to 1200 by 800
    // but filled as 600 by 400.
    p.setClipRect(QRect(QPoint(0, 0), e));
    p.scale(FFactor, FFactor);
    TCanvas cv;
    cv.SetHandle(&p);
    cv.Brush()->SetStyle(bsSolid);
    cv.Brush()->SetColor(FBox->Color());
    cv.Pen()->SetColor(FBox->Color());
    cv.FillRect(Rect(0, 0, scheme.width(), scheme.height()));
    FBox->PaintTo(p, 0, 0, scheme.width(), scheme.height());
    // The canvas lets go of the painter before the painter is ended.
    cv.SetHandle(nullptr);
    p.end();
    // Set after the painting, so that the picture's bounds are the full extent and not just the
    // area the strokes happened to cover.
    pic->setBoundingRect(QRect(QPoint(0, 0), e));
    return pic;
}

// Prints the sheets of the grid from FromPage to ToPage at the scale already set. It asks nothing
// and does not change the box's zoom.
void TSchemePrintJob::PrintThemeSheets(const QString &DocName, int Cols, int Rows, int FromPage, int ToPage)
{
    const QDateTime now = QDateTime::currentDateTime();
    const TPrinterCaps caps = PrinterCaps(FPrinter);
    const int PW = caps.HorzRes, PH = caps.VertRes;
    const double dpmm = double(PW) / std::max(1, caps.HorzSize);
    // Millimetres to whole printer pixels, rounded up: with 24 pixels per mm, r(5) is 120.
    const auto r = [dpmm](double mm) { return CeilEps(dpmm * mm); };
    FPrinter.setDocName(FBox->MnmName());
    // The copies are printed here, the whole set per copy.
    const int copies = std::max(1, FPrinter.copyCount());
    // Set before the job begins, so the printer does not multiply the sets the loop below prints.
    // The user's count is put back on a failed start, on a failed sheet and at the normal end.
    FPrinter.setCopyCount(1);
    TPrinterFileJob file(FPrinter);
    const TWithoutSelection page(FBox);
    QPainter painter;
    try {
        file.Begin(painter);
    } catch (...) {
        FPrinter.setCopyCount(copies);
        throw;
    }
    TCanvas cv;
    cv.SetHandle(&painter);
    // The stamp's letters are 3 mm high on paper, whatever the printer's
    // resolution (a screen font's pixels are a fraction of that on a printer);
    // unhinted, so that the spacing laid out is the spacing printed.
    QFont stampFont = cv.Font()->qfont();
    stampFont.setPixelSize(std::max(1, CeilEps(dpmm * StampLetterMm)));
    stampFont.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetrics stampMetrics(stampFont);
    const int TH = stampMetrics.height();
    bool first = true;
    try {
        // Copies are the outermost loop, so each set comes out complete and in order.
        for (int j = 0; j < copies; ++j)
            for (int row = 1; row <= Rows; ++row)
                for (int col = 1; col <= Cols; ++col) {
                    // In a grid of four columns, row 2 and column 3 give sheet 7. Skipped sheets
                    // keep their numbers.
                    const int n = (row - 1) * Cols + col;
                    if (n < FromPage || n > ToPage)
                        continue;
                    // The painter starts on an open page, so only later sheets ask for a new one.
                    // The flag runs on across copies, which puts the second set on fresh paper
                    // too.
                    if (!first && !FPrinter.newPage())
                        throw Exception(QStringLiteral("Принтер не начал новый лист"));
                    first = false;
                    // The brush is set for each sheet because the previous one left it clear.
                    cv.Brush()->SetStyle(bsSolid);
                    cv.Brush()->SetColor(FBox->Color());
                    cv.FillRect(Rect(0, 0, PW, PH));
                    paintSheet(painter, col, row, PW, PH);
                    cv.Pen()->SetColor(clBlack);
                    // With a clear brush the stamp's rectangle is only an outline and does not
                    // cover the scheme under it.
                    cv.Brush()->SetStyle(bsClear);
                    if (FOptions.Guides) {
                        cv.Pen()->SetWidth(CeilEps(dpmm / 10));
                        const int L = r(5);
                        // Each corner is an L of three points with legs of 5 mm, drawn after the
                        // scheme so that it lies on top.
                        const TPoint corners[4][3] = {{Point(0, L), Point(0, 0), Point(L, 0)},
                                                      {Point(PW - L, 0), Point(PW, 0), Point(PW, L)},
                                                      {Point(PW, PH - L), Point(PW, PH), Point(PW - L, PH)},
                                                      {Point(L, PH), Point(0, PH), Point(0, PH - L)}};
                        for (const auto &corner : corners)
                            cv.Polyline(corner);
                    }
                    if (FOptions.Frame) {
                        cv.Pen()->SetWidth(CeilEps(dpmm / 2));
                        // The inset is half the pen's width, so the stroke lies wholly on the
                        // paper. Only the outer edges of the grid get a line, and the sheets put
                        // together show one frame.
                        const int m = CeilEps(dpmm / 4);
                        const auto line = [&cv](int x1, int y1, int x2, int y2) {
                            cv.MoveTo(x1, y1);
                            cv.LineTo(x2, y2);
                        };
                        if (col == 1)
                            line(m, m, m, PH - m);
                        if (col == Cols)
                            line(PW - m, m, PW - m, PH - m);
                        if (row == 1)
                            line(m, m, PW - m, m);
                        if (row == Rows)
                            line(m, PH - m, PW - m, PH - m);
                        // The stamp belongs to the last sheet of the grid, so a range that leaves
                        // that sheet out prints none.
                        if (col == Cols && row == Rows) {
                            const QStringList lines = SchemeStampLines(DocName, now);
                            int w = 0;
                            for (const QString &l : lines)
                                w = std::max(w, stampMetrics.horizontalAdvance(l));
                            // The box leaves 5 mm on both sides of the widest line and is 20 mm
                            // high. With PW 4800, r(10) 240, m 6 and w 700, X0 is 3854; the text
                            // runs from 3974 to 4674, and the box ends at 4794.
                            const int X0 = PW - r(10) - m - w, Y0 = PH - r(20) - m;
                            cv.Rectangle(X0, Y0, PW - m, PH - m);
                            // The canvas draws through this same painter, so the stamp's font and
                            // pen are undone afterwards.
                            painter.save();
                            painter.setFont(stampFont);
                            painter.setPen(Qt::black);
                            // drawText takes a baseline. Subtracting the height and adding the
                            // ascent puts the bottom of the lines at 4, 9, 14 mm and so on below
                            // the box's top.
                            for (int i = 0; i < int(lines.size()); ++i)
                                painter.drawText(X0 + r(5), Y0 + r(4 + 5 * i) - TH + stampMetrics.ascent(),
                                                 lines[i]);
                            painter.restore();
                        }
                    }
                    cv.Pen()->SetWidth(1);
                }
    } catch (...) {
        cv.SetHandle(nullptr);
        painter.end();
        FPrinter.setCopyCount(copies);
        throw;
    }
    cv.SetHandle(nullptr);
    // The painter's result is passed on to Finish, so a failure on closing the job is not lost.
    const bool ended = painter.end();
    FPrinter.setCopyCount(copies);
    file.Finish(ended);
}

void TSchemePrintJob::paintSheet(QPainter &Painter, int Col, int Row, int PW, int PH)
{
    // The sheet's part of the scheme at the job's scale: the scheme pixels
    // from the sheet's left edge, the painter scaling what the box's zoom
    // leaves over.
    const double f = FFactor;
    // Sheets rarely start on a whole scheme pixel. With PW 4900 and f 6, the second column starts
    // at 816.67, so x0 is 816 and the painter moves 4 printer pixels left. The clip cuts that
    // strip off, and neighbouring sheets meet without a gap. The span runs to 1633.33, rounded up
    // to 1634, which makes 818 pixels.
    const double left = double(Col - 1) * PW / f, top = double(Row - 1) * PH / f;
    const double x0 = std::floor(left), y0 = std::floor(top);
    const auto span = [](double from, double to) {
        return int(std::min<double>(CeilEps(to) - from, std::numeric_limits<int>::max() / 4));
    };
    Painter.save();
    Painter.setClipRect(QRect(0, 0, PW, PH));
    Painter.translate((x0 - left) * f, (y0 - top) * f);
    Painter.scale(f, f);
    FBox->PaintTo(Painter, int(x0), int(y0), span(x0, double(Col) * PW / f), span(y0, double(Row) * PH / f));
    Painter.restore();
}

// Draws the whole scheme as one picture; the sheet range and the factor play no part.
bool TSchemePrintJob::SaveThemePicture(const QString &DocName)
{
    QString file = getSaveFileName(nullptr, QStringLiteral("Сохранить рисунок схемы"), QString(),
                                   QStringLiteral("Картинки (*.bmp);;Рисунок SVG (*.svg)"));
    if (file.isEmpty())
        return false;
    const QString suffix = QFileInfo(file).suffix().toLower();
    // Another ending is kept and extended: "plan.v2" becomes "plan.v2.bmp". Case does not matter,
    // so "PLAN.SVG" is written as SVG.
    if (suffix != QLatin1String("bmp") && suffix != QLatin1String("svg"))
        file += QStringLiteral(".bmp");
    const auto fail = [&file](const QString &why) {
        return Exception(QStringLiteral("Рисунок не записан в файл \"%1\":\r\n%2").arg(file, why));
    };
    // The picture is built in memory first, so an error while drawing leaves a file of that name
    // untouched.
    QByteArray bytes;
    const TWithoutSelection page(FBox);
    if (QFileInfo(file).suffix().toLower() == QLatin1String("svg")) {
        const QDateTime now = QDateTime::currentDateTime();
        TCanvas cv;
        // Measuring and painting share one time, so the stamp drawn is the stamp measured. The
        // size is needed before the painter begins on the generator.
        const QSize size = SchemePictureSize(FBox, cv, DocName, FOptions.Frame, now);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(DocName);
        QPainter p;
        if (!p.begin(&svg))
            throw fail(QStringLiteral("рисунок SVG не начат"));
        cv.SetHandle(&p);
        PaintSchemePicture(FBox, cv, DocName, FOptions.Frame, now);
        cv.SetHandle(nullptr);
        p.end();
    } else {
        bytes = FBox->ThemeToBmp(DocName, FOptions.Frame)->SaveToBytes();
    }
    QString why;
    if (!writeFileWhole(file, bytes, &why))
        throw fail(why);
    return true;
}

void registerSchemePrinting()
{
    SchemePrinter = PrintMnemo;
}
