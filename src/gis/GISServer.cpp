/*
 * Collects the elements of a map or of an inner scheme as plain rows and writes them to the MAIN
 * table, and does the same for street names and STREET. Map elements pass from MapElementRows
 * through MainRowOfElement to WriteMainRows; scheme elements pass from InnerSchemeRows to
 * WriteInnerSchemes, which first asks SchemeControlPoint for the code of the scheme. Both writers
 * end in writeMainRowsIn, which sorts the rows into new, changed and equal ones, and both run
 * under inOneTransaction, which alone decides between commit and rollback. AddStreets handles its
 * own transaction and raises its errors instead of returning them.
 */
#include "gis/GISServer.h"

#include "gis/GISComp.h"
#include "gis/GISCompInfo.h"
#include "gis/GISMap.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <functional>

#include <cmath>

#include <unordered_map>

namespace
{

// Position i means the same column here, in kMainTypes and in the value array of rowsJson, and the
// loops over them run to a literal 13. A new column has to go into all three at the same place,
// with the 13 raised.
const char *const kMainColumns[] = {"TMA",      "NAME",     "CP",       "H_CP",     "KIND",
                                    "HARD_MIN", "HARD_MAX", "SOFT_MIN", "SOFT_MAX", "U_MIN",
                                    "U_MAX",    "HARD_VAL", "SOFT_VAL"};
const char *const kMainTypes[] = {
    "VARCHAR(20)",      "VARCHAR(255)",     "INTEGER",          "INTEGER",          "INTEGER",
    "DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE PRECISION",
    "DOUBLE PRECISION", "DOUBLE PRECISION", "DOUBLE PRECISION"};

// The columns an update rewrites: the live values are the server's own.
bool sameDefinition(const TGISMainRow &A, const TGISMainRow &B)
{
    // TMA is left out because the stored row was found by it. The limits are compared exactly, so
    // a difference in the last bit already counts as a change.
    return A.Name == B.Name && A.CP == B.CP && A.H_CP == B.H_CP && A.Kind == B.Kind &&
           A.HardMin == B.HardMin && A.HardMax == B.HardMax && A.SoftMin == B.SoftMin &&
           A.SoftMax == B.SoftMax && A.UMin == B.UMin && A.UMax == B.UMax;
}

// JSON has no notation for NaN or infinity, so such a number goes out as null.
QJsonValue jsonNumber(double V)
{
    return std::isfinite(V) ? QJsonValue(V) : QJsonValue();
}

// The rows as one bound text: every row goes in one statement.
QString rowsJson(const std::vector<const TGISMainRow *> &Rows)
{
    QJsonArray a;
    for (const TGISMainRow *r : Rows) {
        // An empty text is NULL, as every bound text of the layer.
        const QJsonValue v[] = {r->TMA.isEmpty() ? QJsonValue() : QJsonValue(r->TMA),
                                r->Name.isEmpty() ? QJsonValue() : QJsonValue(r->Name),
                                r->CP,
                                r->H_CP,
                                r->Kind,
                                jsonNumber(r->HardMin),
                                jsonNumber(r->HardMax),
                                jsonNumber(r->SoftMin),
                                jsonNumber(r->SoftMax),
                                jsonNumber(r->UMin),
                                jsonNumber(r->UMax),
                                jsonNumber(r->HardVal),
                                jsonNumber(r->SoftVal)};
        // QJsonObject keeps its own order of keys, so a value is tied to its column by the key and
        // not by its place in the text.
        QJsonObject o;
        for (int i = 0; i < 13; ++i)
            o.insert(QString::fromLatin1(kMainColumns[i]).toLower(), v[i]);
        a.append(o);
    }
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The derived table that unpacks the bound text. Its variable name ROWS has to match the one the
// callers give to SetVariable.
QString rowsTable(TDbEngine Engine)
{
    QList<TJsonColumn> c;
    for (int i = 0; i < 13; ++i)
        c.append({QLatin1String(kMainColumns[i]), QLatin1String(kMainTypes[i])});
    return JsonRowsSql(Engine, QStringLiteral("ROWS"), c);
}

// The INSERT uses this list twice, as its target columns and as the columns it selects, which
// keeps the two in the same order.
QString columnList()
{
    QStringList c;
    for (const char *n : kMainColumns)
        c << QLatin1String(n);
    return c.join(QStringLiteral(", "));
}

} // namespace

// Components that GISBoundOf does not recognise are passed over, so the result can be shorter than
// the component list. A row that is not live keeps zero limits and value, and Live tells these
// zeros from real ones.
std::vector<TGISElementRow> MapElementRows(const TComponent &Canvas)
{
    std::vector<TGISElementRow> out;
    for (int i = 0; i < Canvas.ComponentCount(); ++i) {
        IGISBound *b = GISBoundOf(Canvas.Components(i));
        if (!b)
            continue;
        TMyComponent *e = b->Element();
        TGISElementRow r;
        r.TMA = e->TMA();
        r.Name = b->Bond().MyLabel();
        r.Tag = int(e->Tag());
        if (auto *live = dynamic_cast<TMyCompLive *>(e)) {
            r.Live = true;
            r.MinConstr = live->MinConstrValue();
            r.MaxConstr = live->MaxConstrValue();
            r.OwnValue = live->OwnValue();
        }
        // An element without a map object gets -1, the same number a fresh row holds, and
        // MainRowOfElement then looks up that district.
        r.DistrictNum = b->Bond().GISObject() ? b->Bond().GISObject()->DistrictNum : -1;
        out.push_back(r);
    }
    return out;
}

std::vector<TGISMainRow> InnerSchemeRows(const TComponent &Canvas, int CP)
{
    std::vector<TGISMainRow> out;
    for (int i = 0; i < Canvas.ComponentCount(); ++i) {
        auto *e = dynamic_cast<TMyComponent *>(Canvas.Components(i));
        // Elements without an address have no key for MAIN, and those with a non-zero SubTMA do
        // not stand for an address of their own.
        if (!e || e->TMA().isEmpty() || e->SubTMA() != 0)
            continue;
        TGISMainRow r;
        r.TMA = e->TMA();
        r.Name = e->MyHint();
        r.CP = r.H_CP = CP;
        // Only the low 16 bits of the tag make the kind: a tag of 66288 (0x102F0) gives 752
        // (0x2F0).
        r.Kind = int(e->Tag() & 0xFFFF);
        if (auto *live = dynamic_cast<TMyCompLive *>(e)) {
            // The element has one pair of limits and one value, so the hard, soft and U ranges
            // start out equal. An element that is not live leaves them all at zero.
            r.HardMin = r.SoftMin = r.UMin = live->MinConstrValue();
            r.HardMax = r.SoftMax = r.UMax = live->MaxConstrValue();
            r.HardVal = r.SoftVal = live->OwnValue();
        }
        out.push_back(r);
    }
    return out;
}

// Row is written only after the district is found, so on false it keeps what it held; Skipped is
// set only on false.
bool MainRowOfElement(const TGISElementRow &Element, TGISMainRow &Row, QString &Skipped)
{
    const TDistrictData *d = DistrictDataOf(Element.DistrictNum);
    if (!d) {
        Skipped = QStringLiteral("Неверный код района (%1) у объекта '%2'")
                      .arg(Element.DistrictNum)
                      .arg(Element.Name);
        return false;
    }
    // Clears whatever the caller's row held before. The static branch below relies on this, as it
    // sets just the upper limits.
    Row = TGISMainRow{};
    Row.TMA = Element.TMA;
    Row.Name = Element.Name;
    Row.CP = Row.H_CP = d->CP;
    Row.Kind = Element.Tag;
    if (Element.Live) {
        Row.HardMin = Row.SoftMin = Row.UMin = Element.MinConstr;
        Row.HardMax = Row.SoftMax = Row.UMax = Element.MaxConstr;
        Row.HardVal = Row.SoftVal = Element.OwnValue;
    } else {
        // The minimums and values stay at zero from the reset, which gives a static element a hard
        // range of 0 to 250 and soft and U ranges of 0 to 1.
        Row.HardMax = 250;
        Row.SoftMax = 1;
        Row.UMax = 1;
    }
    return true;
}

namespace
{

// A row's texts as the server keeps every bound text (BoundText): the rows
// are told apart and compared with the stored ones by what the table holds.
std::vector<TGISMainRow> asBound(const std::vector<TGISMainRow> &Rows)
{
    std::vector<TGISMainRow> out(Rows);
    for (TGISMainRow &r : out) {
        r.TMA = BoundText(r.TMA);
        r.Name = BoundText(r.Name);
    }
    return out;
}

// Writes the rows inside the caller's transaction; conflicts are reported in
// Out and nothing is written; a database failure raises.
void writeMainRowsIn(TOracleSession &Session, const std::vector<TGISMainRow> &Rows, TGISMainWrite &out)
{
    // The pointers in unique, byTMA, inserts and updates all lead into this vector, so it must
    // neither change its size nor go away before the last statement has run.
    const std::vector<TGISMainRow> rows = asBound(Rows);
    // One row per address; an address held twice with different data is a
    // fault of the map or of GISComp.ini and stops the whole write.
    std::vector<const TGISMainRow *> unique;
    std::unordered_map<QString, const TGISMainRow *> byTMA;
    QSet<QString> conflicting;
    for (const TGISMainRow &r : rows) {
        // emplace keeps the first row of an address and returns it for later ones. Two equal rows
        // therefore become one, while a row differing in any field, the live values included,
        // makes the address a conflict, listed once however often it repeats.
        auto [it, added] = byTMA.emplace(r.TMA, &r);
        if (added)
            unique.push_back(&r);
        else if (!(*it->second == r) && !conflicting.contains(r.TMA)) {
            conflicting.insert(r.TMA);
            out.Conflicts << r.TMA;
        }
    }
    // Leaves before MAIN is read or written. Control points entered earlier in the same
    // transaction are taken back by inOneTransaction.
    if (!out.Conflicts.isEmpty())
        return;
    {
        std::unordered_map<QString, TGISMainRow> present;
        {
            TOracleQuery q;
            q.Session = &Session;
            // Reads the whole table and picks the wanted addresses in memory. The Field indexes
            // below follow the order of this column list; HARD_VAL and SOFT_VAL are not read
            // because sameDefinition does not look at them.
            q.SetSQLText(
                QStringLiteral("SELECT TMA, NAME, CP, H_CP, KIND, HARD_MIN, HARD_MAX, SOFT_MIN, SOFT_MAX, "
                               "U_MIN, U_MAX FROM MAIN"));
            q.Execute();
            for (; !q.Eof(); q.Next()) {
                const QString tma = q.Field(0).AsString();
                if (!byTMA.count(tma))
                    continue;
                TGISMainRow r;
                r.TMA = tma;
                r.Name = q.Field(1).AsString();
                r.CP = q.Field(2).AsInteger();
                r.H_CP = q.Field(3).AsInteger();
                r.Kind = q.Field(4).AsInteger();
                r.HardMin = q.Field(5).AsFloat();
                r.HardMax = q.Field(6).AsFloat();
                r.SoftMin = q.Field(7).AsFloat();
                r.SoftMax = q.Field(8).AsFloat();
                r.UMin = q.Field(9).AsFloat();
                r.UMax = q.Field(10).AsFloat();
                present.emplace(tma, r);
            }
        }
        // An address missing from the table is inserted, one with another definition is updated,
        // and one that is equal goes into neither list and causes no write.
        std::vector<const TGISMainRow *> inserts, updates;
        for (const TGISMainRow *r : unique) {
            const auto it = present.find(r->TMA);
            if (it == present.end())
                inserts.push_back(r);
            else if (!sameDefinition(it->second, *r))
                updates.push_back(r);
        }
        // Changed rows in one UPDATE joined with the bound rows, new ones in
        // one INSERT: two statements whatever the count.
        if (!updates.empty()) {
            // The bound rows carry HARD_VAL and SOFT_VAL too, but the SET list leaves them out, so
            // an update keeps the values the table holds.
            TOracleQuery upd;
            upd.Session = &Session;
            upd.SetSQLText(
                QStringLiteral("UPDATE MAIN SET NAME = V.NAME, CP = V.CP, H_CP = V.H_CP, KIND = V.KIND, "
                               "HARD_MIN = V.HARD_MIN, HARD_MAX = V.HARD_MAX, SOFT_MIN = V.SOFT_MIN, "
                               "SOFT_MAX = V.SOFT_MAX, U_MIN = V.U_MIN, U_MAX = V.U_MAX FROM (") +
                rowsTable(Session.Engine()) + QStringLiteral(") V WHERE MAIN.TMA = V.TMA"));
            upd.SetVariable(QStringLiteral("ROWS"), rowsJson(updates));
            upd.Execute();
            // Counts the rows sent, not a figure returned by the database.
            out.Updated = int(updates.size());
        }
        if (!inserts.empty()) {
            TOracleQuery ins;
            ins.Session = &Session;
            // Unlike the update, this writes all 13 columns, so a new row starts with the live
            // values of the element.
            ins.SetSQLText(QStringLiteral("INSERT INTO MAIN (") + columnList() + QStringLiteral(") SELECT ") +
                           columnList() + QStringLiteral(" FROM (") + rowsTable(Session.Engine()) +
                           QStringLiteral(") V"));
            ins.SetVariable(QStringLiteral("ROWS"), rowsJson(inserts));
            ins.Execute();
            out.Inserted = int(inserts.size());
        }
    }
}

// Commits what Work wrote when it raised nothing and found no conflict;
// otherwise everything goes back.
TGISMainWrite inOneTransaction(TOracleSession &Session, const std::function<void(TGISMainWrite &)> &Work)
{
    TGISMainWrite out;
    try {
        // Work reports a conflict through out and a failure by raising; the two ways are handled
        // apart below, and both end with zero counts.
        Work(out);
        if (!out.Conflicts.isEmpty()) {
            if (Session.InTransaction())
                Session.Rollback();
            out.Updated = out.Inserted = 0;
            return out;
        }
        // The commit stands inside the try, so a commit that fails is also reported in Error and
        // resets the counts.
        if (Session.InTransaction())
            Session.Commit();
    } catch (const std::exception &e) {
        // The connection is checked first because the exception may come from losing it, and then
        // there is no transaction left to roll back here.
        if (Session.Connected() && Session.InTransaction())
            Session.Rollback();
        out.Updated = out.Inserted = 0;
        out.Error = ExceptionText(e);
    }
    return out;
}

} // namespace

TGISMainWrite WriteMainRows(TOracleSession &Session, const std::vector<TGISMainRow> &Rows)
{
    return inOneTransaction(Session, [&](TGISMainWrite &out) { writeMainRowsIn(Session, Rows, out); });
}

TGISMainWrite WriteInnerSchemes(TOracleSession &Session, const std::vector<TGISInnerScheme> &Schemes)
{
    // The control points are looked up inside the work, so that new NAME_CP rows share the fate of
    // the MAIN rows.
    return inOneTransaction(Session, [&](TGISMainWrite &out) {
        // Rows of all schemes are gathered before one common write. An address used in two schemes
        // with codes 5 and 6 thus shows up as a conflict, since its rows differ in CP.
        std::vector<TGISMainRow> rows;
        for (const TGISInnerScheme &s : Schemes) {
            const int cp = SchemeControlPoint(Session, s.Name, s.Division);
            for (TGISMainRow r : s.Rows) {
                // Replaces the control point the row was gathered with; the loop works on a copy
                // because Schemes is const.
                r.CP = r.H_CP = cp;
                rows.push_back(std::move(r));
            }
        }
        writeMainRowsIn(Session, rows, out);
    });
}

int SchemeControlPoint(TOracleSession &Session, const QString &SchemeName, int Division)
{
    // Nothing is committed here: a new row belongs to the caller's transaction. A second scheme of
    // the same name in that transaction finds the row entered for the first and gets the same
    // code.
    TOracleQuery q;
    q.Session = &Session;
    q.SetSQLText(QStringLiteral("SELECT CP FROM NAME_CP WHERE NAME = :NAME"));
    q.SetVariable(QStringLiteral("NAME"), SchemeName);
    q.Execute();
    if (!q.Eof())
        return q.Field(0).AsInteger();
    q.SetSQLText(QStringLiteral("SELECT MAX(CP) FROM NAME_CP"));
    // The query object is used again, and the new text has no :NAME, so the old variable is
    // dropped.
    q.DeleteVariables();
    q.Execute();
    // MAX over an empty table still returns one row, holding NULL, hence the IsNull test. A
    // highest code of 41 gives 42.
    const int cp = (q.Eof() || q.Field(0).IsNull() ? 0 : q.Field(0).AsInteger()) + 1;
    // Where NAME_CP is the view of the CIM classifier, its rows live there.
    const QString table = EngineViewExists(Session, QStringLiteral("NAME_CP")) ? QStringLiteral("CIM_NAME_CP")
                                                                               : QStringLiteral("NAME_CP");
    q.SetSQLText(QStringLiteral("INSERT INTO ") + table +
                 QStringLiteral(" (CP, NAME, DIVISION) VALUES (:CP, :NAME, :DIVISION)"));
    q.SetVariable(QStringLiteral("CP"), cp);
    q.SetVariable(QStringLiteral("NAME"), SchemeName);
    q.SetVariable(QStringLiteral("DIVISION"), Division);
    q.Execute();
    return cp;
}

QStringList MapStreetNames(const TGISMap &Map)
{
    QStringList names;
    QSet<QString> seen;
    auto take = [&](const TGIS_OBJECT *o) {
        if (o->StreetDesc.isEmpty())
            return;
        // Names are told apart in upper case, but the spelling met first is the one returned.
        // Polygons are visited first, so theirs wins over that of polylines and points.
        const QString key = o->StreetDesc.toUpper();
        if (seen.contains(key))
            return;
        seen.insert(key);
        names << o->StreetDesc;
    };
    for (int i = 0; i < Map.PolygonCount(); ++i)
        take(Map.GetPolygon(i));
    for (int i = 0; i < Map.PolylineCount(); ++i)
        take(Map.GetPolyline(i));
    for (int i = 0; i < Map.PointCount(); ++i)
        take(Map.GetPoint(i));
    return names;
}

QStringList AddStreets(TOracleSession &Session, const QStringList &Names)
{
    QStringList added;
    try {
        TOracleQuery q;
        q.Session = &Session;
        q.SetSQLText(QStringLiteral("SELECT STREETID, NAME FROM STREET"));
        q.Execute();
        // Starting from 0 gives the first street of an empty table the number 1.
        int last = 0;
        QSet<QString> present;
        for (; !q.Eof(); q.Next()) {
            last = std::max(last, q.Field(0).AsInteger());
            present.insert(q.Field(1).AsString().toUpper());
        }
        TOracleQuery ins;
        ins.Session = &Session;
        ins.SetSQLText(QStringLiteral("INSERT INTO STREET (STREETID, NAME) VALUES (:ID, :NAME)"));
        for (const QString &name : Names) {
            const QString key = name.toUpper();
            if (name.isEmpty() || present.contains(key))
                continue;
            // Marks the name as present at once, so a repeat later in Names is skipped. With a
            // highest STREETID of 17, the names "Sadovaya", "SADOVAYA", "Lesnaya" add "Sadovaya"
            // as 18 and "Lesnaya" as 19.
            present.insert(key);
            ins.SetVariable(QStringLiteral("ID"), ++last);
            ins.SetVariable(QStringLiteral("NAME"), name);
            ins.Execute();
            added << name;
        }
        if (Session.InTransaction())
            Session.Commit();
    } catch (...) {
        if (Session.Connected() && Session.InTransaction())
            Session.Rollback();
        // The caller gets the exception itself after the rollback, and no list of names, since
        // none of them stayed in the table.
        throw;
    }
    return added;
}
