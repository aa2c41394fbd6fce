/*
 * Edits the properties of the selected elements in a two-column grid, with one line edit laid over
 * the current value cell. The engine builds the rows from the host's selection and applies values,
 * while the window shows them and runs the dialogs. Typed, listed and most dialog values end in
 * CommitRow, which has the engine apply the row and then refills the grid, so row pointers may be
 * stale afterwards. FItemIndex is the row being edited, FFilling mutes the grid's signals during a
 * fill, and BusyFlag keeps a dialog or commit from passing for the user leaving. SetHost has to
 * supply a canvas before Rebuild does anything.
 */
#include "properties/MyInsp.h"

#include "addressing/CIM.h"
#include "editor/MScrBx.h"
#include "editor/SelComp.h"
#include "elements/kinds/MyImage.h"
#include "elements/model/MyComp.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"
#include "foundation/vexClasses.h"
#include "properties/CIM_CodeEditor.h"
#include "properties/Color.h"
#include "properties/EdMyControlComp.h"
#include "properties/EditHistory.h"
#include "properties/ReportTemplates.h"
#include "properties/UpdateText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace
{

// Each button's id is its place in the list, and the click handlers cast that id to an engine
// enum, so the captions must stay in the enum's order. The list must not be empty, since button 0
// is checked without a test.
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

// Elements of other classes are left out, which is what lets callers static_cast the results back
// to TMyComponent. A null list gives an empty result.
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

// A press outside the list closes it by the pop-up's own rule; on X11 that
// press goes no further, so the button that opened the list only closes it.
TFListBox::TFListBox(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("LB1"));
    setFrameShape(QFrame::Box);
    auto *l = new QVBoxLayout(this);
    // The frame is the one-pixel border.
    l->setContentsMargins(0, 0, 0, 0);
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setFrameShape(QFrame::NoFrame);
    // The opener gives the height: a list of two values is two rows high.
    ListBox->setMinimumSize(1, 1);
    l->addWidget(ListBox);
    setFocusProxy(ListBox);
    connect(ListBox, &QListWidget::itemClicked, this, &TFListBox::Chosen);
    // While a pop-up is open the toolkit ignores the window system's
    // activation of another window: the list would stay up with the keys,
    // and closing it would hand the focus back to the inspector.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *Now) {
        if (!isVisible() || ownWindow(Now))
            return;
        QWidget *active = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (Now && w->windowHandle() == Now)
                active = w;
        // With no window of this program focused, active is still null here and the application is
        // told that none is active. This comes before close, so that closing finds the inspector
        // no longer active.
        QApplication::setActiveWindow(active);
        close();
    });
    hide();
}

bool TFListBox::ownWindow(const QWindow *W) const
{
    // windowHandle is null as well until a window has been created, so a null W has to be turned
    // away before the comparison or it could match.
    if (!W)
        return false;
    return W == windowHandle() || (parentWidget() && W == parentWidget()->window()->windowHandle());
}

void TFListBox::keyPressEvent(QKeyEvent *Event)
{
    // The list passes on the keys it does not use.
    switch (Event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no current item, as when the edited text is not among the values, Enter is
        // swallowed and the list stays open.
        if (QListWidgetItem *item = ListBox->currentItem())
            emit Chosen(item);
        return;
    default:
        QFrame::keyPressEvent(Event);
    }
}

TFMyInsp *MyInsp()
{
    // The QPointer does not own the window: it only turns null if the window is deleted, and the
    // next call then makes a new one. Deletion is tied to aboutToQuit so that the destructor saves
    // the bounds while the application object still exists.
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
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything below the caption: rolling the window up hides it.
    FBody = new QWidget(this);
    outer->addWidget(FBody);
    auto *root = new QVBoxLayout(FBody);
    auto *combos = new QHBoxLayout;
    CB1 = new QComboBox(FBody);
    CB1->setToolTip(QStringLiteral("Оставить"));
    CB2 = new QComboBox(FBody);
    CB2->setToolTip(QStringLiteral("Удалить"));
    combos->addWidget(CB1);
    combos->addWidget(CB2);
    root->addLayout(combos);
    Grid = new QTableWidget(0, 2, FBody);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    // The captions end at the split; the values take the rest.
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid->horizontalHeader()->setMinimumSectionSize(1);
    // The pointer changes over the split without a button down.
    Grid->viewport()->setMouseTracking(true);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 3);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The keys belong to the value box.
    Grid->setFocusPolicy(Qt::NoFocus);
    root->addWidget(Grid, 1);
    // The edit and both buttons are children of the viewport because layoutEditor places them with
    // visualRect, which answers in viewport coordinates.
    Edit1 = new QLineEdit(Grid->viewport());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFrame(false);
    Edit1->hide();
    Edit1->installEventFilter(this);
    EditBtn = new QToolButton(Grid->viewport());
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    EditBtn->setText(QStringLiteral("…"));
    EditBtn->setFocusPolicy(Qt::NoFocus);
    EditBtn->hide();
    ComboBtn = new QToolButton(Grid->viewport());
    ComboBtn->setObjectName(QStringLiteral("ComboBtn"));
    ComboBtn->setArrowType(Qt::DownArrow);
    ComboBtn->setFocusPolicy(Qt::NoFocus);
    ComboBtn->hide();
    LB1 = new TFListBox(this);
    RG_E_F =
        radios(FBody, root, QStringLiteral(" Режим работы "),
               {QStringLiteral("Правка"), QStringLiteral("Фильтр Оставь"), QStringLiteral("Фильтр Добавь")});
    rgSortMode = radios(
        FBody, root, QStringLiteral(" Сортировать свойства "),
        {QStringLiteral("По алфавиту"), QStringLiteral("По группам"), QStringLiteral("Без сортировки")});
    rbShowMode = radios(FBody, root, QStringLiteral(" Показывать свойства "),
                        {QStringLiteral("Только выбранные"), QStringLiteral("Все")});
    sb1 = new QLabel(FBody);
    root->addWidget(sb1);
    resize(340, 520);

    connect(Grid, &QTableWidget::cellClicked, this, [this](int row) {
        if (!prop(row))
            return;
        SetItemIndex(row);
        Edit1->setFocus();
        // The click has just put Edit1 over the cell, so the second click of a double click lands
        // there and not on the grid. eventFilter compares its time with this one.
        FTickCount = QDateTime::currentMSecsSinceEpoch();
    });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Filling the grid and setting its current cell raise this signal too; FFilling marks
        // those, so only moves made by the user select a row.
        if (!FFilling && row >= 0 && row != FItemIndex)
            SetItemIndex(row);
    });
    connect(Grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutEditor(); });
    connect(EditBtn, &QToolButton::clicked, this, &TFMyInsp::EditButtonClick);
    connect(ComboBtn, &QToolButton::clicked, this, &TFMyInsp::ComboButtonClick);
    // setText clears the modified flag, so it is set again by hand to mark the text as the user's.
    // The item's text is taken first, before the list is hidden and the commit refills everything.
    connect(LB1, &TFListBox::Chosen, this, [this](QListWidgetItem *item) {
        Edit1->setText(item->text());
        Edit1->setModified(true);
        LB1->hide();
        Edit1->setFocus();
        commitEdit();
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
    // activated comes only from a choice by the user, so ItemsChanged can refill both combos
    // without filtering the selection again.
    connect(CB1, &QComboBox::activated, this, [this] {
        Engine.KeepKindInSelection(CB1->currentText());
        Rebuild();
        Edit1->setFocus();
    });
    connect(CB2, &QComboBox::activated, this, [this] {
        Engine.RemoveKindFromSelection(CB2->currentText());
        Rebuild();
        Edit1->setFocus();
    });
    // Watching the whole application shows presses in other windows, which eventFilter needs for
    // committing in time. The viewport has no filter of its own; its resize and mouse events come
    // this way too.
    qApp->installEventFilter(this);
    TTempTmp t(this);
    // A saved Left means the window has had a place before, and ShowForEditing then leaves it
    // there.
    FPlaced = t.ValueExists(t.SectionName(), QStringLiteral("Left"));
    t.LoadBounds();
    // A window saved rolled up still rolls down to a usable height.
    DefHeight = height() > 30 ? height() : 520;
}

TFMyInsp::~TFMyInsp()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

void TFMyInsp::SetHost(const TInspectorHost &Host)
{
    // Without this the end of an earlier canvas would still run the lambda below and clear the
    // rows of the new one.
    if (FHost.Box)
        disconnect(FHost.Box, nullptr, this, nullptr);
    FHost = Host;
    // A canvas that goes takes its rows along: nothing may point into it.
    if (FHost.Box)
        connect(FHost.Box, &QObject::destroyed, this, [this] {
            // Only the QObject is left by now: the pointer must not be read as a canvas.
            FHost.Box = nullptr;
            Engine.ClearItems();
            ItemsChanged();
        });
    // The engine keeps its own copies of these hooks, so a changed host must be passed through
    // SetHost again. Rows already on show are not rebuilt here; that takes a call to Rebuild.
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

void TFMyInsp::ShowForEditing()
{
    // A hidden window comes back in edit mode, while an open one keeps its filter. setChecked does
    // not raise idClicked, so the engine's mode and the grid's colour are set by hand.
    if (isHidden()) {
        RG_E_F->button(imEdit)->setChecked(true);
        Engine.Mode = imEdit;
        modeChanged();
    }
    if (!FPlaced)
        placeBesideEditor();
    FPlaced = true;
    show();
    raise();
    activateWindow();
}

// Never placed before: beside the editor window, on the side with room,
// else over the editor's right edge; never in the screen's corner. Its top
// is the scheme's, so the editor's title bar and menus stay in sight.
void TFMyInsp::placeBesideEditor()
{
    const QWidget *editor = FHost.Box ? FHost.Box->window() : nullptr;
    if (!editor || editor == this)
        return;
    // The size it will have once shown: the layout's minimum applies first.
    layout()->activate();
    const QRect e = WindowFrameRect(editor);
    const QScreen *screen = editor->screen();
    const QRect room = screen ? screen->availableGeometry() : DesktopRect();
    QRect r = WindowFrameRect(this);
    // QRect::right is the last pixel inside, hence the added 1. With an editor from 0 to 999 on a
    // screen 1280 wide, a window 340 wide would reach 1340 on the right and start at -340 on the
    // left, so it goes over the editor at 660.
    int left = e.right() + 1;
    if (left + r.width() > room.right() + 1)
        left = e.left() - r.width() >= room.left() ? e.left() - r.width() : e.right() + 1 - r.width();
    r.moveTopLeft(QPoint(left, FHost.Box->mapToGlobal(QPoint(0, 0)).y()));
    SetWindowFrameRect(this, FitRectToDesktop(r, room));
}

void TFMyInsp::modeChanged()
{
    // The background tells the user what a commit will do: green keeps matching elements, cyan
    // adds them, and the normal colour edits. Engine.Mode must already be set when this runs.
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
    // The remembered picture path belongs to the rows being replaced.
    PictFileName.clear();
    Engine.BuildInspectorItems(FHost.Box->ListOfSelectOld.get(), FHost.Box->ListOfSelect.get(), FHost.Layers);
    ItemsChanged();
}

TProp *TFMyInsp::prop(int Row) const
{
    // Null stands both for an index out of range, including -1 for no row, and for a group
    // heading. Callers rely on this one test for either case.
    return Row >= 0 && Row < int(Engine.Rows.size()) ? Engine.Rows[std::size_t(Row)].Prop.get() : nullptr;
}

void TFMyInsp::fillRow(int r)
{
    const TInspRow &row = Engine.Rows[std::size_t(r)];
    auto *caption = new QTableWidgetItem(row.Caption);
    caption->setFlags(Qt::ItemIsEnabled);
    Grid->setItem(r, 0, caption);
    // A row without a property is a group heading: it spans both columns and gets no item in
    // column 1.
    if (!row.Prop) {
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        caption->setForeground(palette().color(QPalette::Highlight));
        Grid->setSpan(r, 0, 1, 2);
        return;
    }
    auto *value = new QTableWidgetItem(row.Prop->Text);
    value->setForeground(palette().color(QPalette::Highlight));
    value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Grid->setItem(r, 1, value);
}

void TFMyInsp::ItemsChanged()
{
    // Cleared before anything else: SetItemIndex below would otherwise take the old number for a
    // row being left and commit the typed text into whatever property now stands there.
    FItemIndex = -1;
    {
        // The block ends before SetItemIndex is called, because that method returns at once while
        // FFilling is set.
        const QScopedValueRollback<bool> filling(FFilling, true);
        Grid->clearSpans();
        Grid->clearContents();
        Grid->setRowCount(int(Engine.Rows.size()));
        for (int r = 0; r < int(Engine.Rows.size()); ++r)
            fillRow(r);
    }
    Grid->setHidden(Engine.Rows.empty());
    LB1->hide();
    CB1->clear();
    CB2->clear();
    CB1->addItems(Engine.KindCombo);
    CB2->addItems(Engine.KindCombo);
    // A name that is not in the list gives -1, which leaves the combo blank.
    CB1->setCurrentIndex(CB1->findText(Engine.MyControlName));
    CB2->setCurrentIndex(CB2->findText(Engine.MyControlName));
    // The current property is found again by its caption, so it stays current when another
    // selection also has it. Otherwise row 0 is asked for, and if that is a heading SetItemIndex
    // moves on to a property.
    const int last = Engine.IndexOfCaption(LastProp);
    if (!Engine.Rows.empty())
        SetItemIndex(last >= 0 ? last : 0);
    else
        layoutEditor();
    if (FHost.Box && FHost.Box->ListOfSelect)
        SetStatus(QStringLiteral("Выделено ") + QString::number(FHost.Box->ListOfSelect->Count()));
}

int TFMyInsp::RowOfProperty(const QString &Name) const
{
    return Engine.IndexOfCaption(PropCaptionOf(Name));
}

void TFMyInsp::SetItemIndex(int Index)
{
    if (FFilling || Engine.Rows.empty())
        return;
    // A text typed into the row being left is committed first (which may
    // rebuild the rows in a filter mode).
    if (FItemIndex >= 0 && prop(FItemIndex) && Edit1->isModified() && !BusyFlag) {
        commitEdit();
        if (Engine.Rows.empty())
            return;
    }
    // Counted only now, since the commit above may have changed the number of rows; the wanted
    // index is then pulled into the new range.
    const int n = int(Engine.Rows.size());
    Index = std::clamp(Index, 0, n - 1);
    if (!prop(Index)) {
        // A heading cannot be edited, so the next property below is taken, or failing that the
        // nearest one above. With a heading at 3 as the last row and a property at 2, the answer
        // is 2. With no property at all it ends at -1 and the editor is hidden.
        int i = Index + 1;
        while (i < n && !prop(i))
            ++i;
        if (i >= n)
            for (i = Index - 1; i >= 0 && !prop(i); --i) {
            }
        Index = i;
    }
    LB1->hide();
    FItemIndex = Index;
    if (Index < 0) {
        layoutEditor();
        return;
    }
    const TProp &p = *prop(Index);
    LastProp = Engine.Rows[std::size_t(Index)].Caption;
    {
        const QScopedValueRollback<bool> filling(FFilling, true);
        Grid->setCurrentCell(Index, 1);
    }
    Grid->scrollToItem(Grid->item(Index, 1));
    // Kept as the text Escape returns to.
    FEditText = p.Text;
    Edit1->setText(p.Text);
    // The text of an object value, such as a font, only describes it, so it can be changed through
    // its dialog but not typed.
    Edit1->setReadOnly(p.Kind == tkClass);
    Edit1->selectAll();
    Edit1->setModified(false);
    layoutEditor();
}

void TFMyInsp::layoutEditor()
{
    const TProp *p = prop(FItemIndex);
    // isHidden reads the widget's own flag, whereas isVisible would also be false while the window
    // itself is not yet shown. The layout is therefore right before the first show.
    const bool shown = p && !Grid->isHidden();
    const bool editor = shown && p->Editor != peNone;
    const bool combo = shown && p->HasValueList();
    Edit1->setVisible(shown);
    EditBtn->setVisible(editor);
    ComboBtn->setVisible(combo);
    if (!shown)
        return;
    const QRect cell = Grid->visualRect(Grid->model()->index(FItemIndex, 1));
    const int top = cell.top() + 1, height = std::max(1, cell.height() - 2);
    int right = cell.right() + 1;
    // Space is taken from the right, the dialog button first and the list button to its left, each
    // 14 wide with a one-pixel gap. In a cell from 100 to 199 they stand at 186 and 171, and the
    // edit gets 68 pixels from 102.
    for (QToolButton *b : {EditBtn, ComboBtn})
        if (!b->isHidden()) {
            right -= 14;
            b->setGeometry(right, top, 14, height);
            --right;
        }
    Edit1->setGeometry(cell.left() + 2, top, std::max(1, right - cell.left() - 2), height);
}

bool TFMyInsp::commitEdit()
{
    if (!prop(FItemIndex))
        return false;
    return CommitRow(FItemIndex, Edit1->text());
}

bool TFMyInsp::EditKey(int Key)
{
    TProp *p = prop(FItemIndex);
    if (!p || Grid->isHidden())
        return false;
    switch (Key) {
    case Qt::Key_Backspace:
        // Where the value comes from a list, Backspace empties the box in one go; elsewhere the
        // line edit handles the key itself.
        if (!p->HasValueList())
            return false;
        Edit1->clear();
        Edit1->setModified(true);
        return true;
    case Qt::Key_Escape:
        Edit1->setText(FEditText);
        Edit1->selectAll();
        Edit1->setModified(false);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = Key == Qt::Key_Up ? -1 : 1;
        // One heading in the way is stepped over: from row 1 with a heading at 2, Down goes to 3.
        // If no property is found there either, the row stays, but the key still counts as used.
        int i = FItemIndex + step;
        if (i >= 0 && i < int(Engine.Rows.size()) && !prop(i))
            i += step;
        if (prop(i))
            SetItemIndex(i);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the dialog where the property has one; otherwise it commits, and only a text
        // that was changed.
        if (p->Editor != peNone)
            EditButtonClick();
        else if (Edit1->isModified())
            commitEdit();
        // p may be gone after the dialog or the commit, so only Edit1 is used from here.
        Edit1->selectAll();
        return true;
    default:
        return false;
    }
}

void TFMyInsp::EditDblClick()
{
    TProp *p = prop(FItemIndex);
    if (!p || Grid->isHidden())
        return;
    if (p->Editor != peNone) {
        EditButtonClick();
        return;
    }
    if (p->Kind != tkEnumeration || p->cb.isEmpty())
        return;
    // Steps to the next value and wraps round: with three values index 2 gives 3 % 3, the first. A
    // text not in the list gives -1 and so also starts at the first.
    const int next = (p->cb.indexOf(Edit1->text()) + 1) % int(p->cb.size());
    Edit1->setText(p->cb.at(next));
    Edit1->setModified(true);
    commitEdit();
}

void TFMyInsp::EditButtonClick()
{
    TProp *p = prop(FItemIndex);
    if (!p || Grid->isHidden() || p->Editor == peNone)
        return;
    RunEditor(FItemIndex);
    Edit1->selectAll();
}

void TFMyInsp::ComboButtonClick()
{
    // A second press on the button closes the list.
    if (LB1->isVisible()) {
        LB1->hide();
        Edit1->setFocus();
        return;
    }
    TProp *p = prop(FItemIndex);
    if (!p || !p->HasValueList())
        return;
    // The jump targets may have changed on the server since the rows were built.
    if (p->MyKind == tkGoto && Engine.KadrTargets && Engine.FMyControl) {
        // Both lists are emptied together because the callback is handed both to fill.
        p->cb.clear();
        p->EnumArray.clear();
        Engine.KadrTargets(Engine.FMyControl, p->cb, p->EnumArray);
    }
    QListWidget *list = LB1->ListBox;
    list->clear();
    int widest = 0;
    for (int i = 0; i < p->cb.size(); ++i) {
        auto *item = new QListWidgetItem(p->cb.at(i), list);
        // The names may outnumber the colours, and an entry past the end of the colour list gets
        // no swatch.
        if (p->ColorSwatches && ElementColorList && i < ElementColorList->Count()) {
            QPixmap swatch(8, 12);
            swatch.fill(toQColor(ColorToRGB(ElementColorList->GetColor(i))));
            item->setIcon(QIcon(swatch));
        }
        widest = std::max(widest,
                          list->fontMetrics().horizontalAdvance(p->cb.at(i)) + (p->ColorSwatches ? 12 : 0));
    }
    // Rows of one height, spaced item height + 1 apart as the list's height
    // counts them: eight of them fill it, no part of a ninth shows.
    const int itemHeight = list->fontMetrics().height() + 2;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSizeHint(QSize(widest, itemHeight + 1));
    list->setCurrentRow(int(p->cb.indexOf(Edit1->text())));
    const QRect cell = Grid->visualRect(Grid->model()->index(FItemIndex, 1));
    const QRect r = DropDownRect(int(p->cb.size()), itemHeight, widest, SplitterPos(),
                                 Grid->viewport()->width(), cell.bottom() + 1);
    // DropDownRect works in viewport coordinates, and a very wide text can push its left edge
    // below zero. After the change to screen coordinates the list is kept from starting left of
    // the screen.
    QPoint at = Grid->viewport()->mapToGlobal(r.topLeft());
    if (const QScreen *s = screen())
        at.setX(std::max(at.x(), s->availableGeometry().left()));
    LB1->setGeometry(QRect(at, r.size()));
    LB1->show();
    LB1->setFocus();
}

QRect TFMyInsp::DropDownRect(int Count, int ItemHeight, int WidestText, int SplitterPos, int GridWidth,
                             int Top)
{
    // At most eight rows show, plus two pixels for the border: three items of height 17 make 3 *
    // 18 + 2 = 56, and eight or more make 146.
    const int height = std::min(Count, 8) * (ItemHeight + 1) + 2;
    // From nine values on the list scrolls, so extra width is left for the scroll bar. With a text
    // of 60, three values, the split at 150 and a grid of 340, the width is 68 and the list fills
    // the value column from 151. A text of 200 makes it 208, set against the right edge at 132.
    const int width = WidestText + (Count >= 9 ? 24 : 8);
    if (width < SplitterPos)
        return QRect(SplitterPos + 1, Top, GridWidth - SplitterPos - 1, height);
    return QRect(GridWidth - width, Top, width, height);
}

int TFMyInsp::splitLimit() const
{
    // Both buttons and a number of a few digits beside them.
    const int values = 2 + 2 * 15 + Grid->fontMetrics().horizontalAdvance(QStringLiteral("0000000"));
    // The sum above follows layoutEditor: a margin of 2 and two buttons of 14 with a pixel
    // between. The floor of 6 matches the smallest x a drag accepts.
    return std::max(6, Grid->viewport()->width() - values);
}

int TFMyInsp::SplitterPos() const
{
    // A negative w1 means the split has not been dragged and still follows the middle of the grid.
    return w1 >= 0 ? w1 : std::min(Grid->viewport()->width() / 2, splitLimit());
}

void TFMyInsp::SetSplitterPos(int Value)
{
    // Storing the value ends the automatic middle position. No limit is applied here, so callers
    // must pass one already limited.
    w1 = Value;
    Grid->setColumnWidth(0, Value);
    layoutEditor();
}

// The mouse at the split, over the grid: true when it was the split's.
bool TFMyInsp::splitMouse(QMouseEvent *Event)
{
    QWidget *view = Grid->viewport();
    // In the grid's own coordinates, where the split is, however it is scrolled.
    const int x = qRound(Event->position().x()) + Grid->horizontalHeader()->offset();
    // The split can be caught two pixels to either side: at 150 that is 148 to 152.
    const bool near = std::abs(x - SplitterPos()) <= 2;
    switch (Event->type()) {
    case QEvent::MouseMove:
        if (FDown) {
            // Never so far right that the values could not be read.
            if (x > 5)
                SetSplitterPos(std::min(x, splitLimit()));
            return true;
        }
        if (near)
            view->setCursor(Qt::SplitHCursor);
        else
            view->unsetCursor();
        return false;
    // Qt reports the second press of a quick pair as a double click, so both have to be able to
    // start a drag.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!near || Event->button() != Qt::LeftButton)
            return false;
        FDown = true;
        return true;
    case QEvent::MouseButtonRelease:
        // A release is taken only if the press was, so the grid does not get half of a click.
        if (!FDown)
            return false;
        FDown = false;
        return true;
    default:
        return false;
    }
}

void TFMyInsp::FormDeactivate()
{
    if (BusyFlag)
        return;
    LB1->hide();
    const TProp *p = prop(FItemIndex);
    // Leaving the window commits a typed text, but not for sets and objects. While BusyFlag is set
    // the loss of focus comes from a dialog or a running commit and is passed over above.
    if (p && Edit1->isModified() && p->Kind != tkSet && p->Kind != tkClass)
        commitEdit();
}

void TFMyInsp::ToggleRollUp()
{
    // The height itself tells the state: above 30 the window counts as open.
    if (height() > 30) {
        FRolledUp = true;
        LB1->hide();
        CB1->hide();
        FBody->hide();
        // The old minimum would stop the window from shrinking. It is lifted and the layout worked
        // out again without the hidden body before the resize to zero.
        setMinimumHeight(0);
        layout()->activate();
        resize(width(), 0);
        return;
    }
    FRolledUp = false;
    FBody->show();
    // Both combos: a window shown rolled up had hidden them.
    CB1->show();
    CB2->show();
    resize(width(), DefHeight);
    ItemsChanged();
}

bool TFMyInsp::eventFilter(QObject *Watched, QEvent *Event)
{
    // A click into another window leaves this one: the typed text is
    // committed before the click can change the selection it was typed for
    // (X11 tells of the deactivation only after the click).
    if (Event->type() == QEvent::MouseButtonPress && Watched->isWidgetType() && Edit1->isModified()) {
        // The inspector and its drop-down list both count as inside, so presses there do not
        // commit the text.
        const QWidget *w = static_cast<QWidget *>(Watched)->window();
        if (w != this && w != LB1)
            FormDeactivate();
    }
    if (Watched == Grid->viewport()) {
        switch (Event->type()) {
        case QEvent::Resize:
            // Until dragged the split stays in the middle; a narrower grid
            // takes a dragged split along, so the values stay readable.
            if (w1 > splitLimit())
                w1 = splitLimit();
            // Column 0 has a fixed width and does not follow the grid by itself.
            Grid->setColumnWidth(0, SplitterPos());
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (splitMouse(static_cast<QMouseEvent *>(Event)))
                return true;
            break;
        default:
            break;
        }
    }
    if (Watched == Edit1) {
        switch (Event->type()) {
        case QEvent::KeyPress:
            if (EditKey(static_cast<QKeyEvent *>(Event)->key()))
                return true;
            break;
        case QEvent::MouseButtonPress: {
            // The row was clicked a moment ago: this click completes a double click.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // Clearing the stored time keeps a third click from counting as another double click.
            // With an interval of 400 ms, a row click at 1000 and a press here at 1250 make a
            // pair.
            if (FTickCount && now - FTickCount <= QApplication::doubleClickInterval()) {
                FTickCount = 0;
                FLastDblClick = now;
                EditDblClick();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick: {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // If the press branch has just handled this pair, Qt's own double-click event is only
            // swallowed; otherwise an enumeration would move on by two values.
            if (now - FLastDblClick > QApplication::doubleClickInterval()) {
                FLastDblClick = now;
                EditDblClick();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TFMyInsp::event(QEvent *Event)
{
    // Delivered where the program draws the caption; under X11 the window
    // manager owns it and keeps the double click to itself.
    if (Event->type() == QEvent::NonClientAreaMouseButtonDblClick) {
        ToggleRollUp();
        return true;
    }
    return QWidget::event(Event);
}

void TFMyInsp::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            // On return to the window the keys go straight to the value box.
            if (Edit1->isVisible() && Edit1->isEnabled())
                Edit1->setFocus();
        } else
            FormDeactivate();
    }
    QWidget::changeEvent(Event);
}

void TFMyInsp::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // So low a window was saved rolled up, and the combos must not show in it. ToggleRollUp brings
    // them back.
    if (height() < 20) {
        CB1->hide();
        CB2->hide();
    }
    layoutEditor();
}

void TFMyInsp::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    if (!Grid->isHidden())
        layoutEditor();
}

bool TFMyInsp::CommitRow(int Row, const QString &Text)
{
    TProp *p = prop(Row);
    if (!p)
        return false;
    // Kept so that the row gets its old text back if the engine refuses the new one.
    const QString previous = p->Text;
    p->Text = Text;
    LastProp = Engine.Rows[std::size_t(Row)].Caption;
    bool ok = false;
    {
        // Declared before the guard and so undone after it: the refill still runs with BusyFlag
        // set and cannot start another commit. The guard also runs on an exception.
        const QScopedValueRollback<bool> busy(BusyFlag, true);
        // Whatever the engine does, the rows and the current row come back.
        auto restore = qScopeGuard([&] {
            // The engine may have replaced the row meanwhile, so the old text goes back only if
            // the same object is still there. p is compared here but not read through.
            if (!ok)
                if (TProp *q = prop(Row); q && q == p)
                    q->Text = previous;
            Edit1->setModified(false);
            // Filters change the selection: the rows follow it.
            if (Engine.Mode != imEdit)
                Rebuild();
            else
                ItemsChanged();
        });
        // The engine reads the new text from the row, which is why it was stored there first. The
        // guard holds ok by reference and so sees this result, or false if the call throws.
        ok = Engine.ApplyInspectorValue(Row);
    }
    return ok;
}

bool TFMyInsp::ApplyPicture(int Row, const QString &File)
{
    TProp *p = prop(Row);
    // Null for a bad row, a heading or a property that holds no picture, and nothing is changed
    // then.
    auto *copy = p ? dynamic_cast<TPictureProperty *>(p->ObjClass.get()) : nullptr;
    if (!copy)
        return false;
    // The row's copy changes only once the file has been read.
    TPicture loaded;
    if (!loaded.LoadFromFile(File)) {
        MessageDlgAtMouse(QStringLiteral("Не удалось загрузить картинку из файла \"") + File +
                              QLatin1Char('"'),
                          mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    copy->Picture.Assign(loaded);
    // The engine gets the file name before the commit, so it is there when the row is applied.
    PictFileName = File;
    Engine.PictFileName = File;
    return CommitRow(Row, p->Text);
}

bool TFMyInsp::RunEditor(int Row)
{
    if (Row < 0 || Row >= int(Engine.Rows.size()) || !Engine.Rows[std::size_t(Row)].Prop)
        return false;
    TInspRow &row = Engine.Rows[std::size_t(Row)];
    // row and p refer into Engine.Rows, which a commit may rebuild, so they must not be used once
    // CommitRow has returned. The result is true only when a value was applied.
    TProp &p = *row.Prop;
    // Dialogs take the focus away: that is no leaving of the window.
    const QScopedValueRollback<bool> busy(BusyFlag, true);
    TMyControl *current = Engine.FMyControl;
    TListOfSelect *list = Engine.Selection();
    switch (p.Editor) {
    case peColor: {
        const std::optional<QVariant> v = p.Value();
        // Without a value to show, the dialog starts from black.
        TColor c = v ? TColor(v->toLongLong()) : clBlack;
        if (ExecuteColorForm(c, this) != mrOk)
            return false;
        p.SetValue(qlonglong(c));
        return CommitRow(Row, p.Text);
    }
    case peText: {
        // The dialog works on a copy, so cancelling leaves the row's text alone.
        QString t = p.Text;
        if (!ExecuteUpdateText(row.Caption, t))
            return false;
        return CommitRow(Row, t);
    }
    case peFont: {
        auto *font = dynamic_cast<TFont *>(p.ObjClass.get());
        // The dialog changes the property's own font object; the text is passed on as it stands
        // and the commit applies the object.
        if (!font || !ChooseFont(this, *font))
            return false;
        return CommitRow(Row, p.Text);
    }
    case peReport: {
        if (!FHost.Connected) {
            MessageDlgAtMouse(QStringLiteral("Вы не подключены к базе данных!!!"), mtWarning,
                              TMsgDlgButtons{mbOK}, 0);
            return false;
        }
        TMain *picker = ReportTemplatePicker();
        if (!picker->SetSelectedFile(p.Text, p.ReportMode))
            return false;
        // Closing with OK but without a document counts as a cancel.
        if (ExecModal(picker) != mrOk || picker->NmsExcelDoc.isEmpty())
            return false;
        return CommitRow(Row, picker->NmsExcelDoc);
    }
    case pePicture: {
        const QString file = getOpenFileName(
            this, QStringLiteral("Открыть картинку"), QFileInfo(PictFileName).path(),
            QStringLiteral("Картинки (*.bmp *.jpg *.jpeg *.png *.gif *.ico *.emf *.wmf);;Все файлы (*)"));
        if (file.isEmpty())
            return false;
        return ApplyPicture(Row, file);
    }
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
        // No hook, or nothing picked, ends here before any change, so no undo step is left behind.
        if (!pick || !pick(QString::number(current->MyKind()), current->TMA(), s))
            return false;
        // Hint and caption change with the address: one undo step with it.
        if (FHost.History)
            FHost.History->AddElementsHistItem(row.Caption, {current});
        // Only OK replaces the hint; the caption takes the picked name either way.
        if (MessageDlgAtMouse(QStringLiteral("Заменить подсказку у элемента?"), mtWarning,
                              TMsgDlgButtons{mbOK, mbNo}, 0) == mrOk)
            current->SetMyHint(s.EditNameSelectedTMA);
        if (auto *c = dynamic_cast<TMyComponent *>(current))
            c->SetText(s.Name_TMA_);
        if (FHost.AddToSigTable)
            FHost.AddToSigTable(s.SelectedTMA, s.Name_TMA_, s.EditNameSelectedTMA, s.CP_);
        IEditHistory *keep = Engine.History;
        // With no history set, the commit cannot record a second step, and the pointer is put back
        // right after it.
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
        // The object may be chosen when there is no connection or the element has no address yet.
        ed.SetObjectsEnabled(!FHost.Connected || current->TMA().isEmpty());
        // A value is preset only if the whole selection shares it and it is not zero: 5, 5, 5
        // shows 5, while 5, 0, 5 leaves the choice open.
        bool same = first->CIMPart(6) != 0;
        for (TMyControl *c : comps)
            same = same && static_cast<TMyComponent *>(c)->CIMPart(6) == first->CIMPart(6);
        if (same)
            ed.SetCP(first->CIMPart(6));
        // No object chosen is no answer: nothing changes.
        if (ExecModal(&ed) != mrOk || ed.CP() == 0)
            return false;
        if (FHost.History)
            FHost.History->AddElementsHistItem(row.Caption, comps);
        for (TMyControl *c : comps) {
            // The components are changed directly and not through CommitRow, so the undo step has
            // to be recorded before this loop and the rows refreshed after it.
            static_cast<TMyComponent *>(c)->SetCIMPart(6, ed.CP());
            c->Invalidate();
        }
        Engine.RefreshInspectorValues();
        // Set after the refresh, so that the refresh cannot overwrite the chosen text before
        // ItemsChanged shows it.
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
        // The editor's parts in its order: control point, then parts 1 to 5.
        const auto partOf = [](const TMyComponent *c, int i) { return c->CIMPart(i == 0 ? 6 : i); };
        const QList<TMyControl *> comps = selectedComponents(list);
        int shown[6];
        bool mixed[6];
        for (int i = 0; i < 6; ++i) {
            // The current component supplies the value shown, and a part is mixed as soon as one
            // selected component differs: 7, 7, 9 shows 7 and is marked.
            shown[i] = partOf(first, i);
            mixed[i] = false;
            for (TMyControl *c : comps)
                mixed[i] = mixed[i] || partOf(static_cast<TMyComponent *>(c), i) != shown[i];
        }
        ed.ShowCIMCode(shown, mixed);
        if (ExecModal(&ed) != mrOk)
            return false;
        int parts[6];
        ed.GetCIMCode(parts);
        bool any = false;
        // OK without a changed part is treated as a cancel, which avoids an empty undo step.
        for (int i = 0; i < 6; ++i)
            any = any || ed.PartChanged(i);
        if (!any)
            return false;
        // A group editor: every selected component takes the parts the user
        // changed and keeps the others, as one step.
        if (FHost.History)
            FHost.History->AddElementsHistItem(row.Caption, comps);
        for (TMyControl *c : comps) {
            auto *mc = static_cast<TMyComponent *>(c);
            // Slot 0 of the editor is part 6 of the component, the reverse of partOf; slots 1 to 5
            // keep their numbers.
            for (int i = 0; i < 6; ++i)
                if (ed.PartChanged(i))
                    mc->SetCIMPart(i == 0 ? 6 : i, parts[i]);
            mc->Invalidate();
        }
        Engine.RefreshInspectorValues();
        ItemsChanged();
        return true;
    }
    case peNone:
        break;
    }
    return false;
}
