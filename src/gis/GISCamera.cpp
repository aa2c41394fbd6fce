/*
 * Derives a two-value state from the child elements whenever they change, caches it, and turns it
 * into a colour when the map uses state colours.
 */
#include "gis/GISCamera.h"

#include "gis/GISCompLive.h"

VCL_IMPLEMENT_CLASS(TGISCamera)

TGISCamera::TGISCamera(TComponent *AOwner) : TGISComp(AOwner)
{
    FMyTag = 701;
    // Set again because the base constructor, running first, can reach only its own ClassCaption.
    FKindLabel = ClassCaption();
}

QString TGISCamera::ClassCaption() const
{
    return QStringLiteral("Тепловая камера");
}

void TGISCamera::GetStateColor(TColor &AColor)
{
    if (Bond().GISChildCount() == 0) {
        TGISComp::GetStateColor(AColor);
        return;
    }
    if (Bond().UseStateColors())
        AColor = FCameraState == csNorm ? Color_ON() : Color_Off();
}

void TGISCamera::RefreshState()
{
    TCameraState s = csNorm;
    for (int i = 0; i < Bond().GISChildCount(); ++i) {
        // Children of another class or tag have no say in the state.
        auto *v = dynamic_cast<TGISCompLive *>(Bond().GetGISChild(i));
        if (v && v->MyTag_() == 752 && v->OwnValue() != 1)
            s = csNotNorm;
    }
    if (s == FCameraState)
        return;
    FCameraState = s;
    MyInvalidate();
}

void TGISCamera::WMSetColors(TMessage &Message)
{
    (void)Message;
    FColor_ON = FNColor1 == 0 ? clGreen : Get_Color(FNColor1);
    FColor_Off = FNColor5 == 0 ? clRed : Get_Color(FNColor5);
}
