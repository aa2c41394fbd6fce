#pragma once

// A client for a server of text commands over TCP: commands begin with "#",
// replies with "#r" and the command's name. Everything runs on the main
// thread; the waits run a local event loop and end at a time-out.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;
class TOwnSaveFile;
class QTimer;

class TSockClient : public QObject
{
    Q_OBJECT
public:
    // Log receives the log lines (may be empty); Dir is the folder received
    // files go to (created when a file comes).
    TSockClient(QObject *Owner, std::function<void(const QString &)> Log, const QString &Dir);
    ~TSockClient() override;

    void Connect(const QString &Address, int Port);
    void DisConnect();
    bool WaitConnect();
    bool WaitRTPL();
    void SendTPL(const QString &s);
    void SendText(const QString &s);
    void RunRTPL(const QString &s);
    bool DoLogin(const QString &login, const QString &pasw);
    // Milliseconds of one 1024-letter echo, -1 without an answer.
    int Ping();
    void SendFile(const QString &fn);

    // Called with each complete topology reply.
    std::function<void(const QString &)> OnTPLCommand;

    bool BConnect = false, BError = false, BLogin = false, BPing = false, BRTPL = false;
    int cCountSend = 0, cByteSend = 0, cByteReseive = 0;
    QString ClientLogin, LastReceiveText;
    int LastErrorCode = 0;
    QString LastError; // the failed socket event: "Connect", "Receive", ...
    QString Address() const { return FAddress; }
    int Port() const { return FPort; }
    QTcpSocket *Socket() const { return FSocket; }
    bool Connected() const;

    // Limits: a wait for the connection and for a reply, the quiet time that
    // ends a reply still collecting, the largest file accepted.
    int ConnectTimeoutMs = 5000;
    int ReplyTimeoutMs = 30000;
    int QuietMs = 300;
    qint64 MaxFileSize = qint64(256) << 20;

    // Windows socket codes the messages name.
    static constexpr int ErrRefused = 10061;
    static constexpr int ErrTimedOut = 10060;

private:
    void log(const QString &s);
    void onConnected();
    void onDisconnected();
    void onError();
    void onReadyRead();
    void takeChunk(const QByteArray &Chunk);
    void startFile(const QByteArray &Chunk);
    void fileData(const QByteArray &Data);
    void endFile(bool Complete);
    void fail(const QString &Event, int Code);
    void send(const QByteArray &Bytes);
    // Runs the event loop until Done or the time-out; false on time-out.
    bool waitFor(const std::function<bool()> &Done, int TimeoutMs);

    std::function<void(const QString &)> FLog;
    QString FDir, FAddress;
    int FPort = 0;
    QTcpSocket *FSocket;
    QTimer *FQuiet;
    int FRcvMode = 0; // 0 commands, 1 file data, 2 collecting a long reply
    QByteArray FSb;
    std::unique_ptr<TOwnSaveFile> FFile;
    qint64 FFileSize = 0, FFileDone = 0;
    QString FPingReply;
};

// The Windows name and code of a socket failure.
void SocketErrorEvent(int QtError, QString &Event, int &Code);
// The received file name when it is a plain file name, empty otherwise.
QString SafeReceivedName(const QString &Name);
