/*
 * Joins the live value of the base element with the binding to a map object. Paint lets the
 * binding draw the object, then adds state, caption and selection on top. GetStateColor supplies
 * the blinking, off or on colour, and repaint requests go to the map instead of the element unless
 * the map is just composing its frame.
 */
#include "gis/GISCompLive.h"

#include "gis/VexMap.h"

VCL_IMPLEMENT_CLASS(TGISCompLive)

TGISCompLive::TGISCompLive(TComponent *AOwner) : TMyCompLive(AOwner)
{
    FMyTag = 750;
    FKindLabel = ClassCaption();
    FMyControlStyle << mcsNoParent;
    Priority = 25;
    SetBounds(0, 0, 2 * ElementBorderWidth, 2 * ElementBorderWidth);
    SetPctLeft(ElementBorderWidth);
    SetPctTop(ElementBorderWidth);
    FPctWidth = 0;
    FPctHeight = 0;
}

TGISCompLive::~TGISCompLive()
{
    // Done in the destructor body, while the element and its bond are both still whole.
    FBond.Detach();
}

QString TGISCompLive::ClassCaption() const
{
    switch (FMyTag) {
    case 751:
        return QStringLiteral("Участок трубопровода");
    case 752:
        return QStringLiteral("Клапан ГИС");
    default:
        return QStringLiteral("Живой объект ГИС");
    }
}

void TGISCompLive::GetStateColor(TColor &AColor)
{
    // Returning early leaves AColor as the caller set it. Below, blinking takes precedence over
    // the value.
    if (!FBond.UseStateColors())
        return;
    if (IsBlinking())
        AColor = BlinkColor();
    else if (OwnValue() <= 0 && NColor5() > 0)
        AColor = Color_Off();
    else if (NColor1() > 0)
        AColor = Color_ON();
}

void TGISCompLive::Assign(const TPersistent *Source)
{
    TMyCompLive::Assign(Source);
    // This cross-cast accepts a source of either branch; any other source passes on only what the
    // base class copies.
    if (auto *b = dynamic_cast<IGISBound *>(const_cast<TPersistent *>(Source)))
        FBond.AssignFrom(b->Bond());
}

int TGISCompLive::MyKind() const
{
    return FBond.MyKind(FMyTag);
}

void TGISCompLive::MyInvalidate()
{
    // While the frame is being composed the map is not asked for another repaint, as this call may
    // come from the painting itself. Without a map nothing is done.
    if (TVexMap *m = FBond.GISMap(); m && !m->ComposingFrame())
        m->Invalidate();
    else if (m)
        TMyCompLive::MyInvalidate();
}

void TGISCompLive::Paint()
{
    FBond.PaintObject();
    if (FBond.GISObject())
        PaintState(TRect(PctLeft(), PctTop(), PctWidth(), PctHeight()));
    PaintCaption();
    PaintSelection();
}

void TGISCompLive::WMSetColors(TMessage &Message)
{
    (void)Message;
    FColor_ON = FNColor1 == 0 ? clRed : Get_Color(FNColor1);
    FColor_MID = FNColorMID == 0 ? clYellow : Get_Color(FNColorMID);
    FColor_Off = FNColor5 == 0 ? clGreen : Get_Color(FNColor5);
    FColorNotNorm = Get_Color(FNColor7);
    // Needs FColor_ON from above: without a blink colour index, the blink colour is derived from
    // it.
    FBlinkColor = FNColorB > 0 ? Get_Color(FNColorB) : DeriveBlinkColor(FColor_ON);
}
