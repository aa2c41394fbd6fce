#include "output/Printers.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace
{
std::optional<TPrinterCaps> gCapsForTesting;
}

std::function<QString(const QString &PrinterName)> PrinterDriverLookup = [](const QString &PrinterName) {
    return QPrinterInfo::printerInfo(PrinterName).makeAndModel();
};

QPrinter &ProgramPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool PrinterInstalled()
{
    const QPrinter &p = ProgramPrinter();
    if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty())
        return true;
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

TPrinterCaps PrinterCaps(const QPrinter &Printer)
{
    if (gCapsForTesting)
        return *gCapsForTesting;
    TPrinterCaps c;
    const QRect page = Printer.pageRect(QPrinter::DevicePixel).toRect();
    const QRect paper = Printer.paperRect(QPrinter::DevicePixel).toRect();
    c.HorzRes = page.width();
    c.VertRes = page.height();
    c.HorzSize = Printer.widthMM();
    c.VertSize = Printer.heightMM();
    c.PhysicalWidth = paper.width();
    c.PhysicalHeight = paper.height();
    c.PhysicalOffsetX = page.left() - paper.left();
    c.PhysicalOffsetY = page.top() - paper.top();
    c.LogPixelsX = c.LogPixelsY = Printer.resolution();
    return c;
}

void setPrinterCapsForTesting(const std::optional<TPrinterCaps> &Caps)
{
    gCapsForTesting = Caps;
}

QString PrinterDriverName(const QPrinter &Printer)
{
    return PrinterDriverLookup ? PrinterDriverLookup(Printer.printerName()) : QString();
}

bool IsTextOnlyDriver(const QString &Driver)
{
    return Driver == QLatin1String("Generic / Text Only") || Driver == QStringLiteral("Общий / только текст");
}

void SetTextPaper(QPrinter &Printer)
{
    // Width 694 mm, length 420 mm, as the text driver's user paper.
    Printer.setPageSize(QPageSize(QSizeF(694, 420), QPageSize::Millimeter, QStringLiteral("Text"),
                                  QPageSize::ExactMatch));
}

QString PrinterTarget(const QPrinter &Printer)
{
    return Printer.outputFileName().isEmpty() ? Printer.printerName() : Printer.outputFileName();
}
