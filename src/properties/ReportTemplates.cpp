/*
 * Fills a folder tree and a list beside it from one of three tables, picked by ForOutForm, and
 * yields the chosen document's number as text. The statements rename their columns alike, so
 * BuildTree and ListFolder can read the three tables with the same code. Control passes from the
 * tree's current node to ListFolder, and from the list's current item through choiceChanged into
 * NmsExcelDoc. The constructor loads no rows: SetSelectedFile or the refresh button brings the
 * first ones. The number -1 stands for the root, in the tree as in the queries.
 */
#include "properties/ReportTemplates.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Indexed by ForOutForm, so the order must follow modes 0, 1 and 2, and a further mode needs its
// own entry here.
const char *const kKinds[] = {"Excel шаблон", "Выходные формы", "Программы ГАО"};

// The folders of a mode; FOLDER 1 marks a folder in the menu tables.
QString treeSql(int Mode)
{
    // BuildTree hangs a folder under a node already made, or under the root when there is none
    // yet. Sorting by the parent's number brings the parent first when numbers grow downwards:
    // folder 2 under -1 is read before folder 5 under 2.
    switch (Mode) {
    case 1:
        return QStringLiteral(
            "SELECT NUM NDOC, MNM_NAME NAMEDOC, CASE WHEN FOLDER=0 THEN 1 ELSE 0 END TYPEDOC, "
            "MNM_NAME NAMEFILE, PARENT_ID OWNERDOC, 0 SIZEDOC FROM F_F_MENU WHERE FOLDER=1 "
            "ORDER BY PARENT_ID, MNM_NAME");
    case 2:
        return QStringLiteral(
            "SELECT ID NDOC, MNM_NAME NAMEDOC, CASE WHEN FOLDER=0 THEN 1 ELSE 0 END TYPEDOC, "
            "MNM_NAME NAMEFILE, PARENT_ID OWNERDOC, 0 SIZEDOC FROM F_T_MENU WHERE FOLDER=1 "
            "ORDER BY PARENT_ID, MNM_NAME");
    default:
        return QStringLiteral(
            "SELECT NDOC,NAMEDOC,TYPEDOC,NAMEFILE,OWNERDOC,ISCHANGEDDOC,SIZEDOC FROM FORMXLS "
            "WHERE TYPEDOC=0 ORDER BY OWNERDOC, NAMEDOC");
    }
}

QString listSql(int Mode)
{
    // TYPEDOC leads the sort, so folders (0) stand above documents (1). The two menu queries have
    // no ISCHANGEDDOC column, and ListFolder must not ask for it in those modes.
    switch (Mode) {
    case 1:
        return QStringLiteral(
            "SELECT NUM NDOC, MNM_NAME NAMEDOC, CASE WHEN FOLDER=0 THEN 1 ELSE 0 END TYPEDOC, "
            "MNM_NAME NAMEFILE, PARENT_ID OWNERDOC, 0 SIZEDOC FROM F_F_MENU "
            "WHERE PARENT_ID=:OWNERDOC ORDER BY TYPEDOC, OWNERDOC, NAMEDOC");
    case 2:
        return QStringLiteral(
            "SELECT ID NDOC, MNM_NAME NAMEDOC, CASE WHEN FOLDER=0 THEN 1 ELSE 0 END TYPEDOC, "
            "MNM_NAME NAMEFILE, PARENT_ID OWNERDOC, 0 SIZEDOC FROM F_T_MENU "
            "WHERE PARENT_ID=:OWNERDOC ORDER BY TYPEDOC, OWNERDOC, NAMEDOC");
    default:
        return QStringLiteral(
            "SELECT NDOC,NAMEDOC,TYPEDOC, NAMEFILE,OWNERDOC,ISCHANGEDDOC,SIZEDOC FROM FORMXLS "
            "WHERE OWNERDOC=:OWNERDOC ORDER BY TYPEDOC, OWNERDOC, NAMEDOC");
    }
}

// The document number is a bind variable, never part of the statement.
QString lookupSql(int Mode)
{
    switch (Mode) {
    case 1:
        return QStringLiteral("SELECT NUM NDOC, PARENT_ID OWNERDOC FROM F_F_MENU WHERE NUM=:NDOC");
    case 2:
        return QStringLiteral("SELECT ID NDOC, PARENT_ID OWNERDOC FROM F_T_MENU WHERE ID=:NDOC");
    default:
        return QStringLiteral("SELECT NDOC, OWNERDOC FROM FORMXLS WHERE NDOC=:NDOC");
    }
}

// NumberRole is set on the items of both trees; DocRole is set on list items alone, where false
// marks a folder.
enum { NumberRole = Qt::UserRole, DocRole };

// Runs q; on a failure tells the error and the statement.
bool run(TTuvakQuery &q)
{
    // On false the callers skip their read loop, so after an error the tree holds just its root,
    // or the list stays empty.
    try {
        q.Execute();
        return true;
    } catch (const std::exception &e) {
        ShowMessageAtMouse(QString::fromUtf8(e.what()) + QStringLiteral("  ") + q.SQLText());
        return false;
    }
}

} // namespace

TMain *ReportTemplatePicker()
{
    // The QPointer turns null when the dialog is destroyed, so a later call makes a new one
    // instead of returning a dead pointer.
    static QPointer<TMain> picker;
    if (!picker) {
        picker = new TMain;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, picker, &QObject::deleteLater);
    }
    return picker;
}

TMain::TMain(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Выбор шаблона отчета. "));
    auto *root = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    tvxls = new QTreeWidget(split);
    tvxls->setObjectName(QStringLiteral("tvxls"));
    tvxls->setHeaderHidden(true);
    lv = new QTreeWidget(split);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setRootIsDecorated(false);
    lv->setHeaderLabels({QStringLiteral("Название шаблона"), QStringLiteral("Имя"), QStringLiteral("Размер"),
                         QStringLiteral("Тип"), QStringLiteral("Изменен")});
    root->addWidget(split, 1);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("&Обновить"), this);
    sbReport = new QPushButton(QStringLiteral("Применить"), this);
    bbClose = new QPushButton(QStringLiteral("Выход"), this);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(sbReport);
    buttons->addWidget(bbClose);
    root->addLayout(buttons);
    resize(640, 400);
    connect(sbReport, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &TMain::BuildTree);
    // Clearing and refilling the tree can move its current item; FBuilding keeps those moves from
    // querying the database.
    connect(tvxls, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur) {
        if (cur && !FBuilding)
            ListFolder(cur->data(0, NumberRole).toInt());
    });
    connect(lv, &QTreeWidget::currentItemChanged, this, &TMain::choiceChanged);
    connect(lv, &QTreeWidget::itemDoubleClicked, this, &TMain::itemActivated);
    TTempTmp t(this);
    t.LoadBounds();
    t.LoadColumnListView(lv);
}

TMain::~TMain()
{
    // An exception leaving a destructor would end the program, so a failure to store the columns
    // is dropped.
    try {
        TTempTmp t(this);
        t.SaveColumnListView(lv);
    } catch (...) {
    }
    TTempTmp::SaveBoundsOnDestroy(this);
}

QTreeWidgetItem *TMain::nodeOf(int Number) const
{
    // Breadth-first walk from the root. The root itself is never a match, so -1 normally gives
    // null and the callers put FRoot in its place. Before the first BuildTree FRoot is null and
    // the result is null too.
    QList<QTreeWidgetItem *> todo{FRoot};
    while (!todo.isEmpty()) {
        QTreeWidgetItem *i = todo.takeFirst();
        if (!i)
            continue;
        if (i != FRoot && i->data(0, NumberRole).toInt() == Number)
            return i;
        for (int c = 0; c < i->childCount(); ++c)
            todo << i->child(c);
    }
    return nullptr;
}

void TMain::BuildTree()
{
    FBuilding = true;
    // This deletes the old nodes, FRoot among them, so FRoot must be replaced before nodeOf runs
    // again.
    tvxls->clear();
    FRoot = new QTreeWidgetItem(tvxls, {QStringLiteral("Список шаблонов")});
    FRoot->setData(0, NumberRole, -1);
    FRoot->setExpanded(true);
    TTuvakQuery q;
    q.SetSQLText(treeSql(ForOutForm));
    if (run(q))
        for (; !q.Eof(); q.Next()) {
            if (q.FieldAsInteger(QStringLiteral("TYPEDOC")) >= 1)
                continue;
            QTreeWidgetItem *parent = nodeOf(q.FieldAsInteger(QStringLiteral("OWNERDOC")));
            auto *n =
                new QTreeWidgetItem(parent ? parent : FRoot, {q.FieldAsString(QStringLiteral("NAMEDOC"))});
            n->setData(0, NumberRole, q.FieldAsInteger(QStringLiteral("NDOC")));
        }
    FBuilding = false;
    tvxls->setCurrentItem(FRoot);
    // setCurrentItem emits nothing if the root is already current, so the root folder is listed
    // explicitly.
    ListFolder(-1);
}

void TMain::ListFolder(int Folder)
{
    lv->clear();
    TTuvakQuery q;
    q.SetSQLText(listSql(ForOutForm));
    q.DeclareVariable(QStringLiteral("OWNERDOC"), otInteger);
    q.SetVariable(QStringLiteral("OWNERDOC"), Folder);
    if (run(q))
        for (; !q.Eof(); q.Next()) {
            const bool doc = q.FieldAsInteger(QStringLiteral("TYPEDOC")) > 0;
            // The menu tables bring no change date; their rows show today's date instead.
            const QDate changed =
                ForOutForm == 0 ? q.FieldAsDate(QStringLiteral("ISCHANGEDDOC")).date() : QDate::currentDate();
            auto *i = new QTreeWidgetItem(
                lv, {q.FieldAsString(QStringLiteral("NAMEDOC")), q.FieldAsString(QStringLiteral("NAMEFILE")),
                     doc ? q.FieldAsString(QStringLiteral("SIZEDOC")) : QString(),
                     doc ? QString::fromUtf8(kKinds[ForOutForm]) : QStringLiteral("Папка"),
                     QLocale().toString(changed, QLocale::ShortFormat)});
            i->setData(0, NumberRole, q.FieldAsInteger(QStringLiteral("NDOC")));
            i->setData(0, DocRole, doc);
        }
    // Filling the list need not change its current item. The direct call makes the button and
    // NmsExcelDoc match the new list.
    choiceChanged();
}

void TMain::choiceChanged()
{
    QTreeWidgetItem *i = lv->currentItem();
    const bool doc = i && i->data(0, DocRole).toBool();
    sbReport->setEnabled(doc);
    // Empty for a folder or no selection, otherwise decimal text such as "17", which
    // SetSelectedFile can take back.
    NmsExcelDoc = doc ? QString::number(i->data(0, NumberRole).toInt()) : QString();
}

void TMain::itemActivated(QTreeWidgetItem *Item)
{
    if (!Item)
        return;
    if (Item->data(0, DocRole).toBool()) {
        // Making the item current first lets choiceChanged set NmsExcelDoc before the dialog
        // closes.
        lv->setCurrentItem(Item);
        accept();
        return;
    }
    QTreeWidgetItem *n = nodeOf(Item->data(0, NumberRole).toInt());
    // Opening the folder through the tree runs ListFolder, which clears the list and deletes Item;
    // it must not be used after this.
    tvxls->setCurrentItem(n ? n : FRoot);
}

bool TMain::SetSelectedFile(const QString &NDoc, int OutForm)
{
    if (OutForm != ForOutForm || !FRoot) {
        // The mode has to be set before BuildTree, which picks its statements by it.
        ForOutForm = OutForm;
        BuildTree();
    }
    if (NDoc.trimmed().isEmpty())
        return true;
    bool ok = false;
    const int number = NDoc.trimmed().toInt(&ok);
    if (!ok) {
        MessageDlgAtMouse(QStringLiteral("Неверный номер документа: ") + NDoc, mtError, TMsgDlgButtons{mbOK},
                          0);
        return false;
    }
    // Stays -1, the root, when the query does not open or finds no such document.
    int folder = -1;
    TTuvakDataSet q;
    q.SetSQLText(lookupSql(ForOutForm));
    q.DeclareVariable(QStringLiteral("NDOC"), otInteger);
    q.SetVariable(QStringLiteral("NDOC"), number);
    if (q.TuvakOpen() && !q.Eof())
        folder = q.FieldAsInteger(QStringLiteral("OWNERDOC"));
    QTreeWidgetItem *n = folder == -1 ? FRoot : nodeOf(folder);
    // A folder the tree does not know opens the root, where the document
    // is not listed.
    if (!n) {
        n = FRoot;
        folder = -1;
    }
    // The tree signals just a change of node, so a folder already open is listed again by hand.
    // Either way the list is filled before the search below.
    if (tvxls->currentItem() == n)
        ListFolder(folder);
    else
        tvxls->setCurrentItem(n);
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->data(0, NumberRole).toInt() == number)
            lv->setCurrentItem(lv->topLevelItem(i));
    return true;
}
