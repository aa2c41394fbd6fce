#include "telemetry/CheckTree.h"

#include "foundation/db/OracleBase.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
constexpr int KindRole = Qt::UserRole;
constexpr int AdrRole = Qt::UserRole + 1;
constexpr int SelRole = Qt::UserRole + 2;
constexpr int ImageRole = Qt::UserRole + 3;

Qt::CheckState stateOf(int image)
{
    return image == TFCheckTree::imTicked   ? Qt::Checked
           : image == TFCheckTree::imPartly ? Qt::PartiallyChecked
                                            : Qt::Unchecked;
}

void setImage(QTreeWidgetItem *n, int image)
{
    n->setData(0, ImageRole, image);
    // The state is a picture: only the frame's click rule changes it.
    n->setFlags(n->flags() & ~Qt::ItemIsUserCheckable);
    n->setCheckState(0, stateOf(image));
}
} // namespace

TFCheckTree::TFCheckTree(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FCheckTree"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    l->addWidget(TreeView1);
    auto *root = new QTreeWidgetItem(TreeView1, {QStringLiteral("root")});
    root->setData(0, KindRole, int(ckRoot));
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this] { Check_ = false; });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this] { Check_ = false; });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { NodeClicked(n); });
}

int TFCheckTree::NodeImage(const QTreeWidgetItem *Node)
{
    return Node->data(0, ImageRole).toInt();
}

void TFCheckTree::Refresh(const QString &SQLTxt, const QString &NameNode, const QString &Sel_Text)
{
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    root->setText(0, NameNode);
    qDeleteAll(root->takeChildren());
    TTuvakQuery q;
    q.SetSQLText(SQLTxt);
    const QString sel = QLatin1Char(',') + Sel_Text + QLatin1Char(',');
    if (q.TuvakOpen()) {
        QString last = QStringLiteral("__");
        QTreeWidgetItem *group = nullptr;
        for (; !q.Eof(); q.Next()) {
            const QString pname = q.Field(QStringLiteral("PNAME")).AsString();
            if (!group || pname != last) {
                group = new QTreeWidgetItem(root, {pname});
                group->setData(0, KindRole, int(ckGroup));
                group->setData(0, SelRole, false);
                setImage(group, imUnticked);
                last = pname;
            }
            const QString adr = q.Field(QStringLiteral("ADR")).AsString();
            auto *item = new QTreeWidgetItem(group, {q.Field(QStringLiteral("NAME")).AsString()});
            item->setData(0, KindRole, int(ckItem));
            item->setData(0, AdrRole, adr);
            const bool on = sel.contains(QLatin1Char(',') + adr + QLatin1Char(','));
            item->setData(0, SelRole, on);
            setImage(item, on ? imTicked : imUnticked);
        }
    }
    for (int i = 0; i < root->childCount(); ++i)
        groupFromItems(root->child(i));
    root->setExpanded(true);
    Check_ = true;
}

void TFCheckTree::groupFromItems(QTreeWidgetItem *Group)
{
    int on = 0;
    for (int i = 0; i < Group->childCount(); ++i)
        on += Group->child(i)->data(0, SelRole).toBool() ? 1 : 0;
    const int image = on == 0 ? imUnticked : on == Group->childCount() ? imTicked : imPartly;
    setImage(Group, image);
    Group->setData(0, SelRole, image != imUnticked);
}

void TFCheckTree::setSel(QTreeWidgetItem *Node, bool Sel)
{
    Node->setData(0, SelRole, Sel);
    setImage(Node, Sel ? imTicked : imUnticked);
}

void TFCheckTree::NodeClicked(QTreeWidgetItem *Node)
{
    const bool toggle = Check_;
    Check_ = true;
    if (!toggle || !Node)
        return;
    const int kind = Node->data(0, KindRole).toInt();
    if (kind == ckRoot)
        return;
    const bool sel = !Node->data(0, SelRole).toBool();
    if (kind == ckGroup) {
        setSel(Node, sel);
        for (int i = 0; i < Node->childCount(); ++i)
            setSel(Node->child(i), sel);
    } else {
        setSel(Node, sel);
        groupFromItems(Node->parent());
    }
}

QString TFCheckTree::WhoIsCheck() const
{
    QString out;
    const QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    for (int g = 0; g < root->childCount(); ++g)
        for (int i = 0; i < root->child(g)->childCount(); ++i) {
            const QTreeWidgetItem *n = root->child(g)->child(i);
            if (n->data(0, SelRole).toBool())
                out += n->data(0, AdrRole).toString() + QLatin1Char(',');
        }
    return out;
}
