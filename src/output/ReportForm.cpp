/*
 * Builds the report dialog and turns its fields into a preview or a print of a graph or a table.
 * GraphPrint or StringGridPrint comes first: it notes what to print, picks the print form and has
 * PrepareReportSetup load the stored settings and show the fitting groups. A preview or print then
 * goes through prepareForm, which brings texts and page up to date and hands the form's Render to
 * the grid printer; the "LOUTFORM" caller gives its table to the grid printer directly. Texts,
 * fonts, columns and margins are stored in the database, graph sizes and pen widths in an ini
 * section.
 */
#include "output/ReportForm.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "output/JvGridPrinter.h"
#include "output/Mygraph.h"
#include "output/PrintGraph.h"
#include "output/PrintOneTable.h"
#include "output/Printers.h"
#include "platform/core/IniFile.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"
#include "platform/vcl/FontMap.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The FReportSetup value of a graph report: showGroups then shows the graph controls instead of
// the table ones, and prepareForm draws the graph anew before each preview or print.
constexpr int TemplateGraph = 3;

QPlainTextEdit *memo(QWidget *parent, const char *name, const QString &text = {})
{
    auto *m = new QPlainTextEdit(text, parent);
    m->setObjectName(QLatin1String(name));
    m->setMaximumHeight(60);
    return m;
}

// "Слева", "Справа", "По центру" in a group box of its own.
QButtonGroup *alignmentGroup(QWidget *parent, QLayout *into, const char *name, int checked)
{
    // Button ids 0, 1 and 2 stand for left, right and centre. The order is fixed: the font records
    // store the id plus 8, and alignmentOf reads the same ids. The returned group is a child of
    // the box and both carry one object name, so a lookup by name has to give the type too.
    auto *box = new QGroupBox(QStringLiteral("Выравнивание текста "), parent);
    box->setObjectName(QLatin1String(name));
    auto *l = new QHBoxLayout(box);
    auto *g = new QButtonGroup(box);
    g->setObjectName(QLatin1String(name));
    int i = 0;
    for (const char *caption : {"Слева", "Справа", "По центру"}) {
        auto *b = new QRadioButton(QString::fromUtf8(caption), box);
        g->addButton(b, i);
        l->addWidget(b);
        b->setChecked(i == checked);
        ++i;
    }
    into->addWidget(box);
    return g;
}

QToolButton *fontButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    return b;
}

// Takes a button id of alignmentGroup. Any value but 1 and 2 means left, including the -1 that
// checkedId gives when no button is checked.
Qt::Alignment alignmentOf(int Index)
{
    return Index == 1 ? Qt::AlignRight : Index == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

void setMemoAlignment(QPlainTextEdit *m, int Index)
{
    // defaultTextOption returns a copy, so the alignment counts only once the option is set back
    // on the document.
    QTextOption o = m->document()->defaultTextOption();
    o.setAlignment(alignmentOf(Index));
    m->document()->setDefaultTextOption(o);
}

} // namespace

// Makes every control once and leaves the groups hidden until showGroups picks those of the
// report. The memos and alignment groups must exist before the font records are filled near the
// end, because fontMemo and alignGroup hand out these pointers.
TReportForm::TReportForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(QStringLiteral("Формирование и печать отчета"));
    jvGridPrinter1 = new TjvGridPrinter(this);
    auto *root = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    root->setMenuBar(MainMenu);
    QMenu *file = MainMenu->addMenu(QStringLiteral("&Файл"));
    const auto item = [this](QMenu *m, const char *name, const char *caption, auto slot) {
        QAction *a = m->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(file, "N8", "Параметры отчета...", [this] {
        QPrintDialog d(&ProgramPrinter(), this); // the report prints on the program printer
        ExecModal(&d);
    });
    item(file, "N25", "Параметры страницы...", [this] { ShowPageSize(); });
    item(file, "N39", "Предварительный просмотр", [this] { N39Click(); });
    QAction *saveItem = item(file, "N6", "Сохранить настройки", [this] { BBSaveClick(); });
    saveItem->setVisible(false); // nothing turns the switch on
    item(file, "N7", "Восстановить настройки", [this] { BBRefreshClick(); });
    file->addSeparator();
    item(file, "N10", "Выход", [this] { reject(); });
    QMenu *help = MainMenu->addMenu(QStringLiteral("Помощь"));
    item(help, "N12", "О программе...", [] {});

    // Title and footer.
    gbTitle = new QGroupBox(QStringLiteral("Заголовок "), this);
    gbTitle->setObjectName(QStringLiteral("gbTitle"));
    auto *lt = new QHBoxLayout(gbTitle);
    MemoTitle = memo(gbTitle, "MemoTitle");
    lt->addWidget(MemoTitle, 1);
    RGTitle = alignmentGroup(gbTitle, lt, "RGTitle", 2);
    SBFontTitle = fontButton(gbTitle, "SBFontTitle");
    lt->addWidget(SBFontTitle);
    gbSummary = new QGroupBox(QStringLiteral("Подвал"), this);
    gbSummary->setObjectName(QStringLiteral("gbSummary"));
    auto *ls = new QHBoxLayout(gbSummary);
    MemoSummary = memo(gbSummary, "MemoSummary");
    ls->addWidget(MemoSummary, 1);
    RGSummary = alignmentGroup(gbSummary, ls, "RGSummary", 0);
    SBFontSummary = fontButton(gbSummary, "SBFontSummary");
    ls->addWidget(SBFontSummary);
    gbMasterTable = new QGroupBox(QStringLiteral("Подзаголовк"), this);
    gbMasterTable->setObjectName(QStringLiteral("gbMasterTable"));
    auto *lm = new QHBoxLayout(gbMasterTable);
    MemoMasterTable = memo(gbMasterTable, "MemoMasterTable", QStringLiteral("Подзаголовок"));
    MemoMasterTable->setReadOnly(true);
    lm->addWidget(MemoMasterTable, 1);
    RGMasterTable = alignmentGroup(gbMasterTable, lm, "RGMasterTable", 0);
    SBFontMasterTable = fontButton(gbMasterTable, "SBFontMasterTable");
    lm->addWidget(SBFontMasterTable);
    gbTable = new QGroupBox(QStringLiteral("Текст внутри таблицы"), this);
    gbTable->setObjectName(QStringLiteral("gbTable"));
    auto *ltab = new QGridLayout(gbTable);
    MemoTitleTable = memo(gbTable, "MemoTitleTable", QStringLiteral("Выбор шрифта шапки таблицы"));
    MemoTable = memo(gbTable, "MemoTable", QStringLiteral("Выбор шрифта внутри таблицы"));
    MemoTitleTable->setReadOnly(true);
    MemoTable->setReadOnly(true);
    SBFontTitleTable = fontButton(gbTable, "SBFontTitleTable");
    SBFontTable = fontButton(gbTable, "SBFontTable");
    ltab->addWidget(MemoTitleTable, 0, 0);
    ltab->addWidget(SBFontTitleTable, 0, 1);
    ltab->addWidget(MemoTable, 1, 0);
    ltab->addWidget(SBFontTable, 1, 1);
    auto *rgTableRow = new QHBoxLayout;
    ltab->addLayout(rgTableRow, 0, 2, 2, 1);
    RGTable = alignmentGroup(gbTable, rgTableRow, "RGTable", 0);

    // Columns.
    gbColumn = new QGroupBox(QStringLiteral("Отметьте номера колонок для печати: "), this);
    gbColumn->setObjectName(QStringLiteral("gbColumn"));
    auto *lc = new QVBoxLayout(gbColumn);
    chlbColumn = new QListWidget(gbColumn);
    chlbColumn->setObjectName(QStringLiteral("chlbColumn"));
    chlbColumn->setViewMode(QListView::IconMode); // items run in rows, six to a row
    chlbColumn->setFlow(QListView::LeftToRight);
    chlbColumn->setWrapping(true);
    chlbColumn->setMovement(QListView::Static);
    chlbColumn->setGridSize(QSize(60, 22));
    // itemEntered is sent without a pressed button only while the mouse is tracked; the tooltip
    // with the column's heading depends on it.
    chlbColumn->setMouseTracking(true);
    chlbColumn->setMaximumHeight(90);
    lc->addWidget(chlbColumn);
    // Twenty items stand here until StringGridPrint refills the list with the column count of the
    // table it is given.
    FillColumnList(20);
    connect(chlbColumn, &QListWidget::itemEntered, this, [this](QListWidgetItem *it) {
        // ColList can be shorter than the list, as it is filled only from a grid; an item beyond
        // it gets an empty tooltip.
        const int i = chlbColumn->row(it);
        chlbColumn->setToolTip(i >= 0 && i < ColList.size() ? ColList.at(i) : QString());
    });

    // Graph.
    gbGraph = new QGroupBox(QStringLiteral("Вывод графиков "), this);
    gbGraph->setObjectName(QStringLiteral("gbGraph"));
    auto *lg = new QGridLayout(gbGraph);
    Print_Color = new QCheckBox(QStringLiteral("Печать в Цвете"), gbGraph);
    Print_Color->setObjectName(QStringLiteral("Print_Color"));
    lg->addWidget(Print_Color, 0, 0, 1, 2);
    const auto spin = [](QWidget *p, const char *name, int lo, int hi, int v) {
        auto *s = new QSpinBox(p);
        // The range goes in before the value: a new spin box allows 0 to 99, so a width of 260 set
        // first would be cut to 99.
        s->setObjectName(QLatin1String(name));
        s->setRange(lo, hi);
        s->setValue(v);
        return s;
    };
    seWidth = spin(gbGraph, "seWidth", 10, 2000, 260);
    seHeight = spin(gbGraph, "seHeight", 10, 2000, 160);
    lg->addWidget(new QLabel(QStringLiteral("Ширина (мм)"), gbGraph), 1, 0);
    lg->addWidget(seWidth, 1, 1);
    lg->addWidget(new QLabel(QStringLiteral("Высота (мм)"), gbGraph), 2, 0);
    lg->addWidget(seHeight, 2, 1);
    EWidth = new QLineEdit(gbGraph);
    EWidth->setObjectName(QStringLiteral("EWidth"));
    eHeight = new QLineEdit(gbGraph);
    eHeight->setObjectName(QStringLiteral("eHeight"));
    EWidth->setReadOnly(true);
    eHeight->setReadOnly(true);
    RB1 = new QRadioButton(QStringLiteral("Портретная"), gbGraph);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("Альбомная"), gbGraph);
    RB2->setObjectName(QStringLiteral("RB2"));
    // These two only show the orientation. ShowPageSize checks one of them after rbPortrait, which
    // is where the choice is made.
    RB1->setEnabled(false);
    RB2->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral(">>"), gbGraph);
    Button1->setObjectName(QStringLiteral("Button1"));
    lg->addWidget(EWidth, 3, 0);
    lg->addWidget(eHeight, 3, 1);
    lg->addWidget(RB1, 4, 0);
    lg->addWidget(RB2, 4, 1);
    lg->addWidget(Button1, 5, 1);
    gbHeightGraph = new QGroupBox(QStringLiteral("Толщина линий Графиков в пикселях"), gbGraph);
    gbHeightGraph->setObjectName(QStringLiteral("gbHeightGraph"));
    auto *lh = new QGridLayout(gbHeightGraph);
    for (int k = 0; k < 10; ++k) {
        // The names Pen_Width1 to Pen_Width10 are also the ini keys that LoadGraphSettings and
        // SaveGraphSettings use, so renaming a spin box loses its stored width. Five pairs go to a
        // row: k = 7 puts label "8" in row 1, column 4, and its spin box in column 5.
        const QByteArray name = "Pen_Width" + QByteArray::number(k + 1);
        Pen_Width[std::size_t(k)] = spin(gbHeightGraph, name.constData(), 0, 30, 3);
        lh->addWidget(new QLabel(QString::number(k + 1), gbHeightGraph), k / 5, (k % 5) * 2);
        lh->addWidget(Pen_Width[std::size_t(k)], k / 5, (k % 5) * 2 + 1);
    }
    lg->addWidget(gbHeightGraph, 0, 2, 6, 1);
    connect(Button1, &QPushButton::clicked, this, [this] { ShowPageSize(); });

    // Page.
    gbPageSetup = new QGroupBox(QStringLiteral("Параметры страницы"), this);
    gbPageSetup->setObjectName(QStringLiteral("gbPageSetup"));
    auto *lp = new QGridLayout(gbPageSetup);
    rbPortrait = new QRadioButton(QStringLiteral("Портретная"), gbPageSetup);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(QStringLiteral("Альбомная"), gbPageSetup);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    // Landscape holds until stored settings with an orientation say otherwise. PageSetup reads
    // rbPortrait alone, so the two buttons have to stay exclusive, which their common parent gives
    // them.
    rbLandscape->setChecked(true);
    lp->addWidget(rbPortrait, 0, 0);
    lp->addWidget(rbLandscape, 1, 0);
    auto *margins = new QGroupBox(QStringLiteral(" Поля (мм) "), gbPageSetup);
    auto *lmar = new QGridLayout(margins);
    const auto edit = [margins](const char *name) {
        auto *e = new QLineEdit(QStringLiteral("10"), margins);
        e->setObjectName(QLatin1String(name));
        // The validator limits typing only. setText goes past it, so margins from the stored
        // settings arrive here unchecked.
        e->setValidator(new QIntValidator(0, 100, e));
        return e;
    };
    edLeftMargin = edit("edLeftMargin");
    edRightMargin = edit("edRightMargin");
    edTopMargin = edit("edTopMargin");
    edBottomMargin = edit("edBottomMargin");
    lmar->addWidget(new QLabel(QStringLiteral("Левое"), margins), 0, 0);
    lmar->addWidget(edLeftMargin, 0, 1);
    lmar->addWidget(new QLabel(QStringLiteral("Правое"), margins), 0, 2);
    lmar->addWidget(edRightMargin, 0, 3);
    lmar->addWidget(new QLabel(QStringLiteral("Верхнее"), margins), 1, 0);
    lmar->addWidget(edTopMargin, 1, 1);
    lmar->addWidget(new QLabel(QStringLiteral("Нижнее"), margins), 1, 2);
    lmar->addWidget(edBottomMargin, 1, 3);
    lp->addWidget(margins, 0, 1, 2, 1);
    cbOwnPage = new QCheckBox(QStringLiteral("На одной странице"), gbPageSetup);
    cbOwnPage->setObjectName(QStringLiteral("cbOwnPage"));
    SpeedButton2 = new QPushButton(QStringLiteral("Применить"), gbPageSetup);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    lp->addWidget(cbOwnPage, 2, 0);
    lp->addWidget(SpeedButton2, 2, 1);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });

    pButton = new QWidget(this);
    pButton->setObjectName(QStringLiteral("pButton"));
    auto *lb = new QHBoxLayout(pButton);
    const auto button = [this, lb](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), pButton);
        b->setObjectName(QLatin1String(name));
        lb->addWidget(b);
        return b;
    };
    BBExit = button("BBExit", "Выход");
    BitBtn3 = button("BitBtn3", "Просмотр");
    BBSave = button("BBSave", "Сохранить");
    BBRefresh = button("BBRefresh", "Восстановить");
    BBSave->setVisible(false);
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { N39Click(); });
    connect(BBSave, &QPushButton::clicked, this, [this] { BBSaveClick(); });
    connect(BBRefresh, &QPushButton::clicked, this, [this] { BBRefreshClick(); });

    for (QWidget *w : std::initializer_list<QWidget *>{gbTitle, gbSummary, gbMasterTable, gbTable, gbColumn, gbGraph,
                                                       gbPageSetup, pButton})
        root->addWidget(w);

    // The fields "~" separates: title and footer never hold one.
    for (QPlainTextEdit *m : {MemoTitle, MemoSummary})
        connect(m, &QPlainTextEdit::textChanged, this, [m] {
            // setPlainText below sends textChanged again and so re-enters this handler. The nested
            // call must find no "~" and return here, or the calls would not end.
            const QString t = m->toPlainText();
            if (!t.contains(QLatin1Char('~')))
                return;
            // Taken before setPlainText, which moves the cursor to the start of the text.
            const int pos = m->textCursor().position();
            m->setPlainText(WithoutFieldSeparator(t));
            QTextCursor c = m->textCursor();
            // After "ab~" is typed the cursor stands at 3 and goes back to 2, where the mark was.
            // A paste can bring several marks and shorten the text by more than one character,
            // hence the limit to its new length.
            c.setPosition(std::min(pos - 1, int(m->toPlainText().size())));
            m->setTextCursor(c);
        });
    // Default fonts, the records taking them.
    MemoTitle->setFont(FontRecToFont({QStringLiteral("Arial"), 12, 2, 0, 10}));
    for (QPlainTextEdit *m : {MemoSummary, MemoTable, MemoMasterTable})
        m->setFont(FontRecToFont({QStringLiteral("Arial"), 10, 0, 0, 8}));
    MemoTitleTable->setFont(FontRecToFont({QStringLiteral("Arial"), 10, 2, 0, 8}));
    // The records are read back from the fonts the memos hold and the buttons that are checked, so
    // all three agree before any settings are loaded. The title has button 2 checked, which gives
    // 10 in its record; the others have button 0 and get 8.
    for (int i = 0; i < 5; ++i) {
        QPlainTextEdit *m = fontMemo(i);
        fontRec(i) = FontToFontRec(m->font(), clBlack, alignGroup(i)->checkedId() + 8);
        setMemoAlignment(m, alignGroup(i)->checkedId());
    }
    // The list must follow the index order of fontMemo: the table text is 2 and its heading 3.
    // Each connection captures its own copy of index, so the later increments do not reach it.
    int index = 0;
    for (QToolButton *b : {SBFontTitle, SBFontSummary, SBFontTable, SBFontTitleTable, SBFontMasterTable}) {
        connect(b, &QToolButton::clicked, this, [this, index] { fontButtonClick(index); });
        ++index;
    }
    // idClicked comes from the user's clicks and not from setChecked, so applyFontRec can check a
    // button without starting alignClick. Index 3 has no connection, because the table heading
    // shares RGTable with index 2.
    connect(RGTitle, &QButtonGroup::idClicked, this, [this] { alignClick(0); });
    connect(RGSummary, &QButtonGroup::idClicked, this, [this] { alignClick(1); });
    connect(RGTable, &QButtonGroup::idClicked, this, [this] { alignClick(2); });
    connect(RGMasterTable, &QButtonGroup::idClicked, this, [this] { alignClick(4); });
    for (QWidget *w : {gbTitle, gbSummary, gbMasterTable, gbTable, gbColumn, gbGraph, gbPageSetup})
        w->hide();
}

// The unique_ptr members can delete their print forms only where those types are complete, as the
// includes above make them here.
TReportForm::~TReportForm() = default;

// ---------------------------------------------------------------- fonts

TReportFontRec &TReportForm::fontRec(int Index)
{
    // One index serves fontRec, fontMemo, alignGroup and FGridFonts: 0 title, 1 footer, 2 table
    // text, 3 table heading, 4 subheading. A change of order has to be made in all of them. The
    // result is a reference, so an assignment to fontRec(i) changes the form's own record.
    switch (Index) {
    case 0: return TitleFontRec;
    case 1: return SummaryFontRec;
    case 2: return TableFontRec;
    case 3: return TitleTableFontRec;
    default: return MasterTableFontRec;
    }
}

QPlainTextEdit *TReportForm::fontMemo(int Index) const
{
    QPlainTextEdit *memos[] = {MemoTitle, MemoSummary, MemoTable, MemoTitleTable, MemoMasterTable};
    return memos[std::clamp(Index, 0, 4)];
}

QButtonGroup *TReportForm::alignGroup(int Index) const
{
    // RGTable stands twice because table text and table heading have one set of alignment buttons.
    QButtonGroup *groups[] = {RGTitle, RGSummary, RGTable, RGTable, RGMasterTable};
    return groups[std::clamp(Index, 0, 4)];
}

// Brings memo, record and buttons to Rec together. Indices 2 and 3 share their buttons, so when
// both are applied in turn the later one decides which button stays checked.
void TReportForm::applyFontRec(int Index, const TReportFontRec &Rec)
{
    QPlainTextEdit *m = fontMemo(Index);
    m->setFont(FontRecToFont(Rec));
    QPalette pal = m->palette();
    pal.setColor(QPalette::Text, toQColor(TColor(Rec.Color)));
    m->setPalette(pal);
    fontRec(Index) = Rec;
    // Align 8, 9 and 10 become buttons 0, 1 and 2. Any other value, such as 7, leaves the checked
    // button alone, and the memo below then follows that button while the record keeps the value
    // it was given.
    if (Rec.Align - 8 >= 0 && Rec.Align - 8 <= 2)
        if (QAbstractButton *b = alignGroup(Index)->button(Rec.Align - 8))
            b->setChecked(true);
    setMemoAlignment(m, alignGroup(Index)->checkedId());
}

void TReportForm::fontButtonClick(int Index)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, FontForDialog(fontMemo(Index)->font()), this);
    if (!ok)
        return;
    // The font dialog chooses neither the colour nor the alignment, so both are carried over from
    // the old record. A cancelled dialog has returned above with nothing changed.
    TReportFontRec r = FontToFontRec(f, TColor(fontRec(Index).Color), fontRec(Index).Align);
    applyFontRec(Index, r);
}

void TReportForm::alignClick(int Index)
{
    const int a = alignGroup(Index)->checkedId();
    // A click in RGTable counts for the table text and its heading alike, so records 2 and 3 are
    // written together.
    const std::vector<int> targets = Index == 2 ? std::vector<int>{2, 3} : std::vector<int>{Index};
    for (int i : targets) {
        fontRec(i).Align = a + 8;
        setMemoAlignment(fontMemo(i), a);
    }
}

// ---------------------------------------------------------------- settings

QString TReportForm::readStoredSettings()
{
    // Returns the settings text, or an empty string when there is no connection, no row or a
    // failed query. Nothing is reported: LoadPrintSettings passes an empty text on and the form
    // keeps working from the values it already holds.
    if (!Session || !Session->Connected())
        return {};
    // Gives the first field of the first row. An error counts as no row, so a failed read of the
    // menu table still lets the second query have its turn.
    const auto read = [this](const QString &sql, const char *var, int value) -> QString {
        try {
            TOracleQuery q;
            q.Session = Session;
            q.SetSQLText(sql);
            q.SetVariable(QLatin1String(var), value);
            q.Execute();
            return q.Eof() ? QString() : q.Field(0).AsString();
        } catch (const std::exception &) {
            return {};
        }
    };
    QString text = read(QStringLiteral("SELECT PRINTSET FROM F_F_MENU WHERE ID = :ID"), "ID", ID);
    // Settings kept where the menu row is missing are read back from there.
    if (text.isEmpty())
        text = read(QStringLiteral("SELECT DOCUM FROM PRINTTITLE WHERE DOCN = :DOCN"), "DOCN", PrintSetup);
    return text;
}

void TReportForm::LoadPrintSettings()
{
    const QString text = readStoredSettings();
    // The settings start as what the form shows now and go into the parser that way. The fonts are
    // applied afterwards without asking a flag, so they need usable values even when the stored
    // text is empty; the other parts reach the controls only when their flag in read is set.
    TPrintSettings s;
    for (int i = 0; i < 5; ++i)
        s.Fonts[std::size_t(i)] = FontToFontRec(fontMemo(i)->font(), TColor(fontRec(i).Color),
                                                alignGroup(i)->checkedId() + 8);
    s.Title = MemoTitle->toPlainText();
    s.Footer = MemoSummary->toPlainText();
    const TPrintSettingsRead read = ParsePrintSettings(text, s);
    for (int i = 0; i < 5; ++i)
        applyFontRec(i, s.Fonts[std::size_t(i)]);
    if (read.Texts) {
        MemoTitle->setPlainText(s.Title);
        MemoSummary->setPlainText(s.Footer);
    }
    if (read.Columns)
        for (int i = 0; i < chlbColumn->count(); ++i) {
            QListWidgetItem *it = chlbColumn->item(i);
            // The number is looked for with its mark and its comma: "№1," does not occur in
            // "№11,", while a plain "1" would.
            const bool on = s.Columns.contains(QStringLiteral("№") + it->text() + QLatin1Char(','));
            it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    if (read.Margins) {
        edLeftMargin->setText(s.Left);
        edRightMargin->setText(s.Right);
        edTopMargin->setText(s.Top);
        edBottomMargin->setText(s.Bottom);
    }
    if (read.Orientation)
        (s.Portrait ? rbPortrait : rbLandscape)->setChecked(true);
}

// Stores the settings in the menu row, or under the PrintSetup number in PRINTTITLE when no menu
// row was updated, the same two places and order that readStoredSettings uses. Returns false after
// telling the user why, and BBSaveClick then leaves the graph settings unsaved too.
bool TReportForm::SavePrintSettings()
{
    TPrintSettings s;
    for (int i = 0; i < 5; ++i)
        s.Fonts[std::size_t(i)] = fontRec(i);
    s.Title = MemoTitle->toPlainText();
    s.Footer = MemoSummary->toPlainText();
    // Writes the checked columns in the form LoadPrintSettings searches for: columns 1 and 3 give
    // "№1,№3,".
    for (int i = 0; i < chlbColumn->count(); ++i)
        if (chlbColumn->item(i)->checkState() == Qt::Checked)
            s.Columns += QStringLiteral("№") + chlbColumn->item(i)->text() + QLatin1Char(',');
    s.Left = edLeftMargin->text();
    s.Right = edRightMargin->text();
    s.Top = edTopMargin->text();
    s.Bottom = edBottomMargin->text();
    s.Portrait = rbPortrait->isChecked();
    const QString text = ComposePrintSettings(s);
    if (!Session || !Session->Connected()) {
        MessageDlgAtMouse(QStringLiteral("Не смогли запомнить новые уcтановки для печати ") +
                              QStringLiteral("нет соединения с сервером"),
                          mtError, {mbOK}, 0);
        return false;
    }
    const auto run = [this, &text](const QString &sql, const QString &var, int value) {
        TOracleQuery q;
        q.Session = Session;
        q.SetSQLText(sql);
        // Only a statement with the :S placeholder gets the text; the DELETE below has none.
        if (sql.contains(QLatin1String(":S")))
            q.SetVariable(QStringLiteral("S"), text);
        q.SetVariable(var, value);
        q.Execute();
        return q.RowsProcessed();
    };
    bool stored = false;
    try {
        // An update that matches no row raises no error, so the row count decides. Zero rows and
        // an exception both lead to PRINTTITLE.
        stored = run(QStringLiteral("UPDATE F_F_MENU SET PRINTSET = :S WHERE ID = :ID"), QStringLiteral("ID"), ID) > 0;
    } catch (const std::exception &) {
        stored = false;
    }
    if (!stored) {
        // No menu row took them: the settings number keeps them.
        try {
            // Deleting first lets one INSERT serve both a new number and one that already has a
            // row, and leaves a single row for it.
            run(QStringLiteral("DELETE FROM PRINTTITLE WHERE DOCN = :DOCN"), QStringLiteral("DOCN"), PrintSetup);
            run(QStringLiteral("INSERT INTO PRINTTITLE (DOCN, DOCUM) VALUES (:DOCN, :S)"), QStringLiteral("DOCN"),
                PrintSetup);
        } catch (const std::exception &e) {
            MessageDlgAtMouse(QStringLiteral("Не смогли запомнить новые уcтановки для печати ") + ExceptionText(e),
                              mtError, {mbOK}, 0);
            try {
                // Takes back the DELETE when the INSERT failed, so that a later commit in this
                // session does not lose the earlier settings. An error of the rollback itself is
                // dropped, since the user has been told of the failure already.
                Session->Rollback();
            } catch (const std::exception &) {
            }
            return false;
        }
    }
    // The commit covers all that is pending in the session, not only the statements above.
    if (Session->InTransaction())
        Session->Commit();
    return true;
}

// Needs FSectionName, which GraphPrint and StringGridPrint set. A missing key gives pen width 3,
// colour on and 240 by 170 mm, which replace the constructor's starting values. The spin boxes
// hold what is read to their ranges: a stored pen width of 40 becomes 30.
void TReportForm::LoadGraphSettings()
{
    const TIniFile ini(LocalTempTmpName);
    for (QSpinBox *s : Pen_Width)
        s->setValue(ini.ReadInteger(FSectionName, s->objectName(), 3));
    Print_Color->setChecked(ini.ReadBool(FSectionName, QStringLiteral("Print_Color"), true));
    seWidth->setValue(ini.ReadInteger(FSectionName, QStringLiteral("seWidth"), 240));
    seHeight->setValue(ini.ReadInteger(FSectionName, QStringLiteral("seHeight"), 170));
}

// Keys and section have to match LoadGraphSettings. The section name is also what MakeGraphBitmap
// hands to the graph, so this is the way the form's choices are put where a drawing can find them.
void TReportForm::SaveGraphSettings()
{
    TIniFile ini(LocalTempTmpName);
    for (QSpinBox *s : Pen_Width)
        ini.WriteInteger(FSectionName, s->objectName(), s->value());
    ini.WriteBool(FSectionName, QStringLiteral("Print_Color"), Print_Color->isChecked());
    ini.WriteInteger(FSectionName, QStringLiteral("seWidth"), seWidth->value());
    ini.WriteInteger(FSectionName, QStringLiteral("seHeight"), seHeight->value());
}

void TReportForm::BBSaveClick()
{
    if (!SavePrintSettings())
        return;
    // The graph fields belong to a graph report; for a table their group is hidden, and its
    // section in the ini file is not written.
    if (gbGraph->isVisible())
        SaveGraphSettings();
}

void TReportForm::BBRefreshClick()
{
    LoadPrintSettings();
    LoadGraphSettings();
}

// ---------------------------------------------------------------- print methods

void TReportForm::FillColumnList(int Count)
{
    // Rebuilds the list with items "1" to Count, all checked, so earlier ticks are lost and stored
    // ones must be loaded afterwards. The item texts are the numbers the settings are stored by.
    chlbColumn->clear();
    for (int i = 1; i <= Count; ++i) {
        auto *it = new QListWidgetItem(QString::number(i), chlbColumn);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
    // Row 0 of the grid holds the headings. A cell without an item adds an empty string, so entry
    // c still belongs to column c.
    ColList.clear();
    if (PrnSG)
        for (int c = 0; c < PrnSG->columnCount(); ++c)
            ColList << (PrnSG->item(0, c) ? PrnSG->item(0, c)->text() : QString());
}

void TReportForm::showGroups()
{
    // Starts from everything hidden, so groups of an earlier report do not stay. FReportSetup must
    // be set by then; a value without a case leaves just the title, the footer and the buttons.
    for (QWidget *w : {gbTitle, gbSummary, gbMasterTable, gbTable, gbColumn, gbGraph, gbPageSetup})
        w->hide();
    gbTitle->show();
    gbSummary->show();
    // Shown again each time because case 11 hides these two inside gbTable, and showing the group
    // alone would not bring them back.
    MemoTitleTable->show();
    SBFontTitleTable->show();
    switch (FReportSetup) {
    case 0:
    case 1:
    case 2:
        gbTable->show();
        gbColumn->show();
        gbPageSetup->show();
        break;
    case TemplateGraph: gbGraph->show(); break;
    case 11:
        gbMasterTable->show();
        gbTable->show();
        gbPageSetup->show();
        MemoTitleTable->hide();
        SBFontTitleTable->hide();
        break;
    case 12:
    case 14:
        gbMasterTable->show();
        gbTable->show();
        gbPageSetup->show();
        break;
    default: break;
    }
    pButton->show();
    adjustSize();
}

// Common end of GraphPrint and StringGridPrint, called once they have set PrintSetup and
// FReportSetup.
void TReportForm::PrepareReportSetup()
{
    StatData.clear();
    ReportStrTitle = QStringLiteral("[Name]");
    ReportStrBottom = QStringLiteral("[Date] [Time]") + QString(21, QLatin1Char(' ')) +
                      QStringLiteral("Исполнитель [UserName]");
    // The default texts go in before the stored ones, so they remain when the settings hold no
    // texts, and a previous report's texts do not.
    MemoTitle->setPlainText(ReportStrTitle);
    MemoSummary->setPlainText(ReportStrBottom);
    LoadPrintSettings();
    showGroups();
}

// StrTitle and StrBottom do not become the memo texts: they are kept as TableName and UserName,
// the values buildTexts supplies for the macros. The graph is only pointed to and must live as
// long as the form may draw it.
void TReportForm::GraphPrint(TMyGraph *Graph1, const QString &StrTitle, const QString &StrBottom, int NPrintsetup)
{
    CurGraph = Graph1;
    TableName = StrTitle;
    UserName = StrBottom;
    PrintSetup = NPrintsetup;
    FReportSetup = TemplateGraph;
    FSectionName = TempTmpSectionName(QString::number(PrintSetup));
    if (!fPrintGraph)
        fPrintGraph = std::make_unique<TfPrintGraph>();
    FCurForm = fPrintGraph.get();
    PrepareReportSetup();
    // Comes after PrepareReportSetup, because the stored settings may have changed the orientation
    // that is shown here.
    ShowPageSize();
    LoadGraphSettings();
}

void TReportForm::StringGridPrint(QTableWidget *SG, const QString &StrTitle, const QString &StrBottom,
                                  int NPrintSetup)
{
    // Margins go back to 10 first: settings without margins would otherwise leave those of the
    // table before.
    for (QLineEdit *e : {edLeftMargin, edRightMargin, edTopMargin, edBottomMargin})
        e->setText(QStringLiteral("10"));
    // Set before FillColumnList, which reads the headings from this grid.
    PrnSG = SG;
    TableName = StrTitle;
    UserName = StrBottom;
    PrintSetup = NPrintSetup;
    FReportSetup = 1;
    FSectionName = TempTmpSectionName(QString::number(PrintSetup));
    if (!fPrintOneTable)
        fPrintOneTable = std::make_unique<TfPrintOneTable>();
    fPrintOneTable->TablePr = SG;
    fPrintOneTable->PrintParte = false;
    fPrintOneTable->chlbColumn = chlbColumn;
    FCurForm = fPrintOneTable.get();
    // The list must have its final length before PrepareReportSetup, since the stored ticks are
    // put on existing items; filled later, it would check every column again.
    FillColumnList(fPrintOneTable->SetPrevValue());
    PrepareReportSetup();
}

// An empty or non-numeric margin gives 0, as toInt does on failure.
TReportPage TReportForm::PageSetup() const
{
    TReportPage p;
    p.Portrait = rbPortrait->isChecked();
    p.Left = edLeftMargin->text().toInt();
    p.Right = edRightMargin->text().toInt();
    p.Top = edTopMargin->text().toInt();
    p.Bottom = edBottomMargin->text().toInt();
    return p;
}

// Shows A4 in the chosen orientation and does not ask the printer for its paper: 210 by 297 in
// portrait, 297 by 210 in landscape.
void TReportForm::ShowPageSize()
{
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const bool portrait = PageSetup().Portrait;
    (portrait ? RB1 : RB2)->setChecked(true);
    EWidth->setText(QString::number(int(portrait ? mm.width() : mm.height())));
    eHeight->setText(QString::number(int(portrait ? mm.height() : mm.width())));
}

QImage TReportForm::MakeGraphBitmap()
{
    // Multiplying before dividing keeps the factor of 3.6 in whole numbers: 240 by 170 mm becomes
    // 864 by 612 pixels. With 18 / 5 worked out first the factor would be 3. Without a graph the
    // picture stays white.
    QImage bitmap(seWidth->value() * 18 / 5, seHeight->value() * 18 / 5, QImage::Format_RGB32);
    // 3.6 pixels per millimetre: the picture's fonts measure at that resolution.
    bitmap.setDotsPerMeterX(3600);
    bitmap.setDotsPerMeterY(3600);
    bitmap.fill(Qt::white);
    if (CurGraph) {
        // The report's title band above the picture names the graph already.
        const QString caption = CurGraph->CaptionTop().trimmed();
        // Every string contains the empty one, so an empty caption is ruled out first. The title
        // is compared with its macros already replaced, which is why prepareForm calls buildTexts
        // before the picture is made.
        const bool titled = !caption.isEmpty() && ReportStrTitle.contains(caption);
        QPainter p(&bitmap);
        CurGraph->PrintToCanvas(p, 0, 0, bitmap.width(), bitmap.height(), FSectionName, !titled);
    }
    return bitmap;
}

// The results go to ReportStrTitle and ReportStrBottom and the memos keep their macros, so each
// preview or print works them out afresh from the current text.
void TReportForm::buildTexts()
{
    TReportMacros m;
    m.StatData = StatData;
    m.InfoData = InfoData;
    m.UserName = UserName;
    m.TableName = TableName;
    ReportStrBottom = ReplaceReportMacros(MemoSummary->toPlainText(), m, false);
    ReportStrTitle = ReplaceReportMacros(MemoTitle->toPlainText(), m, true);
}

// Passes the page fields to the print form and to the program printer. prepareForm calls it too,
// so edited margins count even if the button was not pressed.
void TReportForm::SpeedButton2Click()
{
    if (FCurForm) {
        FCurForm->Page = PageSetup();
        SetReportPrinterPage(ProgramPrinter(), FCurForm->Page);
    }
}

// Shared first half of preview and print. Returns null when no print form is chosen, as after
// closeEvent, and the callers then do nothing more.
TReportPrintForm *TReportForm::prepareForm()
{
    buildTexts();
    if (!FCurForm)
        return nullptr;
    SpeedButton2Click();
    if (FReportSetup == TemplateGraph && fPrintGraph) {
        // The settings are written before the picture is drawn, because PrintToCanvas gets the
        // section name and not the values in the spin boxes.
        SaveGraphSettings();
        fPrintGraph->BitMap = MakeGraphBitmap();
    }
    if (fPrintOneTable && FCurForm == fPrintOneTable.get())
        fPrintOneTable->ToolSG = ToolSG;
    // The renderer keeps this plain pointer and does not own the form, so closeEvent has to clear
    // PageRenderer when it deletes the forms.
    TReportPrintForm *form = FCurForm;
    // Clears what printThroughGridPrinter may have left, as that method clears PageRenderer in
    // turn; one grid printer serves both ways.
    jvGridPrinter1->Grid = nullptr;
    jvGridPrinter1->PageRenderer = [form](QPainter *P, QPaintDevice *Dev, int OnlyPage,
                                          const std::function<bool()> &NewPage) {
        return form->Render(P, Dev, OnlyPage, NewPage);
    };
    jvGridPrinter1->PrintOptions.Orientation =
        FCurForm->Page.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    jvGridPrinter1->PrintOptions.PreviewPage = 1;
    jvGridPrinter1->PrintOptions.JobTitle = windowTitle();
    return form;
}

void TReportForm::PreviewShow()
{
    if (prepareForm())
        jvGridPrinter1->Preview();
}

// Prints without a preview. False says that there was no form, that painting did not begin or that
// the job did not finish, and gives no reason. An exception from Render is not caught here and
// goes on to the caller.
bool TReportForm::PrintReport()
{
    TReportPrintForm *form = prepareForm();
    if (!form)
        return false;
    QPrinter &printer = ProgramPrinter();
    // Declared before the painter and so destroyed after it: whichever way the method is left,
    // painting has ended before the job restores the printer's file name.
    TPrinterFileJob file(printer);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    form->Render(&p, &printer, 0, [&printer] { return printer.newPage(); });
    try {
        // The painter ends before Finish runs, as its argument is worked out first. Finish reads
        // the spool back, and the document is complete only after that end.
        file.Finish(p.end());
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// Previews PrnSG without a print form, so it needs no FCurForm; page, texts and fonts are copied
// from the form's fields at each call.
void TReportForm::printThroughGridPrinter()
{
    buildTexts();
    TjvGridPrinter *g = jvGridPrinter1;
    g->PageRenderer = nullptr;
    g->Grid = PrnSG;
    g->PrnCol = chlbColumn;
    g->NumbersalRight = false;
    g->Wordwrap = true;
    TPrintOptions &o = g->PrintOptions;
    o.BorderStyle = gbsSingle;
    o.Copies = 0;
    o.DateFormat = QStringLiteral("dd-mm-yyyy");
    o.TimeFormat = QStringLiteral("h:nn am/pm");
    o.FooterSize = 8;
    o.HeaderSize = 14;
    o.JobTitle = QStringLiteral("Схемы. Выходные формы.");
    o.PreviewPage = 1;
    const TReportPage page = PageSetup();
    o.MarginLeft = page.Left;
    o.MarginRight = page.Right;
    o.MarginTop = page.Top;
    o.MarginBottom = page.Bottom;
    o.Orientation = page.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    o.PageTitle = ReportStrTitle;
    o.PageFooter = ReportStrBottom;
    // The grid printer is given pointers, so the fonts are copied into a member that outlives this
    // call and not into locals. The order is that of fontMemo.
    for (int i = 0; i < 5; ++i)
        FGridFonts[std::size_t(i)] = fontMemo(i)->font();
    g->FontTitle = &FGridFonts[0];
    g->FontSummary = &FGridFonts[1];
    g->FontTable = &FGridFonts[2];
    g->FontTitleTable = &FGridFonts[3];
    g->FontMasterTable = &FGridFonts[4];
    g->Preview();
}

void TReportForm::N39Click()
{
    // Disabled while the preview is being made, so that the button cannot start a second one; both
    // ways out enable it again, the failing one before its message is shown.
    BitBtn3->setEnabled(false);
    try {
        if (HwoCall.compare(QLatin1String("LOUTFORM"), Qt::CaseInsensitive) == 0)
            printThroughGridPrinter();
        else
            PreviewShow();
    } catch (const std::exception &e) {
        BitBtn3->setEnabled(true);
        MessageDlgAtMouse(ExceptionText(e), mtError, {mbOK}, 0);
        return;
    }
    BitBtn3->setEnabled(true);
}

void TReportForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Repeated at each showing, so the save button stays hidden even if it was made visible in
    // between.
    BBSave->setVisible(false);
}

void TReportForm::closeEvent(QCloseEvent *Event)
{
    // The pointers are cleared together with the forms they lead to, and the renderer goes because
    // it holds a pointer to one of them. GraphPrint or StringGridPrint makes a new form next time;
    // until then prepareForm returns null.
    ToolSG = nullptr;
    FCurForm = nullptr;
    fPrintOneTable.reset();
    fPrintGraph.reset();
    jvGridPrinter1->PageRenderer = nullptr;
    QDialog::closeEvent(Event);
}
