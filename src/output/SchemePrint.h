#pragma once

// Printing a scheme: on sheets at a quarter millimetre per pixel or fitted to
// one sheet, with cutting guides, frame and stamp and an optional preview;
// or, when the dialog asks for a file, the scheme saved as a picture.

#include <QString>

#include <memory>

class QImage;
class QPicture;
class QPrinter;
class TBitmap;
class TExtendedPrintDialog;
class TMyScrollBox;
struct TPrinterCaps;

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

// Whether a canvas draws a map under its scheme: such a scheme prints, previews
// and exports as the picture its view shows (SchemeViewBox).
bool ShowsMapUnderlay(TMyScrollBox *Box);
// The canvas's view as it is shown: scheme colour, map and elements, no grid.
QImage SchemeViewImage(TMyScrollBox *Box);
// A canvas of its own that holds that picture as its one element.
std::unique_ptr<TMyScrollBox> SchemeViewBox(TMyScrollBox *Box);

// The print command of a canvas (installed as SchemePrinter).
void PrintMnemo(TMyScrollBox *Box, const QString &AName, const QString &DocName);

// One print job of a canvas on a printer.
class TSchemePrintJob
{
public:
    TSchemePrintJob(TMyScrollBox *Box, QPrinter &Printer, const TSchemePrintOptions &Options);
    // The canvas printed (the picture of a map scheme's view, for one).
    void SetBox(TMyScrollBox *Box) { FBox = Box; }
    // Sheet range; sheets are numbered row by row from 1.
    int FirstPage = 1, LastPage = 1;
    // Page count, scale and preview, then the sheets; the scale comes back on every way out.
    void PrintThemePages(const QString &DocName);
    void PrintThemeSheets(const QString &DocName, int Cols, int Rows, int FromPage, int ToPage);
    // The picture export; false when the user cancelled.
    bool SaveThemePicture(const QString &DocName);

private:
    // Whether the scheme at the box's scale fits one sheet.
    bool FitsOnePage(const TPrinterCaps &Caps, double Dpm) const;
    TMyScrollBox *FBox;
    QPrinter &FPrinter;
    TSchemePrintOptions FOptions;
};

// The scheme picture for the preview: white shows the sheets through.
std::shared_ptr<QPicture> ThemeBmpToMetafile(const TBitmap *Bmp);

void registerSchemePrinting();
