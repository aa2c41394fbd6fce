/*
 * Loads signals from an ordered query into a check tree and keeps the ticks of parents and
 * children in step. Refresh reads the rows once, opens a new node when a key differs from the one
 * before, ticks the listed addresses and then works out the parents from the leaves. Nodes carry
 * level, key and tick as item data, apart from the check box Qt draws. A changed item leads to
 * NodeChecked, which flips the stored tick, so code that alters items blocks the tree's signals
 * first. WhoIsCheck turns the ticked parameters back into a quoted list.
 */
#include "telemetry/uExtCheckTree.h"

#include "foundation/db/OracleBase.h"
#include "telemetry/TmaTreeIcons.h"

#include <QApplication>
#include <QProgressBar>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace
{
constexpr int LevelRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;
// Kept beside the check state because Qt has already changed the box when itemChanged arrives;
// this role still holds the value from before the click.
constexpr int TickRole = Qt::UserRole + 2;

// The pictures of the levels, as the picker's tree draws them.
constexpr int imRoot = 38, imDivision = 28, imCP = 1, imKind = 24, imKindOpen = 25, imSignal = 14,
              imMeasure = 3;

QString tmaText(qint64 key)
{
    // Pads with zeros to eight digits, so 12 gives 00000012; a longer number is not cut.
    return QStringLiteral("%1").arg(key, 8, 10, QLatin1Char('0'));
}

// The addresses of "'00000012','00000013'," as numbers.
QSet<qint64> selectedKeys(const QString &Sel)
{
    QSet<qint64> keys;
    // "'00000012','00000013'," splits into an empty part, 00000012, a comma, 00000013 and a comma,
    // so indexes 1 and 3 hold the addresses.
    const QStringList parts = Sel.split(QLatin1Char('\''));
    // Quoted values sit at the odd places of the split.
    for (int i = 1; i < parts.size(); i += 2) {
        bool ok = false;
        const qint64 k = parts.at(i).toLongLong(&ok);
        // A quoted value that is not a number of exactly eight characters is dropped without a
        // message: '12' ticks nothing.
        if (ok && parts.at(i).size() == 8)
            keys.insert(k);
    }
    return keys;
}
} // namespace

QString ExtCheckTreeSignalsSql()
{
    // The key follows the name in the order, so two divisions, points or kinds with the same name
    // do not mix their rows. Refresh compares neighbouring rows only, and mixed rows would give it
    // the same node twice.
    return QStringLiteral(
        "SELECT NAME_DIVISION.DIVISION, NAME_DIVISION.NAME NAME_DIVISION, NAME_CP.CP, NAME_CP.NAME NAME_CP, "
        "NAME_KND.KIND, NAME_KND.NAME NAME_KND, NAME_KND.ID_TYPE, MAIN.TMA, MAIN.NAME NAME_TMA "
        "FROM MAIN, NAME_KND, NAME_CP, NAME_DIVISION WHERE NAME_CP.DIVISION = NAME_DIVISION.DIVISION "
        "AND MAIN.CP = NAME_CP.CP AND MAIN.KIND = NAME_KND.KIND AND ID_TYPE <> 5 "
        "ORDER BY NAME_DIVISION.NAME, NAME_DIVISION.DIVISION, NAME_CP.NAME, NAME_CP.CP, ID_TYPE, "
        "NAME_KND.NAME, NAME_KND.KIND, MAIN.NAME, MAIN.TMA");
}

TfrExtCheckTree::TfrExtCheckTree(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frExtCheckTree"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setUniformRowHeights(true);
    // Takes the tree's place in the layout while Refresh has the tree hidden.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->hide();
    l->addWidget(ProgressBar1);
    l->addWidget(TreeView1, 1);
    l->addWidget(Panel1, 1);
    // itemChanged also fires for a new icon or text, not just for the box, and NodeChecked would
    // take that for a click.
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *n, int) { NodeChecked(n); });
    auto select = [this](QTreeWidgetItem *n) {
        if (Level(n) == lvKind) {
            // A new picture is no tick.
            const QSignalBlocker b(TreeView1);
            n->setIcon(0, TmaTreeIcon(n->isExpanded() ? imKindOpen : imKind));
        }
        // The blocker ended with the if above, so listeners still hear of the new current item.
        TreeView1->setCurrentItem(n);
    };
    connect(TreeView1, &QTreeWidget::itemExpanded, this, select);
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, select);
}

TfrExtCheckTree::~TfrExtCheckTree()
{
    ClearTree();
}

int TfrExtCheckTree::Level(const QTreeWidgetItem *Node)
{
    return Node->data(0, LevelRole).toInt();
}

qint64 TfrExtCheckTree::Key(const QTreeWidgetItem *Node)
{
    return Node->data(0, KeyRole).toLongLong();
}

bool TfrExtCheckTree::Ticked(const QTreeWidgetItem *Node)
{
    return Node->data(0, TickRole).toBool();
}

void TfrExtCheckTree::ClearTree()
{
    const QSignalBlocker b(TreeView1);
    TreeView1->clear();
}

void TfrExtCheckTree::Refresh(const QString &SQLTxt, const QString &NameNode, const QString &Sel_Text)
{
    TreeView1->hide();
    Panel1->show();
    ClearTree();
    FTMANodeCount = 0;
    ProgressBar1->setValue(0);
    // Holds to the end of the load: setting check states below must not reach NodeChecked.
    const QSignalBlocker block(TreeView1);
    auto *root = new QTreeWidgetItem(TreeView1, {NameNode});
    // The root gets no check state, so Qt draws no box for it.
    root->setData(0, LevelRole, int(lvRoot));
    root->setData(0, KeyRole, qint64(-1));
    root->setIcon(0, TmaTreeIcon(imRoot));
    {
        TTuvakQuery c;
        c.SetSQLText(QStringLiteral(
            "SELECT COUNT(*) CNT FROM MAIN WHERE KIND IN (SELECT KIND FROM NAME_KND WHERE ID_TYPE <> 5)"));
        if (!c.TuvakOpen())
            return;
        FSQLRecordcount = c.Eof() ? 0 : c.FieldAsInteger(QStringLiteral("CNT"));
    }
    // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1.
    ProgressBar1->setRange(0, qMax(1, FSQLRecordcount));
    ProgressBar1->show();
    QApplication::processEvents();

    TTuvakQuery q;
    q.SetSQLText(SQLTxt);
    const QSet<qint64> sel = selectedKeys(Sel_Text);
    if (q.TuvakOpen()) {
        const int iDiv = q.FieldIndex(QStringLiteral("DIVISION")),
                  iNDiv = q.FieldIndex(QStringLiteral("NAME_DIVISION")),
                  iCP = q.FieldIndex(QStringLiteral("CP")), iNCP = q.FieldIndex(QStringLiteral("NAME_CP")),
                  iKind = q.FieldIndex(QStringLiteral("KIND")),
                  iNKind = q.FieldIndex(QStringLiteral("NAME_KND")),
                  iType = q.FieldIndex(QStringLiteral("ID_TYPE")), iTMA = q.FieldIndex(QStringLiteral("TMA")),
                  iNTMA = q.FieldIndex(QStringLiteral("NAME_TMA"));
        // The open path: the nodes that the previous row belonged to.
        QTreeWidgetItem *div = nullptr, *cp = nullptr, *kind = nullptr;
        QList<QTreeWidgetItem *> params;
        // Parameters are collected and added to their kind in one call. It has to run before kind
        // is replaced or reset, or they would land under another node or be lost.
        auto flushParams = [&] {
            if (kind && !params.isEmpty())
                kind->addChildren(params);
            params.clear();
        };
        // A null parent leaves the node loose; parameters are made that way and wait in params.
        auto node = [](QTreeWidgetItem *parent, const QString &text, int level, qint64 key, int image) {
            auto *n = new QTreeWidgetItem({text});
            n->setIcon(0, TmaTreeIcon(image));
            n->setData(0, LevelRole, level);
            n->setData(0, KeyRole, key);
            n->setData(0, TickRole, false);
            n->setFlags(n->flags() | Qt::ItemIsUserCheckable);
            n->setCheckState(0, Qt::Unchecked);
            if (parent)
                parent->addChild(n);
            return n;
        };
        for (; !q.Eof(); q.Next()) {
            const qint64 d = q.Field(iDiv).AsLargeInt(), c = q.Field(iCP).AsLargeInt(),
                         k = q.Field(iKind).AsLargeInt();
            if (!div || Key(div) != d) {
                flushParams();
                div = node(root, q.Field(iNDiv).AsString(), lvDivision, d, imDivision);
                // Lower levels start afresh with the parent. The same kind occurs under many
                // points, and if kind were kept, equal keys would put the next point's signals
                // under the previous one.
                cp = kind = nullptr;
            }
            if (!cp || Key(cp) != c) {
                flushParams();
                cp = node(div, q.Field(iNCP).AsString(), lvCP, c, imCP);
                kind = nullptr;
            }
            if (!kind || Key(kind) != k) {
                flushParams();
                kind = node(cp, q.Field(iNKind).AsString(), lvKind, k, imKind);
                // The bar moves once per kind, by the parameters read so far, which spares a
                // repaint for each row.
                ProgressBar1->setValue(FTMANodeCount);
                QApplication::processEvents();
            }
            bool ok = false;
            const qint64 t = q.Field(iTMA).AsString().trimmed().toLongLong(&ok);
            // The kind node exists by now, so a kind whose rows are all skipped stays without
            // children.
            if (!ok)
                continue;
            const int type = q.Field(iType).AsInteger();
            QTreeWidgetItem *p = node(nullptr, q.Field(iNTMA).AsString(), lvParam, t,
                                      type == 0 || type == 9 ? imSignal : imMeasure);
            if (sel.contains(t)) {
                p->setData(0, TickRole, true);
                p->setCheckState(0, Qt::Checked);
            }
            params << p;
            ++FTMANodeCount;
        }
        // No key change follows the last row, so its kind is filled here.
        flushParams();
    }
    // Starts at the divisions, as the root takes no part in ticking.
    for (int i = 0; i < root->childCount(); ++i)
        stateFromChildren(root->child(i));
    ProgressBar1->hide();
    root->setExpanded(true);
    TreeView1->setCurrentItem(root);
    TreeView1->show();
    Panel1->hide();
}

// From the leaves up: none ticked, all ticked, or some (checked-grayed).
void TfrExtCheckTree::stateFromChildren(QTreeWidgetItem *Node)
{
    if (Level(Node) == lvParam)
        return;
    int on = 0, partly = 0;
    for (int i = 0; i < Node->childCount(); ++i) {
        QTreeWidgetItem *c = Node->child(i);
        stateFromChildren(c);
        // A partly ticked child also has its tick set, so it must be tested first or it would
        // count as fully on.
        if (c->checkState(0) == Qt::PartiallyChecked)
            ++partly;
        else if (Ticked(c))
            ++on;
    }
    const int n = Node->childCount();
    // With three children, two ticked and one clear, on is 2 and the node is partly checked. A
    // node without children is shown partly checked too, but its tick stays false.
    const Qt::CheckState s = n == 0             ? Qt::PartiallyChecked
                             : on == n          ? Qt::Checked
                             : on + partly == 0 ? Qt::Unchecked
                                                : Qt::PartiallyChecked;
    Node->setCheckState(0, s);
    Node->setData(0, TickRole, n > 0 && s != Qt::Unchecked);
}

// Sets the whole branch, the node included; the caller must have blocked the tree's signals.
void TfrExtCheckTree::setTickDown(QTreeWidgetItem *Node, bool Tick)
{
    Node->setData(0, TickRole, Tick);
    Node->setCheckState(0, Tick ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < Node->childCount(); ++i)
        setTickDown(Node->child(i), Tick);
}

void TfrExtCheckTree::NodeChecked(QTreeWidgetItem *Node)
{
    if (!Node || Level(Node) == lvRoot)
        return;
    const QSignalBlocker block(TreeView1);
    // Flips the stored tick and overrides the box Qt set. A partly checked node counts as ticked,
    // so a click on it clears its branch.
    const bool tick = !Ticked(Node);
    if (Level(Node) < lvParam)
        setTickDown(Node, tick);
    else {
        Node->setData(0, TickRole, tick);
        Node->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
    }
    // Up to the division, never the root.
    for (QTreeWidgetItem *p = Node->parent(); p && Level(Node) > lvDivision && Level(p) >= lvDivision;
         p = p->parent()) {
        // Direct children are enough, because the walk goes upwards and the level below has just
        // been brought up to date.
        int on = 0, partly = 0;
        for (int i = 0; i < p->childCount(); ++i) {
            if (p->child(i)->checkState(0) == Qt::PartiallyChecked)
                ++partly;
            else if (Ticked(p->child(i)))
                ++on;
        }
        const int n = p->childCount();
        const Qt::CheckState s = on == n            ? Qt::Checked
                                 : on + partly == 0 ? Qt::Unchecked
                                                    : Qt::PartiallyChecked;
        p->setCheckState(0, s);
        p->setData(0, TickRole, s != Qt::Unchecked);
    }
}

QString TfrExtCheckTree::WhoIsCheck() const
{
    // The result can be given to Refresh as Sel_Text again: the split there does not need the last
    // comma.
    QString out;
    QTreeWidgetItemIterator it(TreeView1);
    for (; *it; ++it)
        if (Level(*it) == lvParam && Ticked(*it))
            out += QLatin1Char('\'') + tmaText(Key(*it)) + QStringLiteral("',");
    if (out.endsWith(QLatin1Char(',')))
        out.chop(1);
    return out;
}
