#include "editor/window/UnitInit.h"

#include "editor/MScrBx.h"
#include "editor/MyScrollBox.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"

#include <clocale>

void initializeUnits()
{
    registerMyControl();
    registerMyComp();
    registerMyScrollBox();
    registerMScrBx();
    // Editmnm: numbers are written and read with "." as the decimal separator
    // in the whole process, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
}
