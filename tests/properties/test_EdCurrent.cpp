/*
 * Checks the dialog of the value element, mainly its fonts, automatic size, frame and format text.
 * The dialog edits a working copy: a change in a field reaches the copy at once, the copy lays
 * itself out anew, and the size fields follow it. The element on the canvas changes when
 * bbSaveClick applies the copy. The tests therefore compare three places, the fields, the copy and
 * the element, before and after the apply.
 */
#include "PropertiesTestSupport.h"

#include "elements/kinds/Current.h"
#include "properties/EdCurrent.h"
#include "properties/EdSAccid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace
{

// Puts one element of kind 440 on a canvas whose value font is 9 points. The font is set before
// the element is added, so the tests start from an element that follows its parent's font at a
// known size.
class EdCurrentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerForPropertyTests(); }
    void SetUp() override
    {
        layers.addItems({QStringLiteral("Слой 1"), QStringLiteral("Слой 2")});
        ctx.Layers = &layers;
        TFont in;
        in.SetName(QStringLiteral("DejaVu Sans"));
        in.SetSize(9);
        canvas.box->SetFontIn(&in);
        value = static_cast<TCurrent *>(canvas.Add(440));
    }
    // CreateEd hands over the form as its base class; release() passes the ownership on to the
    // pointer of the concrete type, so the form is still deleted once. The unchecked cast relies
    // on the kind of the element being 440.
    std::unique_ptr<TEdCurrentForm> open()
    {
        auto f = TEdObjsForm::CreateEd(nullptr, value, ctx);
        return std::unique_ptr<TEdCurrentForm>(static_cast<TEdCurrentForm *>(f.release()));
    }
    // The copy is reached through the form, so the tests use the pointer only while that form is
    // open.
    static TCurrent *copyOf(TEdCurrentForm *f) { return static_cast<TCurrent *>(f->WorkingCopy()); }
    // The memo shows a font as the element draws it.
    static int shownSize(int Points)
    {
        TFont f;
        f.SetSize(Points);
        return f.qfont().pixelSize();
    }
    static TFont bigFont()
    {
        TFont f;
        f.SetName(QStringLiteral("DejaVu Sans"));
        f.SetSize(28);
        f.SetStyle(TFontStyles() << fsBold);
        return f;
    }
    TestCanvas canvas;
    QComboBox layers;
    TEditorContext ctx;
    TCurrent *value = nullptr;
};

TEST_F(EdCurrentTest, ValueFontReachesTheCopyAndTheSizeFieldsAtOnce)
{
    ASSERT_TRUE(value->ParentFontIn());
    // The sizes at 9 points are kept as the measure for the growth expected later.
    const int w0 = value->PctWidth(), h0 = value->PctHeight();
    auto f = open();
    ASSERT_TRUE(f->cbParentFontIn->isChecked());
    ASSERT_EQ(f->seW->value(), w0);
    // Hands over the font directly, as if the font dialog had returned it, so no font dialog has
    // to be opened.
    f->ValueFontChosen(bigFont());
    EXPECT_FALSE(f->cbParentFontIn->isChecked());
    EXPECT_EQ(f->mFormat->font().pixelSize(), shownSize(28)) << "the format is shown in the value font";
    TCurrent *copy = copyOf(f.get());
    EXPECT_EQ(copy->FontIn()->Size(), 28);
    EXPECT_FALSE(copy->ParentFontIn());
    EXPECT_GT(copy->PctHeight(), h0) << "the copy laid itself out for the bigger font";
    // The fields must repeat the copy's new layout; fields left at the old size would write that
    // size back on apply.
    EXPECT_EQ(f->seW->value(), copy->PctWidth());
    EXPECT_EQ(f->seH->value(), copy->PctHeight());
    EXPECT_EQ(value->FontIn()->Size(), 9) << "the element waits for the apply";
    f->bbSaveClick();
    EXPECT_EQ(value->FontIn()->Size(), 28);
    EXPECT_TRUE(value->FontIn()->Style().contains(fsBold));
    EXPECT_FALSE(value->ParentFontIn());
    EXPECT_EQ(value->PctHeight(), copy->PctHeight());
}

TEST_F(EdCurrentTest, ParentValueFontGivesTheCanvasFontToMemoAndCopy)
{
    const TFont own = bigFont();
    // Giving the element a font of its own ends its tie to the canvas font, which the next line
    // requires as the starting point.
    value->SetFontIn(&own);
    ASSERT_FALSE(value->ParentFontIn());
    const int bigH = value->PctHeight();
    auto f = open();
    ASSERT_FALSE(f->cbParentFontIn->isChecked());
    EXPECT_EQ(f->mFormat->font().pixelSize(), shownSize(28));
    // Ticking the box works in the reverse direction: the 28 point font gives way to the canvas's
    // 9 points in copy and memo before anything is applied.
    f->cbParentFontIn->setChecked(true);
    TCurrent *copy = copyOf(f.get());
    EXPECT_EQ(copy->FontIn()->Size(), 9);
    EXPECT_TRUE(copy->ParentFontIn());
    EXPECT_EQ(f->mFormat->font().pixelSize(), shownSize(9));
    EXPECT_LT(f->seH->value(), bigH);
    EXPECT_EQ(f->seH->value(), copy->PctHeight());
    f->bbSaveClick();
    EXPECT_TRUE(value->ParentFontIn());
    EXPECT_EQ(value->FontIn()->Size(), 9);
    // A later change of the canvas's value font reaches the element again.
    TFont other = *canvas.box->FontIn();
    other.SetSize(14);
    canvas.box->SetFontIn(&other);
    EXPECT_EQ(value->FontIn()->Size(), 14);
}

TEST_F(EdCurrentTest, AutomaticSizeLocksTheSizeFieldsAndUntickingKeepsTypedSize)
{
    auto f = open();
    ASSERT_TRUE(f->cbAutoSize->isChecked());
    EXPECT_FALSE(f->seW->isEnabled());
    EXPECT_FALSE(f->seH->isEnabled());
    f->cbAutoSize->setChecked(false);
    EXPECT_TRUE(f->seW->isEnabled());
    EXPECT_TRUE(f->seH->isEnabled());
    // While the automatic size is on, these fields are locked. With it off, the typed 90 by 33
    // must survive the apply and not be replaced by a size fitted to the text.
    f->seW->setValue(90);
    f->seH->setValue(33);
    f->bbSaveClick();
    EXPECT_FALSE(value->AutoSize());
    EXPECT_EQ(value->PctWidth(), 90);
    EXPECT_EQ(value->PctHeight(), 33);

    // Ticked again: the copy fits its text and the fields show that size.
    f = open();
    EXPECT_TRUE(f->seW->isEnabled());
    f->cbAutoSize->setChecked(true);
    EXPECT_FALSE(f->seW->isEnabled());
    EXPECT_TRUE(copyOf(f.get())->AutoSize());
    // Any fitted width will do here as long as the typed 90 is gone; the next check ties the field
    // to the copy's width.
    EXPECT_NE(f->seW->value(), 90);
    EXPECT_EQ(f->seW->value(), copyOf(f.get())->PctWidth());
    f->bbSaveClick();
    EXPECT_TRUE(value->AutoSize());
}

TEST_F(EdCurrentTest, FramePageChangesTheCopyAtOnceAndTheElementOnApply)
{
    auto f = open();
    // The frame changes the element's outer size, so the width field is compared with the copy
    // after both frame fields were set.
    TCurrent *copy = copyOf(f.get());
    f->cbBVShape->setCurrentIndex(1);
    f->seFrame->setValue(4);
    EXPECT_EQ(int(copy->BVShape()), 1);
    EXPECT_EQ(copy->FrameSize(), 4);
    EXPECT_EQ(f->seW->value(), copy->PctWidth());
    EXPECT_EQ(value->FrameSize(), 0);
    f->bbSaveClick();
    EXPECT_EQ(int(value->BVShape()), 1);
    EXPECT_EQ(value->FrameSize(), 4);
}

TEST_F(EdCurrentTest, FormatIsCutAtThirtyCharactersButAnInscriptionIsNot)
{
    const QString longText = QString(40, QLatin1Char('9'));
    auto f = open();
    f->mFormat->setPlainText(longText);
    // The cut happens while the text is being entered: 40 nines leave 30 in the memo, and the
    // apply then stores the same 30.
    EXPECT_EQ(f->mFormat->toPlainText(), longText.left(30));
    f->bbSaveClick();
    EXPECT_EQ(value->VFormat(), longText.left(30));

    TMyControl *alarm = canvas.Add(600);
    auto g = TEdObjsForm::CreateEd(nullptr, alarm, ctx);
    auto *d = static_cast<TEdSAccidForm *>(g.get());
    // The odd last letter makes the text 41 characters long and shows that its very end arrives,
    // so a cut at any place would be noticed.
    d->mFormat->setPlainText(longText + QStringLiteral("Ж"));
    g->bbSaveClick();
    EXPECT_EQ(static_cast<TAllCurrent *>(alarm)->Caption(), longText + QStringLiteral("Ж"));
}

} // namespace
