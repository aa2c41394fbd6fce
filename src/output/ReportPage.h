#pragma once

// The page of a report as our own renderer lays it out: A4 with the form's
// orientation and margins in millimetres, text bands in a report font, and
// the interface by which a print form draws its pages for the preview and
// the printer.

#include "output/PrintConsts.h"

#include <QRect>

#include <functional>

class QPaintDevice;
class QPainter;
class QPrinter;

struct TReportPage {
    bool Portrait = false;
    int Left = 10, Right = 10, Top = 10, Bottom = 10; // mm
};

// Millimetres in device pixels.
int MmToDevice(const QPaintDevice *Dev, double Mm, bool Horizontal);
// The page less its margins, on a device that is the whole sheet.
QRect ReportContentRect(const QPaintDevice *Dev, const TReportPage &Page);
// The printer as a report wants it: A4, the orientation, the whole sheet
// (the report draws its own margins).
void SetReportPrinterPage(QPrinter &Printer, const TReportPage &Page);

// Height of a word-wrapped text band of a given width; 0 for an empty text.
int ReportBandHeight(const QPaintDevice *Dev, const TReportFontRec &Font, const QString &Text, int Width);
void DrawReportBand(QPainter &P, const TReportFontRec &Font, const QString &Text, const QRect &Rect);

// A print form: draws page OnlyPage, or every page (OnlyPage 0) calling
// NewPage between them, or nothing (P null); gives the number of pages.
class TReportPrintForm
{
public:
    virtual ~TReportPrintForm() = default;
    TReportPage Page;
    virtual int Render(QPainter *P, QPaintDevice *Dev, int OnlyPage, const std::function<bool()> &NewPage) = 0;
};
