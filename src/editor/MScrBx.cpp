#include "editor/MScrBx.h"

VCL_IMPLEMENT_CLASS(TMSB)

TMSB::TMSB(TComponent *AOwner, QWidget *parent) : TMyScrollBox(AOwner, parent) {}

TMSB::~TMSB() = default;

void registerMScrBx()
{
    RegisterClass(TMSB::StaticClass());
}
