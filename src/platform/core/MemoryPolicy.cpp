#include "platform/core/MemoryPolicy.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <unistd.h>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define MNEMO_VALGRIND_H 1
#endif

namespace
{

constexpr const char *TunablesVar = "GLIBC_TUNABLES";
constexpr const char *HugePages = "glibc.malloc.hugetlb=1";
// "0": the user wants the heap as the system gives it, and one start.
constexpr const char *SwitchVar = "MNEMO_HUGE_PAGES";
// Meant for the started-again process alone: "<pid>:<name in hex>", then
// "=<value>" when the user had GLIBC_TUNABLES. The pid survives the exec
// and nothing else has it, so a copy inherited or made up by anyone else
// means nothing.
constexpr const char *RestartVar = "MNEMO_MEMORY_RESTART";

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

// Valgrind runs the program on its own loader: a process started again
// leaves it (or, following children, fails to start at all).
bool underValgrind()
{
#ifdef MNEMO_VALGRIND_H
    if (RUNNING_ON_VALGRIND)
        return true;
#endif
    const char *preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload");
}

std::optional<std::string> variable(const char *Name)
{
    const char *v = std::getenv(Name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void putBack(const char *Name, const std::optional<std::string> &Value)
{
    if (Value)
        setenv(Name, Value->c_str(), 1);
    else
        unsetenv(Name);
}

int hexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

// What the first start left for this very process; nothing when the mark
// is missing or belongs to another process.
struct TRestartMark {
    std::string Name;
    std::optional<std::string> Tunables;
};

std::optional<TRestartMark> ownMark()
{
    const char *v = std::getenv(RestartVar);
    if (!v || !std::isdigit(static_cast<unsigned char>(*v)))
        return std::nullopt;
    char *end = nullptr;
    const unsigned long long pid = std::strtoull(v, &end, 10);
    if (*end != ':' || pid != static_cast<unsigned long long>(getpid()))
        return std::nullopt;
    TRestartMark m;
    const char *p = end + 1;
    for (; hexDigit(p[0]) >= 0 && hexDigit(p[1]) >= 0 && m.Name.size() < 15; p += 2)
        m.Name += static_cast<char>(hexDigit(p[0]) * 16 + hexDigit(p[1]));
    if (*p == '=')
        m.Tunables = std::string(p + 1);
    return m;
}

std::string markFor(const std::optional<std::string> &Tunables)
{
    char name[17] = {}; // the kernel's 16 bytes and one to spare
    prctl(PR_GET_NAME, name, 0, 0, 0);
    std::string mark = std::to_string(getpid()) + ':';
    static const char digits[] = "0123456789abcdef";
    for (const char *c = name; *c; ++c) {
        mark += digits[static_cast<unsigned char>(*c) >> 4];
        mark += digits[static_cast<unsigned char>(*c) & 15];
    }
    if (Tunables)
        mark += '=' + *Tunables;
    return mark;
}

} // namespace

void tuneMemory(char **argv)
{
    // A setuid, setgid or capability program: glibc takes the setting away
    // again at every start, and the environment is not ours to trust.
    if (getauxval(AT_SECURE))
        return;
    // Started again: the allocator has read the setting, so what the user
    // gave comes back (programs we start must not inherit it), and so does
    // the name the exec of /proc/self/exe replaced with "exe".
    if (const std::optional<TRestartMark> mark = ownMark()) {
        unsetenv(RestartVar);
        putBack(TunablesVar, mark->Tunables);
        if (!mark->Name.empty())
            prctl(PR_SET_NAME, mark->Name.c_str(), 0, 0, 0);
        return;
    }
    // A city's scheme is hundreds of thousands of elements made at once, and
    // the file and its stream beside them: on pages of 4 KB a fresh process
    // spends as long on page faults and page-table misses as on the reading
    // itself. Already set by the user, or not wanted: nothing to do.
    const std::optional<std::string> had = variable(TunablesVar);
    const char *wanted = std::getenv(SwitchVar);
    if ((had && had->find("glibc.malloc.hugetlb") != std::string::npos) ||
        (wanted && !std::strcmp(wanted, "0")) || !argv || !argv[0] || underValgrind() ||
        !hugePagesOnRequest())
        return;
    const std::optional<std::string> hadMark = variable(RestartVar);
    const std::string value = had && !had->empty() ? *had + ':' + HugePages : std::string(HugePages);
    if (setenv(RestartVar, markFor(had).c_str(), 1) == 0 && setenv(TunablesVar, value.c_str(), 1) == 0)
        // The very file running now, even when it has been replaced or removed.
        execv("/proc/self/exe", argv);
    // Not started again: the program goes on with the pages it has.
    putBack(RestartVar, hadMark);
    putBack(TunablesVar, had);
}
