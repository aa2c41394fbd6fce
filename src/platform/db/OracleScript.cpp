/*
 * Splits script lines into statements and runs them in order on one session; a failure becomes two
 * lines of Output and an optional OnError call. The splitting needs no session and is finished
 * before the first statement runs. Execute begins no transaction itself: it commits what is still
 * open at the end, and only after a run without errors.
 */
#include "platform/db/OracleScript.h"

#include "platform/db/OracleQuery.h"

#include <QRegularExpression>

TOracleScript::TOracleScript(QObject *owner) : QObject(owner) {}

QStringList TOracleScript::SplitStatements(const QStringList &lines)
{
    QStringList out;
    QString current;
    // Kept from line to line, so a text literal may span lines, and a ; or -- inside it is plain
    // text. A doubled quote '' flips the flag twice and leaves it as it was.
    bool inQuote = false;
    auto flush = [&]() {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    for (const QString &raw : lines) {
        const QString line = QString(raw).remove(QLatin1Char('\r'));
        const QString t = line.trimmed();
        // Such lines are dropped between statements only: in "UPDATE T" followed by "SET A = 1;"
        // the second line is kept, because current already holds the first.
        if (!inQuote && current.trimmed().isEmpty()) {
            const QString u = t.toUpper();
            if (t.isEmpty() || t.startsWith(QLatin1String("--")) || u == QLatin1String("REM") ||
                u.startsWith(QLatin1String("REM ")) || u.startsWith(QLatin1String("PROMPT")) ||
                u.startsWith(QLatin1String("SET ")) || t == QLatin1String("/"))
                continue;
        }
        if (!inQuote && t == QLatin1String("/")) {
            flush();
            continue;
        }
        QString kept;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (!inQuote && c == QLatin1Char('-') && i + 1 < line.size() && line[i + 1] == QLatin1Char('-'))
                break;
            if (c == QLatin1Char('\''))
                inQuote = !inQuote;
            kept += c;
        }
        if (!inQuote && kept.trimmed().endsWith(QLatin1Char(';'))) {
            QString k = kept.trimmed();
            k.chop(1);
            current += k;
            flush();
        } else {
            current += kept + QLatin1Char('\n');
        }
    }
    // A last statement without a terminator still counts.
    flush();
    return out;
}

bool TOracleScript::Execute()
{
    Output.clear();
    bool ok = true;
    for (const QString &st : SplitStatements(Lines)) {
        const QString head = st.section(QLatin1Char('\n'), 0, 0).left(80);
        const QString word = st.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toUpper();
        try {
            if (!Session)
                throw EOracleError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
            if (word == QLatin1String("COMMIT")) {
                Session->Commit();
            } else if (word == QLatin1String("ROLLBACK")) {
                Session->Rollback();
            } else {
                TOracleQuery q;
                q.Session = Session;
                q.SetSQLText(st);
                q.Execute();
            }
            Output << head + QLatin1String(" ... OK");
        } catch (const EOracleError &e) {
            ok = false;
            Output << head;
            Output << e.Message();
            if (OnError)
                OnError(this, e.Message());
            // Leaves before the final commit, so a transaction still open here stays open for the
            // caller to commit or roll back.
            if (ExitOnError)
                return false;
        }
    }
    if (ok && Session && Session->InTransaction())
        Session->Commit();
    return ok;
}
