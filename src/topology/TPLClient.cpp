/*
 * Sends numbered requests to a topology server, takes its replies apart and colours scheme
 * elements from them. tbSendClick builds the request from the console's fields, sends it through
 * TSockClient and waits; the reply reaches TPLReply inside that wait and ends in a result or in
 * TPLError. CallTPLServer fills the same fields for program code and either returns the result or
 * leaves it to the TopoServer signal. FResult links them: 255 means a request is running, a
 * positive value is the function answered, a negative one a failure.
 */
#include "topology/TPLClient.h"

#include "topology/SockClient.h"
#include "topology/Topology.h"

#include "elements/model/MyComp.h"
#include "foundation/StringList.h"
#include "foundation/vexUtils.h"
#include "platform/core/IniFile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
const QString kSection = QStringLiteral("TPL_Server");
const QString kHyphens = QStringLiteral("--------------------------");
// A guarded pointer: it becomes null when the console is deleted, after which CreateTPLClient
// builds a new one and FreeTPLClient does nothing.
QPointer<TfmTPL_Client> theConsole;

bool toInt(const QString &S, int &V)
{
    bool ok = false;
    V = S.trimmed().toInt(&ok);
    return ok;
}
} // namespace

// The order is fixed: row i stands for function i + 1, in the combo box, in the request and in the
// check of the reply.
QStringList TPLFunctionCaptions()
{
    return {QStringLiteral("1. Параметры элемента"),       QStringLiteral("2. Элементы, связаные с заданным"),
            QStringLiteral("3. Запитанные элементы"),      QStringLiteral("4. Незапитанные участки"),
            QStringLiteral("5. Топология для билилинга"),  QStringLiteral("6. Изменения в схеме"),
            QStringLiteral("7. Заземленные элементы"),     QStringLiteral("8. Незаземленные участки"),
            QStringLiteral("9. Проверка схемы")};
}

// Builds "#tpl;", the function number and, for some functions, one argument. The scheme check
// sends a scheme number where the element requests send a TMA; the rest take no argument.
QString TPLRequest(int Func, const QString &TMA, int MnemoID)
{
    if (Func == tplElementParams || Func == tplLinkedElements)
        return QStringLiteral("#tpl;%1;%2;").arg(Func).arg(TMA);
    if (Func == tplCheckScheme)
        return QStringLiteral("#tpl;%1;%2;").arg(Func).arg(MnemoID);
    return QStringLiteral("#tpl;%1;").arg(Func);
}

// ---------------------------------------------------------------- the reply

void TTPLReply::Parse(const QString &S)
{
    RespStrings.clear();
    RespTitle.clear();
    TStringList lines;
    SplitToStrings(QString(), QString(), S, &lines);
    for (int i = 0; i < lines.Count(); ++i)
        RespStrings << lines[i];
    if (!RespStrings.isEmpty())
        RespTitle = RespStrings.front().split(u';');
}

int TTPLReply::FindText(const QString &Text) const
{
    for (int i = 0; i < RespStrings.size(); ++i)
        if (RespStrings.at(i).contains(Text))
            return i;
    return -1;
}

// Compares whole trimmed fields, the first three of each record, and returns the line number for
// ParsRespStr. An empty name is refused, as it would match an empty field.
int TTPLReply::FindRecord(const QString &NameBase) const
{
    if (NameBase.isEmpty())
        return -1;
    for (int i = 1; i < RespStrings.size(); ++i) {
        const QStringList f = RespStrings.at(i).split(u';');
        for (int k = 0; k < 3 && k < f.size(); ++k)
            if (f.at(k).trimmed() == NameBase)
                return i;
    }
    return -1;
}

// Index 0, the title, gives an empty list just like an index past the end. The callers read fields
// with value(), which yields an empty string for an absent one.
QStringList TTPLReply::ParsRespStr(int i) const
{
    if (i < 1 || i >= RespStrings.size())
        return {};
    return RespStrings.at(i).split(u';');
}

int TTPLReply::Function() const
{
    int v = 0;
    return toInt(RespTitle.value(1), v) ? v : -1;
}

// Gives 0 for a missing code as well as for a real 0; HasResultCode tells the two apart.
int TTPLReply::ResultCode() const
{
    int v = 0;
    return toInt(RespTitle.value(2), v) ? v : 0;
}

bool TTPLReply::HasResultCode() const
{
    int v = 0;
    return toInt(RespTitle.value(2), v);
}

int TTPLReply::RecordCount() const
{
    int v = 0;
    if (!toInt(RespTitle.value(4), v) || v < 0)
        return 0;
    // The announced count is cut to the lines that came: 10 announced with 3 lines after the title
    // gives 3.
    return std::min(v, int(RespStrings.size()) - 1);
}

// Returns how many elements were coloured, or 0 when the function has no colour or the reply fails
// a check. Fields 3 and 4 of the element's record decide whether there is anything to colour; the
// fields from 5 on name elements by number, singly or as ranges.
int ColourFromServerReply(const TTPLReply &Reply, int Func, const QString &NameBase, ITopoHost &Host,
                          const TSchemeTopology &Topology)
{
    int code = 0;
    if (Func == tplUnpoweredSections)
        code = TopoColorUnpowered;
    else if (Func == tplEarthedElements)
        code = TopoColorEarthed;
    if (!code || NameBase.isEmpty() || !Reply.HasResultCode() || Reply.ResultCode() < 0)
        return 0;
    // The whole name: ID42 must not take the record of ID420.
    const int at = Reply.FindRecord(NameBase);
    if (at < 0)
        return 0;
    const QStringList f = Reply.ParsRespStr(at);
    int f3 = 0, f4 = 0;
    if (!toInt(f.value(3), f3) || !toInt(f.value(4), f4))
        return 0; // a broken record colours nothing
    const int count = Host.ResourceCount();
    int coloured = 0;
    // Numbers in the reply start at 1, resources at 0. The lines joined in the element's section 0
    // are coloured along with it but not counted; an element of the ground kind colours only
    // itself.
    auto colour = [&](int U) {
        TMyComponent *E = U >= 1 && U <= count ? Host.GetResource(U - 1) : nullptr;
        if (!E || IsLineKind(E))
            return; // an unknown number, or a line itself
        E->SetNTopoColor(code);
        ++coloured;
        if (IsGroundKind(E))
            return;
        if (const TTopoSection *s = Topology.SectionOf(E, 0))
            for (TMyComponent *J : s->JoinResources)
                if (J && IsLineKind(J))
                    J->SetNTopoColor(code);
    };
    // For unpowered sections a 0 in field 3 stands for the whole scheme: each resource is
    // coloured, lines too, and the listed numbers are not read.
    if (Func == tplUnpoweredSections && f3 == 0) {
        for (int i = 0; i < count; ++i)
            if (TMyComponent *E = Host.GetResource(i)) {
                E->SetNTopoColor(code);
                ++coloured;
            }
        return coloured;
    }
    if (f3 <= 0 || f4 <= 0)
        return 0;
    for (int i = 5; i < f.size(); ++i) {
        const QString item = f.at(i).trimmed();
        const qsizetype dash = item.indexOf(u'-');
        // A dash counts only after a first character, so "-5" is read as a single number, which
        // colour() then ignores.
        if (dash >= 1) {
            int a = 0, b = 0;
            // With 40 resources, "38-45" colours 38 to 40, and a reversed range such as "9-7"
            // colours nothing. An item that does not parse is skipped and the rest is still used.
            if (!toInt(item.left(dash), a) || !toInt(item.mid(dash + 1), b))
                continue;
            // Only numbers the scheme has: a hostile range cannot run long.
            for (int u = std::max(a, 1); u <= std::min(b, count); ++u)
                colour(u);
        } else {
            int u = 0;
            if (toInt(item, u))
                colour(u);
        }
    }
    return coloured;
}

// ---------------------------------------------------------------- the console

TfmTPL_Client::TfmTPL_Client(const QString &IniFile, QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("fmTPL_Client"));
    setWindowTitle(QStringLiteral("Консоль сервера топологии"));
    auto *grid = new QGridLayout(this);
    cbRequestFunc = new QComboBox(this);
    cbRequestFunc->setObjectName(QStringLiteral("cbRequestFunc"));
    cbRequestFunc->addItems(TPLFunctionCaptions());
    edTMA1 = new QLineEdit(QStringLiteral("00000000"), this);
    edTMA1->setObjectName(QStringLiteral("edTMA1"));
    edTMA2 = new QLineEdit(this);
    edTMA2->setObjectName(QStringLiteral("edTMA2"));
    seMnemoID = new QSpinBox(this);
    seMnemoID->setObjectName(QStringLiteral("seMnemoID"));
    seMnemoID->setRange(0, std::numeric_limits<int>::max());
    tbSend = new QPushButton(QStringLiteral("Отправить запрос"), this);
    tbSend->setObjectName(QStringLiteral("tbSend"));
    tbReconnect = new QPushButton(QStringLiteral("Переподключить"), this);
    tbReconnect->setObjectName(QStringLiteral("tbReconnect"));
    LogList = new QPlainTextEdit(this);
    LogList->setObjectName(QStringLiteral("LogList"));
    LogList->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Запрос:"), this), 0, 0);
    grid->addWidget(cbRequestFunc, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("ТМА1"), this), 1, 0);
    grid->addWidget(edTMA1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("ТМА2"), this), 1, 2);
    grid->addWidget(edTMA2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("ID схемы"), this), 2, 0);
    grid->addWidget(seMnemoID, 2, 1);
    grid->addWidget(tbSend, 2, 2);
    grid->addWidget(tbReconnect, 2, 3);
    grid->addWidget(LogList, 3, 0, 1, 4);
    resize(560, 420);
    connect(tbSend, &QPushButton::clicked, this, &TfmTPL_Client::tbSendClick);
    connect(tbReconnect, &QPushButton::clicked, this, &TfmTPL_Client::tbReconnectClick);

    // The log widget must exist by now: a bad port is reported through clientLog, and so are the
    // socket's messages.
    TIniFile ini(IniFile);
    FHost = ini.ReadString(kSection, QStringLiteral("Host"), QString()).trimmed();
    if (FHost.isEmpty())
        FHost = QStringLiteral("localhost");
    const QString port = ini.ReadString(kSection, QStringLiteral("Port"), QString()).trimmed();
    FPort = TPLDefaultPort;
    int p = 0;
    // An absent port quietly means the default; one that is no number or lies outside 1 to 65535
    // does so with a log line.
    if (!port.isEmpty() && (!toInt(port, p) || p < 1 || p > 65535))
        clientLog(QStringLiteral("Неверный порт сервера топологии \"%1\", взят %2").arg(port).arg(TPLDefaultPort));
    else if (!port.isEmpty())
        FPort = p;
    const QString dir = QFileInfo(IniFile).absoluteDir().filePath(QStringLiteral("files"));
    FSockClient = new TSockClient(this, [this](const QString &s) { clientLog(s); }, dir);
    FSockClient->ConnectTimeoutMs =
        std::clamp(ini.ReadInteger(kSection, QStringLiteral("ConnectTimeout"), 5000), 100, 600000);
    FSockClient->ReplyTimeoutMs =
        std::clamp(ini.ReadInteger(kSection, QStringLiteral("ReplyTimeout"), 30000), 100, 3600000);
    FSockClient->OnTPLCommand = [this](const QString &s) { TPLReply(s); };
    FSockClient->Connect(FHost, FPort);
}

TfmTPL_Client::~TfmTPL_Client() = default;

QStringList TfmTPL_Client::LogLines() const
{
    return LogList->toPlainText().split(u'\n');
}

// Drops the line while the console is hidden, in contrast to clientLog, which writes regardless.
void TfmTPL_Client::ownLog(const QString &S)
{
    if (isVisible())
        LogList->appendPlainText(S);
}

void TfmTPL_Client::clientLog(const QString &S)
{
    LogList->appendPlainText(S);
}

void TfmTPL_Client::tbReconnectClick()
{
    FSockClient->Connect(FHost, FPort);
}

void TfmTPL_Client::tbSendClick()
{
    FResult = 255;
    FErrorCode = 0;
    FErrorMsg.clear();
    tbSend->setEnabled(false);
    FReply = TTPLReply();
    FRespStrCount = 0;
    const auto restore = qScopeGuard([this] { tbSend->setEnabled(true); });
    if (!FSockClient->Connected()) {
        FSockClient->Connect(FHost, FPort);
        if (!FSockClient->WaitConnect()) {
            TPLError(-255, FSockClient->LastErrorCode, FSockClient->LastError);
            return;
        }
    }
    const QString request = TPLRequest(cbRequestFunc->currentIndex() + 1, edTMA1->text(), seMnemoID->value());
    FSockClient->SendTPL(request);
    TickStart();
    ownLog(QStringLiteral("\r\nЗапрос серверу: ") + request);
    // TPLReply runs inside the wait, so FResult may already be settled; only a request still at
    // 255 gets the connection error.
    if (!FSockClient->WaitRTPL() && FResult == 255)
        TPLError(-255, FSockClient->LastErrorCode, FSockClient->LastError);
}

// With AWait the call returns the final FResult. Without it the request is queued, 0 comes back at
// once and TopoServer announces the outcome together with Sender. A number outside 1 to 9 gives -1
// and sends nothing.
int TfmTPL_Client::CallTPLServer(QObject *Sender, int Func, const QVariant &Par1, const QVariant &, bool AWait)
{
    if (FResult == 255) {
        // A second call waits for the first, which its own time-outs end.
        QEventLoop loop;
        QTimer poll, limit;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (FResult != 255)
                loop.quit();
        });
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.start(2);
        limit.setSingleShot(true);
        // Covers both waits of the running request and a second more: with the default time-outs
        // 5000 + 30000 + 1000 = 36000 ms.
        limit.start(FSockClient->ConnectTimeoutMs + FSockClient->ReplyTimeoutMs + 1000);
        loop.exec();
        if (FResult == 255) {
            TPLError(-255, TSockClient::ErrTimedOut, QStringLiteral("Receive"));
            return FResult;
        }
    }
    if (Func < 1 || Func > 9)
        return -1;
    FRequSender = Sender;
    FSynchronize = AWait;
    cbRequestFunc->setCurrentIndex(Func - 1);
    if (Func == tplElementParams)
        edTMA1->setText(Par1.toString());
    if (Func == tplCheckScheme)
        seMnemoID->setValue(Par1.toInt());
    if (!AWait) {
        QTimer::singleShot(0, this, &TfmTPL_Client::tbSendClick);
        return 0;
    }
    tbSendClick();
    return FResult;
}

// Runs from RunRTPL while tbSendClick is still waiting. The checks go from the function number to
// the presence of a result code to its sign, and the first that fails ends the request through
// TPLError before records are read.
void TfmTPL_Client::TPLReply(const QString &S)
{
    if (!TPLCommandStr.isEmpty())
        TPLCommandStr += QStringLiteral("||");
    TPLCommandStr += S;
    ownLog(QStringLiteral("Ответ сервера : ") + S);
    ownLog(kHyphens);
    FReply.Parse(S);
    const int requested = cbRequestFunc->currentIndex() + 1;
    const int func = FReply.Function();
    const int code = FReply.ResultCode();
    if (func != requested) {
        TPLError(-1, -127, QStringLiteral("Номера функции в запросе и ответе не совпадают"));
        return;
    }
    if (!FReply.HasResultCode()) {
        // A title cut short is no answer: nothing may be taken from it. The
        // log keeps it whether or not the console is shown.
        clientLog(QStringLiteral("Неверный ответ сервера: ") + S);
        TPLError(-1, TPLNoResultCode, QStringLiteral("В ответе сервера нет кода результата"));
        return;
    }
    if (code < 0) {
        TPLError(-1, code, FReply.RespTitle.value(4));
        return;
    }
    FRespStrCount = FReply.RecordCount();
    if (func == tplElementParams) {
        ownLog(QStringLiteral("Расшифровка ответа:"));
        ownLog(kHyphens);
        for (int i = 1; i <= FRespStrCount; ++i) {
            const QStringList p = FReply.ParsRespStr(i);
            ownLog(QStringLiteral(" Схема: ") + p.value(1));
            ownLog(QStringLiteral("   SID: ") + p.value(2));
            ownLog(QStringLiteral("   TMA: ") + p.value(5));
            ownLog(QStringLiteral("   URI: ") + p.value(4));
            ownLog(QStringLiteral("   Тип: ") + p.value(3));
            ownLog(QStringLiteral("    КП: ") + p.value(8));
            ownLog(QStringLiteral("   Имя: ") + p.value(7));
            ownLog(QStringLiteral(" Текст: ") + p.value(9));
            ownLog(QStringLiteral("   Вкл: ") + p.value(6));
            ownLog(QStringLiteral("Связей: ") + p.value(10));
            int links = 0;
            toInt(p.value(10), links);
            // Both the announced number and the fields present limit the list: 3 links in a record
            // of 13 fields print fields 11 and 12 only.
            for (int j = 1; j <= links && 10 + j < p.size(); ++j)
                ownLog(QStringLiteral("Связь%1: ").arg(j) + p.value(10 + j));
            ownLog(kHyphens);
        }
    } else if (func == tplBillingTopology) {
        ownLog(QStringLiteral("В списке %1 элементов, %2").arg(0).arg(TickElapsedStr()));
    }
    // Set before the signal, so receivers find the request finished. A caller that waited gets the
    // result as a return value, and a request without a sender has nobody to tell, so neither
    // raises the signal.
    FResult = func;
    if (FRequSender && !FSynchronize)
        emit TopoServer(FRequSender, func);
    FRequSender = nullptr;
}

// LParam becomes the result: -255 for a failed connection, -1 for a reply that was refused or
// reported an error. Setting it ends the running state even when no signal is raised.
void TfmTPL_Client::TPLError(int LParam, int Code, const QString &Text)
{
    FErrorCode = Code;
    FErrorMsg = LParam == -255 ? QStringLiteral("Ошибка связи с сервером топологии (%1): %2").arg(Code).arg(Text)
                               : QStringLiteral("Ошибка выполнения функции (%1): %2").arg(Code).arg(Text);
    ownLog(FErrorMsg);
    FResult = LParam;
    if (FRequSender && !FSynchronize)
        emit TopoServer(FRequSender, LParam);
    FRequSender = nullptr;
}

void TfmTPL_Client::closeEvent(QCloseEvent *Event)
{
    // A null sender marks the closing of the window, so receivers of TopoServer must accept null.
    emit TopoServer(nullptr, TPLConsoleClosed);
    QWidget::closeEvent(Event);
}

TfmTPL_Client *TPLClient()
{
    return theConsole;
}

// IniFile matters only when the console is created; later calls return the existing one with its
// settings. The console has no parent, so FreeTPLClient has to delete it.
TfmTPL_Client *CreateTPLClient(const QString &IniFile)
{
    if (!theConsole)
        theConsole = new TfmTPL_Client(IniFile);
    return theConsole;
}

void FreeTPLClient()
{
    delete theConsole.data();
}
