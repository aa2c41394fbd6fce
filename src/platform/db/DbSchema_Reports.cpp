#include "platform/db/DbSchema.h"

// The stored print settings of the report form: a text per menu row of
// F_F_MENU, and PRINTTITLE by settings number where the menu row is missing.
// A dispatch database has both; every statement creates only what is missing.

QStringList ReportSettingsStatements()
{
    return {
        // The menu table may be there without the print settings: they come as columns.
        QStringLiteral("CREATE TABLE IF NOT EXISTS F_F_MENU (NUM INTEGER, MNM_NAME VARCHAR(100), FOLDER INTEGER, "
                       "PARENT_ID INTEGER)"),
        QStringLiteral("ALTER TABLE F_F_MENU ADD COLUMN IF NOT EXISTS ID INTEGER"),
        QStringLiteral("ALTER TABLE F_F_MENU ADD COLUMN IF NOT EXISTS PRINTSET CLOB"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS PRINTTITLE (DOCN INTEGER NOT NULL PRIMARY KEY, DOCUM CLOB)"),
    };
}
