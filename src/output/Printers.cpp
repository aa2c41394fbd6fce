#include "output/Printers.h"

#include "foundation/VexDialogs.h"
#include "platform/core/Exception.h"
#include "platform/core/WholeFile.h"
#include "platform/db/OracleSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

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

// Whether the system lists the queue (an instance of one as "queue/instance").
bool queueListed(const QString &Name)
{
    return QPrinterInfo::availablePrinterNames().contains(Name);
}

// Printers a failed job left with a broken engine while their queue was gone.
QSet<const QPrinter *> &staleEngines()
{
    static QSet<const QPrinter *> printers;
    return printers;
}

// An engine whose write failed keeps failing every later document. The
// printer makes a new one, taking the settings over, when its format (or PDF
// version) changes; a system printer goes through a PDF engine and back, the
// two settings a PDF engine drops carried by hand. A queue that is not listed
// cannot take the printer back: it would stay a PDF printer without a file,
// so it keeps its engine until the queue is there again.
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
    if (!queueListed(name)) {
        staleEngines().insert(&Printer);
        return;
    }
    staleEngines().remove(&Printer);
    const QPrinter::DuplexMode duplex = Printer.duplex();
    const QVariant options = Printer.printEngine()->property(kCupsOptions);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setPrinterName(name);
    Printer.setDuplex(duplex);
    Printer.printEngine()->setProperty(kCupsOptions, options);
}

// What the queue is told of a job, as the system printer's engine tells it:
// the paper, the copies, the sides, the orientation, and the options the
// print dialog set for the queue (page range and set, pages per sheet and
// the like); name and value in turn.
QStringList queueOptions(QPrinter &Printer)
{
    const QPageLayout layout = Printer.pageLayout();
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    QStringList o{QStringLiteral("media"), layout.pageSize().key()};
    if (Printer.copyCount() > 1) {
        o << QStringLiteral("copies") << QString::number(Printer.copyCount());
        if (Printer.collateCopies())
            o << QStringLiteral("Collate") << QStringLiteral("True");
    }
    const QString longEdge = QStringLiteral("two-sided-long-edge"),
                  shortEdge = QStringLiteral("two-sided-short-edge");
    o << QStringLiteral("sides");
    switch (Printer.duplex()) {
    case QPrinter::DuplexNone:
        o << QStringLiteral("one-sided");
        break;
    case QPrinter::DuplexAuto:
        o << (portrait ? longEdge : shortEdge);
        break;
    case QPrinter::DuplexLongSide:
        o << longEdge;
        break;
    case QPrinter::DuplexShortSide:
        o << shortEdge;
        break;
    }
    if (!portrait)
        o << QStringLiteral("landscape") << QString();
    const QStringList own = Printer.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < own.size(); i += 2)
        o << own[i] << own[i + 1];
    return o;
}

QString lastQueueError()
{
    const char *text = cupsLastErrorString();
    return QString::fromUtf8(text && *text ? text : ippErrorString(cupsLastError()));
}

// Hands a whole document to the queue; the scheduler's reason when it did
// not take it, else empty.
QString sendToQueue(const QString &Queue, const QString &Title, const QStringList &Options,
                    const QByteArray &Pdf)
{
    cups_option_t *options = nullptr;
    int count = 0;
    for (qsizetype i = 0; i + 1 < Options.size(); i += 2)
        count = cupsAddOption(Options[i].toUtf8().constData(), Options[i + 1].toUtf8().constData(), count,
                              &options);
    // The scheduler knows the queue, not the instance of its options.
    const QByteArray queue = Queue.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray title = Title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0)
        return lastQueueError();
    QString why;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        why = lastQueueError();
    } else {
        const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, Pdf.constData(), size_t(Pdf.size())) ==
                             HTTP_STATUS_CONTINUE;
        const QString writeWhy = written ? QString() : lastQueueError();
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
            why = lastQueueError();
        if (!written)
            why = writeWhy;
    }
    if (!why.isEmpty())
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
    return why;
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
    Printer.setPageSize(
        QPageSize(QSizeF(694, 420), QPageSize::Millimeter, QStringLiteral("Text"), QPageSize::ExactMatch));
}

QString PrinterTarget(const QPrinter &Printer)
{
    return Printer.outputFileName().isEmpty() ? Printer.printerName() : Printer.outputFileName();
}

TPrinterFileJob::TPrinterFileJob(QPrinter &Printer) : FPrinter(Printer)
{
    QString beside; // the file whose folder takes the spool
    if (!Printer.outputFileName().isEmpty()) {
        FTarget = Printer.outputFileName();
        beside = FTarget;
    } else if (Printer.outputFormat() == QPrinter::NativeFormat && !Printer.printerName().isEmpty()) {
        FQueue = Printer.printerName();
        if (staleEngines().contains(&Printer) && queueListed(FQueue))
            renewEngine(Printer);
        // Taken now: a path may change the copies back before the job ends.
        FQueueOptions = queueOptions(Printer);
        // A temporary folder that is not there is no reason to spool in the
        // current one, where the toolkit's name for it would lead.
        const QString temp = QDir::tempPath();
        beside = QDir(temp.isEmpty() ? qEnvironmentVariable("TMPDIR") : temp)
                     .filePath(QStringLiteral("mnemoedit-print.pdf"));
    } else {
        return;
    }
    // What killed jobs left in that folder goes, whatever file they printed.
    removeOwnLeftoversIn(QFileInfo(beside).absolutePath());
    // Without a spool the engine gets a name it cannot open: the job fails
    // to begin and the chosen file stays as it was.
    // The engine opens files only by name: it gets the one that reaches the
    // spool made here whatever its own name leads to by then.
    setEngineFile(FPrinter, FSpool.Create(beside, &FSpoolWhy) ? FSpool.HandleName()
                                                              : QStringLiteral("/dev/null/spool.pdf"));
}

TPrinterFileJob::~TPrinterFileJob()
{
    const QString spool = FSpool.Name();
    QString why;
    const bool removed = FSpool.Remove(&why);
    // The painter still on it: nothing can change now.
    if (FPrinter.printerState() != QPrinter::Active) {
        if (!FTarget.isEmpty() || !FQueue.isEmpty())
            setEngineFile(FPrinter, FTarget);
        if (!FFinished)
            renewEngine(FPrinter);
    }
    if (removed)
        return;
    // The next job in that folder takes it; until then it is the user's to know.
    try {
        MessageDlgAtMouse(QStringLiteral("Временный файл печати \"%1\" не удалён:\r\n%2")
                              .arg(QDir::toNativeSeparators(spool), why),
                          mtWarning, {mbOK}, 0);
    } catch (...) {
    }
}

namespace
{

[[noreturn]] void failWith(const QString &Text, const QString &Why)
{
    throw Exception(Text + (Why.isEmpty() ? QString() : QStringLiteral("\r\n") + Why));
}

} // namespace

// Why the print engine could not open the spool by the name it was given
// (the process's entry of the spool's descriptor: a system without /proc
// has none); empty when that name opens.
QString TPrinterFileJob::spoolUnreachable() const
{
    const QString name = FSpool.HandleName();
    if (name.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return QStringLiteral("Временный файл печати \"%1\" недоступен по имени \"%2\": %3")
        .arg(QDir::toNativeSeparators(FSpool.Name()), name, systemErrorText(errno));
}

void TPrinterFileJob::Begin(QPainter &Painter)
{
    if (!Painter.begin(&FPrinter))
        failWith(QStringLiteral("Принтер не начал печать"),
                 FSpoolWhy.isEmpty() ? spoolUnreachable() : FSpoolWhy);
}

void TPrinterFileJob::Finish(bool Ended)
{
    const auto fail = [](const QString &Why) { failWith(QStringLiteral("Принтер не завершил печать"), Why); };
    if (!FQueue.isEmpty() && !queueListed(FQueue))
        throw Exception(QStringLiteral("Принтер не найден в системе печати"));
    if (!Ended || FPrinter.printerState() == QPrinter::Error)
        fail(FSpoolWhy);
    if (!FTarget.isEmpty() || !FQueue.isEmpty()) {
        QFile spool;
        QString why;
        if (!FSpool.Open(spool, QIODevice::ReadOnly, &why))
            fail(why);
        const QByteArray pdf = spool.readAll();
        if (spool.error() != QFileDevice::NoError)
            fail(spool.errorString());
        if (!pdfWhole(pdf))
            fail(QStringLiteral("Документ записан во временный файл не целиком."));
        if (!FTarget.isEmpty() && !writeFileWhole(FTarget, pdf, &why))
            fail(why);
        // What reaches the queue is what was read back and checked here.
        if (!FQueue.isEmpty()) {
            why = sendToQueue(FQueue, FPrinter.docName(), FQueueOptions, pdf);
            if (!why.isEmpty())
                fail(QStringLiteral("Очередь печати не приняла документ: ") + why);
        }
    }
    FFinished = true;
}

QString PrintFailedText(const QPrinter &Printer, const QString &Why)
{
    return QStringLiteral("Печать на принтер \"%1\" не выполнена:\r\n%2").arg(PrinterTarget(Printer), Why);
}

bool PrintJobAndTell(QPrinter &Printer, const std::function<void(QPainter &)> &Draw)
{
    QString failure;
    {
        TPrinterFileJob file(Printer);
        QPainter p;
        try {
            file.Begin(p);
            Draw(p);
            file.Finish(p.end());
        } catch (const std::exception &e) {
            if (p.isActive())
                p.end();
            failure = ExceptionText(e);
        }
    }
    // Told once the printer names the chosen file again.
    if (!failure.isEmpty())
        MessageDlgAtMouse(PrintFailedText(Printer, failure), mtError, {mbOK}, 0);
    return failure.isEmpty();
}
