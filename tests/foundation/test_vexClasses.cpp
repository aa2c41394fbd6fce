/*
 * Exercises the string lists, the colour list and the map stream against fixed expectations for
 * order, duplicates, notifications, errors and byte layout. The central rule is that a TDataList
 * keeps an item's string, object and data pointer together through adding, sorting, moving,
 * deleting and assigning. The larger data tests encode one number n in all three, as "xN",
 * IntToObj(n) and tags[n], so a shared helper can work out what belongs to an item after any
 * reordering. The tests build their own objects and share none, so their order does not matter.
 */
#include "foundation/vexClasses.h"

#include <gtest/gtest.h>

namespace
{

// Checks that every item still carries the data it was added with: the
// data of an item named "xN" is the address tags[N].
struct Tags {
    // Only the addresses of these ints matter; their values are not read. There are eight, so an
    // item number must stay within 0 to 7.
    int t[8] = {};
    void *operator[](int i) { return &t[i]; }
};

// The expected data and object are derived from the item's own text, so the check works for
// whatever order the list is in. An item "x3" gives n = 3 and must hold tags[3] and object 3. Text
// with no number after its first character gives 0, because toInt() returns 0 on failure, so call
// this only while all items are named "xN".
void expectAligned(const TDataList &list, Tags &tags)
{
    for (int i = 0; i < list.Count(); ++i) {
        const int n = list.Strings(i).mid(1).toInt();
        EXPECT_EQ(list.GetData(i), tags[n]) << "item " << i << " " << list.Strings(i).toStdString();
        EXPECT_EQ(ObjToInt(list.Objects(i)), n);
    }
}

TEST(VexClassesTStringList, SortedAddFindAndDuplicates)
{
    TStringList list;
    list.SetSorted(true);
    list.Add(QStringLiteral("beta"));
    list.Add(QStringLiteral("Alpha"));
    list.Add(QStringLiteral("gamma"));
    EXPECT_EQ(list.toStringList(), (QStringList{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(list.IndexOf(QStringLiteral("BETA")), 1); // case-insensitive
    EXPECT_EQ(list.IndexOf(QStringLiteral("delta")), -1);
    // A duplicate is ignored by default and its index returned.
    EXPECT_EQ(list.Add(QStringLiteral("BETA")), 1);
    EXPECT_EQ(list.Count(), 3);
    // The mode can be changed on a filled list and governs the next Add. dupError throws and
    // stores nothing, while dupAccept stores a second "beta", taking the count from 3 to 4.
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add(QStringLiteral("beta")), EStringListError);
    list.SetDuplicates(dupAccept);
    list.Add(QStringLiteral("beta"));
    EXPECT_EQ(list.Count(), 4);
    // A position or a text chosen by the caller could break the sort order, so a sorted list
    // refuses both calls.
    EXPECT_THROW(list.Insert(0, QStringLiteral("x")), EStringListError);
    EXPECT_THROW(list.PutStrings(0, QStringLiteral("x")), EStringListError);
}

TEST(VexClassesTStringList, CyrillicSortIgnoresCase)
{
    TStringList list;
    for (const char *s : {"щит", "Ввод", "агрегат", "Батарея", "ввод 2"})
        list.Add(QString::fromUtf8(s));
    int changes = 0;
    // Attached after the adds, so the counter sees the sort alone.
    list.OnChange = [&](TStringList *) { ++changes; };
    list.SetSorted(true);
    EXPECT_EQ(changes, 1); // one notification for the whole sort
    // By code point, capitals come before small letters, which would put "Батарея" and "Ввод"
    // ahead of "агрегат". This order needs a comparison that folds Cyrillic case. "Ввод" then
    // precedes "ввод 2" because it is the shorter of two otherwise equal texts.
    EXPECT_EQ(list.toStringList(), (QStringList{QString::fromUtf8("агрегат"), QString::fromUtf8("Батарея"),
                                                QString::fromUtf8("Ввод"), QString::fromUtf8("ввод 2"),
                                                QString::fromUtf8("щит")}));
    EXPECT_EQ(list.IndexOf(QString::fromUtf8("ВВОД 2")), 3);
}

TEST(VexClassesTStringList, IndexErrorsAndNotifications)
{
    TStringList list;
    int changing = 0, changed = 0;
    list.OnChanging = [&](TStringList *) { ++changing; };
    list.OnChange = [&](TStringList *) { ++changed; };
    list.Add(QStringLiteral("a"));
    list.AddObject(QStringLiteral("b"), IntToObj(7));
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    // Changes inside the update block are reported once, at its end: the add and the delete
    // together raise changed from 2 to 3, not to 4. The list is then "b", "c", which is why object
    // 7 is expected at index 0 below.
    list.BeginUpdate();
    list.Add(QStringLiteral("c"));
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changed, 3);
    // A try block rather than EXPECT_THROW, because the message is checked as well; FAIL() covers
    // the case where nothing is thrown.
    try {
        list.Strings(5);
        FAIL() << "no error";
    } catch (const EStringListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (5)"));
    }
    EXPECT_THROW(list.Objects(-1), EStringListError);
    EXPECT_EQ(ObjToInt(list.Objects(0)), 7);
    EXPECT_EQ(list.IndexOfObject(IntToObj(7)), 0);
}

TEST(VexClassesTStringList, MoveCarriesTheObject)
{
    TStringList list;
    for (int n = 0; n < 5; ++n)
        list.AddObject(QStringLiteral("s%1").arg(n), IntToObj(n));
    int changing = 0, changed = 0;
    list.OnChanging = [&](TStringList *) { ++changing; };
    list.OnChange = [&](TStringList *) { ++changed; };
    // The target is the index the item has after the move. Taking out s1 leaves s0, s2, s3, s4,
    // and putting it back at 3 gives s0, s2, s3, s1, s4.
    list.Move(1, 3);
    EXPECT_EQ(list.toStringList(), (QStringList{"s0", "s2", "s3", "s1", "s4"}));
    list.Move(4, 0);
    EXPECT_EQ(list.toStringList(), (QStringList{"s4", "s0", "s2", "s3", "s1"}));
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(ObjToInt(list.Objects(i)), list.Strings(i).mid(1).toInt()) << i;
    EXPECT_EQ(changing, 2); // one notification pair a move
    EXPECT_EQ(changed, 2);

    list.Move(2, 2); // no move, no notification
    EXPECT_EQ(changed, 2);
    // A bad target refuses the move before anything is taken out.
    EXPECT_THROW(list.Move(0, 5), EStringListError);
    EXPECT_THROW(list.Move(-1, 0), EStringListError);
    // Target 5 equals the count, one past the last place an item can move to. After both refusals
    // the list must still be whole, with s4 in front.
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Strings(0), QStringLiteral("s4"));
    list.SetSorted(true);
    EXPECT_THROW(list.Move(0, 1), EStringListError);
}

TEST(VexClassesTStringList, NameValueAndText)
{
    TStringList list;
    // The text mixes CR LF, a lone LF and a lone CR. The final CR ends "c" and does not open a
    // fourth, empty line.
    list.SetText(QStringLiteral("a=1\r\nB=2\nc\r"));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Values(QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_EQ(list.Names(0), QStringLiteral("a"));
    // An item without an equals sign has no value. QString() compares equal to any empty string,
    // so null and empty are not told apart here.
    EXPECT_EQ(list.Values(QStringLiteral("c")), QString());
    list.SetValue(QStringLiteral("a"), QStringLiteral("9"));
    EXPECT_EQ(list.Strings(0), QStringLiteral("a=9"));
    // Whatever endings came in, the text goes out with CR LF after each line, the last one
    // included.
    EXPECT_EQ(list.Text(), QStringLiteral("a=9\r\nB=2\r\nc\r\n"));
}

TEST(VexClassesTDataList, SortedAddKeepsDataWithItem)
{
    int p = 0, q = 0;
    TDataList list;
    list.SetSorted(true);
    list.AddData(QStringLiteral("b"), nullptr, &p);
    // "a" sorts in front of "b", so its data has to go in at index 0 as well; appending it would
    // pair "a" with &p.
    list.AddData(QStringLiteral("a"), nullptr, &q);
    EXPECT_EQ(list.Strings(0), QStringLiteral("a"));
    EXPECT_EQ(list.GetData(0), &q);
    EXPECT_EQ(list.Strings(1), QStringLiteral("b"));
    EXPECT_EQ(list.GetData(1), &p);
}

TEST(VexClassesTDataList, IgnoredDuplicateAddsNoDataEntry)
{
    // The data list must never grow by an entry without an item.
    int p = 0, q = 0, r = 0;
    TDataList list;
    list.SetSorted(true);
    list.AddData(QStringLiteral("b"), nullptr, &p);
    list.AddObject(QStringLiteral("B"), nullptr); // ignored duplicate
    list.AddData(QStringLiteral("a"), nullptr, &q);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetData(0), &q);
    EXPECT_EQ(list.GetData(1), &p);
    EXPECT_THROW(list.GetData(2), EStringListError);
    // A stray data entry left by the ignored "B" would surface here: "c" must land at index 2 with
    // its own pointer.
    list.AddData(QStringLiteral("c"), nullptr, &r);
    EXPECT_EQ(list.GetData(2), &r);
}

TEST(VexClassesTDataList, SortsCarryData)
{
    Tags tags;
    TDataList list;
    const int order[] = {3, 1, 7, 0, 5, 2, 6, 4};
    for (int n : order)
        list.AddData(QStringLiteral("x%1").arg(n), IntToObj(n), tags[n]);
    // CustomSort, descending.
    list.CustomSort(
        [](TStringList *l, int i, int j) { return -l->CompareStrings(l->Strings(i), l->Strings(j)); });
    // The negated comparison puts the greatest text first. With single digits, text order and
    // number order agree, so x7 leads.
    EXPECT_EQ(list.Strings(0), QStringLiteral("x7"));
    expectAligned(list, tags);
    // Switching to sorted takes the same path.
    list.SetSorted(true);
    EXPECT_EQ(list.Strings(0), QStringLiteral("x0"));
    expectAligned(list, tags);
    // Nothing happens while sorted.
    list.CustomSort([](TStringList *, int, int) { return 1; });
    EXPECT_EQ(list.Strings(0), QStringLiteral("x0"));
}

// Going from c, a, b to a, b, c shifts all three items round in a circle, which no single swap can
// do. Data reordered by the inverse mapping would end up wrong here, whereas with a plain swap
// both mappings look the same.
TEST(VexClassesTDataList, ThreeItemsSortWithData)
{
    int a = 0, b = 0, c = 0;
    TDataList list;
    list.AddData(QStringLiteral("c"), nullptr, &c);
    list.AddData(QStringLiteral("a"), nullptr, &a);
    list.AddData(QStringLiteral("b"), nullptr, &b);
    list.Sort();
    EXPECT_EQ(list.toStringList(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(list.GetData(0), &a);
    EXPECT_EQ(list.GetData(1), &b);
    EXPECT_EQ(list.GetData(2), &c);
}

TEST(VexClassesTDataList, InsertDeleteExchangeClear)
{
    Tags tags;
    TDataList list;
    for (int n = 0; n < 4; ++n)
        list.AddData(QStringLiteral("x%1").arg(n), IntToObj(n), tags[n]);
    // The new item has no data of its own, so a null entry must open up at index 1 and push
    // tags[1] to index 2. It is deleted again before the helper runs, since "new" carries no
    // number.
    list.Insert(1, QStringLiteral("new"));
    EXPECT_EQ(list.GetData(1), nullptr);
    EXPECT_EQ(list.GetData(2), tags[1]);
    list.Delete(1);
    // Swaps the ends to give x3, x1, x2, x0; deleting index 2 then leaves x3, x1, x0.
    list.Exchange(0, 3);
    expectAligned(list, tags);
    list.Delete(2);
    expectAligned(list, tags);
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear must drop the data too, otherwise "z" would pick up the pointer formerly held by x3.
    list.Add(QStringLiteral("z"));
    EXPECT_EQ(list.GetData(0), nullptr);
}

TEST(VexClassesTDataList, MoveCarriesTheData)
{
    Tags tags;
    TDataList list;
    for (int n = 0; n < 4; ++n)
        list.AddData(QStringLiteral("x%1").arg(n), IntToObj(n), tags[n]);
    // The moves give x1, x2, x3, x0 and then x1, x0, x2, x3, covering both directions.
    list.Move(0, 3);
    EXPECT_EQ(list.Strings(3), QStringLiteral("x0"));
    expectAligned(list, tags);
    list.Move(3, 1);
    EXPECT_EQ(list.Strings(1), QStringLiteral("x0"));
    expectAligned(list, tags);
}

TEST(VexClassesTDataList, PutDataNotifiesAndChecksIndex)
{
    int x = 0;
    TDataList list;
    list.Add(QStringLiteral("a"));
    int changing = 0, changed = 0;
    // The downcast holds because this handler is attached to a TDataList, which passes itself as
    // the sender.
    list.OnChanging = [&](TStringList *l) {
        EXPECT_EQ(static_cast<TDataList *>(l)->GetData(0), nullptr); // before the change
        ++changing;
    };
    list.OnChange = [&](TStringList *) { ++changed; };
    list.PutData(0, &x);
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    try {
        list.PutData(1, &x);
        FAIL() << "no error";
    } catch (const EStringListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Индекс за границей списка (1)"));
    }
    EXPECT_EQ(list.Count(), 1);
}

TEST(VexClassesTDataList, LookupsByData)
{
    int p = 0, q = 0, missing = 0;
    TDataList list;
    list.AddData(QStringLiteral("a"), IntToObj(10), &p);
    list.AddData(QStringLiteral("b"), IntToObj(20), &q);
    // Shares &q with "b", so the lookups below show that the first match wins: 20, "b" and index
    // 1.
    list.AddData(QStringLiteral("c"), IntToObj(30), &q);
    EXPECT_EQ(ObjToInt(list.ObjectOfData(&q)), 20);
    EXPECT_EQ(list.StringOfData(&q), QStringLiteral("b"));
    EXPECT_EQ(list.IndexOfData(&q), 1);
    // A null result can also mean a found item whose object is null; the -1 from IndexOfData has
    // no such double meaning.
    EXPECT_EQ(list.ObjectOfData(&missing), nullptr);
    EXPECT_EQ(list.StringOfData(&missing), QString());
    EXPECT_EQ(list.IndexOfData(&missing), -1);

    TStringList dest;
    dest.Add(QStringLiteral("old"));
    // The target's old contents are replaced, and its objects become the data pointers, not the
    // source objects 10, 20 and 30.
    list.AssignDataTo(dest);
    EXPECT_EQ(dest.toStringList(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(dest.Objects(0), &p);
    EXPECT_EQ(dest.Objects(2), &q);
}

TEST(VexClassesTDataList, AssignFromDataListAndPlainList)
{
    Tags tags;
    TDataList source;
    for (int n : {2, 0, 1})
        source.AddData(QStringLiteral("x%1").arg(n), IntToObj(n), tags[n]);

    TDataList sorted;
    sorted.SetSorted(true);
    // Assign keeps the target's own sorted state, so x2, x0, x1 arrive reordered and their data
    // has to follow.
    sorted.Assign(source);
    EXPECT_TRUE(sorted.Sorted());
    EXPECT_EQ(sorted.toStringList(), (QStringList{"x0", "x1", "x2"}));
    expectAligned(sorted, tags);

    TStringList plain;
    plain.AddObject(QStringLiteral("p"), IntToObj(1));
    TDataList fromPlain;
    // Gives the target a data pointer beforehand, so the null expected after assigning a plain
    // list proves that old data does not survive.
    fromPlain.AddData(QStringLiteral("old"), nullptr, tags[3]);
    fromPlain.Assign(plain);
    EXPECT_EQ(fromPlain.Count(), 1);
    EXPECT_EQ(fromPlain.GetData(0), nullptr);
    EXPECT_EQ(ObjToInt(fromPlain.Objects(0)), 1);
}

TEST(VexClassesTColorList, NamedColoursAndCodes)
{
    TColorList list;
    // Stops the test on a wrong count, since the table below reads fixed indexes up to 51.
    ASSERT_EQ(list.Count(), 52);
    const struct {
        int index;
        const char *name;
        std::uint32_t code;
    } cases[] = {
        {0, "clBlack", 0x00000000},         {1, "clMaroon", 0x00000080},
        {9, "clRed", 0x000000FF},           {15, "clWhite", 0x00FFFFFF},
        {16, "clMoneyGreen", 0x00C0DCC0},   {17, "clSkyBlue", 0x00F0CAA6},
        {18, "clCream", 0x00F0FBFF},        {19, "clMedGray", 0x00A4A0A0},
        {20, "clActiveBorder", 0xFF00000A}, {26, "clBtnShadow", 0xFF000010},
        {29, "clDefault", 0x20000000},      {35, "clHotLight", 0xFF00001A},
        {42, "clMenuBar", 0xFF00001E},      {43, "clMenuHighlight", 0xFF00001D},
        {45, "clNone", 0x1FFFFFFF},         {46, "clScrollBar", 0xFF000000},
        {47, "cl3DDkShadow", 0xFF000015},   {49, "clWindow", 0xFF000005},
        {51, "clWindowText", 0xFF000008},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(list.Strings(c.index), QString::fromLatin1(c.name)) << c.index;
        // The cast lets codes with the top bit set, such as 0xFF00000A, match the table whether or
        // not TColor is signed.
        EXPECT_EQ(std::uint32_t(list.GetColor(c.index)), c.code) << c.name;
    }
    // Every name is the platform's identifier of its colour.
    for (int i = 0; i < list.Count(); ++i) {
        TColor c = 0;
        ASSERT_TRUE(IdentToColor(list.Strings(i), c)) << list.Strings(i).toStdString();
        EXPECT_EQ(c, list.GetColor(i)) << list.Strings(i).toStdString();
    }
}

TEST(VexClassesTColorList, OutOfRangeAndChanges)
{
    TColorList list;
    // An index outside the list yields clNone instead of an exception. Item 45 holds that same
    // colour, so the result alone does not reveal a bad index.
    EXPECT_EQ(list.GetColor(-1), clNone);
    EXPECT_EQ(list.GetColor(list.Count()), clNone);
    EXPECT_EQ(list.GetColor(9), TColor(0x000000FF));
    list.PutColor(9, clGreen);
    EXPECT_EQ(list.GetColor(9), clGreen);
    // Writes outside the list are ignored and do not extend it.
    list.PutColor(-1, clGreen);
    list.PutColor(list.Count(), clGreen);
    EXPECT_EQ(list.Count(), 52);
    list.Clear();
    EXPECT_EQ(list.AddColor(QStringLiteral("Шина 110"), TColor(0x123456)), 0);
    EXPECT_EQ(list.GetColor(0), TColor(0x123456));
    EXPECT_EQ(list.AddColor(QStringLiteral("sys"), clBtnFace), 1);
    EXPECT_EQ(list.GetColor(1), clBtnFace);
}

TEST(VexClassesTGISMapStream, AnsiStringsWithoutLengths)
{
    // The stream stores bare characters with no length in front, so a reader has to know how many
    // to ask for. The text takes 13 bytes and "ab" takes 2, making 15.
    TGISMapStream stream;
    const QString text = QStringLiteral("Подстанция №5");
    EXPECT_EQ(stream.WriteString(text), text.size()); // one byte per character
    EXPECT_EQ(stream.WriteString(QStringLiteral("ab")), 2);
    EXPECT_EQ(stream.Size(), text.size() + 2);
    EXPECT_EQ(stream.Bytes().left(2), QByteArray("\xCF\xEE")); // "По" in Windows-1251

    stream.SetPosition(0);
    QString back;
    EXPECT_EQ(stream.ReadString(back, text.size()), text.size());
    EXPECT_EQ(back, text);
    // Fewer bytes than asked remain: the ones there are read.
    EXPECT_EQ(stream.ReadString(back, 100), 2);
    EXPECT_EQ(back, QStringLiteral("ab"));
    // At the end of the stream the result is 0 and the string is emptied, so the "ab" of the
    // previous read does not linger.
    EXPECT_EQ(stream.ReadString(back, 5), 0);
    EXPECT_EQ(back, QString());
    EXPECT_EQ(stream.ReadString(back, -3), 0);
}

TEST(VexClassesCoordUnits, Names)
{
    EXPECT_EQ(CoordUnitNames(cuPixels), QStringLiteral("px"));
    EXPECT_EQ(CoordUnitNames(cuMetric), QStringLiteral("мм"));
    // Reads the global's starting value, which holds as long as no test run earlier in the same
    // process changes it.
    EXPECT_EQ(CurCoordUnit, cuPixels);
}

} // namespace
