#pragma once

// The database structure of the program, in one place for both engines. It is
// a list of numbered structure scripts ("UPDATE_%05d"); each script records
// the update numbers it brings in SCRIPT_HISTORY, which is how the structure
// check knows what a database has. Statements are written once in a neutral
// dialect (BLOB, CLOB, CREATE SEQUENCE) and translated per engine.
// Later subsystems add their tables with RegisterSchemaScript.

#include "platform/db/OracleSession.h"

#include <QList>
#include <QStringList>

struct TSchemaScript {
    int Number = 0;         // update number of the script itself
    QList<int> Records;     // update numbers it writes to SCRIPT_HISTORY (its own included)
    QStringList Statements; // neutral dialect
};

// The update that brings the CIM classifier tables.
constexpr int CIMTablesUpdate = 130;
// The update that brings the telemetry definition tables.
constexpr int TelemetryTablesUpdate = 131;
// Its statements (neutral dialect; "IF NOT EXISTS" on every object).
QStringList TelemetryTablesStatements();
// The update that brings the limit tables of measured parameters and the
// numbering of connections.
constexpr int ComputedParamsUpdate = 132;
QStringList ComputedParamsStatements();
// The update that brings the signal addressing tables.
constexpr int AddressingTablesUpdate = 133;
QStringList AddressingTablesStatements();
// The update that brings the views the links between schemes read and the streets.
constexpr int LinksTablesUpdate = 136;
QStringList LinksTablesStatements();
// The update that brings the passport tables (and records the dispatch
// database's passport updates 62, 64, 65 and 85).
constexpr int PassportTablesUpdate = 138;
QStringList PassportTablesStatements();
// The update that brings the abbreviations of dispatch names, the substation
// directory and the numbering of new control points.
constexpr int DispatchNamesUpdate = 140;
QStringList DispatchNamesStatements();
// The update that brings the stored print settings of the report form.
constexpr int ReportSettingsUpdate = 141;
QStringList ReportSettingsStatements();
// The update that brings the scheme kinds, the colour lists and the
// described rows of SYS_PARA.
constexpr int SettingsTablesUpdate = 142;
QStringList SettingsTablesStatements();
// The update that brings the address generator's CIM key signals and nodes.
constexpr int GeneratorTablesUpdate = 143;
QStringList GeneratorTablesStatements();
// The highest update this program knows: a new update script moves it.
// The hour sheet, archives, hand input and placard tables of the values dialogs.
constexpr int HourValuesUpdate = 137;
QStringList HourValuesStatements();

// The update that lets the journal comments, the formulas with their comments
// and the parameter notes hold text of any length on every engine.
constexpr int TextColumnsUpdate = 146;
QStringList TextColumnsStatements();

constexpr int LatestSchemaUpdate = TextColumnsUpdate;

// Widths in characters of the passport's text columns, the same on every
// engine: the editors refuse longer text, naming the width.
constexpr int PassportValueWidth = 4000; // PROP_VALUE, PROP_DEF_VALUE, title VALUE
constexpr int PassportListWidth = 4000;  // PRIBOR_PROPERTY.LIST
constexpr int AlbumCaptionWidth = 255;   // PRIBOR_BMP.CAPTION
constexpr int AlbumCommentWidth = 4000;  // PRIBOR_BMP.COMMENTAR

// "UPDATE_%05d" of an update number, and the script's file name.
QString UpdateName(int number);
QString UpdateFileName(int number);

void RegisterSchemaScript(const TSchemaScript &script);
// Drops a registered script (not the base one).
void UnregisterSchemaScript(int number);
// All scripts by increasing number, the base structure first.
QList<TSchemaScript> SchemaScripts();
// The built-in script that records an update number; nullptr when none does.
const TSchemaScript *SchemaScriptFor(int updateNumber);

// The statements of a script for an engine, its SCRIPT_HISTORY inserts last.
// A view or a column "IF NOT EXISTS" that an engine cannot guard itself is
// written plainly here; the session form drops it where it exists.
QStringList SchemaStatements(const TSchemaScript &script, TDbEngine engine);
QStringList SchemaStatements(const TSchemaScript &script, TOracleSession &session);
// Runs a script in one transaction and commits; raises EOracleError (rolled back).
void ApplySchemaScript(TOracleSession &session, const TSchemaScript &script);
// Runs every built-in script whose updates are not all recorded, as found
// again inside its own write transaction (on an embedded database holding
// the write lock, so that two programs laying out one database bring each
// script once); the number run here.
int ApplyMissingSchemaScripts(TOracleSession &session);
// Whether an update is recorded in SCRIPT_HISTORY of the session's database.
bool UpdateRecorded(TOracleSession &session, int updateNumber);

// Tables, views and sequences the structure defines: the fixed list
// concatenated identifiers are checked against.
QStringList SchemaTables();
bool IsSchemaTable(const QString &name);
// Views are read, never written to.
QStringList SchemaViews();
bool IsSchemaView(const QString &name);
bool IsSchemaSequence(const QString &name);
