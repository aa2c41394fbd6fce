/*
 * Calls the registration function of each element kind in one fixed sequence. The sequence matters
 * where one kind derives from another: the base has to be registered before the class that extends
 * it, so a new kind belongs somewhere below its base.
 */
#include "elements/kinds/ElementKinds.h"

#include "elements/kinds/Activat.h"
#include "elements/kinds/Baccid.h"
#include "elements/kinds/Bochka.h"
#include "elements/kinds/Bsk.h"
#include "elements/kinds/Bus_On_Grnd.h"
#include "elements/kinds/Cabel.h"
#include "elements/kinds/Current.h"
#include "elements/kinds/Dgk.h"
#include "elements/kinds/Division.h"
#include "elements/kinds/Figure.h"
#include "elements/kinds/Gate.h"
#include "elements/kinds/Gen1.h"
#include "elements/kinds/Gen2.h"
#include "elements/kinds/Ground.h"
#include "elements/kinds/Ksn.h"
#include "elements/kinds/Ksn_Earth.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/LongOff.h"
#include "elements/kinds/Motor.h"
#include "elements/kinds/MultiSwitch.h"
#include "elements/kinds/MyImage.h"
#include "elements/kinds/OffOn.h"
#include "elements/kinds/Off_Grnd.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/GISOn_Auto.h"
#include "elements/kinds/On_knife.h"
#include "elements/kinds/Prez.h"
#include "elements/kinds/Rvs.h"
#include "elements/kinds/Saccid.h"
#include "elements/kinds/ShOff_Grnd.h"
#include "elements/kinds/Telega.h"
#include "elements/kinds/Trans_2.h"
#include "elements/kinds/Trans_3.h"
#include "elements/kinds/Trans_C.h"
#include "elements/kinds/Trans_LR.h"
#include "elements/kinds/Trend.h"
#include "elements/kinds/TrendDial.h"
#include "elements/kinds/vexBtn.h"
#include "elements/kinds/vexTable.h"
#include "elements/kinds/vexText.h"

void registerElementKinds()
{
    // This stays ahead of registerDivision, since TDivision derives from TBsk and builds on its
    // registration.
    registerBsk();
    registerTrans_2();
    registerTrans_3();
    // Only PowerPoint is published by this call; whatever else TDivision streams has to come from
    // its bases.
    registerDivision();
    registerLive();
    registerOn_knife();
    registerGround();
    registerOff_knf();
    registerOff_Grnd();
    registerShOff_Grnd();
    registerKsn_Earth();
    registerLongOff();
    registerBus_On_Grnd();
    registerMyImage();
    registervexText();
    registervexBtn();
    registervexTable();
    registerTrend();
    registerTrendDial();
    registerOffOn();
    registerCurrent();
    registerSaccid();
    registerBaccid();
    registerGISOn_Auto();
    registerMultiSwitch();
    registerPrez();
    registerTelega();
    registerTrans_LR();
    registerTrans_C();
    registerGen1();
    registerGen2();
    registerActivat();
    registerCabel();
    registerKsn();
    registerDgk();
    registerRvs();
    // One call covers four classes: it registers the shared base TMyCompNew first and then
    // TFigure, TMagneticActuator and TArmature, so none of them needs an entry of its own here.
    registerFigure();
    registerMotor();
    registerGate();
    registerBochka();
}
