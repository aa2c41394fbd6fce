#pragma once

// The tool window "Групповое редактирование": a caption / value grid over the
// selection of the current editor window, with value lists, value editors,
// kind filters and the three working modes.

#include "editor/MScrBx.h"
#include "properties/EdObjs.h"
#include "properties/InspEngine.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMouseEvent;
class QTableWidget;
class QToolButton;
class QWindow;

// What the editor window gives the inspector.
struct TInspectorHost {
    QPointer<TMSB> Box;
    QStringList Layers;
    IEditHistory *History = nullptr;
    bool Metric = false;
    bool Connected = false;
    std::function<void(int Count)> SelectAction;
    std::function<QString(TMyControl *Element, QStringList &Captions, QStringList &Names)> KadrTargets;
    std::function<void(const QString &TMA, const QString &Name, const QString &NameAll, const QString &CP)>
        AddToSigTable;
};

// The drop-down list: a borderless pop-up over the value box. Escape, a
// press outside it, the button that opened it and another window made active
// close it and change nothing; a click on an item or Enter on it chooses that
// item.
class TFListBox : public QFrame
{
    Q_OBJECT
public:
    explicit TFListBox(QWidget *parent);
    QListWidget *ListBox;

signals:
    void Chosen(QListWidgetItem *Item);

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    // The list's own window or the inspector's.
    bool ownWindow(const QWindow *W) const;
};

class TFMyInsp : public QWidget
{
    Q_OBJECT
public:
    explicit TFMyInsp(QWidget *parent = nullptr);
    ~TFMyInsp() override;

    void SetHost(const TInspectorHost &Host);
    // Rows for the host canvas's selection, then the grid.
    void Rebuild();
    void ItemsChanged();
    void SetStatus(const QString &Text);
    // Shows the window, in mode "Правка" when it was hidden, and focuses it.
    void ShowForEditing();
    // Commits a typed text of a row; false when it was refused (the text reverts).
    bool CommitRow(int Row, const QString &Text);
    // Runs the value editor of a row; true when it changed something.
    bool RunEditor(int Row);
    int RowOfProperty(const QString &Name) const;

    // The current row (-1 for none). A group header never becomes current:
    // the next row of values does (the one before at the end).
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Index);
    // The keys of the value box (Up, Down, Enter, Escape, Backspace); true when taken.
    bool EditKey(int Key);
    // A double click on the value box.
    void EditDblClick();
    // The buttons at the right end of the current row.
    void EditButtonClick();
    void ComboButtonClick();
    // Where the value list drops down, in grid coordinates: at most 8 items
    // high, a scroll bar allowance with 9 items or more.
    static QRect DropDownRect(int Count, int ItemHeight, int WidestText, int SplitterPos, int GridWidth,
                              int Top);
    // The x of the split between caption and value in the grid: half its
    // width until the user drags the split.
    int SplitterPos() const;
    void SetSplitterPos(int Value);
    // The window lost the focus to another one.
    void FormDeactivate();
    // Loads File into the picture row's copy and applies it to every selected
    // element; false (with a message) when the file holds no picture.
    bool ApplyPicture(int Row, const QString &File);
    // The double click on the caption: rolls the window up to its caption or
    // down to DefHeight, keeping the current row.
    void ToggleRollUp();
    bool RolledUp() const { return FRolledUp; }

    TInspectorEngine Engine;
    QTableWidget *Grid;
    QLineEdit *Edit1;
    QToolButton *EditBtn, *ComboBtn;
    TFListBox *LB1;
    QComboBox *CB1, *CB2;
    QButtonGroup *RG_E_F, *rgSortMode, *rbShowMode;
    QLabel *sb1;
    QString LastProp;
    QString PictFileName;
    int DefHeight = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    bool event(QEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    TProp *prop(int Row) const;
    void modeChanged();
    void fillRow(int Row);
    void layoutEditor();
    bool commitEdit();
    void placeBesideEditor();
    bool splitMouse(QMouseEvent *Event);
    // The split's right-most place: the values keep a readable column.
    int splitLimit() const;
    bool FFilling = false;
    bool BusyFlag = false;
    bool FRolledUp = false;
    bool FPlaced = false;  // a place stored or given in this run
    bool FDown = false;    // the split is being dragged
    int w1 = -1;           // the split, -1 while it follows the width
    qint64 FTickCount = 0; // the last click on a row
    qint64 FLastDblClick = 0;
    int FItemIndex = -1;
    QString FEditText; // the row's text when the box took it (Escape goes back to it)
    QWidget *FBody;
    TInspectorHost FHost;
};

// The program's one inspector, made on first use.
TFMyInsp *MyInsp();
