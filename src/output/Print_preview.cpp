/*
 * Shows recorded pictures on a scaled sheet, lets the user stretch them and the page grid, and
 * prints the view. TPrintout keeps the pages; each Tsingle_page holds, under one index, a picture,
 * its panel and its rectangle in printer pixels. DisplayPage turns those rectangles into panel
 * geometry at the ratio of the sheet's width on screen to the printer's. In the other direction, a
 * click on a panel attaches the stretch handle, a finished drag resizes the panel, and the panel's
 * resize callback rewrites the printer rectangle. The grid works separately: its cell size against
 * the starting size gives a further scale factor.
 */
#include "output/Print_preview.h"

#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "output/Printers.h"
#include "platform/core/Exception.h"
#include "platform/db/OracleSession.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- TPanelWithCanvas

TPanelWithCanvas::TPanelWithCanvas(QWidget *Parent) : QFrame(Parent)
{
    // Needed for the cursor to change over grid lines while no button is held.
    setMouseTracking(true);
}

void TPanelWithCanvas::paintEvent(QPaintEvent *Event)
{
    QFrame::paintEvent(Event);
    QPainter p(this);
    // The grid comes first so that OnPaint draws over it.
    if (IsGrid)
        PaintGrid(p);
    if (OnPaint)
        OnPaint(this, p);
}

void TPanelWithCanvas::PaintGrid(QPainter &p)
{
    const int w = width(), h = height();
    p.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), 3));
    p.setBrush(Qt::white);
    p.drawRect(QRect(3, 3, w - 6, h - 6).adjusted(1, 1, -1, -1));
    if (pWidth <= 0 || pHeight <= 0)
        return;
    QFont f = font();
    f.setPointSize(std::max(8, pHeight / 4));
    p.setFont(f);
    // Rebuilt at each grid painting, so it matches the cells as last drawn. Cells are numbered row
    // by row from 1: with Matrix 3 the first cell of the second row is 4.
    AArea.clear();
    for (int i = 0; i < Matrix; ++i) {
        // The line lies on the last pixel of its cell: cells 100 wide have lines at 99, 199 and so
        // on.
        const int x = (i + 1) * pWidth - 1, y = (i + 1) * pHeight - 1;
        p.drawLine(x, 0, x, h);
        p.drawLine(0, y, w, y);
        for (int j = 0; j < Matrix; ++j) {
            const int n = j + 1 + i * Matrix;
            const QRect cell(j * pWidth, i * pHeight, pWidth, pHeight);
            p.drawText(cell, Qt::AlignCenter, QString::number(n));
            AArea.push_back({(j + 1) * pWidth - 1, y, pWidth, pHeight, n});
        }
    }
}

// A line is hit from 2 pixels before to 3 after it, so a line at 99 answers from 97 to 102. Where
// two lines cross, the lower index wins, and the horizontal one if the indexes are equal. Coord is
// written only on a hit.
TMathType TPanelWithCanvas::lineAt(const QPoint &P, int &Coord) const
{
    if (!IsGrid || pWidth <= 0 || pHeight <= 0)
        return NoGrid;
    for (int i = 0; i < Matrix; ++i) {
        const int y = (i + 1) * pHeight - 1;
        if (P.y() >= y - 2 && P.y() <= y + 3) {
            Coord = y;
            return HorGrid;
        }
        const int x = (i + 1) * pWidth - 1;
        if (P.x() >= x - 2 && P.x() <= x + 3) {
            Coord = x;
            return VertGrid;
        }
    }
    return NoGrid;
}

void TPanelWithCanvas::mousePressEvent(QMouseEvent *Event)
{
    // Called for any button and before the grid test, so a click on a picture panel selects it
    // even without a grid.
    if (OnMouseDown)
        OnMouseDown(this);
    int coord = 0;
    const TMathType t =
        Event->button() == Qt::LeftButton ? lineAt(Event->position().toPoint(), coord) : NoGrid;
    if (t == NoGrid)
        return QFrame::mousePressEvent(Event);
    MoveStarting = true;
    StartPoint.MathType = t;
    // On the dragged axis the line's own coordinate is kept, not the mouse's, so the first move
    // measures from the line.
    StartPoint.X = t == VertGrid ? coord : Event->position().toPoint().x();
    StartPoint.Y = t == HorGrid ? coord : Event->position().toPoint().y();
}

void TPanelWithCanvas::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    if (!MoveStarting || !(Event->buttons() & Qt::LeftButton)) {
        int coord = 0;
        const TMathType t = lineAt(pos, coord);
        setCursor(t == HorGrid ? Qt::SizeVerCursor : t == VertGrid ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    int w = pWidth, h = pHeight;
    // The other side follows in proportion: cells of 200 by 100 dragged down by 10 become 220 by
    // 110. The divisors are positive because lineAt reports no hit otherwise.
    if (StartPoint.MathType == HorGrid) {
        const int d = pos.y() - StartPoint.Y;
        w += d * pWidth / pHeight;
        h += d;
    } else if (StartPoint.MathType == VertGrid) {
        const int d = pos.x() - StartPoint.X;
        h += d * pHeight / pWidth;
        w += d;
    }
    // A rejected step leaves StartPoint alone, so the distance goes on adding up until it gives a
    // usable size.
    if (w <= 0 || h <= 0 || (w == pWidth && h == pHeight))
        return;
    pWidth = w;
    pHeight = h;
    // Each step is added to the cell size already reached, so the next one must be measured from
    // here.
    StartPoint.X = pos.x();
    StartPoint.Y = pos.y();
    // As many cells as fit whole in both directions, but at least one.
    Matrix = std::max(1, std::min(width() / pWidth, height() / pHeight));
    update();
    if (OnGridChanged)
        OnGridChanged();
}

void TPanelWithCanvas::mouseReleaseEvent(QMouseEvent *Event)
{
    MoveStarting = false;
    StartPoint.MathType = NoGrid;
    QFrame::mouseReleaseEvent(Event);
}

// The flag is looked at when the event arrives. For a hidden widget Qt holds the event back until
// it is shown, not when its geometry is set.
void TPanelWithCanvas::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    if (!ResizeSuspended && OnResize)
        OnResize(this);
}

// ---------------------------------------------------------------- TStretchHandle

TStretchHandle::TStretchHandle(QWidget *Parent) : QWidget(Parent)
{
    resize(24, 24);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    hide();
}

// Adds a control to the selection. All attached controls must share a parent, since the handle
// lies in that parent's coordinates; one from another parent starts a new selection.
void TStretchHandle::Attach(QWidget *ChildControl)
{
    if (!ChildControl)
        return;
    for (const auto &c : FChildList)
        if (c == ChildControl)
            return;
    if (!FChildList.empty() && FChildList.front() &&
        FChildList.front()->parentWidget() != ChildControl->parentWidget())
        Detach();
    FChildList.emplace_back(ChildControl);
    // A frame 2 pixels out on the left and top and 3 on the right and bottom, 5 larger in all. The
    // drag code relies on that 5.
    QRect r = ChildControl->geometry().adjusted(-2, -2, 3, 3);
    if (FChildList.size() > 1)
        r = r.united(geometry());
    // setParent hides the widget and resets its position, so geometry and show() come after it.
    // raise() puts the handle above the panel so that it gets the mouse.
    setParent(ChildControl->parentWidget());
    setGeometry(r);
    show();
    raise();
    setFocus();
}

void TStretchHandle::Detach()
{
    FChildList.clear();
    hide();
    resize(24, 24);
}

void TStretchHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(FChildList.size() == 1 ? PrimaryColor : SecondaryColor, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The square marks the corner that styleAt answers with dsSizeBottomRight.
    p.fillRect(QRect(width() - 5, height() - 5, 5, 5),
               FChildList.size() == 1 ? PrimaryColor : SecondaryColor);
}

// The grips are the last 5 pixels: in a handle 100 wide, x from 95 on. The corner is tested first
// because it belongs to both edges.
TDragStyle TStretchHandle::styleAt(const QPoint &P) const
{
    const int right = width() - 5, bottom = height() - 5;
    if (P.x() >= right && P.y() >= bottom)
        return dsSizeBottomRight;
    if (P.y() >= bottom)
        return dsSizeBottom;
    if (P.x() >= right)
        return dsSizeRight;
    return dsMove;
}

void TStretchHandle::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton || FChildList.empty())
        return QWidget::mousePressEvent(Event);
    FDragging = true;
    FDragOffset = Event->position().toPoint();
    // Several selected controls cannot be resized together, so the grips count for a single one.
    FDragStyle = FChildList.size() == 1 ? styleAt(FDragOffset) : dsMove;
    FDragRect = geometry();
}

void TStretchHandle::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    if (!FDragging) {
        const TDragStyle s = FChildList.size() == 1 ? styleAt(pos) : dsMove;
        setCursor(s == dsSizeBottomRight ? Qt::SizeFDiagCursor
                  : s == dsSizeBottom    ? Qt::SizeVerCursor
                  : s == dsSizeRight     ? Qt::SizeHorCursor
                                         : Qt::ArrowCursor);
        return;
    }
    if (FDragStyle == dsMove || FChildList.empty() || !FChildList.front())
        return;
    QWidget *c = FChildList.front();
    // Measured in the parent's coordinates and held inside the parent. The handle keeps its place
    // until release, so d is the whole distance since the press.
    QPoint limited = mapToParent(pos);
    if (parentWidget())
        limited = QPoint(std::clamp(limited.x(), 0, parentWidget()->width()),
                         std::clamp(limited.y(), 0, parentWidget()->height()));
    const QPoint d = limited - mapToParent(FDragOffset);
    // Dragging one edge keeps the shape: for a panel of 200 by 100 the ratio is 2, and 10 down
    // adds 20 to the width. The corner grip takes both directions of the mouse instead.
    const double r = double(c->width()) / std::max(1, c->height());
    int w = c->width(), h = c->height();
    if (FDragStyle == dsSizeBottomRight) {
        w += CeilEps(r * d.x());
        h += d.y();
    } else if (FDragStyle == dsSizeBottom) {
        w += CeilEps(r * d.y());
        h += d.y();
    } else if (FDragStyle == dsSizeRight) {
        w += d.x();
        h += CeilEps(d.x() / r);
    }
    // Holds the future frame only; the panel gets its new size on release. Neither side can go
    // below 5.
    FDragRect = QRect(c->x() - 2, c->y() - 2, std::max(5, w) + 5, std::max(5, h) + 5);
    update();
}

void TStretchHandle::mouseReleaseEvent(QMouseEvent *Event)
{
    if (FDragging && FDragStyle != dsMove && !FChildList.empty() && FChildList.front()) {
        QWidget *c = FChildList.front();
        // Takes the frame's 5 off again. After a press without a move this is the panel's own
        // size, so nothing changes.
        const QSize size(FDragRect.width() - 5, FDragRect.height() - 5);
        if (size != c->size()) {
            // The panel lands at (2, 2) of its parent with the handle around it from (0, 0). The
            // resize reaches the panel's OnResize, which updates its printer rectangle.
            c->setGeometry(QRect(QPoint(2, 2), size));
            setGeometry(QRect(QPoint(0, 0), size + QSize(5, 5)));
        }
    }
    FDragging = false;
    QWidget::mouseReleaseEvent(Event);
}

// ---------------------------------------------------------------- Tsingle_page

Tsingle_page::~Tsingle_page()
{
    for (auto &c : FControls)
        delete c.data(); // the page owns its panels, whoever is their Qt parent
}

// tr is the place in printer pixels that is kept, rr the panel's first geometry on screen. The
// panel stays hidden until its page is displayed.
void Tsingle_page::add_metafile(std::shared_ptr<QPicture> tm, const QRect &tr, const QRect &rr)
{
    auto *panel = new TPanelWithCanvas(parent_form ? parent_form->PaintArea : nullptr);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setLineWidth(1);
    panel->setGeometry(rr);
    panel->hide();
    // A bare pointer is enough for the callback: FMetafiles keeps the picture alive, and the
    // destructor deletes the panels before that member goes.
    QPicture *picture = tm.get();
    // The picture played at the panel's size, white made transparent so the
    // sheet grid shows through; kept until the size changes.
    auto shown = std::make_shared<QImage>();
    panel->OnPaint = [picture, shown](TPanelWithCanvas *p, QPainter &painter) {
        const QRect b = picture->boundingRect();
        if (b.width() <= 0 || b.height() <= 0 || p->width() <= 0 || p->height() <= 0)
            return;
        // shown starts as an empty image, so the first painting fills it; later ones at the same
        // size reuse it.
        if (shown->size() != p->size()) {
            QImage img(p->size(), QImage::Format_ARGB32);
            img.fill(Qt::white);
            QPainter q(&img);
            q.scale(double(p->width()) / b.width(), double(p->height()) / b.height());
            // The shift brings the corner of the picture's bounding rectangle to (0, 0), since
            // recordings need not start there.
            q.drawPicture(-b.left(), -b.top(), *picture);
            // The painter has to let go of the image before its pixels are rewritten and it is
            // moved into shown.
            q.end();
            for (int y = 0; y < img.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                        line[x] = 0;
            }
            *shown = std::move(img);
        }
        painter.drawImage(0, 0, *shown);
    };
    TPrintPreview_form *form = parent_form;
    panel->OnMouseDown = [form](TPanelWithCanvas *p) {
        if (!form)
            return;
        // Detached first, so a click selects this panel alone instead of adding it to the
        // selection.
        form->StretchHandle->Detach();
        form->StretchHandle->Attach(p);
    };
    // The place tr takes in FRects at the end of this method. The callback keeps both this number
    // and the page's address, so entries must not be reordered and the page must stay where it is.
    const std::size_t index = FRects.size();
    panel->OnResize = [this, index, form](TPanelWithCanvas *p) {
        // The printer rectangle follows the panel at the display scale.
        if (!form || index >= FRects.size())
            return;
        // Screen pixels per printer pixel: a sheet 600 wide for 4800 printer pixels gives 0.125,
        // so a panel 100 wide stands for 800.
        const double scale =
            double(form->PaintArea->width()) / std::max(1, PrinterCaps(ProgramPrinter()).HorzRes);
        if (scale <= 0)
            return;
        const int left = CeilEps(p->x() / scale), top = CeilEps(p->y() / scale);
        FRects[index] =
            QRect(QPoint(left, top), QSize(CeilEps(p->width() / scale), CeilEps(p->height() / scale)));
    };
    FMetafiles.push_back(std::move(tm));
    FControls.emplace_back(panel);
    FRects.push_back(tr);
}

// ---------------------------------------------------------------- TPrintout

TPrintout::TPrintout()
{
    Print_Preview = std::make_unique<TPrintPreview_form>(this);
}

TPrintout::~TPrintout()
{
    // The pages go before the form because their panels lie inside the form's PaintArea.
    FPages.clear();
    Print_Preview.reset();
}

void TPrintout::ClearPrintBuff()
{
    // The handle must let go before the panels it points at are deleted with their pages.
    Print_Preview->StretchHandle->Detach();
    FPages.clear();
    FCurrentPage = 0;
    PrinterSetupChanged();
    Flastpage = -1;
}

// Page numbers start at 1, and the new page becomes the current one.
int TPrintout::NewPage()
{
    FPages.push_back(std::make_unique<Tsingle_page>(Print_Preview.get()));
    FCurrentPage = PageCount();
    return FCurrentPage;
}

void TPrintout::add_metafile(int pagenum, std::shared_ptr<QPicture> tm, double ox, double oy)
{
    // -1 means the current page. Missing pages up to a higher number are created, but with -1 and
    // no page yet nothing is added, so NewPage has to come first.
    if (pagenum == -1)
        pagenum = FCurrentPage;
    while (pagenum > PageCount())
        NewPage();
    if (!tm || FCurrentPage <= 0 || pagenum <= 0)
        return;
    const QSize size = tm->boundingRect().size();
    // The offsets are in inches: 0.5 is 300 at 600 per inch on the printer and 48 at 96 on the
    // screen. The picture's size is taken over unscaled as printer pixels.
    const QRect tr(QPoint(CeilEps(ox * FLogPixelsX), CeilEps(oy * FLogPixelsY)), size);
    const QRect rr(QPoint(CeilEps(ox * FScreenPPI), CeilEps(oy * FScreenPPI)), size);
    Page(pagenum)->add_metafile(std::move(tm), tr, rr);
    // Forces the next DisplayPage to lay the page out again even if it is the one showing.
    Flastpage = -1;
}

void TPrintout::PrinterSetupChanged()
{
    const TPrinterCaps c = PrinterCaps(ProgramPrinter());
    FLogPixelsX = c.LogPixelsX;
    FLogPixelsY = c.LogPixelsY;
    // At least 1, since both are divisors for the sheet's shape and the display scale. They must
    // be set before the form lays out the sheet below.
    FHorzRes = std::max(1, c.HorzRes);
    FVertRes = std::max(1, c.VertRes);
    if (QScreen *s = QGuiApplication::primaryScreen())
        FScreenPPI = std::max(1, int(s->logicalDotsPerInch()));
    if (Print_Preview->fullmode)
        Print_Preview->FullButtonClick();
    else
        Print_Preview->WidthButtonClick();
}

void TPrintout::AddSplitters(int kx, int ky)
{
    TPanelWithCanvas *a = Print_Preview->PaintArea;
    // The grid has as many rows as columns, so 2 and 3 give 3 by 3. The cell size is also kept in
    // sWidth and sHeight, the starting size ResetScale returns to.
    a->Matrix = std::max({1, kx, ky});
    a->pWidth = a->sWidth = std::max(1, a->width() / a->Matrix);
    a->pHeight = a->sHeight = std::max(1, a->height() / a->Matrix);
    a->update();
}

int TPrintout::Preview()
{
    Print_Preview->setWindowTitle(QStringLiteral("Предварительный просмотр перед печатью"));
    Print_Preview->PaintArea->setVisible(PageCount() > 0);
    DisplayPage(Print_Preview->PageDisplaying);
    // Printing closes the form with done(1), leaving it with done(2).
    return ExecModal(Print_Preview.get());
}

// How far the first picture was stretched against InputSize, times the grid's factor: 200 by 100
// from 400 by 200 is 0.5, and with a grid factor of 0.5 the result is 0.25. Without a picture or a
// laid out size the grid decides alone.
double TPrintout::GetScale() const
{
    if (PageCount() < 1 || FPages.front()->FControls.empty() || !FPages.front()->FControls.front())
        return Print_Preview->GetScaleByGrid();
    const QWidget *p = FPages.front()->FControls.front();
    if (InputSize.x() <= 0 || InputSize.y() <= 0)
        return Print_Preview->GetScaleByGrid();
    return std::min(double(p->height()) / InputSize.y(), double(p->width()) / InputSize.x()) *
           Print_Preview->GetScaleByGrid();
}

void TPrintout::DisplayPage(int Page)
{
    TPrintPreview_form *f = Print_Preview.get();
    if (Page < 1 || Page > PageCount()) {
        f->PaintArea->hide();
        Flastpage = -1;
        return;
    }
    const double s = double(f->PaintArea->width()) / FHorzRes;
    // A new page hides all panels, lays out its own and selects the first. The same page is laid
    // out again only when the sheet's scale has changed, and then no panel is selected afterwards.
    if (Page != Flastpage) {
        f->StretchHandle->Detach();
        for (auto &p : FPages)
            for (auto &c : p->FControls)
                if (c)
                    c->hide();
        rescale_objects(s, Page);
        Tsingle_page *pg = this->Page(Page);
        if (!pg->FControls.empty() && pg->FControls.front())
            f->StretchHandle->Attach(pg->FControls.front());
    } else if (s != Flastscale) {
        rescale_objects(s, Page);
    }
    f->PaintArea->show();
    f->PageDisplaying = Page;
    Flastpage = Page;
}

void TPrintout::rescale_objects(double scale, int page)
{
    Print_Preview->StretchHandle->Detach();
    Tsingle_page *pg = Page(page);
    for (std::size_t i = 0; i < pg->FControls.size(); ++i) {
        TPanelWithCanvas *c = pg->FControls[i];
        if (!c)
            continue;
        const QRect &r = pg->FRects[i];
        c->hide();
        c->ResizeSuspended = true;
        // Each edge is rounded by itself and the size is their difference, so pictures that meet
        // on paper meet on screen too.
        const int left = CeilEps(scale * r.left()), top = CeilEps(scale * r.top());
        c->setGeometry(left, top, CeilEps(scale * (r.left() + r.width())) - left,
                       CeilEps(scale * (r.top() + r.height())) - top);
        c->ResizeSuspended = false;
        c->show();
        // The size before any stretching by the user, which GetScale and ResetScale refer to. With
        // several panels the last one's size remains.
        InputSize = QPoint(c->width(), c->height());
    }
    Flastscale = scale;
}

void TPrintout::PagesRepaint()
{
    Print_Preview->PaintArea->update();
    for (auto &p : FPages)
        for (auto &c : p->FControls)
            if (c)
                c->update();
}

// ---------------------------------------------------------------- TPrintPreview_form

TPrintPreview_form::TPrintPreview_form(TPrintout *Owner) : QDialog(nullptr), PrintOut(Owner)
{
    setObjectName(QStringLiteral("PrintPreview_form"));
    setWindowTitle(QStringLiteral("Предварительный просмотр перед печатью"));
    if (QScreen *s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    const auto button = [this, bar](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(QString::fromUtf8(caption), Panel1);
        b->setObjectName(QLatin1String(name));
        bar->addWidget(b);
    };
    button(bbPrint, "bbPrint", "Печать мнемосхемы");
    button(bbCommonViewPrint, "bbCommonViewPrint", "Печать общего вида");
    button(bbResetScale, "bbResetScale", "Сброс масштаба");
    button(bbClose, "bbClose", "Выход");
    bar->addStretch();
    layout->addWidget(Panel1);
    sb = new QScrollArea(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setWidgetResizable(true);
    auto *inner = new QWidget;
    sb->setWidget(inner);
    layout->addWidget(sb, 1);
    PaintArea = new TPanelWithCanvas(inner);
    PaintArea->setObjectName(QStringLiteral("PaintArea"));
    PaintArea->IsGrid = true;
    PaintArea->OnGridChanged = [this] { PrintOut->PagesRepaint(); };
    PaintArea->hide();
    // A child of PaintArea like the picture panels, so it can be laid over them.
    StretchHandle = new TStretchHandle(PaintArea);

    connect(bbPrint, &QPushButton::clicked, this, [this] { done(1); });
    connect(bbClose, &QPushButton::clicked, this, [this] { done(2); });
    connect(bbResetScale, &QPushButton::clicked, this, &TPrintPreview_form::ResetScale);
    connect(bbCommonViewPrint, &QPushButton::clicked, this, &TPrintPreview_form::PrintCommonView);
    // With this policy Qt builds the context menu from the actions added to the form, in the order
    // of the calls below.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto item = [this](const char *name, const char *caption, auto slot) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    item("popPrint", "Печать", [this] { done(1); });
    item("popPrintView", "Печать общего вида", [this] { PrintCommonView(); });
    item("N1", "Сброс масштаба", [this] { ResetScale(); });
    auto *sep = new QAction(this);
    sep->setSeparator(true);
    addAction(sep);
    item("popExit", "Выход", [this] { done(2); });
    // Gives the scroll box its geometry now, because FullButtonClick may read it before the form
    // is shown.
    layout->activate();
}

TPrintPreview_form::~TPrintPreview_form()
{
    // The child widgets still exist here; Qt deletes them later, in the base destructor.
    StretchHandle->Detach();
}

void TPrintPreview_form::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
}

void TPrintPreview_form::FullButtonClick()
{
    fullmode = true;
    // The scroll box's own rectangle: laid out before the form is first shown.
    const QRect client = sb->contentsRect();
    // The whole page fits the height: 765 leaves 700, and a printer of 4800 by 7000 makes the
    // sheet 480 wide, centred. fullmode lets PrinterSetupChanged repeat this layout.
    const int h = std::max(10, client.height() - 65);
    const int w = h * PrintOut->FHorzRes / PrintOut->FVertRes;
    PaintArea->setGeometry(std::max(0, (client.width() - w) / 2), 30, w, h);
}

void TPrintPreview_form::WidthButtonClick()
{
    fullmode = false;
    // The sheet fills the form's width and its height follows: 645 leaves 600, and 4800 by 7000
    // makes it 875 high, which may exceed the visible area.
    const int w = std::max(10, width() - 45);
    PaintArea->setGeometry(15, 15, w, w * PrintOut->FVertRes / PrintOut->FHorzRes);
}

// Larger cells mean a smaller scale: cells grown from 200 to 250 give 0.8. The smaller of the two
// directions counts, and without a grid it is 1.
double TPrintPreview_form::GetScaleByGrid() const
{
    if (PaintArea->pWidth <= 0 || PaintArea->pHeight <= 0)
        return 1;
    return std::min(double(PaintArea->sWidth) / PaintArea->pWidth,
                    double(PaintArea->sHeight) / PaintArea->pHeight);
}

void TPrintPreview_form::ResetScale()
{
    TPanelWithCanvas *a = PaintArea;
    a->pWidth = a->sWidth;
    a->pHeight = a->sHeight;
    if (a->pWidth > 0 && a->pHeight > 0)
        a->Matrix = std::max(1, std::max(a->width() / a->pWidth, a->height() / a->pHeight));
    if (PrintOut->PageCount() > 0 && !PrintOut->Page(1)->FControls.empty())
        if (TPanelWithCanvas *p = PrintOut->Page(1)->FControls.front()) {
            // Undoes the stretching of page one's first panel. The handle is attached anew because
            // its frame does not follow a resize by itself.
            p->resize(PrintOut->InputSize.x(), PrintOut->InputSize.y());
            StretchHandle->Detach();
            StretchHandle->Attach(p);
        }
    PrintOut->PagesRepaint();
}

void TPrintPreview_form::PrintCommonView()
{
    // What the user sees, without the handle's marks.
    StretchHandle->hide();
    // Takes the scroll box as it looks now, so the handle must stay hidden until this is done. It
    // comes back only if something is selected.
    const QPixmap view = sb->grab();
    if (!StretchHandle->Attached().empty())
        StretchHandle->show();
    QPrinter &printer = ProgramPrinter();
    // A job of its own: the printer still bears the name of the one before.
    printer.setDocName(PrintOut->Title);
    PrintJobAndTell(printer, [&printer, &view](QPainter &p) {
        // Stretched over the full printable width and height, so the view's proportions follow the
        // sheet.
        p.drawPixmap(QRect(QPoint(0, 0), QSize(printer.width(), printer.height())), view);
    });
}
