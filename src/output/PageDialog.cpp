/*
 * Keeps the page geometry in printer pixels and lets Qt's page setup dialog change it. Update
 * reads resolution, paper and unprintable border from ProgramPrinter, while margins stay in pixels
 * and are converted as they are read or set in the current unit. Settings without an owner load
 * from the state file and are written back on destruction; the set inside TPageSetupDialog is
 * owned by the dialog and skips the file. Execute hands the settings to the printer, runs the
 * dialog and on OK reads the printer's values back, so results depend on the state ProgramPrinter
 * is in at that moment.
 */
#include "output/PageDialog.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "output/Printers.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>

#include <cmath>

namespace
{
// Halves to the even neighbour.
int roundEven(double X)
{
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(X));
}
} // namespace

TPageSettings::TPageSettings(QObject *AOwner) : QObject(AOwner), FOwner(AOwner)
{
    // The minimum margins must be known first: they are the starting margins of an owned object
    // and the defaults for the values read below.
    Update();
    if (FOwner)
        return;
    const TTempTmp state(this);
    QPrinter &printer = ProgramPrinter();
    const int orientation = state.ReadInteger(QStringLiteral("Orientation"),
                                              printer.pageLayout().orientation() == QPageLayout::Landscape);
    printer.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Read again because border, paper and resolution may differ once the printer has been turned.
    Update();
    // Still in pixels: the file keeps pixels.
    SetBottomMargin(state.ReadInteger(QStringLiteral("BottomMargin"), FMinMargin.bottom));
    SetLeftMargin(state.ReadInteger(QStringLiteral("LeftMargin"), FMinMargin.left));
    SetRightMargin(state.ReadInteger(QStringLiteral("RightMargin"), FMinMargin.right));
    SetTopMargin(state.ReadInteger(QStringLiteral("TopMargin"), FMinMargin.top));
    // The unit is read last. While FUnits is still uPixels the margin setters above take the
    // stored numbers as they are; a number outside the enum falls back to pixels.
    const int units = state.ReadInteger(QStringLiteral("Units"), FUnits);
    FUnits = units >= uPixels && units <= uInches ? TUnit(units) : uPixels;
}

TPageSettings::~TPageSettings()
{
    if (FOwner)
        return;
    // An exception leaving a destructor would end the program, so everything that may throw stays
    // inside the try. The raw fields are written, not the getters, which would convert to the
    // current unit.
    try {
        TTempTmp state(this);
        state.WriteInteger(QStringLiteral("Orientation"), FOrientation == QPageLayout::Landscape ? 1 : 0);
        state.WriteInteger(QStringLiteral("LeftMargin"), FLeftMargin);
        state.WriteInteger(QStringLiteral("TopMargin"), FTopMargin);
        state.WriteInteger(QStringLiteral("RightMargin"), FRightMargin);
        state.WriteInteger(QStringLiteral("BottomMargin"), FBottomMargin);
        state.WriteInteger(QStringLiteral("Units"), FUnits);
    } catch (...) {
        // A state file that cannot be written only loses the page settings.
    }
}

void TPageSettings::Update()
{
    const QPrinter &printer = ProgramPrinter();
    const TPrinterCaps c = PrinterCaps(printer);
    FOrientation = printer.pageLayout().orientation();
    FLogPixels = QPoint(c.LogPixelsX, c.LogPixelsY);
    FPaperSize = QPoint(c.PhysicalWidth, c.PhysicalHeight);
    FMinMargin.left = c.PhysicalOffsetX;
    FMinMargin.top = c.PhysicalOffsetY;
    // What remains of the sheet after the printable width and the left offset: 4960 - 4760 - 100
    // leaves 100 on the right.
    FMinMargin.right = c.PhysicalWidth - c.HorzRes - c.PhysicalOffsetX;
    FMinMargin.bottom = c.PhysicalHeight - c.VertRes - c.PhysicalOffsetY;
    UpdateMargin();
}

// Margins are raised here but not lowered, so one raised for a printer with a wide border stays
// raised after a change to a printer with a narrow one.
void TPageSettings::UpdateMargin()
{
    FLeftMargin = std::max(FLeftMargin, FMinMargin.left);
    FTopMargin = std::max(FTopMargin, FMinMargin.top);
    FRightMargin = std::max(FRightMargin, FMinMargin.right);
    FBottomMargin = std::max(FBottomMargin, FMinMargin.bottom);
}

// Millimetres come out in hundredths and inches in thousandths: 300 pixels at 600 per inch give
// 1270 (12.70 mm) or 500 (0.5 inch). Without a resolution the pixels are returned, which also
// avoids dividing by zero.
int TPageSettings::fromPixels(int Pixels, bool X) const
{
    const int lp = X ? FLogPixels.x() : FLogPixels.y();
    if (lp <= 0)
        return Pixels;
    switch (FUnits) {
    case uMM:
        return roundEven(Pixels * 2540.0 / lp);
    case uInches:
        return roundEven(Pixels * 1000.0 / lp);
    default:
        return Pixels;
    }
}

// The inverse of fromPixels: 1270 at 600 per inch gives 300 pixels. The pixels are what is stored,
// so changing the unit adds no rounding error to a margin.
int TPageSettings::toPixels(int Value, bool X) const
{
    const int lp = X ? FLogPixels.x() : FLogPixels.y();
    switch (FUnits) {
    case uMM:
        return roundEven(Value * double(lp) / 2540.0);
    case uInches:
        return roundEven(Value * double(lp) / 1000.0);
    default:
        return Value;
    }
}

// A value under the border is raised without notice: 40 with a minimum of 100 stores 100.
void TPageSettings::setMargin(int &Field, int Min, int Pixels)
{
    if (Pixels != Field)
        Field = std::max(Pixels, Min);
}

void TPageSettings::SetOrientation(QPageLayout::Orientation Value)
{
    if (Value == FOrientation)
        return;
    // Turns the four sides with the sheet. Margins 1, 2, 3, 4 (left, top, right, bottom) become 2,
    // 3, 4, 1 in landscape, and the other branch restores 1, 2, 3, 4. The printer itself is not
    // touched.
    const auto turn = [Value](int &l, int &t, int &r, int &b) {
        const int left = l;
        if (Value == QPageLayout::Landscape) {
            l = t;
            t = r;
            r = b;
            b = left;
        } else {
            l = b;
            b = r;
            r = t;
            t = left;
        }
    };
    turn(FLeftMargin, FTopMargin, FRightMargin, FBottomMargin);
    turn(FMinMargin.left, FMinMargin.top, FMinMargin.right, FMinMargin.bottom);
    FLogPixels = QPoint(FLogPixels.y(), FLogPixels.x());
    FPaperSize = QPoint(FPaperSize.y(), FPaperSize.x());
    FOrientation = Value;
}

void TPageSettings::Assign(const TPageSettings &Source)
{
    // The printer is turned first so that Update measures the sheet in Source's orientation. Paper
    // and resolution come from the printer, margins from Source, raised again to this border; the
    // unit is not copied.
    ProgramPrinter().setPageOrientation(Source.FOrientation);
    Update();
    FOrientation = Source.FOrientation;
    FLeftMargin = Source.FLeftMargin;
    FTopMargin = Source.FTopMargin;
    FRightMargin = Source.FRightMargin;
    FBottomMargin = Source.FBottomMargin;
    UpdateMargin();
}

QPoint TPageSettings::PaperSize() const
{
    return QPoint(fromPixels(FPaperSize.x(), true), fromPixels(FPaperSize.y(), false));
}

QRect TPageSettings::GetPixMargin() const
{
    // Built from two corner points so that right() and bottom() return the margins exactly. The
    // rectangle's width and height mean nothing.
    return QRect(QPoint(FLeftMargin, FTopMargin), QPoint(FRightMargin, FBottomMargin));
}

QSize TPageSettings::GetPixPrintSize() const
{
    return QSize(FPaperSize.x() - FLeftMargin - FRightMargin, FPaperSize.y() - FTopMargin - FBottomMargin);
}

QPoint TPageSettings::PrintSize() const
{
    // The subtraction is done in pixels, so each side is rounded once.
    const QSize s = GetPixPrintSize();
    return QPoint(fromPixels(s.width(), true), fromPixels(s.height(), false));
}

// ---------------------------------------------------------------- TPageSetupDialog

TPageSetupDialog::TPageSetupDialog(QObject *AOwner)
    : QObject(AOwner), FPageSetting(std::make_unique<TPageSettings>(this))
{
}

// FPageSetting is also a QObject child of the dialog. The unique_ptr member goes before the
// QObject base and takes the child off its parent, so it is deleted once.
TPageSetupDialog::~TPageSetupDialog() = default;

void TPageSetupDialog::SetOptions(TPageDialogOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    if ((FOptions & poMargins) && (FOptions & poMinMargins))
        FPageSetting->UpdateMargin();
}

bool TPageSetupDialog::Execute()
{
    QPrinter &printer = ProgramPrinter();
    TPageSettings *ps = FPageSetting.get();
    const TUnit savedUnits = ps->Units();
    if (FUnits == uoMM) {
        ps->SetUnits(uMM);
    } else if (FUnits == uoInch) {
        ps->SetUnits(uInches);
    } else {
        const QLocale::MeasurementSystem m = QLocale::system().measurementSystem();
        if (m == QLocale::MetricSystem)
            ps->SetUnits(uMM);
        else if (m == QLocale::ImperialUSSystem || m == QLocale::ImperialUKSystem)
            ps->SetUnits(uInches);
    }
    // The dialog shows the settings' orientation and margins.
    printer.setPageOrientation(ps->Orientation());
    // Without a resolution the division would fail, so the margins are then not passed on.
    // Otherwise 300 pixels at 600 per inch become 12.7 mm.
    const QPoint lp = ps->LogPixels();
    if (FOptions & poMargins && lp.x() > 0 && lp.y() > 0) {
        const QRect m = ps->GetPixMargin();
        printer.setPageMargins(QMarginsF(m.left() * 25.4 / lp.x(), m.top() * 25.4 / lp.y(),
                                         m.right() * 25.4 / lp.x(), m.bottom() * 25.4 / lp.y()),
                               QPageLayout::Millimeter);
    }
    const QString printerBefore = printer.printerName();
    QPageSetupDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Макет страницы"));
    const bool ok = ExecModal(&dialog) == mrOk;
    if (ok) {
        if (printer.printerName() != printerBefore)
            ps->Update();
        // SetOrientation must come before the Update below: Update takes over the printer's
        // orientation itself, after which there would be nothing left to turn.
        ps->SetOrientation(printer.pageLayout().orientation());
        ps->Update();
        const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
        const TUnit units = ps->Units();
        // In pixels the setters store the computed values without a second conversion: 12.7 mm at
        // 600 per inch is 300. They still raise each one to the new minimum.
        ps->SetUnits(uPixels);
        const QPoint px = ps->LogPixels();
        ps->SetLeftMargin(int(std::lround(m.left() * px.x() / 25.4)));
        ps->SetTopMargin(int(std::lround(m.top() * px.y() / 25.4)));
        ps->SetRightMargin(int(std::lround(m.right() * px.x() / 25.4)));
        ps->SetBottomMargin(int(std::lround(m.bottom() * px.y() / 25.4)));
        ps->SetUnits(units);
    }
    // Reached on cancel too, so the caller's unit survives either way.
    ps->SetUnits(savedUnits);
    return ok;
}
