/*
 * Registers the class after its base, with no added properties and with TOn_Auto as an alias.
 */
#include "elements/kinds/GISOn_Auto.h"

VCL_IMPLEMENT_CLASS(TGISOn_Auto)

void registerGISOn_Auto()
{
    registerOn_auto();
    publishProperties<TGISOn_Auto>([](TPublisher<TGISOn_Auto> &) {});
    RegisterClass(TGISOn_Auto::StaticClass());
    RegisterClassAlias(TGISOn_Auto::StaticClass(), QStringLiteral("TOn_Auto"));
}
