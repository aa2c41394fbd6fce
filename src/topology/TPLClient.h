#pragma once

// The topology server: its requests and replies, the colouring a reply
// gives, and the console window that owns the connection.

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class ITopoHost;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TSchemeTopology;
class TSockClient;

// Request functions 1 .. 9.
enum TTPLSrvFunc : int {
    tplElementParams = 1,
    tplLinkedElements,
    tplPoweredElements,
    tplUnpoweredSections,
    tplBillingTopology,
    tplSchemeChanges,
    tplEarthedElements,
    tplUnearthedSections,
    tplCheckScheme
};

// Colour codes of the server's findings.
constexpr int TopoColorEarthed = 32772;
constexpr int TopoColorUnpowered = 32773;
// The console window was closed (the main window unchecks its command).
constexpr int TPLConsoleClosed = 61536;
constexpr int TPLDefaultPort = 7766;
// The error code of a reply whose title has no result code.
constexpr int TPLNoResultCode = -126;

QString TPLRequest(int Func, const QString &TMA, int MnemoID);
QStringList TPLFunctionCaptions();

// A reply split into lines and its title.
struct TTPLReply {
    QStringList RespStrings; // lines, empty ones dropped; quoted parts kept whole
    QStringList RespTitle;   // line 0 split at ";"
    void Parse(const QString &S);
    int FindText(const QString &Text) const;
    // The first record line (from line 1) whose scheme field, one of the
    // first three, is NameBase whole; -1 when none.
    int FindRecord(const QString &NameBase) const;
    QStringList ParsRespStr(int i) const;
    int Function() const;
    int ResultCode() const;
    // The title carries a result code (a number in field 2).
    bool HasResultCode() const;
    // Title field 4 as a number, 0 when it is none; never more than the lines there are.
    int RecordCount() const;
};

// Colours what the record of the scheme (the first record naming NameBase
// whole) names: function 4 with 32773, function 7 with 32772. Returns the
// number of elements coloured; a broken record or a reply without a
// successful result code colours nothing.
int ColourFromServerReply(const TTPLReply &Reply, int Func, const QString &NameBase, ITopoHost &Host,
                          const TSchemeTopology &Topology);

class TfmTPL_Client : public QWidget
{
    Q_OBJECT
public:
    // Host, port and limits from [TPL_Server] of IniFile; received files go
    // to "files" beside it.
    explicit TfmTPL_Client(const QString &IniFile, QWidget *Parent = nullptr);
    ~TfmTPL_Client() override;

    // Sends Func (Par1: the TMA of function 1, the scheme number of 9); with
    // AWait returns the function number or a negative error, else 0 at once
    // and the answer comes as TopoServer.
    int CallTPLServer(QObject *Sender, int Func, const QVariant &Par1, const QVariant &Par2, bool AWait);
    void tbSendClick();
    void tbReconnectClick();

    int ErrorCode() const { return FErrorCode; }
    const QString &ErrorMsg() const { return FErrorMsg; }
    int Result() const { return FResult; }
    int RespStrCount() const { return FRespStrCount; }
    const TTPLReply &Reply() const { return FReply; }
    TSockClient *SockClient() const { return FSockClient; }
    QString Host() const { return FHost; }
    int Port() const { return FPort; }
    QStringList LogLines() const;
    // Every reply received, joined by "||".
    QString TPLCommandStr;

    QComboBox *cbRequestFunc;
    QLineEdit *edTMA1, *edTMA2;
    QSpinBox *seMnemoID;
    QPushButton *tbSend, *tbReconnect;
    QPlainTextEdit *LogList;

signals:
    // The window message of the server: Requester, and the function of a
    // completed request or a negative error; TPLConsoleClosed on closing.
    void TopoServer(QObject *Requester, int LParam);

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    void TPLReply(const QString &S);
    void TPLError(int LParam, int Code, const QString &Text);
    void ownLog(const QString &S);
    void clientLog(const QString &S);

    QString FHost;
    int FPort = TPLDefaultPort;
    int FErrorCode = 0;
    QString FErrorMsg;
    QPointer<QObject> FRequSender;
    int FRespStrCount = 0;
    TTPLReply FReply;
    int FResult = 0;
    TSockClient *FSockClient;
    bool FSynchronize = false;
};

// The console, created on the first switch-on of the server's use; null before.
TfmTPL_Client *TPLClient();
// Creates the console (hidden) when it is not there; IniFile as for the console.
TfmTPL_Client *CreateTPLClient(const QString &IniFile);
// Closes and forgets the console (tests).
void FreeTPLClient();
