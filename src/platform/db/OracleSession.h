#pragma once

// A database session in the manner of the Oracle sessions the program was
// written for, on QtSql. The log-on database chooses the engine: a
// "postgresql://" URL or a libpq "key=value" string opens PostgreSQL, anything
// else is an embedded SQLite file (a bare name is "<folder>/<name>.sqlite").
// A missing SQLite file is created with the full schema only for a session
// that allows it (CreateMissing); otherwise it is an unknown server name, so a
// mistyped name never makes an empty database. A new database is laid out
// under a temporary name of the program's own and takes its name only whole
// and only while the name is free, so that no other program opens it half
// made; where another program named one first, that one is opened. A failed
// set-up removes only its temporary; nothing under the database's name is
// ever removed (an empty file there gets the structure). A log-on failure of
// an embedded database names its file and the reason, the system's where
// there is one.
//
// Transactions behave as on Oracle: the first writing statement opens one, it
// stays open until Commit or Rollback, and a failing statement undoes only
// itself.

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <stdexcept>

enum class TDbEngine { None, SQLite, PostgreSQL };

// The error every database operation of the layer raises. Log-on failures carry
// the Oracle numbers the program explains (12154 unknown server, 1017 wrong user
// or password, 12545 server not reachable), with the message starting "ORA-nnnnn".
class EOracleError : public std::runtime_error
{
public:
    EOracleError(int code, const QString &message);
    int ErrorCode() const { return FErrorCode; }
    QString Message() const { return FMessage; }

private:
    int FErrorCode;
    QString FMessage;
};

// The text of an error for a message box: an EOracleError's message, else what().
QString ExceptionText(const std::exception &e);

enum : int { oeUnknownServer = 12154, oeWrongLogon = 1017, oeNotReachable = 12545 };

class TOracleSession : public QObject
{
    Q_OBJECT
public:
    explicit TOracleSession(QObject *owner = nullptr);
    ~TOracleSession() override;

    QString LogonUsername;
    QString LogonDatabase;
    QString LogonPassword;
    // A missing embedded database file is created (with the structure) at log-on.
    bool CreateMissing = false;

    // Raised after a successful log-on, before OnChange.
    std::function<void(TOracleSession *)> AfterLogOn;
    // Raised after every change of the connected state.
    std::function<void(TOracleSession *)> OnChange;

    bool Connected() const;
    void SetConnected(bool value);
    void LogOn();
    void LogOff();

    bool InTransaction() const { return FInTransaction; }
    void Commit();
    void Rollback();

    TDbEngine Engine() const { return FEngine; }
    // "PostgreSQL 15.5" or "SQLite 3.40.1": the version is the last word.
    QString ServerVersion() const { return FServerVersion; }
    // The log-on database for messages: any password in it is masked.
    QString DisplayDatabase() const;
    // The engine a log-on database text chooses.
    static TDbEngine EngineOf(const QString &logonDatabase);
    // Folder of bare SQLite names; the program folder unless set.
    static void SetDatabaseFolder(const QString &folder);
    static QString DatabaseFolder();
    // How long an embedded database waits for another program's lock (10 s);
    // only tests shorten it.
    static void SetSqliteBusyTimeoutForTests(int milliseconds);
    // The file an SQLite log-on database text names.
    static QString SqliteFileOf(const QString &logonDatabase);

    // The address this session's connection leaves from as the server sees it
    // (PostgreSQL); empty for an embedded database or a local socket.
    QString ClientAddress();

    // Values of "ALTER SESSION SET" statements (kept, not sent to the engine).
    QString SessionParameter(const QString &name) const { return FParameters.value(name.toUpper()); }

    // For the query objects of the layer.
    QSqlDatabase database() const;
    void beginWrite();     // opens the transaction a writing statement needs
    void statementStart(); // protects the open transaction from a failing statement
    void statementEnd(bool ok);
    bool handleSessionStatement(const QString &sql); // ALTER SESSION: true when handled
    [[noreturn]] void raiseEngineError(const QString &what, const QString &engineText) const;

private:
    void openSqlite();
    QString sqliteFile() const;
    void makeDatabaseFile(const QString &file);
    // Opens the connection on Path, the file the log-on reaches or its
    // temporary; a failure names File.
    void openSqliteConnection(const QString &path, const QString &file);
    void closeSqliteConnection();
    // A failure of a log-on on an embedded database naming File, with the
    // system's reason where the connection has one.
    EOracleError sqliteFailure(const QString &file, const EOracleError &e) const;
    void openPostgres();
    void registerSqliteFunctions();
    void createDictionaryViews();
    void execRaw(const QString &sql);

    QString FConnectionName;
    TDbEngine FEngine = TDbEngine::None;
    bool FConnected = false;
    bool FInTransaction = false;
    bool FSavepoint = false;
    QString FServerVersion;
    QHash<QString, QString> FParameters;
};
