#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QWidget;

namespace testsupport
{

// Folder of small fixture files kept in the repository (tests/data).
QString dataDir();

// PostgreSQL URL of the throwaway test cluster, empty when none was started.
QString postgresUrl();

// While alive, no file of this process may grow beyond the given size: a write
// past it fails (as on a full disk) instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    unsigned long long FOldSoft;
    void (*FOldHandler)(int);
};

// While alive, the environment variable Name has Value (unset when null).
class EnvVar
{
public:
    EnvVar(const char *Name, const QByteArray &Value);
    ~EnvVar();
    EnvVar(const EnvVar &) = delete;
    EnvVar &operator=(const EnvVar &) = delete;

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

// Every byte of Path, empty when it cannot be read.
QByteArray readBytes(const QString &path);
// Bytes as the whole of Path; a write that fails fails the running test.
void writeBytes(const QString &path, const QByteArray &bytes);

// The id of a process that has ended: none has it now.
long long endedProcessId();

// Saves the picture of a shown window as <Name>.png under MNEMO_SCREENSHOT_DIR
// when that is set: on a real display the whole screen, so the window
// manager's frames show too; offscreen the window's own rendering.
void SaveScreenShot(QWidget *Window, const QString &Name);

} // namespace testsupport
