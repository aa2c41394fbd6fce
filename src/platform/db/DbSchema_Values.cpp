#include "platform/db/DbSchema.h"
#include "platform/db/DbServerFunctions.h"

// The hour sheet and the list of archive tables the values dialog reads, the
// hand-input tables it writes, the placards allowed per signal kind and the
// abbreviations of dispatch names. A dispatch database has them all (the
// archive tables BASE_nn are the server's own); every statement creates only
// what is missing. DISPNAME_KIND has a key of its own where the server's table
// is addressed by row identifier.

QStringList HourValuesStatements()
{
    QStringList out = {
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS HOUR_REP (TMA VARCHAR(20) NOT NULL, PAR_DATE_TIME TIMESTAMP, "
            "PAR_VALUE DOUBLE PRECISION, QUALITY BIGINT, F_HAND INTEGER, OPERATOR_TABNUM INTEGER)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS HOUR_REP_I1 ON HOUR_REP (TMA, PAR_DATE_TIME)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS BASES (BASE_NUMBER INTEGER NOT NULL PRIMARY KEY, "
                       "DATE_BEG TIMESTAMP, DATE_END TIMESTAMP)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS CAT_HAND_GRAPH (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                       "VARCHAR(100))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS HAND_GRAPH_TMA (TMA VARCHAR(20) NOT NULL PRIMARY KEY, ID INTEGER)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS HAND_ALTER (TMA_TO VARCHAR(20) NOT NULL PRIMARY KEY, TMA_FROM "
            "VARCHAR(20), SIGNAL VARCHAR(1))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS HAND_ALTER_LIST (TMA VARCHAR(20) NOT NULL, TMA_LIST VARCHAR(20) "
            "NOT NULL, SIGNAL VARCHAR(1))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS HAND_ALTER_LIST_I1 ON HAND_ALTER_LIST (TMA)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS TRANSP_KIND (ID_TRANSP INTEGER NOT NULL, KIND INTEGER NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS DISPNAME_KIND (ID INTEGER NOT NULL PRIMARY KEY, ABBR VARCHAR(5), "
            "TYPE_ VARCHAR(1), KIND INTEGER)"),
        QStringLiteral("CREATE SEQUENCE S_DISPNAME_KIND"),
    };
    out << ServerFunctionStatements();
    return out;
}
