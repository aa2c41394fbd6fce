/*
 * Shows a menu as a tree and lets the user reorder entries among their siblings, by dragging or
 * alphabetically. CreateTree builds one node per menu action; the tree view turns mouse drags into
 * StartDragNode, DropOnNode and EndDragNode on the form, which keeps the dragged node in between.
 * The actual moves are done by MoveSortNode and SortNodeChildren, which take items out of the tree
 * and so have to save and restore expansion and the current item around it. The menu itself is not
 * changed here: the caller reads the new order through Nodes or NodesInTreeOrder.
 */
#include "window/uSortMnemo.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"

#include <QAction>
#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace
{

constexpr int ButtonGap = 8;

// Expanded states of Node's subtree in pre-order; taking a node out of the
// view forgets them.
void collectExpanded(QTreeWidgetItem *Node, QList<bool> &States)
{
    States << Node->isExpanded();
    for (int i = 0; i < Node->childCount(); ++i)
        collectExpanded(Node->child(i), States);
}

// Walks the subtree in the order collectExpanded used, with At as a cursor shared by the whole
// recursion. For a node N with children A (holding A1) and B the list reads N, A, A1, B, so the
// shape of the subtree must not change between the two calls. Nodes beyond the end of the list
// keep their state.
void restoreExpanded(QTreeWidgetItem *Node, const QList<bool> &States, qsizetype &At)
{
    if (At < States.size())
        Node->setExpanded(States[At]);
    ++At;
    for (int i = 0; i < Node->childCount(); ++i)
        restoreExpanded(Node->child(i), States, At);
}

// Taking nodes out of the view moves its current node elsewhere.
void restoreCurrent(QTreeWidget *Tree, QTreeWidgetItem *Current)
{
    // The check of treeWidget skips an item that is not, or no longer, in this tree.
    if (Tree && Current && Current->treeWidget() == Tree)
        Tree->setCurrentItem(Current);
}

// Moves Item before Before within their common parent.
void moveBefore(QTreeWidgetItem *Item, QTreeWidgetItem *Before)
{
    QTreeWidgetItem *parent = Item->parent();
    QTreeWidget *tree = Item->treeWidget();
    // Read before takeChild, which can make the view choose another current item.
    QTreeWidgetItem *current = tree ? tree->currentItem() : nullptr;
    QList<bool> states;
    collectExpanded(Item, states);
    parent->takeChild(parent->indexOfChild(Item));
    // The index of Before is looked up after the removal, because taking out an earlier sibling
    // shifts it. With Item at 0 and Before at 2, Before has moved to 1, and inserting at 1 puts
    // Item directly in front of it.
    parent->insertChild(parent->indexOfChild(Before), Item);
    qsizetype at = 0;
    restoreExpanded(Item, states, at);
    restoreCurrent(tree, current);
}

// Case-folded caption with "ё" sorted as "е", as the alphabet has it.
QString primaryKey(const QString &S)
{
    QString k = S.toCaseFolded();
    // Replacing the small letter is enough, as case folding has already turned the capital one
    // into it.
    k.replace(QChar(0x0451), QChar(0x0435));
    return k;
}

// Pre-order: a node comes before its children. The cast relies on every item of the tree being a
// TSortNode, so no plain QTreeWidgetItem may be added to it.
void appendNodes(TSortNode *Node, QList<TSortNode *> &Out)
{
    Out << Node;
    for (int i = 0; i < Node->childCount(); ++i)
        appendNodes(static_cast<TSortNode *>(Node->child(i)), Out);
}

QToolButton *toolButton(QToolBar *bar, const char *name, const QString &caption)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedWidth(75);
    return b;
}

} // namespace

// ---------------------------------------------------------------- nodes

TSortNode::TSortNode(QAction *AAction) : FAction(AAction)
{
    // The root node has no action and gets its text from the form.
    if (AAction)
        setText(0, SortNodeCaption(AAction->text()));
}

// Removes the mnemonic marks of a menu text: "&File" becomes "File" and "A && B" becomes "A & B".
// A single "&" at the very end is dropped.
QString SortNodeCaption(const QString &MenuText)
{
    QString s;
    s.reserve(MenuText.size());
    for (qsizetype i = 0; i < MenuText.size(); ++i) {
        if (MenuText[i] == QLatin1Char('&')) {
            if (i + 1 < MenuText.size() && MenuText[i + 1] == QLatin1Char('&'))
                s += MenuText[++i];
            continue;
        }
        s += MenuText[i];
    }
    return s;
}

// Dropping on a sibling puts the dragged node in front of it, except on the next sibling, where
// that would change nothing and the two swap instead. In A, B, C, dragging A onto C gives B, A, C,
// and dragging A onto B gives B, A, C too; dragging C onto A gives C, A, B.
bool MoveSortNode(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target)
{
    if (!Dragged || !Target || Dragged == Target)
        return false;
    QTreeWidgetItem *parent = Dragged->parent();
    // Nodes move only within one parent, so an entry cannot land in another submenu. A top-level
    // node has no parent and is refused.
    if (!parent || parent != Target->parent())
        return false;
    if (parent->indexOfChild(Target) == parent->indexOfChild(Dragged) + 1)
        moveBefore(Target, Dragged);
    else
        moveBefore(Dragged, Target);
    return true;
}

// Compares by the primary key first, which places "ёж" before "жук", though by character code "ё"
// comes after "я". Equal keys are decided by the folded text, so "елка" precedes "ёлка". Captions
// differing just in case count as equal, as a strict ordering for the sort allows.
bool SortCaptionLess(const QString &A, const QString &B)
{
    const int primary = primaryKey(A).compare(primaryKey(B));
    if (primary != 0)
        return primary < 0;
    return A.toCaseFolded().compare(B.toCaseFolded()) < 0;
}

void SortNodeChildren(QTreeWidgetItem *Node, bool Recursive)
{
    if (!Node || Node->childCount() == 0)
        return;
    QTreeWidget *tree = Node->treeWidget();
    QTreeWidgetItem *current = tree ? tree->currentItem() : nullptr;
    // One list of states per child, indexed by its old position. They must be collected before
    // takeChildren, since an item outside a view has no expanded state to read.
    QList<QList<bool>> states(Node->childCount());
    for (int i = 0; i < Node->childCount(); ++i)
        collectExpanded(Node->child(i), states[i]);
    const QList<QTreeWidgetItem *> children = Node->takeChildren();
    QList<qsizetype> order(children.size());
    // Positions are sorted instead of the items, so that each child can still be matched with its
    // states. Children "Б", "А" give the order 1, 0. The sort is stable and leaves equal captions
    // in their previous sequence.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return SortCaptionLess(children[a]->text(0), children[b]->text(0));
    });
    QList<QTreeWidgetItem *> sorted;
    for (qsizetype i : order)
        sorted << children[i];
    Node->addChildren(sorted);
    // Done after addChildren, because setExpanded has no effect on an item that belongs to no
    // view.
    for (qsizetype i : order) {
        qsizetype at = 0;
        restoreExpanded(children[i], states[i], at);
    }
    restoreCurrent(tree, current);
    // Deeper levels are sorted once this one is back in the tree, so each call can save and
    // restore its own subtree.
    if (Recursive)
        for (QTreeWidgetItem *c : sorted)
            SortNodeChildren(c, true);
}

// ---------------------------------------------------------------- the tree

TSortTreeView::TSortTreeView(TfmSortMnemo *AForm, QWidget *AParent) : QTreeWidget(AParent), FForm(AForm)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    // The standard indicator would mark places between rows, while a drop here is always aimed at
    // a node.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void TSortTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // Only the left button drags.
    if (event->buttons() != Qt::NoButton && !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TSortTreeView::startDrag(Qt::DropActions)
{
    QTreeWidgetItem *node = currentItem();
    // The root stays in place; it has no siblings to be ordered among.
    if (!node || node == FForm->FRootNode)
        return;
    FForm->StartDragNode(node);
    // Our own drag: the base one would remove the source rows after a move.
    auto *drag = new QDrag(this);
    drag->setMimeData(model()->mimeData({indexFromItem(node)}));
    // Blocks until the button is released, and dropEvent runs inside this call. FDragNode
    // therefore has to be set before it and cleared after it.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    FForm->EndDragNode();
    // As startDrag of the base class is not called, the view's scrolling and dragging state are
    // reset here.
    stopAutoScroll();
    setState(NoState);
}

// True for a drag begun in this very tree and aimed at a different node under the same parent. It
// mirrors the conditions of MoveSortNode, so the cursor shows beforehand whether the drop will
// work.
bool TSortTreeView::CanDropAt(QDropEvent *event) const
{
    if (event->source() != this || !FForm->FDragNode)
        return false;
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    return target && target != FForm->FDragNode && target->parent() &&
           target->parent() == FForm->FDragNode->parent();
}

void TSortTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this && FForm->FDragNode)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSortTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class also sets the event's acceptance by its own rules, so our decision must come
    // after it.
    QTreeWidget::dragMoveEvent(event); // auto-scroll
    if (CanDropAt(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TSortTreeView::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    if (!CanDropAt(event)) {
        event->ignore();
        return;
    }
    // The base dropEvent is not called: it would move the item by itself, past the sibling rule.
    FForm->DropOnNode(itemAt(event->position().toPoint()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// ---------------------------------------------------------------- the form

TfmSortMnemo::TfmSortMnemo(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fmSortMnemo"));
    setWindowTitle(QStringLiteral("Сортировка"));
    SetHelpContext(52400);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    tbAlphaSort = toolButton(bar, "tbAlphaSort", QStringLiteral("Все по алфавиту"));
    bar->addSeparator();
    tbOK = toolButton(bar, "tbOK", QStringLiteral("Применить"));
    tbCancel = toolButton(bar, "tbCancel", QStringLiteral("Отмена"));

    TreeView1 = new TSortTreeView(this, this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    FRootNode = new TSortNode(nullptr);
    FRootNode->setText(0, QStringLiteral("Мнемосхемы"));
    TreeView1->addTopLevelItem(FRootNode);

    pnButtons = new QWidget(this);
    pnButtons->setObjectName(QStringLiteral("pnButtons"));
    pnButtons->setFixedHeight(41);
    bbOK = pushButton(pnButtons, "bbOK", QStringLiteral("OK"));
    bbOK->setDefault(true);
    bbCancel = pushButton(pnButtons, "bbCancel", QStringLiteral("Отмена"));
    // The two buttons have no layout; FormResize places them whenever this panel changes size.
    pnButtons->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    miAlphaSort = PopupMenu1->addAction(QStringLiteral("Упорядочить по алфавиту"));
    miAlphaSort->setObjectName(QStringLiteral("miAlphaSort"));

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(bar);
    top->addWidget(TreeView1);
    top->addWidget(pnButtons);
    resize(300, 400);

    connect(tbAlphaSort, &QToolButton::clicked, this, &TfmSortMnemo::tbAlphaSortClick);
    connect(tbOK, &QToolButton::clicked, this, &QDialog::accept);
    connect(tbCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(miAlphaSort, &QAction::triggered, this, &TfmSortMnemo::miAlphaSortClick);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, &TfmSortMnemo::TreeView1ContextMenu);

    TTempTmp(this).LoadBounds(40);
    FormResize();
}

TfmSortMnemo::~TfmSortMnemo()
{
    TTempTmp::SaveBoundsOnDestroy(this);
}

int TfmSortMnemo::HelpContext() const
{
    // The value lives in a dynamic property of the widget and reads as 0 when it has not been set.
    return property("HelpContext").toInt();
}

void TfmSortMnemo::SetHelpContext(int Value)
{
    setProperty("HelpContext", Value);
}

void TfmSortMnemo::CreateTree(QMenu *RootItem)
{
    // Both pointers may refer to nodes about to be deleted, so they are cleared first. A null
    // RootItem leaves just the root.
    FDragNode = nullptr;
    FPopupNode = nullptr;
    qDeleteAll(FRootNode->takeChildren());
    if (RootItem)
        addMenuNodes(FRootNode, RootItem);
}

void TfmSortMnemo::addMenuNodes(QTreeWidgetItem *Parent, QMenu *Menu)
{
    for (QAction *a : Menu->actions()) {
        if (a->isSeparator())
            continue;
        auto *node = new TSortNode(a);
        Parent->addChild(node);
        // The comparison with Menu stops endless recursion when an action's submenu is the menu
        // being listed.
        if (QMenu *sub = a->menu(); sub && sub != Menu)
            addMenuNodes(node, sub);
    }
}

QList<TSortNode *> TfmSortMnemo::Nodes() const
{
    QList<TSortNode *> out;
    appendNodes(FRootNode, out);
    return out;
}

// The first entry belongs to the root node, which was built with a null action, so callers must
// expect a null there.
QList<QAction *> TfmSortMnemo::NodesInTreeOrder() const
{
    QList<QAction *> out;
    for (TSortNode *n : Nodes())
        out << n->Action();
    return out;
}

void TfmSortMnemo::StartDragNode(QTreeWidgetItem *Node)
{
    FDragNode = Node;
    FExpanded = Node && Node->isExpanded();
}

bool TfmSortMnemo::DropOnNode(QTreeWidgetItem *Target)
{
    QTreeWidgetItem *dragged = FDragNode;
    if (!MoveSortNode(dragged, Target))
        return false;
    // Returns the node to the expansion it had when the drag began, even if it changed on the way.
    dragged->setExpanded(FExpanded);
    TreeView1->setCurrentItem(dragged);
    return true;
}

void TfmSortMnemo::EndDragNode()
{
    FDragNode = nullptr;
}

// The menu appears for expanded nodes alone, so for a leaf or a closed submenu this returns false.
// The node is remembered because popup returns at once and the sort command comes later.
bool TfmSortMnemo::PopupForNode(QTreeWidgetItem *Node, const QPoint &GlobalPos)
{
    if (!Node || !Node->isExpanded())
        return false;
    TreeView1->setCurrentItem(Node);
    FPopupNode = Node;
    PopupMenu1->popup(GlobalPos);
    return true;
}

void TfmSortMnemo::TreeView1ContextMenu(const QPoint &Pos)
{
    PopupForNode(TreeView1->itemAt(Pos), TreeView1->viewport()->mapToGlobal(Pos));
}

void TfmSortMnemo::miAlphaSortClick()
{
    // Sorts the direct children only; with no remembered node the call does nothing.
    SortNodeChildren(FPopupNode, false);
}

void TfmSortMnemo::tbAlphaSortClick()
{
    SortNodeChildren(FRootNode, true);
}

// Centres the pair of buttons with ButtonGap between them. For a panel 300 wide the middle is 150:
// OK, 75 wide, starts at 150 - 4 - 75 = 71 and Cancel at 154, leaving 8 free.
void TfmSortMnemo::FormResize()
{
    const int mid = pnButtons->width() / 2;
    const int y = (pnButtons->height() - bbOK->height()) / 2;
    bbOK->move(mid - ButtonGap / 2 - bbOK->width(), y);
    bbCancel->move(mid + ButtonGap / 2, y);
}

bool TfmSortMnemo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnButtons && event->type() == QEvent::Resize)
        FormResize();
    // The resize is observed, not consumed, so the panel still handles it itself.
    return QDialog::eventFilter(watched, event);
}

void TfmSortMnemo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    MoveFormToMouse(this);
    FitFormToScreens(this);
    // Opens the first level at every showing; deeper nodes keep the state they have.
    FRootNode->setExpanded(true);
}
