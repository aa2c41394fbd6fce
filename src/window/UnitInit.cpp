#include "window/UnitInit.h"

#include "addressing/CIM.h"
#include "editor/SchemeClasses.h"
#include "elements/model/MyPoliLine.h"
#include "elements/model/ProgramLists.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "gis/GISInstall.h"

#include <clocale>

// The settings carrier of the editor windows (Editmnm_Settings.cpp).
void registerSaveComponent();

void initializeUnits()
{
    registerSchemeClasses();
    registerSaveComponent();
    ResetProgramLists();
    // The map: its kinds file ".\GISMap.goi" (whose kinds join the element
    // kinds below), the canvas underlay and the storage hooks.
    initializeGIS();
    // The kind maps, then the user element library of the working folder.
    initializeSys_Obj_Utl();
    // The CIM dictionaries of the local copy, and the element's CIM codes.
    initializeCIM();
    // Polylines show their points until the user switches them off.
    ShowPoliPoints = true;

    // Editmnm: numbers are written and read with "." as the decimal separator
    // in the whole process, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
}
