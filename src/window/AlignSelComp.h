#pragma once

// The floating tool window "Выравнивание": one for the program, found by its
// name, whose buttons run the align commands of the editor window that
// switched "Выровнять" on last.

#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QToolBar;
class TEditMnemo;

class TFAlignSelComp : public QWidget
{
    Q_OBJECT
public:
    TFAlignSelComp();
    ~TFAlignSelComp() override;

    QToolBar *ToolBar1, *ToolBar2;
    QAction *tbLeftAll, *tbGorizontalAll, *tbRightAll, *tbTopAll, *tbVerticaltAll, *tbBottomAll, *tbMove;
    QAction *tbLeft, *tbGorizontal, *tbRight, *tbTop, *tbVertical, *tbBottom, *tbNoSel;

    // The buttons run Window's commands from now on.
    void Wire(TEditMnemo *Window);
    TEditMnemo *Window() const { return FWindow; }
    // The buttons that need two selected elements.
    std::vector<QAction *> AlignButtons() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<TEditMnemo> FWindow;
    std::vector<QMetaObject::Connection> FWired;
};

// The program's align tool window, null when none is made.
TFAlignSelComp *FindAlignSelComp();
