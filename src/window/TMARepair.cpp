#include "window/TMARepair.h"

#include "elements/kinds/Current.h"
#include "elements/model/MyComp.h"
#include "platform/db/DbHelpers.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"

#include <QHash>
#include <QMap>

namespace
{

// The tables keyed by a parameter's address beside MAIN: a renamed
// parameter takes its rows along.
const char *const kSatellites[] = {"TMA_TU",
                                   "HARD_TMA",
                                   "KVIT_IN",
                                   "KVIT_OUT",
                                   "RETR_TMA",
                                   "SIGNAL_RESPONCE",
                                   "GEN_ALARM_CONTENT",
                                   "PASSPORT",
                                   "SHEMA",
                                   "VALID_STATES",
                                   "TRANS",
                                   "AVERAGE_TMA",
                                   "DIFFERENC_TMA",
                                   "INTEGRAL_TMA",
                                   "LINK_ZUL_KORVEN",
                                   "TALBOR_TMA",
                                   "BALANS"};

// Columns that name another parameter: the interlock partners, the members
// of generalised alarms, sources of retransmitted and computed values and
// the transformers' measurements follow a rename too.
const struct {
    const char *Table, *Column;
} kReferences[] = {{"VALID_STATES", "LINK_TMA"}, {"GEN_ALARM_CONTENT", "CONTENT"},
                   {"RETR_TMA", "R_TMA"},        {"AVERAGE_TMA", "A_TMA"},
                   {"DIFFERENC_TMA", "D_TMA"},   {"INTEGRAL_TMA", "I_TMA"},
                   {"TRANS", "TMA_P1"},          {"TRANS", "TMA_Q1"},
                   {"TRANS", "TMA_P2"},          {"TRANS", "TMA_Q2"},
                   {"TRANS", "TMA_P3"},          {"TRANS", "TMA_Q3"}};

const int kSwitchKinds[] = {420, 232, 207, 210, 200, 205, 235, 400};

// The next free number of a prefix: one more than the largest six digits
// after it, 0 when there are none.
int nextNumber(TOracleSession *Session, const QString &Prefix)
{
    TOracleQuery q;
    q.Session = Session;
    q.SetSQLText(QStringLiteral("SELECT TMA FROM MAIN WHERE TMA LIKE :SHB_TMA"));
    q.DeclareVariable(QStringLiteral("SHB_TMA"), otString);
    q.SetVariable(QStringLiteral("SHB_TMA"), Prefix + QLatin1Char('%'));
    q.Execute();
    int next = 0;
    for (; !q.Eof(); q.Next()) {
        bool ok = false;
        const int n = q.FieldAsString(QStringLiteral("TMA")).mid(2, 6).toInt(&ok);
        if (ok)
            next = std::max(next, n + 1);
    }
    return next;
}

// Table and Column come from the fixed lists above.
void rename(TOracleSession *Session, const QString &Table, const QString &Old, const QString &New,
            const QString &Column = QStringLiteral("TMA"))
{
    TOracleQuery q;
    q.Session = Session;
    q.SetSQLText(QStringLiteral("UPDATE %1 SET %2=:NEW_TMA WHERE %2=:OLD_TMA").arg(Table, Column));
    q.DeclareVariable(QStringLiteral("NEW_TMA"), otString);
    q.DeclareVariable(QStringLiteral("OLD_TMA"), otString);
    q.SetVariable(QStringLiteral("NEW_TMA"), New);
    q.SetVariable(QStringLiteral("OLD_TMA"), Old);
    q.Execute();
}

// The prefix an element should have when its TMA had prefix p; empty when
// p fits it.
QString correctedPrefix(const TMyControl *E, const QString &p)
{
    if (std::find(std::begin(kSwitchKinds), std::end(kSwitchKinds), E->MyTag_()) != std::end(kSwitchKinds)) {
        if (p == QLatin1String("50"))
            return QStringLiteral("00");
        if (p == QLatin1String("51"))
            return QStringLiteral("01");
        return {};
    }
    // A text bus shows a text, whatever signal it is bound to.
    if (auto *c = dynamic_cast<const TCurrent *>(E); c && c->ShowPPP() != acText) {
        if (p == QLatin1String("00") || p == QLatin1String("50"))
            return QStringLiteral("10");
        if (p == QLatin1String("01") || p == QLatin1String("51"))
            return QStringLiteral("11");
        return {};
    }
    if (!dynamic_cast<const TMyCompLive *>(E)) {
        if (p == QLatin1String("00"))
            return QStringLiteral("50");
        if (p == QLatin1String("01"))
            return QStringLiteral("51");
    }
    return {};
}

} // namespace

QString CorrectedTMAPrefix(const TMyControl *E)
{
    return correctedPrefix(E, E->TMA().left(2));
}

bool CorrectWrongTMAs(TOracleSession *Session, const QList<TMyControl *> &Elements, QString &Error,
                      int *Renamed)
{
    if (Renamed)
        *Renamed = 0;
    // Each old TMA once, with its elements. It is renamed only when every
    // element holding it fits the new prefix: elements that want different
    // types (a breaker and a figure) keep it, so a second run changes nothing.
    QMap<QString, QList<const TMyControl *>> holders;
    QStringList seen;
    for (const TMyControl *e : Elements) {
        if (e->TMA().size() != 8)
            continue;
        if (!holders.contains(e->TMA()))
            seen << e->TMA();
        holders[e->TMA()] << e;
    }
    QMap<QString, QString> prefixOf;
    QStringList order;
    for (const QString &tma : std::as_const(seen)) {
        QString p;
        for (const TMyControl *e : holders.value(tma))
            if (p = CorrectedTMAPrefix(e); !p.isEmpty())
                break;
        if (p.isEmpty())
            continue;
        bool agreed = true;
        for (const TMyControl *e : holders.value(tma))
            agreed = agreed && correctedPrefix(e, p).isEmpty();
        if (!agreed)
            continue;
        prefixOf.insert(tma, p);
        order << tma;
    }
    if (order.isEmpty())
        return true;
    QHash<QString, QString> newOf;
    try {
        // A database without one of the satellites has no rows there to move.
        QStringList satellites;
        for (const char *t : kSatellites)
            if (EngineTableExists(*Session, QLatin1String(t)))
                satellites << QLatin1String(t);
        QList<QPair<QString, QString>> references;
        for (const auto &r : kReferences)
            if (EngineTableExists(*Session, QLatin1String(r.Table)) &&
                ColumnExists(*Session, QLatin1String(r.Table), QLatin1String(r.Column)))
                references << qMakePair(QLatin1String(r.Table), QLatin1String(r.Column));
        QHash<QString, int> next;
        for (const char *p : {"00", "01", "10", "11", "50", "51"})
            next.insert(QLatin1String(p), nextNumber(Session, QLatin1String(p)));
        for (const QString &old : std::as_const(order)) {
            const QString p = prefixOf.value(old);
            const QString fresh = p + QString::number(next[p]++).rightJustified(6, QLatin1Char('0'));
            rename(Session, QStringLiteral("MAIN"), old, fresh);
            for (const QString &t : std::as_const(satellites))
                rename(Session, t, old, fresh);
            for (const auto &[table, column] : std::as_const(references))
                rename(Session, table, old, fresh, column);
            newOf.insert(old, fresh);
        }
        Session->Commit();
    } catch (const std::exception &e) {
        Session->Rollback();
        Error = ExceptionText(e);
        return false;
    }
    for (TMyControl *e : Elements)
        if (newOf.contains(e->TMA()))
            e->SetTMA(newOf.value(e->TMA()));
    if (Renamed)
        *Renamed = int(newOf.size());
    return true;
}

int ReplaceTMADigits3to5(const QList<TMyControl *> &Elements, const QString &A, const QString &B)
{
    if (A.size() != 3 || B.size() != 3)
        return 0;
    int changed = 0;
    for (TMyControl *e : Elements) {
        if (!dynamic_cast<TMyComponent *>(e) || e->TMA().mid(2, 3) != A)
            continue;
        e->SetTMA(e->TMA().left(2) + B + e->TMA().mid(5));
        ++changed;
    }
    return changed;
}
