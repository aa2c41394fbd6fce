/*
 * Runs PostgreSQL work straight through libpq on the connection a Qt database already holds, so it
 * shares that connection's session and open transaction. One path sends a statement with its bound
 * values, byte arrays travelling as binary. The other feeds a block of rows to a COPY in two
 * steps: the send puts the data out, and the result call then collects the server's verdict. After
 * a successful send the result must be collected before the connection takes another command.
 * Failures come back as false with a text in the error argument.
 */
#include "platform/db/PgBinaryExec.h"

#include <QSqlDriver>

#include <cmath>
#include <libpq-fe.h>
#include <sys/socket.h>

// Copies the text character by character, numbering each question mark outside quotes from left to
// right: "a = ? and b = '?' and c = ?" becomes "a = $1 and b = '?' and c = $2". The order must
// match that of the bound values.
QString PgNumberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it and reopens it at once, so the state is
            // right again after the pair.
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

namespace
{

QByteArray textOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Seventeen significant digits bring a double back exactly when the text is read again.
        return std::isfinite(d) ? QByteArray::number(d, 'g', 17) : QByteArray("NaN");
    }
    case QMetaType::Bool:
        return v.toBool() ? "1" : "0";
    default:
        return v.toString().toUtf8();
    }
}

PGconn *connectionOf(const QSqlDatabase &db, QString &error)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the type by its struct tag.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)) {
        error = QStringLiteral("no PostgreSQL connection");
        return nullptr;
    }
    // The variant stores the pointer itself, hence the extra dereference. The driver keeps
    // ownership, so callers must not finish the connection.
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace

namespace
{

// A COPY gives one result and a failing one a few: more than this and the
// server's replies are not what the protocol gives.
constexpr int MaxCopyResults = 16;

// Takes every result the connection holds; false with the error when one
// failed. The loop is bounded: a copy that could not be ended hands back its
// COPY state for ever, and a garbled server may send results without end.
// Such a connection is given up (its socket shut, so that the driver sees it
// closed rather than waiting on it) and reported as broken.
bool drainResults(PGconn *conn, QString &error)
{
    bool ok = true, ended = false;
    // The closing null takes one of the 16 turns, so at most 15 results can precede it.
    for (int i = 0; i < MaxCopyResults && !ended; ++i) {
        PGresult *r = PQgetResult(conn);
        if (!r) {
            ended = true;
            break;
        }
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK) {
            ok = false;
            if (const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed(); !message.isEmpty())
                error = message;
        }
        PQclear(r);
        // The status was saved before the clear, as the result is gone by now. Leaving here keeps
        // the ended flag false, which leads to giving the connection up below.
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
            break;
    }
    if (!ended && PQstatus(conn) != CONNECTION_BAD) {
        ok = false;
        if (const int socket = PQsocket(conn); socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
        // The reads and writes now end at once; whatever is left is dropped.
        for (int i = 0; i < MaxCopyResults && PQstatus(conn) != CONNECTION_BAD; ++i) {
            PGresult *r = PQgetResult(conn);
            if (!r)
                break;
            const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
            PQclear(r);
            if (copying)
                PQputCopyEnd(conn, "connection given up");
        }
    }
    if (PQstatus(conn) == CONNECTION_BAD || !ended) {
        const QString detail = ended ? QString::fromUtf8(PQerrorMessage(conn)).trimmed()
                                     : QStringLiteral("the server's reply to COPY did not end");
        error = QStringLiteral("ORA-03113: end-of-file on communication channel") +
                (detail.isEmpty() ? QString() : QStringLiteral("\n") + detail);
        return false;
    }
    // An error text already taken from a result is more specific and is kept.
    if (!ok && error.isEmpty())
        error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return ok;
}

} // namespace

// True means only that the rows and the end mark were handed over; a rejected row shows up in
// PgCopyResult.
bool PgCopySend(PGconn *conn, const QString &copySql, const QByteArray &data, QString &error)
{
    PGresult *r = PQexec(conn, copySql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (PQstatus(conn) == CONNECTION_BAD)
            error = QStringLiteral("ORA-03113: end-of-file on communication channel\n") + error;
        return false;
    }
    PQclear(r);
    if (PQputCopyData(conn, data.constData(), int(data.size())) == 1 && PQputCopyEnd(conn, nullptr) == 1)
        return true;
    // Ending with a message makes the server fail the COPY, so none of its rows stay; draining
    // then frees the connection for other commands.
    PQputCopyEnd(conn, "rows not sent");
    drainResults(conn, error);
    if (error.isEmpty())
        error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return false;
}

bool PgCopyResult(PGconn *conn, QString &error)
{
    return drainResults(conn, error);
}

bool PgCopySend(const QSqlDatabase &db, const QString &copySql, const QByteArray &data, QString &error)
{
    PGconn *conn = connectionOf(db, error);
    return conn && PgCopySend(conn, copySql, data, error);
}

bool PgCopyResult(const QSqlDatabase &db, QString &error)
{
    PGconn *conn = connectionOf(db, error);
    return conn && PgCopyResult(conn, error);
}

bool PgExecWithBinaryBlobs(const QSqlDatabase &db, const QString &sql, const std::vector<QVariant> &binds,
                           QString &error, int &rowsAffected)
{
    PGconn *conn = connectionOf(db, error);
    if (!conn)
        return false;
    const int count = int(binds.size());
    // Owns the bytes the value pointers refer to, so it must outlive the call and is sized
    // beforehand.
    std::vector<QByteArray> data(binds.size());
    std::vector<const char *> values(binds.size());
    std::vector<int> lengths(binds.size()), formats(binds.size());
    for (int i = 0; i < count; ++i) {
        const QVariant &b = binds[size_t(i)];
        if (b.isNull()) {
            // A null pointer is SQL NULL to libpq; its length and format stay 0.
            values[size_t(i)] = nullptr;
            continue;
        }
        const bool binary = b.typeId() == QMetaType::QByteArray;
        data[size_t(i)] = binary ? b.toByteArray() : textOf(b);
        values[size_t(i)] = data[size_t(i)].constData();
        lengths[size_t(i)] = int(data[size_t(i)].size());
        formats[size_t(i)] = binary ? 1 : 0;
    }
    const QByteArray text = PgNumberedPlaceholders(sql).toUtf8();
    // Without parameter types the server infers them from the statement; the final 0 asks for
    // results as text.
    PGresult *r = PQexecParams(conn, text.constData(), count, nullptr, values.data(), lengths.data(),
                               formats.data(), 0);
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    // A command that reports no row count gives an empty string, which becomes 0. On failure the
    // caller's count is left untouched.
    if (ok)
        rowsAffected = QByteArray(PQcmdTuples(r)).toInt();
    else
        error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}
