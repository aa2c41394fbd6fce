/*
 * Checks the device tree that FillDeviceTree builds from the database: a root, then divisions,
 * control points, metering points and devices. The tests fill a bare QTreeWidget, walk it by child
 * index or find a device by its number, and read the record behind a node through DeviceNodeData.
 * Some change or drop tables first to see what a repeated or failed fill leaves behind. Expected
 * names and numbers come from the rows of the shared AddressingDb fixture.
 */
#include "AddressingFixture.h"

#include "addressing/DeviceTree.h"

#include <QTreeWidget>

namespace
{

using DeviceTree = AddressingDb;

// Captions of the direct children in tree order, so that one comparison covers a level's names,
// count and sorting.
QStringList childTexts(const QTreeWidgetItem *n)
{
    QStringList t;
    for (int i = 0; i < n->childCount(); ++i)
        t << n->child(i)->text(0);
    return t;
}

TEST_P(DeviceTree, BuildsEveryLevelWithItsRecord)
{
    QTreeWidget tree;
    FillDeviceTree(nullptr, &tree, true, true);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Список устройств"));
    EXPECT_EQ(childTexts(root), (QStringList{"Северные сети", "Южные сети"}));
    EXPECT_EQ(root->child(1)->childCount(), 0) << "a division without control points";
    QTreeWidgetItem *north = root->child(0);
    EXPECT_EQ(childTexts(north), (QStringList{"ПС Берёзовая", "ПС Пустая"}));
    EXPECT_EQ(north->child(1)->childCount(), 0)
        << "no metering points: no placeholder when points are loaded";
    QTreeWidgetItem *cp = north->child(0);
    EXPECT_EQ(DeviceNodeData(cp)->NodeCode, QStringLiteral("10"));
    EXPECT_EQ(DeviceNodeData(cp)->Level, 2);
    ASSERT_EQ(childTexts(cp), (QStringList{"Ввод 1", "Ввод 2"}));
    QTreeWidgetItem *point = cp->child(0);
    EXPECT_EQ(DeviceNodeData(point)->PointID, 100);
    EXPECT_EQ(childTexts(point),
              (QStringList{"RTU МЭК-104", "Неизвестный", "ПЕЛИКС с ПО", "Счётчик MODBUS"}));
    // The number is the device's own, written in hexadecimal; the search goes through the whole
    // tree, whatever the parent.
    QTreeWidgetItem *peliks = FindDeviceNode(&tree, 0x3001);
    ASSERT_TRUE(peliks);
    const TDeviceNodeData *d = DeviceNodeData(peliks);
    EXPECT_EQ(d->Level, 4);
    EXPECT_EQ(d->DeviceRealType, 7);
    EXPECT_EQ(d->HasPO, 1);
    EXPECT_EQ(DeviceNodeData(FindDeviceNode(&tree, 0x2001))->HasPO, 0);
}

// When points are not loaded, each control point holds a single "Fiction" child. That child has no
// record, so DeviceNodeData returns null for it and callers must test the result before using it.
TEST_P(DeviceTree, WithoutPointsEveryControlPointGetsThePlaceholder)
{
    QTreeWidget tree;
    FillDeviceTree(nullptr, &tree, false, false);
    QTreeWidgetItem *north = tree.topLevelItem(0)->child(0);
    for (int i = 0; i < north->childCount(); ++i) {
        // Fatal on purpose: child(0) is dereferenced on the next lines.
        ASSERT_EQ(north->child(i)->childCount(), 1);
        EXPECT_EQ(north->child(i)->child(0)->text(0), QStringLiteral("Fiction"));
        EXPECT_EQ(DeviceNodeData(north->child(i)->child(0)), nullptr);
    }
}

TEST_P(DeviceTree, BuildingTwiceLeavesOneRootAndCodesAreCutToTen)
{
    // A dispatch database may keep its division codes as text.
    exec(base->ADatabase, "DROP TABLE NAME_DIVISION");
    exec(base->ADatabase, "CREATE TABLE NAME_DIVISION (DIVISION VARCHAR(20), NAME VARCHAR(100))");
    exec(base->ADatabase, "INSERT INTO NAME_DIVISION (DIVISION, NAME) VALUES ('1', 'Северные сети')");
    exec(base->ADatabase,
         "INSERT INTO NAME_DIVISION (DIVISION, NAME) VALUES ('123456789012', 'Длинный код')");
    QTreeWidget tree;
    FillDeviceTree(nullptr, &tree, true, true);
    // Counts every node of the first fill, root included. A second fill that added instead of
    // replacing would give a larger number.
    const int nodes = [&] {
        int n = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            ++n;
        return n;
    }();
    FillDeviceTree(nullptr, &tree, true, true);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    int again = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++again;
    EXPECT_EQ(again, nodes);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    // Without this flag the loop would pass unnoticed if the division were missing altogether.
    bool seen = false;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QStringLiteral("Длинный код")) {
            // The twelve characters 123456789012 keep their first ten, while the caption stays
            // whole.
            EXPECT_EQ(DeviceNodeData(root->child(i))->NodeCode, QStringLiteral("1234567890"));
            seen = true;
        }
    EXPECT_TRUE(seen);
}

TEST_P(DeviceTree, AFailedLevelIsReportedAndKeepsWhatWasBuilt)
{
    // Devices come from this table, so only the deepest level fails. The levels above are already
    // in the tree and have to survive.
    exec(base->ADatabase, "DROP TABLE C_COUNTS");
    QTreeWidget tree;
    FillDeviceTree(nullptr, &tree, true, true);
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_TRUE(answers.Asked().back().Details.contains(QStringLiteral("C_COUNTS")));
    EXPECT_TRUE(FindDeviceNode(&tree, 0x3001) == nullptr);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->child(0)->childCount(), 2) << "the metering points stay";
}

INSTANTIATE_TEST_SUITE_P(Engines, DeviceTree, DBTEST_ENGINES);

} // namespace
