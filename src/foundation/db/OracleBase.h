#pragma once

// The program's database session object: the main session (all reading and
// writing) and the second ("reserve") session that receives a copy of every
// write while mirroring is on; the global switches every database access
// obeys; and the query wrappers that apply them and report their own errors.

#include "platform/db/OraclePackage.h"
#include "platform/db/OracleQuery.h"
#include "platform/db/OracleSession.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>

class QStatusBar;
class QTimer;

class TFOracleBase : public QObject
{
    Q_OBJECT
public:
    // programDir: the folder of tumo.ini, Temp.tmp and ScriptError.txt; the
    // program's folder when empty.
    explicit TFOracleBase(QObject *owner = nullptr, const QString &programDir = QString());
    ~TFOracleBase() override;

    TOracleSession *ADatabase = nullptr;
    TOracleSession *BDatabase = nullptr;

    std::array<TOracleSession *, 11> RDataBase{}; // [1..10], remote servers
    QTimer *TimerAutoConnect = nullptr;
    int IsCountServer = 0;
    int UserTabNum = 0;
    bool Is_Connect_ = false;
    bool AutoConnect = false;
    int IntervalConditionServer = 3000;
    QStringList AllStateSRV;
    int C_Server = 0;

    void OnCreateProc();
    void Get_Alias(TOracleSession *Dbs, int N);
    void ADatabaseAfterLogOn(TOracleSession *Sender);
    void CheckUserAccess();
    static QString GetIPAddr();
    void Commit_();
    void Rollback_();
    static void Dis_Connect(TOracleSession *Dbs);
    // The server line of the status bar, and writing it into its first panel.
    QString NameSRVText() const;
    void NameSRVToSB(QStatusBar *Sb);
};

extern TFOracleBase *FOracleBase;
extern QString ProgramDir;
extern bool ShowDBErrors;
extern bool DBWriteEnabled;
extern bool MirrorToReserve;
extern bool DBFullMode;
extern bool TwoServers;
extern bool CPIsNumber;
extern QString EmptyCPCode;
// [Mode] SHOW_SMENA_PASSWORD of tumo.ini: shift timing of the log-on form.
extern bool ShowSmenaPassword;
// How the program ends itself (access withdrawn); quits the application
// unless replaced (tests).
extern std::function<void()> TerminateApplication;

// The IPv4 address of the first network interface that is up and not
// loopback or link-local; empty when there is none.
QString FirstNetworkAddress();

// Connects a session; false on an error, explained in a message box when asked.
bool ConnectSession(TOracleSession *Session, bool Explain);
// "ALTER SESSION SET Parameter = Value" through the wrapper.
bool AlterSession(const QString &Parameter, const QString &Value);

// A statement that may run while writing is off and is never repeated on the
// reserve server: a SELECT or WITH statement without a data-changing clause,
// or one naming a table of the remote-query or hourly tables (RMT_QUERY,
// AUTO_HOUR), which the viewer writes while the program is read-only.
bool IsReadOnlySQL(const QString &SQL);

// The report of a failed write on the reserve server (mirroring is then off).
void ReportReserveFailure(const QString &Message, const QString &SQL);

// Runs Step (reading a row of Query, say); an error is reported like a
// failed statement of Query, with its text, and answered with false.
bool ReportedQueryStep(TOracleQuery &Query, const QString &Where, const std::function<void()> &Step);

class TTuvakQuery : public TOracleQuery
{
    Q_OBJECT
public:
    explicit TTuvakQuery(QObject *owner = nullptr);
    void Execute() override;
    bool TuvakExecSQL(bool C);
    bool TuvakOpen();
    bool TuvakNext();
    // The last Execute skipped a write because writing is off.
    bool WriteSkipped() const { return FWriteSkipped; }

private:
    bool FWriteSkipped = false;
};

class TTuvakDataSet : public TOracleDataSet
{
    Q_OBJECT
public:
    explicit TTuvakDataSet(QObject *owner = nullptr);
    void ExecSQL();
    void Open();
    bool TuvakExecSQL(bool C);
    bool TuvakOpen();
    bool TuvakNext();
    bool WriteSkipped() const { return FWriteSkipped; }

private:
    bool FWriteSkipped = false;
};

class TTuvakPackage : public TOraclePackage
{
    Q_OBJECT
public:
    explicit TTuvakPackage(QObject *owner = nullptr);
    int CallIntegerFunction(const QString &FunctionName, const QVariantList &Parameters) override;
    void CallProcedure(const QString &ProcedureName, const QVariantList &Parameters) override;

private:
    // While mirroring, the call goes to the reserve first; a failure there
    // ends mirroring. Then the package runs on the main session.
    void mirrorOnReserve(const QString &Name, const QVariantList &Parameters);
};

// No write switch, no mirroring: for code that manages its transactions itself.
class TVexOraQuery : public TOracleQuery
{
    Q_OBJECT
public:
    explicit TVexOraQuery(QObject *owner = nullptr);
    bool TuvakExecSQL(bool C);
};

class TVexOraDataSet : public TOracleDataSet
{
    Q_OBJECT
public:
    explicit TVexOraDataSet(QObject *owner = nullptr);
};
