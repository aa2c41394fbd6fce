#pragma once

// Stored packages the program calls, as C++ procedures of the layer registered
// by "PACKAGE.PROCEDURE"; they run on the calling session, in its transaction.

#include "platform/db/OracleSession.h"

#include <QObject>
#include <QVariant>
#include <functional>

using TStoredProcedure = std::function<QVariant(TOracleSession &, const QVariantList &)>;

void RegisterStoredProcedure(const QString &qualifiedName, TStoredProcedure procedure);
bool StoredProcedureExists(const QString &qualifiedName);

class TOraclePackage : public QObject
{
    Q_OBJECT
public:
    explicit TOraclePackage(QObject *owner = nullptr);

    TOracleSession *Session = nullptr;
    QString PackageName;

    // Raise EOracleError for an unknown procedure or a session not logged on.
    virtual int CallIntegerFunction(const QString &functionName, const QVariantList &parameters);
    virtual void CallProcedure(const QString &procedureName, const QVariantList &parameters);

protected:
    QVariant callOn(TOracleSession *session, const QString &name, const QVariantList &parameters);
};
