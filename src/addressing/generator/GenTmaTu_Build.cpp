// The generator window's pages, tables and menu as built.

#include "addressing/generator/GenTmaTu.h"
#include "addressing/generator/GenTmaTu_Generators.h"

#include "addressing/generator/GenExcel.h"
#include "addressing/generator/GenGrid.h"
#include "addressing/generator/GenMasks.h"
#include "addressing/generator/GenRead.h"
#include "addressing/generator/GenSave.h"
#include "addressing/generator/GenTools.h"
#include "editor/EditorPaths.h"
#include "editor/NewObj.h"
#include "foundation/BtnStringGrid.h"
#include "foundation/FlowLayout.h"
#include "foundation/GridRoutines.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The two layouts share their first six symbols and part at the seventh: one symbol each for group
// and object gives 8 in all, two each gives 10. The gpTU default mask 3XXXXX##@@ has the 10-symbol
// form, so ## stands at the group (7 and 8) and @@ at the object (9 and 10).
const char *const kTuHelp = "\n"
                            " При работе с ТМ-120:\n"
                            " Первый символ всегда - '3'\n"
                            " Второй - это номер сервера ППД\n"
                            " Третий - номер адаптера (1..8)\n"
                            " Четвертый - номер канала (1..8)\n"
                            " Пятый,Шестой - номер КП (00..FF)\n"
                            " Седьмой - номер группы (0..8)\n"
                            " Восьмой - номер объекта (0..8)\n"
                            " \n"
                            " При работе с ТМ-800:\n"
                            " Первый символ всегда - '3'\n"
                            " Второй - это номер сервера ППД\n"
                            " Третий - номер адаптера (1..8)\n"
                            " Четвертый - номер канала (1..8)\n"
                            " Пятый,Шестой - номер КП (00..FF)\n"
                            " Седьмой,Восьмой - номер группы (00..FF)\n"
                            " Девятый,Десятый - номер объекта (00..FF)";
// Matches the gpIndTU default mask 4X@@##0 position by position: 4 is fixed, X is the server, @@
// the control block, ## the indicator and the closing 0 the inversion. A change of the mask's
// layout has to be repeated in this text.
const char *const kIndTuHelp = "\n"
                               " Первый символ всегда - '4'\n"
                               " Второй - это номер сервера ППД\n"
                               " Третий,Четвертый - номер блока управления (00..FF)\n"
                               " Пятый,Шестой - номер индикатора (00..FF)\n"
                               " Седьмой - инверсия (0 или 1)";
// Positions are counted without the spaces of the mask. In 03 13 ## ## ## the digits 0313 take
// places 1 to 4, so the three ## pairs are places 5-6, 7-8 and 9-10, with the low offset byte
// before the high one.
const char *const kIndicHelp = "\n"
                               " '03 13 '- Код команды\n"
                               " Пятый,Шестой символ - это номер канала (00..FF)\n"
                               " Седьмой,Восьмой - смещение младший байт (00..FF)\n"
                               " Девятый,Десятый - смещение старший байт (00..FF)";

// Shared by the mask edits of the generator pages. It explains X and #; the second counter's @@ is
// named by that counter's own label.
const QString kMaskHint =
    QStringLiteral("'X' - оставить существующий символ\n'#' - подставить сгенерированный символ");

// One entry per generator page, from which buildGeneratorPage builds the whole page. The strings
// are object names as well as data: edit() and check() find the widgets by them, so a name must be
// unique in the window. A nullptr leaves its part out: gpTU has no code box and no formula list,
// gpHardTMA has no help text, and gpIndic and gpHardInd have no second counter.
const TGeneratorNames kGenerators[] = {
    {gpHardTMA,
     " Адрес ",
     "Edit1",
     "XXXX###X",
     "Button1",
     {"Edit2", "Edit3", "Edit6", "CheckBox1", "000", "FFF", "Измен.  ##  От :"},
     {"Edit40", "Edit41", "Edit42", "CheckBox12", "00", "00", "Измен. @@ От :"},
     "CheckBox6",
     "Edit9",
     "Edit10",
     "Edit7",
     nullptr,
     "DBGridEh2"},
    {gpTU,
     " Команда ",
     "Edit17",
     "3XXXXX##@@",
     "Button3",
     {"Edit43", "Edit44", "Edit45", "CheckBox13", "00", "00", "Измен.   ## От :"},
     {"Edit18", "Edit19", "Edit20", "CheckBox3", "000", "FF", "Измен. @@ От :"},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     kTuHelp,
     nullptr},
    {gpIndic,
     " Команда ",
     "Edit8",
     "03 13 ## ## ##",
     "Button2",
     {"Edit11", "Edit12", "Edit13", "CheckBox2", "000", "FF", "Изменение От :"},
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     "CheckBox8",
     "Edit14",
     "Edit15",
     "Edit16",
     kIndicHelp,
     "DBGridEh1"},
    {gpIndTU,
     " Адрес управления индикатором ",
     "Edit21",
     "4X@@##0",
     "Button4",
     {"Edit22", "Edit23", "Edit24", "CheckBox4", "00", "FF", "Измен.   ## От :"},
     {"Edit37", "Edit38", "Edit39", "CheckBox11", "00", "FF", "Измен. @@ От :"},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     kIndTuHelp,
     nullptr},
    {gpHardInd,
     " Адрес ",
     "Edit25",
     "XXXX###X",
     "Button5",
     {"Edit26", "Edit27", "Edit28", "CheckBox5", "000", "FF", "Изменение От :"},
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     "CheckBox9",
     "Edit29",
     "Edit30",
     "Edit31",
     nullptr,
     "DBGridEh3"},
};

} // namespace

// Returns a pointer into the static table, or nullptr for a page that is not built from it.
// buildPages uses the nullptr as its test for choosing another builder, so adding an entry is
// enough to make a page a generator page.
const TGeneratorNames *generatorOf(TGenPage Page)
{
    for (const TGeneratorNames &g : kGenerators)
        if (g.Page == Page)
            return &g;
    return nullptr;
}

// The object name set here is the key by which edit() finds the widget later, so it is part of the
// contract and not a mere label. The parent given becomes the owner.
QLineEdit *TLGenTmaTu::addEdit(QWidget *Parent, const char *Name, const QString &Text)
{
    auto *e = new QLineEdit(Text, Parent);
    e->setObjectName(QLatin1String(Name));
    return e;
}

QCheckBox *TLGenTmaTu::addCheck(QWidget *Parent, const char *Name, const QString &Text)
{
    auto *c = new QCheckBox(Text, Parent);
    c->setObjectName(QLatin1String(Name));
    return c;
}

// Searches the whole child tree, so it works across pages and through the scroll areas. An unknown
// name gives nullptr, and callers use the result without a test; the name must therefore match one
// passed to addEdit.
QLineEdit *TLGenTmaTu::edit(const char *Name) const
{
    return findChild<QLineEdit *>(QLatin1String(Name));
}

QCheckBox *TLGenTmaTu::check(const char *Name) const
{
    return findChild<QCheckBox *>(QLatin1String(Name));
}

// Finds a list by its view's object name and skips slots whose view is not built yet. An unknown
// name yields slot 0, the signal kinds. The reference stays good for the window's life, since
// Lookups is a fixed array member; that is why handlers may capture it by reference.
TGenLookup &TLGenTmaTu::lookup(const char *Name)
{
    for (TGenLookup &l : Lookups)
        if (l.View && l.View->objectName() == QLatin1String(Name))
            return l;
    return Lookups[0];
}

// Builds the table for one slot without reading any data; Open does that later. Fields gives both
// the column order and the names looked up in the result, so it may differ from the select list:
// the CIM lists select NAME before CIM_CODE but show CIM_CODE first. Captions must run parallel to
// Fields. Each slot may be used once, as a second call would replace the pointers of the first.
QTableView *TLGenTmaTu::addLookup(int Slot, QWidget *Parent, const char *Name, const QString &Sql,
                                  const QStringList &Fields, const QStringList &Captions)
{
    TGenLookup &l = Lookups[std::size_t(Slot)];
    l.View = new QTableView(Parent);
    l.View->setObjectName(QLatin1String(Name));
    l.Model = new QStandardItemModel(0, int(Fields.size()), l.View);
    l.Model->setHorizontalHeaderLabels(Captions);
    // Setting the model creates the view's selection model, to which the page builders connect
    // right after this call. Replacing the model later would cut those connections.
    l.View->setModel(l.Model);
    l.View->setSelectionBehavior(QAbstractItemView::SelectRows);
    l.View->setSelectionMode(QAbstractItemView::SingleSelection);
    l.View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l.View->verticalHeader()->hide();
    l.View->verticalHeader()->setDefaultSectionSize(20);
    l.View->horizontalHeader()->setStretchLastSection(true);
    l.Sql = Sql;
    l.Fields = Fields;
    l.Captions = Captions;
    return l.View;
}

// Builds the window in an order that matters. The pages come before the page-change connection, so
// choosing the first page does not yet fill the grid. The memos are loaded after buildPages, which
// creates them. The database lists stay empty until activate runs UpdateSQLs.
TLGenTmaTu::TLGenTmaTu(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("LGenTmaTu"));
    setWindowTitle(QStringLiteral("Генерация адресов и команд"));
    resize(1250, 720);
    // Order tails are appended directly to the Sql of a list, hence the leading space. They are
    // members because a click on a list's header replaces them, and later reloads then keep the
    // chosen order.
    OrderNode = QStringLiteral(" order by n1 ASC NULLS FIRST, n2 ASC NULLS FIRST");
    OrderByVid = OrderByCP = OrderByObj = QStringLiteral(" order by NAME");
    // Kind 1 is the starting value for every column; setPageColumns later changes those whose page
    // definition states a kind.
    ColKind.fill(1);
    ColSortDown.fill(0);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Кол-во строк :"), this));
    SpinEdit = new QSpinBox(this);
    SpinEdit->setObjectName(QStringLiteral("SpinEdit"));
    // The lower bound keeps the grid from being shrunk to no rows through this box. It also clamps
    // values set by code: a row count of 0 shows as 1.
    SpinEdit->setRange(1, 100000);
    SpinEdit->setValue(10);
    top->addWidget(SpinEdit);
    CB1 = new QComboBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setToolTip(QStringLiteral("Оставить"));
    CB2 = new QComboBox(this);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB2->setToolTip(QStringLiteral("Удалить"));
    // Both filters start with the catch-all item alone. SetKindItems replaces the contents with
    // the kinds of the selection and adds that item again when it is missing.
    for (QComboBox *cb : {CB1, CB2}) {
        cb->addItem(QStringLiteral("<<Все>>"));
        cb->setMinimumContentsLength(16);
        top->addWidget(cb);
    }
    auto button = [this, top](const char *Name, const QString &Caption, const QString &Hint) {
        auto *b = new QPushButton(Caption, this);
        b->setObjectName(QLatin1String(Name));
        b->setToolTip(Hint);
        top->addWidget(b);
        return b;
    };
    QPushButton *hide = button("Button12", QStringLiteral("Скрыть"), QStringLiteral("Скрыть на кадре"));
    QPushButton *align = button("Button19", QStringLiteral("Выровнять ТМА"), {});
    QPushButton *save = button("Button6", QStringLiteral("Сохранить"), {});
    QPushButton *keep =
        button("Button24", QStringLiteral("Оставить"), QStringLiteral("Оставить в выбраном на кадре"));
    QPushButton *remove =
        button("Button25", QStringLiteral("Убрать"), QStringLiteral("Убрать в выбраном на кадре"));
    auto tool = [this, top](const char *Name, const QString &Caption, const QString &Hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(Name));
        b->setText(Caption);
        b->setToolTip(Hint);
        top->addWidget(b);
        return b;
    };
    QToolButton *toXls = tool("sbToXLS", QStringLiteral("В Excel"), QStringLiteral("Экспорт в Excel"));
    QToolButton *fromXls = tool("sbFromXLS", QStringLiteral("Из Excel"), QStringLiteral("Импорт из Exel"));
    top->addStretch();
    outer->addLayout(top);

    auto *split = new QSplitter(Qt::Horizontal, this);
    StringGrid1 = new TBtnStringGrid(split);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->SetFixedButtons(true);
    // The number column is fixed: dragging a number moves its row.
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetRowMoving(true);
    // The table really holds GenHiddenColumns more columns than the ten in use. SetGenColCount
    // takes the count without them, so column counts on the pages are to be changed through it and
    // not through setColumnCount.
    StringGrid1->setColumnCount(10 + GenHiddenColumns);
    SetGenColCount(StringGrid1, 10);
    StringGrid1->setRowCount(10);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(30);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    const int widths[10] = {30, 60, 104, 66, 76, 102, 30, 30, 30, 30};
    for (int c = 0; c < 10; ++c)
        StringGrid1->setColumnWidth(c, widths[c]);
    // Captions for columns 0 to 6, which describe the elements; the columns after them get their
    // titles from the page definitions in setPageColumns.
    const char *captions[7] = {" №", " Адрес", " Параметр", " Индекс", " X", " Y", " Вид сигнала"};
    for (int c = 0; c < 7; ++c)
        SetGenCaption(StringGrid1, c, QString::fromUtf8(captions[c]));
    GridFitTitles(StringGrid1);
    GridNumberRows(StringGrid1);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of a table reach its viewport and not the table itself, so the filter has to
    // sit there.
    StringGrid1->viewport()->installEventFilter(this);
    // The pages' tabs stand in as many rows as the width needs, so every page
    // is one click away; the page control's own single row is not shown.
    auto *pages = new QWidget(split);
    auto *pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);
    PageTabs = new QWidget(pages);
    PageTabs->setObjectName(QStringLiteral("PageTabs"));
    (new TFlowLayout(PageTabs, 0))->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(pages);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Hidden, yet still the owner of the page texts: the Excel handlers below take their suggested
    // file name from tabText.
    PageControl1->tabBar()->hide();
    pagesLayout->addWidget(PageTabs);
    pagesLayout->addWidget(PageControl1, 1);
    split->addWidget(StringGrid1);
    split->addWidget(pages);
    // The 3 to 2 split agrees with the sizes showEvent sets at first showing, so later resizing
    // keeps roughly the same proportion.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);

    buildPages();
    buildMenu();

    // Each change of the box resizes the grid at once. Code that merely wants to show the present
    // row count there must block the box's signals, as FillRowsFromSelection and the menu's
    // rowsChanged do.
    connect(SpinEdit, &QSpinBox::valueChanged, this, [this](int v) { SetGenRowCount(StringGrid1, v); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(StringGrid1, &TBtnStringGrid::FixedCellClick, this, [this](int c, int) { SortByColumn(c); });
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this] { StringGrid1Click(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const int c = StringGrid1->currentColumn();
        // The fill commands are disabled for column 3 on every page, and for columns 3 to 6 on
        // gpTMA. With column 5 current they are greyed on gpTMA but available on gpTU. The test
        // uses the grid's current column, not the point of the click. N14 is not in the list and
        // stays enabled.
        const bool fills = c != 3 && !(CurrentPage() == gpTMA && c >= 3 && c <= 6);
        for (const char *n : {"N6", "N7", "N8", "N10"})
            if (QAction *a = PMWork->findChild<QAction *>(QLatin1String(n)))
                a->setEnabled(fills);
        PMWork->popup(StringGrid1->viewport()->mapToGlobal(p));
    });
    // Column 0 holds plain numbers that travel with a dragged row, so they are written again to
    // match the new order.
    connect(StringGrid1, &TBtnStringGrid::OnRowMoved, this, [this] { GridNumberRows(StringGrid1); });
    // activated fires on a user's choice and not on changes by code, so refilling the box in
    // SetKindItems starts no filtering. The callback comes first because it is what changes the
    // selection; the rows are then read from the result and the page's columns filled beside them.
    connect(CB1, &QComboBox::activated, this, [this] {
        if (OnSelChanged)
            OnSelChanged(CB1->currentText());
        FillRowsFromSelection();
        PageControl1Change();
    });
    connect(CB2, &QComboBox::activated, this, [this] {
        if (OnSelChanged_)
            OnSelChanged_(CB2->currentText());
        FillRowsFromSelection();
        PageControl1Change();
    });
    connect(hide, &QPushButton::clicked, this, &TLGenTmaTu::HideRows);
    connect(keep, &QPushButton::clicked, this, &TLGenTmaTu::KeepRows);
    connect(remove, &QPushButton::clicked, this, &TLGenTmaTu::RemoveRows);
    connect(align, &QPushButton::clicked, this, [this] { AlignTma(StringGrid1); });
    connect(save, &QPushButton::clicked, this, &TLGenTmaTu::Save);
    connect(toXls, &QToolButton::clicked, this, [this] {
        // The suggestion is the page's caption in the current directory. An empty name from the
        // dialog means it was cancelled, and nothing is written.
        const QString name =
            ExcelFileName(QDir::current().filePath(PageControl1->tabText(PageControl1->currentIndex())));
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в Excel"), name,
                                                          QStringLiteral("Книга Excel (*.xlsx)"));
        if (!file.isEmpty())
            ExportToExcel(file);
    });
    connect(fromXls, &QToolButton::clicked, this, [this] {
        const QString name =
            ExcelFileName(QDir::current().filePath(PageControl1->tabText(PageControl1->currentIndex())));
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Импорт из Exel"), name,
                                                          QStringLiteral("Книги Excel (*.xlsx *.xls)"));
        if (!file.isEmpty())
            ImportFromExcel(file);
    });
    // The name memos live in the working folder of schemes.
    const QDir work(LocalDir.isEmpty() ? QDir::currentPath() : LocalDir);
    FMemo1File = THeldFile(work.filePath(QStringLiteral("Memo.tmp")));
    FMemo2File = THeldFile(work.filePath(QStringLiteral("Memo2.tmp")));
    // Lines are joined with the same character the destructor splits on, so a memo left untouched
    // goes back with the same lines.
    Memo1->setPlainText(LoadMemoFile(FMemo1File).join(QLatin1Char('\n')));
    Memo2->setPlainText(LoadMemoFile(FMemo2File).join(QLatin1Char('\n')));
    SetFormDesktopMonitor(this);
    TTempTmp(this).LoadBounds();
}

TLGenTmaTu::~TLGenTmaTu()
{
    // The memos are child widgets, which still exist in the destructor's body; the base class
    // deletes them only afterwards. An emptied memo splits into one empty line and not into an
    // empty list, so SaveMemoFile receives a single blank entry.
    SaveMemoFile(FMemo1File, Memo1->toPlainText().split(QLatin1Char('\n')));
    SaveMemoFile(FMemo2File, Memo2->toPlainText().split(QLatin1Char('\n')));
    TTempTmp::SaveBoundsOnDestroy(this);
}

// Adds every page to PageControl1 and a matching button to PageTabs in enum order, whether or not
// it is shown later. CurrentPage and pageTab rely on this: tab index, button index and TGenPage
// value are the same number. Leaving a page out here would shift all that follow, so unwanted
// pages are hidden through setPageVisible instead.
void TLGenTmaTu::buildPages()
{
    for (int p = 0; p < gpCount; ++p) {
        const TGenPage page = TGenPage(p);
        QWidget *w = nullptr;
        // The page kinds with their own builder are tested by name and the generator pages through
        // the table. A page matching none of them gets an empty widget and works through the grid
        // alone.
        if (page == gpTMA)
            w = buildTmaPage();
        else if (generatorOf(page))
            w = buildGeneratorPage(page);
        else if (page == gpShema)
            w = buildShemaPage();
        else if (page == gpNode)
            w = buildNodePage();
        else if (page == gpSIM)
            w = buildSimPage();
        else
            w = new QWidget;
        w->setObjectName(QLatin1String(GenPageDef(page).SheetName));
        // A page scrolls rather than pushing the grid aside.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(w);
        PageControl1->addTab(scroll, QString::fromUtf8(GenPageDef(page).Caption));
        auto *tab = new QToolButton(PageTabs);
        tab->setText(QString::fromUtf8(GenPageDef(page).Caption));
        tab->setCheckable(true);
        // Auto-exclusive buttons of one parent behave like radio buttons, so checking one releases
        // the previous one.
        tab->setAutoExclusive(true);
        PageTabs->layout()->addWidget(tab);
        connect(tab, &QToolButton::clicked, this, [this, p] { PageControl1->setCurrentIndex(p); });
    }
    // Marks the button for changes made by code too, such as SetCurrentPage. A click takes the
    // same way: it sets the index, and this handler answers the change.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int p) {
        if (auto *tab = pageTab(p))
            tab->setChecked(true);
    });
    PageControl1->setCurrentIndex(gpTMA);
    // setCurrentIndex emits nothing when the page is current already, as the first added tab is by
    // itself, so the button is checked by hand.
    pageTab(gpTMA)->setChecked(true);
}

// Builds the address page: the prefix and its commands, the two name memos, and three lists whose
// current rows feed the code edits Edit32, Edit34 and Edit35. The lists are linked: picking a
// power object in DBGridEh5 reloads the connections in DBGridEh6. The handlers at the end add,
// change and delete entries of the last two lists.
QWidget *TLGenTmaTu::buildTmaPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral(" Адрес "), page);
    auto *g = new QHBoxLayout(group);
    g->addWidget(new QLabel(QStringLiteral("Первые два символа :"), group));
    QLineEdit *prefix = addEdit(group, "Edit33", QStringLiteral("00"));
    prefix->setMaximumWidth(50);
    g->addWidget(prefix);
    auto *gen = new QPushButton(QStringLiteral("Генерить"), group);
    gen->setObjectName(QStringLiteral("Button8"));
    g->addWidget(gen);
    QCheckBox *further = addCheck(group, "CheckBox14", QStringLiteral("Далее"));
    further->setToolTip(QStringLiteral("Продолжать от максимального номера, или заполнять дырки"));
    g->addWidget(further);
    QCheckBox *search = addCheck(group, "CheckBox10", QStringLiteral("Поиск"));
    search->setChecked(true);
    g->addWidget(search);
    auto *change = new QPushButton(QStringLiteral("Изменить"), group);
    change->setObjectName(QStringLiteral("Button13"));
    change->setToolTip(QStringLiteral("Изменить название в зависимости от присоединения"));
    g->addWidget(change);
    v->addWidget(group);
    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(page);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    for (QPlainTextEdit *m : {Memo1, Memo2}) {
        // Without wrapping, one visible line is one line of the memo file, so a double-click
        // always falls on a whole name. The filter goes on the viewport because the text widget
        // has no double-click signal of its own.
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->viewport()->installEventFilter(this);
        v->addWidget(m, 1);
    }
    PageControl2 = new QTabWidget(page);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    // "Код вида сигнала"
    auto *kinds = new QWidget;
    auto *kv = new QVBoxLayout(kinds);
    QLineEdit *kind = addEdit(kinds, "Edit32", QStringLiteral("0"));
    kv->addWidget(kind);
    kv->addWidget(addLookup(0, kinds, "DBGridEh4", QStringLiteral("select KIND, NAME from NAME_KND"),
                            {QStringLiteral("KIND"), QStringLiteral("NAME")},
                            {QStringLiteral("Код"), QStringLiteral("Название")}));
    PageControl2->addTab(kinds, QStringLiteral("Код вида сигнала"));
    // "Код объекта"
    auto *cps = new QWidget;
    auto *cv = new QVBoxLayout(cps);
    auto *crow = new QHBoxLayout;
    QLineEdit *cp = addEdit(cps, "Edit34", QStringLiteral("000"));
    crow->addWidget(cp);
    auto smallButton = [](QWidget *Parent, const char *Name, const QString &Caption, const QString &Hint) {
        auto *b = new QPushButton(Caption, Parent);
        b->setObjectName(QLatin1String(Name));
        b->setToolTip(Hint);
        b->setMaximumWidth(28);
        return b;
    };
    QPushButton *cpAdd =
        smallButton(cps, "Button22", QStringLiteral("+"), QStringLiteral("Добавить новае присоединение"));
    QPushButton *cpEdit =
        smallButton(cps, "Button23", QStringLiteral("^"), QStringLiteral("Редактировать присоединение"));
    crow->addWidget(cpAdd);
    crow->addWidget(cpEdit);
    cv->addLayout(crow);
    cv->addWidget(
        addLookup(1, cps, "DBGridEh5", QStringLiteral("select CP, DIVISION, NAME from NAME_CP"),
                  {QStringLiteral("CP"), QStringLiteral("DIVISION"), QStringLiteral("NAME")},
                  {QStringLiteral("Код"), QStringLiteral("Принадлежность"), QStringLiteral("Название")}));
    PageControl2->addTab(cps, QStringLiteral("Код объекта"));
    // "Код присоединения"
    auto *objs = new QWidget;
    auto *ov = new QVBoxLayout(objs);
    auto *orow = new QHBoxLayout;
    QLineEdit *obj = addEdit(objs, "Edit35", QStringLiteral("000"));
    orow->addWidget(obj);
    QCheckBox *byCp = addCheck(objs, "CB_Obj", QStringLiteral("Объект"));
    // Checked from the start, so RefreshObjects limits the connections to the current power object
    // until the user clears the box.
    byCp->setChecked(true);
    byCp->setToolTip(QStringLiteral("Отображать в зависимости от объекта"));
    orow->addWidget(byCp);
    QPushButton *objAdd =
        smallButton(objs, "Button9", QStringLiteral("+"), QStringLiteral("Добавить новае присоединение"));
    QPushButton *objDel =
        smallButton(objs, "Button10", QStringLiteral("-"), QStringLiteral("Удалить присоединение"));
    QPushButton *objEdit =
        smallButton(objs, "Button11", QStringLiteral("^"), QStringLiteral("Редактировать присоединение"));
    orow->addWidget(objAdd);
    orow->addWidget(objDel);
    orow->addWidget(objEdit);
    ov->addLayout(orow);
    ov->addWidget(
        addLookup(2, objs, "DBGridEh6", QStringLiteral("select ID_OBJECT, CP, NAME from NAME_OBJECT"),
                  {QStringLiteral("ID_OBJECT"), QStringLiteral("CP"), QStringLiteral("NAME")},
                  {QStringLiteral("Код"), QStringLiteral("Принадлежность"), QStringLiteral("Название")}));
    PageControl2->addTab(objs, QStringLiteral("Код присоединения"));
    v->addWidget(PageControl2, 2);

    connect(gen, &QPushButton::clicked, this, &TLGenTmaTu::GenerateTmaCodes);
    connect(change, &QPushButton::clicked, this, &TLGenTmaTu::ChangeNames);
    // A row of a list put into its edit.
    auto follow = [this](const char *Grid, const char *Field, QLineEdit *Edit, std::function<void()> Then) {
        TGenLookup &l = lookup(Grid);
        connect(l.View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, &l, Field, Edit, Then] {
                    if (FLookupMoving)
                        return;
                    Edit->setText(l.Current(QLatin1String(Field)));
                    if (Then)
                        Then();
                });
    };
    follow("DBGridEh4", "KIND", kind, nullptr);
    // The connections depend on the chosen power object. RefreshObjects raises the flag itself, so
    // its reload does not write the first connection into Edit35; the edit shows 0 until the user
    // picks a row.
    follow("DBGridEh5", "CP", cp, [this] { RefreshObjects(); });
    follow("DBGridEh6", "ID_OBJECT", obj, nullptr);
    // A click on a column header sorts the list by that column. Order refers to a window member,
    // so the choice holds for later reloads too. Clicking column 2 of DBGridEh5 gives " order by
    // NAME". The text comes from the fixed Fields list, so no typed input gets into the statement.
    auto orderBy = [this](const char *Grid, QString &Order, std::function<void()> Reopen) {
        TGenLookup &l = lookup(Grid);
        connect(l.View->horizontalHeader(), &QHeaderView::sectionClicked, this, [&l, &Order, Reopen](int c) {
            Order = QStringLiteral(" order by ") + l.Fields.value(c);
            Reopen();
        });
    };
    orderBy("DBGridEh4", OrderByVid, [this] { lookup("DBGridEh4").Open(OrderByVid); });
    // The flag keeps the re-sort from acting as a choice: without it, the first row after sorting
    // would overwrite Edit34 and reload the connections.
    orderBy("DBGridEh5", OrderByCP, [this] {
        FLookupMoving = true;
        lookup("DBGridEh5").Open(OrderByCP);
        FLookupMoving = false;
    });
    orderBy("DBGridEh6", OrderByObj, [this] { RefreshObjects(); });

    connect(cpAdd, &QPushButton::clicked, this, [this] {
        TF_NewObj *d = F_NewObj();
        // The same dialog serves all four add and edit commands, and the others lock this field.
        // It must be unlocked here, where the user types the code of the new power object.
        d->Edit2->setReadOnly(false);
        if (ExecModal(d) == mrOk && InsertPowerObject(d->Edit2->text(), d->Edit1->text()))
            lookup("DBGridEh5").Open(OrderByCP);
    });
    connect(cpEdit, &QPushButton::clicked, this, [this] {
        TF_NewObj *d = F_NewObj();
        TGenLookup &l = lookup("DBGridEh5");
        d->Edit1->setText(l.Current(QStringLiteral("NAME")));
        d->Edit2->setText(l.Current(QStringLiteral("CP")));
        // The code identifies the record to be changed, so the user may edit the name but not the
        // code.
        d->Edit2->setReadOnly(true);
        // Taken before the reload, since Open puts the current row back to 0. It is -1 when no row
        // was current, and the list may have become shorter; both are checked before the row is
        // selected again.
        const int row = l.View->currentIndex().row();
        if (ExecModal(d) == mrOk && UpdatePowerObject(d->Edit2->text(), d->Edit1->text())) {
            // Raised for the reload and the return to the row, so neither one rewrites the code
            // edit or reloads the connections.
            FLookupMoving = true;
            l.Open(OrderByCP);
            if (row >= 0 && row < l.Count())
                l.View->selectRow(row);
            FLookupMoving = false;
        }
    });
    connect(objAdd, &QPushButton::clicked, this, [this] {
        // Fetched before the dialog opens, so the number the user sees is the one inserted. A
        // failure gives -1 and the dialog is not shown. The new connection is filed under the
        // current row of DBGridEh5.
        const int next = NextConnectionNumber();
        if (next < 0)
            return;
        TF_NewObj *d = F_NewObj();
        d->Edit2->setText(QString::number(next));
        d->Edit2->setReadOnly(true);
        if (ExecModal(d) == mrOk &&
            InsertConnection(next, d->Edit1->text(), lookup("DBGridEh5").Current(QStringLiteral("CP"))))
            RefreshObjects();
    });
    connect(objDel, &QPushButton::clicked, this, [this] {
        TGenLookup &l = lookup("DBGridEh6");
        const QString id = l.Current(QStringLiteral("ID_OBJECT"));
        if (id.isEmpty())
            return;
        // The conditions run from left to right: the record is deleted only after a Yes, and the
        // list reloads only when the deletion succeeded.
        if (MessageDlgAtMouse(QStringLiteral("Вы действительно хотите удалить\r\n") + id + QLatin1Char(' ') +
                                  l.Current(QStringLiteral("CP")) + QLatin1Char('?'),
                              mtWarning, {mbYes, mbNo}, 0) == mrYes &&
            DeleteConnection(id.toInt()))
            RefreshObjects();
    });
    connect(objEdit, &QPushButton::clicked, this, [this] {
        TGenLookup &l = lookup("DBGridEh6");
        // Kept as text from before the dialog, because RefreshObjects below selects the first row
        // and the edited one must be found again by its id.
        const QString id = l.Current(QStringLiteral("ID_OBJECT"));
        if (id.isEmpty())
            return;
        TF_NewObj *d = F_NewObj();
        d->Edit1->setText(l.Current(QStringLiteral("NAME")));
        d->Edit2->setText(id);
        d->Edit2->setReadOnly(true);
        if (ExecModal(d) == mrOk && UpdateConnection(id.toInt(), d->Edit1->text(),
                                                     lookup("DBGridEh5").Current(QStringLiteral("CP")))) {
            // RefreshObjects comes first, since it resets Edit35 to 0 and lowers the flag on its
            // way out. The flag is raised anew for MoveTo, and because that suppresses the usual
            // copying, Edit35 is set by hand at the end.
            RefreshObjects();
            FLookupMoving = true;
            l.MoveTo(QStringLiteral("ID_OBJECT"), id);
            FLookupMoving = false;
            edit("Edit35")->setText(l.Current(QStringLiteral("ID_OBJECT")));
        }
    });
    return page;
}

// Builds a page from its table entry, so generatorOf(Page) must not be nullptr; buildPages checks
// that before calling. The parts named in the entry appear in turn: help, mask, counters,
// processing code, button and formula list.
QWidget *TLGenTmaTu::buildGeneratorPage(TGenPage Page)
{
    const TGeneratorNames &n = *generatorOf(Page);
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    if (n.Help) {
        auto *help = new QLabel(QString::fromUtf8(n.Help), page);
        help->setObjectName(QStringLiteral("LabelHelp"));
        v->addWidget(help);
    }
    auto *group = new QGroupBox(QString::fromUtf8(n.Group), page);
    auto *g = new QGridLayout(group);
    QLineEdit *mask = addEdit(group, n.Mask, QString::fromUtf8(n.MaskDefault));
    mask->setToolTip(kMaskHint);
    // Spans the seven columns a counter row uses below: label, start, "До", end, "Шаг", step and
    // the decimal box.
    g->addWidget(mask, 0, 0, 1, 7);
    int row = 1;
    // Adds one counter row, or nothing when the entry names no box; row advances just for rows
    // really added. When a page has a single counter, the plain label replaces the one from the
    // table, as there is no second placeholder to tell it from.
    auto counter = [&](const TCounterNames &c) {
        if (!c.Box)
            return;
        g->addWidget(new QLabel(QString::fromUtf8(n.At.Box ? c.Label : "Изменение От :"), group), row, 0);
        QLineEdit *from = addEdit(group, c.From, QString::fromUtf8(c.FromDefault));
        QLineEdit *to = addEdit(group, c.To, QString::fromUtf8(c.ToDefault));
        QLineEdit *step = addEdit(group, c.Step, QStringLiteral("1"));
        QCheckBox *box = addCheck(group, c.Box, QStringLiteral("10-ичный"));
        g->addWidget(from, row, 1);
        g->addWidget(new QLabel(QStringLiteral("До :"), group), row, 2);
        g->addWidget(to, row, 3);
        g->addWidget(new QLabel(QStringLiteral("Шаг:"), group), row, 4);
        g->addWidget(step, row, 5);
        g->addWidget(box, row, 6);
        // Passes on the box and the two range edits but not the step, so toggling the box converts
        // the bounds and leaves the step as typed.
        connect(box, &QCheckBox::toggled, this, [this, box, from, to] { convertRange(box, from, to); });
        ++row;
    };
    // The inner counter's row first where the page reads it first.
    if (Page == gpHardTMA) {
        counter(n.Hash);
        counter(n.At);
    } else {
        // Where the page has no second counter this call returns at once, and the ## counter takes
        // row 1.
        counter(n.At);
        counter(n.Hash);
    }
    v->addWidget(group);
    if (Page == gpTU) {
        auto *shift = new QGroupBox(QStringLiteral(" Сдвиг @@ "), page);
        auto *s = new QHBoxLayout(shift);
        // Created for gpTU alone, so the RadioGroup1 member is set once that page is built. The
        // ids follow the order of the texts: 0 for none, 1 for left, 2 for right.
        RadioGroup1 = new QButtonGroup(shift);
        RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
        int i = 0;
        for (const QString &t : {QStringLiteral("нет"), QStringLiteral("влево"), QStringLiteral("вправо")}) {
            auto *rb = new QRadioButton(t, shift);
            rb->setChecked(i == 0);
            RadioGroup1->addButton(rb, i++);
            s->addWidget(rb);
        }
        v->addWidget(shift);
    }
    if (n.CodeBox) {
        auto *code = new QGroupBox(QStringLiteral(" Код обработки "), page);
        auto *c = new QGridLayout(code);
        QCheckBox *use = addCheck(code, n.CodeBox, QStringLiteral("Использовать"));
        c->addWidget(use, 0, 0);
        QList<QWidget *> parts;
        const char *labels[3] = {"Изменение От :", "До :", "Шаг:"};
        const char *names[3] = {n.CodeFrom, n.CodeTo, n.CodeStep};
        const char *defaults[3] = {"0", "0", "1"};
        for (int i = 0; i < 3; ++i) {
            auto *l = new QLabel(QString::fromUtf8(labels[i]), code);
            QLineEdit *e = addEdit(code, names[i], QString::fromUtf8(defaults[i]));
            c->addWidget(l, 1, i * 2);
            // Label and edit share row 1 in pairs: part 0 takes columns 0 and 1, part 1 takes 2
            // and 3, and part 2 takes 4 and 5.
            c->addWidget(e, 1, i * 2 + 1);
            parts << l << e;
        }
        // The box starts unchecked and sends no toggled signal for that, so the starting state is
        // set by hand. From then on the handler enables and disables labels and edits together. It
        // holds its own copy of the list, as parts ends with this block.
        for (QWidget *w : parts)
            w->setEnabled(false);
        connect(use, &QCheckBox::toggled, this, [parts](bool on) {
            for (QWidget *w : parts)
                w->setEnabled(on);
        });
        v->addWidget(code);
    }
    auto *gen = new QPushButton(QStringLiteral("Генерить"), page);
    gen->setObjectName(QLatin1String(n.Button));
    // Captures just the page; the edits can be found again by the names in the table when the
    // button is pressed.
    connect(gen, &QPushButton::clicked, this, [this, Page] { runGenerator(Page); });
    v->addWidget(gen);
    if (n.FormulaGrid) {
        const bool pmz = Page == gpIndic;
        // gpIndic uses slot 5, gpHardTMA slot 3 and the remaining page with a list, gpHardInd,
        // slot 4. Another page given a formula list would also land in slot 4 and needs a slot of
        // its own. These statements carry their own order, which is why UpdateSQLs opens the lists
        // without a tail.
        const int slot = pmz ? 5 : (Page == gpHardTMA ? 3 : 4);
        v->addWidget(addLookup(slot, page, n.FormulaGrid,
                               pmz ? QStringLiteral("select ID, CMNT from FORMULAPMZ order by ID")
                                   : QStringLiteral("select ID, CMNT from FORMULATMA order by ID"),
                               {QStringLiteral("ID"), QStringLiteral("CMNT")},
                               {QStringLiteral("Код"), QStringLiteral("Название")}),
                     1);
    } else {
        v->addStretch();
    }
    return page;
}

// Builds two alike groups, for the current value in column 4 and the normal-scheme value in column
// 5, and the choice of the scheme kind. Within a group one button fills the column with the typed
// value, and the other two pass values between the column and the elements.
QWidget *TLGenTmaTu::buildShemaPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    struct TValueGroup {
        const char *Caption, *Edit, *Gen, *From, *To;
        int Col;
    } groups[2] = {{"Текущее Значение", "Edit46", "Button14", "Button15", "Button16", 4},
                   {" Значение в схеме нормальных режимов ", "Edit36", "Button7", "Button18", "Button17", 5}};
    for (const TValueGroup &t : groups) {
        auto *group = new QGroupBox(QString::fromUtf8(t.Caption), page);
        auto *g = new QHBoxLayout(group);
        QLineEdit *e = addEdit(group, t.Edit, QStringLiteral("0"));
        g->addWidget(e);
        auto *gen = new QPushButton(QStringLiteral("Генерить"), group);
        gen->setObjectName(QLatin1String(t.Gen));
        auto *from = new QPushButton(QStringLiteral("Значение от элемента"), group);
        from->setObjectName(QLatin1String(t.From));
        auto *to = new QPushButton(QStringLiteral("Значение для элемента"), group);
        to->setObjectName(QLatin1String(t.To));
        g->addWidget(gen);
        g->addWidget(from);
        g->addWidget(to);
        // Copied into a local because t refers to an array that ends with this function, while the
        // handlers run long afterwards. The edit's text, by contrast, is read at each click.
        const int col = t.Col;
        connect(gen, &QPushButton::clicked, this,
                [this, e, col] { FillConstant(StringGrid1, col, e->text()); });
        connect(from, &QPushButton::clicked, this, [this, col] { elementValues(col, true); });
        connect(to, &QPushButton::clicked, this, [this, col] { elementValues(col, false); });
        v->addWidget(group);
    }
    auto *kinds = new QGroupBox(QStringLiteral(" Виды схем "), page);
    // This name belongs to the box, while the member of the same name is the button group.
    // UpdateSQLs finds the box by it to place the kinds read from the database, and casts its
    // layout to QGridLayout, so the layout type has to stay.
    kinds->setObjectName(QStringLiteral("RadioGroup2"));
    auto *k = new QGridLayout(kinds);
    RadioGroup2 = new QButtonGroup(kinds);
    int i = 0;
    // Two built-in kinds, shown until UpdateSQLs replaces them with the rows of NAME_SHEMA; they
    // remain when that table is empty or cannot be read.
    for (const QString &t :
         {QStringLiteral("Схема нормального режима"), QStringLiteral("Схема нормального разреза")}) {
        auto *rb = new QRadioButton(t, kinds);
        RadioGroup2->addButton(rb, i);
        // Two buttons to a row: number 3, for instance, goes to row 1, column 1. UpdateSQLs places
        // its buttons by the same rule.
        k->addWidget(rb, i / 2, i % 2);
        ++i;
    }
    RadioGroup2->button(0)->setChecked(true);
    // idClicked answers the user's clicks and not setChecked, so restoring the choice in
    // UpdateSQLs causes no refill. NormSchemeCode must be set before fillPage, which binds it as
    // :CODE. The connection is to the group, so it also serves buttons added later.
    connect(RadioGroup2, &QButtonGroup::idClicked, this, [this](int id) {
        NormSchemeCode = id;
        fillPage(gpShema);
    });
    v->addWidget(kinds);
    v->addStretch();
    return page;
}

// Builds the node page. The code in Edit47 comes from the list's current row or is typed, and the
// button writes it into column 4 of the grid; a double-click in the list sets one row instead.
QWidget *TLGenTmaTu::buildNodePage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    QLineEdit *node = addEdit(page, "Edit47", QStringLiteral("0"));
    auto *gen = new QPushButton(QStringLiteral("Генерить"), page);
    gen->setObjectName(QStringLiteral("Button20"));
    QLineEdit *find = addEdit(page, "Edit48", QString());
    auto *search = new QPushButton(QStringLiteral("Найти"), page);
    search->setObjectName(QStringLiteral("Button21"));
    row->addWidget(node);
    row->addWidget(gen);
    row->addWidget(find);
    row->addWidget(search);
    v->addLayout(row);
    QTableView *view = addLookup(6, page, "DBGridEh7", QStringLiteral("select NODEID, NAME from NODE_NAME_V"),
                                 {QStringLiteral("NODEID"), QStringLiteral("NAME")},
                                 {QStringLiteral("Код"), QStringLiteral("Название")});
    v->addWidget(view, 1);
    connect(gen, &QPushButton::clicked, this, [this, node] { FillConstant(StringGrid1, 4, node->text()); });
    connect(search, &QPushButton::clicked, this, [this, find] {
        // The search text is a bind variable, never part of the statement.
        TGenLookup &l = lookup("DBGridEh7");
        const QString sql = l.Sql;
        // Stands in for the list's statement during this one call and is then put back, so a later
        // header click or UpdateSQLs reads the full list again. Upper on both sides makes the
        // search ignore case.
        l.Sql = QStringLiteral("select NODEID, NAME from NODE_NAME_V where Upper(N1) like Upper(:FIND) ");
        // The typed text may match anywhere: abc is bound as %abc%. An empty text becomes %%,
        // which matches every row whose N1 is not null.
        l.Open(OrderNode, {{QStringLiteral("FIND"), QLatin1Char('%') + find->text() + QLatin1Char('%')}});
        l.Sql = sql;
    });
    TGenLookup &l = lookup("DBGridEh7");
    connect(l.View->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, &l, node] {
        // A search does not raise the flag, so the first node found goes straight into Edit47,
        // ready for filling the column.
        if (!FLookupMoving)
            node->setText(l.Current(QStringLiteral("NODEID")));
    });
    connect(l.View, &QTableView::doubleClicked, this, [this, &l] {
        // currentRow counts from 0 and is -1 without a current cell, whereas SetGenCell counts
        // data rows from 1. The fourth row of the table is thus index 3 and row 4.
        if (StringGrid1->currentRow() >= 0)
            SetGenCell(StringGrid1, 4, StringGrid1->currentRow() + 1, l.Current(QStringLiteral("NODEID")));
    });
    connect(l.View->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, &l](int c) {
        // Replaces the starting order by n1 and n2. The search uses OrderNode too, so its results
        // come in the order last clicked.
        OrderNode = QStringLiteral(" order by ") + l.Fields.value(c);
        l.Open(OrderNode);
    });
    return page;
}

// Builds the three CIM lists and the copy buttons. The lists sort by NPP within their own
// statements and are opened by fillPage each time the page is filled, not by UpdateSQLs with the
// others.
QWidget *TLGenTmaTu::buildSimPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *tabs = new QTabWidget(page);
    const QStringList fields{QStringLiteral("ID"), QStringLiteral("CIM_CODE"), QStringLiteral("NAME")};
    const QStringList captions{QStringLiteral("Код"), QStringLiteral("Сим код"), QStringLiteral("Название")};
    struct TCim {
        const char *Grid, *Sql, *Tab;
    } lists[3] = {
        {"dbgCIMBaseVoltage", "SELECT ID, NAME, CIM_CODE, VOLTAGE  FROM CIM_BASEVOLTAGE ORDER BY NPP",
         "Класс напряжения"},
        {"dbgCIMTFGroup", "SELECT ID, NAME, CIM_CODE FROM CIM_TYPE_FG ORDER BY NPP", "Тип функ. группы"},
        {"dbgCIMVEqupment", "SELECT ID, NAME, CIM_CODE FROM CIM_EQUIPMENT ORDER BY NPP", "Вид оборудования"}};
    for (int i = 0; i < 3; ++i)
        tabs->addTab(addLookup(7 + i, tabs, lists[i].Grid, QString::fromUtf8(lists[i].Sql), fields, captions),
                     QString::fromUtf8(lists[i].Tab));
    v->addWidget(tabs, 1);
    auto *row = new QHBoxLayout;
    // Two pairs of opposite copies within the grid: the address between columns 1 and 12, the name
    // between 2 and 11. From and To are grid columns, so a button changes cells, and storing them
    // is left to Save.
    struct TCopy {
        const char *Name, *Caption;
        int From, To;
    } copies[4] = {{"sbTMAtoDB", "TMA в БД", 1, 12},
                   {"sbTMAtoComp", "TMA в компонент", 12, 1},
                   {"sbNameToDB", "Имя в БД", 2, 11},
                   {"sbNameToComp", "Имя в компонент", 11, 2}};
    for (const TCopy &c : copies) {
        auto *b = new QToolButton(page);
        b->setObjectName(QLatin1String(c.Name));
        b->setText(QString::fromUtf8(c.Caption));
        const int from = c.From, to = c.To;
        connect(b, &QToolButton::clicked, this, [this, from, to] { CopyColumn(StringGrid1, from, to); });
        row->addWidget(b);
    }
    v->addLayout(row);
    return page;
}

// Builds the grid's context menu. The object names of the actions matter: the context-menu handler
// in the constructor finds N6, N7, N8 and N10 by name to enable or disable them, so a rename has
// to be made in both places.
void TLGenTmaTu::buildMenu()
{
    PMWork = new QMenu(this);
    PMWork->setObjectName(QStringLiteral("PMWork"));
    auto item = [this](const char *Name, const QString &Caption, const QString &Shortcut,
                       std::function<void()> Run) {
        QAction *a = PMWork->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        if (!Shortcut.isEmpty()) {
            a->setShortcut(QKeySequence(Shortcut));
            // The shortcut works while the grid or a child of it, such as a cell editor, has the
            // focus. Ctrl+C in a memo or an edit therefore still copies that widget's text. The
            // action must also be added to the grid, as the menu alone would not give the shortcut
            // this reach.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            StringGrid1->addAction(a);
        }
        connect(a, &QAction::triggered, this, Run);
        return a;
    };
    item("PMCopy", QStringLiteral("Копировать Строку"), QStringLiteral("Ctrl+S"),
         [this] { GridCopyRowToClipboard(StringGrid1); });
    item("PMCopyAll", QStringLiteral("Копировать Все"), QStringLiteral("Ctrl+C"),
         [this] { GridCopyToClipboard(StringGrid1); });
    // Run after each command that may change the number of rows. The box is blocked, for otherwise
    // showing the new count would make it resize the grid again; then column 0 is renumbered so it
    // has no gaps or repeats.
    auto rowsChanged = [this] {
        const QSignalBlocker b(SpinEdit);
        SpinEdit->setValue(GenRowCount(StringGrid1));
        GridNumberRows(StringGrid1);
    };
    item("PMInsertAll", QStringLiteral("Вставить"), QStringLiteral("Ctrl+V"), [this, rowsChanged] {
        GridPasteFromClipboard(StringGrid1);
        rowsChanged();
    });
    item("PMInsert", QStringLiteral("Добавить Строку"), QStringLiteral("Ctrl+Ins"), [this, rowsChanged] {
        GridInsertEmptyRow(StringGrid1);
        rowsChanged();
    });
    item("PMDelete", QStringLiteral("Удалить Строку"), QStringLiteral("Ctrl+Del"), [this, rowsChanged] {
        GridRemoveCurrentRow(StringGrid1);
        rowsChanged();
    });
    PMWork->addSeparator();
    item("N1", QStringLiteral("Сгенерить ТМА"), QStringLiteral("Ctrl+G"),
         [this] { GenerateCurrentRowTma(); });
    PMWork->addSeparator();
    // Modes 1 and 3 keep the matching rows, 2 and 4 remove them; 1 and 2 go by repeated values in
    // the current column, 3 and 4 by a condition.
    item("N3", QStringLiteral("Оставить близнецов в текущем столбце"), {}, [this] { FilterRows(1); });
    item("N4", QStringLiteral("Убрать близнецов в текущем столбце"), {}, [this] { FilterRows(2); });
    item("N11", QStringLiteral("Оставить по условию"), {}, [this] { FilterRows(3); });
    item("N12", QStringLiteral("Убрать по условию"), {}, [this] { FilterRows(4); });
    PMWork->addSeparator();
    // The mode number tells FillColumn which of its five commands was chosen, so the numbers here
    // and the cases there must change together.
    item("N6", QStringLiteral("Заполнить подобное пустым"), {}, [this] { FillColumn(1); });
    item("N7", QStringLiteral("Заполнить пустое подобным"), {}, [this] { FillColumn(2); });
    item("N8", QStringLiteral("Заполнить подобным все"), {}, [this] { FillColumn(3); });
    item("N10", QStringLiteral("Заменить"), QStringLiteral("Ctrl+R"), [this] { FillColumn(4); });
    PMWork->addSeparator();
    item("N14", QStringLiteral("Добавить текст"), {}, [this] { FillColumn(5); });
}
