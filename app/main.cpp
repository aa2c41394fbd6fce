#include "editor/window/Startup.h"
#include "editor/window/UnitInit.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initializeUnits();
    return RunProgramBlock(app);
}
