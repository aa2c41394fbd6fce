#include "platform/core/AnsiText.h"

#include <gtest/gtest.h>

// A text file is read in the encoding it is in: the UTF-8 mark, or bytes that
// are UTF-8 throughout, make it UTF-8; the Windows-1251 texts of the dispatch
// system stay Windows-1251, and so does anything that is no UTF-8.
TEST(AnsiText, TextFilesAreReadInTheEncodingTheyAreIn)
{
    const QString cyrillic =
        QStringLiteral("[ID12]\r\nLongName=ПС 110 кВ «Ёлкино» №3, ввод Т-1 — ячейка\r\n");
    const struct {
        const char *what;
        QByteArray bytes;
        TTextEncoding encoding;
        QString text;
    } cases[] = {
        {"Windows-1251", toAnsi(cyrillic), TTextEncoding::Ansi, cyrillic},
        {"Windows-1251 of capitals and signs", toAnsi(QStringLiteral("ЯЁ «Я» ВЫ")), TTextEncoding::Ansi,
         QStringLiteral("ЯЁ «Я» ВЫ")},
        {"plain ASCII", "[A]\r\nColor=0\r\n", TTextEncoding::Ansi, QStringLiteral("[A]\r\nColor=0\r\n")},
        {"UTF-8", cyrillic.toUtf8(), TTextEncoding::Utf8, cyrillic},
        {"UTF-8 after the mark", "\xEF\xBB\xBF" + cyrillic.toUtf8(), TTextEncoding::Utf8Marked, cyrillic},
        {"the mark alone", "\xEF\xBB\xBF", TTextEncoding::Utf8Marked, QString()},
        {"UTF-8 cut inside a letter", "\xD0\x9F\xD0", TTextEncoding::Utf8, QStringLiteral("П\uFFFD")},
        {"an overlong form", "a\xC0\xAF", TTextEncoding::Ansi, fromAnsi("a\xC0\xAF")},
        {"a surrogate", "\xED\xA0\x80", TTextEncoding::Ansi, fromAnsi("\xED\xA0\x80")},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", TTextEncoding::Ansi, fromAnsi("\xF4\x90\x80\x80")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textEncodingOf(c.bytes), c.encoding);
        EXPECT_EQ(fileText(c.bytes), c.text);
    }
}

TEST(AnsiText, AppendingTellsACharacterWithoutItsByte)
{
    QByteArray out("x");
    EXPECT_TRUE(appendAnsi(out, u"Щ№"));
    EXPECT_FALSE(appendAnsi(out, u"a☃b"));
    EXPECT_EQ(out, QByteArray("x\xD9\xB9"
                              "a?b"));
}
