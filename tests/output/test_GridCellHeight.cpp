#include "output/GridCellHeight.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

namespace
{

// Texts of real tables and texts that must not be taken for one plain line:
// kerned and ligated letters, breaks, tabs, letters the font lacks, marks.
const QStringList &cellTexts()
{
    static const QStringList texts = {
        QString(),
        QStringLiteral("0"),
        QStringLiteral("9999.7"),
        QStringLiteral("  12,50 "),
        QStringLiteral("Иванов Иван Иванович"),
        QStringLiteral("ПС Южная 110 кВ, яч. №5 — «Ввод-1»"),
        QStringLiteral("AVAVAV To Ta Yo LT"),
        QStringLiteral("office affix fjord ffl"),
        QStringLiteral("WWWWWWWWWWWWWWWWWWWW"),
        QStringLiteral("Ґанок ґрунт – Ёж"),
        QStringLiteral("две\nстроки"),
        QStringLiteral("таб\tуляция"),
        QStringLiteral("мягкий\u00adперенос"),
        QStringLiteral("e\u0301 ударение"),
        QStringLiteral("汉字 текст"),
        QStringLiteral("😀 знак"),
        QStringLiteral("очень длинный текст ячейки, который не помещается в одну строку столбца"),
        QStringLiteral("Оченьдлинноесловобезпробелов, которое режется"),
    };
    return texts;
}

// Every text at every width from 1 up: the short cut gives what laying the
// text out gives.
void expectSameAsLaidOut(const QFont &Font, QPaintDevice *Device, int MaxWidth)
{
    TGridCellMeter meter(Font, Device);
    for (const QString &text : cellTexts())
        for (int w = 1; w <= MaxWidth; w += (w < 200 ? 1 : 9)) {
            // Twice: the second time from the widths the first one kept.
            for (int pass = 0; pass < 2; ++pass)
                ASSERT_EQ(meter.Height(text, w), meter.LaidOutHeight(text, w))
                    << Font.family().toStdString() << " " << Font.pointSize() << " width " << w << " \""
                    << text.toStdString() << "\"";
        }
}

} // namespace

TEST(GridCellHeight, PlainLineTakesTheHeightItsLayoutWould)
{
    QImage screen(10, 10, QImage::Format_RGB32);
    for (const QFont &font :
         {QFont(QStringLiteral("Liberation Sans"), 9), QFont(QStringLiteral("Liberation Serif"), 12),
          QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold), QFont(QStringLiteral("Courier New"), 10)})
        expectSameAsLaidOut(font, &screen, 700);
}

TEST(GridCellHeight, PrinterFontsMeasureTheSameWay)
{
    QTemporaryDir dir;
    for (int dpi : {100, 600}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
        printer.setResolution(dpi);
        expectSameAsLaidOut(QFont(QStringLiteral("Liberation Sans"), 9), &printer, 6 * dpi);
    }
}

// A text wider than its column still wraps: the short cut is only for a line.
TEST(GridCellHeight, TextThatDoesNotFitIsSeveralLines)
{
    QImage screen(10, 10, QImage::Format_RGB32);
    TGridCellMeter meter(QFont(QStringLiteral("Liberation Sans"), 9), &screen);
    const int line = meter.Height(QStringLiteral("0"), 100);
    EXPECT_GT(line, 0);
    EXPECT_GE(meter.Height(QStringLiteral("очень длинный текст ячейки таблицы"), 60), 3 * line);
    EXPECT_EQ(meter.Height(QStringLiteral("две\nстроки"), 400), 2 * line);
}
