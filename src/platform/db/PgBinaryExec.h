#pragma once

// Statements with BLOB values on PostgreSQL, run through libpq with the
// BLOBs as binary parameters. Qt's driver sends every bound value as text,
// which for bytea means escaping and parsing each byte: a megabyte picture
// costs a large part of a second that way.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

// sql uses "?" placeholders (outside quotes), binds in their order.
// Returns false with error when the statement failed; rowsAffected is set
// on success. Only for statements that return no rows.
bool PgExecWithBinaryBlobs(const QSqlDatabase &db, const QString &sql, const std::vector<QVariant> &binds,
                           QString &error, int &rowsAffected);

// Sends a COPY ... FROM STDIN statement with data in its text format (the
// values travel as data, apart from the statement) without waiting for the
// server: PgCopyResult, before anything else on the connection, gives its
// verdict. Returns false with error when the statement could not be sent.
bool PgCopySend(const QSqlDatabase &db, const QString &copySql, const QByteArray &data, QString &error);
bool PgCopyResult(const QSqlDatabase &db, QString &error);

// "?" placeholders outside quoted text become $1, $2, ...
QString PgNumberedPlaceholders(const QString &sql);
