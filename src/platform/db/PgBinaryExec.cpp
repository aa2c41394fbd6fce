#include "platform/db/PgBinaryExec.h"

#include <QSqlDriver>

#include <cmath>
#include <libpq-fe.h>

QString PgNumberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (QChar c : sql) {
        if (!quote.isNull()) {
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
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace

namespace
{

// Takes every result the connection holds; false with the error when one failed.
bool drainResults(PGconn *conn, QString &error)
{
    bool ok = true;
    while (PGresult *r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    if (!ok && error.isEmpty())
        error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return ok;
}

} // namespace

bool PgCopySend(const QSqlDatabase &db, const QString &copySql, const QByteArray &data, QString &error)
{
    PGconn *conn = connectionOf(db, error);
    if (!conn)
        return false;
    PGresult *r = PQexec(conn, copySql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        return false;
    }
    PQclear(r);
    if (PQputCopyData(conn, data.constData(), int(data.size())) == 1 && PQputCopyEnd(conn, nullptr) == 1)
        return true;
    PQputCopyEnd(conn, "rows not sent");
    drainResults(conn, error);
    if (error.isEmpty())
        error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return false;
}

bool PgCopyResult(const QSqlDatabase &db, QString &error)
{
    PGconn *conn = connectionOf(db, error);
    return conn && drainResults(conn, error);
}

bool PgExecWithBinaryBlobs(const QSqlDatabase &db, const QString &sql, const std::vector<QVariant> &binds,
                           QString &error, int &rowsAffected)
{
    PGconn *conn = connectionOf(db, error);
    if (!conn)
        return false;
    const int count = int(binds.size());
    std::vector<QByteArray> data(binds.size());
    std::vector<const char *> values(binds.size());
    std::vector<int> lengths(binds.size()), formats(binds.size());
    for (int i = 0; i < count; ++i) {
        const QVariant &b = binds[size_t(i)];
        if (b.isNull()) {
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
    PGresult *r = PQexecParams(conn, text.constData(), count, nullptr, values.data(), lengths.data(),
                               formats.data(), 0);
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok)
        rowsAffected = QByteArray(PQcmdTuples(r)).toInt();
    else
        error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}
