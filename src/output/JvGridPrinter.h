#pragma once

// A string grid printed as a paged table without the report engine: a page
// title with an optional logo, a three-part footer, the columns ticked in a
// check list, cells with borders and wrapped text; and its page preview.

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QCheckBox;
class QTableWidget;
class QPainter;
class QPaintDevice;

enum TPrintMode { pmPrint, pmPreview, pmPageCount };
enum TGridBorderStyle { gbsNone, gbsSingle };

struct TPrintOptions {
    QString JobTitle;
    QString PageTitle;
    int PageTitleMargin = 0;
    int Copies = 0;
    int PreviewPage = 1;
    TGridBorderStyle BorderStyle = gbsNone;
    int Leftpadding = 0;
    int MarginBottom = 0, MarginLeft = 0, MarginTop = 0, MarginRight = 0;
    QString PageFooter = QStringLiteral("date|time|page");
    QString DateFormat = QStringLiteral("d-mmm-yyyy");
    QString TimeFormat = QStringLiteral("h:nn am/pm");
    int HeaderSize = 14;
    int FooterSize = 8;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QString Logo; // bitmap file
};

class TjvGridPrinter : public QObject
{
    Q_OBJECT
public:
    explicit TjvGridPrinter(QObject *AOwner = nullptr);
    TPrintOptions PrintOptions;
    QPointer<QTableWidget> Grid;
    bool Wordwrap = true;
    bool NumbersalRight = true;
    QString NumberFormat = QStringLiteral("%.2f");
    // The check list whose item i says whether column i is printed; null prints all.
    QPointer<QListWidget> PrnCol;
    // Fonts kept elsewhere (the report settings); null takes the grid's font.
    const QFont *FontTitle = nullptr, *FontSummary = nullptr, *FontTable = nullptr, *FontTitleTable = nullptr,
                *FontMasterTable = nullptr;
    // A report drawn by its own renderer instead of the grid: page OnlyPage,
    // or every page (OnlyPage 0) calling NewPage between them, or only the
    // count (no painter); gives the number of pages.
    std::function<int(QPainter *, QPaintDevice *, int OnlyPage, const std::function<bool()> &NewPage)> PageRenderer;
    // False without a grid or a renderer; otherwise shows the preview modally.
    bool Preview();
    bool ColumnPrinted(int Col) const;
};

class TjvGridPreviewF : public QDialog
{
    Q_OBJECT
public:
    explicit TjvGridPreviewF(TjvGridPrinter *Printer, QWidget *Parent = nullptr);
    ~TjvGridPreviewF() override;

    // Lays rows FromRow..ToRow out on pages and draws them: every page on
    // the printer's painter in pmPrint, only the page PreviewPage into the
    // page bitmap in pmPreview (stopping there), nothing in pmPageCount.
    // Gives the number of pages counted.
    int DrawToCanvas(QPainter *Painter, TPrintMode Mode, int FromRow, int ToRow);
    void Print();
    // The print button: the print dialog, then Print.
    void PrintClick();
    // The preview of PreviewPage in the page bitmap.
    void btnshowClick();
    void btnfullClick();
    void PreviewImageClick();
    int PageCount();
    const QImage &PrintImage() const { return FPrintImage; }

    QScrollArea *ScrollBox1;
    QLabel *PreviewImage;
    QPushButton *btnprint, *btnshow, *btnsetup, *btnfull;
    QLabel *lblpages;
    QSpinBox *previewpage;
    QCheckBox *ckborders, *cklive;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    struct TPageState;
    void calcRowHeights(TPrintMode Mode);
    int drawReport(QPainter *Painter, TPrintMode Mode);
    double scaleX(TPrintMode Mode) const;
    double scaleY(TPrintMode Mode) const;
    void drawHead(QPainter *P, TPageState &S);
    void drawRow(QPainter *P, TPageState &S, int Row);
    QPaintDevice *device(TPrintMode Mode);
    void showImage(const QImage &Image);
    TjvGridPrinter *FGridPrinter;
    QImage FPrintImage;
    std::vector<int> FRowHeights;
    std::function<bool()> FNewPage; // printer page break while printing
};
