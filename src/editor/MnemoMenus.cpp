/*
 * Builds scheme menus up to two submenu levels deep and searches, walks and indexes the items in
 * them. An item's place comes from the two submenu captions in its record. AddMnmMenuItem places
 * one item straight away, while TMnmMenuLayout gathers items through Add, which already reparents
 * them, and changes what the menus list only in Apply. The walking and index routines rely on the
 * live action lists and on the parent links that SetPlace stores, so an item moved by other means
 * would be looked for in the wrong menu.
 */
#include "editor/MnemoMenus.h"

#include <QMenu>
#include <QSet>

#include <utility>

namespace
{

QString plainCaption(const QString &Caption)
{
    QString s = Caption;
    return s.remove(QLatin1Char('&'));
}

// What submenus are found by: the caption regardless of case and '&'.
QString captionKey(const QString &Caption)
{
    return plainCaption(Caption).toCaseFolded();
}

// A scheme item is a leaf even if it carries a menu of its own, so nothing is ever placed below
// one.
bool isSubmenuItem(QAction *a)
{
    return a->menu() && !qobject_cast<TMnmMenuItem *>(a);
}

// The submenu item of Parent captioned Caption, made when missing.
QMenu *submenuOf(QMenu *Parent, const QString &Caption, QAction *&Item)
{
    // The first matching entry wins when two submenus have the same plain caption, so "&File" and
    // "file" lead to whichever stands first.
    for (QAction *a : Parent->actions()) {
        if (isSubmenuItem(a) &&
            plainCaption(a->text()).compare(plainCaption(Caption), Qt::CaseInsensitive) == 0) {
            Item = a;
            return a->menu();
        }
    }
    auto *sub = new QMenu(Caption, Parent); // owned by its parent menu
    Parent->addMenu(sub);
    Item = sub->menuAction();
    return sub;
}

// Calls itself through FirstMnmMenuItem to go down into a submenu before passing on to its next
// sibling. A start index equal to the list size is allowed and gives null, which NextMnmMenuItem
// relies on after the last entry.
TMnmMenuItem *firstIn(const QList<QAction *> &actions, int from)
{
    for (int i = from; i < actions.size(); ++i) {
        if (auto *m = qobject_cast<TMnmMenuItem *>(actions[i]))
            return m;
        if (QMenu *sub = actions[i]->menu())
            if (TMnmMenuItem *m = FirstMnmMenuItem(sub))
                return m;
    }
    return nullptr;
}

// Null has two causes here: an index outside the list, or an entry that opens no submenu.
QMenu *childMenu(QMenu *Menu, int Index)
{
    const QList<QAction *> a = Menu->actions();
    return Index >= 0 && Index < a.size() ? a[Index]->menu() : nullptr;
}

} // namespace

TMnmMenuItemIndex MakeMnmMenuItemIndex(int Menu1Index, int Menu2Index, int ItemIndex)
{
    return {Menu1Index, Menu2Index, ItemIndex};
}

bool MnmMenuItemIndexEqual(const TMnmMenuItemIndex &A, const TMnmMenuItemIndex &B)
{
    return A.Menu1Index == B.Menu1Index && A.Menu2Index == B.Menu2Index && A.ItemIndex == B.ItemIndex;
}

TMnmMenuItem::TMnmMenuItem(const TMapRecordType &ARec, QMenu *AParentMenu)
    : QAction(AParentMenu), Rec(ARec), FParentMenu(AParentMenu)
{
}

// Both are kept as guarded pointers, so they turn null by themselves when a submenu is destroyed.
void TMnmMenuItem::SetMenuItems(QAction *AMenu1Item, QAction *AMenu2Item)
{
    FMenu1Item = AMenu1Item;
    FMenu2Item = AMenu2Item;
}

TMnmMenuItemIndex TMnmMenuItem::MnmMenuItemIndex() const
{
    TMnmMenuItemIndex r;
    if (!FParentMenu)
        return r;
    r.ItemIndex = int(FParentMenu->actions().indexOf(const_cast<TMnmMenuItem *>(this)));
    // A submenu's own action belongs to that submenu, so the menu listing it is found one step
    // further up, as the parent of the submenu. The result is -1 when the level is absent or its
    // submenu is no longer listed there.
    auto indexIn = [](QAction *item) {
        if (!item || !item->parent())
            return -1;
        auto *owner = qobject_cast<QMenu *>(item->menu() ? item->menu()->parent() : nullptr);
        return owner ? int(owner->actions().indexOf(item)) : -1;
    };
    r.Menu1Index = indexIn(FMenu1Item);
    r.Menu2Index = indexIn(FMenu2Item);
    return r;
}

// With MMenu1 "A" and MMenu2 "B" the item ends up under Root, A, B. With MMenu1 empty it goes
// directly into Root and MMenu2 is not looked at.
void TMnmMenuItem::PlaceIn(QMenu *Root)
{
    QMenu *parent = Root;
    QAction *m1 = nullptr;
    QAction *m2 = nullptr;
    if (!Rec.MMenu1.isEmpty()) {
        parent = submenuOf(parent, Rec.MMenu1, m1);
        if (!Rec.MMenu2.isEmpty())
            parent = submenuOf(parent, Rec.MMenu2, m2);
    }
    SetPlace(parent, m1, m2);
    parent->addAction(this);
}

// Only ownership and the stored links change here. Listing the item in Parent is the caller's
// part: PlaceIn does it at once, TMnmMenuLayout in Apply.
void TMnmMenuItem::SetPlace(QMenu *Parent, QAction *AMenu1Item, QAction *AMenu2Item)
{
    setParent(Parent); // owned by its menu
    FParentMenu = Parent;
    SetMenuItems(AMenu1Item, AMenu2Item);
}

TMnmMenuItem *NewMnmMenuItem(const TMapRecordType &Rec, bool Enabled, QMenu *Owner,
                             const TMnmMenuClick &OnClick)
{
    auto *item = new TMnmMenuItem(Rec, Owner);
    item->setText(Rec.LongName.trimmed());
    // FindMenuItemIndex searches by this object name, so records without a DBFName share one name
    // and a search for it stops at the first of them.
    item->setObjectName(Rec.DBFName.isEmpty() ? QStringLiteral("MnmMenuItem") : Rec.DBFName);
    item->setEnabled(Enabled);
    // The item is also the context of the connection, so the captured pointer cannot be called
    // after the item is destroyed.
    if (OnClick)
        QObject::connect(item, &QAction::triggered, item, [item, OnClick] { OnClick(item); });
    return item;
}

TMnmMenuItem *AddMnmMenuItem(const TMapRecordType &Rec, bool Enabled, QMenu *ParentMenu,
                             const TMnmMenuClick &OnClick)
{
    TMnmMenuItem *item = NewMnmMenuItem(Rec, Enabled, ParentMenu, OnClick);
    item->PlaceIn(ParentMenu);
    return item;
}

namespace
{

void collectItems(QMenu *Menu, QList<TMnmMenuItem *> &Items)
{
    for (QAction *a : Menu->actions()) {
        if (auto *m = qobject_cast<TMnmMenuItem *>(a))
            Items << m;
        else if (QMenu *sub = a->menu())
            collectItems(sub, Items);
    }
}

// Menu shows Want, in that order. Those that stay keep their places where
// the order allows (a merge brings in or drops a few): the toolkit looks
// its whole list through for every action put in or taken out.
void showInOrder(QMenu *Menu, const QList<QAction *> &Want)
{
    if (Menu->actions() == Want)
        return;
    const QSet<QAction *> wanted(Want.cbegin(), Want.cend());
    for (QAction *a : Menu->actions())
        if (!wanted.contains(a))
            Menu->removeAction(a);
    // Checks that the actions that stay occur in Want in the same relative order. With A C D
    // staying and A B C D wanted, j reaches 3 and only B has to be inserted. With A C staying and
    // C A wanted, j stops at 1 and the list is rebuilt.
    const QList<QAction *> stay = Menu->actions();
    qsizetype j = 0;
    for (QAction *a : Want)
        if (j < stay.size() && stay[j] == a)
            ++j;
    if (j < stay.size()) {
        // Moved: all of them go out and come back in order.
        for (QAction *a : stay)
            Menu->removeAction(a);
        Menu->addActions(Want);
        return;
    }
    j = 0;
    // stay[j] is the next kept action not yet reached, so a new one goes right before it. Once the
    // kept ones are used up, the null position appends.
    for (QAction *a : Want) {
        if (j < stay.size() && stay[j] == a)
            ++j;
        else
            Menu->insertAction(j < stay.size() ? stay[j] : nullptr, a);
    }
}

} // namespace

QList<TMnmMenuItem *> MnmMenuItemsOf(QMenu *Menu)
{
    QList<TMnmMenuItem *> items;
    if (Menu)
        collectItems(Menu, items);
    return items;
}

TMnmMenuLayout::TMnmMenuLayout(QMenu *Root) : FRoot(Root)
{
    FMenus << Root;
    FWant.insert(Root, {});
    // Two levels, as items are placed.
    for (QAction *a1 : Root->actions()) {
        if (!isSubmenuItem(a1))
            continue;
        QMenu *m1 = a1->menu();
        FFound << m1;
        // The submenu that loses its key to an equal caption is still in FFound, so Apply takes it
        // out as unused.
        FOld[Root].insert(captionKey(m1->title()), m1); // of two equal ones, one stays
        for (QAction *a2 : m1->actions())
            if (isSubmenuItem(a2)) {
                FFound << a2->menu();
                FOld[m1].insert(captionKey(a2->menu()->title()), a2->menu());
            }
    }
}

QMenu *TMnmMenuLayout::submenu(QMenu *Parent, const QString &Caption)
{
    // Three sources in order: a submenu already laid out in this run, one that was there before, a
    // new one. An old one is taken out of FOld, so it is given out only once.
    const QString key = captionKey(Caption);
    QHash<QString, QMenu *> &used = FUsed[Parent];
    if (QMenu *m = used.value(key))
        return m;
    QMenu *m = nullptr;
    if (const auto old = FOld.find(Parent); old != FOld.end())
        m = old->take(key);
    if (!m)
        m = new QMenu(Caption, Parent); // owned by its parent menu
    else if (m->title() != Caption)
        m->setTitle(Caption); // as the first of its items names it
    used.insert(key, m);
    // The submenu takes its place among the parent's entries when its first item arrives, so the
    // order of Add calls also sets the order of submenus.
    FWant[Parent] << m->menuAction();
    FWant.insert(m, {});
    FMenus << m;
    return m;
}

void TMnmMenuLayout::Add(TMnmMenuItem *Item)
{
    QMenu *parent = FRoot;
    QAction *m1 = nullptr;
    QAction *m2 = nullptr;
    if (!Item->Rec.MMenu1.isEmpty()) {
        parent = submenu(parent, Item->Rec.MMenu1);
        m1 = parent->menuAction();
        if (!Item->Rec.MMenu2.isEmpty()) {
            parent = submenu(parent, Item->Rec.MMenu2);
            m2 = parent->menuAction();
        }
    }
    // Changing the owner now lets the item outlive its old submenu, should Apply delete that one.
    Item->SetPlace(parent, m1, m2);
    FWant[parent] << Item;
}

// Every menu is brought into order first, which takes the unused submenus out of sight, and only
// then are those submenus released.
void TMnmMenuLayout::Apply()
{
    for (QMenu *m : std::as_const(FMenus))
        showInOrder(m, FWant.value(m));
    const QSet<QMenu *> used(FMenus.cbegin(), FMenus.cend());
    for (QMenu *m : std::as_const(FFound))
        if (!used.contains(m))
            m->deleteLater(); // a command may still run from it
}

TMnmMenuItem *FindMnmMenuItem(QMenu *Menu, const QString &Name)
{
    for (TMnmMenuItem *m = FirstMnmMenuItem(Menu); m; m = NextMnmMenuItem(Menu, m))
        if (m->Rec.MnmName == Name)
            return m;
    return nullptr;
}

TMnmMenuItem *FirstMnmMenuItem(QMenu *Menu)
{
    return Menu ? firstIn(Menu->actions(), 0) : nullptr;
}

// Climbs from Item towards Root. On each level cur is the entry just finished, and the search goes
// on behind it; if nothing is left, the submenu's own entry becomes cur in the menu above. Item
// must have been placed through SetPlace, as the climb starts from its stored parent.
TMnmMenuItem *NextMnmMenuItem(QMenu *Root, TMnmMenuItem *Item)
{
    if (!Item)
        return nullptr;
    QAction *cur = Item;
    QMenu *parent = Item->ParentMenu();
    while (parent) {
        const QList<QAction *> actions = parent->actions();
        if (TMnmMenuItem *m = firstIn(actions, int(actions.indexOf(cur)) + 1))
            return m;
        if (parent == Root)
            return nullptr;
        cur = parent->menuAction();
        parent = qobject_cast<QMenu *>(parent->parent());
    }
    return nullptr;
}

TMnmMenuItem *MnmMenuItemByIndex(QMenu *Menu, const TMnmMenuItemIndex &Index)
{
    QMenu *m = Menu;
    // Without a first level the second index is ignored. An item index of -1 or -2, or one that
    // points at a submenu entry, gives null.
    if (Index.Menu1Index >= 0) {
        m = childMenu(m, Index.Menu1Index);
        if (m && Index.Menu2Index >= 0)
            m = childMenu(m, Index.Menu2Index);
    }
    if (!m)
        return nullptr;
    const QList<QAction *> a = m->actions();
    return Index.ItemIndex >= 0 && Index.ItemIndex < a.size()
               ? qobject_cast<TMnmMenuItem *>(a[Index.ItemIndex])
               : nullptr;
}

void FreeMnmMenuItem(QMenu *Menu, const TMnmMenuItemIndex &Index)
{
    if (TMnmMenuItem *item = MnmMenuItemByIndex(Menu, Index)) {
        // The item disappears from the menu at once but is destroyed later, so a click handler
        // still running on it can finish.
        if (QMenu *p = item->ParentMenu())
            p->removeAction(item);
        item->deleteLater();
    }
}

int FindMenuItemIndex(QMenu *Menu, const QString &Name)
{
    const QList<QAction *> a = Menu->actions();
    for (int i = 0; i < a.size(); ++i)
        if (a[i]->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool FindMnemoMenuIndex(QMenu *Menu, const QString &Name, TMnmMenuItemIndex &Index)
{
    // Index is reset first, so a failed search leaves all three at -1. A match that is the third
    // entry in the submenu opened by the second entry of Menu gives {1, -1, 2}.
    Index = {-1, -1, -1};
    const int direct = FindMenuItemIndex(Menu, Name);
    if (direct >= 0) {
        Index.ItemIndex = direct;
        return true;
    }
    // Positions count every action, separators and plain entries included, because childMenu and
    // MnmMenuItemByIndex index the same full list.
    const QList<QAction *> a1 = Menu->actions();
    for (int i1 = 0; i1 < a1.size(); ++i1) {
        QMenu *m1 = a1[i1]->menu();
        if (!m1)
            continue;
        const int i = FindMenuItemIndex(m1, Name);
        if (i >= 0) {
            Index = {i1, -1, i};
            return true;
        }
        const QList<QAction *> a2 = m1->actions();
        for (int i2 = 0; i2 < a2.size(); ++i2) {
            if (QMenu *m2 = a2[i2]->menu()) {
                const int j = FindMenuItemIndex(m2, Name);
                if (j >= 0) {
                    Index = {i1, i2, j};
                    return true;
                }
            }
        }
    }
    return false;
}

QAction *FindMnemoMenuItem(QMenu *Menu, const QString &Name)
{
    // The search goes by object name alone, so the action found need not be a scheme item.
    TMnmMenuItemIndex idx;
    if (!FindMnemoMenuIndex(Menu, Name, idx))
        return nullptr;
    QMenu *m = Menu;
    if (idx.Menu1Index >= 0)
        m = childMenu(m, idx.Menu1Index);
    if (m && idx.Menu2Index >= 0)
        m = childMenu(m, idx.Menu2Index);
    return m ? m->actions().value(idx.ItemIndex) : nullptr;
}
