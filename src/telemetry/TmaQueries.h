#pragma once

// The statements of the parameter picker over the definition tables: the
// children of a tree node, the list of a selected node, the address checks
// and the chosen parameter's names. Every key and tag is bound; a tag is an
// element kind code and must read as an integer.

#include <QString>

class TOracleQuery;

// Node kinds of the picker's tree and list.
enum TTmaNodeKind { tnRoot = -2, tnDivision = -1, tnCP = 0, tnParam = 1, tnKind = 2 };

// The keys on a node's path (empty where the path has none).
struct TTmaPath {
    QString Division, CP, Kind;
};

// The tag as an integer; false for text that is not one.
bool TagValue(const QString &Tag, int &Value);

// The statement of the children of a tree node (byParams: mode "По
// параметрам"); ChildKind gets the kind of the rows' nodes. False when the
// node has no children to load. Rows: NAME and the key as ADR.
bool TreeChildrenSql(TOracleQuery &Q, bool byParams, int NodeKind, const TTmaPath &Path, const QString &Tag,
                     int &ChildKind);
// The statement of the list of a selected node; rows NAME and TMA (the key).
bool ListSql(TOracleQuery &Q, bool byParams, int NodeKind, const TTmaPath &Path, const QString &Tag,
             int &ChildKind);

// The parameter exists in MAIN.
void AddressExistsSql(TOracleQuery &Q, const QString &TMA);
// Its kind, control point and division, when its kind is allowed for the tag
// and all three have their lookup rows.
void AddressPlaceSql(TOracleQuery &Q, const QString &TMA, const QString &Tag);
// The names of a chosen parameter (NAMETMA, CP, NAMECP, KIND, ID_OBJECT, TU).
void ChosenSignalSql(TOracleQuery &Q, const QString &TMA);
