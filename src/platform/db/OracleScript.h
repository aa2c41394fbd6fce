#pragma once

// Runs a script of several statements on a session, as SQL*Plus would: each
// statement ends with ";" at a line end or with a line holding only "/";
// "--" comments, REM and PROMPT lines are skipped; COMMIT and ROLLBACK act on
// the session. Every statement leaves a line in Output.

#include "platform/db/OracleSession.h"

#include <QObject>
#include <QStringList>
#include <functional>

class TOracleScript : public QObject
{
    Q_OBJECT
public:
    explicit TOracleScript(QObject *owner = nullptr);

    TOracleSession *Session = nullptr;
    QStringList Lines;
    bool ExitOnError = true;
    // Called after a failing statement, with its error text.
    std::function<void(TOracleScript *, const QString &)> OnError;
    QStringList Output;

    // True when every statement ran; the session is committed at the end.
    bool Execute();
    static QStringList SplitStatements(const QStringList &lines);
};
