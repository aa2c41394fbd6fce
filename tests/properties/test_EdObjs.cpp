/*
 * Exercises the family of property dialogs that TEdObjsForm::CreateEd opens for the elements of a
 * canvas. A dialog works on a copy of the element, bbSaveClick writes the copy back, and reject
 * drops it. Most tests follow that path: add an element, take a Snapshot of its properties, open
 * and edit, then look at what Changed before and after the apply. The context carries what the
 * dialog needs from its window, such as layers, history, templates and the signal table, and is
 * filled in before CreateEd. A second fixture adds a private state file, through which one dialog
 * passes its position and ticks on to the next.
 */
#include "PropertiesTestSupport.h"

#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"
#include "foundation/WindowFrame.h"
#include "platform/core/IniFile.h"
#include "properties/EdCurrent.h"
#include "properties/EdMyComp.h"
#include "properties/EdMyCompC2.h"
#include "properties/EdMyCompCC.h"
#include "properties/EdMyCompNew.h"
#include "properties/EdMyImage.h"
#include "properties/EdMyPoliLine.h"
#include "properties/EdOffOn.h"
#include "properties/EdVexButton.h"
#include "properties/EdVexInstr.h"
#include "properties/EdVexText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QAbstractItemView>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// What the geometry of an element may do when its caption or frame changes.
const QStringList kGeometry = {QStringLiteral("Left"),     QStringLiteral("Top"),
                               QStringLiteral("Width"),    QStringLiteral("Height"),
                               QStringLiteral("PctLeft"),  QStringLiteral("PctTop"),
                               QStringLiteral("PctWidth"), QStringLiteral("PctHeight")};

// The list is taken by value, so the caller's list stays whole; removeAll also copes with a name
// that is absent or repeated.
QStringList withoutGeometry(QStringList keys)
{
    for (const QString &g : kGeometry)
        keys.removeAll(g);
    return keys;
}

// Gives each test a fresh canvas, three layers, a history that records and the context joining
// them. The context holds plain pointers to the fixture's members, which outlive the dialogs a
// test opens.
class EdObjsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerForPropertyTests(); }
    void SetUp() override
    {
        layers.addItems({QStringLiteral("Слой 1"), QStringLiteral("Слой 2"), QStringLiteral("Слой 3")});
        ctx.Layers = &layers;
        ctx.History = &history;
    }
    // The hook is global, and a test may install a lambda that captures its local variables by
    // reference. Clearing it keeps a later test from calling into variables that are gone.
    void TearDown() override { SelectTMAHook() = nullptr; }
    TestCanvas canvas;
    QComboBox layers;
    FakeHistory history;
    TEditorContext ctx;
};

TEST_F(EdObjsTest, EveryKindOpensItsDialogAndAnUnchangedApplyChangesNothing)
{
    for (int tag : TEdObjsForm::EditorTags()) {
        TMyControl *e = canvas.Add(tag);
        ASSERT_NE(e, nullptr) << tag;
        const auto before = Snapshot(e);
        // The history is shared by all kinds of the loop, so it is emptied for each one; what it
        // holds at the end comes from this dialog alone.
        history.ElementRecords.clear();
        std::unique_ptr<TEdObjsForm> f = TEdObjsForm::CreateEd(nullptr, e, ctx);
        ASSERT_NE(f, nullptr) << tag;
        EXPECT_EQ(f->windowTitle(),
                  QStringLiteral("Редактор свойств : \"") + e->KindLabel() + QLatin1Char('"'))
            << tag;
        EXPECT_EQ(f->cbLayer->currentIndex(), 0) << tag;
        f->bbSaveClick();
        // The dialog is closed before the comparison, since a dialog can mark its element while it
        // is open, as the polyline's does.
        f.reset();
        EXPECT_EQ(Changed(before, Snapshot(e)), QStringList()) << tag << " " << e->ClassName().toStdString();
        EXPECT_TRUE(history.ElementRecords.empty()) << tag << " no step for no change";
    }
}

TEST_F(EdObjsTest, KindsWithoutADialogOpenNothing)
{
    // TagToEditorClass must give nothing for these kinds, and EditElement must then report false
    // instead of opening a general dialog.
    for (int tag : {90, 165, 175, 176, 177, 235, 500, 700})
        EXPECT_FALSE(TEdObjsForm::TagToEditorClass(tag)) << tag;
    TMyControl *figure = canvas.Add(175);
    ASSERT_NE(figure, nullptr);
    EXPECT_FALSE(TEdObjsForm::EditElement(nullptr, figure, ctx));
}

// One row of the table below: which kind to open, what to do in its dialog, and which properties
// may differ afterwards. Edit casts the form to the dialog of its Kind, so the two must be changed
// together.
struct EditCase {
    int Kind;
    const char *What;
    std::function<void(TEdObjsForm *)> Edit;
    QStringList Expected; // changed properties, geometry aside
};

TEST_F(EdObjsTest, EachDialogWritesBackExactlyWhatWasEdited)
{
    ctx.Connected = true;
    // Captions and names of the jump targets are parallel lists: index 1 means the second entry of
    // both, which is why choosing it changes two properties, Kadr and KadrGo.
    ctx.KadrCaptions = {QStringLiteral("Схема А"), QStringLiteral("Схема Б")};
    ctx.KadrNames = {QStringLiteral("ID1"), QStringLiteral("ID2")};
    const EditCase cases[] = {
        {20,
         "caption of a line",
         [](TEdObjsForm *f) { static_cast<TEdMyCompForm *>(f)->mText->setPlainText(QStringLiteral("Ф-1")); },
         {QStringLiteral("Text")}},
        {210,
         "colour of a breaker",
         [](TEdObjsForm *f) { static_cast<TEdMyCompForm *>(f)->cbColor->setCurrentIndex(3); },
         {QStringLiteral("NColor1")}},
        {150,
         "second colour and arrow",
         [](TEdObjsForm *f) {
             auto *d = static_cast<TEdMyCompC2Form *>(f);
             d->cbColor2->setCurrentIndex(4);
             // The tick is inverted and not set to a fixed value, so the edit is a real change
             // whatever the element starts with.
             d->cbRegul->setChecked(!d->cbRegul->isChecked());
         },
         {QStringLiteral("NColor2"), QStringLiteral("Regul")}},
        {155,
         "number of circles",
         [](TEdObjsForm *f) { static_cast<TEdMyCompCCForm *>(f)->seCircles->setValue(1); },
         {QStringLiteral("CircleCount")}},
        {94,
         "text of a label",
         [](TEdObjsForm *f) {
             static_cast<TEdVexTextForm *>(f)->mText->setPlainText(QStringLiteral("Надпись"));
         },
         {QStringLiteral("Caption")}},
        {96,
         "instruction number",
         [](TEdObjsForm *f) { static_cast<TEdVexInstrForm *>(f)->edInstr->setText(QStringLiteral("AB12")); },
         {QStringLiteral("KadrInstr")}},
        {98,
         "jump target",
         [](TEdObjsForm *f) { static_cast<TEdVexButtonForm *>(f)->cbKadr->setCurrentIndex(1); },
         {QStringLiteral("Kadr"), QStringLiteral("KadrGo")}},
        {10,
         "picture transparency",
         [](TEdObjsForm *f) {
             auto *d = static_cast<TEdMyImageForm *>(f);
             d->cbTransparent->setChecked(!d->cbTransparent->isChecked());
         },
         {QStringLiteral("Transparent")}},
        {15,
         "polyline thickness",
         [](TEdObjsForm *f) { static_cast<TEdMyPoliLineForm *>(f)->seSize->setValue(7); },
         {QStringLiteral("Size")}},
        {170,
         "pen width",
         [](TEdObjsForm *f) { static_cast<TEdMyCompNewForm *>(f)->sePenWidth->setValue(5); },
         {QStringLiteral("PenWidth")}},
        {232,
         "device type",
         [](TEdObjsForm *f) { static_cast<TEdOffOnForm *>(f)->cbFigure->setCurrentIndex(2); },
         {QStringLiteral("OnOffType")}},
        {440,
         "value format",
         [](TEdObjsForm *f) {
             static_cast<TEdCurrentForm *>(f)->mFormat->setPlainText(QStringLiteral("%8.2f"));
         },
         {QStringLiteral("VFormat")}},
        {600,
         "inscription",
         [](TEdObjsForm *f) {
             static_cast<TEdCurrentForm *>(f)->mFormat->setPlainText(QStringLiteral("Авария"));
         },
         {QStringLiteral("Caption")}},
        {210, "layer", [](TEdObjsForm *f) { f->cbLayer->setCurrentIndex(2); }, {QStringLiteral("MyLevel")}},
    };
    // Each row gets a new element and goes through the same steps: snapshot, open, edit, check
    // that nothing reached the element yet, apply, close, compare. An unexpected property fails
    // the row just as a missing one does.
    for (const EditCase &c : cases) {
        TMyControl *e = canvas.Add(c.Kind);
        ASSERT_NE(e, nullptr) << c.What;
        const auto before = Snapshot(e);
        std::unique_ptr<TEdObjsForm> f = TEdObjsForm::CreateEd(nullptr, e, ctx);
        c.Edit(f.get());
        QStringList early = Changed(before, Snapshot(e));
        // Without this exception the highlight would count as an early edit. It is gone again by
        // the final comparison, which grants kind 15 no such exception.
        if (c.Kind == 15) // the polyline is highlighted while its dialog is open
            early.removeAll(QStringLiteral("Color")), early.removeAll(QStringLiteral("ParentColor"));
        EXPECT_EQ(early, QStringList()) << c.What << ": the element waits for the apply";
        f->bbSaveClick();
        f.reset();
        // Position and size are left out because a new caption or thickness may rightly change
        // them; both lists are sorted so that the order of the names does not matter.
        QStringList changed = withoutGeometry(Changed(before, Snapshot(e)));
        changed.sort();
        QStringList expected = c.Expected;
        expected.sort();
        EXPECT_EQ(changed, expected) << c.What;
    }
    // The last row chose layer 2 and applied it, so the window's combo must show 2. A row added
    // after it could move the combo again.
    EXPECT_EQ(layers.currentIndex(), 2) << "the window's current layer follows the element";
}

TEST_F(EdObjsTest, LayerChoiceGatesTheApply)
{
    TMyControl *e = canvas.Add(210);
    // The window has three layers, 0 to 2, so level 7 has no entry to select and the apply stays
    // locked until the user picks one.
    e->SetMyLevel(7);
    auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    EXPECT_FALSE(f->bbSave->isEnabled()) << "a layer beyond the list must be chosen first";
    f->cbLayer->setCurrentIndex(1);
    EXPECT_TRUE(f->bbSave->isEnabled());
    f.reset();
    // A window without layers: nothing to choose, the element keeps its layer.
    QComboBox none;
    // An empty combo is a different case from a level out of range: the apply is open at once, and
    // level 7 must pass through unchanged.
    ctx.Layers = &none;
    f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    EXPECT_TRUE(f->bbSave->isEnabled());
    f->bbSaveClick();
    EXPECT_EQ(e->MyLevel(), 7);
}

TEST_F(EdObjsTest, HelpButtonOpensTheDialogsHelpContext)
{
    TMyControl *e = canvas.Add(94);
    auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    EXPECT_FALSE(f->bbHelp->isEnabled()) << "no help without a window to show it";
    QList<int> shown;
    // The handler is put into the context before the second dialog is created; the first one was
    // made without it and has its button disabled.
    ctx.ShowHelp = [&](int Context) { shown << Context; };
    f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    f->bbHelp->click();
    EXPECT_EQ(shown, QList<int>{58300});
}

TEST_F(EdObjsTest, ScrolledCanvasShowsSchemeCoordinates)
{
    canvas.box->HorzScrollBar()->SetRange(3000);
    canvas.box->VertScrollBar()->SetRange(3000);
    // The scrolling separates the two systems of coordinates: the element sits at (10, 20) of the
    // visible part, while the scheme places it at (310, 220).
    canvas.box->HorzScrollBar()->SetPosition(300);
    canvas.box->VertScrollBar()->SetPosition(200);
    TMyControl *pic = canvas.Add(10, 10, 20);
    ASSERT_EQ(canvas.box->PositionHSB(), 300);
    auto f = TEdObjsForm::CreateEd(nullptr, pic, ctx);
    EXPECT_EQ(f->seX->value(), 310);
    EXPECT_EQ(f->seY->value(), 220);
    // The lower limit is given in scheme coordinates as well and lies at -300, below zero by the
    // amount of the scroll.
    EXPECT_EQ(f->seX->minimum(), -300);
    f->bbSaveClick();
    // The apply takes the scroll off again: 310 - 300 = 10 and 220 - 200 = 20. If one direction
    // were left out, the picture would jump by the scroll at each unchanged apply.
    EXPECT_EQ(pic->Left(), 10);
    EXPECT_EQ(pic->Top(), 20);
}

TEST_F(EdObjsTest, TemplateTakesNeitherAddressNorHintAndIsReused)
{
    std::unique_ptr<TMyControl> tmpl;
    int asked = 0;
    // Plays the window's store of templates. It creates an element of the copy's class at the
    // first request and returns the same one later; tmpl owns it, and the dialog gets a bare
    // pointer.
    ctx.TemplateOf = [&](TMyControl *copy) {
        ++asked;
        if (!tmpl)
            tmpl.reset(static_cast<TMyControl *>(copy->ClassType()->CreateComponent(nullptr)));
        return tmpl.get();
    };
    TMyControl *e = canvas.Add(210);
    e->SetTMA(QStringLiteral("12345678"));
    e->SetMyHint(QStringLiteral("КП\r\nВыключатель"));
    // Two applies with the default box ticked ask for the template twice but share a single
    // object, so it ends with the colour of the second pass, 3.
    for (int colour : {2, 3}) {
        auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
        f->cbDefault->setChecked(true);
        static_cast<TEdMyCompForm *>(f.get())->cbColor->setCurrentIndex(colour);
        f->bbSaveClick();
    }
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(asked, 2);
    // An address and a hint belong to one element; kept in the template, they would be passed on
    // to the elements made from it.
    EXPECT_EQ(tmpl->TMA(), QString());
    EXPECT_EQ(tmpl->MyHint(), QString());
    EXPECT_EQ(static_cast<TMyControlComp *>(tmpl.get())->NColor1(), 3);
    EXPECT_FALSE(tmpl->MyControlStyle().contains(mcsAssignDef));
    EXPECT_EQ(e->TMA(), QStringLiteral("12345678")) << "the element keeps its address";
}

TEST_F(EdObjsTest, PolylineHighlightNeverStays)
{
    TMyControl *line = canvas.Add(15);
    // Red differs from the highlight colour, so a highlight left behind is easy to tell from the
    // element's own colour.
    line->SetColor(clRed);
    {
        auto f = TEdObjsForm::CreateEd(nullptr, line, ctx);
        EXPECT_EQ(line->Color(), RGBColor(0, 255, 255)) << "aqua while the dialog is open";
        static_cast<TEdMyPoliLineForm *>(f.get())->cbColor->setCurrentIndex(5);
        // The cancel must undo two things: the highlight on the element and the colour chosen in
        // the dialog. The block ends here so that the dialog is destroyed before the checks.
        f->reject();
    }
    EXPECT_EQ(line->Color(), clRed);
    EXPECT_NE(static_cast<TMyControlComp *>(line)->NColor1(), 5);
    {
        auto f = TEdObjsForm::CreateEd(nullptr, line, ctx);
        // The apply is the other way out of the dialog and has to bring back red too, not store
        // the highlight as the element's colour.
        f->bbSaveClick();
    }
    EXPECT_EQ(line->Color(), clRed);
}

TEST_F(EdObjsTest, ParameterPickerFillsAddressAndCaptionOnlyOnOK)
{
    ctx.Connected = true;
    QStringList added;
    ctx.AddToSigTable = [&](const QString &tma, const QString &, const QString &, const QString &) {
        added << tma;
    };
    bool answer = false;
    QString openedOn;
    // The picker fills in its result even when it answers false, so the dialog must go by the
    // answer and not by whether the fields are filled. It also notes the address it was opened on.
    SelectTMAHook() = [&](const QString &, const QString &TMA, TPickedSignal &s) {
        openedOn = TMA;
        s.SelectedTMA = QStringLiteral("87654321");
        s.EditNameSelectedTMA = QStringLiteral("ПС Северная\r\nВ-110 Т1");
        s.Name_TMA_ = QStringLiteral("В-110 Т1");
        return answer;
    };
    TMyControl *e = canvas.Add(210);
    e->SetTMA(QStringLiteral("12345678"));
    static_cast<TMyComponent *>(e)->SetText(QStringLiteral("старый"));
    auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    auto *d = static_cast<TEdMyCompForm *>(f.get());
    ASSERT_TRUE(d->bbSelect->isEnabled());
    // With this box ticked the picked name goes into the caption as well as the address going into
    // its label.
    d->cbText->setChecked(true);
    d->SelectClick(); // cancelled
    EXPECT_EQ(d->mText->toPlainText(), QStringLiteral("старый"));
    EXPECT_EQ(d->lbTMA->text(), QStringLiteral("12345678"));
    EXPECT_TRUE(added.isEmpty());
    // The lambda holds answer by reference, so this line alone turns the cancelled picker into an
    // accepted one.
    answer = true;
    d->SelectClick();
    EXPECT_EQ(openedOn, QStringLiteral("12345678"));
    EXPECT_EQ(d->lbTMA->text(), QStringLiteral("87654321"));
    // The caption is the short name from Name_TMA_, not the two-line name the picker returns
    // beside it.
    EXPECT_EQ(d->mText->toPlainText(), QStringLiteral("В-110 Т1"));
    EXPECT_EQ(added, QStringList{QStringLiteral("87654321")});
    f->bbSaveClick();
    EXPECT_EQ(e->TMA(), QStringLiteral("87654321"));
    EXPECT_EQ(static_cast<TMyComponent *>(e)->Text(), QStringLiteral("В-110 Т1"));
}

TEST_F(EdObjsTest, PickerButtonNeedsThePickerAndAConnection)
{
    TMyControl *e = canvas.Add(210);
    // The connection is present, so the missing picker is the one reason left for the disabled
    // button.
    ctx.Connected = true;
    auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    EXPECT_FALSE(static_cast<TEdMyCompForm *>(f.get())->bbSelect->isEnabled()) << "no picker installed";
}

TEST_F(EdObjsTest, ResetWithHintTickedClearsAddressAndHint)
{
    TMyControl *e = canvas.Add(210);
    e->SetTMA(QStringLiteral("12345678"));
    e->SetMyHint(QStringLiteral("КП\r\nсигнал"));
    auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    auto *d = static_cast<TEdMyCompForm *>(f.get());
    // The tick decides how far the reset goes: with it, the hint is cleared along with the
    // address.
    d->cbHint->setChecked(true);
    d->ResetClick();
    EXPECT_EQ(d->lbHint->toPlainText(), QString());
    f->bbSaveClick();
    EXPECT_EQ(e->TMA(), QString());
    EXPECT_EQ(e->MyHint(), QString());
    // Hint() is checked beside MyHint(), as a value left there would still carry the old text.
    EXPECT_EQ(e->Hint(), QString());
}

TEST_F(EdObjsTest, LineTurnsAboutItsCentreAndKeepsItsLockedThickness)
{
    TMyControl *l = canvas.Add(20);
    l->SetShapeValue(0);
    ASSERT_EQ(l->TypeHV(), hvHorizontal);
    auto f = TEdObjsForm::CreateEd(nullptr, l, ctx);
    auto *d = static_cast<TEdMyCompForm *>(f.get());
    // setValue also works on a locked field, so the test can fix the size at 40 by 2 although a
    // user could not type the thickness.
    d->seW->setValue(40);
    d->seH->setValue(2);
    const int x = d->seX->value(), y = d->seY->value();
    EXPECT_FALSE(d->seH->isEnabled()) << "a horizontal line's height is its thickness";
    d->cbShape->setCurrentIndex(3);
    EXPECT_EQ(d->seW->value(), 2);
    EXPECT_EQ(d->seH->value(), 40);
    // The centre stays put: x + 40/2 must equal the new left edge + 2/2, so the edge moves to x +
    // 19. Likewise y + 2/2 equals the new top + 40/2, so the top moves to y - 19.
    EXPECT_EQ(d->seX->value(), x + 19);
    EXPECT_EQ(d->seY->value(), y - 19);
    EXPECT_FALSE(d->seW->isEnabled());
    EXPECT_TRUE(d->seH->isEnabled());
    // Shapes 3 and 2 are both vertical, so there is no turn and the sides must not be exchanged a
    // second time.
    d->cbShape->setCurrentIndex(2);
    EXPECT_EQ(d->seW->value(), 2) << "same orientation, the line keeps its width";
    EXPECT_EQ(d->seH->value(), 40);
}

TEST_F(EdObjsTest, SwitchingDeviceTurnsWithoutMoving)
{
    TMyControl *e = canvas.Add(232);
    auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    auto *d = static_cast<TEdOffOnForm *>(f.get());
    d->seW->setValue(30);
    d->seH->setValue(10);
    const int x = d->seX->value(), y = d->seY->value();
    // Half a turn leaves the device lying the same way, so 30 by 10 stays. The quarter turn that
    // follows exchanges the sides to 10 by 30 and keeps the top left corner, unlike a line, which
    // keeps its centre.
    d->cbDirection->setCurrentIndex(2); // 180°
    EXPECT_EQ(d->seW->value(), 30);
    d->cbDirection->setCurrentIndex(1); // 90°
    EXPECT_EQ(d->seW->value(), 10);
    EXPECT_EQ(d->seH->value(), 30);
    EXPECT_EQ(d->seX->value(), x);
    EXPECT_EQ(d->seY->value(), y);
}

// Turning a two- or four-way element in its dialog ("Вид :") exchanges the
// size fields; "Применить" gives the element exactly what the fields show.
TEST_F(EdObjsTest, ATurnShownInTheDialogIsWhatTheApplyGives)
{
    for (int kind : {210, 200, 205, 203, 207, 150, 155, 120, 110, 115, 135}) {
        SCOPED_TRACE(kind);
        auto *e = dynamic_cast<TMyComponent *>(canvas.Add(kind));
        ASSERT_NE(e, nullptr);
        // A precondition of the comparison: the element has to be in design mode for the turn to
        // be tested as the editor performs it.
        ASSERT_TRUE(e->IsDesigning());
        auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
        auto *d = dynamic_cast<TEdMyCompForm *>(f.get());
        ASSERT_NE(d, nullptr);
        const int w = d->seW->value(), h = d->seH->value();
        // With equal sides an exchange could not be seen and the checks below would pass without
        // proving anything.
        ASSERT_NE(w, h);
        int turned = -1;
        // Looks for the first shape that has an orientation and whose orientation differs from the
        // present one. Shapes with hvNo are skipped, and turned stays -1 if none is found, which
        // the assertion then reports.
        for (int i = 0; i < d->cbShape->count() && turned < 0; ++i)
            if (e->hvType(TShapeValue(i)) != hvNo && e->hvType(TShapeValue(i)) != e->TypeHV())
                turned = i;
        ASSERT_GE(turned, 0);
        d->cbShape->setCurrentIndex(turned);
        ASSERT_EQ(d->seW->value(), h) << "the dialog shows the turn";
        ASSERT_EQ(d->seH->value(), w);
        // The position is read after the turn, because the turn itself may move the fields; the
        // apply must give what they show now.
        const int x = d->seX->value(), y = d->seY->value();
        f->bbSaveClick();
        f.reset();
        EXPECT_EQ(e->ShapeValue(), turned);
        EXPECT_EQ(e->PctWidth(), h);
        EXPECT_EQ(e->PctHeight(), w);
        // The fields show the place of the drawn part, which lies PctLeft and PctTop inside the
        // element's own rectangle, so both parts are added. The canvas is not scrolled here, so no
        // further offset enters.
        EXPECT_EQ(e->Left() + e->PctLeft(), x);
        EXPECT_EQ(e->Top() + e->PctTop(), y);
    }
}

// The dialogs' state file: bounds and "Установить по умолчанию" shared by the
// family, the address panel's ticks kept per concrete class.
class EdObjsStateTest : public EdObjsTest
{
protected:
    // Runs the common set-up first, then points the global state file into a temporary directory
    // and fixes the desktop to one screen of 1920 by 1080, so the positions do not depend on the
    // machine.
    void SetUp() override
    {
        EdObjsTest::SetUp();
        saved = TempTmpFileName;
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)});
    }
    void TearDown() override
    {
        // The old file name and the real screen layout are put back before the common part is
        // taken down, since both are global and would reach other tests.
        TempTmpFileName = saved;
        setScreenLayoutForTesting({});
        EdObjsTest::TearDown();
    }
    // Adds a new element at each call, so a tick or position that reappears has not been carried
    // over by the element.
    std::unique_ptr<TEdObjsForm> open(int Kind)
    {
        return TEdObjsForm::CreateEd(nullptr, canvas.Add(Kind), ctx);
    }
    QString read(const QString &Section, const char *Key) const
    {
        TIniFile ini(TempTmpFileName);
        return ini.ReadString(Section, QString::fromLatin1(Key), QStringLiteral("<none>"));
    }
    QTemporaryDir dir;
    QString saved;
};

TEST_F(EdObjsStateTest, BoundsAlwaysAndTheDefaultTickOnlyAfterApplyAreSharedByTheFamily)
{
    struct Case {
        int Writer, Reader;
        bool Applied;
        QPoint At;
        bool TickAfter; // what the next dialog of another class shows
    };
    // The rows build on each other and must keep their order. Row one saves an unticked box; row
    // two ticks it but cancels, so the saved unticked state has to show; row three ticks it and
    // applies. The position is saved in all three.
    const Case cases[] = {
        {440, 10, true, {120, 90}, false},  // applied: the unticked box is kept
        {10, 94, false, {300, 200}, false}, // cancelled: the tick stays as it was saved
        {210, 98, true, {40, 60}, true},
    };
    for (const Case &c : cases) {
        {
            // The inner block destroys the writing dialog before the reading one opens, so the
            // reader finds the finished state.
            auto f = open(c.Writer);
            f->move(c.At);
            // A cancelled row gets the opposite of what is expected next, true in row two, so a
            // tick saved by mistake would be noticed.
            f->cbDefault->setChecked(c.Applied ? c.TickAfter : !c.TickAfter);
            if (c.Applied)
                f->bbSaveClick();
            else
                f->reject();
        }
        auto f = open(c.Reader);
        // Where its frame comes up: the inside lies inside the frame.
        EXPECT_EQ(WindowFrameRect(f.get()).topLeft(), c.At) << c.Writer << " -> " << c.Reader;
        EXPECT_EQ(f->cbDefault->isChecked(), c.TickAfter) << c.Writer << " -> " << c.Reader;
    }
    // One section; the family's sizes differ, so only the position is kept.
    const QString shared = TEdObjsForm::SharedSection();
    EXPECT_TRUE(shared.endsWith(QStringLiteral(".TEdObjsForm")));
    // 40 is the left edge of the last row, the most recent position written to the shared section.
    EXPECT_EQ(read(shared, "Left"), QStringLiteral("40"));
    EXPECT_EQ(read(shared, "Width"), QStringLiteral("<none>"));
    EXPECT_EQ(read(shared, "cbDefault.Checked"), QStringLiteral("1"));
}

TEST_F(EdObjsStateTest, FirstOpeningTicksTheDefaultBox)
{
    // The temporary file holds nothing yet, so the tick seen here is the built-in default and no
    // saved one.
    auto f = open(210);
    EXPECT_TRUE(f->cbDefault->isChecked());
}

TEST_F(EdObjsStateTest, BoundsFromAnotherInstallationAreFittedToTheDesktop)
{
    {
        TIniFile ini(TempTmpFileName);
        // The values are planted before the dialog opens: one far off to the left, one far below
        // the screen, and a tick that is a word. The dialog must come up wholly inside the
        // desktop, not just with a corner of it.
        ini.WriteString(TEdObjsForm::SharedSection(), QStringLiteral("Left"), QStringLiteral("-5000"));
        ini.WriteString(TEdObjsForm::SharedSection(), QStringLiteral("Top"), QStringLiteral("99999999"));
        ini.WriteString(TEdObjsForm::SharedSection(), QStringLiteral("cbDefault.Checked"),
                        QStringLiteral("да"));
    }
    auto f = open(440);
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(f->geometry()))
        << f->geometry().x() << "," << f->geometry().y();
    EXPECT_TRUE(f->cbDefault->isChecked()) << "a value that is no number keeps the default";
}

TEST_F(EdObjsStateTest, HintAndTextTicksBelongToTheConcreteClassAndNeedTheApply)
{
    // Kind 150's dialog derives from kind 210's: each keeps its own ticks.
    const struct {
        int Kind;
        const char *Class;
    } kinds[] = {{440, "TEdCurrentForm"}, {150, "TEdMyCompC2Form"}, {170, "TEdMyCompNewForm"}};
    for (const auto &k : kinds) {
        {
            auto f = open(k.Kind);
            auto *d = static_cast<TEdMyControlCompForm *>(f.get());
            d->cbHint->setChecked(true);
            d->cbText->setChecked(true);
            // The first round sets both ticks and cancels. The second round opens the same kind
            // and must find the text box clear before it sets the ticks again and applies.
            f->reject();
        }
        {
            auto f = open(k.Kind);
            auto *d = static_cast<TEdMyControlCompForm *>(f.get());
            EXPECT_FALSE(d->cbText->isChecked()) << k.Class << ": a cancelled dialog saves no tick";
            d->cbHint->setChecked(true);
            d->cbText->setChecked(true);
            f->bbSaveClick();
        }
        auto f = open(k.Kind);
        auto *d = static_cast<TEdMyControlCompForm *>(f.get());
        EXPECT_TRUE(d->cbHint->isChecked()) << k.Class;
        EXPECT_TRUE(d->cbText->isChecked()) << k.Class;
        // The section is the program name up to its first dot, then a dot and the class name: a
        // program "abc.exe" with TEdCurrentForm would give "abc.TEdCurrentForm".
        const QString own = TempTmpProgramName().section(QLatin1Char('.'), 0, 0) + QLatin1Char('.') +
                            QString::fromLatin1(k.Class);
        EXPECT_EQ(read(own, "cbText.Checked"), QStringLiteral("1")) << k.Class;
    }
    // A sibling class and the common parent keep their own (unticked) state.
    auto f = open(210);
    auto *d = static_cast<TEdMyCompForm *>(f.get());
    EXPECT_FALSE(d->cbHint->isChecked());
    EXPECT_FALSE(d->cbText->isChecked());
    // The text tick must not turn up in the section shared by the family, or a tick in one dialog
    // would appear in the others.
    EXPECT_EQ(read(TEdObjsForm::SharedSection(), "cbText.Checked"), QStringLiteral("<none>"));
}

TEST_F(EdObjsTest, OpeningConnectedTakesTheSignalNameFromTheSignalTable)
{
    const QString own = QStringLiteral("своя подсказка");
    const QString table = QStringLiteral("ПС Северная\r\nВ-110 Т1");
    struct Case {
        int Kind;
        bool Connected;
        const char *TMA;
        bool Looked;
    };
    // The table is asked only when there is both a connection and an address. The third row lacks
    // the connection and the fifth the address; both must show the element's own hint instead.
    const Case cases[] = {
        {210, true, "12345678", true}, {440, true, "12345678", true}, {210, false, "12345678", false},
        {435, true, "12345678", true}, {210, true, "", false},        {232, true, "87654321", true},
    };
    for (const Case &c : cases) {
        const QString tma = QString::fromLatin1(c.TMA);
        TMyControl *e = canvas.Add(c.Kind);
        e->SetTMA(tma);
        ASSERT_EQ(e->TMA(), tma) << c.Kind;
        e->SetMyHint(own + QStringLiteral("|подробно"));
        const auto before = Snapshot(e);
        QList<TMyControl *> asked;
        ctx.Connected = c.Connected;
        // Stands in for the signal table. It records who asked and overwrites the hint of the
        // object it is given, which lets the checks see whether the dialog puts the user's own
        // hint back afterwards.
        ctx.AddHint = [&](TMyControl *x) {
            asked << x;
            x->SetMyHint(table + QStringLiteral("|из таблицы"));
            return true;
        };
        auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
        auto *d = static_cast<TEdMyControlCompForm *>(f.get());
        const auto what = ::testing::Message() << c.Kind << " connected " << c.Connected << " TMA " << c.TMA;
        ASSERT_EQ(asked.size(), c.Looked ? 1 : 0) << what;
        if (c.Looked) {
            // The lookup has to be made on the working copy; made on the element, it would change
            // the scheme even if the dialog were cancelled.
            EXPECT_EQ(asked[0], f->WorkingCopy()) << what << ": the element waits for the apply";
        }
        // The label shows the part before the bar: the name from the table if it was asked,
        // otherwise the element's own. The memo and the copy keep the full own hint in both cases.
        EXPECT_EQ(d->lbNameTMA->text(), c.Looked ? table : own) << what;
        EXPECT_EQ(d->lbHint->toPlainText(), own + QStringLiteral("|подробно")) << what;
        EXPECT_EQ(f->WorkingCopy()->MyHint(), own + QStringLiteral("|подробно")) << what;
        EXPECT_EQ(Changed(before, Snapshot(e)), QStringList()) << what;
        // "Подсказка" then takes the name the table gave.
        d->cbHint->setChecked(false);
        d->cbHint->setChecked(true);
        f->bbSaveClick();
        EXPECT_EQ(e->MyHint(), c.Looked ? table : own) << what << ": line breaks kept as they were";
    }
}

TEST_F(EdObjsTest, MemosKeepTheLineBreaksOfUntouchedTextsAndWriteCrLf)
{
    TMyControl *e = canvas.Add(210);
    auto *mc = static_cast<TMyComponent *>(e);
    // The caption has a bare line feed and the hint a carriage return with it. A text memo hands
    // back line feeds alone, so writing its text back blindly would alter the hint, and converting
    // it always would alter the caption.
    mc->SetText(QStringLiteral("Ф-1\nяч. 5"));
    e->SetMyHint(QStringLiteral("КП\r\nсигнал"));
    const auto before = Snapshot(e);
    auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    f->bbSaveClick();
    EXPECT_EQ(Changed(before, Snapshot(e)), QStringList());
    f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    auto *d = static_cast<TEdMyCompForm *>(f.get());
    // Now both texts are really edited, so each is stored with CR LF breaks, whichever kind it had
    // before.
    d->mText->setPlainText(QStringLiteral("Ф-2\nяч. 6"));
    d->lbHint->setPlainText(QStringLiteral("КП\nдругой"));
    f->bbSaveClick();
    EXPECT_EQ(mc->Text(), QStringLiteral("Ф-2\r\nяч. 6"));
    EXPECT_EQ(e->MyHint(), QStringLiteral("КП\r\nдругой"));
    // The second hint is the line after the break, so it too must follow the edited text.
    EXPECT_EQ(e->GetSecondHint(), QStringLiteral("другой"));
}

// A colour combo, opened by a click, drops down ten colours and scrolls the rest.
TEST_F(EdObjsTest, AColourComboDropsDownTenItems)
{
    TMyControl *e = canvas.Add(210);
    auto f = TEdObjsForm::CreateEd(nullptr, e, ctx);
    auto *d = static_cast<TEdMyCompForm *>(f.get());
    // With ten colours or fewer nothing would have to scroll and the count below would say nothing
    // about the limit.
    ASSERT_GT(d->cbColor->count(), 10);
    f->show();
    // The click goes to the native window, which has to exist and be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    QWidget *top = d->cbColor->window();
    const QPoint at = d->cbColor->mapTo(top, d->cbColor->rect().center());
    // The point was mapped from the combo to its window, as the click is sent to the window and
    // finds the combo by position, the way a user's click does.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
    QAbstractItemView *list = d->cbColor->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    const QRect shown = list->viewport()->rect();
    int whole = 0, part = 0;
    // Counts the rows that lie fully inside the visible area and those that are cut by its edge;
    // rows scrolled out of sight count for neither. Ten whole rows and no cut one mean that the
    // list's height fits the rows exactly.
    for (int i = 0; i < d->cbColor->count(); ++i) {
        const QRect r = list->visualRect(d->cbColor->model()->index(i, 0));
        const bool in = r.top() >= shown.top() && r.bottom() <= shown.bottom();
        whole += in;
        part += !in && r.bottom() >= shown.top() && r.top() <= shown.bottom();
    }
    EXPECT_EQ(whole, 10);
    EXPECT_EQ(part, 0);
    d->cbColor->hidePopup();
}

} // namespace
