/*
 * Gives tests a controlled process environment: guard objects change a process-wide setting in the
 * constructor and put the old one back in the destructor, so nested guards must end in reverse
 * order. The free functions find fixture data, read and write whole files and picture windows.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

long long endedProcessId()
{
    // The child leaves by _exit, so no exit handlers or buffered output copied from the parent run
    // twice. Waiting for it removes the zombie, which would still hold the id.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QString dataDir()
{
    return qEnvironmentVariable("MNEMO_TEST_DATA", QStringLiteral(MNEMO_TEST_DATA_DIR));
}

QString postgresUrl()
{
    return qEnvironmentVariable("MNEMO_TEST_PG");
}

FileSizeLimit::FileSizeLimit(long long bytes)
{
    // Ignored before the limit drops, so an oversized write returns EFBIG instead of killing the
    // process.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    FOldSoft = r.rlim_cur;
    // Only the soft limit moves; an unprivileged process could not raise a lowered hard limit
    // again.
    r.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &r);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = rlim_t(FOldSoft);
    setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, FOldHandler);
}

EnvVar::EnvVar(const char *Name, const QByteArray &Value)
    : FName(Name), FHad(qEnvironmentVariableIsSet(Name)), FOld(qgetenv(Name))
{
    if (Value.isNull())
        qunsetenv(Name);
    else
        qputenv(Name, Value);
}

EnvVar::~EnvVar()
{
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // The flush brings out errors of buffered bytes here, while they can still be reported.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        ADD_FAILURE() << "could not write " << path.toStdString() << ": " << f.errorString().toStdString();
}

} // namespace testsupport

void testsupport::SaveScreenShot(QWidget *Window, const QString &Name)
{
    const QString dir = qEnvironmentVariable("MNEMO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !Window)
        return;
    const QString file = QDir(dir).filePath(Name + QStringLiteral(".png"));
    Window->raise();
    Window->activateWindow();
    // A real display maps the window and the window manager frames it in its own time.
    for (int i = 0; i < 100; ++i) {
        QApplication::processEvents();
        // At least ten sleeps, about 200 ms, pass even when the window is exposed at once; the
        // wait ends after about 2 s regardless.
        if (Window->windowHandle() && Window->windowHandle()->isExposed() && i >= 10)
            break;
        QThread::msleep(20);
    }
    QScreen *screen = Window->screen();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && screen) {
        screen->grabWindow(0).save(file);
        return;
    }
    Window->grab().save(file);
}
