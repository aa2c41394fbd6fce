// Caption elements and buttons: line breaks and spacing of captions, the
// measured box of labels and buttons, vertical writing, zoom of an own font,
// button edge colours, the single click and what a scheme stream keeps.

#include "KindsTestSupport.h"

#include "elements/kinds/vexBtn.h"
#include "elements/kinds/vexText.h"

namespace
{

// Fixture that gives each test a new box and builds elements into it. The box is both owner and
// parent, so tests handle the elements as raw pointers that stay valid until the box goes.
class vexTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKindsForTests();
        registervexText();
        registervexBtn();
        box = makeBox();
    }
    // The caption is set last, so the size taken from it already rests on Arial 10, whatever font
    // the parent handed down.
    template <class T> T *make(const QString &caption)
    {
        auto *e = new T(box.get());
        e->SetParent(box.get());
        e->Font()->SetName(QStringLiteral("Arial"));
        e->Font()->SetSize(10);
        e->SetCaption(caption);
        return e;
    }
    std::unique_ptr<TKindsScheme> box;
};

// The y of every line a caption writes, from a recording canvas.
std::vector<int> lineTops(TvexTextAll *e)
{
    // Paints into an image of the element's current size and keeps the sixth argument of each
    // TextRect call as that line's top. A caller that changes the caption or the spacing has to
    // call this again.
    QImage img(e->Width(), e->Height(), QImage::Format_RGB32);
    TCanvas c(&img);
    TCanvasRecording rec;
    c.SetRecording(&rec);
    c.Font()->Assign(*e->Font());
    e->Paint_(&c, e->ClientRect());
    // The recording is declared after the canvas and so is destroyed first; detaching it here
    // leaves the canvas no pointer to a dead object.
    c.SetRecording(nullptr);
    c.ReleaseHandle();
    std::vector<int> tops;
    for (const TCanvasOp &op : rec)
        if (op.Name == QLatin1String("TextRect"))
            tops.push_back(op.Args.at(5));
    return tops;
}

} // namespace

TEST_F(vexTextTest, ConstructionDefaults)
{
    // Built without make, so caption, font and size are what the constructors leave.
    const struct {
        TvexTextAll *e;
        int tag;
        const char *caption;
        bool autoSize;
    } cases[] = {
        {new TvexText(box.get()), 94, "Текст", true},
        {new TvexButton(box.get()), 98, "Кнопка", true},
        {new TvexInstr(box.get()), 96, "Инструкция", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.e->MyTag_(), c.tag);
        EXPECT_EQ(c.e->KindLabel(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.e->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.e->AutoSize(), c.autoSize);
        EXPECT_FALSE(c.e->Transparent());
        EXPECT_EQ(c.e->PictTextCnt(), 1);
        EXPECT_GT(c.e->Width(), 23); // sized to the caption
    }
}

TEST_F(vexTextTest, CaptionLineBreaks)
{
    // A separator at the end opens no further line, "A|" being 1, while one at the start leaves an
    // empty first line, "|A" being 2.
    const struct {
        const char *caption;
        int lines;
    } cases[] = {
        {"A|B", 2}, {"A\r\nB", 2}, {"A|", 1}, {"|A", 2}, {"", 0}, {"Одна строка", 1},
    };
    auto *e = make<TvexText>(QString());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        e->SetCaption(QString::fromUtf8(c.caption));
        EXPECT_EQ(e->PictTextCnt(), c.lines);
        // The stored count must match what is drawn, so the empty first line of "|A" has to be
        // written as well.
        EXPECT_EQ(int(lineTops(e).size()), c.lines);
    }
    // An empty caption still measures as one character.
    e->SetCaption(QString());
    EXPECT_GT(e->Width(), 0);
    EXPECT_GT(e->Height(), 0);
}

TEST_F(vexTextTest, StringDistanceAddsBetweenLinesAndToHeight)
{
    auto *e = make<TvexText>(QStringLiteral("A|B"));
    const int h0 = e->Height();
    const std::vector<int> t0 = lineTops(e);
    e->SetStringDistance(5);
    // Two lines have one gap between them, so the height grows by 5 only once.
    EXPECT_EQ(e->Height(), h0 + 5);
    const std::vector<int> t5 = lineTops(e);
    ASSERT_EQ(t0.size(), 2u);
    ASSERT_EQ(t5.size(), 2u);
    // Subtracting the tops within each run removes any offset of the first line and leaves the
    // change in pitch: 16 before would have to be 21 now.
    EXPECT_EQ((t5[1] - t5[0]) - (t0[1] - t0[0]), 5);
}

TEST_F(vexTextTest, BlanksNeverWrapAndVerticalSwaps)
{
    auto *spaced = make<TvexText>(QStringLiteral("A B C"));
    auto *dotted = make<TvexText>(QStringLiteral("A.B.C"));
    // In Arial a blank and a full stop are equally wide, so equal boxes mean the blanks were
    // measured like other characters and caused no break.
    EXPECT_EQ(spaced->Width(), dotted->Width());
    EXPECT_EQ(spaced->PictTextCnt(), 1);
    // Copied before the turn, because the label resizes itself.
    const int w = spaced->Width(), h = spaced->Height();
    spaced->SetShapeAlignPosition(apVertical);
    EXPECT_EQ(spaced->Width(), h);
    EXPECT_EQ(spaced->Height(), w);
    EXPECT_EQ(spaced->AngleRotate(), 1);
}

TEST_F(vexTextTest, VerticalCaptionsAreDrawnUpwards)
{
    box->SetColor(clWhite);
    auto *t = make<TvexText>(QStringLiteral("Ввод 10"));
    t->Font()->SetColor(clBlack);
    t->SetLeft(20);
    t->SetTop(20);
    const TRect flat(0, 0, t->Width(), t->Height());
    const int ink = countColor(box.get(), t, flat, clBlack);
    // Without enough ink here, the comparison with half of it at the end would prove little.
    ASSERT_GT(ink, 20);
    t->SetShapeAlignPosition(apVertical);
    const TRect upright(0, 0, t->Width(), t->Height());
    ASSERT_GT(upright.Height(), upright.Width());
    // About as much ink as written across, all of it inside the turned box.
    EXPECT_GT(countColor(box.get(), t, upright, clBlack), ink / 2);
}

TEST_F(vexTextTest, ButtonMeasuresLargerThanLabel)
{
    auto *label = make<TvexText>(QStringLiteral("Пуск"));
    auto *button = make<TvexButton>(QStringLiteral("Пуск"));
    const int il = button->InternalLeading_();
    // The differences below are counted in internal leadings, which works only if both fonts have
    // the same one.
    ASSERT_EQ(label->InternalLeading_(), il);
    EXPECT_EQ(button->Width() - label->Width(), 4 * il);
    // The label is one internal leading lower, the button two higher.
    EXPECT_EQ(button->Height() - label->Height(), 3 * il);
    // Underlining makes the label keep the leading it otherwise drops, so the gap shrinks from
    // three to two. With a leading of 3 the button is 9 taller, then 6.
    label->Font()->SetStyle(TFontStyles{fsUnderline});
    EXPECT_EQ(button->Height() - label->Height(), 2 * il);
}

TEST_F(vexTextTest, ButtonEdgeColours)
{
    // TColor keeps red in the low byte, so 0x0000FF is red. In the red and black rows the dark
    // edge is two thirds of the face, 0xFF to 0xAA, and the light one halfway to white, 0x00 to
    // 0x7F. Pressing swaps a and b. clBtnFace has its own pair of white and grey.
    const struct {
        TColor face;
        bool pressed;
        TColor a, b;
    } cases[] = {
        {0x0000FF, true, 0x7F7FFF, 0x0000AA},   {0x0000FF, false, 0x0000AA, 0x7F7FFF},
        {0x000000, false, 0x000000, 0x7F7F7F},  {clBtnFace, true, 0xFFFFFF, 0x808080},
        {clBtnFace, false, 0x808080, 0xFFFFFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(colorName(c.face).toStdString() + (c.pressed ? " pressed" : " raised"));
        TColor a = 0, b = 0;
        ButtonEdgeColors(c.face, c.pressed, a, b);
        EXPECT_EQ(colorName(a), colorName(c.a));
        EXPECT_EQ(colorName(b), colorName(c.b));
    }
    // On screen: a raised button has its light edge top-left, dark bottom-right.
    auto *btn = make<TvexButton>(QStringLiteral("X"));
    btn->SetParentColor(false);
    btn->SetColor(0x0000FF);
    btn->SetBounds(20, 20, 60, 30);
    EXPECT_EQ(colorName(probe(box.get(), btn, 0, 10)), colorName(0x7F7FFF));
    // At a width of 60 the last column is 59, which holds the darkest outline; the shade from
    // ButtonEdgeColors lies just inside it at 58.
    EXPECT_EQ(colorName(probe(box.get(), btn, 58, 10)), colorName(0x0000AA));
    EXPECT_EQ(colorName(probe(box.get(), btn, 59, 10)), colorName(0x000040));
}

TEST_F(vexTextTest, ButtonClicksOnceWhenReleasedInside)
{
    auto *btn = make<TvexButton>(QStringLiteral("Пуск"));
    btn->SetBounds(10, 10, 60, 24);
    int clicks = 0;
    btn->SetOnClick([&clicks](TPersistent *) { ++clicks; });
    // Messages go straight to the button with coordinates relative to it, so x = 100 lies outside
    // its width of 60.
    auto send = [btn](unsigned msg, int x, int y) { btn->Perform(msg, 0, mouseParam(x, y)); };
    send(WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(btn->State(), bsDown);
    send(WM_MOUSEMOVE, 100, 5); // out: pops up
    EXPECT_EQ(btn->State(), bsUp);
    send(WM_MOUSEMOVE, 6, 6); // back in: pressed again
    EXPECT_EQ(btn->State(), bsDown);
    send(WM_LBUTTONUP, 6, 6);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(btn->State(), bsUp);
    // Released outside: nothing.
    send(WM_LBUTTONDOWN, 5, 5);
    send(WM_LBUTTONUP, 200, 200);
    EXPECT_EQ(clicks, 1);
    // A release outside must end the drag too, or later moves would go on changing the state.
    EXPECT_FALSE(btn->Dragging());
}

TEST_F(vexTextTest, StreamKeepsCaptionsAndButtonsLoadOpaque)
{
    auto *t = make<TvexText>(QStringLiteral("Подстанция|Южная"));
    // The loaded elements are looked up by name, so each one needs its own.
    t->SetName(QStringLiteral("T1"));
    t->SetStringDistance(3);
    t->SetShapeAlignPosition(apVertical);
    auto *b = make<TvexButton>(QStringLiteral("Схема"));
    b->SetName(QStringLiteral("B1"));
    b->SetTransparent(true);
    b->SetKadrGo(QStringLiteral("схема1"));
    auto *i = make<TvexInstr>(QStringLiteral("Инструкция"));
    i->SetName(QStringLiteral("I1"));

    const QByteArray bytes = writeScheme(box.get());
    const QString text = schemeText(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("StringDistance = 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("ShapeAlignPosition = apVertical")));
    // A button writes AutoSize = True (its stored default is False).
    EXPECT_TRUE(text.contains(QStringLiteral("AutoSize = True"))) << text.toStdString();

    auto back = readScheme(bytes);
    auto *t2 = dynamic_cast<TvexText *>(back->FindComponent(QStringLiteral("T1")));
    auto *b2 = dynamic_cast<TvexButton *>(back->FindComponent(QStringLiteral("B1")));
    auto *i2 = dynamic_cast<TvexInstr *>(back->FindComponent(QStringLiteral("I1")));
    ASSERT_TRUE(t2 && b2 && i2);
    EXPECT_EQ(t2->Caption(), QStringLiteral("Подстанция|Южная"));
    EXPECT_EQ(t2->PictTextCnt(), 2);
    EXPECT_EQ(t2->StringDistance(), 3);
    EXPECT_EQ(t2->ShapeAlignPosition(), apVertical);
    EXPECT_EQ(t2->Width(), t->Width());
    EXPECT_FALSE(b2->Transparent()); // never stored
    EXPECT_FALSE(text.contains(QStringLiteral("Transparent"))) << text.toStdString();
    EXPECT_TRUE(b2->AutoSize());
    EXPECT_EQ(b2->KadrGo(), QStringLiteral("схема1"));
    EXPECT_FALSE(i2->Transparent());
}

TEST_F(vexTextTest, ZoomScalesOwnFontAndRestores)
{
    auto *t = make<TvexText>(QStringLiteral("Ввод"));
    t->SetParentFont(false);
    t->Font()->SetSize(10);
    // The saved values are the 100% base of the zoom, so the font must have its final size before
    // this call.
    t->SaveInitValues(t->ParentScrollPos());
    const int h100 = t->Font()->Height();
    box->SetScale(200);
    // At 96 dpi size 10 is a Height of -13, which gives -26 at 200%.
    EXPECT_EQ(t->Font()->Height(), MulDiv(h100, 200, 100));
    box->SetScale(100);
    EXPECT_EQ(t->Font()->Size(), 10);
}
