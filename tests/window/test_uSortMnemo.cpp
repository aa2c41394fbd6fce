/*
 * Exercises the sorting dialog TfmSortMnemo and the free functions behind it against a real QMenu.
 * The dialog tests fill a menu with records, let CreateTree mirror it as tree nodes, reorder those
 * nodes by drop, popup or toolbar, and then read the result back through captions and
 * NodesInTreeOrder. That walk ties the two sides together: whatever order the nodes end up in,
 * each must still lead to its own menu item. The caption, ordering and single-level move rules are
 * checked separately on plain strings and a bare QTreeWidget. Fixture tests share one menu, one
 * dialog and a redirected TempTmpFileName, so CreateTree has to follow the filling of the menu.
 */
#include "editor/MnemoMenus.h"
#include "window/uSortMnemo.h"
#include "foundation/TempTmp.h"
#include "foundation/VexDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

// Readable failure messages for captions.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace
{

// Both name fields get the same text, so a test needn't care which one supplies the caption. With
// both menu names empty the item lands on the root level; menu1 puts it in a submenu, and menu2 in
// a submenu nested inside that one.
TMapRecordType rec(const QString &file, const QString &longName, const QString &menu1 = {},
                   const QString &menu2 = {})
{
    TMapRecordType r;
    r.DBFName = file;
    r.MnmName = longName;
    r.LongName = longName;
    r.MMenu1 = menu1;
    r.MMenu2 = menu2;
    return r;
}

// Captions of Node's children, in order.
QStringList childTexts(QTreeWidgetItem *Node)
{
    QStringList out;
    for (int i = 0; i < Node->childCount(); ++i)
        out << Node->child(i)->text(0);
    return out;
}

// Looks at direct children only and returns the first match, or nullptr. Text must be the caption
// as the tree shows it, so "&Аэропорт" from the menu is found as "Аэропорт". Most callers use the
// result unchecked, so a misspelt caption ends in a crash rather than a failed expectation.
QTreeWidgetItem *childNamed(QTreeWidgetItem *Node, const QString &Text)
{
    for (int i = 0; i < Node->childCount(); ++i)
        if (Node->child(i)->text(0) == Text)
            return Node->child(i);
    return nullptr;
}

// Members are destroyed in reverse order, so the dialog goes before the menu whose actions its
// nodes refer to, and the temporary directory goes last.
struct SortMnemoTest : ::testing::Test {
    QTemporaryDir dir;
    QString savedTempTmp;
    QMenu menu;
    std::unique_ptr<TfmSortMnemo> dlg;

    void SetUp() override
    {
        savedTempTmp = TempTmpFileName;
        // TempTmpFileName is a global, so it is redirected before the dialog is constructed;
        // otherwise the dialog could pick up bounds stored outside this test.
        TempTmpFileName = dir.filePath(QStringLiteral("Temp.tmp"));
        dlg = std::make_unique<TfmSortMnemo>(nullptr);
    }
    void TearDown() override
    {
        // The dialog must go while the path still points into the temporary directory. The bounds
        // test shows that its state survives plain destruction, so restoring the path first could
        // write test bounds to the real file.
        dlg.reset();
        TempTmpFileName = savedTempTmp;
    }

    // Root level: "Вокзал", "Район" (two schemes and the submenu "Подстанции"
    // with one), a separator, "&Аэропорт".
    void buildMenu()
    {
        AddMnmMenuItem(rec("VOKZ", "Вокзал"), true, &menu, {});
        AddMnmMenuItem(rec("RAI1", "Школа", "Район"), true, &menu, {});
        AddMnmMenuItem(rec("RAI2", "Больница", "Район"), true, &menu, {});
        AddMnmMenuItem(rec("PS1", "ПС Северная", "Район", "Подстанции"), true, &menu, {});
        // The separator gets no node, which is why this menu gives eight nodes: the root, five
        // schemes and two submenus.
        menu.addSeparator();
        AddMnmMenuItem(rec("AERO", "&Аэропорт"), true, &menu, {});
        dlg->CreateTree(&menu);
    }
    QTreeWidgetItem *root() const { return dlg->FRootNode; }
};

} // namespace

TEST_F(SortMnemoTest, FormHasItsCaptionsAndRoot)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Сортировка"));
    EXPECT_EQ(dlg->HelpContext(), 52400);
    EXPECT_EQ(dlg->tbAlphaSort->text(), QStringLiteral("Все по алфавиту"));
    EXPECT_EQ(dlg->tbOK->text(), QStringLiteral("Применить"));
    EXPECT_EQ(dlg->tbCancel->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(dlg->bbOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg->bbCancel->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(dlg->miAlphaSort->text(), QStringLiteral("Упорядочить по алфавиту"));
    ASSERT_EQ(dlg->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(dlg->TreeView1->topLevelItem(0), root());
    EXPECT_EQ(root()->text(0), QStringLiteral("Мнемосхемы"));
}

TEST_F(SortMnemoTest, CreateTreeFollowsMenuInPreOrder)
{
    buildMenu();
    const QList<TSortNode *> nodes = dlg->Nodes();
    QStringList texts;
    for (TSortNode *n : nodes)
        texts << n->text(0);
    EXPECT_EQ(texts, (QStringList{"Мнемосхемы", "Вокзал", "Район", "Школа", "Больница", "Подстанции",
                                  "ПС Северная", "Аэропорт"}));

    // Each node gives back its menu item; the index is the position in the walk.
    const QList<QAction *> actions = dlg->NodesInTreeOrder();
    ASSERT_EQ(actions.size(), 8);
    // The root node stands for the menu as a whole and has no item, yet it keeps its place in the
    // list, so actions[i] always pairs with the i-th caption above.
    EXPECT_EQ(actions[0], nullptr);
    EXPECT_EQ(actions[1], FindMnemoMenuItem(&menu, QStringLiteral("VOKZ")));
    auto *school = qobject_cast<TMnmMenuItem *>(actions[3]);
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(school->Rec.DBFName, QStringLiteral("RAI1"));
    // Submenu nodes carry the submenu's own item.
    ASSERT_NE(actions[2]->menu(), nullptr);
    EXPECT_EQ(actions[2], school->Menu1Item());
    EXPECT_EQ(actions[5], qobject_cast<TMnmMenuItem *>(actions[6])->Menu2Item());
    EXPECT_EQ(qobject_cast<TMnmMenuItem *>(actions[7])->Rec.DBFName, QStringLiteral("AERO"));
}

TEST_F(SortMnemoTest, CreateTreeAgainReplacesNodes)
{
    buildMenu();
    dlg->CreateTree(&menu);
    // Appending to the old nodes instead of replacing them would give 15: one root and twice the
    // seven nodes below it.
    EXPECT_EQ(dlg->Nodes().size(), 8);
}

TEST_F(SortMnemoTest, NodeOfDeletedMenuItemGivesNull)
{
    buildMenu();
    delete FindMnemoMenuItem(&menu, QStringLiteral("VOKZ")); // the menu rebuilt meanwhile
    // The node outlives its action and must notice the deletion instead of returning a dangling
    // pointer. Its slot stays in the list as null; if it were dropped, index 1 would hold the item
    // of "Район".
    EXPECT_EQ(dlg->NodesInTreeOrder()[1], nullptr);
}

TEST(SortNodeCaption, DropsLoneAmpersands)
{
    const struct {
        const char *in;
        // Menu captions use "&" as a shortcut mark and "&&" for a literal ampersand. Pairs are
        // taken from the left: in "&&&X" the first two give "&", the third is a lone mark and
        // disappears, leaving "&X".
        const char *out;
    } cases[] = {{"Вокзал", "Вокзал"}, {"&Открыть", "Открыть"}, {"ПС &Южная", "ПС Южная"},
                 {"A&&B", "A&B"},      {"Конец&", "Конец"},     {"&&&X", "&X"}};
    for (const auto &c : cases)
        EXPECT_EQ(SortNodeCaption(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(MoveSortNode, WithinOneLevel)
{
    // Both indexes are positions before the move. For {0, 3}, A leaves BCD and goes in before D,
    // giving BCAD. For {0, 1}, inserting A before B would change nothing, so a drop on the next
    // sibling swaps the two.
    const struct {
        int dragged;
        int target;
        const char *order;
    } cases[] = {
        {0, 1, "BACD"},                 // onto the next node: swapped
        {2, 3, "ABDC"}, {0, 3, "BCAD"}, // otherwise before the target
        {3, 1, "ADBC"}, {3, 2, "ABDC"}, {1, 0, "BACD"},
    };
    for (const auto &c : cases) {
        // Each case needs a fresh tree, because a move changes the order that the next pair of
        // indexes refers to.
        QTreeWidget tree;
        auto *top = new QTreeWidgetItem(&tree, {"root"});
        for (const char *t : {"A", "B", "C", "D"})
            new QTreeWidgetItem(top, {QString::fromLatin1(t)});
        QTreeWidgetItem *dragged = top->child(c.dragged);
        EXPECT_TRUE(MoveSortNode(dragged, top->child(c.target)));
        EXPECT_EQ(childTexts(top).join(QString()), QString::fromLatin1(c.order))
            << c.dragged << " onto " << c.target;
    }
}

TEST_F(SortMnemoTest, MoveAcrossLevelsIsRefused)
{
    buildMenu();
    QTreeWidgetItem *district = childNamed(root(), QStringLiteral("Район"));
    QTreeWidgetItem *school = childNamed(district, QStringLiteral("Школа"));
    QTreeWidgetItem *station = childNamed(root(), QStringLiteral("Вокзал"));
    QTreeWidgetItem *substations = childNamed(district, QStringLiteral("Подстанции"));
    // Both levels are recorded up front, since a refused move must also leave the order untouched,
    // not merely return false.
    const QStringList before = childTexts(root());
    const QStringList districtBefore = childTexts(district);

    EXPECT_FALSE(MoveSortNode(school, station));
    EXPECT_FALSE(MoveSortNode(station, school));
    // Both nodes lie somewhere under "Район", but a common ancestor isn't enough: the move needs
    // the same direct parent.
    EXPECT_FALSE(MoveSortNode(substations->child(0), school));
    EXPECT_FALSE(MoveSortNode(district, school)); // onto its own child
    EXPECT_FALSE(MoveSortNode(root(), station));
    EXPECT_FALSE(MoveSortNode(station, root()));
    EXPECT_FALSE(MoveSortNode(station, station));
    EXPECT_FALSE(MoveSortNode(nullptr, station));
    EXPECT_FALSE(MoveSortNode(station, nullptr));
    EXPECT_EQ(childTexts(root()), before);
    EXPECT_EQ(childTexts(district), districtBefore);
}

TEST_F(SortMnemoTest, DropKeepsExpandedStatesAndActions)
{
    buildMenu();
    root()->setExpanded(true);
    QTreeWidgetItem *district = childNamed(root(), QStringLiteral("Район"));
    QTreeWidgetItem *substations = childNamed(district, QStringLiteral("Подстанции"));
    district->setExpanded(true);
    // Qt forgets the expanded state of an item and its descendants once the item is taken out of
    // the tree. The nested submenu is opened too, so that restoring the dragged node alone would
    // not pass.
    substations->setExpanded(true);
    QAction *districtAction = static_cast<TSortNode *>(district)->Action();

    dlg->StartDragNode(district);
    EXPECT_TRUE(dlg->FExpanded);
    EXPECT_TRUE(dlg->DropOnNode(childNamed(root(), QStringLiteral("Аэропорт"))));
    dlg->EndDragNode();

    // Dropped on its successor: the two swapped.
    EXPECT_EQ(childTexts(root()), (QStringList{"Вокзал", "Аэропорт", "Район"}));
    EXPECT_TRUE(district->isExpanded());
    EXPECT_TRUE(substations->isExpanded());
    EXPECT_EQ(dlg->TreeView1->currentItem(), district);
    // The walk is now root, "Вокзал", "Аэропорт", "Район", so the moved submenu sits at index 3
    // and must still carry the action it had before.
    EXPECT_EQ(dlg->NodesInTreeOrder()[3], districtAction);
    EXPECT_EQ(dlg->FDragNode, nullptr);

    // A collapsed node stays collapsed; a refused drop changes nothing.
    district->setExpanded(false);
    dlg->StartDragNode(district);
    // "Район" is last and "Вокзал" first, so this isn't the swap case: the node goes in before its
    // target.
    EXPECT_TRUE(dlg->DropOnNode(childNamed(root(), QStringLiteral("Вокзал"))));
    EXPECT_FALSE(district->isExpanded());
    dlg->StartDragNode(childNamed(district, QStringLiteral("Школа")));
    EXPECT_FALSE(dlg->DropOnNode(childNamed(root(), QStringLiteral("Вокзал"))));
    EXPECT_EQ(childTexts(root()), (QStringList{"Район", "Вокзал", "Аэропорт"}));
}

TEST(SortCaptionLess, CaseInsensitiveAlphabet)
{
    // The comparison must be strict: equal captions such as "Ель" and "ель" give false both ways,
    // as a sort needs. By character code "ё" comes after "я", so "яма" against "ёж" would be true
    // without the folding to "е". "Ель" against "Ёлка" is then decided by the second letter, where
    // "ь" follows "л".
    const struct {
        const char *a;
        const char *b;
        bool less;
    } cases[] = {
        {"а", "Б", true},        {"Б", "а", false},       {"Яблоко", "якорь", true},
        {"Ёж", "Жук", true},     {"яма", "ёж", false},    {"Ель", "Ёлка", false}, // "ё" is "е"
        {"Ель", "ель", false},   {"ель", "Ель", false},   {"10 кВ", "Абак", true},
        {"ПС 1", "ПС 10", true}, {"Zeta", "Альфа", true}, {"abc", "ABD", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SortCaptionLess(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.less)
            << c.a << " < " << c.b;
}

TEST_F(SortMnemoTest, PopupSortsOneLevelOfAnExpandedNode)
{
    AddMnmMenuItem(rec("C", "Вокзал"), true, &menu, {});
    AddMnmMenuItem(rec("Z2", "яма", "Ёлки"), true, &menu, {});
    AddMnmMenuItem(rec("Z1", "Берег", "Ёлки"), true, &menu, {});
    AddMnmMenuItem(rec("A", "аэропорт"), true, &menu, {});
    dlg->CreateTree(&menu);
    QTreeWidgetItem *trees = childNamed(root(), QStringLiteral("Ёлки"));
    trees->setExpanded(true);

    // A collapsed node opens no popup.
    EXPECT_FALSE(dlg->PopupForNode(root(), QPoint(10, 10)));
    EXPECT_FALSE(dlg->PopupForNode(childNamed(root(), QStringLiteral("Вокзал")), QPoint(10, 10)));

    root()->setExpanded(true);
    ASSERT_TRUE(dlg->PopupForNode(root(), QPoint(10, 10)));
    EXPECT_EQ(dlg->TreeView1->currentItem(), root());
    EXPECT_EQ(dlg->PopupNode(), root());
    // The popup is hidden before its action fires, so the node it was opened for has to be
    // remembered beyond the closing of the menu.
    dlg->PopupMenu1->hide();
    dlg->miAlphaSort->trigger();

    EXPECT_EQ(childTexts(root()), (QStringList{"аэропорт", "Вокзал", "Ёлки"}));
    EXPECT_EQ(childTexts(trees), (QStringList{"яма", "Берег"})); // one level only
    EXPECT_TRUE(trees->isExpanded());
    EXPECT_EQ(static_cast<TSortNode *>(root()->child(0))->Action(),
              FindMnemoMenuItem(&menu, QStringLiteral("A")));
}

TEST_F(SortMnemoTest, RightClickOpensPopupOnExpandedNodeOnly)
{
    buildMenu();
    // Showing the dialog expands the root; without that the row of "Район" would have no visible
    // rectangle to click in.
    dlg->show();
    QTreeWidgetItem *district = childNamed(root(), QStringLiteral("Район"));
    const QPoint at = dlg->TreeView1->visualItemRect(district).center();
    emit dlg->TreeView1->customContextMenuRequested(at);
    EXPECT_EQ(dlg->PopupNode(), nullptr);
    EXPECT_FALSE(dlg->PopupMenu1->isVisible());

    district->setExpanded(true);
    // The same point still hits "Район" after expanding, because its children appear below its
    // row.
    emit dlg->TreeView1->customContextMenuRequested(at);
    EXPECT_EQ(dlg->PopupNode(), district);
    EXPECT_EQ(dlg->TreeView1->currentItem(), district);
    EXPECT_TRUE(dlg->PopupMenu1->isVisible());
    dlg->PopupMenu1->hide();
    dlg->hide();
}

TEST_F(SortMnemoTest, AllByAlphabetSortsEveryLevel)
{
    // Added first, this record creates "Район" ahead of the other root entries and gives
    // "Подстанции" a second scheme, so all three levels have something to order.
    AddMnmMenuItem(rec("PS0", "ПС Восточная", "Район", "Подстанции"), true, &menu, {});
    buildMenu();
    QTreeWidgetItem *district = childNamed(root(), QStringLiteral("Район"));
    root()->setExpanded(true);
    district->setExpanded(true);

    dlg->tbAlphaSort->click();

    EXPECT_EQ(childTexts(root()), (QStringList{"Аэропорт", "Вокзал", "Район"}));
    EXPECT_EQ(childTexts(district), (QStringList{"Больница", "Подстанции", "Школа"}));
    EXPECT_TRUE(root()->isExpanded());
    EXPECT_TRUE(district->isExpanded());
    EXPECT_FALSE(childNamed(district, QStringLiteral("Подстанции"))->isExpanded());
    EXPECT_EQ(childTexts(childNamed(district, QStringLiteral("Подстанции"))),
              (QStringList{"ПС Восточная", "ПС Северная"}));
    // Sorting kept every node's item: the walk gives back all schemes.
    QStringList files;
    // The cast gives null for the root's empty slot and for the submenu items, so just the six
    // schemes are collected, in walk order.
    for (QAction *a : dlg->NodesInTreeOrder())
        if (auto *m = qobject_cast<TMnmMenuItem *>(a))
            files << m->Rec.DBFName;
    EXPECT_EQ(files, (QStringList{"AERO", "VOKZ", "RAI2", "PS0", "PS1", "RAI1"}));
}

TEST_F(SortMnemoTest, ButtonsCloseWithOkOrCancel)
{
    const QList<std::pair<QString, int>> buttons = {{"tbOK", QDialog::Accepted},
                                                    {"bbOK", QDialog::Accepted},
                                                    {"tbCancel", QDialog::Rejected},
                                                    {"bbCancel", QDialog::Rejected}};
    for (const auto &button : buttons) {
        // Named copies: clang before 16 lets no lambda capture a structured binding.
        const QString name = button.first;
        const int expected = button.second;
        TfmSortMnemo d(nullptr);
        d.CreateTree(&menu);
        TScriptedAnswerer answers;
        // The callback plays the user while ExecModal runs: it finds the button by object name,
        // clicks it and translates the dialog's own result into the modal one. Its reference
        // captures are fine because the call ends within this loop pass.
        answers.QueueDialog([&](QDialog *shown) {
            shown->findChild<QAbstractButton *>(name)->click();
            return shown->result() == QDialog::Accepted ? mrOk : mrCancel;
        });
        const TModalResult mr = ExecModal(&d);
        EXPECT_EQ(mr, expected == QDialog::Accepted ? mrOk : mrCancel) << name.toStdString();
        EXPECT_EQ(answers.LastAsked().Caption, QStringLiteral("Сортировка"));
    }
}

TEST_F(SortMnemoTest, ShowExpandsRootAndCentresButtons)
{
    buildMenu();
    dlg->show();
    EXPECT_TRUE(root()->isExpanded());
    for (int width : {300, 420, 641}) {
        dlg->resize(width, 350);
        // Lets the pending resize and layout events run, so the geometry read below belongs to the
        // new width.
        QApplication::processEvents();
        const QWidget *panel = dlg->bbOK->parentWidget();
        EXPECT_EQ(panel->width(), width);
        const QRect ok = dlg->bbOK->geometry();
        const QRect cancel = dlg->bbCancel->geometry();
        // QRect::right() is left + width - 1, so one is added to get the true gap of 8 pixels; the
        // margin check below subtracts one for the same reason.
        EXPECT_EQ(cancel.left() - (ok.right() + 1), 8) << width;
        EXPECT_EQ(ok.width(), cancel.width());
        // Two equal buttons and the gap of 8 take an even width. At 641 the remainder is odd and
        // can't be halved, so the margins may differ by one pixel.
        EXPECT_LE(std::abs(ok.left() - (panel->width() - cancel.right() - 1)), 1) << width;
        EXPECT_EQ(ok.top(), cancel.top());
    }
    dlg->hide();
}

TEST_F(SortMnemoTest, BoundsKeptInStateFile)
{
    dlg->setGeometry(60, 70, 333, 377);
    // The old dialog has to be gone before the new one is built, so that its bounds are already
    // stored when the constructor reads them.
    dlg.reset();
    dlg = std::make_unique<TfmSortMnemo>(nullptr);
    EXPECT_EQ(dlg->size(), QSize(333, 377));
    EXPECT_EQ(dlg->pos(), QPoint(60, 70));
}
