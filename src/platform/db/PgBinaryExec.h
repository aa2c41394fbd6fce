#pragma once

// Statements with BLOB values on PostgreSQL, run through libpq with the
// BLOBs as binary parameters. Qt's driver sends every bound value as text,
// which for bytea means escaping and parsing each byte: a megabyte picture
// costs a large part of a second that way.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

typedef struct pg_conn PGconn;

// sql uses "?" placeholders (outside quotes), binds in their order.
// Returns false with error when the statement failed; rowsAffected is set
// on success. Only for statements that return no rows.
bool PgExecWithBinaryBlobs(const QSqlDatabase &db, const QString &sql, const std::vector<QVariant> &binds,
                           QString &error, int &rowsAffected);

// Sends a COPY ... FROM STDIN statement with data in its text format (the
// values travel as data, apart from the statement) without waiting for the
// server: PgCopyResult, before anything else on the connection, gives its
// verdict. Returns false with error when the statement could not be sent.
// A connection whose replies do not end (a copy that cannot be ended, a
// garbled server) is shut and reported as broken ("ORA-03113").
bool PgCopySend(const QSqlDatabase &db, const QString &copySql, const QByteArray &data, QString &error);
bool PgCopyResult(const QSqlDatabase &db, QString &error);
// The same on a libpq connection.
bool PgCopySend(PGconn *conn, const QString &copySql, const QByteArray &data, QString &error);
bool PgCopyResult(PGconn *conn, QString &error);

// "?" placeholders outside quoted text become $1, $2, ...
QString PgNumberedPlaceholders(const QString &sql);
