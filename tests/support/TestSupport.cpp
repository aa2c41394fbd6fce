#include "TestSupport.h"

#include <csignal>
#include <sys/resource.h>

namespace testsupport
{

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
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    FOldSoft = r.rlim_cur;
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

} // namespace testsupport
