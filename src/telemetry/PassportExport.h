#pragma once

// "Вывод в Word" and "Вывод в Excel": a passport written as a .docx or an
// .xlsx file that the office programs open. Each file is written beside its
// target under a temporary name and renamed when complete, so a failure
// leaves no half-built file.

#include "telemetry/PassportContent.h"

#include <functional>

class QPlainTextEdit;
class QTableWidget;
class QWidget;

// The caption the .docx carries as its title.
QString PassportDocxCaption(const TPassportNames &names);
bool WritePassportDocx(const TPassportContent &content, const QString &fileName, QString *error = nullptr);
bool WritePassportXlsx(const TPassportContent &content, const QString &fileName, QString *error = nullptr);

// Sheet names: the characters the format forbids replaced, 31 characters at
// most, numbered when taken (compared case-blind).
QString UniqueSheetName(const QString &wanted, const QStringList &taken);
// At most units UTF-16 units of text (the measure of the office program's
// limits), cut before a character rather than through it.
QString LeftWhole(const QString &text, int units);
// The equipment name made a file name (characters unsafe in paths replaced).
QString PassportFileBaseName(const QString &equipment);

// Excel's standard-font character width k in points and its conversions.
double CharsToPoints(double chars);
double PointsToChars(double points);
constexpr int ExcelValueLimit = 128;

// The commands: a save dialog proposes the equipment's name in the working
// folder, the file is written and opened with the desktop's program.
bool PassportToWord(QWidget *parent, const QString &tma, const TPassportNames &names, int valuesCol,
                    const QPlainTextEdit *comment, const QTableWidget *grid);
bool PassportToExcel(QWidget *parent, const QString &tma, const TPassportNames &names,
                     const QPlainTextEdit *comment, const QTableWidget *grid);

// Opens a written file (the desktop's program); tests replace it.
std::function<void(const QString &fileName)> &OpenExportedFile();
