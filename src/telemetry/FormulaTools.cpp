/*
 * Builds the small windows that help to enter and inspect a formula, and the hint text for one
 * word of it. The function list and the keypad leave the choice in their own widgets and end with
 * mrOk or mrNo, while the sign palette writes straight into the memo it was given and ignores
 * clicks until it has one. The component tree is read from the database level by level: Start
 * makes the root, and expanding a node reads its children once. The hint function touches no
 * window and gets parameter names through the lookup passed to it.
 */
#include "telemetry/FormulaTools.h"

#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "telemetry/DecimalField.h"
#include "telemetry/FormulaCompiler.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Both values sit in column 0 of a tree node: kAdr holds the parameter's address, kUpdated tells
// whether its children were already asked for.
constexpr int kAdr = Qt::UserRole, kUpdated = Qt::UserRole + 1;

// A number the formula can hold: "." is its only separator.
bool parseFloat(const QString &s)
{
    // The comma is ruled out before ReadDecimal sees the text, so "1,5" fails here whatever that
    // reader accepts, while "1.5" is left to it.
    return !s.contains(u',') && ReadDecimal(s).has_value();
}

} // namespace

// ------------------------------------------------------------ TSelFunction

TSelFunction::TSelFunction(QWidget *owner) : TMForm(owner)
{
    setObjectName(QStringLiteral("SelFunction"));
    setWindowTitle(QStringLiteral("Выбор функции"));
    auto *v = new QVBoxLayout(this);
    L_Func = new QListWidget;
    L_Func->setObjectName(QStringLiteral("L_Func"));
    // Sorting makes a row's position differ from its index in FunctTable, so a row may only be
    // traced back to the table by its name.
    L_Func->setSortingEnabled(true);
    for (const TExpositionFunct &f : FunctTable)
        L_Func->addItem(QString::fromLatin1(f.Name));
    // The signal is connected further down, so this selection fires nothing; the direct
    // L_FuncClick call near the end fills the labels for the first row.
    L_Func->setCurrentRow(0);
    L_Function = new QLabel;
    L_Help = new QLabel;
    L_Help->setWordWrap(true);
    L_Help->setMinimumHeight(48);
    B_Ok = new QPushButton(QStringLiteral("Применить"));
    B_Cancel = new QPushButton(QStringLiteral("Прервать"));
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(B_Ok);
    h->addWidget(B_Cancel);
    v->addWidget(L_Func, 1);
    v->addWidget(L_Function);
    v->addWidget(L_Help);
    v->addLayout(h);
    connect(L_Func, &QListWidget::currentRowChanged, this, [this] { L_FuncClick(); });
    connect(L_Func, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
    connect(B_Ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(B_Cancel, &QPushButton::clicked, this, [this] { done(mrNo); });
    L_FuncClick();
    AfterConstruction();
}

// Shows the two descriptions of the current function. Without a current row, or with a name the
// table does not know, the labels keep their text.
void TSelFunction::L_FuncClick()
{
    const QListWidgetItem *item = L_Func->currentItem();
    const int f = item ? FunctionIndex(item->text()) : -1;
    if (f < 0)
        return;
    L_Function->setText(QString::fromUtf8(FunctTable[f].LittleComment));
    L_Help->setText(QString::fromUtf8(FunctTable[f].BigComment));
}

// ------------------------------------------------------------ TSelDigit

TSelDigit::TSelDigit(QWidget *owner) : TMForm(owner)
{
    setObjectName(QStringLiteral("SelDigit"));
    setWindowTitle(QStringLiteral("Ввод числа"));
    auto *v = new QVBoxLayout(this);
    E_Digit = new QLineEdit;
    // Read-only stops typing but not setText, so text comes in only through B_DigitClick and its
    // check of the point.
    E_Digit->setReadOnly(true);
    v->addWidget(E_Digit);
    auto *keys = new QGridLayout;
    for (int d = 0; d < 10; ++d) {
        B_[d] = new QPushButton(QString::number(d));
        B_[d]->setObjectName(QStringLiteral("B_%1").arg(d));
        // Keys 1 to 9 fill three rows of three and 0 opens the fourth: 5 gives pos 4, row 1,
        // column 1; 0 gives pos 9, row 3, column 0. Columns 1 and 2 of that last row are left for
        // the point and the clear key.
        const int pos = d == 0 ? 9 : d - 1;
        keys->addWidget(B_[d], pos / 3, pos % 3);
        connect(B_[d], &QPushButton::clicked, this, [this, d] { B_DigitClick(QString::number(d)); });
    }
    B_Pointer = new QPushButton(QStringLiteral("."));
    keys->addWidget(B_Pointer, 3, 1);
    connect(B_Pointer, &QPushButton::clicked, this, [this] { B_DigitClick(QStringLiteral(".")); });
    B_Clear = new QPushButton(QStringLiteral("Очистить"));
    keys->addWidget(B_Clear, 3, 2);
    connect(B_Clear, &QPushButton::clicked, E_Digit, &QLineEdit::clear);
    v->addLayout(keys);
    B_Ok = new QPushButton(QStringLiteral("Применить"));
    B_Ok->setEnabled(false);
    B_Cancel = new QPushButton(QStringLiteral("Прервать"));
    auto *h = new QHBoxLayout;
    h->addWidget(B_Ok);
    h->addWidget(B_Cancel);
    v->addLayout(h);
    // Runs on every change, clearing included, so the button can be pressed only while the field
    // holds a number parseFloat accepts.
    connect(E_Digit, &QLineEdit::textChanged, this, [this](const QString &t) { B_Ok->setEnabled(parseFloat(t)); });
    connect(B_Ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(B_Cancel, &QPushButton::clicked, this, [this] { done(mrNo); });
    AfterConstruction();
}

// Digits are appended unchecked. A point is first tried on a copy of the text: after "1.2" the
// trial is "1.2.", which is no number, so the key does nothing.
void TSelDigit::B_DigitClick(const QString &Key)
{
    if (Key == u"." && !parseFloat(E_Digit->text() + Key))
        return;
    E_Digit->setText(E_Digit->text() + Key);
}

// ------------------------------------------------------------ TFZnak

TFZnak::TFZnak(QWidget *owner) : TMForm(owner)
{
    setObjectName(QStringLiteral("FZnak"));
    setWindowTitle(QStringLiteral("Выбор знака или скобки"));
    // Set before the window is first shown, because changing the flags of a visible window hides
    // it.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    auto *v = new QVBoxLayout(this);
    // Each inner list becomes one toolbar of caption and tooltip pairs; a pair with an empty
    // caption stands for a separator and makes no button.
    const std::initializer_list<std::pair<const char *, const char *>> rows[] = {
        {{"+", "Плюс"}, {"-", "Минус "}, {"*", "Умножить "}, {"/", "Разделить "}, {"", ""},
         {"(", "Открывающая скобка "}, {")", "Закрывающая скобка"}},
        {{"<", "Меньше"}, {"=", "Равно"}, {">", "Больше"}, {"<=", "Меньше или равно"}, {">=", "Больше или равно"},
         {"<>", "Не равно"}},
        {{"|", "Логическое или"}, {"&", "Логическое и"}, {"~", "Логическое нет"}, {"", ""},
         {";", "Разделитель между операндами в функции IF"}},
    };
    for (const auto &row : rows) {
        auto *bar = new QToolBar;
        for (const auto &b : row) {
            if (!*b.first) {
                bar->addSeparator();
                continue;
            }
            auto *t = new QToolButton;
            const QString caption = QString::fromUtf8(b.first);
            // A single "&" in a button text marks a shortcut letter and is not drawn, so it is
            // doubled for display. The click passes the undoubled caption, and the formula gets
            // one "&".
            t->setText(caption == u"&" ? QStringLiteral("&&") : caption);
            t->setToolTip(QString::fromUtf8(b.second));
            t->setMinimumWidth(28);
            bar->addWidget(t);
            Buttons << t;
            connect(t, &QToolButton::clicked, this, [this, caption] { SelToolBtnClick(caption); });
        }
        v->addWidget(bar);
    }
    AfterConstruction();
}

// The memo is not owned. The QPointer turns null when the memo is destroyed, and later clicks then
// do nothing.
void TFZnak::setFormula(QPlainTextEdit *Memo)
{
    FmFormula = Memo;
}

void TFZnak::SelToolBtnClick(const QString &Caption)
{
    if (!FmFormula || Caption.isEmpty())
        return;
    // Brackets go in bare and other signs get a blank on each side, so "<=" is inserted as " <= ".
    const QString text = Caption.startsWith(u'(') || Caption.startsWith(u')')
                             ? Caption
                             : QLatin1Char(' ') + Caption + QLatin1Char(' ');
    // The sign goes to the end of the formula wherever the cursor stood. Moving the cursor also
    // drops a selection, which insertPlainText would otherwise replace.
    FmFormula->moveCursor(QTextCursor::End);
    FmFormula->insertPlainText(text);
}

// ------------------------------------------------------------ TFViewParts

TFViewParts::TFViewParts(QWidget *owner) : TMForm(owner)
{
    setObjectName(QStringLiteral("FViewParts"));
    setWindowTitle(QStringLiteral("Составные расчёта"));
    auto *v = new QVBoxLayout(this);
    Balans = new QTreeWidget;
    Balans->setObjectName(QStringLiteral("Balans"));
    Balans->setHeaderHidden(true);
    // With this policy Qt builds the context menu from the actions added to the tree, so no menu
    // object or handler is needed.
    Balans->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *all = new QAction(QStringLiteral("Описание выделенного сигнала"), Balans);
    all->setObjectName(QStringLiteral("AllOfTMA"));
    Balans->addAction(all);
    v->addWidget(Balans);
    resize(360, 420);
    connect(all, &QAction::triggered, this, [this] { BalansDblClick(); });
    connect(Balans, &QTreeWidget::itemDoubleClicked, this, [this] { BalansDblClick(); });
    connect(Balans, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *i) { ReadChildren(i); });
    AfterConstruction();
}

// LogTMA and NameTMA must be set before the call, since the root takes its address and caption
// from them. A repeated call drops the old tree and reads anew.
void TFViewParts::Start()
{
    Balans->clear();
    auto *root = new QTreeWidgetItem(Balans, {NameTMA});
    root->setData(0, kAdr, LogTMA);
    root->setData(0, kUpdated, false);
    // Read before expanding, so that there are children to show. A further call through
    // itemExpanded finds kUpdated set and returns at once.
    ReadChildren(root);
    root->setExpanded(true);
}

// Chooses the query by the first digit of the address; a node whose digit has no query simply ends
// up without children.
void TFViewParts::ReadChildren(QTreeWidgetItem *Node)
{
    if (!Node || Node->data(0, kUpdated).toBool())
        return;
    // Marked before the query runs, so an empty or failed read is not repeated at the next
    // expansion; only Start makes fresh nodes.
    Node->setData(0, kUpdated, true);
    // Removes the placeholder child. takeChildren only detaches the items, so they have to be
    // deleted here.
    qDeleteAll(Node->takeChildren());
    const QString adr = Node->data(0, kAdr).toString();
    // Each text completes the subquery below: for an address starting with 4 it becomes SELECT
    // D_TMA FROM DIFFERENC_TMA WHERE DIFFERENC_TMA.TMA = :ADR. The outer "=" accepts one row from
    // it at most.
    static const std::pair<QChar, const char *> sources[] = {{u'4', "D_TMA FROM DIFFERENC_TMA WHERE DIFFERENC_TMA"},
                                                            {u'6', "I_TMA FROM INTEGRAL_TMA WHERE INTEGRAL_TMA"},
                                                            {u'7', "A_TMA FROM AVERAGE_TMA WHERE AVERAGE_TMA"}};
    QString sql;
    for (const auto &s : sources)
        if (adr.startsWith(s.first))
            sql = QStringLiteral("SELECT MAIN.TMA ADDRESS, MAIN.NAME NM FROM MAIN WHERE MAIN.TMA = (SELECT %1.TMA = "
                                 ":ADR)")
                      .arg(QLatin1String(s.second));
    // The join drops BALANS rows whose TMA is not in MAIN. A parameter used twice in the program
    // gives two nodes, in the order of NUM.
    if (adr.startsWith(u'8'))
        sql = QStringLiteral("SELECT MAIN.TMA ADDRESS, MAIN.NAME NM FROM BALANS, MAIN WHERE BALANS.BAL_CODE = :ADR "
                             "AND BALANS.TMA = MAIN.TMA ORDER BY BALANS.NUM");
    if (sql.isEmpty())
        return;
    TTuvakQuery q;
    q.SetSQLText(sql);
    q.SetVariable(QStringLiteral("ADR"), adr);
    if (!q.TuvakOpen())
        return;
    for (; !q.Eof(); q.Next()) {
        const QString a = q.Field(QStringLiteral("ADDRESS")).AsString();
        auto *child = new QTreeWidgetItem(Node, {q.Field(QStringLiteral("NM")).AsString()});
        child->setData(0, kAdr, a);
        // Not read yet. For the addresses tested below, a dummy child gives the node its expander,
        // and ReadChildren deletes it on opening.
        child->setData(0, kUpdated, false);
        child->setToolTip(0, a);
        // Computed and integral components have components of their own.
        if (a.startsWith(u'8') || a.startsWith(u'6'))
            new QTreeWidgetItem(child, {QStringLiteral("Fiction")});
    }
}

// Serves both the double click and the menu action, and so works from the current item. No message
// appears when the joined query finds no row.
void TFViewParts::BalansDblClick()
{
    const QTreeWidgetItem *node = Balans->currentItem();
    if (!node)
        return;
    const QString adr = node->data(0, kAdr).toString();
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT MAIN.NAME NM_MAIN, NAME_CP.NAME NM_CP FROM NAME_CP, MAIN "
                                "WHERE MAIN.TMA = :TMA AND MAIN.CP = NAME_CP.CP"));
    q.SetVariable(QStringLiteral("TMA"), adr);
    if (!q.TuvakOpen() || q.Eof())
        return;
    MessageDlgAtMouse(QStringLiteral(" Выбран элемент :\n\rНазвание : ") + q.Field(QStringLiteral("NM_MAIN")).AsString() +
                          QStringLiteral("\n\rИмя КП    : ") + q.Field(QStringLiteral("NM_CP")).AsString() +
                          QStringLiteral("\n\rАдрес       : ") + adr,
                      mtInformation, {mbOK}, 0);
}

// ------------------------------------------------------------ the memo hint

QString FormulaHintFor(const QString &Text, int Pos, const std::function<QString(const QString &)> &Lookup)
{
    const QString fixed = QStringLiteral("Здесь записана формула дорасчёта.");
    if (Pos < 0 || Pos >= Text.size())
        return fixed;
    // "@" belongs to a word so that a reference stays whole, and "," and "." so that a decimal
    // does. Only Latin letters count; a Cyrillic one ends the word.
    auto inWord = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'@' ||
               c == u',' || c == u'.';
    };
    // Widens to the range from a up to but not including b. In "A + @4001" with Pos 6, a goes back
    // to 4 and b on to 9, giving "@4001".
    int a = Pos, b = Pos;
    while (a > 0 && inWord(Text[a - 1]))
        --a;
    while (b < Text.size() && inWord(Text[b]))
        ++b;
    // Without this test a blank right after a word would show that word's hint, because the walk
    // to the left starts from the character before Pos.
    if (!inWord(Text[Pos]))
        return fixed;
    const QString word = Text.mid(a, b - a);
    if (word.isEmpty())
        return fixed;
    const int f = FunctionIndex(word);
    if (f >= 0)
        return QString::fromUtf8(FunctTable[f].BigComment);
    if (word.startsWith(u'@')) {
        // The lookup gets the address without "@". A missing lookup and an empty name both lead to
        // the text for an unknown number.
        const QString name = Lookup ? Lookup(word.mid(1)) : QString();
        return name.isEmpty() ? QStringLiteral("Неизвестный (неправильный) номер TMA.") : name;
    }
    // Only the first character decides here; the word is not parsed as a number.
    const QChar c = word.front();
    if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.')
        return QStringLiteral("Это просто число!");
    return fixed;
}
