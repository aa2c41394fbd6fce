#pragma once

// The four-level check tree of every signal of the system (division, control
// point, signal kind, parameter) with a tick per node, loaded in one pass over
// an ordered result with a progress bar: the signals a generalised alarm
// watches. A tick passes down to every node below and up to the division.

#include <QWidget>

class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

// The statement of every signal but equipment, ordered for the tree.
QString ExtCheckTreeSignalsSql();

class TfrExtCheckTree : public QWidget
{
    Q_OBJECT
public:
    enum { lvRoot = 0, lvDivision = 1, lvCP = 2, lvKind = 4, lvParam = 6 };

    explicit TfrExtCheckTree(QWidget *owner = nullptr);
    ~TfrExtCheckTree() override;

    // SQLTxt gives DIVISION, NAME_DIVISION, CP, NAME_CP, KIND, NAME_KND,
    // ID_TYPE, TMA and NAME_TMA grouped by division, control point and kind
    // (a statement of the program's own); Sel_Text lists ticked addresses as
    // "'00000012',".
    void Refresh(const QString &SQLTxt, const QString &NameNode, const QString &Sel_Text);
    // "'<8 digits>'," of every ticked parameter in tree order, the last ","
    // removed; empty when none is ticked.
    QString WhoIsCheck() const;
    void ClearTree();
    // A tick changed by the user on Node.
    void NodeChecked(QTreeWidgetItem *Node);

    QTreeWidget *TreeView1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QWidget *Panel1 = nullptr;
    int TMANodeCount() const { return FTMANodeCount; }

    static int Level(const QTreeWidgetItem *Node);
    static qint64 Key(const QTreeWidgetItem *Node);
    static bool Ticked(const QTreeWidgetItem *Node);

private:
    void stateFromChildren(QTreeWidgetItem *Node);
    void setTickDown(QTreeWidgetItem *Node, bool Tick);
    int FTMANodeCount = 0;
    int FSQLRecordcount = 0;
};
