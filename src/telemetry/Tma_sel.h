#pragma once

// The telemetry parameter picker "Выбор параметра": the parameters of the
// database as a lazily loaded tree by enterprise or by signal kind, the
// children of the selected node beside it, and the selected parameter's
// property pages as a preview. One instance lives for the whole run.

#include "foundation/mForms.h"

class QCheckBox;
class QMenu;
class QProgressBar;
class QRadioButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TTMAProp;

class TSelectTMAForm : public TMForm
{
    Q_OBJECT
public:
    explicit TSelectTMAForm(QWidget *owner = nullptr);
    ~TSelectTMAForm() override;

    // Prepares one choice: S the element tag whose kinds may be offered
    // (empty: all), T the address to open on (empty: the tree as it is).
    void SetVisKnd(const QString &S, const QString &T);
    // The kinds of a tag as "5|12|"; empty for an empty tag or a failure.
    static QString TagKindList(const QString &Tag);

    void RebuildTree();
    void OpenOnTMA(const QString &T);
    // Double click, "Выбрать": a parameter closes the form with mrOk.
    void SelectSign();
    void ShowNodeContents();

    // Results.
    QString SelectedTMA, SelectedTU, KindSelectedTMA, NameSelectedTMA, EditNameSelectedTMA, Name_TMA_,
        Name_CP_, Kind_, CP_, ID_OBJECT_;
    bool Select_All = false;
    bool TU_ = false;

    QRadioButton *RadioButton0 = nullptr, *RadioButton1 = nullptr;
    QToolButton *SBUpdate = nullptr;
    QProgressBar *Animate1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QTreeWidget *ListView = nullptr;
    QWidget *ptma = nullptr;
    QCheckBox *chbAll = nullptr;
    QToolButton *SBParamOk = nullptr, *SBParamNot = nullptr;
    QSplitter *Splitter1 = nullptr;
    TTMAProp *FTMAProp = nullptr;
    QMenu *ListPopupMenu = nullptr;

    const QString &VisKnd() const { return FVisKnd; }
    // Node records: kind (-2 root, -1 division, 0 control point, 1 parameter,
    // 2 signal kind), key, children loaded.
    static int NodeKind(const QTreeWidgetItem *Node);
    static QString NodeAdr(const QTreeWidgetItem *Node);
    static bool NodeUpdated(const QTreeWidgetItem *Node);
    // The image of a node: division 28, control point 1, kind 24, a
    // parameter its address's first digit's code minus 46.
    static int NodeImage(int Kind, const QString &Adr);

    // Sorts the list by a column (ascending, or descending on a second click).
    void ListViewColumnClick(int Column);

protected:
    void showEvent(QShowEvent *e) override;
    // However it closes, passport values typed in the preview are not dropped unasked.
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void expandNodeOnDemand(QTreeWidgetItem *Node);
    void loadChildren(QTreeWidgetItem *Node);
    void fillList(QTreeWidgetItem *Node);
    void locateNode(const QStringList &Keys);
    void sortList();
    bool byParams() const;
    static void setRecord(QTreeWidgetItem *Node, int Kind, const QString &Adr, bool Updated);
    static void addPlaceholder(QTreeWidgetItem *Node);

    // Keeps the tree pane at its width beside whatever the right side shows.
    void keepTreeWidth();
    // Shown with the property pages, the whole form stays on the screen.
    void keepOnScreen();
    QString FVisKnd;
    int SortMode = 0;
    int FTreeWidth = 0;
    bool FShown = false;
};

// A choice in a picker window of its own (for dialogs shown from the one
// picker's preview): false when cancelled.
bool PickParameterInOwnWindow(const QString &Tag, const QString &Start, QString &TMA, QString &Name);

// The one picker of the program; made by the first caller.
TSelectTMAForm *SelectTMAForm();
// The help context the picker's form carries.
constexpr int SelectTMAHelpContext = 703;
