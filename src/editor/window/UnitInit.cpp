#include "editor/window/UnitInit.h"

#include "editor/MScrBx.h"
#include "editor/MyScrollBox.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyPoliLine.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <clocale>

void initializeUnits()
{
    // The class library first: the property tables of its classes are the
    // base of every element's table.
    registerClassesUnit();
    registerGraphics();
    registerControls();

    // The program's own units, in link order.
    registerMyControl();
    registerMyComp();
    registerLine();
    registerMyPoliLine();
    registerMyScrollBox();
    registerMScrBx();

    // Editmnm: numbers are written and read with "." as the decimal separator
    // in the whole process, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
}
