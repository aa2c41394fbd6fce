#pragma once

// The metering-device tree the address dialogs pick a device from: the root
// "Список устройств", the divisions, their control points, each point's
// metering points and each metering point's devices. Every node carries the
// record its dialog reads.

#include <QString>
#include <QTreeWidgetItem>

class QObject;
class QTreeWidget;
class TOracleSession;

struct TDeviceNodeData {
    quint8 Level = 0;       // 0 root, 1 division, 2 control point, 3 metering point, 4 device
    QString NodeCode;       // division or control-point code, at most 10 characters
    int PointID = 0;        // ID_POINT of a metering point
    int DeviceID = 0;       // ID_COUNT of a device
    int DeviceType = 0;     // ID_COUNT_TYPE
    int DeviceRealType = 0; // ID_COUNT_REAL_TYPE: the protocol page
    int HasPO = 0;          // 1 when the device's ID_PO is positive
};

// A node and its record; the record goes with the node.
class TDeviceNode : public QTreeWidgetItem
{
public:
    TDeviceNode() = default;
    TDeviceNodeData Data;
    int ImageIndex = -1, SelectedIndex = -1, StateIndex = -1;
    void SetImages(int image, int selected, int state = -1);
};

// The record of a node (null for a node without one).
const TDeviceNodeData *DeviceNodeData(const QTreeWidgetItem *node);
// A code as a node keeps it.
QString DeviceNodeCode(const QString &code);
// The text of the placeholder child that gives a node its expand button.
inline const char *const kFictionNode = "Fiction";

// The session the tree reads (the main session unless given).
void SetDeviceTreeSession(TOracleSession *session);

// Rebuilds the whole tree under its one root. Each level is read by one
// statement for the whole tree, not one per node, so a large database
// builds at once. Errors are shown with the error box and leave what was
// built so far.
void FillDeviceTree(QObject *AOwner, QTreeWidget *Tree, bool WithPoints, bool WithDevices);
// The metering points of the control point of Node under it.
void AddPointNodes(QObject *AOwner, QTreeWidgetItem *Node, QTreeWidget *Tree, bool WithDevices,
                   bool WithPlaceholder);
// The devices of the metering point of Node under it.
void AddDeviceNodes(QObject *AOwner, QTreeWidgetItem *Node, QTreeWidget *Tree);

// Walks the nodes in tree order; the first device node with this number.
QTreeWidgetItem *FindDeviceNode(QTreeWidget *Tree, int DeviceID);
