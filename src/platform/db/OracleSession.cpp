/*
 * Opens, describes and closes one database connection, to an SQLite file or a PostgreSQL server,
 * and gives it Oracle's manners: ORA- error texts, dictionary views, session parameters and undo
 * of a single failed statement. LogOn picks the engine from the form of LogonDatabase, opens it,
 * adds the views and then calls the events; LogOff undoes this. The connection lives in Qt's
 * registry under FConnectionName, and the methods fetch it from there. Writers call beginWrite
 * first, put statementStart and statementEnd around a statement, and finish with Commit or
 * Rollback; FInTransaction and FSavepoint tell these methods where they stand.
 */
#include "platform/db/OracleSession.h"

#include "platform/db/DbSchema.h"
#include "platform/db/DbServerFunctions.h"

#include "platform/core/OwnTempFile.h"
#include "platform/core/WholeFile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Numbers the connection names. Qt's registry is keyed by name, so two sessions sharing one would
// replace each other's connection.
QAtomicInt connectionCounter;
// Shared by the sessions of the process; while it is empty, DatabaseFolder answers with the
// application's own folder.
QString databaseFolder;
// How long an embedded database waits for another program's lock.
int sqliteBusyTimeout = 10000;

// How the open of an embedded database file found it. A file is missing
// only where the log-on may make the database; empty where a stop took an
// earlier maker before its structure was made (a database without
// structure gets it whole).
enum class TFoundFile { Missing, Empty, Present };

QString nativeName(const QString &file)
{
    return QDir::toNativeSeparators(file);
}

[[noreturn]] void unknownDatabase(const QString &file)
{
    throw EOracleError(
        oeUnknownServer,
        QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified (%1)").arg(file));
}

[[noreturn]] void connectFailed(const QString &file, const QString &why)
{
    throw EOracleError(oeNotReachable,
                       QStringLiteral("ORA-12545: Connect failed (%1: %2)").arg(nativeName(file), why));
}

// Opens the file of an embedded database to learn how it stands. A missing
// file or folder is an unknown database, except a missing file where the
// log-on may make it; a file that cannot be opened for another reason is
// said with that reason.
TFoundFile findDatabaseFile(const QString &file, bool createMissing)
{
    int fd = -1;
    // A signal can break off the open with EINTR, which says nothing about the file, so it is
    // tried again.
    do {
        fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // ENOENT also stands for a missing folder. With createMissing that case passes as Missing
        // here, and makeDatabaseFile tells it apart when it cannot create its temporary file.
        if (error == ENOENT && createMissing)
            return TFoundFile::Missing;
        if (error == ENOENT || error == ENOTDIR)
            unknownDatabase(file);
        connectFailed(file, systemErrorText(error));
    }
    struct stat st {
    };
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    // Empty leads to the structure being laid out, so it needs proof: a successful fstat, a
    // regular file and a size of 0. When fstat fails, the file counts as Present and is left as it
    // is.
    return createMissing && known && S_ISREG(st.st_mode) && st.st_size == 0 ? TFoundFile::Empty
                                                                            : TFoundFile::Present;
}

// Why the engine could not open File: its own text, and the system's reason
// learnt by opening it again the same way, never making it.
QString sqliteOpenFailure(const QString &file, const QString &engineText)
{
    sqlite3 *probe = nullptr;
    // Without SQLITE_OPEN_CREATE the probe cannot make the file. SQLite usually gives a handle
    // even when the open fails; the handle holds the system's error number and has to be closed in
    // both cases. If the probe succeeds, the engine's text stands alone.
    const int rc =
        sqlite3_open_v2(QFile::encodeName(file).constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
    const int error = rc == SQLITE_OK ? 0 : sqlite3_system_errno(probe);
    sqlite3_close(probe);
    return error == 0 ? engineText : engineText + QStringLiteral(": ") + systemErrorText(error);
}

// Oracle compares and sorts Cyrillic names by their upper-case forms; SQLite's
// own UPPER and LOWER know only ASCII.
void sqliteCaseFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    // Asked for after sqlite3_value_text, because that call may convert the value to UTF-8 and so
    // change its length in bytes.
    const int bytes = sqlite3_value_bytes(argv[0]);
    const QString s = QString::fromUtf8(text, bytes);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns; out is gone right
    // after.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void sqliteUpper(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqliteCaseFunction(ctx, argc, argv, true);
}

void sqliteLower(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqliteCaseFunction(ctx, argc, argv, false);
}

// Oracle's TRANSLATE(text, from, to): a character of from becomes the one at
// its place in to, or goes when to is shorter; any NULL argument gives NULL.
void sqliteTranslate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    auto arg = [argv](int i) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])),
                                 sqlite3_value_bytes(argv[i]));
    };
    const QString text = arg(0), from = arg(1), to = arg(2);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The first place in from counts when a character stands there twice. With text "abc",
        // from "ab" and to "x": a is at 0 and becomes x, b is at 1 and has no partner, so it goes,
        // and c is not in from and stays. The result is "xc".
        const qsizetype at = from.indexOf(c);
        if (at < 0)
            out += c;
        else if (at < to.size())
            out += to.at(at);
    }
    const QByteArray bytes = out.toUtf8();
    sqlite3_result_text(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *p : parts)
        if (text.contains(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

// libpq's "key=value key='quoted value'" form.
QHash<QString, QString> parseKeyValues(const QString &text)
{
    // Keys are lower-cased, and a repeated key keeps its last value. For host = srv
    // password='a\'b' the loop stores host as srv, then password as a'b: blanks around = are
    // passed over, and a backslash inside quotes makes the next character plain. Outside quotes a
    // backslash is an ordinary character.
    QHash<QString, QString> result;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        int eq = int(text.indexOf(QLatin1Char('='), i));
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            ++i;
            while (i < n && text[i] != QLatin1Char('\'')) {
                if (text[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += text[i++];
            }
            // Steps over the closing quote. When the quote was never closed, i goes past n, which
            // the i < n tests take as the end.
            ++i;
        } else {
            while (i < n && !text[i].isSpace())
                value += text[i++];
        }
        result.insert(key, value);
    }
    return result;
}

QString quoteConnValue(const QString &v)
{
    QString q = v;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would be doubled too and the quote would end the value early. The value a'b
    // becomes 'a\'b'.
    q.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    q.replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

EOracleError::EOracleError(int code, const QString &message)
    : std::runtime_error(message.toStdString()), FErrorCode(code), FMessage(message)
{
}

QString ExceptionText(const std::exception &e)
{
    // what() of an EOracleError holds UTF-8, while other exceptions are read in the local encoding
    // below; taking the kept QString avoids decoding it wrongly.
    if (const auto *o = dynamic_cast<const EOracleError *>(&e))
        return o->Message();
    return QString::fromLocal8Bit(e.what());
}

TOracleSession::TOracleSession(QObject *owner) : QObject(owner)
{
    FConnectionName = QStringLiteral("mnemo_session_%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

TOracleSession::~TOracleSession()
{
    // The events are dropped first, because LogOff calls OnChange and would hand out a session
    // that is being destroyed. An exception leaving a destructor would end the program, so it is
    // swallowed. Uncommitted work is rolled back by LogOff.
    AfterLogOn = nullptr;
    OnChange = nullptr;
    try {
        LogOff();
    } catch (...) {
    }
}

TDbEngine TOracleSession::EngineOf(const QString &logonDatabase)
{
    const QString t = logonDatabase.trimmed();
    if (t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return TDbEngine::PostgreSQL;
    // One key with a value at the start is enough: "host=db1 dbname=x" is PostgreSQL, while
    // "SERVER_ZUL", or "host=" with nothing after it, goes on to SQLite as a file name.
    static const QRegularExpression keyValue(QStringLiteral("^\\s*[a-z_]+\\s*=\\s*\\S"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (keyValue.match(t).hasMatch())
        return TDbEngine::PostgreSQL;
    return TDbEngine::SQLite;
}

void TOracleSession::SetDatabaseFolder(const QString &folder)
{
    databaseFolder = folder;
}

void TOracleSession::SetSqliteBusyTimeoutForTests(int milliseconds)
{
    sqliteBusyTimeout = milliseconds;
}

QString TOracleSession::DatabaseFolder()
{
    return databaseFolder.isEmpty() ? QCoreApplication::applicationDirPath() : databaseFolder;
}

QString TOracleSession::SqliteFileOf(const QString &logonDatabase)
{
    const QString t = logonDatabase.trimmed();
    if (t == QLatin1String(":memory:"))
        return t;
    const QString path = t;
    // A slash, backslash or dot marks a file name that is taken as written; otherwise .sqlite is
    // added. "base.db" becomes base.db in the database folder, "SERVER_ZUL" becomes
    // SERVER_ZUL.sqlite there, and an absolute path ignores the folder.
    if (path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QLatin1Char('.')))
        return QDir(DatabaseFolder()).absoluteFilePath(path);
    return QDir(DatabaseFolder()).absoluteFilePath(path + QLatin1String(".sqlite"));
}

QString TOracleSession::DisplayDatabase() const
{
    const QString t = LogonDatabase.trimmed();
    if (EngineOf(t) != TDbEngine::PostgreSQL)
        return t;
    if (t.contains(QLatin1String("://"))) {
        QUrl url(t);
        if (!url.password().isEmpty())
            url.setPassword(QStringLiteral("***"));
        // The password may also come as a query item, which openPostgres accepts too. Repeated
        // items are removed together and replaced by a single masked one.
        QUrlQuery q(url);
        if (q.hasQueryItem(QStringLiteral("password"))) {
            q.removeAllQueryItems(QStringLiteral("password"));
            q.addQueryItem(QStringLiteral("password"), QStringLiteral("***"));
            url.setQuery(q);
        }
        return url.toString();
    }
    QString masked = t;
    // The quoted form is tried before the plain one, so that password='a b' is masked to its
    // closing quote and not just up to the blank.
    static const QRegularExpression pw(QStringLiteral("(password\\s*=\\s*)('([^'\\\\]|\\\\.)*'|\\S+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    masked.replace(pw, QStringLiteral("\\1***"));
    return masked;
}

bool TOracleSession::Connected() const
{
    return FConnected;
}

void TOracleSession::SetConnected(bool value)
{
    if (value)
        LogOn();
    else
        LogOff();
}

QSqlDatabase TOracleSession::database() const
{
    // The false keeps Qt from opening a closed connection on its own; opening is left to the
    // log-on methods.
    return QSqlDatabase::database(FConnectionName, false);
}

void TOracleSession::raiseEngineError(const QString &what, const QString &engineText) const
{
    // An engine's text may quote the log-on password, so it is masked before the text goes into an
    // exception that may be shown or logged. The error code is 0, as these texts have no Oracle
    // number of their own.
    QString text = engineText.trimmed();
    if (!LogonPassword.isEmpty() && text.contains(LogonPassword))
        text.replace(LogonPassword, QStringLiteral("***"));
    throw EOracleError(0, what.isEmpty() ? text : what + QLatin1String(": ") + text);
}

// Does nothing on a connected session. State left by an earlier log-on is cleared first, including
// the ALTER SESSION parameters, which LogOff keeps. When a step fails, the exception reaches the
// caller and the session is not connected.
void TOracleSession::LogOn()
{
    if (FConnected)
        return;
    FEngine = EngineOf(LogonDatabase);
    FParameters.clear();
    FInTransaction = false;
    FSavepoint = false;
    if (FEngine == TDbEngine::PostgreSQL)
        openPostgres();
    else
        openSqlite();
    FConnected = true;
    try {
        createDictionaryViews();
    } catch (const EOracleError &e) {
        if (FEngine != TDbEngine::SQLite) {
            LogOff();
            throw;
        }
        // Built before LogOff, because sqliteFailure asks the open connection for the system's
        // error number.
        const EOracleError failure = sqliteFailure(sqliteFile(), e);
        LogOff();
        throw failure;
    } catch (...) {
        LogOff();
        throw;
    }
    if (AfterLogOn)
        AfterLogOn(this);
    // The after-log-on event may have ended the session again.
    if (!FConnected)
        return;
    if (OnChange)
        OnChange(this);
}

void TOracleSession::LogOff()
{
    // A connection can be registered without FConnected being set, so the registry is asked as
    // well before there is nothing to do.
    if (!FConnected && !QSqlDatabase::contains(FConnectionName))
        return;
    const bool was = FConnected;
    {
        // This handle lives in its own block because removeDatabase needs the connection's handles
        // gone; Qt warns of a connection still in use otherwise.
        QSqlDatabase db = database();
        if (db.isValid() && db.isOpen()) {
            if (FInTransaction)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(FConnectionName);
    FConnected = false;
    FInTransaction = false;
    FSavepoint = false;
    FEngine = TDbEngine::None;
    if (was && OnChange)
        OnChange(this);
}

QString TOracleSession::sqliteFile() const
{
    return SqliteFileOf(LogonDatabase.isEmpty() ? QStringLiteral("SERVER_ZUL") : LogonDatabase);
}

void TOracleSession::openSqlite()
{
    const QString file = sqliteFile();
    // An in-memory database starts without content at each log-on, so it counts as Empty and gets
    // its structure whatever CreateMissing says.
    const bool memory = file == QLatin1String(":memory:");
    // New is what the open of the file says, never a look at it: a look
    // that fails on an existing database must not make it new.
    TFoundFile found = memory ? TFoundFile::Empty : findDatabaseFile(file, CreateMissing);
    // After making the file it is looked at again rather than assumed: normally it now has its
    // structure and is Present, but another program may have taken the name first, perhaps with an
    // empty file, which is then filled below.
    if (found == TFoundFile::Missing) {
        makeDatabaseFile(file);
        // Ours, or the one another program named first.
        found = findDatabaseFile(file, CreateMissing);
        if (found == TFoundFile::Missing)
            connectFailed(file, systemErrorText(ENOENT));
    }
    openSqliteConnection(file, file);
    if (found != TFoundFile::Empty)
        return;
    // A database without structure gets it whole. Others may have it open
    // already: nothing of it is ever removed, and a program laying out the
    // same structure meanwhile is waited for (ApplyMissingSchemaScripts).
    FConnected = true;
    // FConnected is set for the scripts' sake, since beginWrite refuses a session that is not
    // connected. It is taken back afterwards, and LogOn sets it once the whole opening has
    // succeeded.
    try {
        ApplyMissingSchemaScripts(*this);
    } catch (const EOracleError &e) {
        const EOracleError failure = sqliteFailure(file, e);
        closeSqliteConnection();
        throw failure;
    } catch (...) {
        closeSqliteConnection();
        throw;
    }
    FConnected = false;
}

// Builds the database under a temporary name and gives it the real one last, so a file this method
// puts at that name already has its structure. The order is: create, lay out through SQLite, close
// the connection, write to the device, check the name, rename. A failure before the rename removes
// the temporary file, unless its name now leads to something else.
void TOracleSession::makeDatabaseFile(const QString &file)
{
    // What a stopped maker left half made goes first.
    removeOwnLeftovers(file);
    TOwnTempHold made;
    QString why;
    if (!made.Create(file, &why, 0644)) {
        // Create tells its reason as text only, so the texts are compared. A missing folder is
        // reported as an unknown database, just as findDatabaseFile does.
        if (why == systemErrorText(ENOENT) || why == systemErrorText(ENOTDIR))
            unknownDatabase(file);
        connectFailed(file, why);
    }
    // The made file stays open here until it is named: its name is checked
    // against it, and this process's locks on it are SQLite's until then.
    QFile held;
    const auto drop = [&] {
        held.close();
        made.Remove();
    };
    if (!made.Open(held, QIODevice::ReadWrite, &why)) {
        drop();
        connectFailed(file, why);
    }
    try {
        // The connection is opened on the temporary name, but errors speak of the database the
        // user asked for.
        openSqliteConnection(made.Name(), file);
        // No side file beside the temporary: a failed set-up leaves nothing
        // of it, and the file is put on its device once, before it is named.
        execRaw(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        execRaw(QStringLiteral("PRAGMA synchronous = OFF"));
        FConnected = true;
        ApplyMissingSchemaScripts(*this);
    } catch (const EOracleError &e) {
        const EOracleError failure = sqliteFailure(file, e);
        closeSqliteConnection();
        drop();
        throw failure;
    } catch (...) {
        closeSqliteConnection();
        drop();
        throw;
    }
    closeSqliteConnection();
    // Comes after the connection is closed, when SQLite has written what it holds, and before the
    // rename; otherwise a power failure could leave the real name on a file with missing content.
    if (!syncToDevice(held, &why)) {
        drop();
        connectFailed(file, why);
    }
    if (!made.NameReaches(held.handle())) {
        // Something else stands at the temporary's name: it is not ours to
        // name nor to remove.
        held.close();
        made.Release();
        connectFailed(file, QStringLiteral("%1 was replaced by another file").arg(nativeName(made.Name())));
    }
    // The name is taken only while it is free: a database another program
    // named meanwhile is the one to open.
    const QByteArray from = QFile::encodeName(made.Name());
    const QByteArray to = QFile::encodeName(file);
    int error =
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    const bool renamed = error == 0;
    // Some file systems do not know RENAME_NOREPLACE. A hard link keeps the same rule, as link
    // also fails with EEXIST when the name is taken. It leaves two names on one file, so renamed
    // stays false and the temporary name is removed below.
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
        error = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
    held.close();
    if (renamed)
        made.Release();
    else
        made.Remove(); // the temporary's name only: a link made keeps the file
    // EEXIST is no failure here: another program was first, and openSqlite goes on with its file.
    if (error != 0 && error != EEXIST)
        connectFailed(file, systemErrorText(error));
}

// Path is what gets opened and file is what error texts name; they differ only while
// makeDatabaseFile works on its temporary file. On failure the connection is taken out of the
// registry again, so the name is free for the next try.
void TOracleSession::openSqliteConnection(const QString &path, const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(sqliteBusyTimeout));
    if (!db.open()) {
        const QString text = db.lastError().databaseText().trimmed();
        // The local handle lets go first, so that removeDatabase finds the connection unused.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
        connectFailed(file, sqliteOpenFailure(path, text));
    }
    registerSqliteFunctions();
    try {
        // SQLite's LIKE ignores the case of ASCII letters by default, whereas Oracle's tells a
        // from A. The setting belongs to the connection, so it is made at each open.
        execRaw(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    } catch (const EOracleError &e) {
        const EOracleError failure = sqliteFailure(file, e);
        db = QSqlDatabase();
        closeSqliteConnection();
        throw failure;
    }
    FServerVersion = QStringLiteral("SQLite %1").arg(QLatin1String(sqlite3_libversion()));
}

// Unlike LogOff, this neither calls OnChange nor resets FEngine, so a log-on can go on afterwards:
// makeDatabaseFile closes the temporary database with it, and openSqlite then opens the real one
// under the same connection name.
void TOracleSession::closeSqliteConnection()
{
    FConnected = false;
    FInTransaction = false;
    {
        QSqlDatabase db = database();
        if (db.isValid() && db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

// Adds the file's name and the system's reason to an error, keeping its code. A text starting with
// ORA- keeps that start and gets " (file: reason)" at its end; others become "file: text: reason".
// An error that already names the file is returned unchanged, so passing through here twice adds
// nothing. Call it while the connection is still open, or the reason is lost.
EOracleError TOracleSession::sqliteFailure(const QString &file, const EOracleError &e) const
{
    const QString name = nativeName(file);
    if (e.Message().contains(name))
        return e;
    // The system's reason of the last failed open or read of this
    // connection's files (sqlite3_system_errno keeps it).
    int error = 0;
    const QVariant v =
        database().isValid() && database().driver() ? database().driver()->handle() : QVariant();
    // The driver hands its handle over as an untyped variant; the type name is checked before the
    // cast, since another type would be read as a wrong pointer.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        if (sqlite3 *handle = *static_cast<sqlite3 *const *>(v.data()))
            error = sqlite3_system_errno(handle);
    const QString why = error == 0 ? QString() : QStringLiteral(": ") + systemErrorText(error);
    if (e.Message().startsWith(QLatin1String("ORA-")))
        return EOracleError(e.ErrorCode(), e.Message() + QStringLiteral(" (%1%2)").arg(name, why));
    return EOracleError(e.ErrorCode(), name + QStringLiteral(": ") + e.Message() + why);
}

void TOracleSession::openPostgres()
{
    const QString t = LogonDatabase.trimmed();
    QString host, dbName, user, password;
    int port = -1;
    QStringList options;
    QHash<QString, QString> extra;
    if (t.contains(QLatin1String("://"))) {
        const QUrl url(t);
        host = url.host();
        port = url.port(-1);
        dbName = url.path().mid(1);
        user = url.userName();
        password = url.password();
        const QUrlQuery q(url);
        for (const auto &item : q.queryItems(QUrl::FullyDecoded))
            extra.insert(item.first.toLower(), item.second);
    } else {
        extra = parseKeyValues(t);
    }
    // take also removes the key, so that what is left in extra goes on as connection options and
    // nothing is given twice.
    if (extra.contains(QStringLiteral("host")))
        host = extra.take(QStringLiteral("host"));
    // A port that is not a number becomes 0, and then no port is set below and the driver's
    // default holds.
    if (extra.contains(QStringLiteral("port")))
        port = extra.take(QStringLiteral("port")).toInt();
    if (extra.contains(QStringLiteral("dbname")))
        dbName = extra.take(QStringLiteral("dbname"));
    if (extra.contains(QStringLiteral("user")))
        user = extra.take(QStringLiteral("user"));
    if (extra.contains(QStringLiteral("password")))
        password = extra.take(QStringLiteral("password"));
    // The log-on data of tumo.ini fill what the server text leaves open.
    if (user.isEmpty())
        user = LogonUsername;
    if (password.isEmpty())
        password = LogonPassword.trimmed().isEmpty() ? QString() : LogonPassword;
    // Without this limit, in seconds, a host that does not answer could hold the log-on for as
    // long as the system keeps trying.
    if (!extra.contains(QStringLiteral("connect_timeout")))
        extra.insert(QStringLiteral("connect_timeout"), QStringLiteral("5"));
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        options << it.key() + QLatin1Char('=') + quoteConnValue(it.value());

    QString errorText;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnectionName);
        db.setHostName(host);
        if (port > 0)
            db.setPort(port);
        db.setDatabaseName(dbName);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(options.join(QLatin1Char(';')));
        // The blank between the two texts keeps errorText from being null even when the driver
        // says nothing, and the null test below is how a failure is known.
        if (!db.open())
            errorText = db.lastError().databaseText() + QLatin1Char(' ') + db.lastError().driverText();
    }
    if (!errorText.isNull()) {
        QSqlDatabase::removeDatabase(FConnectionName);
        if (!password.isEmpty())
            errorText.replace(password, QStringLiteral("***"));
        errorText = errorText.simplified();
        // The driver's text is sorted into Oracle's codes, and the first match wins. The test for
        // a missing database asks for the word database before the quote, so a text like role
        // "ann" does not exist passes it by and becomes a wrong log-on. A text that fits none is
        // raised with code 0.
        if (containsAny(errorText, {"could not translate host name", "Name or service not known"}) ||
            (errorText.contains(QLatin1String("database \"")) &&
             errorText.contains(QLatin1String("does not exist"))))
            throw EOracleError(
                oeUnknownServer,
                QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified (%1)")
                    .arg(errorText));
        if (containsAny(errorText, {"password authentication failed", "authentication failed", "role \"",
                                    "no password supplied"}))
            throw EOracleError(
                oeWrongLogon,
                QStringLiteral("ORA-01017: invalid username/password; logon denied (%1)").arg(errorText));
        if (containsAny(errorText,
                        {"Connection refused", "timeout expired", "could not connect", "No route to host",
                         "Network is unreachable", "server closed the connection"}))
            throw EOracleError(oeNotReachable,
                               QStringLiteral("ORA-12545: Connect failed because target host or "
                                              "object does not exist (%1)")
                                   .arg(errorText));
        throw EOracleError(0, errorText);
    }
    QSqlQuery q(database());
    QString version;
    // Keeps the number before the first blank, so "16.2 (Debian)" gives 16.2. A failure here does
    // not stop the log-on; the version just stays empty.
    if (q.exec(QStringLiteral("SHOW server_version")) && q.next())
        version = q.value(0).toString().section(QLatin1Char(' '), 0, 0);
    FServerVersion = QStringLiteral("PostgreSQL %1").arg(version);
}

void TOracleSession::registerSqliteFunctions()
{
    const QVariant v = database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.data());
    if (!handle)
        return;
    // SQLITE_DETERMINISTIC promises the same result for the same arguments, which SQLite demands
    // of functions used in indexes. Registering UPPER and LOWER with one argument replaces the
    // built-in ones for this connection, so it has to be done again at each open.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "UPPER", 1, flags, nullptr, sqliteUpper, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "LOWER", 1, flags, nullptr, sqliteLower, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "TRANSLATE", 3, flags, nullptr, sqliteTranslate, nullptr, nullptr,
                               nullptr);
    RegisterSqliteServerFunctions(handle);
}

// Runs a statement as it stands, without beginning a transaction or setting a savepoint;
// statementStart itself relies on this. A failure is raised as an EOracleError.
void TOracleSession::execRaw(const QString &sql)
{
    QSqlQuery q(database());
    if (!q.exec(sql))
        raiseEngineError(QString(), q.lastError().text());
}

// The two Oracle dictionary views the program reads, as temporary views of
// the session, so they exist even in a database without our structure.
void TOracleSession::createDictionaryViews()
{
    if (FEngine == TDbEngine::SQLite) {
        execRaw(QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS USER_TABLES AS "
                               "SELECT UPPER(name) AS TABLE_NAME FROM main.sqlite_master "
                               "WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
        // Column types are read from the declared text. VARCHAR(30) gives VARCHAR2 with width 30:
        // the cast takes the leading digits of "30)". NUMERIC(10,2) gives NUMBER with 10, and
        // INTEGER, without a bracket, NUMBER with 22. cid counts from 0 and Oracle's COLNO from 1.
        // LIKE minds case on this connection, hence UPPER around the types.
        execRaw(QStringLiteral(
            "CREATE TEMP VIEW IF NOT EXISTS COL AS "
            "SELECT UPPER(m.name) AS TNAME, UPPER(p.name) AS CNAME, p.cid + 1 AS COLNO, "
            "CASE WHEN UPPER(p.type) LIKE '%CHAR%' THEN 'VARCHAR2' "
            "WHEN UPPER(p.type) LIKE '%CLOB%' OR UPPER(p.type) = 'TEXT' THEN 'CLOB' "
            "WHEN UPPER(p.type) LIKE '%BLOB%' THEN 'BLOB' "
            "WHEN UPPER(p.type) LIKE '%DATE%' OR UPPER(p.type) LIKE '%TIME%' THEN 'DATE' "
            "ELSE 'NUMBER' END AS COLTYPE, "
            "CASE WHEN INSTR(p.type, '(') > 0 THEN CAST(SUBSTR(p.type, INSTR(p.type, '(') + 1) AS INTEGER) "
            "WHEN UPPER(p.type) LIKE '%DATE%' OR UPPER(p.type) LIKE '%TIME%' THEN 7 "
            "WHEN UPPER(p.type) LIKE '%INT%' THEN 22 ELSE 0 END AS WIDTH, "
            "CASE WHEN p.\"notnull\" THEN 'NOT NULL' ELSE 'NULL' END AS NULLS "
            "FROM main.sqlite_master m JOIN pragma_table_info(m.name) p "
            "WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite%'"));
    } else {
        // PostgreSQL has no IF NOT EXISTS for views, and none is needed: a temporary view ends
        // with its connection, and LogOn creates these once on a new one.
        execRaw(
            QStringLiteral("CREATE TEMP VIEW USER_TABLES AS "
                           "SELECT UPPER(table_name)::varchar AS TABLE_NAME FROM information_schema.tables "
                           "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'"));
        // Gives the same columns as the SQLite view. A character varying(40) column shows as
        // VARCHAR2 with width 40, a timestamp as DATE with 7, an integer as NUMBER with 22 and a
        // text as CLOB with 0.
        execRaw(QStringLiteral(
            "CREATE TEMP VIEW COL AS "
            "SELECT UPPER(table_name)::varchar AS TNAME, UPPER(column_name)::varchar AS CNAME, "
            "ordinal_position AS COLNO, "
            "(CASE WHEN data_type LIKE 'character%' THEN 'VARCHAR2' WHEN data_type = 'text' THEN 'CLOB' "
            "WHEN data_type = 'bytea' THEN 'BLOB' WHEN data_type LIKE 'timestamp%' OR data_type = 'date' "
            "THEN 'DATE' "
            "ELSE 'NUMBER' END)::varchar AS COLTYPE, "
            "COALESCE(character_maximum_length, CASE WHEN data_type LIKE 'timestamp%' OR data_type = 'date' "
            "THEN 7 WHEN data_type IN ('integer', 'bigint', 'smallint', 'numeric', 'double precision', "
            "'real') "
            "THEN 22 ELSE 0 END) AS WIDTH, "
            "(CASE WHEN is_nullable = 'NO' THEN 'NOT NULL' ELSE 'NULL' END)::varchar AS NULLS "
            "FROM information_schema.columns WHERE table_schema = current_schema()"));
    }
}

// Call before a statement that changes data. Inside an open transaction it does nothing, so
// several statements share one until Commit or Rollback.
void TOracleSession::beginWrite()
{
    if (!FConnected)
        throw EOracleError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
    if (FInTransaction)
        return;
    if (FEngine == TDbEngine::SQLite) {
        // The write lock is taken at the start, never upgraded from a read
        // half-way: a transaction that reads before it writes (a save that
        // locks its scheme first) is serialised with the other writers.
        QSqlQuery q(database());
        // Sent as text because Qt's own transaction() begins a plain, deferred transaction on
        // SQLite. When another writer holds the lock, this waits up to the busy timeout and then
        // raises.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            raiseEngineError(QStringLiteral("BEGIN"), q.lastError().text());
    } else {
        QSqlDatabase db = database();
        if (!db.transaction())
            raiseEngineError(QStringLiteral("BEGIN"), db.lastError().text());
    }
    FInTransaction = true;
}

void TOracleSession::statementStart()
{
    FSavepoint = false;
    if (!FInTransaction || FEngine != TDbEngine::PostgreSQL)
        return;
    // On PostgreSQL a failing statement spoils the whole transaction; Oracle
    // undoes only the statement. A savepoint per statement gives Oracle's rule.
    execRaw(QStringLiteral("SAVEPOINT mnemo_stmt"));
    // Set after the savepoint exists: if creating it fails, execRaw throws and statementEnd has
    // nothing to undo.
    FSavepoint = true;
}

// Closes what statementStart opened; without a savepoint, as on SQLite or outside a transaction,
// it does nothing. After a failed statement the transaction goes back to the savepoint, and the
// earlier statements in it are kept.
void TOracleSession::statementEnd(bool ok)
{
    if (!FSavepoint)
        return;
    FSavepoint = false;
    QSqlQuery q(database());
    q.exec(ok ? QStringLiteral("RELEASE SAVEPOINT mnemo_stmt")
              : QStringLiteral("ROLLBACK TO SAVEPOINT mnemo_stmt"));
}

QString TOracleSession::ClientAddress()
{
    if (!FConnected || FEngine != TDbEngine::PostgreSQL)
        return {};
    QSqlQuery q(database());
    // The server gives NULL for a connection over a local socket, so that case, a failed query and
    // SQLite all return an empty text.
    if (!q.exec(QStringLiteral("SELECT host(inet_client_addr())")) || !q.next() || q.value(0).isNull())
        return {};
    return q.value(0).toString();
}

// Answers ALTER SESSION SET without asking the engine and returns true when it did; false means
// the statement is still to be run. For ALTER SESSION SET nls_date_format = 'DD.MM.YYYY'; it
// stores DD.MM.YYYY under NLS_DATE_FORMAT.
bool TOracleSession::handleSessionStatement(const QString &sql)
{
    static const QRegularExpression alter(
        QStringLiteral("^\\s*ALTER\\s+SESSION\\s+SET\\s+([A-Za-z_0-9]+)\\s*=\\s*(.*?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = alter.match(sql);
    if (!m.hasMatch())
        return false;
    QString value = m.captured(2);
    // The length test keeps a lone quote, which both starts and ends with one, from being taken
    // for a quoted value.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    FParameters.insert(m.captured(1).toUpper(), value);
    return true;
}

void TOracleSession::Commit()
{
    if (!FConnected || !FInTransaction)
        return;
    QSqlDatabase db = database();
    if (!db.commit()) {
        // Read before the rollback, which may replace the connection's last error. The flag is
        // cleared before raising, because raiseEngineError does not return; after a failed commit
        // the work is undone and beginWrite can start anew.
        const QString text = db.lastError().text();
        db.rollback();
        FInTransaction = false;
        raiseEngineError(QStringLiteral("COMMIT"), text);
    }
    FInTransaction = false;
}

// Outside a transaction this does nothing, so an error path may call it without knowing whether
// one was begun.
void TOracleSession::Rollback()
{
    if (!FConnected || !FInTransaction)
        return;
    QSqlDatabase db = database();
    db.rollback();
    FInTransaction = false;
}
