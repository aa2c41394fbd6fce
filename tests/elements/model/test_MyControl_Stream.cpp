// The scheme stream: component resource header, the local folder and the
// ignore-errors prompt.

#include "elements/model/MyControl_Stream.h"
#include "foundation/VexDialogs.h"
#include "platform/vcl/StreamTestClasses.h"

#include <gtest/gtest.h>

namespace
{

// Every helper builds its own stream, so only the byte array passes from a write to a read and
// neither side can lean on state left by the other.
class SchemeStreamTest : public ::testing::Test
{
protected:
    // Reading creates elements by class name, so the classes must be registered first. This runs
    // before each test, so registration has to tolerate being repeated within one process.
    void SetUp() override { registerStreamTestClasses(); }

    static QByteArray writeScheme(TComponent *root, const QString &resName = "TMSB")
    {
        TMyMemoryStream s(QStringLiteral("/tmp/scheme/"));
        s.MyWriteComponentRes(resName, root);
        return s.Bytes();
    }

    // Fills a fresh root in place and hands it to the caller. When the read throws, unwinding
    // destroys the root, so the tests that expect an exception have nothing to free.
    static std::unique_ptr<TTestRoot> readScheme(const QByteArray &bytes)
    {
        auto root = std::make_unique<TTestRoot>(nullptr);
        TMyMemoryStream s(QStringLiteral("/tmp/scheme/"));
        s.SetBytes(bytes);
        s.MyReadComponentRes(root.get());
        return root;
    }

    // A scheme of five elements, the second and fourth of a class no longer
    // registered.
    static QByteArray schemeWithUnknownClasses()
    {
        // Builds a valid scheme first and then renames two classes inside the finished bytes,
        // because an unregistered class could not be written the normal way.
        TTestRoot root(nullptr);
        for (const char *n : {"A", "B", "C", "D", "E"}) {
            auto *it = new TTestItem(&root);
            it->SetName(n);
            // A value other than zero, so a test can tell that the properties of the elements
            // around a skipped one were really read.
            it->KadrX = 1;
        }
        QByteArray bytes = writeScheme(&root);
        // Both class names have nine letters, so the length byte 0x09 and the size in the resource
        // header stay right. The element name is part of the pattern because the class name alone
        // would match all five elements. The literal is split since "\x01B" would be read as one
        // longer hex escape.
        bytes.replace("\x09TTestItem\x01"
                      "B",
                      "\x09TGoneItem\x01"
                      "B");
        bytes.replace("\x09TTestItem\x01"
                      "D",
                      "\x09TGoneItem\x01"
                      "D");
        return bytes;
    }

    static QStringList names(const TTestRoot &root)
    {
        QStringList r;
        for (TTestItem *it : root.items())
            r << it->Name();
        return r;
    }
};

} // namespace

TEST_F(SchemeStreamTest, HeaderBytesForTMSB)
{
    TTestRoot root(nullptr);
    root.SetName("MSB");
    new TTestItem(&root);
    const QByteArray bytes = writeScheme(&root);
    // The explicit length 10 is needed because the header holds zero bytes, and a plain C string
    // would end at the first of them.
    const QByteArray head("\xFF\x0A\x00TMSB\x00\x30\x10", 10);
    ASSERT_TRUE(bytes.startsWith(head));
    // The size is stored lowest byte first: 2C 01 00 00 gives 0x2C + 0x01 * 256 = 300. Without the
    // quint8 casts a byte above 0x7F could be sign-extended and spoil the higher bytes.
    const qint32 size = qint32(quint8(bytes[10]) | quint8(bytes[11]) << 8 | quint8(bytes[12]) << 16 |
                               quint8(bytes[13]) << 24);
    // The size field covers only the object data: 10 bytes of header and the 4 bytes of the field
    // itself are left out.
    EXPECT_EQ(size, bytes.size() - 14);
    EXPECT_EQ(bytes.mid(14, 4), "TPF0");
    auto back = readScheme(bytes);
    EXPECT_EQ(back->Name(), "MSB");
    EXPECT_EQ(back->items().size(), 1u);
}

TEST_F(SchemeStreamTest, LongResourceNameIsCutAndUpperCased)
{
    TTestRoot root(nullptr);
    const QString name = QString("abcdefghij").repeated(7); // 70 characters
    const QByteArray bytes = writeScheme(&root, name);
    // Of the 70 characters 63 are kept and a zero follows, so the name field fills offsets 3 to 66
    // and the next two header bytes start at 67.
    EXPECT_EQ(bytes.mid(3, 64), name.left(63).toUpper().toLatin1() + '\0');
    EXPECT_EQ(bytes.mid(67, 2), QByteArray("\x30\x10"));
    EXPECT_NO_THROW(readScheme(bytes));
}

TEST_F(SchemeStreamTest, BadHeadersAreInvalidStreamFormat)
{
    TTestRoot root(nullptr);
    const QByteArray good = writeScheme(&root);
    QByteArray tooBig = good;
    // Offset 13 is the highest byte of the little-endian size, so the field now claims at least
    // 0x7F000000 bytes while staying positive as a signed number.
    tooBig[13] = char(0x7F); // size field far beyond the data
    // Three hundred letters with no zero after them: the search for the end of the name has to
    // give up instead of running on.
    QByteArray noZero = QByteArray("\xFF\x0A\x00", 3) + QByteArray(300, 'A');
    // Besides the two prepared arrays, the cases are empty input, object data with no resource
    // header, a wrong second byte, and a header cut after two of the four size bytes (offsets 10
    // to 13).
    const QByteArray cases[] = {QByteArray(),
                                QByteArray("TPF0", 4),
                                QByteArray("\xFF\x0B\x00"
                                           "TMSB",
                                           7),
                                tooBig,
                                noZero,
                                good.left(12)};
    for (const QByteArray &bytes : cases) {
        // A new answerer for each case with nothing queued, so a single recorded question can be
        // blamed on exactly this input.
        TScriptedAnswerer answers;
        try {
            readScheme(bytes);
            ADD_FAILURE() << bytes.toHex().toStdString();
        } catch (const EFilerError &e) {
            EXPECT_EQ(e.Message(), "Invalid stream format");
        }
        EXPECT_TRUE(answers.Asked().empty()); // never offered to ignore
    }
    // A broken signature after a good header is not offered either.
    QByteArray badSig = good;
    // The object data starts at offset 14, so offset 17 is the last character of "TPF0", which
    // becomes "TPF1". The resource header stays valid, and the failure therefore comes from the
    // object reader as EReadError.
    badSig[17] = '1';
    TScriptedAnswerer answers;
    EXPECT_THROW(readScheme(badSig), EReadError);
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_F(SchemeStreamTest, ResourceFileFormIsAccepted)
{
    TTestRoot root(nullptr);
    root.Caption = "res";
    TMemoryStream object;
    // WriteComponent stores the bare object without a resource header, which leaves the test free
    // to put its own header in front.
    object.WriteComponent(&root);
    const QByteArray data = object.Bytes();
    // A resource file opens with an empty entry of 32 bytes: data size 0, header size 32, then FF
    // FF marks before the type and the name. The reader has to step over it to reach the real
    // entry.
    QByteArray res(32, '\0');
    res[4] = 32;
    res[8] = res[9] = res[12] = res[13] = char(0xFF);
    // Shifting the value out byte by byte gives the low byte first on any host: 40 becomes 28 00
    // 00 00.
    auto le32 = [](quint32 v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * i)));
        return b;
    };
    // Entry: size, header size, type 10, name "TMSB" in UTF-16, the rest.
    QByteArray entry = le32(quint32(data.size())) + le32(0) + QByteArray("\xFF\xFF\x0A\x00", 4);
    // A zero after each ASCII letter makes it one little-endian UTF-16 unit, so the four letters
    // take eight bytes.
    for (char c : QByteArray("TMSB"))
        entry += QByteArray(1, c) + '\0';
    entry += QByteArray(2, '\0') + QByteArray(2, '\0'); // terminator and DWORD padding
    entry += QByteArray(16, '\0');
    const quint32 headerSize = quint32(entry.size());
    // The header size is known only once the entry is complete, so the zero written at bytes 4 to
    // 7 is replaced now. Here it is 12 + 8 + 4 + 16 = 40.
    entry.replace(4, 4, le32(headerSize));
    auto back = readScheme(res + entry + data);
    EXPECT_EQ(back->Caption, "res");
}

TEST_F(SchemeStreamTest, UnknownClassYesSkipsOnlyThatElement)
{
    const QByteArray bytes = schemeWithUnknownClasses();
    TScriptedAnswerer answers;
    // One answer for each unknown element, B and D, because a plain Yes covers a single element.
    answers.Queue(mrYes).Queue(mrYes);
    auto back = readScheme(bytes);
    EXPECT_EQ(names(*back), (QStringList{"A", "C", "E"}));
    ASSERT_EQ(answers.Asked().size(), 2u);
    // The question is the reader's own error message with the prompt on a second line.
    EXPECT_EQ(answers.Asked()[0].Text, "Class TGoneItem not found\r\nИгнорировать?");
    EXPECT_EQ(answers.Asked()[0].DlgType, mtWarning);
    EXPECT_EQ(answers.Asked()[0].Buttons, (TMsgDlgButtons{mbYes, mbCancel, mbYesToAll}));
    // A skip that stopped at the wrong byte would spoil the element after it, so the stored value
    // is checked on every survivor.
    for (TTestItem *it : back->items())
        EXPECT_EQ(it->KadrX, 1);
}

TEST_F(SchemeStreamTest, UnknownClassYesToAllAsksOnce)
{
    const QByteArray bytes = schemeWithUnknownClasses();
    TScriptedAnswerer answers;
    // Only one answer is queued for two unknown elements: D has to be skipped without a second
    // question.
    answers.Queue(mrYesToAll);
    auto back = readScheme(bytes);
    EXPECT_EQ(names(*back), (QStringList{"A", "C", "E"}));
    EXPECT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Unanswered(), 0);
}

TEST_F(SchemeStreamTest, UnknownClassCancelEndsTheRead)
{
    const QByteArray bytes = schemeWithUnknownClasses();
    TScriptedAnswerer answers;
    answers.Queue(mrCancel);
    try {
        // Cancel at B ends the read with the original error, so D is never reached and just one
        // question is recorded.
        readScheme(bytes);
        FAIL();
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), "Class TGoneItem not found");
    }
    EXPECT_EQ(answers.Asked().size(), 1u);
}

TEST_F(SchemeStreamTest, ElementsReachTheLocalFolderOnlyThroughTheSchemeFiler)
{
    TMemoryStream plain;
    TMyMemoryStream scheme(QStringLiteral("/work/local/"));
    {
        // The folder is held by the filer, not asked from the stream, and an ordinary writer
        // yields an empty path. The inner block ends both writers before a reader is put on the
        // same stream.
        TMyWriter w(&scheme, 4096, scheme.FLocalPath);
        TWriter pw(&plain, 4096);
        EXPECT_EQ(FilerLocalPath(&w), "/work/local/");
        EXPECT_EQ(FilerLocalPath(&pw), "");
    }
    // The path differs from the stream's own folder, which proves that the constructor argument is
    // what FilerLocalPath returns.
    TMyReader r(&scheme, 4096, "/x/");
    EXPECT_EQ(FilerLocalPath(&r), "/x/");
    EXPECT_FALSE(r.FIgnoreAll);
}

TEST_F(SchemeStreamTest, WarningsAreCollectedAndShownOnceAfterTheOperation)
{
    TStreamMessages m;
    m.Add(QStringLiteral("первое"));
    m.Add(QStringLiteral("второе"));
    m.Add(QStringLiteral("первое")); // kept once
    m.Add(QString());
    EXPECT_EQ(m.Items(), (QStringList{QStringLiteral("первое"), QStringLiteral("второе")}));
    {
        TScriptedAnswerer answers;
        m.Show();
        // The two distinct messages arrive in one dialog, joined by a line break in the order they
        // were added. The empty one leaves no blank line.
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.LastAsked().Text, QStringLiteral("первое\r\nвторое"));
        EXPECT_EQ(answers.LastAsked().DlgType, mtWarning);
        m.Show(); // nothing left
        EXPECT_EQ(answers.Asked().size(), 1u);
    }

    // A scheme filer collects; a plain one has nobody to collect for.
    TMyMemoryStream scheme(QStringLiteral("/work/local/"));
    TMyWriter w(&scheme, 4096, scheme.FLocalPath);
    // The writer only points at the stream's list. The stream is declared first and so outlives
    // the writer.
    w.FMessages = &scheme.Messages;
    AddStreamMessage(&w, QStringLiteral("собрано"));
    EXPECT_EQ(scheme.Messages.Items(), QStringList{QStringLiteral("собрано")});
    EXPECT_TRUE(IsSchemeFiler(&w));
    TMemoryStream plain;
    TWriter pw(&plain, 4096);
    EXPECT_FALSE(IsSchemeFiler(&pw));
    // Created after the scheme filer has collected its message, so the one question counted below
    // can come only from the plain writer, which shows its message at once.
    TScriptedAnswerer answers;
    AddStreamMessage(&pw, QStringLiteral("сразу"));
    EXPECT_EQ(answers.Asked().size(), 1u);
}

TEST_F(SchemeStreamTest, TextFormDropsAndRebuildsTheHeader)
{
    TTestRoot root(nullptr);
    root.SetName("MSB1");
    root.Caption = QString(70, u'z');
    auto *it = new TTestItem(&root);
    it->Text = "Подстанция";
    // The text form names the object and its class but not the resource, so a rebuilt header can
    // take its name only from the text. Writing with the root's class name is what makes the byte
    // comparison at the end possible.
    const QByteArray binary = writeScheme(&root, "TTestRoot");
    TMemoryStream in(binary), text;
    ObjectResourceToText(&in, &text);
    EXPECT_TRUE(text.Bytes().startsWith("object MSB1: TTestRoot\r\n"));
    // The conversion leaves the position at the end of the text, so it has to go back to the start
    // before the text is parsed.
    text.SetPosition(0);
    TMemoryStream rebuilt;
    ObjectTextToResource(&text, &rebuilt);
    EXPECT_EQ(rebuilt.Bytes(), binary);
}

// ---------------------------------------------------------------------------
// The element base classes through the scheme stream.

#include "elements/model/MyComp.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace
{

void registerElementClasses()
{
    registerClassesUnit();
    registerGraphics();
    registerControls();
    registerMyControl();
    registerMyComp();
    registerStreamTestClasses();
}

// Returns the byte after the first length-prefixed occurrence of a property name, or -1 when the
// property is not stored. For "MyLevel" the key is 0x07 plus seven letters, and the value kind
// sits eight bytes further. The prefix keeps "Text" from matching the end of a longer name such as
// "AlignText". Only the first match counts, so pass the bytes of one element.
int kindAfter(const QByteArray &bytes, const QByteArray &name)
{
    const QByteArray key = char(name.size()) + name;
    const qsizetype at = bytes.indexOf(key);
    return at < 0 ? -1 : std::uint8_t(bytes[at + key.size()]);
}

} // namespace

TEST(SchemeStreamElements, WhatTheElementBaseWrites)
{
    registerElementClasses();
    TTestRoot root(nullptr);
    auto *a = new TMyComponent(&root);
    a->SetName("A");
    a->SetText(QStringLiteral("Подстанция"));
    auto *b = new TMyComponent(&root);
    b->SetName("B");
    b->SetText(QStringLiteral("Line10kV"));
    b->SetMyLevel(5);
    b->SetKadrX(200);
    b->SetKadrY(-5);
    TMyMemoryStream s;
    s.MyWriteComponentRes("TMSB", &root);
    const QByteArray bytes = s.Bytes();
    // Cuts the stream where the record of B begins (0x0C is the length of "TMyComponent"), so each
    // property search sees only its own element.
    const qsizetype split = bytes.indexOf("\x0CTMyComponent\x01"
                                          "B");
    ASSERT_GT(split, 0);
    const QByteArray recA = bytes.left(split), recB = bytes.mid(split);

    EXPECT_EQ(kindAfter(recA, "MyLevel"), -1);   // the default 4
    EXPECT_EQ(kindAfter(recA, "KadrX"), vaInt8); // no default: 0 is written
    EXPECT_EQ(kindAfter(recA, "Text"), vaWString);
    EXPECT_EQ(kindAfter(recA, "Cursor"), vaInt16); // 999 has no name
    EXPECT_EQ(kindAfter(recB, "MyLevel"), vaInt8);
    EXPECT_EQ(kindAfter(recB, "Text"), vaString);
    // 200 does not fit a signed byte, so it takes two bytes, while -5 still fits one.
    EXPECT_EQ(kindAfter(recB, "KadrX"), vaInt16);
    EXPECT_EQ(kindAfter(recB, "KadrY"), vaInt8);
    EXPECT_EQ(bytes.count("OnMouseDown"), 0);

    // A scheme read and saved unchanged writes the same bytes. Elements made
    // here were never laid out on a box, so the first save is read once to get
    // a scheme as the program saves it.
    auto roundTrip = [](const QByteArray &in, TTestRoot &into) {
        // The caller supplies the root so that it can still be inspected after the bytes are
        // returned. The lambda returns a value, which rules out the ASSERT macros here.
        TMyMemoryStream stream;
        stream.SetBytes(in);
        TScriptedAnswerer answers;
        stream.MyReadComponentRes(&into);
        EXPECT_TRUE(answers.Asked().empty());
        TMyMemoryStream out;
        out.MyWriteComponentRes("TMSB", &into);
        return out.Bytes();
    };
    TTestRoot first(nullptr), second(nullptr);
    // The chain is bytes, first, saved, second, again. The last two saves are compared, not the
    // very first one.
    const QByteArray saved = roundTrip(bytes, first);
    const QByteArray again = roundTrip(saved, second);
    ASSERT_EQ(second.ComponentCount(), 2);
    auto *b2 = dynamic_cast<TMyComponent *>(second.Components(1));
    ASSERT_TRUE(b2);
    EXPECT_EQ(b2->Text(), "Line10kV");
    EXPECT_EQ(b2->MyLevel(), 5);
    EXPECT_EQ(b2->KadrY(), -5);
    // On failure both streams are printed as text, without the 14 bytes of resource header that
    // the text converter does not expect.
    EXPECT_EQ(again, saved) << ObjectBinaryToText(saved.mid(14)).toStdString() << "\n---\n"
                            << ObjectBinaryToText(again.mid(14)).toStdString();
}
