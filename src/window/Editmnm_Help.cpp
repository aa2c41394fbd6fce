// Context help of the editor window, the current layer and the help command.

#include "window/Editmnm.h"
#include "foundation/VexDialogs.h"

#include "editor/MouseEdit.h"
#include "foundation/VexDialogs.h"

#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QUrl>

namespace
{
// Given by HelpContextOf when the mouse is over no button, when the button mirrors no menu item,
// or when that item has no context of its own.
constexpr int kToolBarHelp = 55700;
constexpr int kWindowHelp = 57400;

// F1 on an open menu asks for the help of its highlighted item.
class TMenuHelpKey : public QObject
{
public:
    // The window is the filter's Qt parent, so it deletes the filter and W cannot outlive it.
    TMenuHelpKey(TEditMnemo *w) : QObject(w), W(w) {}
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(e)->key() != Qt::Key_F1)
            return false;
        auto *menu = qobject_cast<QMenu *>(watched);
        // F1 is swallowed even when no item is highlighted, so the menu itself never handles the
        // key. An item without a context yields 0, which opens the help file at its start.
        if (QAction *a = menu ? menu->activeAction() : nullptr)
            W->ShowHelpContext(W->HelpContextOf(a));
        return true;
    }
    TEditMnemo *W;
};

} // namespace

void TEditMnemo::assignHelpContexts()
{
    // This value on the window ends the walk up the parents in HelpContextOf, so a widget without
    // a context of its own still gets 57400.
    setProperty("HelpContext", kWindowHelp);
    TBarOpenClose->setProperty("HelpContext", kToolBarHelp);
    // The numbers follow the order of the list in steps of 100: mFileNew gets 51900, miFOpenLoc
    // 52000 and miName, the seventh, 52500. An item put in the middle shifts the context of all
    // items after it.
    int ctx = 51900;
    for (QAction *a : {mFileNew, miFOpenLoc->menuAction(), miFSaveNew, miFSaveAs, mFileDelete->menuAction(), miClose,
                       miName}) {
        a->setProperty("HelpContext", ctx);
        ctx += 100;
    }
    // The second group counts the same way from 53000 up to 53900 for miConnect.
    ctx = 53000;
    for (QAction *a : {miFOpenSrv->menuAction(), miGiveBack, miFSave->menuAction(), miFNew,
                       miFDelete->menuAction(), miSaveForWeb, miFSort, miUnlockMnemos, miFImage, miConnect}) {
        a->setProperty("HelpContext", ctx);
        ctx += 100;
    }
    // Each tool button knows the menu item it mirrors.
    const std::pair<QAction *, QAction *> links[] = {
        {tbNewServer, miNewServer}, {tbConnect, miConnect},       {tbFileOpen, miFOpenLoc->menuAction()},
        {tbFileSave, miFSaveNew},   {tbName, miName},             {tbReConnect, miReconnect},
        {tbmiFOpen, miFOpenSrv->menuAction()},                    {tbmiFSave, miGiveBack},
        {tbmiFSort, miFSort},       {tbAllMove, miAllMove},       {tbAutoSave, miAutoSave},
        {tbPaintGrid, miPaintGrid}};
    // HelpContextOf reads this property back to get from the button under the mouse to its menu
    // item, and takes the context from that item.
    for (const auto &[button, item] : links)
        button->setProperty("MenuItem", QVariant::fromValue(item));
    auto *filter = new TMenuHelpKey(this);
    // The search covers nested menus but finds just those that exist now, so this must run after
    // the menus are built; a menu added later gets no F1 help from this filter.
    for (QMenu *m : findChildren<QMenu *>())
        m->installEventFilter(filter);
}

// Layers count from 1 while the combo box counts from 0. With nothing chosen the index is -1 and
// the answer is 0.
int TEditMnemo::CurLevel() const
{
    return cbLrs->currentIndex() + 1;
}

void TEditMnemo::SetCurLevel(int Value)
{
    // A value outside 1 to the number of layers is ignored and the current layer stays.
    if (Value >= 1 && Value <= cbLrs->count())
        cbLrs->setCurrentIndex(Value - 1);
}

int TEditMnemo::HelpContextOf(QObject *Object) const
{
    // An action is asked for its own number alone, with no walk up its parents; 0 means it has
    // none.
    if (auto *a = qobject_cast<QAction *>(Object))
        return a->property("HelpContext").toInt();
    for (QObject *o = Object; o; o = o->parent()) {
        // On the tool bar: the context of the menu item of the button under
        // the mouse.
        if (o == TBarOpenClose) {
            // The mouse position decides here, not the focus.
            const QPoint at = TBarOpenClose->mapFromGlobal(QCursor::pos());
            QAction *button = TBarOpenClose->actionAt(at);
            QAction *item = button ? button->property("MenuItem").value<QAction *>() : nullptr;
            const int ctx = item ? item->property("HelpContext").toInt() : 0;
            return ctx ? ctx : kToolBarHelp;
        }
        if (const int ctx = o->property("HelpContext").toInt())
            return ctx;
        if (o == this)
            break;
    }
    return 0;
}

// The help file of the program lies beside its settings files.
void TEditMnemo::ShowHelpContext(int Context)
{
    const QString file = DirAndExeName + QStringLiteral(".html");
    if (!QFileInfo::exists(file)) {
        MessageDlgAtMouse(QStringLiteral("Файл справки ") + QStringLiteral("\"") + file + QStringLiteral("\"") +
                              QStringLiteral(" не найден."),
                          mtInformation, mbOK, 0);
        return;
    }
    QUrl url = QUrl::fromLocalFile(file);
    // A context of 53000 opens the file at the anchor #53000; 0 adds no anchor.
    if (Context)
        url.setFragment(QString::number(Context));
    QDesktopServices::openUrl(url);
}

void TEditMnemo::miSpravClick()
{
    ShowHelpContext(0);
}

void TEditMnemo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // With no focused widget the question goes to the window itself. F1 is accepted either
        // way, so the base class never sees it.
        QWidget *w = focusWidget();
        const int ctx = HelpContextOf(w ? static_cast<QObject *>(w) : this);
        if (ctx)
            ShowHelpContext(ctx);
        event->accept();
        return;
    }
    // Escape puts a chosen tool down: the pointer again, as in any drawing program.
    if (event->key() == Qt::Key_Escape && PaletteChoice.tbElement != 0) {
        PaletteChoice.ReturnToPointer();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
