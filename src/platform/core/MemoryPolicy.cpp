#include "platform/core/MemoryPolicy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{

constexpr const char *TunablesVar = "GLIBC_TUNABLES";
constexpr const char *HugePages = "glibc.malloc.hugetlb=1";

// "always" or "madvise": a heap that asks gets huge pages.
bool hugePagesOnRequest()
{
    FILE *f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && (std::strstr(line, "[always]") || std::strstr(line, "[madvise]"));
}

} // namespace

void tuneMemory(char **argv)
{
    // A city's scheme is hundreds of thousands of elements made at once, and
    // the file and its stream beside them: on pages of 4 KB a fresh process
    // spends as long on page faults and page-table misses as on the reading
    // itself. Already set (by us or by the user): nothing to do.
    const char *had = std::getenv(TunablesVar);
    if ((had && std::strstr(had, "glibc.malloc.hugetlb")) || !argv || !hugePagesOnRequest())
        return;
    const std::string value = had && *had ? std::string(had) + ':' + HugePages : std::string(HugePages);
    if (setenv(TunablesVar, value.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: the program goes on with the pages it has.
}
