// A file leaves out every property that holds its declared default (and every
// empty text), so what a new element starts with must be exactly that: else
// a scheme opens differently from how it was saved.

#include "KindsTestSupport.h"

#include <QSet>

namespace
{

// Properties whose starting value differs from the value the writer leaves
// out on purpose: they are then always written, so a file still means the
// same everywhere. "*" stands for every class.
const QSet<QString> &knownExceptions()
{
    static const QSet<QString> s{
        // Every element sets the cursor 999 over the control default 0.
        QStringLiteral("*.Cursor"),
        // The banner is created red, with its own white bold Arial.
        QStringLiteral("TGISOn_Auto.Color"),
        // The opening blades are created lime.
        QStringLiteral("TOn_Knife.Color"),
        // Declared False, created True: True is written.
        QStringLiteral("TvexButton.AutoSize"),
    };
    return s;
}

class ConstructionDefaults : public ::testing::Test
{
protected:
    void SetUp() override { registerKindsForTests(); }
};

std::vector<TClass> componentClasses()
{
    std::vector<TClass> out;
    for (TClass c : RegisteredClasses())
        if (c->componentFactory)
            out.push_back(c);
    return out;
}

TEST_F(ConstructionDefaults, EveryClassStartsWithTheValuesAFileLeavesOut)
{
    auto box = makeBox();
    const std::vector<TClass> classes = componentClasses();
    ASSERT_FALSE(classes.empty());
    for (TClass c : classes) {
        SCOPED_TRACE(c->ClassName().toStdString());
        std::unique_ptr<TComponent> e(c->CreateComponent(box.get()));
        ASSERT_NE(e, nullptr);
        for (const TPropInfo *p : c->Properties()) {
            if (!p->isStored(e.get()) || !p->hasSetter())
                continue;
            const QString key = c->ClassName() + u'.' + p->Name;
            if (knownExceptions().contains(key) || knownExceptions().contains(QStringLiteral("*.") + p->Name))
                continue;
            if (p->isOrdinal() && p->HasDefault) {
                EXPECT_EQ(p->getOrd(e.get()), p->Default) << key.toStdString();
            }
        }
    }
}

// A user may set a switch either way: it must read back, whatever the
// element starts with.
TEST_F(ConstructionDefaults, FlippedSwitchesReadBack)
{
    auto box = makeBox();
    for (TClass c : componentClasses()) {
        if (!c->InheritsFrom(TMyControl::StaticClass()))
            continue;
        for (const TPropInfo *p : c->Properties()) {
            if (!p->IsBoolean || !p->setOrd || p->storedNever)
                continue;
            SCOPED_TRACE((c->ClassName() + u'.' + p->Name).toStdString());
            auto *e = c->CreateComponent(box.get());
            auto *ctl = dynamic_cast<TControl *>(e);
            ASSERT_NE(ctl, nullptr);
            ctl->SetParent(box.get());
            e->SetName(QStringLiteral("E"));
            const std::int64_t want = !p->getOrd(e);
            p->setOrd(e, want);
            if (p->getOrd(e) == want && p->isStored(e)) {
                auto back = readScheme(writeScheme(box.get()));
                ASSERT_EQ(back->ComponentCount(), 1);
                EXPECT_EQ(p->getOrd(back->Components(0)), want);
            }
            delete e;
        }
    }
}

// A text emptied by the user must come back empty, not as the text a new
// element starts with: either the start is empty or the empty value is written.
TEST_F(ConstructionDefaults, AnEmptiedTextReadsBackEmpty)
{
    auto box = makeBox();
    int checked = 0;
    for (TClass c : componentClasses()) {
        if (!c->InheritsFrom(TMyControl::StaticClass()))
            continue;
        SCOPED_TRACE(c->ClassName().toStdString());
        auto *e = c->CreateComponent(box.get());
        auto *ctl = dynamic_cast<TControl *>(e);
        ASSERT_NE(ctl, nullptr);
        ctl->SetParent(box.get());
        e->SetName(QStringLiteral("E"));
        std::vector<const TPropInfo *> emptied;
        for (const TPropInfo *p : c->Properties()) {
            if (!p->isString() || !p->setStr || p->Name == QLatin1String("Name") || p->getStr(e).isEmpty())
                continue;
            p->setStr(e, QString());
            if (p->getStr(e).isEmpty() && p->isStored(e))
                emptied.push_back(p);
        }
        if (!emptied.empty()) {
            ++checked;
            auto back = readScheme(writeScheme(box.get()));
            ASSERT_EQ(back->ComponentCount(), 1);
            for (const TPropInfo *p : emptied)
                EXPECT_EQ(p->getStr(back->Components(0)), QString()) << p->Name.toStdString();
        }
        delete e;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
