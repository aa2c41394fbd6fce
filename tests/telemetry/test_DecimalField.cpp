// The one reader of decimal numbers of the telemetry dialogs and the field
// validator built on it.

#include "telemetry/DecimalField.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>

TEST(DecimalField, ReadsOnlyFiniteDecimalNumbers)
{
    // Point and comma both separate the fraction, at most one of them may occur, and at least one
    // digit is needed. Blanks are accepted around the number but not inside it.
    const struct {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"12", true, 12},   {"-12,5", true, -12.5}, {"+0.25", true, 0.25}, {" 3.5 ", true, 3.5},
        {".5", true, 0.5},  {"5.", true, 5},        {"-0", true, 0},       {"", false, 0},
        {"-", false, 0},    {".", false, 0},        {",", false, 0},       {"nan", false, 0},
        {"NaN", false, 0},  {"inf", false, 0},      {"-inf", false, 0},    {"infinity", false, 0},
        {"1e5", false, 0},  {"1E-5", false, 0},     {"1.2.3", false, 0},   {"1,2.3", false, 0},
        {"0x10", false, 0}, {"1 000", false, 0},    {"--1", false, 0},     {"1-", false, 0},
        {"12a", false, 0},
    };
    for (const auto &c : cases) {
        const auto v = ReadDecimal(QString::fromLatin1(c.text));
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        // The second condition keeps an empty optional from being read when the check above has
        // already failed.
        if (c.ok && v) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
    // Too large for a double: no number, not infinity.
    EXPECT_FALSE(ReadDecimal(QString(400, u'9')).has_value());
    // 300 nines are about 1e300, within the double limit of about 1.8e308; 400 nines are beyond
    // it.
    EXPECT_TRUE(ReadDecimal(QString(300, u'9')).has_value());
}

TEST(DecimalField, FieldsTakeTypedAndPastedNumbersOnly)
{
    QLineEdit e;
    SetDecimalField(&e);
    for (const char *bad : {"nan", "inf", "1e5", "abc", "1.2.3"}) {
        e.clear();
        e.insert(QString::fromLatin1(bad)); // what a paste does
        EXPECT_TRUE(e.text() != QString::fromLatin1(bad)) << bad;
    }
    e.clear();
    for (const char *good : {"-", "-1", "-1,", "-1,5"}) {
        // setText() bypasses the validator and lays down all but the last character; insert() then
        // sends that one through it, as typing would. For "-1," the field holds "-1" and gets the
        // comma.
        e.setText(QString::fromLatin1(good).chopped(1));
        e.end(false);
        e.insert(QString(QLatin1Char(good[std::strlen(good) - 1])));
        EXPECT_EQ(e.text(), QString::fromLatin1(good));
    }
    EXPECT_TRUE(e.hasAcceptableInput());
    // The validator does not stop setText(), so the unfinished text stays and can be examined.
    e.setText("-");
    EXPECT_FALSE(e.hasAcceptableInput()) << "a sign alone is not yet a number";
    e.clear();
    EXPECT_TRUE(e.hasAcceptableInput()) << "an empty field stores none";
}
