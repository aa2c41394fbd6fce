/*
 * Checks the number, time, bit and conversion helpers, mostly through tables of inputs with exact
 * results. The cases gather where neighbouring rules part: ties in rounding, limits between units,
 * zero divisors, overflow and unknown values. Times are TDateTime day numbers, so the tests build
 * them from fractions of a day and compare with a tolerance. The text helpers must give a decimal
 * point under any locale, and the test for that changes process-wide settings and puts them back.
 */
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <clocale>
#include <cmath>
#include <limits>

namespace
{

// Holds both expected roundings of one x, so a table row shows where they differ, as at 2.5: 3 and
// 2.
struct RoundCase {
    double x;
    int away;
    int even;
};

TEST(VexNumbersRounding, HalfAwayAndHalfEven)
{
    // 0.49999999999999994 is the double just below 0.5. Adding 0.5 and rounding down would give 1,
    // since the sum itself rounds up to 1.0; both functions must give 0.
    const RoundCase cases[] = {
        {0.5, 1, 0},       {-0.5, -1, 0},
        {1.5, 2, 2},       {-1.5, -2, -2},
        {2.5, 3, 2},       {-2.5, -3, -2},
        {3.5, 4, 4},       {2.4999, 2, 2},
        {-2.4999, -2, -2}, {0.49999999999999994, 0, 0},
        {7.0, 7, 7},       {-7.0, -7, -7},
        {0.0, 0, 0},       {1e9 + 0.5, 1000000001, 1000000000},
    };
    for (const RoundCase &c : cases) {
        EXPECT_EQ(RoundHalfAway(c.x), c.away) << c.x;
        EXPECT_EQ(RoundHalfEven(c.x), c.even) << c.x;
    }
}

TEST(VexNumbersRounding, RoundToMultiple)
{
    // The quotient is rounded half to even and then multiplied back: 5 / 2 = 2.5 becomes 2 and
    // gives 4, while 7 / 2 = 3.5 becomes 4 and gives 8. So 1 with step 2 falls to 0.
    const struct {
        int value, step, expected;
    } cases[] = {{5, 2, 4}, {7, 2, 8}, {3, 2, 4}, {1, 2, 0}, {10, 4, 8}, {14, 4, 16}, {-5, 2, -4}, {9, 3, 9}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundToMultiple(c.value, c.step), c.expected) << c.value << "/" << c.step;
    // A zero step raises an exception the caller can catch; a plain integer division by zero is
    // undefined in C++.
    EXPECT_THROW(RoundToMultiple(5, 0), EZeroDivide);
}

TEST(VexNumbersRounding, ModTruncFollowsSignOfA)
{
    // The remainder takes the sign of the first argument; a remainder based on rounding down would
    // be 2 here.
    EXPECT_EQ(ModTrunc(-7, 3), -1);
    EXPECT_EQ(ModTrunc(7, -3), 1);
    EXPECT_EQ(ModTrunc(7, 3), 1);
    EXPECT_EQ(ModTrunc(6, 3), 0);
    EXPECT_THROW(ModTrunc(1, 0), EZeroDivide);
}

TEST(VexNumbersRounding, MulDivInt)
{
    EXPECT_EQ(MulDivInt(10, 3, 4), 8);                    // 7.5 away from zero
    EXPECT_EQ(MulDivInt(-10, 3, 4), -8);                  // -7.5
    // The product is 10000000000, far beyond a 32-bit int, though the quotient fits again.
    EXPECT_EQ(MulDivInt(100000, 100000, 100000), 100000); // 64-bit intermediate
    // A zero divisor and a result that does not fit both give -1. An ordinary quotient can be -1
    // too, so the value alone does not prove an error.
    EXPECT_EQ(MulDivInt(1, 2, 0), -1);
    EXPECT_EQ(MulDivInt(std::numeric_limits<int>::max(), 2, 1), -1);
}

TEST(VexNumbersRounding, CeilEps)
{
    // A tiny excess over a whole number is taken as calculation noise. Near 2 the limit lies
    // between 1.96e-8 and 1.97e-8: the first still gives 2, the second gives 3.
    const struct {
        double x;
        int expected;
    } cases[] = {{3.00000001, 3},   {3.0000001, 4}, {-2.5, -2}, {2.0, 2}, {2.0000000196, 2},
                 {2.0000000197, 3}, {-3.0, -3},     {0.0, 0},   {0.7, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(CeilEps(c.x), c.expected) << c.x;
}

TEST(VexNumbersTime, FloorTimeToStep)
{
    const TDateTime day = 46000.0;
    // A day has 1440 minutes, so 10:07 is 607 / 1440 of it. Rounded down to a quarter of an hour
    // it gives 10:00.
    const TDateTime t1007 = day + (10 * 60 + 7) / 1440.0;
    const TDateTime t1100 = day + 11 * 60 / 1440.0;
    // The earlier of the two, down to a multiple of 15 minutes.
    EXPECT_NEAR(FloorTimeToStep(15, t1100, t1007), day + 10 * 60 / 1440.0, 1e-9);
    // The order of the two times does not matter.
    EXPECT_NEAR(FloorTimeToStep(15, t1007, t1100), day + 10 * 60 / 1440.0, 1e-9);
    // A value on a multiple stays there.
    EXPECT_NEAR(FloorTimeToStep(15, t1100, t1100 + 1), t1100, 1e-9);
    // A step of 0 means no rounding: the earlier time comes back unchanged, with no division by
    // zero.
    EXPECT_DOUBLE_EQ(FloorTimeToStep(0, t1007, t1100), t1007);
}

TEST(VexNumbersTime, RoundAndTruncToSecond)
{
    const TDateTime base = 46000.0 + 10 / 24.0; // 10:00:00
    // 0.6 s past the full second separates the two functions: truncating gives 10:00:00, rounding
    // 10:00:01.
    const TDateTime t = base + 0.6 / 86400;
    EXPECT_NEAR((TruncToSecond(t) - base) * 86400, 0.0, 1e-4);
    EXPECT_NEAR((RoundToSecond(t) - base) * 86400, 1.0, 1e-4);
}

TEST(VexNumbersTime, QtDateTimeRoundTrip)
{
    const QDateTime dt(QDate(2024, 3, 5), QTime(13, 45, 30, 250));
    const TDateTime v = DateTimeFromQt(dt);
    // Day 0 is 30 December 1899, so 5 March 2024 is day 45356, and the time of day is the
    // fraction.
    EXPECT_NEAR(v, 45356 + (13 * 3600 + 45 * 60 + 30.25) / 86400.0, 1e-9);
    // The day fraction cannot be held exactly in a double, so an exact match requires the way back
    // to round to milliseconds.
    EXPECT_EQ(DateTimeToQt(v), dt);
    EXPECT_EQ(DateTimeToQt(0.0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST(VexNumbersTime, NowIsTheLocalWallClockFromTheFirstCall)
{
    // The zone offset is cached: the first call and a later one both give the
    // local time, as the Qt clock converts it.
    for (int i = 0; i < 2; ++i) {
        // Two readings of the Qt clock enclose the one under test. A second of slack on each side
        // absorbs differences in precision, while a wrong zone offset would miss by far more.
        const TDateTime before = DateTimeFromQt(QDateTime::currentDateTime());
        const TDateTime now = Now();
        const TDateTime after = DateTimeFromQt(QDateTime::currentDateTime());
        EXPECT_GE(now, before - 1.0 / 86400) << i;
        EXPECT_LE(now, after + 1.0 / 86400) << i;
    }
}

TEST(VexNumbersTime, TickElapsedCountsFromStart)
{
    // Has to come before TickElapsed, which counts from it. The limit of 10 s is wide so that a
    // busy machine still passes.
    TickStart();
    EXPECT_LT(TickElapsed(), 10000u);
    EXPECT_TRUE(TickElapsedStr().endsWith(QStringLiteral(" мс")));
}

TEST(VexNumbersBits, InvertBitAndIntToBin)
{
    EXPECT_EQ(InvertBit(0, 3), 8);
    EXPECT_EQ(InvertBit(8, 3), 0);
    EXPECT_EQ(InvertBit(0, 35), 8); // modulo 32
    // Bit 31 is the sign bit, so setting it alone gives the smallest int.
    EXPECT_EQ(InvertBit(0, 31), std::numeric_limits<int>::min());
    EXPECT_EQ(IntToBin(5, 4), QStringLiteral("0101"));
    EXPECT_EQ(IntToBin(5, 0), QString());
    EXPECT_EQ(IntToBin(-1, 3), QStringLiteral("111"));
    // The second argument is the number of digits, and the lowest ones are kept: 6 is 110, so two
    // digits give "10". Small numbers are padded with zeros.
    EXPECT_EQ(IntToBin(6, 2), QStringLiteral("10"));
}

TEST(VexNumbersRanges, InRangeExModes)
{
    // The character names the open end: '<' leaves out the upper limit, '>' the lower one, and '='
    // keeps both. With a space the lower limit is out as well.
    EXPECT_FALSE(InRangeEx(10, 0, 10, '<'));
    EXPECT_TRUE(InRangeEx(0, 0, 10, '<'));
    EXPECT_TRUE(InRangeEx(10, 0, 10, '='));
    EXPECT_TRUE(InRangeEx(10, 0, 10, '>'));
    EXPECT_FALSE(InRangeEx(0, 0, 10, '>'));
    EXPECT_FALSE(InRangeEx(0, 0, 10, ' '));
    EXPECT_TRUE(InRangeEx(5.5, 0.0, 10.0, 'x'));
    EXPECT_TRUE(InRangeEx(9.5, 0, 10, '<')); // mixed kinds compare as numbers
    // Cut to an int, 10.5 would become 10 and pass; the comparison must keep the fraction.
    EXPECT_FALSE(InRangeEx(10.5, 0, 10, '='));
}

TEST(VexNumbersSelection, SwapsAndInConstArray)
{
    int a = 1, b = 2;
    SwapInt(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    TPoint p{1, 2}, q{3, 4};
    SwapPoints(p, q);
    EXPECT_EQ(p, TPoint(3, 4));
    int x = 0, y = 0;
    void *pa = &x, *pb = &y;
    SwapPointers(pa, pb);
    EXPECT_EQ(pa, &y);

    const QString name = QString::fromUtf8("Caption");
    QString other = QStringLiteral("Capt");
    // Built by appending so that it does not share its data with name: the search has to compare
    // text, not identity. Case matters, as the next check shows.
    other += QStringLiteral("ion"); // another string variable with the same text
    EXPECT_TRUE(InConstArray(other, {QStringLiteral("Left"), name, QStringLiteral("Top")}));
    EXPECT_FALSE(InConstArray(QStringLiteral("caption"), {QStringLiteral("Left"), name}));
    EXPECT_TRUE(InConstArray(3, {1, 2, 3}));
    EXPECT_EQ(IfThenPoint(false, TPoint(1, 1), TPoint(2, 2)), TPoint(2, 2));
    EXPECT_EQ(IfThenStr(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
}

TEST(VexNumbersConversions, CommunState)
{
    const struct {
        TCommunState state;
        int value;
    } cases[] = {{csClosed, 0}, {csOpened, 1}, {csPowered, -1}, {csUnknown, -2}};
    for (const auto &c : cases) {
        EXPECT_EQ(CommunStateToValue(c.state), c.value);
        // The four states survive the way to a number and back.
        EXPECT_EQ(ValueToCommunState(c.value), c.state);
    }
    // A number without a state of its own falls back to csUnknown, so such a value turns into -2
    // when converted again.
    EXPECT_EQ(ValueToCommunState(7), csUnknown);
}

TEST(VexNumbersConversions, SetToNames)
{
    const QStringList names{QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                            QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")};
    EXPECT_EQ(SetToNames(names, 0), QString());
    // Bit i selects names[i]: 0b1010 has bits 1 and 3, hence the second and fourth names, joined
    // in list order.
    EXPECT_EQ(SetToNames(names, 0b1010), QStringLiteral("fsItalic,fsStrikeOut"));
    EXPECT_EQ(SetToNames(names, 0b0001), QStringLiteral("fsBold"));
    // Members beyond the eighth are named too.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("m%1").arg(i);
    EXPECT_EQ(SetToNames(ten, (1u << 9) | 1u), QStringLiteral("m0,m9"));
    TEnumInfo info;
    info.Names = names;
    EXPECT_EQ(SetToNames(&info, 0b0110), QStringLiteral("fsItalic,fsUnderline"));
    // The cast selects the overload that takes a TEnumInfo pointer; a null one gives an empty
    // text.
    EXPECT_EQ(SetToNames(static_cast<const TEnumInfo *>(nullptr), 1), QString());
}

TEST(VexNumbersConversions, VersionMajor)
{
    // The first run of digits counts, wherever it stands: "Oracle Release 10.2.0.1.0" gives 10.
    // Text without digits gives 0.
    const struct {
        const char *text;
        int expected;
    } cases[] = {{"9.2.0.1.0", 9}, {"11.2.0.4.0", 11},      {"Oracle Release 10.2.0.1.0  ", 10},
                 {"15", 15},       {"PostgreSQL 15.5", 15}, {"", 0},
                 {"Production", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(VersionMajor(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The spec is a width, a point and a number of decimals; the expected text includes the padding.
struct FormatCase {
    const char *spec;
    double value;
    const char *expected;
};

TEST(VexNumbersNumberTexts, FormatFloatSpec)
{
    // The width pads on the left, or on the right if negative, and never cuts: 5.3 prints
    // 1234567.000 in full. Without decimals in the spec, two are used. The double's real value
    // decides the rounding: 0.125 is an exact tie and gives 0.13, while 2.675 is stored slightly
    // lower and gives 2.67. A value that rounds to zero loses its minus sign.
    const FormatCase cases[] = {
        {"8.2", 3.14159, "    3.14"}, {"8.2", -3.14159, "   -3.14"},
        {"1.1", 1.25, "1.3"},         {"1.1", -1.25, "-1.3"},
        {"0.2", 0.125, "0.13"},       {"0.0", 2.5, "3"},
        {"0.2", 2.675, "2.67"},       {"5.3", 1234567.0, "1234567.000"},
        {"-6.1", 2.0, "2.0   "},      {".3", 0.0005, "0.001"},
        {"8", 1.0, "    1.00"},       {"0.1", 0.96, "1.0"},
        {"0.1", 9.96, "10.0"},        {"0.2", -0.001, "0.00"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(FormatFloatSpec(QString::fromLatin1(c.spec), c.value), QString::fromLatin1(c.expected))
            << c.spec << " " << c.value;
    // The whole spec must parse; a stray character at the end is an error and is not ignored.
    EXPECT_THROW(FormatFloatSpec(QStringLiteral("8.2x"), 1.0), EConvertError);
}

TEST(VexNumbersNumberTexts, FloatToStrNoExp)
{
    // Large and small values are written out without an exponent, so 1e15 gets all its zeros.
    // Small ones lose digits: 0.00000123456 ends at 0.0000012, and -1e-9 becomes a plain "0"
    // without a sign.
    const struct {
        double value;
        const char *expected;
    } cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {0.000001, "0.000001"},
        {0.00000123456, "0.0000012"},
        {1e-9, "0"},
        {-1e-9, "0"},
        {1e15, "1000000000000000"},
        {1.5e20, "150000000000000000000"},
        {-1234.5678, "-1234.5678"},
        {100.0, "100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStrNoExp(c.value), QString::fromLatin1(c.expected)) << c.value;
    EXPECT_EQ(FloatToStrNoExp(std::numeric_limits<double>::infinity()), QStringLiteral("INF"));
    EXPECT_EQ(FloatToStrNoExp(std::nan("")), QStringLiteral("NAN"));
}

TEST(VexNumbersNumberTexts, PointWhateverTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const char *cSaved = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string cSavedCopy = cSaved ? cSaved : "C";
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"); // may be missing; then "C" stays
    EXPECT_EQ(FormatFloatSpec(QStringLiteral("0.2"), 1.5), QStringLiteral("1.50"));
    EXPECT_EQ(FloatToStrNoExp(2.25), QStringLiteral("2.25"));
    EXPECT_EQ(DurationToStr(1500), QStringLiteral("1.5 сек."));
    // Both locales belong to the whole process and would affect later tests. The checks above are
    // EXPECT, not ASSERT, so this point is reached even after a failure.
    std::setlocale(LC_NUMERIC, cSavedCopy.c_str());
    QLocale::setDefault(saved);
}

TEST(VexNumbersNumberTexts, IntToStr8AndFlags)
{
    EXPECT_EQ(IntToStr8(1234), QStringLiteral("00001234"));
    EXPECT_EQ(IntToStr8(0), QStringLiteral("00000000"));
    // Eight is a minimum, so longer numbers keep all their digits. The sign stands before the
    // padding and is not counted: -5 takes nine characters.
    EXPECT_EQ(IntToStr8(123456789), QStringLiteral("123456789"));
    EXPECT_EQ(IntToStr8(-5), QStringLiteral("-00000005"));
    EXPECT_EQ(BoolToFT(true), QStringLiteral("T"));
    EXPECT_EQ(BoolToFT(false), QStringLiteral("F"));
    EXPECT_EQ(BoolToCharFT(true), QLatin1Char('T'));
    EXPECT_EQ(BoolToCharFT(false), QLatin1Char('F'));
}

TEST(VexNumbersNumberTexts, DurationToStr)
{
    // A limit still belongs to the smaller unit: 1000 ms stays in milliseconds and 1001 moves to
    // seconds, with the same pattern at 60 seconds, 60 minutes and 24 hours. One decimal is kept
    // and halves round up: 1250 ms is 1.25 s and shows as 1.3. The largest 32-bit value comes to
    // 49.7 days.
    const struct {
        std::uint32_t ms;
        const char *expected;
    } cases[] = {
        {0, "0 мс"},           {1000, "1000 мс"},       {1001, "1.0 сек."},     {1250, "1.3 сек."},
        {60000, "60.0 сек."},  {60001, "1.0 мин."},     {90000, "1.5 мин."},    {3600000, "60.0 мин."},
        {3600001, "1.0 час."}, {86400000, "24.0 час."}, {86400001, "1.0 сут."}, {4294967295u, "49.7 сут."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DurationToStr(c.ms), QString::fromUtf8(c.expected)) << c.ms;
}

TEST(VexNumbersArrays, ResizeKeepsAndFills)
{
    TAInteger a{1, 2};
    // Only the new places get the filler; existing elements stay. When shrinking, the tail is
    // dropped and the filler goes unused.
    ResizeIntArray(a, 4, 9);
    EXPECT_EQ(a, (TAInteger{1, 2, 9, 9}));
    ResizeIntArray(a, 1, 0);
    EXPECT_EQ(a, (TAInteger{1}));
    int x = 0;
    TAPointer p;
    ResizePtrArray(p, 2, &x);
    EXPECT_EQ(p, (TAPointer{&x, &x}));

    TAPoint src{{1, 2}, {3, 4}};
    TAPoint dst;
    CopyPoints(dst, src);
    // Changing the source afterwards shows that dst holds its own points.
    src[0].X = 100;
    EXPECT_EQ(dst[0], TPoint(1, 2));
}

} // namespace
