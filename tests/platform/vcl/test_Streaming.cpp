// The binary object stream: what the writer produces, reading back, the text
// form and hostile input.

#include "StreamTestClasses.h"

#include "platform/core/AnsiText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Builds small component trees, streams them to bytes and checks those bytes, the tree read back
// from them and their text form. The usual path is addItem to fill a root, write to get the bytes,
// kindOf or a byte search to inspect them, then read into a second root. Tests of bad input patch
// the written bytes or build them by hand, and collect what the reader reports through the
// callback given to read. Class registration has to come first, because reading finds child
// classes by their stored names. The last tests cover side file paths and the memory stream alone,
// without the fixture.
class StreamTest : public ::testing::Test
{
protected:
    // Runs before each StreamTest case, so within one process the registration is repeated and has
    // to bear that.
    void SetUp() override { registerStreamTestClasses(); }

    // Takes no ownership of root. The result holds the full stream contents, whatever the stream
    // position is after writing.
    static QByteArray write(TComponent *root)
    {
        TMemoryStream s;
        s.WriteComponent(root);
        return s.Bytes();
    }

    // Reads bytes into a fresh root; errors go to onError (none: not ignored).
    static std::unique_ptr<TTestRoot> read(const QByteArray &bytes,
                                           std::function<bool(const QString &)> onError = nullptr)
    {
        // The root is created without an owner and handed to the caller. The items read belong to
        // it, so pointers from items() die with it; a chain such as
        // read(bytes)->items().at(0)->Big is good only within its own full expression.
        auto root = std::make_unique<TTestRoot>(nullptr);
        TMemoryStream s(bytes);
        TReader reader(&s, 4096);
        // OnError stays unset when no callback is given, and then a reading error reaches the test
        // as an exception. With a callback, returning true drops the faulty part and goes on, and
        // returning false ends the read with EReadError.
        if (onError)
            reader.OnError = [onError](TReader *, const QString &msg, bool &handled) {
                handled = onError(msg);
            };
        reader.ReadRootComponent(root.get());
        return root;
    }

    // The kind byte of the first value written for the property name.
    static int kindOf(const QByteArray &bytes, const QByteArray &name)
    {
        // Property names are stored behind a length byte, so "Big" is searched as 03 42 69 67. The
        // prefix keeps a longer name that merely ends in the same letters from matching. Only the
        // first hit counts, so with several elements the answer may come from an earlier one than
        // intended.
        const QByteArray key = char(name.size()) + name;
        const qsizetype at = bytes.indexOf(key);
        if (at < 0)
            return -1;
        // The cast keeps the result in 0 to 255. A plain signed char of FF would come back as -1
        // and look like "not written".
        return std::uint8_t(bytes[at + key.size()]);
    }

    // The item is owned by root, so callers keep a plain pointer and do not delete it. The pointer
    // is valid as long as root lives.
    static TTestItem *addItem(TTestRoot *root, const QString &name)
    {
        auto *it = new TTestItem(root);
        it->SetName(name);
        return it;
    }
};

} // namespace

TEST_F(StreamTest, IntegersTakeTheSmallestKind)
{
    // The values sit on both sides of each signed limit: 127 and -128 still fit one byte, -129
    // needs two. 200 would fit an unsigned byte but takes vaInt16, since the kinds are signed.
    // 2147483648 is one past the 32-bit maximum and so takes vaInt64.
    struct Case {
        std::int64_t value;
        int kind;
    } cases[] = {{-5, vaInt8},           {127, vaInt8},    {-128, vaInt8},   {200, vaInt16},
                 {-129, vaInt16},        {32767, vaInt16}, {32768, vaInt32}, {-2147483647 - 1, vaInt32},
                 {2147483648LL, vaInt64}};
    for (const Case &c : cases) {
        TTestRoot root(nullptr);
        addItem(&root, "A")->Big = c.value;
        const QByteArray bytes = write(&root);
        EXPECT_EQ(kindOf(bytes, "Big"), c.kind) << c.value;
        EXPECT_EQ(read(bytes)->items().at(0)->Big, c.value);
    }
}

TEST_F(StreamTest, StringsTakeTheirKindByTheirCharacters)
{
    // ASCII text uses the one-byte kinds, with the long one beyond 255 characters. Other text
    // takes UTF-8 only when that is strictly shorter than two bytes per character. The ten
    // Cyrillic letters need 20 bytes either way and stay wide; the mixed line has 17 characters, 7
    // of them Cyrillic, so 24 bytes beat 34.
    struct Case {
        QString text;
        int kind;
    } cases[] = {{QStringLiteral("Abc123"), vaString},
                 {QString(300, u'x'), vaLString},
                 {QStringLiteral("Подстанция"), vaWString},
                 {QStringLiteral("ПС 110 kV Север-2"), vaUTF8String}, // mixed: UTF-8 is shorter
                 {QStringLiteral("ü"), vaWString}};                   // 2 bytes is not shorter than 2 x 1
    for (const Case &c : cases) {
        TTestRoot root(nullptr);
        addItem(&root, "A")->Text = c.text;
        const QByteArray bytes = write(&root);
        EXPECT_EQ(kindOf(bytes, "Text"), c.kind) << c.text.toStdString();
        EXPECT_EQ(read(bytes)->items().at(0)->Text, c.text);
    }
    // An empty string inside a list is a zero-length wide string.
    TMemoryStream s;
    {
        // The inner block ends the writer before the stream is examined, so nothing can still be
        // waiting in its buffer.
        TWriter w(&s, 4096);
        w.WriteString(QString());
    }
    // One kind byte, 12, and a four-byte length of zero. The explicit size 5 is needed because a
    // plain literal would end at the first zero.
    EXPECT_EQ(s.Bytes(), QByteArray("\x12\0\0\0\0", 5));
}

TEST_F(StreamTest, DefaultsAndStoredConditionsDecideWhatIsWritten)
{
    // A fresh item shows which properties are written although nobody set them, and which are left
    // out because they equal their default or are empty. The second half sets the same item away
    // from its defaults and expects the kinds to appear.
    TTestRoot root(nullptr);
    TTestItem *a = addItem(&root, "A");
    QByteArray bytes = write(&root);
    EXPECT_EQ(kindOf(bytes, "Level"), -1);       // default 4
    EXPECT_EQ(kindOf(bytes, "KadrX"), vaInt8);   // no default: 0 written
    EXPECT_EQ(kindOf(bytes, "Cursor"), vaInt16); // 999 has no name
    EXPECT_EQ(kindOf(bytes, "Color"), -1);
    EXPECT_EQ(kindOf(bytes, "Shown"), -1);
    EXPECT_EQ(kindOf(bytes, "Ratio"), -1); // float 0
    EXPECT_EQ(kindOf(bytes, "Text"), -1);  // empty
    EXPECT_EQ(kindOf(bytes, "Font.Size"), -1);
    EXPECT_EQ(kindOf(bytes, "Font.Name"), vaString);
    EXPECT_EQ(kindOf(bytes, "Entries"), vaCollection);
    EXPECT_EQ(kindOf(bytes, "Twice"), -1);         // read only
    EXPECT_EQ(kindOf(bytes, "Points"), -1);        // defined, no data
    EXPECT_EQ(kindOf(bytes, "HorzRange"), vaInt8); // defined, always

    // Color and Cursor now hold values that have names, so they are written as identifiers and no
    // longer as numbers or not at all. Hidden gets a value too, yet must stay out of the stream.
    a->Level = 5;
    a->Color = clRed;
    a->Cursor = crHandPoint;
    a->Shown = false;
    a->Shape = tsTriangle;
    a->Options = {toBold, toMarked};
    a->Ratio = 0.25;
    a->Thin = 1.5f;
    a->Money = 12.5;
    a->Hidden = "never";
    a->Font()->Size = 12;
    bytes = write(&root);
    EXPECT_EQ(kindOf(bytes, "Level"), vaInt8);
    EXPECT_EQ(kindOf(bytes, "Color"), vaIdent);
    EXPECT_EQ(kindOf(bytes, "Cursor"), vaIdent);
    EXPECT_EQ(kindOf(bytes, "Shown"), vaFalse);
    EXPECT_EQ(kindOf(bytes, "Shape"), vaIdent);
    EXPECT_EQ(kindOf(bytes, "Options"), vaSet);
    EXPECT_EQ(kindOf(bytes, "Ratio"), vaExtended);
    EXPECT_EQ(kindOf(bytes, "Thin"), vaSingle);
    EXPECT_EQ(kindOf(bytes, "Money"), vaCurrency);
    EXPECT_EQ(kindOf(bytes, "Hidden"), -1);
    EXPECT_EQ(kindOf(bytes, "Font.Size"), vaInt8);
    // Kind byte 07 for an identifier, then length 5, then the letters. The literal is split
    // because the c of clRed is a hex digit and would be swallowed by the escape before it.
    EXPECT_TRUE(bytes.contains("\x07\x05"
                               "clRed"));
    EXPECT_TRUE(bytes.contains("\x07\x0B"
                               "crHandPoint"));

    // The descendant's redeclarations: Text never, Level against 5.
    auto *b = new TTestBigItem(&root);
    b->SetName("B");
    b->Level = 5;
    b->Text = "x";
    // A second root is needed because kindOf stops at the first match: in the shared root it would
    // find the Level and Text of item A. Level 5 is written for a TTestItem, whose default is 4,
    // but omitted here, where the redeclared default is 5.
    TTestRoot only(nullptr);
    auto *c = new TTestBigItem(&only);
    c->Level = 5;
    c->Text = "x";
    bytes = write(&only);
    EXPECT_EQ(kindOf(bytes, "Level"), -1);
    EXPECT_EQ(kindOf(bytes, "Text"), -1);
    EXPECT_EQ(kindOf(bytes, "Extra"), vaInt8);
    // Extra stands after the inherited ones, Level in its inherited place.
    QStringList order;
    // A redeclared property must replace the inherited entry in place. Appending it instead would
    // change the order in which properties are written and so the bytes of the stream.
    for (const TPropInfo *p : TTestBigItem::StaticClass()->Properties())
        order << p->Name;
    EXPECT_EQ(order.indexOf("Level"), 2);
    EXPECT_EQ(order.last(), "Extra");
}

TEST_F(StreamTest, EventsOnlyByNamesTheRootPublishes)
{
    TTestRoot root(nullptr);
    TTestItem *a = addItem(&root, "A");
    // The handler is held by name, and it is written only if the root publishes a method of that
    // name.
    a->Handler = "RootClick";
    TTestItem *b = addItem(&root, "B");
    b->Handler = "EditorMouseDown"; // set up at run time, not a published method
    const QByteArray bytes = write(&root);
    // Length 7 and the property name, then identifier kind 07, length 9 and the method name. The
    // count of one on the next line proves that item B wrote no OnClick at all, not even an empty
    // one.
    EXPECT_TRUE(bytes.contains("\x07OnClick\x07\x09RootClick"));
    EXPECT_EQ(bytes.count("OnClick"), 1);
    auto back = read(bytes);
    EXPECT_EQ(back->items().at(0)->Handler, "RootClick");
    EXPECT_EQ(back->items().at(1)->Handler, "");
}

TEST_F(StreamTest, ReadingBackAndWritingAgainGivesTheSameBytes)
{
    // The values differ per item so that a mix-up between elements shows: odd items are of the
    // descendant class, item 0 has mostly zero or empty values, and the higher ones need wide
    // integers, Cyrillic text and nested collections.
    TTestRoot root(nullptr);
    root.SetName("Root1");
    root.Caption = "Схема";
    root.HorzRange = 5000;
    for (int i = 0; i < 5; ++i) {
        TTestItem *it = i % 2 ? new TTestBigItem(&root) : new TTestItem(&root);
        it->SetName(QStringLiteral("Item%1").arg(i));
        it->Level = i;
        it->KadrX = -i * 1000;
        it->Text = i % 2 ? QStringLiteral("Выключатель %1").arg(i) : QStringLiteral("Line %1").arg(i);
        it->Color = i == 3 ? RGBColor(1, 2, 3) : clBtnFace;
        it->Options = i % 2 ? TTestOptions{toFramed} : TTestOptions{};
        // Sevenths have no finite binary form. The comparison with 3 / 7.0 further down is exact,
        // so the stored extended value must give back the very same double.
        it->Ratio = i / 7.0;
        it->Thin = float(i) / 3;
        it->Money = i * 1.25;
        // From item 1 on this lies beyond 32 bits, the first value being 1099511627776.
        it->Big = std::int64_t(i) << 40;
        it->Letter = i % 2 ? u'Ж' : u'q';
        it->Font()->Name = "Courier New";
        it->Font()->Style = {toBold};
        // 70000 does not fit 16 bits, so the list mixes integer kinds.
        it->Points = {i, -i, 70000};
        // The length grows by 40 bytes per item, from an empty block for item 0 to 160 bytes for
        // item 4.
        it->Blob = QByteArray(40 * i, char(i));
        for (int e = 0; e < i; ++e) {
            auto *entry = static_cast<TTestEntry *>(it->Entries()->Add());
            entry->Caption = QStringLiteral("e%1").arg(e);
            entry->Value = e * 300;
        }
    }
    const QByteArray first = write(&root);
    auto back = read(first);
    EXPECT_EQ(back->Name(), "Root1");
    EXPECT_EQ(back->Caption, "Схема");
    EXPECT_EQ(back->HorzRange, 0); // read and dropped
    // An assertion rather than an expectation, because the following lines index into the items
    // and would go out of bounds if some were lost.
    ASSERT_EQ(back->items().size(), 5u);
    const TTestItem *it3 = back->items()[3];
    EXPECT_EQ(it3->ClassName(), "TTestBigItem");
    EXPECT_EQ(it3->Text, ""); // not stored by the descendant
    EXPECT_EQ(it3->Color, RGBColor(1, 2, 3));
    EXPECT_EQ(it3->Ratio, 3 / 7.0);
    EXPECT_EQ(it3->Thin, 1.0f);
    EXPECT_EQ(it3->Money, 3.75);
    EXPECT_EQ(it3->Letter, u'Ж');
    EXPECT_EQ(it3->Points, (std::vector<int>{3, -3, 70000}));
    EXPECT_EQ(it3->Blob, QByteArray(120, char(3)));
    EXPECT_EQ(it3->Entries()->Count(), 3);
    // Item 3 received entries 0, 1 and 2, and the last has the value 2 * 300 = 600.
    EXPECT_EQ(static_cast<TTestEntry *>(it3->Entries()->Items(2))->Value, 600);
    EXPECT_EQ(it3->Font()->Style, TTestOptions{toBold});
    EXPECT_EQ(it3->Owner(), back.get());
    // Everything read got Loaded once, after the whole tree.
    EXPECT_EQ(back->loadedCount, 1);
    for (TTestItem *it : back->items()) {
        EXPECT_EQ(it->loadedCount, 1);
        EXPECT_FALSE(it->ComponentState().contains(csLoading));
        EXPECT_FALSE(it->ComponentState().contains(csReading));
    }
    // Reading and saving unchanged writes the same bytes, but for the dropped range.
    back->HorzRange = 5000;
    // The odd items lost their Text in reading, yet the bytes still agree, because the descendant
    // never put it into the first stream either.
    EXPECT_EQ(write(back.get()), first);
}

// Paste and undo read one element per stream inside one report, and the
// report keeps the property names those reads met: each class must still get
// its own properties (a redeclared one too), in any order, and a read that
// fails half-way must not spoil the reads after it.
TEST_F(StreamTest, ManySmallReadsInOneReportReadWhatEachClassStores)
{
    // Makes an ownerless item, so that each stream holds a single element as its own root.
    auto item = [](bool big, int i) -> std::unique_ptr<TTestItem> {
        std::unique_ptr<TTestItem> it =
            big ? std::make_unique<TTestBigItem>(nullptr) : std::make_unique<TTestItem>(nullptr);
        // Values from 10 to 15 avoid both defaults, 4 and 5, so Level is stored for either class.
        it->Level = 10 + i; // the descendant's default differs
        it->KadrX = -i;
        it->Text = QStringLiteral("Ячейка %1").arg(i);
        it->Shape = big ? tsTriangle : tsSquare;
        it->Font()->Name = "Arial";
        if (big)
            static_cast<TTestBigItem *>(it.get())->Extra = 100 + i;
        return it;
    };
    std::vector<QByteArray> streams;
    std::vector<bool> bigs;
    for (int i = 0; i < 6; ++i) {
        // Items 1 and 4 are of the descendant class, so reads of the two classes alternate within
        // one report.
        const bool big = i % 3 == 1;
        // The temporary item lives until the whole statement ends, so the pointer stays valid
        // while write uses it.
        streams.push_back(write(item(big, i).get()));
        bigs.push_back(big);
    }
    // Cutting six bytes off a descendant's stream makes its read fail after it has started on the
    // properties.
    const QByteArray broken = streams[1].left(streams[1].size() - 6);
    // The target must be of the class that wrote the stream, so the caller passes the flag along
    // with the bytes. An EReadError passes through, and the half-filled object is freed by its
    // pointer.
    auto readOne = [](bool big, const QByteArray &bytes) {
        std::unique_ptr<TTestItem> to =
            big ? std::make_unique<TTestBigItem>(nullptr) : std::make_unique<TTestItem>(nullptr);
        TMemoryStream s(bytes);
        s.ReadComponent(to.get());
        return to;
    };
    for (int round = 0; round < 2; ++round) { // the second round meets a fresh table
        // Both passes share this report, so the second pass reads with names already met. It ends
        // with the round.
        TReadReport report;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < streams.size(); ++i) {
                SCOPED_TRACE(
                    QStringLiteral("round %1 pass %2 item %3").arg(round).arg(pass).arg(i).toStdString());
                // The broken descendant stream is read just before a plain item, and another
                // descendant follows at index 4, so leftovers of the failed read would show in
                // either class.
                if (i == 3) {
                    EXPECT_THROW(readOne(true, broken), EReadError);
                }
                const std::unique_ptr<TTestItem> back = readOne(bigs[i], streams[i]);
                EXPECT_EQ(back->Level, 10 + int(i));
                EXPECT_EQ(back->Shape, bigs[i] ? tsTriangle : tsSquare);
                // Text was set on the descendants too, but they do not store it, so it comes back
                // empty.
                EXPECT_EQ(back->Text, bigs[i] ? QString() : QStringLiteral("Ячейка %1").arg(i));
                // Writing the object again compares the properties that have no check of their own
                // here, such as KadrX, Extra and the font name.
                EXPECT_EQ(write(back.get()), streams[i]);
            }
    }
}

TEST_F(StreamTest, TextFormLooksAsTheClassLibraryWritesIt)
{
    TTestRoot root(nullptr);
    root.SetName("Root1");
    root.Caption = "Hi";
    TTestItem *a = addItem(&root, "Item1");
    a->Level = 5;
    a->Text = "It's";
    a->Color = clRed;
    a->Options = {toBold, toHidden};
    a->Ratio = 1.5;
    a->Font()->Size = 10;
    auto *e = static_cast<TTestEntry *>(a->Entries()->Add());
    e->Caption = "e1";
    e->Value = 7;
    a->Points = {1, 2};
    a->Blob = QByteArray("\x01\x02\xAB", 3);
    const QByteArray text = ObjectBinaryToText(write(&root));
    // Lines end in CR LF and each level indents by two spaces. An apostrophe leaves the quotes as
    // #39, a float carries 18 decimals, and a list or collection closes on the line of its last
    // element. Properties at their default, such as Shown and Shape, do not appear, while
    // HorzRange does even at 0.
    const QByteArray expected = "object Root1: TTestRoot\r\n"
                                "  Caption = 'Hi'\r\n"
                                "  HorzRange = 0\r\n"
                                "  object Item1: TTestItem\r\n"
                                "    Level = 5\r\n"
                                "    KadrX = 0\r\n"
                                "    Text = 'It'#39's'\r\n"
                                "    Color = clRed\r\n"
                                "    Cursor = 999\r\n"
                                "    Options = [toBold, toHidden]\r\n"
                                "    Ratio = 1.500000000000000000\r\n"
                                "    Font.Name = 'Arial'\r\n"
                                "    Font.Size = 10\r\n"
                                "    Entries = <\r\n"
                                "      item\r\n"
                                "        Caption = 'e1'\r\n"
                                "        Value = 7\r\n"
                                "      end>\r\n"
                                "    Points = (\r\n"
                                "      1\r\n"
                                "      2)\r\n"
                                "    Blob = {0102AB}\r\n"
                                "  end\r\n"
                                "end\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(StreamTest, LongStringsSplitInTextAndReadBack)
{
    TTestRoot root(nullptr);
    TTestItem *a = addItem(&root, "A");
    // 70 characters exceed the 64 that one line of text holds, which gives a piece of 64 and a
    // piece of 6.
    a->Text = QString(70, u'x');
    TTestItem *b = addItem(&root, "B");
    // Five Cyrillic letters and 66 Latin ones make 71 characters, so this string splits as well,
    // with character codes in its first piece.
    b->Text = QStringLiteral("Линия") + QString(66, u'y');
    const QByteArray binary = write(&root);
    const QByteArray text = ObjectBinaryToText(binary);
    const QByteArray split = "    Text = \r\n"
                             "      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +\r\n"
                             "      'xxxxxx'\r\n";
    EXPECT_TRUE(text.contains(split)) << text.toStdString();
    // Cyrillic letters are codes outside the quotes, each counting one character.
    EXPECT_TRUE(text.contains("      #1051#1080#1085#1080#1103'yyyyyyyyy")) << text.toStdString();
    // The pieces joined by plus signs must become one string again, of the same kind as before, or
    // the bytes would differ.
    EXPECT_EQ(ObjectTextToBinary(text), binary);
    auto back = read(ObjectTextToBinary(text));
    EXPECT_EQ(back->items().at(0)->Text, QString(70, u'x'));
    EXPECT_EQ(back->items().at(1)->Text, b->Text);
}

TEST_F(StreamTest, BinaryToTextToBinaryIsIdentical)
{
    TTestRoot root(nullptr);
    root.SetName("Scheme");
    // Very large, very small and non-terminating values, since the decimal text must carry enough
    // digits to rebuild the same stored bytes.
    const double doubles[] = {0.1,  -2.5e-3, 1e300, 123456789.123456789, 1.0 / 3, 55.75512345678901,
                              -0.0, 1e-5,    7e-300};
    int i = 0;
    for (double d : doubles) {
        // The counter is raised here, so item I0 uses 1 in the lines below and the last item, I8,
        // uses 9.
        TTestItem *it = addItem(&root, QStringLiteral("I%1").arg(i++));
        it->Ratio = d;
        // Converting 1e300 to float is out of range, so such a value is replaced by 1e30f, which
        // float can hold.
        it->Thin = std::abs(d) < 1e30 ? float(d) : 1e30f;
        // The money type keeps four decimals, so the value is rounded to them first:
        // 55.75512345678901 becomes 55.7551. Values of 1e12 and above are replaced by 0.
        it->Money = std::abs(d) < 1e12 ? std::round(d * 10000) / 10000 : 0;
        // Quotes and a tab cannot stand as they are inside a quoted piece, and the emoji takes two
        // UTF-16 units, which must come back as a pair.
        it->Text = QStringLiteral("'quoted' \t tab Ω Ж 😀 %1").arg(i);
        it->Big = -(std::int64_t(1) << 50) * i;
        it->Cursor = -i;
        it->Blob = QByteArray(33 * i, char(0xC3));
        it->Points = {i};
        it->Options = {toMarked};
    }
    const QByteArray binary = write(&root);
    const QByteArray text = ObjectBinaryToText(binary);
    const QByteArray back = ObjectTextToBinary(text);
    qsizetype at = 0;
    // Finds the first differing byte, only for the failure message; it does not affect the
    // comparison.
    while (at < back.size() && at < binary.size() && back[at] == binary[at])
        ++at;
    EXPECT_EQ(back, binary) << "first difference at " << at << ": "
                            << binary.mid(at - 20, 40).toHex().toStdString() << "\n"
                            << text.toStdString();
}

// Names of any alphabet: the text form writes and reads them in one code
// (Windows-1251, as every text file of the system; UTF-8 after its signature
// only for a name that code page cannot hold), so a scheme kept as text comes
// back with the names it had.
TEST_F(StreamTest, NamesOfAnyAlphabetSurviveTheTextForm)
{
    // The flag tells whether the text must carry the UTF-8 signature. One name outside the code
    // page switches the whole text, so in the last case the Cyrillic root name is expected in
    // UTF-8 as well.
    const struct {
        const char *root, *item;
        bool utf8;
    } cases[] = {
        {"Схема1", "Выключатель_Ж1", false},
        {"Р", "Рё", false}, // in Windows-1251 the bytes D0 B8, which UTF-8 reads as "и"
        {"Scheme", "Δέλτα", true},
        {"Схема1", "Δέλτα", true}, // a name ANSI holds, written before one it cannot
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        TTestRoot root(nullptr);
        root.SetName(QString::fromUtf8(c.root));
        TTestItem *a = addItem(&root, QString::fromUtf8(c.item));
        a->Text = QStringLiteral("Линия");
        const QByteArray binary = write(&root);
        const QByteArray text = ObjectBinaryToText(binary);
        EXPECT_EQ(text.startsWith("\xEF\xBB\xBF"), c.utf8);
        // Searches for the raw bytes of both names in the expected code. A signature with names
        // left in the other code would fail here.
        for (const char *name : {c.root, c.item})
            EXPECT_TRUE(text.contains(c.utf8 ? QByteArray(name) : toAnsi(QString::fromUtf8(name))))
                << text.toStdString();
        EXPECT_EQ(ObjectTextToBinary(text), binary) << text.toStdString();
        auto back = read(ObjectTextToBinary(text));
        EXPECT_EQ(back->Name(), QString::fromUtf8(c.root));
        ASSERT_EQ(back->items().size(), 1u);
        EXPECT_EQ(back->items().at(0)->Name(), QString::fromUtf8(c.item));
        EXPECT_EQ(back->items().at(0)->Text, QStringLiteral("Линия"));
    }
}

TEST_F(StreamTest, TextReaderAcceptsTheClassLibrarySyntax)
{
    // Forms the writer does not produce but the parser has to take: plus signs across lines,
    // hexadecimal numbers and codes, an exponent, an object without a name, and the suffixes s for
    // single and c for currency.
    const QByteArray text = "object Root1: TTestRoot\r\n"
                            "  Caption = 'a' + #1040'b'#$42 + \r\n  'c'\r\n"
                            "  object TTestItem\r\n"
                            "    KadrX = $FF\r\n"
                            "    Big = -12\r\n"
                            "    Ratio = 1.5E2\r\n"
                            "    Thin = 2.5s\r\n"
                            "    Money = 15000c\r\n"
                            "    Shown = False\r\n"
                            "    Options = []\r\n"
                            "  end\r\n"
                            "end\r\n";
    auto back = read(ObjectTextToBinary(text));
    // The pieces are 'a', code 1040, which is the Cyrillic capital А, 'b', hexadecimal 42, which
    // is B, and 'c' from the next line. The second letter only looks Latin.
    EXPECT_EQ(back->Caption, QStringLiteral("aАbBc"));
    TTestItem *it = back->items().at(0);
    EXPECT_EQ(it->Name(), "");
    EXPECT_EQ(it->KadrX, 255);
    EXPECT_EQ(it->Big, -12);
    EXPECT_EQ(it->Ratio, 150.0);
    EXPECT_EQ(it->Thin, 2.5f);
    // A currency literal is the integer scaled by 10000, so 15000c means 1.5.
    EXPECT_EQ(it->Money, 1.5);
    EXPECT_FALSE(it->Shown);
    // ANSI text of the old program reads as Windows-1251.
    auto ansi = read(ObjectTextToBinary("object R: TTestRoot\r\n  Caption = '\xCF\xF1'\r\nend\r\n"));
    EXPECT_EQ(ansi->Caption, QStringLiteral("Пс"));

    // In turn: an unclosed string, a missing value, a letter that is no hex digit, a missing end,
    // and a wrong opening keyword.
    for (const char *bad :
         {"object R: TTestRoot\r\n  Caption = 'open\r\nend\r\n",
          "object R: TTestRoot\r\n  Caption = \r\nend\r\n", "object R: TTestRoot\r\n  Blob = {0G}\r\nend\r\n",
          "object R: TTestRoot\r\n  Caption = 'x'\r\n", "thing R: TTestRoot\r\nend\r\n"})
        EXPECT_THROW(ObjectTextToBinary(QByteArray(bad)), EReadError) << bad;
}

// ---------------------------------------------------------------------------
// Errors and hostile streams

TEST_F(StreamTest, UnknownPropertyIsOfferedAndSkipped)
{
    TTestRoot root(nullptr);
    root.SetName("R");
    TTestItem *a = addItem(&root, "A");
    a->Text = "keep";
    a->KadrX = 77;
    QByteArray bytes = write(&root);
    // Rename the stored property Text to Tixt (same length, so the layout holds).
    bytes.replace("\x04Text", "\x04Tixt");
    QStringList errors;
    auto back = read(bytes, [&](const QString &m) {
        errors << m;
        return true;
    });
    // The message names the component and the stored property, and the single entry shows that the
    // skipped value was not itself taken for further properties.
    EXPECT_EQ(errors, QStringList{"Error reading A.Tixt: Property Tixt does not exist"});
    EXPECT_EQ(back->items().at(0)->Text, "");
    EXPECT_EQ(back->items().at(0)->KadrX, 77); // reading went on after the skipped value

    // Refused: the read ends with that error, no second question.
    errors.clear();
    // A try block is used because the text of the exception is checked too, which EXPECT_THROW
    // cannot do. FAIL covers the case where nothing is thrown.
    try {
        read(bytes, [&](const QString &m) {
            errors << m;
            return false;
        });
        FAIL();
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), "Error reading A.Tixt: Property Tixt does not exist");
    }
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(StreamTest, InvalidValuesAreOfferedAndSkipped)
{
    TTestRoot root(nullptr);
    TTestItem *a = addItem(&root, "A");
    a->Shape = tsSquare;
    a->Options = {toBold};
    a->Handler = "RootClick";
    a->KadrX = 5;
    QByteArray bytes = write(&root);
    // The replacements are as long as the originals, so the length bytes before them stay true and
    // only the meaning of the values is wrong.
    bytes.replace("tsSquare", "tsSqueer");
    bytes.replace("\x06toBold", "\x06toBald");
    bytes.replace("RootClick", "EvilClick");
    QStringList errors;
    auto back = read(bytes, [&](const QString &m) {
        errors << m;
        return true;
    });
    // The order matters here: errors are reported in the order the properties stand in the stream.
    EXPECT_EQ(errors, (QStringList{"Error reading A.Shape: Invalid property value",
                                   "Error reading A.Options: Invalid property value",
                                   "Error reading A.OnClick: Invalid property value"}));
    // A refused value leaves the property as the new object had it, here tsCircle.
    EXPECT_EQ(back->items().at(0)->Shape, tsCircle);
    EXPECT_EQ(back->items().at(0)->Handler, "");
    EXPECT_EQ(back->items().at(0)->KadrX, 5);
}

TEST_F(StreamTest, EnumerationMembersAreReadInAnyCaseAndOnlyByTheirNames)
{
    TTestRoot root(nullptr);
    TTestItem *a = addItem(&root, "A");
    a->Shape = tsSquare;
    a->KadrX = 5;
    const QByteArray bytes = write(&root);
    // Without this check a failed replacement would go unnoticed in the accepted cases, which
    // expect tsSquare anyway.
    ASSERT_TRUE(bytes.contains("tsSquare"));
    // Stored names of the same length, so the layout holds.
    const struct {
        const char *Stored;
        TTestShape Shape;
        bool Offered;
    } cases[] = {
        {"tsSquare", tsSquare, false},   {"TSSQUARE", tsSquare, false},
        {"tssquare", tsSquare, false},   {"tsSqu\xC3\xA4r", tsCircle, true}, // not ASCII: another name
        {"tsSquar\x01", tsCircle, true}, {"tsSquar{", tsCircle, true}};
    for (const auto &c : cases) {
        QByteArray changed = bytes;
        changed.replace("tsSquare", c.Stored);
        QStringList errors;
        auto back = read(changed, [&](const QString &m) {
            errors << m;
            return true;
        });
        EXPECT_EQ(back->items().at(0)->Shape, c.Shape) << c.Stored;
        EXPECT_EQ(errors,
                  c.Offered ? QStringList{"Error reading A.Shape: Invalid property value"} : QStringList())
            << c.Stored;
        EXPECT_EQ(back->items().at(0)->KadrX, 5) << c.Stored; // reading went on after the value
    }
    // The second element's property names were met before: its error still
    // names its own property.
    TTestItem *b = addItem(&root, "B");
    b->Shape = tsSquare;
    QByteArray two = write(&root);
    // Elements are written in the order they were added, so the last occurrence belongs to B. The
    // assertion after it proves that A has one of its own, which must stay untouched.
    const qsizetype last = two.lastIndexOf("tsSquare");
    ASSERT_GT(last, two.indexOf("tsSquare"));
    two.replace(last, 8, "tsSqueer");
    QStringList errors;
    auto back = read(two, [&](const QString &m) {
        errors << m;
        return true;
    });
    EXPECT_EQ(errors, QStringList{"Error reading B.Shape: Invalid property value"});
    EXPECT_EQ(back->items().at(0)->Shape, tsSquare);
}

TEST_F(StreamTest, UnknownClassSkipsTheWholeRecord)
{
    TTestRoot root(nullptr);
    for (const char *n : {"A", "B", "C"})
        addItem(&root, n)->KadrX = 9;
    QByteArray bytes = write(&root);
    // The pattern covers the class name, the length of the component name and the name itself, so
    // only B changes class. The literals are split because B is a hex digit and would join the
    // escape before it.
    bytes.replace("\x09TTestItem\x01"
                  "B",
                  "\x09TXestItem\x01"
                  "B");
    QStringList errors;
    auto back = read(bytes, [&](const QString &m) {
        errors << m;
        return true;
    });
    // One error for the whole element: the properties of the skipped record are not reported one
    // by one, and C after it is read in full.
    EXPECT_EQ(errors, QStringList{"Class TXestItem not found"});
    ASSERT_EQ(back->items().size(), 2u);
    EXPECT_EQ(back->items()[1]->Name(), "C");
    EXPECT_EQ(back->items()[1]->KadrX, 9);
    // A registered class that is not a component cannot be created either.
    bytes = write(&root);
    // TTestFont has nine letters like TTestItem, so the length byte still holds.
    bytes.replace("\x09TTestItem\x01"
                  "A",
                  "\x09TTestFont\x01"
                  "A");
    errors.clear();
    back = read(bytes, [&](const QString &m) {
        errors << m;
        return true;
    });
    EXPECT_EQ(back->items().size(), 2u);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(StreamTest, DuplicateNameIsAnObjectError)
{
    TTestRoot root(nullptr);
    addItem(&root, "A");
    addItem(&root, "B")->KadrX = 3;
    QByteArray bytes = write(&root);
    // Renames B to A in the bytes, since two components of one name are to meet only while
    // reading.
    bytes.replace("\x01"
                  "B",
                  "\x01"
                  "A");
    QStringList errors;
    auto back = read(bytes, [&](const QString &m) {
        errors << m;
        return true;
    });
    EXPECT_EQ(errors, QStringList{"A component named A already exists"});
    // Once the error is accepted, the second component is dropped altogether and does not stay
    // behind without a name.
    EXPECT_EQ(back->items().size(), 1u);
}

TEST_F(StreamTest, TruncatedStreamsFailCleanlyAtEveryLength)
{
    TTestRoot root(nullptr);
    // The item carries a wide string, a float, a list, a binary block and a collection, so the
    // cuts fall inside many kinds of value.
    TTestItem *a = addItem(&root, "A");
    a->Text = "Подстанция";
    a->Ratio = 2;
    a->Points = {1, 2, 3};
    a->Blob = "xyz";
    static_cast<TTestEntry *>(a->Entries()->Add())->Caption = "e";
    const QByteArray bytes = write(&root);
    // Covers each proper prefix, the empty one included. The callback accepts every error, so this
    // also checks that running out of data cannot be waved through as a bad property.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        EXPECT_THROW(read(bytes.left(n), [](const QString &) { return true; }), EReadError) << n;
        EXPECT_THROW(ObjectBinaryToText(bytes.left(n)), EReadError) << n;
    }
}

TEST_F(StreamTest, HugeLengthsAreBoundedByTheData)
{
    // Builds a minimal stream: the signature, a class name of length 9 and an empty component name
    // make 15 bytes, and the two closing zeros end the property list and the child list. Sizes are
    // passed explicitly because the data contains zeros.
    auto header = [](const QByteArray &props) {
        return QByteArray("TPF0\x09TTestRoot\x00", 15) + props + QByteArray("\x00\x00", 2);
    };
    // The four-byte lengths are little-endian: FF FF FF 7F is 2147483647 and 00 00 00 80 is the
    // lowest negative number. Caption stands apart from the escapes because its C is a hex digit.
    const QByteArray cases[] = {
        header(QByteArray("\x07"
                          "Caption"
                          "\x0C\xFF\xFF\xFF\x7F"
                          "abc",
                          16)), // vaLString 2 GB
        header(QByteArray("\x07"
                          "Caption"
                          "\x12\xFF\xFF\xFF\x7F"
                          "abc",
                          16)), // vaWString 2 G chars
        header(QByteArray("\x07"
                          "Caption"
                          "\x14\x00\x00\x00\x80"
                          "abc",
                          16)), // negative length
        header(QByteArray("\x07"
                          "Caption"
                          "\x0A\xFF\xFF\xFF\x7F",
                          13)), // vaBinary
        header(QByteArray("\x07"
                          "Caption"
                          "\x06\xFF"
                          "ab",
                          11)), // short string past the end
        header(QByteArray("\x07"
                          "Caption"
                          "\x63",
                          9)), // no such value kind
    };
    // Only EReadError passes. An allocation failure caused by believing the stored length would
    // surface as another exception and fail the test.
    for (const QByteArray &bytes : cases)
        EXPECT_THROW(read(bytes, [](const QString &) { return true; }), EReadError);
}

TEST_F(StreamTest, DeepNestingFailsInsteadOfOverflowing)
{
    // 23 bytes: the 15 of signature, class name and empty component name, then the length byte and
    // the seven letters of Caption. The value that follows opens 100000 lists inside each other.
    QByteArray list = QByteArray("TPF0\x09TTestRoot\x00\x07"
                                 "Caption",
                                 23);
    list += QByteArray(100000, char(vaList));
    // A reader that recursed without a limit would exhaust the stack and bring down the whole test
    // program, where no exception could be caught. The binary reader, the converter to text and
    // the text parser are each tried.
    EXPECT_THROW(read(list, [](const QString &) { return true; }), EReadError);
    EXPECT_THROW(ObjectBinaryToText(list), EReadError);
    QByteArray text = "object R: TTestRoot\r\n  Caption = ";
    text += QByteArray(100000, '(');
    EXPECT_THROW(ObjectTextToBinary(text), EReadError);
}

TEST_F(StreamTest, BadSignatureIsNotOffered)
{
    bool asked = false;
    // The callback would accept the error and note that it was called. A stream with a wrong
    // signature must fail without asking it.
    EXPECT_THROW(read("TPF1\x09TTestRoot\x00\x00\x00", [&](const QString &) { return asked = true; }),
                 EReadError);
    EXPECT_FALSE(asked);
}

TEST(SideFiles, StayInsideTheSchemeFolder)
{
    // The folder may come with or without a closing separator, and backslashes count as separators
    // whatever the platform, so the result has forward slashes only.
    EXPECT_EQ(SafeSideFilePath("/schemes/", "pic.bmp"), "/schemes/pic.bmp");
    EXPECT_EQ(SafeSideFilePath("/schemes", "sub\\pic.bmp"), "/schemes/sub/pic.bmp");
    EXPECT_EQ(SafeSideFilePath("C:\\schemes\\", "pic.bmp"), "C:/schemes/pic.bmp");
    // A refused name yields an empty path, not an exception. The list holds climbs out of the
    // folder, absolute and drive paths, a server path, and names that denote no file. In a/../../b
    // the first step up only cancels a, and the second leaves the folder.
    for (const char *bad : {"../pic.bmp", "..\\..\\etc\\passwd", "/etc/passwd", "\\\\server\\x",
                            "C:\\pic.bmp", "a/../../b", "", "."})
        EXPECT_EQ(SafeSideFilePath("/schemes/", bad), "") << bad;
    EXPECT_EQ(SafeSideFilePath("", "pic.bmp"), "");
}

TEST(MemoryStream, ReadsWritesAndSeeks)
{
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.Position(), 6);
    s.SetPosition(2);
    // Writing in the middle overwrites and does not insert: cd becomes XY, the size stays 6 and
    // the position moves to 4.
    s.WriteBuffer("XY", 2);
    EXPECT_EQ(s.Bytes(), "abXYef");
    char buf[8];
    // Read returns what is left, here the two bytes ef, while ReadBuffer on the next line throws
    // if it cannot fill the whole request.
    EXPECT_EQ(s.Read(buf, 8), 2);
    EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
    s.SetSize(3);
    // The position was 6, past the new end, so shrinking has to pull it back to 3.
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(s.Bytes(), "abX");
}

// A file the disk could not take whole keeps what it held.
TEST(MemoryStream, SaveToFileKeepsTheOldFileOnAFullDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    TMemoryStream s;
    s.WriteBuffer("old", 3);
    s.SaveToFile(path);
    TMemoryStream big;
    const QByteArray bytes(8000, 'x'); // within the write buffer: only the flush meets the full disk
    big.WriteBuffer(bytes.constData(), bytes.size());
    {
        // The limit holds only inside this block, so the checks after it run under normal
        // conditions. 8000 bytes cannot fit into 4096, and the failure has to arrive as an
        // exception.
        testsupport::FileSizeLimit full(4096);
        EXPECT_THROW(big.SaveToFile(path), EStreamError);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    // No other file may remain in the folder, so a partly written one has to be removed when
    // saving fails.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.bin")});
}
