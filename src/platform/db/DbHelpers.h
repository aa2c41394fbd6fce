#pragma once

// The few things that differ between the engines, in one place: sequences,
// server time, row limits, upsert, case-insensitive order, table and column
// existence, and the check of identifiers that must be concatenated.

#include "platform/db/OracleSession.h"

#include <QDateTime>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <vector>

// The expression of the server's current local time.
QString ServerTimeSql(TDbEngine engine);
QDateTime ServerTime(TOracleSession &session);

// Next value of a sequence of the structure (not transactional on either engine).
qint64 NextSequenceValue(TOracleSession &session, const QString &sequence);
// Makes the next value of a sequence nextValue.
void RestartSequence(TOracleSession &session, const QString &sequence, qint64 nextValue);

// A select limited to its first rows.
QString LimitRowsSql(const QString &select, int rows);
// An ORDER BY expression that ignores letter case, Cyrillic included.
QString CaseInsensitiveOrderSql(const QString &expression);

// Inserts a row or, when a row with the same key columns exists, updates it.
// Table and columns are checked identifiers; the values are bound.
void Upsert(TOracleSession &session, const QString &table, const QStringList &keyColumns,
            const QList<QPair<QString, QVariant>> &values);

// Whether the engine locks single rows (SELECT ... FOR UPDATE). An embedded
// database locks the whole file for writing; a lock held while a user edits
// would stop every other editor there.
bool EngineLocksRows(const TOracleSession &session);
// Locks one record until the session's transaction ends, so that two saves of
// its several tables follow one another: SELECT ... FOR UPDATE where the
// engine locks rows; an embedded database takes its whole-file write lock at
// the transaction's start instead. Opens the transaction when none is open.
// Table and key column are checked identifiers; the key is bound.
void LockRecord(TOracleSession &session, const QString &table, const QString &keyColumn, const QVariant &key);

// Existence asked of the engine's own catalogue (names in any letter case).
bool EngineTableExists(TOracleSession &session, const QString &table);
bool ColumnExists(TOracleSession &session, const QString &table, const QString &column);

// A plain SQL identifier (letters, digits, _ $ #, not starting with a digit).
bool IsSqlIdentifier(const QString &name);
// The upper-cased name of a table of the structure; raises EOracleError otherwise.
QString CheckedTableName(const QString &name);

// Whether an error is a violated unique key (of either engine).
bool IsUniqueViolation(const std::exception &e);
// Whether a name is a view (not a table) of the session's database.
bool EngineViewExists(TOracleSession &session, const QString &name);

// Many rows bound at once: a JSON array of objects in one text variable
// (keys: the column names in lower case), read as a table. Columns are
// (name, SQL type) in order; the names must be plain identifiers. One
// statement then carries any number of rows in one round trip.
struct TJsonColumn {
    QString Name;
    QString Type;
};
QString JsonRowsSql(TDbEngine engine, const QString &bind, const QList<TJsonColumn> &columns);

// Many rows of one table written in bulk, every value bound. On SQLite a
// multi-row VALUES statement is prepared once and reused for each full chunk;
// on PostgreSQL each chunk is one COPY, the values sent as its data.
// Rows join the session's transaction; a chunk that fails raises EOracleError
// and leaves the transaction as a failed single statement does. Values follow
// the layer's binding: an empty text is NULL, integers are whole numbers, a
// text loses its NUL characters on every engine.
enum class TBulkType { Integer, Text };
struct TBulkColumn {
    QString Name;
    TBulkType Type;
};
class TBulkInsert
{
public:
    // Table and column names must be plain identifiers. chunkRows bounds the
    // rows one statement carries (and, on SQLite, the engine's variable limit).
    TBulkInsert(TOracleSession &session, const QString &table, const QList<TBulkColumn> &columns,
                int chunkRows = 1000);
    ~TBulkInsert();
    TBulkInsert(const TBulkInsert &) = delete;
    TBulkInsert &operator=(const TBulkInsert &) = delete;

    // Holds a row (values in the columns' order); sends a chunk when it is
    // full. On PostgreSQL the server's verdict on a chunk sent comes with the
    // next chunk or Flush: nothing else may use the session in between.
    void Add(std::vector<QVariant> row);
    // Writes the rows held and waits for the verdict on every chunk sent.
    void Flush();
    int ChunkRows() const { return FChunkRows; }

private:
    void send();
    void collectPostgres();
    void writeSqlite(int rows);
    void writePostgres();
    QString valuesSql(int rows) const;

    TOracleSession &FSession;
    QString FInsert; // INSERT INTO table (columns)
    QString FCopy;   // COPY table (columns) FROM STDIN
    QList<TBulkColumn> FColumns;
    int FChunkRows = 1;
    std::vector<std::vector<QVariant>> FRows;
    void *FFullChunk = nullptr; // SQLite statement of a full chunk, kept for reuse
    bool FPending = false;      // a PostgreSQL chunk awaits its verdict
};
