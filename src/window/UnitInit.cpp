#include "window/UnitInit.h"

#include "addressing/CIM.h"
#include "addressing/IECAddress.h"
#include "addressing/ShieldKvitOut.h"
#include "editor/SchemeClasses.h"
#include "elements/model/MyPoliLine.h"
#include "elements/model/ProgramLists.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "foundation/VexDialogs.h"
#include "gis/GISInstall.h"
#include "output/SchemePrint.h"
#include "platform/core/WholeFile.h"
#include "properties/EdObjs.h"
#include "telemetry/PropTma.h"
#include "telemetry/TmaProcedures.h"
#include "telemetry/Tma_sel.h"
#include "topology/TPLClient.h"
#include "topology/Topology.h"
#include "window/Editmnm.h"
#include "window/Editmnm_TopoCommands.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <clocale>

// The settings carrier of the editor windows (Editmnm_Settings.cpp).
void registerSaveComponent();

void initializeUnits()
{
    // A file that could not be read and so is not written over is told in
    // a box, where the writer has none of its own.
    setRefusedWriteTeller([](const QString &Why) { MessageDlgAtMouse(Why, mtError, mbOK, 0); });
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
    // The server's telemetry procedures, and the picker behind "Выбрать".
    RegisterTelemetryProcedures();
    SelectTMAHook() = [](const QString &Kind, const QString &TMA, TPickedSignal &Picked) {
        TSelectTMAForm *f = SelectTMAForm();
        f->SetVisKnd(Kind, TMA);
        if (ExecModal(f) != mrOk)
            return false;
        Picked.SelectedTMA = f->SelectedTMA;
        Picked.EditNameSelectedTMA = f->EditNameSelectedTMA;
        Picked.Name_TMA_ = f->Name_TMA_;
        Picked.CP_ = f->CP_;
        Picked.Kind_ = f->Kind_;
        Picked.ID_OBJECT_ = f->ID_OBJECT_;
        return true;
    };
    // The property frame's address buttons open the addressing dialogs.
    AddressDialogs().Hard = [](const QString &Caption, QString &Address, bool Telecontrol, const QString &TMA) {
        TfIECAddress *f = IECAddressForm();
        f->lNameCP_TMA->setText(Caption);
        f->SetOldValue(Address, Telecontrol, TMA);
        if (ExecModal(f) != mrOk)
            return false;
        Address = f->GetHardAddress();
        return true;
    };
    AddressDialogs().KvitOut = [](const QString &TMA, QString &Address) {
        TFShieldKvitOut *f = ShieldKvitOutForm();
        f->SetKvit_out(TMA, Address);
        if (ExecModal(f) != mrOk)
            return false;
        Address = f->eResAddress->text();
        return true;
    };
    // The canvas's print command.
    registerSchemePrinting();
    // The topology server's console comes with the first switch-on of its use.
    OnFirstTPLServerUse = [] {
        CreateTPLClient(QDir::current().filePath(QStringLiteral("tumo.ini")));
        for (TEditMnemo *w : EditMnemoTable)
            if (w && w->TopoCommands())
                w->TopoCommands()->linkConsole();
    };
    // Polylines show their points until the user switches them off.
    ShowPoliPoints = true;

    // Editmnm: numbers are written and read with "." as the decimal separator
    // in the whole process, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
}
