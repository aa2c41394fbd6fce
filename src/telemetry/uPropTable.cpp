/*
 * Shows and edits a grid that the database keeps as one record per cell, keyed by table, property
 * and row number. OpenTable sizes the grid from the dictionary, puts a property record behind the
 * column captions and gives the cells their own copies. Stored row 0 is the template held in the
 * header records, and rows from 1 up are the data. An edit has to change both a cell's record and
 * its text, and an enabled tbSave marks unsaved work. SaveTable rewrites the whole table in one
 * transaction, while reject asks before unsaved work is dropped.
 */
#include "telemetry/uPropTable.h"

#include "foundation/CellEditors.h"
#include "foundation/ErrorOra.h"
#include "foundation/GridRoutines.h"
#include "foundation/GridRowDrag.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "telemetry/PassportGrid.h"
#include "telemetry/PassportToolButton.h"
#include "telemetry/TmaLock.h"
#include "telemetry/uEditPassp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// Gives a cell a record of its own. Records are held by shared pointer, so putting the header's
// own pointer into a cell would let an edit of that cell change the template too. The header's
// values are copied along, so a caller that wants a blank cell must clear CurValue afterwards.
PPriborProperty copyOf(const PPriborProperty &h)
{
    auto p = std::make_shared<TPriborProperty>(*h);
    p->Alignment = 0;
    return p;
}

// The default choice: a list of the addresses in a small dialog.
QString chooseInDialog(const QStringList &list)
{
    QDialog d;
    d.setWindowTitle(QStringLiteral("Выбор оборудования"));
    auto *l = new QVBoxLayout(&d);
    auto *w = new QListWidget(&d);
    w->setObjectName(QStringLiteral("EquipmentList"));
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NAME FROM MAIN WHERE TMA = :TMA"));
    for (const QString &t : list) {
        q.SetVariable(QStringLiteral("TMA"), t);
        // A failed query or an address without a row leaves the name blank; the address is still
        // offered.
        const QString name = q.TuvakOpen() && !q.Eof() ? q.Field(0).AsString() : QString();
        auto *it = new QListWidgetItem(t + QStringLiteral("  ") + name, w);
        // The visible text joins address and name, so the bare address travels in the item's data
        // and is what gets returned.
        it->setData(Qt::UserRole, t);
    }
    w->setCurrentRow(0);
    l->addWidget(w);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(bb);
    // An empty result means that nothing was chosen; FindByCell then stops without opening a
    // passport.
    if (ExecModal(&d) != mrOk || !w->currentItem())
        return {};
    return w->currentItem()->data(Qt::UserRole).toString();
}

} // namespace

// Returns a reference to one shared function object, created on the first call with chooseInDialog
// in it. Assigning through the reference replaces the chooser for later searches.
std::function<QString(const QStringList &)> &TfPropTable::ChooseEquipment()
{
    static std::function<QString(const QStringList &)> f = chooseInDialog;
    return f;
}

// Builds the dialog in its empty state: the column-number row plus one blank data row, which
// serves as a placeholder while FTableEmpty is set. The two columns made here are provisional, as
// OpenTable sets the real count.
TfPropTable::TfPropTable(QWidget *parent, bool readOnly) : QDialog(parent), FReadOnly(readOnly)
{
    setObjectName(QStringLiteral("fPropTable"));
    setProperty("HelpContext", 560);
    setWindowTitle(QStringLiteral("Таблица параметров"));
    auto *l = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setProperty("HelpContext", 561);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbSave = PassportToolButton(bar, "tbSave", "Сохранить и закрыть", QStyle::SP_DialogSaveButton);
    tbCancel = PassportToolButton(bar, "tbCancel", "Закрыть без изменений", QStyle::SP_DialogCancelButton);
    tbPrToDef = PassportToolButton(bar, "tbPrToDef", "Сохранить строку как шаблон", QStyle::SP_ArrowUp);
    tbPrFromDef = PassportToolButton(bar, "tbPrFromDef", "Взять строку из шаблона", QStyle::SP_ArrowDown);
    tbAdd = PassportToolButton(bar, "tbAdd", "Добавить строку", QStyle::SP_FileDialogNewFolder);
    tbDel = PassportToolButton(bar, "tbDel", "Удалить строку", QStyle::SP_TrashIcon);
    bar->setVisible(!readOnly);
    l->addWidget(bar);
    PropTable = new QTableWidget(FixedRows + 1, 2, this);
    PropTable->setObjectName(QStringLiteral("PropTable"));
    PropTable->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    // The captions are drawn in the grid's font too (a header takes no font
    // from a table that has a parent).
    PropTable->horizontalHeader()->setFont(PropTable->font());
    PropTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PropTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are numbered and moved by their own column 0.
    PropTable->verticalHeader()->hide();
    PropTable->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment(int(Qt::AlignCenter | Qt::TextWordWrap)));
    PropTable->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    // Values wrap inside their cells; a row grows to the text it holds.
    PropTable->setWordWrap(true);
    PropTable->setTextElideMode(Qt::ElideNone);
    // The column-number row is three quarters of the caption row as it is
    // made, one line high.
    FNumberRowHeight = RoundHalfAway(PropTable->horizontalHeader()->sizeHint().height() * 0.75);
    // Qt makes no section smaller than this minimum, so it has to match the low number row. With a
    // caption hint of 24 pixels the height is 18.
    PropTable->verticalHeader()->setMinimumSectionSize(FNumberRowHeight);
    // Both callbacks read the dialog's state when they are called, so they follow later changes of
    // FTableEmpty and FFixedCols.
    new TGridRowDrag(
        PropTable, [this] { return FReadOnly || FTableEmpty ? 0 : FFixedCols; },
        [this](int from, int to) {
            // The column-number row cannot be dragged, and a drop onto it is clamped: moving row 3
            // to row 0 puts it at row 1. Renumbering follows because column 0 must show the new
            // order, which SaveTable also writes as N_ROW.
            if (from < FixedRows)
                return;
            GridMoveRow(PropTable, from, qMax(to, FixedRows));
            renumber();
            tbSave->setEnabled(true);
        });
    // Installed after the row drag, so that it sees a press first.
    PropTable->installEventFilter(this);
    PropTable->viewport()->installEventFilter(this);
    l->addWidget(PropTable, 1);
    Editors = new TCellEditors(PropTable);
    SetEditorHelpContexts(Editors);
    // Runs when an editor is left. Returning false reports that the value was not accepted, and
    // the cell's text then stays as it was.
    Editors->OnExit = [this](QWidget *e) {
        const int r = PropTable->currentRow(), c = PropTable->currentColumn();
        const PPriborProperty p = Cell(r, c);
        if (!AcceptPropValue(e, p))
            return false;
        // The list goes back to the header record, from which EditCell hands it to the other cells
        // of the same column.
        if (p->PType == ptList)
            if (const PPriborProperty h = Header(c))
                h->VList = p->VList;
        // The text is taken from the record, not from the editor, so the two agree. A changed text
        // raises itemChanged, which lets the row grow.
        PropTable->item(r, c)->setText(p->CurValue);
        return true;
    };
    Editors->OnEllipsis = [this] { EditCell(PropTable->currentRow(), PropTable->currentColumn()); };
    // FPressCell holds the cell that was current before the press, so an editor opens on a click
    // into the cell that was already current. With (2,1) current, a first click on (2,3) just
    // moves there and a second one edits. Ctrl is left out because Ctrl+click searches.
    connect(PropTable, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (FPressCell == qMakePair(r, c) && !(QApplication::keyboardModifiers() & Qt::ControlModifier))
            EditCell(r, c);
    });
    connect(PropTable, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *it) { growRow(it->row()); });
    connect(PropTable->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        fitCaptionRow();
        for (int r = FixedRows; r < PropTable->rowCount(); ++r)
            growRow(r);
        // Widths set while the dialog is still hidden are not the user's changes, so they do not
        // enable saving.
        if (!FReadOnly && isVisible())
            tbSave->setEnabled(true);
    });
    // Wraps a toolbar command so that the open editor is closed first; if the editor refuses to
    // close, the command is dropped. Otherwise the command would work on a record that lacks the
    // typed value. The command is captured by copy because the connection outlives this
    // constructor.
    auto before = [this](const std::function<void()> &f) {
        return [this, f] {
            if (Editors->ExitVisible())
                f();
        };
    };
    connect(tbSave, &QToolButton::clicked, this, before([this] {
                if (SaveTable())
                    accept();
            }));
    // Not wrapped like the others: closing without saving must work even when the open editor
    // holds an unacceptable value.
    connect(tbCancel, &QToolButton::clicked, this, &TfPropTable::reject);
    connect(tbPrToDef, &QToolButton::clicked, this, before([this] { RowToTemplate(); }));
    connect(tbPrFromDef, &QToolButton::clicked, this, before([this] {
                RowFromTemplate();
                tbSave->setEnabled(true);
            }));
    connect(tbAdd, &QToolButton::clicked, this, before([this] {
                AddRow();
                tbSave->setEnabled(true);
            }));
    connect(tbDel, &QToolButton::clicked, this, before([this] {
                DeleteRow();
                tbSave->setEnabled(true);
            }));
    tbSave->setEnabled(false);
    // Switches the template and delete buttons, so it must come after the toolbar has been filled.
    setEmpty(true);
    // The default size comes first, so that bounds loaded afterwards can replace it.
    resize(700, 400);
    TTempTmp(this).LoadBounds();
}

TfPropTable::~TfPropTable()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

// The record sits in the caption item's user data. The result is null for a column without a
// caption item and for the row-number column, whose item carries no record, so callers test it.
// The pointer is shared: a change made through it changes the template itself.
PPriborProperty TfPropTable::Header(int col) const
{
    const QTableWidgetItem *it = PropTable->horizontalHeaderItem(col);
    return it ? it->data(Qt::UserRole).value<PPriborProperty>() : PPriborProperty();
}

PPriborProperty TfPropTable::Cell(int row, int col) const
{
    return RowProperty(PropTable, row, col);
}

// Replaces the item of a cell; the grid owns the new item and deletes the former one. The text is
// copied from CurValue at this moment, so code that changes the record later must also set the
// text.
void TfPropTable::setCell(int row, int col, const PPriborProperty &p)
{
    auto *it = new QTableWidgetItem(p ? p->CurValue : QString());
    it->setData(Qt::UserRole, QVariant::fromValue(p));
    PropTable->setItem(row, col, it);
}

// Finds the height of the tallest caption when wrapped to its column's width less the margins: a
// column of 100 pixels with a margin of 4 wraps at 92. The search starts from the present minimum
// height, so the caption row can grow but does not shrink when columns are widened.
void TfPropTable::fitCaptionRow()
{
    QHeaderView *h = PropTable->horizontalHeader();
    // Measured bold: the caption of the current column is drawn so.
    QFont bold = h->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    int need = h->minimumHeight();
    for (int c = 0; c < PropTable->columnCount(); ++c)
        if (const QTableWidgetItem *it = PropTable->horizontalHeaderItem(c))
            need = qMax(need,
                        fm.boundingRect(QRect(0, 0, qMax(1, PropTable->columnWidth(c) - 2 * margin), 0xffff),
                                        Qt::AlignCenter | Qt::TextWordWrap, it->text())
                                .height() +
                            2 * margin);
    h->setMinimumHeight(need);
}

// The number row is left out because its height is fixed by FNumberRowHeight. The cast to the base
// class is needed because QTableView declares sizeHintForRow protected; the call is virtual, so
// the table's own measuring still runs.
void TfPropTable::growRow(int row)
{
    if (row < FixedRows || row >= PropTable->rowCount())
        return;
    // The height the wrapped texts of the row take at their columns' widths.
    const int need = static_cast<const QAbstractItemView *>(PropTable)->sizeHintForRow(row);
    if (need > PropTable->rowHeight(row))
        PropTable->setRowHeight(row, need);
}

// An empty table still has one blank data row on screen, so the row count cannot tell whether
// there is data. This flag does, and the buttons that need a real row follow it. Change the flag
// through this method to keep them in step.
void TfPropTable::setEmpty(bool empty)
{
    FTableEmpty = empty;
    tbPrToDef->setEnabled(!empty);
    tbPrFromDef->setEnabled(!empty);
    tbDel->setEnabled(!empty);
}

// Writes the numbers 1, 2, 3 and so on into column 0 in screen order, or blanks for the
// placeholder row. It must run after rows are added, removed or moved. Without a number column it
// does nothing, since column 0 then holds data.
void TfPropTable::renumber()
{
    if (FFixedCols < 1)
        return;
    for (int r = FixedRows; r < PropTable->rowCount(); ++r) {
        auto *it = new QTableWidgetItem(FTableEmpty ? QString() : QString::number(r - FixedRows + 1));
        it->setFlags(Qt::ItemIsEnabled);
        PropTable->setItem(r, 0, it);
    }
}

// Splits the id at its first dot: "12.345" gives address "12" and property 345. The method works
// in passes: the column range and widths first, then the captions, then the values, because the
// grid must have its columns before anything is placed in them. A false result can leave the grid
// partly set up.
bool TfPropTable::OpenTable(const QString &tableId)
{
    const int dot = tableId.indexOf(u'.');
    if (dot < 0)
        return false;
    bool ok = false;
    PropId = tableId.mid(dot + 1).toInt(&ok);
    if (!ok)
        return false;
    TableId = tableId;
    TableTma = tableId.left(dot);
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NAME_PROP FROM PRIBOR_PROPERTY WHERE ID_PRIB_PROP = :P"));
    q.SetVariable(QStringLiteral("P"), PropId);
    if (!q.TuvakOpen())
        return false;
    const QString tableName =
        q.Eof() ? QString::number(PropId) : q.FieldAsString(QStringLiteral("NAME_PROP"));
    // Numbers of the dictionary rows drive the grid's size: a wrong one is
    // refused, naming the table, rather than sizing the grid by it.
    auto refuse = [&](const QString &what) {
        MessageDlgAtMouse(QStringLiteral("Таблица \"%1\" не открыта:\r\n").arg(tableName) + what, mtError,
                          {mbOK}, 0);
        return false;
    };
    auto columnOf = [&](TOracleQuery &row, int &col, QString &why) {
        // Read as a floating number so that a fraction or a huge value is noticed before the
        // conversion to int. 255 passes, while 2.5, -1 and 256 are refused.
        const double c = row.Field(QStringLiteral("N_COL")).AsFloat();
        if (c >= 0 && c < MaxTableColumns && c == std::floor(c)) {
            col = int(c);
            return true;
        }
        why = QStringLiteral("номер столбца %1 вне пределов 0..%2!")
                  .arg(c, 0, 'g', 15)
                  .arg(MaxTableColumns - 1);
        return false;
    };
    q.SetSQLText(QStringLiteral(
        "SELECT N_COL, COL_WIDTH FROM TABLE_PROPS WHERE ID_TABLE_PROP = :P AND N_COL IS NOT NULL"));
    q.SetVariable(QStringLiteral("P"), PropId);
    if (!q.TuvakOpen())
        return false;
    // The starting values lie outside the valid range, so a maxCol still at -1 after the loop
    // means that there are no columns.
    int minCol = MaxTableColumns, maxCol = -1, nz = 0;
    qint64 sumWidth = 0;
    for (; !q.Eof(); q.Next()) {
        int c = 0;
        QString why;
        if (!columnOf(q, c, why))
            return refuse(why);
        minCol = qMin(minCol, c);
        maxCol = qMax(maxCol, c);
        const double w = q.Field(QStringLiteral("COL_WIDTH")).AsFloat();
        if (w > 0) {
            ++nz;
            sumWidth += qint64(qMin(w, double(MaxColumnWidth)));
        }
    }
    // Column numbers are used as grid indexes, so the count is the highest number plus one. Stored
    // columns 1, 2 and 3 give four grid columns, with column 0 free for row numbers. If a property
    // is stored in column 0, FFixedCols is 0 and there is no number column.
    const int colCount = maxCol + 1;
    FFixedCols = maxCol < 0 ? 0 : qMin(minCol, 1);
    PropTable->setColumnCount(colCount);
    // The width inside the grid's frame, laid out first when the form is not shown yet.
    layout()->activate();
    const int client = PropTable->contentsRect().width();
    int defWidth = 64;
    // The data columns without a stored width share what the others leave.
    const int autoCols = colCount - nz - FFixedCols;
    // With an inner width of 688, four columns of which one holds row numbers, and one stored
    // width of 150, two columns share 688 - 150 - 38 = 500 and get 250 each. When the stored
    // widths already exceed the grid the share is negative and is bounded to 0.
    if (autoCols > 0)
        defWidth = int(qBound<qint64>(0, (client - sumWidth - (FFixedCols ? 38 : 4)) / autoCols,
                                      qint64(MaxColumnWidth)));
    // Gives all columns the shared width, at least 20 pixels. The number column and the columns
    // with a stored width are overwritten below.
    for (int c = 0; c < colCount; ++c)
        PropTable->setColumnWidth(c, qMax(defWidth, 20));
    QFont small = PropTable->font();
    small.setPointSize(9);
    if (FFixedCols) {
        PropTable->setColumnWidth(0, 34);
        auto *h = new QTableWidgetItem(QStringLiteral("№ п/п"));
        PropTable->setHorizontalHeaderItem(0, h);
        auto *n = new QTableWidgetItem(QStringLiteral("1"));
        n->setFont(small);
        n->setFlags(Qt::ItemIsEnabled);
        PropTable->setItem(0, 0, n);
    }
    q.SetSQLText(QStringLiteral(
        "SELECT T.ID_PROP, T.N_COL, T.COL_WIDTH, R.NAME_PROP, R.TYPE_PROP, R.MIN_VALUE, R.MAX_VALUE, R.STEP, "
        "R.LIST "
        "FROM TABLE_PROPS T, PRIBOR_PROPERTY R WHERE T.ID_TABLE_PROP = :P AND T.ID_PROP = R.ID_PRIB_PROP "
        "AND T.N_COL IS NOT NULL ORDER BY T.N_COL"));
    q.SetVariable(QStringLiteral("P"), PropId);
    if (!q.TuvakOpen())
        return false;
    // The join drops columns whose property is not in the dictionary. Such a column gets no header
    // record, and the later loops skip it for that reason.
    for (; !q.Eof(); q.Next()) {
        int c = 0;
        QString why;
        // Guards the grid's bounds, as this is a separate query from the one that gave colCount.
        if (!columnOf(q, c, why) || c >= colCount)
            continue;
        const double w = q.Field(QStringLiteral("COL_WIDTH")).AsFloat();
        if (w > 0)
            PropTable->setColumnWidth(c, int(qMin(w, double(MaxColumnWidth))));
        auto h = PriborPropertyFromRow(q, QStringLiteral("ID_PROP"));
        h->Alignment = 2;
        auto *hi = new QTableWidgetItem(h->Name);
        hi->setData(Qt::UserRole, QVariant::fromValue(h));
        PropTable->setHorizontalHeaderItem(c, hi);
        auto *n = new QTableWidgetItem(QString::number(c + 1));
        n->setFont(small);
        n->setFlags(Qt::ItemIsEnabled);
        n->setTextAlignment(Qt::AlignCenter);
        PropTable->setItem(0, c, n);
    }
    // Called here because setting a caption does not resize a section, so the captions placed
    // after the widths would go unmeasured.
    fitCaptionRow();
    PropTable->setRowHeight(0, FNumberRowHeight);
    // Prepares the blank first data row. It remains as the placeholder when the query below brings
    // no data rows.
    for (int c = FFixedCols; c < colCount; ++c)
        if (Header(c))
            setCell(FixedRows, c, copyOf(Header(c)));
    q.SetSQLText(QStringLiteral(
        "SELECT T.ID_PROP, T.PROP_VALUE, P.N_COL, T.N_ROW FROM TABLE_IN_PRIBOR T, TABLE_PROPS P "
        "WHERE T.ID_TABLE = :ID AND P.ID_TABLE_PROP = :P AND T.ID_PROP = P.ID_PROP AND P.N_COL IS NOT NULL "
        "ORDER BY T.N_ROW, P.N_COL"));
    q.SetVariable(QStringLiteral("ID"), TableId);
    q.SetVariable(QStringLiteral("P"), PropId);
    if (!q.TuvakOpen())
        return false;
    struct Value {
        int Row, Col;
        QString Text;
    };
    // Values are collected before they are placed: the number of rows is known only at the end,
    // and a bad row number must be refused before the rows are touched.
    QList<Value> values;
    int rows = 0;
    for (; !q.Eof(); q.Next()) {
        int c = 0;
        QString why;
        if (!columnOf(q, c, why) || c >= colCount)
            continue;
        const double n = q.Field(QStringLiteral("N_ROW")).AsFloat();
        // Written as a negated range test so that a value that is not a number, for which
        // comparisons are false, is refused too.
        if (!(n >= 0 && n <= MaxTableRows && n == std::floor(n)))
            return refuse(
                QStringLiteral("номер строки %1 вне пределов 0..%2!").arg(n, 0, 'g', 15).arg(MaxTableRows));
        values.append({int(n), c, q.FieldAsString(QStringLiteral("PROP_VALUE"))});
        // The highest row number counts, not the number of records: values in rows 1 and 4 alone
        // give four data rows, with 2 and 3 blank.
        rows = qMax(rows, int(n));
    }
    // The grid is sized, numbered and its rows fitted once, however many rows the table has.
    PropTable->setUpdatesEnabled(false);
    // Holds back itemChanged, which would otherwise measure a row again for each text set. The
    // explicit growRow loop after unblock makes up for it.
    QSignalBlocker quiet(PropTable);
    if (rows > 0) {
        setEmpty(false);
        PropTable->setRowCount(FixedRows + rows);
        for (int r = FixedRows; r < FixedRows + rows; ++r)
            for (int c = FFixedCols; c < colCount; ++c)
                if (const PPriborProperty h = Header(c)) {
                    // The cells are cleared so that one without a stored value shows blank and
                    // does not inherit the header's value.
                    auto p = copyOf(h);
                    p->CurValue.clear();
                    p->OldValue.clear();
                    setCell(r, c, p);
                }
    }
    for (const Value &v : values) {
        const PPriborProperty h = Header(v.Col);
        if (!h)
            continue;
        // Row 0 is the template: its value goes into the header record and is not shown as a data
        // row.
        if (v.Row == 0) {
            h->CurValue = h->OldValue = v.Text;
            continue;
        }
        // Stored row 1 lands in grid row 1, just under the column numbers. The record exists here,
        // because a row number above 0 made the loop above fill that row for the columns with a
        // header record.
        const int row = v.Row + FixedRows - 1;
        const PPriborProperty p = Cell(row, v.Col);
        p->CurValue = p->OldValue = v.Text;
        PropTable->item(row, v.Col)->setText(v.Text);
    }
    renumber();
    quiet.unblock();
    for (int r = FixedRows; r < PropTable->rowCount(); ++r)
        growRow(r);
    PropTable->setUpdatesEnabled(true);
    if (rows > 0)
        PropTable->setCurrentCell(FixedRows + rows - 1, FFixedCols);
    // Loading can itself enable the button through the resize handler, so the unsaved mark is
    // cleared last.
    tbSave->setEnabled(false);
    return true;
}

// In an empty table the placeholder becomes the first real row; otherwise a row is appended. The
// new cells are blank, and the template is copied in by RowFromTemplate on request.
void TfPropTable::AddRow()
{
    int row = FixedRows;
    if (FTableEmpty) {
        setEmpty(false);
    } else {
        row = PropTable->rowCount();
        PropTable->setRowCount(row + 1);
    }
    for (int c = FFixedCols; c < PropTable->columnCount(); ++c)
        if (const PPriborProperty h = Header(c)) {
            auto p = copyOf(h);
            p->CurValue.clear();
            p->OldValue.clear();
            setCell(row, c, p);
        }
    renumber();
    PropTable->setCurrentCell(row, qMax(FFixedCols, 0));
}

// The last remaining row is blanked and kept as the placeholder, so the grid does not lose its
// first data row, which AddRow reuses. The template in the header records is not touched.
void TfPropTable::DeleteRow()
{
    const int row = PropTable->currentRow();
    if (FTableEmpty || row < FixedRows)
        return;
    if (PropTable->rowCount() - FixedRows > 1) {
        PropTable->removeRow(row);
    } else {
        for (int c = FFixedCols; c < PropTable->columnCount(); ++c)
            if (const PPriborProperty h = Header(c)) {
                auto p = copyOf(h);
                p->CurValue.clear();
                setCell(row, c, p);
            }
        setEmpty(true);
    }
    renumber();
}

// Copies the current row into the header records. They stay in memory until SaveTable writes them
// as row 0.
void TfPropTable::RowToTemplate()
{
    const int row = PropTable->currentRow();
    if (FTableEmpty || row < FixedRows)
        return;
    for (int c = 1; c < PropTable->columnCount(); ++c)
        if (const PPriborProperty h = Header(c); h && Cell(row, c))
            h->CurValue = Cell(row, c)->CurValue;
}

// Overwrites the current row with the template, including blanks: an empty template value empties
// the cell. The record and the text are both set, since neither follows the other.
void TfPropTable::RowFromTemplate()
{
    const int row = PropTable->currentRow();
    if (FTableEmpty || row < FixedRows)
        return;
    for (int c = 1; c < PropTable->columnCount(); ++c)
        if (const PPriborProperty h = Header(c); h && Cell(row, c)) {
            Cell(row, c)->CurValue = h->CurValue;
            PropTable->item(row, c)->setText(h->CurValue);
        }
}

// Returns null when the cell cannot be edited: a read-only or empty table, the number row or
// column, or a column without a record.
QWidget *TfPropTable::EditCell(int row, int col)
{
    if (FReadOnly || FTableEmpty || row < FixedRows || col < FFixedCols)
        return nullptr;
    const PPriborProperty p = Cell(row, col);
    if (!p)
        return nullptr;
    // Takes the column's current list from the header, since an edit in another cell may have
    // replaced it after this cell's copy was made.
    if (p->PType == ptList)
        if (const PPriborProperty h = Header(col))
            p->VList = h->VList;
    auto editors = Editors->ForTypes();
    // Entries for albums and tables are nulled before the call, so ShowCellEditor gets no widget
    // for these types inside a table.
    editors[ptAlbum] = editors[ptTable] = nullptr;
    GLControl =
        ShowCellEditor(TableTma, p, editors, PropTable->visualItemRect(PropTable->item(row, col)), this);
    // Opening an editor already counts as a change, whether or not the value ends up different.
    if (GLControl)
        tbSave->setEnabled(true);
    return GLControl;
}

// Checks the texts first, then replaces the stored table in one transaction: delete everything
// under TableId, insert the template and the rows, store the widths, commit. On a failure the grid
// and the unsaved mark stay, so the user can correct and try again.
bool TfPropTable::SaveTable()
{
    TTuvakQuery q;
    auto exec = [&q](const QString &sql, const QVariantMap &vars) {
        q.SetSQLText(sql);
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            q.SetVariable(it.key(), it.value());
        q.Execute();
        // A write that was skipped raises an error too; otherwise the save would be reported as
        // done with nothing stored.
        if (q.WriteSkipped())
            throw EOracleError(0, QStringLiteral("Запись в базу данных выключена"));
    };
    const QString insert =
        QStringLiteral("INSERT INTO TABLE_IN_PRIBOR (ID_TABLE, ID_PROP, PROP_VALUE, N_ROW) "
                       "VALUES (:ID, :pID_PROP, :pPROP_VALUE, :pN_ROW)");
    // PassportWidthText returns an empty string for a text that fits. The loops stop at the first
    // complaint, before the database has been touched, so no rollback is needed here.
    for (int c = FFixedCols; c < PropTable->columnCount(); ++c) {
        const PPriborProperty h = Header(c);
        QString why = h ? PassportWidthText(h->Name, h->CurValue) : QString();
        for (int r = FixedRows; why.isEmpty() && !FTableEmpty && r < PropTable->rowCount(); ++r)
            if (const PPriborProperty p = Cell(r, c))
                why = PassportWidthText(h ? h->Name : p->Name, p->CurValue);
        if (!why.isEmpty()) {
            MessageDlgAtMouse(why, mtError, {mbOK}, 0);
            return false;
        }
    }
    try {
        // The lock comes before the delete, and inside the try block, so that a failure to get it
        // ends in the rollback below.
        LockParameterRow(TableTma);
        exec(QStringLiteral("DELETE FROM TABLE_IN_PRIBOR WHERE ID_TABLE = :ID"),
             {{QStringLiteral("ID"), TableId}});
        // The template values stay even when the last row was deleted.
        for (int c = FFixedCols; c < PropTable->columnCount(); ++c)
            if (const PPriborProperty h = Header(c); h && !h->CurValue.isEmpty())
                exec(insert, {{QStringLiteral("ID"), TableId},
                              {QStringLiteral("pID_PROP"), h->ID},
                              {QStringLiteral("pPROP_VALUE"), h->CurValue},
                              {QStringLiteral("pN_ROW"), 0}});
        // Blank cells are written as well. OpenTable takes the row count from the highest N_ROW,
        // so without them a blank row at the end would vanish on the next opening. Numbers come
        // from the screen order: grid row 1 is stored as 1.
        if (!FTableEmpty)
            for (int r = FixedRows; r < PropTable->rowCount(); ++r)
                for (int c = FFixedCols; c < PropTable->columnCount(); ++c)
                    if (const PPriborProperty p = Cell(r, c))
                        exec(insert, {{QStringLiteral("ID"), TableId},
                                      {QStringLiteral("pID_PROP"), p->ID},
                                      {QStringLiteral("pPROP_VALUE"), p->CurValue},
                                      {QStringLiteral("pN_ROW"), r - FixedRows + 1}});
        // Widths are stored by table property and not by TableId, so they apply to this table in
        // other equipment too.
        for (int c = FFixedCols; c < PropTable->columnCount(); ++c)
            if (const PPriborProperty h = Header(c))
                exec(QStringLiteral(
                         "UPDATE TABLE_PROPS SET COL_WIDTH = :pCOL_WIDTH WHERE ID_TABLE_PROP = :P AND "
                         "ID_PROP = :pID_PROP"),
                     {{QStringLiteral("pCOL_WIDTH"), PropTable->columnWidth(c)},
                      {QStringLiteral("P"), PropId},
                      {QStringLiteral("pID_PROP"), h->ID}});
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        FOracleBase->Rollback_();
        ShowErrorDetails(QStringLiteral("Таблица не сохранена!"),
                         ExceptionText(e) + QStringLiteral("\r\n") + q.SQLText());
        return false;
    }
    tbSave->setEnabled(false);
    return true;
}

// Searches for equipment by the current cell's value. No match ends quietly, one match opens its
// passport at once, and several go through ChooseEquipment first.
void TfPropTable::FindByCell()
{
    const PPriborProperty p = Cell(PropTable->currentRow(), PropTable->currentColumn());
    if (!p || FTableEmpty || PropTable->currentRow() < FixedRows)
        return;
    const QStringList found = DistinctEquipment(FindEquipmentByValue(*p, 4));
    if (found.isEmpty())
        return;
    const QString tma = found.size() == 1 ? found.first() : ChooseEquipment()(found);
    if (tma.isEmpty())
        return;
    TfmEditPassp *f = TfmEditPassp::Instance();
    // The address is set before the form is presented, so it comes up with the chosen equipment.
    f->SetTMA(tma);
    f->Present();
}

// Handles Ctrl+F, Ctrl+click and presses on row numbers ahead of the table. Returning true
// consumes the event; the rest goes on to the table.
bool TfPropTable::eventFilter(QObject *o, QEvent *e)
{
    if (o == PropTable && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_F && (k->modifiers() & Qt::ControlModifier)) {
            FindByCell();
            return true;
        }
    } else if (o == PropTable->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(e);
        // Must be noted before the table handles the press and moves the current cell, because the
        // cellClicked handler compares the two.
        FPressCell = qMakePair(PropTable->currentRow(), PropTable->currentColumn());
        const QModelIndex i = PropTable->indexAt(m->position().toPoint());
        // The clicked cell is made current first, since FindByCell works on the current cell. The
        // press is then consumed, so the table does not also apply its own Ctrl+click selection.
        if (m->button() == Qt::LeftButton && (m->modifiers() & Qt::ControlModifier)) {
            if (i.isValid()) {
                PropTable->setCurrentCell(i.row(), i.column());
                FindByCell();
                return true;
            }
        } else if (m->button() == Qt::LeftButton && i.isValid() && i.row() >= FixedRows &&
                   i.column() < FFixedCols) {
            // The number of a row selects the row; the press goes on, it may move the row.
            PropTable->setCurrentCell(i.row(), i.column());
        }
    }
    return QDialog::eventFilter(o, e);
}

// Qt also routes Esc and the window's close button here, so the question covers these ways out. If
// the user wants to save but the editor refuses its value or SaveTable fails, the dialog stays
// open. Answering no closes it with the changes dropped.
void TfPropTable::reject()
{
    if (!FReadOnly && tbSave->isEnabled() &&
        MessageDlgAtMouse(QStringLiteral("Сохранить изменения?"), mtConfirmation, {mbYes, mbNo}, 0) ==
            mrYes) {
        if (Editors->ExitVisible() && SaveTable())
            accept();
        return;
    }
    QDialog::reject();
}
