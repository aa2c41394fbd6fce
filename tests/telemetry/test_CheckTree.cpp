// The two check trees over the definition tables, on both engines.

#include "TelemetryFixture.h"

#include "telemetry/CheckTree.h"
#include "telemetry/TmaTreeIcons.h"
#include "telemetry/uExtCheckTree.h"

#include <QTest>
#include <QTreeWidget>

namespace
{
const char *const kCPSql = "SELECT NAME_CP.CP ADR, NAME_CP.NAME NAME, NAME_DIVISION.NAME PNAME "
                           "FROM NAME_CP, NAME_DIVISION WHERE NAME_CP.DIVISION = NAME_DIVISION.DIVISION "
                           "ORDER BY NAME_DIVISION.DIVISION, NAME_CP.NAME";

QTreeWidgetItem *byText(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}
} // namespace

class CheckTreeTest : public TelemetryDbTest
{
};

TEST_P(CheckTreeTest, ControlPointTreeTicksExactValuesAndGroups)
{
    TFCheckTree t;
    t.Refresh(kCPSql, "Связь с КП", "12,");
    QTreeWidgetItem *root = t.TreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Связь с КП");
    EXPECT_TRUE(root->isExpanded());
    QTreeWidgetItem *south = byText(root, "Южные сети");
    ASSERT_NE(south, nullptr);
    QTreeWidgetItem *cp12 = byText(south, "ПС Южная"), *cp112 = byText(south, "ПС Дальняя");
    EXPECT_EQ(TFCheckTree::NodeImage(cp12), TFCheckTree::imTicked);
    EXPECT_EQ(TFCheckTree::NodeImage(cp112), TFCheckTree::imUnticked) << "12 is not 112";
    EXPECT_EQ(TFCheckTree::NodeImage(south), TFCheckTree::imPartly);
    EXPECT_EQ(t.WhoIsCheck(), "12,");

    // Ticking the last unticked item ticks the group; unticking one makes it partly ticked.
    t.NodeClicked(cp112);
    EXPECT_EQ(TFCheckTree::NodeImage(south), TFCheckTree::imTicked);
    EXPECT_EQ(t.WhoIsCheck(), "112,12,");
    t.NodeClicked(cp12);
    EXPECT_EQ(TFCheckTree::NodeImage(south), TFCheckTree::imPartly);
    // A toggled group passes its state to its items.
    t.NodeClicked(south);
    EXPECT_EQ(TFCheckTree::NodeImage(cp12), TFCheckTree::imUnticked);
    EXPECT_EQ(t.WhoIsCheck(), "");
    // A click that expanded a node toggles nothing.
    south->setExpanded(false);
    south->setExpanded(true);
    t.NodeClicked(south);
    EXPECT_EQ(TFCheckTree::NodeImage(south), TFCheckTree::imUnticked);
    t.NodeClicked(root);
    EXPECT_EQ(t.WhoIsCheck(), "") << "the root is ignored";
}

TEST_P(CheckTreeTest, SignalTreeTicksAndPassesTicksUpToTheDivision)
{
    TfrExtCheckTree t;
    t.Refresh(ExtCheckTreeSignalsSql(), "Контролируемые сигналы ", "");
    EXPECT_EQ(t.WhoIsCheck(), "");
    // Trans (ID_TYPE 5) is left out; control point 30 has no division.
    EXPECT_EQ(t.TMANodeCount(), 14);
    t.Refresh(ExtCheckTreeSignalsSql(), "Контролируемые сигналы ", "'00000012','00000112',");
    EXPECT_EQ(t.WhoIsCheck(), "'00000112','00000012'") << "tree order: ПС Дальняя before ПС Южная";
    QTreeWidgetItem *root = t.TreeView1->topLevelItem(0);
    QTreeWidgetItem *south = byText(root, "Южные сети");
    ASSERT_NE(south, nullptr);
    QTreeWidgetItem *far = byText(south, "ПС Дальняя");
    EXPECT_EQ(far->checkState(0), Qt::Checked);
    EXPECT_EQ(south->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(root->checkState(0), Qt::Unchecked) << "the root keeps no state";

    // A partly ticked control point counts as ticked: its tick flips off and
    // passes down; again, and everything below it is ticked. The division
    // follows, the root does not.
    QTreeWidgetItem *cp12 = byText(south, "ПС Южная");
    EXPECT_EQ(cp12->checkState(0), Qt::PartiallyChecked);
    t.NodeChecked(cp12);
    EXPECT_EQ(cp12->checkState(0), Qt::Unchecked);
    EXPECT_EQ(t.WhoIsCheck(), "'00000112'");
    t.NodeChecked(cp12);
    EXPECT_EQ(cp12->checkState(0), Qt::Checked);
    EXPECT_EQ(south->checkState(0), Qt::Checked);
    EXPECT_EQ(root->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(t.WhoIsCheck().contains("'10000001'"));
    t.NodeChecked(south);
    EXPECT_EQ(t.WhoIsCheck(), "") << "the division unticks everything below it";
}

// Every level shows its picture, the pictures of the picker's tree: the root,
// a division, a control point, a kind closed and, expanded by keys, open, a
// telesignal and a measurement, each its own.
TEST_P(CheckTreeTest, SignalTreeShowsThePictureOfEachLevel)
{
    TfrExtCheckTree t;
    t.resize(400, 600);
    t.show();
    t.Refresh(ExtCheckTreeSignalsSql(), "Контролируемые сигналы ", "");
    QTreeWidgetItem *root = t.TreeView1->topLevelItem(0);
    QTreeWidgetItem *south = byText(root, "Южные сети");
    ASSERT_NE(south, nullptr);
    QTreeWidgetItem *cp = byText(south, "ПС Южная");
    ASSERT_NE(cp, nullptr);
    QTreeWidgetItem *switches = byText(cp, "Выключатели"), *currents = byText(cp, "Токи");
    ASSERT_NE(switches, nullptr);
    ASSERT_NE(currents, nullptr);
    const auto picture = [](const QIcon &i) { return i.pixmap(16, 16).toImage(); };
    const auto shown = [&](QTreeWidgetItem *n) { return picture(n->icon(0)); };
    struct Case {
        const char *Level;
        QTreeWidgetItem *Node;
        int PickerImage;
    };
    const Case cases[] = {{"root", root, 38},
                          {"division", south, 28},
                          {"control point", cp, 1},
                          {"kind", switches, 24},
                          {"telesignal", byText(switches, "Выключатель Q1"), 14},
                          {"measurement", byText(currents, "Ток фазы А"), 3}};
    QList<QImage> seen;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Level);
        ASSERT_NE(c.Node, nullptr);
        const QImage img = shown(c.Node);
        EXPECT_FALSE(img.isNull());
        EXPECT_EQ(img, picture(TmaTreeIcon(c.PickerImage)));
        EXPECT_FALSE(seen.contains(img)) << "another level shows the same picture";
        seen << img;
    }

    // A kind opened and closed by keys shows it, its tick left as it was.
    south->setExpanded(true);
    cp->setExpanded(true);
    t.TreeView1->setCurrentItem(switches);
    QTest::keyClick(t.TreeView1, Qt::Key_Plus);
    ASSERT_TRUE(switches->isExpanded());
    EXPECT_EQ(shown(switches), picture(TmaTreeIcon(25)));
    EXPECT_FALSE(seen.contains(shown(switches)));
    EXPECT_EQ(t.WhoIsCheck(), "");
    QTest::keyClick(t.TreeView1, Qt::Key_Minus);
    ASSERT_FALSE(switches->isExpanded());
    EXPECT_EQ(shown(switches), picture(TmaTreeIcon(24)));
    EXPECT_EQ(t.WhoIsCheck(), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, CheckTreeTest, DBTEST_ENGINES);
