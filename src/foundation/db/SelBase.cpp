/*
 * Turns typing in an edit into queries on one table and settles on a key and a name. A text change
 * runs Search and the button runs DropDown; both go through openList, which fills DBGrid1 and sets
 * FOpen. Enter, a click on a row or loss of focus then runs Accept, which takes the current row
 * or, when the search found nothing, may add the typed name through insertName. Set_Text keeps a
 * text set by the program from starting a search, and Exit_ keeps a finished choice from being
 * accepted again on focus loss.
 */
#include "foundation/db/SelBase.h"

#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/DbSchema.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Typed % and _ stay wildcards. For example " o'neil " becomes "%O_NEIL%", and a blank text gives
// "%%", which matches every name that is not null.
QString SelBaseSearchPattern(const QString &Typed)
{
    return QStringLiteral("%") + Typed.trimmed().toUpper().replace(u'\'', u'_') + QStringLiteral("%");
}

namespace
{
// Names are pasted into statements, where they cannot be bound as values. An empty name fails too,
// since one leading letter or underscore is required.
bool plainName(const QString &Name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(Name).hasMatch();
}

TOracleSession *session()
{
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

// Goes down into nested layouts, since a control in an inner row is still sized by the outer
// layout. Spacers have neither widget nor layout and are passed over.
bool holds(QLayout *Layout, const QWidget *W)
{
    for (int i = 0; i < Layout->count(); ++i) {
        QLayoutItem *item = Layout->itemAt(i);
        if (item->widget() == W || (item->layout() && holds(item->layout(), W)))
            return true;
    }
    return false;
}
} // namespace

TSelBase::TSelBase(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SelBase"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto *row = new QWidget(this);
    auto *rowLay = new QHBoxLayout(row);
    rowLay->setContentsMargins(0, 0, 0, 0);
    rowLay->setSpacing(0);
    Edit1 = new QLineEdit(row);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QToolButton(row);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setArrowType(Qt::DownArrow);
    Button1->setFixedSize(17, 17);
    // The button takes no focus, so pressing it does not count as leaving the edit.
    Button1->setFocusPolicy(Qt::NoFocus);
    rowLay->addWidget(Edit1);
    rowLay->addWidget(Button1);
    lay->addWidget(row);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnCount(1);
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setFixedHeight(130);
    DBGrid1->hide();
    lay->addWidget(DBGrid1);
    resize(121, 21);
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        // The change came from SetText: the mark is used up and no list unfolds.
        if (Set_Text) {
            Set_Text = false;
            return;
        }
        Search();
    });
    connect(Button1, &QToolButton::clicked, this, &TSelBase::DropDown);
    connect(DBGrid1, &QTableWidget::cellClicked, this, [this] {
        // The row is settled first, so a host that gets this click as an Enter key already reads
        // the new ValID.
        choose();
        if (OnKeyDown)
            OnKeyDown(this, Qt::Key_Return, Qt::NoModifier);
    });
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

// FText changes only here, so Text() keeps giving the last settled name while the user is still
// typing.
void TSelBase::SetText(const QString &Value)
{
    FText = Value;
    if (Edit1->text() != Value) {
        // textChanged arrives before setText returns, and the mark makes its handler skip Search.
        // Clearing it afterwards keeps a leftover mark from swallowing the user's next keystroke.
        Set_Text = true;
        Edit1->setText(Value);
        Set_Text = false;
    }
}

// The chosen row belongs to the old filter value, so key and name are dropped. Setting the same
// value again keeps them.
void TSelBase::SetWhereVal(const QString &Value)
{
    if (Value == FWhereVal)
        return;
    FWhereVal = Value;
    FValID = -1;
    SetText(QString());
}

// The key is stored whether or not its row can be read. Without a connection the shown text stays
// as it was; a failed query or an unknown key blanks the text, while ValID still returns Value.
// The WhereVal and WhereStr filters play no part here.
void TSelBase::SetValID(int Value)
{
    FValID = Value;
    TOracleSession *s = session();
    if (!s || !s->Connected() || !identifiersValid())
        return;
    TTuvakDataSet q;
    q.SetSQLText(QStringLiteral(" SELECT %1 , %2 FROM %3 WHERE %1 = :ID ").arg(FFildID, FFildName, FTable));
    q.SetVariable(QStringLiteral("ID"), Value);
    SetText(q.TuvakOpen() && !q.Eof() ? q.FieldAsString(FFildName) : QString());
}

bool TSelBase::identifiersValid() const
{
    if (!(IsSchemaTable(FTable) || IsSchemaView(FTable)) || !plainName(FFildID) || !plainName(FFildName))
        return false;
    return FWhereName.isEmpty() || plainName(FWhereName);
}

// Each part starts with AND because openList puts it after a condition of its own. A WhereName
// without a value filters nothing. With only WhereName CITYID and WhereVal 5 set, the result is "
// AND CITYID = :WHEREVAL" and 5 goes into Vars.
QString TSelBase::whereParts(QVariantMap &Vars) const
{
    QString w;
    if (!FWhereStr.isEmpty())
        w += QStringLiteral(" AND ") + FWhereStr;
    if (!FWhereName.isEmpty() && !FWhereVal.isEmpty()) {
        w += QStringLiteral(" AND ") + FWhereName + QStringLiteral(" = :WHEREVAL");
        Vars.insert(QStringLiteral("WHEREVAL"), FWhereVal);
    }
    return w;
}

// FOpen becomes true only once the query has succeeded, even with no rows. A failure leaves an
// empty list with FOpen false, and that is how Accept tells "could not search" from "no such
// name".
bool TSelBase::openList(const QString &Condition, QVariantMap Vars)
{
    DBGrid1->setRowCount(0);
    FOpen = false;
    raise();
    DBGrid1->show();
    fitToList();
    if (!session() || !identifiersValid())
        return false;
    // The arguments are filled in by one call, so a percent sign inside WhereStr is not taken for
    // a place marker. whereParts adds to Vars here, so FLastVars must be copied afterwards. With
    // the default names a search gives SELECT STREETID,NAME FILD_NAME FROM STREET WHERE
    // UPPER(NAME) LIKE :PATTERN ORDER BY NAME.
    FLastSQL = QStringLiteral("SELECT %1,%2 FILD_NAME FROM %3 WHERE %4%5 ORDER BY %2")
                   .arg(FFildID, FFildName, FTable, Condition, whereParts(Vars));
    FLastVars = Vars;
    TTuvakDataSet q;
    q.SetSQLText(FLastSQL);
    for (auto it = Vars.cbegin(); it != Vars.cend(); ++it)
        q.SetVariable(it.key(), it.value());
    if (!q.TuvakOpen())
        return false;
    for (; !q.Eof(); q.Next()) {
        const int r = DBGrid1->rowCount();
        DBGrid1->insertRow(r);
        auto *item = new QTableWidgetItem(q.FieldAsString(QStringLiteral("FILD_NAME")));
        // The key travels with the row, so Accept and DropDown need no second query to find it.
        item->setData(Qt::UserRole, q.FieldAsInteger(FFildID));
        DBGrid1->setItem(r, 0, item);
    }
    FOpen = true;
    // The first match becomes the current row, so Enter right after typing takes it.
    if (DBGrid1->rowCount() > 0)
        DBGrid1->selectRow(0);
    return true;
}

void TSelBase::Search()
{
    openList(QStringLiteral("UPPER(%1) LIKE :PATTERN").arg(FFildName),
             {{QStringLiteral("PATTERN"), SelBaseSearchPattern(Edit1->text())}});
}

void TSelBase::DropDown()
{
    // openList needs a condition after WHERE. This one disregards the typed text and passes keys
    // above -2147483647; the WhereStr and WhereVal filters still apply.
    openList(QStringLiteral("%1>-2147483647").arg(FFildID), {});
    // Moves the selection from the first row to that of the present key, if it is listed.
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        if (DBGrid1->item(r, 0)->data(Qt::UserRole).toInt() == FValID)
            DBGrid1->selectRow(r);
    DBGrid1->setFocus();
}

// Only hides: the rows and FOpen stay, so a later Accept still works on the last list.
void TSelBase::HideList()
{
    // Hidden while focused, the list would pass the focus on as Tab does,
    // moving its current row off the row chosen: typing goes on in the edit.
    if (DBGrid1->hasFocus())
        Edit1->setFocus();
    DBGrid1->hide();
    fitToList();
}

void TSelBase::fitToList()
{
    // Placed freely, the control unfolds over what lies below it and folds
    // back; in a layout the layout sizes it, and a size of its own would
    // stand until the layout next runs.
    const QWidget *p = parentWidget();
    if (!p || !p->layout() || !holds(p->layout(), this))
        adjustSize();
}

// The choice is final here, so the mark lets the edit's next focus loss pass without a second
// Accept.
void TSelBase::choose()
{
    Exit_ = true;
    Accept();
}

// Key is meaningful only when the result is true: it is already filled in when the insert itself
// fails.
bool TSelBase::insertName(const QString &Name, int &Key)
{
    TOracleSession *s = session();
    // A view is looked up, never written to.
    if (!s || !identifiersValid() || !IsSchemaTable(FTable))
        return false;
    try {
        // The key is chosen before the insert, so the new row is known by it
        // and not by a name another editor may have typed as well.
        const QString seq = QStringLiteral("S_") + FTable;
        // For STREET the sequence looked for is S_STREET. Without one the key is one above the
        // highest present, and COALESCE makes that 1 in an empty table.
        if (IsSchemaSequence(seq)) {
            Key = int(NextSequenceValue(*s, seq));
        } else {
            TTuvakDataSet m;
            m.SetSQLText(
                QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 NEXTID FROM %2").arg(FFildID, FTable));
            if (!m.TuvakOpen())
                return false;
            Key = m.FieldAsInteger(QStringLiteral("NEXTID"));
        }
    } catch (const std::exception &) {
        return false;
    }
    // The new row carries the filter's value, so it belongs to the filtered set it was typed into.
    // With WhereName CITYID the columns become (STREETID, NAME, CITYID) and the values (:ID,
    // :NAME, :WHEREVAL).
    const bool where = !FWhereName.isEmpty() && !FWhereVal.isEmpty();
    TTuvakDataSet ins;
    ins.SetSQLText(QStringLiteral("insert into %1 (%2, %3%4) values (:ID, :NAME%5) ")
                       .arg(FTable, FFildID, FFildName, where ? QStringLiteral(", ") + FWhereName : QString(),
                            where ? QStringLiteral(", :WHEREVAL") : QString()));
    ins.SetVariable(QStringLiteral("ID"), Key);
    ins.SetVariable(QStringLiteral("NAME"), Name);
    if (where)
        ins.SetVariable(QStringLiteral("WHEREVAL"), FWhereVal);
    FLastSQL = ins.SQLText();
    return ins.TuvakExecSQL(true);
}

void TSelBase::Accept()
{
    // Read before hiding, so the choice does not depend on what hiding does to the current row.
    const int row = DBGrid1->currentRow();
    HideList();
    // No list was loaded, so there is nothing to choose from: key and text stay as they are and
    // the host is merely told.
    if (!FOpen) {
        if (OnSelRec)
            OnSelRec(this);
        return;
    }
    if (row >= 0 && row < DBGrid1->rowCount()) {
        const QTableWidgetItem *item = DBGrid1->item(row, 0);
        SetText(item->text());
        FValID = item->data(Qt::UserRole).toInt();
        if (OnSelRec)
            OnSelRec(this);
        return;
    }
    // An open list without a current row means the name was not found. From here on OnSelRec is
    // not called: a refusal or a failed insert leaves ValID at -1, and only a finished insert
    // calls OnNewRec.
    const QString name = Edit1->text().trimmed();
    SetText(name);
    const QString br = QStringLiteral("\n\r");
    if (!F_Insert) {
        MessageDlgAtMouse(QStringLiteral("\" ") + name + QStringLiteral(" \"") + br +
                              QStringLiteral("не существует!!!") + br +
                              QStringLiteral("Cоздание нового запрещено"),
                          mtConfirmation, {mbYes}, 0);
        FValID = -1;
        return;
    }
    if (MessageDlgAtMouse(QStringLiteral("Вы уверенны, что ") + FTagText + QStringLiteral(" \" ") + name +
                              QStringLiteral(" \"") + br + QStringLiteral("не существует!!!") + br +
                              QStringLiteral("Вы действительно хотите создать новый?"),
                          mtConfirmation, mbYesNo, 0) != mrYes) {
        FValID = -1;
        return;
    }
    int key = -1;
    if (!insertName(name, key)) {
        // Nothing was added: the host is not told of a new row.
        MessageDlgAtMouse(QStringLiteral("В Данном режиме Вставка невозможна!"), mtConfirmation, {mbYes}, 0);
        FValID = -1;
        return;
    }
    FValID = key;
    if (OnNewRec)
        OnNewRec(this);
}

bool TSelBase::eventFilter(QObject *Watched, QEvent *Event)
{
    // Leaving the control accepts, but moving from the edit into its own list does not. Exit_
    // counts for one focus loss and is then cleared; false lets the edit handle the event itself.
    if (Event->type() == QEvent::FocusOut && Watched == Edit1 && !DBGrid1->hasFocus() &&
        !Button1->hasFocus()) {
        if (!Exit_)
            Accept();
        Exit_ = false;
        return false;
    }
    if (Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    auto *k = static_cast<QKeyEvent *>(Event);
    if (Watched == Edit1) {
        const bool listShown = DBGrid1->isVisible();
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Exit_ = true;
            Accept();
            break;
        case Qt::Key_Escape:
            HideList();
            return true;
        case Qt::Key_Down:
            // With the list hidden, Down is reported to the host instead.
            if (listShown) {
                DBGrid1->setFocus();
                return true;
            }
            break;
        default:
            return false;
        }
        if (OnKeyDown && k->key() != Qt::Key_Escape)
            OnKeyDown(this, k->key(), k->modifiers());
        // Enter stops here, so it does not also press a dialog's default button.
        return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    }
    if (Watched == DBGrid1) {
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose();
            if (OnKeyDown)
                OnKeyDown(this, k->key(), k->modifiers());
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return false;
        default:
            // Typing goes on in the edit.
            Edit1->setFocus();
            // Calling event() directly goes past this filter. The key that moved the focus is
            // typed as well, and if it changes the text, the list is searched anew.
            Edit1->event(Event);
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
