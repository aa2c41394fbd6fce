/*
 * Keeps a table of C++ procedures under upper-case names and calls them as if they were stored
 * packages. A call on TOraclePackage builds "PACKAGE.NAME", looks it up and runs what it finds on
 * the object's session. Both lookup and registration change the name to upper case, so callers may
 * use either.
 */
#include "platform/db/OraclePackage.h"

#include "platform/db/OracleQuery.h"

#include <QHash>

namespace
{

QHash<QString, TStoredProcedure> &procedures()
{
    // Built on first use, so a procedure may be registered before this unit's own static objects
    // would have been initialised.
    static QHash<QString, TStoredProcedure> table = [] {
        QHash<QString, TStoredProcedure> t;
        // The client's name and address as the server's session list shows them.
        t.insert(QStringLiteral("DBMS_APPLICATION_INFO.SET_MODULE"),
                 [](TOracleSession &s, const QVariantList &p) -> QVariant {
                     if (s.Engine() == TDbEngine::PostgreSQL) {
                         TOracleQuery q;
                         q.Session = &s;
                         // The last argument false keeps the setting for the whole session, not
                         // just for the current transaction.
                         q.SetSQLText(QStringLiteral("SELECT set_config('application_name', :M, false)"));
                         QString m = p.value(0).toString();
                         if (!p.value(1).toString().isEmpty())
                             m += QLatin1Char(' ') + p.value(1).toString();
                         q.SetVariable(QStringLiteral("M"), m.left(63));
                         q.Execute();
                     }
                     return QVariant();
                 });
        t.insert(QStringLiteral("DBMS_APPLICATION_INFO.SET_CLIENT_INFO"),
                 [](TOracleSession &, const QVariantList &) -> QVariant { return QVariant(); });
        return t;
    }();
    return table;
}

} // namespace

void RegisterStoredProcedure(const QString &qualifiedName, TStoredProcedure procedure)
{
    // A second registration under the same name replaces the first, including the two entries
    // built in above.
    procedures().insert(qualifiedName.toUpper(), std::move(procedure));
}

bool StoredProcedureExists(const QString &qualifiedName)
{
    return procedures().contains(qualifiedName.toUpper());
}

TOraclePackage::TOraclePackage(QObject *owner) : QObject(owner) {}

QVariant TOraclePackage::callOn(TOracleSession *session, const QString &name, const QVariantList &parameters)
{
    // Checked before the lookup, so without a connection an unknown name also reports 3114, not
    // 6550.
    if (!session || !session->Connected())
        throw EOracleError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
    // An empty PackageName leaves the bare name as the key, without a dot.
    const QString qualified =
        (PackageName.isEmpty() ? name : PackageName + QLatin1Char('.') + name).toUpper();
    const auto it = procedures().constFind(qualified);
    if (it == procedures().cend())
        throw EOracleError(
            6550, QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(qualified));
    return (*it)(*session, parameters);
}

int TOraclePackage::CallIntegerFunction(const QString &functionName, const QVariantList &parameters)
{
    const QVariant v = callOn(Session, functionName, parameters);
    // A procedure that returns no value counts as 0, so the caller cannot tell it from a real
    // zero.
    return v.isNull() ? 0 : v.toInt();
}

void TOraclePackage::CallProcedure(const QString &procedureName, const QVariantList &parameters)
{
    callOn(Session, procedureName, parameters);
}
