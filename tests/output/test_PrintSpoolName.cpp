// A system without the process's descriptor entries (/proc not mounted, as in
// some containers): the print engine cannot open the job's spool by the name
// it is given, and the job that does not begin says why.

#include "OutputTestSupport.h"

#include "output/SchemePrint.h"

#include "platform/core/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>

namespace
{

// While set, opening a name under /proc/self/fd fails as where /proc is missing.
std::atomic<bool> gNoProcFd{false};

int openUnlessProcFd(const char *path, int flags, va_list args)
{
    const bool takesMode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = takesMode ? mode_t(va_arg(args, int)) : 0;
    if (gNoProcFd && path && std::strncmp(path, "/proc/self/fd/", 14) == 0) {
        errno = ENOENT;
        return -1;
    }
    return ::openat(AT_FDCWD, path, flags, mode);
}

} // namespace

// The program's own opens and the toolkit's (which asks for the large-file one).
extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = openUnlessProcFd(path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = openUnlessProcFd(path, flags, args);
    va_end(args);
    return fd;
}

using namespace outputtest;

TEST_F(PrintFixture, AJobWhoseSpoolTheEngineCannotOpenSaysWhyItDidNotBegin)
{
    const QByteArray earlier = "%PDF-1.4 the earlier document\n%%EOF\n";
    {
        QFile f(pdf());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    answerDialog();
    answers.Queue(mrOk); // the sheet counts
    gNoProcFd = true;
    PrintMnemo(box.get(), QStringLiteral("EditMnemo"), QString());
    gNoProcFd = false;
    QStringList said;
    for (const auto &asked : answers.Asked())
        if (asked.DlgType == mtError)
            said << asked.Text;
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    const QString why = said.first().section(QStringLiteral("Принтер не начал печать\r\n"), 1);
    EXPECT_TRUE(why.contains(QStringLiteral("/proc/self/fd/"))) << said.first().toStdString();
    EXPECT_TRUE(why.contains(systemErrorText(ENOENT))) << said.first().toStdString();
    QFile f(pdf());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    EXPECT_TRUE(
        QDir(dir.path()).entryList({QStringLiteral("*.~mnemoedit.*")}, QDir::Files | QDir::Hidden).isEmpty())
        << "the job's spool stays";
}
