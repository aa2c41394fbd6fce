/*
 * Gives the editor window its topology commands: building and checking the topology, generating
 * names from it, colouring the scheme and talking to the topology server. The constructor creates
 * the menu items, tool buttons and log panel and connects them to the click methods. Nearly all of
 * these fetch the current scroll box from the window at the moment of the click, since the open
 * scheme can change. Findings go to the log panel, where a chosen line leads back to its element
 * on the scheme. At most one topology view is on at a time, and ToggleTopoView keeps the menu
 * checks, the tool button and the mouse editor in step with it.
 */
#include "window/Editmnm_TopoCommands.h"

#include "editor/EditorPaths.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "editor/SelComp.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/ProgramLists.h"
#include "foundation/ErrorOra.h"
#include "foundation/StringList.h"
#include "foundation/VexDialogs.h"
#include "foundation/db/OracleBase.h"
#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"
#include "platform/db/OracleSession.h"
#include "topology/CheckMsgs.h"
#include "topology/TPLClient.h"
#include "topology/TopoNames.h"
#include "topology/TopoWait.h"
#include "topology/Topology.h"
#include "window/Editmnm.h"
#include "window/TopoLogPanel.h"
#include "window/WaitCursor.h"

#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

#include <functional>

namespace
{
const QString CRLF = QStringLiteral("\r\n");

// The caption is decoded as UTF-8 because it is Cyrillic; the object name is plain Latin text.
QAction *item(QObject *Parent, const char *Name, const char *Caption, bool Checkable = false)
{
    auto *a = new QAction(QString::fromUtf8(Caption), Parent);
    a->setObjectName(QString::fromLatin1(Name));
    a->setCheckable(Checkable);
    return a;
}

// Looks for the address among the box's components and never reads through E, so it may be asked
// about an element that has been deleted since the pointer was stored.
bool alive(const TMyScrollBox *Box, const TMyComponent *E)
{
    if (!Box || !E)
        return false;
    for (int i = 0; i < Box->ComponentCount(); ++i)
        if (Box->Components(i) == E)
            return true;
    return false;
}

// The name of a line: its own part, or the whole hint without a line break.
QString lineName(const TMyComponent *Line)
{
    const QString h = Line->MyHint();
    // Only the first line break counts: "A\r\nL-5" gives "L-5", the 2 skipping the CR and LF
    // themselves.
    const qsizetype at = h.indexOf(CRLF);
    return (at < 0 ? h : h.mid(at + 2)).trimmed();
}

// Keeps the order of the selection list and drops selected controls that are not TMyComponent.
// Without a box or a list the result is empty.
std::vector<TMyComponent *> selectedComponents(TMSB *Box)
{
    std::vector<TMyComponent *> out;
    if (Box && Box->ListOfSelect)
        for (TControl *c : Box->ListOfSelect->Items())
            if (auto *e = dynamic_cast<TMyComponent *>(c))
                out.push_back(e);
    return out;
}

} // namespace

QString TTopoCommands::TopologyLogName()
{
    // With no LocalDir set the log goes to the current directory.
    return QDir(LocalDir.isEmpty() ? QDir::currentPath() : LocalDir).filePath(QStringLiteral("topology.log"));
}

TTopoCommands::TTopoCommands(TEditMnemo *Window) : QObject(Window), FWindow(Window)
{
    setObjectName(QStringLiteral("TopoCommands"));
    build();
}

// Runs once, from the constructor. The items are created first, then placed and partly disabled,
// then the panel is put under the scheme, and the signals are connected last, when each sender
// exists.
void TTopoCommands::build()
{
    TEditMnemo *w = FWindow;
    miTopoBuild = item(w, "miTopoBuild", "Построение топологии");
    miCheckTopo = item(w, "miCheckTopo", "Контроль топологии");
    miCheckMnemo = item(w, "miCheckMnemo", "Проверка схемы сервером топологии");
    miSaveTopoAs = item(w, "miSaveTopoAs", "Сохранить топологию как ...");
    miBusTopo = new QMenu(QStringLiteral("Связи шин"), w);
    miBusTopo->setObjectName(QStringLiteral("miBusTopo"));
    miDetalBusTopo = item(w, "miDetalBusTopo", "Показать все элементы");
    miSimpBusTopo = item(w, "miSimpBusTopo", "Показать только шины");
    miBusTopo->addAction(miDetalBusTopo);
    miBusTopo->addAction(miSimpBusTopo);
    // The bus view items are not offered in the menu.
    miDetalBusTopo->setVisible(false);
    miSimpBusTopo->setVisible(false);
    miTopoConsole = item(w, "miTopoConsole", "Консоль сервера топлогии", true);
    miRealScheme = item(w, "miRealScheme", "Реальное состояние", true);
    miTopoView = item(w, "miTopoView", "Цветовая раскраска шин", true);
    miGenTopo = item(w, "miGenTopo", "Топология сети (без сервера)", true);
    miTopoServer = new QMenu(QStringLiteral("Топология сети (с сервером)"), w);
    miTopoServer->setObjectName(QStringLiteral("miTopoServer"));
    miUnpowered = item(w, "miUnpowered", "Незапитанные участки", true);
    miTopoServer->addAction(miUnpowered);
    miCheckTopoMsgs = item(w, "miCheckTopoMsgs", "Сообщения контроля топологии...");
    miCheckMnemoMsg = item(w, "miCheckMnemoMsg", "Сообщения сервера проверки схем...");
    for (QAction *a : {miTopoBuild, miCheckTopo, miCheckMnemo, miSaveTopoAs, miTopoConsole, miRealScheme, miTopoView,
                       miGenTopo, miCheckTopoMsgs, miCheckMnemoMsg})
        w->PlaceMenuItem(a);
    w->PlaceMenu(miBusTopo);
    w->PlaceMenu(miTopoServer);
    for (QAction *a : {miCheckMnemo, miSaveTopoAs, miRealScheme, miTopoView, miGenTopo, miDetalBusTopo,
                       miSimpBusTopo})
        a->setEnabled(false);
    // Disabling the menu's own action greys out the whole submenu, whatever the state of the items
    // in it.
    miBusTopo->menuAction()->setEnabled(false);
    miTopoServer->menuAction()->setEnabled(false);
    miTopoConsole->setEnabled(false);

    tbTopoView = item(w, "tbTopoView", "Цветовая раскраска шин", true);
    tbTopoView->setToolTip(QStringLiteral("Цветовая раскраска шин"));
    tbTopoView->setEnabled(false);
    w->PlaceToolButton(tbTopoView);
    cbSelectTopo = new QCheckBox(QStringLiteral("Выделять"), w);
    cbSelectTopo->setObjectName(QStringLiteral("cbSelectTopo"));
    cbSelectTopo->setEnabled(false);
    w->PlaceToolWidget(cbSelectTopo);

    // The log panel under the scheme, with its splitter.
    spTopoLog = new QSplitter(Qt::Vertical, w);
    spTopoLog->setObjectName(QStringLiteral("spTopoLog"));
    pnTopoLog = new TTopoLogPanel(spTopoLog);
    // The splitter takes the place of the canvas holder in the parent layout, and the holder then
    // becomes a pane of the splitter. The replacement has to come first, because insertWidget
    // gives the holder a new parent and so takes it out of the layout. replaceWidget hands the old
    // layout item to the caller, hence the delete.
    if (QWidget *holder = w->findChild<QWidget *>(QStringLiteral("CanvasHolder"))) {
        QWidget *parent = holder->parentWidget();
        if (parent && parent->layout())
            delete parent->layout()->replaceWidget(holder, spTopoLog);
        // The splitter takes the room the rulers leave.
        if (auto *grid = parent ? qobject_cast<QGridLayout *>(parent->layout()) : nullptr) {
            int row = 0, column = 0, rows = 0, columns = 0;
            const int at = grid->indexOf(spTopoLog);
            if (at >= 0) {
                grid->getItemPosition(at, &row, &column, &rows, &columns);
                grid->setRowStretch(row, 1);
                grid->setColumnStretch(column, 1);
            }
        }
        // The panel was created as a child of the splitter and is already in it, so the scheme is
        // inserted at index 0 to stand above it.
        spTopoLog->insertWidget(0, holder);
    }
    spTopoLog->addWidget(pnTopoLog);
    // Extra height is shared 4 to 1 in favour of the scheme.
    spTopoLog->setStretchFactor(0, 4);
    spTopoLog->setStretchFactor(1, 1);
    LogPopup = new QMenu(w);
    LogPopup->setObjectName(QStringLiteral("LogPopup"));
    LMI_MergeLines = item(w, "LMI_MergeLines", "Объединить линии");
    LMI_ExtTMA = item(w, "LMI_ExtTMA", "Назначить доп. ТМА");
    LogPopup->addAction(LMI_MergeLines);
    LogPopup->addAction(LMI_ExtTMA);

    connect(miTopoBuild, &QAction::triggered, this, &TTopoCommands::miTopoBuildClick);
    connect(miCheckTopo, &QAction::triggered, this, &TTopoCommands::miCheckTopoClick);
    connect(miCheckMnemo, &QAction::triggered, this, &TTopoCommands::miCheckMnemoClick);
    connect(miSaveTopoAs, &QAction::triggered, this, &TTopoCommands::miSaveTopoAsClick);
    connect(miDetalBusTopo, &QAction::triggered, this, &TTopoCommands::miDetalBusTopoClick);
    connect(miSimpBusTopo, &QAction::triggered, this, &TTopoCommands::miSimpBusTopoClick);
    connect(miRealScheme, &QAction::triggered, this, [this] {
        // Qt has already flipped the check when triggered arrives. Flipping it back lets
        // miRealSchemeClick read the state from before the click and ask for the opposite.
        miRealScheme->setChecked(!miRealScheme->isChecked()); // SetViewReal sets the check
        miRealSchemeClick();
    });
    // Undoes Qt's own flip for the commands that toggle the check themselves. These connections
    // must stay ahead of the command connections below, since slots run in the order they were
    // connected; the other way round, the command's result would be undone. setChecked does not
    // emit triggered, so nothing loops.
    for (QAction *a : {miTopoView, miGenTopo, miUnpowered, miTopoConsole})
        connect(a, &QAction::triggered, this, [a] { a->setChecked(!a->isChecked()); }); // the command toggles
    connect(miTopoView, &QAction::triggered, this, &TTopoCommands::miTopoViewClick);
    connect(miGenTopo, &QAction::triggered, this, &TTopoCommands::miGenTopoClick);
    connect(miUnpowered, &QAction::triggered, this, &TTopoCommands::miTopoServerClick);
    connect(miTopoConsole, &QAction::triggered, this, &TTopoCommands::miTopoConsoleClick);
    connect(miCheckTopoMsgs, &QAction::triggered, this, &TTopoCommands::miCheckTopoMsgsClick);
    connect(miCheckMnemoMsg, &QAction::triggered, this, &TTopoCommands::miCheckMnemoMsgClick);
    connect(tbTopoView, &QAction::triggered, this, [this] {
        // The button follows the view; a click switches the bus view on or the active view off.
        tbTopoView->setChecked(FViewTopo);
        if (!FViewTopo)
            miTopoViewClick();
        else if (FViewTopoItem == miTopoView)
            miTopoViewClick();
        else if (FViewTopoItem == miGenTopo)
            miGenTopoClick();
        else if (FViewTopoItem == miUnpowered)
            miTopoServerClick();
    });
    connect(cbSelectTopo, &QCheckBox::toggled, this, [this] { ApplyMouseView(); });
    connect(pnTopoLog, &TTopoLogPanel::CloseClicked, this, &TTopoCommands::btCloseTopoLogClick);
    connect(pnTopoLog, &TTopoLogPanel::LineActivated, this, &TTopoCommands::lbTopoLogClick);
    connect(pnTopoLog, &TTopoLogPanel::LineKeyed, this, &TTopoCommands::lbTopoLogKeyUp);
    // The panel asks through this callback when it needs the answer, so the current selection
    // decides and not the one at build time.
    pnTopoLog->ArrowsWalk = [this] { return arrowsWalkLog(); };
    connect(LMI_ExtTMA, &QAction::triggered, this, &TTopoCommands::LMI_ExtTMAClick);
    connect(LMI_MergeLines, &QAction::triggered, this, &TTopoCommands::LMI_MergeLinesClick);
    // There may be no console client yet at this point, so the commands that use the server call
    // linkConsole again.
    linkConsole();
}

// ---------------------------------------------------------------- the log panel

void TTopoCommands::ShowLog(const QStringList &Lines, bool WithPopup)
{
    pnTopoLog->AddLines(Lines);
    if (WithPopup) {
        // btCloseTopoLogClick sets the policy back to NoContextMenu, so the menu is offered only
        // while a log shown with WithPopup is open.
        pnTopoLog->lbTopoLog->setContextMenuPolicy(Qt::CustomContextMenu);
        // The connection outlives the closing of the log. Without this flag each further ShowLog
        // would add another one, and a right click would open the menu several times.
        if (!FPopupLinked) {
            FPopupLinked = true;
            connect(pnTopoLog->lbTopoLog, &QWidget::customContextMenuRequested, this,
                    [this](const QPoint &P) { LogPopup->popup(pnTopoLog->lbTopoLog->mapToGlobal(P)); });
        }
    }
    showPanel();
}

void TTopoCommands::showPanel()
{
    // Remembers which scheme the lines belong to; lbTopoLogClick refuses to act on them when
    // another scheme is open.
    FLogCanvas = FWindow->VScrollBox();
    // The panel is shown before the sizes are read, because a splitter reports 0 for a hidden
    // pane.
    pnTopoLog->show();
    // A panel first shown inside the splitter gets a quarter of the height.
    const QList<int> sizes = spTopoLog->sizes();
    if (sizes.size() == 2 && sizes[1] < 40) {
        // A total of 800 gives the panel 200 and the scheme 600. With a total of 300 the quarter
        // would be 75, so the minimum of 120 applies and 180 is left. A panel of 40 or more keeps
        // the height the user gave it.
        const int total = sizes[0] + sizes[1];
        const int panel = std::max(120, total / 4);
        spTopoLog->setSizes({std::max(0, total - panel), panel});
    }
}

void TTopoCommands::linkConsole()
{
    TfmTPL_Client *c = TPLClient();
    // Linking the same client twice would deliver each server message twice. A client at another
    // address is linked anew.
    if (!c || c == FLinkedConsole)
        return;
    FLinkedConsole = c;
    connect(c, &TfmTPL_Client::TopoServer, this, &TTopoCommands::WMTopoServer);
}

// Puts everything the log stands for back to rest: colours, lines, context menu and the remembered
// element. Building and checking call it first, so a new log does not mix with an old one.
void TTopoCommands::btCloseTopoLogClick()
{
    TMSB *box = FWindow->VScrollBox();
    if (box) {
        // The colours are taken back while the topology is still there; only then may it be
        // dropped.
        box->Topology()->CanceledTopoColors();
        // An element took over another's number: the topology no longer fits.
        if (box->TopoInvalidate())
            box->DropTopology();
    }
    pnTopoLog->hide();
    pnTopoLog->Clear();
    pnTopoLog->lbTopoLog->setContextMenuPolicy(Qt::NoContextMenu);
    FLogComponent = nullptr;
}

void TTopoCommands::SchemeClosing()
{
    // A hidden panel that still holds lines is closed as well, because they refer to the scheme
    // that is going away.
    if (pnTopoLog->isVisible() || pnTopoLog->lbTopoLog->count() > 0)
        btCloseTopoLogClick();
    FLogCanvas = nullptr;
}

// Finds the element a log line speaks of, scrolls it to the middle, colours it and puts the mouse
// pointer on it. The old colours go first, so a line that names no element leaves the scheme
// uncoloured.
void TTopoCommands::lbTopoLogClick(int Row)
{
    TMSB *box = FWindow->VScrollBox();
    QListWidgetItem *line = pnTopoLog->lbTopoLog->item(Row);
    if (!box || !line || (FLogCanvas && FLogCanvas != box))
        return;
    box->Topology()->CanceledTopoColors();
    TTopoLogRef ref;
    if (!ParseTopoLogLine(line->text(), ref))
        return;
    TMyComponent *a = nullptr;
    // Rid is an index from 0 into the components, while the URI numbers start at 1, so UriA 5
    // means GetResource(4). A Rid wins over a UriA, even when it turns out to be out of range.
    if (ref.Rid >= 0) {
        if (ref.Rid < box->ComponentCount())
            a = dynamic_cast<TMyComponent *>(box->Components(ref.Rid));
    } else if (ref.UriA > 0 && ref.UriA <= box->ResourceCount()) {
        a = box->GetResource(ref.UriA - 1);
    }
    TMyComponent *b =
        ref.UriB > 0 && ref.UriB <= box->ResourceCount() ? box->GetResource(ref.UriB - 1) : nullptr;
    if (!a)
        return;
    // Both bars go to 0 before Left and Top are read, so that p is counted from the corner of the
    // scheme and not from the part scrolled into view.
    box->HorzScrollBar()->SetPosition(0);
    box->VertScrollBar()->SetPosition(0);
    const int zoom = box->Scale() > 0 ? box->Scale() : 100;
    TPoint p;
    // A logged point is stored at 100 percent and has to be scaled: X 600 at zoom 150 becomes 900.
    // Without a logged coordinate the middle of the element is used. X and Y are decided
    // separately, so a line may give just one of them.
    p.X = ref.HasX ? MulDiv(ref.Point.X, zoom, 100) : a->Left() + a->PctLeft() + a->PctWidth() / 2;
    p.Y = ref.HasY ? MulDiv(ref.Point.Y, zoom, 100) : a->Top() + a->PctTop() + a->PctHeight() / 2;
    const QSize client = box->viewport()->size();
    // With p.X at 900 and a viewport 800 wide the bar goes to 500 and the point lands in the
    // middle, at 400. Near the left or top edge the result would be negative and is held at 0.
    box->HorzScrollBar()->SetPosition(std::max(0, p.X - client.width() / 2));
    box->VertScrollBar()->SetPosition(std::max(0, p.Y - client.height() / 2));
    // This is the element the popup commands LMI_ExtTMA and LMI_MergeLines will work on.
    FLogComponent = a;
    a->SetNTopoColor(TopoColorChain);
    if (b)
        b->SetNTopoColor(TopoColorBreak);
    // The positions are read back from the bars instead of reusing the values asked for, so the
    // pointer still hits the element if a bar stopped short at its end.
    const QPoint at(p.X - box->HorzScrollBar()->Position(), p.Y - box->VertScrollBar()->Position());
    QCursor::setPos(box->viewport()->mapToGlobal(at));
    // The list needs the focus so that the arrow keys go on walking the log.
    pnTopoLog->lbTopoLog->setFocus();
}

// ---------------------------------------------------------------- names

bool TTopoCommands::needValidTopology()
{
    // Without an open scheme the answer is also false, with the same message. Callers rely on this
    // and use the box afterwards without testing it.
    TMSB *box = FWindow->VScrollBox();
    if (box && box->IsTopology(true))
        return true;
    MessageDlgAtMouse(QStringLiteral("Для выполнения этой операции должна быть") + CRLF +
                          QStringLiteral("построена достоверная топология мнемосхемы!"),
                      mtError, {mbOK}, 0);
    return false;
}

void TTopoCommands::afterNaming()
{
    TMSB *box = FWindow->VScrollBox();
    // Generating names can select elements, so the command that clears the selection has to be
    // brought up to date here.
    if (FWindow->mUnSelectAll)
        FWindow->mUnSelectAll->setEnabled(box && box->ListOfSelect && box->ListOfSelect->Count() > 0);
    if (box)
        box->viewport()->update();
    FWindow->RefreshCommands();
}

namespace
{
// Elements whose hint changed join the selection; true for one not selected before.
std::function<bool(TMyComponent *)> selector(TMSB *Box)
{
    // The element's own flag and the box's selection list must change together, or the two would
    // disagree about what is selected. The box is captured as a plain pointer, so the function may
    // be used only while that box exists.
    return [Box](TMyComponent *E) {
        if (E->Select())
            return false;
        E->SetSelect(true);
        Box->ListOfSelect->SetSel(E, true);
        return true;
    };
}
} // namespace

// The common course of the naming commands that select what they change. The caller must have
// passed needValidTopology or needNumberedElements first, because the box is used here untested.
// OnSelect has to be set before Generate runs.
void TTopoCommands::namesSelecting(
    const std::function<void(TNameGenerator &, std::vector<TMyComponent *> &)> &Generate)
{
    TMSB *box = FWindow->VScrollBox();
    TWaitCursor wait;
    TNameGenerator gen(*box->Topology());
    gen.OnSelect = selector(box);
    // The list is not used after the run; the user sees the changed elements through the selection
    // made by OnSelect.
    std::vector<TMyComponent *> changed;
    Generate(gen, changed);
    afterNaming();
}

void TTopoCommands::miBusToBusLineNameClick()
{
    if (!needValidTopology())
        return;
    namesSelecting([](TNameGenerator &Gen, std::vector<TMyComponent *> &Changed) { Gen.GenBusToBusLineHints(Changed); });
}

void TTopoCommands::miTransNamesClick()
{
    if (!needValidTopology())
        return;
    namesSelecting([](TNameGenerator &Gen, std::vector<TMyComponent *> &Changed) { Gen.GenTransHints(Changed); });
}

void TTopoCommands::miGenSelCompNames2Click()
{
    if (!needValidTopology())
        return;
    TMSB *box = FWindow->VScrollBox();
    int variant = 1;
    // Cancelling leaves all names as they were. The answer is limited to 1 or 2, and the wait
    // cursor is set only after the dialog is done.
    if (!InputNumberQuery(QStringLiteral("Генерация имён элементов"),
                          QStringLiteral("Вариант: 1 (ВН-10 ТП-987), 2 (ВН 987)"), variant, 1, 2, 1))
        return;
    TWaitCursor wait;
    TNameGenerator(*box->Topology()).GenCompHints2(selectedComponents(box), variant);
    afterNaming();
}

void TTopoCommands::miGenSelCompNames1Click()
{
    if (!needValidTopology())
        return;
    TMSB *box = FWindow->VScrollBox();
    TWaitCursor wait;
    TNameGenerator(*box->Topology()).GenCompHints1(selectedComponents(box));
    afterNaming();
}

// A weaker demand than needValidTopology: one element with a URI above 0 is enough, and the
// topology is not asked about at all.
bool TTopoCommands::needNumberedElements()
{
    TMSB *box = FWindow->VScrollBox();
    if (box)
        for (int i = 0; i < box->ControlCount(); ++i)
            if (auto *c = dynamic_cast<TMyComponent *>(box->Controls(i)); c && c->URI() > 0)
                return true;
    MessageDlgAtMouse(QStringLiteral("Для выполнения этой операции должны быть") + CRLF +
                          QStringLiteral("присвоены URI элементам мнемосхемы!"),
                      mtError, {mbOK}, 0);
    return false;
}

// Takes the generator method as a member pointer, so that the two commands which write a log share
// one course. Unlike namesSelecting it hands over no selector, so the selection is not touched
// here.
void TTopoCommands::namesWithLog(bool (TNameGenerator::*Generate)(int, const QString &))
{
    if (!needValidTopology())
        return;
    TMSB *box = FWindow->VScrollBox();
    TNameGenerator gen(*box->Topology());
    bool clean = true;
    {
        // The block ends the wait cursor before the log is shown, while the generator lives on
        // outside it because its log is still to be read.
        TWaitCursor wait;
        clean = (gen.*Generate)(40, TopologyLogName());
    }
    // What the generator found, whether or not its log file could be written.
    if (!clean) {
        pnTopoLog->AddLines(gen.Log());
        showPanel();
    }
    box->viewport()->update();
}

void TTopoCommands::miCurrentBusNamesClick()
{
    namesWithLog(&TNameGenerator::CurrentAsBusHints);
}

void TTopoCommands::miTextInBusNamesClick()
{
    namesWithLog(&TNameGenerator::GenTextInBusHints);
}

void TTopoCommands::miTransBusNamesClick()
{
    if (!needNumberedElements())
        return;
    namesSelecting([](TNameGenerator &Gen, std::vector<TMyComponent *> &Changed) { Gen.GenTransBusHints(Changed); });
}

void TTopoCommands::miBusNamesClick()
{
    if (!needNumberedElements())
        return;
    TMSB *box = FWindow->VScrollBox();
    int minFont = 10;
    if (!InputNumberQuery(QStringLiteral("Шрифт искомых текстов"), QStringLiteral("Минимальный размер:"), minFont,
                          6, 48, 2))
        return;
    // The texts must be in the generator before GenBusHints looks for names among them. The lambda
    // runs inside namesSelecting, so the box it captured is still the one that was checked.
    namesSelecting([box, minFont](TNameGenerator &Gen, std::vector<TMyComponent *> &Changed) {
        for (int i = 0; i < box->ControlCount(); ++i)
            if (auto *c = dynamic_cast<TMyControl *>(box->Controls(i)))
                Gen.Texts.push_back(c);
        Gen.GenBusHints(minFont, Changed);
    });
}

void TTopoCommands::miNamesWithFiderNoClick()
{
    if (!needValidTopology())
        return;
    namesSelecting([](TNameGenerator &Gen, std::vector<TMyComponent *> &Changed) { Gen.GenHintsWithFiderNo(Changed); });
}

void TTopoCommands::AddNameGenerationItems(QMenu *Menu)
{
    QMenu *buses = Menu->addMenu(QStringLiteral("Генерить названия шин"));
    buses->setObjectName(QStringLiteral("miGenBusNames"));
    // Names and captions stand in two arrays joined by index, and the loop below counts to 4. A
    // new item needs an entry in both and a higher bound.
    const std::pair<const char *, void (TTopoCommands::*)()> busItems[] = {
        {"miCurrentBusNames", &TTopoCommands::miCurrentBusNamesClick},
        {"miTransBusNames", &TTopoCommands::miTransBusNamesClick},
        {"miTextInBusNames", &TTopoCommands::miTextInBusNamesClick},
        {"miBusNames", &TTopoCommands::miBusNamesClick}};
    const char *busCaptions[] = {"ТП, изображенные как Current", "ТП в виде трансформаторов", "ТП с текстом внутри",
                                 "На основе ближайших текстов"};
    for (int i = 0; i < 4; ++i) {
        QAction *b = item(buses, busItems[i].first, busCaptions[i]);
        buses->addAction(b);
        connect(b, &QAction::triggered, this, busItems[i].second);
    }
    QMenu *lines = Menu->addMenu(QStringLiteral("Генерить названия линий"));
    lines->setObjectName(QStringLiteral("miGenLineNames"));
    QAction *a = item(lines, "miBusToBusLineName", "Линии связи шин");
    lines->addAction(a);
    connect(a, &QAction::triggered, this, &TTopoCommands::miBusToBusLineNameClick);
    QMenu *sel = Menu->addMenu(QStringLiteral("Генерить названия выбранных элементов"));
    sel->setObjectName(QStringLiteral("miGenSelCompNames"));
    a = item(sel, "miGenSelCompNames2", "На основе названия шин");
    sel->addAction(a);
    connect(a, &QAction::triggered, this, &TTopoCommands::miGenSelCompNames2Click);
    a = item(sel, "miGenSelCompNames1", "На основе названия линий");
    sel->addAction(a);
    connect(a, &QAction::triggered, this, &TTopoCommands::miGenSelCompNames1Click);
    a = item(Menu, "miNamesWithFiderNo", "Названия фидеров и элементов с яч.№");
    Menu->addAction(a);
    connect(a, &QAction::triggered, this, &TTopoCommands::miNamesWithFiderNoClick);
}

void TTopoCommands::AddTransNamesItem(QMenu *Menu)
{
    QAction *a = item(Menu, "miTransNames", "Установить название КП в подсказки ТН, ТСН");
    Menu->addAction(a);
    connect(a, &QAction::triggered, this, &TTopoCommands::miTransNamesClick);
}

void TTopoCommands::miWithLineNameClick()
{
    TMSB *box = FWindow->VScrollBox();
    if (!box || box->Topology()->Empty())
        return;
    for (TMyComponent *e : selectedComponents(box)) {
        TMyComponent *line = nullptr;
        int section = -1;
        // An element that is itself the line found is skipped, so a line never gets its own name
        // added.
        if (!box->Topology()->FindLine(e, line, section, flfUponLine) || line == e)
            continue;
        const QString name = lineName(line);
        // A hint that already contains the name is left alone, so running the command twice does
        // not add it twice.
        if (name.isEmpty() || e->MyHint().contains(name))
            continue;
        // Both hints are read before SetMyHint, since the tail is measured against the old text.
        // With own hint "QF1", shown hint "QF1 off" and line "L5" the own hint becomes "QF1 L5"
        // and the shown one "QF1 L5 off".
        const QString oldMy = e->MyHint(), oldHint = e->Hint();
        e->SetMyHint(oldMy + u' ' + name);
        // What the shown hint carries after the own hint stays after it.
        if (oldHint != oldMy && oldHint.startsWith(oldMy))
            e->SetHint(e->MyHint() + oldHint.mid(oldMy.size()));
    }
}

void TTopoCommands::miWithoutLineNameClick()
{
    TMSB *box = FWindow->VScrollBox();
    if (!box || box->Topology()->Empty())
        return;
    // Removes only the first occurrence: "QF1 L5 off" without "L5" becomes "QF1 off". A name at
    // the very start has no blank before it and is found by the second search. A text without the
    // name comes back unchanged.
    auto without = [](QString S, const QString &Name) {
        // The blank the name was added with goes with it.
        const qsizetype at = S.indexOf(u' ' + Name);
        if (at >= 0)
            return S.remove(at, Name.size() + 1);
        const qsizetype bare = S.indexOf(Name);
        return bare >= 0 ? S.remove(bare, Name.size()) : S;
    };
    for (TMyComponent *e : selectedComponents(box)) {
        TMyComponent *line = nullptr;
        int section = -1;
        if (!box->Topology()->FindLine(e, line, section, flfUponLine) || line == e)
            continue;
        const QString name = lineName(line);
        if (name.isEmpty())
            continue;
        // The shown hint is worked out before SetMyHint and set after it, so whatever SetMyHint
        // does to the shown hint does not enter the result.
        const QString hint = without(e->Hint(), name);
        e->SetMyHint(without(e->MyHint(), name));
        e->SetHint(hint);
    }
}

// With several elements selected the user works on them: the arrows then
// shift them as anywhere in the window and leave view and colours alone.
bool TTopoCommands::arrowsWalkLog() const
{
    // Without a scheme or a selection list the arrows are left to the log.
    const TMSB *box = FWindow->VScrollBox();
    return !box || !box->ListOfSelect || box->ListOfSelect->Count() <= 1;
}

void TTopoCommands::lbTopoLogKeyUp(int Row)
{
    if (arrowsWalkLog())
        lbTopoLogClick(Row);
}

void TTopoCommands::LMI_ExtTMAClick()
{
    TMSB *box = FWindow->VScrollBox();
    // The element may have been deleted since its line was clicked, so the stored pointer is
    // looked up before it is used.
    if (!alive(box, FLogComponent))
        return;
    // The number dialog gives back its first value when cancelled, and that is what is set.
    FLogComponent->SetSubTMA(
        InputNumber(FLogComponent->KindLabel(), QStringLiteral("Добавочный ТМА:"), 1, 0, 99, 1));
}

void TTopoCommands::LMI_MergeLinesClick()
{
    TMSB *box = FWindow->VScrollBox();
    // The order of the tests matters: dynamic_cast reads the object and may be reached only once
    // alive has found it.
    if (!alive(box, FLogComponent) || !dynamic_cast<TLine *>(FLogComponent))
        return;
    if (box->IsTopology(false))
        box->Topology()->CanceledTopoColors();
    if (FWindow->MergeLinesFrom(FLogComponent, false)) {
        // The merge may have removed this very line, so the pointer is dropped before anything
        // else can use it.
        FLogComponent = nullptr;
        pnTopoLog->lbTopoLog->clear();
        // The log is the duplicate search's: it runs again, in the mode that
        // filled it, on the merged scheme.
        const QMenu *search = FWindow->FindMenu(QStringLiteral("miFindDupleTMA"));
        // The search mode is kept in the data of the menu's action; without the menu, mode 0 is
        // used.
        FWindow->miFindDupleTMAClick(search ? search->menuAction()->data().toInt() : 0);
    }
}

// ---------------------------------------------------------------- building and checking

void TTopoCommands::checkTopology(bool Built)
{
    // Used both after a build and for a check on its own; Built changes only the wording of the
    // success message.
    TMSB *box = FWindow->VScrollBox();
    if (!box)
        return;
    int errors = 0, remarks = 0;
    QStringList log;
    bool clean = false;
    try {
        clean = box->Topology()->CheckTopo(TopologyLogName(), errors, remarks, &log);
    } catch (const std::exception &e) {
        // The file keeps a copy of the findings; without it they are still
        // the check's result, told below.
        MessageDlgAtMouse(ExceptionText(e), mtError, mbOK, 0);
        // When an exception cuts the check short, it counts as passed only if findings were
        // gathered and both counters are 0. An empty log means the check did not get that far, so
        // no success is announced and the next test ends the method.
        clean = !log.isEmpty() && errors <= 0 && remarks <= 0;
    }
    if (clean) {
        ShowMessageAtMouse(Built ? QStringLiteral("Построение топологии успешно завершено.")
                                 : QStringLiteral("Топология не содержит ошибок и замечаний."));
        return;
    }
    if (errors <= 0 && remarks <= 0)
        return;
    ShowMessageAtMouse(QStringLiteral("Топология содержит %1 ошибок и %2 замечаний!!!").arg(errors).arg(remarks));
    pnTopoLog->AddLines(log);
    showPanel();
}

void TTopoCommands::miTopoBuildClick()
{
    // The old lines and colours belong to the topology about to be replaced, so they go before the
    // build. If the build fails, the log stays closed and no check follows.
    btCloseTopoLogClick();
    if (!FWindow->BuildTopo(QStringLiteral("Построение топологии.")))
        return;
    checkTopology(true);
}

void TTopoCommands::miCheckTopoClick()
{
    // A topology the drawing has left behind would report what is no longer there.
    TMSB *box = FWindow->VScrollBox();
    if (!box || !box->IsTopology(true))
        return;
    // Reached only with a usable topology; otherwise the log shown so far stays as it is.
    btCloseTopoLogClick();
    checkTopology(false);
}

void TTopoCommands::miSaveTopoAsClick()
{
    TMSB *box = FWindow->VScrollBox();
    if (!box || !box->IsTopology(true))
        return;
    // The name offered is the box's name with "_topo.txt" added, in LocalDir. An empty answer
    // means the user cancelled.
    const QString name = getSaveFileName(FWindow, QStringLiteral("Сохранить топологию"),
                                         QDir(LocalDir).filePath(box->Name() + QStringLiteral("_topo.txt")),
                                         QStringLiteral("Текст (*.txt)"));
    if (name.isEmpty())
        return;
    TTopoWait wait;
    QString why;
    if (!writeAnsiLines(name, box->Topology()->TopologyText(), &why))
        MessageDlgAtMouse(QStringLiteral("Не удалось записать файл ") + name + CRLF + why, mtError, mbOK, 0);
}

void TTopoCommands::miDetalBusTopoClick()
{
    TMSB *box = FWindow->VScrollBox();
    if (!box || !box->IsTopology(true))
        return;
    // The setting has to be made before AllTraceBus, which does the tracing. miSimpBusTopoClick
    // differs from this method only in the value it sets.
    SetBusTraceNodes(true);
    box->Topology()->AllTraceBus();
}

void TTopoCommands::miSimpBusTopoClick()
{
    TMSB *box = FWindow->VScrollBox();
    if (!box || !box->IsTopology(true))
        return;
    SetBusTraceNodes(false);
    box->Topology()->AllTraceBus();
}

// Reached from the mouse editor through the callback set in ApplyMouseView. The topology is tested
// at each call, because the scheme may have been edited since the view was switched on.
void TTopoCommands::TraceBusToBus(TMyComponent *Bus, const TPoint &P)
{
    TMSB *box = FWindow->VScrollBox();
    if (!box || !box->IsTopology(true))
        return;
    box->Topology()->TraceBusToBus(Bus, P, nullptr);
}

// ---------------------------------------------------------------- views

void TTopoCommands::ApplyMouseView()
{
    // Must run after each change of FViewTopo, FViewTopoItem or the check box, because the mouse
    // editor works with its own copies of these values. The check box can be used only while a
    // view is on.
    cbSelectTopo->setEnabled(FViewTopo);
    if (TMouseEdit *ed = FWindow->MouseEdit()) {
        ed->ViewTopo = FViewTopo;
        ed->TopoColoring = FViewTopo && FViewTopoItem == miTopoView;
        ed->SelectTopo = cbSelectTopo->isChecked();
        ed->OnTraceBusToBus = [this](TMyComponent *Bus, TPoint P) { TraceBusToBus(Bus, P); };
    }
}

// Flips one view and first switches off another that is on. If miTopoView is on and miGenTopo is
// clicked, miTopoViewClick comes back here with a checked item, skips the first block, clears the
// view and hides its chain; then miGenTopo is switched on. So the nesting goes one level deep.
void TTopoCommands::ToggleTopoView(QAction *Item)
{
    if (!Item->isChecked() && FViewTopoItem && FViewTopoItem != Item) {
        QAction *other = FViewTopoItem; // its command switches it off
        if (other == miTopoView)
            miTopoViewClick();
        else if (other == miGenTopo)
            miGenTopoClick();
        else if (other == miUnpowered)
            miTopoServerClick();
    }
    // Counts on the check still showing the state before the click, which is why build undoes Qt's
    // own flip.
    Item->setChecked(!Item->isChecked());
    FViewTopo = Item->isChecked();
    tbTopoView->setChecked(FViewTopo);
    FViewTopoItem = FViewTopo ? Item : nullptr;
    ApplyMouseView();
}

void TTopoCommands::miTopoViewClick()
{
    ToggleTopoView(miTopoView);
    // Switching on only sets the mode for the mouse editor; nothing is traced here. Switching off
    // takes away the chain still shown.
    if (!miTopoView->isChecked())
        if (TMSB *box = FWindow->VScrollBox())
            box->Topology()->HideChain();
}

void TTopoCommands::miGenTopoClick()
{
    TMSB *box = FWindow->VScrollBox();
    // Switched on it traces the old joins; off is always in reach.
    if (!miGenTopo->isChecked() && (!box || !box->IsTopology(true)))
        return;
    ToggleTopoView(miGenTopo);
    if (!box)
        return;
    if (miGenTopo->isChecked())
        box->Topology()->ShowChain();
    else
        box->Topology()->HideChain();
}

// The real values are loaded before the server is asked for colours. Switching off takes the
// colours back first and then gives up the viTopo claim on the real values.
void TTopoCommands::miTopoServerClick()
{
    ToggleTopoView(miUnpowered);
    if (miUnpowered->isChecked()) {
        SetViewReal(viTopo, true);
        RequestTopoServer();
    } else {
        if (TMSB *box = FWindow->VScrollBox())
            box->Topology()->CanceledTopoColors();
        SetViewReal(viTopo, false);
    }
}

void TTopoCommands::miRealSchemeClick()
{
    SetViewReal(viUser, !miRealScheme->isChecked());
}

// FViewReal is the set of reasons for showing real values, and the scheme returns to its own
// values only when the last one is gone. With viUser and viTopo both in it, erasing viTopo leaves
// viUser, so the values stay and are read again from the database.
void TTopoCommands::SetViewReal(TViewRealInit Init, bool Value)
{
    // Taken before the set changes. Own values are saved only on the step from no reason to the
    // first; saving again for a second one would overwrite them with real values, and RestoreValue
    // could not bring them back.
    const bool wasEmpty = FViewReal.empty();
    if (Value)
        FViewReal.insert(Init);
    else
        FViewReal.erase(Init);
    TMSB *box = FWindow->VScrollBox();
    if (FViewReal.empty()) {
        miRealScheme->setChecked(false);
        if (box)
            for (int i = 0; i < box->ResourceCount(); ++i)
                if (auto *l = dynamic_cast<TMyCompLive *>(box->GetResource(i)))
                    l->RestoreValue();
        return;
    }
    miRealScheme->setChecked(true);
    if (!box)
        return;
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT TMA1, URI, SOFT_VAL FROM MAIN, MNEMO\r\n"
                                "WHERE TMA1=TMA AND SUBSTR(TMA1,1,1)<>'5' AND\r\n"
                                "IDMNEMO=:IDMNEMO ORDER BY TMA"));
    q.DeclareVariable(QStringLiteral("IDMNEMO"), otInteger);
    q.SetVariable(QStringLiteral("IDMNEMO"), box->MnemoID());
    if (!q.TuvakOpen())
        return;
    for (; !q.Eof(); q.Next()) {
        // URI numbers count from 1 and the resources from 0. Rows whose number is out of range, or
        // whose element is not a TMyCompLive, are skipped.
        const int uri = q.FieldAsInteger(QStringLiteral("URI"));
        auto *l = uri >= 1 && uri <= box->ResourceCount() ? dynamic_cast<TMyCompLive *>(box->GetResource(uri - 1))
                                                           : nullptr;
        if (!l)
            continue;
        if (wasEmpty)
            l->SaveValue();
        l->SetOwnValue(q.Field(QStringLiteral("SOFT_VAL")).AsFloat());
    }
}

void TTopoCommands::miTopoConsoleClick()
{
    linkConsole();
    TfmTPL_Client *c = TPLClient();
    miTopoConsole->setChecked(!miTopoConsole->isChecked());
    // Without a client there is nothing to show, so the check set just above is taken back.
    if (!c) {
        miTopoConsole->setChecked(false);
        return;
    }
    c->setVisible(miTopoConsole->isChecked());
    if (c->isVisible())
        c->raise();
}

// ---------------------------------------------------------------- the topology server

void TTopoCommands::RequestTopoServer()
{
    linkConsole();
    TfmTPL_Client *c = TPLClient();
    TMSB *box = FWindow->VScrollBox();
    if (!c || !box)
        return;
    // The answers of both calls are collected in this string, so what an earlier request left in
    // it has to go first.
    c->TPLCommandStr.clear();
    // The order of the two calls decides which part of the collected text belongs to which
    // function when it is split below. If either call fails, the method ends before the present
    // colours are touched.
    for (int func : {int(tplUnpoweredSections), int(tplEarthedElements)})
        if (c->CallTPLServer(FWindow, func, 0, 0, true) < 0) {
            MessageDlgAtMouse(c->ErrorMsg(), mtError, mbOK, 0);
            return;
        }
    box->Topology()->CanceledTopoColors();
    const QString all = c->TPLCommandStr;
    const qsizetype bar = all.indexOf(QLatin1String("||"));
    // "A||B" is split into "A" for the unpowered sections and "B" for the earthed elements.
    // Without the bars the whole text goes to the first part and the second is empty.
    const QString r4 = bar < 0 ? all : all.left(bar), r7 = bar < 0 ? QString() : all.mid(bar + 2);
    TTPLReply reply;
    // One reply object serves both parts, so the first must be coloured before the second is
    // parsed into it.
    reply.Parse(r4);
    ColourFromServerReply(reply, tplUnpoweredSections, box->NameBase(), *box, *box->Topology());
    reply.Parse(r7);
    ColourFromServerReply(reply, tplEarthedElements, box->NameBase(), *box, *box->Topology());
}

void TTopoCommands::WMTopoServer(QObject *Requester, int LParam)
{
    // Tested ahead of the requester, because a closed console concerns the check mark of this
    // window whoever made the last request.
    if (LParam == TPLConsoleClosed) {
        miTopoConsole->setChecked(false);
        return;
    }
    // Answers to requests of other editor windows are ignored here.
    if (Requester != FWindow)
        return;
    TMSB *box = FWindow->VScrollBox();
    TfmTPL_Client *c = TPLClient();
    // A negative code reports a failed request; the client holds the message for it.
    if (LParam < 0) {
        if (c)
            MessageDlgAtMouse(c->ErrorMsg(), mtError, mbOK, 0);
        return;
    }
    // Only these four codes lead to colouring; any other answer passes without effect.
    if (box && c && (LParam == 3 || LParam == 4 || LParam == 7 || LParam == 8))
        ColourFromServerReply(c->Reply(), LParam, box->NameBase(), *box, *box->Topology());
}

void TTopoCommands::miCheckMnemoClick()
{
    linkConsole();
    TfmTPL_Client *c = TPLClient();
    TMSB *box = FWindow->VScrollBox();
    if (!c || !box)
        return;
    c->TPLCommandStr.clear();
    if (c->CallTPLServer(FWindow, tplCheckScheme, box->MnemoID(), 0, true) < 0) {
        MessageDlgAtMouse(c->ErrorMsg(), mtError, mbOK, 0);
        return;
    }
    // The old log is cleared only after the server has answered, so a failed request leaves it
    // readable.
    btCloseTopoLogClick();
    pnTopoLog->AddLine(QStringLiteral("=== Протокол проверки мнемосхемы ") + box->MnmName() + QStringLiteral(" ==="));
    const TTPLReply &r = c->Reply();
    // Answer lines are counted from 1. Of their fields, 0 tells an error from a remark, 1 is the
    // message number, 2 the count of items to list, 3 the text and 4 the items themselves.
    for (int i = 1; i <= c->RespStrCount(); ++i) {
        const QStringList f = r.ParsRespStr(i);
        bool ok = false;
        // value() gives an empty string for a missing field, so a line that is too short fails the
        // number test and is skipped.
        const int no = f.value(1).trimmed().toInt(&ok);
        if (!ok)
            continue;
        const bool error = f.value(0).trimmed() != QLatin1String("0");
        std::vector<TChkMnmMsg> &list = error ? ChkMnmErrMsgs : ChkMnmWarnMsgs;
        const QString text = f.value(3);
        // A number not yet known is added with Show set to 1, so new messages appear until someone
        // turns them off; a known one takes over the server's current text. push_back may move the
        // list in memory, which is why m is set again after it.
        auto m = std::find_if(list.begin(), list.end(), [no](const TChkMnmMsg &x) { return x.No == no; });
        if (m == list.end()) {
            list.push_back({no, text, 1});
            m = list.end() - 1;
        } else {
            m->Text = text;
        }
        // Messages switched off still had their text updated above; they are only kept out of the
        // log.
        if (m->Show != 1)
            continue;
        TStringList items;
        SplitToStrings(QStringLiteral(" ,;"), QStringLiteral(" "), f.value(4), &items);
        const int count = f.value(2).trimmed().toInt();
        const QString prefix = (error ? QStringLiteral("[Ошибка %1]") : QStringLiteral("[Замеч. %1]")).arg(no) +
                               QStringLiteral(" %1 %2:").arg(text, items.Count() > 0 ? items[0] : QString());
        // The first item is already part of the prefix, so listing starts with the second. With a
        // count of 2 and the items "Bus", "12" and "15", k runs over 2 and 3 and adds a line for
        // "12" and one for "15". A count of 0 adds none, and a count larger than the list stops at
        // its end.
        for (int k = 2; k <= count + 1 && k <= items.Count(); ++k)
            pnTopoLog->AddLine(prefix + items[k - 1]);
    }
    showPanel();
}

void TTopoCommands::miCheckTopoMsgsClick()
{
    // The check is repeated only if the dialog returns true and a log is in view; with the panel
    // hidden, the new settings wait for the next check.
    if (ExecCheckTopoMsgs(FWindow) && pnTopoLog->isVisible())
        miCheckTopoClick();
}

void TTopoCommands::miCheckMnemoMsgClick()
{
    // Works like miCheckTopoMsgsClick, but the repeat sends a new request to the topology server.
    if (ExecCheckMnemoMsgs(FWindow) && pnTopoLog->isVisible())
        miCheckMnemoClick();
}

void TEditMnemo::buildTopologyCommands()
{
    // The window is the parent and deletes the object with itself. The constructor places menu
    // items and looks for the CanvasHolder widget at once, so the window's menus and canvas must
    // exist before this call.
    FTopoCommands = new TTopoCommands(this);
}
