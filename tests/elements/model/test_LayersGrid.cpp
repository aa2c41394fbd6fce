// Layer list, its Layers.ini stream and the flag test elements apply.

#include "elements/model/LayersGrid.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

TEST(LayersGrid, TestLayerFlagTable)
{
    TLayersList two;
    two.AddFlags(QStringLiteral("A"), 3);
    two.AddFlags(QStringLiteral("B"), 2);
    TLayersList empty;
    struct Case {
        const TStringList *list;
        int layer, mask;
        bool expected;
    } cases[] = {
        {&empty, 0, 1, true},   // layer 0 always passes, even without layers
        {nullptr, 0, 2, true},
        {&two, 1, 1, true},
        {&two, 1, 2, true},
        {&two, 2, 1, false},    // B is not visible
        {&two, 2, 2, true},     // but sensitive
        {&two, 3, 1, false},    // beyond the list
        {&two, -1, 1, false},
        {nullptr, 1, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TestLayerFlag(c.list, c.layer, c.mask), c.expected) << c.layer << " mask " << c.mask;
}

TEST(LayersGrid, FlagBitsKeepTheOthersAndCheckTheIndex)
{
    TLayersList l;
    l.AddFlags(QStringLiteral("A"), 3 | 8);
    l.SetSensitivity(0, false);
    EXPECT_EQ(l.Flags(0), 1 | 8);
    EXPECT_TRUE(l.GetVisibility(0));
    EXPECT_FALSE(l.GetSensitivity(0));
    l.SetVisibility(0, false);
    EXPECT_EQ(l.Flags(0), 8);
    l.AddFlags(QStringLiteral("B"), 0);
    l.AddFlags(QStringLiteral("C"), 0);
    try {
        l.SetVisibility(5, true);
        FAIL() << "no error";
    } catch (const EListError &e) {
        // The string list's own index error, naming the index.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(5)"))) << e.Message().toStdString();
    }
}

TEST(LayersGrid, StreamIsTwoCrLfLinesPerLayerInAnsi)
{
    TLayersList l;
    l.AddFlags(QStringLiteral("A"), 3);
    l.AddFlags(QStringLiteral("Слой Б"), 2);
    const QByteArray bytes = l.SaveToBytes();
    QByteArray expected("A\r\n3\r\n");
    expected += QByteArray("\xD1\xEB\xEE\xE9 \xC1", 6) + "\r\n2\r\n";
    EXPECT_EQ(bytes, expected);

    TLayersList back;
    back.AddFlags(QStringLiteral("old"), 1); // cleared by reading
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    back.LoadFromStream(buf);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Strings(1), QStringLiteral("Слой Б"));
    EXPECT_EQ(back.Flags(0), 3);
    EXPECT_EQ(back.Flags(1), 2);
}

TEST(LayersGrid, ReadingAcceptsAnyLineEndStopsAtNulAndDefaultsMissingFlags)
{
    TLayersList l;
    l.LoadFromBytes(QByteArray("A\n3\rB\r\nx\r\nC", 14));
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Flags(0), 3);
    EXPECT_EQ(l.Flags(1), 0); // not a number
    EXPECT_EQ(l.Strings(2), QStringLiteral("C"));
    EXPECT_EQ(l.Flags(2), 0); // no flag line

    l.LoadFromBytes(QByteArray("A\r\n1\r\n\0B\r\n3\r\n", 14));
    EXPECT_EQ(l.Count(), 1);
}

TEST(LayersGrid, FileRoundTrip)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Layers.ini"));
    TLayersList l;
    l.AddFlags(QStringLiteral("Оборудование"), 3);
    l.AddFlags(QStringLiteral("Надписи"), 1);
    ASSERT_TRUE(l.SaveToFile(name));
    TLayersList back;
    ASSERT_TRUE(back.LoadFromFile(name));
    EXPECT_EQ(back.toStringList(), l.toStringList());
    EXPECT_EQ(back.Flags(1), 1);
    EXPECT_FALSE(back.LoadFromFile(dir.filePath(QStringLiteral("none.ini"))));
    EXPECT_EQ(back.Count(), 2);
}
