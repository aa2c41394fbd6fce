// The class registry, components and the published property table.

#include "platform/vcl/Classes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

enum TShade { shLight, shMedium, shDark };
using TShades = TSetOf<TShade>;

class TSub : public TPersistent
{
    VCL_DECLARE_CLASS(TSub, TPersistent)
public:
    int Size = 8;
    QString Face;
};

// Level goes through a getter and a setter while most other values are bare fields, so both ways
// of publishing a property are covered.
class TThing : public TComponent
{
    VCL_DECLARE_CLASS(TThing, TComponent)
public:
    explicit TThing(TComponent *AOwner) : TComponent(AOwner) {}
    int Level() const { return FLevel; }
    void SetLevel(int v) { FLevel = v; }
    TShade Shade = shLight;
    TShades Shades;
    bool Flag = true;
    double Ratio = 0;
    QString Caption;
    TColor Color = clWindow;
    TCursor Cursor = crDefault;
    QString Handler;
    QChar Letter = u'a';
    std::int64_t Big = 0;
    TSub *Sub() const { return FSub.get(); }

private:
    int FLevel = 4;
    std::unique_ptr<TSub> FSub = std::make_unique<TSub>();
};

class TBigThing : public TThing
{
    VCL_DECLARE_CLASS(TBigThing, TThing)
public:
    using TThing::TThing;
    int Extra = 0;
};

VCL_IMPLEMENT_CLASS(TSub)
VCL_IMPLEMENT_CLASS(TThing)
VCL_IMPLEMENT_CLASS(TBigThing)

void registerThings()
{
    registerEnum<TShade>("TShade", {"shLight", "shMedium", "shDark"});
    publishProperties<TSub>([](TPublisher<TSub> &p) {
        p.integer("Size", &TSub::Size, &TSub::Size).defaultValue(8);
        p.string("Face", &TSub::Face, &TSub::Face);
    });
    publishProperties<TThing>([](TPublisher<TThing> &p) {
        p.integer("Tag", &TComponent::Tag, &TComponent::SetTag).defaultValue(0);
        p.integer("Level", &TThing::Level, &TThing::SetLevel).defaultValue(4);
        p.enumeration("Shade", &TThing::Shade, &TThing::Shade).defaultValue(shLight);
        p.set("Shades", &TThing::Shades, &TThing::Shades).defaultSet(TShades{});
        p.boolean("Flag", &TThing::Flag, &TThing::Flag).defaultValue(true);
        p.floating("Ratio", &TThing::Ratio, &TThing::Ratio);
        p.string("Caption", &TThing::Caption, &TThing::Caption);
        p.color("Color", &TThing::Color, &TThing::Color).defaultValue(clWindow);
        p.cursor("Cursor", &TThing::Cursor, &TThing::Cursor).defaultValue(crDefault);
        p.character("Letter", &TThing::Letter, &TThing::Letter);
        p.integer("Big", &TThing::Big, &TThing::Big).defaultValue(0);
        p.object("Sub", &TThing::Sub);
        p.event("OnClick", &TThing::Handler, &TThing::Handler);
        p.integer("ReadOnly", [](const TThing *t) { return t->Level() * 2; });
    });
    publishProperties<TBigThing>([](TPublisher<TBigThing> &p) {
        p.integer("Extra", &TBigThing::Extra, &TBigThing::Extra);
        p.redeclare("Level").defaultValue(7);
        // For a TBigThing the caption is written only while Extra is above 0, whatever the text
        // is.
        p.redeclare("Caption").storedIf<TBigThing>([](const TBigThing *t) { return t->Extra > 0; });
    });
    RegisterClasses({TThing::StaticClass(), TBigThing::StaticClass()});
}

class ClassesTest : public ::testing::Test
{
protected:
    // Runs before each test, so within one process the same enums, properties and classes are
    // registered repeatedly. The tests rely on a repeat leaving the tables as they were.
    void SetUp() override { registerThings(); }
};

// Gives the names in table order, inherited ones included, so a comparison shows both duplicates
// and moved entries.
QStringList names(TClass c)
{
    QStringList r;
    for (const TPropInfo *p : c->Properties())
        r << p->Name;
    return r;
}

} // namespace

// TBigThing redeclares Level and Caption, yet its table must be the base list plus Extra at the
// end: a redeclared property takes the place of the inherited entry instead of adding a second
// one. The defaults 7 and 4 show that the base entry is left alone, and the lower-case "level"
// that lookup ignores case.
TEST_F(ClassesTest, RedeclaredPropertyKeepsItsPlace)
{
    const QStringList base = names(TThing::StaticClass());
    QStringList derived = base;
    derived << "Extra";
    EXPECT_EQ(names(TBigThing::StaticClass()), derived);
    EXPECT_EQ(TBigThing::StaticClass()->FindProperty("level")->Default, 7);
    EXPECT_EQ(TThing::StaticClass()->FindProperty("Level")->Default, 4);
}

TEST(EnumInfo, MembersAreFoundInAnyCaseFirstOneFirst)
{
    // MDAB at index 3 equals mdAb at index 0 but for case, so it can never be found: even its
    // exact spelling gives 0.
    const TEnumInfo info{"TMode", {"mdAb", "mdCd", "mdLonger", "MDAB", "mdX", "mdK", "md["}};
    const struct {
        const char *Name; // UTF-8
        int Ordinal;
    } cases[] = {{"mdCd", 1},
                 {"MDCD", 1},
                 {"mdlonger", 2},
                 {"mdx", 4},
                 // equal but for case to two members: the first one
                 {"mdAb", 0},
                 {"MDAB", 0},
                 {"mdAB", 0},
                 // as long as a member, other letters
                 {"mdAc", -1},
                 {"mdA", -1},
                 {"", -1},
                 // only letters have a case: '[' and '{' differ in the same bit
                 {"md[", 6},
                 {"md{", -1},
                 {"MD[", 6},
                 // case folding beyond ASCII: the Kelvin sign folds to k
                 {"md\u212A", 5},
                 {"mdk", 5},
                 {"md\u00E4", -1}};
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(info.ordinalOf(name), c.Ordinal) << c.Name;
        // The stream reader's form for ASCII names gives the same answers.
        if (std::all_of(name.begin(), name.end(), [](QChar ch) { return ch.unicode() < 0x80; })) {
            // The bytes of c.Name mean the same in UTF-8 and Latin-1 only while each is below
            // 0x80. The Kelvin sign takes three UTF-8 bytes, which would be read here as three
            // other characters. The empty name passes the check and is tested in both forms.
            EXPECT_EQ(info.ordinalOf(QLatin1StringView(c.Name)), c.Ordinal) << c.Name;
        }
    }
}

TEST_F(ClassesTest, RegistryFindsByNameCaseInsensitive)
{
    EXPECT_EQ(GetClass("tbigthing"), TBigThing::StaticClass());
    EXPECT_EQ(GetClass("TNothing"), nullptr);
    try {
        FindClass("TNothing");
        // FAIL returns from the test, so a FindClass that does not throw cannot pass unnoticed.
        FAIL();
    } catch (const EClassNotFound &e) {
        EXPECT_EQ(e.Message(), "Class TNothing not found");
    }
    TComponent root(nullptr);
    // The concrete class is chosen by name alone. Ownership goes to root, which frees the
    // component at the end of the test.
    TComponent *c = FindClass("TBigThing")->CreateComponent(&root);
    EXPECT_TRUE(dynamic_cast<TBigThing *>(c));
    EXPECT_EQ(c->Owner(), &root);
    EXPECT_EQ(c->ClassName(), "TBigThing");
    EXPECT_TRUE(c->InheritsFrom(TThing::StaticClass()));
}

TEST_F(ClassesTest, WrittenFollowsDefaultsAndStoredConditions)
{
    TComponent root(nullptr);
    auto *t = new TBigThing(&root);
    auto written = [&](const char *name) {
        return IsPropertyWritten(t, *t->ClassType()->FindProperty(name));
    };
    EXPECT_TRUE(written("Level")); // 4 against the redeclared default 7
    t->SetLevel(7);
    EXPECT_FALSE(written("Level"));
    EXPECT_FALSE(written("Flag"));
    // Ratio has no declared default either, but a floating value of 0 counts as nothing to write,
    // unlike the integer Extra at 0.
    EXPECT_FALSE(written("Ratio"));
    EXPECT_FALSE(written("Color"));
    EXPECT_TRUE(written("Extra"));     // declared without a default
    EXPECT_TRUE(written("Letter"));    // likewise
    EXPECT_FALSE(written("ReadOnly")); // no setter
    EXPECT_FALSE(written("OnClick"));
    // Size is at its default 8 and Face is empty. Face has no declared default, so this holds only
    // because an empty string is not written.
    EXPECT_FALSE(written("Sub")); // nothing of its own differs
    t->Sub()->Size = 10;
    EXPECT_TRUE(written("Sub"));
    t->Caption = "x";
    // The caption is not empty from here on, so the condition on Extra alone decides.
    t->Extra = 0;
    EXPECT_FALSE(written("Caption")); // stored condition of the descendant
    t->Extra = 1;
    EXPECT_TRUE(written("Caption"));
}

TEST_F(ClassesTest, ValuesByTableAndPath)
{
    TComponent root(nullptr);
    auto *t = new TThing(&root);
    const TClass c = TThing::StaticClass();
    SetPropValue(t, *c->FindProperty("Shade"), QString("shDark"));
    EXPECT_EQ(t->Shade, shDark);
    SetPropValue(t, *c->FindProperty("Shades"), QString("[shLight, shDark]"));
    EXPECT_EQ(t->Shades, (TShades{shLight, shDark}));
    EXPECT_EQ(SetToString(*c->FindProperty("Shades")->Enum, t->Shades.toInt()), "[shLight, shDark]");
    SetPropValue(t, *c->FindProperty("Color"), QString("clRed"));
    EXPECT_EQ(t->Color, clRed);
    SetPropValue(t, *c->FindProperty("Cursor"), QString("crHandPoint"));
    EXPECT_EQ(t->Cursor, crHandPoint);
    SetPropValue(t, *c->FindProperty("Level"), 12);
    EXPECT_EQ(GetPropValue(t, *c->FindProperty("Level")).toInt(), 12);
    // An unknown enum name and a property without a setter both raise an error instead of being
    // ignored.
    EXPECT_THROW(SetPropValue(t, *c->FindProperty("Shade"), QString("shNone")), EPropertyError);
    EXPECT_THROW(SetPropValue(t, *c->FindProperty("ReadOnly"), 1), EPropertyError);

    // The path ends at Face, so Instance is the sub-object and not t; the value must be set on
    // path.Instance together with path.Info.
    TPropPath path = FindPropPath(t, "Sub.Face");
    ASSERT_TRUE(path.Info);
    EXPECT_EQ(path.Instance, t->Sub());
    SetPropValue(path.Instance, *path.Info, QString("Arial"));
    EXPECT_EQ(t->Sub()->Face, "Arial");
    // A path that does not resolve gives a null Info and does not throw. Level is an integer, so
    // there is nothing to step into.
    EXPECT_FALSE(FindPropPath(t, "Sub.Nothing").Info);
    EXPECT_FALSE(FindPropPath(t, "Level.Face").Info);
}

TEST(ComponentTest, OwnershipNamesAndGuards)
{
    auto root = std::make_unique<TComponent>(nullptr);
    auto *a = new TComponent(root.get());
    auto *b = new TComponent(root.get());
    a->SetName("Alpha");
    EXPECT_EQ(root->FindComponent("ALPHA"), a);
    // Names are unique within an owner without regard to case, and must be identifiers, which
    // cannot start with a digit.
    EXPECT_THROW(b->SetName("alpha"), EComponentError);
    EXPECT_THROW(b->SetName("1bad"), EComponentError);
    b->SetName("Beta");
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(b->ComponentIndex(), 1);

    // A guard does not own its target. It turns empty when the component dies, and Free also takes
    // the component out of the owner's list and name lookup.
    TGuard<TComponent> guard(a);
    a->Free();
    EXPECT_FALSE(guard);
    EXPECT_EQ(root->ComponentCount(), 1);
    EXPECT_EQ(root->FindComponent("Alpha"), nullptr);

    // Ownership passes to the returned pointer, so dropping it would destroy b. InsertComponent
    // takes it back, which keeps b valid until root goes.
    std::unique_ptr<TComponent> moved = root->RemoveComponent(b);
    EXPECT_EQ(moved->Owner(), nullptr);
    EXPECT_EQ(root->ComponentCount(), 0);
    root->InsertComponent(std::move(moved));
    EXPECT_EQ(root->FindComponent("Beta"), b);

    TGuard<TComponent> gb(b);
    root.reset();
    EXPECT_FALSE(gb);
}

TEST(ComponentTest, FreeNotificationTellsTheWatcher)
{
    struct TWatcher : TComponent {
        using TComponent::TComponent;
        TComponent *removed = nullptr;
        void Notification(TComponent *c, TOperation op) override
        {
            if (op == opRemove)
                removed = c;
            TComponent::Notification(c, op);
        }
    };
    TWatcher w(nullptr);
    {
        // The inner block makes watched die while w still exists, and its destruction sends the
        // opRemove.
        TComponent watched(nullptr);
        watched.FreeNotification(&w);
        EXPECT_EQ(w.removed, nullptr);
    }
    // The pointer now refers to a destroyed component, so it is compared with null and not
    // followed.
    EXPECT_NE(w.removed, nullptr);
}
