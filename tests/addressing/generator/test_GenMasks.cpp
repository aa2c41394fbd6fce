// The mask language and the generators of the address pages.

#include "GenTestSupport.h"

#include "addressing/generator/GenMasks.h"

namespace
{

TGenCounter hex(const char *From, const char *To, int Step = 1)
{
    return ReadCounter(QLatin1String(From), QLatin1String(To), QString::number(Step), false);
}

} // namespace

TEST(GenMasks, MaskPassTable)
{
    struct Case {
        const char *Cell, *Mask;
        int Counter;
        bool Decimal;
        const char *Result;
        int Next; // the counter afterwards (From 0, To 0xFFF, step 1)
    } cases[] = {
        {"3A12B4C5", "XXXX###X", 0, false, "3A120005", 1},
        {"3A12B4C5", "XXXX###X", 1, false, "3A120015", 2},
        {"", "XXXX###X", 0, false, "00000000", 1},
        {"3A12", "XXXX###X", 7, false, "3A12", 7}, // another length: unchanged, no number used
        {"", "#", 0x1A, false, "1A", 0x1B},        // the whole cell is the number, unpadded
        {"", "###", 0x1000, false, "100", 0},      // first three of four digits; past To wraps
        {"ab", "x-", 5, true, "a-", 5},            // no counter position
        {"", "##", 7, true, "07", 8},
    };
    for (const Case &c : cases) {
        int counter = c.Counter;
        EXPECT_EQ(ApplyMask(QLatin1String(c.Cell), counter, u'#', u'X', QLatin1String(c.Mask), c.Decimal, 1,
                            0, 0xFFF),
                  QLatin1String(c.Result))
            << c.Cell << " " << c.Mask;
        EXPECT_EQ(counter, c.Next) << c.Cell << " " << c.Mask;
    }
}

TEST(GenMasks, OneCounterPagesWrapDownwardAndHoldForProcessingCodes)
{
    auto g = genGrid(6);
    // FF down to 00 and round again; a cell of another length uses no number.
    setColumn(g.get(), 4, {"", "", "abc", "", "", ""});
    TGenCounter down = hex("FF", "FD");
    GenerateOneCounter(g.get(), "##", down, nullptr, QString());
    EXPECT_EQ(column(g.get(), 4), QStringList({"FF", "FE", "abc", "FD", "FF", "FE"}));

    // Codes 0..3: the same address on four rows, then the next one.
    auto h = genGrid(6);
    TGenCounter code = ReadCounter("0", "3", "1", true);
    GenerateOneCounter(h.get(), "03 13 ##", hex("00", "FF"), &code, "4");
    EXPECT_EQ(column(h.get(), 4),
              QStringList({"03 13 00", "03 13 00", "03 13 00", "03 13 00", "03 13 01", "03 13 01"}));
    EXPECT_EQ(column(h.get(), 5), QStringList({"0", "1", "2", "3", "0", "1"}));
    EXPECT_EQ(column(h.get(), 6), QStringList(6, "4"));
}

TEST(GenMasks, TwoCounterPages)
{
    // "ФизАдрес" defaults: @@ goes round every row, ## counts.
    auto g = genGrid(3);
    setColumn(g.get(), 4, {"3A12B4C5", "short", "3A12B4C5"});
    GenerateHardTMA(g.get(), "XXXX###X", hex("000", "FFF"), hex("00", "00"), nullptr);
    // A row of another length keeps its cell but uses up an address.
    EXPECT_EQ(column(g.get(), 4), QStringList({"3A120005", "short", "3A120025"}));

    // "ТУ" with the shift to the left: one bit per command, then ## moves.
    auto t = genGrid(10);
    TGenCounter at = hex("01", "80");
    GenerateTwoCounters(t.get(), "3XXXXX##@@", hex("00", "FF"), at, 1);
    QStringList tails;
    for (const QString &c : column(t.get(), 4))
        tails << c.right(4);
    EXPECT_EQ(tails,
              QStringList({"0001", "0002", "0004", "0008", "0010", "0020", "0040", "0080", "0101", "0102"}));

    // From 0 shifted stays 0: ## never moves.
    auto z = genGrid(3);
    GenerateTwoCounters(z.get(), "##@@", hex("00", "FF"), hex("00", "80"), 1);
    EXPECT_EQ(column(z.get(), 4), QStringList(3, "0000"));
}

TEST(GenMasks, RangeTextsAndPrefixes)
{
    EXPECT_EQ(ConvertRangeText("FFF", true), "4095");
    EXPECT_EQ(ConvertRangeText("4095", false), "FFF");
    EXPECT_EQ(ConvertRangeText("xyz", true), "-1");
    EXPECT_EQ(ConvertRangeText("xyz", false), "FFFFFFFF");
    EXPECT_EQ(ReadCounterText("zz", false), -1);
    EXPECT_EQ(NormalizeTmaPrefix("3"), "30");
    EXPECT_EQ(NormalizeTmaPrefix("123"), "12");
    EXPECT_EQ(NormalizeTmaPrefix(""), "00");
}
