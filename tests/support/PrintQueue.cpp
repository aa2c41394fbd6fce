/*
 * Runs a CUPS scheduler of the test program's own in a temporary folder, with one queue that
 * prints to /dev/null, so tests can print without a real printer. Install registers the object
 * with gtest, whose SetUp call leads to start; this writes the settings, launches cupsd, waits for
 * its socket and creates the queue through Restore. If a step fails, FWhy keeps the reason and
 * FName ends up empty, which the other methods check along with FDir before they act. Restore,
 * Remove and one kind of Refuse go through admin, while Jobs asks the scheduler and Documents
 * reads its spool folder.
 */
#include "PrintQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <algorithm>
#include <csignal>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport
{

namespace
{

const char kQueueName[] = "mnemo-test";

// A PostScript printer description the scheduler takes as it is: colour,
// both kinds of duplex, three paper sizes; documents go to the queue as PDF.
const char kPpd[] = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "MNEMOQ.PPD"
*Manufacturer: "Mnemo"
*Product: "(Mnemo Test Queue)"
*ModelName: "Mnemo Test Queue"
*ShortNickName: "Mnemo Test Queue"
*NickName: "Mnemo Test Queue"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize A3/A3: "<</PageSize[842 1191]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion A3/A3: "<</PageSize[842 1191]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A5/A5: "0 0 420 595"
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea A3/A3: "0 0 842 1191"
*DefaultPaperDimension: A4
*PaperDimension A5/A5: "420 595"
*PaperDimension A4/A4: "595 842"
*PaperDimension A3/A3: "842 1191"
*OpenUI *Duplex/Two-Sided: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
*DefaultResolution: 300dpi
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD";

// Looks in the system folders first, because /usr/sbin is often not on an ordinary user's PATH,
// then falls back to PATH. The result is empty when neither has the tool.
QString findTool(const QString &Name)
{
    const QString there =
        QStandardPaths::findExecutable(Name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return there.isEmpty() ? QStandardPaths::findExecutable(Name) : there;
}

// The flush pushes buffered bytes out before success is reported, so a full disk shows up here and
// not later in the scheduler.
bool writeText(const QString &Path, const QByteArray &Text)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Text) == Text.size() && f.flush();
}

// Runs a tool to its end; the reason when it failed, else empty.
QString run(const QString &Tool, const QStringList &Args)
{
    QProcess p;
    // Puts the tool's error output into the same stream as its normal output, so the readAll below
    // can quote it in the reason.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Tool, Args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        // Waits for the killed process to be gone, since a QProcess should not be destroyed while
        // its program still runs.
        p.waitForFinished();
        return Tool + QStringLiteral(" did not end");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return Tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()).trimmed();
    return {};
}

} // namespace

// Call this before RUN_ALL_TESTS, or SetUp will not be run for the queue. The caller may keep the
// pointer but must not delete it.
PrintQueue *PrintQueue::Install()
{
    auto *queue = new PrintQueue;
    ::testing::AddGlobalTestEnvironment(queue); // gtest owns it
    return queue;
}

PrintQueue::PrintQueue() = default;

// After gtest's own TearDown both pointers are already null, so this second call does nothing.
PrintQueue::~PrintQueue()
{
    TearDown();
}

// A failed start does not fail the test run. TearDown comes first because the scheduler may
// already be running when a later step fails; FWhy is left as start set it.
void PrintQueue::SetUp()
{
    if (!start()) {
        TearDown();
        FName.clear();
    }
}

bool PrintQueue::start()
{
    if (qEnvironmentVariable("MNEMO_TEST_PRINT_QUEUE") == QLatin1String("none")) {
        FWhy = QStringLiteral("MNEMO_TEST_PRINT_QUEUE=none: the machine's own printers only");
        return false;
    }
    const QString cupsd = findTool(QStringLiteral("cupsd")), lpadmin = findTool(QStringLiteral("lpadmin"));
    if (cupsd.isEmpty() || lpadmin.isEmpty()) {
        FWhy = QStringLiteral("no CUPS scheduler or lpadmin installed (cups-daemon, cups-client)");
        return false;
    }
    // The scheduler hands documents to its filters as another user, who must
    // reach the folder.
    FDir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("mnemo-cups-XXXXXX")));
    const QString root = FDir->path();
    const QString socket = root + QStringLiteral("/cups.sock");
    // A Unix socket address holds only 108 bytes on Linux, including the closing zero. The socket
    // name adds 10 bytes, so the folder's path may have at most 89.
    if (!FDir->isValid() || socket.toLocal8Bit().size() >= 100) {
        FWhy = QStringLiteral("no short temporary folder for the scheduler's socket");
        return false;
    }
    // QTemporaryDir creates its folder for the owner alone; this opens it for others to read and
    // enter, but not to write.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // These names must match the paths written into cups-files.conf below.
    for (const char *sub : {"spool", "tmp", "cache", "state", "log"})
        QDir(root).mkdir(QLatin1String(sub));
    const QByteArray r = root.toLocal8Bit();
    // FileDevice Yes is what lets Restore give the queue a file: address; CUPS refuses such
    // devices by default.
    QByteArray files = "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nCacheDir " +
                       r + "/cache\nStateDir " + r + "/state\nErrorLog " + r + "/log/error_log\nAccessLog " +
                       r + "/log/access_log\nPageLog " + r + "/log/page_log\nPrintcap " + r +
                       "/printcap\nFileDevice Yes\nSandboxing Relaxed\n";
    // Without root the scheduler cannot switch to another account, so it is told to run its
    // helpers as the current user. Under root the CUPS default stays.
    if (geteuid() != 0)
        if (const passwd *pw = getpwuid(geteuid()))
            files += QByteArray("User ") + pw->pw_name + "\n";
    // PreserveJobFiles keeps printed documents in the spool after their job ends, which Documents
    // depends on. The policy asks for no login, so lpadmin and cupsreject run without a password
    // prompt.
    const QByteArray conf = "Listen " + socket.toLocal8Bit() +
                            "\nLogLevel warn\nBrowsing No\nWebInterface No\nPreserveJobFiles Yes\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    const QString ppd = root + QStringLiteral("/queue.ppd");
    if (!writeText(root + QStringLiteral("/cups-files.conf"), files) ||
        !writeText(root + QStringLiteral("/cupsd.conf"), conf) || !writeText(ppd, kPpd)) {
        FWhy = QStringLiteral("the scheduler's settings could not be written in ") + root;
        return false;
    }

    FScheduler = std::make_unique<QProcess>();
    FScheduler->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FScheduler->setStandardOutputFile(QProcess::nullDevice());
    // The scheduler goes with the test program, however that ends.
    FScheduler->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -f cupsd stays in the foreground as a direct child. Otherwise it would detach, and
    // FScheduler could neither watch nor stop it.
    FScheduler->start(cupsd,
                      {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                       QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    // This only shows that the program was launched; it takes requests once its socket exists,
    // hence the wait below.
    if (!FScheduler->waitForStarted()) {
        FWhy = QStringLiteral("cupsd did not start: ") + FScheduler->errorString();
        return false;
    }
    // Up to 20 s for the socket on a loaded machine.
    for (int i = 0; i < 400 && !QFileInfo::exists(socket); ++i) {
        if (FScheduler->state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    if (!QFileInfo::exists(socket)) {
        FWhy = QStringLiteral("cupsd made no socket (see ") + root + QStringLiteral("/log/error_log)");
        return false;
    }
    // The name has to be set before Restore, because admin turns down every call while it is
    // empty. Restore returns an empty text on success, which also leaves FWhy empty.
    FName = QLatin1String(kQueueName);
    FWhy = Restore();
    if (!FWhy.isEmpty()) {
        FName.clear();
        return false;
    }
    // Only this scheduler and its default, whatever the user's settings say.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    // CUPS clients prefer these two variables to the server's default queue, which Restore sets
    // with -d.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    return true;
}

// Returns an empty text on success, else the reason. The socket is passed with -h because start
// calls this through Restore before it sets CUPS_SERVER.
QString PrintQueue::admin(const QStringList &Args) const
{
    const QString lpadmin = findTool(QStringLiteral("lpadmin"));
    if (!FDir || FName.isEmpty() || lpadmin.isEmpty())
        return QStringLiteral("no print queue");
    return run(lpadmin,
               QStringList{QStringLiteral("-h"), FDir->path() + QStringLiteral("/cups.sock")} + Args);
}

// Creates the queue, or resets an existing one, so it undoes both Refuse and Remove. After -p, the
// -E option enables the queue and makes it accept jobs again, and -P puts back the first printer
// description. The queue is made the default only if that worked.
QString PrintQueue::Restore() const
{
    const QString made = admin({QStringLiteral("-p"), FName, QStringLiteral("-E"), QStringLiteral("-v"),
                                QStringLiteral("file:///dev/null"), QStringLiteral("-P"),
                                FDir->path() + QStringLiteral("/queue.ppd")});
    return made.isEmpty() ? admin({QStringLiteral("-d"), FName}) : made;
}

// Refusal::Jobs makes the queue turn new jobs away; otherwise the queue gets a description that
// leaves no way to print a PDF. Either lasts until Restore.
QString PrintQueue::Refuse(Refusal What) const
{
    if (!FDir || FName.isEmpty())
        return QStringLiteral("no print queue");
    if (What == Refusal::Jobs) {
        const QString reject = findTool(QStringLiteral("cupsreject"));
        if (reject.isEmpty())
            return QStringLiteral("no cupsreject installed");
        return run(reject, {QStringLiteral("-h"), FDir->path() + QStringLiteral("/cups.sock"), FName});
    }
    // Its printer takes PNG pictures, which no filter makes of a PDF.
    const QString ppd = FDir->path() + QStringLiteral("/nopdf.ppd");
    // The text searched for must stay identical to the one in the cupsFilter2 line of kPpd, or
    // nothing is replaced and the queue goes on taking PDFs. The result goes to a separate file so
    // that Restore still finds queue.ppd unchanged.
    if (!writeText(ppd, QByteArray(kPpd).replace("application/pdf application/vnd.cups-pdf 0 -",
                                                 "image/png application/vnd.mnemo-none 0 -")))
        return QStringLiteral("the printer description could not be written in ") + FDir->path();
    return admin({QStringLiteral("-p"), FName, QStringLiteral("-P"), ppd});
}

// An empty list can mean no queue, no connection or no jobs.
QList<PrintQueue::Job> PrintQueue::Jobs() const
{
    QList<Job> list;
    if (!FDir || FName.isEmpty())
        return list;
    const QByteArray socket = (FDir->path() + QStringLiteral("/cups.sock")).toLocal8Bit();
    http_t *http =
        httpConnect2(socket.constData(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
    if (!http)
        return list;
    cups_job_t *jobs = nullptr;
    // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes finished ones. On an
    // error the count is -1, so the loop adds nothing.
    const int count = cupsGetJobs2(http, &jobs, FName.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    // The states above IPP_JSTATE_STOPPED are cancelled, aborted and completed, so the last field
    // is true once a job has ended, however it ended.
    for (int i = 0; i < count; ++i)
        list.append({jobs[i].id, QString::fromUtf8(jobs[i].title), jobs[i].state > IPP_JSTATE_STOPPED});
    cupsFreeJobs(count, jobs);
    httpClose(http);
    std::sort(list.begin(), list.end(), [](const Job &a, const Job &b) { return a.Id < b.Id; });
    return list;
}

// FName stays set, so Restore can create the queue again under the same name.
QString PrintQueue::Remove() const
{
    return admin({QStringLiteral("-x"), FName});
}

QStringList PrintQueue::Documents() const
{
    if (!FDir || FName.isEmpty())
        return {};
    // The scheduler's spool: d<job, five digits>-<document, three digits>.
    const QDir spool(FDir->path() + QStringLiteral("/spool"));
    QStringList documents;
    // The pattern leaves out the spool's job control files, which start with c. Thanks to the
    // padded digits, name order is job order: d00002-001 comes before d00010-001.
    for (const QString &f : spool.entryList({QStringLiteral("d*-*")}, QDir::Files, QDir::Name))
        documents << spool.filePath(f);
    return documents;
}

// The scheduler has to end before its folder is deleted, as it still writes logs and spool files
// there. It gets 10 seconds to stop by itself before it is killed.
void PrintQueue::TearDown()
{
    if (FScheduler && FScheduler->state() != QProcess::NotRunning) {
        FScheduler->terminate();
        if (!FScheduler->waitForFinished(10000)) {
            FScheduler->kill();
            FScheduler->waitForFinished();
        }
    }
    FScheduler.reset();
    // Deletes the folder with everything in it, so paths returned by Documents no longer lead to
    // files after this.
    FDir.reset();
}

} // namespace testsupport
