/*
 * Stacks title band, picture and summary band on a single page, and draws them when there is a
 * painter and page 0 (all) or 1 is asked for.
 */
#include "output/PrintGraph.h"

#include <QPainter>

int TfPrintGraph::Render(QPainter *P, QPaintDevice *Dev, int OnlyPage, const std::function<bool()> &)
{
    const QRect content = ReportContentRect(Dev, Page);
    const int titleH = ReportBandHeight(Dev, TitleFontRec, ReportStrTitle, content.width());
    const int summaryH = ReportBandHeight(Dev, SummaryFontRec, ReportStrBottom, content.width());
    // Goes through millimetres to be independent of the device: 360 picture pixels are 100 mm on
    // paper.
    QSize size(MmToDevice(Dev, BitMap.width() / PixelsPerMm, true),
               MmToDevice(Dev, BitMap.height() / PixelsPerMm, false));
    // A picture larger than the sheet shrinks to fit, keeping its shape.
    const QSize room(content.width(), std::max(1, content.height() - titleH - summaryH));
    if (!BitMap.isNull() && (size.width() > room.width() || size.height() > room.height()))
        size.scale(room, Qt::KeepAspectRatio);
    // Set before the return below, so a call without a painter still measures. Without a picture
    // the summary moves up under the title.
    PictureRect = BitMap.isNull() ? QRect() : QRect(QPoint(content.left(), content.top() + titleH), size);
    if (!P || (OnlyPage != 0 && OnlyPage != 1))
        return 1;
    DrawReportBand(*P, TitleFontRec, ReportStrTitle, QRect(content.left(), content.top(), content.width(), titleH));
    if (!BitMap.isNull())
        P->drawImage(PictureRect, BitMap);
    DrawReportBand(*P, SummaryFontRec, ReportStrBottom,
                   QRect(content.left(), content.top() + titleH + PictureRect.height(), content.width(), summaryH));
    return 1;
}
