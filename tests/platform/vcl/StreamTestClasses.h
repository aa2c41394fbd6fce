/*
 * Defines small persistent and component classes whose properties go through the stream code, and
 * the function that publishes them. A test has to call registerStreamTestClasses first, because
 * the property tables, enum names and class names are entered there and not by the class
 * definitions. The published table then drives the plain properties, while DefineProperties adds
 * data that has no table entry. TTestRoot acts as the root of a stream: it reports the components
 * it owns as children, and the Loaded counters show how often an object was told that loading is
 * done.
 */
#pragma once

// Small streamable classes covering every kind of property, for the stream
// tests. Each test is one translation unit, so the definitions live here.

#include "platform/vcl/Streaming.h"

#include <QStringList>

#include <vector>

// No enumerator has an explicit value, so ordinals run from 0 in this order, and the name lists in
// registerStreamTestClasses have to keep it.
enum TTestShape { tsCircle, tsSquare, tsTriangle };
enum TTestOption { toBold, toFramed, toHidden, toMarked };
using TTestOptions = TSetOf<TTestOption>;

class TTestFont : public TPersistent
{
    VCL_DECLARE_CLASS(TTestFont, TPersistent)
public:
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    TTestOptions Style;
    void Assign(const TPersistent *Source) override;
};

class TTestEntry : public TCollectionItem
{
    VCL_DECLARE_CLASS(TTestEntry, TCollectionItem)
public:
    explicit TTestEntry(TCollection *c) : TCollectionItem(c) {}
    QString Caption;
    int Value = 0;
};

class TTestItem : public TComponent
{
    VCL_DECLARE_CLASS(TTestItem, TComponent)
public:
    explicit TTestItem(TComponent *AOwner);

    int Level = 4;
    int KadrX = 0;
    QString Text;
    TColor Color = clWindow;
    // Starts away from the crDefault that is published as its default, so a new item has a Cursor
    // that counts as changed.
    TCursor Cursor = 999;
    TTestShape Shape = tsCircle;
    TTestOptions Options;
    bool Shown = true;
    double Ratio = 0;
    float Thin = 0;
    double Money = 0;
    std::int64_t Big = 0;
    QChar Letter = u'a';
    QString Hidden;
    QString Handler;
    std::vector<int> Points;
    QByteArray Blob;
    int loadedCount = 0;

    // The item keeps ownership of the font and the collection; the pointers are good only while it
    // lives.
    TTestFont *Font() const { return FFont.get(); }
    TCollection *Entries() const { return FEntries.get(); }
    void DefineProperties(TFiler *Filer) override;
    void Loaded() override;

private:
    std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
    std::unique_ptr<TCollection> FEntries;
};

// A descendant that redeclares Text (not stored) and Level (another default).
class TTestBigItem : public TTestItem
{
    VCL_DECLARE_CLASS(TTestBigItem, TTestItem)
public:
    using TTestItem::TTestItem;
    int Extra = 0;
};

class TTestRoot : public TComponent
{
    VCL_DECLARE_CLASS(TTestRoot, TComponent)
public:
    explicit TTestRoot(TComponent *AOwner) : TComponent(AOwner) {}
    QString Caption;
    int HorzRange = 0;
    int loadedCount = 0;
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override;
    void DefineProperties(TFiler *Filer) override;
    void Loaded() override;
    std::vector<TTestItem *> items() const;
};

void registerStreamTestClasses();

// ---------------------------------------------------------------------------

VCL_IMPLEMENT_CLASS(TTestFont)
VCL_IMPLEMENT_CLASS(TTestEntry)
VCL_IMPLEMENT_CLASS(TTestItem)
VCL_IMPLEMENT_CLASS(TTestBigItem)
VCL_IMPLEMENT_CLASS(TTestRoot)

inline void TTestFont::Assign(const TPersistent *Source)
{
    // A null Source, or one of another class, fails the cast and is left to the base class.
    if (auto *f = dynamic_cast<const TTestFont *>(Source)) {
        Name = f->Name;
        Size = f->Size;
        Style = f->Style;
        return;
    }
    TPersistent::Assign(Source);
}

inline TTestItem::TTestItem(TComponent *AOwner)
    : TComponent(AOwner), FEntries(std::make_unique<TCollection>(TTestEntry::StaticClass()))
{
}

inline void TTestItem::DefineProperties(TFiler *Filer)
{
    TComponent::DefineProperties(Filer);
    Filer->DefineProperty(
        QStringLiteral("Points"),
        [this](TReader *r) {
            // Clearing first makes a second read replace the points instead of appending to them.
            Points.clear();
            r->ReadListBegin();
            while (!r->EndOfList())
                Points.push_back(r->ReadInteger());
            r->ReadListEnd();
        },
        [this](TWriter *w) {
            // No count is written: for points 3 and 5 the stream holds list begin, 3, 5, list end,
            // and the reader loops until the end mark.
            w->WriteListBegin();
            for (int p : Points)
                w->WriteInteger(p);
            w->WriteListEnd();
        },
        !Points.empty());
    Filer->DefineBinaryProperty(
        QStringLiteral("Blob"),
        [this](TStream *s) {
            // This stream holds the blob alone, so its size is the length to allocate before
            // reading.
            Blob.resize(qsizetype(s->Size()));
            s->ReadBuffer(Blob.data(), Blob.size());
        },
        [this](TStream *s) { s->WriteBytes(Blob); }, !Blob.isEmpty());
}

inline void TTestItem::Loaded()
{
    TComponent::Loaded();
    ++loadedCount;
}

inline void TTestRoot::GetChildren(const TGetChildProc &Proc, TComponent *Root)
{
    // The components listed here are owned by this object, so the check passes only if Root is
    // this object; another Root gets no children.
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i)->Owner() == Root)
            Proc(Components(i));
}

// The reader must take the integer off the stream even though it is dropped, or the next property
// would be read from the wrong position. HorzRange keeps its old value through a load.
inline void TTestRoot::DefineProperties(TFiler *Filer)
{
    TComponent::DefineProperties(Filer);
    // Written always, read and dropped.
    Filer->DefineProperty(
        QStringLiteral("HorzRange"), [](TReader *r) { r->ReadInteger(); },
        [this](TWriter *w) { w->WriteInteger(HorzRange); }, true);
}

inline void TTestRoot::Loaded()
{
    TComponent::Loaded();
    ++loadedCount;
}

// Returns owned TTestItem objects, TTestBigItem included, in component order. The pointers stay
// owned by the root.
inline std::vector<TTestItem *> TTestRoot::items() const
{
    std::vector<TTestItem *> r;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *it = dynamic_cast<TTestItem *>(Components(i)))
            r.push_back(it);
    return r;
}

inline void registerStreamTestClasses()
{
    registerEnum<TTestShape>("TTestShape", {"tsCircle", "tsSquare", "tsTriangle"});
    registerEnum<TTestOption>("TTestOption", {"toBold", "toFramed", "toHidden", "toMarked"});
    publishProperties<TTestFont>([](TPublisher<TTestFont> &p) {
        p.string("Name", &TTestFont::Name, &TTestFont::Name);
        // The default has to equal the field's initial value: a Size of 8 is not written, and a
        // newly loaded font simply keeps the 8 it began with.
        p.integer("Size", &TTestFont::Size, &TTestFont::Size).defaultValue(8);
        p.set("Style", &TTestFont::Style, &TTestFont::Style).defaultSet(TTestOptions{});
    });
    publishProperties<TTestEntry>([](TPublisher<TTestEntry> &p) {
        p.string("Caption", &TTestEntry::Caption, &TTestEntry::Caption);
        p.integer("Value", &TTestEntry::Value, &TTestEntry::Value).defaultValue(0);
    });
    publishProperties<TTestItem>([](TPublisher<TTestItem> &p) {
        p.integer("Level", &TTestItem::Level, &TTestItem::Level).defaultValue(4);
        p.integer("KadrX", &TTestItem::KadrX, &TTestItem::KadrX);
        p.string("Text", &TTestItem::Text, &TTestItem::Text);
        p.color("Color", &TTestItem::Color, &TTestItem::Color).defaultValue(clWindow);
        p.cursor("Cursor", &TTestItem::Cursor, &TTestItem::Cursor).defaultValue(crDefault);
        p.enumeration("Shape", &TTestItem::Shape, &TTestItem::Shape).defaultValue(tsCircle);
        p.set("Options", &TTestItem::Options, &TTestItem::Options).defaultSet(TTestOptions{});
        p.boolean("Shown", &TTestItem::Shown, &TTestItem::Shown).defaultValue(true);
        p.floating("Ratio", &TTestItem::Ratio, &TTestItem::Ratio);
        p.floating("Thin", &TTestItem::Thin, &TTestItem::Thin, ftSingle);
        p.floating("Money", &TTestItem::Money, &TTestItem::Money, ftCurr);
        p.integer("Big", &TTestItem::Big, &TTestItem::Big).defaultValue(0);
        p.character("Letter", &TTestItem::Letter, &TTestItem::Letter).defaultValue('a');
        p.string("Hidden", &TTestItem::Hidden, &TTestItem::Hidden).notStored();
        p.object("Font", &TTestItem::Font);
        p.object("Entries", &TTestItem::Entries);
        p.event("OnClick", &TTestItem::Handler, &TTestItem::Handler);
        // Has no setter, so it can be read but not streamed; a Level of 4 gives 8.
        p.integer("Twice", [](const TTestItem *t) { return t->Level * 2; });
    });
    publishProperties<TTestBigItem>([](TPublisher<TTestBigItem> &p) {
        p.integer("Extra", &TTestBigItem::Extra, &TTestBigItem::Extra);
        p.redeclare("Text").notStored();
        // The inherited initializer still sets Level to 4, so a fresh TTestBigItem differs from
        // this default and has its Level written, unlike a fresh TTestItem.
        p.redeclare("Level").defaultValue(5);
    });
    publishProperties<TTestRoot>(
        [](TPublisher<TTestRoot> &p) { p.string("Caption", &TTestRoot::Caption, &TTestRoot::Caption); });
    PublishMethod(TTestRoot::StaticClass(), QStringLiteral("RootClick"));
    RegisterClasses({TTestItem::StaticClass(), TTestBigItem::StaticClass(), TTestRoot::StaticClass()});
}
