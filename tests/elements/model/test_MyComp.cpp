// Coloured elements and elements with picture, caption and number.

#include "ElementTestSupport.h"
#include "foundation/vexUtils.h"

#include <gtest/gtest.h>

namespace
{

// Records the number messages elements send to their owner.
class TRecordingOwner : public TWinControl
{
public:
    TRecordingOwner() : TWinControl(nullptr) {}
    // The parts of a message the tests compare. Depending on the message, w and l hold a number or
    // an element's address as an integer.
    struct Msg {
        unsigned msg;
        std::intptr_t w, l;
    };
    std::vector<Msg> Log;
    // Logs before passing the message on, so the entry shows what the element sent even if the
    // base class changes the message. The base call keeps normal handling going.
    void Dispatch(TMessage &m) override
    {
        if (m.Msg >= WM_URICHANGE && m.Msg <= WM_URITAKE)
            Log.push_back({m.Msg, m.WParam, m.LParam});
        TWinControl::Dispatch(m);
    }
};

// A small concrete element that gives the tests access to the protected flags and a switchable
// orientation. The chain flag is optional because an element without it refuses numbers.
class TChainElement : public TMyComponent
{
public:
    explicit TChainElement(TComponent *owner, bool chain = true) : TMyComponent(owner)
    {
        if (chain)
            FMyKindFlags.include(mkfElectricChain);
    }
    // Replaces the whole set, including the chain flag from the constructor.
    void SetFlags(TMyKindFlags f) { FMyKindFlags = f; }
    ThvType TypeHV() const override { return Horizontal ? hvHorizontal : hvVertical; }
    bool Horizontal = true;
};

class MyCompTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerElementModel();
        // The palette is global, so it is rebuilt for every test. The tests rely on the order: 0
        // is the 110 kV colour, 1 the 6 kV colour and 2 gray.
        ElementColorList->Clear();
        ElementColorList->AddColor(QStringLiteral("110 кВ и 10"), RGBColor(200, 100, 0));
        ElementColorList->AddColor(QStringLiteral("6 кВ, 0,4"), RGBColor(0, 0, 128));
        ElementColorList->AddColor(QStringLiteral("Без напряжения"), clGray);
        TopoColors[0] = clLime;
        // Global as well; reset so that a value left by another test cannot turn palette colours
        // black.
        PrintColorMode = false;
    }
};

} // namespace

TEST_F(MyCompTest, GetColorTable)
{
    EXPECT_EQ(TMyControlComp::Get_Color(-2), clWhite);
    EXPECT_EQ(TMyControlComp::Get_Color(-1), clBlack);
    // The count is one past the last index, so this is the first number beyond the palette.
    EXPECT_EQ(TMyControlComp::Get_Color(ElementColorList->Count()), clBlack);
    EXPECT_EQ(TMyControlComp::Get_Color(0), RGBColor(200, 100, 0));
    // Numbers from 32769 refer to the topology colours, this one to TopoColors[0]. Print mode
    // below blackens palette colours but leaves these alone.
    EXPECT_EQ(TMyControlComp::Get_Color(32769), clLime);
    PrintColorMode = true;
    EXPECT_EQ(TMyControlComp::Get_Color(0), clBlack);
    EXPECT_EQ(TMyControlComp::Get_Color(32769), clLime);
    PrintColorMode = false;
    EXPECT_EQ(TMyControlComp::GetColorName(7), QStringLiteral("Без названия"));
}

TEST_F(MyCompTest, VoltageFromColourNames)
{
    EXPECT_EQ(TMyControlComp::VoltageByColor(0), 110000); // "110" before "10"
    EXPECT_EQ(TMyControlComp::VoltageByColor(1), 6000);   // "6" before "0,4"
    // A name without a number gives 0 volts.
    EXPECT_EQ(TMyControlComp::VoltageByColor(2), 0);
    TChainElement e(nullptr);
    e.SetNColor1(1);
    EXPECT_EQ(e.GetVoltageStr(), QStringLiteral("6"));
    // A voltage set directly takes the place of the one derived from the colour. The text is in
    // kilovolts with a decimal comma and no trailing zeros, so 400 V becomes 0,4.
    e.SetVoltage(400);
    EXPECT_EQ(e.GetVoltageStr(), QStringLiteral("0,4"));
    e.SetVoltage(27500);
    EXPECT_EQ(e.GetVoltageStr(), QStringLiteral("27,5"));
}

TEST_F(MyCompTest, ColoursResolvedWithDerivedBlinkColour)
{
    TChainElement e(nullptr);
    e.SetNColor1(1);
    e.SetNColor1(0); // back to the first entry: colours resolved again
    EXPECT_EQ(e.Color_ON(), RGBColor(200, 100, 0));
    EXPECT_EQ(e.Color_Off(), RGBColor(200, 100, 0)); // NColor5 0: the ON colour
    // A bright colour blinks in a darker shade, two thirds of each part: 200 gives 133 and 100
    // gives 67. The dark blue below goes halfway to white instead: 0 gives 127 and 128 gives 191.
    // A blink colour set through NColorB replaces either.
    EXPECT_EQ(e.BlinkColor(), RGBColor(133, 67, 0));
    e.SetNColor1(1);
    EXPECT_EQ(e.BlinkColor(), RGBColor(127, 127, 191));
    e.SetNColorB(2);
    EXPECT_EQ(e.BlinkColor(), clGray);
    e.SetNColor5(2);
    EXPECT_EQ(e.Color_Off(), clGray);
}

TEST_F(MyCompTest, TopologyColourOverridesUntilCleared)
{
    TChainElement e(nullptr);
    e.SetNColor1(1);
    e.SetNTopoColor(32769);
    EXPECT_EQ(e.Color_ON(), clLime);
    EXPECT_EQ(e.Color_Off(), clLime);
    e.SetNColor1(0); // stored, not shown
    EXPECT_EQ(e.NColor1(), 0);
    EXPECT_EQ(e.Color_ON(), clLime);
    // 5 is not a topology number, so it clears the override: 0 is stored, and the ordinary colour
    // chosen in the meantime appears.
    e.SetNTopoColor(5);
    EXPECT_EQ(e.NTopoColor(), 0);
    EXPECT_EQ(e.TopoColor(), clNone);
    EXPECT_EQ(e.Color_ON(), RGBColor(200, 100, 0));
}

TEST_F(MyCompTest, AddressMustHaveEightCharacters)
{
    TChainElement e(nullptr);
    // Seven characters are refused and the address stays empty, whereas an empty string is
    // accepted and clears it.
    e.SetTMA(QStringLiteral("1234567"));
    EXPECT_EQ(e.TMA(), QString());
    e.SetTMA(QStringLiteral("12345678"));
    EXPECT_EQ(e.TypeTMA(), 1);
    e.SetTMA(QString());
    EXPECT_EQ(e.TypeTMA(), -1);
}

TEST_F(MyCompTest, BoundsArePictureWithBorderWhenNoCaption)
{
    TChainElement e(nullptr);
    e.SetLeft(100);
    e.SetTop(50);
    e.SetPictBounds(4, 4, 20, 20);
    // The border of 4 is added on both sides of the picture: 4 + 20 + 4 = 28.
    EXPECT_EQ(e.BoundsRect(), Bounds(100, 50, 28, 28));
    // Zero and negative sizes are raised to 1, so a picture always keeps at least one pixel.
    e.UpdatePictBounds(0, 0, 0, -3);
    EXPECT_EQ(e.PctWidth(), 1);
    EXPECT_EQ(e.PctHeight(), 1);
}

TEST_F(MyCompTest, CaptionBelowCentredGrowsToTheLeft)
{
    TChainElement e(nullptr);
    e.SetLeft(100);
    e.SetTop(50);
    e.SetPictBounds(4, 4, 20, 20);
    TRect tr(4, 4, 34, 16); // a caption 30 x 12 placed at the picture
    e.SetAlignText(atBottom);
    e.SetAlignment(taCenter);
    const TRect P(104, 54, 124, 74);
    // The rectangle is passed in with the caption's size and comes back moved. Centring a width of
    // 30 under a picture 20 wide gives 104 + (20 - 30) / 2 = 99.
    e.PlaceTextRect(tr = TRect(104, 54, 134, 66), P);
    EXPECT_EQ(tr, TRect(99, 78, 129, 90)); // 4 + 20 + 4 below the top; 5 left of the picture

    e.SetFont(e.Font());
    e.SetText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    e.SetTxtVisible(true);
    const TPoint wh = e.GetTextWH();
    // Makes sure the caption is wider than the picture with both borders; otherwise nothing below
    // would have to grow.
    ASSERT_GT(wh.X, 28);
    EXPECT_EQ(e.TextCnt, 1);
    // The part of the caption sticking out on the left, rounded up: an excess of 21 gives 11. The
    // picture moves right inside the bounds by this amount, or by the border of 4 if that is
    // larger.
    const int over = (wh.X - 20) / 2 + ((wh.X - 20) % 2 != 0);
    EXPECT_EQ(e.PctLeft(), over > 4 ? over : 4);
    EXPECT_EQ(e.Top(), 50);
    EXPECT_EQ(e.Height(), 4 + 20 + 4 + wh.Y);

    e.SetTxtVisible(false);
    // The picture itself stayed at x = 104 while the caption widened the bounds, so hiding the
    // caption brings the left edge back to 100.
    EXPECT_EQ(e.BoundsRect(), Bounds(104 - 4, 50, 28, 28));
    EXPECT_EQ(e.PctLeft(), 4);
}

TEST_F(MyCompTest, TwoLineCaptionWithLineSpacing)
{
    TChainElement e(nullptr);
    e.SetPictBounds(4, 4, 20, 20);
    e.SetText(QStringLiteral("A|B"));
    e.SetTxtVisible(true);
    EXPECT_EQ(e.TextCnt, 2);
    const int h = e.GetTextWH().Y;
    // The distance goes between lines, so two lines grow by it once.
    e.SetTxtStringDistance(3);
    EXPECT_EQ(e.GetTextWH().Y, h + 3);
    e.SetAlignPosition(apVertical);
    EXPECT_EQ(e.GetTextWH().X, h + 3); // measured sideways
    // Font orientation is in tenths of a degree, so 900 is a quarter turn.
    EXPECT_EQ(e.Font()->Orientation(), 900);
}

TEST_F(MyCompTest, NumberRulesAndMessages)
{
    TRecordingOwner owner;
    auto *plain = new TChainElement(&owner, false);
    plain->SetURI(5);
    EXPECT_EQ(plain->URI(), 0); // no chain flag: refused without a message
    EXPECT_TRUE(owner.Log.empty());

    auto *e = new TChainElement(&owner);
    e->SetURI(7);
    EXPECT_EQ(e->URI(), 7);
    EXPECT_TRUE(e->MyKindFlags().contains(mkfResource));
    ASSERT_EQ(owner.Log.size(), 1u);
    EXPECT_EQ(owner.Log[0].msg, WM_URICHANGE);
    EXPECT_EQ(owner.Log[0].w, reinterpret_cast<std::intptr_t>(e));
    EXPECT_EQ(owner.Log[0].l, 0);

    // The lock stops SetURI without any message, but not TakeURIFrom: the number is still given up
    // below, and WM_URITAKE reports it as 7.
    e->SetLockURI(true);
    e->SetURI(8);
    EXPECT_EQ(e->URI(), 7);

    e->TakeURIFrom(nullptr);
    EXPECT_EQ(e->URI(), 0);
    EXPECT_FALSE(e->MyKindFlags().contains(mkfResource));
    ASSERT_EQ(owner.Log.size(), 2u);
    EXPECT_EQ(owner.Log[1].msg, WM_URITAKE);
    EXPECT_EQ(owner.Log[1].l, 7);

    auto *f = new TChainElement(&owner);
    f->SetParent(&owner);
    f->SetURI(12);
    // Cleared so that only the message sent while freeing is counted.
    owner.Log.clear();
    // f must not be dereferenced after this; the last check uses only its address.
    f->Free();
    ASSERT_EQ(owner.Log.size(), 1u);
    EXPECT_EQ(owner.Log[0].msg, WM_URIFREE);
    // The parameters are the other way round from WM_URICHANGE: the number comes in w and the
    // element in l.
    EXPECT_EQ(owner.Log[0].w, 12);
    EXPECT_EQ(owner.Log[0].l, reinterpret_cast<std::intptr_t>(f)); // the box can check who held it
}

TEST_F(MyCompTest, TakingANumberEmptiesTheSource)
{
    TRecordingOwner owner;
    auto *a = new TChainElement(&owner);
    auto *b = new TChainElement(&owner);
    a->SetURI(3);
    // The number moves rather than being copied, and the resource flag moves along with it, so two
    // elements never hold the same one here.
    b->TakeURIFrom(a);
    EXPECT_EQ(b->URI(), 3);
    EXPECT_EQ(a->URI(), 0);
    EXPECT_FALSE(a->MyKindFlags().contains(mkfResource));
    EXPECT_TRUE(b->MyKindFlags().contains(mkfResource));
}

TEST_F(MyCompTest, LegsGrowThePictureAroundItsCentre)
{
    TChainElement e(nullptr);
    e.SetLeft(100);
    e.SetPictBounds(4, 4, 20, 10);
    const int centre = e.Left() + e.PctLeft() + e.PctWidth() / 2;
    // Legs add 5 on each side, so the width becomes 30 and the left edge 95. The centre stays at
    // 95 + 4 + 15 = 114, as it was with 100 + 4 + 10.
    e.SetLegsSize(5);
    EXPECT_EQ(e.PctWidth(), 30);
    EXPECT_EQ(e.Left(), 95);
    EXPECT_EQ(e.Left() + e.PctLeft() + e.PctWidth() / 2, centre);
    // The size replaces the earlier one instead of adding to it, so the picture returns to its
    // width of 20.
    e.SetLegsSize(-3); // counts as 0
    EXPECT_EQ(e.PctWidth(), 20);
}

TEST_F(MyCompTest, AnchorPointsOfAVerticalBus)
{
    TChainElement e(nullptr);
    e.SetFlags({mkfBus});
    e.Horizontal = false;
    e.SetPictBounds(4, 4, 10, 40);
    EXPECT_EQ(e.GetAnchorPoint(0), TPoint(9, 4));
    // The lower point is the last pixel of the picture, 4 + 40 - 1 = 43, and x is the middle, 4 +
    // 10 / 2 = 9.
    EXPECT_EQ(e.GetAnchorPoint(1), TPoint(9, 43));
    // Out of range: the no-point value, which callers skip.
    EXPECT_EQ(e.GetAnchorPoint(2), NullPoint);
    EXPECT_EQ(e.GetAnchorPoint(-1), NullPoint);
    // A side line has its points on the picture's edge, x = 4, not in the middle as a bus does.
    e.SetFlags({mkfSideLine});
    e.SetDirection(pp90);
    EXPECT_EQ(e.GetAnchorPoint(0), TPoint(4, 4));
    EXPECT_EQ(e.GetAnchorPoint(1), TPoint(4, 43));
}

TEST_F(MyCompTest, ZoomScalesPictureAndReturnsExactly)
{
    auto box = makeBox();
    auto *e = new TChainElement(box.get());
    e->SetParent(box.get());
    e->SetLeft(101);
    e->SetTop(33);
    // Odd sizes are chosen so that zooming has to round. A height of 13 at 33 % is 4, and 4 scaled
    // back would give 12, so an exact return needs more than the rounded size.
    e->SetPictBounds(4, 4, 21, 13);
    const TRect before = e->BoundsRect();
    box->SetScale(150);
    EXPECT_EQ(e->PctWidth(), 32); // 31.5 rounds away from zero
    EXPECT_EQ(e->PctHeight(), 20);
    box->SetScale(33);
    EXPECT_EQ(e->PctWidth(), 7);
    box->SetScale(100);
    EXPECT_EQ(e->BoundsRect(), before);
    EXPECT_EQ(e->PctWidth(), 21);
    EXPECT_EQ(e->PctLeft(), 4);
}

TEST_F(MyCompTest, ThreeDFramePaintsAroundThePicture)
{
    auto box = makeBox();
    auto *e = new TChainElement(box.get());
    // Switched off so that the element keeps its own colour when it gets its parent below.
    e->SetParentColor(false);
    e->SetColor(RGBColor(0, 0, 200));
    e->SetPictBounds(4, 4, 30, 30);
    e->SetBounds(20, 20, e->Width(), e->Height());
    e->SetParent(box.get());
    e->SetBorder(true);
    const QImage img = box->ClientImage();
    // R = picture grown by the border, shrunk by half of it: (22, 22)-(56, 56) in the box.
    EXPECT_EQ(pixelAt(img, 55, 40), TColor(0x000040));        // outer right edge
    // Edge shades come from the element's colour: the light one goes halfway to white (200 gives
    // 227), the dark one is two thirds (200 gives 133).
    EXPECT_EQ(pixelAt(img, 22, 40), RGBColor(127, 127, 227)); // light left edge
    EXPECT_EQ(pixelAt(img, 54, 40), RGBColor(0, 0, 133));     // dark inner right edge
    EXPECT_EQ(pixelAt(img, 40, 40), RGBColor(0, 0, 200));
    EXPECT_EQ(pixelAt(img, 10, 10), clWhite);
}
