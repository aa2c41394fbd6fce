#pragma once

// How the program's heap takes memory from the system, set once at start-up.

// Asks the allocator for huge pages where the system grants them on request
// and starts the program again with that setting (argv as main received it):
// the allocator reads it only from the environment, before main. It starts
// again at most once, never in a setuid, setgid or capability process nor
// under valgrind, nor with MNEMO_HUGE_PAGES=0; the process started again
// gets back the environment and the name it was given. Returns when the
// setting is in force, cannot be had, or the start failed.
void tuneMemory(char **argv);
