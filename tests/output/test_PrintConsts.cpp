/*
 * Checks the one-line text form of the print settings and the macro replacement in report titles
 * and texts. ComposePrintSettings writes fields that each follow a tilde: five fonts of five
 * fields, the title's length, title and footer run together, the columns, four margins and the
 * orientation. ParsePrintSettings reads them back in that order and reports how far it got, which
 * the tests probe by cutting or spoiling a good text. The macro test stands apart and uses a fixed
 * time.
 */
#include "output/PrintConsts.h"

#include <gtest/gtest.h>

namespace
{

TPrintSettings sample()
{
    TPrintSettings s;
    // Sizes run from 10 to 14, so fonts read back in the wrong order would show.
    for (int i = 0; i < 5; ++i)
        s.Fonts[std::size_t(i)] = {QStringLiteral("Arial"), 10 + i, i % 3, 0x800000 + i, 8 + i % 3};
    s.Title = QStringLiteral("Ведомость 12");
    s.Footer = QString();
    s.Columns = QStringLiteral("№1,№3,");
    s.Left = QStringLiteral("15");
    s.Right = QStringLiteral("11");
    s.Top = QStringLiteral("12");
    s.Bottom = QStringLiteral("13");
    s.Portrait = true;
    return s;
}

TEST(PrintSettingsText, TwelveCharacterTitleWithEmptyFooterRoundTrips)
{
    const TPrintSettings s = sample();
    ASSERT_EQ(s.Title.size(), 12);
    const QString text = ComposePrintSettings(s);
    // 12 counts the title's characters, not its bytes. The empty footer adds nothing after the
    // title, so the length alone tells where one ends and the other begins.
    EXPECT_TRUE(text.contains(QStringLiteral("~12~Ведомость 12~№1,№3,~15~11~12~13~1"))) << text.toStdString();
    TPrintSettings back;
    const TPrintSettingsRead read = ParsePrintSettings(text, back);
    EXPECT_EQ(read.Fonts, 5);
    EXPECT_TRUE(read.Texts && read.Columns && read.Margins && read.Orientation);
    // Comparing the composed texts covers every field that is written, without comparing the
    // structures member by member.
    EXPECT_EQ(ComposePrintSettings(back), text);
}

TEST(PrintSettingsText, TitleAndFooterCarryNoFieldSeparator)
{
    TPrintSettings s = sample();
    s.Title = QStringLiteral("Отчёт ~ за сутки");
    s.Footer = QStringLiteral("[Date] ~ [UserName]");
    TPrintSettings back;
    ParsePrintSettings(ComposePrintSettings(s), back);
    // The tilde is dropped, not replaced, so the spaces around it remain side by side. A tilde
    // left in would shift the later fields, which the margin and orientation checks below would
    // catch.
    EXPECT_EQ(back.Title, QStringLiteral("Отчёт  за сутки"));
    EXPECT_EQ(back.Footer, QStringLiteral("[Date]  [UserName]"));
    EXPECT_EQ(back.Left, QStringLiteral("15"));
    EXPECT_TRUE(back.Portrait);
}

TEST(PrintSettingsText, ShortOrMalformedTextsKeepWhatWasReadAndDefaultTheRest)
{
    const QString full = ComposePrintSettings(sample());
    // The leading separator is cut off first, so index 0 is the first font's name. Fonts take 0 to
    // 24, the title length 25, title with footer 26, columns 27, margins 28 to 31 and orientation
    // 32.
    const QStringList fields = full.mid(1).split(QLatin1Char('~'));
    const auto upTo = [&](int n) { return QLatin1Char('~') + fields.mid(0, n).join(QLatin1Char('~')); };
    struct Case {
        const char *What;
        QString Text;
        int Fonts;
        bool Texts, Margins, Orientation;
    };
    QStringList badSize = fields;
    // Index 6 is the second font's size, so one whole font counts. Reading stops there, although
    // the later fields are sound.
    badSize[6] = QStringLiteral("крупный");
    QStringList badLength = fields;
    badLength[25] = QStringLiteral("999");
    QStringList badMargin = fields;
    // Index 29 is the second margin. One bad margin fails the whole group and the orientation
    // after it.
    badMargin[29] = QStringLiteral("x");
    const Case cases[] = {
        {"empty", QString(), 0, false, false, false},
        {"no separator", QStringLiteral("garbage"), 0, false, false, false},
        {"only a separator", QStringLiteral("~"), 0, false, false, false},
        {"two fonts and a half", upTo(12), 2, false, false, false},
        {"fonts only", upTo(25), 5, false, false, false},
        {"up to the columns", upTo(28), 5, true, false, false},
        {"without orientation", upTo(32), 5, true, true, false},
        {"a size that is no number", QLatin1Char('~') + badSize.join(QLatin1Char('~')), 1, false, false, false},
        {"a title longer than the text", QLatin1Char('~') + badLength.join(QLatin1Char('~')), 5, false, false, false},
        {"a margin that is no number", QLatin1Char('~') + badMargin.join(QLatin1Char('~')), 5, true, false, false},
    };
    for (const Case &c : cases) {
        TPrintSettings s; // the defaults
        const TPrintSettingsRead r = ParsePrintSettings(c.Text, s);
        EXPECT_EQ(r.Fonts, c.Fonts) << c.What;
        EXPECT_EQ(r.Texts, c.Texts) << c.What;
        EXPECT_EQ(r.Margins, c.Margins) << c.What;
        EXPECT_EQ(r.Orientation, c.Orientation) << c.What;
        if (!c.Margins) {
            // The sample has 13 here, so 10 shows the default survived.
            EXPECT_EQ(s.Bottom, QStringLiteral("10")) << c.What;
        }
        if (!c.Orientation) {
            EXPECT_FALSE(s.Portrait) << c.What;
        }
        if (c.Fonts >= 1) {
            EXPECT_EQ(s.Fonts[0].Size, 10) << c.What;
        }
    }
}

TEST(ReportMacros, ReplaceTheTextKindsOwnMacroThenTheCommonOnes)
{
    TReportMacros m;
    m.StatData = QStringLiteral("стат");
    m.InfoData = QStringLiteral("инфо");
    m.UserName = QStringLiteral("Иванов И.И.");
    m.TableName = QStringLiteral("Ток фазы А");
    m.Now = QDateTime(QDate(2026, 3, 9), QTime(7, 5, 3));
    struct Case {
        QString Text;
        bool Title;
        QString Want;
    };
    // A title takes [InfoData] and leaves [StatData] as it stands; other text does the reverse.
    for (const Case &c :
         {Case{"[Name] [InfoData] [StatData]", true, "Ток фазы А инфо [StatData]"},
          Case{"[Date] [Time] Исполнитель [UserName] [StatData] [InfoData]", false,
               "09.03.2026 07:05:03 Исполнитель Иванов И.И. стат [InfoData]"}})
        EXPECT_EQ(ReplaceReportMacros(c.Text, m, c.Title), c.Want);
}

} // namespace
