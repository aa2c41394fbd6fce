// Workbooks the address generator imports: .xlsx parts and old .xls files.

#include "FuzzSupport.h"
#include "addressing/generator/GenExcel.h"
#include "addressing/generator/GenGrid.h"

#include <QFile>
#include <QTableWidget>

// Reads each input as a workbook and puts the rows it yields into a generator grid. The seed goes
// the other way: a small grid is filled and exported, so fuzzing starts from a file the program
// itself has written. Both directions use grids of five columns plus GenHiddenColumns.
std::vector<QByteArray> FuzzSeeds()
{
    QTableWidget grid(2, 5 + GenHiddenColumns);
    SetGenCaption(&grid, 0, QStringLiteral(" №"));
    SetGenCell(&grid, 1, 1, QStringLiteral("01000001"));
    // Angle brackets, an ampersand and quotes must be escaped in XML, so the seed holds escaped
    // text as well as Cyrillic.
    SetGenCell(&grid, 2, 2, QStringLiteral("Ток <Ф1> & \"А\""));
    // The empty file only provides a path; the export then fills it.
    const QString path = fuzz::writeFile(QStringLiteral("seed.xlsx"), {});
    QString error;
    ExportGridToXlsx(&grid, path, &error);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return {f.readAll()};
}

QStringList FuzzDictionary()
{
    return {fuzz::quoted("<row r="), fuzz::quoted("<c r="), fuzz::quoted("inlineStr"), fuzz::quoted("<v>"),
            fuzz::quoted("</sheetData>"), fuzz::quoted("xl/worksheets/sheet1.xml")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    // The same bytes as both kinds of workbook the reader tells apart.
    for (const char *name : {"in.xlsx", "in.xls"}) {
        const QString path = fuzz::writeFile(QLatin1String(name), bytes);
        QList<QStringList> rows;
        QString error;
        if (ReadWorkbookRows(path, rows, &error, 1000)) {
            // A new grid for each name keeps rows of the first reading out of the second.
            QTableWidget grid(5, 5 + GenHiddenColumns);
            ImportRowsToGrid(&grid, rows);
        }
    }
    return 0;
}
