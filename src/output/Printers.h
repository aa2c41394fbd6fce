#pragma once

// The program's printer: one QPrinter for the whole run, as the Windows
// program had one printer object, and the device values the printing code
// reads of it (the printable page and the paper in device pixels and
// millimetres).

#include <QString>

#include <functional>
#include <optional>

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
