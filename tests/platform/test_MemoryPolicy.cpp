// The start-up restart of tuneMemory, seen from outside: a small program that
// calls it as main does (MemoryPolicyProbe.cpp) is started with an
// environment of the test's own and reports each start and what it then has.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

const QString Probe = QStringLiteral(MNEMO_MEMORY_PROBE);

struct TProbeRun {
    bool Ended = false; // within the wait, by itself
    int ExitCode = -1;
    int Starts = 0;
    bool Ready = false; // past tuneMemory
    bool Secure = false;
    QString Name;
    QStringList Args, Env;
    QString Errors;
};

TProbeRun runProbe(const QString &Program, const QStringList &Args, const QStringList &Env,
                   int WaitMs = 20000)
{
    QProcessEnvironment e;
    for (const QString &v : Env)
        e.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(Program, Args);
    TProbeRun r;
    r.Ended = p.waitForFinished(WaitMs) && p.exitStatus() == QProcess::NormalExit;
    if (!r.Ended) {
        p.kill();
        p.waitForFinished();
    }
    r.ExitCode = p.exitCode();
    r.Errors = QString::fromLocal8Bit(p.readAllStandardError()).left(2000);
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line == QLatin1String("start"))
            ++r.Starts;
        else if (line == QLatin1String("ready"))
            r.Ready = true;
        else if (line.startsWith(QLatin1String("secure ")))
            r.Secure = line.mid(7) != QLatin1String("0");
        else if (line.startsWith(QLatin1String("name ")))
            r.Name = line.mid(5);
        else if (line.startsWith(QLatin1String("arg ")))
            r.Args << line.mid(4);
        else if (line.startsWith(QLatin1String("env ")))
            r.Env << line.mid(4);
    }
    r.Env.sort();
    return r;
}

std::string text(const QStringList &List)
{
    return List.join(QStringLiteral(" | ")).toStdString();
}

// The name the kernel gives a program started from Path.
QString nameOf(const QString &Path)
{
    return QFileInfo(Path).fileName().left(15);
}

// Where the system grants huge pages on request the probe starts a second
// time; elsewhere it goes on at once, and the rest must hold all the same.
bool hugePagesOnRequest()
{
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    const QByteArray line = f.open(QIODevice::ReadOnly) ? f.readLine() : QByteArray();
    return line.contains("[always]") || line.contains("[madvise]");
}

TEST(MemoryPolicy, StartsAgainOnceWithItsOwnNameAndTheUserEnvironment)
{
    const int again = hugePagesOnRequest() ? 2 : 1;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("mnemo-link"));
    ASSERT_TRUE(QFile::link(Probe, link));
    const QStringList plain{QStringLiteral("LANG=C"), QStringLiteral("MNEMO_PROBE=1")};
    struct TCase {
        const char *What;
        QString Program;
        QStringList Args;
        const char *Given; // beside the plain environment, or nothing
        int Starts;
        bool Kept; // the variable given is there afterwards
    };
    const TCase cases[] = {
        {"no GLIBC_TUNABLES", Probe, {QStringLiteral("a b"), QStringLiteral("-x")}, nullptr, again, true},
        {"the user's own GLIBC_TUNABLES", Probe, {}, "GLIBC_TUNABLES=glibc.malloc.arena_max=2", again, true},
        {"an empty GLIBC_TUNABLES", Probe, {}, "GLIBC_TUNABLES=", again, true},
        {"started through a link of another name", link, {}, nullptr, again, true},
        {"the setting lost at every start", Probe, {QStringLiteral("--lose-tunables")}, nullptr, again, true},
        {"a restart mark of another process", Probe, {}, "MNEMO_MEMORY_RESTART=1:65786531", again, false},
        {"huge pages asked for by the user", Probe, {}, "GLIBC_TUNABLES=glibc.malloc.hugetlb=1", 1, true},
        {"turned off by the user", Probe, {}, "MNEMO_HUGE_PAGES=0", 1, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const QStringList given = c.Given ? plain + QStringList{QString::fromLatin1(c.Given)} : plain;
        const TProbeRun r = runProbe(c.Program, c.Args, given);
        EXPECT_TRUE(r.Ended && r.Ready) << "started " << r.Starts << " times: " << r.Errors.toStdString();
        if (!r.Ended)
            continue;
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Starts, c.Starts);
        EXPECT_FALSE(r.Secure);
        EXPECT_EQ(r.Name.toStdString(), nameOf(c.Program).toStdString());
        EXPECT_EQ(text(r.Args), text(c.Args));
        QStringList expected = c.Kept ? given : plain;
        expected.sort();
        EXPECT_EQ(text(r.Env), text(expected));
    }
}

// A folder where a set-group-id bit takes effect: beside the tests first,
// since the temporary folder is often mounted nosuid.
QString setidFolder()
{
    for (const QString &base : {QCoreApplication::applicationDirPath(), QDir::tempPath()}) {
        struct statvfs s = {};
        if (statvfs(QFile::encodeName(base).constData(), &s) == 0 && !(s.f_flag & (ST_NOSUID | ST_NOEXEC)))
            return base;
    }
    return {};
}

// A group of which a copy of the probe may be made set-group-id, other than
// the caller's own; the caller's own when there is none.
gid_t otherGroup()
{
    if (geteuid() == 0) {
        const group *g = getgrnam("nogroup");
        return g && g->gr_gid != getgid() ? g->gr_gid : gid_t(65534);
    }
    gid_t groups[256];
    const int n = getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != getgid())
            return groups[i];
    return getgid();
}

// glibc takes the setting away from a set-group-id process at every start:
// the probe must go on at once, with the name and environment it was given.
TEST(MemoryPolicy, SetgidCopyStartsOnceAsGiven)
{
    const QString base = setidFolder();
    if (base.isEmpty())
        GTEST_SKIP() << "no folder here lets a set-group-id bit take effect";
    const gid_t gid = otherGroup();
    if (gid == getgid())
        GTEST_SKIP() << "no second group to make a set-group-id copy with";
    QTemporaryDir dir(base + QStringLiteral("/mempolicy-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("mnemo_setgid"));
    ASSERT_TRUE(QFile::copy(Probe, copy));
    const QByteArray path = QFile::encodeName(copy);
    if (chown(path.constData(), uid_t(-1), gid) != 0)
        GTEST_SKIP() << "cannot give the copy another group";
    ASSERT_EQ(chmod(path.constData(), 02755), 0);

    QStringList env{QStringLiteral("LANG=C"), QStringLiteral("MNEMO_PROBE=1")};
    const TProbeRun r = runProbe(copy, {QStringLiteral("x")}, env);
    if (r.Ended && r.Ready && !r.Secure)
        GTEST_SKIP() << "the set-group-id bit took no effect here (no_new_privs?)";
    ASSERT_TRUE(r.Ended && r.Ready) << "started " << r.Starts << " times: " << r.Errors.toStdString();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Starts, 1);
    EXPECT_EQ(r.Name.toStdString(), nameOf(copy).toStdString());
    EXPECT_EQ(text(r.Args), "x");
    env.sort();
    EXPECT_EQ(text(r.Env), text(env));
}

// Valgrind runs the program on its own loader and cannot follow a start of
// the program's own file: the probe goes on under it at once.
TEST(MemoryPolicy, UnderValgrindStartsOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "valgrind does not run a sanitized program";
#endif
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty())
        GTEST_SKIP() << "no valgrind here";
    const TProbeRun r =
        runProbe(valgrind, {QStringLiteral("-q"), Probe},
                 {QStringLiteral("LANG=C"), QStringLiteral("PATH=") + qEnvironmentVariable("PATH")}, 120000);
    ASSERT_TRUE(r.Ended && r.Ready) << "started " << r.Starts << " times: " << r.Errors.toStdString();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Starts, 1);
}

} // namespace
