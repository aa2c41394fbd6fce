#pragma once

#include <QString>
#include <QTemporaryDir>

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

} // namespace testsupport
