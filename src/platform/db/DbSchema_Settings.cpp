#include "platform/db/DbSchema.h"

// The tables of the editor's shared settings: the scheme kinds, the element
// and district colour lists, and the columns of SYS_PARA the topology colours
// are kept with. A dispatch database may hold them already.

QStringList SettingsTablesStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS SCKINDS (NAME VARCHAR(255), L_STR VARCHAR(1000))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS COLORS (CODE_ INTEGER NOT NULL PRIMARY KEY, NAME_ "
                       "VARCHAR(255), VALUE_ INTEGER)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS DISTRICT_COLORS (CODE_ INTEGER NOT NULL PRIMARY KEY, NAME_ "
            "VARCHAR(255), VALUE_ INTEGER)"),
        QStringLiteral("ALTER TABLE SYS_PARA ADD COLUMN IF NOT EXISTS TYPE_ INTEGER"),
        QStringLiteral("ALTER TABLE SYS_PARA ADD COLUMN IF NOT EXISTS DESCRIPTION_ VARCHAR(255)"),
    };
}
