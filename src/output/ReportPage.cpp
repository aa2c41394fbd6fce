/*
 * Turns a report's millimetre page settings into device pixels, then measures and paints its
 * wrapped text bands. Measure a band with the same device, font and width it is drawn with, or its
 * lines may wrap differently and overrun the height.
 */
#include "output/ReportPage.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>

int MmToDevice(const QPaintDevice *Dev, double Mm, bool Horizontal)
{
    const int dpi = Horizontal ? Dev->logicalDpiX() : Dev->logicalDpiY();
    // Rounds to the nearest pixel: 10 mm at 96 dpi is 37.8, giving 38.
    return int(std::lround(Mm * dpi / 25.4));
}

QRect ReportContentRect(const QPaintDevice *Dev, const TReportPage &Page)
{
    // Negative margins count as 0, so the rectangle cannot extend past the sheet.
    const int l = MmToDevice(Dev, std::max(0, Page.Left), true), r = MmToDevice(Dev, std::max(0, Page.Right), true);
    const int t = MmToDevice(Dev, std::max(0, Page.Top), false),
              b = MmToDevice(Dev, std::max(0, Page.Bottom), false);
    QRect rect(l, t, Dev->width() - l - r, Dev->height() - t - b);
    if (rect.width() < 1 || rect.height() < 1) // margins wider than the sheet: the whole sheet
        rect = QRect(0, 0, Dev->width(), Dev->height());
    return rect;
}

void SetReportPrinterPage(QPrinter &Printer, const TReportPage &Page)
{
    Printer.setPageSize(QPageSize(QPageSize::A4));
    Printer.setPageOrientation(Page.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Full page makes the device size cover the whole sheet, which ReportContentRect needs because
    // it subtracts the margins itself.
    Printer.setFullPage(true);
    Printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

int ReportBandHeight(const QPaintDevice *Dev, const TReportFontRec &Font, const QString &Text, int Width)
{
    if (Text.trimmed().isEmpty())
        return 0;
    const QFontMetrics fm(FontRecToFont(Font), const_cast<QPaintDevice *>(Dev));
    // The huge height leaves wrapping bound by width alone; half a line is added as spacing below
    // the text.
    return fm.boundingRect(QRect(0, 0, std::max(1, Width), 1000000), Qt::TextWordWrap | FontRecAlignment(Font), Text)
               .height() +
           fm.height() / 2;
}

void DrawReportBand(QPainter &P, const TReportFontRec &Font, const QString &Text, const QRect &Rect)
{
    if (Text.trimmed().isEmpty())
        return;
    P.save();
    FontRecToCanvas(P, Font);
    P.drawText(Rect, int(Qt::TextWordWrap | Qt::AlignTop | FontRecAlignment(Font)), Text);
    P.restore();
}
