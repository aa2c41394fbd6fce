// The topology server's client against a double on 127.0.0.1 that can split,
// pause, go silent, garble and close its replies; the reply parsing and the
// colouring it gives.

#include "TopoTestSupport.h"

#include "TplServerDouble.h"
#include "platform/core/AnsiText.h"
#include "support/OwnTempFiles.h"
#include "support/ShareFolder.h"
#include "support/TestSupport.h"
#include "topology/SockClient.h"
#include "topology/TPLClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>

namespace
{

// Builds a reply of exactly Length bytes: a title, then filler. The title takes 14 bytes for a
// one-digit function, so Length must be at least that.
QByteArray rtpl(int Func, int Length)
{
    QByteArray b = QByteArray("#rtpl;") + QByteArray::number(Func) + ";0;;0\r\n";
    return b + QByteArray(Length - b.size(), 'x');
}

// Waits while running the event loop. The double's sockets and timers live in this thread, so a
// plain sleep would also stop the server it is waiting for.
void spin(int Ms)
{
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Each test has its own temporary folder, settings file and server double, so no queued answer or
// received file passes from one test to the next.
class TPLClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("tumo.ini"));
    }
    // A console on the double (or on Port), with short time-outs.
    std::unique_ptr<TfmTPL_Client> console(int Port, const QString &PortText = QString())
    {
        // The settings must be on disk before the console is constructed from them, and each call
        // overwrites the file. PortText replaces the number whenever it is not null, which lets a
        // test write a port that is no number.
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write("[TPL_Server]\r\nHost=127.0.0.1\r\nPort=" +
                (PortText.isNull() ? QByteArray::number(Port) : PortText.toLatin1()) +
                "\r\nConnectTimeout=500\r\nReplyTimeout=600\r\n");
        f.close();
        return std::make_unique<TfmTPL_Client>(ini);
    }

    QTemporaryDir dir;
    QString ini;
    TServerDouble srv;
};

TEST_F(TPLClientTest, LongRepliesAreJoinedAcrossReadsAndDeliveredOnce)
{
    // The parts add up to the length: 8192 + 100 = 8292 and 7300 + 7300 = 14600. The third case
    // fills 8192 bytes and then goes silent, so the client has to end the reply without a further
    // read to tell it so.
    const struct Case {
        const char *what;
        std::vector<int> parts; // written with a pause between them
        int length;
    } cases[] = {{"a full buffer then a short read", {8192, 100}, 8292},
                 {"two reads of 7300", {7300, 7300}, 14600},
                 {"a full buffer and then silence", {8192}, 8192},
                 {"a short reply", {120}, 120}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TServerDouble server;
        QStringList got;
        TSockClient client(nullptr, {}, dir.filePath(QStringLiteral("files")));
        client.OnTPLCommand = [&got](const QString &s) { got << s; };
        client.Connect(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(client.WaitConnect());
        const QByteArray all = rtpl(4, c.length);
        std::vector<TStep> steps;
        int at = 0;
        for (int n : c.parts) {
            // The first part goes out at once and later ones after 80 ms, so that they reach the
            // client as separate reads. The value of at is both the offset into the reply and the
            // mark of the first part.
            steps.push_back({at ? 80 : 0, all.mid(at, n), false});
            at += n;
        }
        server.answer(steps);
        // The answer has to be queued before the request is sent: the double stays silent when a
        // request finds its queue empty.
        client.SendTPL(QStringLiteral("#tpl;4;"));
        ASSERT_TRUE(client.WaitRTPL());
        // WaitRTPL may return at the first delivery, so the extra time gives a wrongly split
        // remainder the chance to arrive as a second one.
        spin(400); // nothing further arrives
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.front().size(), c.length);
    }
}

TEST_F(TPLClientTest, RequestsAndTheirRepliesMeetInTheConsole)
{
    auto c = console(srv.port());
    srv.reply("#rtpl;9;0;;1\r\n1;3;2;text;A URI:1\r\n");
    // A waiting call returns the function number on success. The argument 42 becomes a field of
    // the request, while the 0 in the next call adds no field at all.
    EXPECT_EQ(c->CallTPLServer(nullptr, tplCheckScheme, 42, 0, true), 9);
    EXPECT_EQ(srv.requests.back(), QStringLiteral("#tpl;9;42;"));
    EXPECT_EQ(c->RespStrCount(), 1);

    srv.reply("#rtpl;4;0;;0\r\n");
    EXPECT_EQ(c->CallTPLServer(nullptr, tplUnpoweredSections, 0, 0, true), 4);
    EXPECT_EQ(srv.requests.back(), QStringLiteral("#tpl;4;"));
    // Replies collect in this string in order of arrival, with || between them; the second call
    // does not replace the first.
    EXPECT_EQ(c->TPLCommandStr, QStringLiteral("#rtpl;9;0;;1\r\n1;3;2;text;A URI:1\r\n||#rtpl;4;0;;0\r\n"));

    // The text in the edit field differs from the TMA passed to the call, so the request shows
    // that the argument wins.
    c->edTMA1->setText(QStringLiteral("12345678"));
    srv.reply("#rtpl;1;0;;0\r\n");
    EXPECT_EQ(c->CallTPLServer(nullptr, tplElementParams, QStringLiteral("87654321"), 0, true), 1);
    EXPECT_EQ(srv.requests.back(), QStringLiteral("#tpl;1;87654321;"));
}

TEST_F(TPLClientTest, BadRepliesEndInTheirErrors)
{
    // An error in the reply gives -1 and a message holding the code: -127 for a wrong function,
    // -126 for a missing result code, or the server's own negative code. A bad record count is no
    // error: the call returns 9, with 0 records for a count that is no number, and with the one
    // line present when 50 are announced.
    const struct Case {
        const char *what;
        const char *reply;
        int result;
        const char *message;
        int count;
    } cases[] = {
        {"another function", "#rtpl;8;0;;1\r\nx\r\n", -1,
         "Ошибка выполнения функции (-127): Номера функции в запросе и ответе не совпадают", 0},
        {"a garbled title", "#rtplxx\r\n", -1,
         "Ошибка выполнения функции (-127): Номера функции в запросе и ответе не совпадают", 0},
        {"a negative code", "#rtpl;9;-5;;Нет схемы\r\n", -1, "Ошибка выполнения функции (-5): Нет схемы", 0},
        {"a title without a result code", "#rtpl;9\r\n1;2\r\n", -1,
         "Ошибка выполнения функции (-126): В ответе сервера нет кода результата", 0},
        {"a result code that is no number", "#rtpl;9;ok;;1\r\n1;2\r\n", -1,
         "Ошибка выполнения функции (-126): В ответе сервера нет кода результата", 0},
        {"a count that is no number", "#rtpl;9;0;;many\r\n1;2\r\n", 9, "", 0},
        {"a count beyond the lines", "#rtpl;9;0;;50\r\n1;2\r\n", 9, "", 1},
    };
    // One console serves all cases, so the empty messages expected at the end also show that a
    // good reply clears the error before it.
    auto c = console(srv.port());
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The replies carry Cyrillic text, which has to go over the wire in the ANSI encoding
        // rather than as the UTF-8 of the source.
        srv.reply(toAnsi(QString::fromUtf8(k.reply)));
        EXPECT_EQ(c->CallTPLServer(nullptr, tplCheckScheme, 1, 0, true), k.result);
        EXPECT_EQ(c->ErrorMsg(), QString::fromUtf8(k.message));
        EXPECT_EQ(c->RespStrCount(), k.count);
    }
    // Five replies have function 9 in their title, and two of them must be logged as wrong. The
    // titles with function 8 or garbled text cannot match this filter.
    EXPECT_EQ(c->LogLines().filter(QStringLiteral("Неверный ответ сервера: #rtpl;9")).size(), 2);
}

TEST_F(TPLClientTest, ConnectionFailuresEndWithinTheirTimeOuts)
{
    int closed = 0;
    {
        // Takes a free port and releases it at the end of the block, leaving a number on which
        // nothing is expected to listen. The number is read while the server is still open.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    auto refused = console(closed);
    EXPECT_EQ(refused->CallTPLServer(nullptr, tplCheckScheme, 1, 0, true), -255);
    // 10061 is the Winsock number for a refused connection and 10060 the one for a time-out, used
    // here whatever the platform's own numbers are.
    EXPECT_EQ(refused->ErrorMsg(), QStringLiteral("Ошибка связи с сервером топологии (10061): Connect"));
    EXPECT_TRUE(
        refused->LogLines().contains(QStringLiteral("Сервер IP 127.0.0.1:%1 не обнаружен").arg(closed)));

    auto silent = console(srv.port());
    QElapsedTimer t;
    t.start();
    // No answer is queued, so the connection succeeds and the wait for the reply runs out. The
    // bound of 5000 ms is far above the configured time-outs, to allow for a slow machine.
    EXPECT_EQ(silent->CallTPLServer(nullptr, tplCheckScheme, 1, 0, true), -255);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(silent->ErrorMsg(), QStringLiteral("Ошибка связи с сервером топологии (10060): Receive"));

    // Closed half-way through a long reply: the part is dropped.
    srv.answer({{0, rtpl(9, 8192), false}, {50, {}, true}});
    // The same 8192 bytes followed by silence count as a whole reply in the joining test. Here the
    // close comes 50 ms later, while more is still awaited, so nothing is delivered and
    // TPLCommandStr stays empty.
    EXPECT_EQ(silent->CallTPLServer(nullptr, tplCheckScheme, 1, 0, true), -255);
    EXPECT_TRUE(silent->TPLCommandStr.isEmpty());
    EXPECT_TRUE(silent->ErrorMsg().startsWith(QStringLiteral("Ошибка связи с сервером топологии")));

    // The next request connects again.
    srv.reply("#rtpl;9;0;;0\r\n");
    // The double closed the previous socket, so this call succeeds only if the console notices
    // that and opens a new connection.
    EXPECT_EQ(silent->CallTPLServer(nullptr, tplCheckScheme, 1, 0, true), 9);
}

TEST_F(TPLClientTest, ABadPortFallsBackToTheDefaultAndIsLogged)
{
    // The 0 is not used, because a port text is given; the log must quote that text as it stood in
    // the file.
    auto c = console(0, QStringLiteral("abc"));
    EXPECT_EQ(c->Port(), TPLDefaultPort);
    EXPECT_TRUE(c->LogLines().join(u'\n').contains(QStringLiteral("\"abc\"")));
}

TEST_F(TPLClientTest, AnAnswerWithoutWaitingComesAsTheServerMessage)
{
    auto c = console(srv.port());
    QObject requester;
    std::vector<std::pair<QObject *, int>> got;
    QObject::connect(c.get(), &TfmTPL_Client::TopoServer, [&](QObject *r, int l) { got.emplace_back(r, l); });
    srv.reply("#rtpl;7;0;;0\r\n");
    // Without waiting the call returns 0 at once. The reply comes later through the signal, with
    // the requester passed to the call and the function number 7.
    EXPECT_EQ(c->CallTPLServer(&requester, tplEarthedElements, 0, 0, false), 0);
    // Polls in steps of 10 ms for about two seconds at most and stops as soon as the signal has
    // come.
    for (int i = 0; i < 200 && got.empty(); ++i)
        spin(10);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got.front(), std::make_pair(static_cast<QObject *>(&requester), 7));
}

TEST_F(TPLClientTest, ReceivedFilesStayInTheFilesFolder)
{
    const QString files = dir.filePath(QStringLiteral("files"));
    // Names that climb out of the folder, contain either kind of slash, are absolute or are empty
    // must all be refused. The backslash counts too, although it is an ordinary character in a
    // Linux file name.
    const struct Case {
        const char *name;
        bool kept;
    } cases[] = {{"../x", false},   {"..", false}, {"a/b", false},  {"a\\b", false},
                 {"/etc/x", false}, {"", false},   {"ok.txt", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TServerDouble server;
        TSockClient client(nullptr, {}, files);
        client.Connect(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(client.WaitConnect());
        // The file arrives as a header with size and name, a zero byte, then the data. The zero
        // byte is added as an array of its own because a C string would end before it.
        server.reply(QByteArray("#send_file 5 ") + c.name + QByteArray(1, '\0') + "hello");
        client.SendText(QStringLiteral("#get"));
        spin(200);
        const QString target = QDir(files).filePath(QString::fromUtf8(c.name));
        // Existence alone is not enough: for the empty name and for .. the target is a folder that
        // does exist, so only a regular file counts as kept.
        EXPECT_EQ(QFile::exists(target) && QFileInfo(target).isFile(), c.kept);
        // This is where ../x would land, one level above the files folder.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
    }
    QFile ok(QDir(files).filePath(QStringLiteral("ok.txt")));
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    // Hidden entries are listed as well, so a temporary file with a leading dot would also be
    // noticed.
    EXPECT_EQ(ok.readAll(), QByteArray("hello"));
    // Nothing but the one file is left there.
    EXPECT_EQ(QDir(files).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ok.txt")});
}

TEST_F(TPLClientTest, AFileTheDiskCannotTakeWholeLeavesTheOldOneAndSaysWhy)
{
    const QString files = dir.filePath(QStringLiteral("files"));
    ASSERT_TRUE(QDir().mkpath(files));
    const QString target = QDir(files).filePath(QStringLiteral("map.mp"));
    {
        // The old content is three bytes long, so a partly written new file could not be mistaken
        // for it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QStringList log;
    TSockClient client(
        nullptr, [&log](const QString &s) { log << s; }, files);
    client.Connect(QStringLiteral("127.0.0.1"), srv.port());
    ASSERT_TRUE(client.WaitConnect());
    srv.reply(QByteArray("#send_file 4800 map.mp") + QByteArray(1, '\0') + QByteArray(4800, 'm'));
    {
        // The limit has to cover the wait, since the file is written while the event loop runs. Of
        // the 4800 bytes 4096 fit; the block then lifts the limit before the results are checked.
        testsupport::FileSizeLimit full(4096);
        client.SendText(QStringLiteral("#get"));
        spin(200);
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    // The failed attempt must also remove its temporary file, so that only the old file remains.
    EXPECT_EQ(QDir(files).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("map.mp")});
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("записано 4096 байт из 4800.")))
        << log.join(u'\n').toStdString();
}

// A file coming in waits under a temporary name of the program's own, also
// on a share, where it has a name: what a stopped client left there goes
// when the next file comes, and nothing a user or another machine named.
TEST_F(TPLClientTest, AFileComingInWaitsUnderTheProgramsOwnNameAndTakesWhatAStopLeft)
{
    const QString files = dir.filePath(QStringLiteral("files"));
    ASSERT_TRUE(QDir().mkpath(files));
    const QString target = QDir(files).filePath(QStringLiteral("map.mp"));
    // Lists hidden and system entries too, because the names under test begin with a dot.
    const auto names = [&files] {
        return QDir(files).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // The leftover is named after a process that has already ended, so no running client can still
    // be using it.
    const long long gone = testsupport::endedProcessId();
    const QString stopped = testsupport::ownLeftoverName(target, gone);
    // Two names that must survive the clean-up: one in another style, and one built like the
    // program's own but with a different machine mark, whose process cannot be judged from here.
    const QStringList stay{
        QStringLiteral("map.mp.a1B2c3"), // a name the toolkit once gave
        QFileInfo(testsupport::ownLeftoverName(target, gone, "0badf00d", QStringLiteral("0123456789ab")))
            .fileName()};
    const QStringList planted = QStringList(stay) << QFileInfo(stopped).fileName();
    for (const QString &name : planted) {
        QFile f(QDir(files).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left");
    }
    // The temporary name consists of a dot, the target's name, the program's mark, the machine
    // mark, the process id and eight hexadecimal digits. The anchors at both ends refuse anything
    // longer.
    const QRegularExpression own(QStringLiteral("^\\.map\\.mp\\.~mnemoedit\\.%1\\.%2\\.[0-9a-f]{8}$")
                                     .arg(ownMachineMark())
                                     .arg(::getpid()));

    testsupport::ShareFolder share;
    TSockClient client(nullptr, {}, files);
    client.Connect(QStringLiteral("127.0.0.1"), srv.port());
    ASSERT_TRUE(client.WaitConnect());
    // Ten bytes are announced, but five come now and five after 400 ms. The look at 150 ms
    // therefore falls in the middle of the transfer, and the further 600 ms let it finish.
    srv.answer({{0, QByteArray("#send_file 10 map.mp") + QByteArray(1, '\0') + "hello", false},
                {400, "world", false}});
    client.SendText(QStringLiteral("#get"));
    spin(150);
    QStringList coming = names();
    for (const QString &name : stay)
        coming.removeOne(name);
    // Exactly one name may remain besides those that stay: the file coming in. A leftover that had
    // not been removed would make it two.
    ASSERT_EQ(coming.size(), 1) << coming.join(u' ').toStdString();
    EXPECT_TRUE(own.match(coming.first()).hasMatch()) << coming.first().toStdString();

    spin(600);
    QFile got(target);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), QByteArray("helloworld"));
    QStringList expected = QStringList(stay) << QStringLiteral("map.mp");
    // The folder listing comes back sorted by name, so the expected list is sorted before the
    // comparison.
    expected.sort();
    EXPECT_EQ(names(), expected);
}

TEST_F(TPLClientTest, AFileLargerThanTheLimitIsRefused)
{
    TSockClient client(nullptr, {}, dir.filePath(QStringLiteral("files")));
    // One byte less than the announced 5, so the refusal is tested right at the edge.
    client.MaxFileSize = 4;
    client.Connect(QStringLiteral("127.0.0.1"), srv.port());
    ASSERT_TRUE(client.WaitConnect());
    srv.reply(QByteArray("#send_file 5 big") + QByteArray(1, '\0') + "hello");
    client.SendText(QStringLiteral("#get"));
    spin(200);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("files/big"))));
}

TEST_F(TPLClientTest, TheLoginKeepsThePasswordOutOfTheLog)
{
    QStringList log;
    TSockClient client(
        nullptr, [&log](const QString &s) { log << s; }, dir.path());
    client.Connect(QStringLiteral("127.0.0.1"), srv.port());
    ASSERT_TRUE(client.WaitConnect());
    srv.reply("#rlogin successful");
    // DoLogin waits for the server's answer, so that answer is already queued at this point.
    EXPECT_TRUE(client.DoLogin(QStringLiteral("dispatcher"), QStringLiteral("s3cret")));
    EXPECT_EQ(client.ClientLogin, QStringLiteral("dispatcher"));
    // The request ends with a zero character, which the double keeps because it converts all
    // received bytes by length.
    EXPECT_EQ(srv.requests.back(), QStringLiteral("#login dispatcher; s3cret;") + QChar(0));
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("s3cret")));
    client.SendText(QStringLiteral("привет"));
    // Once logged in, the client puts the login name in brackets before each text it logs.
    EXPECT_EQ(log.back(), QStringLiteral("[dispatcher] привет"));
}

// ---------------------------------------------------------------- colouring

class TPLColour : public TopoFixture
{
protected:
    // Ten elements get the URIs 1 to 10 in order, so URI u is found at parts[u - 1]. The topology
    // is built last, when all of them are in place.
    void SetUp() override
    {
        TopoFixture::SetUp();
        box->SetNameBase(QStringLiteral("ПС_Южная"));
        for (int i = 1; i <= 10; ++i)
            parts.push_back(place<TOff_Knife>(i, 40 * i, 0, 20, 20));
        box->BuildTopo();
    }
    // Collects the URIs of elements with a non-zero topology colour, in ascending order because
    // parts was filled that way.
    std::vector<int> coloured()
    {
        std::vector<int> out;
        for (TMyComponent *e : parts)
            if (e->NTopoColor())
                out.push_back(e->URI());
        return out;
    }
    std::vector<TMyComponent *> parts;
};

TEST_F(TPLColour, TheSchemesRecordNamesTheElementsToColour)
{
    // Element numbers begin at the sixth field, so in 2;3;5;7-9 the 2 and 3 name nothing and the
    // result is 5, 7, 8 and 9. Ranges include both ends and stop at what the scheme has:
    // 9-2000000000 gives 9 and 10. A record with 0;0 and no list colours every element. Only
    // functions 4 and 7 colour anything.
    const struct Case {
        const char *record;
        int func;
        std::vector<int> uris;
    } cases[] = {
        {"ПС_Южная;x;y;2;3;5;7-9", 4, {5, 7, 8, 9}},
        {"ПС_Южная;x;y;2;3;5;7-9", 7, {5, 7, 8, 9}},
        {"ПС_Южная;x;y;2;3;5;7-9", 3, {}},
        {"ПС_Южная;x;y;a;3;5", 4, {}},       // a broken record
        {"ПС_Южная;x;y;2", 4, {}},           // a short one
        {"ПС_Южная;x;y;2;3;99;-4;0", 4, {}}, // numbers the scheme lacks
        {"ПС_Южная;x;y;2;3;9-2000000000", 4, {9, 10}},
        {"ПС_Южная;x;y;0;0", 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"ПС_Северная;x;y;2;3;5", 4, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        // The box is shared by all cases, so the colours of the case before must go first.
        topo().CanceledTopoColors();
        TTPLReply r;
        r.Parse(QStringLiteral("#rtpl;%1;0;;1\r\n").arg(c.func) + QString::fromUtf8(c.record));
        ColourFromServerReply(r, c.func, box->NameBase(), *box, topo());
        EXPECT_EQ(coloured(), c.uris);
        // The colour depends on the function: 4 marks unpowered elements, 7 earthed ones. For
        // function 3 the list is empty and the loop does not run.
        for (int u : c.uris)
            EXPECT_EQ(parts[std::size_t(u - 1)]->NTopoColor(),
                      c.func == 4 ? TopoColorUnpowered : TopoColorEarthed);
    }
}

TEST_F(TPLColour, TheWholeSchemeNameChoosesTheRecord)
{
    box->SetNameBase(QStringLiteral("ID42"));
    // Names are compared whole after trimming spaces, so ID42 does not match ID420 but does match
    // a padded ID42. Records are used only when the title has a result code that is present and
    // not negative.
    const struct Case {
        const char *reply;
        std::vector<int> uris;
    } cases[] = {
        // ID420's record comes first and is not ours.
        {"#rtpl;4;0;;2\r\nID420;x;y;1;1;2\r\nID42;x;y;1;1;5\r\n", {5}},
        {"#rtpl;4;0;;1\r\nID420;x;y;1;1;2\r\n", {}},
        {"#rtpl;4;0;;1\r\n ID42 ;x;y;1;1;3\r\n", {3}},
        // A title without a result code, or with a failing one, colours nothing.
        {"#rtpl;4\r\nID42;x;y;1;1;5\r\n", {}},
        {"#rtpl;4;;;1\r\nID42;x;y;1;1;5\r\n", {}},
        {"#rtpl;4;-2;;1\r\nID42;x;y;1;1;5\r\n", {}},
        // The title itself is never a record.
        {"#rtpl;4;0;ID42;1;1;5\r\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        topo().CanceledTopoColors();
        TTPLReply r;
        r.Parse(QString::fromUtf8(c.reply));
        ColourFromServerReply(r, tplUnpoweredSections, box->NameBase(), *box, topo());
        EXPECT_EQ(coloured(), c.uris);
    }
}

TEST(TPLReplyParse, LinesTitleAndRecords)
{
    TTPLReply r;
    // The blank line is dropped, and a line break inside quotes does not end the record. A lone
    // line feed ends one just as CR LF does. That leaves the title at index 0 and two records
    // after it.
    r.Parse(QStringLiteral("#rtpl;9;0;;2\r\n\r\n1;\"a;b\r\nc\";x\n0;2\r\n"));
    ASSERT_EQ(r.RespStrings.size(), 3);
    EXPECT_EQ(r.RespStrings.at(1), QStringLiteral("1;\"a;b\r\nc\";x"));
    EXPECT_EQ(r.Function(), 9);
    EXPECT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.ParsRespStr(2), (QStringList{QStringLiteral("0"), QStringLiteral("2")}));
    // An index past the last record gives an empty list, so callers need no range check of their
    // own.
    EXPECT_TRUE(r.ParsRespStr(3).isEmpty());
    // The search returns an index into RespStrings, where the title counts as 0, or -1 when
    // nothing matches.
    EXPECT_EQ(r.FindText(QStringLiteral("0;2")), 2);
    EXPECT_EQ(r.FindText(QStringLiteral("nothing")), -1);
}

} // namespace
