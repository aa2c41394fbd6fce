// Whatever geometry a scheme holds, reading it and writing it again gives the
// same bytes: the rules that lay an element out on reading must not move or
// grow it a second time (or the reader refuses the file with a message).

#include "KindsTestSupport.h"

#include "editor/SchemeClasses.h"
#include "foundation/VexDialogs.h"

#include <random>

namespace
{

// Stored properties that decide where an element lies and how large it is,
// and the hostile values they take besides random ones.
const char *const kGeometry[] = {"Left",      "Top",          "Width",         "Height",  "PctLeft",
                                 "PctTop",    "PctWidth",     "PctHeight",     "LegsSize", "TextMargin",
                                 "FrameSize", "AlignText",    "AlignPosition", "Alignment", "ShapeAlignPosition",
                                 "AutoSize",  "TxtVisible",   "TxtStringDistance", "ShapeValue", "DugaOrient"};

const int kHostile[] = {0, 1, -1, 2, 8, 86, -999967, 1000012, -1000008, 999999, 30000, -30000};

class ReadBackGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerSchemeClasses();
        registerKindsForTests();
    }

    static int valueFor(const TPropInfo *p, std::mt19937 &rng)
    {
        if (p->IsBoolean)
            return int(rng() % 2);
        if (p->Kind == tkEnumeration && p->Enum)
            return int(rng() % std::max<std::size_t>(1, p->Enum->Names.size()));
        if (rng() % 2)
            return kHostile[rng() % std::size(kHostile)];
        return int(rng() % 200) - 50;
    }
};

std::vector<TClass> elementClasses()
{
    std::vector<TClass> out;
    for (TClass c : RegisteredClasses())
        if (c->componentFactory && c->InheritsFrom(TMyComponent::StaticClass()))
            out.push_back(c);
    return out;
}

} // namespace

TEST_F(ReadBackGeometry, RandomGeometryWritesBackByteIdentical)
{
    std::mt19937 rng(20261215);
    int refused = 0, checked = 0, failures = 0;
    for (TClass c : elementClasses()) {
        for (int round = 0; round < 40; ++round) {
            auto box = makeBox();
            auto *e = dynamic_cast<TMyComponent *>(c->CreateComponent(box.get()));
            ASSERT_NE(e, nullptr);
            e->SetName(QStringLiteral("E"));
            e->SetParent(box.get());
            if (rng() % 2) {
                e->SetText(QStringLiteral("Ввод|10 кВ"));
                if (const TPropInfo *p = c->FindProperty(QStringLiteral("Caption")); p && p->setStr)
                    p->setStr(e, QStringLiteral("42.7"));
            }
            std::string set;
            for (const char *name : kGeometry) {
                const TPropInfo *p = c->FindProperty(QString::fromLatin1(name));
                if (!p || !p->setOrd || !p->isOrdinal() || rng() % 3 == 0)
                    continue;
                const int v = valueFor(p, rng);
                p->setOrd(e, v);
                set += std::string(name) + "=" + std::to_string(v) + " ";
            }
            SCOPED_TRACE(c->ClassName().toStdString() + ": " + set);
            const QByteArray first = writeScheme(box.get());
            TScriptedAnswerer answers;
            answers.SetDefaultAnswer(TDialogAnswer{mrNo, {}, {}, {}}); // stop at a refused value
            std::unique_ptr<TKindsScheme> back;
            try {
                back = readScheme(first);
            } catch (const Exception &) {
                back.reset();
            }
            if (!back || !answers.Asked().empty()) {
                // Refused: only with a message.
                EXPECT_FALSE(answers.Asked().empty());
                ++refused;
                continue;
            }
            ++checked;
            const QByteArray second = writeScheme(back.get());
            if (second != first) {
                // The first line that changed, with what was set.
                const QStringList a = schemeText(first).split(QStringLiteral("\r\n"));
                const QStringList b = schemeText(second).split(QStringLiteral("\r\n"));
                QString changed;
                // The element's own lines first: the scheme's range follows them.
                const qsizetype from = a.indexOf(QStringLiteral("  object E: ") + c->ClassName());
                for (qsizetype k = std::max<qsizetype>(0, from); k < std::min(a.size(), b.size()) && changed.isEmpty();
                     ++k)
                    if (a[k] != b[k])
                        changed = a[k].trimmed() + QStringLiteral(" -> ") + b[k].trimmed();
                ADD_FAILURE() << changed.toStdString();
                if (++failures > 12)
                    return;
            }
        }
    }
    EXPECT_GT(checked, refused);
}
