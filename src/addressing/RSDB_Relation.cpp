/*
 * Pairs the reference lists of our server with those of another one, and uses the pairs to compare
 * parameter names and to edit parameter ranges on both. OpenSession stores the remote session and
 * fills two trees per kind. Linking changes only the item data of our tree, and Apply later writes
 * it to RSDB_RELATIONS, whereas adding a row or equalising names commits to the remote server at
 * once. The compare and range pages take their lists from the linked rows in the trees, including
 * links not yet applied.
 */
#include "addressing/RSDB_Relation.h"

#include "addressing/AddrControls.h"
#include "editor/Srv.h"
#include "foundation/ErrorOra.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbHelpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace
{

const QString CRLF = QStringLiteral("\r\n");

// The kinds of numbers and where each lives; the only identifiers the
// statements are built from.
struct TKind {
    // Page, OwnCaption and Duplicate are shown to the user and hold Cyrillic, so they go through
    // q(). The other fields are ASCII identifiers pasted into SQL, since a table or column name
    // cannot be a bind variable.
    const char *Table, *Key, *Name, *Page, *OwnCaption, *Duplicate;
};
// The position in this array is the kind's code: it indexes FPairs and is stored as CODE_PARA.
// Reordering the entries would make stored pairs point to the wrong kind.
const TKind kKinds[5] = {
    {"MAP", "IDMNEMO", "LONG_NAME", "Индексы мнемосхем", "Мнемосхемы на нашем сервере", ""},
    {"LAYERS", "CODE", "NAME", "Слои элем.", "Слои элементов на нашем сервере",
     "Указанный код слоя уже задействован!"},
    {"NAME_CP", "CP", "NAME", "Коды КП", "КП на нашем сервере", "Указанный код КП уже задействован!"},
    {"NAME_KND", "KIND", "NAME", "Коды групп", "Группы оборудования и сигналов на нашем сервере",
     "Указанный код вида уже задействован!"},
    {"COLORS", "CODE_", "NAME_", "Цвета элем.", "Цвета элементов на нашем сервере",
     "Указанный код цвета уже задействован!"},
};
// Page order and the order pairs are written in.
const int kPageOrder[5] = {0, 1, 4, 2, 3};
// Changes only the sequence of the INSERTs; the value stored as CODE_PARA is the kind's code, not
// its place here.
const int kSaveOrder[5] = {0, 2, 1, 3, 4};

// Decodes the plain char literals above as UTF-8; reading them as Latin-1 would garble the
// captions.
QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// Restores the cursor in the destructor, so an early return or an exception cannot leave the wait
// cursor on.
struct TBusyCursor {
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Null while FOracleBase does not exist, which callers that write must check. SaveTMARanges also
// compares against this pointer to recognise our own server.
TOracleSession *own()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

// Range cells: digits only, at most the bound's width.
class TRangeDelegate : public QStyledItemDelegate
{
public:
    // digits comes from FTMANumCount, so a cell takes at most 3 or 6 characters, and a full 999999
    // still fits an int when SaveTMARanges parses it.
    TRangeDelegate(int digits, QObject *parent) : QStyledItemDelegate(parent), FDigits(digits) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setValidator(new TDecimalDigits(e));
        e->setMaxLength(FDigits);
        return e;
    }

private:
    int FDigits;
};

} // namespace

// The order matters: FTMANumCount is set before buildRangePage reads it for headings and cell
// width, and loadTypes runs after the pages exist because it fills the range grid.
TfmRSDB_Relation::TfmRSDB_Relation(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmRSDB_Relation"));
    setWindowTitle(QStringLiteral("Соответствие параметров"));
    FTMANumCount = CPIsNumber ? 6 : 3;
    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    tbApply = new QPushButton(QStringLiteral("Применить"), this);
    tbApply->setObjectName(QStringLiteral("tbApply"));
    tbClose = new QPushButton(QStringLiteral("Закрыть"), this);
    tbClose->setObjectName(QStringLiteral("tbClose"));
    stLServerName = new QLabel(this);
    stLServerName->setObjectName(QStringLiteral("stLServerName"));
    bar->addWidget(tbApply);
    bar->addWidget(tbClose);
    bar->addWidget(new QLabel(QStringLiteral("Сторонний сервер:  "), this));
    bar->addWidget(stLServerName, 1);
    top->addLayout(bar);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    for (int code : kPageOrder)
        PageControl->addTab(buildPairPage(code, q(kKinds[code].OwnCaption)), q(kKinds[code].Page));
    PageControl->addTab(buildComparePage(), QStringLiteral("Сравнить ТМА"));
    PageControl->addTab(buildRangePage(), QStringLiteral("Резервировать ТМА"));
    PageControl->setCurrentIndex(0);
    top->addWidget(PageControl, 1);
    connect(tbApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(tbClose, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the tabs are added and the first is selected, so building the form does not
    // trigger pageChanged.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    loadTypes();
    resize(900, 560);
}

// accept and reject both end here. The buttons depend on the selected rows, so they are switched
// off for the next showing until a row is picked again.
void TfmRSDB_Relation::done(int result)
{
    for (TPairPage &p : FPairs)
        for (QPushButton *b : {p.Link, p.Unlink, p.Add})
            b->setEnabled(false);
    QDialog::done(result);
}

// The session's object name is the key of the pairs in RSDB_RELATIONS; renaming the session would
// hide the pairs stored under the old name.
QString TfmRSDB_Relation::serverName() const
{
    return FRemoteSession ? FRemoteSession->objectName() : QString();
}

// Builds the page for one kind: our tree on the left, the remote tree on the right, the buttons
// between. The handlers capture the code and look the page up in FPairs when they run.
QWidget *TfmRSDB_Relation::buildPairPage(int code, const QString &ownCaption)
{
    TPairPage &p = FPairs[std::size_t(code)];
    p.Code = code;
    p.Page = new QWidget;
    p.Page->setObjectName(QStringLiteral("tsKind%1").arg(code));
    auto *l = new QHBoxLayout(p.Page);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(ownCaption, p.Page));
    p.Own = new QTreeWidget(p.Page);
    p.Own->setObjectName(QStringLiteral("lvOwn%1").arg(code));
    p.Own->setHeaderLabels({QStringLiteral("Название"), QStringLiteral("ID наш"), QStringLiteral("ID эксп")});
    p.Own->setRootIsDecorated(false);
    left->addWidget(p.Own);
    auto *mid = new QVBoxLayout;
    p.Link = new QPushButton(QStringLiteral("Установить связь"), p.Page);
    p.Unlink = new QPushButton(QStringLiteral("Разорвать связь"), p.Page);
    p.Add = new QPushButton(QStringLiteral("Добавить"), p.Page);
    mid->addStretch(1);
    for (QPushButton *b : {p.Link, p.Unlink, p.Add}) {
        b->setEnabled(false);
        mid->addWidget(b);
    }
    // Mnemoschemes, kind 0, get no link-all button and are paired one at a time.
    if (code != 0) {
        p.LinkAll = new QPushButton(QStringLiteral("Установить связь для всех"), p.Page);
        mid->addWidget(p.LinkAll);
        connect(p.LinkAll, &QPushButton::clicked, this, [this, code] { LinkAll(code); });
    }
    mid->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("На стороннем сервере"), p.Page));
    p.Remote = new QTreeWidget(p.Page);
    p.Remote->setObjectName(QStringLiteral("lvRemote%1").arg(code));
    p.Remote->setHeaderLabels(
        {QStringLiteral("Название"), code == 2 ? QStringLiteral("Код") : QStringLiteral("Индекс")});
    p.Remote->setRootIsDecorated(false);
    right->addWidget(p.Remote);
    l->addLayout(left, 1);
    l->addLayout(mid);
    l->addLayout(right, 1);

    // Both signals are needed: clicking the row that is already current raises no
    // currentItemChanged, yet it must bring back the linked remote row and the button states after
    // a click in the remote tree. A click on a new row just runs ownSelected twice with the same
    // result.
    connect(p.Own, &QTreeWidget::itemClicked, this, [this, code] { ownSelected(code); });
    connect(p.Own, &QTreeWidget::currentItemChanged, this, [this, code] { ownSelected(code); });
    // A remote row picked by hand is a candidate for a new link, so Link needs a current row on
    // our side, and Unlink waits until our row is selected again.
    connect(p.Remote, &QTreeWidget::itemClicked, this, [this, code] {
        TPairPage &pg = FPairs[std::size_t(code)];
        pg.Link->setEnabled(pg.Own->currentItem() != nullptr);
        pg.Unlink->setEnabled(false);
    });
    // A double click bypasses the button states, so LinkSelected checks for itself that both rows
    // exist.
    connect(p.Remote, &QTreeWidget::itemDoubleClicked, this, [this, code] { LinkSelected(code); });
    connect(p.Link, &QPushButton::clicked, this, [this, code] { LinkSelected(code); });
    connect(p.Unlink, &QPushButton::clicked, this, [this, code] { Unlink(code); });
    connect(p.Add, &QPushButton::clicked, this, [this, code] { AddSelected(code); });
    return p.Page;
}

// lNoDiff and the grid take turns in the same place: CompareTMA shows the label when the names
// agree and the grid when they differ.
QWidget *TfmRSDB_Relation::buildComparePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsCompare"));
    auto *l = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Общие мнемосхемы"), page));
    lvCommonMnemo = new QTreeWidget(page);
    lvCommonMnemo->setObjectName(QStringLiteral("lvCommonMnemo"));
    lvCommonMnemo->setHeaderLabels({QStringLiteral("Название")});
    lvCommonMnemo->setRootIsDecorated(false);
    left->addWidget(lvCommonMnemo);
    l->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    bRefresh = new QPushButton(QStringLiteral("Обновить"), page);
    bEqualOne = new QPushButton(QStringLiteral("Приравнять для выбранного"), page);
    bEqualAll = new QPushButton(QStringLiteral("Приравнять для всех"), page);
    for (QPushButton *b : {bRefresh, bEqualOne, bEqualAll})
        buttons->addWidget(b);
    right->addLayout(buttons);
    lNoDiff = new QLabel(QStringLiteral("Несоответствий ТМА не обнаружено"), page);
    lNoDiff->setObjectName(QStringLiteral("lNoDiff"));
    lNoDiff->setAlignment(Qt::AlignCenter);
    lNoDiff->setVisible(false);
    sgRelTMA = new QTableWidget(1, 4, page);
    sgRelTMA->setObjectName(QStringLiteral("sgRelTMA"));
    sgRelTMA->setHorizontalHeaderLabels({QStringLiteral("ТМА наш"), QStringLiteral("Наименование наше"),
                                         QStringLiteral("ТМА стор."), QStringLiteral("Наименование стор.")});
    sgRelTMA->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right->addWidget(lNoDiff);
    right->addWidget(sgRelTMA, 1);
    l->addLayout(right, 3);
    // Choosing a mnemoscheme starts the comparison at once. listCommon selects the first row, so
    // opening the page already runs it.
    connect(lvCommonMnemo, &QTreeWidget::currentItemChanged, this, [this] { CompareTMA(); });
    connect(bRefresh, &QPushButton::clicked, this, [this] { CompareTMA(); });
    connect(bEqualOne, &QPushButton::clicked, this, [this] { EqualiseSelected(); });
    connect(bEqualAll, &QPushButton::clicked, this, [this] { EqualiseAll(); });
    return page;
}

QWidget *TfmRSDB_Relation::buildRangePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsRange"));
    auto *l = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Общие КП"), page));
    lvCommonCP = new QTreeWidget(page);
    lvCommonCP->setObjectName(QStringLiteral("lvCommonCP"));
    lvCommonCP->setHeaderLabels({QStringLiteral("Название")});
    lvCommonCP->setRootIsDecorated(false);
    left->addWidget(lvCommonCP);
    l->addLayout(left, 1);
    sgTMARange = new QTableWidget(0, 3, page);
    sgTMARange->setObjectName(QStringLiteral("sgTMARange"));
    const QString digits = FTMANumCount == 6 ? QStringLiteral("6 цифр") : QStringLiteral("3 цифры");
    sgTMARange->setHorizontalHeaderLabels({QStringLiteral("Тип"), QStringLiteral("От (%1)").arg(digits),
                                           QStringLiteral("До (%1)").arg(digits)});
    // setItemDelegate does not take ownership, so the grid is made the delegate's parent and
    // deletes it.
    sgTMARange->setItemDelegate(new TRangeDelegate(FTMANumCount, sgTMARange));
    sgTMARange->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    l->addWidget(sgTMARange, 2);
    connect(lvCommonCP, &QTreeWidget::currentItemChanged, this, [this] { LoadRanges(); });
    return page;
}

// Adds one grid row per parameter type, once, from the constructor. Without a connection the grid
// keeps no rows, and LoadRanges and SaveTMARanges then have nothing to loop over.
void TfmRSDB_Relation::loadTypes()
{
    TTuvakDataSet ds;
    ds.SetSQLText(QStringLiteral("SELECT ID_TYPE, NAME FROM NAME_TYPE WHERE ID_TYPE>=0 ORDER BY ID_TYPE"));
    if (!ds.Session || !ds.Session->Connected() || !ds.TuvakOpen())
        return;
    for (; !ds.Eof(); ds.Next()) {
        const int r = sgTMARange->rowCount();
        sgTMARange->insertRow(r);
        auto *type = new QTableWidgetItem(ds.FieldAsString(QStringLiteral("ID_TYPE")) +
                                          QStringLiteral(" - ") + ds.FieldAsString(QStringLiteral("NAME")));
        // The type number is kept as data because the cell's text also carries the name; loading
        // and saving ranges match on this number.
        type->setData(Qt::UserRole, ds.FieldAsInteger(QStringLiteral("ID_TYPE")));
        type->setFlags(type->flags() & ~Qt::ItemIsEditable);
        sgTMARange->setItem(r, 0, type);
        sgTMARange->setItem(r, 1, new QTableWidgetItem);
        sgTMARange->setItem(r, 2, new QTableWidgetItem);
    }
}

// The session is stored first because serverName, used by fillOwn, and fillRemote both read it. A
// failed remote read stops the loop and returns false, leaving the later kinds as they were; a
// failed own read does not stop it.
bool TfmRSDB_Relation::OpenSession(TOracleSession *ASession)
{
    FRemoteSession = ASession;
    ShowDBErrors = true;
    for (int code : {0, 2, 1, 3, 4})
        if (!fillOwn(code) || !fillRemote(code))
            return false;
    PageControl->setCurrentIndex(0);
    return true;
}

// Reads our rows with their stored links. The server and kind conditions stand in the join's ON
// part, since in a WHERE they would drop the rows that have no link. Such rows come back with
// LINK_ID -1.
bool TfmRSDB_Relation::fillOwn(int code)
{
    const TKind &k = kKinds[code];
    TPairPage &p = FPairs[std::size_t(code)];
    p.Own->clear();
    TTuvakDataSet ds;
    const QString key = QLatin1String(k.Key), name = QLatin1String(k.Name);
    // For layers this becomes "SELECT T.CODE, T.NAME, ... FROM LAYERS T". Mnemoschemes also read
    // MNM_NAME, which AddSelected copies to the remote server.
    ds.SetSQLText(
        QStringLiteral("SELECT T.%1, %2T.%3, COALESCE(R.LINK_VALUE,-1) LINK_ID FROM %4 T\n"
                       "LEFT JOIN RSDB_RELATIONS R ON R.RSDB_NAME=:RSDB AND R.CODE_PARA=:CODE "
                       "AND R.OUR_VALUE=T.%1\nORDER BY T.%3")
            .arg(key, code == 0 ? QStringLiteral("T.MNM_NAME, ") : QString(), name, QLatin1String(k.Table)));
    ds.SetVariable(QStringLiteral("RSDB"), serverName());
    ds.SetVariable(QStringLiteral("CODE"), code);
    if (!ds.TuvakOpen())
        return true; // reported; the list stays empty
    for (; !ds.Eof(); ds.Next()) {
        auto *it = new QTreeWidgetItem(p.Own);
        const int id = ds.FieldAsInteger(key);
        const int link = ds.FieldAsInteger(QStringLiteral("LINK_ID"));
        it->setText(0, ds.FieldAsString(name));
        it->setText(1, QString::number(id));
        it->setText(2, link >= 0 ? QString::number(link) : QString());
        it->setData(0, KeyRole, id);
        // Zero is a valid linked key; no link is stored as -1, and the code that reads LinkRole
        // tests for a negative value.
        it->setData(0, LinkRole, link >= 0 ? link : -1);
        if (code == 0)
            it->setData(0, MnmNameRole, ds.FieldAsString(QStringLiteral("MNM_NAME")));
    }
    return true;
}

// Refills the remote tree of one kind. The old items are deleted first, so pointers to them must
// not be kept across this call, and after a failure the tree may be empty or partly filled.
bool TfmRSDB_Relation::fillRemote(int code)
{
    const TKind &k = kKinds[code];
    TPairPage &p = FPairs[std::size_t(code)];
    p.Remote->clear();
    TOracleQuery rq;
    rq.Session = FRemoteSession;
    rq.SetSQLText(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2")
                      .arg(QLatin1String(k.Key), QLatin1String(k.Name), QLatin1String(k.Table)));
    try {
        // A missing connection is thrown as an error too, so it ends in the same message, with the
        // server's name and the SQL, as a failed query.
        if (!FRemoteSession || !FRemoteSession->Connected())
            throw EOracleError(oeNotReachable, QStringLiteral("ORA-12545: нет соединения"));
        rq.Execute();
        for (; !rq.Eof(); rq.Next()) {
            auto *it = new QTreeWidgetItem(p.Remote);
            it->setText(0, rq.FieldAsString(QLatin1String(k.Name)));
            it->setText(1, rq.FieldAsString(QLatin1String(k.Key)));
            it->setData(0, KeyRole, rq.FieldAsInteger(QLatin1String(k.Key)));
        }
    } catch (const std::exception &e) {
        ShowErrorDetails(
            QStringLiteral("Не удалось прочитать данные стороннего сервера \"%1\".").arg(serverName()) +
                CRLF + ExceptionText(e),
            rq.SQLText());
        return false;
    }
    return true;
}

// Shows the remote partner of our selected row and sets the buttons. If our row holds link 7 but
// the remote list has no key 7, nothing is found, and both Unlink and Add are enabled.
void TfmRSDB_Relation::ownSelected(int code)
{
    TPairPage &p = FPairs[std::size_t(code)];
    QTreeWidgetItem *o = p.Own->currentItem();
    // The previous partner is dropped first, so a row without a link does not leave another row's
    // partner highlighted.
    p.Remote->setCurrentItem(nullptr);
    p.Remote->clearSelection();
    QTreeWidgetItem *found = nullptr;
    if (o) {
        const int link = o->data(0, LinkRole).toInt();
        for (int i = 0; i < p.Remote->topLevelItemCount() && !found; ++i)
            if (link >= 0 && p.Remote->topLevelItem(i)->data(0, KeyRole).toInt() == link)
                found = p.Remote->topLevelItem(i);
        if (found)
            p.Remote->setCurrentItem(found);
    }
    // Selecting the partner from code raises no itemClicked, so Link stays off until the user
    // clicks a remote row.
    p.Link->setEnabled(false);
    p.Unlink->setEnabled(o && o->data(0, LinkRole).toInt() >= 0);
    p.Add->setEnabled(o && !found);
}

// Changes only the tree; the pair reaches the database when Apply runs SavePairs. An earlier link
// of the row is replaced.
void TfmRSDB_Relation::LinkSelected(int code)
{
    TPairPage &p = FPairs[std::size_t(code)];
    QTreeWidgetItem *o = p.Own->currentItem();
    QTreeWidgetItem *r = p.Remote->currentItem();
    if (!o || !r)
        return;
    const int key = r->data(0, KeyRole).toInt();
    o->setText(2, QString::number(key));
    o->setData(0, LinkRole, key);
}

// With -1 the row is skipped by SavePairs, which first deletes the server's stored pairs, so the
// old pair is gone after Apply.
void TfmRSDB_Relation::Unlink(int code)
{
    if (QTreeWidgetItem *o = FPairs[std::size_t(code)].Own->currentItem()) {
        o->setText(2, QString());
        o->setData(0, LinkRole, -1);
    }
}

// Links rows whose names match and leaves the links of the others alone. Among our rows of equal
// name only the first is linked. If two remote rows share a name, with keys 4 and then 9, both hit
// that same row and it ends with 9.
void TfmRSDB_Relation::LinkAll(int code)
{
    TPairPage &p = FPairs[std::size_t(code)];
    for (int i = 0; i < p.Remote->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = p.Remote->topLevelItem(i);
        for (int j = 0; j < p.Own->topLevelItemCount(); ++j) {
            QTreeWidgetItem *o = p.Own->topLevelItem(j);
            // Exact names only: letter case counts.
            if (o->text(0) == r->text(0)) {
                const int key = r->data(0, KeyRole).toInt();
                o->setText(2, QString::number(key));
                o->setData(0, LinkRole, key);
                break;
            }
        }
    }
}

// Offers our own key when the remote table does not use it, else the highest remote key plus one:
// with 12 taken and a maximum of 40 it returns 41. Errors are thrown on to AddSelected, which
// catches them.
int TfmRSDB_Relation::proposedCode(int code, int ownKey)
{
    const TKind &k = kKinds[code];
    TOracleQuery rq;
    rq.Session = FRemoteSession;
    rq.SetSQLText(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1=:V").arg(QLatin1String(k.Key), QLatin1String(k.Table)));
    rq.SetVariable(QStringLiteral("V"), ownKey);
    rq.Execute();
    if (rq.Eof())
        return ownKey;
    rq.SetSQLText(QStringLiteral("SELECT COALESCE(MAX(%1),0)+1 NEWCODE FROM %2")
                      .arg(QLatin1String(k.Key), QLatin1String(k.Table)));
    // The second statement has no :V, so the variable of the first is removed before it runs.
    rq.DeleteVariables();
    rq.Execute();
    // An aggregate without GROUP BY returns one row, so no Eof check is needed.
    return rq.FieldAsInteger(QStringLiteral("NEWCODE"));
}

// Returns false in all cases, so a catch block can return its result directly. The rollback comes
// before the message, so the remote transaction is not held open while the user reads it.
bool TfmRSDB_Relation::reportRemote(const std::exception &e, const QString &sql, int code)
{
    if (FRemoteSession)
        FRemoteSession->Rollback();
    // Kind 0 has no wording for duplicates and gets the plain error text; the equalising methods
    // pass 0 for that reason.
    if (code != 0 && IsUniqueViolation(e))
        ShowErrorDetails(q(kKinds[code].Duplicate), sql);
    else
        ShowErrorDetails(ExceptionText(e), sql);
    return false;
}

// Copies our selected row to the remote server, commits, reloads the remote tree and links the two
// rows. The new remote row is permanent at once, but the link waits for Apply.
bool TfmRSDB_Relation::AddSelected(int code)
{
    TPairPage &p = FPairs[std::size_t(code)];
    QTreeWidgetItem *o = p.Own->currentItem();
    if (!o || !FRemoteSession)
        return false;
    const int ownKey = o->data(0, KeyRole).toInt();
    const QString name = o->text(0);
    TOracleQuery rq;
    rq.Session = FRemoteSession;
    int newKey = -1;
    try {
        if (code == 0) {
            // The new mnemoscheme's number comes from AddMapSrv, and a negative one means failure.
            // The UPDATE then gives the row its names in the same transaction, so a failure there
            // undoes the new row too.
            newKey = AddMapSrv(FRemoteSession, -1);
            if (newKey < 0) {
                FRemoteSession->Rollback();
                return false;
            }
            rq.SetSQLText(QStringLiteral("UPDATE MAP SET MNM_NAME=:M, LONG_NAME=:L WHERE IDMNEMO=:ID"));
            rq.SetVariable(QStringLiteral("M"), o->data(0, MnmNameRole).toString());
            rq.SetVariable(QStringLiteral("L"), name);
            rq.SetVariable(QStringLiteral("ID"), newKey);
            rq.Execute();
        } else {
            // For object codes and groups the proposed key is only the starting value of an input
            // box; layers and colours take it without asking.
            newKey = proposedCode(code, ownKey);
            if (code == 2)
                newKey = InputNumber(QStringLiteral("Добавить объект '") + name + QLatin1Char('\''),
                                     QStringLiteral("Код объекта:"), newKey, 1, 10000, 1);
            else if (code == 3)
                newKey = InputNumber(QStringLiteral("Добавить группу '") + name + QLatin1Char('\''),
                                     QStringLiteral("Код группы:"), newKey, 1, 10000, 1);
            if (code == 1) {
                rq.SetSQLText(QStringLiteral("INSERT INTO LAYERS (CODE, NAME, VIS) VALUES(:C, :N, 'T')"));
            } else if (code == 2) {
                // Where NAME_CP is the view of the power objects, they take the row.
                const QString table = EngineViewExists(*FRemoteSession, QStringLiteral("NAME_CP"))
                                          ? QStringLiteral("CIM_NAME_CP")
                                          : QStringLiteral("NAME_CP");
                rq.SetSQLText(
                    QStringLiteral("INSERT INTO %1 (CP, NAME, DIVISION) VALUES(:C, :N, 0)").arg(table));
            } else if (code == 3) {
                // A group also needs the type, design and action of our row, which the tree does
                // not hold, so they are read from our server by our key. If that row has gone
                // meanwhile, the type is sent as null and the two others as empty strings.
                TTuvakQuery oq;
                oq.SetSQLText(QStringLiteral(
                    "SELECT ID_TYPE, CURRENT_DESIGN, CURRENT_ACTION FROM NAME_KND WHERE KIND=:K"));
                oq.SetVariable(QStringLiteral("K"), ownKey);
                if (!oq.TuvakOpen())
                    return false;
                rq.SetSQLText(QStringLiteral("INSERT INTO NAME_KND (KIND, NAME, ICON, ID_TYPE, "
                                             "CURRENT_DESIGN, PRIBOR, CURRENT_ACTION, "
                                             "SHIELD_COUNT_IND) VALUES(:C, :N, 0, :T, :D, 0, :A, 0)"));
                rq.SetVariable(QStringLiteral("T"),
                               oq.Eof() ? QVariant() : oq.Field(QStringLiteral("ID_TYPE")).Value());
                rq.SetVariable(QStringLiteral("D"),
                               oq.Eof() ? QString() : oq.FieldAsString(QStringLiteral("CURRENT_DESIGN")));
                rq.SetVariable(QStringLiteral("A"),
                               oq.Eof() ? QString() : oq.FieldAsString(QStringLiteral("CURRENT_ACTION")));
            } else {
                rq.SetSQLText(QStringLiteral("INSERT INTO COLORS (CODE_, NAME_, VALUE_) VALUES(:C, :N, 0)"));
            }
            // The four INSERTs share the names :C and :N, so these two are set once after the
            // branches; a statement for a new kind has to use them as well.
            rq.SetVariable(QStringLiteral("C"), newKey);
            rq.SetVariable(QStringLiteral("N"), name);
            rq.Execute();
        }
        FRemoteSession->Commit();
    } catch (const std::exception &e) {
        return reportRemote(e, rq.SQLText(), code);
    }
    if (!fillRemote(code))
        return false;
    // The reload replaced the remote items, so the new row is found again by key and made current,
    // because LinkSelected reads the current rows of both trees.
    for (int i = 0; i < p.Remote->topLevelItemCount(); ++i)
        if (p.Remote->topLevelItem(i)->data(0, KeyRole).toInt() == newKey) {
            p.Remote->setCurrentItem(p.Remote->topLevelItem(i));
            LinkSelected(code);
            break;
        }
    return true;
}

// The range page saves ranges; the other pages, the comparison included, save the pairs.
bool TfmRSDB_Relation::Apply()
{
    if (PageControl->currentWidget()->objectName() != QLatin1String("tsRange"))
        return SavePairs();
    QTreeWidgetItem *cp = lvCommonCP->currentItem();
    if (!cp)
        return false;
    // The same grid goes to both servers, under our code here and under the linked code there.
    // These are two transactions: a failure on our server skips the remote one, while a failure on
    // the remote one leaves ours committed.
    return SaveTMARanges(own(), cp->data(0, KeyRole).toInt()) &&
           SaveTMARanges(FRemoteSession, cp->data(0, LinkRole).toInt());
}

// Replaces the pairs stored for this server with the links now in the trees: delete first, then
// one INSERT per linked row. It needs our connection and DBWriteEnabled, and returns false without
// a message when either is lacking.
bool TfmRSDB_Relation::SavePairs()
{
    if (!own() || !DBWriteEnabled)
        return false;
    // The wrapper repeats each statement on the second own server while
    // mirroring; the whole rewrite is one transaction there and here.
    TTuvakQuery oq;
    QString failing;
    try {
        oq.SetSQLText(QStringLiteral("DELETE FROM RSDB_RELATIONS WHERE RSDB_NAME=:RSDB"));
        oq.SetVariable(QStringLiteral("RSDB"), serverName());
        oq.Execute();
        // :RSDB is not set again for the INSERT; it relies on the value given for the DELETE, and
        // the loop sets only the other three variables.
        oq.SetSQLText(
            QStringLiteral("INSERT INTO RSDB_RELATIONS (RSDB_NAME, CODE_PARA, OUR_VALUE, LINK_VALUE) "
                           "VALUES(:RSDB, :pCODE_PARA, :pOUR_ID, :pLINK_ID)"));
        for (int code : kSaveOrder) {
            const TPairPage &p = FPairs[std::size_t(code)];
            for (int i = 0; i < p.Own->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *o = p.Own->topLevelItem(i);
                const int link = o->data(0, LinkRole).toInt();
                if (link < 0)
                    continue;
                // Noted before the statement runs, so that an error message can name the page and
                // the row that failed.
                failing = q(kKinds[code].Page) + QStringLiteral(": ") + o->text(0);
                oq.SetVariable(QStringLiteral("pCODE_PARA"), code);
                oq.SetVariable(QStringLiteral("pOUR_ID"), o->data(0, KeyRole).toInt());
                oq.SetVariable(QStringLiteral("pLINK_ID"), link);
                oq.Execute();
            }
        }
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        // One transaction: the pairs stored before stay as they were.
        FOracleBase->Rollback_();
        ShowErrorDetails(
            (failing.isEmpty() ? QString() : QStringLiteral("Связь не записана: ") + failing + CRLF) +
                ExceptionText(e),
            oq.SQLText());
        return false;
    }
    return true;
}

// Copies the linked rows of one kind, with both keys, so the compare and range pages can address
// either server from a single item. The links come from the tree, so they may not be applied yet.
void TfmRSDB_Relation::listCommon(QTreeWidget *into, int code)
{
    const TPairPage &p = FPairs[std::size_t(code)];
    into->clear();
    for (int i = 0; i < p.Own->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *o = p.Own->topLevelItem(i);
        if (o->data(0, LinkRole).toInt() < 0)
            continue;
        auto *it = new QTreeWidgetItem(into);
        it->setText(0, o->text(0));
        it->setData(0, KeyRole, o->data(0, KeyRole));
        it->setData(0, LinkRole, o->data(0, LinkRole));
    }
    // Making the first row current raises currentItemChanged, which loads the comparison or the
    // ranges without a click.
    if (into->topLevelItemCount() > 0)
        into->setCurrentItem(into->topLevelItem(0));
}

// Pages are told apart by object name, so reordering the tabs does no harm here. The lists are
// rebuilt on each visit and so follow links changed in between.
void TfmRSDB_Relation::pageChanged()
{
    const QString page = PageControl->currentWidget()->objectName();
    if (page == QLatin1String("tsCompare"))
        listCommon(lvCommonMnemo, 0);
    else if (page == QLatin1String("tsRange"))
        listCommon(lvCommonCP, 2);
}

// Lists the parameters of a mnemoscheme that exist on both servers under the same TMA but with
// different names. With A "x", B "y" on ours and A "x", B "z", C "w" on theirs, only B is shown.
void TfmRSDB_Relation::CompareTMA()
{
    QTreeWidgetItem *m = lvCommonMnemo->currentItem();
    if (!m || !FRemoteSession)
        return;
    TBusyCursor wait;
    const QString sql =
        QStringLiteral("SELECT TMA, NAME FROM MAIN WHERE TMA IN (SELECT TMA1 FROM MNEMO WHERE IDMNEMO=:ID)");
    // Returns the names by TMA for one scheme and server. Rows with a null name are left out, so a
    // name missing on one side is not reported as a difference.
    auto read = [&sql](TOracleSession *s, int id) {
        std::map<QString, QString> out;
        TOracleQuery rq;
        rq.Session = s;
        rq.SetSQLText(sql);
        rq.SetVariable(QStringLiteral("ID"), id);
        rq.Execute();
        for (; !rq.Eof(); rq.Next())
            if (!rq.FieldIsNull(QStringLiteral("NAME")))
                out.emplace(rq.FieldAsString(QStringLiteral("TMA")),
                            rq.FieldAsString(QStringLiteral("NAME")));
        return out;
    };
    std::vector<std::array<QString, 4>> rows;
    try {
        // Both servers are read before the grid is touched, so after an error the previous result
        // stays on screen.
        const auto ours = read(own(), m->data(0, KeyRole).toInt());
        const auto theirs = read(FRemoteSession, m->data(0, LinkRole).toInt());
        for (const auto &[tma, name] : ours)
            if (auto it = theirs.find(tma); it != theirs.end() && it->second != name)
                rows.push_back({tma, name, it->first, it->second});
    } catch (const std::exception &e) {
        ShowErrorDetails(
            QStringLiteral("Сторонний сервер \"%1\"").arg(serverName()) + CRLF + ExceptionText(e), sql);
        return;
    }
    sgRelTMA->setVisible(false);
    // At least one row is kept even without differences, and clearContents leaves it with no
    // items; this is why the equalising methods check item(r, 0) for null.
    sgRelTMA->setRowCount(std::max<int>(1, int(rows.size())));
    sgRelTMA->clearContents();
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 4; ++c)
            sgRelTMA->setItem(r, c, new QTableWidgetItem(rows[std::size_t(r)][std::size_t(c)]));
    lNoDiff->setVisible(rows.empty());
    sgRelTMA->setVisible(!rows.empty());
}

// Writes our name over the remote one for the TMA of the current row. The grid's fourth column is
// changed only after the commit, so it keeps the old remote name if the update fails.
bool TfmRSDB_Relation::EqualiseSelected()
{
    const int r = sgRelTMA->currentRow();
    if (r < 0 || !sgRelTMA->item(r, 0) || !FRemoteSession)
        return false;
    TOracleQuery rq;
    rq.Session = FRemoteSession;
    rq.SetSQLText(QStringLiteral("UPDATE MAIN SET NAME=:pNAME WHERE TMA=:pTMA"));
    try {
        rq.SetVariable(QStringLiteral("pNAME"), sgRelTMA->item(r, 1)->text());
        rq.SetVariable(QStringLiteral("pTMA"), sgRelTMA->item(r, 0)->text());
        rq.Execute();
        FRemoteSession->Commit();
    } catch (const std::exception &e) {
        return reportRemote(e, rq.SQLText(), 0);
    }
    sgRelTMA->setItem(r, 3, new QTableWidgetItem(sgRelTMA->item(r, 1)->text()));
    return true;
}

// Sends our names for all listed rows in one transaction: an error in one row rolls back the rows
// before it as well. With nothing listed it still returns true.
bool TfmRSDB_Relation::EqualiseAll()
{
    if (!FRemoteSession)
        return false;
    TOracleQuery rq;
    rq.Session = FRemoteSession;
    rq.SetSQLText(QStringLiteral("UPDATE MAIN SET NAME=:pNAME WHERE TMA=:pTMA"));
    try {
        for (int r = 0; r < sgRelTMA->rowCount(); ++r) {
            if (!sgRelTMA->item(r, 0) || sgRelTMA->item(r, 0)->text().isEmpty())
                continue;
            rq.SetVariable(QStringLiteral("pNAME"), sgRelTMA->item(r, 1)->text());
            rq.SetVariable(QStringLiteral("pTMA"), sgRelTMA->item(r, 0)->text());
            rq.Execute();
        }
        FRemoteSession->Commit();
    } catch (const std::exception &e) {
        return reportRemote(e, rq.SQLText(), 0);
    }
    // A second loop, run after the commit, so the grid does not show new names for updates that
    // were rolled back.
    for (int r = 0; r < sgRelTMA->rowCount(); ++r)
        if (sgRelTMA->item(r, 1))
            sgRelTMA->setItem(r, 3, new QTableWidgetItem(sgRelTMA->item(r, 1)->text()));
    return true;
}

// Shows the ranges stored on our server for the selected object code; the linked server's ranges
// are not read, though Apply overwrites them.
void TfmRSDB_Relation::LoadRanges()
{
    // Fresh items blank the cells, so a type without a stored range does not keep the previous
    // object's numbers, and the code below can rely on items being there.
    for (int r = 0; r < sgTMARange->rowCount(); ++r)
        for (int c : {1, 2})
            sgTMARange->setItem(r, c, new QTableWidgetItem);
    QTreeWidgetItem *cp = lvCommonCP->currentItem();
    if (!cp)
        return;
    TTuvakQuery oq;
    oq.SetSQLText(QStringLiteral("SELECT TYPE, RANGE_MIN, RANGE_MAX FROM LEGAL_TMA WHERE CP=:CP"));
    oq.SetVariable(QStringLiteral("CP"), cp->data(0, KeyRole).toInt());
    if (!oq.TuvakOpen())
        return;
    for (; !oq.Eof(); oq.Next())
        for (int r = 0; r < sgTMARange->rowCount(); ++r)
            if (sgTMARange->item(r, 0)->data(Qt::UserRole).toInt() ==
                oq.FieldAsInteger(QStringLiteral("TYPE"))) {
                sgTMARange->item(r, 1)->setText(oq.FieldAsString(QStringLiteral("RANGE_MIN")));
                sgTMARange->item(r, 2)->setText(oq.FieldAsString(QStringLiteral("RANGE_MAX")));
            }
}

// Replaces the ranges of one CP on the given server with the grid's rows. Our own server is
// recognised by its session pointer and also requires DBWriteEnabled; the remote one is written
// through a plain query.
bool TfmRSDB_Relation::SaveTMARanges(TOracleSession *Session, int CP)
{
    if (!Session)
        return false;
    const bool ownServer = Session == own();
    if (ownServer && !DBWriteEnabled)
        return false;
    // On the own server through the wrapper, which mirrors the writes.
    std::unique_ptr<TOracleQuery> query(ownServer ? new TTuvakQuery : new TOracleQuery);
    TOracleQuery &rq = *query;
    rq.Session = Session;
    try {
        rq.SetSQLText(QStringLiteral("DELETE FROM LEGAL_TMA WHERE CP=:pCP"));
        rq.SetVariable(QStringLiteral("pCP"), CP);
        rq.Execute();
        rq.SetSQLText(QStringLiteral("INSERT INTO LEGAL_TMA (CP, TYPE, RANGE_MIN, RANGE_MAX) "
                                     "VALUES(:pCP, :pTYPE, :pRANGE_MIN, :pRANGE_MAX)"));
        for (int r = 0; r < sgTMARange->rowCount(); ++r) {
            bool okMin = false, okMax = false;
            const int lo = sgTMARange->item(r, 1) ? sgTMARange->item(r, 1)->text().toInt(&okMin) : 0;
            const int hi = sgTMARange->item(r, 2) ? sgTMARange->item(r, 2)->text().toInt(&okMax) : 0;
            // A row counts only when both bounds are numbers: "000" and "199" store 0 to 199,
            // while "100" with an empty upper cell is skipped. Because the old rows were deleted,
            // clearing a bound removes that type's range.
            if (!okMin || !okMax || lo < 0 || hi < 0)
                continue;
            rq.SetVariable(QStringLiteral("pCP"), CP);
            rq.SetVariable(QStringLiteral("pTYPE"), sgTMARange->item(r, 0)->data(Qt::UserRole).toInt());
            rq.SetVariable(QStringLiteral("pRANGE_MIN"), lo);
            rq.SetVariable(QStringLiteral("pRANGE_MAX"), hi);
            rq.Execute();
        }
        // Our server commits through FOracleBase, as SavePairs does, and the remote session
        // commits for itself; the rollback below must follow the same split.
        if (ownServer)
            FOracleBase->Commit_();
        else
            Session->Commit();
    } catch (const std::exception &e) {
        if (ownServer)
            FOracleBase->Rollback_();
        else
            Session->Rollback();
        ShowErrorDetails(ExceptionText(e), rq.SQLText());
        return false;
    }
    return true;
}

// Reads the stored pair, not links still unapplied in the dialog. CodePara is the index in kKinds.
// Returns -1 both when there is no pair and when the query fails; 0 is a real link.
int GetRSDBLinkValue(const QString &RSDBName, int OurValue, int CodePara)
{
    TTuvakQuery oq;
    oq.SetSQLText(QStringLiteral("SELECT LINK_VALUE FROM RSDB_RELATIONS WHERE RSDB_NAME=:RSDB AND "
                                 "CODE_PARA=:CODE AND OUR_VALUE=:OUR"));
    oq.SetVariable(QStringLiteral("RSDB"), RSDBName);
    oq.SetVariable(QStringLiteral("CODE"), CodePara);
    oq.SetVariable(QStringLiteral("OUR"), OurValue);
    if (!oq.TuvakOpen() || oq.Eof())
        return -1;
    return oq.FieldAsInteger(QStringLiteral("LINK_VALUE"));
}

// An empty optional means the scheme does not exist there, which differs from a scheme whose name
// is empty. Database errors are not caught here and reach the caller.
std::optional<QString> GetRemoteSchemeLongName(TOracleSession *Session, int IDMnemo)
{
    TOracleQuery rq;
    rq.Session = Session;
    rq.SetSQLText(QStringLiteral("SELECT LONG_NAME FROM MAP WHERE IDMNEMO=:ID"));
    rq.SetVariable(QStringLiteral("ID"), IDMnemo);
    rq.Execute();
    if (rq.Eof())
        return std::nullopt;
    return rq.FieldAsString(QStringLiteral("LONG_NAME"));
}
