/*
 * Produces the list of statements that widens MAIN and creates the tables, the view and the
 * indexes around it. The order matters: the columns of MAIN come first, then the tables keyed or
 * indexed by address, then the lookups, and last the indexes on MAIN itself. MAIN and CIM_NAME_CP
 * are not created here, so they must exist before the list is run. No foreign keys are declared,
 * so the database itself does not check that an address in a satellite exists in MAIN.
 */
#include "platform/db/DbSchema.h"

// The telemetry definition tables: the columns of MAIN beyond the few the base
// structure holds, its satellites keyed by the address and the lookups the
// parameter picker and its property frame read. A dispatch database has them
// all: every statement creates only what is missing, so there the script only
// records itself.
//
// NAME_CP is a view of CIM_NAME_CP, the table behind CIM_NAME_CP_V that the
// signal table reads: the picker and the signal table name the same control
// points by construction. A dispatch database keeps its own NAME_CP.

namespace
{

// Columns of MAIN that the frame reads, in the order of the definition.
const char *const kMainColumns[] = {
    "SOFT_VAL DOUBLE PRECISION", "HARD_VAL DOUBLE PRECISION", "HARD_MIN DOUBLE PRECISION",
    "HARD_MAX DOUBLE PRECISION", "SOFT_MIN DOUBLE PRECISION", "SOFT_MAX DOUBLE PRECISION",
    "U_MIN DOUBLE PRECISION",    "U_MAX DOUBLE PRECISION",    "DELTA_TIME INTEGER",
    "HARD_DATE_TIME TIMESTAMP",  "HARD_TIME TIMESTAMP",       "QUALITY BIGINT",
    "ACTION_ON INTEGER",         "ACTION_OFF INTEGER",        "F_HAND INTEGER",
    "F_WRITING CHAR(1)",         "F_HOUR CHAR(1)",            "F_DAY CHAR(1)",
    "F_DETAIL CHAR(1)",          "F_DIFNORM_WR CHAR(1)",      "F_COUNT CHAR(1)",
    "F_INTEGRAL CHAR(1)",        "F_DIFFERENC CHAR(1)",       "F_ALTER CHAR(1)",
    "NUM_BUS INTEGER",           "COD_VOLTAGE INTEGER",       "MAX_ON_OFF INTEGER",
    "COUNT_ON_OFF INTEGER",      "DATE_BEGIN TIMESTAMP",      "DATE_END TIMESTAMP",
    "REAL_INTERVAL TIMESTAMP",   "TIME_PROTECTION VARCHAR(40)", "ID_ACCESS_GR VARCHAR(255)",
    "NODEID INTEGER",
};

} // namespace

// The local helpers append to the same list in the order of the calls, so an index call has to
// follow the table call it belongs to.
QStringList TelemetryTablesStatements()
{
    QStringList out;
    // IF NOT EXISTS looks at the name of the column, not at its type: changing a type in
    // kMainColumns affects databases that lack the column and leaves the others as they are. A new
    // entry needs the name and the type in one string, as it is inserted whole.
    for (const char *c : kMainColumns)
        out << QStringLiteral("ALTER TABLE MAIN ADD COLUMN IF NOT EXISTS %1").arg(QLatin1String(c));
    // Deliberately without a key, so that each caller decides how many rows an address may have.
    // Followed by " PRIMARY KEY, ..." it gives one row per address; followed by ", ..." it allows
    // several, and those tables get an index on TMA instead.
    const QString tma = QStringLiteral("TMA VARCHAR(20) NOT NULL");
    auto table = [&out](const QString &name, const QString &columns) {
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(name, columns);
    };
    // The index name is derived from the table name: RETR_TMA with TMA gives "CREATE INDEX IF NOT
    // EXISTS RETR_TMA_I1 ON RETR_TMA (TMA)". A second call for the same table would produce the
    // same name and be skipped by IF NOT EXISTS, so another index on it needs a name of its own.
    auto index = [&out](const QString &table, const QString &column) {
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_I1 ON %1 (%2)").arg(table, column);
    };
    // Satellites of MAIN.
    table(QStringLiteral("TMA_TU"), tma + QStringLiteral(" PRIMARY KEY, TU VARCHAR(50), DISABLE_TU INTEGER"));
    // The primary key brings its own index in both engines, so the tables keyed by TMA have no
    // separate index call.
    table(QStringLiteral("HARD_TMA"), tma + QStringLiteral(" PRIMARY KEY, H_TMA VARCHAR(20), IDFORMULA INTEGER"));
    table(QStringLiteral("KVIT_IN"), tma + QStringLiteral(" PRIMARY KEY, H_TMA VARCHAR(20), IDFORMULA INTEGER"));
    table(QStringLiteral("KVIT_OUT"), tma + QStringLiteral(" PRIMARY KEY, TU VARCHAR(30)"));
    // An address may have several rows here, each with limits of its own. These limit columns
    // share their names with columns of MAIN, so a join of the two has to qualify them.
    table(QStringLiteral("RETR_TMA"),
          tma + QStringLiteral(", R_TMA VARCHAR(20), HARD_MIN DOUBLE PRECISION, HARD_MAX DOUBLE PRECISION, "
                               "SOFT_MIN DOUBLE PRECISION, SOFT_MAX DOUBLE PRECISION, F_INTEGER CHAR(1), "
                               "F_RECOUNT CHAR(1), POWER INTEGER, ID_FORMULA INTEGER"));
    index(QStringLiteral("RETR_TMA"), QStringLiteral("TMA"));
    table(QStringLiteral("SIGNAL_RESPONCE"), tma + QStringLiteral(", H_CP INTEGER"));
    index(QStringLiteral("SIGNAL_RESPONCE"), QStringLiteral("TMA"));
    table(QStringLiteral("GEN_ALARM_CONTENT"), tma + QStringLiteral(", CONTENT VARCHAR(20), F_TYPE INTEGER"));
    index(QStringLiteral("GEN_ALARM_CONTENT"), QStringLiteral("TMA"));
    // TextColumnsStatements turns PASSPORT_ into a CLOB; the width given here is that of the
    // column as first created.
    table(QStringLiteral("PASSPORT"), tma + QStringLiteral(" PRIMARY KEY, PASSPORT_ VARCHAR(4000)"));
    // CODE is put before the common address column, and neither is a key: one address may appear
    // under several codes, and the table does not stop a pair from being repeated.
    table(QStringLiteral("SHEMA"), QStringLiteral("CODE INTEGER NOT NULL, ") + tma +
                                       QStringLiteral(", SOFT_VAL DOUBLE PRECISION"));
    index(QStringLiteral("SHEMA"), QStringLiteral("TMA"));
    // Several rows per address are expected: each pairs a value VAL with another address and its
    // value. LINK_TMA may be NULL, as may every column here except TMA.
    table(QStringLiteral("VALID_STATES"),
          tma + QStringLiteral(", VAL INTEGER, LINK_TMA VARCHAR(20), LINK_VAL INTEGER, LV_TAG INTEGER"));
    index(QStringLiteral("VALID_STATES"), QStringLiteral("TMA"));
    // One row per address, with the address as key. The measured quantities are stored as
    // addresses in TMA_P1 to TMA_Q3, not as values, and they have the same width as TMA so that
    // they can be matched against it.
    table(QStringLiteral("TRANS"),
          tma + QStringLiteral(
                    " PRIMARY KEY, FACTORY VARCHAR(100), MODEL VARCHAR(100), F_NUMB VARCHAR(50), PROD_DATE "
                    "TIMESTAMP, INST_DATE TIMESTAMP, S_NOM DOUBLE PRECISION, U_1 DOUBLE PRECISION, U_2 DOUBLE "
                    "PRECISION, U_3 DOUBLE PRECISION, I_1 DOUBLE PRECISION, I_2 DOUBLE PRECISION, I_3 DOUBLE "
                    "PRECISION, I_0 DOUBLE PRECISION, DPK_12 DOUBLE PRECISION, DPK_13 DOUBLE PRECISION, DPK_23 "
                    "DOUBLE PRECISION, UK_12 DOUBLE PRECISION, UK_13 DOUBLE PRECISION, UK_23 DOUBLE PRECISION, "
                    "C_HIGH DOUBLE PRECISION, C_LOW DOUBLE PRECISION, DQT DOUBLE PRECISION, DP_0 DOUBLE "
                    "PRECISION, RT DOUBLE PRECISION, RT1 DOUBLE PRECISION, RT2 DOUBLE PRECISION, RT3 DOUBLE "
                    "PRECISION, XT1 DOUBLE PRECISION, XT2 DOUBLE PRECISION, XT3 DOUBLE PRECISION, KIND INTEGER, "
                    "TARGET INTEGER, TMA_P1 VARCHAR(20), TMA_Q1 VARCHAR(20), TMA_P2 VARCHAR(20), TMA_Q2 "
                    "VARCHAR(20), TMA_P3 VARCHAR(20), TMA_Q3 VARCHAR(20)"));
    table(QStringLiteral("AVERAGE_TMA"), tma + QStringLiteral(" PRIMARY KEY, A_TMA VARCHAR(20), DEPTH INTEGER"));
    table(QStringLiteral("DIFFERENC_TMA"), tma + QStringLiteral(" PRIMARY KEY, D_TMA VARCHAR(20)"));
    table(QStringLiteral("INTEGRAL_TMA"), tma + QStringLiteral(" PRIMARY KEY, I_TMA VARCHAR(20)"));
    table(QStringLiteral("LINK_ZUL_KORVEN"), tma + QStringLiteral(" PRIMARY KEY, OBJECTID INTEGER"));
    // H_TMA is an INTEGER here, while HARD_TMA and KVIT_IN have a column of the same name as
    // VARCHAR(20); code that treats the three alike must convert.
    table(QStringLiteral("TALBOR_TMA"), tma + QStringLiteral(" PRIMARY KEY, H_TMA INTEGER"));
    // Keyed by BAL_CODE, not by TMA, so the common address column is not used. FORMULA and
    // COMMENT_ become CLOB in TextColumnsStatements.
    table(QStringLiteral("BAL_FORM"),
          QStringLiteral("BAL_CODE VARCHAR(20) NOT NULL PRIMARY KEY, FORMULA VARCHAR(4000), COMMENT_ "
                         "VARCHAR(4000), ERROR_ VARCHAR(20), ERROR_DATE_TIME TIMESTAMP, PRIOR_ INTEGER"));
    // Holds any number of rows per BAL_CODE, which is why the code is indexed here and is a key in
    // BAL_FORM. TMA may be NULL, so a join to MAIN on it can lose rows.
    table(QStringLiteral("BALANS"), QStringLiteral("BAL_CODE VARCHAR(20) NOT NULL, TMA VARCHAR(20), DIGIT "
                                                   "DOUBLE PRECISION, NUM INTEGER, SIGN VARCHAR(10)"));
    index(QStringLiteral("BALANS"), QStringLiteral("BAL_CODE"));
    // Lookups.
    out << QStringLiteral("CREATE VIEW IF NOT EXISTS NAME_CP AS SELECT CP, NAME, DIVISION FROM CIM_NAME_CP");
    table(QStringLiteral("NAME_DIVISION"), QStringLiteral("DIVISION INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255)"));
    table(QStringLiteral("NAME_TYPE"), QStringLiteral("ID_TYPE INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100)"));
    // ID_TYPE carries the same name as the key of NAME_TYPE but may be NULL, so an inner join of
    // the two leaves out kinds without a type.
    table(QStringLiteral("NAME_KND"), QStringLiteral("KIND INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255), "
                                                     "ID_TYPE INTEGER, CURRENT_DESIGN VARCHAR(4000)"));
    table(QStringLiteral("NAME_OBJECT"),
          QStringLiteral("ID_OBJECT INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255), CP INTEGER"));
    table(QStringLiteral("FORMULATMA"), QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY, CMNT VARCHAR(255)"));
    table(QStringLiteral("FORMULAPMZ"), QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY, CMNT VARCHAR(255)"));
    table(QStringLiteral("ALARM"), QStringLiteral("CODE_ INTEGER NOT NULL PRIMARY KEY, NAME_ VARCHAR(255), "
                                                  "MESSEG_ BLOB"));
    // SettingsTablesStatements creates COLORS too, with NAME_ of 255 characters instead of 100. As
    // both skip an existing table, whichever runs first decides the width.
    table(QStringLiteral("COLORS"),
          QStringLiteral("CODE_ INTEGER NOT NULL PRIMARY KEY, VALUE_ INTEGER, NAME_ VARCHAR(100)"));
    table(QStringLiteral("USER_GROUP"), QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100)"));
    table(QStringLiteral("NAME_SHEMA"), QStringLiteral("ID_CODE INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100)"));
    table(QStringLiteral("NAME_TRANSP"),
          QStringLiteral("ID_TRANSP INTEGER NOT NULL PRIMARY KEY, PRIORITY INTEGER, NAME VARCHAR(100), "
                         "CAPTION VARCHAR(100), CAPTION_KOD INTEGER, VIDFIG INTEGER, COLOR INTEGER, FONTCOLOR "
                         "INTEGER, FONTCHARSET INTEGER, FONTNAME VARCHAR(100), FONTSTYLE VARCHAR(10), WIDTH DOUBLE "
                         "PRECISION, CURRENT_ACTION VARCHAR(255), FONTSIZE DOUBLE PRECISION, N_BMP INTEGER, N_PP "
                         "INTEGER, VISIBLE CHAR(1)"));
    table(QStringLiteral("PRIBOR_SUB_KIND"),
          QStringLiteral("SUB_KIND VARCHAR(20) NOT NULL PRIMARY KEY, NAME_PSK VARCHAR(255), GR_KIND VARCHAR(20)"));
    // The pair is not declared unique, so a query that joins through this table may return a row
    // twice if a pair is repeated.
    table(QStringLiteral("TAG_KIND"), QStringLiteral("TAG INTEGER NOT NULL, KIND INTEGER NOT NULL"));
    index(QStringLiteral("TAG_KIND"), QStringLiteral("TAG"));
    // A table without a key: nothing in its definition limits it to a single row.
    table(QStringLiteral("REPL_INI"), QStringLiteral("TIME_ TIMESTAMP"));
    // Indexes of the tree's joins on a large MAIN.
    out << QStringLiteral("CREATE INDEX IF NOT EXISTS MAIN_I_CP ON MAIN (CP, KIND)");
    // The index on CP and KIND cannot serve a search by KIND alone well, because KIND is its
    // second column; hence this one. Both columns must come with MAIN itself, since kMainColumns
    // does not add them.
    out << QStringLiteral("CREATE INDEX IF NOT EXISTS MAIN_I_KIND ON MAIN (KIND)");
    return out;
}
