/*
 * Builds the device tree from the database: divisions at level 1 under the root, control points at
 * 2, metering points at 3 and devices at 4. FillDeviceTree reads each level with one statement and
 * joins the rows in memory, while AddPointNodes and AddDeviceNodes add the children of a single
 * node. Where points are not asked for, a placeholder child stands in for them. All queries take
 * their session from session(), and a failed one is reported and leaves a smaller tree.
 */
#include "addressing/DeviceTree.h"

#include "foundation/ErrorOra.h"
#include "foundation/db/OracleBase.h"
#include "platform/db/OracleQuery.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QStyle>
#include <QTreeWidget>

#include <vector>

namespace
{

// Does not own the session. The pointer turns null when the session is destroyed, and session()
// then falls back to the shared one.
QPointer<TOracleSession> treeSession;

TOracleSession *session()
{
    if (treeSession)
        return treeSession;
    // Null when there is neither a chosen session nor a database object.
    return FOracleBase ? FOracleBase->ADatabase : nullptr;
}

const QString CRLF = QStringLiteral("\r\n");

void reportError(const char *where, const std::exception &e, const QString &sql)
{
    ShowErrorDetails(QLatin1String(where) + CRLF + ExceptionText(e), sql);
}

QIcon makeIcon(int image)
{
    QStyle *st = QApplication::style();
    switch (image) {
    case 1:
    case 2:
        return st->standardIcon(QStyle::SP_ComputerIcon);
    case 3:
    case 4:
        return st->standardIcon(QStyle::SP_DirIcon);
    case 5:
    case 6:
        return st->standardIcon(QStyle::SP_DriveHDIcon);
    case 13:
    case 14:
        return st->standardIcon(QStyle::SP_FileIcon);
    // The device images 11 and 12 end up here.
    default:
        return st->standardIcon(QStyle::SP_DriveNetIcon);
    }
}

// One icon per image, made once: a large tree shares them.
QIcon iconOf(int image)
{
    static QHash<int, QIcon> icons;
    auto it = icons.find(image);
    if (it == icons.end())
        it = icons.insert(image, makeIcon(image));
    // Copies of a QIcon share their data, so returning by value stays cheap.
    return *it;
}

TDeviceNode *newNode(QTreeWidgetItem *parent, const QString &text, quint8 level, int image, int selected,
                     int state = -1)
{
    auto *n = new TDeviceNode;
    n->setText(0, text);
    n->Data.Level = level;
    n->SetImages(image, selected, state);
    // From here the parent owns the node. Text, level and images are set before, so a tree already
    // on screen receives a finished node.
    parent->addChild(n);
    return n;
}

void addPlaceholder(QTreeWidgetItem *parent)
{
    // A plain item and not a TDeviceNode, so DeviceNodeData gives null for it and searches pass
    // over it. As a child it makes its parent expandable before the real children are read.
    auto *p = new QTreeWidgetItem;
    p->setText(0, QLatin1String(kFictionNode));
    parent->addChild(p);
}

struct PointRow {
    int ID = 0;
    QString Name;
};
struct DeviceRow {
    int ID = 0, Type = 0, RealType = 0, PO = 0;
    QString Name;
};

void addDevice(QTreeWidgetItem *point, const DeviceRow &d)
{
    TDeviceNode *n = newNode(point, d.Name, 4, 11, 12, 1);
    n->Data.DeviceID = d.ID;
    n->Data.DeviceType = d.Type;
    n->Data.DeviceRealType = d.RealType;
    // Only whether ID_PO is above 0 is kept, not the number.
    n->Data.HasPO = d.PO > 0 ? 1 : 0;
}

// Ends before FROM: each user appends its own tables and conditions, and FillDeviceTree one more
// column. deviceRow relies on these column names.
const char *const kDevicesSql = "SELECT C_COUNTS.ID_COUNT, C_COUNTS.ID_COUNT_TYPE, C_COUNTS.NAME, "
                                "C_COUNTS.ID_COUNT_REAL_TYPE, C_COUNTS.ID_PO";

DeviceRow deviceRow(const TOracleQuery &q)
{
    DeviceRow d;
    d.ID = q.FieldAsInteger(QStringLiteral("ID_COUNT"));
    d.Type = q.FieldAsInteger(QStringLiteral("ID_COUNT_TYPE"));
    d.Name = q.FieldAsString(QStringLiteral("NAME"));
    d.RealType = q.FieldAsInteger(QStringLiteral("ID_COUNT_REAL_TYPE"));
    d.PO = q.FieldAsInteger(QStringLiteral("ID_PO"));
    return d;
}

} // namespace

void TDeviceNode::SetImages(int image, int selected, int state)
{
    ImageIndex = image;
    SelectedIndex = selected;
    StateIndex = state;
    // Only the first index picks the icon; the selected and state indexes are just stored.
    setIcon(0, iconOf(image));
}

const TDeviceNodeData *DeviceNodeData(const QTreeWidgetItem *node)
{
    // The cast gives null for a null pointer as well as for an item of another class, so callers
    // need one test only.
    const auto *n = dynamic_cast<const TDeviceNode *>(node);
    return n ? &n->Data : nullptr;
}

QString DeviceNodeCode(const QString &code)
{
    // Codes are cut to ten characters: "123456789012" becomes "1234567890".
    return code.left(10);
}

void SetDeviceTreeSession(TOracleSession *s)
{
    treeSession = s;
}

// Rows go into containers first and nodes are made at the end, which lets one query object run the
// statements one after another. WithDevices has no effect without WithPoints.
void FillDeviceTree(QObject *, QTreeWidget *Tree, bool WithPoints, bool WithDevices)
{
    // The designed root is the one node that stays; it gets a fresh record.
    QTreeWidgetItem *old = Tree->topLevelItemCount() > 0 ? Tree->takeTopLevelItem(0) : nullptr;
    // Taking the item out passes its ownership here. Deleting it deletes the whole subtree, so
    // node pointers kept from an earlier fill are invalid.
    delete old;
    Tree->clear();
    auto *root = new TDeviceNode;
    root->setText(0, QStringLiteral("Список устройств"));
    root->SetImages(1, 2, 0);
    // The nodes are made under the detached root and shown at once: a view
    // that is told of each node alone takes long over a large tree.
    struct Attach {
        QTreeWidget *Tree;
        TDeviceNode *Root;
        // Runs on every way out, so after a failed division query the bare root still appears. The
        // order matters: an item can be expanded only once it belongs to a tree.
        ~Attach()
        {
            Tree->addTopLevelItem(Root);
            Root->setExpanded(true);
        }
    } attach{Tree, root};

    TOracleSession *s = session();
    TOracleQuery q;
    q.Session = s;
    // Divisions.
    std::vector<std::pair<QString, QString>> divisions; // code, name
    q.SetSQLText(QStringLiteral("SELECT * FROM NAME_DIVISION \nORDER BY NAME"));
    try {
        q.Execute();
        for (; !q.Eof(); q.Next())
            divisions.emplace_back(q.FieldAsString(QStringLiteral("DIVISION")),
                                   q.FieldAsString(QStringLiteral("NAME")));
    } catch (const std::exception &e) {
        reportError("FillDeviceTree", e, q.SQLText());
        return;
    }
    // Control points of every division, by the division's code.
    QHash<QString, std::vector<std::pair<QString, QString>>> cps;
    bool cpsRead = true;
    q.SetSQLText(QStringLiteral("SELECT CP, NAME, DIVISION FROM NAME_CP ORDER BY NAME"));
    try {
        q.Execute();
        for (; !q.Eof(); q.Next())
            cps[q.FieldAsString(QStringLiteral("DIVISION"))].emplace_back(
                q.FieldAsString(QStringLiteral("CP")), q.FieldAsString(QStringLiteral("NAME")));
    } catch (const std::exception &e) {
        reportError("FillDeviceTree", e, q.SQLText());
        // The divisions are still shown, with the control points read before the failure.
        cpsRead = false;
    }
    // Metering points by control point, devices by metering point.
    QHash<QString, std::vector<PointRow>> points;
    QHash<int, std::vector<DeviceRow>> devices;
    // Each deeper level is read only if the one above it was read whole.
    bool pointsRead = WithPoints && cpsRead;
    if (pointsRead) {
        q.SetSQLText(QStringLiteral("SELECT ID_POINT, CP, NAME FROM C_POINTS ORDER BY NAME"));
        try {
            q.Execute();
            for (; !q.Eof(); q.Next())
                points[q.FieldAsString(QStringLiteral("CP"))].push_back(
                    {q.FieldAsInteger(QStringLiteral("ID_POINT")), q.FieldAsString(QStringLiteral("NAME"))});
        } catch (const std::exception &e) {
            reportError("AddPointNodes", e, q.SQLText());
            pointsRead = false;
        }
    }
    bool devicesRead = pointsRead && WithDevices;
    if (devicesRead) {
        // Rows arrive sorted by name and are appended in that order, so each point's list is
        // sorted too. A device linked to two points comes twice and gets a node under each.
        q.SetSQLText(
            QLatin1String(kDevicesSql) +
            QStringLiteral(", C_POINTS_COUNTS.ID_POINT\nFROM C_POINTS_COUNTS, C_COUNTS\n"
                           "WHERE C_POINTS_COUNTS.ID_COUNT = C_COUNTS.ID_COUNT\nORDER BY C_COUNTS.NAME"));
        try {
            q.Execute();
            for (; !q.Eof(); q.Next())
                devices[q.FieldAsInteger(QStringLiteral("ID_POINT"))].push_back(deviceRow(q));
        } catch (const std::exception &e) {
            reportError("AddDeviceNodes", e, q.SQLText());
            devicesRead = false;
        }
    }

    for (const auto &[code, name] : divisions) {
        TDeviceNode *div = newNode(root, name, 1, 3, 4);
        div->Data.NodeCode = DeviceNodeCode(code);
        const auto it = cps.constFind(div->Data.NodeCode);
        if (it == cps.cend())
            continue;
        for (const auto &[cpCode, cpName] : *it) {
            TDeviceNode *cp = newNode(div, cpName, 2, 5, 6);
            cp->Data.NodeCode = DeviceNodeCode(cpCode);
            // Without points each control point gets a placeholder; after a failed points query it
            // gets no child at all.
            if (!WithPoints) {
                addPlaceholder(cp);
                continue;
            }
            if (!pointsRead)
                continue;
            // A code with no points gives an empty list, and the control point stays a leaf.
            for (const PointRow &p : points.value(cp->Data.NodeCode)) {
                TDeviceNode *pt = newNode(cp, p.Name, 3, 13, 14, 1);
                pt->Data.PointID = p.ID;
                if (devicesRead)
                    for (const DeviceRow &d : devices.value(p.ID))
                        addDevice(pt, d);
            }
        }
    }
}

// Appends only: a placeholder or earlier children of Node stay unless the caller removes them.
// NodeCode is used as the control point's code, so Node must be of level 2. WithDevices takes
// precedence over WithPlaceholder.
void AddPointNodes(QObject *, QTreeWidgetItem *Node, QTreeWidget *Tree, bool WithDevices,
                   bool WithPlaceholder)
{
    const TDeviceNodeData *d = DeviceNodeData(Node);
    if (!d)
        return;
    TOracleQuery q;
    q.Session = session();
    q.SetSQLText(QStringLiteral("SELECT * FROM C_POINTS WHERE CP=:CP ORDER BY NAME"));
    q.SetVariable(QStringLiteral("CP"), DeviceNodeCode(d->NodeCode));
    // All rows are collected before a node is made, so a failure halfway adds nothing, and this
    // result is finished before AddDeviceNodes runs its own query for each point.
    std::vector<PointRow> rows;
    try {
        q.Execute();
        for (; !q.Eof(); q.Next())
            rows.push_back(
                {q.FieldAsInteger(QStringLiteral("ID_POINT")), q.FieldAsString(QStringLiteral("NAME"))});
    } catch (const std::exception &e) {
        reportError("AddPointNodes", e, q.SQLText());
        return;
    }
    for (const PointRow &p : rows) {
        TDeviceNode *pt = newNode(Node, p.Name, 3, 13, 14, 1);
        pt->Data.PointID = p.ID;
        if (WithDevices)
            AddDeviceNodes(nullptr, pt, Tree);
        else if (WithPlaceholder)
            addPlaceholder(pt);
    }
}

// Node must be a metering point, as its PointID selects the rows. Here nodes are added while
// fetching, so devices read before a failure remain.
void AddDeviceNodes(QObject *, QTreeWidgetItem *Node, QTreeWidget *)
{
    const TDeviceNodeData *d = DeviceNodeData(Node);
    if (!d)
        return;
    TOracleQuery q;
    q.Session = session();
    q.SetSQLText(QLatin1String(kDevicesSql) +
                 QStringLiteral(
                     "\nFROM C_POINTS_COUNTS, C_COUNTS\nWHERE C_POINTS_COUNTS.ID_COUNT = C_COUNTS.ID_COUNT\n"
                     "AND C_POINTS_COUNTS.ID_POINT = :CUR_ID_POINT\nORDER BY NAME"));
    q.SetVariable(QStringLiteral("CUR_ID_POINT"), d->PointID);
    try {
        q.Execute();
        for (; !q.Eof(); q.Next())
            addDevice(Node, deviceRow(q));
    } catch (const std::exception &e) {
        reportError("AddDeviceNodes", e, q.SQLText());
    }
}

QTreeWidgetItem *FindDeviceNode(QTreeWidget *Tree, int DeviceID)
{
    // Walks the tree from top to bottom and returns the first match, even if the device also
    // stands under another point. The level is tested because nodes of the other levels carry the
    // same record. Devices not yet loaded are not found.
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (const TDeviceNodeData *d = DeviceNodeData(*it); d && d->Level == 4 && d->DeviceID == DeviceID)
            return *it;
    return nullptr;
}
