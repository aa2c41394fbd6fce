// The palette's factory against the program's own start-up registrations:
// every palette code whose class the program registers gives that class.

#include "window/UnitInit.h"
#include "elements/model/MyComp.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "platform/vcl/ClassCast.h"
#include "platform/vcl/Controls.h"

#include <gtest/gtest.h>

namespace
{

struct KindClass {
    int Kind;
    const char *ClassName;
};

// The palette codes and the classes they stand for.
const KindClass Table[] = {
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
    {700, "TGISComp"},
    {701, "TGISCamera"},
    {750, "TGISCompLive"},
    {751, "TGISPipe"},
    {752, "TGISValve"},
};

// The classes the program registers today; kinds of later units join the
// table above as they register.
const char *const Registered[] = {"TMyPoliLine",  "TLine",       "TMyPoint",      "TDivision", "TBsk",
                                  "TTrans_2",     "TTrans_3",    "TLive",         "TOn_Knife", "TGround",
                                  "TOff_Knife",   "TOff_Ground", "TShOff_Ground", "TKsnEarth", "TLongOff",
                                  "TBus_On_Grnd", "TAny",        "TTrans_LR",     "TTrans_C",  "TGen1",
                                  "TGen2",        "TActivator",  "TCabel",        "TKsn",      "TDgk",
                                  "TRvs",         "TFigure",     "TMotor",        "TGate",     "TBochka"};

} // namespace

TEST(KindFactory, GivesTheClassOfEveryPaletteCode)
{
    initializeUnits();
    for (const KindClass &k : Table) {
        const QString name = QString::fromLatin1(k.ClassName);
        EXPECT_EQ(ClassNameByKind(k.Kind), name) << k.Kind;
        TClass cls = GetClassByKind(k.Kind);
        if (GetClass(name)) {
            ASSERT_NE(cls, nullptr) << k.Kind;
        }
        if (cls)
            EXPECT_EQ(cls->ClassName(), name) << k.Kind;
        else
            EXPECT_EQ(GetClass(name), nullptr) << k.Kind;
    }
    for (const char *name : Registered) {
        const QString n = QString::fromLatin1(name);
        EXPECT_NE(GetClass(n), nullptr) << name;
        bool inTable = false;
        for (const KindClass &k : Table)
            inTable = inTable || n == QLatin1String(k.ClassName);
        EXPECT_TRUE(inTable) << name;
    }
    for (int code : {0, 21, 245, 233, 999})
        EXPECT_EQ(GetClassByKind(code), nullptr) << code;
}

// The reader and the canvas cast elements by the class table: for every
// class the program registers the answer is the language's own.
TEST(KindFactory, ClassTableCastsAsTheLanguage)
{
    initializeUnits();
    for (TClass cls : RegisteredClasses()) {
        if (!cls->componentFactory)
            continue;
        std::unique_ptr<TComponent> c(cls->CreateComponent(nullptr));
        const QString name = cls->ClassName();
        EXPECT_EQ(ClassCast<TWinControl>(c.get()), dynamic_cast<TWinControl *>(c.get())) << name.toStdString();
        EXPECT_EQ(ClassCast<TControl>(c.get()), dynamic_cast<TControl *>(c.get())) << name.toStdString();
        EXPECT_EQ(ClassCast<TMyControl>(c.get()), dynamic_cast<TMyControl *>(c.get())) << name.toStdString();
        EXPECT_EQ(ClassCast<TMyComponent>(c.get()), dynamic_cast<TMyComponent *>(c.get())) << name.toStdString();
    }
    EXPECT_EQ(ClassCast<TControl>(nullptr), nullptr);
}
