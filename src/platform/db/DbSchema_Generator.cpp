#include "platform/db/DbSchema.h"

// The tables only the address generator reads: the signals of the CIM
// classifier keys, and the communication nodes. A dispatch database has them
// (the nodes as a view of its own); every statement creates only what is missing.

QStringList GeneratorTablesStatements()
{
    return {
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS CIM_CODE_EQUIPMENT (TMA VARCHAR(20), NAME VARCHAR(255), KIND "
            "INTEGER, "
            "ID_CP INTEGER, ID_VOLTAGE INTEGER, ID_TYPE_FG INTEGER, N_FG INTEGER, ID_EQUIPMENT INTEGER, "
            "NUM INTEGER)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS CIM_CODE_EQUIPMENT_I1 ON CIM_CODE_EQUIPMENT (TMA)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS NODE_NAME_V (NODEID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255), "
            "N1 VARCHAR(255), N2 VARCHAR(255))"),
    };
}
