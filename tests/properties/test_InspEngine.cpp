/*
 * Checks the property inspector engine without a window: what rows it lists for a selection, what
 * text they show, and what happens when text is typed into one. Each test puts elements on a
 * canvas, adds them to the selection, builds the rows, then reads a row or applies a value through
 * the fixture's helpers. Edits are judged by the elements themselves, by the fake history that
 * collects undo records, and by the dialogs asked for. Rows reflect the selection, mode and units
 * of the last build, so a change of those is followed by another build where the rows matter.
 */
#include "CatalogueFolderTest.h"
#include "PropertiesTestSupport.h"

#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"
#include "properties/InspEngine.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Holds one engine wired to one canvas and a fake history. Rows are looked up by caption, although
// tests name properties in English, so the caption catalogue has to be loaded before row() or
// apply() is used.
class InspEngineTest : public CatalogueFolderTest
{
protected:
    static void SetUpTestSuite() { registerForPropertyTests(); }
    void SetUp() override
    {
        CatalogueFolderTest::SetUp();
        LoadPropCaptions();
        engine.History = &history;
        engine.ShowAll = true;
    }
    void TearDown() override
    {
        // The canvas is a member and outlives TearDown, so the selection is emptied here while its
        // elements still exist.
        canvas.box->ListOfSelect->Clear();
        CatalogueFolderTest::TearDown();
    }
    TListOfSelect *sel() { return canvas.box->ListOfSelect.get(); }
    // Adds to the selection and never clears it: select({a}) followed by select({b}) leaves both
    // selected. A test that wants a fresh selection clears sel() first. The element's own flag and
    // the list are separate state and both have to be set.
    void select(std::initializer_list<TMyControl *> elements)
    {
        for (TMyControl *e : elements) {
            e->SetSelect(true);
            sel()->SetSel(e, true);
        }
    }
    void build(const QStringList &layers = {QStringLiteral("Слой 1"), QStringLiteral("Слой 2")})
    {
        engine.BuildInspectorItems(canvas.box->ListOfSelectOld.get(), sel(), layers);
    }
    // Null means the property has no row for this selection, which is what the tests of hidden
    // properties look for. The pointer belongs to engine.Rows, so fetch it again after a build or
    // an edit.
    TProp *row(const char *property)
    {
        const int i = engine.IndexOfCaption(PropCaptionOf(QString::fromLatin1(property)));
        return i >= 0 ? engine.Rows[std::size_t(i)].Prop.get() : nullptr;
    }
    // Imitates typing into a row and leaving it. False means either that the row is missing or
    // that the engine refused the text; tests that expect a refusal also count the dialogs, which
    // tells the two apart.
    bool apply(const char *property, const QString &text)
    {
        const int i = engine.IndexOfCaption(PropCaptionOf(QString::fromLatin1(property)));
        if (i < 0)
            return false;
        engine.Rows[std::size_t(i)].Prop->Text = text;
        return engine.ApplyInspectorValue(i);
    }
    TestCanvas canvas;
    FakeHistory history;
    TInspectorEngine engine;
};

TEST_F(InspEngineTest, MixedSelectionListsOnlyCommonPropertiesInCatalogueOrder)
{
    // A catalogue file gives the order "Без сортировки" follows.
    std::vector<TPropCompName> props = PropCaptions;
    // The saved order is the reverse of the loaded one, so the order check below cannot pass on
    // the default catalogue. The reset drops the captions in memory so that the next load has to
    // take them from the file.
    std::reverse(props.begin(), props.end());
    ASSERT_TRUE(SavePropCaptions(props));
    ResetPropCatalogue();
    LoadPropCaptions();
    TMyControl *breaker = canvas.Add(210);
    TMyControl *text = canvas.Add(94, 200, 40);
    select({breaker, text});
    engine.SortMode = psmUnsorted;
    build();
    ASSERT_FALSE(engine.Rows.empty());
    // UserID has to grow strictly from row to row, which rules out a repeated row as well as a
    // wrong order. Starting at -1 lets the first row have UserID 0.
    int lastUser = -1;
    for (const TInspRow &r : engine.Rows) {
        const QString name = PropNameOfCaption(r.Caption);
        EXPECT_TRUE(breaker->ClassType()->FindProperty(name)) << name.toStdString();
        EXPECT_TRUE(text->ClassType()->FindProperty(name)) << name.toStdString();
        EXPECT_GT(r.Prop->UserID, lastUser) << "catalogue order";
        lastUser = r.Prop->UserID;
    }
    for (const char *never : {"Shape", "KadrGo", "TMA", "Text", "NColor1"})
        EXPECT_EQ(row(never), nullptr) << never;
    EXPECT_NE(row("MyLevel"), nullptr);
    EXPECT_NE(row("Left"), nullptr);
    EXPECT_EQ(engine.KindCombo.size(), 2);
}

TEST_F(InspEngineTest, OneKindKeepsShapeAndOneElementKeepsTheAddress)
{
    TMyControl *a = canvas.Add(210);
    select({a});
    build();
    EXPECT_NE(row("Shape"), nullptr);
    EXPECT_NE(row("TMA"), nullptr);
    EXPECT_EQ(engine.MyControlName, a->KindLabel());
    TMyControl *b = canvas.Add(210, 100, 40);
    // The first element is still selected, so this build sees two elements of one kind. Shape
    // stays because the kind is the same, while TMA is listed for a single element only.
    select({b});
    build();
    EXPECT_NE(row("Shape"), nullptr);
    EXPECT_EQ(row("TMA"), nullptr);
}

TEST_F(InspEngineTest, ValueAppliedToAllIsOneRecordAndUndoRestoresEveryElement)
{
    auto *a = static_cast<TMyControlComp *>(canvas.Add(210));
    auto *b = static_cast<TMyControlComp *>(canvas.Add(210, 100, 40));
    // Different starting values serve twice: the row has no common value to show and stays empty,
    // and undo has to give 3 and 5 back to the right elements instead of one value to both.
    a->SetNColor1(3);
    b->SetNColor1(5);
    select({a, b});
    build();
    ASSERT_NE(row("NColor1"), nullptr);
    EXPECT_EQ(row("NColor1")->Text, QString()) << "values differ";
    ASSERT_TRUE(apply("NColor1", ElementColorList->Strings(4)));
    EXPECT_EQ(a->NColor1(), 4);
    EXPECT_EQ(b->NColor1(), 4);
    ASSERT_EQ(history.Props.size(), 1u);
    EXPECT_EQ(history.Props[0].NameEng, QStringLiteral("NColor1"));
    // One edit makes one record however many elements it touches, and the record keeps an old
    // value for each of them.
    EXPECT_EQ(history.Props[0].Old.size(), 2u);
    EXPECT_EQ(row("NColor1")->Text, ElementColorList->Strings(4)) << "values shown again after the edit";
    history.UndoLastProp();
    EXPECT_EQ(a->NColor1(), 3);
    EXPECT_EQ(b->NColor1(), 5);
}

// One line of the table below: a fresh element of Kind gets Typed in the row of Property. Expected
// is compared only when Accepted is true; after a refusal the property has to equal what it held
// before.
struct TypedCase {
    const char *What;
    int Kind;
    const char *Property;
    QString Typed;
    bool Accepted;
    QString Expected; // the property value as text afterwards
};

TEST_F(InspEngineTest, TypedValuesAreReadByTheirRowsRules)
{
    // Typed is the row's text and Expected the stored value, so the two often differ: a caption
    // such as "Внутри П" is stored as 4, "Нет" as 0, "$10" is read in base 16 as 16, and 0 typed
    // into Left reads back as -4.
    const TypedCase cases[] = {
        {"decimal comma", 440, "OwnValue", QStringLiteral("12,5"), true, QStringLiteral("12.5")},
        {"decimal point", 440, "OwnValue", QStringLiteral("12.5"), true, QStringLiteral("12.5")},
        {"letters in a number", 440, "OwnValue", QStringLiteral("abc"), false, QStringLiteral("0")},
        {"Boolean No", 210, "TxtVisible", QStringLiteral("Нет"), true, QStringLiteral("0")},
        {"Boolean Yes", 210, "TxtVisible", QStringLiteral("Да"), true, QStringLiteral("1")},
        {"four circles refused", 155, "CircleCount", QStringLiteral("4"), false, QString()},
        {"two circles", 155, "CircleCount", QStringLiteral("2"), true, QStringLiteral("2")},
        {"zero into Left", 210, "Left", QStringLiteral("0"), true, QStringLiteral("-4")},
        {"empty hint", 210, "MyHint", QString(), true, QString()},
        {"enumeration caption", 210, "AlignText", QStringLiteral("Внутри П"), true, QStringLiteral("4")},
        {"layer outside the list", 210, "MyLevel", QStringLiteral("Нет такого"), false, QStringLiteral("1")},
        {"hexadecimal integer", 210, "Voltage", QStringLiteral("$10"), true, QStringLiteral("16")},
    };
    for (const TypedCase &c : cases) {
        // Elements of earlier cases stay on the canvas but leave the selection, so each case edits
        // exactly one element.
        sel()->Clear();
        TMyControl *e = canvas.Add(c.Kind);
        // The hint starts filled so that the "empty hint" case is a real change and leaves its one
        // record.
        e->SetMyHint(QStringLiteral("было"));
        select({e});
        build();
        history.Props.clear();
        // A new answerer for each case keeps the count of questions to this case alone.
        TScriptedAnswerer answers;
        const TPropInfo *p = e->ClassType()->FindProperty(QString::fromLatin1(c.Property));
        ASSERT_NE(p, nullptr) << c.What;
        const QString before = GetPropValue(e, *p).toString();
        EXPECT_EQ(apply(c.Property, c.Typed), c.Accepted) << c.What;
        if (c.Accepted) {
            EXPECT_EQ(GetPropValue(e, *p).toString(), c.Expected) << c.What;
            EXPECT_EQ(history.Props.size(), 1u) << c.What;
        } else {
            EXPECT_EQ(GetPropValue(e, *p).toString(), before) << c.What;
            EXPECT_TRUE(history.Props.empty()) << c.What << ": no record for a refused value";
            ASSERT_EQ(answers.Asked().size(), 1u) << c.What;
            EXPECT_TRUE(
                answers.LastAsked().Text.startsWith(QStringLiteral("Задано неверное значение свойства \"")))
                << c.What;
        }
    }
}

// A picture size of no pixels is ignored as the element's setter ignores it:
// no message, no record, the row shows the size again. A size of some pixels
// is taken.
TEST_F(InspEngineTest, APictureSizeOfNoPixelsChangesNothingWithoutAWord)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    auto *b = static_cast<TMyComponent *>(canvas.Add(210, 100, 40));
    select({a, b});
    build();
    const int w = a->PctWidth(), h = a->PctHeight();
    // Both elements need the same width, otherwise the row would be empty for differing values and
    // could not show w again.
    ASSERT_EQ(b->PctWidth(), w);
    for (const char *property : {"PctWidth", "PctHeight"})
        for (const char *typed : {"0", "-5"}) {
            SCOPED_TRACE(std::string(property) + " " + typed);
            ASSERT_NE(row(property), nullptr);
            history.Props.clear();
            TScriptedAnswerer answers;
            // The result is true although nothing changes: zero and negative sizes count as
            // handled, not as refused, so no dialog appears.
            EXPECT_TRUE(apply(property, QString::fromLatin1(typed)));
            EXPECT_TRUE(answers.Asked().empty());
            EXPECT_TRUE(history.Props.empty());
            for (TMyComponent *e : {a, b}) {
                EXPECT_EQ(e->PctWidth(), w);
                EXPECT_EQ(e->PctHeight(), h);
            }
            // The fourth letter tells the two names apart: W in PctWidth, H in PctHeight.
            EXPECT_EQ(row(property)->Text, QString::number(property[3] == 'W' ? w : h));
        }
    TScriptedAnswerer answers;
    ASSERT_TRUE(apply("PctWidth", QStringLiteral("3")));
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_EQ(a->PctWidth(), 3);
    EXPECT_EQ(b->PctWidth(), 3);
}

TEST_F(InspEngineTest, CaptionRuleEditsManyCaptions)
{
    // A # in the typed text stands for the old caption: "1" with "ТП-#" gives "ТП-1". A # in the
    // old caption marks where the typed text goes: "Ф#1" with "5" gives "Ф51". With both, the old
    // mark wins and the typed one vanishes, so "А#Б" gives "ФАБ1". Without any #, the typed text
    // replaces the caption.
    struct Case {
        const char *Old;
        const char *Typed;
        const char *New;
    } cases[] = {{"1", "ТП-#", "ТП-1"},
                 {"2", "ТП-#", "ТП-2"},
                 {"Ф#1", "5", "Ф51"},
                 {"Ф#1", "А#Б", "ФАБ1"},
                 {"старый", "новый", "новый"}};
    for (const Case &c : cases) {
        sel()->Clear();
        auto *e = static_cast<TMyComponent *>(canvas.Add(210));
        e->SetText(QString::fromUtf8(c.Old));
        select({e});
        build();
        ASSERT_TRUE(apply("Text", QString::fromUtf8(c.Typed)));
        EXPECT_EQ(e->Text(), QString::fromUtf8(c.New)) << c.Old << " + " << c.Typed;
    }
}

TEST_F(InspEngineTest, ShowsLayersBeyondTheListAndMetricPositions)
{
    TMyControl *e = canvas.Add(10, 40, 12);
    e->SetMyLevel(7);
    select({e});
    // Metric positions are a quarter of the pixels here: Left 40 shows as 10 and Top 12 as 3. The
    // mode is set before the build, which writes the row texts.
    engine.Metric = true;
    build({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
           QStringLiteral("5")});
    EXPECT_EQ(row("MyLevel")->Text, QStringLiteral("[7] Нет в списке"));
    EXPECT_EQ(row("Left")->Text, QStringLiteral("10"));
    EXPECT_EQ(row("Top")->Text, QStringLiteral("3"));
    // Typing the shown value back must not move the element: 10 becomes 40 pixels again. Typing 20
    // gives 80.
    ASSERT_TRUE(apply("Left", QStringLiteral("10")));
    EXPECT_EQ(e->Left(), 40);
    ASSERT_TRUE(apply("Left", QStringLiteral("20")));
    EXPECT_EQ(e->Left(), 80);
    EXPECT_EQ(history.Props.back().NewValue.toLongLong(), 80) << "the record keeps pixels";
}

TEST_F(InspEngineTest, FiltersNarrowAndWidenTheSelection)
{
    auto *a = static_cast<TMyControlComp *>(canvas.Add(210));
    auto *b = static_cast<TMyControlComp *>(canvas.Add(210, 100, 40));
    auto *c = static_cast<TMyControlComp *>(canvas.Add(210, 200, 40));
    a->SetNColor1(2);
    b->SetNColor1(3);
    c->SetNColor1(2);
    int told = -1;
    // The callback receives the size of the new selection. The start value of -1 shows whether it
    // was called at all.
    engine.SelectAction = [&told](int n) { told = n; };
    select({a, b});
    build();
    // In the filter modes the same apply call changes the selection instead of the property. Keep
    // drops b, whose colour is 3; add later brings in c from the canvas because its colour is 2,
    // and leaves b out.
    engine.Mode = imFilterKeep;
    ASSERT_TRUE(apply("NColor1", ElementColorList->Strings(2)));
    EXPECT_EQ(sel()->Count(), 1);
    EXPECT_TRUE(sel()->Contains(a));
    EXPECT_FALSE(b->Select());
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(history.Props.empty()) << "filters change nothing";
    engine.Mode = imFilterAdd;
    ASSERT_TRUE(apply("NColor1", ElementColorList->Strings(2)));
    EXPECT_EQ(sel()->Count(), 2);
    EXPECT_TRUE(sel()->Contains(c));
    EXPECT_EQ(b->NColor1(), 3);
}

TEST_F(InspEngineTest, KindFiltersKeepOrDropOneKindAndAllRestores)
{
    TMyControl *a = canvas.Add(210);
    TMyControl *t = canvas.Add(94, 200, 40);
    TMyControl *b = canvas.Add(210, 100, 40);
    select({a, t, b});
    build();
    engine.KeepKindInSelection(t->KindLabel());
    EXPECT_EQ(sel()->Count(), 1);
    EXPECT_TRUE(sel()->Contains(t));
    // After narrowing, the previous selection is held in ListOfSelectOld, and that makes the
    // rebuilt combo offer AllKindsItem. Choosing it brings the three elements back and empties the
    // old list.
    build();
    EXPECT_EQ(engine.KindCombo, (QStringList{t->KindLabel(), AllKindsItem}));
    engine.KeepKindInSelection(AllKindsItem);
    EXPECT_EQ(sel()->Count(), 3);
    EXPECT_EQ(canvas.box->ListOfSelectOld->Count(), 0);
    // The label is passed in upper case to show that kinds are matched without regard to case.
    engine.RemoveKindFromSelection(a->KindLabel().toUpper());
    EXPECT_EQ(sel()->Count(), 1);
    EXPECT_FALSE(a->Select());
}

TEST_F(InspEngineTest, OrientationRuleTurnsAboutTheCentre)
{
    TMyControl *l = canvas.Add(20);
    l->SetShapeValue(0);
    auto *c = static_cast<TMyComponent *>(l);
    // A picture of 40 by 2 has its centre at x + 20, y + 1. Turned, it starts at 20 - 1 = 19
    // across and 1 - 20 = -19 down. The old thickness of 2 sets the left edge, not the bus
    // thickness of 5 that the width then takes.
    c->SetPictBounds(c->PctLeft(), c->PctTop(), 40, 2);
    const int x = l->Left() + c->PctLeft(), y = l->Top() + c->PctTop();
    EXPECT_EQ(AdjustBoundsForOrientation(3, false, l), hvVertical);
    EXPECT_EQ(c->PctWidth(), 5) << "a line turned into a bus takes the bus thickness";
    EXPECT_EQ(c->PctHeight(), 40);
    EXPECT_EQ(l->Left() + c->PctLeft(), x + 19);
    EXPECT_EQ(l->Top() + c->PctTop(), y - 19);
}

TEST_F(InspEngineTest, LiveStateTextSetsKnownStates)
{
    auto *live = static_cast<TMyCompLive *>(canvas.Add(210));
    // Blanks around a name and its case do not matter, and an unknown name is passed over.
    // clsVisible is expected although the text does not name it; blank text, further down, clears
    // every state including that one.
    ApplyLiveStateText(live, QStringLiteral(" clsHand , CLSNOTNORM, nonsense"));
    EXPECT_TRUE(live->clState().contains(clsVisible));
    EXPECT_TRUE(live->clState().contains(clsHand));
    EXPECT_TRUE(live->clState().contains(clsNotNorm));
    EXPECT_FALSE(live->clState().contains(clsChanged));
    ApplyLiveStateText(live, QStringLiteral("  "));
    EXPECT_TRUE(live->clState().toInt() == 0);
}

} // namespace
