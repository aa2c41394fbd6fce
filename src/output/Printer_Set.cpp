/*
 * Keeps the print settings form, the system print dialog with an extra tab, and the routines that
 * write report text line by line onto a canvas. Settings travel between the spin boxes and the ini
 * file LocalTempTmpName by object name, and the margins also have a second set of defaults in
 * their own section. A change of printer has to be followed by driver detection, which fills
 * Text_, and by a recalculation of the margins from the printer's borders. Text output needs
 * Of_Top_ and X_Left first, then Writeln_ for a line and Write_ to continue it, as they share
 * From_Top, From_Left and From_Begin.
 */
#include "output/Printer_Set.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"
#include "output/Printers.h"
#include "platform/core/IniFile.h"
#include "platform/vcl/Graphics.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace
{

// Ini section for the default margins, kept apart from Name_Program, where the form's current
// values are stored.
const QString DefSection = QStringLiteral("Def_Prn_");

// The spin edits of the form: name, label, range and value at creation.
struct TSpinSpec {
    // Serves as the object name of the spin box and as its ini key, so a renamed entry no longer
    // finds its stored value or the Spin() calls that use the old name.
    const char *Name;
    const char *Label;
    int Min, Max, Value;
    int Tab; // 0 text output, 1 graph output, 2 the font sizes of the text output
};
// The order here is the order of the rows on the tabs. The constructor builds one spin box per
// entry, and OwnSpins walks the same table to load and save them.
const TSpinSpec kSpins[] = {
    {"Text_Left", "Отступ слева :", 0, 80, 10, 0},
    {"Text_Top", "Отступ сверху :", 0, 80, 10, 0},
    {"Text_List", "Строк на листе :", 3, 600, 60, 0},
    {"Text_Symbol", "Символов в строке :", 80, 272, 137, 0},
    {"Def_Font_Size", "Отступы:", 0, 80, 10, 2},
    {"Title_Font_Size", "Заголовок :", 0, 80, 10, 2},
    {"TopHat_Font_Size", "Шапка верх :", 0, 80, 10, 2},
    {"Text_Font_Size", "Основной текст :", 0, 80, 10, 2},
    {"BottomHat_Font_Size", "Шапка низ :", 0, 80, 10, 2},
    {"Dispetcher_Font_Size", "Кто исполнил:", 0, 80, 10, 2},
    {"Print_Left", " Отступ слева", 0, 30000, 10, 1},
    {"Print_Right", "Отступ справа", 0, 30000, 10, 1},
    {"Print_Top", "Отступ сверху", 0, 30000, 10, 1},
    {"Print_Bottom", "Отступ снизу", 0, 30000, 10, 1},
};
// The margins of "Def_Prn_": the spin edit, its key there and its default.
struct TDefMargin {
    const char *Spin, *Key;
    int Def;
};
// The pen widths of graph lines, "Pen_Width1" and on.
constexpr int PenWidthCount = 10;
// Left, right, top, bottom: Print_AutoClick pairs these entries by index with its border array, so
// both must keep the same order. The key of the bottom margin is spelled differently from its spin
// box, and stored defaults depend on that spelling.
const TDefMargin kDefMargins[] = {
    {"Print_Left", "Print_Left", 20},
    {"Print_Right", "Print_Right", 5},
    {"Print_Top", "Print_Top", 5},
    {"Print_Bottom", "PrintBottom", 5},
};

// Radio buttons with the same parent exclude one another, so the parent passed here decides the
// group: rb1 with rb2, rb3 with rb4.
QRadioButton *radio(const char *caption, QWidget *parent)
{
    auto *r = new QRadioButton(QString::fromUtf8(caption), parent);
    return r;
}


} // namespace

// ---------------------------------------------------------------- TExtendedPrintDialog

TExtendedPrintDialog::TExtendedPrintDialog(QPrinter *Printer, QWidget *Parent) : QPrintDialog(Printer, Parent)
{
    // Created without a parent because setOptionTabs, at the end, hands it over to the dialog. Its
    // window title becomes the caption of the tab.
    fExtendedPanel = new QWidget;
    fExtendedPanel->setObjectName(QStringLiteral("ExtendedPanel"));
    fExtendedPanel->setWindowTitle(QStringLiteral("Мнемосхема"));
    auto *gbox = new QVBoxLayout(fExtendedPanel);
    auto *row = new QHBoxLayout;
    auto *rg1 = new QGroupBox(QStringLiteral(" Печать "), fExtendedPanel);
    rg1->setObjectName(QStringLiteral("rg1"));
    auto *rg2 = new QGroupBox(QStringLiteral(" Фон "), fExtendedPanel);
    rg2->setObjectName(QStringLiteral("rg2"));
    auto *l1 = new QHBoxLayout(rg1);
    rb1 = radio("Цветная", rg1);
    rb2 = radio("Чёрно-белая", rg1);
    l1->addWidget(rb1);
    l1->addWidget(rb2);
    auto *l2 = new QHBoxLayout(rg2);
    rb3 = radio("Прозрачный", rg2);
    rb4 = radio("Цветной", rg2);
    l2->addWidget(rb3);
    l2->addWidget(rb4);
    row->addWidget(rg1);
    row->addWidget(rg2);
    gbox->addLayout(row);
    auto *rg3 = new QGroupBox(QStringLiteral(" Дополнительно "), fExtendedPanel);
    rg3->setObjectName(QStringLiteral("rg3"));
    auto *l3 = new QGridLayout(rg3);
    chk1 = new QCheckBox(QStringLiteral("Одна страница"), rg3);
    chk2 = new QCheckBox(QStringLiteral("Рамка"), rg3);
    chk4 = new QCheckBox(QStringLiteral("Нарезка листов"), rg3);
    chk3 = new QCheckBox(QStringLiteral("Предпросмотр"), rg3);
    chkToFile = new QCheckBox(QStringLiteral("Сохранить рисунком в файл"), rg3);
    l3->addWidget(chk1, 0, 0);
    l3->addWidget(chk2, 0, 1);
    l3->addWidget(chk4, 0, 2);
    l3->addWidget(chk3, 0, 3);
    l3->addWidget(chkToFile, 1, 0, 1, 4);
    gbox->addWidget(rg3);
    gbox->addStretch();
    const std::pair<QWidget *, const char *> names[] = {{rb1, "rb1"},   {rb2, "rb2"},   {rb3, "rb3"},
                                                        {rb4, "rb4"},   {chk1, "chk1"}, {chk2, "chk2"},
                                                        {chk3, "chk3"}, {chk4, "chk4"}, {chkToFile, "chkToFile"}};
    for (const auto &[w, n] : names)
        w->setObjectName(QLatin1String(n));
    rb1->setChecked(true);
    rb4->setChecked(true);
    setOptionTabs({fExtendedPanel});
}

bool TExtendedPrintDialog::PrintToFile() const
{
    // The choice lives in the check box of the added tab; the QPrinter and its own output file
    // setting are not touched.
    return chkToFile->isChecked();
}

void TExtendedPrintDialog::SetPrintToFile(bool Value)
{
    chkToFile->setChecked(Value);
}

// ---------------------------------------------------------------- TPrinter_Set

TPrinter_Set::TPrinter_Set(QWidget *Parent) : TMForm(Parent)
{
    setObjectName(QStringLiteral("Printer_Set"));
    setWindowTitle(QStringLiteral("Установки печати"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    SetFormDesktopMonitor(this);
    auto *main = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    main->addWidget(PageControl1);

    auto *text = new QWidget;
    auto *textLayout = new QHBoxLayout(text);
    auto *textForm = new QFormLayout;
    auto *fonts = new QGroupBox(QStringLiteral("Размер шрифтов"), text);
    auto *fontForm = new QFormLayout(fonts);
    textLayout->addLayout(textForm);
    textLayout->addWidget(fonts);

    auto *graph = new QWidget;
    auto *graphLayout = new QVBoxLayout(graph);
    Print_Color = new QCheckBox(QStringLiteral("Печать в цвете"), graph);
    Print_Color->setObjectName(QStringLiteral("Print_Color"));
    Print_Auto = new QCheckBox(QStringLiteral("Автоматическая настройка"), graph);
    Print_Auto->setObjectName(QStringLiteral("Print_Auto"));
    graphLayout->addWidget(Print_Color);
    graphLayout->addWidget(Print_Auto);
    auto *graphForm = new QFormLayout;
    graphLayout->addLayout(graphForm);
    auto *paper = new QGroupBox(QStringLiteral("Размер страницы в мм"), graph);
    auto *paperLayout = new QHBoxLayout(paper);
    All_Width = new QLabel(paper);
    All_Width->setObjectName(QStringLiteral("All_Width"));
    All_Height = new QLabel(paper);
    All_Height->setObjectName(QStringLiteral("All_Height"));
    paperLayout->addWidget(All_Width);
    paperLayout->addWidget(All_Height);
    graphLayout->addWidget(paper);
    auto *pens = new QGroupBox(QStringLiteral("Толщина графиков в пикселях"), graph);
    auto *pensLayout = new QGridLayout(pens);
    graphLayout->addWidget(pens);

    for (const TSpinSpec &s : kSpins) {
        auto *e = new QSpinBox(this);
        e->setObjectName(QLatin1String(s.Name));
        // The range has to come before the value: a new QSpinBox stops at 99, so the 137 of
        // Text_Symbol would otherwise be cut to 99.
        e->setRange(s.Min, s.Max);
        e->setValue(s.Value);
        QFormLayout *form = s.Tab == 0 ? textForm : s.Tab == 1 ? graphForm : fontForm;
        // Adding the row moves the spin box from the form to the tab's widget. Spin() still finds
        // it, since findChild searches the whole tree below the form.
        form->addRow(QString::fromUtf8(s.Label), e);
    }
    for (int i = 1; i <= PenWidthCount; ++i) {
        auto *e = new QSpinBox(pens);
        e->setObjectName(QStringLiteral("Pen_Width%1").arg(i));
        e->setRange(0, 30);
        e->setValue(10);
        // Five label and spin box pairs to a row: number 7 gets row 6 / 5 = 1, its label column (6
        // % 5) * 2 = 2 and its spin box column 3.
        pensLayout->addWidget(new QLabel(QString::number(i), pens), (i - 1) / 5, ((i - 1) % 5) * 2);
        pensLayout->addWidget(e, (i - 1) / 5, ((i - 1) % 5) * 2 + 1);
    }
    PageControl1->addTab(text, QStringLiteral("Вывод текста"));
    PageControl1->addTab(graph, QStringLiteral("Вывод графиков"));
    PageControl1->setCurrentIndex(1);

    auto *buttons = new QHBoxLayout;
    auto *yes = new QPushButton(QStringLiteral("Да"), this);
    yes->setObjectName(QStringLiteral("BBYes"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("BBCancel"));
    auto *setPrint = new QPushButton(QStringLiteral("Принтер"), this);
    setPrint->setObjectName(QStringLiteral("BBSetPrint"));
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(cancel);
    buttons->addWidget(setPrint);
    main->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, &TPrinter_Set::BBYesClick);
    connect(cancel, &QPushButton::clicked, this, &TPrinter_Set::BBCancelClick);
    connect(setPrint, &QPushButton::clicked, this, &TPrinter_Set::BBSetPrintClick);
    // The clicked signal comes from the user and not from setChecked, which is why FormCreate_
    // calls Print_AutoClick itself after loading the box.
    connect(Print_Auto, &QCheckBox::clicked, this, &TPrinter_Set::Print_AutoClick);

    PrintDialog1 = new TExtendedPrintDialog(&ProgramPrinter(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    AfterConstruction();
}

TPrinter_Set::~TPrinter_Set() = default;

// Gives null for an unknown name, and most callers use the result unchecked, so the names they
// pass must match the tables above.
QSpinBox *TPrinter_Set::Spin(const QString &Name) const
{
    return findChild<QSpinBox *>(Name);
}

// Text_ switches the text routines from pixels to rows and fixed character steps, so this must run
// again whenever the dialog may have changed the printer.
void TPrinter_Set::detectTextDriver()
{
    Text_ = false;
    try {
        Text_ = IsTextOnlyDriver(PrinterDriverName(ProgramPrinter()));
    } catch (...) {
        Text_ = false; // an unknown driver is not a text printer
    }
}

// Returns true when the dialog was accepted. An exception from any step, a missing printer
// included, ends in the same warning and false.
bool TPrinter_Set::Print_Dialog_()
{
    try {
        if (!PrinterInstalled())
            throw Exception(QStringLiteral("no printer"));
        const bool result = ExecModal(PrintDialog1) == mrOk;
        detectTextDriver();
        if (Text_)
            SetTextPaper(ProgramPrinter());
        // Runs after a cancelled dialog too. It reloads the stored settings, dropping unsaved
        // edits in the form, and fits the margins to the printer now selected.
        FormCreate_();
        return result;
    } catch (...) {
        MessageDlgAtMouse(QStringLiteral("Не установлен принтер\r\nОбратитесь к Администратору"), mtWarning,
                          {mbOK}, 0);
        return false;
    }
}

QList<QSpinBox *> TPrinter_Set::OwnSpins() const
{
    // By name: the print dialog this form owns has spin boxes of its own
    // (the copies), which the stored settings must not reach.
    QList<QSpinBox *> spins;
    for (const TSpinSpec &s : kSpins)
        spins.append(Spin(QLatin1String(s.Name)));
    for (int i = 1; i <= PenWidthCount; ++i)
        spins.append(Spin(QStringLiteral("Pen_Width%1").arg(i)));
    spins.removeAll(nullptr);
    return spins;
}

void TPrinter_Set::FormCreate_()
{
    const TIniFile ini(LocalTempTmpName);
    // A missing key gives 10, not the value from the table, and the range then corrects it:
    // Text_Symbol, with a minimum of 80, becomes 80.
    for (QSpinBox *e : OwnSpins())
        e->setValue(ini.ReadInteger(Name_Program, e->objectName(), 10)); // held to the range
    Print_Color->setChecked(ini.ReadBool(Name_Program, QStringLiteral("Print_Color"), false));
    Print_Auto->setChecked(ini.ReadBool(Name_Program, QStringLiteral("Print_Auto"), true));
    // Must come last: with Print_Auto on it replaces the margins just loaded by the defaults, and
    // in either mode it raises them to the printer's borders.
    Print_AutoClick();
}

// Works in two steps: automatic mode first takes the default margins, then both modes widen any
// margin that is smaller than the strip the printer cannot print on.
void TPrinter_Set::Print_AutoClick()
{
    if (Print_Auto->isChecked()) {
        const TIniFile ini(LocalTempTmpName);
        for (const TDefMargin &m : kDefMargins)
            Spin(QLatin1String(m.Spin))->setValue(ini.ReadInteger(DefSection, QLatin1String(m.Key), m.Def));
    }
    const TPrinterCaps c = PrinterCaps(ProgramPrinter());
    // Guards the divisions below. The margins set so far and the page size labels stay as they
    // are.
    if (c.HorzRes <= 0 || c.VertRes <= 0)
        return;
    // Millimetres per device pixel. With 200 mm over 4800 pixels, a physical width of 5040 and an
    // offset of 120, the left border is 120 / 24 = 5 mm, the right one (5040 - 4800 - 120) / 24 =
    // 5 mm, and the sheet 210 mm wide.
    const double gx = double(c.HorzSize) / c.HorzRes, gy = double(c.VertSize) / c.VertRes;
    const int border[] = {RoundHalfAway(c.PhysicalOffsetX * gx),
                          RoundHalfAway((c.PhysicalWidth - c.HorzRes - c.PhysicalOffsetX) * gx),
                          RoundHalfAway(c.PhysicalOffsetY * gy),
                          RoundHalfAway((c.PhysicalHeight - c.VertRes - c.PhysicalOffsetY) * gy)};
    for (int i = 0; i < 4; ++i) {
        QSpinBox *e = Spin(QLatin1String(kDefMargins[i].Spin));
        // Margins are raised but not lowered: 20 stays 20 against a border of 5, while 3 becomes
        // 5.
        e->setValue(std::max(e->value(), border[i]));
    }
    All_Width->setText(QString::number(RoundHalfAway(c.PhysicalWidth * gx)));
    All_Height->setText(QString::number(RoundHalfAway(c.PhysicalHeight * gy)));
}

// Saves the current margins as the defaults that Print_AutoClick reads back in automatic mode.
void TPrinter_Set::BitBtn1Click()
{
    TIniFile ini(LocalTempTmpName);
    for (const TDefMargin &m : kDefMargins)
        ini.WriteInteger(DefSection, QLatin1String(m.Key), Spin(QLatin1String(m.Spin))->value());
}

void TPrinter_Set::BBYesClick()
{
    // In automatic mode the next load takes the margins from the default section, so edits saved
    // just under Name_Program would be lost. With the mode off, the defaults stay untouched.
    if (Print_Auto->isChecked())
        BitBtn1Click();
    TIniFile ini(LocalTempTmpName);
    ini.WriteBool(Name_Program, QStringLiteral("Print_Color"), Print_Color->isChecked());
    ini.WriteBool(Name_Program, QStringLiteral("Print_Auto"), Print_Auto->isChecked());
    for (QSpinBox *e : OwnSpins())
        ini.WriteInteger(Name_Program, e->objectName(), e->value());
    accept();
}

void TPrinter_Set::BBCancelClick()
{
    // The form object outlives its closing, so the edits are replaced by the stored values before
    // it is shown again.
    FormCreate_();
    reject();
}

void TPrinter_Set::BBSetPrintClick()
{
    ExecModal(PrintDialog1);
    detectTextDriver();
    if (Text_)
        SetTextPaper(ProgramPrinter());
    // Recalculates the margins without FormCreate_, so unsaved edits of the other settings
    // survive. The dialog's result does not matter here, as the printer is simply read again.
    Print_AutoClick();
}

void TPrinter_Set::showEvent(QShowEvent *Event)
{
    TMForm::showEvent(Event);
    // Loading and placing happen once per raised Activate_ flag; a later show with the flag down
    // keeps the form's values and position.
    if (!Activate_)
        return;
    Activate_ = false;
    FormCreate_();
    MoveFormToMouse(this);
    FitFormToScreens(this);
}

// ---------------------------------------------------------------- text output

int TPrinter_Set::textHeight(TCanvas *Canvas_)
{
    // Measured in the font the canvas has at the moment of the call, so the line step follows the
    // caller's font.
    return Canvas_->TextHeight(QStringLiteral("Щ"));
}

namespace
{
// The canvas font plain and of the size of the margins while alive.
class TMarginFont
{
public:
    TMarginFont(TCanvas *c, int size) : FCanvas(c)
    {
        // The copy must be taken before the changes below, since the destructor puts it back. The
        // canvas has to outlive this object.
        FSaved.Assign(*c->Font());
        c->Font()->SetStyle({});
        c->Font()->SetSize(size);
    }
    ~TMarginFont() { FCanvas->Font()->Assign(FSaved); }

private:
    TCanvas *FCanvas;
    TFont FSaved;
};
} // namespace

void TPrinter_Set::Of_Top_(TCanvas *Canvas_)
{
    // Not used by name, but textHeight below measures with this font while the object lives.
    const TMarginFont f(Canvas_, Spin(QStringLiteral("Def_Font_Size"))->value());
    const int top = Spin(QStringLiteral("Text_Top"))->value();
    // A text printer counts in rows, others in pixels: a setting of 10 gives 10, or 160 with a
    // line height of 16.
    From_Top = Text_ ? top : top * textHeight(Canvas_);
}

void TPrinter_Set::X_Left(TCanvas *Canvas_)
{
    const TMarginFont f(Canvas_, Spin(QStringLiteral("Def_Font_Size"))->value());
    const int left = Spin(QStringLiteral("Text_Left"))->value();
    // The left margin is counted in line heights, or on a text printer in the same 12 units per
    // character that Writeln_ and Write_ use: 10 gives 120.
    From_Left = left * (Text_ ? 12 : textHeight(Canvas_));
}

// Returns the position for the current line and moves From_Top to the next one, so the line's font
// must be set before the call.
int TPrinter_Set::Y_Top(TCanvas *Canvas_)
{
    const int y = From_Top;
    From_Top += Text_ ? 1 : textHeight(Canvas_);
    return y;
}

void TPrinter_Set::Writeln_(TCanvas *Canvas_, const QString &String_)
{
    Canvas_->TextOut(From_Left, Y_Top(Canvas_), String_);
    // Remembers the width of the written text, from which Write_ goes on. Five characters on a
    // text printer give 60.
    From_Begin = Text_ ? int(String_.size()) * 12 : Canvas_->TextWidth(String_);
}

void TPrinter_Set::Write_(TCanvas *Canvas_, const QString &String_)
{
    // From_Top already points to the next line, so one line is taken off: after a Writeln_ at 160
    // with height 16 it is 176, and 176 - 16 = 160. This holds while the font height is the same
    // as in that Writeln_.
    Canvas_->TextOut(From_Left + From_Begin, From_Top - (Text_ ? 1 : textHeight(Canvas_)), String_);
    From_Begin += Text_ ? int(String_.size()) * 12 : Canvas_->TextWidth(String_);
}

// Creates the shared form on first use. The QPointer does not own it and turns null once the form
// is deleted, so a later call would build a new one instead of returning a dangling pointer.
TPrinter_Set *Printer_Set()
{
    static QPointer<TPrinter_Set> w;
    if (!w) {
        w = new TPrinter_Set;
        // The form has no parent to delete it, so its deletion is tied to the end of the
        // application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, &QObject::deleteLater);
    }
    return w;
}
