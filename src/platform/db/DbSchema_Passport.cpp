/*
 * Collects DDL text in a fixed order and returns it as a list; nothing is executed here. Two local
 * helpers turn a name and a column text into a CREATE TABLE or CREATE INDEX statement and append
 * it to the shared list, so a table has to be requested before its index. The widths of the value,
 * list, caption and comment columns come from named constants.
 */
#include "platform/db/DbSchema.h"

// The passport tables: the property dictionary, the subgroup templates, the
// passports with their comments, albums, title values and table-valued
// properties, and the numbering of album pictures. A dispatch database has
// them all (its updates 62, 64, 65 and 85, which this script records too);
// every statement creates only what is missing.

QStringList PassportTablesStatements()
{
    QStringList out;
    // Both places are filled by one arg call, so a percent sign inside the column text is not
    // taken for a place to fill. The widths must already be in that text.
    auto table = [&out](const char *name, const QString &columns) {
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QLatin1String(name), columns);
    };
    auto index = [&out](const char *name, const char *table, const char *columns) {
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(QLatin1String(name), QLatin1String(table), QLatin1String(columns));
    };
    const QString value = QString::number(PassportValueWidth);
    table("PRIBOR_PROPERTY",
          QStringLiteral("ID_PRIB_PROP INTEGER NOT NULL PRIMARY KEY, NAME_PROP VARCHAR(255), "
                         "TYPE_PROP INTEGER, MIN_VALUE DOUBLE PRECISION, MAX_VALUE DOUBLE "
                         "PRECISION, STEP DOUBLE PRECISION, LIST VARCHAR(%1), GR_KIND VARCHAR(255)")
              .arg(PassportListWidth));
    table("PROP_IN_PRIBOR_DEF", QStringLiteral("ID_PRIB_PROP INTEGER NOT NULL, GR_KIND VARCHAR(20) NOT NULL, "
                                               "PROP_DEF_VALUE VARCHAR(%1), N_PP INTEGER")
                                    .arg(value));
    // With GR_KIND first, the index serves a search by group alone as well as by group and
    // property.
    index("PROP_IN_PRIBOR_DEF_I1", "PROP_IN_PRIBOR_DEF", "GR_KIND, ID_PRIB_PROP");
    // The property column is spelled ID_PRIBOR_PROP here but ID_PRIB_PROP in the dictionary and
    // the templates; a query matching them needs both spellings.
    table("PROP_IN_PRIBOR",
          QStringLiteral("TMA VARCHAR(20) NOT NULL, ID_PRIBOR_PROP INTEGER NOT NULL, GR_KIND "
                         "VARCHAR(20), PROP_VALUE VARCHAR(%1), N_PP INTEGER, ALL_PROP VARCHAR(4000)")
              .arg(value));
    index("PROP_IN_PRIBOR_I1", "PROP_IN_PRIBOR", "TMA, ID_PRIBOR_PROP");
    table("PRIBOP_COMMENT_", QStringLiteral("TMA VARCHAR(20) NOT NULL PRIMARY KEY, COMMENTS_ VARCHAR(600)"));
    // Chained arg calls fill the lowest number first: the caption width goes to %1, the comment
    // width to %2.
    table("PRIBOR_BMP",
          QStringLiteral("ID_BMP INTEGER NOT NULL PRIMARY KEY, TMA VARCHAR(20) NOT NULL, ID_PROP "
                         "INTEGER, N_PP INTEGER, CAPTION VARCHAR(%1), COMMENTAR VARCHAR(%2), LONGBMP BLOB")
              .arg(AlbumCaptionWidth)
              .arg(AlbumCommentWidth));
    index("PRIBOR_BMP_I1", "PRIBOR_BMP", "TMA, ID_PROP");
    out << QStringLiteral("CREATE SEQUENCE S_ID_BMP");
    table("PASSP_TITLE_FLD",
          "NROW INTEGER, NPOS INTEGER, FONT_NAME VARCHAR(100), FONT_SIZE INTEGER, FONT_STYLE "
          "INTEGER, ALIGNMENT INTEGER, KIND INTEGER, TEXT VARCHAR(4000)");
    table("PASSP_TITLE_VAR",
          QStringLiteral("TMA VARCHAR(20) NOT NULL, ID_PROP INTEGER, VALUE VARCHAR(%1)").arg(value));
    // TextColumnsStatements drops this index and builds PASSP_TITLE_VAR_I2 on ID_PROP alone, so a
    // change here must be matched there.
    index("PASSP_TITLE_VAR_I1", "PASSP_TITLE_VAR", "ID_PROP, VALUE");
    table("TABLE_PROPS", "ID_TABLE_PROP INTEGER NOT NULL, ID_PROP INTEGER NOT NULL, N_COL INTEGER, COL_WIDTH "
                         "INTEGER");
    table("TABLE_IN_PRIBOR",
          QStringLiteral(
              "ID_TABLE VARCHAR(40) NOT NULL, ID_PROP INTEGER, PROP_VALUE VARCHAR(%1), N_ROW INTEGER")
              .arg(value));
    index("TABLE_IN_PRIBOR_I1", "TABLE_IN_PRIBOR", "ID_TABLE");
    return out;
}
