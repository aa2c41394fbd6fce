#pragma once

// The sort dialog: a scheme menu shown as a tree whose levels the user
// reorders by drag and drop or alphabetically; the caller reads the new order
// back from the tree after OK.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TfmSortMnemo;

// One node of the tree: the menu item (submenu or scheme item) it was built
// from; null for the root or once the item is gone.
class TSortNode : public QTreeWidgetItem
{
public:
    explicit TSortNode(QAction *AAction);
    QAction *Action() const { return FAction.data(); }

private:
    QPointer<QAction> FAction;
};

// Reorders Dragged within its level: dropped on the node directly after it,
// that node moves before it; otherwise Dragged moves before Target. Refused
// (false) unless both have the same parent and differ. Moved nodes keep their
// expanded state.
bool MoveSortNode(QTreeWidgetItem *Dragged, QTreeWidgetItem *Target);
// Sorts the children of Node by caption, case-insensitively; Recursive sorts
// every level below it.
void SortNodeChildren(QTreeWidgetItem *Node, bool Recursive);
// Whether caption A sorts before caption B.
bool SortCaptionLess(const QString &A, const QString &B);
// A menu caption as the tree shows it: a lone "&" dropped, "&&" made "&".
QString SortNodeCaption(const QString &MenuText);

// The tree of the dialog: drags start with the left button only and drop
// only within one level.
class TSortTreeView : public QTreeWidget
{
public:
    explicit TSortTreeView(TfmSortMnemo *AForm, QWidget *AParent);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool CanDropAt(QDropEvent *event) const;
    TfmSortMnemo *FForm;
};

class TfmSortMnemo : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSortMnemo(QWidget *AOwner);
    ~TfmSortMnemo() override;

    // Builds the tree below the root from the items of RootItem (separators
    // skipped), recursing into submenus.
    void CreateTree(QMenu *RootItem);

    // Every node in tree order, the root first (pre-order): a node's index
    // in this list is its number in the new order.
    QList<TSortNode *> Nodes() const;
    // The menu item of every node in the same order; null for the root.
    QList<QAction *> NodesInTreeOrder() const;

    int HelpContext() const;
    void SetHelpContext(int Value);

    TSortTreeView *TreeView1;
    TSortNode *FRootNode;
    QToolButton *tbAlphaSort;
    QToolButton *tbOK;
    QToolButton *tbCancel;
    QPushButton *bbOK;
    QPushButton *bbCancel;
    QMenu *PopupMenu1;
    QAction *miAlphaSort;

    // The node being dragged and whether it was expanded when the drag began.
    QTreeWidgetItem *FDragNode = nullptr;
    bool FExpanded = false;

    // Drag and drop steps, also used by tests in place of a real drag.
    void StartDragNode(QTreeWidgetItem *Node);
    bool DropOnNode(QTreeWidgetItem *Target);
    void EndDragNode();
    // Right button on Node: an expanded node is selected and its popup opened.
    // Returns whether the popup was opened.
    bool PopupForNode(QTreeWidgetItem *Node, const QPoint &GlobalPos);
    // The node the popup was opened for.
    QTreeWidgetItem *PopupNode() const { return FPopupNode; }

    // Centres the two buttons with 8 pixels between them.
    void FormResize();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addMenuNodes(QTreeWidgetItem *Parent, QMenu *Menu);
    void TreeView1ContextMenu(const QPoint &Pos);
    void miAlphaSortClick();
    void tbAlphaSortClick();

    QWidget *pnButtons;
    QTreeWidgetItem *FPopupNode = nullptr;
};
