#pragma once

// The editing of a passport grid that the passport screens share: the typed
// editors over the value column, opened by a second click on the current
// value cell, and the column split of the names and values.

#include "telemetry/Passport.h"

#include <QObject>
#include <QPair>
#include <functional>

class QTableWidget;
class TCellEditors;

// Column widths of names and values for the width left beside the position
// column: 47 % and 53 %, or the values taking what a user-sized name column leaves.
QPair<int, int> PassportColumnSplit(int available, int userNameWidth = -1);

// The help of the value editors (number, text, list, date, others).
void SetEditorHelpContexts(TCellEditors *editors);

class TPassportGridEdit : public QObject
{
    Q_OBJECT
public:
    explicit TPassportGridEdit(QTableWidget *grid);

    QTableWidget *Grid = nullptr;
    TCellEditors *Editors = nullptr;
    QWidget *GLControl = nullptr;
    QString TMA;
    bool UserColWidth = false;
    // Told when an editor opens (the passport is being modified).
    std::function<void()> OnEdit;

    // Opens the editor of a row's value; null when the row has none.
    QWidget *EditRow(int row);
    // Opens the album or the table of a row to be looked at only (a double
    // click on its position or name); false for rows of other types.
    bool ViewRow(int row);
    // With check: takes the shown editor's value (true when none is left
    // open); without: hides every editor.
    bool ExitCell(bool withCheck);
    void FitColumns();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPair<int, int> FPressCell{-1, -1};
    QObject *FViewport = nullptr;
};
