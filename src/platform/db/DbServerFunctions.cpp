/*
 * Gives the same three SQL functions to both engines: as CREATE FUNCTION texts for PostgreSQL and
 * as C callbacks registered on an SQLite connection. The quality letters of both forms come from
 * one table, while the hour step and the time rounding are written out twice and must be changed
 * together. The callbacks read their arguments, compute and set a result on the context; a NULL
 * time or quality gives NULL.
 */
#include "platform/db/DbServerFunctions.h"

#include <QString>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace
{

// Bit is the position, not the mask: both users shift 1 by it, so bit 4 stands for the value 16.
struct TQualityLetter {
    int Bit;
    const char *Letter;
};

// The legend of the values table: Н - необновление, Ф - физ. пределы,
// К - связь с КП, С - связь с аппаратурой, П - программа обмена.
const TQualityLetter kLetters[] = {{0, "Н"}, {1, "Ф"}, {4, "К"}, {5, "С"}, {6, "П"}};

void sqliteHourDelta(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The PostgreSQL text spells out 1/24 itself, so a change of the constant must be repeated
    // there.
    sqlite3_result_double(ctx, DefaultHourDelta);
}

void sqliteQuality(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray t = QualityLetters(sqlite3_value_int64(argv[0])).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the byte array ends
    // with this call.
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

// Digits of a time text at a position; -1 when one is not a digit.
int digitsAt(const unsigned char *t, int from, int len)
{
    int v = 0;
    for (int i = from; i < from + len; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return -1;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

// Times are kept as "yyyy-MM-dd HH:mm:ss.zzz" text; the result keeps that form
// so that it compares and groups with the stored values. Read by position: a
// long archive calls it for every row.
void sqliteTruncMin(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *t = sqlite3_value_text(argv[0]);
    // Asked for after the text, because fetching the text may convert the value and the length
    // must be that of the converted form.
    const int n = sqlite3_value_bytes(argv[0]);
    const int minutes = sqlite3_value_int(argv[1]);
    const bool shaped = n >= 19 && t[4] == '-' && t[7] == '-' && t[10] == ' ' && t[13] == ':' && t[16] == ':';
    const int y = shaped ? digitsAt(t, 0, 4) : -1, mo = shaped ? digitsAt(t, 5, 2) : -1,
              d = shaped ? digitsAt(t, 8, 2) : -1, h = shaped ? digitsAt(t, 11, 2) : -1,
              mi = shaped ? digitsAt(t, 14, 2) : -1, se = shaped ? digitsAt(t, 17, 2) : -1;
    int ms = 0;
    if (shaped && n >= 23 && t[19] == '.')
        ms = digitsAt(t, 20, 3);
    // Text of another shape, or with a non-digit in a part, gives NULL, not an error.
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || se < 0 || ms < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    int secs = h * 3600 + mi * 60 + se;
    if (minutes > 0) {
        // Whole division drops the rest, counting steps from midnight: 14:47:30 is 53250 seconds,
        // and with 15 minutes 53250 / 900 = 59, so 59 * 900 = 53100, which is 14:45:00. A NULL or
        // non-positive step leaves the time uncut.
        secs = secs / (minutes * 60) * (minutes * 60);
        ms = 0;
    }
    char out[32];
    const int len = std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d,
                                  secs / 3600, secs / 60 % 60, secs % 60, ms);
    sqlite3_result_text(ctx, out, len, SQLITE_TRANSIENT);
}

} // namespace

QString QualityLetters(qint64 quality)
{
    QString s;
    // Letters follow the order of the table: 17 has bits 0 and 4 set and gives "НК". Bits without
    // an entry are ignored, and no known bit gives an empty text.
    for (const TQualityLetter &l : kLetters)
        if (quality & (qint64(1) << l.Bit))
            s += QString::fromUtf8(l.Letter);
    return s;
}

QStringList ServerFunctionStatements()
{
    QString quality =
        QStringLiteral("CREATE OR REPLACE FUNCTION GETSTRQUALITY(Q BIGINT) RETURNS VARCHAR AS $$ "
                       "SELECT CASE WHEN Q IS NULL THEN NULL ELSE ''");
    // Each pass extends the ELSE branch opened above, so the END that closes the outer CASE may be
    // added after the loop and not before.
    for (const TQualityLetter &l : kLetters)
        quality += QStringLiteral(" || CASE WHEN (Q & %1) <> 0 THEN '%2' ELSE '' END")
                       .arg(qint64(1) << l.Bit)
                       .arg(QString::fromUtf8(l.Letter));
    quality += QStringLiteral(" END $$ LANGUAGE SQL IMMUTABLE");
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION GETHOURDELTA() RETURNS DOUBLE PRECISION AS $$ "
                       "SELECT CAST(1 AS DOUBLE PRECISION) / 24 $$ LANGUAGE SQL IMMUTABLE"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION TRUNC_MIN(D TIMESTAMP, M INTEGER) RETURNS TIMESTAMP AS $$ "
            "SELECT CASE WHEN M IS NULL OR M <= 0 THEN D ELSE DATE_TRUNC('day', D) + "
            "FLOOR(EXTRACT(EPOCH FROM D - DATE_TRUNC('day', D)) / (M * 60)) * M * INTERVAL '1 minute' "
            "END $$ LANGUAGE SQL IMMUTABLE"),
        quality,
    };
}

void RegisterSqliteServerFunctions(sqlite3 *handle)
{
    // Deterministic tells SQLite that equal arguments give equal results, so it may reuse one; a
    // callback that read the clock or a table would break this.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "GETHOURDELTA", 0, flags, nullptr, sqliteHourDelta, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(handle, "TRUNC_MIN", 2, flags, nullptr, sqliteTruncMin, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(handle, "GETSTRQUALITY", 1, flags, nullptr, sqliteQuality, nullptr, nullptr,
                               nullptr);
}
