/*
 * Edits the limits of one parameter: a grid of criterion values with four bounds each, and an
 * optional criterion parameter. SetTMA loads both from LIMIT_RANGE and DYN_LIMIT, and miSaveClick
 * replaces them there in one transaction. fmLimits hands out one shared dialog, so its copy buffer
 * survives a change of parameter and a table can be carried from one to another. The enabled state
 * of tbSave doubles as the mark of unsaved changes: edits switch it on, a completed load or save
 * switches it off, and FormClose asks by it.
 */
#include "telemetry/Limits.h"

#include "foundation/ErrorOra.h"
#include "foundation/GridRoutines.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "telemetry/TmaLock.h"
#include "telemetry/DecimalField.h"
#include "telemetry/Tma_sel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>

namespace
{

const QString NoCriterion = QStringLiteral("<Не установлен>");
// The order is shared by the enum below, the SELECT in SetTMA and the values v[0] to v[4] of the
// save; a column moved in one place must move in all of them.
const char *const kColumns[] = {"Критерий", "Min Авар.", "Min Ном.", "Max Ном.", "Max Авар."};
enum { cCrit, cMinAlrm, cMinNom, cMaxNom, cMaxAlrm };

// Coloured backgrounds by column, centred texts; the editor's keys go
// through the dialog's filter.
class TLimitsDelegate : public QStyledItemDelegate
{
public:
    TLimitsDelegate(QObject *filter, QObject *parent) : QStyledItemDelegate(parent), FFilter(filter) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        QWidget *e = QStyledItemDelegate::createEditor(parent, o, i);
        // While a cell is being edited the keys go to the editor and not to the grid, so the
        // dialog has to filter each editor as well.
        e->installEventFilter(FFilter);
        return e;
    }
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        // Selected and focused cells keep the standard painting; the fixed background would hide
        // the highlight.
        if (o.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        const QColor bg = i.column() == cCrit                                ? QColor(192, 255, 255)
                          : i.column() == cMinAlrm || i.column() == cMaxAlrm ? QColor(255, 192, 192)
                                                                             : QColor(255, 255, 192);
        p->fillRect(o.rect, bg);
        p->setFont(o.font);
        p->setPen(Qt::black);
        GridDrawCellText(*p, i.data().toString(), o.rect, 2);
    }

private:
    QObject *FFilter;
};

// On failure v becomes 0, so only the result tells an unreadable cell from a real zero.
bool readNumber(const QString &cell, double &v)
{
    const auto d = ReadDecimal(cell);
    v = d.value_or(0);
    return d.has_value();
}

} // namespace

// Creates the dialog on the first call and returns the same one afterwards. If it has been
// destroyed, the QPointer is null and the next call builds a new one.
TfmLimits *fmLimits()
{
    static QPointer<TfmLimits> d;
    if (!d) {
        d = new TfmLimits(nullptr);
        // The dialog has no parent that would delete it, so its end is tied to that of the
        // application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, d.data(), &QObject::deleteLater);
    }
    return d;
}

TfmLimits::TfmLimits(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmLimits"));
    setWindowTitle(QStringLiteral("Допуски"));
    ShowDBErrors = true;
    // The picker is a replaceable function; miCriterionClick treats an empty one like a cancelled
    // choice.
    PickParameter = PickParameterInOwnWindow;
    auto *v = new QVBoxLayout(this);
    ToolBar1 = new QToolBar;
    PopupMenu1 = new QMenu(this);
    // Puts one and the same QAction into the toolbar and the context menu, so enabling or
    // disabling it changes both.
    auto action = [this](const char *caption, void (TfmLimits::*slot)()) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        connect(a, &QAction::triggered, this, slot);
        ToolBar1->addAction(a);
        PopupMenu1->addAction(a);
        return a;
    };
    tbAdd = action("Добавить", &TfmLimits::miAddClick);
    tbDel = action("Удалить", &TfmLimits::miDelClick);
    ToolBar1->addSeparator();
    PopupMenu1->addSeparator();
    tbCopyAll = action("Копировать всё", &TfmLimits::miCopyAllClick);
    tbPasteAll = action("Вставить всё", &TfmLimits::miPasteAllClick);
    ToolBar1->addSeparator();
    PopupMenu1->addSeparator();
    tbCriterion = action("Параметр-критерий", &TfmLimits::miCriterionClick);
    tbCancCriterion = action("Отменить параметр", &TfmLimits::miCancCriterionClick);
    ToolBar1->addSeparator();
    PopupMenu1->addSeparator();
    // Built by hand because miSaveClick returns bool and does not fit the helper's slot type; the
    // lambda drops the result.
    tbSave = new QAction(QStringLiteral("Сохранить"), this);
    connect(tbSave, &QAction::triggered, this, [this] { miSaveClick(); });
    ToolBar1->addAction(tbSave);
    PopupMenu1->addAction(tbSave);
    tbPasteAll->setEnabled(false);
    tbSave->setEnabled(false);
    v->addWidget(ToolBar1);

    StringGrid1 = new QTableWidget(1, 5);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    QStringList headers;
    for (const char *c : kColumns)
        headers << QString::fromUtf8(c);
    StringGrid1->setHorizontalHeaderLabels(headers);
    QFont bold = StringGrid1->horizontalHeader()->font();
    bold.setBold(true);
    StringGrid1->horizontalHeader()->setFont(bold);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setItemDelegate(new TLimitsDelegate(this, StringGrid1));
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Catches the keys while no cell is being edited; the delegate covers the open editors.
    StringGrid1->installEventFilter(this);
    // For a scroll area Qt reports this position in viewport coordinates, so the viewport has to
    // map it, not the grid.
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(p)); });
    // Fires for changes made by code too, which is why loading and pasting block the grid's
    // signals.
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this] { tbSave->setEnabled(true); });
    v->addWidget(StringGrid1, 1);
    // Never shown: it only holds the cells between miCopyAllClick and miPasteAllClick.
    SG_Buffer = new QTableWidget(this);
    SG_Buffer->hide();

    auto *Panel1 = new QWidget;
    auto *h = new QHBoxLayout(Panel1);
    h->addWidget(new QLabel(QStringLiteral("Параметр-критерий:")));
    lbCriterion = new QLabel(NoCriterion);
    lbCriterion->setObjectName(QStringLiteral("lbCriterion"));
    h->addWidget(lbCriterion, 1);
    v->addWidget(Panel1);
    resize(640, 320);
    TTempTmp t(this);
    t.LoadBounds(40);
}

TfmLimits::~TfmLimits() = default;

void TfmLimits::setEnabledTool(QAction *a, bool on)
{
    a->setEnabled(on);
}

// Leaves one blank row to type into, and the headers, which clearContents does not touch. Signals
// are blocked so that clearing does not count as an edit.
void TfmLimits::resetGrid()
{
    const QSignalBlocker b(StringGrid1);
    StringGrid1->clearContents();
    StringGrid1->setRowCount(1);
}

// Replaces whatever the grid holds without asking about unsaved changes.
void TfmLimits::SetTMA(const QString &TMA)
{
    FTMA = TMA;
    {
        // Covers the whole fill. The blocker inside resetGrid restores the state it found on
        // leaving, so the signals stay blocked after that call.
        const QSignalBlocker b(StringGrid1);
        resetGrid();
        TTuvakQuery q;
        q.SetSQLText(QStringLiteral("SELECT CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM FROM LIMIT_RANGE "
                                    "WHERE TMA = :TMA ORDER BY TMA, CRITERION"));
        q.SetVariable(QStringLiteral("TMA"), TMA);
        if (!q.TuvakOpen())
            return;
        int r = 0;
        for (; !q.Eof(); q.Next(), ++r) {
            // The first record reuses the blank row left by resetGrid; without records that row
            // stays.
            StringGrid1->setRowCount(std::max(1, r + 1));
            // NULL becomes an empty cell, distinct from 0. Fifteen significant digits show a
            // stored 0.1 as "0.1", without the tail of its binary form.
            for (int c = 0; c < 5; ++c)
                SetGridCell(StringGrid1, r, c,
                            q.Field(c).IsNull() ? QString() : QString::number(q.Field(c).AsFloat(), 'g', 15));
        }
    }
    // Set before the query, so a parameter without a criterion is already shown correctly.
    // FLastSelTMA is kept, and the next pick still starts from the last parameter chosen.
    FCrit_TMA.clear();
    lbCriterion->setText(NoCriterion);
    TTuvakQuery c;
    c.SetSQLText(QStringLiteral("SELECT CRIT_TMA, NAME_CP.NAME CP_NAME, MAIN.NAME TMA_NAME FROM DYN_LIMIT, MAIN, "
                                "NAME_CP WHERE DYN_LIMIT.TMA = :TMA AND MAIN.TMA = CRIT_TMA AND MAIN.CP = NAME_CP.CP"));
    c.SetVariable(QStringLiteral("TMA"), TMA);
    if (!c.TuvakOpen() || c.Eof()) {
        tbSave->setEnabled(false);
        return;
    }
    FCrit_TMA = FLastSelTMA = c.Field(QStringLiteral("CRIT_TMA")).AsString();
    lbCriterion->setText(FCrit_TMA + QLatin1Char(' ') + c.Field(QStringLiteral("CP_NAME")).AsString() +
                         QLatin1Char(' ') + c.Field(QStringLiteral("TMA_NAME")).AsString());
    tbSave->setEnabled(false);
}

// True lets the key through, false rejects it, as for a letter. Digits, signs and both decimal
// separators also mark the table as changed, and a line end runs EnterPressed. Only the first
// character is looked at.
bool TfmLimits::AcceptKey(const QString &Text)
{
    if (Text.isEmpty())
        return true;
    const QChar c = Text.front();
    if (c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c == u',' || c == u'\b') {
        tbSave->setEnabled(true);
        return true;
    }
    if (c == u'\r' || c == u'\n') {
        EnterPressed();
        return true;
    }
    return c == u'%' || c == u'\'' || c.category() == QChar::Other_Control;
}

// Carries a bound over to its empty partner in the same row: with 90 in "Max Ном." and nothing in
// "Max Авар.", Enter in the first puts 90 into the second. The criterion column has no partner.
void TfmLimits::EnterPressed()
{
    const int r = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
    if (r < 0)
        return;
    // What is being typed counts: the editor closes into its cell first.
    if (auto *editor = StringGrid1->findChild<QLineEdit *>(); editor && editor->isVisible())
        SetGridCell(StringGrid1, r, col, editor->text());
    // A target that already has text is left alone, so Enter never overwrites a bound.
    auto fill = [&](int from, int to) {
        if (GridCell(StringGrid1, r, to).isEmpty())
            SetGridCell(StringGrid1, r, to, GridCell(StringGrid1, r, from));
    };
    if (col == cMinAlrm || col == cMinNom)
        fill(cMinAlrm, cMinNom);
    else if (col == cMaxNom)
        fill(cMaxNom, cMaxAlrm);
    else if (col == cMaxAlrm)
        fill(cMaxAlrm, cMaxNom);
}

bool TfmLimits::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            EnterPressed();
            // Enter on the grid itself is consumed here; in an editor it passes on, so that the
            // editor still gets its own key.
            return o != StringGrid1 ? false : true;
        }
        // Returning true swallows the character. Unprintable keys skip the test, so shortcuts and
        // cursor keys keep working.
        if (!k->text().isEmpty() && k->text().front().isPrint() && !AcceptKey(k->text()))
            return true;
        // Backspace is not printable and does not reach AcceptKey from here, so the change is
        // marked separately.
        if (k->key() == Qt::Key_Backspace)
            tbSave->setEnabled(true);
    }
    return QDialog::eventFilter(o, e);
}

void TfmLimits::miAddClick()
{
    StringGrid1->setRowCount(StringGrid1->rowCount() + 1);
    StringGrid1->setCurrentCell(StringGrid1->rowCount() - 1, 0);
    // Adding a row does not emit itemChanged, so the mark is set by hand.
    tbSave->setEnabled(true);
}

// Removes the row from the grid only, after a confirmation; the database keeps it until the next
// save.
void TfmLimits::miDelClick()
{
    const int r = StringGrid1->currentRow();
    if (r < 0)
        return;
    if (MessageDlgAtMouse(QStringLiteral("Удалить критерий '") + GridCell(StringGrid1, r, cCrit) +
                              QStringLiteral("' ?"),
                          mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    GridDeleteRowAt(StringGrid1, r);
    tbSave->setEnabled(true);
}

// The picker starts from FLastSelTMA. When it is cancelled, the criterion, its label and the save
// mark stay as they were.
void TfmLimits::miCriterionClick()
{
    QString tma, name;
    if (!PickParameter || !PickParameter(QString(), FLastSelTMA, tma, name))
        return;
    FCrit_TMA = FLastSelTMA = tma;
    lbCriterion->setText(tma + QLatin1Char(' ') + name);
    tbSave->setEnabled(true);
}

void TfmLimits::miCancCriterionClick()
{
    if (MessageDlgAtMouse(QStringLiteral("Отменить параметр-критерий ?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    FCrit_TMA.clear();
    lbCriterion->setText(NoCriterion);
    tbSave->setEnabled(true);
}

// Takes the cells as they stand, unsaved edits included, together with the criterion's address and
// label, so that a paste restores all three in step.
void TfmLimits::miCopyAllClick()
{
    FlbCriterion = lbCriterion->text();
    FCopiedCrit = FCrit_TMA;
    GridCopyFrom(SG_Buffer, StringGrid1);
    tbPasteAll->setEnabled(true);
}

void TfmLimits::miPasteAllClick()
{
    FCrit_TMA = FCopiedCrit;
    // A copied table without a criterion clears the current one but leaves the picker's starting
    // point alone.
    if (!FCopiedCrit.isEmpty())
        FLastSelTMA = FCopiedCrit;
    lbCriterion->setText(FlbCriterion);
    {
        // The copied cells would each report a change; tbSave is set once below instead.
        const QSignalBlocker b(StringGrid1);
        GridCopyFrom(StringGrid1, SG_Buffer);
    }
    tbSave->setEnabled(true);
}

// Returns true only after the commit. FormClose relies on this to decide whether the dialog may
// close.
bool TfmLimits::miSaveClick()
{
    // Every cell is read first: a wrong one names itself and nothing is written.
    QList<std::array<double, 5>> rows;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        bool empty = true;
        for (int c = 0; c < 5; ++c)
            empty = empty && GridCell(StringGrid1, r, c).trimmed().isEmpty();
        // Blank rows are skipped without a message, such as one added by miAddClick and never
        // filled in.
        if (empty)
            continue;
        std::array<double, 5> v{};
        for (int c = 0; c < 5; ++c)
            if (!readNumber(GridCell(StringGrid1, r, c), v[size_t(c)])) {
                // The row is counted from 1 for the user. Caption and cell text go into one arg
                // call, so a "%1" typed into the cell is shown as it is and not taken for a
                // placeholder.
                MessageDlgAtMouse(QStringLiteral("Строка %1, столбец \"%2\": \"%3\" не является числом!")
                                      .arg(r + 1)
                                      .arg(QString::fromUtf8(kColumns[c]), GridCell(StringGrid1, r, c)),
                                  mtError, {mbOK}, 0);
                StringGrid1->setCurrentCell(r, c);
                return false;
            }
        rows << v;
    }
    TTuvakQuery q;
    // All these statements share q, so the handler below can show the last SQL text given to it.
    auto exec = [&q](const QString &sql, const QVariantMap &vars) {
        q.SetSQLText(sql);
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            q.SetVariable(it.key(), it.value());
        q.Execute();
    };
    const QString tma = QStringLiteral("TMA");
    try {
        // Comes before the first write and inside the try, so a failure here also ends in the
        // rollback.
        LockParameterRow(FTMA);
        // The whole set is deleted and written again, so there is no need to track which rows were
        // added, changed or removed.
        exec(QStringLiteral("DELETE FROM LIMIT_RANGE WHERE TMA = :TMA"), {{tma, FTMA}});
        for (const auto &v : rows)
            exec(QStringLiteral("INSERT INTO LIMIT_RANGE (TMA, CRITERION, MIN_ALRM, MIN_NOM, MAX_NOM, MAX_ALRM) "
                                "VALUES (:TMA, :vCRIT, :vMIN_ALRM, :vMIN_NOM, :vMAX_NOM, :vMAX_ALRM)"),
                 {{tma, FTMA},
                  {QStringLiteral("vCRIT"), v[0]},
                  {QStringLiteral("vMIN_ALRM"), v[1]},
                  {QStringLiteral("vMIN_NOM"), v[2]},
                  {QStringLiteral("vMAX_NOM"), v[3]},
                  {QStringLiteral("vMAX_ALRM"), v[4]}});
        // Deleted in every case: after miCancCriterionClick the empty FCrit_TMA leads to no
        // insert, and the parameter is left without a criterion.
        exec(QStringLiteral("DELETE FROM DYN_LIMIT WHERE TMA = :TMA"), {{tma, FTMA}});
        if (!FCrit_TMA.isEmpty())
            exec(QStringLiteral("INSERT INTO DYN_LIMIT (TMA, CRIT_TMA) VALUES (:TMA, :CRIT)"),
                 {{tma, FTMA}, {QStringLiteral("CRIT"), FCrit_TMA}});
        if (q.WriteSkipped())
            return false;
        // Called before the commit, so an exception from the procedure takes the new rows back as
        // well.
        if (!FCrit_TMA.isEmpty()) {
            TTuvakPackage p;
            p.CallProcedure(QStringLiteral("REFR_LIMITS"), {FTMA, FCrit_TMA, true});
        }
        FOracleBase->Commit_();
    } catch (const std::exception &e) {
        // The rollback comes before the message, so no lock is held while the user reads it.
        FOracleBase->Rollback_();
        ShowErrorDetails(ExceptionText(e), q.SQLText());
        return false;
    }
    tbSave->setEnabled(false);
    return true;
}

// Tells whether the dialog may close. Answering no to the question discards the edits.
bool TfmLimits::FormClose()
{
    if (tbSave->isEnabled()) {
        if (MessageDlgAtMouse(QStringLiteral("Сохранить изменения ?"), mtConfirmation, {mbYes, mbNo}, 0) == mrYes) {
            // A failed save keeps the dialog and what was typed.
            if (!miSaveClick())
                return false;
        } else {
            // Clears the mark, so another close does not ask about the same discarded edits.
            tbSave->setEnabled(false);
        }
    }
    // The grid is emptied on closing, so SetTMA must run before the dialog is used again. The copy
    // buffer is not touched.
    resetGrid();
    TTempTmp t(this);
    t.SaveBounds();
    return true;
}

// QDialog leads accept, reject, Esc and the window's close button through done, so the question
// about unsaved changes is asked here for all of them.
void TfmLimits::done(int r)
{
    if (FormClose())
        QDialog::done(r);
}
