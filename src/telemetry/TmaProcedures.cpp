#include "telemetry/TmaProcedures.h"

#include "platform/db/OraclePackage.h"

void RegisterTelemetryProcedures()
{
    for (const char *name : {"REFRESH_TMA", "REFR_SW_LOCK", "REFR_LIMITS"})
        RegisterStoredProcedure(QString::fromLatin1(name),
                                [](TOracleSession &, const QVariantList &) { return QVariant(); });
}
