/*
 * A window for drawing layered vector pictures that are kept as text, one script per layer.
 * Opening puts the scripts of FPaint_ into the memos, DrawFromText reads them into FPic, the
 * canvas edits FPic, and SaveToText turns it back into memo text; SaveAndExit hands the result
 * over in FPaint_. Layer numbers run the same way everywhere: 0 for the beginning, 1 for the end,
 * 2 + k for the k-th value. FAny is a sample element that draws the scripts for the test panel.
 * FSyncing marks changes made by the code itself, so that the handlers of the spin boxes don't
 * answer them.
 */
#include "properties/FichePrinc.h"

#include "elements/model/Any.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "platform/vcl/Graphics.h"
#include "properties/ShapeCanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace
{

// Row n stands for the stored colour -n and row 0 for a free RGB colour, so the order is part of
// the picture format.
const char *const ColourItems[] = {"Произвольный", "Цвет 1 (ВКЛ)", "Цвет 2",
                                   "Цвет 3",       "Цвет  Фона",   "Цвет 5 (ОТКЛ)"};
// The row number is the stored PenMode itself, 0 to 15, so rows must not be moved or left out.
const char *const ModeItems[] = {"Черный",
                                 "Белый",
                                 "Nop",
                                 "Не",
                                 "Скопировать",
                                 "Не Скопировать",
                                 "Слияние Перо Не",
                                 "Маска Перо Не",
                                 "Слияние Не Перо",
                                 "Маска Не Перо",
                                 "Слияние",
                                 "Не Слияние",
                                 "Маска",
                                 "Не Маска",
                                 "Xor",
                                 "Не Xor"};
// Entry i names the tool TShapeTool(i + 1); buildTools relies on this order.
const char *const ToolNames[] = {"Линия",   "Прямоугольник", "Эллипс",        "Дуга",
                                 "Сегмент", "Сектор",        "Многоугольник", "Ломаная Линия"};

QString valueCaption(int v)
{
    return QStringLiteral("Значение %1:").arg(v);
}

// Colour combo index of a stored colour: symbolic -1..-5 or an RGB value.
int colourItem(int c)
{
    // -4 gives row 4. RGB values, and negative ones outside the five, fall on row 0.
    return c <= -1 && c >= -5 ? -c : 0;
}

// Rows 0 to 2 hold the symbolic widths -1 to -3 and rows 3 to 10 the widths 1 to 8: -2 gives row 1
// and 5 gives row 7. Other widths, such as 0 or 9, give -1, which shows no item. applyAttrControls
// holds the reverse of this and must change along with it.
int widthItem(int w)
{
    if (w <= -1 && w >= -3)
        return -w - 1;
    return w >= 1 && w <= 8 ? w + 2 : -1;
}

// Samples of the style and width lists, drawn as the picture draws its
// shapes: a line of each pen style or width, a framed fill of each brush style.
// A fill sample is high enough for two lines of a hatch (8 points apart).
constexpr int SampleWidth = 48, SampleHeight = 14, FillHeight = 20;

QIcon lineSample(TPenStyle Style, int Width)
{
    TBitmap b(SampleWidth, SampleHeight);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect(0, 0, SampleWidth, SampleHeight));
    b.Canvas()->Pen()->SetColor(clBlack);
    b.Canvas()->Pen()->SetStyle(Style);
    b.Canvas()->Pen()->SetWidth(Width);
    // The line runs at half height, row 7 of 14, with 2 points free at each end, so even the 8
    // wide sample fits.
    b.Canvas()->MoveTo(2, SampleHeight / 2);
    b.Canvas()->LineTo(SampleWidth - 2, SampleHeight / 2);
    return QIcon(QPixmap::fromImage(b.image()));
}

QIcon fillSample(TBrushStyle Style)
{
    TBitmap b(SampleWidth, FillHeight);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect(0, 0, SampleWidth, FillHeight));
    b.Canvas()->Pen()->SetColor(clBlack);
    b.Canvas()->Brush()->SetColor(clBlack);
    // The style is set only after the white fill, which uses the same brush; set earlier, it would
    // hatch the background as well.
    b.Canvas()->Brush()->SetStyle(Style);
    b.Canvas()->Rectangle(1, 1, SampleWidth - 1, FillHeight - 1);
    return QIcon(QPixmap::fromImage(b.image()));
}

QIcon swatch(TColor c)
{
    QPixmap p(16, 16);
    p.fill(toQColor(c));
    return QIcon(p);
}

} // namespace

// ---------------------------------------------------------------- parameters

TfmProperties::TfmProperties(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmProperties"));
    setWindowTitle(QStringLiteral("Параметры"));
    auto *l = new QVBoxLayout(this);
    auto *canvas = new QGroupBox(QStringLiteral("Настройки параметров холста :"), this);
    auto *lines = new QGroupBox(QStringLiteral("Параметры Толщины линии:"), this);
    auto *g1 = new QGridLayout(canvas);
    auto *g2 = new QGridLayout(lines);
    // The label and the box are made without a parent; the grid gives them to its group box when
    // they are added.
    auto spin = [](QGridLayout *g, int row, const QString &caption, int lo, int hi) {
        auto *s = new QSpinBox;
        s->setRange(lo, hi);
        g->addWidget(new QLabel(caption), row, 0);
        g->addWidget(s, row, 1);
        return s;
    };
    seHeight = spin(g1, 0, QStringLiteral("Высота="), 5, 1000);
    seWidth = spin(g1, 1, QStringLiteral("Ширина="), 5, 1000);
    seGrid = spin(g1, 2, QStringLiteral("Шаг сетки="), 2, 100);
    seLine1 = spin(g2, 0, QStringLiteral("Линия1="), 1, 99);
    seLine2 = spin(g2, 1, QStringLiteral("Линия2="), 1, 99);
    seLine3 = spin(g2, 2, QStringLiteral("Линия3="), 1, 99);
    // On a multiple of 5 the arrows go by 5, elsewhere by 1: from 7 they go 8, 9, 10 and then 15.
    connect(seGrid, &QSpinBox::valueChanged, this,
            [this](int v) { seGrid->setSingleStep(v % 5 == 0 ? 5 : 1); });
    // The handler runs only on a change, so the first step is set here.
    seGrid->setSingleStep(5);
    l->addWidget(canvas);
    l->addWidget(lines);
    auto *b = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnCancel = new QPushButton(QStringLiteral("Отменить"), this);
    b->addWidget(btnSave);
    b->addWidget(btnCancel);
    l->addLayout(b);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The boxes clamp to the ranges given in the constructor, so a picture 1200 wide is shown, and
// stored again, as 1000.
void TfmProperties::Load(const TShapePicture &P)
{
    seHeight->setValue(P.Height);
    seWidth->setValue(P.Width);
    seGrid->setValue(P.GridStep);
    seLine1->setValue(P.Line1);
    seLine2->setValue(P.Line2);
    seLine3->setValue(P.Line3);
}

// Writes all six values or none: the empty fields are looked for before P is touched. The first
// empty one is named in a message and gets the focus, and false tells the caller to keep the
// dialog open.
bool TfmProperties::Store(TShapePicture &P)
{
    const std::pair<QSpinBox *, const char *> fields[] = {{seHeight, "Высота"}, {seWidth, "Ширина"},
                                                          {seLine1, "Линия1"},  {seLine2, "Линия2"},
                                                          {seLine3, "Линия3"},  {seGrid, "Шаг сетки"}};
    for (const auto &f : fields)
        if (f.first->cleanText().trimmed().isEmpty()) {
            MessageDlgAtMouse(QStringLiteral("Не заполнено поле \"%1\".").arg(QString::fromUtf8(f.second)),
                              mtError, mbOK, 0);
            f.first->setFocus();
            return false;
        }
    // Makes the boxes take over text that is still being typed, so value() returns what the user
    // sees.
    for (const auto &f : fields)
        f.first->interpretText();
    P.Height = seHeight->value();
    P.Width = seWidth->value();
    P.Line1 = seLine1->value();
    P.Line2 = seLine2->value();
    P.Line3 = seLine3->value();
    P.GridStep = seGrid->value();
    return true;
}

// ---------------------------------------------------------------- the window

TFichePrinc *FichePrinc()
{
    // The one window is made on first use and then reused. QPointer turns null if the window is
    // deleted, so the next call makes a new one and no dangling pointer is returned.
    static QPointer<TFichePrinc> w;
    if (!w)
        w = new TFichePrinc(nullptr);
    return w;
}

// The build order matters. The canvas must exist before buildMenu, which connects actions to it,
// and the right column and the text panel before UpdateLayers, which fills them. FAny has to be
// there before the test sizes are set, since their handlers draw the preview with it.
TFichePrinc::TFichePrinc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FichePrinc"));
    setWindowTitle(QStringLiteral("Редактор Элементов"));
    // The title bar gets no close button; together with closeEvent this leaves closing to the
    // window's own commands.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    auto *menu = new QMenuBar(this);
    root->setMenuBar(menu);

    auto *top = new QWidget(this);
    buildTop(top);
    root->addWidget(top);

    auto *middle = new QHBoxLayout;
    auto *tools = new QWidget(this);
    buildTools(tools);
    middle->addWidget(tools);
    FCanvas = new TShapeCanvas(&FPic, this);
    FScroll = new QScrollArea(this);
    FScroll->setWidget(FCanvas);
    FScroll->setMinimumSize(400, 400);
    middle->addWidget(FScroll, 1);
    buildTextPanel();
    middle->addWidget(TextPanel);
    FRightColumn = new QWidget(this);
    buildRight(FRightColumn);
    middle->addWidget(FRightColumn);
    buildTestPanel();
    middle->addWidget(TestPanel);
    root->addLayout(middle, 1);

    auto *status = new QHBoxLayout;
    const char *const captions[] = {
        "X=", "Y=", "X1=", "Y1=", "X2=", "Y2=", "Высота=", "Ширина=", "Диагональ=", ""};
    // The tenth field has no caption: it shows the type of the shape and gets more room. The order
    // must match the array in OnStatus below.
    for (int i = 0; i < 10; ++i) {
        if (*captions[i])
            status->addWidget(new QLabel(QString::fromUtf8(captions[i]), this));
        FStatus[i] = new QLabel(QStringLiteral("-"), this);
        FStatus[i]->setMinimumWidth(i == 9 ? 80 : 36);
        status->addWidget(FStatus[i]);
    }
    status->addStretch();
    root->addLayout(status);
    buildMenu(menu);

    FProps = new TfmProperties(this);
    // When Store refuses, the dialog stays open and nothing is redrawn. Otherwise the canvas takes
    // the new size before it is painted, and the dialog closes last.
    connect(FProps->btnSave, &QPushButton::clicked, this, [this] {
        if (!FProps->Store(FPic))
            return;
        FCanvas->ResizePicture();
        DrawPicture();
        FProps->accept();
    });

    FAny = std::make_unique<TAny>(nullptr);
    FCanvas->OnStatus = [this](const TShapeStatus &s) {
        const QString *v[] = {&s.X,  &s.Y,      &s.X1,    &s.Y1,       &s.X2,
                              &s.Y2, &s.Height, &s.Width, &s.Diagonal, &s.Type};
        for (int i = 0; i < 10; ++i)
            FStatus[i]->setText(*v[i]);
    };
    FCanvas->OnSelectionChanged = [this] { showAttrs(); };
    // The canvas drops its tool by itself, so the buttons learn of it only through this call.
    FCanvas->OnToolReleased = [this] {
        for (QToolButton *b : ToolButtons)
            b->setChecked(false);
    };
    FCanvas->Attrs = TShapeAttrs();
    FPic.ResetReader();
    showAttrs();
    TextPanel->hide();
    TestPanel->hide();
    seTestWidth->setValue(300);
    seTestHeight->setValue(300);
    UpdateLayers();
    // Bounds that can't be loaded are no reason to fail: the window then keeps the size its layout
    // gives.
    try {
        TTempTmp(this).LoadBounds(40);
    } catch (const Exception &) {
    }
}

// Stands here and not in a header because the unique_ptr FAny needs the whole TAny to delete it.
TFichePrinc::~TFichePrinc() = default;

// Builds the two rows above the canvas, attributes first and commands below. It runs before
// FCanvas is made, so the canvas may be used only inside handlers, which read the pointer when
// they fire.
void TFichePrinc::buildTop(QWidget *Bar)
{
    auto *rows = new QVBoxLayout(Bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *l = new QHBoxLayout;
    rows->addLayout(l);
    auto combo = [&](const QString &name) {
        auto *c = new QComboBox(Bar);
        c->setObjectName(name);
        l->addWidget(c);
        return c;
    };
    l->addWidget(new QLabel(QStringLiteral("Перо:"), Bar));
    FPenSwatch = new QToolButton(Bar);
    l->addWidget(FPenSwatch);
    cbPenColor = combo(QStringLiteral("cbPenColor"));
    cbPenStyle = combo(QStringLiteral("cbPenStyle"));
    cbPenWidth = combo(QStringLiteral("cbPenWidth"));
    cbPenMode = combo(QStringLiteral("cbPenMode"));
    l->addWidget(new QLabel(QStringLiteral("Заливка:"), Bar));
    FBrushSwatch = new QToolButton(Bar);
    l->addWidget(FBrushSwatch);
    cbBrushColor = combo(QStringLiteral("cbBrushColor"));
    cbBrushStyle = combo(QStringLiteral("cbBrushStyle"));
    for (const char *c : ColourItems) {
        cbPenColor->addItem(QString::fromUtf8(c));
        cbBrushColor->addItem(QString::fromUtf8(c));
    }
    // Pen styles 0..6 as line samples, brush styles 0..6 as filled ones;
    // widths: the three symbolic ones by name, then lines 1 to 8 wide.
    for (QComboBox *c : {cbPenStyle, cbPenWidth})
        c->setIconSize(QSize(SampleWidth, SampleHeight));
    cbBrushStyle->setIconSize(QSize(SampleWidth, FillHeight));
    // Rows follow the enum values from 0 without gaps, because showAttrs and applyAttrControls use
    // the row number as the style.
    for (int i = psSolid; i <= psInsideFrame; ++i)
        cbPenStyle->addItem(lineSample(TPenStyle(i), 1), QString());
    for (int i = 1; i <= 3; ++i)
        cbPenWidth->addItem(QStringLiteral("Линия %1").arg(i));
    for (int i = 1; i <= 8; ++i)
        cbPenWidth->addItem(lineSample(psSolid, i), QString());
    for (const char *m : ModeItems)
        cbPenMode->addItem(QString::fromUtf8(m));
    for (int i = bsSolid; i <= bsCross; ++i)
        cbBrushStyle->addItem(fillSample(TBrushStyle(i)), QString());
    // activated comes only from the user's choice. showAttrs can therefore set these lists without
    // its changes being applied to the shapes again.
    for (QComboBox *c : {cbPenColor, cbPenStyle, cbPenWidth, cbPenMode, cbBrushColor, cbBrushStyle})
        connect(c, &QComboBox::activated, this, [this] { applyAttrControls(); });
    // A cancelled dialog returns an invalid colour and changes nothing. Otherwise row 0 is chosen
    // first, since applyAttrControls takes FPenRGB only for that row; setting the row from code
    // doesn't fire activated, hence the direct call.
    connect(FPenSwatch, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(toQColor(FPenRGB), this);
        if (!c.isValid())
            return;
        FPenRGB = fromQColor(c);
        cbPenColor->setCurrentIndex(0);
        applyAttrControls();
    });
    connect(FBrushSwatch, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(toQColor(FBrushRGB), this);
        if (!c.isValid())
            return;
        FBrushRGB = fromQColor(c);
        cbBrushColor->setCurrentIndex(0);
        applyAttrControls();
    });
    l->addStretch();
    // From here l is the second row. The lambdas hold l by reference, so whatever they add after
    // this line goes there.
    l = new QHBoxLayout;
    rows->addLayout(l);
    auto button = [&](const QString &text, void (TFichePrinc::*slot)()) {
        auto *b = new QPushButton(text, Bar);
        l->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button(QStringLiteral("Сохранить нарисованное в текст"), &TFichePrinc::SaveToText);
    button(QStringLiteral("Параметры"), &TFichePrinc::ShowParameters);
    button(QStringLiteral("Нарисовать из текста"), &TFichePrinc::DrawFromText);
    button(QStringLiteral("Сохранить и выйти"), &TFichePrinc::SaveAndExit);
    button(QStringLiteral("Выйти"), &TFichePrinc::ExitAsked);
    cbGrid = new QCheckBox(QStringLiteral("Сетка"), Bar);
    // Ticked before the connection is made: the handler would use FCanvas, which does not exist
    // yet.
    cbGrid->setChecked(true);
    l->addWidget(cbGrid);
    connect(cbGrid, &QCheckBox::toggled, this, [this](bool on) { FCanvas->Snap = on; });
    cbText = new QCheckBox(QStringLiteral("Текст"), Bar);
    l->addWidget(cbText);
    connect(cbText, &QCheckBox::toggled, this, &TFichePrinc::SetTextPanel);
    button(QStringLiteral("Тест ->"), &TFichePrinc::ToggleTest);
    l->addStretch();
}

void TFichePrinc::buildTools(QWidget *Column)
{
    auto *l = new QVBoxLayout(Column);
    l->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 8; ++i) {
        auto *b = new QToolButton(Column);
        b->setText(QString::fromUtf8(ToolNames[i]));
        b->setToolTip(b->text());
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        l->addWidget(b);
        ToolButtons.push_back(b);
        // After SetTool the canvas is asked which tool is active, and all eight buttons follow its
        // answer rather than the click. So at most one is down, and none if the canvas holds no
        // tool.
        connect(b, &QToolButton::clicked, this, [this, i] {
            FCanvas->SetTool(TShapeTool(i + 1));
            for (int j = 0; j < 8; ++j)
                ToolButtons[std::size_t(j)]->setChecked(FCanvas->Tool() == TShapeTool(j + 1));
        });
    }
    l->addSpacing(8);
    // The connection keeps its own copy of run, so the temporary passed in may go when the call
    // ends.
    auto command = [&](const QString &text, const std::function<void()> &run) {
        auto *b = new QToolButton(Column);
        b->setText(text);
        b->setToolTip(text);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        l->addWidget(b);
        connect(b, &QToolButton::clicked, this, run);
    };
    command(QStringLiteral("Удалить выделенное"), [this] { FCanvas->DeleteSelected(); });
    command(QStringLiteral("На задний план"), [this] { FCanvas->ToBack(); });
    command(QStringLiteral("На передний план"), [this] { FCanvas->ToFront(); });
    command(QStringLiteral("Сортировать по размеру"), [this] { FCanvas->SortBySize(); });
    l->addStretch();
}

void TFichePrinc::buildRight(QWidget *Column)
{
    auto *l = new QVBoxLayout(Column);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Текущий Слой:"), Column));
    cbLayer = new QComboBox(Column);
    l->addWidget(cbLayer);
    // activated keeps AddLayer, which refills this list from code, from calling ChooseLayer.
    connect(cbLayer, &QComboBox::activated, this, &TFichePrinc::ChooseLayer);
    l->addWidget(new QLabel(QStringLiteral("Видимость Слоев:"), Column));
    cbBegin = new QCheckBox(QStringLiteral("Начало"), Column);
    cbEnd = new QCheckBox(QStringLiteral("Конец"), Column);
    cbBegin->setChecked(true);
    cbEnd->setChecked(true);
    l->addWidget(cbBegin);
    l->addWidget(cbEnd);
    connect(cbBegin, &QCheckBox::toggled, this, [this] {
        FCanvas->ClearSelection(true);
        DrawPicture();
    });
    connect(cbEnd, &QCheckBox::toggled, this, [this] {
        FCanvas->ClearSelection(false);
        DrawPicture();
    });
    auto *checks = new QWidget(Column);
    // AddLayer finds this box by its object name; a different name here would give it a null
    // pointer.
    checks->setObjectName(QStringLiteral("ValueChecks"));
    new QVBoxLayout(checks);
    checks->layout()->setContentsMargins(0, 0, 0, 0);
    checks->layout()->setSpacing(0);
    l->addWidget(checks);
    auto *range = new QGridLayout;
    seMin = new QSpinBox(Column);
    seMax = new QSpinBox(Column);
    for (QSpinBox *s : {seMin, seMax})
        s->setRange(MinPartValue, MaxPartValue);
    range->addWidget(new QLabel(QStringLiteral("Мин:"), Column), 0, 0);
    range->addWidget(seMin, 0, 1);
    range->addWidget(new QLabel(QStringLiteral("Макс:"), Column), 1, 0);
    range->addWidget(seMax, 1, 1);
    l->addLayout(range);
    l->addStretch();
    // Connected after the ranges are set, so setRange can't start a rebuild. The order in the
    // handler matters too: UpdateLayers replaces the value memos by empty ones, and SaveToText
    // then fills them from FPic.
    for (QSpinBox *s : {seMin, seMax})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            // UpdateLayers may correct both boxes itself; without this test each correction would
            // start it again from inside.
            if (FSyncing)
                return;
            UpdateLayers();
            SaveToText();
        });
}

// Lays out the script memos: the enlarged one in row 0, beginning and end in rows 1 and 2, and
// from row 3 on the value memos that AddLayer puts in.
void TFichePrinc::buildTextPanel()
{
    TextPanel = new QWidget(this);
    TextPanel->setObjectName(QStringLiteral("TextPanel"));
    auto *l = new QGridLayout(TextPanel);
    l->setContentsMargins(0, 0, 0, 0);
    MemoBig = new QPlainTextEdit(TextPanel);
    MemoBig->setFixedHeight(100);
    MemoBig->hide();
    l->addWidget(MemoBig, 0, 0, 1, 2);
    MemoBegin = new QPlainTextEdit(TextPanel);
    MemoEnd = new QPlainTextEdit(TextPanel);
    MemoBegin->setObjectName(QStringLiteral("MemoBegin"));
    MemoEnd->setObjectName(QStringLiteral("MemoEnd"));
    l->addWidget(new QLabel(QStringLiteral("Вначале"), TextPanel), 1, 0);
    l->addWidget(MemoBegin, 1, 1);
    LabelEnd = new QLabel(QStringLiteral("Вконце"), TextPanel);
    l->addWidget(LabelEnd, 2, 0);
    l->addWidget(MemoEnd, 2, 1);
    for (QPlainTextEdit *m : {MemoBig, MemoBegin, MemoEnd}) {
        m->setFixedWidth(260);
        if (m != MemoBig)
            m->setFixedHeight(60);
        // In a scrolling widget the mouse events go to the viewport, so the filter that catches
        // double clicks has to sit there.
        m->viewport()->installEventFilter(this);
    }
    // A row far below the value memos takes the spare height and keeps them at the top.
    l->setRowStretch(100, 1);
}

void TFichePrinc::buildTestPanel()
{
    // The panel widens the window and no more: on a window lower than its
    // controls it scrolls.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("TestPanel"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    inner->setFixedWidth(330);
    scroll->setWidget(inner);
    // Room for the vertical scroll bar is added to the 330 of the contents, so the bar covers none
    // of them and no horizontal one is needed.
    scroll->setFixedWidth(330 + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll));
    TestPanel = scroll;
    QWidget *panel = inner;
    auto *l = new QGridLayout(panel);
    // The number chooses the setter in the handler below, while the position counts for
    // DrawPicture: it takes the first four lists as the canvas colours, so number 5 fills
    // SymColors[3].
    const std::pair<const char *, int> combos[] = {{"Цвет 1 (ВКЛ):", 1},     {"Цвет 2:", 2},
                                                   {"Цвет 3:", 3},           {"Цвет 5 (ОТКЛ):", 5},
                                                   {"Цвет \"Мигание\":", 6}, {"Цвет \"Не в норме\":", 7}};
    int row = 0;
    for (const auto &c : combos) {
        auto *cb = new QComboBox(panel);
        // Without a colour list the boxes stay empty; DrawPicture then falls back to colour 0.
        for (int i = 0; ElementColorList && i < ElementColorList->Count(); ++i)
            cb->addItem(TMyControlComp::GetColorName(i));
        if (cb->count() > 0)
            cb->setCurrentIndex(0);
        l->addWidget(new QLabel(QString::fromUtf8(c.first), panel), row, 0);
        l->addWidget(cb, row++, 1);
        TestColors.push_back(cb);
        const int tag = c.second;
        connect(cb, &QComboBox::currentIndexChanged, this, [this, tag](int i) {
            switch (tag) {
            case 1:
                FAny->SetNColor1(i);
                break;
            case 2:
                FAny->SetNColor2(i);
                break;
            case 3:
                FAny->SetNColor3(i);
                break;
            case 5:
                FAny->SetNColor5(i);
                break;
            case 6:
                FAny->SetNColorB(i);
                break;
            default:
                FAny->SetNColor7(i);
            }
            DrawPicture();
            updatePreview();
        });
    }
    auto *state = new QGroupBox(QStringLiteral(" Состояние "), panel);
    auto *sl = new QVBoxLayout(state);
    auto *norm = new QRadioButton(QStringLiteral("В норме"), state);
    auto *notNorm = new QRadioButton(QStringLiteral("Не в норме"), state);
    auto *blink = new QCheckBox(QStringLiteral("Мигает"), state);
    norm->setChecked(true);
    sl->addWidget(norm);
    sl->addWidget(notNorm);
    sl->addWidget(blink);
    l->addWidget(state, row++, 0, 1, 2);
    // The two radio buttons exclude each other, so this one fires for both directions and the
    // other needs no connection.
    connect(notNorm, &QRadioButton::toggled, this, [this](bool on) {
        TSetCompLiveState s = FAny->clState();
        on ? s.include(clsNotNorm) : s.exclude(clsNotNorm);
        FAny->SetclState(s);
        updatePreview();
    });
    connect(blink, &QCheckBox::toggled, this, [this](bool on) {
        TSetCompLiveState s = FAny->clState();
        on ? s.include(clsChanged) : s.exclude(clsChanged);
        FAny->SetclState(s);
        updatePreview();
    });
    seTestValue = new QSpinBox(panel);
    seTestValue->setRange(MinPartValue, MaxPartValue);
    l->addWidget(new QLabel(QStringLiteral("Значение :"), panel), row, 0);
    l->addWidget(seTestValue, row++, 1);
    connect(seTestValue, &QSpinBox::valueChanged, this, [this](int v) {
        // A cleared field is passed over, and the sample element keeps its last value.
        if (v < MinPartValue || v > MaxPartValue || seTestValue->cleanText().isEmpty())
            return;
        FAny->SetOwnValue(v);
        updatePreview();
    });
    seTestWidth = new QSpinBox(panel);
    seTestHeight = new QSpinBox(panel);
    for (QSpinBox *s : {seTestWidth, seTestHeight})
        s->setRange(1, 1000);
    cbEqual = new QCheckBox(QStringLiteral("Равны"), panel);
    l->addWidget(new QLabel(QStringLiteral("Ширина:"), panel), row, 0);
    l->addWidget(seTestWidth, row++, 1);
    l->addWidget(new QLabel(QStringLiteral("Высота:"), panel), row, 0);
    l->addWidget(seTestHeight, row++, 1);
    l->addWidget(cbEqual, row++, 1);
    for (QSpinBox *s : {seTestWidth, seTestHeight})
        connect(s, &QSpinBox::valueChanged, this, [this, s](int v) {
            // With the box ticked, a width of 200 also sets the height to 200. That fires the
            // handler of the other field, which finds FSyncing set and only redraws, so the two
            // don't keep calling each other.
            if (cbEqual->isChecked() && !FSyncing) {
                FSyncing = true;
                seTestWidth->setValue(v);
                seTestHeight->setValue(v);
                FSyncing = false;
            }
            (void)s;
            updatePreview();
        });
    connect(cbEqual, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            // Ticking takes the larger side for both: 300 and 120 become 300 and 300.
            const int m = std::max(seTestWidth->value(), seTestHeight->value());
            FSyncing = true;
            seTestWidth->setValue(m);
            seTestHeight->setValue(m);
            FSyncing = false;
            updatePreview();
        }
    });
    Preview = new QLabel(panel);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setMinimumSize(310, 310);
    l->addWidget(Preview, row++, 0, 1, 2);
    l->setRowStretch(row, 1);
}

void TFichePrinc::buildMenu(QMenuBar *Bar)
{
    QMenu *file = Bar->addMenu(QStringLiteral("Файл"));
    file->addAction(QStringLiteral("Открыть"), this, &TFichePrinc::DrawFromText);
    // After saving, the test size is set to the picture's own, so the preview starts at the scale
    // it was drawn in.
    file->addAction(QStringLiteral("Сохранить"), this, [this] {
        SaveToText();
        seTestWidth->setValue(FPic.Width);
        seTestHeight->setValue(FPic.Height);
    });
    file->addAction(QStringLiteral("Закрыть"), this, &TFichePrinc::ExitAsked);
    QMenu *edit = Bar->addMenu(QStringLiteral("Правка"));
    // The keys in these captions are plain text; what makes them work are the QShortcut objects
    // further down.
    QAction *unselect =
        edit->addAction(QStringLiteral("Снять выделение       Ctrl+Z"), FCanvas, &TShapeCanvas::Unselect);
    edit->addAction(QStringLiteral("Выделить все             Ctrl+A"), FCanvas, &TShapeCanvas::SelectAll);
    QAction *copy =
        edit->addAction(QStringLiteral("Копировать                Ctrl+C"), FCanvas, &TShapeCanvas::CopyObj);
    QAction *paste = edit->addAction(QStringLiteral("Вставить                    Ctrl+V "), FCanvas,
                                     [this] { FCanvas->PasteObj(0, 0); });
    QAction *cut =
        edit->addAction(QStringLiteral("Вырезать                   Ctrl+X"), FCanvas, &TShapeCanvas::Cut);
    edit->addAction(QStringLiteral("Удалить"), FCanvas, &TShapeCanvas::DeleteSelected);
    // The window takes these keys whatever has the focus, except a text
    // field, which claims them for its text before any shortcut.
    for (const int key : {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z})
        connect(new QShortcut(QKeySequence(Qt::CTRL | key), this), &QShortcut::activated, FCanvas,
                [this, key] { FCanvas->CtrlKey(key); });
    // The state is read each time the menu opens, so nothing has to report a change of the
    // selection or the clipboard. The clipboard belongs to the class and not to one canvas.
    connect(edit, &QMenu::aboutToShow, this, [=, this] {
        const bool sel = FCanvas->HasSelection();
        unselect->setEnabled(sel);
        copy->setEnabled(sel);
        cut->setEnabled(sel);
        paste->setEnabled(!TShapeCanvas::Clipboard().empty());
    });
    Bar->addAction(QStringLiteral("Параметры"), this, &TFichePrinc::ShowParameters);
}

// Returns null for a number outside the present value layers; k counts from 0 and is not the value
// itself, so with a minimum of 3 the memo of value 5 is number 2.
QPlainTextEdit *TFichePrinc::ValueMemo(int k) const
{
    return k >= 0 && k < int(FValueMemos.size()) ? FValueMemos[std::size_t(k)] : nullptr;
}

QCheckBox *TFichePrinc::ValueCheck(int k) const
{
    return k >= 0 && k < int(FValueChecks.size()) ? FValueChecks[std::size_t(k)] : nullptr;
}

// A step of zero or less is replaced by 20, since a grid needs a positive distance.
void TFichePrinc::SetGridStep(int Step)
{
    FPic.GridStep = Step > 0 ? Step : 20;
    FCanvas->update();
}

// Fits memos, check boxes and the layer list to the range of values. Both limits at 0 mean a
// picture without value layers, with the beginning only. Otherwise the minimum must be below the
// maximum, or the range becomes 0 to 1: 2 and 5 stay as they are, while 3 and 3 are replaced.
void TFichePrinc::UpdateLayers()
{
    FSyncing = true;
    int lo = seMin->value(), hi = seMax->value();
    if (lo != 0 || hi != 0) {
        if (lo >= hi) {
            lo = 0;
            hi = 1;
            seMin->setValue(0);
            seMax->setValue(1);
        }
        LabelEnd->show();
        MemoEnd->show();
        cbEnd->show();
        AddLayer(lo, hi);
    } else {
        LabelEnd->hide();
        MemoEnd->hide();
        cbEnd->hide();
        // The empty range makes no new widgets but still removes the old ones. The list it leaves
        // also offers the end layer, so it is filled again below.
        AddLayer(0, -1);
        cbLayer->clear();
        cbLayer->addItem(QStringLiteral("Начало"));
        cbLayer->setCurrentIndex(0);
    }
    FSyncing = false;
    // Counted only now, from the boxes, because the limits may have been corrected above.
    FValueCount = ValueCountOf(seMin->value(), seMax->value());
    FCanvas->ValueCount = FValueCount;
    // Keeps the drawing layer inside the new range: with two values the last layer is 3, so layer
    // 7 becomes 3. Without value layers only layer 0 is left.
    FCanvas->CurLayer = std::min(FCanvas->CurLayer, FValueCount > 1 ? FValueCount + 1 : 0);
    DrawPicture();
}

// Drops all value widgets and makes a check box, a memo and a label for each value from Min to
// Max. The three vectors stay parallel, index k standing for the value Min + k and for layer 2 +
// k. The widgets are deleted at once, so this must not be called from a signal of one of them.
void TFichePrinc::AddLayer(int Min, int Max)
{
    for (QWidget *w : FValueMemos)
        delete w;
    for (QWidget *w : FValueLabels)
        delete w;
    for (QWidget *w : FValueChecks)
        delete w;
    FValueMemos.clear();
    FValueLabels.clear();
    FValueChecks.clear();
    // Beginning and end go in first, so that a row number in this list is a layer number.
    cbLayer->clear();
    cbLayer->addItem(QStringLiteral("Начало"));
    cbLayer->addItem(QStringLiteral("Конец"));
    cbLayer->setCurrentIndex(0);
    auto *checks = FRightColumn->findChild<QWidget *>(QStringLiteral("ValueChecks"));
    // The cast holds as long as buildTextPanel gives the panel a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(TextPanel->layout());
    for (int v = Min, k = 0; v <= Max; ++v, ++k) {
        auto *cb = new QCheckBox(valueCaption(v), checks);
        cb->setObjectName(QStringLiteral("cb_%1").arg(k));
        cb->setChecked(true);
        checks->layout()->addWidget(cb);
        // The tick is set before this connection, so filling the column causes no redrawing for
        // each box.
        connect(cb, &QCheckBox::toggled, this, [this] {
            FCanvas->ClearSelection(false);
            DrawPicture();
        });
        FValueChecks.push_back(cb);
        auto *memo = new QPlainTextEdit(TextPanel);
        memo->setObjectName(QStringLiteral("memo_%1").arg(k));
        memo->setFixedSize(MemoBegin->width(), MemoBegin->height());
        memo->setFixedWidth(260);
        memo->setFixedHeight(60);
        memo->viewport()->installEventFilter(this);
        auto *label = new QLabel(valueCaption(v), TextPanel);
        label->setObjectName(QStringLiteral("lbl_%1").arg(k));
        grid->addWidget(label, 3 + k, 0);
        grid->addWidget(memo, 3 + k, 1);
        FValueMemos.push_back(memo);
        FValueLabels.push_back(label);
        // Made after the window was shown: they show only when told.
        cb->show();
        // While the enlarged memo is open the new ones stay hidden; memoDoubleClick shows them
        // when it closes.
        label->setVisible(MemoBig->isHidden());
        memo->setVisible(MemoBig->isHidden());
        cbLayer->addItem(QStringLiteral("Значение %1").arg(v));
    }
}

// Loads FPaint_, ordered as beginning, end, then values. UpdateLayers comes first because it makes
// the memos to be filled. Entries missing from the list give empty memos. ValueMemo is used
// unchecked, so FValueCount has to agree with the number of memos made.
void TFichePrinc::Opening()
{
    UpdateLayers();
    MemoBegin->setPlainText(FPaint_.value(0));
    if (FValueCount > 1) {
        MemoEnd->setPlainText(FPaint_.value(1));
        for (int i = 0; i < FValueCount; ++i)
            ValueMemo(i)->setPlainText(FPaint_.value(i + 2));
    } else {
        MemoEnd->clear();
    }
    DrawFromText();
}

// Collects the scripts in layer order. The end memo is included even while it is hidden, so a
// value script is always at index 2 or later.
QStringList TFichePrinc::memoTexts() const
{
    QStringList t{MemoBegin->toPlainText(), MemoEnd->toPlainText()};
    for (QPlainTextEdit *m : FValueMemos)
        t << m->toPlainText();
    return t;
}

// Counterpart of memoTexts: a list that is too short clears the remaining memos, and extra texts
// are ignored.
void TFichePrinc::setMemoTexts(const QStringList &Texts)
{
    MemoBegin->setPlainText(Texts.value(0));
    MemoEnd->setPlainText(Texts.value(1));
    for (int i = 0; i < int(FValueMemos.size()); ++i)
        FValueMemos[std::size_t(i)]->setPlainText(Texts.value(2 + i));
}

// Reads the memos into FPic and shows the result. When the beginning is empty or consists of two
// backslashes, nothing is read and the picture stays as it is, whatever the other memos hold.
void TFichePrinc::DrawFromText()
{
    const QString begin = MemoBegin->toPlainText();
    if (begin.isEmpty() || begin == QStringLiteral("\\\\"))
        return;
    FCanvas->ClearSelection(true);
    // Emptied before reading, so that the message names only the statements of this run. The
    // picture is still drawn from the others.
    FPic.BadStatements.clear();
    FPic.ReadTexts(memoTexts(), FValueCount);
    if (!FPic.BadStatements.isEmpty()) {
        MessageDlgAtMouse(QStringLiteral("Ошибка!!!\r\nЧисла не читаются, пропущено:\r\n") +
                              FPic.BadStatements.join(QStringLiteral("\r\n")),
                          mtWarning, mbOK, 0);
        FPic.BadStatements.clear();
    }
    FCanvas->ResizePicture();
    // The drawing layer and its list go back to the beginning together; setting the list from code
    // does not call ChooseLayer.
    FCanvas->CurLayer = 0;
    cbLayer->setCurrentIndex(0);
    DrawPicture();
}

// Writes the picture into the memos and passes the scripts on to the sample element. FPic is the
// source here: text typed into a memo but not yet read by DrawFromText is replaced.
void TFichePrinc::SaveToText()
{
    setMemoTexts(FPic.TranslateLines(FValueCount));
    FAny->TestPaintText(PreviewScript(seMin->value(), seMax->value(), memoTexts()));
    // The test value is held inside the range of the picture; the larger of the two limits is used
    // so that the upper one can't lie below the lower.
    seTestValue->setRange(seMin->value(), std::max(seMin->value(), seMax->value()));
    updatePreview();
}

// Puts the result into FPaint_: one text without value layers, otherwise beginning, end and
// values, which makes six texts for four values. This has to happen before done(), which empties
// the layers.
void TFichePrinc::SaveAndExit()
{
    const QStringList texts = FPic.TranslateLines(FValueCount);
    setMemoTexts(texts);
    FPaint_ = QStringList{MemoBegin->toPlainText()};
    if (FValueCount > 1)
        FPaint_ = memoTexts().mid(0, FValueCount + 2);
    done(Accepted);
}

// Any answer but OK goes back to the editor. Leaving this way doesn't write FPaint_, so it still
// holds the texts that were opened.
void TFichePrinc::ExitAsked()
{
    if (MessageDlgAtMouse(QStringLiteral("Вы точно хотите выйти ? Все изменения будут утеряны."),
                          mtConfirmation, mbOKCancel, 0) == mrOk)
        done(Rejected);
}

void TFichePrinc::ToggleTest()
{
    if (!TestPanel->isHidden()) {
        hideTestPanel();
        return;
    }
    const int before = width();
    TestPanel->show();
    resize(before + TestPanel->width() + layout()->spacing(), height());
    layout()->activate();
    // Remembers how much the window really grew, which the layout may have made different from the
    // width asked for. hideTestPanel takes back this amount: from 900 to 1250 it is 350.
    FTestWidth = width() - before;
    // The scripts may have changed while the panel was hidden, so the sample element gets them
    // anew before the first preview.
    FAny->TestPaintText(PreviewScript(seMin->value(), seMax->value(), memoTexts()));
    seTestValue->setRange(seMin->value(), std::max(seMin->value(), seMax->value()));
    updatePreview();
}

// Does nothing when the panel is already hidden, so done() can call it without asking. Only the
// panel's share of the width is removed: a window the user has since widened by 50 stays 50 wider.
void TFichePrinc::hideTestPanel()
{
    if (TestPanel->isHidden())
        return;
    TestPanel->hide();
    layout()->activate(); // the panel's minimum width goes with it
    resize(width() - FTestWidth, height());
}

void TFichePrinc::ShowParameters()
{
    // Loaded on each opening, so values left from a cancelled dialog don't come back.
    FProps->Load(FPic);
    ExecModal(FProps);
}

void TFichePrinc::SetTextPanel(bool Shown)
{
    TextPanel->setVisible(Shown);
}

void TFichePrinc::ChooseLayer(int Index)
{
    // The row is the layer number, as AddLayer fills the list; no row counts as the beginning.
    FCanvas->CurLayer = Index < 0 ? 0 : Index;
    FCanvas->ClearSelection(true);
    DrawPicture();
}

// Passes the state of the check boxes and the test colours to the canvas and asks for a repaint.
// All layers are first taken as shown, so those without a check box stay visible. Value layers
// beyond LayerCount are passed over to keep the index inside the vector.
void TFichePrinc::DrawPicture()
{
    FCanvas->LayerShown.assign(std::size_t(LayerCount), true);
    FCanvas->LayerShown[LayerBegin] = cbBegin->isChecked();
    FCanvas->LayerShown[LayerEnd] = cbEnd->isChecked();
    for (int k = 0; k < int(FValueChecks.size()) && 2 + k < LayerCount; ++k)
        FCanvas->LayerShown[std::size_t(2 + k)] = FValueChecks[std::size_t(k)]->isChecked();
    const int idx[] = {1, 2, 3, 4};
    for (int i = 0; i < 4 && i < int(TestColors.size()); ++i)
        FCanvas->SymColors[std::size_t(i)] =
            TMyControlComp::Get_Color(std::max(0, TestColors[std::size_t(i)]->currentIndex()));
    (void)idx;
    FCanvas->update();
}

// Carries the canvas attributes to the lists and colour buttons; applyAttrControls goes the other
// way.
void TFichePrinc::showAttrs()
{
    const TShapeAttrs a = FCanvas->ShownAttrs();
    cbPenColor->setCurrentIndex(colourItem(a.PenColor));
    cbBrushColor->setCurrentIndex(colourItem(a.BrushColor));
    // A style the lists do not offer shows no item.
    cbPenStyle->setCurrentIndex(a.PenStyle <= psInsideFrame ? a.PenStyle : -1);
    // A mode above 15 is shown as row 4, the plain copy.
    cbPenMode->setCurrentIndex(a.PenMode <= 15 ? a.PenMode : 4);
    cbPenWidth->setCurrentIndex(widthItem(a.PenWidth));
    cbBrushStyle->setCurrentIndex(a.BrushStyle <= bsCross ? a.BrushStyle : -1);
    // Only RGB values are remembered. After a symbolic colour, going back to row 0 brings back the
    // last free one.
    if (a.PenColor >= 0)
        FPenRGB = a.PenColor;
    if (a.BrushColor >= 0)
        FBrushRGB = a.BrushColor;
    FPenSwatch->setIcon(swatch(FCanvas->SetColor(a.PenColor)));
    FBrushSwatch->setIcon(swatch(FCanvas->SetColor(a.BrushColor)));
}

// Builds the attributes from the controls and gives them to the canvas. It starts from the present
// ones, so whatever has no control here is kept.
void TFichePrinc::applyAttrControls()
{
    TShapeAttrs a = FCanvas->Attrs;
    const int pc = cbPenColor->currentIndex(), bc = cbBrushColor->currentIndex();
    // Row 3 gives -3, the stored form of the third symbolic colour; row 0, or none, gives the
    // remembered RGB value.
    a.PenColor = pc <= 0 ? FPenRGB : -pc;
    a.BrushColor = bc <= 0 ? FBrushRGB : -bc;
    // A list showing no item keeps its attribute.
    const int ps = cbPenStyle->currentIndex(), bs = cbBrushStyle->currentIndex();
    a.PenStyle = ps < 0 ? FCanvas->Attrs.PenStyle : ps;
    a.PenMode = std::max(0, cbPenMode->currentIndex());
    const int w = cbPenWidth->currentIndex();
    // Reverse of widthItem: row 1 gives -2 and row 7 gives 5.
    a.PenWidth = w < 0 ? FCanvas->Attrs.PenWidth : w <= 2 ? -(w + 1) : w - 2;
    a.BrushStyle = bs < 0 ? FCanvas->Attrs.BrushStyle : bs;
    FCanvas->ApplyAttrs(a);
    FPenSwatch->setIcon(swatch(FCanvas->SetColor(a.PenColor)));
    FBrushSwatch->setIcon(swatch(FCanvas->SetColor(a.BrushColor)));
}

// Draws the sample element with its present value and state into a bitmap of the test size. The
// background is filled first, since the picture need not cover all of it.
void TFichePrinc::updatePreview()
{
    const int w = seTestWidth->value(), h = seTestHeight->value();
    TBitmap bmp(w, h);
    bmp.Canvas()->Brush()->SetColor(clBtnFace);
    bmp.Canvas()->FillRect(TRect(0, 0, w, h));
    FAny->PaintToBitmap(&bmp, FAny->OwnValue());
    Preview->setPixmap(QPixmap::fromImage(bmp.image()));
    // A picture smaller than the label both ways is centred. One of 400 by 200 in a label 310 wide
    // is set to the top left instead, so that its beginning is what shows.
    Preview->setAlignment(w < Preview->width() && h < Preview->height() ? Qt::AlignCenter
                                                                        : Qt::AlignLeft | Qt::AlignTop);
}

void TFichePrinc::emptyLayers()
{
    FPic.ClearLayers(FValueCount);
    FCanvas->ClearSelection(true);
}

// The window is reused and done() empties its layers, so each showing reads FPaint_ again; the
// caller must have set it and the limits before. The fit to the screen comes last, when the value
// widgets are in place.
void TFichePrinc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Opening();
    FitFormToScreens(this);
}

// Common end of saving and leaving. The test panel goes first, so that its extra width doesn't get
// into the saved bounds; failing to save them doesn't keep the window open. The layers are emptied
// before the base class ends the dialog.
void TFichePrinc::done(int r)
{
    hideTestPanel();
    try {
        TTempTmp(this).SaveBounds();
    } catch (const Exception &) {
    }
    emptyLayers();
    QDialog::done(r);
}

void TFichePrinc::closeEvent(QCloseEvent *event)
{
    // Only the window's own buttons close it.
    event->ignore();
}

// Turns a double click in a memo into opening or closing the enlarged view. Returning true keeps
// the click from the memo, which would otherwise select a word. The value memos are searched
// separately because AddLayer replaces them.
bool TFichePrinc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        for (QPlainTextEdit *m : std::initializer_list<QPlainTextEdit *>{MemoBig, MemoBegin, MemoEnd})
            if (watched == m->viewport()) {
                memoDoubleClick(m);
                return true;
            }
    if (event->type() == QEvent::MouseButtonDblClick)
        for (QPlainTextEdit *m : FValueMemos)
            if (watched == m->viewport()) {
                memoDoubleClick(m);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

// The enlarged memo takes the place of all others. A double click on a small one copies its text
// there and remembers it in FBigSource; a double click on the big one copies the text back and
// restores the rest. The picture doesn't change until DrawFromText is run.
void TFichePrinc::memoDoubleClick(QPlainTextEdit *Memo)
{
    if (Memo == MemoBig) {
        if (FBigSource)
            FBigSource->setPlainText(MemoBig->toPlainText());
        MemoBig->hide();
        MemoBegin->show();
        // Without value layers the end memo stays hidden, as UpdateLayers left it.
        if (FValueCount > 1) {
            MemoEnd->show();
            for (QPlainTextEdit *m : FValueMemos)
                m->show();
        }
        FBigSource = nullptr;
        return;
    }
    if (!MemoBig->isHidden())
        return;
    MemoBegin->hide();
    MemoEnd->hide();
    for (QPlainTextEdit *m : FValueMemos)
        m->hide();
    FBigSource = Memo;
    MemoBig->setPlainText(Memo->toPlainText());
    MemoBig->show();
}
