// Started by test_MemoryPolicy: calls tuneMemory first, as the program's main
// does, and reports every start and then the name, arguments and environment
// it goes on with.

#include "platform/core/MemoryPolicy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/auxv.h>

extern char **environ;

int main(int argc, char **argv)
{
    std::printf("start\n");
    std::fflush(stdout);
    // What glibc does to a setuid or setgid process, here without the
    // privilege: the setting gone again at every start.
    if (argc > 1 && !std::strcmp(argv[1], "--lose-tunables"))
        unsetenv("GLIBC_TUNABLES");
    tuneMemory(argv);
    std::printf("ready\nsecure %lu\n", getauxval(AT_SECURE));
    char name[64] = {};
    if (FILE *f = std::fopen("/proc/self/comm", "r")) {
        if (std::fgets(name, sizeof name, f))
            name[std::strcspn(name, "\n")] = 0;
        std::fclose(f);
    }
    std::printf("name %s\n", name);
    for (int i = 1; i < argc; ++i)
        std::printf("arg %s\n", argv[i]);
    for (char **e = environ; *e; ++e)
        std::printf("env %s\n", *e);
    return 0;
}
