/*
 * Keeps the run-time class information behind streamed objects, and the lifetimes of components
 * and collection items. Each class has one TMetaClass linked to its parent. Property tables are
 * merged down that chain on demand and rebuilt once a global counter shows that some class has
 * declared a property since. The registry maps lower-cased names to those meta classes, and
 * FindPropPath, SetPropValue, IsPropertyWritten and CopyPublishedProperties work on objects purely
 * through the tables. Owners hold their components in unique_ptrs beside a name index, so whatever
 * changes the list or a name has to change the index with it. Links between unrelated components
 * are kept on both sides and cut when either one dies.
 */
#include "platform/vcl/Classes.h"

#include <algorithm>
#include <unordered_set>

// ---------------------------------------------------------------------------
// Enumerations and identifier maps

namespace
{

// Whether a member name equals Name but for case. ASCII letters are folded
// here as Unicode folds them; any other character differing goes to Qt.
template <class Text> bool sameNameNoCase(const QString &Member, const Text &Name)
{
    // Names equal but for case are equally long; the length rules out most members.
    if (Member.size() != Name.size())
        return false;
    const QChar *m = Member.constData();
    for (qsizetype i = 0; i < Member.size(); ++i) {
        // Name[i] is a QChar or a Latin-1 character depending on the overload; going through QChar
        // gives both the same UTF-16 code unit to compare.
        const char16_t a = m[i].unicode(), b = QChar(Name[i]).unicode();
        if (a == b)
            continue;
        // One non-ASCII character hands the whole comparison to Qt, not just this position, so the
        // earlier matches are simply checked again there.
        if (a >= 0x80 || b >= 0x80)
            return Member.compare(Name, Qt::CaseInsensitive) == 0;
        // Bit 0x20 is the only difference between the cases of an ASCII letter: 'A' 0x41 becomes
        // 'a' 0x61. The a-to-z test is needed because other pairs differ by that bit too, such as
        // '[' 0x5B and '{' 0x7B, and those must not match.
        const char16_t la = a | 0x20;
        if (la != (b | 0x20) || la < u'a' || la > u'z')
            return false;
    }
    return true;
}

// Scans in ordinal order, so the first of several matching names would win. The position in the
// list is the ordinal itself.
template <class Text> int ordinalIn(const QStringList &Names, const Text &Name)
{
    for (int i = 0; i < Names.size(); ++i)
        if (sameNameNoCase(Names[i], Name))
            return i;
    return -1;
}

} // namespace

int TEnumInfo::ordinalOf(const QString &name) const
{
    return ordinalIn(Names, name);
}

int TEnumInfo::ordinalOf(QLatin1StringView name) const
{
    return ordinalIn(Names, name);
}

const TEnumInfo *booleanEnumInfo()
{
    // The order fixes the ordinals at 0 and 1, which is what the getters made by
    // TPublisher::boolean return. Every Boolean property shares this one object, so comparing Enum
    // pointers is enough to see that two are of the same type.
    static const TEnumInfo info{QStringLiteral("Boolean"), {QStringLiteral("False"), QStringLiteral("True")}};
    return &info;
}

namespace
{

// A row of the table below, searched by value in CursorToIdent and by name in IdentToCursor.
struct CursorName {
    TCursor value;
    const char *name;
};

// The order decides which name wins for a value with two (crSizeAll, not crSize).
constexpr CursorName cursorNames[] = {
    {crDefault, "crDefault"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},
    {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
    {crNone, "crNone"},
};

bool colorToIdent64(std::int64_t v, QString &ident)
{
    // Accepts a 32-bit colour in signed or unsigned form: -1 and 4294967295 both become 0xFFFFFFFF
    // in the cast below. Anything wider is refused, since the cast would cut it down to some other
    // colour.
    if (v < INT32_MIN || v > UINT32_MAX)
        return false;
    return ColorToIdent(TColor(std::uint32_t(v)), ident);
}

bool identToColor64(const QString &ident, std::int64_t &v)
{
    TColor c = 0;
    if (!IdentToColor(ident, c))
        return false;
    v = c;
    return true;
}

bool cursorToIdent64(std::int64_t v, QString &ident)
{
    // Cursor values are signed, so unlike colours there is no unsigned form to accept; the check
    // keeps the narrowing cast from turning a large number into a valid cursor.
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    return CursorToIdent(TCursor(v), ident);
}

bool identToCursor64(const QString &ident, std::int64_t &v)
{
    TCursor c = 0;
    if (!IdentToCursor(ident, c))
        return false;
    v = c;
    return true;
}

} // namespace

bool CursorToIdent(TCursor cursor, QString &ident)
{
    // Stops at the first row with the value. On false ident is left untouched, so the caller can
    // fall back to the plain number.
    for (const auto &n : cursorNames)
        if (n.value == cursor) {
            ident = QString::fromLatin1(n.name);
            return true;
        }
    return false;
}

bool IdentToCursor(const QString &ident, TCursor &cursor)
{
    for (const auto &n : cursorNames)
        if (ident.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            cursor = n.value;
            return true;
        }
    return false;
}

const TIdentMap *colorIdentMap()
{
    // Adapts the typed colour functions to the 64-bit signatures of TIdentMap, so that properties
    // of different integer types can share one mechanism.
    static const TIdentMap map{colorToIdent64, identToColor64};
    return &map;
}

const TIdentMap *cursorIdentMap()
{
    static const TIdentMap map{cursorToIdent64, identToCursor64};
    return &map;
}

// ---------------------------------------------------------------------------
// Meta classes

TMetaClass::TMetaClass(const char *name, const TMetaClass *parent)
    : FName(QString::fromLatin1(name)), FParent(parent)
{
}

bool TMetaClass::InheritsFrom(const TMetaClass *other) const
{
    // Starts at this class, so a class inherits from itself. A null other gives false, because the
    // loop ends before c can be null in the comparison.
    for (const TMetaClass *c = this; c; c = c->FParent)
        if (c == other)
            return true;
    return false;
}

TComponent *TMetaClass::CreateComponent(TComponent *AOwner) const
{
    // Fails for a class whose factory is null, such as an abstract one. With an owner the new
    // component belongs to it; with a null AOwner the caller must take ownership.
    if (!componentFactory)
        throw EComponentError(QStringLiteral("Cannot create an instance of %1").arg(FName));
    return componentFactory(AOwner);
}

namespace
{
// Bumped whenever any class declares a property, so cached tables of
// descendants are rebuilt.
unsigned propertyGeneration = 1;
} // namespace

TPropInfo &TMetaClass::declare(TPropInfo info)
{
    // Raised on a replacement as well as on a new entry, so every class's table, descendants
    // included, counts as stale at its next use.
    ++propertyGeneration;
    // A second declaration of the same name overwrites the entry in place, so pointers to it stay
    // good and the property keeps its position.
    if (TPropInfo *own = ownProperty(info.Name)) {
        *own = std::move(info);
        return *own;
    }
    // Each entry is allocated on its own, so its address survives growth of FOwn. TPropBuilder
    // holds a reference to it and the merged tables hold pointers, which also means that chained
    // settings made after this call show up without a rebuild.
    FOwn.push_back(std::make_unique<TPropInfo>(std::move(info)));
    return *FOwn.back();
}

TPropInfo *TMetaClass::ownProperty(const QString &name)
{
    for (auto &p : FOwn)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

// Merges the parent's table with the class's own entries. With a parent table of Name, Tag and own
// entries Tag, Level the result is Name, own Tag, Level.
void TMetaClass::buildTable() const
{
    FAll.clear();
    FByName.clear();
    // Asking through Properties() lets each ancestor refresh its own table first, so a late
    // declaration high in the chain reaches every class below.
    if (FParent)
        FAll = FParent->Properties();
    for (const auto &own : FOwn) {
        auto it = std::find_if(FAll.begin(), FAll.end(), [&](const TPropInfo *p) {
            return p->Name.compare(own->Name, Qt::CaseInsensitive) == 0;
        });
        // Replacing the pointer keeps the inherited position, and with it the order in which users
        // of the table walk the properties.
        if (it != FAll.end())
            *it = own.get();
        else
            FAll.push_back(own.get());
    }
    FByExactName.clear();
    for (const TPropInfo *p : FAll) {
        FByName.insert(p->Name.toLower(), p);
        FByExactName.insert(p->Name, p);
    }
    // Recorded after the parents were refreshed; Properties() compares it with the counter to
    // decide whether this table still holds.
    FTableGeneration = propertyGeneration;
    FTableValid = true;
}

const std::vector<const TPropInfo *> &TMetaClass::Properties() const
{
    // The returned vector is refilled in place when the table is rebuilt, so do not keep iterating
    // over it across a call that declares properties.
    if (!FTableValid || FTableGeneration != propertyGeneration)
        buildTable();
    return FAll;
}

const TPropInfo *TMetaClass::FindProperty(const QString &name) const
{
    // Called only for its effect: it brings both name indexes up to date before they are read.
    Properties();
    // Streams spell names as declared: try that before folding the case.
    if (const TPropInfo *p = FByExactName.value(name, nullptr))
        return p;
    return FByName.value(name.toLower(), nullptr);
}

void TMetaClass::AddMethod(const QString &name)
{
    if (!FMethods.contains(name, Qt::CaseInsensitive))
        FMethods << name;
}

bool TMetaClass::HasMethod(const QString &name) const
{
    for (const TMetaClass *c = this; c; c = c->FParent)
        if (c->FMethods.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

// Returns an entry that can be altered without touching the ancestor's. An entry the class already
// has is returned as it stands, so redeclaring twice keeps the settings of the first time.
TPropInfo &redeclareProperty(TMetaClass &mc, const QString &name)
{
    if (TPropInfo *own = mc.ownProperty(name))
        return *own;
    const TPropInfo *inherited = mc.ClassParent() ? mc.ClassParent()->FindProperty(name) : nullptr;
    if (!inherited)
        throw EComponentError(QStringLiteral("%1 has no inherited property %2").arg(mc.ClassName(), name));
    // Passing by value copies the accessors, default and stored condition; the ancestor's entry
    // remains what its other descendants see.
    return mc.declare(*inherited);
}

// ---------------------------------------------------------------------------
// Class registry

namespace
{
// Keyed by lower-cased name, with aliases as additional keys for the same class. Being a
// function-local static, it is built at first use, whatever order the start-up calls run in.
QHash<QString, TClass> &classRegistry()
{
    static QHash<QString, TClass> registry;
    return registry;
}

// Names as streams spell them and the class each found: a stream names the
// same few classes thousands of times. Emptied whenever the registry changes.
QHash<QString, TClass> &classBySpelling()
{
    static QHash<QString, TClass> found;
    return found;
}
} // namespace

void RegisterClass(TClass cls)
{
    if (cls) {
        // Registering a name again replaces the class it had; the spelling cache must then be
        // emptied, or GetClass would go on returning the former one.
        classRegistry().insert(cls->ClassName().toLower(), cls);
        classBySpelling().clear();
    }
}

void PublishMethod(TClass cls, const QString &name)
{
    // TClass points to const, but the meta classes behind it are non-const statics, which is what
    // makes this cast legal.
    if (cls)
        const_cast<TMetaClass *>(cls)->AddMethod(name);
}

void RegisterClasses(std::initializer_list<TClass> classes)
{
    for (TClass c : classes)
        RegisterClass(c);
}

void RegisterClassAlias(TClass cls, const QString &Alias)
{
    if (cls) {
        classRegistry().insert(Alias.toLower(), cls);
        classBySpelling().clear();
    }
}

void UnRegisterClass(TClass cls)
{
    if (!cls)
        return;
    auto &reg = classRegistry();
    auto it = reg.find(cls->ClassName().toLower());
    // The name may since have been registered for another class; only an entry that still leads to
    // cls is removed.
    if (it != reg.end() && it.value() == cls)
        reg.erase(it);
    classBySpelling().clear();
}

QList<TClass> RegisteredClasses()
{
    QList<TClass> all = classRegistry().values();
    // The entries of an aliased class share one ClassName, so sorting brings them together;
    // std::unique drops only neighbours.
    std::sort(all.begin(), all.end(), [](TClass a, TClass b) { return a->ClassName() < b->ClassName(); });
    all.erase(std::unique(all.begin(), all.end()), all.end()); // aliases name a class twice
    return all;
}

TClass GetClass(const QString &name)
{
    auto &found = classBySpelling();
    // The exact spelling is tried first, which spares the lower-cased copy of the name on repeated
    // lookups.
    if (const auto it = found.constFind(name); it != found.constEnd())
        return it.value();
    const TClass c = classRegistry().value(name.toLower(), nullptr);
    // Only hits are remembered, so unknown names do not pile up in the cache.
    if (c)
        found.insert(name, c);
    return c;
}

TClass FindClass(const QString &name)
{
    TClass c = GetClass(name);
    if (!c)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
    return c;
}

// ---------------------------------------------------------------------------
// TPersistent

const TMetaClass *TPersistent::StaticClass()
{
    // Deliberately not const: publishProperties and PublishMethod cast away the const of the
    // returned pointer and write to the object.
    static TMetaClass mc("TPersistent", nullptr);
    return &mc;
}

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const TPersistent *Source)
{
    if (Source) {
        // Turns the copy round: when the destination does not know the source's class, the source
        // gets a chance to write itself into the destination. A class can therefore support a copy
        // from either side, by overriding Assign or AssignTo.
        Source->AssignTo(this);
        return;
    }
    throw EPropertyError(QStringLiteral("Cannot assign a nil to a %1").arg(ClassName()));
}

void TPersistent::AssignTo(TPersistent *Dest) const
{
    // Reached when neither side knows how to do the copy. An override of AssignTo should pass
    // destinations it does not recognise on to here.
    throw EPropertyError(QStringLiteral("Cannot assign a %1 to a %2").arg(ClassName(), Dest->ClassName()));
}

void TPersistent::DefineProperties(TFiler *) {}

// ---------------------------------------------------------------------------
// TComponent

const TMetaClass *TComponent::StaticClass()
{
    // Publishes the properties while building the meta class. publishProperties cannot be used for
    // this, as it calls StaticClass() and would re-enter the initialisation of this static; so the
    // flag it checks is set by hand below.
    static TMetaClass *mc = [] {
        static TMetaClass m("TComponent", TPersistent::StaticClass());
        m.componentFactory = vcl_detail::componentFactoryFor<TComponent>();
        // Name is the object name of a stream record, never a property entry.
        m.propertiesPublished = true;
        TPublisher<TComponent> p(m);
        p.string("Name", &TComponent::Name, [](TComponent *c, const QString &v) {
             c->SetName(v);
         }).notStored();
        // The getter's int return type makes this a tkInteger property. Returning the
        // std::intptr_t itself would make it tkInt64 wherever pointers are 64 bits wide.
        p.integer(
             "Tag", [](const TComponent *c) { return int(c->Tag()); },
             [](TComponent *c, int v) { c->SetTag(v); })
            .defaultValue(0);
        return &m;
    }();
    return mc;
}

TComponent::TComponent(TComponent *AOwner)
{
    // Runs before any derived constructor, so in its opInsert notification the owner sees a bare
    // TComponent without a name: virtual calls on it do not reach the derived class yet. An owned
    // component must come from new, because the owner will delete it.
    if (AOwner)
        AOwner->insertOwned(this);
}

TComponent::~TComponent()
{
    // Set first, since DestroyComponents and the destructors of owned components check it to skip
    // notifying an owner that is itself going away.
    FComponentState.include(csDestroying);
    // Tell those who asked, then forget them on both sides.
    auto notifies = std::move(FFreeNotifies);
    // The list was moved out so that the callbacks, which remove links through
    // RemoveFreeNotification, cannot change the vector being walked.
    for (TComponent *c : notifies) {
        c->Notification(this, opRemove);
        // The base Notification has normally cut this link already; erasing it here covers
        // overrides that do not call the base.
        auto &back = c->FFreeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
    }
    DestroyComponents();
    // Applies when the component is deleted directly. RemoveComponent and DestroyComponents clear
    // FOwner beforehand, so their components skip this block.
    if (FOwner) {
        auto &list = FOwner->FComponents;
        // Searched from the back, where recently added components sit.
        auto it = std::find_if(list.rbegin(), list.rend(), [this](const auto &p) { return p.get() == this; });
        if (it != list.rend()) {
            (void)it->release(); // being destroyed already; only leave the list
            // A reverse iterator's base() lies one element further on, so stepping once before
            // converting yields the forward iterator to the same element.
            list.erase(std::next(it).base());
        }
        if (!FName.isEmpty())
            FOwner->FNameIndex.remove(FName.toLower());
        if (!FOwner->IsDestroying())
            FOwner->Notification(this, opRemove);
    }
    // The slot is shared with every TGuard and outlives the component; writing null into it makes
    // all of them read as null at once.
    if (FLifeToken)
        *FLifeToken = nullptr;
}

// Takes ownership of c. The callers see to it that a name does not clash, because inserting into
// the index would silently replace another component's entry.
void TComponent::insertOwned(TComponent *c)
{
    c->FOwner = this;
    FComponents.emplace_back(c);
    if (!c->FName.isEmpty())
        FNameIndex.insert(c->FName.toLower(), c);
    Notification(c, opInsert);
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> AComponent)
{
    if (!AComponent)
        return;
    // Both checks run while the unique_ptr still holds the component. It is released only after
    // they pass, so an exception cannot leak it.
    if (!AComponent->FName.isEmpty())
        ValidateRename(AComponent.get(), QString(), AComponent->FName);
    if (AComponent->FOwner)
        throw EComponentError(QStringLiteral("Component %1 already has an owner").arg(AComponent->FName));
    insertOwned(AComponent.release());
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent *AComponent)
{
    // From the back: the latest added are the likeliest to go.
    auto it = std::find_if(FComponents.rbegin(), FComponents.rend(),
                           [AComponent](const auto &p) { return p.get() == AComponent; });
    if (it == FComponents.rend())
        return nullptr;
    // Sent while the component is still listed, named and owned, so overrides can look it up. They
    // must not change the owner's list here, because the iterator found above is used again right
    // after.
    Notification(AComponent, opRemove);
    std::unique_ptr<TComponent> out = std::move(*it);
    FComponents.erase(std::next(it).base());
    if (!out->FName.isEmpty())
        FNameIndex.remove(out->FName.toLower());
    out->FOwner = nullptr;
    return out;
}

std::vector<std::unique_ptr<TComponent>> TComponent::RemoveComponents(const std::vector<TComponent *> &List)
{
    std::vector<std::unique_ptr<TComponent>> out;
    std::unordered_set<const TComponent *> leaving;
    std::vector<TComponent *> order;
    // Skips nulls, strangers and repeats. A repeated pointer would otherwise end up in two
    // unique_ptrs.
    for (TComponent *c : List)
        if (c && c->FOwner == this && leaving.insert(c).second)
            order.push_back(c);
    if (order.empty())
        return out;
    // Notified in the order given, as one by one; the list stays whole meanwhile.
    for (TComponent *c : order)
        Notification(c, opRemove);
    std::size_t keep = 0;
    // Closes the gaps in one pass. With A, B, C, D and B leaving, A stays, B is released, C moves
    // to slot 1 and D to slot 2, and the resize to 3 drops the emptied tail. A slot written to is
    // already null by then, so no component is destroyed by the move.
    for (std::size_t i = 0; i < FComponents.size(); ++i) {
        std::unique_ptr<TComponent> &p = FComponents[i];
        if (leaving.contains(p.get()))
            (void)p.release(); // owned by out below
        else if (keep++ != i)
            FComponents[keep - 1] = std::move(p);
    }
    FComponents.resize(keep);
    // Reserved ahead so that emplace_back need not allocate while the released components are held
    // by raw pointers only.
    out.reserve(order.size());
    for (TComponent *c : order) {
        if (!c->FName.isEmpty())
            FNameIndex.remove(c->FName.toLower());
        c->FOwner = nullptr;
        out.emplace_back(c);
    }
    return out;
}

// Destroys the last added first, so a component may rely on those created before it. The list is
// read afresh each round, which allows for destructors that remove siblings.
void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        std::unique_ptr<TComponent> last = std::move(FComponents.back());
        FComponents.pop_back();
        if (!last->FName.isEmpty())
            FNameIndex.remove(last->FName.toLower());
        // Cleared so that the component's destructor does not look for itself in this list or
        // notify a second time.
        last->FOwner = nullptr;
        if (!IsDestroying())
            Notification(last.get(), opRemove);
        last.reset();
    }
}

void TComponent::Free()
{
    if (!FOwner)
        throw EInvalidOperation(QStringLiteral("Component %1 has no owner to free it").arg(FName));
    // Takes the component out of its owner, then destroys it: nothing may touch this object after
    // the call returns.
    std::unique_ptr<TComponent> self = FOwner->RemoveComponent(this);
    self.reset();
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    const auto &list = FOwner->FComponents;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return int(i);
    return -1;
}

TComponent *TComponent::FindComponent(const QString &AName) const
{
    // Unnamed components are not in the index, so an empty name can never find one. Only direct
    // components are searched, not those they own in turn.
    if (AName.isEmpty())
        return nullptr;
    return FNameIndex.value(AName.toLower(), nullptr);
}

bool IsValidIdent(const QString &S)
{
    if (S.isEmpty())
        return false;
    // Letters go by Unicode, digits only by '0' to '9': "Level2" and "_a" pass, "2Level" and "a-b"
    // do not.
    auto alpha = [](QChar c) { return c.isLetter() || c == u'_'; };
    if (!alpha(S[0]))
        return false;
    for (QChar c : S)
        if (!alpha(c) && !(c >= u'0' && c <= u'9'))
            return false;
    return true;
}

void TComponent::ValidateRename(TComponent *AComponent, const QString &CurName, const QString &NewName)
{
    // Clearing a name cannot clash, and a change of case alone keeps the same index key, so
    // neither needs a lookup.
    if (NewName.isEmpty() || CurName.compare(NewName, Qt::CaseInsensitive) == 0)
        return;
    TComponent *other = FindComponent(NewName);
    if (other && other != AComponent)
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
}

void TComponent::SetName(const QString &NewName)
{
    // Compares exactly, so going from Edit1 to EDIT1 still passes through and updates the stored
    // spelling.
    if (FName == NewName)
        return;
    if (!NewName.isEmpty() && !IsValidIdent(NewName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
    if (FOwner) {
        FOwner->ValidateRename(this, FName, NewName);
        FOwner->renameIndex(this, FName, NewName);
    }
    // Assigned last: if one of the checks throws, both the name and the owner's index are as
    // before.
    FName = NewName;
}

void TComponent::renameIndex(TComponent *c, const QString &oldName, const QString &newName)
{
    if (!oldName.isEmpty()) {
        auto it = FNameIndex.find(oldName.toLower());
        // Erases the old key only if it leads to this component, so another component's entry
        // under that name survives.
        if (it != FNameIndex.end() && it.value() == c)
            FNameIndex.erase(it);
    }
    if (!newName.isEmpty())
        FNameIndex.insert(newName.toLower(), c);
}

void TComponent::SetDesigning(bool Value, bool SetChildren)
{
    if (Value)
        FComponentState.include(csDesigning);
    else
        FComponentState.exclude(csDesigning);
    if (SetChildren)
        for (auto &c : FComponents)
            c->SetDesigning(Value, true);
}

void TComponent::Loaded()
{
    // Overrides should call the base, as this is what ends the loading state that IsLoading
    // reports.
    FComponentState.exclude(csLoading);
}

void TComponent::Notification(TComponent *AComponent, TOperation Operation)
{
    // Drops the link to the departing component on both sides. Overrides clear their own pointers
    // to it and then call this.
    if (Operation == opRemove && AComponent)
        RemoveFreeNotification(AComponent);
}

void TComponent::FreeNotification(TComponent *AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    // The links are mutual. A adds B, then B adds A, and the third call finds B already listed and
    // stops; adding before the recursive call is what ends it.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(AComponent);
        AComponent->FreeNotification(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent *AComponent)
{
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
    if (it == FFreeNotifies.end())
        return;
    // Erased before the call to the other side, which calls back here and must find nothing left
    // to remove.
    FFreeNotifies.erase(it);
    AComponent->RemoveFreeNotification(this);
}

void TComponent::GetChildren(const TGetChildProc &, TComponent *) {}

void TComponent::SetParentComponent(TComponent *) {}

const std::shared_ptr<TComponent *> &TComponent::lifeToken() const
{
    // Made at the first request, so components that are never guarded cost no allocation. The
    // member is mutable because guarding does not change the component.
    if (!FLifeToken)
        FLifeToken = std::make_shared<TComponent *>(const_cast<TComponent *>(this));
    return FLifeToken;
}

// ---------------------------------------------------------------------------
// Collections

const TMetaClass *TCollectionItem::StaticClass()
{
    static TMetaClass mc("TCollectionItem", TPersistent::StaticClass());
    return &mc;
}

TCollectionItem::TCollectionItem(TCollection *Collection) : FCollection(Collection)
{
    // The collection owns the item from here on, so it must come from new. TCollection::Update is
    // not called at this point; Add does that once construction is complete.
    if (Collection)
        Collection->FItems.emplace_back(this);
}

TCollectionItem::~TCollectionItem()
{
    if (FCollection) {
        auto &items = FCollection->FItems;
        auto it = std::find_if(items.begin(), items.end(), [this](const auto &p) { return p.get() == this; });
        // Reached when an item is deleted directly. Releasing the pointer before the erase
        // prevents a second delete; Clear and Delete detach their items first and so bypass this.
        if (it != items.end()) {
            (void)it->release();
            items.erase(it);
        }
    }
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    const auto &items = FCollection->FItems;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this)
            return int(i);
    return -1;
}

void TCollectionItem::Free()
{
    if (!FCollection)
        return;
    // Delete destroys this item, so no member may be used afterwards.
    FCollection->Delete(Index());
}

const TMetaClass *TCollection::StaticClass()
{
    static TMetaClass mc("TCollection", TPersistent::StaticClass());
    return &mc;
}

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection()
{
    // Within a destructor the virtual Update called by Clear is TCollection's own empty one;
    // overrides in derived classes are not run.
    Clear();
}

TCollectionItem *TCollection::Add()
{
    if (!FItemClass || !FItemClass->itemFactory)
        throw EComponentError(QStringLiteral("Cannot create a collection item"));
    // The factory's constructor call appends the item to FItems, so nothing is added here; the
    // returned pointer is only borrowed.
    TCollectionItem *item = FItemClass->itemFactory(this);
    Update(nullptr);
    return item;
}

void TCollection::Clear()
{
    while (!FItems.empty()) {
        std::unique_ptr<TCollectionItem> last = std::move(FItems.back());
        FItems.pop_back();
        // Detached before it dies at the end of the round, so its destructor does not search the
        // list.
        last->FCollection = nullptr;
    }
    Update(nullptr);
}

void TCollection::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    std::unique_ptr<TCollectionItem> item = std::move(FItems[std::size_t(Index)]);
    FItems.erase(FItems.begin() + Index);
    // The item leaves the list before Update runs, so Update sees the reduced count; the item
    // itself is destroyed on return.
    item->FCollection = nullptr;
    Update(nullptr);
}

void TCollection::Assign(const TPersistent *Source)
{
    // Anything but a collection goes to the base, which asks the source to do the copy or throws.
    // From a collection, the present items are dropped and each new one, made by this collection's
    // own item class, takes over its counterpart through Assign.
    auto *src = dynamic_cast<const TCollection *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    Clear();
    for (const auto &item : src->FItems) {
        TCollectionItem *copy = Add();
        copy->Assign(item.get());
    }
}

// ---------------------------------------------------------------------------
// Property access by table

TPropPath FindPropPath(TPersistent *Instance, const QString &Path)
{
    // For "Font.Name" the first step must be an object property, whose object becomes the holder;
    // the last step yields that object with its Name entry. An unknown step, a null object on the
    // way or an empty path gives an empty result rather than an exception.
    TPropPath r;
    TPersistent *obj = Instance;
    const QStringList steps = Path.split(u'.');
    for (int i = 0; obj && i < steps.size(); ++i) {
        const TPropInfo *p = obj->ClassType()->FindProperty(steps[i]);
        if (!p)
            return {};
        if (i + 1 == steps.size()) {
            r.Instance = obj;
            r.Info = p;
            return r;
        }
        if (p->Kind != tkClass || !p->getObj)
            return {};
        obj = p->getObj(obj);
    }
    return {};
}

QString SetToString(const TEnumInfo &info, std::uint32_t bits, bool brackets)
{
    QStringList names;
    // Limited to 32 members, as the shift would be undefined beyond that. Bits without a name are
    // left out: with names a, b, c the value 5 gives "[a, c]".
    for (int i = 0; i < info.Names.size() && i < 32; ++i)
        if (bits & (std::uint32_t(1) << i))
            names << info.Names[i];
    QString s = names.join(QStringLiteral(", "));
    return brackets ? u'[' + s + u']' : s;
}

std::uint32_t StringToSet(const TEnumInfo &info, const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(u'['))
        t = t.mid(1);
    if (t.endsWith(u']'))
        t.chop(1);
    std::uint32_t bits = 0;
    // Reverses SetToString: "[a, c]" gives 1 | 4 = 5. The brackets are optional, and "[]" or an
    // empty text gives the empty set.
    for (const QString &part : t.split(u',', Qt::SkipEmptyParts)) {
        int ord = info.ordinalOf(part.trimmed());
        if (ord < 0 || ord >= 32)
            throw EPropertyError(QStringLiteral("Invalid property value"));
        bits |= std::uint32_t(1) << ord;
    }
    return bits;
}

QVariant GetPropValue(const TPersistent *Instance, const TPropInfo &Info)
{
    // Enumerations come back as ordinals and sets as raw bits, not as names. A property without
    // the matching getter falls through to an invalid QVariant.
    if (Info.isOrdinal() && Info.getOrd)
        return QVariant(qlonglong(Info.getOrd(Instance)));
    if (Info.Kind == tkFloat && Info.getFloat)
        return QVariant(Info.getFloat(Instance));
    if ((Info.isString() || Info.Kind == tkMethod) && Info.getStr)
        return QVariant(Info.getStr(Instance));
    return {};
}

bool PropOrdInRange(const TPropInfo &Info, std::int64_t Value)
{
    // With three member names the values 0 to 2 pass. Booleans are exempt, since their setter
    // takes every non-zero value as true.
    if (Info.Kind == tkEnumeration && Info.Enum && !Info.IsBoolean)
        return Value >= 0 && Value < Info.Enum->Names.size();
    if (Info.HasRange && (Info.Kind == tkInteger || Info.Kind == tkInt64)) {
        // An unsigned 32-bit value lands in an Integer as its signed twin.
        const std::int64_t held = Info.Kind == tkInteger ? std::int32_t(std::uint32_t(Value)) : Value;
        return held >= Info.MinValue && held <= Info.MaxValue;
    }
    return true;
}

void SetPropValue(TPersistent *Instance, const TPropInfo &Info, const QVariant &Value)
{
    auto invalid = [] { return EPropertyError(QStringLiteral("Invalid property value")); };
    if (Info.isOrdinal() && Info.setOrd) {
        // Text is tried as member names first, then as a colour or cursor identifier, a single
        // character, and last a decimal number.
        if (Value.typeId() == QMetaType::QString) {
            const QString s = Value.toString();
            std::int64_t v = 0;
            if (Info.Kind == tkSet && Info.Enum) {
                Info.setOrd(Instance, StringToSet(*Info.Enum, s));
                return;
            }
            if (Info.Kind == tkEnumeration && Info.Enum) {
                // Enumerations take names only: a text such as "2" is refused here and never
                // reaches the number conversion.
                int ord = Info.Enum->ordinalOf(s);
                if (ord < 0)
                    throw invalid();
                Info.setOrd(Instance, ord);
                return;
            }
            if (Info.Idents && Info.Idents->fromIdent(s, v)) {
                Info.setOrd(Instance, v);
                return;
            }
            if (Info.Kind == tkWChar && s.size() == 1) {
                Info.setOrd(Instance, s[0].unicode());
                return;
            }
            bool ok = false;
            v = s.toLongLong(&ok);
            if (!ok || !PropOrdInRange(Info, v))
                throw invalid();
            Info.setOrd(Instance, v);
            return;
        }
        // An invalid QVariant or one that does not convert leaves ok false, so the property is not
        // set to an accidental zero.
        bool ok = false;
        qlonglong v = Value.toLongLong(&ok);
        if (!ok || !PropOrdInRange(Info, v))
            throw invalid();
        Info.setOrd(Instance, v);
        return;
    }
    if (Info.Kind == tkFloat && Info.setFloat) {
        bool ok = false;
        double v = Value.toDouble(&ok);
        if (!ok)
            throw invalid();
        Info.setFloat(Instance, v);
        return;
    }
    if ((Info.isString() || Info.Kind == tkMethod) && Info.setStr) {
        Info.setStr(Instance, Value.toString());
        return;
    }
    throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(Info.Name));
}

bool IsPropertyWritten(const TPersistent *Instance, const TPropInfo &Info)
{
    if (!Info.isStored(Instance))
        return false;
    if (Info.Kind == tkClass) {
        if (!Info.getObj)
            return false;
        const TPersistent *obj = Info.getObj(Instance);
        if (!obj)
            return false;
        if (dynamic_cast<const TCollection *>(obj))
            return true; // written even when empty, as the list of its items
        // An object has no value of its own: it counts as written as soon as one of its properties
        // does, searched recursively through nested objects.
        for (const TPropInfo *sub : obj->ClassType()->Properties())
            if (IsPropertyWritten(obj, *sub))
                return true;
        return false;
    }
    if (!Info.hasSetter())
        return false;
    if (Info.isOrdinal())
        return !Info.HasDefault || Info.getOrd(Instance) != Info.Default;
    if (Info.Kind == tkFloat)
        return Info.getFloat(Instance) != 0.0;
    if (Info.isString() || Info.Kind == tkMethod)
        return !Info.getStr(Instance).isEmpty();
    return false;
}

void CopyPublishedProperties(const TPersistent *Source, TPersistent *Dest, const QStringList &Except)
{
    const TMetaClass *from = Source->ClassType(), *to = Dest->ClassType();
    for (const TPropInfo *p : from->Properties()) {
        // Of two classes, a property both publish under one name and type,
        // written through Dest's own entry.
        const TPropInfo *q = to == from ? p : to->FindProperty(p->Name);
        // Enumeration types are compared by the address of their shared TEnumInfo. The source's
        // stored condition decides, but values equal to their default are copied too, so Dest does
        // not keep a differing value.
        if (!q || q->Kind != p->Kind || q->Enum != p->Enum || !p->isStored(Source) ||
            Except.contains(p->Name, Qt::CaseInsensitive))
            continue;
        if (p->Kind == tkClass) {
            // Dest keeps its own object and takes over the contents; when either side has none,
            // the property is skipped.
            if (p->getObj && q->getObj) {
                TPersistent *a = p->getObj(Source);
                TPersistent *b = q->getObj(Dest);
                if (a && b)
                    b->Assign(a);
            }
        } else if (q->hasSetter()) {
            if (p->isOrdinal() && p->getOrd && q->setOrd)
                q->setOrd(Dest, p->getOrd(Source));
            else if (p->Kind == tkFloat && p->getFloat && q->setFloat)
                q->setFloat(Dest, p->getFloat(Source));
            else if (p->getStr && q->setStr)
                q->setStr(Dest, p->getStr(Source));
        }
    }
}

void registerClassesUnit()
{
    // The StaticClass() calls also build the meta classes, so TComponent's properties are
    // published by this point. Calling it again merely registers the same classes anew.
    RegisterClasses({TPersistent::StaticClass(), TComponent::StaticClass(), TCollection::StaticClass(),
                     TCollectionItem::StaticClass()});
}

// Streaming hooks; the reader and writer call back into them.
void TComponent::ReadState(TReader *Reader)
{
    // Kept virtual so that a class can add steps around the reading of its data.
    readComponentData(Reader, this);
}
void TComponent::WriteState(TWriter *Writer)
{
    writeComponentData(Writer, this);
}
