#pragma once

// Scheme menus: the menu item of one scheme (local catalogue or server),
// placed under up to two submenu levels named by the record, and the routines
// that find and walk such items.

#include "editor/MapFile.h"

#include <QAction>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

#include <QMenu>

// Position of a scheme item: first-level submenu in the menu, second-level
// submenu in the first, item in its parent; -1 for an absent level.
// (-1, -1, -2) stands for a scheme without a menu entry yet.
struct TMnmMenuItemIndex {
    int Menu1Index = -1;
    int Menu2Index = -1;
    int ItemIndex = -1;
};

TMnmMenuItemIndex MakeMnmMenuItemIndex(int Menu1Index, int Menu2Index, int ItemIndex);
bool MnmMenuItemIndexEqual(const TMnmMenuItemIndex &A, const TMnmMenuItemIndex &B);

class TMnmMenuItem : public QAction
{
    Q_OBJECT
public:
    TMnmMenuItem(const TMapRecordType &ARec, QMenu *AParentMenu);

    TMapRecordType Rec;
    QAction *Menu1Item() const { return FMenu1Item; }
    QAction *Menu2Item() const { return FMenu2Item; }
    void SetMenuItems(QAction *AMenu1Item, QAction *AMenu2Item);
    QMenu *ParentMenu() const { return FParentMenu; }
    // Appends the item below Root under the submenus Rec.MMenu1 and
    // Rec.MMenu2 (as AddMnmMenuItem places one).
    void PlaceIn(QMenu *Root);
    // Makes Parent its menu (and owner), under the submenu items given,
    // before it is put there.
    void SetPlace(QMenu *Parent, QAction *AMenu1Item, QAction *AMenu2Item);

    // Changes the menu caption only; Rec.MnmName stays the short name.
    QString Caption() const { return text(); }
    void SetCaption(const QString &Value) { setText(Value); }
    TMnmMenuItemIndex MnmMenuItemIndex() const;

private:
    QPointer<QAction> FMenu1Item;
    QPointer<QAction> FMenu2Item;
    QPointer<QMenu> FParentMenu;
};

using TMnmMenuClick = std::function<void(TMnmMenuItem *)>;

// Adds one scheme item below ParentMenu, under the submenus Rec.MMenu1 and
// Rec.MMenu2 (found by caption regardless of case and '&', made when missing;
// MMenu2 without MMenu1 is ignored).
TMnmMenuItem *AddMnmMenuItem(const TMapRecordType &Rec, bool Enabled, QMenu *ParentMenu,
                             const TMnmMenuClick &OnClick);
// The same item, owned by Owner and not yet in any menu (TMnmMenuLayout
// puts it there).
TMnmMenuItem *NewMnmMenuItem(const TMapRecordType &Rec, bool Enabled, QMenu *Owner,
                             const TMnmMenuClick &OnClick);

// The scheme items of a menu laid out again in the order they are added,
// each under the submenus its record names (found regardless of case and
// '&', made when missing, as AddMnmMenuItem places one): items and submenus
// that stay are moved, not remade; a submenu nobody uses any more goes. Its
// cost is linear in the items, but for the toolkit's own list of a menu.
class TMnmMenuLayout
{
public:
    // Takes note of the submenus Root has now.
    explicit TMnmMenuLayout(QMenu *Root);
    void Add(TMnmMenuItem *Item);
    // The menus take the order; what they held and was not added leaves
    // them (a scheme item that leaves is its caller's to free).
    void Apply();

private:
    QMenu *submenu(QMenu *Parent, const QString &Caption);
    QMenu *FRoot;
    QList<QMenu *> FFound;                         // the submenus there before
    QHash<QMenu *, QHash<QString, QMenu *>> FOld;  // of those, by parent and caption
    QHash<QMenu *, QHash<QString, QMenu *>> FUsed; // those laid out now
    QList<QMenu *> FMenus;                         // the menus laid out, Root first
    QHash<QMenu *, QList<QAction *>> FWant;        // what each of them shows
};

// The scheme item whose Rec.MnmName is Name, depth first; null when absent.
TMnmMenuItem *FindMnmMenuItem(QMenu *Menu, const QString &Name);
// The scheme items below Menu in the order FirstMnmMenuItem and
// NextMnmMenuItem walk them, taken in one pass.
QList<TMnmMenuItem *> MnmMenuItemsOf(QMenu *Menu);
// First scheme item below Menu, depth first; null when absent.
TMnmMenuItem *FirstMnmMenuItem(QMenu *Menu);
// The scheme item after Item, depth first within Root; null at the end.
TMnmMenuItem *NextMnmMenuItem(QMenu *Root, TMnmMenuItem *Item);
// The item at Index (null when the position holds none).
TMnmMenuItem *MnmMenuItemByIndex(QMenu *Menu, const TMnmMenuItemIndex &Index);
// Removes the item at Index (a scheme item) from its menu and frees it.
void FreeMnmMenuItem(QMenu *Menu, const TMnmMenuItemIndex &Index);

// Index of the child of Menu whose object name equals Name regardless of
// case; -1 when none.
int FindMenuItemIndex(QMenu *Menu, const QString &Name);
// Position of the item named Name with up to two submenu levels: direct
// children first, then each submenu in order (its children before its own
// submenus). All -1 when absent.
bool FindMnemoMenuIndex(QMenu *Menu, const QString &Name, TMnmMenuItemIndex &Index);
QAction *FindMnemoMenuItem(QMenu *Menu, const QString &Name);
