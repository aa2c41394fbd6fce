#include "output/Printers.h"

#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace
{
std::optional<TPrinterCaps> gCapsForTesting;

// Whether a PDF the engine wrote is all there: the cross-reference table
// stands where the trailer says it does (every byte before it was written),
// and the end mark follows it.
bool pdfWhole(const QByteArray &Pdf)
{
    if (!Pdf.trimmed().endsWith("%%EOF"))
        return false;
    const qsizetype at = Pdf.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool ok = false;
    const qint64 xref = Pdf.mid(at + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    return ok && xref >= 0 && xref < at && Pdf.mid(xref, 4) == "xref";
}

// The engine's own key of the system printer's options (pages per sheet and
// the like), which a PDF engine does not hold.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The file the engine writes, set on the engine itself: the printer's own
// setter turns a system printer into a PDF one for a name ending in ".pdf".
void setEngineFile(QPrinter &Printer, const QString &File)
{
    Printer.printEngine()->setProperty(QPrintEngine::PPK_OutputFileName, File);
}

// An engine whose write failed keeps failing every later document. The
// printer makes a new one, taking the settings over, when its format (or PDF
// version) changes; a system printer goes through a PDF engine and back, the
// two settings a PDF engine drops carried by hand.
void renewEngine(QPrinter &Printer)
{
    if (Printer.outputFormat() == QPrinter::PdfFormat) {
        const QPrinter::PdfVersion version = Printer.pdfVersion();
        Printer.setPdfVersion(version == QPrinter::PdfVersion_1_4 ? QPrinter::PdfVersion_1_6
                                                                  : QPrinter::PdfVersion_1_4);
        Printer.setPdfVersion(version);
        return;
    }
    const QString name = Printer.printerName();
    const QPrinter::DuplexMode duplex = Printer.duplex();
    const QVariant options = Printer.printEngine()->property(kCupsOptions);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setPrinterName(name);
    Printer.setDuplex(duplex);
    Printer.printEngine()->setProperty(kCupsOptions, options);
}
} // namespace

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

TPrinterFileJob::TPrinterFileJob(QPrinter &Printer) : FPrinter(Printer)
{
    if (Printer.outputFileName().isEmpty())
        return;
    FTarget = Printer.outputFileName();
    const QFileInfo target(FTarget);
    FSpool = std::make_unique<QTemporaryFile>(
        target.absoluteDir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
    // Without a spool the engine gets a name it cannot open: the job fails
    // to begin and the chosen file stays as it was.
    setEngineFile(FPrinter, FSpool->open() ? FSpool->fileName() : QStringLiteral("/dev/null/spool.pdf"));
}

TPrinterFileJob::~TPrinterFileJob()
{
    if (FPrinter.printerState() == QPrinter::Active)
        return; // the painter is still on it; nothing can change now
    if (!FTarget.isEmpty())
        setEngineFile(FPrinter, FTarget);
    if (!FFinished)
        renewEngine(FPrinter);
}

void TPrinterFileJob::Finish(bool Ended)
{
    const auto fail = [](const QString &Why) {
        throw Exception(QStringLiteral("Принтер не завершил печать") +
                        (Why.isEmpty() ? QString() : QStringLiteral("\r\n") + Why));
    };
    if (!Ended || FPrinter.printerState() == QPrinter::Error)
        fail(QString());
    if (!FTarget.isEmpty()) {
        QFile spool(FSpool->fileName());
        if (!spool.open(QIODevice::ReadOnly))
            fail(spool.errorString());
        const QByteArray pdf = spool.readAll();
        if (spool.error() != QFileDevice::NoError)
            fail(spool.errorString());
        if (!pdfWhole(pdf))
            fail(QStringLiteral("Документ записан во временный файл не целиком."));
        QString why;
        if (!writeFileWhole(FTarget, pdf, &why))
            fail(why);
    }
    FFinished = true;
}

QString PrintFailedText(const QPrinter &Printer, const QString &Why)
{
    return QStringLiteral("Печать на принтер \"%1\" не выполнена:\r\n%2").arg(PrinterTarget(Printer), Why);
}
