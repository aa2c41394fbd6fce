#pragma once

// Queries and data sets on a TOracleSession, with Oracle-style named bind
// variables (":NAME"). BLOB values are QByteArray, CLOB values QString. Rows
// are fetched when the statement runs; Eof, Next and the Field readers walk
// them.

#include "platform/db/OracleSession.h"

#include <QDateTime>
#include <QObject>
#include <QSqlRecord>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

enum TOracleVarType { otString, otInteger, otFloat, otDate, otBLOB, otCLOB, otLong };

// A bound text as every engine keeps it: without NUL characters, which
// PostgreSQL's text cannot hold (old files have them in texts). What is left
// empty binds as NULL, as Oracle keeps an empty text.
QString BoundText(QString Text);

// One value of the current row.
class TField
{
public:
    TField() = default;
    TField(const QString &name, const QVariant &value) : FName(name), FValue(value) {}
    const QString &FieldName() const { return FName; }
    const QVariant &Value() const { return FValue; }
    bool IsNull() const { return FValue.isNull(); }
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

private:
    QString FName;
    QVariant FValue;
};

class TOracleQuery : public QObject
{
    Q_OBJECT
public:
    explicit TOracleQuery(QObject *owner = nullptr);

    TOracleSession *Session = nullptr;
    QStringList SQL;
    QString SQLText() const { return SQL.join(QLatin1Char('\n')); }
    void SetSQLText(const QString &text);

    void DeclareVariable(const QString &name, TOracleVarType type);
    void SetVariable(const QString &name, const QVariant &value);
    QVariant GetVariable(const QString &name) const;
    void DeleteVariables();

    // Runs the statement on Session; raises EOracleError.
    virtual void Execute();
    virtual void Close();
    bool Eof() const { return FRow >= FRows.size(); }
    void Next();
    int RowCount() const { return int(FRows.size()); }
    int RowsProcessed() const { return FRowsProcessed; }

    int FieldCount() const { return int(FFieldNames.size()); }
    QString FieldName(int index) const { return FFieldNames.value(index); }
    int FieldIndex(const QString &name) const; // -1 when absent
    TField Field(const QString &name) const;   // raises for an unknown field
    TField Field(int index) const;
    bool FieldIsNull(const QString &name) const { return Field(name).IsNull(); }
    QString FieldAsString(const QString &name) const { return Field(name).AsString(); }
    int FieldAsInteger(const QString &name) const { return Field(name).AsInteger(); }
    double FieldAsFloat(const QString &name) const { return Field(name).AsFloat(); }
    QDateTime FieldAsDate(const QString &name) const { return Field(name).AsDateTime(); }
    QByteArray FieldAsBLOB(const QString &name) const { return Field(name).AsBytes(); }

    // The statement's first keyword is SELECT or WITH and it holds no
    // data-changing clause (no transaction is needed to run it).
    static bool IsQueryStatement(const QString &sql);
    // The words of a statement outside quoted text and comments, upper-cased.
    static QStringList SqlWords(const QString &sql);
    // The text an engine runs: bind variables become placeholders (their
    // names in order of use), Oracle forms the program uses get the engine's.
    static QString TranslateSQL(const QString &sql, TDbEngine engine, QStringList *bindOrder = nullptr);

protected:
    void executeOn(TOracleSession *session);
    size_t FRow = 0;

private:
    struct Variable {
        QString name;
        TOracleVarType type = otString;
        QVariant value;
    };
    const Variable *findVariable(const QString &name) const;
    QVariant bindValue(const Variable *v, TDbEngine engine) const;

    std::vector<Variable> FVariables;
    // Position of each variable by name: statements of many rows bind hundreds.
    QHash<QString, std::size_t> FVariableIndex;
    QStringList FFieldNames;
    std::vector<std::vector<QVariant>> FRows;
    int FRowsProcessed = 0;
};

// A data set: a query with Open and Close, Active and FieldByName.
class TOracleDataSet : public TOracleQuery
{
    Q_OBJECT
public:
    explicit TOracleDataSet(QObject *owner = nullptr);
    void Open();
    void ExecSQL();
    void First();
    bool Active() const { return FActive; }
    void Close() override;
    int RecordCount() const { return RowCount(); }
    TField FieldByName(const QString &name) const { return Field(name); }

protected:
    bool FActive = false;
};
