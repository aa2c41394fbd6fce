/*
 * Gives callers one set of database operations that runs on PostgreSQL or SQLite, choosing the SQL
 * by the session's engine and reporting failures as EOracleError. Table, column and sequence names
 * become part of the statement text, so they are checked first; values travel as bind variables or
 * as bulk data. Most functions build one statement, run it on a query of their own and leave the
 * transaction to the caller. TBulkInsert works across calls: rows gather until a chunk is full,
 * then go out as a multi-row INSERT on SQLite or a COPY on PostgreSQL. A COPY's result is read
 * only before the next chunk, in Flush or at destruction, so a load must end with Flush to send
 * the last rows and learn of a late error.
 */
#include "platform/db/DbHelpers.h"

#include "platform/db/DbSchema.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/PgBinaryExec.h"
#include "platform/db/StatementTrace.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <algorithm>
#include <charconv>
#include <sqlite3.h>

namespace
{

// The upper-case result gives a sequence one NAME in MNEMO_SEQUENCE, whatever case the caller
// writes.
QString checkedSequence(const QString &name)
{
    if (!IsSqlIdentifier(name))
        throw EOracleError(2289, QStringLiteral("ORA-02289: sequence does not exist (%1)").arg(name));
    return name.toUpper();
}

TOracleQuery &prepared(TOracleQuery &q, TOracleSession &session, const QString &sql)
{
    q.Session = &session;
    q.SetSQLText(sql);
    return q;
}

} // namespace

// Both forms give local time in whole seconds, without a zone. On PostgreSQL it is the start of
// the current transaction, so repeated calls inside one transaction return the same time.
QString ServerTimeSql(TDbEngine engine)
{
    return engine == TDbEngine::PostgreSQL ? QStringLiteral("LOCALTIMESTAMP(0)")
                                           : QStringLiteral("datetime('now','localtime')");
}

QDateTime ServerTime(TOracleSession &session)
{
    TOracleQuery q;
    prepared(q, session, QStringLiteral("SELECT %1 AS NOW_").arg(ServerTimeSql(session.Engine())));
    q.Execute();
    return q.FieldAsDate(QStringLiteral("NOW_"));
}

// PostgreSQL has real sequences. On SQLite a row of MNEMO_SEQUENCE plays the part: one UPDATE both
// adds 1 and returns the result, so a stored 41 becomes 42 and 42 is returned, with no gap between
// reading and writing.
qint64 NextSequenceValue(TOracleSession &session, const QString &sequence)
{
    const QString name = checkedSequence(sequence);
    TOracleQuery q;
    if (session.Engine() == TDbEngine::PostgreSQL) {
        prepared(q, session, QStringLiteral("SELECT nextval(:SEQ) AS V"));
        // PostgreSQL stores unquoted names in lower case.
        q.SetVariable(QStringLiteral("SEQ"), name.toLower());
        q.Execute();
        return q.Field(0).AsLargeInt();
    }
    // Asked before the UPDATE runs, because the statement itself may begin a transaction and the
    // answer would then no longer tell whose it is. Only a transaction that was not there before
    // is ended here.
    const bool own = !session.InTransaction();
    prepared(
        q, session,
        QStringLiteral(
            "UPDATE MNEMO_SEQUENCE SET LAST_VALUE = LAST_VALUE + 1 WHERE NAME = :SEQ RETURNING LAST_VALUE"));
    q.SetVariable(QStringLiteral("SEQ"), name);
    try {
        q.Execute();
    } catch (...) {
        if (own)
            session.Rollback();
        throw;
    }
    // The UPDATE matched no row, so there is no sequence of that name. This raises the same error
    // as a malformed name.
    if (q.Eof()) {
        if (own)
            session.Rollback();
        throw EOracleError(2289, QStringLiteral("ORA-02289: sequence does not exist (%1)").arg(name));
    }
    const qint64 v = q.Field(0).AsLargeInt();
    // A sequence moves on whatever becomes of the transaction around it.
    if (own)
        session.Commit();
    return v;
}

// The next NextSequenceValue returns nextValue. On SQLite a sequence that has no row yet gets one,
// while ALTER SEQUENCE fails for one that does not exist.
void RestartSequence(TOracleSession &session, const QString &sequence, qint64 nextValue)
{
    const QString name = checkedSequence(sequence);
    TOracleQuery q;
    if (session.Engine() == TDbEngine::PostgreSQL) {
        // ALTER SEQUENCE takes no bind variables, so the checked name and the number go into the
        // text.
        prepared(q, session, QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(name).arg(nextValue));
        q.Execute();
        return;
    }
    prepared(q, session,
             QStringLiteral("INSERT INTO MNEMO_SEQUENCE (NAME, LAST_VALUE) VALUES (:SEQ, :V) "
                            "ON CONFLICT (NAME) DO UPDATE SET LAST_VALUE = excluded.LAST_VALUE"));
    q.SetVariable(QStringLiteral("SEQ"), name);
    // The table holds the last value given out, and NextSequenceValue adds 1 before returning: to
    // restart at 100, 99 is stored.
    q.SetVariable(QStringLiteral("V"), nextValue - 1);
    q.Execute();
}

// A negative count becomes LIMIT 0, so no rows come back; SQLite would read a negative LIMIT as no
// limit at all. The select must not end in a semicolon or a LIMIT of its own.
QString LimitRowsSql(const QString &select, int rows)
{
    return select.trimmed() + QStringLiteral(" LIMIT %1").arg(qMax(0, rows));
}

QString CaseInsensitiveOrderSql(const QString &expression)
{
    return QStringLiteral("UPPER(%1)").arg(expression);
}

// Inserts a row, or updates the one that has the same key. Key ID with values ID and NAME gives
// INSERT INTO T (ID,NAME) VALUES (:V0,:V1) ON CONFLICT (ID) DO UPDATE SET NAME = excluded.NAME.
// Both engines need a unique constraint or primary key on exactly the key columns.
void Upsert(TOracleSession &session, const QString &table, const QStringList &keyColumns,
            const QList<QPair<QString, QVariant>> &values)
{
    const QString t = CheckedTableName(table);
    QStringList columns, binds, updates;
    TOracleQuery q;
    int i = 0;
    for (const auto &v : values) {
        if (!IsSqlIdentifier(v.first))
            throw EOracleError(904, QStringLiteral("ORA-00904: invalid identifier (%1)").arg(v.first));
        const QString bind = QStringLiteral("V%1").arg(i++);
        columns << v.first.toUpper();
        binds << QLatin1Char(':') + bind;
        q.SetVariable(bind, v.second);
        // Key columns are equal already when a conflict arises, so they stay out of the update
        // list; excluded is the row that could not be inserted.
        if (!keyColumns.contains(v.first, Qt::CaseInsensitive))
            updates << QStringLiteral("%1 = excluded.%1").arg(v.first.toUpper());
    }
    QStringList keys;
    for (const QString &k : keyColumns) {
        if (!IsSqlIdentifier(k))
            throw EOracleError(904, QStringLiteral("ORA-00904: invalid identifier (%1)").arg(k));
        keys << k.toUpper();
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) ")
                      .arg(t, columns.join(QLatin1Char(',')), binds.join(QLatin1Char(',')),
                           keys.join(QLatin1Char(',')));
    // With key columns alone there is nothing to update: an existing row stays as it is and no
    // error is raised.
    sql += updates.isEmpty() ? QStringLiteral("DO NOTHING")
                             : QStringLiteral("DO UPDATE SET ") + updates.join(QLatin1Char(','));
    prepared(q, session, sql);
    q.Execute();
}

bool EngineLocksRows(const TOracleSession &session)
{
    return session.Engine() == TDbEngine::PostgreSQL;
}

// Holds the record until the transaction ends, so call it inside the transaction that will change
// the row. A key that matches no row locks no row and is not reported.
void LockRecord(TOracleSession &session, const QString &table, const QString &keyColumn, const QVariant &key)
{
    const QString t = CheckedTableName(table);
    if (!IsSqlIdentifier(keyColumn))
        throw EOracleError(904, QStringLiteral("ORA-00904: invalid identifier (%1)").arg(keyColumn));
    TOracleQuery q;
    // The engine without row locks drops "FOR UPDATE" and begins its write
    // transaction for the statement all the same.
    prepared(q, session,
             QStringLiteral("SELECT %2 FROM %1 WHERE %2 = :K FOR UPDATE").arg(t, keyColumn.toUpper()));
    q.SetVariable(QStringLiteral("K"), key);
    q.Execute();
}

// Views count as tables on both engines. Names are compared in upper case because PostgreSQL keeps
// unquoted ones in lower case; the main prefix leaves out SQLite's temporary tables and attached
// databases.
bool EngineTableExists(TOracleSession &session, const QString &table)
{
    TOracleQuery q;
    if (session.Engine() == TDbEngine::PostgreSQL) {
        prepared(
            q, session,
            QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                           "AND UPPER(table_name) = :T"));
    } else {
        prepared(
            q, session,
            QStringLiteral(
                "SELECT 1 FROM main.sqlite_master WHERE type IN ('table', 'view') AND UPPER(name) = :T"));
    }
    q.SetVariable(QStringLiteral("T"), table.trimmed().toUpper());
    q.Execute();
    return !q.Eof();
}

// The same query runs on both engines, so COL must exist in each and list its names in upper case.
bool ColumnExists(TOracleSession &session, const QString &table, const QString &column)
{
    TOracleQuery q;
    prepared(q, session, QStringLiteral("SELECT 1 FROM COL WHERE TNAME = :T AND CNAME = :C"));
    q.SetVariable(QStringLiteral("T"), table.trimmed().toUpper());
    q.SetVariable(QStringLiteral("C"), column.trimmed().toUpper());
    q.Execute();
    return !q.Eof();
}

bool IsSqlIdentifier(const QString &name)
{
    // One leading character and up to 62 more make 63, the longest name PostgreSQL keeps by
    // default. Dots do not match, so a name qualified by a schema is refused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]{0,62}$"));
    return re.match(name).hasMatch();
}

// A well-formed name must also be a table the program's schema knows; otherwise the error is that
// of a missing table and quotes the name as given.
QString CheckedTableName(const QString &name)
{
    const QString t = name.trimmed().toUpper();
    if (!IsSqlIdentifier(t) || !IsSchemaTable(t))
        throw EOracleError(942, QStringLiteral("ORA-00942: table or view does not exist (%1)").arg(name));
    return t;
}

// Recognised by message text: the Oracle-style code, SQLite's wording, PostgreSQL's English
// wording, or its SQLSTATE 23505, which does not depend on the server's language.
bool IsUniqueViolation(const std::exception &e)
{
    const QString t = ExceptionText(e);
    return t.startsWith(QLatin1String("ORA-00001")) || t.contains(QLatin1String("UNIQUE constraint failed")) ||
           t.contains(QLatin1String("duplicate key value")) || t.contains(QLatin1String("23505"));
}

// Unlike EngineTableExists, a plain table of this name does not count.
bool EngineViewExists(TOracleSession &session, const QString &name)
{
    TOracleQuery q;
    if (session.Engine() == TDbEngine::PostgreSQL)
        prepared(q, session,
                 QStringLiteral("SELECT 1 FROM information_schema.views WHERE table_schema = current_schema() "
                                "AND UPPER(table_name) = :T"));
    else
        prepared(q, session,
                 QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'view' AND UPPER(name) = :T"));
    q.SetVariable(QStringLiteral("T"), name.trimmed().toUpper());
    q.Execute();
    return !q.Eof();
}

// Turns a JSON array of objects, passed in one bind variable, into rows. For bind B and a column
// ID of type INTEGER, PostgreSQL gets json_to_recordset(CAST(:B AS JSON)) AS J(id INTEGER), and
// SQLite gets CAST(json_extract(value, '$.id') AS INTEGER) AS id from json_each(:B).
QString JsonRowsSql(TDbEngine engine, const QString &bind, const QList<TJsonColumn> &columns)
{
    QStringList parts;
    for (const TJsonColumn &c : columns) {
        if (!IsSqlIdentifier(c.Name))
            throw EOracleError(904, QStringLiteral("ORA-00904: invalid identifier %1").arg(c.Name));
        // JSON keys are case-sensitive, so the objects must spell them in lower case; a key that
        // is absent reads as NULL.
        const QString key = c.Name.toLower();
        parts << (engine == TDbEngine::PostgreSQL
                      ? key + QLatin1Char(' ') + c.Type
                      : QStringLiteral("CAST(json_extract(value, '$.%1') AS %2) AS %1").arg(key, c.Type));
    }
    if (engine == TDbEngine::PostgreSQL)
        return QStringLiteral("SELECT * FROM json_to_recordset(CAST(:%1 AS JSON)) AS J(%2)")
            .arg(bind, parts.join(QStringLiteral(", ")));
    return QStringLiteral("SELECT %1 FROM json_each(:%2)").arg(parts.join(QStringLiteral(", ")), bind);
}

namespace
{

// The connection stays the driver's and must not be closed here. Null means the driver gave no
// SQLite handle: the constructor then skips the variable limit, and writeSqlite throws.
sqlite3 *sqliteHandle(TOracleSession &session)
{
    const QVariant v = session.database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Common integer types convert directly; anything else goes through TField, so it follows the same
// rules as a field's AsLargeInt. Callers deal with NULL beforehand.
qint64 bulkInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return v.toLongLong();
    default:
        return TField(QString(), v).AsLargeInt();
    }
}

// The text a value binds as; empty means NULL, as everywhere in the layer.
QString bulkText(const QVariant &v)
{
    if (v.isNull())
        return {};
    // A fixed format with milliseconds, such as 2001-02-03 04:05:06.000, keeps the text
    // independent of locale.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return BoundText(v.toString());
}

// One value of COPY's text format: \N for NULL, a number, or the text with
// backslash, tab and line ends escaped.
void appendCopyValue(QByteArray &out, const QVariant &v, TBulkType type)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    if (type == TBulkType::Integer) {
        // The longest 64-bit value has 20 characters with its sign, so the buffer cannot run out.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, bulkInteger(v)).ptr;
        out.append(digits, end - digits);
        return;
    }
    const QString s = bulkText(v);
    if (s.isEmpty()) {
        out += "\\N";
        return;
    }
    // Written in place: a save passes hundreds of thousands of values here.
    const QByteArray text = s.toUtf8();
    // Room is made for the worst case, each byte escaped, and cut back afterwards: a, tab, b is 3
    // bytes, gets room for 6 and uses 4.
    const qsizetype at = out.size();
    out.resize(at + 2 * text.size());
    char *p = out.data() + at;
    for (const char c : text) {
        // Going byte by byte cannot split a character, since the bytes of a multi-byte UTF-8
        // character are all above the ASCII range. Zero means the byte goes out as it is.
        const char escaped = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : 0;
        if (escaped) {
            *p++ = '\\';
            *p++ = escaped;
        } else {
            *p++ = c;
        }
    }
    out.resize(p - out.constData());
}

} // namespace

TBulkInsert::TBulkInsert(TOracleSession &session, const QString &table, const QList<TBulkColumn> &columns,
                         int chunkRows)
    : FSession(session), FColumns(columns)
{
    if (columns.isEmpty())
        throw EOracleError(904, QStringLiteral("ORA-00904: no columns"));
    QStringList names;
    for (const TBulkColumn &c : columns) {
        if (!IsSqlIdentifier(c.Name))
            throw EOracleError(904, QStringLiteral("ORA-00904: invalid identifier %1").arg(c.Name));
        names << c.Name;
    }
    const QString target =
        QStringLiteral("%1 (%2)").arg(CheckedTableName(table), names.join(QLatin1Char(',')));
    FInsert = QStringLiteral("INSERT INTO ") + target;
    FCopy = QStringLiteral("COPY %1 FROM STDIN").arg(target);
    int rows = chunkRows;
    if (session.Engine() == TDbEngine::SQLite) {
        // Compiling a statement costs with each row it holds, while running
        // it gains little beyond a few dozen rows: the chunks stay small.
        constexpr int sqliteChunkRows = 64;
        rows = std::min(rows, sqliteChunkRows);
        // Each value takes one bind variable; passing -1 reads the limit without changing it. A
        // limit of 999 with 20 columns allows 49 rows.
        if (sqlite3 *db = sqliteHandle(session))
            rows = std::min(rows, sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / int(columns.size()));
    }
    // A chunk holds at least one row, even when the division gives 0 or the caller asked for none.
    FChunkRows = std::max(1, rows);
}

// Rows still held are dropped, not sent. A COPY under way is finished so that the connection is
// free for other statements. The kept statement belongs to the connection, so this object must go
// before the connection closes; finalizing null does nothing.
TBulkInsert::~TBulkInsert()
{
    try {
        collectPostgres();
    } catch (const std::exception &) {
        // The caller is already leaving on an error of its own.
    }
    sqlite3_finalize(static_cast<sqlite3_stmt *>(FFullChunk));
}

void TBulkInsert::Add(std::vector<QVariant> row)
{
    // A short row is filled up with NULLs and a long one cut, so values stay in step with their
    // columns. On PostgreSQL an error thrown from here may concern the previous chunk.
    row.resize(std::size_t(FColumns.size()));
    FRows.push_back(std::move(row));
    if (int(FRows.size()) >= FChunkRows)
        send();
}

// On PostgreSQL, send reads the previous chunk's result and starts the last one; the second call
// waits for that last one. It is needed even when no rows are held.
void TBulkInsert::Flush()
{
    send();
    collectPostgres();
}

void TBulkInsert::collectPostgres()
{
    if (!FPending)
        return;
    // Cleared before the result is read, so that after a throw the destructor does not ask for the
    // same result again.
    FPending = false;
    QString error;
    const bool ok = PgCopyResult(FSession.database(), error);
    FSession.statementEnd(ok);
    if (!ok)
        throw EOracleError(0, error.isEmpty() ? QStringLiteral("statement failed") : error);
}

// A chunk that failed is not kept for another try: the caller must add its rows again.
void TBulkInsert::send()
{
    if (FRows.empty())
        return;
    // The rows held go whether the write succeeds or not.
    struct Clear {
        std::vector<std::vector<QVariant>> &rows;
        ~Clear() { rows.clear(); }
    } clear{FRows};
    FSession.beginWrite();
    if (FSession.Engine() == TDbEngine::PostgreSQL)
        writePostgres();
    else
        writeSqlite(int(FRows.size()));
}

// Two columns and three rows give VALUES (?,?),(?,?),(?,?).
QString TBulkInsert::valuesSql(int rows) const
{
    QString one = QStringLiteral("(?");
    for (qsizetype c = 1; c < FColumns.size(); ++c)
        one += QStringLiteral(",?");
    one += QLatin1Char(')');
    QString out = FInsert + QStringLiteral(" VALUES ");
    out.reserve(out.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            out += QLatin1Char(',');
        out += one;
    }
    return out;
}

void TBulkInsert::writeSqlite(int rows)
{
    sqlite3 *db = sqliteHandle(FSession);
    if (!db)
        throw EOracleError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
    // Only the full-size statement is kept and reused; a shorter last chunk has another text, so
    // it is compiled and finalized for itself.
    const bool full = rows == FChunkRows;
    auto *stmt = full ? static_cast<sqlite3_stmt *>(FFullChunk) : nullptr;
    QString sql;
    // A reused statement needs its text only for the trace.
    if (!stmt || StatementTrace)
        sql = valuesSql(rows);
    if (StatementTrace)
        StatementTrace(&FSession, sql);
    if (!stmt) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), full ? SQLITE_PREPARE_PERSISTENT : 0,
                               &stmt, nullptr) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            throw EOracleError(0, error);
        }
        if (full)
            FFullChunk = stmt;
    }
    // The texts, converted once, stay put until the statement has run.
    std::vector<QByteArray> texts;
    texts.reserve(FRows.size() * std::size_t(FColumns.size()));
    int at = 0;
    for (const auto &row : FRows)
        for (qsizetype c = 0; c < FColumns.size(); ++c) {
            const QVariant &v = row[std::size_t(c)];
            // SQLite numbers parameters from 1, here straight through the rows: with three
            // columns, the first value of the second row is number 4.
            ++at;
            if (v.isNull()) {
                sqlite3_bind_null(stmt, at);
            } else if (FColumns[c].Type == TBulkType::Integer) {
                sqlite3_bind_int64(stmt, at, bulkInteger(v));
            } else {
                const QString s = bulkText(v);
                if (s.isEmpty()) {
                    sqlite3_bind_null(stmt, at);
                } else {
                    texts.push_back(s.toUtf8());
                    // SQLITE_STATIC makes SQLite use these bytes in place without a copy, so texts
                    // must outlive the step.
                    sqlite3_bind_text(stmt, at, texts.back().constData(), int(texts.back().size()),
                                      SQLITE_STATIC);
                }
            }
        }
    FSession.statementStart();
    const int rc = sqlite3_step(stmt);
    // Copied before the calls below can replace the connection's message. A null string stands for
    // success, which is why isNull is tested and not isEmpty.
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    // A statement must be reset before it can be bound again, and clearing the bindings drops the
    // pointers into texts, which is about to be freed.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!full)
        sqlite3_finalize(stmt);
    FSession.statementEnd(error.isNull());
    if (!error.isNull())
        throw EOracleError(0, error);
}

void TBulkInsert::writePostgres()
{
    // COPY: the server's fastest way in for many rows; the values travel as
    // data beside the statement, never inside it. The rows of one chunk are
    // one statement: a failure undoes them alone.
    QByteArray data;
    // Only a first estimate; longer values make the buffer grow.
    data.reserve(qsizetype(FRows.size()) * FColumns.size() * 12);
    for (const auto &row : FRows) {
        // Tabs part the values and a line feed ends the row, hence the escapes in appendCopyValue:
        // 7, a text with a tab and a NULL still make three fields.
        for (qsizetype c = 0; c < FColumns.size(); ++c) {
            if (c)
                data += '\t';
            appendCopyValue(data, row[std::size_t(c)], FColumns[c].Type);
        }
        data += '\n';
    }
    // The server takes the previous chunk while this one is built; its
    // verdict comes before the next statement.
    collectPostgres();
    if (StatementTrace)
        StatementTrace(&FSession, FCopy);
    FSession.statementStart();
    QString error;
    // A failed send leaves no result to collect, so the statement ends here; after a good one,
    // collectPostgres ends it.
    if (!PgCopySend(FSession.database(), FCopy, data, error)) {
        FSession.statementEnd(false);
        throw EOracleError(0, error.isEmpty() ? QStringLiteral("statement failed") : error);
    }
    FPending = true;
}
