#include "platform/db/DbSchema.h"

// What the links between schemes and the street lookup read: the extended
// addresses of every scheme with their control points, the control points
// each scheme shows, and the streets. A dispatch database has them all;
// every statement creates only what is missing.

QStringList LinksTablesStatements()
{
    return {
        QStringLiteral("CREATE VIEW IF NOT EXISTS MNEMO_V AS SELECT M.IDMNEMO, A.CP, M.TMA2 FROM MNEMO M, MAIN A "
                       "WHERE A.TMA = M.TMA1"),
        QStringLiteral("CREATE VIEW IF NOT EXISTS CP_MNM_LOCAL_V AS SELECT DISTINCT A.CP, M.IDMNEMO FROM MNEMO M, "
                       "MAIN A WHERE A.TMA = M.TMA1"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS STREET (STREETID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255))"),
    };
}
