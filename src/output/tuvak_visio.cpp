/*
 * Drives the conversion of a canvas into a drawing and shows the result. Visio hands over the
 * scheme name and the canvas, tbConvertClick has Conv do the work, and fillShapes copies
 * Conv.Drawing into the table. Saving a package writes whatever Conv.Drawing holds at that moment,
 * while SVG is painted straight from the canvas and needs no conversion. CSB is a QPointer that
 * turns null when the canvas is destroyed, so the methods that use the canvas test it first.
 */
#include "output/tuvak_visio.h"

#include "editor/MyScrollBox.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "output/WithoutSelection.h"
#include "platform/core/IniFile.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

// The constructor does not set this pointer; the destructor clears it if it still points to the
// window being destroyed.
TfDCDC *fDCDC = nullptr;

namespace
{

// The file types of "Сохранить как", in the order of FilterExt's indexes.
QStringList saveFileTypes()
{
    return {QStringLiteral("Документ (*.vsdx)"), QStringLiteral("Масштабируемый векторный рисунок (*.svg)")};
}

// Rounds to three decimals for the table: 12.34567 becomes 12345.67, then 12346, then 12.346.
QString num(double v)
{
    return FloatToStr(std::round(v * 1000) / 1000);
}

} // namespace

QString TfDCDC::FilterExt(int FilterIndex)
{
    // The old binary and XML drawing formats are written as the open package.
    return FilterIndex == 2 ? QStringLiteral(".svg") : QStringLiteral(".vsdx");
}

TfDCDC::TfDCDC(const QString &ProgramDir_, QWidget *parent)
    : QWidget(parent, Qt::Window), ProgramDir(ProgramDir_)
{
    setObjectName(QStringLiteral("fDCDC"));
    setWindowTitle(QStringLiteral("Конвертор в MS Visio"));
    resize(1036, 780);
    Conv.VisioDir = VisioDirOf(ProgramDir);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *top = new QHBoxLayout;
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Takes only slots that return void. The save actions return bool, so they are connected
    // through lambdas that drop the result.
    auto act = [this](const char *name, const QString &hint, void (TfDCDC::*slot)()) {
        QAction *a = ToolBar1->addAction(hint);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    tbClear = act("tbClear", QStringLiteral("Очистить лист"), &TfDCDC::tbClearClick);
    tbClear->setEnabled(false);
    tbSetPageSize =
        act("tbSetPageSize", QStringLiteral("обновить размер листа"), &TfDCDC::tbSetPageSizeClick);
    ToolButton2 = act("ToolButton2", QStringLiteral("Элементы ЗУЛ"), &TfDCDC::ToolButton2Click);
    tbConvert = act("tbConvert", QStringLiteral("Конвертировать"), &TfDCDC::tbConvertClick);
    tbSave = ToolBar1->addAction(QStringLiteral("Сохранить"));
    tbSave->setObjectName(QStringLiteral("tbSave"));
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    tbSaveAs = ToolBar1->addAction(QStringLiteral("Сохранить как"));
    tbSaveAs->setObjectName(QStringLiteral("tbSaveAs"));
    connect(tbSaveAs, &QAction::triggered, this, [this] { tbSaveAsClick(); });
    top->addWidget(ToolBar1);
    top->addStretch();

    Panel1 = new QWidget(this);
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(4, 0, 4, 0);
    StaticText1 = new QLabel(QStringLiteral("Нет в библиотеке элементов Visio"), Panel1);
    cbFigureNot = new QComboBox(Panel1);
    cbFigureNot->setObjectName(QStringLiteral("cbFigureNot"));
    cbFigureNot->setMinimumWidth(260);
    panel->addWidget(StaticText1);
    panel->addWidget(cbFigureNot);
    auto *figBar = new QToolBar(Panel1);
    figBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbFigNotSave = figBar->addAction(QStringLiteral("Сохранить список в файл"));
    tbFigNotSave->setObjectName(QStringLiteral("tbFigNotSave"));
    connect(tbFigNotSave, &QAction::triggered, this, [this] { tbFigNotSaveClick(); });
    panel->addSpacing(10);
    panel->addWidget(figBar);
    panel->addStretch();
    // Stays hidden until a conversion leaves entries in Conv.Missing.
    Panel1->hide();
    layout->addLayout(top);
    layout->addWidget(Panel1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    auto *split = new QSplitter(this);
    ShapesGrid = new QTableWidget(0, 7, split);
    ShapesGrid->setObjectName(QStringLiteral("ShapesGrid"));
    ShapesGrid->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Элемент Visio"),
                                           QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Ширина"),
                                           QStringLiteral("Высота"), QStringLiteral("Угол")});
    ShapesGrid->setColumnCount(8);
    ShapesGrid->setHorizontalHeaderItem(7, new QTableWidgetItem(QStringLiteral("Текст")));
    ShapesGrid->horizontalHeader()->setStretchLastSection(true);
    ShapesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShapesGrid->verticalHeader()->hide();
    MastersList = new QListWidget(split);
    MastersList->setObjectName(QStringLiteral("MastersList"));
    MastersList->hide();
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // The bar moves once per ten steps: with a count of 250 the maximum is 25, and step 120 shows
    // as 12. A count below 10 divides to 0, and Qt draws a bar whose minimum and maximum are both
    // 0 as a busy indicator, hence the floor of 1.
    Conv.Progress = [this](int i, int count) {
        ProgressBar1->setMaximum(std::max(1, count / 10));
        ProgressBar1->setValue(i / 10);
    };
}

TfDCDC::~TfDCDC()
{
    // Another window may have been stored in the global meanwhile, and that one must stay.
    if (fDCDC == this)
        fDCDC = nullptr;
}

// Only prepares and shows the window; the conversion waits for tbConvertClick. A null canvas is
// accepted, and converting then does nothing.
void TfDCDC::Visio(const QString &NameShema, TMyScrollBox *CurentSB)
{
    NameSh = NameShema;
    CSB = CurentSB;
    if (CurentSB) {
        // Element positions are then page positions.
        CurentSB->VertScrollBar()->SetPosition(0);
        CurentSB->HorzScrollBar()->SetPosition(0);
    }
    setWindowTitle(QStringLiteral("Конвертор в MS Visio (") + NameShema + QStringLiteral(" --> ") +
                   NameShema + QStringLiteral(".vsdx )"));
    // ProgramDir is a public member and can be assigned after construction, so the folder is
    // worked out again at each call.
    Conv.VisioDir = VisioDirOf(ProgramDir);
    show();
    raise();
}

// Rebuilds the table from Conv.Drawing, so it has to be called after each change of the drawing.
// An empty drawing gives no rows and disables tbClear.
void TfDCDC::fillShapes()
{
    const auto &shapes = Conv.Drawing.Shapes();
    ShapesGrid->setRowCount(int(shapes.size()));
    for (int r = 0; r < int(shapes.size()); ++r) {
        const TVsdxShape &s = shapes[std::size_t(r)];
        // A shape with MasterID 0 has no master to name, so it is listed as a line with an empty
        // code cell.
        const bool line = s.MasterID == 0;
        // The table shows degrees, so an Angle of pi/2 radians appears as 90.
        const double angle = s.Num(QStringLiteral("Angle")) * 180 / M_PI;
        const QStringList cells{line ? QString() : QString::number(s.Key),
                                line ? QStringLiteral("линия") : s.MasterName,
                                num(s.Num(QStringLiteral("PinX"))),
                                num(s.Num(QStringLiteral("PinY"))),
                                num(s.Num(QStringLiteral("Width"))),
                                num(s.Num(QStringLiteral("Height"))),
                                num(angle),
                                s.Text.trimmed()};
        // setItem takes ownership of the new item and deletes the one it replaces, so refilling
        // the table leaks nothing.
        for (int c = 0; c < cells.size(); ++c)
            ShapesGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    ShapesGrid->resizeColumnsToContents();
    tbClear->setEnabled(Conv.Drawing.ShapeCount() > 0);
}

// Clears the results of the previous run first, then converts. Conv.Progress drives the bar, which
// is why the bar is made visible before Convert and hidden after it.
void TfDCDC::tbConvertClick()
{
    if (!CSB)
        return;
    cbFigureNot->clear();
    Panel1->hide();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Conv.Convert(CSB);
    // The key travels as item data beside the visible text.
    for (const TVisioMissing &m : Conv.Missing)
        cbFigureNot->addItem(m.Text, m.Key);
    if (cbFigureNot->count() > 0)
        cbFigureNot->setCurrentIndex(0);
    Panel1->setVisible(!Conv.Missing.empty());
    ProgressBar1->hide();
    fillShapes();
}

void TfDCDC::tbSetPageSizeClick()
{
    if (CSB) {
        // Both resolutions get the same value before SetPageSize is called, so the page is not
        // measured with two different scales.
        Conv.PpiX = Conv.PpiY = ScreenPixelsPerInch;
        Conv.SetPageSize(CSB);
    }
}

// Passes ok through, so a caller can report and return in one statement. The error is taken by
// reference, so a call such as reportSave(Save(File, &error), error) shows the text Save has just
// written, whatever order the arguments are evaluated in.
bool TfDCDC::reportSave(bool ok, const QString &error)
{
    if (!ok)
        MessageDlgAtMouse(error, mtError, mbOK, 0);
    return ok;
}

bool TfDCDC::tbSaveClick()
{
    const QString dir = Conv.VisioDir;
    // mkpath also succeeds when the folder already exists, so only a real failure ends here.
    if (!QDir().mkpath(dir))
        return reportSave(false,
                          QStringLiteral("Не удалось создать каталог ") + QDir::toNativeSeparators(dir));
    return SaveAs(VisioSideFile(dir, NameSh, QStringLiteral(".vsdx")), 1);
}

bool TfDCDC::SaveAs(const QString &File, int FilterIndex)
{
    // An empty path is refused before either writer runs; the message quotes NameSh because there
    // is no path to show.
    if (File.isEmpty())
        return reportSave(false, QStringLiteral("Недопустимое имя файла: ") + NameSh);
    QString error;
    // Every index other than 2 means the package, in agreement with FilterExt.
    if (FilterIndex != 2)
        return reportSave(Conv.Drawing.Save(File, &error), error);
    bool ok = false;
    QString why;
    if (CSB) {
        // The scroll ranges give the size of the picture, so it covers the whole scrollable area
        // and not just the visible part.
        const int w = CSB->HorzScrollBar()->Range(), h = CSB->VertScrollBar()->Range();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(w, h));
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setTitle(NameSh);
        {
            // This block must close before bytes is read: QSvgGenerator delivers the document when
            // painting ends, which happens as p is destroyed. Locals go in reverse order, so
            // painting ends first and the selection comes back after it.
            const TWithoutSelection page(CSB);
            QPainter p;
            ok = p.begin(&svg);
            if (ok)
                CSB->PaintTo(p, 0, 0, w, h);
        }
        // The file is written only when painting began and produced data. Otherwise why stays
        // empty and the message carries the path alone, as it also does without a canvas.
        ok = ok && !bytes.isEmpty() && writeFileWhole(File, bytes, &why);
    }
    return reportSave(ok, QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(File) +
                              (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
}

// Returns false without a message when the dialog is cancelled; other failures are reported by
// SaveAs.
bool TfDCDC::tbSaveAsClick()
{
    QString type;
    const QString chosen =
        getSaveFileName(this, QStringLiteral("Сохранить как"), QDir(Conv.VisioDir).filePath(NameSh),
                        saveFileTypes().join(QStringLiteral(";;")), &type);
    if (chosen.isEmpty())
        return false;
    const QFileInfo fi(chosen);
    // The type chosen in the dialog decides; a name given without it goes by its extension.
    int filter = int(saveFileTypes().indexOf(type)) + 1;
    if (filter <= 0)
        filter = fi.suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0 ? 2 : 1;
    // The filter overrides a typed extension: plan.svg saved as a document becomes plan.vsdx.
    const QString file = fi.dir().filePath(fi.completeBaseName() + FilterExt(filter));
    return SaveAs(file, filter);
}

void TfDCDC::tbClearClick()
{
    if (MessageDlgAtMouse(QStringLiteral("Очистить лист ?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    Conv.Drawing.Clear();
    // Empties the table and disables tbClear, since the drawing now has no shapes.
    fillShapes();
}

// Calls ReadMapping before using Conv.VisioElem, then lists the masters of that stencil. The old
// list is cleared before opening, so a failure leaves no stale names behind.
void TfDCDC::ToolButton2Click()
{
    Conv.ReadMapping();
    MastersList->clear();
    if (!Conv.Stencil.Open(Conv.VisioElem)) {
        MessageDlgAtMouse(Conv.Stencil.Error(), mtError, mbOK, 0);
        return;
    }
    // The second name is added in brackets only when it is present and differs: NameU "Valve" with
    // Name "Gate" reads "Valve (Gate)".
    for (const TVsdxMaster &m : Conv.Stencil.Masters())
        MastersList->addItem(m.NameU == m.Name || m.Name.isEmpty()
                                 ? m.NameU
                                 : m.NameU + QStringLiteral(" (") + m.Name + QLatin1Char(')'));
    MastersList->show();
}

bool TfDCDC::tbFigNotSaveClick()
{
    QString error;
    return reportSave(Conv.SaveMissingList(NameSh, &error), error);
}
