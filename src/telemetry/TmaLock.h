#pragma once

// Every save of one parameter's tables (its definition, limits, formula,
// passport with its tables and albums) locks the parameter's MAIN row first:
// two users saving the same parameter then follow one another instead of
// leaving a mix of both.

#include <QString>

// Locks the row for the transaction of the main session (opening it when none
// is open); nothing while writing is switched off. Raises on a database error.
void LockParameterRow(const QString &tma);
