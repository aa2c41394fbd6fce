/*
 * Keeps one set of hidden editors and lays one over a cell or field while its value is being
 * typed. Place shows and focuses an editor; from then on the event filter decides how it ends:
 * Escape drops the input, while Enter and a real loss of focus go through ExitVisible. There the
 * owner's OnExit takes or refuses the value, and a refused editor gets the focus back. No current
 * editor is stored: Visible finds it by its hidden state, so hiding the widget is what ends an
 * edit.
 */
#include "foundation/CellEditors.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

TCellEditors::TCellEditors(QWidget *host) : QObject(host), FHost(host)
{
    createEditors(host);
}

TCellEditors::TCellEditors(QTableWidget *grid) : QObject(grid), FGrid(grid), FHost(grid)
{
    // The viewport is the parent because visualItemRect, which Follow uses, gives viewport
    // coordinates.
    createEditors(grid->viewport());
    auto follow = [this] { Follow(); };
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, follow);
    connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, follow);
}

void TCellEditors::createEditors(QWidget *vp)
{
    se = new TMyFloatSpinEdit(vp);
    se->setObjectName(QStringLiteral("se"));
    ed = new QLineEdit(vp);
    ed->setObjectName(QStringLiteral("ed"));
    cb = new QComboBox(vp);
    cb->setObjectName(QStringLiteral("cb"));
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    dtp = new QDateEdit(vp);
    dtp->setObjectName(QStringLiteral("dtp"));
    dtp->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtp->setCalendarPopup(true);
    dtp->setToolTip(QStringLiteral("Нажмите пробел для изменения способа указания даты"));
    ee = new TEllipsisEdit(vp);
    ee->setObjectName(QStringLiteral("ee"));
    // A click on the button must not take the focus from the edit, or the FocusOut would run the
    // exit handler before OnEllipsis.
    ee->Button()->setFocusPolicy(Qt::NoFocus);
    ee->OnEditorClick = [this](QObject *) {
        if (OnEllipsis)
            OnEllipsis();
    };
    for (QWidget *w : All()) {
        w->hide();
        w->setFont(QFont(QStringLiteral("Times New Roman"), 12));
        w->installEventFilter(this);
    }
    FComboLine = cb->lineEdit();
    FComboLine->installEventFilter(this);
    dtp->installEventFilter(this);
}

std::array<QWidget *, 7> TCellEditors::ForTypes() const
{
    return {se, ed, cb, dtp, ee, ee, ee};
}

QList<QWidget *> TCellEditors::All() const
{
    return {se, ed, cb, dtp, ee};
}

// Tests isHidden and not isVisible, so an editor still counts as shown while the window around it
// is not visible.
QWidget *TCellEditors::Visible() const
{
    for (QWidget *w : All())
        if (!w->isHidden())
            return w;
    return nullptr;
}

void TCellEditors::Place(QWidget *editor, const QRect &cell)
{
    editor->setGeometry(cell.left() + 1, cell.top() + 1, cell.width() + 2, cell.height() + 2);
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
}

// A current cell without an item gives a null currentItem; the editor then stays where it is.
void TCellEditors::Follow()
{
    QWidget *v = Visible();
    if (!v || !FGrid || !FGrid->currentItem())
        return;
    const QRect r = FGrid->visualItemRect(FGrid->currentItem());
    v->setGeometry(r.left() + 1, r.top() + 1, r.width() + 1, r.height() + 1);
}

void TCellEditors::HideAll()
{
    for (QWidget *w : All())
        w->hide();
}

bool TCellEditors::ExitVisible()
{
    QWidget *v = Visible();
    if (!v)
        return true;
    // OnExit may move the focus itself, and FInExit stops the resulting FocusOut from running it a
    // second time. With no handler set the editor stays open.
    if (!OnExit || FInExit)
        return false;
    FInExit = true;
    const bool ok = OnExit(v);
    FInExit = false;
    if (ok) {
        v->hide();
        return true;
    }
    v->setFocus(Qt::OtherFocusReason);
    return false;
}

void TCellEditors::ToggleDateMode()
{
    // Changing the mode is no change of the date, so the owner gets no signals from it.
    const QSignalBlocker b(dtp);
    dtp->setCalendarPopup(!dtp->calendarPopup());
}

bool TCellEditors::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusOut)
        return QObject::eventFilter(watched, event);
    QWidget *editor = watched == FComboLine ? cb : qobject_cast<QWidget *>(watched);
    if (!editor)
        return false;
    if (type == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Escape) {
            // Hiding comes first: a FocusOut caused by the setFocus below then meets a hidden
            // editor and does not run the exit handler.
            editor->hide();
            FHost->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (editor == dtp && k->key() == Qt::Key_Space) {
            ToggleDateMode();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (ExitVisible())
                FHost->setFocus(Qt::OtherFocusReason);
            // Enter is consumed even when the value is refused, so it does not reach a default
            // button of the dialog.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto *f = static_cast<QFocusEvent *>(event);
        // A window of its own (the long-text editor, an album, a message box)
        // takes the focus for a while: the editor stays, as the value it
        // brings back belongs to it.
        if (f->reason() == Qt::PopupFocusReason || f->reason() == Qt::ActiveWindowFocusReason ||
            editor->isHidden() || FInExit)
            return false;
        // Focus moving inside the same editor (the combo box's line edit).
        QWidget *to = QApplication::focusWidget();
        if (to && (to == editor || editor->isAncestorOf(to)))
            return false;
        ExitVisible();
    }
    return QObject::eventFilter(watched, event);
}
