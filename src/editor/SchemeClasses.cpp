#include "editor/SchemeClasses.h"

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
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

void registerSchemeClasses()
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
}
