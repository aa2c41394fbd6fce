#include "platform/db/DbSchema.h"

// Text that the editors put no limit on: the journal's comments (a renamed
// parameter's comment names both names), the formulas of computed parameters
// (limited by their number of elements, not characters) with their comments,
// and the parameter's notes. An embedded database holds any length already;
// PostgreSQL widens its columns, which keeps every value they hold.
// A title value may be as long as its column: PostgreSQL cannot index texts
// that long, so the title values are indexed by property alone.

QStringList TextColumnsStatements()
{
    return {
        QStringLiteral("ALTER TABLE ACT_CMNT ALTER COLUMN CMNT TYPE CLOB"),
        QStringLiteral("ALTER TABLE BAL_FORM ALTER COLUMN FORMULA TYPE CLOB"),
        QStringLiteral("ALTER TABLE BAL_FORM ALTER COLUMN COMMENT_ TYPE CLOB"),
        QStringLiteral("ALTER TABLE PASSPORT ALTER COLUMN PASSPORT_ TYPE CLOB"),
        QStringLiteral("DROP INDEX IF EXISTS PASSP_TITLE_VAR_I1"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS PASSP_TITLE_VAR_I2 ON PASSP_TITLE_VAR (ID_PROP)"),
    };
}
