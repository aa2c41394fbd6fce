#pragma once

// A trend graph printed as a report: the title band, the graph picture
// (made at 3.6 pixels per millimetre, printed at its size in millimetres)
// and the summary band.

#include "output/ReportPage.h"

#include <QImage>

class TfPrintGraph : public TReportPrintForm
{
public:
    QImage BitMap;
    // Pixels of the picture per millimetre of paper.
    static constexpr double PixelsPerMm = 3.6;
    int Render(QPainter *P, QPaintDevice *Dev, int OnlyPage, const std::function<bool()> &NewPage) override;
    // Where the last render put the picture, in device pixels.
    QRect PictureRect;
};
