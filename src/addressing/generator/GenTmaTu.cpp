/*
 * Runs the address and command generator window while it is in use: opening on a selection,
 * switching pages, reading lookup lists, saving and closing. EditSetStringGrid stores the
 * selection and its canvas; activate then hides the pages that need a missing database and reloads
 * the lists. Rows come from the selection, and fillPage puts the current page's columns beside
 * them. Reopening a list moves its current row, so FLookupMoving is raised around reloads that
 * must not overwrite the edits tied to that list. The window is a single instance behind a
 * QPointer, built on first use by LGenTmaTu.
 */
#include "addressing/generator/GenTmaTu.h"

#include "addressing/generator/GenGrid.h"
#include "addressing/generator/GenRead.h"
#include "addressing/generator/GenSave.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "foundation/BtnStringGrid.h"
#include "foundation/GridRoutines.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>

// The scheme kind picked on the gpShema page, bound as :CODE when columns are read and handed on
// when saving. It lives outside the window, so the choice outlives it.
int NormSchemeCode = 0;

// ---------------------------------------------------------------- lookups

bool TGenLookup::Open(const QString &Tail, const QVariantMap &Vars)
{
    if (!Model)
        return false;
    // Emptied before the connection is checked, so a failed Open leaves an empty list, not stale
    // rows. The model object itself stays, because the builders' connections hang on its view's
    // selection model.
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
        // Cells follow the order of Fields, not of the select list. A field the result lacks
        // becomes an empty cell, so Current can index a row by the position in Fields.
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

// ---------------------------------------------------------------- life

TListOfSelect *TLGenTmaTu::sel() const
{
    // Without a canvas the selection is handed out as it is. With one, the QPointer turns null
    // when the canvas is destroyed, and SelList is withheld from then on.
    return !FHasCanvas || VScrollBox_ ? SelList : nullptr;
}

void TLGenTmaTu::EditSetStringGrid(TListOfSelect *SL, TMSB *VSB)
{
    SelList = SL;
    VScrollBox_ = VSB;
    FHasCanvas = VSB != nullptr;
    // Armed before show, whose showEvent already runs activate. For a window that is visible
    // already, show brings no event and the direct call below does the work; whichever comes first
    // clears the flag.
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
        // N_TMA is the last element index of the previous fill: 4 after five elements gives 5, and
        // -1 after none gives 1. Signals are blocked because a change of the spin box resizes the
        // grid.
        SpinEdit->setValue(std::max(N_TMA + 1, 1));
    }
    const bool connected = GenMainConnected();
    for (int p = 0; p < gpCount; ++p)
        if (GenPageNeedsDatabase(TGenPage(p)))
            setPageVisible(p, connected);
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
    // Tabs are added in enum order, so the tab index is the page; clamping turns the -1 of an
    // empty tab control into page 0.
    return TGenPage(std::clamp(PageControl1->currentIndex(), 0, int(gpCount) - 1));
}

void TLGenTmaTu::SetCurrentPage(TGenPage Page)
{
    setPageVisible(Page, true);
    PageControl1->setCurrentIndex(Page);
}

QToolButton *TLGenTmaTu::pageTab(int Page) const
{
    const QLayoutItem *item = PageTabs->layout()->itemAt(Page);
    return item ? qobject_cast<QToolButton *>(item->widget()) : nullptr;
}

void TLGenTmaTu::setPageVisible(int Page, bool Visible)
{
    PageControl1->setTabVisible(Page, Visible);
    if (QToolButton *tab = pageTab(Page))
        tab->setVisible(Visible);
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
    // ColKind is overwritten just for columns that state a kind; the others keep what an earlier
    // page left there.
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
    // On gpTMA and gpConSh the rows were just rebuilt from the selection and columns up to 6
    // belong to them; the other pages keep columns 0 to 3 and use the rest for their own values.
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
    // With a search text in Edit48 the list may be showing search results, which a reload would
    // replace.
    if (edit("Edit48")->text().isEmpty())
        lookup("DBGridEh7").Open(OrderNode);
    FLookupMoving = false;
    RefreshObjects();
    // The scheme kinds name the items of "Виды схем".
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT NAME,ID_CODE FROM NAME_SHEMA ORDER BY ID_CODE"));
    if (q.TuvakOpen() && !q.Eof()) {
        auto *box = findChild<QGroupBox *>(QStringLiteral("RadioGroup2"));
        // buttons() returns a copy, so the loop may take buttons out of the group. The group
        // itself stays, and with it its click connection; new ids count from 0 in ID_CODE order.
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
        // Open runs Sql plus Tail, so the filter is put into Sql for this one call and taken out
        // again; left in, the next refresh would add a second where.
        l.Sql = sql + QStringLiteral(" where CP=:CP");
        l.Open(OrderByObj, {{QStringLiteral("CP"), lookup("DBGridEh5").Current(QStringLiteral("CP"))}});
        l.Sql = sql;
    } else {
        l.Open(OrderByObj);
    }
    FLookupMoving = false;
    // The list's row change was suppressed above, so the edit would still show a connection of the
    // previous list.
    edit("Edit35")->setText(QStringLiteral("0"));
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

// ---------------------------------------------------------------- the one window

namespace
{
QPointer<TLGenTmaTu> &instance()
{
    // Turns null by itself when the window is destroyed, so the next LGenTmaTu call builds a new
    // one instead of returning a dead pointer.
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
