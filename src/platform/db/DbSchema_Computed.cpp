#include "platform/db/DbSchema.h"

// The limits of measured parameters that depend on a criterion parameter, and
// the sequence that numbers connections of control points. Only what is
// missing is created.

QStringList ComputedParamsStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS LIMIT_RANGE (TMA VARCHAR(20) NOT NULL, CRITERION DOUBLE "
                       "PRECISION, MIN_ALRM DOUBLE PRECISION, MIN_NOM DOUBLE PRECISION, MAX_NOM DOUBLE PRECISION, "
                       "MAX_ALRM DOUBLE PRECISION)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS LIMIT_RANGE_I1 ON LIMIT_RANGE (TMA)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS DYN_LIMIT (TMA VARCHAR(20) NOT NULL PRIMARY KEY, CRIT_TMA "
                       "VARCHAR(20))"),
        QStringLiteral("CREATE SEQUENCE S_NAME_OBJECT"),
    };
}
