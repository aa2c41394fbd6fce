// Picture formats of numbers and dates, and the general number text.

#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include <cmath>

namespace
{

TEST(VexFormat, FormatFloatSections)
{
    const struct {
        const char *fmt;
        double v;
        const char *text;
    } cases[] = {
        // The value display's default format.
        {" 0.##;-0.##", 7.25, " 7.25"},
        {" 0.##;-0.##", 7, " 7"},
        {" 0.##;-0.##", -3, "-3"},
        {" 0.##;-0.##", 0, " 0"},
        {" 0.##;-0.##", 25, " 25"},
        {" 0.##;-0.##", 2.125, " 2.13"}, // halves away from zero on the decimal digits
        {" 0.##;-0.##", 2.005, " 2"},    // the double just below 2.005
        {" 0.##;-0.##", -0.001, " 0"},   // shows as zero: no sign, positive section
        {"0.00", 1.5, "1.50"},
        {"0.00", -1.5, "-1.50"}, // no negative section: the sign in front
        {"#.##", 0.5, ".5"},
        {"#", 0, ""},
        {"000", 7, "007"},
        {"0", 12345, "12345"},
        {"0.", 1, "1"},
        {"#,##0.0", 1234567.25,
         "1\xC2\xA0"
         "234\xC2\xA0"
         "567.3"},
        {"0.0;(0.0);'ноль'", -2.25, "(2.3)"},
        {"0.0;(0.0);'ноль'", 0, "ноль"},
        {"0.0;(0.0);'ноль'", 0.01, "ноль"},
        {"0.0;;zero", -4, "-4.0"}, // empty negative section: the positive one with a sign
        {"'Ток: '0.0' А'", 12.34, "Ток: 12.3 А"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        {"0.0E-0", 1200, "1.2E3"},
        {"0.##", NAN, "NAN"},
        {"0.##", -INFINITY, "-INF"},
        {"", 0.1, "0.1"}, // empty: the general text
        {".00", 12.5, "12.50"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fmt) + " / " + std::to_string(c.v));
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.fmt), c.v).toStdString(), std::string(c.text));
    }
}

TEST(VexFormat, FormatFloatRefusesAnUnclosedQuote)
{
    EXPECT_THROW(FormatFloat(QStringLiteral("0.0 'A"), 1), EConvertError);
    EXPECT_THROW(FormatFloat(QStringLiteral("0\""), 1), EConvertError);
    // Printf directives are plain text here, never interpreted.
    EXPECT_EQ(FormatFloat(QStringLiteral("%s%n 0"), 5), QStringLiteral("%s%n 5"));
}

TEST(VexFormat, FloatToStrFifteenDigits)
{
    const struct {
        double v;
        const char *text;
    } cases[] = {
        {0, "0"},           {7.25, "7.25"},       {-3, "-3"},
        {0.1 + 0.2, "0.3"}, {1e15, "1E15"},       {123456789012345.0, "123456789012345"},
        {1e20, "1E20"},     {1.5e-7, "1.5E-7"},   {0.00001, "1E-5"},
        {0.0001, "0.0001"}, {0.000012, "1.2E-5"}, {2.0 / 3, "0.666666666666667"},
        {NAN, "NAN"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.v).toStdString(), std::string(c.text)) << c.v;
}

TEST(VexFormat, FormatDateTimePatterns)
{
    // Tuesday 5 March 2024, 14:07:09.045.
    const TDateTime dt = DateTimeFromQt(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    const TDateTime midnight = DateTimeFromQt(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    const struct {
        const char *fmt;
        TDateTime v;
        const char *text;
    } cases[] = {
        {"", dt, "05.03.2024 14:07:09"},
        {"", midnight, "05.03.2024"},
        {"c", dt, "05.03.2024 14:07:09"},
        {"dd.mm.yy hh:nn", dt, "05.03.24 14:07"},
        {"d/m/yyyy", dt, "5.3.2024"},
        {"hh:mm:ss", dt, "14:07:09"}, // m after an hour is minutes
        {"h:mm", dt, "14:07"},
        {"mmm mmmm", dt, "мар Март"},
        {"ddd dddd", dt, "Вт вторник"},
        {"ddddd", dt, "05.03.2024"},
        {"dddddd", dt, "5 Март 2024 г."},
        {"t|tt", dt, "14:07|14:07:09"},
        {"s.zzz z", dt, "9.045 45"},
        {"h am/pm", dt, "2 pm"},
        {"hh a/p", midnight, "12 a"},
        {"'день' d \"mmm\"", dt, "день 5 mmm"},
        {"yyyy-mm-dd", dt, "2024-03-05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), c.v).toStdString(), std::string(c.text)) << c.fmt;
    // Values no calendar holds give a text, not a crash.
    EXPECT_FALSE(FormatDateTime(QString(), NAN).isEmpty());
    EXPECT_FALSE(FormatDateTime(QStringLiteral("c"), 1e300).isEmpty());
}

} // namespace
