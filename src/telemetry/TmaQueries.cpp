/*
 * Puts together the SQL of the parameter picker and binds its keys; running the query is left to
 * the caller. TreeChildrenSql and ListSql choose a statement by node kind and display mode and
 * report what kind of node the rows become. The small builders above them take the keys from the
 * node's path and, where a tag applies, append kindFilter's condition. The public builders drop
 * the query's old variables first, so one query object can serve several statements in turn.
 */
#include "telemetry/TmaQueries.h"

#include "platform/db/OracleQuery.h"

#include <limits>

namespace
{

// The kind filter of a tag; empty without a tag (a tag that is no integer
// filters everything out: it has no TAG_KIND rows).
QString kindFilter(TOracleQuery &Q, const QString &Column, const QString &Tag)
{
    // Binds TAG as a side effect. Callers build the text as the argument of SetSQLText, so TAG is
    // set before the text is, and the binding has to survive that call.
    if (Tag.isEmpty())
        return QString();
    int tag = 0;
    if (!TagValue(Tag, tag))
        return QStringLiteral(" AND 1=0");
    Q.SetVariable(QStringLiteral("TAG"), tag);
    return QStringLiteral(" AND %1 IN (SELECT KIND FROM TAG_KIND WHERE TAG=:TAG)").arg(Column);
}

// An empty key, as on a path without that level, counts as no number as well, so the variable is
// bound in any case.
void bindInt(TOracleQuery &Q, const char *Name, const QString &Key)
{
    bool ok = false;
    const qint64 v = Key.trimmed().toLongLong(&ok);
    // A key that is no number matches no row.
    Q.SetVariable(QString::fromLatin1(Name), ok ? v : std::numeric_limits<qint64>::min());
}

void divisionsSql(TOracleQuery &Q, const QString &Tag)
{
    Q.SetSQLText(QStringLiteral("SELECT NAME, DIVISION ADR FROM NAME_DIVISION WHERE DIVISION IN "
                                "(SELECT NAME_CP.DIVISION FROM NAME_CP, MAIN WHERE NAME_CP.CP = MAIN.CP") +
                 kindFilter(Q, QStringLiteral("MAIN.KIND"), Tag) + QStringLiteral(") ORDER BY NAME"));
}

// Takes no tag: the kind nodes above were already filtered by kindsSql.
void divisionsOfKindSql(TOracleQuery &Q, const QString &Kind)
{
    Q.SetSQLText(QStringLiteral("SELECT NAME, DIVISION ADR FROM NAME_DIVISION WHERE DIVISION IN "
                                "(SELECT NAME_CP.DIVISION FROM NAME_CP, MAIN WHERE NAME_CP.CP = MAIN.CP "
                                "AND MAIN.KIND = :KIND) ORDER BY NAME"));
    bindInt(Q, "KIND", Kind);
}

// The joins drop kinds whose parameters belong to no known control point or division, which would
// open to an empty level.
void kindsSql(TOracleQuery &Q, const QString &Tag)
{
    Q.SetSQLText(QStringLiteral("SELECT NAME, KIND ADR FROM NAME_KND WHERE KIND IN "
                                "(SELECT MAIN.KIND FROM MAIN, NAME_CP, NAME_DIVISION WHERE MAIN.CP = NAME_CP.CP "
                                "AND NAME_CP.DIVISION = NAME_DIVISION.DIVISION)") +
                 kindFilter(Q, QStringLiteral("KIND"), Tag) + QStringLiteral(" ORDER BY KIND"));
}

void kindsOfCPSql(TOracleQuery &Q, const QString &CP, const QString &Tag)
{
    Q.SetSQLText(QStringLiteral("SELECT NAME, KIND ADR FROM NAME_KND WHERE KIND IN "
                                "(SELECT KIND FROM MAIN WHERE MAIN.CP = :CP)") +
                 kindFilter(Q, QStringLiteral("KIND"), Tag) + QStringLiteral(" ORDER BY KIND"));
    bindInt(Q, "CP", CP);
}

// WHERE 1=1 lets the filter, which begins with AND, be appended or left out. Inside the subquery
// KIND is MAIN's column.
void cpsSql(TOracleQuery &Q, const QString &Division, const QString &Tag)
{
    Q.SetSQLText(QStringLiteral("SELECT NAME, CP ADR FROM NAME_CP WHERE DIVISION = :DIVISION AND CP IN "
                                "(SELECT CP FROM MAIN WHERE 1=1") +
                 kindFilter(Q, QStringLiteral("KIND"), Tag) + QStringLiteral(") ORDER BY NAME"));
    bindInt(Q, "DIVISION", Division);
}

void cpsOfKindSql(TOracleQuery &Q, const QString &Division, const QString &Kind)
{
    Q.SetSQLText(QStringLiteral("SELECT NAME, CP ADR FROM NAME_CP WHERE DIVISION = :DIVISION AND CP IN "
                                "(SELECT CP FROM MAIN WHERE KIND = :KIND) ORDER BY NAME"));
    bindInt(Q, "DIVISION", Division);
    bindInt(Q, "KIND", Kind);
}

// Addresses break ties between equal names, so the order stays the same from one load to the next.
void paramsSql(TOracleQuery &Q, const QString &CP, const QString &Kind)
{
    Q.SetSQLText(
        QStringLiteral("SELECT NAME, TMA ADR FROM MAIN WHERE CP = :CP AND KIND = :KIND ORDER BY NAME, TMA"));
    bindInt(Q, "CP", CP);
    bindInt(Q, "KIND", Kind);
}

// Spans the control point's kinds, so unlike paramsSql it has to apply the tag itself.
void paramsOfCPSql(TOracleQuery &Q, const QString &CP, const QString &Tag)
{
    Q.SetSQLText(QStringLiteral("SELECT NAME, TMA ADR FROM MAIN WHERE CP = :CP") +
                 kindFilter(Q, QStringLiteral("KIND"), Tag) + QStringLiteral(" ORDER BY NAME, TMA"));
    bindInt(Q, "CP", CP);
}

} // namespace

// Value is overwritten even on failure, with 0, so the result has to be tested first. Surrounding
// spaces are ignored.
bool TagValue(const QString &Tag, int &Value)
{
    bool ok = false;
    Value = Tag.trimmed().toInt(&ok);
    return ok;
}

// Without byParams the levels run division, control point, kind, parameter; with it they run kind,
// division, control point, parameter. Path needs the keys of the levels already passed. A
// parameter node returns false and leaves ChildKind alone.
bool TreeChildrenSql(TOracleQuery &Q, bool byParams, int NodeKind, const TTmaPath &Path, const QString &Tag,
                     int &ChildKind)
{
    // Has to come before the builders, since kindFilter binds TAG while the text is being made.
    Q.DeleteVariables();
    if (!byParams) {
        switch (NodeKind) {
        case tnRoot:
            divisionsSql(Q, Tag);
            ChildKind = tnDivision;
            return true;
        case tnDivision:
            cpsSql(Q, Path.Division, Tag);
            ChildKind = tnCP;
            return true;
        case tnCP:
            kindsOfCPSql(Q, Path.CP, Tag);
            ChildKind = tnKind;
            return true;
        case tnKind:
            paramsSql(Q, Path.CP, Path.Kind);
            ChildKind = tnParam;
            return true;
        }
        return false;
    }
    switch (NodeKind) {
    case tnRoot:
        kindsSql(Q, Tag);
        ChildKind = tnKind;
        return true;
    case tnKind:
        divisionsOfKindSql(Q, Path.Kind);
        ChildKind = tnDivision;
        return true;
    case tnDivision:
        cpsOfKindSql(Q, Path.Division, Path.Kind);
        ChildKind = tnCP;
        return true;
    case tnCP:
        paramsSql(Q, Path.CP, Path.Kind);
        ChildKind = tnParam;
        return true;
    }
    return false;
}

bool ListSql(TOracleQuery &Q, bool byParams, int NodeKind, const TTmaPath &Path, const QString &Tag,
             int &ChildKind)
{
    Q.DeleteVariables();
    switch (NodeKind) {
    case tnRoot:
    case tnDivision:
        return TreeChildrenSql(Q, byParams, NodeKind, Path, Tag, ChildKind);
    case tnCP:
        // The parameters directly, also where the tree puts kinds between.
        if (byParams)
            paramsSql(Q, Path.CP, Path.Kind);
        else
            paramsOfCPSql(Q, Path.CP, Tag);
        ChildKind = tnParam;
        return true;
    case tnKind:
        // With byParams a kind stands right below the root and lists divisions; otherwise it is
        // the last level above the parameters.
        if (byParams) {
            divisionsOfKindSql(Q, Path.Kind);
            ChildKind = tnDivision;
        } else {
            paramsSql(Q, Path.CP, Path.Kind);
            ChildKind = tnParam;
        }
        return true;
    }
    return false;
}

// Kept apart from AddressPlaceSql so that the caller can tell an unknown address from one the tag
// does not allow. The address is bound as text, not through bindInt.
void AddressExistsSql(TOracleQuery &Q, const QString &TMA)
{
    Q.DeleteVariables();
    Q.SetSQLText(QStringLiteral("SELECT TMA FROM MAIN WHERE TMA = :TMA"));
    Q.SetVariable(QStringLiteral("TMA"), TMA);
}

void AddressPlaceSql(TOracleQuery &Q, const QString &TMA, const QString &Tag)
{
    Q.DeleteVariables();
    Q.SetSQLText(QStringLiteral("SELECT MAIN.TMA, MAIN.CP, MAIN.KIND, NAME_CP.DIVISION "
                                "FROM MAIN, NAME_KND, NAME_CP, NAME_DIVISION WHERE MAIN.TMA = :TMA "
                                "AND MAIN.KIND = NAME_KND.KIND AND MAIN.CP = NAME_CP.CP "
                                "AND NAME_CP.DIVISION = NAME_DIVISION.DIVISION") +
                 kindFilter(Q, QStringLiteral("MAIN.KIND"), Tag));
    Q.SetVariable(QStringLiteral("TMA"), TMA);
}

// The control point must have its NAME_CP row or nothing comes back; a missing TMA_TU row merely
// leaves TU NULL.
void ChosenSignalSql(TOracleQuery &Q, const QString &TMA)
{
    Q.DeleteVariables();
    Q.SetSQLText(QStringLiteral("SELECT MAIN.NAME NAMETMA, MAIN.CP, NAME_CP.NAME NAMECP, MAIN.KIND, "
                                "MAIN.ID_OBJECT, TMA_TU.TU FROM MAIN JOIN NAME_CP ON MAIN.CP = NAME_CP.CP "
                                "LEFT JOIN TMA_TU ON MAIN.TMA = TMA_TU.TMA WHERE MAIN.TMA = :TMA"));
    Q.SetVariable(QStringLiteral("TMA"), TMA);
}
