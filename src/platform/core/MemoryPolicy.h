#pragma once

// How the program's heap takes memory from the system, set once at start-up.

// Asks the allocator for huge pages where the system grants them on request
// and starts the program again with that setting (argv as main received it):
// the allocator reads it only from the environment, before main. Returns
// when the setting is in force, cannot be had, or the start failed.
void tuneMemory(char **argv);
