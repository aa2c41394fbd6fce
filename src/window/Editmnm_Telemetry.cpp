// The telemetry commands of the editor window: the signal kinds of element
// tags ("Виды си&гналов...").

#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/ErrorOra.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/DbHelpers.h"
#include "telemetry/Strings2List.h"
#include "window/Editmnm.h"

#include <QMenu>

namespace
{

// The element kinds whose signals are bound, in the order of the list.
const int kSignalTags[] = {98,  15,  20,  30,  40,  50,  55,  60,  70,  80,  105, 110, 115,
                           116, 120, 135, 150, 160, 165, 155, 170, 171, 172, 174, 173, 175,
                           176, 177, 200, 203, 205, 207, 210, 232, 235, 400, 410, 430, 420,
                           435, 440, 600, 610, 615, 500, 191, 700, 750, 751, 701, 752};

} // namespace

// Keeps the order of the table, which SignalKindTags in turn keeps for its captions. The table
// entry 500 is left out; SignalKindTags uses the same number as the offset of the custom tags.
QList<int> SignalKindTagCodes()
{
    QList<int> out;
    for (int tag : kSignalTags)
        if (tag != 500)
            out << tag;
    return out;
}

// The fixed kinds come first, then one entry for each CUSTOM_COMP row with its tag moved up by
// 500, so a CUSTOM_TAG of 7 is listed as 507. A failing query is reported to the user, and the
// entries gathered up to then are still returned.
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

void TEditMnemo::buildTelemetryCommands()
{
    auto *kinds = new QAction(QStringLiteral("Виды си&гналов..."), this);
    kinds->setObjectName(QStringLiteral("miSignType"));
    // The list is built anew on each click, so custom components added to the database since the
    // last one are offered too.
    connect(kinds, &QAction::triggered, this, [] { EditTagKinds(SignalKindTags()); });
    PlaceMenuItem(kinds);
}
