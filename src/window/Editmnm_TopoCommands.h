#pragma once

// The topology commands of the editor window: building and checking the
// topology with the log panel under the scheme, its text export, the
// bus-link report, the topology and real-state views, the topology server's
// colouring and scheme check, and the choice of check messages.

#include "platform/core/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <set>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QSplitter;
class TEditMnemo;
class TMyComponent;
class TTopoLogPanel;

enum TViewRealInit { viUser, viTopo };

class TNameGenerator;

class TTopoCommands : public QObject
{
    Q_OBJECT
public:
    explicit TTopoCommands(TEditMnemo *Window);

    // The items it makes, in the window's menu.
    QAction *miTopoBuild, *miCheckTopo, *miCheckMnemo, *miSaveTopoAs;
    QMenu *miBusTopo;
    QAction *miDetalBusTopo, *miSimpBusTopo;
    QAction *miTopoConsole, *miRealScheme, *miTopoView, *miGenTopo;
    QMenu *miTopoServer;
    QAction *miUnpowered;
    QAction *miCheckTopoMsgs, *miCheckMnemoMsg;
    QAction *tbTopoView;
    QCheckBox *cbSelectTopo;
    // The log panel and its pop-up menu.
    QSplitter *spTopoLog;
    TTopoLogPanel *pnTopoLog;
    QMenu *LogPopup;
    QAction *LMI_MergeLines, *LMI_ExtTMA;

    // The log of the topology check: "<LOCAL>/topology.log".
    static QString TopologyLogName();

    void miTopoBuildClick();
    void miCheckTopoClick();
    void miCheckMnemoClick();
    void miSaveTopoAsClick();
    void miDetalBusTopoClick();
    void miSimpBusTopoClick();
    void miRealSchemeClick();
    void miTopoViewClick();
    void miGenTopoClick();
    void miTopoServerClick();
    void miTopoConsoleClick();
    void miCheckTopoMsgsClick();
    void miCheckMnemoMsgClick();
    void btCloseTopoLogClick();
    void lbTopoLogClick(int Row);
    // Up or Down in the list: a click on the line reached, unless more than
    // one element is selected on the canvas.
    void lbTopoLogKeyUp(int Row);
    void LMI_ExtTMAClick();
    void LMI_MergeLinesClick();
    // Name generation on the selection (the hint manager's commands); each
    // needs a valid topology.
    void miBusToBusLineNameClick();
    void miGenSelCompNames2Click();
    void miGenSelCompNames1Click();
    void miTransNamesClick();
    void miNamesWithFiderNoClick();
    // Bus names: two with the log (a valid topology), two on numbered elements.
    void miCurrentBusNamesClick();
    void miTextInBusNamesClick();
    void miTransBusNamesClick();
    void miBusNamesClick();
    // Appends the generation commands to Menu (the hint manager's submenu):
    // "Генерить названия шин", "Генерить названия линий", "Генерить названия
    // выбранных элементов" and "Названия фидеров и элементов с яч.№".
    void AddNameGenerationItems(QMenu *Menu);
    // "Установить название КП в подсказки ТН, ТСН", placed apart in that menu.
    void AddTransNamesItem(QMenu *Menu);
    // The name of the line a selected element lies upon, added to or taken
    // from its hint.
    void miWithLineNameClick();
    void miWithoutLineNameClick();
    void RequestTopoServer();
    void WMTopoServer(QObject *Requester, int LParam);
    // The bus-to-bus report of one bus, from a Ctrl+Alt click (no file when
    // it has no way).
    void TraceBusToBus(TMyComponent *Bus, const TPoint &P);

    void SetViewReal(TViewRealInit Init, bool Value);
    bool ViewRealBy(TViewRealInit Init) const { return FViewReal.count(Init) > 0; }
    void ToggleTopoView(QAction *Item);
    // The canvas's mouse editing follows the topology view: on, a click
    // shows the clicked element's chain instead of editing.
    void ApplyMouseView();
    bool ViewTopo() const { return FViewTopo; }
    QAction *ViewTopoItem() const { return FViewTopoItem; }
    TMyComponent *LogComponent() const { return FLogComponent; }
    // Shows the panel with these lines (after the ones it has); WithPopup:
    // the list offers LogPopup for the element of the clicked line.
    void ShowLog(const QStringList &Lines, bool WithPopup = false);
    // The scheme the log was filled for leaves the window: its log goes
    // with it, so no line addresses the next scheme.
    void SchemeClosing();
    // Receives the console's messages once the console exists.
    void linkConsole();
    // The check into the log; Built: after a build (its own message).
    void checkTopology(bool Built);

    // A valid topology, or the error box and false.
    bool needValidTopology();

private:
    void build();
    bool needNumberedElements();
    // A bus-name generation that writes warnings to the topology log, which
    // the panel then shows.
    void namesWithLog(bool (TNameGenerator::*Generate)(int, const QString &));
    // A generation whose named elements join the selection.
    void namesSelecting(const std::function<void(TNameGenerator &, std::vector<TMyComponent *> &)> &Generate);
    // After a generation: "Отменить выделение" follows the selection.
    void afterNaming();
    void showPanel();
    bool arrowsWalkLog() const;

    TEditMnemo *FWindow;
    std::set<TViewRealInit> FViewReal;
    bool FViewTopo = false;
    QAction *FViewTopoItem = nullptr;
    TMyComponent *FLogComponent = nullptr;
    QPointer<QObject> FLogCanvas; // the canvas the log's lines name elements of
    bool FPopupLinked = false;
    QPointer<QObject> FLinkedConsole;
};
