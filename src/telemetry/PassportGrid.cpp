/*
 * Adds editing to a passport table: it places cell editors over column 2, opens viewers from the
 * other columns and keeps the columns fitted to the viewport. A click leads to EditRow, which
 * shows the editor; leaving the editor runs OnExit, which stores the value in the row's property
 * and then copies it to the cell. Size changes come in through eventFilter and header drags
 * through a signal, and both end in FitColumns.
 */
#include "telemetry/PassportGrid.h"

#include "foundation/CellEditors.h"
#include "foundation/vexUtils.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>

// A negative userNameWidth means the user hasn't chosen one. For 1000 available pixels the split
// is 470 and 530; with a chosen 300 it is 300 and 700.
QPair<int, int> PassportColumnSplit(int available, int userNameWidth)
{
    if (userNameWidth >= 0)
        return {userNameWidth, available - userNameWidth};
    return {RoundHalfAway(available * 0.47), RoundHalfAway(available * 0.53)};
}

// Numbers follow the order of All(), from 521 up, so reordering the editors shifts their help
// topics.
void SetEditorHelpContexts(TCellEditors *editors)
{
    int help = 521;
    for (QWidget *e : editors->All())
        e->setProperty("HelpContext", help++);
}

TPassportGridEdit::TPassportGridEdit(QTableWidget *grid) : QObject(grid), Grid(grid)
{
    SetupPassportGrid(grid);
    grid->setColumnWidth(0, 36);
    grid->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    Editors = new TCellEditors(grid);
    SetEditorHelpContexts(Editors);
    // Returning false reports that the value was not accepted. The cell text is taken from the
    // property after acceptance, not from the editor.
    Editors->OnExit = [this](QWidget *e) {
        const int r = Grid->currentRow();
        const PPriborProperty p = RowProperty(Grid, r);
        if (!p || !AcceptPropValue(e, p))
            return false;
        if (!Grid->item(r, 2))
            Grid->setItem(r, 2, new QTableWidgetItem);
        Grid->item(r, 2)->setText(p->CurValue);
        return true;
    };
    Editors->OnEllipsis = [this] { EditRow(Grid->currentRow()); };
    FViewport = grid->viewport();
    FViewport->installEventFilter(this);
    grid->installEventFilter(this);
    connect(grid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // The press handler noted the cell that was current before the click, so the first click
        // only selects a cell and a second one opens its editor.
        if (c == 2 && FPressCell == qMakePair(r, c))
            EditRow(r);
    });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (c < 2)
            ViewRow(r);
    });
    // A boundary dragged by the user: the values take the rest of the width at once.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int index) {
        // Lets only a drag by the mouse through, not widths set by code.
        if (!Grid->horizontalHeader()->underMouse() || !QGuiApplication::mouseButtons())
            return;
        // Dragging the edge of column 0 refits the rest but doesn't count as choosing the name
        // width.
        if (index > 0)
            UserColWidth = true;
        FitColumns();
    });
}

QWidget *TPassportGridEdit::EditRow(int row)
{
    const PPriborProperty p = RowProperty(Grid, row);
    if (!p || p->PType == ptHeading)
        return nullptr;
    if (!Grid->item(row, 2))
        Grid->setItem(row, 2, new QTableWidgetItem);
    Grid->setCurrentCell(row, 2);
    if (OnEdit)
        OnEdit();
    GLControl = ShowCellEditor(TMA, p, Editors->ForTypes(), Grid->visualItemRect(Grid->item(row, 2)), Grid);
    return GLControl;
}

bool TPassportGridEdit::ViewRow(int row)
{
    const PPriborProperty p = RowProperty(Grid, row);
    if (!p || (p->PType != ptAlbum && p->PType != ptTable))
        return false;
    ShowCellViewer(TMA, p, Grid);
    return true;
}

// Without the check the editors are just hidden and no value is stored.
bool TPassportGridEdit::ExitCell(bool withCheck)
{
    if (!withCheck) {
        Editors->HideAll();
        return true;
    }
    return Editors->ExitVisible();
}

void TPassportGridEdit::FitColumns()
{
    const int available = Grid->viewport()->width() - Grid->columnWidth(0) - 4;
    const auto s = PassportColumnSplit(available, UserColWidth ? Grid->columnWidth(1) : -1);
    // Keeps the widths set below from calling this method again through sectionResized during a
    // drag.
    const QSignalBlocker b(Grid->horizontalHeader());
    Grid->setColumnWidth(1, s.first);
    Grid->setColumnWidth(2, s.second);
    // Comes last, so that the editors follow the final widths.
    Editors->Follow();
}

bool TPassportGridEdit::eventFilter(QObject *o, QEvent *e)
{
    // The viewport is compared by the pointer kept: it gets events while the
    // grid is being destroyed, when the grid can no longer be asked.
    if (o == FViewport && e->type() == QEvent::MouseButtonPress)
        FPressCell = qMakePair(Grid->currentRow(), Grid->currentColumn());
    // Editors are left before the grid changes size; the columns are fitted
    // once the viewport has its new size.
    if (o == Grid && e->type() == QEvent::Resize)
        Editors->ExitVisible();
    if (o == FViewport && e->type() == QEvent::Resize)
        FitColumns();
    return QObject::eventFilter(o, e);
}
