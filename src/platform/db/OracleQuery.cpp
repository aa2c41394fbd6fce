/*
 * Runs SQL written for Oracle on PostgreSQL or SQLite and holds the whole result in memory.
 * Execute splits the text into tokens, replaces named variables with positional marks and Oracle
 * words with those of the engine, converts the values by their declared types and copies the rows
 * out of the Qt query. Fields are then read from the current row through TField, which does the
 * conversions, also for bound values. Variables outlive a run, while rows, names and counts are
 * cleared at the start of the next.
 */
#include "platform/db/OracleQuery.h"
#include "platform/db/PgBinaryExec.h"
#include "platform/db/StatementTrace.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace
{

// Start and length point into the source text, so a token is valid only together with the string
// it was cut from.
struct Token {
    enum Kind { Word, Literal, Bind, Other } kind;
    int start;
    int length;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // Oracle names may contain $ and #, so V$SESSION remains one word and no keyword is found
    // inside it.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Splits SQL into words, literals (quoted text, quoted names, comments), bind
// variables and the rest, so that nothing inside a literal is taken for a
// keyword or a variable.
std::vector<Token> tokenize(const QString &s)
{
    // Every character lands in exactly one token, spaces included, so joining the tokens gives the
    // text back. TranslateSQL relies on this to leave what it does not replace unchanged.
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    // A doubled quote is part of the literal: 'it''s :A' is one token and holds no
                    // variable. A literal without its closing quote runs to the end of the text.
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({Token::Literal, start, i - start});
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            out.push_back({Token::Literal, start, i - start});
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            out.push_back({Token::Literal, start, i - start});
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordChar(s[i + 1]) &&
                   (i == 0 || s[i - 1] != QLatin1Char(':'))) {
            // Digits are accepted right after the colon, so :1 is a variable as well as :NAME.
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            out.push_back({Token::Bind, start, i - start});
        } else if (c == QLatin1Char(':') && i + 1 < n && s[i + 1] == QLatin1Char(':')) {
            // Both colons are taken in one step, so the second one in X::TEXT cannot start a
            // variable named TEXT.
            i += 2;
            out.push_back({Token::Other, start, 2});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            out.push_back({Token::Word, start, i - start});
        } else {
            ++i;
            out.push_back({Token::Other, start, 1});
        }
    }
    return out;
}

QString timeText(const QDateTime &dt)
{
    // Fixed width from year down to milliseconds, so that comparing the texts as strings orders
    // them by time.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

QString TField::AsString() const
{
    if (FValue.isNull())
        return QString();
    if (FValue.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(FValue.toByteArray());
    if (FValue.typeId() == QMetaType::Double) {
        const double d = FValue.toDouble();
        // Whole numbers are written without a fraction or an exponent: 5.0 gives "5" and 1200000
        // gives "1200000". Below 1e15 a double holds them exactly, so the cast loses nothing;
        // other values get up to 15 significant digits.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    if (FValue.typeId() == QMetaType::QDateTime)
        return timeText(FValue.toDateTime());
    return FValue.toString();
}

qint64 TField::AsLargeInt() const
{
    if (FValue.isNull())
        return 0;
    bool ok = false;
    const qint64 v = FValue.toLongLong(&ok);
    if (ok)
        return v;
    // Reached by text that is no whole number, such as " 12.7 ", which is trimmed, read as a
    // double and rounded to 13. What fails here too raises ORA-01722 with the field name; NULL has
    // already returned 0.
    const double d = FValue.toString().trimmed().toDouble(&ok);
    if (ok)
        return qint64(std::llround(d));
    throw EOracleError(1722,
                       QStringLiteral("ORA-01722: invalid number (%1 = '%2')").arg(FName, FValue.toString()));
}

int TField::AsInteger() const
{
    // The value has to fit an int; for wide keys use AsLargeInt.
    return int(AsLargeInt());
}

double TField::AsFloat() const
{
    if (FValue.isNull())
        return 0;
    bool ok = false;
    const double d = FValue.toDouble(&ok);
    if (ok)
        return d;
    const double t = FValue.toString().trimmed().toDouble(&ok);
    if (ok)
        return t;
    throw EOracleError(1722,
                       QStringLiteral("ORA-01722: invalid number (%1 = '%2')").arg(FName, FValue.toString()));
}

QDateTime TField::AsDateTime() const
{
    if (FValue.isNull())
        return QDateTime();
    if (FValue.typeId() == QMetaType::QDateTime)
        return FValue.toDateTime();
    if (FValue.typeId() == QMetaType::QDate)
        return FValue.toDate().startOfDay();
    const QString t = FValue.toString().trimmed();
    // The form the embedded database keeps, read by position (long result sets).
    if ((t.size() == 19 || (t.size() == 23 && t.at(19) == u'.')) && t.at(4) == u'-' && t.at(7) == u'-' &&
        t.at(10) == u' ' && t.at(13) == u':' && t.at(16) == u':') {
        // Returns -1 at the first character that is not a digit. For a month, a day or a part of
        // the time that makes the date or time invalid, and the slower list of formats below gets
        // its turn.
        auto num = [&t](int from, int len) {
            int v = 0;
            for (int i = from; i < from + len; ++i) {
                if (!t.at(i).isDigit())
                    return -1;
                v = v * 10 + t.at(i).digitValue();
            }
            return v;
        };
        const QDate d(num(0, 4), num(5, 2), num(8, 2));
        const QTime tm(num(11, 2), num(14, 2), num(17, 2), t.size() == 23 ? num(20, 3) : 0);
        if (d.isValid() && tm.isValid())
            return QDateTime(d, tm);
    }
    for (const char *f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    // Text that fits no form yields an invalid QDateTime, where the number readers raise an error;
    // callers have to test isValid.
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

QByteArray TField::AsBytes() const
{
    if (FValue.isNull())
        return QByteArray();
    // Text becomes UTF-8 bytes, the reverse of what AsString does with a byte array.
    if (FValue.typeId() == QMetaType::QString)
        return FValue.toString().toUtf8();
    return FValue.toByteArray();
}

TOracleQuery::TOracleQuery(QObject *owner) : QObject(owner) {}

void TOracleQuery::SetSQLText(const QString &text)
{
    SQL = text.split(QLatin1Char('\n'));
}

void TOracleQuery::DeclareVariable(const QString &name, TOracleVarType type)
{
    // The name is used as it stands apart from its case, so pass it without the colon that
    // SetVariable would strip. Declaring a name again changes its type and keeps its value.
    const QString key = name.toUpper();
    if (const auto it = FVariableIndex.constFind(key); it != FVariableIndex.constEnd()) {
        FVariables[*it].type = type;
        return;
    }
    FVariableIndex.insert(key, FVariables.size());
    FVariables.push_back({key, type, QVariant()});
}

void TOracleQuery::SetVariable(const QString &name, const QVariant &value)
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1).toUpper() : name.toUpper();
    if (const auto it = FVariableIndex.constFind(key); it != FVariableIndex.constEnd()) {
        // Keeps the declared type: a variable declared otInteger and set to the text "5" is still
        // bound as the number 5.
        FVariables[*it].value = value;
        return;
    }
    // An undeclared variable takes its type from its first value, and later values do not change
    // it. A null without a type falls to otString, so declare a variable that may start out null
    // and is not text.
    TOracleVarType type = otString;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        type = otInteger;
        break;
    case QMetaType::Double:
        type = otFloat;
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        type = otDate;
        break;
    case QMetaType::QByteArray:
        type = otBLOB;
        break;
    default:
        break;
    }
    FVariableIndex.insert(key, FVariables.size());
    FVariables.push_back({key, type, value});
}

QVariant TOracleQuery::GetVariable(const QString &name) const
{
    const Variable *v = findVariable(name);
    return v ? v->value : QVariant();
}

void TOracleQuery::DeleteVariables()
{
    // The index holds positions in FVariables, so the two are cleared together.
    FVariables.clear();
    FVariableIndex.clear();
}

const TOracleQuery::Variable *TOracleQuery::findVariable(const QString &name) const
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1).toUpper() : name.toUpper();
    const auto it = FVariableIndex.constFind(key);
    return it == FVariableIndex.constEnd() ? nullptr : &FVariables[*it];
}

QString BoundText(QString Text)
{
    // PostgreSQL text cannot hold a zero character, so a value containing one would be refused.
    if (Text.contains(QChar(0)))
        Text.remove(QChar(0));
    return Text;
}

// Wrapping the value in a TField applies the same conversions as reading does, and a bad number is
// reported with the variable's name. Nulls are bound with an explicit type, so the driver is not
// left to work with an untyped value.
QVariant TOracleQuery::bindValue(const Variable *v, TDbEngine engine) const
{
    const QVariant &x = v->value;
    switch (v->type) {
    case otInteger:
        return x.isNull() ? QVariant(QMetaType(QMetaType::LongLong))
                          : QVariant(TField(v->name, x).AsLargeInt());
    case otFloat:
        return x.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(TField(v->name, x).AsFloat());
    case otDate: {
        if (x.isNull())
            return QVariant(QMetaType(QMetaType::QString));
        const QDateTime dt = TField(v->name, x).AsDateTime();
        // Dates travel as text in the form the embedded database stores. A value that cannot be
        // read as a date is bound as NULL.
        return dt.isValid() ? QVariant(timeText(dt)) : QVariant(QMetaType(QMetaType::QString));
    }
    case otBLOB: {
        if (x.isNull())
            return QVariant(QMetaType(QMetaType::QByteArray));
        return x.typeId() == QMetaType::QString ? QVariant(x.toString().toUtf8()) : QVariant(x.toByteArray());
    }
    case otString:
    case otCLOB:
    case otLong:
        break;
    }
    Q_UNUSED(engine);
    const QString s = BoundText(x.typeId() == QMetaType::QDateTime ? timeText(x.toDateTime()) : x.toString());
    // Oracle treats an empty string as NULL; binding it so keeps conditions such as IS NULL
    // working for the statements written for it.
    if (s.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return s;
}

QStringList TOracleQuery::SqlWords(const QString &sql)
{
    QStringList words;
    for (const auto &t : tokenize(sql))
        if (t.kind == Token::Word)
            words << sql.mid(t.start, t.length).toUpper();
    return words;
}

// Tells reads from writes by words alone. The first word must be SELECT or WITH, and a changing
// word anywhere after it rules the statement out, which catches WITH ... INSERT. The same test
// makes SELECT ... FOR UPDATE count as a write. Words inside quotes and comments do not count.
bool TOracleQuery::IsQueryStatement(const QString &sql)
{
    const auto tokens = tokenize(sql);
    bool first = true;
    for (const auto &t : tokens) {
        if (t.kind != Token::Word)
            continue;
        const QString w = sql.mid(t.start, t.length).toUpper();
        if (first) {
            if (w != QLatin1String("SELECT") && w != QLatin1String("WITH"))
                return false;
            first = false;
            continue;
        }
        static const QStringList changing = {
            QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
            QStringLiteral("MERGE"),  QStringLiteral("INTO"),   QStringLiteral("CREATE"),
            QStringLiteral("DROP"),   QStringLiteral("ALTER"),  QStringLiteral("TRUNCATE"),
            QStringLiteral("GRANT"),  QStringLiteral("LOCK")};
        if (changing.contains(w))
            return false;
    }
    // Text without a single word, such as an empty one or a lone comment, is not a query.
    return !first;
}

QString TOracleQuery::TranslateSQL(const QString &sql, TDbEngine engine, QStringList *bindOrder)
{
    const auto tokens = tokenize(sql);
    QString out;
    out.reserve(sql.size());
    // Oracle's column types in structure statements, for PostgreSQL.
    bool ddl = false;
    // Just the first word decides, so comments before CREATE do no harm, and BLOB or DATE in
    // ordinary statements is left alone.
    for (const auto &t : tokens)
        if (t.kind == Token::Word) {
            const QString first = sql.mid(t.start, t.length).toUpper();
            ddl = engine == TDbEngine::PostgreSQL &&
                  (first == QLatin1String("CREATE") || first == QLatin1String("ALTER"));
            break;
        }
    // Matched as whole words, so NUMBER(10,2) becomes NUMERIC(10,2). Oracle's DATE carries a time
    // down to the second, which PostgreSQL's DATE would lose; hence TIMESTAMP(0).
    static const QHash<QString, QString> pgTypes = {{QStringLiteral("BLOB"), QStringLiteral("BYTEA")},
                                                    {QStringLiteral("CLOB"), QStringLiteral("TEXT")},
                                                    {QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR")},
                                                    {QStringLiteral("NUMBER"), QStringLiteral("NUMERIC")},
                                                    {QStringLiteral("DATE"), QStringLiteral("TIMESTAMP(0)")}};
    for (size_t k = 0; k < tokens.size(); ++k) {
        const auto &t = tokens[k];
        const QString text = sql.mid(t.start, t.length);
        if (t.kind == Token::Bind) {
            // One entry per occurrence, since the marks are positional: ":A + :B + :A" becomes "?
            // + ? + ?" with the order A, B, A.
            if (bindOrder)
                bindOrder->append(text.mid(1).toUpper());
            out += QLatin1Char('?');
            continue;
        }
        if (t.kind == Token::Word) {
            const QString w = text.toUpper();
            if (ddl && pgTypes.contains(w)) {
                out += pgTypes.value(w);
                continue;
            }
            if (w == QLatin1String("SYSDATE")) {
                // Both forms stop at whole seconds, as SYSDATE does. In PostgreSQL the value is
                // the start of the transaction, so it stays the same throughout one.
                out += engine == TDbEngine::PostgreSQL ? QStringLiteral("LOCALTIMESTAMP(0)")
                                                       : QStringLiteral("datetime('now','localtime')");
                continue;
            }
            if (w == QLatin1String("EMPTY_BLOB") && k + 2 < tokens.size() &&
                sql.mid(tokens[k + 1].start, 1) == QLatin1String("(") &&
                sql.mid(tokens[k + 2].start, 1) == QLatin1String(")")) {
                out +=
                    engine == TDbEngine::PostgreSQL ? QStringLiteral("'\\x'::bytea") : QStringLiteral("X''");
                // Skips the two parentheses just replaced. They must follow the word directly,
                // since a space would be a token of its own.
                k += 2;
                continue;
            }
        }
        out += text;
    }
    // Oracle client libraries take one statement without its semicolon.
    QString trimmed = out.trimmed();
    while (trimmed.endsWith(QLatin1Char(';')))
        trimmed.chop(1);
    if (engine == TDbEngine::SQLite) {
        // SQLite locks the whole file for writing; row locks have no form there.
        static const QRegularExpression forUpdate(QStringLiteral("\\s+FOR\\s+UPDATE(\\s+NOWAIT)?\\s*$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        trimmed.remove(forUpdate);
    }
    return trimmed;
}

void TOracleQuery::Execute()
{
    executeOn(Session);
}

// An optional hook, called when set with the text as written, before translation and without the
// values.
std::function<void(const TOracleSession *, const QString &)> StatementTrace;

void TOracleQuery::executeOn(TOracleSession *session)
{
    // Clearing first means that a run that fails leaves no rows of the previous one behind.
    Close();
    if (!session || !session->Connected())
        throw EOracleError(3114, QStringLiteral("ORA-03114: not connected to ORACLE"));
    const QString text = SQLText();
    if (StatementTrace)
        StatementTrace(session, text);
    // A text the session handles itself ends here, with no fields, no rows and a count of 0.
    if (session->handleSessionStatement(text))
        return;
    const bool query = IsQueryStatement(text);
    bool forUpdate = false;
    if (query) {
        static const QRegularExpression fu(QStringLiteral("\\bFOR\\s+UPDATE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
        forUpdate = fu.match(text).hasMatch();
    }
    if (!query || forUpdate)
        session->beginWrite();
    QStringList order;
    const QString sql = TranslateSQL(text, session->Engine(), &order);
    std::vector<QVariant> binds;
    for (const QString &name : order) {
        const Variable *v = findVariable(name);
        // Raised before anything is sent; variables that are set but not used in the text are
        // ignored.
        if (!v)
            throw EOracleError(1008, QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(name));
        binds.push_back(bindValue(v, session->Engine()));
    }
    // Called after binding, which may throw. From here on failures are collected in error, so that
    // statementEnd is reached before the exception leaves.
    session->statementStart();
    QString error;
    // Pictures and other BLOBs go to PostgreSQL as binary parameters.
    const bool binaryBlobs = session->Engine() == TDbEngine::PostgreSQL && !query &&
                             std::any_of(binds.cbegin(), binds.cend(), [](const QVariant &b) {
                                 return b.typeId() == QMetaType::QByteArray && !b.isNull();
                             });
    if (binaryBlobs) {
        int affected = 0;
        if (PgExecWithBinaryBlobs(session->database(), sql, binds, error, affected)) {
            // A null string means success below, while an empty one that is not null would count
            // as a failure; hence the reset here and the replacement text for failures without a
            // message.
            error = QString();
            FRowsProcessed = affected;
        } else if (error.isEmpty()) {
            error = QStringLiteral("statement failed");
        }
    } else {
        QSqlQuery q(session->database());
        // The rows are copied out once in order, so the driver need not keep them for moving back.
        q.setForwardOnly(true);
        bool ok;
        // Without variables the text is executed directly, with no prepare step.
        if (binds.empty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            if (ok) {
                for (const auto &b : binds)
                    q.addBindValue(b);
                ok = q.exec();
            }
        }
        if (!ok) {
            error = q.lastError().text().trimmed();
            if (error.isEmpty())
                error = QStringLiteral("statement failed");
        } else if (q.isSelect()) {
            const QSqlRecord rec = q.record();
            // Upper case, because FieldIndex looks names up in that form.
            for (int i = 0; i < rec.count(); ++i)
                FFieldNames << rec.fieldName(i).toUpper();
            while (q.next()) {
                std::vector<QVariant> row;
                row.reserve(rec.count());
                for (int i = 0; i < rec.count(); ++i)
                    row.push_back(q.value(i));
                FRows.push_back(std::move(row));
            }
            // For a query the count is the number of rows read; otherwise it is the number the
            // driver reports as changed.
            FRowsProcessed = int(FRows.size());
        } else {
            FRowsProcessed = q.numRowsAffected();
        }
    }
    session->statementEnd(error.isNull());
    if (!error.isNull())
        throw EOracleError(0, error);
}

void TOracleQuery::Close()
{
    // Variables and text are left alone, so the statement can be run again with new values.
    FFieldNames.clear();
    FRows.clear();
    FRow = 0;
    FRowsProcessed = 0;
}

void TOracleQuery::Next()
{
    // Stops one past the last row, which is the state after the end; further calls change nothing.
    if (FRow < FRows.size())
        ++FRow;
}

int TOracleQuery::FieldIndex(const QString &name) const
{
    // Gives -1 for an unknown name, and the first column when two share a name.
    return int(FFieldNames.indexOf(name.toUpper()));
}

TField TOracleQuery::Field(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EOracleError(0, QStringLiteral("Field index %1 out of range").arg(index));
    // After the last row, or in an empty result, a field is null instead of an error: it reads as
    // 0 or an empty text. An unknown column still raises.
    if (FRow >= FRows.size())
        return TField(FFieldNames[index], QVariant());
    return TField(FFieldNames[index], FRows[FRow][size_t(index)]);
}

TField TOracleQuery::Field(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EOracleError(0, QStringLiteral("Field '%1' does not exist").arg(name.toUpper()));
    return Field(i);
}

TOracleDataSet::TOracleDataSet(QObject *owner) : TOracleQuery(owner) {}

void TOracleDataSet::Open()
{
    Execute();
    // Set after Execute returns, so a statement that throws does not mark the set as open.
    FActive = true;
}

void TOracleDataSet::ExecSQL()
{
    Execute();
    // Drops rows and field names a statement may have returned and resets the row count with them.
    TOracleQuery::Close();
    FActive = false;
}

void TOracleDataSet::First()
{
    // Goes back over the rows in memory; the statement is not run again.
    FRow = 0;
}

void TOracleDataSet::Close()
{
    TOracleQuery::Close();
    FActive = false;
}
