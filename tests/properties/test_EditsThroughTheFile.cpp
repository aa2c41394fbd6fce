// Edits made through the property dialogs and the group inspector, saved,
// read back and undone and redone through the editor's own history: each is
// compared through the scheme stream, so nothing but the edit may differ.

#include "CatalogueFolderTest.h"
#include "InspHistory.h"
#include "PropertiesTestSupport.h"

#include "elements/model/MyControl_Stream.h"
#include "foundation/VexDialogs.h"
#include "platform/vcl/Streaming.h"
#include "properties/EdMyComp.h"
#include "properties/EdObjs.h"
#include "properties/InspEngine.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

// Lists of property names read as text in failures.
inline void PrintTo(const QStringList &List, std::ostream *Out)
{
    *Out << '{' << List.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace
{

// The resource name is the same on each call, so two snapshots can only differ in what the
// component itself wrote.
QByteArray streamOf(TComponent *Box)
{
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), Box);
    return s.Bytes();
}

// The text form: "N.Property" -> value lines, per element in order. The
// canvas's own lines (its scroll ranges follow the elements) are left out.
std::map<QString, QString> propertiesOf(const QByteArray &Bytes)
{
    // Converts the binary resource to text and walks its lines. Keys carry the element's number:
    // "Top = 60" under the second element gives eq = 3, key "2.Top" and value "60".
    TMemoryStream in, text;
    in.SetBytes(Bytes);
    ObjectResourceToText(&in, &text);
    std::map<QString, QString> m;
    // Starts at -1 so that the first header, the canvas, becomes 0 and its first element 1.
    // Everything read while the number is below 1 is skipped, which is how the canvas's own lines
    // drop out.
    int object = -1;
    QString last;
    for (const QString &raw : QString::fromUtf8(text.Bytes()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("object ")) || line.startsWith(QLatin1String("inherited "))) {
            ++object;
            // Without this, a line without " = " that comes straight after a header would be added
            // to the last property of the element before.
            last.clear();
            continue;
        }
        // Only the first " = " splits the line, so a value that contains the same characters stays
        // whole.
        const int eq = line.indexOf(QLatin1String(" = "));
        if (object < 1)
            continue;
        // A line without " = " continues the property before it, so lists and binary data over
        // several lines are compared in full. The closing "end" of an element lands there too.
        if (eq > 0) {
            last = QString::number(object) + QLatin1Char('.') + line.left(eq);
            m[last] = line.mid(eq + 3);
        } else if (!last.isEmpty())
            m[last] += QLatin1Char('\n') + line;
    }
    return m;
}

// The properties (without the element's number) whose lines differ.
QStringList differing(const QByteArray &A, const QByteArray &B)
{
    // An empty result means that both streams hold the same elements' properties with the same
    // values. The first loop finds changed keys and those missing from B, the second those missing
    // from A. The canvas's own lines are already gone, so a change there goes unnoticed here.
    const auto a = propertiesOf(A), b = propertiesOf(B);
    QStringList r;
    const auto add = [&r](const QString &key) {
        // Cuts at the first dot only: "2.Font.Color" becomes "Font.Color". The same property
        // changed on several elements is therefore listed once.
        const QString name = key.mid(key.indexOf(QLatin1Char('.')) + 1);
        if (!r.contains(name))
            r << name;
    };
    for (const auto &[k, v] : a)
        if (auto it = b.find(k); it == b.end() || it->second != v)
            add(k);
    for (const auto &[k, v] : b)
        if (a.find(k) == a.end())
            add(k);
    // Sorted by name, so that a test can compare with a fixed list whatever the order of the
    // elements.
    r.sort();
    return r;
}

// Fixture with one canvas, one history and both ways of editing: dialogs get their surroundings
// through ctx, the inspector through engine. Tests take a stream before and after an edit and hand
// the pair to expectUndoRedo.
class EditsThroughTheFile : public CatalogueFolderTest
{
protected:
    static void SetUpTestSuite() { registerForPropertyTests(); }
    void SetUp() override
    {
        CatalogueFolderTest::SetUp();
        // rowOf finds rows by caption, so the captions have to be loaded before a test looks for
        // one.
        LoadPropCaptions();
        layers.addItems({QStringLiteral("Слой 1"), QStringLiteral("Слой 2")});
        ctx.Layers = &layers;
        // Dialogs and inspector record into the same history, so their steps undo in one common
        // order; the tests that mix the two depend on it.
        ctx.History = &history;
        engine.History = &history;
        engine.ShowAll = true;
    }
    void TearDown() override
    {
        // The selection and the rows are emptied while the canvas and its elements still exist;
        // the fixture's members are destroyed only after TearDown has returned.
        canvas.box->ListOfSelect->Clear();
        engine.ClearItems();
        CatalogueFolderTest::TearDown();
    }
    // Saved and read back: no question is asked and the scheme writes the same.
    void expectReopens(const QByteArray &Saved)
    {
        // Created before the read so that it is in place for any question the reading asks; the
        // check below wants none.
        TScriptedAnswerer answers;
        TMSB back(nullptr);
        TMyMemoryStream s;
        s.SetBytes(Saved);
        s.MyReadComponentRes(&back);
        EXPECT_TRUE(answers.Asked().empty())
            << (answers.Asked().empty() ? std::string() : answers.Asked().front().Text.toStdString());
        // The copy is written out again and compared with the bytes it was read from, so a value
        // lost or altered on either way shows up by its property name.
        EXPECT_EQ(differing(streamOf(&back), Saved), QStringList());
    }
    // Undo gives back Before, redo After, through the real history.
    void expectUndoRedo(const QByteArray &Before, const QByteArray &After)
    {
        // The edit must be the newest step and the canvas must stand at After. The helper ends on
        // the redo, so the canvas is at After again when it returns. A failed ASSERT leaves only
        // this helper, not the calling test.
        ASSERT_TRUE(history.Hist.Undo());
        EXPECT_EQ(differing(streamOf(canvas.box.get()), Before), QStringList()) << "undo";
        ASSERT_TRUE(history.Hist.Redo());
        EXPECT_EQ(differing(streamOf(canvas.box.get()), After), QStringList()) << "redo";
    }
    // Marks each element and enters it in the canvas's list, then builds the inspector rows anew.
    // Row numbers taken before a call may no longer fit, which is why tests look rows up again
    // with rowOf.
    void select(const QList<TMyControl *> &Elements)
    {
        canvas.box->ListOfSelect->Clear();
        for (TMyControl *e : Elements) {
            e->SetSelect(true);
            canvas.box->ListOfSelect->SetSel(e, true);
        }
        engine.BuildInspectorItems(canvas.box->ListOfSelectOld.get(), canvas.box->ListOfSelect.get(),
                                   {QStringLiteral("Слой 1"), QStringLiteral("Слой 2")});
    }
    // Negative when the present selection has no such row; several tests rely on that to show that
    // a property is not offered.
    int rowOf(const char *Property) const
    {
        return engine.IndexOfCaption(PropCaptionOf(QString::fromLatin1(Property)));
    }
    // False means either that there is no row or that the engine refused the text. Tests that need
    // the difference check rowOf first or count the questions asked.
    bool apply(const char *Property, const QString &Text)
    {
        const int i = rowOf(Property);
        if (i < 0)
            return false;
        engine.Rows[std::size_t(i)].Prop->Text = Text;
        return engine.ApplyInspectorValue(i);
    }
    TestCanvas canvas;
    QComboBox layers;
    // Built from canvas.box, so canvas has to stay declared above it: members are initialised in
    // the order of declaration.
    EditorHistory history{canvas.box.get()};
    TEditorContext ctx;
    TInspectorEngine engine;
};

// Runs once for each kind that has a dialog. The element is added before the base stream is taken,
// so only the dialog's work is compared.
TEST_F(EditsThroughTheFile, EveryDialogAppliedUnchangedAndWithOneChangeSurvivesSaveUndoAndRedo)
{
    for (int tag : TEdObjsForm::EditorTags()) {
        SCOPED_TRACE(tag);
        TMyControl *e = canvas.Add(tag, 40 + tag, 60);
        ASSERT_NE(e, nullptr);
        const QByteArray base = streamOf(canvas.box.get());

        const int steps = history.Steps();
        std::unique_ptr<TEdObjsForm> f = TEdObjsForm::CreateEd(nullptr, e, ctx);
        ASSERT_NE(f, nullptr);
        f->bbSaveClick();
        f.reset();
        // Two separate checks: the stream shows a value altered by merely opening and applying,
        // the step count shows an empty step recorded although nothing changed.
        EXPECT_EQ(differing(streamOf(canvas.box.get()), base), QStringList()) << "unchanged apply";
        EXPECT_EQ(history.Steps(), steps) << "an apply that changes nothing is no step";

        f = TEdObjsForm::CreateEd(nullptr, e, ctx);
        // The change is relative to the value shown, so it differs from the present position
        // whatever that is for this kind.
        f->seY->setValue(f->seY->value() + 8);
        f->bbSaveClick();
        f.reset();
        const QByteArray moved = streamOf(canvas.box.get());
        EXPECT_EQ(differing(moved, base), QStringList{QStringLiteral("Top")});
        expectReopens(moved);
        expectUndoRedo(base, moved);
        // expectUndoRedo leaves the move redone; this takes it back before the element is freed
        // and the next kind has its turn.
        history.Hist.Undo();
        e->Free();
    }
}

// A dialog's change is a step of its own: undoing an earlier step of the same
// element and redoing it again gives back what the dialog made, not the
// element as the earlier step left it.
TEST_F(EditsThroughTheFile, UndoingAndRedoingPastADialogKeepsWhatTheDialogMade)
{
    TMyControl *e = canvas.Add(210, 60, 60);
    select({e});
    // The row's own list supplies a valid colour text. More than four entries are required, which
    // covers index 2 used for the inspector's step.
    const int row = rowOf("NColor1");
    ASSERT_GE(row, 0);
    const QStringList colours = engine.Rows[std::size_t(row)].Prop->cb;
    ASSERT_GT(colours.size(), 4);
    ASSERT_TRUE(apply("NColor1", colours.at(2)));
    std::unique_ptr<TEdObjsForm> f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    // Second step on the same element, made by the dialog. The cast is unchecked and holds only
    // while kind 210 is edited by TEdMyCompForm.
    static_cast<TEdMyCompForm *>(f.get())->cbColor->setCurrentIndex(4);
    f->bbSaveClick();
    f.reset();
    const QByteArray made = streamOf(canvas.box.get());
    // Undo returns false when nothing is left, so the empty loops go back through all steps and
    // then forward through all of them. The end state must be the dialog's, not the inspector's
    // colour from the step before.
    while (history.Hist.Undo()) {
    }
    while (history.Hist.Redo()) {
    }
    EXPECT_EQ(differing(streamOf(canvas.box.get()), made), QStringList());
}

// "Применить" pressed without a change is no step: the next undo takes back
// the step before it. A change made by the dialog is its own step.
TEST_F(EditsThroughTheFile, AnApplyThatChangesNothingLeavesTheUndoToTheStepBefore)
{
    TMyControl *e = canvas.Add(210, 60, 60);
    select({e});
    const QByteArray base = streamOf(canvas.box.get());
    ASSERT_TRUE(apply("Text", QStringLiteral("Ф-7")));
    const QByteArray named = streamOf(canvas.box.get());
    ASSERT_NE(differing(named, base), QStringList());
    // Presses the real button instead of calling bbSaveClick. The lambda returns nothing because
    // ASSERT macros need a void function, and a failure in it leaves only the lambda.
    const auto applyByClick = [&](const std::function<void(TEdObjsForm *)> &Edit) {
        std::unique_ptr<TEdObjsForm> f = TEdObjsForm::CreateEd(nullptr, e, ctx);
        ASSERT_NE(f, nullptr);
        Edit(f.get());
        // The form has a window handle to click on only once its native window exists, so it is
        // shown and waited for first.
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        // The click goes to the window, so the button's centre is converted to the form's
        // coordinates. The Accepted result below confirms that the click took effect.
        QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {},
                          f->bbSave->mapTo(f.get(), f->bbSave->rect().center()));
        EXPECT_EQ(f->result(), int(QDialog::Accepted));
    };
    applyByClick([](TEdObjsForm *) {});
    EXPECT_EQ(differing(streamOf(canvas.box.get()), named), QStringList());
    // Had the unchanged apply left an empty step, the first undo would still show the new text and
    // differ from base.
    expectUndoRedo(base, named);

    applyByClick([](TEdObjsForm *f) { f->seY->setValue(f->seY->value() + 8); });
    const QByteArray moved = streamOf(canvas.box.get());
    EXPECT_EQ(differing(moved, named), QStringList{QStringLiteral("Top")});
    expectUndoRedo(named, moved);
}

// Each case forces a value into the element, opens and applies the dialog untouched, and expects
// the value to be still there.
TEST_F(EditsThroughTheFile, DialogsShowAndKeepStoredValuesBeyondTheirControls)
{
    // Values a file may hold that the dialog's controls do not offer: an
    // unchanged apply keeps them, none crashes the dialog.
    struct Case {
        int Tag;
        const char *Property;
        int Value;
        bool Readable; // the file can hold it
    } cases[] = {{15, "Size", 150, true},      {440, "FrameSize", 15, true}, {171, "PenWidth", 150, true},
                 {210, "Alignment", 9, false}, {440, "BVShape", 9, false},   {440, "BVStyle", 7, false},
                 {232, "OnOffType", 9, false}, {210, "AlignText", 9, false}, {210, "Shape", 9, false},
                 {171, "Direction", 9, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Property) + " of " + std::to_string(c.Tag));
        TMyControl *e = canvas.Add(c.Tag);
        const TPropInfo *p = e->ClassType()->FindProperty(QString::fromLatin1(c.Property));
        ASSERT_NE(p, nullptr);
        // A refusal by exception is allowed here; the value read back decides. For 210 "Alignment"
        // = 9 the registry throws EPropertyError, the value stays as it was, and the case ends at
        // the continue below.
        try {
            SetPropValue(e, *p, c.Value); // as a file of another installation may give it
        } catch (const EPropertyError &) {
        }
        if (GetPropValue(e, *p).toInt() != c.Value) {
            e->Free();
            continue; // the element itself refuses it
        }
        // Values the file cannot hold are checked on the element alone, so no stream is taken for
        // them.
        const QByteArray base = c.Readable ? streamOf(canvas.box.get()) : QByteArray();
        std::unique_ptr<TEdObjsForm> f = TEdObjsForm::CreateEd(nullptr, e, ctx);
        ASSERT_NE(f, nullptr);
        f->bbSaveClick();
        f.reset();
        EXPECT_EQ(GetPropValue(e, *p).toInt(), c.Value);
        if (c.Readable) {
            EXPECT_EQ(differing(streamOf(canvas.box.get()), base), QStringList());
        }
        e->Free();
    }
}

TEST_F(EditsThroughTheFile, PositionsStopWhereTheFileStops)
{
    TMyControl *e = canvas.Add(210);
    std::unique_ptr<TEdObjsForm> f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    // Only 7 below the largest 32-bit int. The spin box cuts it to its own maximum, which must
    // equal MaxStreamCoord so that the saved position can be read back.
    f->seX->setValue(2147483640);
    EXPECT_EQ(f->seX->value(), MaxStreamCoord);
    f->bbSaveClick();
    f.reset();
    expectReopens(streamOf(canvas.box.get()));

    // The inspector refuses what the file cannot hold, before any change.
    select({e});
    const QByteArray before = streamOf(canvas.box.get());
    const int steps = history.Steps();
    for (const char *property : {"Left", "Top", "Width", "Height"}) {
        // A new answerer for each property, so the count of one belongs to this refusal. It also
        // proves that the row was found, since apply returns false without a question when there
        // is none.
        TScriptedAnswerer answers;
        EXPECT_FALSE(apply(property, QString::number(2 * MaxStreamCoord))) << property;
        EXPECT_EQ(answers.Asked().size(), 1u) << property;
    }
    EXPECT_EQ(differing(streamOf(canvas.box.get()), before), QStringList());
    EXPECT_EQ(history.Steps(), steps);
}

// Covers three levels: which rows a mixed selection offers, what the inspector accepts in them,
// and what SetPropValue accepts when called directly.
TEST_F(EditsThroughTheFile, EnumerationRowsTakeOnlyTheirMembers)
{
    auto *figure = canvas.Add(171);
    auto *line = canvas.Add(15, 200, 60);
    auto *breaker = canvas.Add(210, 300, 60);

    // Two kinds whose row means two different enumerations: no row.
    select({figure, line});
    EXPECT_LT(rowOf("Appointment"), 0);
    select({figure});
    EXPECT_GE(rowOf("Appointment"), 0);

    // Both kinds share these three rows, so a refused value must leave both elements untouched and
    // record no step.
    select({breaker, figure});
    const QByteArray before = streamOf(canvas.box.get());
    const int steps = history.Steps();
    for (const char *property : {"Alignment", "AlignText", "AlignPosition"}) {
        TScriptedAnswerer answers;
        ASSERT_GE(rowOf(property), 0) << property;
        EXPECT_FALSE(apply(property, QStringLiteral("9"))) << property;
        EXPECT_EQ(answers.Asked().size(), 1u) << property;
        // Below the range as well as above it. The questions were counted before this line, so the
        // count concerns the "9" only.
        EXPECT_FALSE(apply(property, QStringLiteral("-1"))) << property;
    }
    EXPECT_EQ(differing(streamOf(canvas.box.get()), before), QStringList());
    EXPECT_EQ(history.Steps(), steps);

    // Every caller of the registry is refused, the value stays.
    const TPropInfo *p = breaker->ClassType()->FindProperty(QStringLiteral("Alignment"));
    // The number and the text form are both tried, as each could reach the property by its own
    // conversion. A valid member, 2, is then accepted to show that the refusal is not general.
    EXPECT_THROW(SetPropValue(breaker, *p, 9), EPropertyError);
    EXPECT_THROW(SetPropValue(breaker, *p, QStringLiteral("9")), EPropertyError);
    EXPECT_NO_THROW(SetPropValue(breaker, *p, 2));
    EXPECT_EQ(GetPropValue(breaker, *p).toInt(), 2);
    const TPropInfo *left = breaker->ClassType()->FindProperty(QStringLiteral("Left"));
    // The first value past the limit at which the dialog's spin box stops.
    EXPECT_THROW(SetPropValue(breaker, *left, MaxStreamCoord + 1), EPropertyError);
}

// Puts one element of each kind that can be created on the canvas and selects them together, so
// the rows are those of a very mixed selection.
TEST_F(EditsThroughTheFile, InspectorRowsOnEveryKindSurviveSaveUndoAndRedo)
{
    QList<TMyControl *> all;
    // Numbers without a class, and kinds for which Add gives nothing, are passed over. The step
    // follows the elements made, not the tag: the first is placed at 20, the second at 23.
    for (int tag = 1; tag < 1000; ++tag)
        if (GetClassByKind(tag))
            if (TMyControl *e = canvas.Add(tag, 20 + 3 * all.size(), 80))
                all << e;
    ASSERT_GT(all.size(), 20);
    select(all);
    ASSERT_FALSE(engine.Rows.empty());
    const QByteArray base = streamOf(canvas.box.get());

    // Each row given back its own shown value changes nothing.
    QStringList rows;
    for (std::size_t i = 0; i < engine.Rows.size(); ++i) {
        TProp *p = engine.Rows[i].Prop.get();
        // Skips rows without a property, with no text shown, or not stored, and those edited as a
        // font or picture.
        if (!p || p->Text.isEmpty() || p->MyKind == tkNoStored || p->Editor == peFont ||
            p->Editor == pePicture)
            continue;
        const QString caption = engine.Rows[i].Caption;
        const int at = engine.IndexOfCaption(caption);
        rows << caption;
        EXPECT_TRUE(engine.ApplyInspectorValue(at)) << caption.toStdString();
        // Compared after each row rather than once at the end, so a failure names the row that
        // caused it.
        EXPECT_EQ(differing(streamOf(canvas.box.get()), base), QStringList()) << caption.toStdString();
    }
    // Guards against a loop that skipped every row and so checked nothing.
    EXPECT_FALSE(rows.isEmpty());

    // One change: only that property differs, and it reads back.
    ASSERT_TRUE(apply("Top", QStringLiteral("300")));
    const QByteArray moved = streamOf(canvas.box.get());
    // All selected elements receive the value, yet "Top" appears once because differing drops the
    // element numbers.
    EXPECT_EQ(differing(moved, base), QStringList{QStringLiteral("Top")});
    expectReopens(moved);
    expectUndoRedo(base, moved);
}

// One typed text gives the two elements different results: "ТП-#" becomes "ТП-1" on a and "ТП-2"
// on b. Redo must therefore bring back each element's own text, not a shared one.
TEST_F(EditsThroughTheFile, RedoGivesEachElementWhatItReceived)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    auto *b = static_cast<TMyComponent *>(canvas.Add(210, 200, 40));
    a->SetText(QStringLiteral("1"));
    b->SetText(QStringLiteral("2"));
    select({a, b});
    const QByteArray before = streamOf(canvas.box.get());
    ASSERT_TRUE(apply("Text", QStringLiteral("ТП-#")));
    const QByteArray after = streamOf(canvas.box.get());
    EXPECT_EQ(differing(after, before), QStringList{QStringLiteral("Text")});
    expectUndoRedo(before, after);
    EXPECT_EQ(a->Text(), QStringLiteral("ТП-1"));
    EXPECT_EQ(b->Text(), QStringLiteral("ТП-2"));

    // The state set is no part of the file: compared on the elements.
    auto *live = dynamic_cast<TMyCompLive *>(a);
    ASSERT_NE(live, nullptr);
    const TSetCompLiveState old = live->clState();
    ASSERT_TRUE(apply("clState", QStringLiteral("clsHand, clsRegl")));
    // The set received is more than what was typed: clsVisible is in it although the text names
    // only clsHand and clsRegl. Redo is compared with this set, not with the typed one.
    const TSetCompLiveState received = live->clState();
    EXPECT_TRUE(received.contains(clsVisible));
    EXPECT_TRUE(received.contains(clsHand));
    ASSERT_TRUE(history.Hist.Undo());
    EXPECT_TRUE(live->clState() == old);
    ASSERT_TRUE(history.Hist.Redo());
    EXPECT_TRUE(live->clState() == received);
}

// The dialog's colour box changes NColor1, while Color is a separate value. It is set to red
// beforehand so that an undo or redo writing the wrong one of the two would show.
TEST_F(EditsThroughTheFile, PolylineDialogUndoKeepsTheLinesOwnColour)
{
    TMyControl *line = canvas.Add(15);
    line->SetColor(clRed);
    const QByteArray before = streamOf(canvas.box.get());
    std::unique_ptr<TEdObjsForm> f = TEdObjsForm::CreateEd(nullptr, line, ctx);
    // Found by object name, so the test needs no knowledge of the form's class; a renamed control
    // gives null and stops the test here.
    auto *colour = f->findChild<QComboBox *>(QStringLiteral("cbColor"));
    ASSERT_NE(colour, nullptr);
    ASSERT_GT(colour->count(), 3);
    colour->setCurrentIndex(3);
    f->bbSaveClick();
    f.reset();
    const QByteArray after = streamOf(canvas.box.get());
    EXPECT_EQ(differing(after, before), QStringList{QStringLiteral("NColor1")});
    expectUndoRedo(before, after);
    EXPECT_EQ(line->Color(), clRed);
}

// The row is offered for a single element only, and a number held by another element is refused
// with one question, leaving both numbers as they were.
TEST_F(EditsThroughTheFile, TopologyNumberStaysWithOneElement)
{
    auto *a = static_cast<TMyComponent *>(canvas.Add(210));
    auto *b = static_cast<TMyComponent *>(canvas.Add(210, 200, 40));
    a->SetURI(1);
    b->SetURI(2);
    ASSERT_EQ(a->URI(), 1);
    ASSERT_EQ(b->URI(), 2);
    select({a, b});
    EXPECT_LT(rowOf("URI"), 0) << "one number, one element";
    select({a});
    ASSERT_GE(rowOf("URI"), 0);
    TScriptedAnswerer answers;
    EXPECT_FALSE(apply("URI", QStringLiteral("2")));
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(a->URI(), 1);
    EXPECT_EQ(b->URI(), 2);
    // 3 is held by neither element, so the same row that refused 2 now accepts it.
    EXPECT_TRUE(apply("URI", QStringLiteral("3")));
    EXPECT_EQ(a->URI(), 3);
}

} // namespace
