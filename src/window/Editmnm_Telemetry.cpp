// The telemetry commands of the editor window: the signal kinds of element
// tags ("Виды си&гналов...") and the Debug menu with its statistics chart of
// the signal table ("Статистика по выборке").

#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/ErrorOra.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbHelpers.h"
#include "telemetry/Strings2List.h"
#include "telemetry/uChart.h"
#include "window/Editmnm.h"

#include <QMenu>
#include <QMenuBar>

namespace
{

// The element kinds whose signals are bound, in the order of the list.
const int kSignalTags[] = {98,  15,  20,  30,  40,  50,  55,  60,  70,  80,  105, 110, 115,
                           116, 120, 135, 150, 160, 165, 155, 170, 171, 172, 174, 173, 175,
                           176, 177, 200, 203, 205, 207, 210, 232, 235, 400, 410, 430, 420,
                           435, 440, 600, 610, 615, 500, 191, 700, 750, 751, 701, 752};

} // namespace

QList<int> SignalKindTagCodes()
{
    QList<int> out;
    for (int tag : kSignalTags)
        if (tag != 500)
            out << tag;
    return out;
}

TTagList SignalKindTags()
{
    TTagList list;
    for (int tag : SignalKindTagCodes())
        list << qMakePair(MapCaption(ElementKindMap, tag).trimmed(), tag);
    TTuvakQuery q;
    q.SetSQLText(QStringLiteral("SELECT CUSTOM_TAG, COMP_NAME FROM CUSTOM_COMP"));
    try {
        q.Execute();
        for (; !q.Eof(); q.Next())
            list << qMakePair(q.Field(QStringLiteral("COMP_NAME")).AsString().trimmed(),
                              q.FieldAsInteger(QStringLiteral("CUSTOM_TAG")) + 500);
    } catch (const std::exception &e) {
        const TOracleSession *s = FOracleBase->ADatabase;
        ShowErrorDetails(ExceptionText(e), s->DisplayDatabase() + QLatin1Char('.') + s->LogonUsername +
                                               QStringLiteral("\r\n") + q.SQLText());
    }
    return list;
}

QMenu *TEditMnemo::DebugMenu()
{
    if (QMenu *m = FindMenu(QStringLiteral("miDebug")))
        return m;
    auto *menu = new QMenu(QStringLiteral("Отладка"), this);
    menu->setObjectName(QStringLiteral("miDebug"));
    // Its first item shows and hides the whole menu; the shortcut works also
    // while the menu is hidden, as an action of the window.
    auto *visible = new QAction(QStringLiteral("Видимость меню \"Отладка\""), this);
    visible->setObjectName(QStringLiteral("N21"));
    visible->setCheckable(true);
    visible->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
    visible->setShortcutContext(Qt::WindowShortcut);
    addAction(visible);
    menu->addAction(visible);
    PlaceMenu(menu);
    menu->menuAction()->setVisible(false);
    connect(visible, &QAction::toggled, this, [menu](bool on) { menu->menuAction()->setVisible(on); });
    return menu;
}

void TEditMnemo::buildTelemetryCommands()
{
    auto *kinds = new QAction(QStringLiteral("Виды си&гналов..."), this);
    kinds->setObjectName(QStringLiteral("miSignType"));
    connect(kinds, &QAction::triggered, this, [] { EditTagKinds(SignalKindTags()); });
    PlaceMenuItem(kinds);

    auto *stat = new QAction(QStringLiteral("Статистика по выборке"), this);
    stat->setObjectName(QStringLiteral("N8"));
    connect(stat, &QAction::triggered, this, [this] {
        // Only a connected window has a table; otherwise the chart is empty.
        ToggleSignTableChart(FOracleBase && FOracleBase->ADatabase->Connected() ? SignTable.get() : nullptr);
    });
    DebugMenu()->addAction(stat);
}
