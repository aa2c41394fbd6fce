/*
 * Shows an equipment passport as a text document, previews its pages and prints them. OpenPassport
 * places the one text view in a window, reads the content and builds the document in it. Preview
 * and print both go through PrintTo, which draws a paged clone, so the pages on screen and on
 * paper come from the same code. The view may be lent to another window, and ViewInForm decides
 * what the form may show or hide. Closing only hides the form, which keeps its view and document
 * for the next use.
 */
#include "telemetry/uPasspView.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "output/Printers.h"
#include "platform/db/OracleSession.h"
#include "telemetry/PassportDocument.h"
#include "telemetry/PassportToolButton.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Set by Instance and reset in the destructor, so it does not outlive the form however that is
// deleted.
TfmPasspView *gView = nullptr;

constexpr int DocumentHelp = 507, PreviewHelp = 570;
// A4 less the document's margins of 2 cm and 1 cm, at the screen's 96 dpi.
constexpr double PageTextCm = 21.0 - 2.0 - 1.0;

QToolButton *toolButton(QToolBar *bar, const char *name, const char *hint, QStyle::StandardPixmap icon,
                        int tag = 0)
{
    QToolButton *b = PassportToolButton(bar, name, hint, icon);
    // Read back when a page button is clicked and passed to GoToPage; buttons that do not turn
    // pages keep 0.
    b->setProperty("Tag", tag);
    return b;
}
} // namespace

TfmPasspView *TfmPasspView::Instance()
{
    if (!gView)
        gView = new TfmPasspView;
    return gView;
}

TfmPasspView *TfmPasspView::Existing()
{
    // May be null: unlike Instance it does not create the form.
    return gView;
}

void TfmPasspView::DestroyInstance()
{
    // Deleting null is harmless, and the destructor resets the pointer, so a later Instance builds
    // a new form.
    delete gView;
}

TfmPasspView::TfmPasspView(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmPasspView"));
    setWindowTitle(QStringLiteral("Паспорт оборудования"));
    setProperty("HelpContext", DocumentHelp);
    // 18 cm / 2.54 * 96 = 680.3, cut to 680 pixels. The same width serves the screen and the page
    // layout, which keeps line breaks alike.
    FClientPageWidth = int(PageTextCm / 2.54 * 96.0);
    // Made before RVPreview, which takes a plain pointer to it.
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    SetupPrinter(FPrinter.get());

    FBody = new QVBoxLayout(this);
    FBody->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tbToPageWidth = toolButton(ToolBar1, "tbToPageWidth", "По ширине страницы", QStyle::SP_ArrowRight);
    tbPreview = toolButton(ToolBar1, "tbPreview", "Предварительный просмотр", QStyle::SP_FileDialogListView);
    tbPrint1 = toolButton(ToolBar1, "tbPrint1", "Печать", QStyle::SP_ComputerIcon);
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    tbDocument = toolButton(ToolBar2, "tbDocument", "Документ", QStyle::SP_FileDialogContentsView);
    tbFirst = toolButton(ToolBar2, "tbFirst", "В начало", QStyle::SP_MediaSkipBackward, 1);
    tbPrior = toolButton(ToolBar2, "tbPrior", "Назад", QStyle::SP_MediaSeekBackward, 2);
    tbNext = toolButton(ToolBar2, "tbNext", "Вперёд", QStyle::SP_MediaSeekForward, 3);
    tbLast = toolButton(ToolBar2, "tbLast", "В конец", QStyle::SP_MediaSkipForward, 4);
    tbPrint2 = toolButton(ToolBar2, "tbPrint2", "Печать", QStyle::SP_ComputerIcon);
    ToolBar2->addWidget(new QLabel(QStringLiteral("     Масштаб:   ")));
    seZoom = new QSpinBox;
    seZoom->setObjectName(QStringLiteral("seZoom"));
    seZoom->setToolTip(QStringLiteral("Произвольный масштаб"));
    seZoom->setRange(10, 500);
    ToolBar2->addWidget(seZoom);
    ToolBar2->addWidget(new QLabel(QStringLiteral("%   ")));
    cbZoom = new QComboBox;
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setToolTip(QStringLiteral("Масштаб из списка"));
    cbZoom->setEditable(true);
    cbZoom->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                      QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    ToolBar2->addWidget(cbZoom);
    ToolBar2->hide();
    FBody->addWidget(ToolBar1);
    FBody->addWidget(ToolBar2);

    rv = new QTextEdit(this);
    rv->setObjectName(QStringLiteral("rv"));
    rv->setReadOnly(true);
    // Lines wrap at the page's text width, not at the window's, so resizing the form does not
    // reflow the document.
    rv->setLineWrapMode(QTextEdit::FixedPixelWidth);
    rv->setLineWrapColumnOrWidth(FClientPageWidth);
    // 15794175 = $F0FFFF (blue, green, red)
    rv->setStyleSheet(QStringLiteral("QTextEdit#rv { background-color: #fffff0; }"));
    rv->document()->setDefaultFont(QFont(QStringLiteral("Times New Roman"), 12));
    FBody->addWidget(rv, 1);
    RVPreview = new QPrintPreviewWidget(FPrinter.get(), this);
    RVPreview->setObjectName(QStringLiteral("RVPreview"));
    RVPreview->hide();
    FBody->addWidget(RVPreview, 1);

    connect(RVPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { PrintTo(p); });
    connect(RVPreview, &QPrintPreviewWidget::previewChanged, this, [this] {
        updatePageButtons();
        zoomChanged();
    });
    connect(tbPreview, &QToolButton::clicked, this, [this] { Preview(true); });
    connect(tbDocument, &QToolButton::clicked, this, [this] { Preview(false); });
    connect(tbPrint1, &QToolButton::clicked, this, [this] { PrintPassport(); });
    connect(tbPrint2, &QToolButton::clicked, this, [this] { PrintPassport(); });
    for (QToolButton *b : {tbFirst, tbPrior, tbNext, tbLast})
        connect(b, &QToolButton::clicked, this, [this, b] { GoToPage(b->property("Tag").toInt()); });
    connect(tbToPageWidth, &QToolButton::clicked, this, [this] {
        // The frame is what borders and a scroll bar take from the view; with the document margins
        // added, a full line fits without sideways scrolling.
        const int frame = rv->width() - rv->viewport()->width();
        resize(FClientPageWidth + int(rv->document()->documentMargin() * 2) + frame + 5, height());
    });
    // Outside the preview the factor is left alone, and zoomChanged puts the old percentage back
    // into the box.
    connect(seZoom, &QSpinBox::valueChanged, this, [this](int v) {
        if (FPreview)
            RVPreview->setZoomFactor(v / 100.0);
        zoomChanged();
    });
    // textActivated comes from the user's choice only, so the text written by zoomChanged does not
    // return here.
    connect(cbZoom, &QComboBox::textActivated, this, [this](const QString &t) { SetZoomText(t); });
    resize(FClientPageWidth + 60, 700);
    TTempTmp(this).LoadBounds();
    // The view already sits in the form, so this just sets the state of tbDocument.
    SetViewParent(this);
}

TfmPasspView::~TfmPasspView()
{
    // A view lent to another window goes with this form.
    if (!ViewInForm())
        rv->setParent(this);
    TTempTmp::SaveBoundsOnDestroy(this);
    // A form made directly, not through Instance, must not clear the shared pointer.
    if (gView == this)
        gView = nullptr;
}

void TfmPasspView::SetupPrinter(QPrinter *printer)
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    // Left and right margins leave 210 - 20 - 10 = 180 mm, the 18 cm behind FClientPageWidth;
    // change them together.
    printer->setPageMargins(QMarginsF(20, 10, 10, 10), QPageLayout::Millimeter);
    printer->setDocName(QStringLiteral("Паспорт оборудования"));
    printer->setCopyCount(1);
}

bool TfmPasspView::ViewInForm() const
{
    return rv->parentWidget() == this;
}

void TfmPasspView::SetViewParent(QWidget *parent)
{
    if (!parent)
        parent = this;
    if (rv->parentWidget() != parent) {
        if (parent == this) {
            // The two toolbars hold places 0 and 1, so 2 puts the view back between them and the
            // preview.
            FBody->insertWidget(2, rv, 1);
        } else {
            // The view is now a child of the other window, and Qt deletes children with their
            // parent: that window has to hand it back before it is destroyed.
            rv->setParent(parent);
            if (!parent->layout()) {
                auto *l = new QVBoxLayout(parent);
                l->setContentsMargins(0, 0, 0, 0);
            }
            parent->layout()->addWidget(rv);
        }
        // Qt hides a widget whose parent changes.
        rv->show();
    }
    // While the view is lent, the form has no document to switch back to.
    tbDocument->setEnabled(ViewInForm());
}

QTextDocument *TfmPasspView::Document() const
{
    return rv->document();
}

bool TfmPasspView::HasDocument() const
{
    return !rv->document()->isEmpty();
}

void TfmPasspView::Clear()
{
    rv->document()->clear();
}

void TfmPasspView::OpenPassport(QWidget *parent, const QString &tma, const TPassportNames &names,
                                const QTableWidget *grid, const QPlainTextEdit *comment, int valuesCol,
                                bool addToPool)
{
    SetViewParent(parent);
    // Override cursors stack, so this needs the matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A missing comment editor is passed on as a null pointer, an empty one as empty text; the
    // local string has to live until the content is read.
    const QString commentText = comment ? comment->toPlainText() : QString();
    const TPassportContent content =
        ReadPassportContent(tma, names, grid, valuesCol, comment ? &commentText : nullptr);
    BuildPassportDocument(rv->document(), content, FClientPageWidth, addToPool);
    QApplication::restoreOverrideCursor();
}

void TfmPasspView::OpenPassport(QWidget *parent, const QString &tma, const QTableWidget *grid,
                                const QPlainTextEdit *comment, int valuesCol, bool addToPool)
{
    TPassportNames names;
    // Tested before the view is moved, so a failure leaves both the view and the document it shows
    // as they were.
    if (!ReadPassportNames(tma, names))
        return;
    OpenPassport(parent, tma, names, grid, comment, valuesCol, addToPool);
}

std::unique_ptr<QTextDocument> TfmPasspView::pagedCopy(const QPrinter *printer) const
{
    // Paging is set on a clone, so the view's own document stays one continuous sheet.
    std::unique_ptr<QTextDocument> doc(rv->document()->clone());
    // The printer's margins already frame the page; the document's own would be added to them.
    doc->setDocumentMargin(0);
    const QRectF page = printer->pageLayout().paintRect(QPageLayout::Millimeter);
    // Gives the page the proportions of the printable area: for 180 x 277 mm, 680 pixels wide
    // means 680 * 277 / 180 = 1046 high.
    doc->setPageSize(QSizeF(FClientPageWidth, FClientPageWidth * page.height() / page.width()));
    return doc;
}

bool TfmPasspView::PrintTo(QPrinter *printer)
{
    // Page by page as the document prints itself, with a painter of ours: its
    // end tells whether the printer finished.
    const std::unique_ptr<QTextDocument> doc = pagedCopy(printer);
    const QSizeF page = doc->pageSize();
    QPainter p;
    if (!p.begin(printer))
        return false;
    // From document pixels to printer dots: at 1200 dpi, 180 mm is about 8504 dots, and 8504 / 680
    // scales by 12.5.
    p.scale(printer->width() / page.width(), printer->height() / page.height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black); // paper, whatever the screen's colours
    for (int i = 0; i < doc->pageCount(); ++i) {
        // A new page is asked for before drawing, except for the first, so no blank sheet follows
        // the last one.
        if (i > 0 && !printer->newPage()) {
            p.end();
            return false;
        }
        // The layout is one tall strip. Page i starts at i * page height, and the shift up brings
        // that part to the top of the sheet. The clip is set after the shift and therefore in
        // document coordinates; it keeps neighbouring pages out.
        ctx.clip = QRectF(QPointF(0, i * page.height()), page);
        p.save();
        p.translate(0, -ctx.clip.top());
        p.setClipRect(ctx.clip);
        doc->documentLayout()->draw(&p, ctx);
        // Drops the shift but keeps the scale; otherwise the shifts would add up from page to
        // page.
        p.restore();
    }
    return p.end();
}

bool TfmPasspView::PrintPassport()
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        MessageDlgAtMouse(QStringLiteral("Нет установленного принтера!"), mtError, {mbOK}, 0);
        return false;
    }
    // A printer of its own rather than FPrinter, so the default is looked up at the time of
    // printing.
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    SetupPrinter(&printer);
    try {
        // Lives inside the try, so the job is already destroyed when the message appears.
        TPrinterFileJob job(printer);
        // PrintTo's result goes to Finish; from here on only an exception leads to the message and
        // to false.
        job.Finish(PrintTo(&printer));
    } catch (const std::exception &e) {
        MessageDlgAtMouse(PrintFailedText(printer, ExceptionText(e)), mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

void TfmPasspView::PreviewFrom(bool inViewSheet, const std::function<void(TfmPasspView *)> &Open)
{
    TfmPasspView *v = Instance();
    if (!inViewSheet)
        Open(v);
    v->Preview(true);
    if (!v->isVisible()) {
        // Qt applies a changed modality when a window is next shown, so it is set before show;
        // closeEvent takes it back.
        v->setWindowModality(Qt::ApplicationModal);
        v->show();
    }
}

void TfmPasspView::PrintFrom(bool inViewSheet, const std::function<void(TfmPasspView *)> &Open)
{
    TfmPasspView *v = Instance();
    if (!inViewSheet)
        Open(v);
    v->PrintPassport();
    // Runs whether or not printing succeeded; a document shown on a sheet is kept.
    if (!inViewSheet)
        v->Clear();
}

void TfmPasspView::LeaveSheet()
{
    // Closing comes first because closeEvent leaves the preview, so the view returns to a form in
    // document mode.
    if (isVisible())
        close();
    SetViewParent(this);
    if (HasDocument())
        Clear();
}

void TfmPasspView::Preview(bool view)
{
    FPreview = view;
    ToolBar1->setVisible(!view);
    ToolBar2->setVisible(view);
    setWindowTitle(view ? QStringLiteral("Паспорт оборудования (просмотр)")
                        : QStringLiteral("Паспорт оборудования"));
    setProperty("HelpContext", view ? PreviewHelp : DocumentHelp);
    // A lent view stays visible in its window while the form previews.
    if (ViewInForm())
        rv->setVisible(!view);
    RVPreview->setVisible(view);
    if (view) {
        // Makes the widget ask for its pages again through PrintTo, as the document may have
        // changed since the last preview.
        RVPreview->updatePreview();
        RVPreview->setCurrentPage(1);
        updatePageButtons();
        zoomChanged();
    }
}

int TfmPasspView::PageCount() const
{
    return RVPreview->pageCount();
}

int TfmPasspView::CurrentPage() const
{
    return RVPreview->currentPage();
}

void TfmPasspView::GoToPage(int tag)
{
    const int n = RVPreview->pageCount(), cur = RVPreview->currentPage();
    const int page = tag == 1 ? 1 : tag == 2 ? cur - 1 : tag == 3 ? cur + 1 : n;
    // Previous on page 1 gives 0 and is held at 1. With no pages the upper bound would be 0, below
    // the lower one, hence qMax.
    RVPreview->setCurrentPage(qBound(1, page, qMax(1, n)));
    updatePageButtons();
}

void TfmPasspView::updatePageButtons()
{
    // With a single page cur is 1 and n is 1, so the four buttons are off.
    const int n = RVPreview->pageCount(), cur = RVPreview->currentPage();
    tbFirst->setEnabled(cur > 1);
    tbPrior->setEnabled(cur > 1);
    tbNext->setEnabled(cur < n);
    tbLast->setEnabled(cur < n);
}

void TfmPasspView::SetZoomText(const QString &text)
{
    bool ok = false;
    // Takes the part before the percent sign: "75 %" gives 75, while "1.5" is no whole number and
    // falls back to 50.
    int v = text.section(u'%', 0, 0).trimmed().toInt(&ok);
    if (!ok)
        v = 50;
    // In a fit mode the widget would work out its own factor, so custom mode is set first.
    RVPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    RVPreview->setZoomFactor(v / 100.0);
    zoomChanged();
}

void TfmPasspView::zoomChanged()
{
    const int pct = qRound(RVPreview->zoomFactor() * 100);
    // Without the blockers setValue would run the seZoom handler and set the zoom again from the
    // rounded number. The spin box holds 10 to 500, so at 8 % it shows 10 while the list shows 8%.
    const QSignalBlocker a(seZoom), b(cbZoom);
    seZoom->setValue(pct);
    cbZoom->setEditText(QString::number(pct) + QLatin1Char('%'));
}

void TfmPasspView::closeEvent(QCloseEvent *e)
{
    // The next opening then starts from the document, not from an old preview.
    if (FPreview)
        Preview(false);
    hide();
    setWindowModality(Qt::NonModal);
    // The event is refused so that Qt does not go on with the close; the form is already hidden.
    e->ignore();
}

void TfmPasspView::keyPressEvent(QKeyEvent *e)
{
    // With the view lent there is no document to return to, so Escape goes to the base class.
    if (e->key() == Qt::Key_Escape && FPreview && ViewInForm()) {
        Preview(false);
        return;
    }
    QWidget::keyPressEvent(e);
}
