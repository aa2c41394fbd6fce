#include "platform/db/DbServerFunctions.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <cmath>

namespace
{

struct TQualityLetter {
    int Bit;
    const char *Letter;
};

// The legend of the values table: Н - необновление, Ф - физ. пределы,
// К - связь с КП, С - связь с аппаратурой, П - программа обмена.
const TQualityLetter kLetters[] = {{0, "Н"}, {1, "Ф"}, {4, "К"}, {5, "С"}, {6, "П"}};

void sqliteHourDelta(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, DefaultHourDelta);
}

void sqliteQuality(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray t = QualityLetters(sqlite3_value_int64(argv[0])).toUtf8();
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

// Times are kept as "yyyy-MM-dd HH:mm:ss.zzz" text; the result keeps that form
// so that it compares and groups with the stored values.
void sqliteTruncMin(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0]))).trimmed();
    const int minutes = sqlite3_value_int(argv[1]);
    QDateTime dt;
    for (const char *f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid())
            break;
    }
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (minutes > 0) {
        const qint64 secs = dt.time().msecsSinceStartOfDay() / 1000;
        const qint64 step = qint64(minutes) * 60;
        dt = QDateTime(dt.date(), QTime(0, 0)).addSecs(secs / step * step);
    }
    const QByteArray out = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

QString QualityLetters(qint64 quality)
{
    QString s;
    for (const TQualityLetter &l : kLetters)
        if (quality & (qint64(1) << l.Bit))
            s += QString::fromUtf8(l.Letter);
    return s;
}

QStringList ServerFunctionStatements()
{
    QString quality = QStringLiteral("CREATE OR REPLACE FUNCTION GETSTRQUALITY(Q BIGINT) RETURNS VARCHAR AS $$ "
                                     "SELECT CASE WHEN Q IS NULL THEN NULL ELSE ''");
    for (const TQualityLetter &l : kLetters)
        quality += QStringLiteral(" || CASE WHEN (Q & %1) <> 0 THEN '%2' ELSE '' END")
                       .arg(qint64(1) << l.Bit)
                       .arg(QString::fromUtf8(l.Letter));
    quality += QStringLiteral(" END $$ LANGUAGE SQL IMMUTABLE");
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION GETHOURDELTA() RETURNS DOUBLE PRECISION AS $$ "
                       "SELECT CAST(1 AS DOUBLE PRECISION) / 24 $$ LANGUAGE SQL IMMUTABLE"),
        QStringLiteral("CREATE OR REPLACE FUNCTION TRUNC_MIN(D TIMESTAMP, M INTEGER) RETURNS TIMESTAMP AS $$ "
                       "SELECT CASE WHEN M IS NULL OR M <= 0 THEN D ELSE DATE_TRUNC('day', D) + "
                       "FLOOR(EXTRACT(EPOCH FROM D - DATE_TRUNC('day', D)) / (M * 60)) * M * INTERVAL '1 minute' "
                       "END $$ LANGUAGE SQL IMMUTABLE"),
        quality,
    };
}

void RegisterSqliteServerFunctions(sqlite3 *handle)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "GETHOURDELTA", 0, flags, nullptr, sqliteHourDelta, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(handle, "TRUNC_MIN", 2, flags, nullptr, sqliteTruncMin, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "GETSTRQUALITY", 1, flags, nullptr, sqliteQuality, nullptr, nullptr,
                               nullptr);
}
