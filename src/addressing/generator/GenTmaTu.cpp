#include "addressing/generator/GenTmaTu.h"

#include "addressing/generator/GenExcel.h"
#include "addressing/generator/GenGrid.h"
#include "addressing/generator/GenMasks.h"
#include "addressing/generator/GenRead.h"
#include "addressing/generator/GenSave.h"
#include "addressing/generator/GenTools.h"
#include "addressing/SelectTMAHook.h"
#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/NewObj.h"
#include "editor/Repl.h"
#include "editor/SelComp.h"
#include "elements/model/MyComp.h"
#include "foundation/BtnStringGrid.h"
#include "foundation/GridRoutines.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/DBUtils.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

int NormSchemeCode = 0;

// ---------------------------------------------------------------- lookups

bool TGenLookup::Open(const QString &Tail, const QVariantMap &Vars)
{
    if (!Model)
        return false;
    Model->removeRows(0, Model->rowCount());
    if (!GenMainConnected())
        return false;
    TTuvakQuery q;
    q.SetSQLText(Sql + Tail);
    for (auto it = Vars.cbegin(); it != Vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    if (!q.TuvakOpen())
        return false;
    for (; !q.Eof(); q.Next()) {
        QList<QStandardItem *> row;
        for (const QString &f : Fields)
            row << new QStandardItem(q.FieldIndex(f) >= 0 ? q.FieldAsString(f) : QString());
        Model->appendRow(row);
    }
    if (View && Model->rowCount() > 0)
        View->selectRow(0);
    return true;
}

QString TGenLookup::Current(const QString &Field) const
{
    const int col = int(Fields.indexOf(Field));
    if (!View || col < 0 || !View->currentIndex().isValid())
        return {};
    return Model->item(View->currentIndex().row(), col)->text();
}

bool TGenLookup::MoveTo(const QString &Field, const QString &Value)
{
    const int col = int(Fields.indexOf(Field));
    if (col < 0 || !View)
        return false;
    if (Current(Field) == Value)
        return true;
    for (int r = 0; r < Model->rowCount(); ++r)
        if (Model->item(r, col)->text() == Value) {
            View->selectRow(r);
            return true;
        }
    // As the list walked to its end: the last row stays current.
    if (Model->rowCount() > 0)
        View->selectRow(Model->rowCount() - 1);
    return false;
}

int TGenLookup::Count() const
{
    return Model ? Model->rowCount() : 0;
}

// ---------------------------------------------------------------- building

namespace
{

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
const char *const kIndTuHelp = "\n"
                               " Первый символ всегда - '4'\n"
                               " Второй - это номер сервера ППД\n"
                               " Третий,Четвертый - номер блока управления (00..FF)\n"
                               " Пятый,Шестой - номер индикатора (00..FF)\n"
                               " Седьмой - инверсия (0 или 1)";
const char *const kIndicHelp = "\n"
                               " '03 13 '- Код команды\n"
                               " Пятый,Шестой символ - это номер канала (00..FF)\n"
                               " Седьмой,Восьмой - смещение младший байт (00..FF)\n"
                               " Девятый,Десятый - смещение старший байт (00..FF)";

const QString kMaskHint =
    QStringLiteral("'X' - оставить существующий символ\n'#' - подставить сгенерированный символ");

// The controls of one generating page.
struct TCounterNames {
    const char *From, *To, *Step, *Box, *FromDefault, *ToDefault, *Label;
};
struct TGeneratorNames {
    TGenPage Page;
    const char *Group, *Mask, *MaskDefault, *Button;
    TCounterNames Hash;
    TCounterNames At;                                   // Box null: none
    const char *CodeBox, *CodeFrom, *CodeTo, *CodeStep; // CodeBox null: none
    const char *Help;
    const char *FormulaGrid;
};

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

const TGeneratorNames *generatorOf(TGenPage Page)
{
    for (const TGeneratorNames &g : kGenerators)
        if (g.Page == Page)
            return &g;
    return nullptr;
}

} // namespace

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

QLineEdit *TLGenTmaTu::edit(const char *Name) const
{
    return findChild<QLineEdit *>(QLatin1String(Name));
}

QCheckBox *TLGenTmaTu::check(const char *Name) const
{
    return findChild<QCheckBox *>(QLatin1String(Name));
}

TGenLookup &TLGenTmaTu::lookup(const char *Name)
{
    for (TGenLookup &l : Lookups)
        if (l.View && l.View->objectName() == QLatin1String(Name))
            return l;
    return Lookups[0];
}

QTableView *TLGenTmaTu::addLookup(int Slot, QWidget *Parent, const char *Name, const QString &Sql,
                                  const QStringList &Fields, const QStringList &Captions)
{
    TGenLookup &l = Lookups[std::size_t(Slot)];
    l.View = new QTableView(Parent);
    l.View->setObjectName(QLatin1String(Name));
    l.Model = new QStandardItemModel(0, int(Fields.size()), l.View);
    l.Model->setHorizontalHeaderLabels(Captions);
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

TLGenTmaTu::TLGenTmaTu(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("LGenTmaTu"));
    setWindowTitle(QStringLiteral("Генерация адресов и команд"));
    resize(1250, 720);
    OrderNode = QStringLiteral(" order by n1 ASC NULLS FIRST, n2 ASC NULLS FIRST");
    OrderByVid = OrderByCP = OrderByObj = QStringLiteral(" order by NAME");
    ColKind.fill(1);
    ColSortDown.fill(0);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Кол-во строк :"), this));
    SpinEdit = new QSpinBox(this);
    SpinEdit->setObjectName(QStringLiteral("SpinEdit"));
    SpinEdit->setRange(1, 100000);
    SpinEdit->setValue(10);
    top->addWidget(SpinEdit);
    CB1 = new QComboBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setToolTip(QStringLiteral("Оставить"));
    CB2 = new QComboBox(this);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB2->setToolTip(QStringLiteral("Удалить"));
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
    StringGrid1->setColumnCount(10 + GenHiddenColumns);
    SetGenColCount(StringGrid1, 10);
    StringGrid1->setRowCount(10);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(30);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    const int widths[10] = {30, 60, 104, 66, 76, 102, 30, 30, 30, 30};
    for (int c = 0; c < 10; ++c)
        StringGrid1->setColumnWidth(c, widths[c]);
    const char *captions[7] = {" №", " Адрес", " Параметр", " Индекс", " X", " Y", " Вид сигнала"};
    for (int c = 0; c < 7; ++c)
        SetGenCaption(StringGrid1, c, QString::fromUtf8(captions[c]));
    GridFitTitles(StringGrid1);
    GridNumberRows(StringGrid1);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    StringGrid1->viewport()->installEventFilter(this);
    PageControl1 = new QTabWidget(split);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    split->addWidget(StringGrid1);
    split->addWidget(PageControl1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    outer->addWidget(split, 1);

    buildPages();
    buildMenu();

    connect(SpinEdit, &QSpinBox::valueChanged, this, [this](int v) { SetGenRowCount(StringGrid1, v); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(StringGrid1, &TBtnStringGrid::FixedCellClick, this, [this](int c, int) { SortByColumn(c); });
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this] { StringGrid1Click(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const int c = StringGrid1->currentColumn();
        const bool fills = c != 3 && !(CurrentPage() == gpTMA && c >= 3 && c <= 6);
        for (const char *n : {"N6", "N7", "N8", "N10"})
            if (QAction *a = PMWork->findChild<QAction *>(QLatin1String(n)))
                a->setEnabled(fills);
        PMWork->popup(StringGrid1->viewport()->mapToGlobal(p));
    });
    connect(StringGrid1, &TBtnStringGrid::OnRowMoved, this, [this] { GridNumberRows(StringGrid1); });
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
    WorkDir = LocalDir.isEmpty() ? QDir::currentPath() : LocalDir;
    Memo1->setPlainText(
        LoadMemoFile(QDir(WorkDir).filePath(QStringLiteral("Memo.tmp"))).join(QLatin1Char('\n')));
    Memo2->setPlainText(
        LoadMemoFile(QDir(WorkDir).filePath(QStringLiteral("Memo2.tmp"))).join(QLatin1Char('\n')));
    SetFormDesktopMonitor(this);
    TTempTmp(this).LoadBounds();
}

TLGenTmaTu::~TLGenTmaTu()
{
    if (!WorkDir.isEmpty()) {
        SaveMemoFile(QDir(WorkDir).filePath(QStringLiteral("Memo.tmp")),
                     Memo1->toPlainText().split(QLatin1Char('\n')));
        SaveMemoFile(QDir(WorkDir).filePath(QStringLiteral("Memo2.tmp")),
                     Memo2->toPlainText().split(QLatin1Char('\n')));
    }
    TTempTmp::SaveBoundsOnDestroy(this);
}

void TLGenTmaTu::buildPages()
{
    for (int p = 0; p < gpCount; ++p) {
        const TGenPage page = TGenPage(p);
        QWidget *w = nullptr;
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
    }
    PageControl1->setCurrentIndex(gpTMA);
}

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
    follow("DBGridEh5", "CP", cp, [this] { RefreshObjects(); });
    follow("DBGridEh6", "ID_OBJECT", obj, nullptr);
    auto orderBy = [this](const char *Grid, QString &Order, std::function<void()> Reopen) {
        TGenLookup &l = lookup(Grid);
        connect(l.View->horizontalHeader(), &QHeaderView::sectionClicked, this, [&l, &Order, Reopen](int c) {
            Order = QStringLiteral(" order by ") + l.Fields.value(c);
            Reopen();
        });
    };
    orderBy("DBGridEh4", OrderByVid, [this] { lookup("DBGridEh4").Open(OrderByVid); });
    orderBy("DBGridEh5", OrderByCP, [this] {
        FLookupMoving = true;
        lookup("DBGridEh5").Open(OrderByCP);
        FLookupMoving = false;
    });
    orderBy("DBGridEh6", OrderByObj, [this] { RefreshObjects(); });

    connect(cpAdd, &QPushButton::clicked, this, [this] {
        TF_NewObj *d = F_NewObj();
        d->Edit2->setReadOnly(false);
        if (ExecModal(d) == mrOk && InsertPowerObject(d->Edit2->text(), d->Edit1->text()))
            lookup("DBGridEh5").Open(OrderByCP);
    });
    connect(cpEdit, &QPushButton::clicked, this, [this] {
        TF_NewObj *d = F_NewObj();
        TGenLookup &l = lookup("DBGridEh5");
        d->Edit1->setText(l.Current(QStringLiteral("NAME")));
        d->Edit2->setText(l.Current(QStringLiteral("CP")));
        d->Edit2->setReadOnly(true);
        const int row = l.View->currentIndex().row();
        if (ExecModal(d) == mrOk && UpdatePowerObject(d->Edit2->text(), d->Edit1->text())) {
            FLookupMoving = true;
            l.Open(OrderByCP);
            if (row >= 0 && row < l.Count())
                l.View->selectRow(row);
            FLookupMoving = false;
        }
    });
    connect(objAdd, &QPushButton::clicked, this, [this] {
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
        if (MessageDlgAtMouse(QStringLiteral("Вы действительно хотите удалить\r\n") + id + QLatin1Char(' ') +
                                  l.Current(QStringLiteral("CP")) + QLatin1Char('?'),
                              mtWarning, {mbYes, mbNo}, 0) == mrYes &&
            DeleteConnection(id.toInt()))
            RefreshObjects();
    });
    connect(objEdit, &QPushButton::clicked, this, [this] {
        TGenLookup &l = lookup("DBGridEh6");
        const QString id = l.Current(QStringLiteral("ID_OBJECT"));
        if (id.isEmpty())
            return;
        TF_NewObj *d = F_NewObj();
        d->Edit1->setText(l.Current(QStringLiteral("NAME")));
        d->Edit2->setText(id);
        d->Edit2->setReadOnly(true);
        if (ExecModal(d) == mrOk && UpdateConnection(id.toInt(), d->Edit1->text(),
                                                     lookup("DBGridEh5").Current(QStringLiteral("CP")))) {
            RefreshObjects();
            FLookupMoving = true;
            l.MoveTo(QStringLiteral("ID_OBJECT"), id);
            FLookupMoving = false;
            edit("Edit35")->setText(l.Current(QStringLiteral("ID_OBJECT")));
        }
    });
    return page;
}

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
    g->addWidget(mask, 0, 0, 1, 7);
    int row = 1;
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
        connect(box, &QCheckBox::toggled, this, [this, box, from, to] { convertRange(box, from, to); });
        ++row;
    };
    // The inner counter's row first where the page reads it first.
    if (Page == gpHardTMA) {
        counter(n.Hash);
        counter(n.At);
    } else {
        counter(n.At);
        counter(n.Hash);
    }
    v->addWidget(group);
    if (Page == gpTU) {
        auto *shift = new QGroupBox(QStringLiteral(" Сдвиг @@ "), page);
        auto *s = new QHBoxLayout(shift);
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
            c->addWidget(e, 1, i * 2 + 1);
            parts << l << e;
        }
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
    connect(gen, &QPushButton::clicked, this, [this, Page] { runGenerator(Page); });
    v->addWidget(gen);
    if (n.FormulaGrid) {
        const bool pmz = Page == gpIndic;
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
        const int col = t.Col;
        connect(gen, &QPushButton::clicked, this,
                [this, e, col] { FillConstant(StringGrid1, col, e->text()); });
        connect(from, &QPushButton::clicked, this, [this, col] { elementValues(col, true); });
        connect(to, &QPushButton::clicked, this, [this, col] { elementValues(col, false); });
        v->addWidget(group);
    }
    auto *kinds = new QGroupBox(QStringLiteral(" Виды схем "), page);
    kinds->setObjectName(QStringLiteral("RadioGroup2"));
    auto *k = new QGridLayout(kinds);
    RadioGroup2 = new QButtonGroup(kinds);
    int i = 0;
    for (const QString &t :
         {QStringLiteral("Схема нормального режима"), QStringLiteral("Схема нормального разреза")}) {
        auto *rb = new QRadioButton(t, kinds);
        RadioGroup2->addButton(rb, i);
        k->addWidget(rb, i / 2, i % 2);
        ++i;
    }
    RadioGroup2->button(0)->setChecked(true);
    connect(RadioGroup2, &QButtonGroup::idClicked, this, [this](int id) {
        NormSchemeCode = id;
        fillPage(gpShema);
    });
    v->addWidget(kinds);
    v->addStretch();
    return page;
}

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
        l.Sql = QStringLiteral("select NODEID, NAME from NODE_NAME_V where Upper(N1) like Upper(:FIND) ");
        l.Open(OrderNode, {{QStringLiteral("FIND"), QLatin1Char('%') + find->text() + QLatin1Char('%')}});
        l.Sql = sql;
    });
    TGenLookup &l = lookup("DBGridEh7");
    connect(l.View->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, &l, node] {
        if (!FLookupMoving)
            node->setText(l.Current(QStringLiteral("NODEID")));
    });
    connect(l.View, &QTableView::doubleClicked, this, [this, &l] {
        if (StringGrid1->currentRow() >= 0)
            SetGenCell(StringGrid1, 4, StringGrid1->currentRow() + 1, l.Current(QStringLiteral("NODEID")));
    });
    connect(l.View->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, &l](int c) {
        OrderNode = QStringLiteral(" order by ") + l.Fields.value(c);
        l.Open(OrderNode);
    });
    return page;
}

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
    item("N3", QStringLiteral("Оставить близнецов в текущем столбце"), {}, [this] { FilterRows(1); });
    item("N4", QStringLiteral("Убрать близнецов в текущем столбце"), {}, [this] { FilterRows(2); });
    item("N11", QStringLiteral("Оставить по условию"), {}, [this] { FilterRows(3); });
    item("N12", QStringLiteral("Убрать по условию"), {}, [this] { FilterRows(4); });
    PMWork->addSeparator();
    item("N6", QStringLiteral("Заполнить подобное пустым"), {}, [this] { FillColumn(1); });
    item("N7", QStringLiteral("Заполнить пустое подобным"), {}, [this] { FillColumn(2); });
    item("N8", QStringLiteral("Заполнить подобным все"), {}, [this] { FillColumn(3); });
    item("N10", QStringLiteral("Заменить"), QStringLiteral("Ctrl+R"), [this] { FillColumn(4); });
    PMWork->addSeparator();
    item("N14", QStringLiteral("Добавить текст"), {}, [this] { FillColumn(5); });
}

// ---------------------------------------------------------------- life

TListOfSelect *TLGenTmaTu::sel() const
{
    return !FHasCanvas || VScrollBox_ ? SelList : nullptr;
}

void TLGenTmaTu::EditSetStringGrid(TListOfSelect *SL, TMSB *VSB)
{
    SelList = SL;
    VScrollBox_ = VSB;
    FHasCanvas = VSB != nullptr;
    Open_Ok = true;
    show();
    raise();
    activateWindow();
    activate();
    FillRowsFromSelection();
    PageControl1Change();
}

void TLGenTmaTu::SetKindItems(const QStringList &Items)
{
    for (QComboBox *cb : {CB1, CB2}) {
        const QSignalBlocker b(cb);
        cb->clear();
        QStringList items = Items;
        if (!items.contains(QStringLiteral("<<Все>>")))
            items << QStringLiteral("<<Все>>");
        items.sort();
        cb->addItems(items);
        cb->setCurrentText(QStringLiteral("<<Все>>"));
    }
}

void TLGenTmaTu::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The grid takes the larger part of the first showing.
    if (auto *split = findChild<QSplitter *>(); split && !FSplitPlaced) {
        FSplitPlaced = true;
        split->setSizes({width() * 3 / 5, width() * 2 / 5});
    }
    activate();
}

void TLGenTmaTu::activate()
{
    if (!Open_Ok)
        return;
    Open_Ok = false;
    {
        const QSignalBlocker b(SpinEdit);
        SpinEdit->setValue(std::max(N_TMA + 1, 1));
    }
    const bool connected = GenMainConnected();
    for (int p = 0; p < gpCount; ++p)
        if (GenPageNeedsDatabase(TGenPage(p)))
            PageControl1->setTabVisible(p, connected);
    UpdateSQLs();
}

void TLGenTmaTu::closeEvent(QCloseEvent *e)
{
    // The grid keeps no change flag: the question comes on every close.
    const TModalResult r = MessageDlgAtMouse(QStringLiteral("Сохранить изменения ?"), mtConfirmation,
                                             {mbYes, mbNo, mbCancel}, 0);
    if (VScrollBox_)
        VScrollBox_->HideShape();
    if (r == mrYes)
        Save();
    if (r != mrYes && r != mrNo) {
        e->ignore();
        return;
    }
    e->accept();
}

TGenPage TLGenTmaTu::CurrentPage() const
{
    return TGenPage(std::clamp(PageControl1->currentIndex(), 0, int(gpCount) - 1));
}

void TLGenTmaTu::SetCurrentPage(TGenPage Page)
{
    PageControl1->setTabVisible(Page, true);
    PageControl1->setCurrentIndex(Page);
}

void TLGenTmaTu::FillRowsFromSelection()
{
    TGenOrigin origin;
    if (VScrollBox_) {
        const TPoint p = VScrollBox_->ScrollPositions();
        origin = {p.X, p.Y};
    }
    ::FillRowsFromSelection(StringGrid1, sel(), origin);
    N_TMA = (sel() ? sel()->Count() : 0) - 1;
    const QSignalBlocker b(SpinEdit);
    SpinEdit->setValue(GenRowCount(StringGrid1));
}

void TLGenTmaTu::setPageColumns(TGenPage Page)
{
    const TGenPageDef &d = GenPageDef(Page);
    SetGenColCount(StringGrid1, d.ColCount);
    if (Page != gpSIM)
        ColSortDown.fill(0);
    for (const TGenColumn &c : d.Columns) {
        SetGenCaption(StringGrid1, c.Col, QString::fromUtf8(c.Caption));
        if (c.Kind)
            ColKind[std::size_t(c.Col)] = c.Kind;
    }
    GridFitTitles(StringGrid1);
}

void TLGenTmaTu::PageControl1Change()
{
    fillPage(CurrentPage());
}

void TLGenTmaTu::fillPage(TGenPage Page)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StringGrid1->setUpdatesEnabled(false);
    setPageColumns(Page);
    if (Page == gpTMA || Page == gpConSh)
        FillRowsFromSelection();
    ClearColumnsFrom(StringGrid1, Page == gpTMA || Page == gpConSh ? 7 : 4);
    if (Page == gpTMA) {
        // Rows again, then their stored codes.
        for (int r = 1; r <= GenRowCount(StringGrid1); ++r)
            for (int c = 7; c <= 9; ++c)
                SetGenCell(StringGrid1, c, r, QString());
    }
    if (Page == gpConSh) {
        FillJumpColumns(StringGrid1, sel());
    } else if (Page == gpSIM) {
        FillCimColumns(StringGrid1, sel(), GenMainConnected());
        for (const char *g : {"dbgCIMBaseVoltage", "dbgCIMTFGroup", "dbgCIMVEqupment"})
            lookup(g).Open();
    } else {
        for (const auto &[sql, col] : GenPageDef(Page).Reads)
            FillColumnsByTma(StringGrid1, QString::fromUtf8(sql), col,
                             QString::fromUtf8(sql).contains(QStringLiteral(":CODE"))
                                 ? QVariantMap{{QStringLiteral("CODE"), NormSchemeCode}}
                                 : QVariantMap{});
    }
    StringGrid1->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TLGenTmaTu::UpdateSQLs()
{
    if (!GenMainConnected())
        return;
    FLookupMoving = true;
    lookup("DBGridEh2").Open();
    lookup("DBGridEh3").Open();
    lookup("DBGridEh1").Open();
    lookup("DBGridEh5").Open(OrderByCP);
    lookup("DBGridEh4").Open(OrderByVid);
    if (edit("Edit48")->text().isEmpty())
        lookup("DBGridEh7").Open(OrderNode);
    FLookupMoving = false;
    RefreshObjects();
    // The scheme kinds name the items of "Виды схем".
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NAME,ID_CODE FROM NAME_SHEMA ORDER BY ID_CODE"));
    if (q.TuvakOpen() && !q.Eof()) {
        auto *box = findChild<QGroupBox *>(QStringLiteral("RadioGroup2"));
        for (QAbstractButton *b : RadioGroup2->buttons()) {
            RadioGroup2->removeButton(b);
            delete b;
        }
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        int i = 0;
        for (; !q.Eof(); q.Next(), ++i) {
            auto *rb = new QRadioButton(q.FieldAsString(QStringLiteral("NAME")), box);
            RadioGroup2->addButton(rb, i);
            grid->addWidget(rb, i / 2, i % 2);
        }
        if (QAbstractButton *b = RadioGroup2->button(NormSchemeCode))
            b->setChecked(true);
    }
}

void TLGenTmaTu::RefreshObjects()
{
    TGenLookup &l = lookup("DBGridEh6");
    FLookupMoving = true;
    if (check("CB_Obj")->isChecked()) {
        const QString sql = l.Sql;
        l.Sql = sql + QStringLiteral(" where CP=:CP");
        l.Open(OrderByObj, {{QStringLiteral("CP"), lookup("DBGridEh5").Current(QStringLiteral("CP"))}});
        l.Sql = sql;
    } else {
        l.Open(OrderByObj);
    }
    FLookupMoving = false;
    edit("Edit35")->setText(QStringLiteral("0"));
}

// ---------------------------------------------------------------- generators

void TLGenTmaTu::runGenerator(TGenPage Page)
{
    const TGeneratorNames &n = *generatorOf(Page);
    auto counter = [this](const TCounterNames &c) {
        return ReadCounter(edit(c.From)->text(), edit(c.To)->text(), edit(c.Step)->text(),
                           check(c.Box)->isChecked());
    };
    const QString mask = edit(n.Mask)->text();
    TGenCounter code;
    const bool useCode = n.CodeBox && check(n.CodeBox)->isChecked();
    if (useCode)
        code = ReadCounter(edit(n.CodeFrom)->text(), edit(n.CodeTo)->text(), edit(n.CodeStep)->text(), true);
    switch (Page) {
    case gpHardTMA:
        GenerateHardTMA(StringGrid1, mask, counter(n.Hash), counter(n.At), useCode ? &code : nullptr);
        break;
    case gpTU:
        GenerateTwoCounters(StringGrid1, mask, counter(n.Hash), counter(n.At), RadioGroup1->checkedId());
        break;
    case gpIndTU:
        GenerateTwoCounters(StringGrid1, mask, counter(n.Hash), counter(n.At), 0);
        break;
    case gpIndic:
        GenerateOneCounter(StringGrid1, mask, counter(n.Hash), useCode ? &code : nullptr,
                           edit("Edit13")->text());
        break;
    case gpHardInd:
        GenerateOneCounter(StringGrid1, mask, counter(n.Hash), useCode ? &code : nullptr, QString());
        break;
    default:
        break;
    }
}

void TLGenTmaTu::convertRange(QCheckBox *Box, QLineEdit *From, QLineEdit *To)
{
    for (QLineEdit *e : {From, To})
        e->setText(ConvertRangeText(e->text(), Box->isChecked()));
}

void TLGenTmaTu::GenerateTmaCodes()
{
    QLineEdit *prefixEdit = edit("Edit33");
    prefixEdit->setText(NormalizeTmaPrefix(prefixEdit->text()));
    const QString prefix = prefixEdit->text();
    QString list = GetTmaList(StringGrid1);
    int start = 0;
    const QString kind = edit("Edit32")->text(), cpText = edit("Edit34")->text(),
                  obj = edit("Edit35")->text();
    for (int r = 1; r <= GenRowCount(StringGrid1); ++r) {
        if (!GenCell(StringGrid1, 1, r).trimmed().isEmpty())
            continue;
        bool ok = false;
        const int cp = cpText.trimmed().toInt(&ok);
        if (!ok) {
            MessageDlgAtMouse(QStringLiteral("'%1' is not a valid integer value").arg(cpText), mtError,
                              {mbOK}, 0);
            return;
        }
        QString code;
        try {
            NewTmaCode(prefix, cp, list, code, start, check("CheckBox14")->isChecked());
        } catch (const std::exception &e) {
            MessageDlgAtMouse(QString::fromStdString(e.what()), mtError, {mbOK}, 0);
            return;
        }
        if (code.isEmpty())
            return;
        SetGenCell(StringGrid1, 1, r, code);
        list += QStringLiteral(",'") + code + QLatin1Char('\'');
        if (!kind.trimmed().isEmpty())
            SetGenCell(StringGrid1, 7, r, kind);
        if (!cpText.trimmed().isEmpty())
            SetGenCell(StringGrid1, 8, r, cpText);
        if (!obj.trimmed().isEmpty())
            SetGenCell(StringGrid1, 9, r, obj);
        start = (CPIsNumber ? code.mid(2, 6) : code.mid(5, 3)).toInt() + 1;
    }
}

void TLGenTmaTu::GenerateCurrentRowTma()
{
    const int r = StringGrid1->currentRow() + 1;
    if (r < 1 || !GenCell(StringGrid1, 1, r).trimmed().isEmpty())
        return;
    bool ok = false;
    const int cp = edit("Edit34")->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    QString code;
    try {
        NewTmaCode(edit("Edit33")->text(), cp, GetTmaList(StringGrid1), code, 0, false);
    } catch (const std::exception &e) {
        MessageDlgAtMouse(QString::fromStdString(e.what()), mtError, {mbOK}, 0);
        return;
    }
    SetGenCell(StringGrid1, 1, r, code);
    SetGenCell(StringGrid1, 7, r, edit("Edit32")->text());
    SetGenCell(StringGrid1, 8, r, edit("Edit34")->text());
    SetGenCell(StringGrid1, 9, r, edit("Edit35")->text());
}

void TLGenTmaTu::elementValues(int Col, bool FromElement)
{
    // Every row's element is checked first: a row the user added stops nothing halfway.
    if (FirstRowWithoutIndex(StringGrid1))
        return;
    if (!FromElement)
        for (int r = 1; r <= GenRowCount(StringGrid1); ++r) {
            const QString t = GenCell(StringGrid1, Col, r);
            bool ok = true;
            if (!t.isEmpty())
                t.trimmed().toDouble(&ok);
            if (!ok) {
                MessageDlgAtMouse(
                    QStringLiteral("Строка %1: «%2» не число.\r\nНичего не изменено.").arg(r).arg(t), mtError,
                    {mbOK}, 0);
                return;
            }
        }
    for (int r = 1; r <= GenRowCount(StringGrid1); ++r) {
        auto *live = dynamic_cast<TMyCompLive *>(GenRowElement(StringGrid1, sel(), r));
        if (FromElement) {
            if (Col == 5)
                SetGenCell(StringGrid1, 5, r, QString());
            if (live && (Col == 4 || (!live->TMA().isEmpty() && live->TMA().startsWith(QLatin1Char('0')))))
                SetGenCell(StringGrid1, Col, r, QString::number(live->OwnValue(), 'g', QLocale::FloatingPointShortest));
        } else if (live && !GenCell(StringGrid1, Col, r).isEmpty()) {
            live->SetOwnValue(GenCell(StringGrid1, Col, r).trimmed().toDouble());
        }
    }
}

bool TLGenTmaTu::Save()
{
    TGenSaveContext c;
    c.Sel = sel();
    c.NormSchemeCode = NormSchemeCode;
    c.Connected = GenMainConnected();
    c.AddToSigTable = AddToSigTable;
    const bool ok = SaveGenPage(StringGrid1, CurrentPage(), c);
    if (VScrollBox_)
        VScrollBox_->update();
    return ok;
}

// ---------------------------------------------------------------- grid tools

void TLGenTmaTu::askFind(const QString &Caption, const QString &Action, bool Replace, bool Radios,
                         bool ThreeRadios, bool &Accepted)
{
    TFRepl *f = FRepl();
    f->setWindowTitle(Caption);
    f->SetActionCaption(Action);
    for (QWidget *w : {static_cast<QWidget *>(f->Label3), static_cast<QWidget *>(f->Bevel2),
                       static_cast<QWidget *>(f->lbRepl)})
        w->setVisible(Replace);
    f->rbInHead->setVisible(Radios);
    f->rbInTeal->setVisible(Radios);
    f->rbAll->setVisible(Radios && ThreeRadios);
    if (!ThreeRadios && f->rbAll->isChecked())
        f->rbInHead->setChecked(true);
    f->lbFind->setMaxLength(StringGrid1->currentColumn() == 1 ? 8 : 32767);
    Accepted = ExecModal(f) == mrOk;
}

void TLGenTmaTu::FillColumn(int Mode)
{
    const int col = StringGrid1->currentColumn();
    const int row = StringGrid1->currentRow();
    if (col < 1 || row < 0)
        return;
    const QString value = GenCell(StringGrid1, col, row + 1);
    TFRepl *f = FRepl();
    bool ok = true;
    if (Mode == fmReplace) {
        askFind(QStringLiteral("Найти и заменить текст"), QStringLiteral("Заменить"), true, false, false, ok);
    } else if (Mode == fmAddText) {
        f->LTMA->setText(QStringLiteral("Текст :"));
        askFind(QStringLiteral("Добавить текст"), QStringLiteral("Добавить"), false, true, false, ok);
        f->LTMA->setText(QStringLiteral("Текст для поиска :"));
    }
    if (!ok)
        return;
    ::FillColumn(StringGrid1, col, value, TFillMode(Mode), f->lbFind->text(), f->lbRepl->text(),
                 f->rbInHead->isChecked());
}

void TLGenTmaTu::FilterRows(int Mode)
{
    const int col = StringGrid1->currentColumn();
    const int row = StringGrid1->currentRow();
    if (col < 0 || row < 0)
        return;
    TFRepl *f = FRepl();
    if (Mode >= flKeepMatching) {
        bool ok = false;
        if (Mode == flKeepMatching)
            askFind(QStringLiteral("Найти и оставить"), QStringLiteral("Оставить"), false, true, true, ok);
        else
            askFind(QStringLiteral("Найти и убрать"), QStringLiteral("Убрать"), false, true, true, ok);
        if (!ok)
            return;
    }
    const TFindPlace place = f->rbInTeal->isChecked() ? fpEnd : f->rbAll->isChecked() ? fpAnywhere : fpStart;
    ::FilterRows(StringGrid1, col, GenCell(StringGrid1, col, row + 1), TFilterMode(Mode), f->lbFind->text(),
                 place);
    const QSignalBlocker b(SpinEdit);
    SpinEdit->setValue(GenRowCount(StringGrid1));
}

void TLGenTmaTu::SortByColumn(int Col)
{
    if (Col < 1 || Col > 100)
        return;
    const bool down = ColSortDown[std::size_t(Col)] == 1;
    ColSortDown.fill(0);
    QString error;
    if (!SortGridByColumn(StringGrid1, Col, ColKind[std::size_t(Col)], down, &error)) {
        MessageDlgAtMouse(error, mtError, {mbOK}, 0);
        return;
    }
    ColSortDown[std::size_t(Col)] = down ? 0 : 1;
}

void TLGenTmaTu::StringGrid1Click()
{
    const int r = StringGrid1->currentRow() + 1;
    if (r < 1)
        return;
    int index = -1;
    if (!GenRowIndex(StringGrid1, r, index) || index < 0)
        return;
    const TGenPage page = CurrentPage();
    auto follow = [this, r](int Col, const char *Edit, const char *Grid, const char *Field) {
        const QString v = GenCell(StringGrid1, Col, r);
        if (v.isEmpty())
            return;
        if (Edit)
            edit(Edit)->setText(v);
        lookup(Grid).MoveTo(QLatin1String(Field), v);
    };
    if (page == gpTMA) {
        follow(7, "Edit32", "DBGridEh4", "KIND");
        follow(8, "Edit34", "DBGridEh5", "CP");
        follow(9, "Edit35", "DBGridEh6", "ID_OBJECT");
    } else if (page == gpNode) {
        follow(4, "Edit47", "DBGridEh7", "NODEID");
    } else if (page == gpSIM) {
        follow(5, nullptr, "dbgCIMBaseVoltage", "ID");
        follow(6, nullptr, "dbgCIMTFGroup", "ID");
        follow(8, nullptr, "dbgCIMVEqupment", "ID");
    }
    TMyControl *e = sel() && index < sel()->Count() ? sel()->Element(index) : nullptr;
    if (!e || !VScrollBox_)
        return;
    VScrollBox_->SetShape(e->Left() - 4, e->Top() - 4, e->Width() + 8, e->Height() + 8, 6);
    const int w = VScrollBox_->viewport()->width(), h = VScrollBox_->viewport()->height();
    if (check("CheckBox10")->isChecked() &&
        (e->Left() < 0 || e->Top() < 0 || e->Left() > w || e->Top() > h)) {
        TControlScrollBar *hb = VScrollBox_->HorzScrollBar(), *vb = VScrollBox_->VertScrollBar();
        hb->SetPosition(hb->Position() + (e->Left() - 4) - RoundHalfAway(w / 2.0));
        vb->SetPosition(vb->Position() + (e->Top() - 4) - RoundHalfAway(h / 2.0));
        VScrollBox_->viewport()->update();
    }
}

void TLGenTmaTu::StringGrid1DblClick()
{
    if (CurrentPage() != gpTMA || StringGrid1->currentColumn() != 1)
        return;
    const int r = StringGrid1->currentRow() + 1;
    int index = -1;
    if (!GenRowIndex(StringGrid1, r, index)) {
        MessageDlgAtMouse(QStringLiteral("'%1' is not a valid integer value").arg(GenCell(StringGrid1, 3, r)),
                          mtError, {mbOK}, 0);
        return;
    }
    TMyControl *e = sel() && index >= 0 && index < sel()->Count() ? sel()->Element(index) : nullptr;
    QString tma = e ? e->TMA() : QString();
    if (tma.isEmpty())
        tma = GenCell(StringGrid1, 1, r);
    TPickedSignal picked;
    if (!SelectTMAHook() || !SelectTMAHook()(QString::number(e ? e->MyKind() : 0), tma, picked))
        return;
    SetGenCell(StringGrid1, 1, r, picked.SelectedTMA);
    SetGenCell(StringGrid1, 2, r, picked.Name_TMA_);
    SetGenCell(StringGrid1, 7, r, picked.Kind_);
    SetGenCell(StringGrid1, 8, r, picked.CP_);
    SetGenCell(StringGrid1, 9, r, picked.ID_OBJECT_);
}

void TLGenTmaTu::memoDblClick(const QString &Line, bool Compose)
{
    const int r = StringGrid1->currentRow() + 1;
    if (r < 1)
        return;
    SetGenCell(StringGrid1, 2, r, Compose ? ComposeName(Line, GenCell(StringGrid1, 2, r)) : Line);
}

void TLGenTmaTu::ChangeNames()
{
    // Every connection's name, by number.
    QHash<QString, QString> names;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("select ID_OBJECT, CP, NAME from NAME_OBJECT order by ID_OBJECT"));
    if (!q.TuvakOpen())
        return;
    for (; !q.Eof(); q.Next())
        names.insert(q.FieldAsString(QStringLiteral("ID_OBJECT")), q.FieldAsString(QStringLiteral("NAME")));
    QString connection;
    for (int r = 1; r <= GenRowCount(StringGrid1); ++r) {
        if (GenCell(StringGrid1, 1, r).isEmpty())
            continue;
        const QString id = GenCell(StringGrid1, 9, r);
        if (!id.isEmpty() && id != QLatin1String("0")) {
            edit("Edit35")->setText(id);
            connection = names.value(id);
        }
        SetGenCell(StringGrid1, 2, r, NameWithConnection(GenCell(StringGrid1, 2, r), connection));
    }
}

bool TLGenTmaTu::HideRows()
{
    // Every row is checked first: a row the user added changes nothing.
    if (FirstRowWithoutIndex(StringGrid1))
        return false;
    for (int r = 1; r <= GenRowCount(StringGrid1); ++r)
        if (TMyControl *e = GenRowElement(StringGrid1, sel(), r))
            e->SetInvisible(true);
    return true;
}

void TLGenTmaTu::KeepRows()
{
    if (HideRows() && SelectInvisible)
        SelectInvisible();
}

void TLGenTmaTu::RemoveRows()
{
    if (HideRows() && UnSelectInvisible)
        UnSelectInvisible();
}

void TLGenTmaTu::LookupCimKey(int Row)
{
    auto *c = dynamic_cast<TMyComponent *>(GenRowElement(StringGrid1, sel(), Row));
    if (!c)
        return;
    TTuvakQuery q;
    q.SetSQLText(
        QStringLiteral("SELECT ID_VOLTAGE, ID_TYPE_FG, N_FG, ID_EQUIPMENT, NUM\nFROM CIM_CODE_EQUIPMENT\n"
                       "WHERE TMA = :TMA"));
    q.SetVariable(QStringLiteral("TMA"), c->TMA());
    if (!q.TuvakOpen() || q.Eof())
        return;
    for (int i = 0; i < 5; ++i)
        SetGenCell(StringGrid1, 5 + i, Row, QString::number(q.Field(i).AsInteger()));
}

void TLGenTmaTu::ExportToExcel(const QString &File)
{
    QString error;
    if (!ExportGridToXlsx(StringGrid1, ExcelFileName(File), &error))
        MessageDlgAtMouse(
            QStringLiteral("Файл \"%1\" не записан: %2.").arg(QDir::toNativeSeparators(File), error), mtError,
            {mbOK}, 0);
}

bool TLGenTmaTu::ImportFromExcel(const QString &File)
{
    QList<QStringList> rows;
    QString error;
    bool truncated = false;
    if (!ReadWorkbookRows(File, rows, &error, GenMaxSheetRows, &truncated)) {
        MessageDlgAtMouse(
            QStringLiteral("Файл \"%1\" не прочитан: %2.").arg(QDir::toNativeSeparators(File), error),
            mtError, {mbOK}, 0);
        return false;
    }
    const int left = ImportRowsToGrid(StringGrid1, rows);
    if (left > 0 || truncated)
        MessageDlgAtMouse(
            QStringLiteral("В файле \"%1\" слишком много строк: в таблицу вошли только первые %2.")
                .arg(QDir::toNativeSeparators(File))
                .arg(GenRowCount(StringGrid1)),
            mtWarning, {mbOK}, 0);
    return true;
}

bool TLGenTmaTu::eventFilter(QObject *o, QEvent *e)
{
    const QEvent::Type t = e->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease;
    if (mouse && o == StringGrid1->viewport()) {
        auto *m = static_cast<QMouseEvent *>(e);
        const auto cellAt = [this](const QPoint &p, int &Col, int &Row) {
            const QModelIndex i = StringGrid1->indexAt(p);
            Col = i.column();
            Row = i.row() + 1;
            return i.isValid();
        };
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            const Qt::KeyboardModifiers k = m->modifiers();
            int col = -1, row = -1;
            if ((k & (Qt::ControlModifier | Qt::ShiftModifier)) &&
                cellAt(m->position().toPoint(), col, row)) {
                GCol = col;
                GRow = row;
                FDragCopy = k & Qt::ControlModifier;
                FDragInc = k & Qt::ShiftModifier;
                StringGrid1->viewport()->setCursor(Qt::DragCopyCursor);
                if (FDragCopy && FDragInc && CurrentPage() == gpSIM)
                    LookupCimKey(row);
                return true;
            }
        } else if (e->type() == QEvent::MouseMove && (FDragCopy || FDragInc)) {
            int col = -1, row = -1;
            if (cellAt(m->position().toPoint(), col, row) && col > 0) {
                if (FDragCopy && (m->modifiers() & Qt::ControlModifier))
                    SetGenCell(StringGrid1, col, row, GenCell(StringGrid1, GCol, GRow));
                else if (FDragInc && (m->modifiers() & Qt::ShiftModifier) && row > 1)
                    SetGenCell(StringGrid1, col, row,
                               QString::number(GenCellInt(StringGrid1, col, row - 1, 0) + 1));
            }
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease && (FDragCopy || FDragInc)) {
            FDragCopy = FDragInc = false;
            StringGrid1->viewport()->unsetCursor();
            return true;
        }
    }
    if ((o == Memo1->viewport() || o == Memo2->viewport()) && e->type() == QEvent::MouseButtonDblClick) {
        const bool compose = o == Memo2->viewport();
        QPlainTextEdit *memo = compose ? Memo2 : Memo1;
        const QPoint p = static_cast<QMouseEvent *>(e)->position().toPoint();
        int line = 0, column = 0;
        MemoPosFromPoint(memo, p.x(), p.y(), line, column);
        memoDblClick(memo->document()->findBlockByNumber(line).text(), compose);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------- the one window

namespace
{
QPointer<TLGenTmaTu> &instance()
{
    static QPointer<TLGenTmaTu> w;
    return w;
}
} // namespace

TLGenTmaTu *LGenTmaTu()
{
    if (!instance()) {
        instance() = new TLGenTmaTu;
        // Destroyed at once on quitting: a later deletion would never come,
        // and the memos and bounds are kept by the destructor.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance().data(), [] { delete instance().data(); });
    }
    return instance();
}

bool LGenTmaTuExists()
{
    return !instance().isNull();
}
