/*
 * Keeps the numbered structure scripts in one in-memory list and turns them into SQL that
 * PostgreSQL or SQLite can run. A script's neutral statements first lose the guarded objects the
 * database already has, then are translated for the engine, and get their SCRIPT_HISTORY inserts
 * appended. The runner executes the result in one transaction, so a script's records and its
 * objects appear together or not at all. Those records are what a later run consults to decide
 * whether a script is still missing. The same statements, matched by regular expressions, also
 * answer which tables, views and sequences belong to the structure.
 */
#include "platform/db/DbSchema.h"

#include "platform/db/DbHelpers.h"
#include "platform/db/OracleQuery.h"

#include <QRegularExpression>
#include <algorithm>

namespace
{

// Update numbers the base structure stands for: everything the editor's
// connection step asks for.
const QList<int> baseRecords = {0, 66, 75, 77, 80, 83, 91, 93, 96, 110, 115, 121, 124, 126, 128, 129};

// The order counts: a table precedes its indexes, its rows and the views that read it. These
// CREATE TABLE statements carry no IF NOT EXISTS, so running the script again over its own tables
// fails and rolls back; the SCRIPT_HISTORY records keep the startup pass from doing that.
QStringList baseStatements()
{
    return {
        "CREATE TABLE SCRIPT_HISTORY (SCRIPT_VERSION VARCHAR(100) NOT NULL, DATE_TIME TIMESTAMP)",
        "CREATE INDEX SCRIPT_HISTORY_I1 ON SCRIPT_HISTORY (SCRIPT_VERSION)",
        "CREATE VIEW DUAL AS SELECT CAST('X' AS VARCHAR(1)) AS DUMMY",
        // Users and rights
        "CREATE TABLE USER_PSW (TABNUM INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), PWD VARCHAR(64), "
        "IPADR VARCHAR(255), WENABLED CHAR(1) DEFAULT 'T', GROUPID INTEGER, ALLNAME VARCHAR(255), IP "
        "VARCHAR(64))",
        "CREATE SEQUENCE S_TABNUM",
        "CREATE TABLE USER_G_P (USER_GROUP INTEGER NOT NULL, USER_PROP INTEGER NOT NULL, "
        "PRIMARY KEY (USER_GROUP, USER_PROP))",
        "CREATE TABLE USER_G_ME (USER_GROUP INTEGER NOT NULL, USER_MNM INTEGER NOT NULL)",
        "CREATE INDEX USER_G_ME_I1 ON USER_G_ME (USER_GROUP)",
        "CREATE TABLE SYS_PARA (NAME_ VARCHAR(30) NOT NULL PRIMARY KEY, VALUE_ VARCHAR(255))",
        // Scheme storage
        "CREATE TABLE MAP (IDMNEMO INTEGER NOT NULL PRIMARY KEY, MNM_NAME VARCHAR(100), NUM INTEGER, "
        "LONG_NAME VARCHAR(255), MENU1 VARCHAR(100), MENU2 VARCHAR(100), COLOR INTEGER, FONT_COLOR INTEGER, "
        "SCALE INTEGER, WIDTH INTEGER, HEIGHT INTEGER, DATE_TIME TIMESTAMP, F_SHOW CHAR(1), TOPO_STAT "
        "CHAR(1), "
        "STREAM BLOB, TOPOLOGY BLOB, LOCK_USER VARCHAR(60), LOCK_COMP VARCHAR(100))",
        "CREATE SEQUENCE S_IDMNEMO",
        "CREATE TABLE MNEMO (IDMNEMO INTEGER NOT NULL, LAYER INTEGER, TAG INTEGER, X INTEGER, Y INTEGER, "
        "WIDTH INTEGER, HEIGHT INTEGER, NAME VARCHAR(100), F_NAME VARCHAR(255), TMA1 VARCHAR(20), TMA2 "
        "VARCHAR(20), "
        "SIZE_ INTEGER, CAPTION VARCHAR(255), POINTS CLOB, URI INTEGER)",
        "CREATE INDEX MNEMO_I1 ON MNEMO (IDMNEMO)",
        "CREATE TABLE MAPWEB (IDMNEMO INTEGER NOT NULL PRIMARY KEY, MNEMO_IMG BLOB)",
        "CREATE TABLE MAPGIS (FNAME VARCHAR(255) NOT NULL, FCOD BLOB, FDATE_TIME TIMESTAMP)",
        "CREATE INDEX MAPGIS_I1 ON MAPGIS (FNAME)",
        "CREATE TABLE BMP (NAME VARCHAR(255) NOT NULL, LONGBMP BLOB, DATE_TIME TIMESTAMP, EXPLAIN "
        "VARCHAR(255))",
        "CREATE INDEX BMP_I1 ON BMP (NAME)",
        "CREATE TABLE TOPO_NODES (IDMNEMO INTEGER NOT NULL)",
        "CREATE TABLE TOPO_LINKS (IDMNEMO INTEGER NOT NULL)",
        "CREATE TABLE PROGRAMMEXE (PRNAME VARCHAR(100) NOT NULL PRIMARY KEY, PRDATE_TIME TIMESTAMP)",
        "CREATE TABLE SRV (MAIN INTEGER, SECOND INTEGER, RO INTEGER)",
        // The roles of the servers: the first is main, the second mirrors it
        // (usable while SECOND is 0 or more), none is read-only.
        "INSERT INTO SRV (MAIN, SECOND, RO) VALUES (0, 1, -1)",
        "CREATE TABLE CUSTOM_LIBS (LIB_ID INTEGER NOT NULL PRIMARY KEY, LIB_NAME VARCHAR(100))",
        "CREATE TABLE CUSTOM_COMP (CUSTOM_TAG INTEGER NOT NULL PRIMARY KEY, LIB_ID INTEGER, COMP_NAME "
        "VARCHAR(100), "
        "PAINT_SCRIPT CLOB, KIND_FLAGS INTEGER)",
        // Journal and telemetry addresses
        "CREATE TABLE ACTION (TMA VARCHAR(20), PAR_VALUE DOUBLE PRECISION, PAR_ACTION INTEGER, PAR_COLOR "
        "INTEGER, "
        "TABNUM INTEGER, PAR_DATE_TIME TIMESTAMP)",
        "CREATE TABLE ACT_CMNT (TMA VARCHAR(20), PAR_VALUE INTEGER, PAR_DATE_TIME TIMESTAMP, CMNT "
        "VARCHAR(255), "
        "CMNT_TAG INTEGER)",
        "CREATE TABLE ON_LINE (GATE_ID VARCHAR(30), RETURN_ VARCHAR(255))",
        "CREATE TABLE LEGAL_TMA (CP INTEGER NOT NULL, TYPE INTEGER NOT NULL, RANGE_MIN INTEGER, RANGE_MAX "
        "INTEGER)",
        "CREATE TABLE MAIN (TMA VARCHAR(20) NOT NULL PRIMARY KEY, NAME VARCHAR(255), CP INTEGER, H_CP "
        "INTEGER, "
        "KIND INTEGER, ID_OBJECT INTEGER, DATE_SHIELD TIMESTAMP, ACT_TIME TIMESTAMP)",
        "CREATE TABLE CIM_NAME_CP (CP INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255), DIVISION INTEGER, "
        "ID_CIM_RG INTEGER, ID_CIM_OBJ INTEGER, CIM_CODE VARCHAR(100))",
        "CREATE VIEW CIM_NAME_CP_V AS SELECT CP, NAME, DIVISION, ID_CIM_RG, ID_CIM_OBJ, CIM_CODE FROM "
        "CIM_NAME_CP",
    };
}

// The CIM classifiers beside the power objects of the base structure; a
// script of its own, so databases made before it receive the tables too. A
// dispatch database may hold them already without the record: the script
// then only records itself.
QStringList cimStatements()
{
    QStringList out = {
        "CREATE TABLE IF NOT EXISTS CIM_BASEVOLTAGE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255), "
        "CIM_CODE "
        "VARCHAR(100), VOLTAGE DOUBLE PRECISION, NPP INTEGER)",
        "CREATE TABLE IF NOT EXISTS CIM_EQUIPMENT (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255), ID_TE "
        "INTEGER, "
        "CIM_CODE VARCHAR(100), CIM_PROFILE VARCHAR(255), NPP INTEGER)",
    };
    // These three classifiers share one column layout, so only the table name varies.
    for (const char *table : {"CIM_TYPE_EQUIPMENT", "CIM_TYPE_FG", "CIM_OBJECT"})
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                              "VARCHAR(255), CIM_CODE "
                              "VARCHAR(100), NPP INTEGER)")
                   .arg(QLatin1String(table));
    return out;
}

// The list is built on the first call and handed out by reference, so registering or dropping a
// script changes what every later caller sees. The entries must stay sorted by number, because
// scripts are applied in list order and a later one may alter tables an earlier one created.
QList<TSchemaScript> &registry()
{
    // One script per update, by increasing number; each writes its own number.
    static QList<TSchemaScript> scripts = {
        {0, baseRecords, baseStatements()},
        {CIMTablesUpdate, {CIMTablesUpdate}, cimStatements()},
        {TelemetryTablesUpdate, {TelemetryTablesUpdate}, TelemetryTablesStatements()},
        {ComputedParamsUpdate, {ComputedParamsUpdate}, ComputedParamsStatements()},
        {AddressingTablesUpdate, {AddressingTablesUpdate}, AddressingTablesStatements()},
        {LinksTablesUpdate, {LinksTablesUpdate}, LinksTablesStatements()},
        {HourValuesUpdate, {HourValuesUpdate}, HourValuesStatements()},
        {PassportTablesUpdate, {PassportTablesUpdate, 62, 64, 65, 85}, PassportTablesStatements()},
        {DispatchNamesUpdate, {DispatchNamesUpdate}, DispatchNamesStatements()},
        {ReportSettingsUpdate, {ReportSettingsUpdate}, ReportSettingsStatements()},
        {SettingsTablesUpdate, {SettingsTablesUpdate}, SettingsTablesStatements()},
        {GeneratorTablesUpdate, {GeneratorTablesUpdate}, GeneratorTablesStatements()},
        {TextColumnsUpdate, {TextColumnsUpdate}, TextColumnsStatements()},
    };
    return scripts;
}

// Group 1 is the table name. The optional guard has to be part of the pattern: without it "CREATE
// TABLE IF NOT EXISTS LAYERS" would yield IF instead of LAYERS.
const QRegularExpression &createTableRe()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([A-Za-z_][A-Za-z0-9_$#]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Group 1 is the name and group 3 the start number, empty when no START WITH is given. The pattern
// is anchored at the end, so a sequence with further options, or one already written with IF NOT
// EXISTS, does not match and is passed on untranslated. Scripts therefore write the plain form,
// and the translation adds the guard.
const QRegularExpression &createSequenceRe()
{
    static const QRegularExpression re(
        QStringLiteral(
            "^\\s*CREATE\\s+SEQUENCE\\s+([A-Za-z_][A-Za-z0-9_$#]*)(\\s+START\\s+WITH\\s+(\\d+))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &createViewRe()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*CREATE\\s+VIEW\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([A-Za-z_][A-Za-z0-9_$#]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "CREATE VIEW IF NOT EXISTS name AS ...": PostgreSQL has no such form.
const QRegularExpression &createViewIfRe()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*CREATE\\s+VIEW\\s+IF\\s+NOT\\s+EXISTS\\s+([A-Za-z_][A-Za-z0-9_$#]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "ALTER TABLE t ADD COLUMN IF NOT EXISTS c ...": SQLite has no such form.
const QRegularExpression &addColumnIfRe()
{
    // Group 1 is the table and group 2 the column; the session form of SchemaStatements needs both
    // to look the column up.
    static const QRegularExpression re(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+([A-Za-z_][A-Za-z0-9_$#]*)\\s+ADD\\s+COLUMN\\s+IF\\s+NOT\\s+"
                       "EXISTS\\s+([A-Za-z_][A-Za-z0-9_$#]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "ALTER TABLE t ALTER COLUMN c TYPE ...": a column of an embedded database
// holds any length whatever its declared width, so only PostgreSQL needs it.
const QRegularExpression &alterColumnTypeRe()
{
    // The pattern stops after ALTER COLUMN, so it matches any such change, not just TYPE, and
    // SQLite is sent none of them.
    static const QRegularExpression re(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+[A-Za-z_][A-Za-z0-9_$#]*\\s+ALTER\\s+COLUMN\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The statement without its guard, for the engine that lacks the form.
QString unguarded(const QString &st, TDbEngine engine)
{
    // The leading blanks belong to the match, so "CREATE VIEW IF NOT EXISTS V" becomes "CREATE
    // VIEW V" with a single space left.
    static const QRegularExpression guard(QStringLiteral("\\s+IF\\s+NOT\\s+EXISTS\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (engine == TDbEngine::PostgreSQL && createViewIfRe().match(st).hasMatch())
        return QString(st).replace(guard, QString());
    if (engine == TDbEngine::SQLite && addColumnIfRe().match(st).hasMatch())
        return QString(st).replace(guard, QString());
    // Everything else keeps its guard: SQLite accepts it on views, PostgreSQL on added columns,
    // and both on tables and indexes.
    return st;
}

} // namespace

QString UpdateName(int number)
{
    // Padded with zeros to five digits: 66 gives UPDATE_00066. The fixed width lets UpdateRecorded
    // search by prefix without 13 also finding 130, since UPDATE_00013 does not begin
    // UPDATE_00130.
    return QStringLiteral("UPDATE_%1").arg(number, 5, 10, QLatin1Char('0'));
}

QString UpdateFileName(int number)
{
    return UpdateName(number) + QLatin1String(".sql");
}

// A script with the same number is replaced, not doubled, and sorting restores the order in which
// scripts are applied. Any pointer obtained earlier from SchemaScriptFor may dangle after this
// call.
void RegisterSchemaScript(const TSchemaScript &script)
{
    auto &r = registry();
    r.erase(
        std::remove_if(r.begin(), r.end(), [&](const TSchemaScript &s) { return s.Number == script.Number; }),
        r.end());
    r.append(script);
    std::sort(r.begin(), r.end(),
              [](const TSchemaScript &a, const TSchemaScript &b) { return a.Number < b.Number; });
}

void UnregisterSchemaScript(int number)
{
    // The base structure cannot be dropped; asking for it is silently ignored, as is a number that
    // nothing is registered under.
    if (number == 0)
        return;
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const TSchemaScript &s) { return s.Number == number; }),
            r.end());
}

QList<TSchemaScript> SchemaScripts()
{
    // Returned by value, so later registrations do not change the list a caller holds.
    return registry();
}

// Matches the script's own number or any number it records: 62 finds the passport script 138, and
// 66 finds the base. The pointer leads into the registry itself, so it should be used at once and
// not kept across a registration or removal.
const TSchemaScript *SchemaScriptFor(int updateNumber)
{
    for (const auto &s : registry())
        if (s.Number == updateNumber || s.Records.contains(updateNumber))
            return &s;
    return nullptr;
}

QStringList SchemaStatements(const TSchemaScript &script, TDbEngine engine)
{
    QStringList out;
    static const QRegularExpression function(QStringLiteral("^\\s*CREATE\\s+OR\\s+REPLACE\\s+FUNCTION\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString &st : script.Statements) {
        // An embedded database registers the server's functions on the connection.
        if (engine == TDbEngine::SQLite &&
            (function.match(st).hasMatch() || alterColumnTypeRe().match(st).hasMatch()))
            continue;
        // Sequences are handled before the other rewriting because on SQLite one statement becomes
        // two.
        const auto seq = createSequenceRe().match(st);
        if (seq.hasMatch()) {
            const QString start = seq.captured(3).isEmpty() ? QStringLiteral("1") : seq.captured(3);
            if (engine == TDbEngine::PostgreSQL) {
                out << QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1 START WITH %2")
                           .arg(seq.captured(1), start);
            } else {
                // SQLite has no sequences, so each one is a row of MNEMO_SEQUENCE. The table is
                // created along with every sequence, since any of them may be the first in the
                // file.
                out << QStringLiteral("CREATE TABLE IF NOT EXISTS MNEMO_SEQUENCE (NAME VARCHAR(30) NOT NULL "
                                      "PRIMARY KEY, LAST_VALUE INTEGER NOT NULL)");
                // LAST_VALUE holds the number before the first one to be given out: START WITH 100
                // stores 99, and no start stores 0. OR IGNORE keeps an existing row, so repeating
                // the script does not set the numbering back.
                out << QStringLiteral(
                           "INSERT OR IGNORE INTO MNEMO_SEQUENCE (NAME, LAST_VALUE) VALUES ('%1', %2)")
                           .arg(seq.captured(1).toUpper())
                           .arg(start.toLongLong() - 1);
            }
            continue;
        }
        QString s = unguarded(st, engine);
        if (engine == TDbEngine::PostgreSQL) {
            // Whole upper-case words only, so a name such as LONGBMP is untouched. The word is
            // replaced wherever it stands in the statement, so no column may be named BLOB or
            // CLOB.
            static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"));
            static const QRegularExpression clob(QStringLiteral("\\bCLOB\\b"));
            s.replace(blob, QStringLiteral("BYTEA"));
            s.replace(clob, QStringLiteral("TEXT"));
        }
        out << s;
    }
    // The script's own number is added when its author left it out; otherwise scriptRecorded would
    // keep finding it missing and the script would run at every start.
    QList<int> records = script.Records;
    if (!records.contains(script.Number))
        records.prepend(script.Number);
    // One row per update: the passport script writes five, for 138, 62, 64, 65 and 85.
    for (int r : records)
        out << QStringLiteral("INSERT INTO SCRIPT_HISTORY (SCRIPT_VERSION, DATE_TIME) VALUES ('%1', %2)")
                   .arg(UpdateName(r), ServerTimeSql(engine));
    // This mark has no UPDATE_ prefix, so UpdateRecorded cannot find it and it plays no part in
    // deciding whether the base is missing.
    if (script.Number == 0)
        out << QStringLiteral(
                   "INSERT INTO SCRIPT_HISTORY (SCRIPT_VERSION, DATE_TIME) VALUES ('SHIFRPSWMD5', %1)")
                   .arg(ServerTimeSql(engine));
    return out;
}

QStringList SchemaStatements(const TSchemaScript &script, TOracleSession &session)
{
    // Works on a copy that keeps the number and the records, so a script whose objects all exist
    // already still gets recorded.
    TSchemaScript present = script;
    present.Statements.clear();
    // Existence is judged before any statement of the script has run. A column that the same
    // script's CREATE TABLE brings is thus not seen here, and must not be added again further
    // down.
    for (const QString &st : script.Statements) {
        const auto view = createViewIfRe().match(st);
        if (view.hasMatch() && session.Engine() == TDbEngine::PostgreSQL &&
            EngineTableExists(session, view.captured(1)))
            continue;
        const auto column = addColumnIfRe().match(st);
        if (column.hasMatch() && session.Engine() == TDbEngine::SQLite) {
            // The session's dictionary views may not exist yet in a new file.
            TOracleQuery q;
            q.Session = &session;
            // A table that does not exist yet gives no rows here, so its column statement is kept.
            // Both sides are upper-cased to compare names without regard to case.
            q.SetSQLText(QStringLiteral("SELECT 1 FROM pragma_table_info(:T) WHERE UPPER(name) = :C"));
            q.SetVariable(QStringLiteral("T"), column.captured(1).toUpper());
            q.SetVariable(QStringLiteral("C"), column.captured(2).toUpper());
            q.Execute();
            if (!q.Eof())
                continue;
        }
        present.Statements << st;
    }
    return SchemaStatements(present, session.Engine());
}

namespace
{

// One missing number is enough for the whole script to count as missing, even if its other updates
// are recorded.
bool scriptRecorded(TOracleSession &session, const TSchemaScript &script)
{
    if (!UpdateRecorded(session, script.Number))
        return false;
    for (int r : script.Records)
        if (!UpdateRecorded(session, r))
            return false;
    return true;
}

// Runs a script in one transaction and commits; with UnlessRecorded, only
// when its updates are still not all recorded once the write lock is held.
bool runSchemaScript(TOracleSession &session, const TSchemaScript &script, bool unlessRecorded)
{
    // Begins before the check below, so the answer stays valid until the commit. It stands outside
    // the try: if it fails, there is nothing to roll back.
    session.beginWrite();
    try {
        if (unlessRecorded && scriptRecorded(session, script)) {
            // Another program brought the script in the meantime; the rollback just ends the
            // transaction, and false tells the caller not to count it.
            session.Rollback();
            return false;
        }
        for (const QString &st : SchemaStatements(script, session)) {
            TOracleQuery q;
            q.Session = &session;
            q.SetSQLText(st);
            q.Execute();
        }
        session.Commit();
    } catch (...) {
        // Reached for a failed commit as well as a failed statement. The caller gets the original
        // exception with the session out of the transaction.
        session.Rollback();
        throw;
    }
    return true;
}

} // namespace

void ApplySchemaScript(TOracleSession &session, const TSchemaScript &script)
{
    // Runs even if the script is already recorded; SCRIPT_HISTORY has no unique key, so its
    // records would then be there twice.
    runSchemaScript(session, script, false);
}

bool UpdateRecorded(TOracleSession &session, int updateNumber)
{
    // A new database has no history table yet. Asking first gives a plain "no", where a failing
    // select would abort an open PostgreSQL transaction.
    if (!EngineTableExists(session, QStringLiteral("SCRIPT_HISTORY")))
        return false;
    TOracleQuery q;
    q.Session = &session;
    q.SetSQLText(QStringLiteral("SELECT 1 FROM SCRIPT_HISTORY WHERE SCRIPT_VERSION LIKE :V"));
    // The trailing % also accepts a record with something after the number, such as
    // UPDATE_00066.sql.
    q.SetVariable(QStringLiteral("V"), UpdateName(updateNumber) + QLatin1Char('%'));
    q.Execute();
    return !q.Eof();
}

int ApplyMissingSchemaScripts(TOracleSession &session)
{
    int count = 0;
    // Every script commits on its own. If one fails, the exception ends the loop, the scripts
    // before it stay applied, and the next call resumes at the failed one.
    for (const auto &script : registry()) {
        // Looked at first without the write lock, so that a whole database
        // costs no wait; what is missing is decided again holding it, since
        // another program may be laying out the same database.
        if (!scriptRecorded(session, script) && runSchemaScript(session, script, true))
            ++count;
    }
    return count;
}

namespace
{

// The names the scripts' statements of one kind create, upper case.
QStringList namesCreated(const QRegularExpression &created)
{
    // Read afresh from the registry on each call, so a newly registered script counts at once. The
    // pattern passed in must capture the name as its first group.
    QStringList names;
    for (const auto &script : registry())
        for (const QString &st : script.Statements) {
            const auto m = created.match(st);
            if (m.hasMatch())
                names << m.captured(1).toUpper();
        }
    return names;
}

} // namespace

QStringList SchemaTables()
{
    return namesCreated(createTableRe());
}

bool IsSchemaTable(const QString &name)
{
    // Blanks around the name and letter case are ignored: " map" is found as MAP. MNEMO_SEQUENCE
    // is not added to the list by the SQLite translation, since the neutral statements are what is
    // searched.
    return SchemaTables().contains(name.trimmed().toUpper());
}

QStringList SchemaViews()
{
    return namesCreated(createViewRe());
}

bool IsSchemaView(const QString &name)
{
    return SchemaViews().contains(name.trimmed().toUpper());
}

bool IsSchemaSequence(const QString &name)
{
    // Answers alike for both engines, although on SQLite a sequence is just a row, because the
    // scripts are asked and not the database.
    const QString n = name.trimmed().toUpper();
    for (const auto &script : registry())
        for (const QString &st : script.Statements) {
            const auto m = createSequenceRe().match(st);
            if (m.hasMatch() && m.captured(1).toUpper() == n)
                return true;
        }
    return false;
}
