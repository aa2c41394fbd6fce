// Stored properties of the element base chain through the scheme stream:
// what is written, what comes back, and that an unchanged scheme is written
// back byte for byte.

#include "ElementTestSupport.h"

#include "editor/MScrBx.h"
#include "elements/model/MyControl_Stream.h"

#include <gtest/gtest.h>

namespace
{

// A scheme root that writes the elements it owns, in creation order.
class TTestScheme : public TMSB
{
    // Gives the class the type information that RegisterClass in SetUp and ClassName in the text
    // test rely on.
    VCL_DECLARE_CLASS(TTestScheme, TMSB)
public:
    explicit TTestScheme(TComponent *owner) : TMSB(owner) {}
    void GetChildren(const TGetChildProc &Proc, TComponent *Root) override
    {
        // Components(i) are owned by this object, so the owner test passes only when this scheme
        // is itself the root being written. Keeping creation order is what lets a second write
        // repeat the first.
        for (int i = 0; i < ComponentCount(); ++i)
            if (Components(i)->Owner() == Root)
                Proc(Components(i));
    }
};
VCL_IMPLEMENT_CLASS(TTestScheme)

class ElementStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reader creates elements from the class names in the stream, so the classes must be
        // registered before the first read.
        registerElementModel();
        registerMScrBx();
        RegisterClass(TTestScheme::StaticClass());
    }
    static QByteArray write(TComponent *root, const QString &resName = QStringLiteral("TMSB"))
    {
        TMyMemoryStream s;
        s.MyWriteComponentRes(resName, root);
        return s.Bytes();
    }
    static std::unique_ptr<TTestScheme> read(const QByteArray &bytes)
    {
        // The root is created here and filled from the stream. The caller gets ownership, and the
        // elements read go away together with it.
        auto root = std::make_unique<TTestScheme>(nullptr);
        TMyMemoryStream s;
        s.SetBytes(bytes);
        s.MyReadComponentRes(root.get());
        return root;
    }
    template <class T> static T *add(TMSB *root, const char *name)
    {
        // Owner and parent are both the root: the owner makes GetChildren find the element and
        // frees it, so the returned pointer must not be deleted.
        auto *e = new T(root);
        // The name is what FindComponent looks for after reading, so it has to be unique within a
        // scheme.
        e->SetName(QString::fromLatin1(name));
        e->SetParent(root);
        return e;
    }
};

} // namespace

TEST_F(ElementStreamTest, PropertiesComeBackAndBytesRepeat)
{
    TTestScheme root(nullptr);
    auto *c = add<TMyComponent>(&root, "C1");
    c->SetPictBounds(4, 4, 24, 16);
    c->SetBounds(100, 60, c->Width(), c->Height());
    c->SetText(QStringLiteral("Ввод 1"));
    c->SetTxtVisible(true);
    c->SetAlignText(atBottom);
    // The values set here differ from the defaults where there is one; a default would come back
    // even if nothing had been written.
    c->SetMyLevel(5);
    c->SetTMA(QStringLiteral("12345678"));
    c->SetNColor1(3);
    c->SetKadrGo(QStringLiteral("Подстанция"));
    c->SetSID(QStringLiteral("S-1"));
    c->SetOnMouseDown([](TPersistent *, TMouseButton, TShiftState, int, int) {}); // the editor's: not stored
    auto *live = add<TMyCompLive>(&root, "L1");
    live->SetPictBounds(4, 4, 20, 20);
    live->SetOwnValue(1);
    // The flags are set while the scheme is written, so that finding them empty after reading
    // shows they were left out of the stream.
    live->SetclState({clsVisible, clsChanged});
    auto *dir = add<TMyCompLiveNew>(&root, "D1");
    dir->SetDirection(pp90);
    auto *gen = add<TGenerator>(&root, "G1");
    gen->SetActive(false);

    const QByteArray first = write(&root);
    live->SetclState({}); // leave the blink timer
    auto back = read(first);
    ASSERT_EQ(back->ComponentCount(), 4);
    // The cast checks the class as well as the name: an element rebuilt as another kind would give
    // null here.
    auto *c2 = dynamic_cast<TMyComponent *>(back->FindComponent(QStringLiteral("C1")));
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->Text(), QStringLiteral("Ввод 1"));
    EXPECT_TRUE(c2->TxtVisible());
    EXPECT_EQ(c2->AlignText(), atBottom);
    EXPECT_EQ(c2->MyLevel(), 5);
    EXPECT_EQ(c2->TMA(), QStringLiteral("12345678"));
    // The type is not set by this test; it follows from the first digit of the address, 1 in
    // 12345678.
    EXPECT_EQ(c2->TypeTMA(), 1);
    EXPECT_EQ(c2->NColor1(), 3);
    EXPECT_EQ(c2->KadrGo(), QStringLiteral("Подстанция"));
    EXPECT_EQ(c2->SID(), QStringLiteral("S-1"));
    EXPECT_EQ(c2->BoundsRect(), c->BoundsRect());
    EXPECT_EQ(c2->GetPictRect(), c->GetPictRect());
    EXPECT_EQ(c2->Cursor(), 999);
    auto *l2 = dynamic_cast<TMyCompLive *>(back->FindComponent(QStringLiteral("L1")));
    ASSERT_TRUE(l2);
    EXPECT_EQ(l2->OwnValue(), 1);
    EXPECT_TRUE(l2->clState().empty()); // not stored
    EXPECT_EQ(dynamic_cast<TMyCompLiveNew *>(back->FindComponent(QStringLiteral("D1")))->Direction(), pp90);
    EXPECT_FALSE(dynamic_cast<TGenerator *>(back->FindComponent(QStringLiteral("G1")))->Active());

    const QByteArray second = write(back.get());
    // On a difference both streams are turned into text, so that the failure message names
    // properties instead of showing raw bytes.
    if (second != first) {
        TMemoryStream a, b, ta, tb;
        a.SetBytes(first);
        b.SetBytes(second);
        ObjectResourceToText(&a, &ta);
        ObjectResourceToText(&b, &tb);
        EXPECT_EQ(QString::fromLatin1(tb.Bytes()).toStdString(),
                  QString::fromLatin1(ta.Bytes()).toStdString());
    }
    EXPECT_FALSE(first.contains("OnMouseDown"));
    // In the binary form a property name is followed by a type byte, 2 for an 8-bit integer, and
    // then the value. C1 with its level 5 holds 2 and 5; a 2 and 4 would mean that a default had
    // been stored.
    EXPECT_FALSE(first.contains("MyLevel\x02\x04")); // the default 4 is not written
    EXPECT_TRUE(first.contains("KadrX\x02\x00"));    // no default: 0 is written
    EXPECT_FALSE(first.contains("clState"));
    EXPECT_FALSE(first.contains("OwnDT"));
}

TEST_F(ElementStreamTest, TextFormRoundTrip)
{
    TTestScheme root(nullptr);
    auto *c = add<TMyComponent>(&root, "C1");
    c->SetPictBounds(4, 4, 24, 16);
    // At 69 characters the text is too long for one line of the text form, so it must be split
    // there and joined again on the way back.
    c->SetText(QStringLiteral("Latin text and digits 12345 and a rather long tail to force splitting"));
    // The text form keeps the class of the root but not the resource name. Naming the resource
    // after the class is what lets the rebuilt bytes match.
    const QByteArray binary = write(&root, root.ClassName());
    TMemoryStream in, text, again;
    in.SetBytes(binary);
    ObjectResourceToText(&in, &text);
    EXPECT_TRUE(text.Bytes().contains("object TTestScheme"));
    // Writing left the position at the end; without the rewind the parser would find nothing to
    // read.
    text.SetPosition(0);
    ObjectTextToResource(&text, &again);
    EXPECT_EQ(again.Bytes(), binary);
}

TEST_F(ElementStreamTest, OpeningMovesNothingWhenCaptionsMeasureDifferently)
{
    TTestScheme root(nullptr);
    auto *c = add<TMyComponent>(&root, "C1");
    c->SetPictBounds(4, 4, 24, 16);
    c->SetBounds(100, 60, c->Width(), c->Height());
    c->SetText(QStringLiteral("Надпись"));
    c->SetTxtVisible(true);
    // As a file drawn where the caption measured 6 pixels wider holds it.
    const TRect stored = Bounds(c->Left() - 3, c->Top(), c->Width() + 6, c->Height());
    // Sets the rectangle as it stands, 3 pixels wider on each side than the caption needs here.
    c->UpdateBoundsRaw(stored.Left, stored.Top, stored.Width(), stored.Height());
    // The element's left edge went 3 to the left, so the picture goes 3 to the right inside it and
    // keeps its place in the scheme.
    c->SetPctLeft(c->PctLeft() + 3);
    const QByteArray first = write(&root);
    auto back = read(first);
    auto *c2 = dynamic_cast<TMyComponent *>(back->FindComponent(QStringLiteral("C1")));
    ASSERT_TRUE(c2);
    // Reading must keep the stored rectangle instead of fitting it to the caption as measured
    // here; otherwise opening and saving would change the file.
    EXPECT_EQ(c2->BoundsRect(), stored);
    EXPECT_EQ(write(back.get()), first);
}

TEST_F(ElementStreamTest, TransparencyOfAHiddenElementIsKept)
{
    TTestScheme root(nullptr);
    auto *c = add<TMyComponent>(&root, "C1");
    c->SetPictBounds(4, 4, 24, 16);
    c->SetTransparent(false);
    const QByteArray shown = write(&root);
    c->SetInvisible(true);
    // Hiding turns the element transparent while it lasts. Equal bytes show that neither this
    // temporary value nor the hiding itself gets into the scheme.
    EXPECT_EQ(write(&root), shown);
}
