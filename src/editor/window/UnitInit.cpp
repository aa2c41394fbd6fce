#include "editor/window/UnitInit.h"

#include "editor/MScrBx.h"
#include "editor/MyScrollBox.h"
#include "editor/TuvakShape.h"
#include "elements/kinds/ElementKinds.h"
#include "elements/model/Any.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl.h"
#include "elements/model/MyPoint.h"
#include "elements/model/MyPoliLine.h"
#include "elements/model/ProgramLists.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <clocale>

// The settings carrier of the editor windows (Editmnm_Settings.cpp).
void registerSaveComponent();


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
    registerTuvakShape();
    registerMyPoint();
    registerAny();
    registerMyScrollBox();
    // One unit per element kind.
    registerElementKinds();
    registerMScrBx();
    registerSaveComponent();
    ResetProgramLists();
    // The kind maps, then the user element library of the working folder.
    initializeSys_Obj_Utl();
    // Polylines show their points until the user switches them off.
    ShowPoliPoints = true;

    // Editmnm: numbers are written and read with "." as the decimal separator
    // in the whole process, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
}
