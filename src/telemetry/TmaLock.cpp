/*
 * Locks one parameter's MAIN row through the main session, returning quietly when no database is
 * attached.
 */
#include "telemetry/TmaLock.h"

#include "foundation/db/OracleBase.h"
#include "platform/db/DbHelpers.h"

void LockParameterRow(const QString &tma)
{
    if (!DBWriteEnabled || !FOracleBase || !FOracleBase->ADatabase)
        return;
    LockRecord(*FOracleBase->ADatabase, QStringLiteral("MAIN"), QStringLiteral("TMA"), tma);
}
