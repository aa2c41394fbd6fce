#pragma once

// Printing a scheme: on sheets at a quarter millimetre per pixel or fitted to
// one sheet, with cutting guides, frame and stamp and an optional preview;
// or, when the dialog asks for a file, the scheme saved as a picture.

#include <QString>

#include <memory>

class QPainter;
class QSize;
class QPicture;
class QPrinter;
class TExtendedPrintDialog;
class TMyScrollBox;

// What the print dialog's options tab chose.
struct TSchemePrintOptions {
    bool Mono = false;        // "Чёрно-белая": the monochrome switch inverted for the job
    bool Transparent = false; // "Прозрачный": a white background
    bool OnePage = false;     // "Одна страница"
    bool Frame = false;       // "Рамка": frame lines and the stamp
    bool Preview = false;     // "Предпросмотр"
    bool Guides = false;      // "Нарезка листов"
    bool ToFile = false;      // save a picture instead of printing
};
TSchemePrintOptions SchemePrintOptions(const TExtendedPrintDialog &Dialog);

// Whether a canvas draws a map under its scheme: the map and its bound
// elements are drawn at the box's own zoom, the job's scale by the painter.
bool ShowsMapUnderlay(TMyScrollBox *Box);

// The print command of a canvas (installed as SchemePrinter).
void PrintMnemo(TMyScrollBox *Box, const QString &AName, const QString &DocName);

// One print job of a canvas on a printer.
class TSchemePrintJob
{
public:
    TSchemePrintJob(TMyScrollBox *Box, QPrinter &Printer, const TSchemePrintOptions &Options);
    // Sheet range; sheets are numbered row by row from 1.
    int FirstPage = 1, LastPage = 1;
    // Page count, scale and preview, then the sheets; the scale comes back on every way out.
    void PrintThemePages(const QString &DocName);
    void PrintThemeSheets(const QString &DocName, int Cols, int Rows, int FromPage, int ToPage);
    // The picture export; false when the user cancelled.
    bool SaveThemePicture(const QString &DocName);

    // The job's scale in percent of the scheme's size: the box's zoom times
    // the factor the painter draws with.
    void SetPrintScale(double Percent);
    double PrintScale() const;
    // The printable extent at the job's scale, in printer pixels: the sheet
    // counts and the one-page scale are figured from it.
    QSize Extent() const;
    // What the sheets draw of the scheme at the job's scale, in printer
    // pixels: the elements' outer band included, as the preview shows it.
    QSize DrawnExtent() const;
    // The picture of the whole scheme at the job's scale for the preview,
    // drawn rather than held as a bitmap.
    std::shared_ptr<QPicture> ThemeToMetafile(const QString &DocName);

private:
    void paintSheet(QPainter &Painter, int Col, int Row, int PW, int PH);
    TMyScrollBox *FBox;
    QPrinter &FPrinter;
    TSchemePrintOptions FOptions;
    bool FFixedZoom; // a map scheme: the box stays at its zoom
    double FFactor = 1;
};

void registerSchemePrinting();
