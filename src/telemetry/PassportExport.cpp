/*
 * Carries out the Word and Excel commands and holds the naming and unit helpers that go with them.
 * Both commands run through exportPassport, which asks for a file name, reads the grid and the
 * comment into one content object, passes it to the writer of the chosen format and opens the
 * result. The writers know nothing of widgets, and a new format needs only an extension, a filter
 * and a writer function.
 */
#include "telemetry/PassportExport.h"

#include "foundation/VexDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// The width of a digit of Excel's standard font (Calibri 11: 7 pixels at
// 96 dpi), the unit of its column widths.
constexpr double ExcelCharPoints = 5.25;
constexpr int SheetNameLimit = 31;
} // namespace

// PointsToChars is the exact inverse, so change the constants in both: 10 characters give 10.6 *
// 5.25 + 0.6 = 56.25 points, and back.
double CharsToPoints(double chars)
{
    return (chars + 0.6) * ExcelCharPoints + 0.6;
}

double PointsToChars(double points)
{
    return (points - 0.6) / ExcelCharPoints - 0.6;
}

QString LeftWhole(const QString &text, int units)
{
    if (units <= 0)
        return {};
    if (text.size() <= units)
        return text;
    // A cut between the two halves of a surrogate pair takes the whole pair off.
    return text.left(text[units - 1].isHighSurrogate() ? units - 1 : units);
}

QString UniqueSheetName(const QString &wanted, const QStringList &taken)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1f]"));
    QString base = QString(wanted).replace(forbidden, QStringLiteral("_")).trimmed();
    while (base.startsWith(u'\''))
        base.remove(0, 1);
    while (base.endsWith(u'\''))
        base.chop(1);
    // Reached when only spaces or apostrophes were given.
    if (base.isEmpty())
        base = QStringLiteral("Лист");
    base = LeftWhole(base, SheetNameLimit);
    auto isTaken = [&taken](const QString &n) { return taken.contains(n, Qt::CaseInsensitive); };
    QString name = base;
    // Each try cuts the unchanged base anew to make room for the suffix: a base of 31 keeps 27
    // units before " (2)".
    for (int i = 2; isTaken(name); ++i) {
        const QString suffix = QStringLiteral(" (%1)").arg(i);
        name = LeftWhole(base, SheetNameLimit - int(suffix.size())) + suffix;
    }
    return name;
}

QString PassportFileBaseName(const QString &equipment)
{
    static const QRegularExpression unsafe(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1f]"));
    QString name = QString(equipment).replace(unsafe, QStringLiteral("_")).trimmed();
    // Leading dots would hide the file on Unix-like systems. A name with nothing left becomes the
    // default one.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Паспорт") : name;
}

// Returns a reference to the one shared function, so an assignment to it affects later exports.
std::function<void(const QString &)> &OpenExportedFile()
{
    static std::function<void(const QString &)> open = [](const QString &fileName) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    };
    return open;
}

namespace
{

using TPassportFileWriter = bool (*)(const TPassportContent &, const QString &, QString *);

// False means either a cancelled dialog or a failed write; only the failure shows a message.
bool exportPassport(QWidget *parent, const QString &tma, const TPassportNames &names, int valuesCol,
                    const QPlainTextEdit *comment, const QTableWidget *grid, const char *ext,
                    const char *filter, TPassportFileWriter write)
{
    const QString suffix = QLatin1Char('.') + QLatin1String(ext);
    QString fileName = getSaveFileName(parent, QStringLiteral("Сохранить паспорт"),
                                       QDir::current().filePath(PassportFileBaseName(names.MN) + suffix),
                                       QString::fromUtf8(filter));
    if (fileName.isEmpty())
        return false;
    // "report" becomes "report.docx", while "report.DOCX" stays as typed.
    if (!fileName.endsWith(suffix, Qt::CaseInsensitive))
        fileName += suffix;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString commentText = comment ? comment->toPlainText() : QString();
    // A missing comment editor is passed as null, distinct from an editor with empty text.
    const TPassportContent content =
        ReadPassportContent(tma, names, grid, valuesCol, comment ? &commentText : nullptr);
    QString error;
    const bool ok = write(content, fileName, &error);
    // Restored before the error box, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        MessageDlgAtMouse(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(fileName) +
                              QStringLiteral("\r\n") + error,
                          mtError, {mbOK}, 0);
        return false;
    }
    // An empty function turns the opening off.
    if (OpenExportedFile())
        OpenExportedFile()(fileName);
    return true;
}

} // namespace

bool PassportToWord(QWidget *parent, const QString &tma, const TPassportNames &names, int valuesCol,
                    const QPlainTextEdit *comment, const QTableWidget *grid)
{
    return exportPassport(parent, tma, names, valuesCol, comment, grid, "docx", "Документ Word (*.docx)",
                          WritePassportDocx);
}

// Excel always reads its values from column 2; the Word command lets the caller choose.
bool PassportToExcel(QWidget *parent, const QString &tma, const TPassportNames &names,
                     const QPlainTextEdit *comment, const QTableWidget *grid)
{
    return exportPassport(parent, tma, names, 2, comment, grid, "xlsx", "Книга Excel (*.xlsx)",
                          WritePassportXlsx);
}
