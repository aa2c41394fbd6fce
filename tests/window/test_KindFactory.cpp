// The palette's factory against the program's own start-up registrations:
// every element tag the program names places an element of its own class
// and tag, which the scheme stream writes under its class name and reads
// back as the same kind (map-bound elements come from the map, never from
// the stream); codes of no class give none.

#include "window/UnitInit.h"
#include "editor/MScrBx.h"
#include "editor/MouseEdit.h"
#include "elements/model/MyComp.h"
#include "elements/model/MyControl_Stream.h"
#include "elements/model/Sys_Obj_Utl.h"
#include "gis/GISComp.h"
#include "platform/core/AnsiText.h"
#include "platform/vcl/ClassCast.h"
#include "platform/vcl/Controls.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

QByteArray writeScheme(TMSB *box)
{
    TMyMemoryStream s;
    s.MyWriteComponentRes(QStringLiteral("TMSB"), box);
    return s.Bytes();
}

QString schemeText(const QByteArray &bytes)
{
    TMemoryStream in, text;
    in.SetBytes(bytes);
    ObjectResourceToText(&in, &text);
    return fromAnsi(text.Bytes());
}

struct PlacedKind {
    int Tag;
    QString Name, ClassName;
    int Kind;
    bool MapBound;
};

} // namespace

TEST(KindFactory, EveryElementTagPlacesItsKindWhichStreamsBack)
{
    initializeUnits();
    auto box = std::make_unique<TMSB>(nullptr);
    box->resize(1200, 900);
    TMouseEdit edit(box.get());
    // The picture element asks for a file; it is placed without one.
    edit.ChoosePicture = [] { return QStringLiteral("none.bmp"); };
    const std::vector<TPoint> polyline{{0, 0}, {60, 0}, {60, 30}};
    std::vector<PlacedKind> placed;
    for (const TKindMapEntry &entry : ElementTagMap) {
        const int tag = entry.Value;
        SCOPED_TRACE(tag);
        TClass cls = GetClassByKind(tag);
        if (tag == 245) {
            // A tag of the captions only: no kind of its own.
            EXPECT_EQ(cls, nullptr);
            continue;
        }
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(ClassNameByKind(tag), cls->ClassName());
        PaletteChoice.tbElement = tag;
        const int n = int(placed.size());
        TMyControl *e = edit.sb_Click(20 + 100 * (n % 10), 20 + 100 * (n / 10), &polyline);
        PaletteChoice.tbElement = 0;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ClassName(), cls->ClassName());
        EXPECT_EQ(e->MyTag_(), tag);
        e->SetName(QStringLiteral("K%1").arg(tag));
        placed.push_back({tag, e->Name(), e->ClassName(), e->MyKind(), IsGISBound(e)});
    }
    ASSERT_GT(placed.size(), 50u);

    const QByteArray saved = writeScheme(box.get());
    const QString text = schemeText(saved);
    auto back = std::make_unique<TMSB>(nullptr);
    TMyMemoryStream in;
    in.SetBytes(saved);
    in.MyReadComponentRes(back.get());
    for (const PlacedKind &p : placed) {
        SCOPED_TRACE(p.Tag);
        EXPECT_EQ(text.contains(QStringLiteral("object %1: %2").arg(p.Name, p.ClassName)), !p.MapBound);
        auto *e = dynamic_cast<TMyControl *>(back->FindComponent(p.Name));
        if (p.MapBound) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ClassName(), p.ClassName);
        EXPECT_EQ(e->MyTag_(), p.Tag);
        EXPECT_EQ(e->MyKind(), p.Kind);
    }
    EXPECT_EQ(writeScheme(back.get()), saved);
}

TEST(KindFactory, CodesOfNoKindGiveNoClass)
{
    initializeUnits();
    // 21 is a variety of the line (kind 20), 233 and 245 name no element of
    // their own, 800 is the banner, which is not on the palette.
    for (int code : {0, 21, 233, 245, 800, 999, -1}) {
        EXPECT_EQ(GetClassByKind(code), nullptr) << code;
        EXPECT_TRUE(ClassNameByKind(code).isEmpty()) << code;
    }
}

// The reader and the canvas cast elements by the class table: for every
// class the program registers the answer is the language's own.
TEST(KindFactory, ClassTableCastsAsTheLanguage)
{
    initializeUnits();
    for (TClass cls : RegisteredClasses()) {
        if (!cls->componentFactory)
            continue;
        std::unique_ptr<TComponent> c(cls->CreateComponent(nullptr));
        const QString name = cls->ClassName();
        EXPECT_EQ(ClassCast<TWinControl>(c.get()), dynamic_cast<TWinControl *>(c.get())) << name.toStdString();
        EXPECT_EQ(ClassCast<TControl>(c.get()), dynamic_cast<TControl *>(c.get())) << name.toStdString();
        EXPECT_EQ(ClassCast<TMyControl>(c.get()), dynamic_cast<TMyControl *>(c.get())) << name.toStdString();
        EXPECT_EQ(ClassCast<TMyComponent>(c.get()), dynamic_cast<TMyComponent *>(c.get())) << name.toStdString();
    }
    EXPECT_EQ(ClassCast<TControl>(nullptr), nullptr);
}
