#pragma once

// The program's printer: one QPrinter for the whole run, as the Windows
// program had one printer object, and the device values the printing code
// reads of it (the printable page and the paper in device pixels and
// millimetres).

#include "platform/core/OwnTempFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;

QPrinter &ProgramPrinter();

// Whether there is a printer to print on: an installed printer, or the
// program printer writing to a named PDF file.
bool PrinterInstalled();

struct TPrinterCaps {
    int HorzRes = 0, VertRes = 0;   // printable page, pixels
    int HorzSize = 0, VertSize = 0; // printable page, millimetres
    int PhysicalWidth = 0, PhysicalHeight = 0;
    int PhysicalOffsetX = 0, PhysicalOffsetY = 0;
    int LogPixelsX = 0, LogPixelsY = 0;
};
TPrinterCaps PrinterCaps(const QPrinter &Printer);
// Tests give a printer of chosen sizes; nullopt the real values again.
void setPrinterCapsForTesting(const std::optional<TPrinterCaps> &Caps);

// The driver (make and model) of the printer the QPrinter prints on; empty
// when unknown. Tests replace the lookup.
QString PrinterDriverName(const QPrinter &Printer);
extern std::function<QString(const QString &PrinterName)> PrinterDriverLookup;
// Text-only drivers print on fanfold paper; the names are compared exactly.
bool IsTextOnlyDriver(const QString &Driver);
// The fanfold paper of the text-only driver, set on the printer for the job.
void SetTextPaper(QPrinter &Printer);
// What a failed job names: the file it writes, else the printer.
QString PrinterTarget(const QPrinter &Printer);

// A print job. A printer with an output file name writes that file in any
// output format (the print dialog puts a system printer's engine on the name
// chosen before), and its engine empties the file before it writes and does
// not report a failed write. So the engine is given a spool of its own beside
// the chosen file (a small temporary folder does not limit the document): the
// document takes the chosen name whole (writeFileWhole) once it is all there,
// and a failure or a kill leaves an earlier file of that name as it was. A
// system printer without a file name prints to its queue: the engine would
// hand the queue whatever reached its temporary file, so it writes a spool of
// ours in the temporary folder instead, and the document goes to the queue,
// with the settings of the job, only when it is there whole. Spools are the
// program's own temporary files (OwnTempFile): a job removes those that
// earlier jobs left in its folder, of any file there. The engine writes the
// spool through the descriptor that made it, and the job reads it back so;
// the job removes it at its end, or says that it could not. A job that did not
// finish leaves the printer a fresh engine with the same settings: the
// engine stays broken after a failed write; on a queue that has gone, the
// printer keeps its queue and gets the fresh engine once the queue is back.
// Made before the painter begins, ended after it ends.
class TPrinterFileJob
{
public:
    explicit TPrinterFileJob(QPrinter &Printer);
    ~TPrinterFileJob(); // the printer names the chosen file again
    TPrinterFileJob(const TPrinterFileJob &) = delete;
    TPrinterFileJob &operator=(const TPrinterFileJob &) = delete;

    // Begins Painter on the printer. Raises Exception "Принтер не начал
    // печать", with the reason when there is one (no spool could be made,
    // or the engine could not open it by the name it was given).
    void Begin(QPainter &Painter);
    // Ended is what the painter's end said. Raises Exception "Принтер не
    // завершил печать", with the reason when there is one, when the printer
    // failed, the document did not reach its file whole, or the queue did
    // not take it; and a text of its own when the queue is there no more.
    void Finish(bool Ended);

private:
    QString spoolUnreachable() const;
    QPrinter &FPrinter;
    QString FTarget;           // the file the user chose; empty on a queue
    QString FQueue;            // the queue the document goes to; empty for a file
    QStringList FQueueOptions; // the job's settings for the queue, name and value
    TSweepOnce FSweep;         // its folder listed once, the document's write included
    TOwnTempHold FSpool;
    QString FSpoolWhy; // why there is no spool
    bool FFinished = false;
};
// What a print path says of a job that failed: the printer or file and why.
QString PrintFailedText(const QPrinter &Printer, const QString &Why);
// One job on Printer: Draw paints its pages (raising on a failure); a job
// that failed is told, once the printer names the chosen file again. False
// when it failed.
bool PrintJobAndTell(QPrinter &Printer, const std::function<void(QPainter &)> &Draw);
