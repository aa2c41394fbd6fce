// The scheme side of the canvas: the table of element numbers, the zoom
// table, the grid tile, the stream root with its sorted children, reading a
// scheme into the editor canvas and writing it back unchanged.

#include "editor/MScrBx.h"
#include "editor/MyScrollBox.h"
#include "editor/SchemeClasses.h"
#include "editor/TuvakShape.h"
#include "elements/kinds/Live.h"
#include "elements/kinds/Off_knf.h"
#include "elements/kinds/vexText.h"
#include "elements/model/Line.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/MyPoint.h"
#include "elements/model/MyPoliLine.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexClasses.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace
{

// SetUp calls this before each test, so one process may run the registration many times over and
// it has to bear being repeated.
void registerAll()
{
    registerSchemeClasses();
}

// A chain element that takes any number (lines are of the electric chain).
TLine *addLine(TMyScrollBox *box, int x, int y, int level = 4)
{
    // The box is both owner and parent, so the raw pointer needs no delete: the line goes with the
    // box unless a test frees it sooner. Tests give a number after this returns, because placing
    // an element clears a number it had before.
    auto *l = new TLine(box);
    l->SetParent(box);
    l->SetBounds(x, y, 40, 9);
    l->SetMyLevel(level);
    return l;
}

// Gives each test a fresh, shown canvas of 400 by 300. Elements belong to that canvas, so nothing
// carries over from one test to the next.
class SchemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerAll();
        box = std::make_unique<TMSB>(nullptr);
        // With both scroll bars off, the view does not shrink once the scheme outgrows it. The
        // expected scroll positions and repaint strips are computed from the size of the view.
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->resize(400, 300);
        box->show();
        // Show and resize take effect through the event queue, so the events are run before a test
        // measures or paints anything.
        QApplication::processEvents();
    }
    std::unique_ptr<TMSB> box;
};

// Returns the whole binary resource. Tests compare two such results byte for byte, so a change in
// the order, the defaults or the coordinates written shows up as a difference.
QByteArray writeScheme(TMyScrollBox *box)
{
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), box);
    return s.Bytes();
}

// Reads into a canvas that already exists, whose own settings stand where the stream has no value.
// An exception from the reader passes through to the caller, which the test of refused classes
// depends on.
void readScheme(TMyScrollBox *box, const QByteArray &bytes)
{
    TMyMemoryStream s;
    s.SetBytes(bytes);
    s.MyReadComponentRes(box);
}

} // namespace

// Numbers count from one and slots from zero, so number N sits in slot N - 1. The table is as long
// as the highest number has made it, and the slots between hold null.
TEST_F(SchemeTest, NumberTableGrowsShrinksAndKeepsEmptySlots)
{
    EXPECT_EQ(box->ResourceCount(), 0);
    EXPECT_FALSE(box->AutoSetURI());
    TLine *a = addLine(box.get(), 10, 10);
    // Number 7 on an empty table makes seven slots, with the line in slot 6 and null in slots 0 to
    // 5. Index 7 is already past the end and gives null, as -1 does.
    a->SetURI(7);
    ASSERT_EQ(box->ResourceCount(), 7);
    EXPECT_EQ(box->GetResource(6), a);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box->GetResource(i), nullptr) << i;
    EXPECT_EQ(box->GetResource(7), nullptr);
    EXPECT_EQ(box->GetResource(-1), nullptr);

    // Renumbering frees the old slot (the last one: the table shrinks by one).
    a->SetURI(3);
    EXPECT_EQ(box->ResourceCount(), 6);
    EXPECT_EQ(box->GetResource(2), a);

    TLine *b = addLine(box.get(), 10, 30);
    // The line takes the last slot of the six, so freeing number 3 next leaves a hole in the
    // middle and the length stays as it is.
    b->SetURI(6);
    a->Free(); // number 3 of a 6-slot table
    EXPECT_EQ(box->ResourceCount(), 6);
    EXPECT_EQ(box->GetResource(2), nullptr);
    // Slots 0 to 4 are all empty by now, yet the table goes from six to five and not to zero. The
    // length therefore says nothing about how many elements have numbers.
    b->Free(); // the last number shrinks the table by one only
    EXPECT_EQ(box->ResourceCount(), 5);
}

TEST_F(SchemeTest, FreeingOneOfTwoElementsWithTheSameNumberKeepsTheSurvivor)
{
    TLine *a = addLine(box.get(), 10, 10);
    TLine *b = addLine(box.get(), 10, 30);
    TLine *c = addLine(box.get(), 10, 50);
    c->SetURI(5);
    a->SetURI(2);
    b->SetURI(2); // the later announcement holds the slot
    EXPECT_EQ(box->GetResource(1), b);
    // The freed line still carries number 2 but lost the slot to the other one. Freeing has to
    // compare the holder with itself before clearing, or the survivor would vanish from the table.
    a->Free();
    EXPECT_EQ(box->GetResource(1), b);

    // The same for the last slot: the table does not shrink under the survivor.
    TLine *d = addLine(box.get(), 10, 70);
    d->SetURI(5);
    ASSERT_EQ(box->GetResource(4), d);
    c->Free();
    EXPECT_EQ(box->ResourceCount(), 5);
    EXPECT_EQ(box->GetResource(4), d);
    // This line does hold the last slot, so now the table shrinks, from five to four.
    d->Free();
    EXPECT_EQ(box->ResourceCount(), 4);
}

// The next number is the table length plus one: with 12 as the highest number, the line placed
// next gets 13 and lands in slot 12. Gaps lower down, here slots 0 to 10, are not filled.
TEST_F(SchemeTest, AutoNumberingGivesChainElementsTheNextNumber)
{
    TLine *first = addLine(box.get(), 0, 0);
    first->SetURI(12);
    box->SetAutoSetURI(true);
    TLine *l = addLine(box.get(), 0, 20);
    EXPECT_EQ(l->URI(), 13);
    EXPECT_EQ(box->GetResource(12), l);

    // A kind outside the chains stays without a number.
    auto *plain = new TMyComponent(box.get());
    plain->SetParent(box.get());
    EXPECT_EQ(plain->URI(), 0);

    // An element with a locked number keeps none.
    auto *locked = new TLine(box.get());
    // The lock is set before SetParent because the number is given on placing; the table still has
    // 13 slots afterwards.
    locked->SetLockURI(true);
    locked->SetParent(box.get());
    EXPECT_EQ(locked->URI(), 0);
    EXPECT_EQ(box->ResourceCount(), 13);

    // With an empty table nobody is numbered.
    auto other = std::make_unique<TMSB>(nullptr);
    other->SetAutoSetURI(true);
    EXPECT_EQ(addLine(other.get(), 0, 0)->URI(), 0);
}

// Taking a number moves it: the taker goes from 2 to 4, the former holder drops to 0, slot 3 now
// points at the taker and slot 1, its old place, becomes empty.
TEST_F(SchemeTest, TakingANumberReplacesTheHolderAndMarksTheTopology)
{
    TLine *a = addLine(box.get(), 0, 0);
    TLine *b = addLine(box.get(), 0, 20);
    a->SetURI(4);
    b->SetURI(2);
    box->BuildTopo();
    ASSERT_TRUE(box->IsTopology(true));
    b->TakeURIFrom(a);
    EXPECT_EQ(b->URI(), 4);
    EXPECT_EQ(a->URI(), 0);
    EXPECT_EQ(box->GetResource(3), b);
    EXPECT_EQ(box->GetResource(1), nullptr);
    // The two answers differ here. With false the question is whether a topology is there at all,
    // with true whether it is also still valid. After the takeover it exists but is marked as out
    // of date.
    EXPECT_TRUE(box->IsTopology(false));
    EXPECT_FALSE(box->IsTopology(true));
    EXPECT_TRUE(box->TopoInvalidate());

    // A number change drops the topology unless told not to.
    box->SetCanDropTopo(false);
    a->SetURI(9);
    EXPECT_TRUE(box->IsTopology(false));
    box->SetCanDropTopo(true);
    a->SetURI(8);
    EXPECT_FALSE(box->IsTopology(false));
}

TEST_F(SchemeTest, PlacingAnElementClearsANumberItAnnouncedBefore)
{
    auto *l = new TLine(box.get());
    // The line has an owner but no parent yet, and its number is entered in the table all the
    // same.
    l->SetURI(3);
    ASSERT_EQ(box->GetResource(2), l);
    // Placing resets the number to 0 and gives slot 2 back, so the table goes from three to two.
    // Freeing the line later must not shrink it again, since the line no longer holds a slot.
    l->SetParent(box.get());
    EXPECT_EQ(l->URI(), 0);
    EXPECT_EQ(box->ResourceCount(), 2);
    l->Free();
    EXPECT_EQ(box->ResourceCount(), 2);
}

TEST_F(SchemeTest, HugeNumbersAreKeptButNotIndexed)
{
    TLine *a = addLine(box.get(), 0, 0);
    // An index by slot would need two billion entries for this one line. The element keeps the
    // number, but the table stays empty, so a search by slot will not find it.
    a->SetURI(2000000000);
    EXPECT_EQ(a->URI(), 2000000000);
    EXPECT_EQ(box->ResourceCount(), 0);
}

// Left and right edges are rounded separately and the width is what lies between them, so the same
// element is 4 wide at 150 % and 1 wide at 50 %.
TEST_F(SchemeTest, ZoomRoundsHalvesAwayFromZeroAndAlwaysStartsFromHundredPercent)
{
    struct Case {
        int scale, left, right;
    };
    // An element at left 3, width 3 at 100 %.
    const Case table[] = {{150, 5, 9}, {50, 2, 3}, {25, 1, 2}, {200, 6, 12},
                          {33, 1, 2},  {75, 2, 5}, {100, 3, 6}};
    auto *e = new TMyControl(box.get());
    e->SetParent(box.get());
    e->SetBounds(3, 3, 3, 3);
    for (const Case &c : table) {
        // The scales follow one another on the same element, so errors would add up if each
        // started from the rounded result before it: left is 1 at 25 %, and eight times that would
        // give 8 at 200 % where 6 is right.
        box->SetScale(c.scale);
        EXPECT_EQ(e->Left(), c.left) << c.scale;
        EXPECT_EQ(e->Left() + e->Width(), c.right) << c.scale;
    }
    // 100 -> 150 -> 200 -> 100 ends exactly where it began.
    box->SetScale(150);
    box->SetScale(200);
    box->SetScale(100);
    EXPECT_EQ(e->BoundsRect(), Rect(3, 3, 6, 6));
}

TEST_F(SchemeTest, ZoomKeepsTheSchemePointInTheMiddleOfTheView)
{
    addLine(box.get(), 3000, 2000); // a scheme larger than the view
    QApplication::processEvents();
    box->HorzScrollBar()->SetPosition(600);
    box->VertScrollBar()->SetPosition(400);
    // The scheme point in the middle is the scroll position plus half the view: 600 + 200 = 800
    // across and 400 + 150 = 550 down.
    const int cx = 600 + box->Width() / 2, cy = 400 + box->Height() / 2;
    box->SetScale(200);
    // At twice the scale that point lies at 1600, so the position becomes 1600 - 200 = 1400, and
    // down 1100 - 150 = 950. Scaling the position alone would give 1200 and let the middle drift.
    EXPECT_EQ(box->HorzScrollBar()->Position(), 2 * cx - box->Width() / 2);
    EXPECT_EQ(box->VertScrollBar()->Position(), 2 * cy - box->Height() / 2);
}

TEST_F(SchemeTest, GridTileFollowsTheScrollPosition)
{
    box->SetColor(clWhite);
    addLine(box.get(), 3000, 2000);
    QApplication::processEvents();
    box->HorzScrollBar()->SetPosition(13);
    const QImage *tile = box->Grid()->CreateBitmap();
    ASSERT_NE(tile, nullptr);
    // The tile is one major period in both directions, 5 steps of 8 pixels, so that it repeats
    // without a seam.
    ASSERT_EQ(tile->size(), QSize(40, 40));
    // Vertical lines at 3, 11, 19, 27 (major) and 35, XOR over white; row 5
    // crosses no horizontal line.
    auto colourAt = [&](int x) { return QColor(tile->pixel(x, 5)); };
    const QColor small(0xFF ^ 0x10, 0xFF ^ 0x10, 0xFF ^ 0x10), major(0xFF ^ 0x70, 0xFF ^ 0x70, 0xFF ^ 0x70);
    for (int x : {3, 11, 19, 35})
        EXPECT_EQ(colourAt(x), small) << x;
    EXPECT_EQ(colourAt(27), major);
    EXPECT_EQ(colourAt(4), QColor(Qt::white));
    // Where two lines of one colour cross, the two XORs cancel.
    EXPECT_EQ(QColor(tile->pixel(27, 0)), QColor(Qt::white));
    // Column 3 is a minor line and row 0 a major one, since the view is not scrolled down. Both
    // XORs apply there and 0xFF becomes 0x9F.
    EXPECT_EQ(QColor(tile->pixel(3, 0)), QColor(0xFF ^ 0x70 ^ 0x10, 0xFF ^ 0x70 ^ 0x10, 0xFF ^ 0x70 ^ 0x10));

    // The editor canvas paints the grid when asked to.
    box->Grid()->DropBitmap();
    box->HorzScrollBar()->SetPosition(0);
    box->SetShowGrid(true);
    EXPECT_EQ(QColor(box->ClientImage().pixel(8, 5)), small);
    EXPECT_EQ(QColor(box->ClientImage().pixel(40, 5)), major);

    // Sizes that give no sensible tile paint no grid instead of failing; a
    // size below one is kept at one.
    box->Grid()->SetGridWidth(0);
    EXPECT_EQ(box->Grid()->GridWidth(), MinGridStep);
    box->Grid()->SetGridMain(0);
    EXPECT_EQ(box->Grid()->CreateBitmap(), nullptr);
    // The main step goes back to a usable 5 first, so that the huge width alone accounts for the
    // missing tile that follows.
    box->Grid()->SetGridMain(5);
    box->Grid()->SetGridWidth(1000000);
    EXPECT_EQ(box->Grid()->CreateBitmap(), nullptr);
}

TEST_F(SchemeTest, StreamChildrenAreSortedByLayerThenKindAndStable)
{
    // Kind codes: polyline 15, line 20, point 30.
    TLine *l4a = addLine(box.get(), 0, 0, 4);
    auto *p4 = new TMyPoliLine(box.get());
    p4->SetParent(box.get());
    TLine *l2 = addLine(box.get(), 0, 20, 2);
    TLine *l4b = addLine(box.get(), 0, 40, 4);
    auto *pt = new TMyPoint(box.get());
    pt->SetParent(box.get());
    pt->SetMyLevel(1);
    TLine *temp = addLine(box.get(), 0, 60, 1);
    // The temporary flag is added to the style the line already has. An element with it is left
    // out of the stream, which is why this line is absent from the expected list.
    temp->SetMyControlStyle(temp->MyControlStyle() + TMyControlStyle{mcsTemporary});

    std::vector<TComponent *> order;
    box->GetChildren([&](TComponent *c) { order.push_back(c); }, box.get());
    // The point has the highest kind code of the three but goes first, because the layer is
    // compared before the kind. The polyline goes ahead of the line created before it, and the two
    // lines of layer 4 keep their order of creation.
    const std::vector<TComponent *> expected = {pt, l2, p4, l4a, l4b};
    EXPECT_EQ(order, expected);
    // Another root does not own them.
    order.clear();
    box->GetChildren([&](TComponent *c) { order.push_back(c); }, nullptr);
    EXPECT_TRUE(order.empty());
}

TEST_F(SchemeTest, RootStoresItsSchemePropertiesAndScrollRanges)
{
    box->SetMnmName(QStringLiteral("Подстанция 110"));
    box->SetMMenu1(QStringLiteral("Сети"));
    box->SetStatus(msBoard);
    box->Grid()->SetGridWidth(10);
    box->SetGISMapScale(100000);
    addLine(box.get(), 500, 700);
    const QByteArray bytes = writeScheme(box.get());
    TMemoryStream in, text;
    in.SetBytes(bytes);
    ObjectResourceToText(&in, &text);
    const QString t = QString::fromUtf8(text.Bytes());
    EXPECT_TRUE(t.startsWith(QStringLiteral("object TMSB\r\n"))) << t.toStdString();
    // The match is by substring, so the MMenu1 entry passes whatever text follows the equals sign.
    // The ranges are the far edges of the one line: 500 + 40 = 540 and 700 + 9 = 709.
    for (const char *line :
         {"  Font.Name = 'Courier New'", "  Font.Style = [fsBold]", "  Font.Charset = RUSSIAN_CHARSET",
          "  HorzScrollBar.Tracking = True", "  FontIn.Name = 'Courier New'", "  Grid.GridWidth = 10",
          "  MMenu1 = ", "  Status = msBoard", "  GISMapScale = 100000", "  HorzRange = 540",
          "  VertRange = 709", "  object TLine"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(line))) << line << "\n" << t.toStdString();
    // A new scheme has the standard background: neither colour line is written.
    for (const char *absent : {"Color", "ParentColor", "Align", "BorderStyle", "ParentFont", "Scale",
                               "ShowMnm", "UseGISMap", "GISMapLevels", "GISMapShow", "MMenu2", "HSP"})
        EXPECT_FALSE(t.contains(QStringLiteral("  %1 = ").arg(QLatin1String(absent)))) << absent;

    // The ranges are read and dropped; the rest comes back.
    auto copy = std::make_unique<TMSB>(nullptr);
    readScheme(copy.get(), bytes);
    EXPECT_EQ(copy->MnmName(), QStringLiteral("Подстанция 110"));
    EXPECT_EQ(copy->Status(), msBoard);
    EXPECT_EQ(copy->Grid()->GridWidth(), 10);
    EXPECT_EQ(copy->GISMapScale(), 100000);
    EXPECT_EQ(copy->ControlCount(), 2); // the frame and the element
}

// The colour value alone does not decide what is written: clBtnFace appears once with the standard
// flag and once without, and only the second writes its two lines.
TEST_F(SchemeTest, RootColourAndPropertyOrderRoundTrip)
{
    struct Case {
        const char *what;
        TColor color;
        bool standard;         // "Стандартный цвет"
        const char *colorLine; // null: not written
        const char *parentLine;
    };
    const Case cases[] = {
        {"standard", clBtnFace, true, nullptr, nullptr},
        {"window colour chosen", clWindow, false, "  Color = clWindow", "  ParentColor = False"},
        {"white chosen", clWhite, false, "  Color = clWhite", "  ParentColor = False"},
        // The scroll box rule: stored whenever the colour is the canvas's own.
        {"button face chosen", clBtnFace, false, "  Color = clBtnFace", "  ParentColor = False"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto b = std::make_unique<TMSB>(nullptr);
        b->SetColor(c.color);
        // The flag is set after the colour, so the state written is the one the case names,
        // whatever setting a colour does to the flag.
        b->SetParentColor(c.standard);
        addLine(b.get(), 20, 30);
        const QByteArray bytes = writeScheme(b.get());
        TMemoryStream in, text;
        in.SetBytes(bytes);
        ObjectResourceToText(&in, &text);
        const QString t = QString::fromUtf8(text.Bytes());
        for (const char *line : {c.colorLine, c.parentLine}) {
            if (line) {
                EXPECT_TRUE(t.contains(QString::fromUtf8(line))) << line << "\n" << t.toStdString();
            }
        }
        if (!c.colorLine) {
            // The two leading spaces matter: without them the search would also hit the end of a
            // ParentColor line.
            EXPECT_FALSE(t.contains(QStringLiteral("  Color = "))) << t.toStdString();
        }
        // Declaration order from the base class down.
        qsizetype last = -1;
        // A name that is not written is skipped and leaves the last position alone, so the order
        // is checked among those present. Both bars, the colour, the fonts and the grid must
        // follow one another in this order.
        for (const char *name : {"  HorzScrollBar.", "  VertScrollBar.", "  Color = ", "  Font.",
                                 "  ParentColor = ", "  FontIn.", "  Grid."}) {
            const qsizetype at = t.indexOf(QString::fromLatin1(name));
            if (at < 0)
                continue;
            EXPECT_GT(at, last) << name;
            last = at;
        }
        auto back = std::make_unique<TMSB>(nullptr);
        readScheme(back.get(), bytes);
        EXPECT_EQ(back->Color(), c.color);
        EXPECT_EQ(back->ParentColor(), c.standard);
        // Writing again what was read gives the same bytes, which also shows that the flag was not
        // lost or turned round while the colour was being read.
        EXPECT_EQ(writeScheme(back.get()), bytes);
    }

    // A scheme in text form with a chosen background opens.
    const QByteArray source = "object TMSB\r\n  Color = clWindow\r\n  ParentColor = False\r\nend\r\n";
    TMemoryStream text(source), res;
    ObjectTextToResource(&text, &res);
    auto back = std::make_unique<TMSB>(nullptr);
    ASSERT_NO_THROW(readScheme(back.get(), res.Bytes()));
    EXPECT_EQ(back->Color(), clWindow);
    EXPECT_FALSE(back->ParentColor());
}

TEST_F(SchemeTest, ClassesThatAreNotElementsAreRefusedAsChildren)
{
    registerTuvakShape();
    // The object stays alive to the end of the test, so a question raised during any of the reads
    // below gets its answer without a dialog.
    TScriptedAnswerer answers; // "Игнорировать?" is answered Cancel
    // What reading a scheme with one child of the class gives.
    auto outcome = [](const char *cls) -> std::string {
        // The source is a root with a single child of the given class, so the outcome depends on
        // nothing but how that class is treated.
        const QByteArray source = QByteArray("object TMSB\r\n  object X1: ") + cls +
                                  "\r\n    Left = 10\r\n    Top = 10\r\n  end\r\nend\r\n";
        TMemoryStream text(source), res;
        ObjectTextToResource(&text, &res);
        auto back = std::make_unique<TMSB>(nullptr);
        // The handlers go from the specific to the general. Each outcome becomes text, so that
        // refusals of different classes can be compared as strings.
        try {
            readScheme(back.get(), res.Bytes());
        } catch (const EClassNotFound &) {
            return "class not found";
        } catch (const EReadError &e) {
            return std::string("read error: ") + e.what();
        } catch (const std::exception &e) {
            return std::string("error: ") + e.what();
        }
        return "read, " + std::to_string(back->ComponentCount()) + " components";
    };
    // Refused exactly as an unknown class is, naming the class.
    auto refusal = [&](const std::string &cls) {
        // Takes the message for an unknown class and puts the other name in its place; 11 is the
        // length of TNoSuchKind. The message has to contain that name, since std::string::replace
        // throws when find gives npos.
        std::string text = outcome("TNoSuchKind");
        text.replace(text.find("TNoSuchKind"), 11, cls);
        return text;
    };
    // The comma belongs to the check: a successful read starts with "read, ", while a refusal may
    // start with "read error".
    EXPECT_EQ(outcome("TNoSuchKind").rfind("read, ", 0), std::string::npos);
    for (const char *cls : {"TMSB", "TMyScrollBox", "TTuvakShape"})
        EXPECT_EQ(outcome(cls), refusal(cls)) << cls;
    EXPECT_EQ(outcome("TLine").rfind("read", 0), 0u);
}

TEST_F(SchemeTest, ASchemeReadIntoTheEditorCanvasIsInDesignStateAndWritesBackUnchanged)
{
    box->SetColor(clWhite);
    int n = 0;
    for (int level : {4, 2, 4}) {
        // The counter is used for the position before it is raised and for name and number after:
        // x is 10, 60 and 110 for Line1, Line2 and Line3, which get the numbers 1 to 3.
        TLine *l = addLine(box.get(), 10 + 50 * n, 10, level);
        l->SetName(QStringLiteral("Line%1").arg(++n));
        l->SetURI(n);
    }
    auto *p = new TMyPoliLine(box.get());
    p->SetName(QStringLiteral("Poli1"));
    p->SetParent(box.get());
    p->SetBounds(20, 60, 100, 60);
    p->Add(Point(0, 0));
    p->Add(Point(90, 10));
    p->Add(Point(40, 50));
    // The number comes after SetParent, which would have cleared it. Leaving out 4 to 9 makes the
    // table ten slots long after reading, with a gap in the middle.
    p->SetURI(10);
    auto *k = new TOff_Knife(box.get());
    k->SetName(QStringLiteral("Knife1"));
    k->SetParent(box.get());
    k->SetBounds(150, 60, k->Width(), k->Height());
    auto *live = new TLive(box.get());
    live->SetName(QStringLiteral("Live1"));
    live->SetParent(box.get());
    live->SetBounds(200, 60, live->Width(), live->Height());
    live->SetOwnValue(1);
    box->SetMnmName(QStringLiteral("Схема"));

    const QByteArray first = writeScheme(box.get());
    auto copy = std::make_unique<TMSB>(nullptr);
    copy->resize(400, 300);
    readScheme(copy.get(), first);
    ASSERT_EQ(copy->ControlCount(), 7); // the rubber-band frame and six elements
    for (TControl *c : copy->ControlList()) {
        // The rubber-band frame is the canvas's own control and was not read from the stream, so
        // the design state is not asked of it.
        if (c != copy->Shape) {
            EXPECT_TRUE(c->IsDesigning()) << c->Name().toStdString();
        }
    }
    // The numbers read fill the table.
    ASSERT_EQ(copy->ResourceCount(), 10);
    EXPECT_EQ(copy->GetResource(9)->Name(), QStringLiteral("Poli1"));
    EXPECT_EQ(copy->GetResource(1)->Name(), QStringLiteral("Line2"));
    const QByteArray second = writeScheme(copy.get());
    // The levels 4, 2, 4 are not in stream order, so the first writing sorts the children. The
    // copy is created in sorted order, and sorting it again must change nothing.
    EXPECT_EQ(second, first);
    // A plain box does not put what it reads in design state.
    auto plain = std::make_unique<TMyScrollBox>(nullptr);
    readScheme(plain.get(), first);
    // Index 1 is used on the next line, so there have to be at least two controls.
    ASSERT_GT(plain->ControlCount(), 1);
    EXPECT_FALSE(plain->Controls(1)->IsDesigning());
}

TEST_F(SchemeTest, ASchemeReadIntoAShownCanvasIsPaintedWhole)
{
    for (int i = 0; i < 6; ++i)
        addLine(box.get(), 30 + 50 * i, 20 + 40 * i);
    // A caption lays itself out on nothing once read: only its reading places it.
    auto *t = new TvexText(box.get());
    t->SetParent(box.get());
    t->SetCaption(QStringLiteral("Подпись"));
    t->SetBounds(200, 30, t->Width(), t->Height());
    const QByteArray bytes = writeScheme(box.get());
    const QImage written = box->ClientImage().copy();

    // A canvas already on the screen and painted, then read into.
    auto shown = std::make_unique<TMSB>(nullptr);
    shown->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown->resize(400, 300);
    shown->show();
    QApplication::processEvents();
    // Paints the canvas while it is still empty. If the read then failed to mark some area for
    // repainting, the old empty picture would remain there and the comparison would show it.
    shown->ClientImage();
    readScheme(shown.get(), bytes);
    ASSERT_EQ(shown->ControlCount(), box->ControlCount());
    const QImage read = shown->ClientImage().copy();
    EXPECT_EQ(read, written);
    // A full repaint must give the same picture as the paint after reading, which rules out
    // leftovers that happen to match.
    shown->Invalidate();
    EXPECT_EQ(shown->ClientImage(), read);
}

TEST_F(SchemeTest, ChildOrderPutsAnElementAboveLowerLayersAndKinds)
{
    TLine *a = addLine(box.get(), 0, 0, 3);
    auto *p = new TMyPoliLine(box.get());
    p->SetParent(box.get());
    p->SetMyLevel(3);
    TLine *b = addLine(box.get(), 0, 0, 3);
    // Layer 4 goes last.
    TLine *top = addLine(box.get(), 0, 0, 4);
    // Sends the line to the back first, so that the call has to move it. The index 0 passed is not
    // where it ends up: the layer decides, and the line goes last.
    top->SendToBack();
    box->SetChildOrder(top, 0);
    EXPECT_EQ(box->IndexOfControl(top), box->ControlCount() - 1);
    // A polyline (kind 15) of layer 3 goes before the first line (kind 20) of layer 3.
    p->BringToFront();
    box->SetChildOrder(p, 0);
    EXPECT_EQ(box->IndexOfControl(p), box->IndexOfControl(a) - 1);
    (void)b;
}

TEST_F(SchemeTest, ChildrenOrderOfABatchIsThatOfOneAfterAnother)
{
    // Layer and kind of the elements already there (in no order) and of those added.
    const int there[][2] = {{3, 20}, {1, 420}, {3, 15}, {2, 20}, {1, 20}, {4, 15}};
    const int added[][2] = {{2, 15}, {3, 420}, {1, 20}, {5, 20}, {2, 15}, {0, 420}, {3, 20}, {4, 15}};
    // Level and tag are set before the element is placed. The tag identifies an element later,
    // since the pointers of two canvases cannot be compared.
    auto make = [](TMSB *b, const int(&lk)[2], int tag) -> TMyControl * {
        TMyControl *e = lk[1] == 15    ? static_cast<TMyControl *>(new TMyPoliLine(b))
                        : lk[1] == 420 ? static_cast<TMyControl *>(new TLive(b))
                                       : new TLine(b);
        e->SetMyLevel(lk[0]);
        e->SetTag(tag);
        e->SetParent(b);
        return e;
    };
    auto order = [](TMSB *b) {
        std::vector<int> tags;
        // Skips controls that are not elements, such as the frame, so the list holds nothing but
        // tags set by this test.
        for (TControl *c : b->ControlList())
            if (dynamic_cast<TMyControl *>(c))
                tags.push_back(int(c->Tag()));
        return tags;
    };
    TMSB *one = box.get();
    auto batch = std::make_unique<TMSB>(nullptr);
    for (TMSB *b : {one, batch.get()}) {
        int tag = 0;
        for (const auto &lk : there)
            make(b, lk, ++tag);
    }
    std::vector<TMyControl *> placed;
    // The added elements are tagged from 101 on, clear of the tags 1 to 6 of those already there.
    int tag = 100;
    for (const auto &lk : added) {
        ++tag;
        // One canvas puts each element in order as soon as it is made. The other collects them all
        // unplaced and orders them in a single call, and both must end with the same sequence.
        one->SetChildOrder(make(one, lk, tag), 0);
        placed.push_back(make(batch.get(), lk, tag));
    }
    batch->SetChildrenOrder(placed);
    EXPECT_EQ(order(batch.get()), order(one));
    // Equal lists alone would not notice the same element missing from both, so the count is
    // checked too: 6 + 8 = 14.
    EXPECT_EQ(order(one).size(), std::size(there) + std::size(added));
}

TEST_F(SchemeTest, CoordinatesBetweenElementsAndTheScheme)
{
    TLine *a = addLine(box.get(), 3000, 2000);
    TLine *b = addLine(box.get(), 100, 50);
    (void)a;
    QApplication::processEvents();
    box->HorzScrollBar()->SetPosition(30);
    box->VertScrollBar()->SetPosition(20);
    // Scrolling by 30 and 20 must not show in the result: the line stands at 100, 50 on the
    // scheme, and its inner point 5, 6 is 105, 56. IntPointCoord is the way back.
    EXPECT_EQ(box->AbsPointCoord(b, Point(5, 6)), Point(105, 56));
    EXPECT_EQ(box->IntPointCoord(b, Point(105, 56)), Point(5, 6));
    EXPECT_EQ(box->AbsRectCoord(b, Rect(0, 0, 10, 10)), Rect(100, 50, 110, 60));
    // Brings a scheme point to the middle of the view. The far line at 3000, 2000 gives the scroll
    // range enough room, so the positions are not cut off at the end.
    box->MouseTo(1000, 800);
    EXPECT_EQ(box->HorzScrollBar()->Position(), 1000 - box->viewport()->width() / 2);
    EXPECT_EQ(box->VertScrollBar()->Position(), 800 - box->viewport()->height() / 2);
}

TEST_F(SchemeTest, MnemoIdComesFromTheBaseName)
{
    // The digits after ID are the number; a name without that form gives -1.
    box->SetNameBase(QStringLiteral("ID125"));
    EXPECT_EQ(box->MnemoID(), 125);
    box->SetNameBase(QStringLiteral("Подстанция"));
    EXPECT_EQ(box->MnemoID(), -1);
}

TEST_F(SchemeTest, ScrollingWithTheGridRepaintsOnlyTheStripAndMatchesAFullRepaint)
{
    box->SetColor(clWhite);
    box->SetShowGrid(true);
    for (int i = 0; i < 20; ++i)
        addLine(box.get(), 37 * i, 23 * i);
    addLine(box.get(), 3000, 2000);
    QApplication::processEvents();
    // Paints everything once, so that the scroll has a finished picture to move and only the
    // uncovered area remains to be drawn.
    box->ClientImage();
    box->HorzScrollBar()->SetPosition(13);
    // Both moves come before the next paint, so a single paint has to cover the two strips
    // together. Neither 13 nor 21 is a multiple of the grid step 8, so a grid drawn with the wrong
    // offset in the strips would not match the part that was moved.
    box->VertScrollBar()->SetPosition(21);
    const QImage scrolled = box->ClientImage().copy();
    const int w = box->viewport()->width(), h = box->viewport()->height();
    // The strip on the right is 13 wide and the one at the bottom 21 high. They overlap in the
    // corner, which QRegion counts once.
    EXPECT_EQ(box->LastPaintedRegion(), QRegion(w - 13, 0, 13, h) + QRegion(0, h - 21, w, 21));
    box->Invalidate();
    EXPECT_EQ(box->ClientImage(), scrolled);
}

namespace
{
// An underlay that records what the canvas gives it.
struct FakeUnderlay : TMapUnderlay {
    QString file;
    TMapLevels levels;
    int scale = 0;
    TGISObjDrawKinds show;
    int opened = 0;
    void SetFileName(const QString &v) override { file = v; }
    void SetLevels(TMapLevels v) override { levels = v; }
    void SetMapScale(int v) override { scale = v; }
    void SetShow(TGISObjDrawKinds v) override { show = v; }
    TGISObjDrawKinds Show() const override { return show; }
    // Reports no map, so the canvas can be tested without a map file.
    bool HasMap() const override { return false; }
    void Open(bool) override { ++opened; }
    void SetRedrawOnScroll(bool) override {}
};
} // namespace

TEST_F(SchemeTest, MapSettingsReachTheUnderlayAndAnInfoSchemeHasNoTopology)
{
    FakeUnderlay *made = nullptr;
    // The canvas owns the underlay; the pointer kept here is for looking in and is not used once
    // the underlay has been removed. The factory is global and refers to a local of this test, so
    // it has to be reset before the test ends.
    MapUnderlayFactory = [&](TMyScrollBox *) {
        auto u = std::make_unique<FakeUnderlay>();
        made = u.get();
        return u;
    };
    box->SetGISMapFileName(QStringLiteral("a.mp+b.mp"));
    box->SetGISMapScale(25000);
    // File and scale were set while there was no underlay. Switching the map on creates it and
    // must hand over these values, along with the default levels and kinds.
    box->SetUseGISMap(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->file, QStringLiteral("a.mp+b.mp"));
    EXPECT_EQ(made->scale, 25000);
    EXPECT_EQ(made->levels, TMapLevels{ml0});
    EXPECT_EQ(made->show, (TGISObjDrawKinds{dkPolygon, dkPolyline}));
    // With the underlay in place, a new value reaches it at once, without switching the map off
    // and on.
    box->SetGISMapLevels(TMapLevels{ml1, ml2});
    EXPECT_EQ(made->levels, (TMapLevels{ml1, ml2}));
    box->GISMapOpen(false);
    EXPECT_EQ(made->opened, 1);
    box->SetUseGISMap(false);
    EXPECT_EQ(box->GISMap(), nullptr);
    MapUnderlayFactory = nullptr;

    addLine(box.get(), 0, 0)->SetURI(1);
    box->BuildTopo();
    box->SetStatus(msBoard);
    EXPECT_TRUE(box->IsTopology(true));
    // Going to the info status drops the topology altogether: even the weaker question, which
    // accepts one that is out of date, is answered with no.
    box->SetStatus(msInfo);
    EXPECT_FALSE(box->IsTopology(false));
}

// A view scrolled down and right must not move the scheme: elements are
// written where they are on the scheme, and the view stays where it was.
TEST_F(SchemeTest, ASchemeWrittenWhileScrolledKeepsItsElementsInPlace)
{
    addLine(box.get(), 500, 700);
    const QByteArray unscrolled = writeScheme(box.get());
    box->HorzScrollBar()->SetPosition(120);
    box->VertScrollBar()->SetPosition(350);
    // Makes sure that the view really moved. The scheme is 540 by 709 and the view 400 by 300, so
    // 120 and 350 lie within the range.
    ASSERT_EQ(box->ScrollPositions(), TPoint(120, 350));
    EXPECT_EQ(writeScheme(box.get()), unscrolled);
    EXPECT_EQ(box->ScrollPositions(), TPoint(120, 350));
    auto *line = box->Controls(box->ControlCount() - 1);
    // Left and Top of a placed element are relative to the view, here 380 and 350. Writing must
    // add the scroll position back, or the stream would hold a shifted scheme.
    EXPECT_EQ(line->Left(), 500 - 120);
    EXPECT_EQ(line->Top(), 700 - 350);
}
