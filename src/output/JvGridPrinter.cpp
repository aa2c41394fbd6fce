/*
 * Prints a string grid as a paged table and previews it, using one layout routine for previewing,
 * printing and counting pages. The mode picks the scale and the device whose fonts are measured;
 * row heights are computed first, then columns are split into groups that fit the page width, and
 * the rows run through once per group. A page state carries position and counters from page start
 * to heading to rows, and it advances even where nothing is painted, so page breaks don't depend
 * on drawing. The dialog's controls write into the printer object's options and redraw from them.
 * A page renderer, if set, replaces the grid layout.
 */
#include "output/JvGridPrinter.h"

#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "output/GridCellHeight.h"
#include "output/Printers.h"
#include "platform/core/Exception.h"
#include "platform/db/OracleSession.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScopeGuard>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace
{

const QString kNoPrinter = QStringLiteral("Не установлен принтер");

int screenPPI()
{
    // At least 1, because callers divide by the result; 96 serves when there is no screen.
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? std::max(1, int(s->logicalDotsPerInch())) : 96;
}

// Row 0 is the heading row on paper. A header item's text wins there, even when empty, and the
// grid's own cell (0, col) is read only for a column without a header item. A cell with no item
// gives an empty text.
QString cellText(const QTableWidget *g, int row, int col)
{
    if (row == 0) {
        const QTableWidgetItem *h = g->horizontalHeaderItem(col);
        if (h)
            return h->text();
    }
    const QTableWidgetItem *i = g->item(row, col);
    return i ? i->text() : QString();
}

bool readsAsNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// The running state of one DrawToCanvas call. Counter numbers pages across column groups,
// PageInGroup restarts at 1 in each group, and y is where the next row goes. RowsOnPage leaves out
// the heading row, so 0 means that no data row has been placed yet.
struct TjvGridPreviewF::TPageState {
    TPrintMode Mode = pmPreview;
    double sx = 1, sy = 1;
    int PageW = 0, PageH = 0;
    int y = 0;
    int FirstCol = 0, LastCol = -1;
    int Group = 0, PageInGroup = 0;
    bool AllFit = true;
    bool Drawing = false;
    int Counter = 0;
    int RowsOnPage = 0;
    QImage Logo;
    QDateTime Now;
};

// ---------------------------------------------------------------- TjvGridPrinter

TjvGridPrinter::TjvGridPrinter(QObject *AOwner) : QObject(AOwner) {}

bool TjvGridPrinter::ColumnPrinted(int Col) const
{
    if (!PrnCol)
        return true;
    // A column with no item in the list is printed; a partially checked item counts as not
    // printed.
    const QListWidgetItem *i = PrnCol->item(Col);
    return !i || i->checkState() == Qt::Checked;
}

bool TjvGridPrinter::Preview()
{
    if (!Grid && !PageRenderer)
        return false;
    // The form has no parent, so the pointer owns it and destroys it once the modal loop ends. The
    // result says that a preview was shown, not how it was closed.
    auto form = std::make_unique<TjvGridPreviewF>(this);
    ExecModal(form.get());
    return true;
}

// ---------------------------------------------------------------- TjvGridPreviewF

TjvGridPreviewF::TjvGridPreviewF(TjvGridPrinter *Printer, QWidget *Parent)
    : QDialog(Parent), FGridPrinter(Printer)
{
    setObjectName(QStringLiteral("jvGridPreviewF"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // Room for a whole page: most of the screen, never less than a small one.
    const QRect screen = DesktopRect();
    // A desktop of 1920 by 1080 gives 1440 by 918.
    resize(std::max(800, screen.width() * 3 / 4), std::max(600, screen.height() * 17 / 20));
    auto *layout = new QVBoxLayout(this);
    auto *Panel1 = new QWidget(this);
    auto *bar = new QHBoxLayout(Panel1);
    const auto button = [Panel1, bar](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(QString::fromUtf8(caption), Panel1);
        b->setObjectName(QLatin1String(name));
        bar->addWidget(b);
    };
    button(btnprint, "btnprint", "Печать...");
    button(btnshow, "btnshow", "Обновить");
    button(btnsetup, "btnsetup", "Ориентация");
    button(btnfull, "btnfull", "По ширине окна");
    btnprint->setToolTip(QStringLiteral("Выбрать принтер и печатать"));
    btnsetup->setToolTip(QStringLiteral("Взять ориентацию листа у принтера"));
    btnfull->setToolTip(QStringLiteral("Страница во всю ширину окна"));
    previewpage = new QSpinBox(Panel1);
    previewpage->setObjectName(QStringLiteral("previewpage"));
    // One page until showEvent has counted them and raises the maximum.
    previewpage->setRange(1, 1);
    bar->addWidget(previewpage);
    lblpages = new QLabel(Panel1);
    lblpages->setObjectName(QStringLiteral("lblpages"));
    bar->addWidget(lblpages);
    bar->addStretch();
    ckborders = new QCheckBox(QStringLiteral("Рамки"), Panel1);
    ckborders->setObjectName(QStringLiteral("ckborders"));
    ckborders->setChecked(true);
    ckborders->hide();
    cklive = new QCheckBox(QStringLiteral("Сразу"), Panel1);
    cklive->setObjectName(QStringLiteral("cklive"));
    // Checked and hidden, so a change of page, borders or orientation redraws at once. The initial
    // states are set before the signals are connected, and so draw nothing.
    cklive->setChecked(true);
    cklive->hide();
    layout->addWidget(Panel1);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // Made without a parent; the scroll area takes ownership in setWidget.
    PreviewImage = new QLabel;
    PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
    ScrollBox1->setWidget(PreviewImage);
    layout->addWidget(ScrollBox1, 1);

    connect(btnprint, &QPushButton::clicked, this, &TjvGridPreviewF::PrintClick);
    connect(btnshow, &QPushButton::clicked, this, &TjvGridPreviewF::btnshowClick);
    connect(btnfull, &QPushButton::clicked, this, &TjvGridPreviewF::btnfullClick);
    connect(btnsetup, &QPushButton::clicked, this, [this] {
        // btnshowClick sets the printer's orientation from the options, so the printer's value has
        // to be copied here before the redraw.
        FGridPrinter->PrintOptions.Orientation = ProgramPrinter().pageLayout().orientation();
        if (cklive->isChecked())
            btnshowClick();
    });
    connect(previewpage, &QSpinBox::valueChanged, this, [this](int v) {
        FGridPrinter->PrintOptions.PreviewPage = v;
        if (cklive->isChecked())
            btnshowClick();
    });
    connect(ckborders, &QCheckBox::toggled, this, [this](bool on) {
        FGridPrinter->PrintOptions.BorderStyle = on ? gbsSingle : gbsNone;
        if (cklive->isChecked())
            btnshowClick();
    });
    // A QLabel has no click signal, so its mouse releases are caught in eventFilter.
    PreviewImage->installEventFilter(this);
}

TjvGridPreviewF::~TjvGridPreviewF() = default;

// Factor from the grid's screen pixels to device units. Counting uses the printer's factor as
// printing does: at 600 dots per inch and a 96 ppi screen it is 6.25, and a column 100 wide takes
// 625.
double TjvGridPreviewF::scaleX(TPrintMode Mode) const
{
    return Mode == pmPreview ? 1.0 : double(PrinterCaps(ProgramPrinter()).LogPixelsX) / screenPPI();
}

double TjvGridPreviewF::scaleY(TPrintMode Mode) const
{
    return Mode == pmPreview ? 1.0 : double(PrinterCaps(ProgramPrinter()).LogPixelsY) / screenPPI();
}

QPaintDevice *TjvGridPreviewF::device(TPrintMode Mode)
{
    if (Mode != pmPreview)
        return &ProgramPrinter();
    // Before the first preview there is no page bitmap, and font metrics need a valid device, so a
    // single pixel is made to measure on.
    if (FPrintImage.isNull())
        FPrintImage = QImage(1, 1, QImage::Format_RGB32);
    return &FPrintImage;
}

// Fills FRowHeights, indexed by grid row with the heading at 0, in units of Mode's device. It must
// run in the same mode before rows are laid out. Each column takes part, so a row has one height
// in every column group and the groups break at the same rows.
void TjvGridPreviewF::calcRowHeights(TPrintMode Mode)
{
    const QTableWidget *g = FGridPrinter->Grid;
    FRowHeights.assign(g ? std::size_t(g->rowCount()) : 0, 0);
    if (!g)
        return;
    const double sx = scaleX(Mode), sy = scaleY(Mode);
    QPaintDevice *dev = device(Mode);
    const QFont table = FGridPrinter->FontTable ? *FGridPrinter->FontTable : g->font();
    const QFont head = FGridPrinter->FontTitleTable ? *FGridPrinter->FontTitleTable : g->font();
    // One meter per font, as a meter caches letter widths and line heights for a single font and
    // device.
    TGridCellMeter tableMeter(table, dev), headMeter(head, dev);
    const int defaultHeight = RoundHalfAway(g->verticalHeader()->defaultSectionSize() * sy);
    std::vector<int> widths(std::size_t(g->columnCount()));
    // The meter requires a width of at least 1, which a hidden or very narrow column would miss
    // after the 3 units are taken off. A column 100 wide at scale 1 measures at 97.
    for (int c = 0; c < g->columnCount(); ++c)
        widths[std::size_t(c)] = std::max(1, RoundHalfAway(g->columnWidth(c) * sx) - 3);
    for (int r = 0; r < g->rowCount(); ++r) {
        int h = 0;
        for (int c = 0; c < g->columnCount(); ++c) {
            // The heading font serves row 0 and column 0, the same choice as in drawRow.
            TGridCellMeter &m = r == 0 || c == 0 ? headMeter : tableMeter;
            h = std::max(h, m.Height(cellText(g, r, c), widths[std::size_t(c)]));
        }
        // The grid's default row height is the floor. With a default of 30, a text 16 high gives
        // max(17, 30) + 5 = 35, and one 48 high gives 54.
        FRowHeights[std::size_t(r)] = std::max(h + 1, defaultHeight) + 5;
    }
}

int TjvGridPreviewF::drawReport(QPainter *Painter, TPrintMode Mode)
{
    const auto &render = FGridPrinter->PageRenderer;
    // Without a painter the renderer only counts; page 0 stands for every page.
    if (Mode == pmPageCount)
        return render(nullptr, &ProgramPrinter(), 0, {});
    if (Mode == pmPrint)
        return render(Painter, &ProgramPrinter(), 0, FNewPage);
    // The page at screen resolution, its fonts measured at that resolution.
    const TPrinterCaps caps = PrinterCaps(ProgramPrinter());
    // Whole-number reduction from printer to screen: 600 / 96 gives 6, so a page 4800 units wide
    // becomes 800 pixels. The bitmap is then marked as 600 / 6 = 100 dots per inch, or 3937 per
    // metre, before the painter opens on it, so point sizes come out in proportion to the page.
    const int d = std::max(1, caps.LogPixelsX / screenPPI());
    FPrintImage = QImage(std::max(1, caps.HorzRes / d), std::max(1, caps.VertRes / d), QImage::Format_RGB32);
    FPrintImage.setDotsPerMeterX(int(std::lround(std::max(1, caps.LogPixelsX / d) / 0.0254)));
    FPrintImage.setDotsPerMeterY(int(std::lround(std::max(1, caps.LogPixelsY / d) / 0.0254)));
    FPrintImage.fill(Qt::white);
    QPainter own(&FPrintImage);
    return render(&own, &FPrintImage, FGridPrinter->PrintOptions.PreviewPage, {});
}

int TjvGridPreviewF::DrawToCanvas(QPainter *Painter, TPrintMode Mode, int FromRow, int ToRow)
{
    // The renderer does its own paging, so the row range is not used on this path.
    if (FGridPrinter->PageRenderer)
        return drawReport(Painter, Mode);
    QTableWidget *g = FGridPrinter->Grid;
    if (!g)
        return 0;
    const TPrintOptions &o = FGridPrinter->PrintOptions;
    // Has to come before any page starts, since drawHead already places row 0 by these heights.
    calcRowHeights(Mode);
    TPageState S;
    S.Mode = Mode;
    S.sx = scaleX(Mode);
    S.sy = scaleY(Mode);
    S.Now = QDateTime::currentDateTime();
    const TPrinterCaps caps = PrinterCaps(ProgramPrinter());
    S.PageW = caps.HorzRes;
    S.PageH = caps.VertRes;
    std::unique_ptr<QPainter> own;
    if (Mode == pmPreview) {
        // The same whole-number reduction as in drawReport, applied to both sides so that the page
        // keeps its proportions.
        const int d = std::max(1, caps.LogPixelsX / screenPPI());
        S.PageW = std::max(1, S.PageW / d);
        S.PageH = std::max(1, S.PageH / d);
        FPrintImage = QImage(S.PageW, S.PageH, QImage::Format_RGB32);
        FPrintImage.fill(Qt::white);
        if (!Painter) {
            // Opened only after the bitmap has been replaced, and closed when this method returns,
            // before the caller shows the bitmap.
            own = std::make_unique<QPainter>(&FPrintImage);
            Painter = own.get();
        }
    }
    // Scaled once here for use on each page. A missing or unreadable file leaves a null image,
    // whose height of 0 takes no room in the heading.
    if (!o.Logo.isEmpty() && QFileInfo::exists(o.Logo)) {
        QImage logo(o.Logo);
        if (!logo.isNull())
            S.Logo = logo.scaled(std::max(1, RoundHalfAway(logo.width() * S.sx)),
                                 std::max(1, RoundHalfAway(logo.height() * S.sy)), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    }
    if (Painter && Mode != pmPageCount) {
        Painter->setFont(g->font());
        Painter->setPen(Qt::black);
    }
    const int cols = g->columnCount();
    // Millimetres of the right margin to screen pixels, then scaled.
    const int rightMargin = RoundHalfAway(o.MarginRight * screenPPI() / 25.4 * S.sx);
    const int limit = S.PageW - rightMargin;
    // Whether every printed column fits one page.
    {
        int x = RoundHalfAway(o.MarginLeft * S.sx);
        for (int c = 0; c < cols; ++c)
            if (FGridPrinter->ColumnPrinted(c))
                x += RoundHalfAway((g->columnWidth(c) + 1) * S.sx);
        // Decides before the first page whether page labels carry a group number, so that the
        // first group's pages are already marked.
        S.AllFit = x <= limit;
    }
    // The footer's line height, in the font and size drawHead gives it.
    const int footerGap = [&] {
        QFont f = FGridPrinter->FontSummary ? *FGridPrinter->FontSummary : g->font();
        f.setPointSize(o.FooterSize);
        return QFontMetrics(f, device(Mode)).height();
    }();
    // Rows end 20 scaled pixels above the top of the footer. With a page 1100 high, scale 1, a
    // bottom margin of 20 and a footer 14 high, the limit is 1046.
    const int bottomLimit = S.PageH - RoundHalfAway((o.MarginBottom + 20) * S.sy) - footerGap;
    // Counter goes up first because the preview compares it with PreviewPage. Pages before the
    // wanted one are laid out without painting, which is how the preview finds where that page
    // begins.
    const auto startPage = [&] {
        ++S.Counter;
        S.RowsOnPage = 0;
        S.Drawing = Mode == pmPrint || (Mode == pmPreview && S.Counter == o.PreviewPage);
        drawHead(Painter, S);
    };
    int next = 0;
    while (next < cols) {
        // The columns of this group: at least one, then as many as fit.
        S.FirstCol = next;
        int x = RoundHalfAway(o.MarginLeft * S.sx);
        int last = next;
        // With a left margin of 20, a limit of 700 and columns 300 wide at scale 1, x runs 321,
        // 622, 923, so the third column opens the next group. An unticked column adds no width and
        // stays in the group's range; drawRow skips it.
        for (int c = next; c < cols; ++c) {
            if (FGridPrinter->ColumnPrinted(c))
                x += RoundHalfAway((g->columnWidth(c) + 1) * S.sx);
            // The test c > next lets a column wider than the page through as the first of its
            // group; without it next would not advance and the outer loop would not end.
            if (x > limit && c > next)
                break;
            last = c;
        }
        S.LastCol = last;
        ++S.Group;
        S.PageInGroup = 1;
        startPage();
        // Starts at 1 because drawHead prints row 0 on each page. An empty range still gives one
        // page with the heading per group.
        for (int r = std::max(1, FromRow); r <= ToRow && r < g->rowCount(); ++r) {
            // With the limit at 1046, a row 35 high at y 1030 would reach 1065 and so moves to the
            // next page.
            const int h = FRowHeights[std::size_t(r)];
            // A row taller than the space of a page still goes on a page of its own.
            if (S.y + h > bottomLimit && S.RowsOnPage > 0) {
                // The wanted page is complete once the next one would begin. The count returned
                // here is that page's number, not the total, which is why PageCount runs
                // separately.
                if (Mode == pmPreview && S.Drawing)
                    return S.Counter;
                // The sheet is changed before startPage, so that the heading lands on the new one.
                // The first page needs no call, as the painter opens on it. A refusal ends the job
                // with an exception.
                if (Mode == pmPrint && FNewPage && !FNewPage())
                    throw Exception(QStringLiteral("Принтер не начал новый лист"));
                ++S.PageInGroup;
                startPage();
            }
            drawRow(Painter, S, r);
            ++S.RowsOnPage;
        }
        next = last + 1;
        // A new sheet is asked for only while columns remain, so none is ejected after the last
        // group.
        if (next < cols) {
            if (Mode == pmPreview && S.Drawing)
                return S.Counter;
            if (Mode == pmPrint && FNewPage && !FNewPage())
                throw Exception(QStringLiteral("Принтер не начал новый лист"));
        }
    }
    return S.Counter;
}

// Lays out the top of a page and leaves S.y under the heading row. It runs for unpainted pages
// too, because the rows that follow depend on that position. The footer is painted here as well,
// since its place depends only on the page height and margins.
void TjvGridPreviewF::drawHead(QPainter *P, TPageState &S)
{
    QTableWidget *g = FGridPrinter->Grid;
    const TPrintOptions &o = FGridPrinter->PrintOptions;
    QPaintDevice *dev = device(S.Mode);
    S.y = RoundHalfAway(o.MarginTop * S.sy);
    QFont title = FGridPrinter->FontTitle ? *FGridPrinter->FontTitle : g->font();
    title.setPointSize(o.HeaderSize);
    const QFontMetrics tm(title, dev);
    // The title and the logo share one band as high as the taller of them; with neither it is 0.
    const int titleHeight = std::max(o.PageTitle.isEmpty() ? 0 : tm.height(), S.Logo.height());
    const bool draw = S.Drawing && P && S.Mode != pmPageCount;
    if (draw) {
        if (!S.Logo.isNull())
            P->drawImage(RoundHalfAway(o.MarginLeft * S.sx), S.y, S.Logo);
        P->save();
        P->setFont(title);
        P->drawText(QRect(0, S.y, S.PageW, titleHeight), Qt::AlignHCenter | Qt::AlignTop, o.PageTitle);
        P->restore();
    }
    S.y += titleHeight;
    QString pageText = QStringLiteral("Стр. ") + QString::number(S.PageInGroup);
    // "Стр. 2-3" is the second page of the third column group; a table that fits the width gets
    // plain "Стр. 2".
    if (!S.AllFit || S.Group > 1)
        pageText += QLatin1Char('-') + QString::number(S.Group);
    if (draw) {
        // The label joins the footer before the split and so ends up in its last part: "a|b" gives
        // "a", then "b" with 14 blanks and the label.
        const QString footer = o.PageFooter + QString(14, QLatin1Char(' ')) + pageText;
        QStringList lines = footer.split(QLatin1Char('|'));
        // Three parts are read below, so a shorter footer is padded with empty ones; parts after
        // the third are not printed.
        while (lines.size() < 3)
            lines << QString();
        // Taken once at the start of the run, so the pages of one job carry the same date and
        // time.
        const TDateTime now = DateTimeFromQt(S.Now);
        for (int i = 0; i < 3; ++i) {
            QString &l = lines[i];
            // Replaces the first match only, with case respected: "Date" stays as it is, and so
            // does a second "date" in the same part.
            const auto replaceFirst = [&l](const QString &what, const QString &with) {
                const int at = int(l.indexOf(what));
                if (at >= 0)
                    l.replace(at, what.size(), with);
            };
            replaceFirst(QStringLiteral("date"), FormatDateTime(o.DateFormat, now));
            replaceFirst(QStringLiteral("time"), FormatDateTime(o.TimeFormat, now));
            replaceFirst(QStringLiteral("page"), pageText);
        }
        QFont f = FGridPrinter->FontSummary ? *FGridPrinter->FontSummary : g->font();
        f.setPointSize(o.FooterSize);
        P->save();
        P->setFont(f);
        P->setBackground(Qt::white);
        const QFontMetrics fm(f, dev);
        const int bottom = S.PageH - RoundHalfAway(o.MarginBottom * S.sy);
        const int top = bottom - fm.height();
        const int left = RoundHalfAway(o.MarginLeft * S.sx);
        const int right = S.PageW - RoundHalfAway((o.MarginRight + 10) * S.sx);
        // The width is kept at 1 or more for margins that together exceed the page.
        P->drawText(QRect(left, top, std::max(1, right - left), fm.height()), Qt::AlignLeft, lines[0]);
        // Centred on the whole sheet, not between the margins.
        P->drawText(QRect(0, top, S.PageW, fm.height()), Qt::AlignHCenter, lines[1]);
        P->drawText(QRect(left, top, std::max(1, right - left), fm.height()), Qt::AlignRight, lines[2]);
        P->restore();
    }
    S.y += RoundHalfAway(o.PageTitleMargin * S.sy);
    // Row 0 repeats on each page as the heading and moves S.y below itself.
    drawRow(P, S, 0);
}

// Paints one row of the current column group at S.y, if this page is painted, and moves S.y down
// by the row's height in either case. FRowHeights must come from the same mode.
void TjvGridPreviewF::drawRow(QPainter *P, TPageState &S, int Row)
{
    QTableWidget *g = FGridPrinter->Grid;
    const TPrintOptions &o = FGridPrinter->PrintOptions;
    const int h = Row < int(FRowHeights.size()) ? FRowHeights[std::size_t(Row)] : 0;
    const bool draw = S.Drawing && P && S.Mode != pmPageCount;
    if (draw) {
        const QFont tableFont = FGridPrinter->FontTable ? *FGridPrinter->FontTable : g->font();
        const QFont headFont = FGridPrinter->FontTitleTable ? *FGridPrinter->FontTitleTable : g->font();
        // Two grids are told apart by object name for centring: StringGrid2 outside column 0,
        // StringGrid4 below the heading. Body cells get there only with Wordwrap off, as the
        // branch before takes them otherwise.
        const QString gridName = g->objectName();
        int x = RoundHalfAway(o.MarginLeft * S.sx);
        for (int c = S.FirstCol; c <= S.LastCol; ++c) {
            // x does not move for an unticked column, so its neighbours close up.
            if (!FGridPrinter->ColumnPrinted(c))
                continue;
            const int w = RoundHalfAway(g->columnWidth(c) * S.sx) + 1;
            // The frame is larger than the step to the next cell, so that neighbours share borders
            // instead of leaving gaps. At scale 1 a column 100 wide steps 101 but is framed 103
            // wide, and the next cell's white fill covers the overlap.
            const QRect cell(x, S.y, w + RoundHalfAway(2 * S.sx), h + RoundHalfAway(S.sy));
            P->save();
            QFont f = Row == 0 || c == 0 ? headFont : tableFont;
            // Body cells lose bold here; with borders on, headings lose bold and underline as
            // well.
            if (Row > 0 && c > 0)
                f.setBold(false);
            if (o.BorderStyle == gbsSingle) {
                f.setBold(false);
                f.setUnderline(false);
                P->setPen(QPen(Qt::black, 1));
                P->setBrush(Qt::white);
                // Qt's outline with a one-unit pen reaches one past the rectangle's width and
                // height, hence the 1 taken off.
                P->drawRect(cell.adjusted(0, 0, -1, -1));
            }
            P->setFont(f);
            P->setPen(Qt::black);
            QString text = cellText(g, Row, c);
            int align = Qt::TextWordWrap;
            if (Row > 0 && c > 0 && FGridPrinter->Wordwrap) {
                double v = 0;
                if (FGridPrinter->NumbersalRight && readsAsNumber(text, v)) {
                    try {
                        // With "%.2f" a cell holding 7 is printed with two decimals.
                        text = FormatText(FGridPrinter->NumberFormat, {v});
                    } catch (...) {
                        // a format the number does not fit keeps the text as typed
                    }
                }
                align |= Qt::AlignHCenter;
            } else if ((gridName == QLatin1String("StringGrid2") && c > 0) ||
                       (gridName == QLatin1String("StringGrid4") && Row > 0)) {
                align |= Qt::AlignHCenter;
            } else {
                align |= Qt::AlignLeft;
            }
            // The text is inset from the left and top only.
            P->drawText(cell.adjusted(RoundHalfAway(3 * S.sx), RoundHalfAway(3 * S.sy), 0, 0), align, text);
            P->restore();
            x += w;
        }
    }
    S.y += h;
}

// Counts at the printer's scale and leaves the page bitmap untouched, so it can follow a preview
// without spoiling it. Without a grid the last row is 0, which is an empty range.
int TjvGridPreviewF::PageCount()
{
    return DrawToCanvas(nullptr, pmPageCount, 1, FGridPrinter->Grid ? FGridPrinter->Grid->rowCount() - 1 : 0);
}

void TjvGridPreviewF::showImage(const QImage &Image)
{
    PreviewImage->setPixmap(QPixmap::fromImage(Image));
    // The scroll area does not resize its widget by itself, so the label must take the image's
    // size for the scroll range to be right.
    PreviewImage->resize(Image.size());
}

void TjvGridPreviewF::btnshowClick()
{
    // Comes first because the page size read from the printer during layout depends on the
    // orientation.
    ProgramPrinter().setPageOrientation(FGridPrinter->PrintOptions.Orientation);
    DrawToCanvas(nullptr, pmPreview, 1, FGridPrinter->Grid ? FGridPrinter->Grid->rowCount() - 1 : 0);
    showImage(FPrintImage);
}

void TjvGridPreviewF::btnfullClick()
{
    if (FPrintImage.isNull())
        return;
    // Scaled from the page bitmap, not from what is on screen, so repeated zooming does not add
    // blur.
    showImage(FPrintImage.scaledToWidth(std::max(1, ScrollBox1->viewport()->width()), Qt::SmoothTransformation));
}

void TjvGridPreviewF::PreviewImageClick()
{
    if (FPrintImage.isNull())
        return;
    const int shown = PreviewImage->width();
    // Up to 80% of full size a click enlarges by a quarter, and above that it returns to full
    // size. For a page 800 wide, 400 goes to 500, 625, 781 and then 800.
    if (shown > RoundHalfAway(0.8 * FPrintImage.width()))
        showImage(FPrintImage);
    else
        showImage(FPrintImage.scaledToWidth(std::max(1, RoundHalfAway(shown / 0.8)), Qt::SmoothTransformation));
}

void TjvGridPreviewF::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Each showing starts at page 1, set before the drawing that reads it.
    FGridPrinter->PrintOptions.PreviewPage = 1;
    btnshowClick();
    const int pages = PageCount();
    // Blocked because setting the value would otherwise run the handler and draw the page again;
    // the borders box is blocked for the same reason.
    const QSignalBlocker block(previewpage);
    previewpage->setMaximum(std::max(1, pages));
    previewpage->setValue(1);
    lblpages->setText(QStringLiteral("из ") + QString::number(pages));
    const QSignalBlocker block2(ckborders);
    ckborders->setChecked(FGridPrinter->PrintOptions.BorderStyle == gbsSingle);
    // The page comes up whole in the window's width, not a corner of it.
    QMetaObject::invokeMethod(this, &TjvGridPreviewF::btnfullClick, Qt::QueuedConnection);
}

void TjvGridPreviewF::PrintClick()
{
    if (!PrinterInstalled()) {
        MessageDlgAtMouse(kNoPrinter, mtError, {mbOK}, 0);
        return;
    }
    // The user sees where the job goes before it goes there.
    QPrinter &printer = ProgramPrinter();
    // The dialog opens with the orientation of the preview.
    printer.setPageOrientation(FGridPrinter->PrintOptions.Orientation);
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Печать"));
    if (ExecModal(&dlg) != mrOk)
        return;
    // Print applies orientation and copies from the options, so the user's choices must be copied
    // there or they would be overwritten. Cancelling leaves the options alone.
    FGridPrinter->PrintOptions.Orientation = printer.pageLayout().orientation();
    FGridPrinter->PrintOptions.Copies = printer.copyCount();
    Print();
}

void TjvGridPreviewF::Print()
{
    // Checked again because Print is public and can be called without PrintClick.
    if (!PrinterInstalled()) {
        MessageDlgAtMouse(kNoPrinter, mtError, {mbOK}, 0);
        return;
    }
    QPrinter &printer = ProgramPrinter();
    const TPrintOptions &o = FGridPrinter->PrintOptions;
    printer.setDocName(o.JobTitle);
    // The option's default of 0 copies becomes 1.
    printer.setCopyCount(std::max(1, o.Copies));
    printer.setPageOrientation(o.Orientation);
    PrintJobAndTell(printer, [this, &printer](QPainter &p) {
        FNewPage = [&printer] { return printer.newPage(); };
        // Clears the callback even when DrawToCanvas throws, so that it does not outlive the job.
        const auto noMorePages = qScopeGuard([this] { FNewPage = nullptr; });
        DrawToCanvas(&p, pmPrint, 1, FGridPrinter->Grid ? FGridPrinter->Grid->rowCount() - 1 : 0);
    });
}

bool TjvGridPreviewF::eventFilter(QObject *Watched, QEvent *Event)
{
    // Any mouse button counts. The event still goes on to the base class, so the label receives it
    // too.
    if (Watched == PreviewImage && Event->type() == QEvent::MouseButtonRelease)
        PreviewImageClick();
    return QDialog::eventFilter(Watched, Event);
}
