#pragma once

// The typed in-place editors of a string grid: a number spin edit, a text
// edit, a combo box, a date picker and an ellipsis edit, hidden until one is
// placed over a cell. Every screen that edits typed values in a grid (the
// passports, their tables and titles) owns one set. The set follows its cell
// when the grid scrolls or resizes, hides an editor on Escape, switches the
// date picker's mode on Space and runs the owner's exit handler when an
// editor loses the focus.

#include "foundation/MySpinEdit.h"

#include <QObject>
#include <QRect>
#include <array>
#include <functional>

class QComboBox;
class QDateEdit;
class QTableWidget;

class TCellEditors : public QObject
{
    Q_OBJECT
public:
    explicit TCellEditors(QTableWidget *grid);
    // Editors over the fields of a widget that is no grid: they do not follow
    // a cell, and Escape gives the focus back to host.
    explicit TCellEditors(QWidget *host);

    TMyFloatSpinEdit *se = nullptr;
    QLineEdit *ed = nullptr;
    QComboBox *cb = nullptr;
    QDateEdit *dtp = nullptr;
    TEllipsisEdit *ee = nullptr;

    // The editors of the value types 0..6 in order (the ellipsis edit three times).
    std::array<QWidget *, 7> ForTypes() const;
    QList<QWidget *> All() const;
    // The editor shown, or null.
    QWidget *Visible() const;

    // Shows an editor over a cell rectangle (viewport coordinates).
    void Place(QWidget *editor, const QRect &cell);
    // Moves a shown editor over the current cell.
    void Follow();
    // Hides every editor without taking its value.
    void HideAll();
    // Runs the exit handler of the shown editor; true when none is shown afterwards.
    bool ExitVisible();

    // Takes the editor's value; true hides the editor, false keeps it focused.
    std::function<bool(QWidget *editor)> OnExit;
    // The "···" button of the ellipsis edit.
    std::function<void()> OnEllipsis;

    // The date picker's two modes: a drop-down calendar or up and down arrows.
    void ToggleDateMode();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createEditors(QWidget *parent);

    QTableWidget *FGrid = nullptr;
    QWidget *FHost = nullptr;
    // The combo box's line edit, kept apart: it gets events while the combo
    // box is being destroyed, when the combo box can no longer be asked.
    QObject *FComboLine = nullptr;
    bool FInExit = false;
};
