// The one text cleaner of every XML writer.

#include "foundation/XmlText.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace
{

// Every control character, the two non-characters and lone surrogates.
QString hostile()
{
    QString s;
    // The range includes tab, line feed and carriage return, which XML allows, so these three must
    // survive the cleaning.
    for (char16_t c = 0; c < 0x20; ++c)
        s += QChar(c);
    s += QChar(0xFFFE);
    s += QChar(0xFFFF);
    s += QChar(0xD800); // lone high surrogate
    // The letter keeps the two surrogates apart. Side by side they would form a valid pair and no
    // longer be hostile.
    s += QStringLiteral("a");
    s += QChar(0xDC00); // lone low surrogate
    return s;
}

} // namespace

TEST(XmlText, DropsWhatXmlForbidsAndKeepsTheRest)
{
    struct Case {
        QString In, Out;
    } cases[] = {
        {hostile(), QStringLiteral("\t\n\ra")},
        {QStringLiteral("Ток Ф1 & <Ввод>"), QStringLiteral("Ток Ф1 & <Ввод>")},
        {QString::fromUtf8("\xF0\x9F\x94\x8C"), QString::fromUtf8("\xF0\x9F\x94\x8C")}, // a pair stays whole
        {QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDD0C), QString(QChar(0xD83D)) + QChar(0xDD0C)},
        {QStringLiteral("\v\f\x1B"), QString()},
    };
    // In the case with three code units the first high surrogate has no partner and is dropped,
    // while the second pairs with the low one and stays.
    for (const Case &c : cases)
        EXPECT_EQ(XmlSafeText(c.In), c.Out) << c.In.toStdString();
}

TEST(XmlText, EscapedTextReadsBackInTextAndInAttributes)
{
    const QString text = hostile() + QStringLiteral(" \"x\" 'y' <z> & ") + QString::fromUtf8("\xF0\x9F\x94\x8C");
    const QString esc = XmlEscapedText(text);
    for (const QString &doc : {QStringLiteral("<r a='%1' b=\"%1\">%1</r>").arg(esc)}) {
        QXmlStreamReader r(doc);
        ASSERT_EQ(r.readNext(), QXmlStreamReader::StartDocument);
        ASSERT_EQ(r.readNext(), QXmlStreamReader::StartElement) << r.errorString().toStdString();
        // A parser turns a literal tab or line break in an attribute into a space, so these match
        // only if they were written as character references. Both kinds of quote are tested
        // because one text goes into both attributes.
        EXPECT_EQ(r.attributes().value(QStringLiteral("a")).toString(), XmlSafeText(text));
        EXPECT_EQ(r.attributes().value(QStringLiteral("b")).toString(), XmlSafeText(text));
        EXPECT_EQ(r.readElementText(), XmlSafeText(text));
        EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    }
}
