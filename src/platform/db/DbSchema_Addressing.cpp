#include "platform/db/DbSchema.h"

// The tables of signal addressing: the metering points and devices the address
// dialogs pick from, the wall board's indicator types and its command cell,
// the columns of NAME_KND the indicator binding and the remote copy read, the
// element layers and the pairs of numbers with outside servers. A dispatch
// database has them all; every statement creates only what is missing.

QStringList AddressingTablesStatements()
{
    QStringList out;
    auto table = [&out](const char *name, const char *columns) {
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                   .arg(QLatin1String(name), QLatin1String(columns));
    };
    auto index = [&out](const char *name, const char *table, const char *columns) {
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(QLatin1String(name), QLatin1String(table), QLatin1String(columns));
    };
    table("C_POINTS", "ID_POINT INTEGER NOT NULL PRIMARY KEY, CP INTEGER, NAME VARCHAR(255)");
    index("C_POINTS_I1", "C_POINTS", "CP");
    table("C_COUNTS", "ID_COUNT INTEGER NOT NULL PRIMARY KEY, ID_COUNT_TYPE INTEGER, NAME VARCHAR(255), "
                      "ID_COUNT_REAL_TYPE INTEGER, ID_PO INTEGER");
    table("C_POINTS_COUNTS", "ID_POINT INTEGER NOT NULL, ID_COUNT INTEGER NOT NULL");
    index("C_POINTS_COUNTS_I1", "C_POINTS_COUNTS", "ID_POINT");
    table("NAME_SHIELD", "SHCLR_IND_MODE INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255)");
    table("ON_LINE_SHIT", "RETURN_ VARCHAR(255)");
    // The board reads its one row; the commands update it.
    out << QStringLiteral(
        "INSERT INTO ON_LINE_SHIT (RETURN_) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM ON_LINE_SHIT)");
    for (const char *c :
         {"ICON INTEGER", "PRIBOR INTEGER", "CURRENT_ACTION VARCHAR(255)", "SHIELD_COUNT_IND INTEGER"})
        out << QStringLiteral("ALTER TABLE NAME_KND ADD COLUMN IF NOT EXISTS %1").arg(QLatin1String(c));
    table("LAYERS", "CODE INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), VIS CHAR(1)");
    table("RSDB_RELATIONS", "RSDB_NAME VARCHAR(30) NOT NULL, CODE_PARA INTEGER NOT NULL, OUR_VALUE INTEGER "
                            "NOT NULL, LINK_VALUE INTEGER");
    index("RSDB_RELATIONS_I1", "RSDB_RELATIONS", "RSDB_NAME, CODE_PARA, OUR_VALUE");
    return out;
}
