#include "TestSupport.h"

namespace testsupport {

QString dataDir()
{
    return qEnvironmentVariable("MNEMO_TEST_DATA");
}

QString postgresUrl()
{
    return qEnvironmentVariable("MNEMO_TEST_PG");
}

} // namespace testsupport
