/*
 * Edits the table DISPNAME_KIND in a grid whose changes reach the database as they are made. The
 * constructor loads the type and kind lists once, and Refresh then fills the grid through addRow,
 * which builds its pick lists from them. A name picked in a row goes as a code into the read-only
 * cell beside it, and PostRow writes the row back from its cells. The row's key travels in the
 * user data of the abbreviation cell. FLoading is raised while code fills cells, so that the
 * itemChanged handler reacts to the user's typing and not to the program.
 */
#include "telemetry/Name_Kind.h"

#include "foundation/ErrorOra.h"
#include "foundation/GridRoutines.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbHelpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The order matches the header labels set in the constructor. The two code columns hold the values
// that PostRow writes, while the two name columns hold combo boxes and have no items of their own.
enum { colAbbr, colType, colTypeName, colKind, colKindName };
constexpr int MaxAbbr = 5;

// Stops typing at MaxAbbr characters. The base class still creates the editor, and the cast passes
// over one that is not a line edit.
class TAbbrDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, o, i);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setMaxLength(MaxAbbr);
        return w;
    }
};

// The item can still be selected, and setText still works on it, which is how ChooseType and
// ChooseKind change the code cells. Ownership goes to the table at setItem.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

} // namespace

TF_Name_Kind::TF_Name_Kind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Name_Kind"));
    setWindowTitle(QStringLiteral("Соответствие диспетчерских наименований видам оборудования и сигналов"));
    auto *lay = new QVBoxLayout(this);
    auto *nav = new QHBoxLayout;
    BInsert = new QToolButton;
    BInsert->setText(QStringLiteral("+"));
    BInsert->setToolTip(QStringLiteral("Добавить"));
    BDelete = new QToolButton;
    BDelete->setText(QStringLiteral("−"));
    BDelete->setToolTip(QStringLiteral("Удалить"));
    BRefresh = new QToolButton;
    BRefresh->setText(QStringLiteral("↻"));
    BRefresh->setToolTip(QStringLiteral("Обновить"));
    for (QToolButton *b : {BInsert, BDelete, BRefresh})
        nav->addWidget(b);
    nav->addStretch();
    lay->addLayout(nav);
    DBGrid1 = new QTableWidget(0, 5);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Абревиатура"), QStringLiteral("ТМА[1]"),
                                        QStringLiteral("Тип"), QStringLiteral("Код вида"),
                                        QStringLiteral("Вид оборудования (сигнала)")});
    // A view does not take ownership of its delegate, so the grid is given as its parent to have
    // it destroyed with the grid.
    DBGrid1->setItemDelegateForColumn(colAbbr, new TAbbrDelegate(DBGrid1));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(colTypeName, 140);
    lay->addWidget(DBGrid1);
    connect(BInsert, &QToolButton::clicked, this, [this] { InsertRow(); });
    connect(BDelete, &QToolButton::clicked, this, [this] { DeleteRow(DBGrid1->currentRow()); });
    connect(BRefresh, &QToolButton::clicked, this, [this] { Refresh(); });
    // Qt raises itemChanged for changes made by code as well, hence the FLoading test. The type
    // and kind columns are left out because ChooseType and ChooseKind post the row themselves.
    connect(DBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (!FLoading && it->column() == colAbbr)
            PostRow(it->row());
    });

    // The lists must be filled before Refresh runs at the end, since addRow copies them into the
    // combo boxes. An error in the first statement skips the second too; the dialog still opens,
    // and InsertRow refuses to work while either list is empty.
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT ID_TYPE, NAME FROM NAME_TYPE ORDER BY ID_TYPE"));
    try {
        for (q.Execute(); !q.Eof(); q.Next())
            FTypes << qMakePair(q.FieldAsString(QStringLiteral("ID_TYPE")),
                                q.FieldAsString(QStringLiteral("NAME")));
        q.SetSQLText(QStringLiteral("SELECT KIND, NAME FROM NAME_KND ORDER BY NAME"));
        for (q.Execute(); !q.Eof(); q.Next())
            FKinds << qMakePair(q.FieldAsInteger(QStringLiteral("KIND")),
                                q.FieldAsString(QStringLiteral("NAME")));
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
    }
    resize(720, 420);
    Refresh();
}

// The visible text is the name and the item data is the code: a string for types, an integer for
// kinds. findData in addRow must be given the same type. The box is made without a parent and
// passes to the grid in setCellWidget.
QComboBox *TF_Name_Kind::pickList(bool Types) const
{
    auto *cb = new QComboBox;
    if (Types)
        for (const auto &t : FTypes)
            cb->addItem(t.second, t.first);
    else
        for (const auto &k : FKinds)
            cb->addItem(k.second, k.first);
    return cb;
}

// Appends one row. Putting an item into the table can raise itemChanged, so both callers set
// FLoading first; otherwise loading a row would post it back.
void TF_Name_Kind::addRow(int Id, const QString &Abbr, const QString &Type, int Kind)
{
    const int r = DBGrid1->rowCount();
    DBGrid1->insertRow(r);
    auto *abbr = new QTableWidgetItem(Abbr);
    // RowId reads the key from here for the update and delete statements.
    abbr->setData(Qt::UserRole, Id);
    DBGrid1->setItem(r, colAbbr, abbr);
    DBGrid1->setItem(r, colType, readOnlyItem(Type));
    DBGrid1->setItem(r, colKind, readOnlyItem(QString::number(Kind)));
    QComboBox *types = pickList(true);
    QComboBox *kinds = pickList(false);
    // A code without a name shows "<...>" ("< ... >" for an empty type).
    int ti = types->findData(Type.trimmed());
    if (ti < 0) {
        // The placeholder carries an invalid QVariant. ChooseType tests for that and returns, so
        // picking the placeholder writes nothing.
        types->insertItem(0, Type.trimmed().isEmpty() ? QStringLiteral("< ... >") : QStringLiteral("<...>"),
                          QVariant());
        ti = 0;
    }
    types->setCurrentIndex(ti);
    int ki = kinds->findData(Kind);
    if (ki < 0) {
        kinds->insertItem(0, QStringLiteral("<...>"), QVariant());
        ki = 0;
    }
    kinds->setCurrentIndex(ki);
    DBGrid1->setCellWidget(r, colTypeName, types);
    DBGrid1->setCellWidget(r, colKindName, kinds);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so building
    // the row posts nothing. The row is asked of the item at that moment because deletions shift
    // it: after row 0 is removed, the former row 4 answers 3.
    connect(types, &QComboBox::activated, this, [this, abbr, types](int i) {
        ChooseType(abbr->row(), i);
        Q_UNUSED(types);
    });
    connect(kinds, &QComboBox::activated, this, [this, abbr](int i) { ChooseKind(abbr->row(), i); });
}

void TF_Name_Kind::Refresh()
{
    FLoading = true;
    DBGrid1->setRowCount(0);
    TTuvakQuery q;
    // TYPE_ is compared as text, so the numeric or other ID_TYPE is cast first. The ordering also
    // means that a row added at the bottom may move to another place at the next refresh.
    q.SetSQLText(QStringLiteral(
        "SELECT DISPNAME_KIND.ID ID, ABBR, TYPE_, DISPNAME_KIND.KIND KIND "
        "FROM DISPNAME_KIND, NAME_TYPE, NAME_KND "
        "WHERE TYPE_ = CAST(NAME_TYPE.ID_TYPE AS VARCHAR(10)) AND DISPNAME_KIND.KIND = NAME_KND.KIND "
        "ORDER BY TYPE_, ABBR"));
    try {
        for (q.Execute(); !q.Eof(); q.Next())
            addRow(q.FieldAsInteger(QStringLiteral("ID")), q.FieldAsString(QStringLiteral("ABBR")),
                   q.FieldAsString(QStringLiteral("TYPE_")), q.FieldAsInteger(QStringLiteral("KIND")));
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), q.SQLText());
    }
    FLoading = false;
}

int TF_Name_Kind::RowId(int Row) const
{
    const QTableWidgetItem *it = DBGrid1->item(Row, colAbbr);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

// Inserts a row with the first type and kind, then shows it at the bottom without rereading the
// table. The grid is touched after the database has accepted the row, so a failure leaves it as it
// was.
bool TF_Name_Kind::InsertRow()
{
    if (FTypes.isEmpty() || FKinds.isEmpty() || !FOracleBase)
        return false;
    int id = 0;
    try {
        id = int(NextSequenceValue(*FOracleBase->ADatabase, QStringLiteral("S_DISPNAME_KIND")));
        // Rows written past the sequence (by a script) keep their keys.
        TTuvakQuery m;
        m.SetSQLText(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 N FROM DISPNAME_KIND"));
        m.Execute();
        // With 7 from the sequence and 11 as the highest stored ID, N is 12 and the new key is 12.
        // With 20 from the sequence the key stays 20.
        id = std::max(id, m.FieldAsInteger(QStringLiteral("N")));
    } catch (const std::exception &e) {
        ShowErrorDetails(ExceptionText(e), QStringLiteral("S_DISPNAME_KIND"));
        return false;
    }
    TTuvakQuery q;
    q.SetSQLText(
        QStringLiteral("INSERT INTO DISPNAME_KIND (ID, ABBR, TYPE_, KIND) VALUES (:ID, NULL, :T, :K)"));
    q.SetVariable(QStringLiteral("ID"), id);
    q.SetVariable(QStringLiteral("T"), FTypes.first().first);
    q.SetVariable(QStringLiteral("K"), FKinds.first().first);
    if (!q.TuvakExecSQL(true))
        return false;
    FLoading = true;
    addRow(id, QString(), FTypes.first().first, FKinds.first().first);
    FLoading = false;
    // The abbreviation was stored as NULL, so the cursor goes where the user has to type it; that
    // edit then posts the row.
    DBGrid1->setCurrentCell(DBGrid1->rowCount() - 1, colAbbr);
    return true;
}

// currentRow() is -1 when no cell is current, which the range test turns into a plain false. The
// grid row goes after the statement has succeeded.
bool TF_Name_Kind::DeleteRow(int Row)
{
    if (Row < 0 || Row >= DBGrid1->rowCount())
        return false;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("DELETE FROM DISPNAME_KIND WHERE ID = :ID"));
    q.SetVariable(QStringLiteral("ID"), RowId(Row));
    if (!q.TuvakExecSQL(true))
        return false;
    DBGrid1->removeRow(Row);
    return true;
}

// Writes the three values together from the cells, whichever one changed. The codes come from the
// code columns and not from the combo boxes, so those cells must be up to date before the call.
bool TF_Name_Kind::PostRow(int Row)
{
    if (Row < 0 || Row >= DBGrid1->rowCount())
        return false;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("UPDATE DISPNAME_KIND SET ABBR = :A, TYPE_ = :T, KIND = :K WHERE ID = :ID"));
    q.SetVariable(QStringLiteral("A"), GridCell(DBGrid1, Row, colAbbr).left(MaxAbbr));
    q.SetVariable(QStringLiteral("T"), GridCell(DBGrid1, Row, colType).left(1));
    q.DeclareVariable(QStringLiteral("K"), otInteger);
    q.SetVariable(QStringLiteral("K"), GridCell(DBGrid1, Row, colKind).toInt());
    q.SetVariable(QStringLiteral("ID"), RowId(Row));
    return q.TuvakExecSQL(true);
}

// The new code is put into its cell first because PostRow reads it from there. FLoading covers
// just the setText call and is lowered before the row is posted.
void TF_Name_Kind::ChooseType(int Row, int Index)
{
    auto *cb = qobject_cast<QComboBox *>(DBGrid1->cellWidget(Row, colTypeName));
    if (!cb || !cb->itemData(Index).isValid())
        return;
    FLoading = true;
    DBGrid1->item(Row, colType)->setText(cb->itemData(Index).toString());
    FLoading = false;
    PostRow(Row);
}

// Works like ChooseType for the kind: an entry without data is ignored, otherwise the code goes
// into its cell as decimal text, which PostRow turns back into an integer.
void TF_Name_Kind::ChooseKind(int Row, int Index)
{
    auto *cb = qobject_cast<QComboBox *>(DBGrid1->cellWidget(Row, colKindName));
    if (!cb || !cb->itemData(Index).isValid())
        return;
    FLoading = true;
    DBGrid1->item(Row, colKind)->setText(QString::number(cb->itemData(Index).toInt()));
    FLoading = false;
    PostRow(Row);
}
