/*
 * Checks the string, list and combo box helpers by comparing their results with expected values.
 * Larger sets of inputs sit in a local table, and the loop over it streams the input text into the
 * failure message to identify the row. Outputs and lists are often filled beforehand or reused
 * between calls, which shows whether a helper overwrites, clears or keeps what it was given.
 */
#include "foundation/StringList.h"
#include "foundation/VexDialogs.h"
#include "foundation/vexUtils.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace
{

// The literals hold Cyrillic text, so they are decoded explicitly as UTF-8.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(VexStringsSplitting, SplitOnce)
{
    const struct {
        const char *text, *sep, *before, *after;
        bool found;
    } cases[] = {
        {"ab/cd/ef", "/", "ab", "cd/ef", true},
        {"ab/cd/ef", ";", "ab/cd/ef", "", false},
        {"user/pass@scheme", "@", "user/pass", "scheme", true},
        {"key==v", "==", "key", "v", true},
        {"/x", "/", "", "x", true},
        {"", "/", "", "", false},
    };
    for (const auto &c : cases) {
        // The junk shows that both outputs are set even when nothing is found: "ab/cd/ef" with ";"
        // puts the whole text in before and empties after.
        QString before = u("junk"), after = u("junk");
        EXPECT_EQ(SplitOnce(u(c.text), u(c.sep), before, after), c.found) << c.text;
        EXPECT_EQ(before, u(c.before)) << c.text;
        EXPECT_EQ(after, u(c.after)) << c.text;
    }
}

TEST(VexStringsSplitting, SplitOnceTrim)
{
    QString before, after;
    EXPECT_TRUE(SplitOnceTrim(u(" Name \t= value\r\n"), u("="), before, after));
    EXPECT_EQ(before, u("Name"));
    EXPECT_EQ(after, u("value"));
    // Without a separator the trimmed text still lands in before, and the "value" left in after
    // must go.
    EXPECT_FALSE(SplitOnceTrim(u("\t alone  "), u("="), before, after));
    EXPECT_EQ(before, u("alone"));
    EXPECT_EQ(after, QString());
}

TEST(VexStringsSplitting, SplitTwoLines)
{
    QString first, rest;
    SplitTwoLines(u("Title\r\nline 2\r\nline 3"), first, rest, u("DF"), u("DR"));
    EXPECT_EQ(first, u("Title"));
    EXPECT_EQ(rest, u("line 2\r\nline 3"));
    // A single line goes to the rest, so first takes its default DF; the empty text below takes
    // both defaults.
    SplitTwoLines(u("only"), first, rest, u("DF"), u("DR"));
    EXPECT_EQ(first, u("DF"));
    EXPECT_EQ(rest, u("only"));
    SplitTwoLines(QString(), first, rest, u("DF"), u("DR"));
    EXPECT_EQ(first, u("DF"));
    EXPECT_EQ(rest, u("DR"));
}

TEST(VexStringsTokens, ExtractTokenWalk)
{
    struct Step {
        const char *token;
        int pos;
    };
    // Positions count from 1. A call leaves pos just after the delimiter it met, or at 0 when the
    // text is used up. In "a;b;" the token b ends at position 4, so pos becomes 5, one past the
    // end, and another call yields the empty last token and 0.
    const struct {
        const char *text;
        char delimiter;
        int start;
        std::vector<Step> steps;
    } cases[] = {
        {"a;b;", ';', 1, {{"a", 3}, {"b", 5}, {"", 0}}},
        {"a;b", ';', 1, {{"a", 3}, {"b", 0}, {"", 0}}},
        {";x", ';', 1, {{"", 2}, {"x", 0}}},
        {"abc", ';', 2, {{"bc", 0}}},
        {"abc", ';', 0, {{"", 0}}},
        {"abc", ';', -3, {{"", 0}}},
        {"abc", ';', 4, {{"", 0}}},
        {"", ';', 1, {{"", 0}}},
    };
    for (const auto &c : cases) {
        int pos = c.start;
        for (const Step &s : c.steps) {
            EXPECT_EQ(ExtractToken(u(c.text), QLatin1Char(c.delimiter), pos), u(s.token)) << c.text;
            EXPECT_EQ(pos, s.pos) << c.text;
        }
    }
}

TEST(VexStringsTokens, StrToIntArray)
{
    // The 99 must vanish, since the array is replaced, not appended to. Empty parts of "1;;2;" are
    // skipped.
    TAInteger values{99};
    StrToIntArray(u("1;;2;"), values);
    EXPECT_EQ(values, (TAInteger{1, 2}));
    // $10 is read as hexadecimal, giving 16. A space before a number is accepted; the last check
    // shows that one after it throws.
    StrToIntArray(u("-5;$10; 7"), values);
    EXPECT_EQ(values, (TAInteger{-5, 16, 7}));
    StrToIntArray(QString(), values);
    EXPECT_TRUE(values.empty());
    EXPECT_THROW(StrToIntArray(u("3;4;x;5"), values), EConvertError);
    EXPECT_EQ(values, (TAInteger{3, 4})); // the parts before the bad one stay
    EXPECT_THROW(StrToIntArray(u("99999999999"), values), EConvertError);
    EXPECT_THROW(StrToIntArray(u("1 "), values), EConvertError);
}

TEST(VexStringsTokens, SplitToStrings)
{
    // Quotes of either kind hide separators and stay in the item, even when they open inside it.
    // In it"s,'q"q',z the double quote closes after the first q, then a single quote opens and
    // never closes, so the whole text is one item. A separator at the end adds no empty item.
    const struct {
        const char *seps, *white, *text;
        std::vector<const char *> items;
    } cases[] = {
        {",", " ", "a,'b,c',d", {"a", "'b,c'", "d"}},
        {",", " ", "a,,b", {"a", "", "b"}},
        {",", " ", "a,", {"a"}},
        {",", " ", "  a , b", {"a ", "b"}},
        {" ", "", "one \"two three\" four", {"one", "\"two three\"", "four"}},
        {",", "", "x\r\ny", {"x", "y"}},
        {",", "", "it\"s,x\",z", {"it\"s,x\"", "z"}},
        {",", "", "it\"s,'q\"q',z", {"it\"s,'q\"q',z"}},
        {",", "", "'open,never closed", {"'open,never closed"}},
    };
    for (const auto &c : cases) {
        TStringList list;
        list.Add(u("stale"));
        const int n = SplitToStrings(u(c.seps), u(c.white), u(c.text), &list);
        // The counts are asserted first because the loop indexes both lists up to n.
        ASSERT_EQ(n, int(c.items.size())) << c.text;
        ASSERT_EQ(list.Count(), n) << c.text;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(list.Strings(i), u(c.items[std::size_t(i)])) << c.text << " item " << i;
    }
    TStringList list;
    list.Add(u("kept"));
    EXPECT_EQ(SplitToStrings(u(","), u(""), QString(), &list), 0);
    EXPECT_EQ(list.Count(), 1); // an empty text leaves the list alone
    EXPECT_EQ(SplitToStrings(u(","), u(""), u("a"), nullptr), 0);
}

TEST(VexStringsTokens, CountTextLines)
{
    // A bar directly after CRLF belongs to the same break, so "a|\r\n|b" has three lines: a, an
    // empty one and b. A line break at the end adds no line.
    const struct {
        const char *text;
        int lines;
    } cases[] = {
        {"", 0},       {"a", 1},       {"a|b", 2}, {"a\r\nb", 2}, {"a\r\n", 1},    {"a||b", 3},
        {"a\n\nb", 3}, {"a\r\n|b", 2}, {"|a", 2},  {"a\n\r", 1},  {"a|\r\n|b", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CountTextLines(u(c.text)), c.lines) << c.text;
}

TEST(VexStringsReplacing, TranslateChars)
{
    // Each character of from becomes the one at the same place in to, or is dropped when to is too
    // short: "- " with "_" turns "a-b c" into "a_bc".
    const struct {
        const char *text, *from, *to, *expected;
    } cases[] = {
        {"1,5", ".,:;", "....", "1.5"}, {"a-b c", "- ", "", "abc"}, {"a-b c", "- ", "_", "a_bc"},
        {"Привет", "и", "i", "Прiвет"}, {"", "a", "b", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TranslateChars(u(c.text), u(c.from), u(c.to)), u(c.expected)) << c.text;
}

TEST(VexStringsReplacing, CollapseSpacesAndLineBreaks)
{
    EXPECT_EQ(CollapseSpaces(u("a  b")), u("a b"));
    EXPECT_EQ(CollapseSpaces(u("   a")), u(" a"));
    EXPECT_EQ(CollapseSpaces(u("a \t  b  ")), u("a \t b "));
    EXPECT_EQ(ReplaceLineBreaks(u("  one\r\ntwo\r\n"), QLatin1Char(' ')), u("one two"));
    EXPECT_EQ(ReplaceLineBreaks(u("a\nb"), QLatin1Char('|')), u("a\nb"));
}

TEST(VexStringsMatching, MatchText)
{
    // Ignored characters are removed from both sides: "Ф-1 10 кВ" and "Ф1 10кВ" both compare as
    // "Ф110кВ". Without whole, the pattern may be just a part of the text.
    const struct {
        const char *text, *pattern;
        bool whole, caseSensitive;
        const char *ignore;
        bool expected;
    } cases[] = {
        {"Ячейка 12", "ячейка", false, false, "", true},
        {"Ячейка 12", "ячейка", true, false, "", false},
        {"Ячейка 12", "ячейка", false, true, "", false},
        {"Ячейка 12", "ЯЧЕЙКА 12", true, false, "", true},
        {"Ф-1 10 кВ", "Ф1 10кВ", true, true, "- ", true},
        {"ТП-15", "тп15", true, false, "-", true},
        {"abc", "", false, true, "", true},
        {"ёлка", "ЁЛКА", true, false, "", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchText(u(c.text), u(c.pattern), c.whole, c.caseSensitive, u(c.ignore)), c.expected)
            << c.text << " / " << c.pattern;
}

TEST(VexStringsLookups, StringLists)
{
    TStringList list;
    list.AddObject(u("Один"), IntToObj(1));
    list.AddObject(u("Two"), IntToObj(2));
    list.AddObject(u("two"), IntToObj(3));
    // "Two" and "two" both match; the first entry wins.
    EXPECT_EQ(ObjToInt(StringsObjectOf(list, u("TWO"), IntToObj(-1))), 2); // case ignored
    EXPECT_EQ(ObjToInt(StringsObjectOf(list, u("один"), IntToObj(-1))), 1);
    EXPECT_EQ(ObjToInt(StringsObjectOf(list, u("three"), IntToObj(-1))), -1);
    EXPECT_EQ(StringsNameOf(list, IntToObj(3), u("none")), u("two"));
    EXPECT_EQ(StringsNameOf(list, IntToObj(9), u("none")), u("none"));
}

TEST(VexStringsLookups, Combos)
{
    QComboBox combo;
    combo.addItem(u("Первый"), 10);
    combo.addItem(u("Второй"), 20);
    ComboSelectObject(&combo, 20);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(ComboSelectedObject(&combo).toInt(), 20);
    EXPECT_EQ(ComboSelectedObjectStr(&combo), u("20"));
    // No item carries 30, so the selection must be cleared, not left on 20.
    ComboSelectObject(&combo, 30);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), QString());
    EXPECT_FALSE(ComboSelectedObject(&combo).isValid());
    EXPECT_EQ(ComboSelectedObjectStr(&combo), u("0"));

    QComboBox editable;
    editable.setEditable(true);
    editable.addItem(u("a"), 1);
    // Typed text belongs to no item, so a failed selection must empty the edit field too.
    editable.setEditText(u("typed"));
    ComboSelectObject(&editable, 2);
    EXPECT_EQ(editable.currentIndex(), -1);
    EXPECT_EQ(editable.currentText(), QString());
}

} // namespace
