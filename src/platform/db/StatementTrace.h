#pragma once

// A trace of the statements the queries send: when set, the hook gets each
// statement's session and text before it runs (tests and diagnostics).

#include <QString>

#include <functional>

class TOracleSession;

extern std::function<void(const TOracleSession *, const QString &)> StatementTrace;
