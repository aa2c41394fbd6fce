#pragma once

// Persistent objects, components, the class registry and the published
// property table. The table is the one description of a class's stored state:
// the stream writer and reader, the group inspector and the undo snapshots all
// read it, so no class writes its own save/load code.
//
// A class takes part with two macros and one start-up call:
//
//   // MyThing.h
//   class TMyThing : public TComponent {
//       VCL_DECLARE_CLASS(TMyThing, TComponent)
//   public:
//       explicit TMyThing(TComponent *AOwner);
//       int Level() const { return FLevel; }
//       void SetLevel(int v) { FLevel = v; }
//       ...
//   };
//   void registerMyThing();          // called once at start-up
//
//   // MyThing.cpp
//   VCL_IMPLEMENT_CLASS(TMyThing)
//   void registerMyThing()
//   {
//       publishProperties<TMyThing>([](TPublisher<TMyThing> &p) {
//           p.integer("Level", &TMyThing::Level, &TMyThing::SetLevel).defaultValue(4);
//           p.string("Caption", &TMyThing::Caption, &TMyThing::SetCaption);
//           p.redeclare("Hint").notStored();
//       });
//       RegisterClass(TMyThing::StaticClass());
//   }
//
// Getters may be const member functions, data member pointers or callables
// taking `const T *`; setters member functions, data member pointers or
// callables taking `(T *, value)`. Registration runs from explicit start-up
// calls: static initialisation order across units is undefined.

#include "platform/core/Colors.h"
#include "platform/core/Exception.h"
#include "platform/vcl/SetOf.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TFiler;
class TReader;
class TControl;
class TWriter;
class TMetaClass;

// ---------------------------------------------------------------------------
// Exceptions

VCL_EXCEPTION(EStreamError, Exception)
VCL_EXCEPTION(EFilerError, EStreamError)
VCL_EXCEPTION(EReadError, EFilerError)
VCL_EXCEPTION(EWriteError, EFilerError)
VCL_EXCEPTION(EClassNotFound, EFilerError)
VCL_EXCEPTION(EInvalidImage, EFilerError)
VCL_EXCEPTION(EComponentError, Exception)

// A component name: a letter of any alphabet or "_" first, then letters,
// digits 0-9 or "_". Scheme names typed by the user follow the same rule.
bool IsValidIdent(const QString &S);
VCL_EXCEPTION(EInvalidOperation, Exception)
VCL_EXCEPTION(EListError, Exception)
VCL_EXCEPTION(EPropertyError, Exception) // an invalid property value or name
VCL_EXCEPTION(EConvertError, Exception)  // a text that is no number, a format that does not fit its arguments

// ---------------------------------------------------------------------------
// Type information

// Run-time kinds of published properties, with the class library's names.
enum TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString
};

enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// Member names of an enumeration type, shared by its enum and set properties.
struct TEnumInfo {
    QString TypeName;
    QStringList Names;                        // by ordinal
    int ordinalOf(const QString &name) const; // case-insensitive, -1 when absent
    int ordinalOf(QLatin1StringView name) const;
};

namespace vcl_detail
{
template <class E> std::shared_ptr<const TEnumInfo> &enumInfoSlot()
{
    static std::shared_ptr<const TEnumInfo> slot;
    return slot;
}
} // namespace vcl_detail

// Names the members of an enumeration type once (at start-up, before the
// properties that use it are published). Idempotent.
template <class E>
const TEnumInfo *registerEnum(const char *typeName, std::initializer_list<const char *> names)
{
    auto &slot = vcl_detail::enumInfoSlot<E>();
    if (!slot) {
        auto info = std::make_shared<TEnumInfo>();
        info->TypeName = QString::fromLatin1(typeName);
        for (const char *n : names)
            info->Names << QString::fromLatin1(n);
        slot = std::move(info);
    }
    return slot.get();
}

template <class E> const TEnumInfo *enumInfo()
{
    return vcl_detail::enumInfoSlot<E>().get();
}

const TEnumInfo *booleanEnumInfo(); // False, True

// Integer values with identifier names (colours, cursors).
struct TIdentMap {
    bool (*toIdent)(std::int64_t value, QString &ident);
    bool (*fromIdent)(const QString &ident, std::int64_t &value);
};
const TIdentMap *colorIdentMap();
const TIdentMap *cursorIdentMap();

// ---------------------------------------------------------------------------
// Cursors (the scheme stores them by identifier when the value has one).

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;

bool CursorToIdent(TCursor cursor, QString &ident);
bool IdentToCursor(const QString &ident, TCursor &cursor);

// ---------------------------------------------------------------------------
// Published properties

// One published property. Only the accessors of the property's kind are set:
// ordinal kinds (integer, Int64, char, enumeration incl. Boolean, set with raw
// bits, colour and cursor) use getOrd/setOrd, floats getFloat/setFloat,
// strings getStr/setStr, owned objects getObj, events getStr/setStr with the
// handler name (empty when none or when the handler has no name).
struct TPropInfo {
    QString Name;
    TTypeKind Kind = tkUnknown;
    TFloatType FloatType = ftDouble;
    const TEnumInfo *Enum = nullptr;      // enumeration and set member names
    const TIdentMap *Idents = nullptr;    // integer identifier names (colour, cursor)
    const TMetaClass *ObjClass = nullptr; // tkClass: the declared class of the owned object
    bool IsBoolean = false;
    bool HasDefault = false;
    std::int64_t Default = 0;
    // Integers: the values a stream may set; the reader refuses others.
    bool HasRange = false;
    std::int64_t MinValue = 0;
    std::int64_t MaxValue = 0;

    std::function<std::int64_t(const TPersistent *)> getOrd;
    std::function<void(TPersistent *, std::int64_t)> setOrd;
    std::function<double(const TPersistent *)> getFloat;
    std::function<void(TPersistent *, double)> setFloat;
    std::function<QString(const TPersistent *)> getStr;
    std::function<void(TPersistent *, const QString &)> setStr;
    std::function<TPersistent *(const TPersistent *)> getObj;
    std::function<void(TPersistent *, TPersistent *)> setObj; // optional (Assign)
    // Stored condition; empty means stored. A constant False is storedNever.
    std::function<bool(const TPersistent *)> stored;
    bool storedNever = false;
    // Strings and floats: an empty text or a zero is written too (the class
    // starts with another value, so leaving it out would bring that back).
    bool WriteEmpty = false;

    bool isOrdinal() const
    {
        return Kind == tkInteger || Kind == tkChar || Kind == tkWChar || Kind == tkEnumeration ||
               Kind == tkSet || Kind == tkInt64;
    }
    bool isString() const
    {
        return Kind == tkString || Kind == tkLString || Kind == tkWString || Kind == tkUString;
    }
    bool hasSetter() const { return setOrd || setFloat || setStr || setObj; }
    bool isStored(const TPersistent *obj) const
    {
        if (storedNever)
            return false;
        return !stored || stored(obj);
    }
};

// ---------------------------------------------------------------------------
// Meta classes

using TComponentFactory = TComponent *(*)(TComponent *AOwner);
using TItemFactory = TCollectionItem *(*)(TCollection *ACollection);
using TPersistentFactory = TPersistent *(*)();

class TMetaClass
{
public:
    TMetaClass(const char *name, const TMetaClass *parent);
    TMetaClass(const TMetaClass &) = delete;
    TMetaClass &operator=(const TMetaClass &) = delete;

    const QString &ClassName() const { return FName; }
    const TMetaClass *ClassParent() const { return FParent; }
    bool InheritsFrom(const TMetaClass *other) const;

    // Factories; null when the class cannot be created that way (abstract).
    TComponentFactory componentFactory = nullptr;
    TItemFactory itemFactory = nullptr;
    TPersistentFactory persistentFactory = nullptr;
    TComponent *CreateComponent(TComponent *AOwner) const; // throws EComponentError without a factory

    // Published properties: the inherited ones in their order, a redeclared one
    // in the place of the one it redeclares, then the class's own new ones.
    const std::vector<const TPropInfo *> &Properties() const;
    const TPropInfo *FindProperty(const QString &name) const; // case-insensitive
    // The class's own declarations (used by TPublisher).
    TPropInfo &declare(TPropInfo info);
    TPropInfo *ownProperty(const QString &name);
    bool propertiesPublished = false;

    // Published method names (event handler names a stream may name).
    void AddMethod(const QString &name);
    bool HasMethod(const QString &name) const; // searched up the class chain

private:
    void buildTable() const;
    QString FName;
    const TMetaClass *FParent;
    std::vector<std::unique_ptr<TPropInfo>> FOwn;
    QStringList FMethods;
    mutable std::vector<const TPropInfo *> FAll;
    mutable QHash<QString, const TPropInfo *> FByName; // lower-cased
    mutable QHash<QString, const TPropInfo *> FByExactName;
    mutable bool FTableValid = false;
    mutable unsigned FTableGeneration = 0;
};

using TClass = const TMetaClass *;
using TPersistentClass = const TMetaClass *;
using TComponentClass = const TMetaClass *;

namespace vcl_detail
{
template <class T> TComponentFactory componentFactoryFor()
{
    if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                  std::is_constructible_v<T, TComponent *>)
        return [](TComponent *owner) -> TComponent * { return new T(owner); }; // owner takes it
    else
        return nullptr;
}
template <class T> TItemFactory itemFactoryFor()
{
    if constexpr (std::is_base_of_v<TCollectionItem, T> && !std::is_abstract_v<T> &&
                  std::is_constructible_v<T, TCollection *>)
        return [](TCollection *c) -> TCollectionItem * { return new T(c); }; // the collection takes it
    else
        return nullptr;
}
template <class T> TPersistentFactory persistentFactoryFor()
{
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        return []() -> TPersistent * { return new T(); };
    else
        return nullptr;
}
} // namespace vcl_detail

// Inside a class body: gives the class its meta class and ClassType().
#define VCL_DECLARE_CLASS(Class, Parent)                                                                     \
public:                                                                                                      \
    using inherited = Parent;                                                                                \
    static const TMetaClass *StaticClass();                                                                  \
    const TMetaClass *ClassType() const override                                                             \
    {                                                                                                        \
        return Class::StaticClass();                                                                         \
    }                                                                                                        \
                                                                                                             \
private:

// In the class's .cpp file.
#define VCL_IMPLEMENT_CLASS(Class)                                                                           \
    const TMetaClass *Class::StaticClass()                                                                   \
    {                                                                                                        \
        static TMetaClass *mc = [] {                                                                         \
            static TMetaClass m(#Class, Class::inherited::StaticClass());                                    \
            m.componentFactory = vcl_detail::componentFactoryFor<Class>();                                   \
            m.itemFactory = vcl_detail::itemFactoryFor<Class>();                                             \
            m.persistentFactory = vcl_detail::persistentFactoryFor<Class>();                                 \
            return &m;                                                                                       \
        }();                                                                                                 \
        return mc;                                                                                           \
    }

// ---------------------------------------------------------------------------
// Class registry (streamable classes by name)

void RegisterClass(TClass cls);
// Names a handler the class publishes; a stream may name it as an event value.
void PublishMethod(TClass cls, const QString &name);
void RegisterClasses(std::initializer_list<TClass> classes);
// Streams naming Alias create cls (a class that took over a stored name).
void RegisterClassAlias(TClass cls, const QString &Alias);
void UnRegisterClass(TClass cls);
TClass GetClass(const QString &name);  // null when not registered (case-insensitive)
TClass FindClass(const QString &name); // throws EClassNotFound "Class %s not found"
// Every registered class once, sorted by name.
QList<TClass> RegisteredClasses();

// ---------------------------------------------------------------------------
// TPersistent

class TPersistent
{
public:
    TPersistent() = default;
    TPersistent(const TPersistent &) = delete;
    TPersistent &operator=(const TPersistent &) = delete;
    virtual ~TPersistent();

    static const TMetaClass *StaticClass();
    virtual const TMetaClass *ClassType() const { return StaticClass(); }
    QString ClassName() const { return ClassType()->ClassName(); }
    bool InheritsFrom(TClass cls) const { return ClassType()->InheritsFrom(cls); }

    // Copies Source; the base asks Source->AssignTo, which raises
    // EPropertyError "Cannot assign a %s to a %s".
    virtual void Assign(const TPersistent *Source);
    // Defined (custom-written) stream properties, after the published ones.
    virtual void DefineProperties(TFiler *Filer);
    virtual QString GetNamePath() const { return ClassName(); }

protected:
    virtual void AssignTo(TPersistent *Dest) const;
};

// ---------------------------------------------------------------------------
// TComponent

enum TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSetOf<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

using TGetChildProc = std::function<void(TComponent *Child)>;

class TComponent : public TPersistent
{
public:
    // The owner, when given, takes ownership: it destroys its components
    // (last first) when destroyed. A component without owner belongs to
    // whoever created it (hold it in a std::unique_ptr). A class whose owned
    // components call back into it while dying calls DestroyComponents() in
    // its own destructor, while its parts still exist.
    explicit TComponent(TComponent *AOwner);
    ~TComponent() override;

    static const TMetaClass *StaticClass();
    const TMetaClass *ClassType() const override { return StaticClass(); }

    TComponent *Owner() const { return FOwner; }
    const QString &Name() const { return FName; }
    // Checks the identifier and the owner's other names ("A component named
    // %s already exists", "'%s' is not a valid component name").
    virtual void SetName(const QString &NewName);
    std::intptr_t Tag() const { return FTag; }
    void SetTag(std::intptr_t v) { FTag = v; }

    int ComponentCount() const { return int(FComponents.size()); }
    TComponent *Components(int Index) const { return FComponents.at(std::size_t(Index)).get(); }
    int ComponentIndex() const;
    TComponent *FindComponent(const QString &AName) const; // case-insensitive, null when absent

    // Ownership moves between owners.
    void InsertComponent(std::unique_ptr<TComponent> AComponent);
    std::unique_ptr<TComponent> RemoveComponent(TComponent *AComponent);
    // The same for many at once, in one pass over the list (one by one, each
    // costs a pass): the others keep their order; those not owned here are
    // skipped. Returned in the order given.
    std::vector<std::unique_ptr<TComponent>> RemoveComponents(const std::vector<TComponent *> &List);
    void DestroyComponents();
    // Destroys this component through its owner; an unowned one must be freed
    // by its holder instead (throws EInvalidOperation).
    void Free();

    TComponentState ComponentState() const { return FComponentState; }
    bool IsLoading() const { return FComponentState.contains(csLoading); }
    bool IsDestroying() const { return FComponentState.contains(csDestroying); }
    bool IsDesigning() const { return FComponentState.contains(csDesigning); }
    void SetDesigning(bool Value, bool SetChildren = true);

    // Called once for every object read from a stream, after the whole tree
    // is read; the base clears csLoading.
    virtual void Loaded();
    virtual void Notification(TComponent *AComponent, TOperation Operation);
    void FreeNotification(TComponent *AComponent);
    void RemoveFreeNotification(TComponent *AComponent);

    // Streaming hooks.
    virtual void GetChildren(const TGetChildProc &Proc, TComponent *Root);
    // Whether a stream may give this component a child of the class; a class
    // refused is treated as an unknown class.
    virtual bool AcceptsStreamChild(TClass) const { return true; }
    virtual TComponent *GetChildOwner() { return nullptr; }
    virtual TComponent *GetChildParent() { return this; }
    virtual bool HasParent() const { return false; }
    virtual TComponent *GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent *Value);
    virtual void ReadState(TReader *Reader);
    virtual void WriteState(TWriter *Writer);
    QString GetNamePath() const override { return FName; }

    // A token that turns null when this component is destroyed (see TGuard).
    const std::shared_ptr<TComponent *> &lifeToken() const;

protected:
    void SetComponentState(TComponentState s) { FComponentState = s; }
    void IncludeState(TComponentStateItem i) { FComponentState.include(i); }
    void ExcludeState(TComponentStateItem i) { FComponentState.exclude(i); }
    virtual void ValidateRename(TComponent *AComponent, const QString &CurName, const QString &NewName);

private:
    friend class TReader;
    friend class TWriter;
    friend void FreeControls(const std::vector<TControl *> &Controls);
    void insertOwned(TComponent *c);
    void renameIndex(TComponent *c, const QString &oldName, const QString &newName);

    TComponent *FOwner = nullptr;
    QString FName;
    std::intptr_t FTag = 0;
    TComponentState FComponentState;
    std::vector<std::unique_ptr<TComponent>> FComponents;
    QHash<QString, TComponent *> FNameIndex; // lower-cased names of owned components
    std::vector<TComponent *> FFreeNotifies;
    mutable std::shared_ptr<TComponent *> FLifeToken;
};

// A reference that becomes null when its component is destroyed (undo
// records, pending operations).
template <class T> class TGuard
{
public:
    TGuard() = default;
    TGuard(T *p) : FPtr(p), FToken(p ? p->lifeToken() : nullptr) {}
    T *get() const { return FToken && *FToken ? FPtr : nullptr; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T *FPtr = nullptr;
    std::shared_ptr<TComponent *> FToken;
};

// ---------------------------------------------------------------------------
// Collections

class TCollectionItem : public TPersistent
{
public:
    explicit TCollectionItem(TCollection *Collection);
    ~TCollectionItem() override;
    static const TMetaClass *StaticClass();
    const TMetaClass *ClassType() const override { return StaticClass(); }
    TCollection *Collection() const { return FCollection; }
    int Index() const;
    // Takes the item out of its collection and destroys it.
    void Free();

private:
    friend class TCollection;
    TCollection *FCollection = nullptr;
};

class TCollection : public TPersistent
{
public:
    explicit TCollection(TClass ItemClass);
    ~TCollection() override;
    static const TMetaClass *StaticClass();
    const TMetaClass *ClassType() const override { return StaticClass(); }

    TClass ItemClass() const { return FItemClass; }
    int Count() const { return int(FItems.size()); }
    TCollectionItem *Items(int Index) const { return FItems.at(std::size_t(Index)).get(); }
    TCollectionItem *Add(); // a new item of ItemClass
    void Clear();
    void Delete(int Index);
    void Assign(const TPersistent *Source) override;

protected:
    virtual void Update(TCollectionItem *Item) { (void)Item; }

private:
    friend class TCollectionItem;
    TClass FItemClass;
    std::vector<std::unique_ptr<TCollectionItem>> FItems;
};

// ---------------------------------------------------------------------------
// Property access by table (inspector, undo snapshots, dotted paths)

// "Font.Name" style lookup: the object holding the last step and its property.
struct TPropPath {
    TPersistent *Instance = nullptr;
    const TPropInfo *Info = nullptr;
};
TPropPath FindPropPath(TPersistent *Instance, const QString &Path);

// Value of an ordinal, float, string or event property as a QVariant
// (qlonglong, double, QString); an owned object is not a value (invalid).
QVariant GetPropValue(const TPersistent *Instance, const TPropInfo &Info);
// Whether an ordinal value is one the property can hold and the stream can
// read back: an enumeration one of its members, a ranged integer within its
// range (an Integer as its signed 32-bit twin). Other ordinals: always.
bool PropOrdInRange(const TPropInfo &Info, std::int64_t Value);
// Sets from a QVariant; enumerations and sets also accept member names
// (a set as "[a, b]"), colours and cursors their identifiers. A value
// PropOrdInRange refuses raises EPropertyError and leaves the property.
void SetPropValue(TPersistent *Instance, const TPropInfo &Info, const QVariant &Value);
// Whether the writer would write it: has a setter or is an object, stored
// condition holds and the value differs from its default.
bool IsPropertyWritten(const TPersistent *Instance, const TPropInfo &Info);
// Copies every published, stored property (objects by Assign) from Source to
// Dest; of two classes, those both publish under one name and type.
// Properties named in Except are left as they are.
void CopyPublishedProperties(const TPersistent *Source, TPersistent *Dest, const QStringList &Except = {});

// Names of a set value "[a, b]" and back; throws EPropertyError on unknown names.
QString SetToString(const TEnumInfo &info, std::uint32_t bits, bool brackets = true);
std::uint32_t StringToSet(const TEnumInfo &info, const QString &text);

// ---------------------------------------------------------------------------
// Publishing properties

namespace vcl_detail
{
template <class T, class G> auto callGet(const G &get, const T *obj)
{
    if constexpr (std::is_member_object_pointer_v<G>)
        return obj->*get;
    else
        return std::invoke(get, obj);
}
template <class T, class S, class V> void callSet(const S &set, T *obj, V &&value)
{
    if constexpr (std::is_member_object_pointer_v<S>)
        obj->*set = std::forward<V>(value);
    else
        std::invoke(set, obj, std::forward<V>(value));
}
template <class T> const T *down(const TPersistent *p)
{
    return static_cast<const T *>(p);
}
template <class T> T *down(TPersistent *p)
{
    return static_cast<T *>(p);
}
} // namespace vcl_detail

// Chained settings of a just-declared property.
class TPropBuilder
{
public:
    explicit TPropBuilder(TPropInfo &info) : FInfo(info) {}
    TPropBuilder &defaultValue(std::int64_t v)
    {
        FInfo.HasDefault = true;
        FInfo.Default = v;
        return *this;
    }
    template <class E> TPropBuilder &defaultSet(TSetOf<E> v) { return defaultValue(std::int64_t(v.toInt())); }
    TPropBuilder &noDefault()
    {
        FInfo.HasDefault = false;
        return *this;
    }
    TPropBuilder &range(std::int64_t lo, std::int64_t hi)
    {
        FInfo.HasRange = true;
        FInfo.MinValue = lo;
        FInfo.MaxValue = hi;
        return *this;
    }
    TPropBuilder &notStored()
    {
        FInfo.storedNever = true;
        FInfo.stored = nullptr;
        return *this;
    }
    TPropBuilder &storedAlways()
    {
        FInfo.storedNever = false;
        FInfo.stored = nullptr;
        return *this;
    }
    TPropBuilder &writeEmpty()
    {
        FInfo.WriteEmpty = true;
        return *this;
    }
    template <class T, class P> TPropBuilder &storedIf(P pred)
    {
        FInfo.storedNever = false;
        FInfo.stored = [pred](const TPersistent *o) {
            return bool(std::invoke(pred, vcl_detail::down<T>(o)));
        };
        return *this;
    }
    TPropInfo &info() { return FInfo; }

private:
    TPropInfo &FInfo;
};

// Declares the published properties of T in declaration order.
template <class T> class TPublisher
{
public:
    explicit TPublisher(TMetaClass &mc) : FClass(mc) {}

    // Any integer type (int, short, std::int64_t: Int64 beyond 32 bits).
    template <class G, class S = std::nullptr_t>
    TPropBuilder integer(const char *name, G getter, S setter = nullptr)
    {
        using V = std::decay_t<decltype(vcl_detail::callGet<T>(getter, static_cast<const T *>(nullptr)))>;
        static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "integer() needs an integer getter");
        TPropInfo i = base(name, sizeof(V) > 4 ? tkInt64 : tkInteger);
        ordAccess(i, getter, setter);
        return declare(std::move(i));
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder color(const char *name, G getter, S setter = nullptr)
    {
        TPropBuilder b = integer(name, getter, setter);
        b.info().Idents = colorIdentMap();
        return b;
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder cursor(const char *name, G getter, S setter = nullptr)
    {
        TPropBuilder b = integer(name, getter, setter);
        b.info().Idents = cursorIdentMap();
        return b;
    }
    // An enumeration named by registerEnum<E>() first.
    template <class G, class S = std::nullptr_t>
    TPropBuilder enumeration(const char *name, G getter, S setter = nullptr)
    {
        using E = std::decay_t<decltype(vcl_detail::callGet<T>(getter, static_cast<const T *>(nullptr)))>;
        static_assert(std::is_enum_v<E>, "enumeration() needs an enum getter");
        TPropInfo i = base(name, tkEnumeration);
        i.Enum = enumInfo<E>();
        Q_ASSERT_X(i.Enum, name, "registerEnum<E>() first");
        i.getOrd = [getter](const TPersistent *o) {
            return std::int64_t(vcl_detail::callGet<T>(getter, vcl_detail::down<T>(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            i.setOrd = [setter](TPersistent *o, std::int64_t v) {
                vcl_detail::callSet(setter, vcl_detail::down<T>(o), E(v));
            };
        return declare(std::move(i));
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder boolean(const char *name, G getter, S setter = nullptr)
    {
        TPropInfo i = base(name, tkEnumeration);
        i.Enum = booleanEnumInfo();
        i.IsBoolean = true;
        i.getOrd = [getter](const TPersistent *o) {
            return std::int64_t(bool(vcl_detail::callGet<T>(getter, vcl_detail::down<T>(o))) ? 1 : 0);
        };
        if constexpr (!std::is_null_pointer_v<S>)
            i.setOrd = [setter](TPersistent *o, std::int64_t v) {
                vcl_detail::callSet(setter, vcl_detail::down<T>(o), v != 0);
            };
        return declare(std::move(i));
    }
    // A TSetOf<E> property; E named by registerEnum<E>() first.
    template <class G, class S = std::nullptr_t>
    TPropBuilder set(const char *name, G getter, S setter = nullptr)
    {
        using SetT = std::decay_t<decltype(vcl_detail::callGet<T>(getter, static_cast<const T *>(nullptr)))>;
        TPropInfo i = base(name, tkSet);
        i.Enum = enumInfoOfSet(static_cast<SetT *>(nullptr));
        Q_ASSERT_X(i.Enum, name, "registerEnum<E>() first");
        i.getOrd = [getter](const TPersistent *o) {
            return std::int64_t(vcl_detail::callGet<T>(getter, vcl_detail::down<T>(o)).toInt());
        };
        if constexpr (!std::is_null_pointer_v<S>)
            i.setOrd = [setter](TPersistent *o, std::int64_t v) {
                vcl_detail::callSet(setter, vcl_detail::down<T>(o), SetT::fromInt(std::uint32_t(v)));
            };
        return declare(std::move(i));
    }
    // A QChar property.
    template <class G, class S = std::nullptr_t>
    TPropBuilder character(const char *name, G getter, S setter = nullptr)
    {
        TPropInfo i = base(name, tkWChar);
        i.getOrd = [getter](const TPersistent *o) {
            return std::int64_t(QChar(vcl_detail::callGet<T>(getter, vcl_detail::down<T>(o))).unicode());
        };
        if constexpr (!std::is_null_pointer_v<S>)
            i.setOrd = [setter](TPersistent *o, std::int64_t v) {
                vcl_detail::callSet(setter, vcl_detail::down<T>(o), QChar(char16_t(v)));
            };
        return declare(std::move(i));
    }
    // Double by default; ftSingle writes vaSingle, ftCurr vaCurrency.
    template <class G, class S = std::nullptr_t>
    TPropBuilder floating(const char *name, G getter, S setter = nullptr, TFloatType type = ftDouble)
    {
        using V = std::decay_t<decltype(vcl_detail::callGet<T>(getter, static_cast<const T *>(nullptr)))>;
        TPropInfo i = base(name, tkFloat);
        i.FloatType = type;
        i.getFloat = [getter](const TPersistent *o) {
            return double(vcl_detail::callGet<T>(getter, vcl_detail::down<T>(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            i.setFloat = [setter](TPersistent *o, double v) {
                vcl_detail::callSet(setter, vcl_detail::down<T>(o), V(v));
            };
        return declare(std::move(i));
    }
    template <class G, class S = std::nullptr_t>
    TPropBuilder string(const char *name, G getter, S setter = nullptr)
    {
        TPropInfo i = base(name, tkUString);
        i.getStr = [getter](const TPersistent *o) {
            return QString(vcl_detail::callGet<T>(getter, vcl_detail::down<T>(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            i.setStr = [setter](TPersistent *o, const QString &v) {
                vcl_detail::callSet(setter, vcl_detail::down<T>(o), v);
            };
        return declare(std::move(i));
    }
    // An owned object (TFont, a nested TPersistent, a TCollection); its own
    // properties are streamed as "Name.Prop". The setter, when given, assigns.
    template <class G, class S = std::nullptr_t>
    TPropBuilder object(const char *name, G getter, S setter = nullptr)
    {
        using P = std::remove_cv_t<std::remove_pointer_t<
            std::decay_t<decltype(vcl_detail::callGet<T>(getter, static_cast<const T *>(nullptr)))>>>;
        static_assert(std::is_base_of_v<TPersistent, P>, "object() needs a TPersistent getter");
        TPropInfo i = base(name, tkClass);
        i.ObjClass = P::StaticClass();
        i.getObj = [getter](const TPersistent *o) -> TPersistent * {
            return const_cast<P *>(vcl_detail::callGet<T>(getter, vcl_detail::down<T>(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            i.setObj = [setter](TPersistent *o, TPersistent *v) {
                vcl_detail::callSet(setter, vcl_detail::down<T>(o), static_cast<P *>(v));
            };
        return declare(std::move(i));
    }
    // An event, streamed by the name of its handler. The getter gives the
    // handler's name (empty when none or when the handler has no name); the
    // setter receives a name the root class publishes (TMetaClass::AddMethod).
    template <class G, class S = std::nullptr_t>
    TPropBuilder event(const char *name, G getter, S setter = nullptr)
    {
        TPropInfo i = base(name, tkMethod);
        i.getStr = [getter](const TPersistent *o) {
            return QString(vcl_detail::callGet<T>(getter, vcl_detail::down<T>(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            i.setStr = [setter](TPersistent *o, const QString &v) {
                vcl_detail::callSet(setter, vcl_detail::down<T>(o), v);
            };
        return declare(std::move(i));
    }
    // Redeclares an inherited property in its place: the copy can take another
    // default or stored condition.
    TPropBuilder redeclare(const char *name);
    // Redeclares with new accessors (a descendant's own setter), same kind.
    template <class G, class S = std::nullptr_t>
    TPropBuilder redeclareInteger(const char *name, G getter, S setter = nullptr)
    {
        TPropBuilder b = redeclare(name);
        ordAccess(b.info(), getter, setter);
        return b;
    }

private:
    template <class SetT> static const TEnumInfo *enumInfoOfSet(SetT *) { return nullptr; }
    template <class E> static const TEnumInfo *enumInfoOfSet(TSetOf<E> *) { return enumInfo<E>(); }

    TPropInfo base(const char *name, TTypeKind kind)
    {
        TPropInfo i;
        i.Name = QString::fromLatin1(name);
        i.Kind = kind;
        return i;
    }
    template <class G, class S> void ordAccess(TPropInfo &i, G getter, S setter)
    {
        i.getOrd = [getter](const TPersistent *o) {
            return std::int64_t(vcl_detail::callGet<T>(getter, vcl_detail::down<T>(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            i.setOrd = [setter](TPersistent *o, std::int64_t v) {
                using Arg =
                    std::decay_t<decltype(vcl_detail::callGet<T>(getter, static_cast<const T *>(nullptr)))>;
                vcl_detail::callSet(setter, vcl_detail::down<T>(o), Arg(v));
            };
    }
    TPropBuilder declare(TPropInfo i) { return TPropBuilder(FClass.declare(std::move(i))); }

    TMetaClass &FClass;
};

TPropInfo &redeclareProperty(TMetaClass &mc, const QString &name); // throws when no ancestor has it

template <class T> TPropBuilder TPublisher<T>::redeclare(const char *name)
{
    return TPropBuilder(redeclareProperty(FClass, QString::fromLatin1(name)));
}

// Runs fill once per class (later calls do nothing), so a unit's register
// function may be called more than once.
template <class T> void publishProperties(const std::function<void(TPublisher<T> &)> &fill)
{
    auto *mc = const_cast<TMetaClass *>(T::StaticClass());
    if (mc->propertiesPublished)
        return;
    mc->propertiesPublished = true;
    TPublisher<T> p(*mc);
    fill(p);
}

// What TComponent::ReadState / WriteState do (Streaming.cpp): read or write
// the component's properties, defined properties and children.
void readComponentData(TReader *Reader, TComponent *Instance);
void writeComponentData(TWriter *Writer, TComponent *Instance);

// The classes of this unit (TPersistent, TComponent, TCollection, ...).
void registerClassesUnit();
