#pragma once

// The dispatch server's procedures the telemetry commands call: the refresh
// of a parameter, of interlocking and of limits (the server's work, here they
// do nothing), and COUNT_ONE_BALANS, the value of a computed parameter from
// its stored program over the current values of MAIN.

#include <QHash>
#include <QList>
#include <QString>

#include <stdexcept>

void RegisterTelemetryProcedures();

// One BALANS row.
struct TProgramRow {
    QString TMA;      // a referenced parameter, or empty
    QString Digit;    // a number (jump distance, type flag), or empty
    QString Sign;
};

// A failed evaluation, with the error letter the server records (Z, T, E, N, F, B).
class EFormulaEval : public std::runtime_error
{
public:
    EFormulaEval(char letter, const QString &text);
    char Letter;
};

// Runs a program; Values gives the current value of each referenced parameter.
double EvaluateProgram(const QList<TProgramRow> &Program, const QHash<QString, double> &Values);
