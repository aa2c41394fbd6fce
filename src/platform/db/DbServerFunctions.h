#pragma once

// Functions of the dispatch server that statements call inline: the step of
// the hour sheet, an archive time cut down to a whole step, and the letters
// of a quality word. PostgreSQL gets them from the structure script; an
// embedded database has them registered on every connection. Both forms of
// each function are written side by side in DbServerFunctions.cpp.

#include <QStringList>

struct sqlite3;

// "CREATE OR REPLACE FUNCTION" statements of the structure script (PostgreSQL only).
QStringList ServerFunctionStatements();
void RegisterSqliteServerFunctions(sqlite3 *handle);

// The rules themselves, as the SQLite functions apply them.
// Letters of the legend (Н, Ф, К, С, П) for the quality bits 0, 1, 4, 5, 6.
QString QualityLetters(qint64 quality);
// The server's step of the hour sheet, in days.
constexpr double DefaultHourDelta = 1.0 / 24;
