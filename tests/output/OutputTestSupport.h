#pragma once

// What the printing tests share: a canvas of solid probes, the program
// printer writing a PDF of known pages, and readers of that PDF through
// poppler-utils.

#include "editor/MyScrollBox.h"
#include "elements/model/MyComp.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "output/Printer_Set.h"
#include "output/Printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace outputtest
{

// A control filled with one colour; Fill may look at the moment of painting.
class Probe : public TControl
{
public:
    Probe(TComponent *owner, TColor fill, const TRect &bounds) : TControl(owner), Fill([fill] { return fill; })
    {
        SetBoundsRect(bounds);
    }
    std::function<TColor()> Fill;
    std::function<void()> OnPaint;
    void Paint() override
    {
        if (OnPaint)
            OnPaint();
        Canvas()->Brush()->SetColor(Fill());
        Canvas()->FillRect(Rect(0, 0, Width(), Height()));
    }
};

// Output of a poppler tool, empty when it failed.
inline QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The title a PDF carries in its information; empty when none.
inline QString pdfTitle(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    return {};
}

inline QString pdfText(const QString &pdf, int page)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                    QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Page rendered at the resolution the tests print with, so a pixel is a printer pixel.
inline QImage pdfImage(const QString &pdf, int page, int dpi = 100)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("p"));
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                         QString::number(page), QStringLiteral("-l"), QString::number(page),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

inline bool dark(const QImage &img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return c.red() < 110 && c.green() < 110 && c.blue() < 110;
}

// The program printer writes the test's PDF: A4 portrait, no margins, 100 dpi.
inline void printToPdf(const QString &file)
{
    QPrinter &p = ProgramPrinter();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(file);
    p.setResolution(100);
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageOrientation(QPageLayout::Portrait);
    p.setFullPage(false);
    p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    p.setCopyCount(1);
    p.setPrintRange(QPrinter::AllPages);
    p.setFromTo(0, 0);
}

// The options tab back to how it is made.
inline void resetPrintDialog()
{
    TExtendedPrintDialog *d = Printer_Set()->PrintDialog1;
    d->rb1->setChecked(true);
    d->rb4->setChecked(true);
    for (QCheckBox *c : {d->chk1, d->chk2, d->chk3, d->chk4, d->chkToFile})
        c->setChecked(false);
}

// A canvas in a folder of its own (Temp.tmp lands there), printing to a PDF.
struct PrintFixture : ::testing::Test {
    QTemporaryDir dir;
    QString savedCwd = QDir::currentPath();
    std::unique_ptr<TMyScrollBox> box;
    TScriptedAnswerer answers;
    int savedBorder = ElementBorderWidth;
    QString savedTempTmp = TempTmpFileName;

    void SetUp() override
    {
        QDir::setCurrent(dir.path());
        // The state file is named once per process: each test keeps its own.
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        ElementBorderWidth = 4;
        PrintColorMode = false;
        setPrinterCapsForTesting(std::nullopt);
        // The print dialog, made once, puts the printer on a system queue
        // where there is one: the test's PDF is chosen after it.
        resetPrintDialog();
        printToPdf(pdf());
        box = std::make_unique<TMyScrollBox>(nullptr);
        box->resize(300, 200);
        box->SetColor(clWhite);
    }
    void TearDown() override
    {
        box.reset();
        setPrinterCapsForTesting(std::nullopt);
        ProgramPrinter().setOutputFileName(QString());
        PrintColorMode = false;
        ElementBorderWidth = savedBorder;
        TempTmpFileName = savedTempTmp;
        QDir::setCurrent(savedCwd);
    }
    QString pdf() const { return dir.filePath(QStringLiteral("out.pdf")); }
    Probe *add(TColor fill, const TRect &bounds)
    {
        auto *p = new Probe(box.get(), fill, bounds); // the box owns it
        p->SetParent(box.get());
        box->SetScale(box->Scale()); // no-op; the range follows below
        QApplication::processEvents();
        return p;
    }
    // The print dialog answered OK after Set changed its options tab and the printer.
    void answerDialog(const std::function<void(TExtendedPrintDialog *)> &Set = {})
    {
        answers.QueueDialog([Set](QDialog *d) {
            auto *pd = dynamic_cast<TExtendedPrintDialog *>(d);
            if (!pd)
                return mrCancel;
            if (Set)
                Set(pd);
            return mrOk;
        });
    }
};

} // namespace outputtest
