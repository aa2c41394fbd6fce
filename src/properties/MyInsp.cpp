#include "properties/MyInsp.h"

#include "addressing/CIM.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/model/MyComp.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "properties/CIM_CodeEditor.h"
#include "properties/Color.h"
#include "properties/EdMyControlComp.h"
#include "properties/EditHistory.h"
#include "properties/ReportTemplates.h"
#include "properties/UpdateText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QButtonGroup *radios(QWidget *parent, QVBoxLayout *into, const QString &title, const QStringList &items)
{
    auto *box = new QGroupBox(title, parent);
    auto *l = new QHBoxLayout(box);
    auto *g = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i], box);
        g->addButton(r, i);
        l->addWidget(r);
    }
    g->button(0)->setChecked(true);
    into->addWidget(box);
    return g;
}

QList<TMyControl *> selectedComponents(TListOfSelect *List)
{
    QList<TMyControl *> r;
    if (List)
        for (int i = 0; i < List->Count(); ++i)
            if (auto *c = dynamic_cast<TMyComponent *>(List->Element(i)))
                r << c;
    return r;
}

} // namespace

TFMyInsp *MyInsp()
{
    static QPointer<TFMyInsp> insp;
    if (!insp) {
        insp = new TFMyInsp;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, insp, &QObject::deleteLater);
    }
    return insp;
}

TFMyInsp::TFMyInsp(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FMyInsp"));
    setWindowTitle(QStringLiteral("Групповое редактирование"));
    auto *root = new QVBoxLayout(this);
    auto *combos = new QHBoxLayout;
    CB1 = new QComboBox(this);
    CB1->setToolTip(QStringLiteral("Оставить"));
    CB2 = new QComboBox(this);
    CB2->setToolTip(QStringLiteral("Удалить"));
    combos->addWidget(CB1);
    combos->addWidget(CB2);
    root->addLayout(combos);
    Grid = new QTableWidget(0, 3, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    Grid->setColumnWidth(2, 18);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 3);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    root->addWidget(Grid, 1);
    RG_E_F =
        radios(this, root, QStringLiteral(" Режим работы "),
               {QStringLiteral("Правка"), QStringLiteral("Фильтр Оставь"), QStringLiteral("Фильтр Добавь")});
    rgSortMode = radios(
        this, root, QStringLiteral(" Сортировать свойства "),
        {QStringLiteral("По алфавиту"), QStringLiteral("По группам"), QStringLiteral("Без сортировки")});
    rbShowMode = radios(this, root, QStringLiteral(" Показывать свойства "),
                        {QStringLiteral("Только выбранные"), QStringLiteral("Все")});
    sb1 = new QLabel(this);
    root->addWidget(sb1);
    resize(340, 520);

    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!FFilling && item->column() == 1)
            CommitRow(item->row(), item->text());
    });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (row < int(Engine.Rows.size()) && Engine.Rows[std::size_t(row)].Prop &&
            Engine.Rows[std::size_t(row)].Prop->Editor != peNone && col != 0)
            RunEditor(row);
    });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < int(Engine.Rows.size()))
            LastProp = Engine.Rows[std::size_t(row)].Caption;
    });
    connect(RG_E_F, &QButtonGroup::idClicked, this, [this](int id) {
        Engine.Mode = TInspMode(id);
        modeChanged();
    });
    connect(rgSortMode, &QButtonGroup::idClicked, this, [this](int id) {
        Engine.SortMode = TPropsSortMode(id);
        Rebuild();
    });
    connect(rbShowMode, &QButtonGroup::idClicked, this, [this](int id) {
        Engine.ShowAll = id == 1;
        Rebuild();
    });
    connect(CB1, &QComboBox::activated, this, [this] {
        Engine.KeepKindInSelection(CB1->currentText());
        Rebuild();
    });
    connect(CB2, &QComboBox::activated, this, [this] {
        Engine.RemoveKindFromSelection(CB2->currentText());
        Rebuild();
    });
    TTempTmp t(this);
    t.LoadBounds();
}

TFMyInsp::~TFMyInsp()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

void TFMyInsp::SetHost(const TInspectorHost &Host)
{
    if (FHost.Box)
        disconnect(FHost.Box, nullptr, this, nullptr);
    FHost = Host;
    // A canvas that goes takes its rows along: nothing may point into it.
    if (FHost.Box)
        connect(FHost.Box, &QObject::destroyed, this, [this] {
            Engine.ClearItems();
            ItemsChanged();
        });
    Engine.History = Host.History;
    Engine.Metric = Host.Metric;
    Engine.KadrTargets = Host.KadrTargets;
    Engine.SelectAction = [this](int Count) {
        SetStatus(QStringLiteral("Выделено ") + QString::number(Count));
        if (FHost.SelectAction)
            FHost.SelectAction(Count);
    };
}

void TFMyInsp::SetStatus(const QString &Text)
{
    sb1->setText(Text);
}

void TFMyInsp::modeChanged()
{
    QPalette p = Grid->palette();
    const QColor c = Engine.Mode == imFilterKeep  ? QColor(0, 255, 0)
                     : Engine.Mode == imFilterAdd ? QColor(0, 255, 255)
                                                  : palette().color(QPalette::Base);
    p.setColor(QPalette::Base, c);
    Grid->setPalette(p);
}

void TFMyInsp::Rebuild()
{
    if (!FHost.Box)
        return;
    Engine.BuildInspectorItems(FHost.Box->ListOfSelectOld.get(), FHost.Box->ListOfSelect.get(), FHost.Layers);
    ItemsChanged();
}

void TFMyInsp::fillRow(int r)
{
    const TInspRow &row = Engine.Rows[std::size_t(r)];
    auto *caption = new QTableWidgetItem(row.Caption);
    caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Grid->setItem(r, 0, caption);
    if (!row.Prop) {
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        caption->setForeground(palette().color(QPalette::Highlight));
        Grid->setSpan(r, 0, 1, 3);
        return;
    }
    const TProp &p = *row.Prop;
    auto *value = new QTableWidgetItem(p.Text);
    value->setForeground(palette().color(QPalette::Highlight));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (p.Kind != tkClass && p.MyKind != tkNoStored)
        flags |= Qt::ItemIsEditable;
    value->setFlags(flags);
    Grid->setItem(r, 1, value);
    if (p.Editor != peNone) {
        auto *b = new QToolButton(Grid);
        b->setText(QStringLiteral("…"));
        connect(b, &QToolButton::clicked, this, [this, r] { RunEditor(r); });
        Grid->setCellWidget(r, 2, b);
    } else if (!p.cb.isEmpty()) {
        auto *combo = new QComboBox(Grid);
        if (p.ColorSwatches)
            FillColorCombo(combo, p.cb.indexOf(p.Text));
        else {
            combo->addItems(p.cb);
            combo->setCurrentIndex(p.cb.indexOf(p.Text));
        }
        combo->setMaxVisibleItems(8);
        connect(combo, &QComboBox::activated, this, [this, r, combo] { CommitRow(r, combo->currentText()); });
        Grid->setCellWidget(r, 1, combo);
    }
}

void TFMyInsp::ItemsChanged()
{
    FFilling = true;
    Grid->clearSpans();
    Grid->clearContents();
    Grid->setRowCount(int(Engine.Rows.size()));
    for (int r = 0; r < int(Engine.Rows.size()); ++r)
        fillRow(r);
    FFilling = false;
    Grid->setVisible(!Engine.Rows.empty());
    CB1->clear();
    CB2->clear();
    CB1->addItems(Engine.KindCombo);
    CB2->addItems(Engine.KindCombo);
    CB1->setCurrentIndex(CB1->findText(Engine.MyControlName));
    CB2->setCurrentIndex(-1);
    const int last = Engine.IndexOfCaption(LastProp);
    if (last >= 0)
        Grid->setCurrentCell(last, 1);
    if (FHost.Box && FHost.Box->ListOfSelect)
        SetStatus(QStringLiteral("Выделено ") + QString::number(FHost.Box->ListOfSelect->Count()));
}

int TFMyInsp::RowOfProperty(const QString &Name) const
{
    return Engine.IndexOfCaption(PropCaptionOf(Name));
}

bool TFMyInsp::CommitRow(int Row, const QString &Text)
{
    if (Row < 0 || Row >= int(Engine.Rows.size()) || !Engine.Rows[std::size_t(Row)].Prop)
        return false;
    TProp &p = *Engine.Rows[std::size_t(Row)].Prop;
    const QString previous = p.Text;
    p.Text = Text;
    const bool ok = Engine.ApplyInspectorValue(Row);
    if (!ok)
        p.Text = previous;
    // Filters change the selection: the rows follow it.
    if (Engine.Mode != imEdit)
        Rebuild();
    else
        ItemsChanged();
    return ok;
}

bool TFMyInsp::RunEditor(int Row)
{
    if (Row < 0 || Row >= int(Engine.Rows.size()) || !Engine.Rows[std::size_t(Row)].Prop)
        return false;
    TInspRow &row = Engine.Rows[std::size_t(Row)];
    TProp &p = *row.Prop;
    TMyControl *current = Engine.FMyControl;
    TListOfSelect *list = Engine.Selection();
    switch (p.Editor) {
    case peColor: {
        const std::optional<QVariant> v = p.Value();
        TColor c = v ? TColor(v->toLongLong()) : clBlack;
        if (ExecuteColorForm(c) != mrOk)
            return false;
        p.SetValue(qlonglong(c));
        return CommitRow(Row, p.Text);
    }
    case peText: {
        QString t = p.Text;
        if (!ExecuteUpdateText(row.Caption, t))
            return false;
        return CommitRow(Row, t);
    }
    case peFont: {
        auto *font = dynamic_cast<TFont *>(p.ObjClass.get());
        if (!font || !ChooseFont(this, *font))
            return false;
        return CommitRow(Row, p.Text);
    }
    case peReport:
        if (!FHost.Connected) {
            MessageDlgAtMouse(QStringLiteral("Вы не подключены к базе данных!!!"), mtWarning,
                              TMsgDlgButtons{mbOK}, 0);
            return false;
        }
        return false;
    case peTMA: {
        if (!current)
            return false;
        if (!FHost.Connected) {
            MessageDlgAtMouse(QStringLiteral("Вы не подключены к базе данных"), mtWarning,
                              TMsgDlgButtons{mbOK}, 0);
            return false;
        }
        const TSelectTMAHook &pick = SelectTMAHook();
        TPickedSignal s;
        if (!pick || !pick(QString::number(current->MyKind()), current->TMA(), s))
            return false;
        // Hint and caption change with the address: one undo step with it.
        if (FHost.History)
            FHost.History->AddElementsHistItem(row.Caption, {current});
        if (MessageDlgAtMouse(QStringLiteral("Заменить подсказку у элемента?"), mtWarning,
                              TMsgDlgButtons{mbOK, mbNo}, 0) == mrOk)
            current->SetMyHint(s.EditNameSelectedTMA);
        if (auto *c = dynamic_cast<TMyComponent *>(current))
            c->SetText(s.Name_TMA_);
        if (FHost.AddToSigTable)
            FHost.AddToSigTable(s.SelectedTMA, s.Name_TMA_, s.EditNameSelectedTMA, s.CP_);
        IEditHistory *keep = Engine.History;
        Engine.History = nullptr; // the step above holds the address too
        const bool ok = CommitRow(Row, s.SelectedTMA);
        Engine.History = keep;
        return ok;
    }
    case peCP: {
        const QList<TMyControl *> comps = selectedComponents(list);
        auto *first = dynamic_cast<TMyComponent *>(current);
        if (!first)
            return false;
        TFCP_Editor ed(this);
        ed.SetObjectsEnabled(!FHost.Connected || current->TMA().isEmpty());
        bool same = first->CIMPart(6) != 0;
        for (TMyControl *c : comps)
            same = same && static_cast<TMyComponent *>(c)->CIMPart(6) == first->CIMPart(6);
        if (same)
            ed.SetCP(first->CIMPart(6));
        if (ExecModal(&ed) != mrOk)
            return false;
        if (FHost.History)
            FHost.History->AddElementsHistItem(row.Caption, comps);
        for (TMyControl *c : comps) {
            static_cast<TMyComponent *>(c)->SetCIMPart(6, ed.CP());
            c->Invalidate();
        }
        Engine.RefreshInspectorValues();
        p.Text = ed.CPText();
        ItemsChanged();
        return true;
    }
    case peCIMCode: {
        auto *first = dynamic_cast<TMyComponent *>(current);
        if (!first)
            return false;
        TFCIM_CodeEditor ed(this);
        ed.setWindowTitle(QStringLiteral("CIM код ") + current->GetSecondHint());
        ed.SetObjectsEnabled(!FHost.Connected || current->TMA().isEmpty());
        ed.SetCIMCode(first->CIMPart(6), first->CIMPart(1), first->CIMPart(2), first->CIMPart(3),
                      first->CIMPart(4), first->CIMPart(5));
        if (ExecModal(&ed) != mrOk)
            return false;
        int parts[6];
        ed.GetCIMCode(parts);
        // A group editor: every selected component takes the code, as one step.
        const QList<TMyControl *> comps = selectedComponents(list);
        if (FHost.History)
            FHost.History->AddElementsHistItem(row.Caption, comps);
        for (TMyControl *c : comps) {
            auto *mc = static_cast<TMyComponent *>(c);
            mc->SetCIMPart(6, parts[0]);
            for (int i = 1; i <= 5; ++i)
                mc->SetCIMPart(i, parts[i]);
            mc->Invalidate();
        }
        Engine.RefreshInspectorValues();
        p.Text = ed.CodeLabel->text();
        ItemsChanged();
        return true;
    }
    case pePicture:
    case peNone:
        break;
    }
    return false;
}
