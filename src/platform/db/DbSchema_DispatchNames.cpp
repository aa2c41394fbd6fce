#include "platform/db/DbSchema.h"

// What the parameter-row commands of the Debug menu read and write (the
// abbreviations of dispatch names come with the values tables): the
// substation directory their script fills, and the numbering of new control
// points. A dispatch database has them; only what is missing is created.

QStringList DispatchNamesStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS E_SUBSTATIONS (NAME VARCHAR(255), DIVISION VARCHAR(20), "
                       "CP VARCHAR(20))"),
        QStringLiteral("CREATE SEQUENCE S_NAME_CP"),
    };
}
