#include "window/Startup.h"
#include "window/UnitInit.h"
#include "foundation/GuardedApplication.h"
#include "foundation/db/LoginType.h"

int main(int argc, char **argv)
{
    // Keeps "user/password@scheme" and blanks the password in the process list.
    CaptureLogonArgument(argc, argv);
    TGuardedApplication app(argc, argv);
    initializeUnits();
    return RunProgramBlock(app);
}
