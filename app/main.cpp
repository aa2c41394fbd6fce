#include "window/Startup.h"
#include "window/UnitInit.h"
#include "foundation/GuardedApplication.h"
#include "foundation/db/LoginType.h"
#include "platform/core/MemoryPolicy.h"

int main(int argc, char **argv)
{
    // First of all: it may start the program again.
    tuneMemory(argv);
    // Keeps "user/password@scheme" and blanks the password in the process list.
    CaptureLogonArgument(argc, argv);
    TGuardedApplication app(argc, argv);
    initializeUnits();
    return RunProgramBlock(app);
}
