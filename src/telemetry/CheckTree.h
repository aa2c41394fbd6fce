#pragma once

// A two-level check tree (group, item) read from the database: the control
// points whose link a service signal watches. A group shows whether none,
// all or some of its items are ticked.

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

class TFCheckTree : public QWidget
{
    Q_OBJECT
public:
    enum { ckRoot = 0, ckGroup = 1, ckItem = 2 };
    enum { imUnticked = 0, imTicked = 1, imPartly = 2 };

    explicit TFCheckTree(QWidget *owner = nullptr);

    // SQLTxt gives PNAME, NAME and ADR ordered by group (a statement of the
    // program's own, no outside values); an item is ticked when its ADR is
    // one of the comma-separated values of Sel_Text.
    void Refresh(const QString &SQLTxt, const QString &NameNode, const QString &Sel_Text);
    // ADR of every ticked item in tree order, each followed by ",".
    QString WhoIsCheck() const;
    // A click on a node: toggles it unless the click expanded or collapsed one.
    void NodeClicked(QTreeWidgetItem *Node);

    QTreeWidget *TreeView1 = nullptr;
    // The state image of a node.
    static int NodeImage(const QTreeWidgetItem *Node);

private:
    void setSel(QTreeWidgetItem *Node, bool Sel);
    void groupFromItems(QTreeWidgetItem *Group);
    bool Check_ = true;
};
