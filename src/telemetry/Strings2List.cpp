/*
 * Loads the signal kinds stored for a set of tags, lets the user tick them in a dialog and writes
 * the result back in one transaction. The dialog's list holds each tag's kinds as packed bytes,
 * with line index equal to grid row. Selecting a row unpacks its line into the ticks of the check
 * list; changing a tick packs the ticks back into the current line. Code that sets ticks itself
 * must therefore block the check list's signals, or it would overwrite the line. Nothing reaches
 * the database before the dialog is accepted.
 */
#include "telemetry/Strings2List.h"

#include "foundation/ErrorOra.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <numeric>

namespace
{
constexpr int kHelpContext = 70700;
}

// ---------------------------------------------------------------- TStringList2

QList<int> TStringList2::ParseKinds(const QString &Text)
{
    // Items end at a comma or a line break; a run of line breaks with one comma after it counts as
    // a single separator. "1,,2" gives 1, 0, 2, since the empty middle item is no number, while
    // "5," gives only 5 because the loop ends with the text.
    QList<int> out;
    int i = 0;
    const int n = Text.size();
    while (i < n) {
        int j = i;
        while (j < n && Text.at(j) != QLatin1Char('\r') && Text.at(j) != QLatin1Char('\n') &&
               Text.at(j) != QLatin1Char(','))
            ++j;
        bool ok = false;
        const int v = Text.mid(i, j - i).trimmed().toInt(&ok);
        out << (ok ? v : 0);
        i = j;
        while (i < n && (Text.at(i) == QLatin1Char('\r') || Text.at(i) == QLatin1Char('\n')))
            ++i;
        if (i < n && Text.at(i) == QLatin1Char(','))
            ++i;
    }
    return out;
}

QByteArray TStringList2::Pack(const QList<int> &Kinds)
{
    // The byte order is fixed whatever the machine: kinds 1 and 258 become 01 00 00 00 02 01 00
    // 00.
    QByteArray b(Kinds.size() * 4, '\0');
    for (int i = 0; i < Kinds.size(); ++i)
        qToLittleEndian<qint32>(Kinds.at(i), b.data() + i * 4);
    return b;
}

int TStringList2::GetValuesCount(int Index) const
{
    const int len = int(FLines.at(Index).Packed.size());
    return len % 4 == 0 ? len / 4 : -1;
}

QList<int> TStringList2::Kinds(int Index) const
{
    QList<int> out;
    // A malformed length gives -1 here, so the loop does not run and the result is empty.
    const int n = GetValuesCount(Index);
    const QByteArray &b = FLines.at(Index).Packed;
    for (int i = 0; i < n; ++i)
        out << qFromLittleEndian<qint32>(b.constData() + i * 4);
    return out;
}

int TStringList2::AddObject(const QString &S, int Object)
{
    // Only the first "=" divides name from codes; without one the whole text is the name and the
    // value is empty.
    const int eq = S.indexOf(QLatin1Char('='));
    TLine l;
    l.Name = eq < 0 ? S : S.left(eq);
    l.Packed = eq < 0 ? QByteArray() : Pack(ParseKinds(S.mid(eq + 1)));
    l.Object = Object;
    FLines << l;
    if (FOwner) {
        // One grid row is appended per line, which keeps row number and line index equal; the
        // first column shows the index plus one.
        const int row = FOwner->sgStrings->rowCount();
        FOwner->sgStrings->setRowCount(row + 1);
        FOwner->sgStrings->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        FOwner->sgStrings->setItem(row, 1, new QTableWidgetItem(l.Name));
    }
    return int(FLines.size()) - 1;
}

void TStringList2::Put(int Index, const QString &S)
{
    // Index must be an existing line. The object stays as it was; only name and codes are
    // replaced.
    const int eq = S.indexOf(QLatin1Char('='));
    FLines[Index].Name = eq < 0 ? S : S.left(eq);
    FLines[Index].Packed = eq < 0 ? QByteArray() : Pack(ParseKinds(S.mid(eq + 1)));
    if (FOwner && FOwner->sgStrings->item(Index, 1))
        FOwner->sgStrings->item(Index, 1)->setText(FLines[Index].Name);
}

QString TStringList2::Get(int Index) const
{
    QStringList codes;
    if (GetValuesCount(Index) > 0)
        for (int k : Kinds(Index))
            codes << QString::number(k);
    return FLines.at(Index).Name + QLatin1Char('=') + codes.join(QLatin1Char(','));
}

void TStringList2::Clear()
{
    // Lines go before the grid rows, so a currentCellChanged raised while the grid empties finds
    // no line to show.
    FLines.clear();
    FCurrIndex = -1;
    if (FOwner)
        FOwner->sgStrings->setRowCount(0);
}

// Rebuilds the value whole instead of adding or removing one code, so the codes end up in the
// order of the check list, not in the order they were loaded.
void TStringList2::InternalPut(int Index)
{
    if (!FOwner || Index < 0 || Index >= Count())
        return;
    QList<int> kinds;
    for (int i = 0; i < FOwner->clbName->count(); ++i)
        if (FOwner->clbName->item(i)->checkState() == Qt::Checked)
            kinds << FOwner->clbName->item(i)->data(Qt::UserRole).toInt();
    FLines[Index].Packed = Pack(kinds);
}

void TStringList2::SetCurrIndex(int Index)
{
    // Stored even when out of range: -1 for no selection makes a later InternalPut do nothing, and
    // the ticks stay as they are.
    FCurrIndex = Index;
    if (!FOwner || Index < 0 || Index >= Count())
        return;
    const QList<int> kinds = Kinds(Index);
    // Without the blocker the first changed tick would run NamesClick, and InternalPut would pack
    // the half-updated ticks over the line being shown.
    const QSignalBlocker b(FOwner->clbName);
    for (int i = 0; i < FOwner->clbName->count(); ++i) {
        QListWidgetItem *it = FOwner->clbName->item(i);
        it->setCheckState(kinds.contains(it->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

// ---------------------------------------------------------------- TStrings2ListForm

TStrings2ListForm::TStrings2ListForm(QWidget *owner) : TMForm(owner)
{
    setObjectName(QStringLiteral("Strings2ListForm"));
    setWindowTitle(QStringLiteral("Виды сигналов"));
    setProperty("HelpContext", kHelpContext);
    setMinimumWidth(434);
    resize(640, 460);
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Takes the member pointer by reference, so that it creates the button, stores it in the form
    // and adds it to the bar in call order.
    auto button = [&](QToolButton *&b, const char *name, const QString &text, const QString &hint) {
        b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        bar->addWidget(b);
    };
    button(tb2Col, "tb2Col", QStringLiteral("▥"), QStringLiteral("Сигналы в n колонки"));
    tb2Col->setCheckable(true);
    SpinEdit1 = new QSpinBox;
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(2, 10);
    SpinEdit1->setValue(2);
    SpinEdit1->setToolTip(QStringLiteral("Кол-во колонок"));
    bar->addWidget(SpinEdit1);
    button(tbOk, "tbOk", QStringLiteral("✔"), QStringLiteral("Применить"));
    button(tbCancel, "tbCancel", QStringLiteral("✖"), QStringLiteral("Отмена"));
    bar->addStretch();
    button(SpeedButton2, "SpeedButton2", QStringLiteral("Выделить все"), QStringLiteral("Выделить все"));
    button(SpeedButton1, "SpeedButton1", QStringLiteral("Обратить выделение"), QStringLiteral("Обратить выделение"));
    v->addLayout(bar);
    auto *split = new QSplitter;
    sgStrings = new QTableWidget(0, 2);
    sgStrings->setObjectName(QStringLiteral("sgStrings"));
    sgStrings->setHorizontalHeaderLabels({QString(), QStringLiteral("Наименование")});
    sgStrings->verticalHeader()->hide();
    sgStrings->setColumnWidth(0, 30);
    sgStrings->setColumnWidth(1, 164);
    sgStrings->horizontalHeader()->setStretchLastSection(true);
    sgStrings->setMinimumWidth(200);
    sgStrings->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgStrings->setSelectionMode(QAbstractItemView::SingleSelection);
    sgStrings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clbName = new QListWidget;
    clbName->setObjectName(QStringLiteral("clbName"));
    split->addWidget(sgStrings);
    split->addWidget(clbName);
    split->setStretchFactor(1, 1);
    v->addWidget(split, 1);

    connect(tbOk, &QToolButton::clicked, this, &QDialog::accept);
    connect(tbCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton2, &QToolButton::clicked, this, &TStrings2ListForm::SelectAll);
    connect(SpeedButton1, &QToolButton::clicked, this, &TStrings2ListForm::InvertSelection);
    // Follows the current cell rather than the mouse, so keyboard moves and setCurrentCell in
    // showEvent also switch the line.
    connect(sgStrings, &QTableWidget::currentCellChanged, this, [this](int row) { StringsClick(row); });
    connect(clbName, &QListWidget::itemChanged, this, [this] { NamesClick(); });
    connect(tb2Col, &QToolButton::toggled, this, &TStrings2ListForm::ApplyColumns);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TStrings2ListForm::ApplyColumns);

    // Read after the connections, so that a restored column count or a pressed button already runs
    // ApplyColumns.
    TTempTmp t(this);
    t.LoadBounds(40);
    const int w = t.ReadInteger(QStringLiteral("sgStrings.Width"), 0);
    // A stored width outside 200 to 3999 is ignored, 0 standing for none stored; the check list
    // gets the rest of the form, at least 100.
    if (w >= 200 && w < 4000)
        split->setSizes({w, qMax(100, width() - w)});
    const int n = t.ReadInteger(QStringLiteral("SpinEdit1.Value"), 2);
    SpinEdit1->setValue(n >= 2 && n <= 10 ? n : 2);
    tb2Col->setChecked(t.ReadBool(QStringLiteral("tb2Col.Down"), false));
    AfterConstruction();
}

TStrings2ListForm::~TStrings2ListForm()
{
    TTempTmp::SaveBoundsOnDestroy(this);
    // An exception leaving a destructor would end the program, so a failure to store these
    // settings is swallowed.
    try {
        TTempTmp t(this);
        t.WriteInteger(QStringLiteral("sgStrings.Width"), sgStrings->width());
        t.WriteInteger(QStringLiteral("SpinEdit1.Value"), SpinEdit1->value());
        t.WriteBool(QStringLiteral("tb2Col.Down"), tb2Col->isChecked());
    } catch (...) {
    }
}

void TStrings2ListForm::SetStringList(const QList<QPair<QString, int>> &Lines, const QList<QList<int>> &Kinds)
{
    FList.Clear();
    for (int i = 0; i < Lines.size(); ++i) {
        QStringList codes;
        // value() gives an empty list when Kinds is shorter than Lines; such a line becomes
        // "name=" and has no kinds. The text built here is parsed again by AddObject.
        for (int k : Kinds.value(i))
            codes << QString::number(k);
        FList.AddObject(Lines.at(i).first + QLatin1Char('=') + codes.join(QLatin1Char(',')), Lines.at(i).second);
    }
}

void TStrings2ListForm::AddKindItem(const QString &Name, int Kind)
{
    // Setting the item's data, flags and state would each raise itemChanged and so repack the
    // current line.
    const QSignalBlocker b(clbName);
    auto *it = new QListWidgetItem(Name, clbName);
    it->setData(Qt::UserRole, Kind);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    // Needed even though it means unticked: Qt draws no check box for an item without a stored
    // check state.
    it->setCheckState(Qt::Unchecked);
}

void TStrings2ListForm::StringsClick(int Row)
{
    FList.SetCurrIndex(Row);
    if (OnStringsClick)
        OnStringsClick();
}

void TStrings2ListForm::NamesClick()
{
    // With no kinds in the list there is nothing to read, and repacking would erase the line's
    // value.
    if (clbName->count() == 0)
        return;
    FList.InternalPut(FList.CurrIndex());
    if (OnNamesClick)
        OnNamesClick();
}

void TStrings2ListForm::SelectAll()
{
    {
        // Blocks the signal per item, so the line is packed once by the NamesClick below and
        // OnNamesClick runs once. The view still repaints, as its model is not blocked.
        const QSignalBlocker b(clbName);
        for (int i = 0; i < clbName->count(); ++i)
            clbName->item(i)->setCheckState(Qt::Checked);
    }
    NamesClick();
}

void TStrings2ListForm::InvertSelection()
{
    {
        // Blocked for the whole pass, as in SelectAll: the line is packed once, from the finished
        // state.
        const QSignalBlocker b(clbName);
        for (int i = 0; i < clbName->count(); ++i) {
            QListWidgetItem *it = clbName->item(i);
            it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    }
    NamesClick();
}

void TStrings2ListForm::ApplyColumns()
{
    if (tb2Col->isChecked()) {
        clbName->setFlow(QListView::TopToBottom);
        clbName->setWrapping(true);
        clbName->setResizeMode(QListView::Adjust);
        // An equal share of the visible width less 2 pixels, so that the columns fit: 402 pixels
        // and 3 columns give 132. A share under 60 is raised to 60, so 200 pixels and 4 columns
        // give 60, not 48.
        const int w = qMax(60, clbName->viewport()->width() / SpinEdit1->value() - 2);
        clbName->setGridSize(QSize(w, clbName->fontMetrics().height() + 6));
    } else {
        clbName->setWrapping(false);
        // An invalid size switches the grid off and items take their own size again.
        clbName->setGridSize(QSize());
    }
}

void TStrings2ListForm::showEvent(QShowEvent *e)
{
    TMForm::showEvent(e);
    // Making the first row current runs StringsClick, which ticks its kinds; lines and kind items
    // must therefore be added before the form is shown.
    if (sgStrings->rowCount() > 0)
        sgStrings->setCurrentCell(0, 1);
    ApplyColumns();
}

void TStrings2ListForm::resizeEvent(QResizeEvent *e)
{
    TMForm::resizeEvent(e);
    // The column width comes from the viewport's width and has to be computed anew.
    ApplyColumns();
}

// ---------------------------------------------------------------- EditTagKinds

bool SaveTagKinds(const TStringList2 &Lines)
{
    TTuvakQuery q;
    for (int i = 0; i < Lines.Count(); ++i) {
        // Drops the KIND variable left by the previous tag's inserts, which the DELETE does not
        // name.
        q.DeleteVariables();
        q.SetSQLText(QStringLiteral("DELETE FROM TAG_KIND WHERE TAG = :TAG"));
        q.SetVariable(QStringLiteral("TAG"), Lines.Object(i));
        if (!q.TuvakExecSQL(false))
            return false;
        // The old rows are gone by now, so the line's codes are inserted without comparing: kinds
        // 3 and 7 make one DELETE and two INSERTs.
        for (int kind : Lines.Kinds(i)) {
            q.SetSQLText(QStringLiteral("INSERT INTO TAG_KIND (TAG, KIND) VALUES (:TAG, :KIND)"));
            q.SetVariable(QStringLiteral("TAG"), Lines.Object(i));
            q.SetVariable(QStringLiteral("KIND"), kind);
            if (!q.TuvakExecSQL(false))
                return false;
        }
    }
    // One commit after the last tag; an error returns earlier, so a part of the tags is not
    // committed.
    FOracleBase->Commit_();
    return true;
}

void EditTagKinds(const TTagList &List)
{
    TStrings2ListForm form(QApplication::activeWindow());
    // One empty list per tag, parallel to List, so rows can be appended by index in whatever order
    // they arrive.
    QList<QList<int>> kinds(List.size());
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Brings the cursor back on the early returns and on an exception too; the block closes
        // before the dialog opens.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        TTuvakQuery q;
        QStringList names;
        for (int i = 0; i < List.size(); ++i) {
            // Each tag gets its own variable: two tags give "IN (:T0,:T1)".
            names << QStringLiteral(":T%1").arg(i);
            q.SetVariable(QStringLiteral("T%1").arg(i), List.at(i).second);
        }
        // An empty list would give "IN ()", which is not valid SQL; the query is skipped.
        if (!List.isEmpty()) {
            q.SetSQLText(QStringLiteral("SELECT TAG ID1, KIND ID2 FROM TAG_KIND WHERE TAG IN (%1)")
                             .arg(names.join(QLatin1Char(','))));
            if (!q.TuvakOpen())
                return;
            for (; !q.Eof(); q.Next()) {
                const int tag = q.FieldAsInteger(QStringLiteral("ID1"));
                // Runs on after a match, so a tag listed twice gets its kinds in both places.
                for (int i = 0; i < List.size(); ++i)
                    if (List.at(i).second == tag)
                        kinds[i] << q.FieldAsInteger(QStringLiteral("ID2"));
            }
        }
        TTuvakQuery k;
        k.SetSQLText(QStringLiteral("SELECT NAME_KND.KIND ID1, NAME_KND.NAME ID2 FROM NAME_KND, NAME_TYPE "
                                    "WHERE NAME_TYPE.ID_TYPE = NAME_KND.ID_TYPE "
                                    "ORDER BY NAME_TYPE.ID_TYPE, NAME_KND.NAME"));
        if (!k.TuvakOpen())
            return;
        for (; !k.Eof(); k.Next())
            form.AddKindItem(k.Field(QStringLiteral("ID2")).AsString(), k.FieldAsInteger(QStringLiteral("ID1")));
    }
    // Sorted by caption, the kinds moving with their tags.
    QList<int> order(List.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&List](int a, int b) { return List.at(a).first.compare(List.at(b).first) < 0; });
    TTagList sorted;
    QList<QList<int>> sortedKinds;
    for (int i : order) {
        sorted << List.at(i);
        sortedKinds << kinds.at(i);
    }
    form.SetStringList(sorted, sortedKinds);
    if (ExecModal(&form) != mrOk)
        return;
    SaveTagKinds(form.StringList());
}
