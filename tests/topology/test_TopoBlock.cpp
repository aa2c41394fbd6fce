// The topology block: its exact bytes, older versions, and blocks from
// outside that are short, damaged or hostile.

#include "TopoTestSupport.h"

#include "foundation/VexDialogs.h"

#include <QtEndian>

namespace
{

using TopoBlock = TopoFixture;

// Reads four bytes as a little-endian number whatever the byte order of the machine. The offset
// need not be a multiple of four, which matters because join records of 25 bytes shift everything
// behind them. Nothing checks the range: at + 4 must not pass the end of the array.
std::int32_t intAt(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<std::int32_t>(b.constData() + at);
}

// Overwrites four bytes in place, so the block keeps its length and later offsets stay good. The
// non-const data() detaches a shared QByteArray first, so a copy can be damaged without touching
// the block it was copied from.
void putIntAt(QByteArray &b, qsizetype at, std::int32_t v)
{
    qToLittleEndian(v, b.data() + at);
}

// The same block in the layout of version 0x10 (rectangle before position).
QByteArray asVersion10(const QByteArray &b)
{
    // The signature is kept and the version byte replaced, so reading goes on at offset 4. The
    // counts found in b steer the loops unchecked, so b must be a well-formed block in the current
    // layout.
    QByteArray out = b.left(3);
    out.append(char(0x10));
    qsizetype p = 4;
    // Copying and advancing in one step keeps the read position right for the fields that both
    // layouts share.
    auto copy = [&](qsizetype n) {
        out.append(b.mid(p, n));
        p += n;
    };
    copy(4);
    const int n = intAt(b, 4);
    for (int i = 0; i < n; ++i) {
        const int uri = intAt(b, p);
        copy(4);
        // An empty slot is a lone zero of four bytes. No section count follows it, and reading one
        // here would take the URI of the next item for a count.
        if (uri <= 0)
            continue;
        const int sc = intAt(b, p);
        copy(4);
        for (int s = 0; s < sc; ++s) {
            // The current layout holds an area in 20 bytes: the position byte, three of padding,
            // then 16 of rectangle. The older one holds the rectangle and then the byte, 17 in
            // all, so each section becomes 3 bytes shorter.
            const char lp = b[p];
            out.append(b.mid(p + 4, 16));
            out.append(lp);
            p += 20;
            const int jc = intAt(b, p);
            copy(4);
            // A join record takes 25 bytes in both layouts: URI 4, section 4, place 16 and one
            // last byte.
            copy(qsizetype(jc) * 25);
        }
    }
    copy(4);
    return out;
}

TEST_F(TopoBlock, OneElementWithOneSectionIs44Bytes)
{
    hLine(1, 10, 20, 100);
    QByteArray b;
    EXPECT_FALSE(box->SaveTopology(b)); // nothing built yet
    EXPECT_TRUE(b.isEmpty());
    box->BuildTopo();
    ASSERT_TRUE(box->SaveTopology(b));
    // The sum is 8 bytes of header, 32 for the item and 4 of trailer. The rectangle lies 2 pixels
    // outside the line: left 10 - 2 = 8, top 20 - 2 = 18 (0x12), right 10 + 100 + 2 = 112 (0x70),
    // and bottom 23 (0x17).
    const QByteArray expected = QByteArray::fromHex("54504711" // "TPG", 0x11
                                                    "01000000" // one item
                                                    "01000000" // URI 1
                                                    "01000000" // one section
                                                    "01000000" // lpHorz, padding
                                                    "08000000"
                                                    "12000000"
                                                    "70000000"
                                                    "17000000"
                                                    "00000000"   // no joins
                                                    "a5a50000"); // trailer
    EXPECT_EQ(b.size(), 44);
    EXPECT_EQ(b.toHex(), expected.toHex());
}

TEST_F(TopoBlock, EmptySlotsAreWrittenAsZeroAndReadBackEmpty)
{
    // Numbers 2 and 5 are left out to make the gaps. The lines lie at least 30 pixels apart, so
    // none joins another and each filled item keeps the same size.
    for (int uri : {1, 3, 4, 6})
        hLine(uri, 0, uri * 30, 50);
    box->BuildTopo();
    QByteArray b;
    ASSERT_TRUE(box->SaveTopology(b));
    // The count is the highest URI, 6, and not the number of elements, 4, because a slot's place
    // in the block stands for its URI.
    EXPECT_EQ(intAt(b, 4), 6);
    // Each filled item is 4 + 4 + 20 + 4 bytes.
    EXPECT_EQ(intAt(b, 8 + 32), 0);
    // Item 1 starts at 8, empty slot 2 at 40, item 3 at 44 and item 4 at 76, which puts empty slot
    // 5 at 108.
    EXPECT_EQ(intAt(b, 8 + 32 + 4 + 32 + 32), 0);
    ASSERT_TRUE(box->LoadTopology(b));
    const TTopology &t = topo().Items();
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[1].Resource, nullptr);
    EXPECT_EQ(t[4].Resource, nullptr);
    EXPECT_EQ(t[1].SectionCount, 0);
    // Slots are counted from zero, so slot 5 belongs to URI 6 here and in the element table alike.
    EXPECT_EQ(t[5].Resource, box->GetResource(5));
    QByteArray again;
    ASSERT_TRUE(box->SaveTopology(again));
    EXPECT_EQ(again, b);
}

TEST_F(TopoBlock, AnOlderBlockIsReadAndSavedInTheCurrentLayout)
{
    TLine *line = hLine(1, 0, 50, 200);
    place<TOff_Knife>(2, 90, 40, 20, 20);
    vLine(3, 150, 0, 51);
    box->BuildTopo();
    QByteArray current;
    ASSERT_TRUE(box->SaveTopology(current));
    const QByteArray old = asVersion10(current);
    // Three elements of one section each, and each section loses its 3 bytes of padding.
    ASSERT_EQ(old.size(), current.size() - 3 * 3);
    ASSERT_TRUE(box->LoadTopology(old));
    QByteArray resaved;
    ASSERT_TRUE(box->SaveTopology(resaved));
    // Equal bytes also show that whatever the loader adds to an older block does not double the
    // joins it already holds.
    EXPECT_EQ(resaved.toHex(), current.toHex());

    // A version above the current one is read with the current layout.
    QByteArray newer = current;
    newer[3] = char(0x12);
    EXPECT_TRUE(box->LoadTopology(newer));
    // The two joins are the breaker and the vertical line that ends on this one, so the block's
    // content was really taken over.
    EXPECT_EQ(section(line).JoinCount, 2);
}

TEST_F(TopoBlock, AnOlderBlockGetsTheBuildersPostPasses)
{
    // The breaker lies 3 pixels beyond the line's end: only the isolated
    // element pass joins it, and the older block does not hold that join.
    TLine *line = hLine(1, 0, 200, 100);
    auto *k = place<TOff_Knife>(2, 103, 190, 20, 20);
    QByteArray b = QByteArray::fromHex("54504710") + QByteArray(4, 0);
    putIntAt(b, 4, 2);
    auto item = [&](int uri, const TTopoArea &a) {
        // One item in the older layout, 29 bytes: URI, section count, 17 bytes of area and join
        // count. The fill with zeros leaves the join count at 0, so a join found after loading
        // must come from the loader.
        QByteArray r(4 + 4 + 17 + 4, 0);
        putIntAt(r, 0, uri);
        putIntAt(r, 4, 1);
        putIntAt(r, 8, a.Rect.Left);
        putIntAt(r, 12, a.Rect.Top);
        putIntAt(r, 16, a.Rect.Right);
        putIntAt(r, 20, a.Rect.Bottom);
        r[24] = char(a.LinePosition);
        b.append(r);
    };
    TTopoArea al, ak;
    TLinePoints lp;
    // The areas are computed straight from the elements, without a build, so no topology with
    // ready joins exists before the load.
    topo().GetTopoArea(line, 0, al, lp);
    topo().GetTopoArea(k, 0, ak, lp);
    item(1, al);
    item(2, ak);
    b.append(QByteArray::fromHex("a5a50000"));
    ASSERT_TRUE(box->LoadTopology(b));
    // Both directions are checked, since each side holds its own join with its own signs.
    EXPECT_EQ(signs(k, line), sChain);
    EXPECT_EQ(signs(line, k), sChain);
}

TEST_F(TopoBlock, ReadingSetsTheFifthColourFromTheBackgroundEvenWhenItFails)
{
    // The user's four colours start as in the chain, broken, isolated, earthed.
    EXPECT_EQ(TMyControlComp::Get_Color(32769), TColor(0xFF00FF));
    EXPECT_EQ(TMyControlComp::Get_Color(32770), TColor(0xC080FF));
    EXPECT_EQ(TMyControlComp::Get_Color(32771), TColor(0x00FFFF));
    EXPECT_EQ(TMyControlComp::Get_Color(32772), TColor(0x0000FF));
    TScriptedAnswerer answers;
    // Both loads below fail and put up a message; the default answer closes each one.
    answers.SetDefaultAnswer({mrOk, {}, {}, {}});
    box->SetColor(RGBColor(200, 100, 158));
    // A colour that neither load can produce, so the check below proves that the failed load set
    // it.
    TopoColors[4] = clBlack;
    EXPECT_FALSE(box->LoadTopology(QByteArray("XYZ")));
    // Each channel moves by 30 towards the other side: up to 157 it rises, from 158 it falls. So
    // 200, 100, 158 become 170, 130, 128. The second colour tests the other edge: 157, 0, 255
    // become 187, 30, 225.
    EXPECT_EQ(TopoColors[4], RGBColor(170, 130, 128));
    // Codes 32769 to 32773 stand for the five entries of TopoColors in order, so the last one must
    // follow the change at once.
    EXPECT_EQ(TMyControlComp::Get_Color(32773), RGBColor(170, 130, 128));
    box->SetColor(RGBColor(157, 0, 255));
    box->LoadTopology(QByteArray("XYZ"));
    EXPECT_EQ(TopoColors[4], RGBColor(187, 30, 225));
}

TEST_F(TopoBlock, BadBlocksFailWithTheirMessageAndLeaveNoTopology)
{
    hLine(1, 0, 50, 200);
    place<TOff_Knife>(2, 90, 40, 20, 20);
    box->BuildTopo();
    QByteArray good;
    ASSERT_TRUE(box->SaveTopology(good));
    // Offsets: item 1 at 8 (URI, count, area, joins at 36, join URI at 40),
    // the join's section at 44.
    ASSERT_EQ(intAt(good, 36), 1);
    // Each case starts from a fresh copy of the good block, so it holds one fault and the message
    // can be tied to it.
    auto with = [&](qsizetype at, std::int32_t v) {
        QByteArray b = good;
        putIntAt(b, at, v);
        return b;
    };
    QByteArray badTrailer = good;
    badTrailer[badTrailer.size() - 1] = 1;
    const QString noTrailer = QStringLiteral("Не обнаружен хвостовой маркер файла топологии");
    // Item 1 takes 57 bytes, so item 2 starts at 65. Cutting there and adding a zero empties slot
    // 2 while item 1 still joins it. In item 1 the rectangle fills 20 to 35 and the join place 48
    // to 63, so offset 32 is the area's bottom and 56 the join place's right. The last case
    // rebuilds item 1 with three equal sections and no joins, then goes on with item 2 unchanged.
    struct Case {
        const char *what;
        QByteArray block;
        QString message;
    } cases[] = {
        {"no signature", "TPX" + good.mid(3), QStringLiteral("Не обнаружен маркер начала файла топологии")},
        {"empty", QByteArray(), QStringLiteral("Не обнаружен маркер начала файла топологии")},
        {"wrong trailer", badTrailer, noTrailer},
        {"huge item count", with(4, 0x7fffffff), noTrailer},
        {"negative item count", with(4, -5), noTrailer},
        {"unknown element", with(8, 9), QStringLiteral("Не найден ресурс URI: 9")},
        {"item beyond the count", with(8 + 4 + 4 + 20 + 4 + 25 + 0, 3),
         QStringLiteral("Не найден ресурс URI: 3")},
        {"no sections", with(12, 0), QStringLiteral("Неверное количество топологических секций. URI: 1")},
        {"huge section count", with(12, 0x10000000),
         QStringLiteral("Неверное количество топологических секций. URI: 1")},
        {"negative join count", with(36, -1), QStringLiteral("Неверное количество соединений. URI: 1")},
        {"huge join count", with(36, 0x7ffffff0), QStringLiteral("Неверное количество соединений. URI: 1")},
        {"join to an unknown element", with(40, 77), QStringLiteral("Не найден ресурс URI: 77")},
        {"join to a missing section", with(44, 5),
         QStringLiteral("Неверный номер секции соединения. URI: 1, URI соединения: 2")},
        {"join to an empty slot", good.left(65) + QByteArray(4, 0) + good.right(4),
         QStringLiteral("Соединение с элементом вне топологии. URI: 1, URI соединения: 2")},
        // Coordinates no scheme holds (the area at 20, the join place at 48).
        {"area beyond any scheme", with(20, 0x7fffffff),
         QStringLiteral("Неверные координаты топологической секции. URI: 1")},
        {"area at the negative end", with(32, -0x7fffffff - 1),
         QStringLiteral("Неверные координаты топологической секции. URI: 1")},
        {"join place beyond any scheme", with(56, 4 * MaxStreamCoord + 1),
         QStringLiteral("Неверные координаты соединения. URI: 1")},
        // A line's item holding three sections comes from another drawing.
        {"section count of another drawing",
         good.left(12) + QByteArray::fromHex("03000000") + (good.mid(16, 20) + QByteArray(4, 0)).repeated(3) +
             good.mid(65),
         QStringLiteral("Количество топологических секций не совпадает со схемой. URI: 1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A valid topology must stand before each load; otherwise its absence afterwards would
        // prove nothing about the failed read.
        box->BuildTopo();
        TScriptedAnswerer answers;
        answers.Queue(mrOk);
        EXPECT_FALSE(box->LoadTopology(c.block));
        // With false the question is whether a topology exists at all; with true it must also
        // match the drawing.
        EXPECT_FALSE(box->IsTopology(false));
        // Exactly one message: the loader stops at the first fault and does not report the ones
        // that follow from it.
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.LastAsked().Text, c.message);
        EXPECT_EQ(answers.LastAsked().DlgType, mtError);
    }
}

// Elements deleted from the top of the table after the build leave empty
// slots at the block's end: the block still belongs to the scheme.
TEST_F(TopoBlock, TrailingEmptySlotsBeyondTheElementTableRead)
{
    hLine(1, 0, 50, 200);
    place<TOff_Knife>(2, 90, 40, 20, 20);
    box->BuildTopo();
    QByteArray good;
    ASSERT_TRUE(box->SaveTopology(good));
    ASSERT_EQ(intAt(good, 4), 2);
    // The trailer is taken off, 26 empty slots of four bytes are added and the trailer is put
    // back. The count becomes 2 + 26 = 28.
    QByteArray longer = good.chopped(4) + QByteArray(26 * 4, 0) + good.right(4);
    putIntAt(longer, 4, 28);
    TScriptedAnswerer answers;
    EXPECT_TRUE(box->LoadTopology(longer));
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_TRUE(box->IsTopology(false));
    QByteArray again;
    ASSERT_TRUE(box->SaveTopology(again));
    EXPECT_TRUE(box->LoadTopology(again));
}

TEST_F(TopoBlock, EveryShortenedBlockFailsCleanly)
{
    hLine(1, 0, 50, 200);
    place<TOff_Knife>(2, 90, 40, 20, 20);
    // Number 3 is skipped so that the cuts also fall inside and around an empty slot.
    vLine(4, 150, 0, 51);
    box->BuildTopo();
    QByteArray good;
    ASSERT_TRUE(box->SaveTopology(good));
    TScriptedAnswerer answers;
    answers.SetDefaultAnswer({mrOk, {}, {}, {}});
    // Each length from 0 to one byte short of the whole is tried, so the cut falls once within
    // every field, the trailer included.
    for (qsizetype n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(box->LoadTopology(good.left(n)));
        EXPECT_FALSE(box->IsTopology(false));
    }
    // The whole block still reads, so the failures above came from the cuts and not from the
    // drawing.
    EXPECT_TRUE(box->LoadTopology(good));
}

TEST_F(TopoBlock, AJoinToADeletedElementFails)
{
    hLine(1, 0, 50, 200);
    auto *k = place<TOff_Knife>(2, 90, 40, 20, 20);
    box->BuildTopo();
    QByteArray b;
    ASSERT_TRUE(box->SaveTopology(b));
    // The block names URI 2 twice, as the line's join and as an item of its own, and neither can
    // be resolved any more.
    delete k;
    TScriptedAnswerer answers;
    answers.Queue(mrOk);
    EXPECT_FALSE(box->LoadTopology(b));
    EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("Не найден ресурс URI: 2"));
}

TEST_F(TopoBlock, APolylineOfOnePointKeepsAnEmptySlotAndTheBlockReadsBack)
{
    hLine(1, 0, 50, 200);
    TMyPoliLine *dot = poly(2, {{40, 50}});
    poly(3, {{100, 0}, {100, 50}, {160, 50}});
    ASSERT_EQ(dot->SectionCount(), 0);
    box->BuildTopo();
    EXPECT_EQ(topo().ItemOf(dot), nullptr);
    QByteArray b;
    ASSERT_TRUE(box->SaveTopology(b));
    // Item 1 grows by 25 bytes with each join, so the offset of slot 2 is worked out from the join
    // count instead of being fixed.
    EXPECT_EQ(intAt(b, 8 + 32 + 25 * section(box->GetResource(0)).JoinCount), 0); // slot 2 empty
    TScriptedAnswerer answers;
    ASSERT_TRUE(box->LoadTopology(b));
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_TRUE(box->IsTopology(true));
    QByteArray again;
    ASSERT_TRUE(box->SaveTopology(again));
    EXPECT_EQ(again, b);
}

TEST_F(TopoBlock, ABlockOfAnotherDrawingIsRefusedOrStale)
{
    // Scheme A: a polyline of two segments and a line.
    TMyPoliLine *a1 = poly(1, {{0, 50}, {100, 50}, {100, 150}});
    TLine *a2 = hLine(2, 100, 150, 100);
    box->BuildTopo();
    QByteArray blockA;
    ASSERT_TRUE(box->SaveTopology(blockA));
    ASSERT_TRUE(box->LoadTopology(blockA));
    EXPECT_TRUE(box->IsTopology(true));

    // Scheme B holds a straight line where A had the polyline: refused.
    delete a1;
    // The new line takes over URI 1, so the element is found, but it has one section where the
    // block holds two.
    hLine(1, 0, 50, 100);
    {
        TScriptedAnswerer answers;
        answers.Queue(mrOk);
        EXPECT_FALSE(box->LoadTopology(blockA));
        EXPECT_FALSE(box->IsTopology(false));
        EXPECT_EQ(answers.LastAsked().Text,
                  QStringLiteral("Количество топологических секций не совпадает со схемой. URI: 1"));
    }
    // The same counts but elements elsewhere or of another kind: read, but
    // stale, so that the next save asks for a build instead of storing it.
    delete box->GetResource(0);
    poly(1, {{0, 50}, {100, 50}, {100, 150}});
    ASSERT_TRUE(box->LoadTopology(blockA));
    // The elements are new objects, yet the block counts as current: it is matched by number,
    // sections and areas, not by the objects it was saved from.
    EXPECT_TRUE(box->IsTopology(true));
    // Seven pixels change the area but no count, so the read succeeds and the mismatch shows up as
    // a stale topology.
    a2->SetLeft(a2->Left() + 7);
    ASSERT_TRUE(box->LoadTopology(blockA));
    EXPECT_TRUE(box->IsTopology(false));
    EXPECT_FALSE(box->IsTopology(true));
    // A breaker where the line was: the same rectangle, another kind.
    delete a2;
    // With bounds equal to the old line's, a comparison of rectangles alone would call this block
    // current.
    place<TOff_Knife>(2, 100, 150, 100, 1);
    ASSERT_TRUE(box->LoadTopology(blockA));
    EXPECT_FALSE(box->IsTopology(true));
}

} // namespace
