#include "elements/model/Sys_Obj_Utl.h"

namespace
{

struct TKindClass {
    int Kind;
    const char *ClassName;
};

// Palette codes and their element classes.
constexpr TKindClass KindClasses[] = {
    {10, "TMyImage"},
    {15, "TMyPoliLine"},
    {20, "TLine"},
    {30, "TMyPoint"},
    {40, "TGen1"},
    {50, "TGen2"},
    {55, "TActivator"},
    {60, "TCabel"},
    {70, "TTelega"},
    {80, "TDivision"},
    {90, "TvexTable"},
    {94, "TvexText"},
    {96, "TvexInstr"},
    {98, "TvexButton"},
    {105, "TBsk"},
    {110, "TDgk"},
    {115, "TKsn"},
    {116, "TKsnEarth"},
    {120, "TPrez"},
    {135, "TRvs"},
    {150, "TTrans_2"},
    {155, "TTrans_C"},
    {160, "TTrans_3"},
    {165, "TTrans_LR"},
    {170, "TMagneticActuator"},
    {171, "TFigure"},
    {172, "TFigure"},
    {173, "TFigure"},
    {174, "TFigure"},
    {175, "TFigure"},
    {176, "TFigure"},
    {177, "TFigure"},
    {191, "TArmature"},
    {200, "TOff_Ground"},
    {203, "TBus_On_Grnd"},
    {205, "TShOff_Ground"},
    {207, "TLongOff"},
    {210, "TOff_Knife"},
    {220, "TOn_Knife"},
    {232, "TOffOn"},
    {235, "TMultiSwitch"},
    {240, "TGround"},
    {400, "TMotor"},
    {410, "TGate"},
    {420, "TLive"},
    {430, "TBochka"},
    {435, "TTrend"},
    {440, "TCurrent"},
    {500, "TAny"},
    {600, "TSAccid"},
    {610, "TBAccid"},
    {615, "TSSAccid"},
    // Map-bound elements.
    {700, "TGISComp"},
    {701, "TGISCamera"},
    {750, "TGISCompLive"},
    {751, "TGISPipe"},
    {752, "TGISValve"},
};

} // namespace

QString ClassNameByKind(int Kind)
{
    for (const TKindClass &k : KindClasses)
        if (k.Kind == Kind)
            return QString::fromLatin1(k.ClassName);
    return {};
}

TClass GetClassByKind(int Kind)
{
    const QString name = ClassNameByKind(Kind);
    return name.isEmpty() ? nullptr : GetClass(name);
}
