// Whatever geometry a scheme holds, reading it and writing it again gives the
// same bytes: the rules that lay an element out on reading must not move or
// grow it a second time (or the reader refuses the file with a message).

#include "KindsTestSupport.h"

#include "editor/SchemeClasses.h"
#include "foundation/VexDialogs.h"

#include <random>
#include <utility>
#include <vector>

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
    // One box for every round: each element goes when its round ends.
    auto box = makeBox();
    for (TClass c : elementClasses()) {
        for (int round = 0; round < 12; ++round) {
            std::unique_ptr<TMyComponent> e(dynamic_cast<TMyComponent *>(c->CreateComponent(box.get())));
            ASSERT_NE(e, nullptr);
            e->SetName(QStringLiteral("E"));
            e->SetParent(box.get());
            if (rng() % 2) {
                e->SetText(QStringLiteral("Ввод|10 кВ"));
                if (const TPropInfo *p = c->FindProperty(QStringLiteral("Caption")); p && p->setStr)
                    p->setStr(e.get(), QStringLiteral("42.7"));
            }
            std::string set;
            for (const char *name : kGeometry) {
                const TPropInfo *p = c->FindProperty(QString::fromLatin1(name));
                if (!p || !p->setOrd || !p->isOrdinal() || rng() % 3 == 0)
                    continue;
                const int v = valueFor(p, rng);
                p->setOrd(e.get(), v);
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

namespace
{

using Props = std::vector<std::pair<const char *, QVariant>>;

// A new element of a registered class with the given properties set, as the
// inspector sets them.
TMyComponent *makeElement(TKindsScheme *box, const char *className, const Props &props)
{
    TClass c = GetClass(QString::fromLatin1(className));
    if (!c)
        return nullptr;
    auto *e = dynamic_cast<TMyComponent *>(c->CreateComponent(box));
    if (!e)
        return nullptr;
    e->SetName(QStringLiteral("E"));
    e->SetParent(box);
    for (const auto &[name, value] : props) {
        const TPropInfo *p = c->FindProperty(QString::fromLatin1(name));
        if (!p) {
            ADD_FAILURE() << className << " has no " << name;
            continue;
        }
        SetPropValue(e, *p, value);
    }
    return e;
}

// The first line of two schemes' text forms that differs, "" when none does.
std::string firstDifference(const QString &a, const QString &b)
{
    const QStringList x = a.split(QStringLiteral("\r\n")), y = b.split(QStringLiteral("\r\n"));
    for (qsizetype k = 0; k < std::max(x.size(), y.size()); ++k)
        if (x.value(k) != y.value(k))
            return (x.value(k).trimmed() + QStringLiteral(" -> ") + y.value(k).trimmed()).toStdString();
    return {};
}

// The lines of the element "E" in a scheme's text form.
QString elementText(const QString &scheme)
{
    const qsizetype from = scheme.indexOf(QStringLiteral("  object E: "));
    return from < 0 ? QString() : scheme.mid(from);
}

} // namespace

// The geometries that moved or grew at each reading: a value display with
// nothing to show moved by its picture width, an element made without a
// picture got its width from the outer size, a negative size read as "not
// given" let the layout move the element.
TEST_F(ReadBackGeometry, KnownGeometriesWriteBackByteIdentical)
{
    const struct {
        const char *className;
        Props props;
    } cases[] = {
        {"TCurrent",
         {{"ShowPPP", QStringLiteral("acText")},
          {"VFormat", QString()},
          {"ShapeAlignment", QStringLiteral("taRightJustify")},
          {"PctWidth", 1},
          {"Left", 86}}},
        {"TCurrent",
         {{"ShowPPP", QStringLiteral("acText")},
          {"VFormat", QString()},
          {"ShapeAlignPosition", QStringLiteral("apVertical")},
          {"PctWidth", 30},
          {"PctHeight", 12},
          {"Top", 40}}},
        {"TMyComponent", {{"Width", 8}}},
        {"TMyComponent", {{"TxtVisible", true}, {"Text", QStringLiteral("Ввод 10 кВ")}, {"Height", 3}}},
        {"TTrans_LR", {{"Top", -999967}, {"Height", -999999}}},
        {"TTrans_LR", {{"Width", -1}, {"Height", -1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        auto box = makeBox();
        TMyComponent *e = makeElement(box.get(), c.className, c.props);
        ASSERT_NE(e, nullptr);
        const QByteArray first = writeScheme(box.get());
        auto back = readScheme(first);
        const QByteArray second = writeScheme(back.get());
        EXPECT_EQ(firstDifference(schemeText(first), schemeText(second)), "");
        // And once more: reading is not a step that converges.
        EXPECT_EQ(firstDifference(schemeText(second), schemeText(writeScheme(readScheme(second).get()))), "");
    }
}

// A value display whose text measures nothing keeps its picture and place at
// every new value: it neither walks by its width nor shrinks to a dot.
TEST_F(ReadBackGeometry, EmptyValueTextKeepsThePicture)
{
    for (const char *alignment : {"taLeftJustify", "taRightJustify", "taCenter"})
        for (const char *position : {"apHorizontal", "apVertical"}) {
            SCOPED_TRACE(std::string(alignment) + " " + position);
            auto box = makeBox();
            auto *e = dynamic_cast<TCurrent *>(makeElement(box.get(), "TCurrent",
                                                           {{"ShapeAlignment", QString::fromLatin1(alignment)},
                                                            {"ShapeAlignPosition", QString::fromLatin1(position)},
                                                            {"Left", 86},
                                                            {"Top", 40}}));
            ASSERT_NE(e, nullptr);
            e->SetShowPPP(acText);
            e->SetVFormat(QString());
            e->SetOwnValue(1);
            const TRect bounds = e->BoundsRect(), pict = e->GetPictRect();
            for (int v = 2; v < 5; ++v)
                e->SetOwnValue(v);
            EXPECT_EQ(e->BoundsRect(), bounds);
            EXPECT_EQ(e->GetPictRect(), pict);
            EXPECT_GT(pict.Width(), 1);
        }
}

// What a file may hold that no edit gives: a size of its own sign is kept as
// it is, a picture of no pixels is refused with a message.
TEST_F(ReadBackGeometry, HostileFileSizesAreKeptOrRefused)
{
    const struct {
        const char *className;
        const char *property;
        int value;
        bool refused;
    } cases[] = {
        {"TTrans_LR", "Height", -999999, false}, {"TTrans_LR", "Width", -1, false},
        {"TCurrent", "Width", -1000000, false}, {"TCurrent", "Left", -999967, false},
        {"TMyComponent", "Height", 0, false},      {"TTrans_LR", "Top", 1000001, true},
        {"TTrans_LR", "PctWidth", 0, true},        {"TCurrent", "PctHeight", -3, true},
        {"TMyComponent", "PctWidth", -1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.property + " = " + std::to_string(c.value));
        auto box = makeBox();
        ASSERT_NE(makeElement(box.get(), c.className, {}), nullptr);
        QStringList lines = schemeText(writeScheme(box.get())).split(QStringLiteral("\r\n"));
        const QString prefix = QStringLiteral("    %1 = ").arg(QLatin1String(c.property));
        bool found = false;
        for (QString &line : lines)
            if (line.startsWith(prefix)) {
                line = prefix + QString::number(c.value);
                found = true;
            }
        ASSERT_TRUE(found);
        const QString text = lines.join(QStringLiteral("\r\n"));
        TMemoryStream file;
        ObjectTextToResource(text.toUtf8(), &file);

        TScriptedAnswerer answers;
        answers.SetDefaultAnswer(TDialogAnswer{mrCancel, {}, {}, {}});
        std::unique_ptr<TKindsScheme> back;
        try {
            back = readScheme(file.Bytes());
        } catch (const Exception &) {
            back.reset();
        }
        if (c.refused) {
            EXPECT_EQ(back, nullptr);
            ASSERT_FALSE(answers.Asked().empty());
            EXPECT_TRUE(answers.Asked().front().Text.contains(QLatin1String(c.property)));
            continue;
        }
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(answers.Asked().empty());
        // The element as the file gave it (the scheme's scroll range follows
        // from where its elements lie).
        EXPECT_EQ(firstDifference(elementText(text), elementText(schemeText(writeScheme(back.get())))), "");
    }
}
