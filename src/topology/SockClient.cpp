/*
 * Talks to a text command server over one TCP socket and turns its asynchronous signals into calls
 * that can wait. Sending methods write a command; onReadyRead cuts the input into chunks, and
 * takeChunk sorts them by FRcvMode into short replies, a long reply being collected or file data.
 * The handlers set flags such as BConnect, BRTPL and BPing, which waitFor polls in a local event
 * loop. Connect must come before sending, and again after a failure, as only Connect clears
 * BError.
 */
#include "topology/SockClient.h"

#include "foundation/vexUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/core/IniFile.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>

namespace
{
const QString kNoConnection =
    QStringLiteral("Нет соединения c сервером"); // a Latin "c", as the server family writes it
}

void SocketErrorEvent(int QtError, QString &Event, int &Code)
{
    switch (QAbstractSocket::SocketError(QtError)) {
    case QAbstractSocket::ConnectionRefusedError:
        Event = QStringLiteral("Connect");
        Code = TSockClient::ErrRefused;
        break;
    case QAbstractSocket::HostNotFoundError:
        Event = QStringLiteral("Lookup");
        Code = 11001;
        break;
    case QAbstractSocket::SocketTimeoutError:
        Event = QStringLiteral("Connect");
        Code = TSockClient::ErrTimedOut;
        break;
    case QAbstractSocket::RemoteHostClosedError:
        Event = QStringLiteral("Disconnect");
        Code = 10054;
        break;
    case QAbstractSocket::NetworkError:
        Event = QStringLiteral("General");
        Code = 10050;
        break;
    default:
        Event = QStringLiteral("General");
        // Other Qt errors are shifted into the 10000 range: SocketAccessError, 3, becomes 10003.
        Code = 10000 + QtError;
        break;
    }
}

// Returns the trimmed name or an empty string, which startFile takes as a refusal. Separators, a
// colon or two dots in a row could lead out of the receiving folder; the test for dots also turns
// down a name such as a..b.txt.
QString SafeReceivedName(const QString &Name)
{
    const QString n = Name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n.contains(QLatin1String("..")) || n.contains(u'/') ||
        n.contains(u'\\') || n.contains(u':') || QDir::isAbsolutePath(n) || n.contains(QChar(0)))
        return {};
    return n;
}

TSockClient::TSockClient(QObject *Owner, std::function<void(const QString &)> Log, const QString &Dir)
    : QObject(Owner), FLog(std::move(Log)), FDir(Dir), FSocket(new QTcpSocket(this)), FQuiet(new QTimer(this))
{
    FQuiet->setSingleShot(true);
    connect(FSocket, &QTcpSocket::connected, this, &TSockClient::onConnected);
    connect(FSocket, &QTcpSocket::disconnected, this, &TSockClient::onDisconnected);
    connect(FSocket, &QTcpSocket::errorOccurred, this, &TSockClient::onError);
    connect(FSocket, &QTcpSocket::readyRead, this, &TSockClient::onReadyRead);
    // A long reply whose last read was exactly a buffer full ends when nothing more comes.
    connect(FQuiet, &QTimer::timeout, this, [this] {
        // A shot that comes after the collected reply was dropped must deliver nothing.
        if (FRcvMode != 2)
            return;
        const QString s = fromAnsi(FSb);
        // Buffer and mode are reset before the handler runs, so input arriving in an event loop of
        // the handler is read as a new command.
        FSb.clear();
        FRcvMode = 0;
        RunRTPL(s);
    });
}

TSockClient::~TSockClient()
{
    if (FFile)
        FFile->cancelWriting();
}

void TSockClient::log(const QString &s)
{
    if (FLog)
        FLog(s);
}

bool TSockClient::Connected() const
{
    return FSocket->state() == QAbstractSocket::ConnectedState;
}

// Starts connecting and returns at once; WaitConnect tells the outcome. The old connection is
// aborted first and its half-read reply dropped. Port must fit 16 bits: the cast would turn 65537
// into 1.
void TSockClient::Connect(const QString &Address, int Port)
{
    BError = false;
    BConnect = false;
    LastErrorCode = 0;
    FSocket->abort();
    FRcvMode = 0;
    FSb.clear();
    FAddress = Address;
    FPort = Port;
    FSocket->connectToHost(Address, quint16(Port));
}

void TSockClient::DisConnect()
{
    FSocket->disconnectFromHost();
}

// Events go on being handled meanwhile, so a caller can be entered again from a click or a timer.
// The condition is looked at every 2 ms, and the loop is restarted if something else ends it
// early.
bool TSockClient::waitFor(const std::function<bool()> &Done, int TimeoutMs)
{
    if (Done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QTimer poll; // the flags change in handlers that do not know this loop
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Done())
            loop.quit();
    });
    timer.start(TimeoutMs);
    poll.start(2);
    while (!Done() && !timedOut)
        loop.exec();
    return !timedOut || Done();
}

// BError stays set until the next Connect, and the waits all test it, so they end at once after a
// failure.
void TSockClient::fail(const QString &Event, int Code)
{
    BError = true;
    LastErrorCode = Code;
    LastError = Event;
    if (Code == ErrRefused)
        log(QStringLiteral("Сервер IP %1:%2 не обнаружен").arg(FAddress).arg(FPort));
    else
        log(QStringLiteral("Ошибка связи с сервером \"%1\" (%2)").arg(Event).arg(Code));
}

bool TSockClient::WaitConnect()
{
    if (!waitFor([this] { return BConnect || BError; }, ConnectTimeoutMs)) {
        FSocket->abort();
        fail(QStringLiteral("Connect"), ErrTimedOut);
    }
    return BConnect;
}

bool TSockClient::WaitRTPL()
{
    // Ends on a reply, an error or a lost connection. On a time-out the connection is closed too,
    // since a late reply could pass for the answer to the next request.
    if (!waitFor([this] { return BRTPL || BError || !Connected(); }, ReplyTimeoutMs)) {
        // A reply half-way is dropped with the connection.
        FSocket->abort();
        FSb.clear();
        FRcvMode = 0;
        fail(QStringLiteral("Receive"), ErrTimedOut);
    }
    // A connection that closed without an error leaves BError clear, so the failure is recorded
    // here.
    if (!BRTPL && !BError)
        fail(QStringLiteral("Disconnect"), 10054);
    return BRTPL;
}

void TSockClient::send(const QByteArray &Bytes)
{
    FSocket->write(Bytes);
    FSocket->flush();
    ++cCountSend;
    cByteSend += int(Bytes.size());
}

void TSockClient::SendTPL(const QString &s)
{
    if (!Connected()) {
        log(kNoConnection);
        return;
    }
    // Cleared before sending, so WaitRTPL cannot end on the previous reply.
    BRTPL = false;
    send(toAnsi(s));
}

void TSockClient::SendText(const QString &s)
{
    if (!Connected()) {
        log(kNoConnection);
        return;
    }
    send(toAnsi(s));
    if (s.isEmpty() || s.startsWith(u'#'))
        return;
    // With the login op, "[all]hi" is logged as "[op]:[all]hi" and "hi" as "[op] hi".
    if (s.startsWith(u'[') && s.indexOf(u']') > 0)
        log(QStringLiteral("[%1]:%2").arg(ClientLogin, s));
    else
        log(QStringLiteral("[%1] %2").arg(ClientLogin, s));
}

void TSockClient::RunRTPL(const QString &s)
{
    if (OnTPLCommand) {
        try {
            OnTPLCommand(s);
        } catch (...) {
            // a faulty reply handler must not end the client
        }
    }
    // Set after the handler, even if it threw, so that WaitRTPL sees the flag only when the reply
    // has been worked through.
    BRTPL = true;
}

bool TSockClient::DoLogin(const QString &login, const QString &pasw)
{
    BLogin = false;
    if (!Connected()) {
        log(kNoConnection);
        return false;
    }
    // Sent as a command, so neither the password nor the line is logged.
    send(toAnsi(QStringLiteral("#login ") + login + QStringLiteral("; ") + pasw + QStringLiteral(";")) +
         QByteArray(1, '\0'));
    waitFor([this] { return BLogin || BError || !Connected(); }, ReplyTimeoutMs);
    if (BLogin)
        ClientLogin = login;
    return BLogin;
}

int TSockClient::Ping()
{
    if (!Connected())
        return -1;
    TickStart();
    BPing = false;
    const QString letters(1024, u'A');
    send(toAnsi(QStringLiteral("#ping ") + letters));
    waitFor([this] { return BPing || BError || !Connected(); }, ReplyTimeoutMs);
    if (!BPing)
        return -1;
    // The echo must come back whole: in "#rping AAA..." the blank is at 6, and the text from 7 on
    // must equal the 1024 letters.
    const qsizetype blank = FPingReply.indexOf(u' ');
    if (blank < 0 || FPingReply.mid(blank + 1) != letters)
        return -1;
    return int(TickElapsed());
}

void TSockClient::SendFile(const QString &fn)
{
    if (!Connected()) {
        log(QStringLiteral(">> Передача файла - нет соединения с сервером"));
        return;
    }
    QFile f(fn);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        log(QStringLiteral(">> Передача файла - не найден файл \"%1\"").arg(fn));
        return;
    }
    const qint64 size = f.size();
    log(QStringLiteral("Передача файла %1; %2 байт ").arg(fn).arg(size));
    TickStart();
    const QString head = QStringLiteral("#send_file %1 %2").arg(size).arg(QFileInfo(fn).fileName());
    log(head);
    // The zero byte parts the header from the contents, the layout startFile expects of incoming
    // files.
    send(toAnsi(head) + QByteArray(1, '\0'));
    send(f.readAll());
}

// ---------------------------------------------------------------- events

void TSockClient::onConnected()
{
    log(QStringLiteral("Подключение к серверу IP %1:%2 ").arg(FAddress).arg(FPort));
    BConnect = true;
}

void TSockClient::onDisconnected()
{
    log(QStringLiteral("Отключение от сервера"));
    BConnect = false;
    endFile(false);
    // A reply cut by the server is not delivered.
    FSb.clear();
    FQuiet->stop();
    FRcvMode = 0;
}

void TSockClient::onError()
{
    const QAbstractSocket::SocketError e = FSocket->error();
    if (e == QAbstractSocket::RemoteHostClosedError && FRcvMode == 0 && BRTPL)
        return; // an orderly close after a complete reply
    QString event;
    int code = 0;
    SocketErrorEvent(int(e), event, code);
    fail(event, code);
}

void TSockClient::onReadyRead()
{
    // Reads of at most one buffer, as the protocol's framing counts them.
    while (FSocket->bytesAvailable() > 0)
        takeChunk(FSocket->read(8192));
}

void TSockClient::takeChunk(const QByteArray &Chunk)
{
    cByteReseive += int(Chunk.size());
    // The mode is tested first because file data or the rest of a long reply may itself begin with
    // "#".
    if (FRcvMode == 1) {
        fileData(Chunk);
        return;
    }
    if (FRcvMode == 2) {
        FSb += Chunk;
        // A full chunk means more may follow, a shorter one is the end. A reply read as 8192, 8192
        // and 3616 bytes ends with the third chunk; one of exactly 16384 ends when QuietMs has
        // passed.
        if (Chunk.size() == 8192) {
            FQuiet->start(QuietMs);
            return;
        }
        FQuiet->stop();
        const QString s = fromAnsi(FSb);
        FSb.clear();
        FRcvMode = 0;
        RunRTPL(s);
        return;
    }
    if (Chunk.startsWith("#send_file")) {
        startFile(Chunk);
        return;
    }
    LastReceiveText = fromAnsi(Chunk);
    const QString &t = LastReceiveText;
    if (t.startsWith(QLatin1String("#rlogin"))) {
        BLogin = t.indexOf(QLatin1String("successful"), 1) > 0;
    } else if (t.startsWith(QLatin1String("#rping"))) {
        FPingReply = t;
        BPing = true;
    } else if (t.startsWith(QLatin1String("#rtpl"))) {
        // A first chunk of either size opens a collected reply; later chunks are measured against
        // 8192 alone.
        if (Chunk.size() == 8192 || Chunk.size() == 7300) {
            FSb = Chunk;
            FRcvMode = 2;
            FQuiet->start(QuietMs);
        } else {
            RunRTPL(t);
        }
    } else {
        log(t);
    }
}

void TSockClient::startFile(const QByteArray &Chunk)
{
    const qsizetype zero = Chunk.indexOf('\0');
    const QString head = fromAnsi(zero < 0 ? Chunk : Chunk.left(zero));
    const QStringList parts = head.split(u' ');
    bool ok = false;
    const qint64 size = parts.value(1).toLongLong(&ok);
    // The name is everything from the third field on, so it may hold blanks: "#send_file 120 my
    // file.txt" gives 120 and "my file.txt".
    const QString name = SafeReceivedName(head.section(u' ', 2));
    if (!ok || size < 0 || size > MaxFileSize || name.isEmpty() || zero < 0) {
        log(QStringLiteral("Файл отклонён: ") + head);
        return;
    }
    log(QStringLiteral("Прием файла %1; %2 байт ").arg(name).arg(size));
    TickStart();
    if (!QDir().mkpath(FDir)) {
        log(QStringLiteral("Не создана папка ") + FDir);
        return;
    }
    FFile = std::make_unique<TOwnSaveFile>(QDir(FDir).filePath(name));
    if (!FFile->open(QIODevice::WriteOnly)) {
        log(QStringLiteral("Не создан файл ") + FFile->fileName());
        FFile.reset();
        return;
    }
    FFileSize = size;
    FFileDone = 0;
    // Set before the first data goes in, because a small or empty file ends inside the call below
    // and endFile puts the mode back to 0.
    FRcvMode = 1;
    fileData(Chunk.mid(zero + 1));
}

void TSockClient::fileData(const QByteArray &Data)
{
    if (!FFile)
        return;
    // For a file of 10000 bytes after a 30-byte header, a first chunk of 8192 gives 8162 bytes and
    // at most 1838 more are taken.
    const QByteArray part = Data.left(FFileSize - FFileDone); // nothing beyond the announced size
    FFile->write(part);
    FFileDone += part.size();
    if (FFileDone >= FFileSize)
        endFile(true);
}

void TSockClient::endFile(bool Complete)
{
    if (!FFile)
        return;
    // A disk that took part of the file must not let the cut file in.
    const bool whole = Complete && allOnDisk(*FFile, FFileSize);
    QString why = Complete && !whole ? writeFailureText(*FFile, FFileSize) : QString();
    // The order matters: the length is checked, the data is pushed to the device, and only then
    // does commit run. A failing step leads to cancelWriting.
    if (whole && syncToDevice(*FFile, &why) && FFile->commit()) {
        // At least 1 ms, which avoids a division by zero. 1048576 bytes in 500 ms give 2048 KB/s
        // and 16 Mbit/s.
        const qint64 ms = std::max<qint64>(1, TickElapsed());
        const double kb = double(FFileSize) * 1000 / double(ms) / 1024;
        log(QStringLiteral("%1 мс; %2 Кбайт/с; %3 Мбит/с  ")
                .arg(ms)
                .arg(kb, 6, 'f', 1)
                .arg(kb * 8 / 1024, 6, 'f', 1));
    } else {
        if (Complete)
            log(QStringLiteral("Файл не записан: ") + FFile->fileName() + QStringLiteral("; ") +
                (why.isEmpty() ? FFile->errorString() : why));
        FFile->cancelWriting();
    }
    FFile.reset();
    FRcvMode = 0;
}
