/*
 * Keeps a table of element hints and texts in step with the elements behind it. SetCompList fills
 * the grid and FRows side by side, so one row number addresses both, and user edits gather row
 * numbers in FEdited. Save writes those rows only, then reports the change. SortByColumn moves
 * cells, FRows and FEdited together, since a row number must mean the same in all three. The
 * enabled state of BSave doubles as the mark of pending edits that closing asks about.
 */
#include "telemetry/ManHintText.h"

#include "editor/MScrBx.h"
#include "elements/model/MyComp.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace
{
const QString kShield = QStringLiteral("ЩИТ");
}

TfmManHintText::TfmManHintText(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmManHintText"));
    setWindowTitle(QStringLiteral("Изменение подсказок и текстов"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    StringGrid1 = new QTableWidget(0, 4);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("ТМА"), QStringLiteral("Подсказка: КП"),
                                            QStringLiteral("Подсказка: Назание"), QStringLiteral("Текст")});
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setSectionsClickable(true);
    lay->addWidget(StringGrid1);
    auto *row = new QHBoxLayout;
    BSave = new QPushButton(QStringLiteral("Сохранить"));
    BClose = new QPushButton(QStringLiteral("Закрыть"));
    BSave->setObjectName(QStringLiteral("BSave"));
    BClose->setObjectName(QStringLiteral("BClose"));
    BSave->setEnabled(false);
    row->addStretch();
    row->addWidget(BSave);
    row->addWidget(BClose);
    lay->addLayout(row);
    connect(BSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(BClose, &QPushButton::clicked, this, &QWidget::close);
    // The signal also comes when code puts items into the grid, so filling and sorting raise
    // FLoading around their changes; otherwise untouched rows would count as edited.
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (FLoading || it->column() == 0)
            return;
        FEdited.insert(it->row());
        BSave->setEnabled(true);
    });
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int r, int) { FrameRow(r); });
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { SortByColumn(c); });
    resize(640, 360);
}

void TfmManHintText::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    StringGrid1->setColumnWidth(0, 64);
    // The three editable columns share what the address column leaves: a viewport of 640 gives
    // (640 - 64) / 3 = 192 each. Below 154 the minimum of 30 holds.
    const int rest = std::max(30, (StringGrid1->viewport()->width() - 64) / 3);
    for (int c = 1; c < 4; ++c)
        StringGrid1->setColumnWidth(c, rest);
}

void TfmManHintText::SetCompList(const std::vector<TControl *> &AList)
{
    FLoading = true;
    // Edits still pending for the previous list are dropped here without a question.
    FRows.clear();
    FEdited.clear();
    StringGrid1->setRowCount(0);
    for (TControl *c : AList) {
        // Controls of other types get no row, so a row number may differ from the position in
        // AList; use RowElement to get from row to element.
        auto *e = dynamic_cast<TMyComponent *>(c);
        if (!e)
            continue;
        const int r = StringGrid1->rowCount();
        StringGrid1->insertRow(r);
        QString first, rest;
        SplitTwoLines(e->MyHint(), first, rest, kShield, QStringLiteral("  "));
        auto *tma = new QTableWidgetItem(e->TMA());
        tma->setFlags(tma->flags() & ~Qt::ItemIsEditable);
        StringGrid1->setItem(r, 0, tma);
        StringGrid1->setItem(r, 1, new QTableWidgetItem(first));
        StringGrid1->setItem(r, 2, new QTableWidgetItem(rest));
        StringGrid1->setItem(r, 3, new QTableWidgetItem(e->Text()));
        FRows.emplace_back(e);
    }
    FLoading = false;
    BSave->setEnabled(false);
}

TMyComponent *TfmManHintText::RowElement(int Row) const
{
    if (Row < 0 || Row >= int(FRows.size()))
        return nullptr;
    return FRows[size_t(Row)].get();
}

void TfmManHintText::Save()
{
    // Only what was edited is written: a one-line hint stays as it was.
    for (int r : FEdited)
        if (TMyComponent *e = RowElement(r)) {
            auto cell = [&](int c) {
                return StringGrid1->item(r, c) ? StringGrid1->item(r, c)->text() : QString();
            };
            // The line break is written even when a cell is empty: "A" and an empty second cell
            // become "A" followed by CR LF.
            e->SetMyHint(cell(1) + QStringLiteral("\r\n") + cell(2));
            e->SetText(cell(3));
        }
    // Noted before the set is cleared. OnChanged runs last and once per save, however many rows
    // were edited.
    const bool changed = !FEdited.empty();
    FEdited.clear();
    BSave->setEnabled(false);
    if (changed && OnChanged)
        OnChanged();
}

void TfmManHintText::closeEvent(QCloseEvent *Event)
{
    // On any answer but Yes the typed text stays in the cells but is no longer marked, so a later
    // Save skips it unless the row is edited again.
    if (BSave->isEnabled() &&
        MessageDlgAtMouse(QStringLiteral("Сохранить изменения?"), mtConfirmation, {mbYes, mbNo}, 0) == mrYes)
        Save();
    FEdited.clear();
    BSave->setEnabled(false);
    if (Canvas)
        Canvas->HideShape();
    QDialog::closeEvent(Event);
}

void TfmManHintText::FrameRow(int Row)
{
    TMyComponent *e = RowElement(Row);
    if (!e || !Canvas)
        return;
    Canvas->SetShape(e->Left() - 4, e->Top() - 4, e->Width() + 8, e->Height() + 8, 6);
    // An element outside the visible area is brought near the centre; element
    // places are relative to the visible area.
    const QSize vis = Canvas->viewport()->size();
    // Both bars move even if only one direction is out of view. With Left 900, a view 600 wide and
    // position 0, the new position is 0 + 900 - 300 + 4 = 604.
    if (e->Left() < 0 || e->Top() < 0 || e->Left() + e->Width() > vis.width() ||
        e->Top() + e->Height() > vis.height()) {
        TControlScrollBar *h = Canvas->HorzScrollBar(), *v = Canvas->VertScrollBar();
        h->SetPosition(h->Position() + e->Left() - vis.width() / 2 + 4);
        v->SetPosition(v->Position() + e->Top() - vis.height() / 2 + 4);
        // Scrolling changes Left and Top, so the frame is placed again from the new values.
        Canvas->SetShape(e->Left() - 4, e->Top() - 4, e->Width() + 8, e->Height() + 8, 6);
    }
}

void TfmManHintText::SortByColumn(int Col)
{
    const int n = StringGrid1->rowCount();
    std::vector<int> order(static_cast<size_t>(n));
    // order[i] is the old row that goes to place i. Texts are compared as strings, so "10" comes
    // before "9"; equal texts keep their order.
    std::iota(order.begin(), order.end(), 0);
    auto text = [this, Col](int r) {
        return StringGrid1->item(r, Col) ? StringGrid1->item(r, Col)->text() : QString();
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return text(a).compare(text(b), Qt::CaseInsensitive) < 0; });
    FLoading = true;
    std::vector<QList<QTableWidgetItem *>> rows(static_cast<size_t>(n));
    // All items are taken out before the first is put back, because setItem deletes the item it
    // replaces.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < 4; ++c)
            rows[size_t(r)] << StringGrid1->takeItem(r, c);
    std::vector<TGuard<TMyComponent>> elements;
    std::set<int> edited;
    for (int i = 0; i < n; ++i) {
        const int from = order[size_t(i)];
        for (int c = 0; c < 4; ++c)
            StringGrid1->setItem(i, c, rows[size_t(from)][c]);
        elements.push_back(FRows[size_t(from)]);
        // With order {2, 0, 1} an edit noted for row 2 moves to row 0.
        if (FEdited.count(from))
            edited.insert(i);
    }
    FRows = elements;
    FEdited = edited;
    FLoading = false;
}
