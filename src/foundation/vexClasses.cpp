/*
 * Extends the string list with a second pointer per item and with named colours, and gives a
 * stream text access. The data list keeps FDataList parallel to the strings by overriding the item
 * operations, so an insertion, removal, exchange or clearing changes both together. The colour
 * list needs no such array, as it packs the colour into the object slot. The stream writes bare
 * ANSI bytes without length or terminator, so a reader has to know the byte count.
 */
#include "foundation/vexClasses.h"
#include "platform/core/AnsiText.h"

#include <algorithm>

TCoordUnit CurCoordUnit = cuPixels;
QString FirmName;

QString CoordUnitNames(TCoordUnit Unit)
{
    return Unit == cuMetric ? QStringLiteral("мм") : QStringLiteral("px");
}

// ---------------------------------------------------------------- TDataList

namespace
{

// The data accessors report a bad index in their own words.
[[noreturn]] void dataIndexError(int Index)
{
    throw EStringListError(QStringLiteral("Индекс за границей списка (%1)").arg(Index));
}

} // namespace

int TDataList::AddData(const QString &S, void *AObject, void *AData)
{
    // InsertItem has made a null slot by now. The returned index is used because a sorted list
    // need not put the item at the end.
    const int index = AddObject(S, AObject);
    FDataList[std::size_t(index)] = AData;
    return index;
}

void *TDataList::GetData(int Index) const
{
    if (Index < 0 || Index >= Count())
        dataIndexError(Index);
    return FDataList[std::size_t(Index)];
}

void TDataList::PutData(int Index, void *AData)
{
    if (Index < 0 || Index >= Count())
        dataIndexError(Index);
    // Changing and Changed enclose the write, so replacing a pointer is announced like a change of
    // the strings. A bad index throws before either is called.
    Changing();
    FDataList[std::size_t(Index)] = AData;
    Changed();
}

int TDataList::IndexOfData(const void *AData) const
{
    // A linear search for the first match; searching for null finds the first item without data.
    const auto it = std::find(FDataList.begin(), FDataList.end(), AData);
    return it == FDataList.end() ? -1 : int(it - FDataList.begin());
}

void *TDataList::ObjectOfData(const void *AData) const
{
    const int i = IndexOfData(AData);
    // Null can mean that the data was not found or that its item has no object; IndexOfData tells
    // the two apart.
    return i >= 0 ? Objects(i) : nullptr;
}

QString TDataList::StringOfData(const void *AData) const
{
    const int i = IndexOfData(AData);
    return i >= 0 ? Strings(i) : QString();
}

void TDataList::Assign(const TStringList &Source)
{
    if (&Source == this)
        return;
    const bool wasSorted = Sorted();
    // Sorting is off while copying, so the strings keep the source's order and the pointer vector
    // copied as a whole fits them index by index. ExchangeItems keeps the pairs together when
    // sorting is restored.
    SetSorted(false);
    TStringList::Assign(Source);
    // Another kind of list has no pointers to give, and the slots stay null as InsertItem made
    // them.
    if (const auto *source = dynamic_cast<const TDataList *>(&Source))
        FDataList = source->FDataList;
    SetSorted(wasSorted);
}

void TDataList::AssignDataTo(TStringList &Dest) const
{
    Dest.BeginUpdate();
    Dest.Clear();
    // The data pointers land in the object slots of Dest; this list's own objects are not passed
    // on.
    for (int i = 0; i < Count(); ++i)
        Dest.AddObject(Strings(i), FDataList[std::size_t(i)]);
    Dest.EndUpdate();
}

void TDataList::SetCapacity(int Value)
{
    TStringList::SetCapacity(Value);
    // Reserves memory without changing the size, which must stay equal to the number of strings.
    if (Value > int(FDataList.size()))
        FDataList.reserve(std::size_t(Value));
}

void TDataList::InsertItem(int Index, const QString &S, void *AObject)
{
    // The base goes first: if it throws, the pointer vector is still unchanged and the two stay in
    // step.
    TStringList::InsertItem(Index, S, AObject);
    FDataList.insert(FDataList.begin() + Index, nullptr);
}

void TDataList::DeleteItem(int Index)
{
    TStringList::DeleteItem(Index);
    FDataList.erase(FDataList.begin() + Index);
}

void TDataList::ExchangeItems(int Index1, int Index2)
{
    TStringList::ExchangeItems(Index1, Index2);
    // Without this swap a sort would leave the pointers at their old positions, beside the wrong
    // strings.
    std::swap(FDataList[std::size_t(Index1)], FDataList[std::size_t(Index2)]);
}

void TDataList::ClearItems()
{
    TStringList::ClearItems();
    FDataList.clear();
}

// ---------------------------------------------------------------- TColorList

namespace
{

struct NamedColor {
    const char *name;
    TColor color;
};

// The class library's named colours, in its order.
const NamedColor kNamedColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clActiveBorder", clActiveBorder},
    {"clActiveCaption", clActiveCaption},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clBackground", clBackground},
    {"clBtnFace", clBtnFace},
    {"clBtnHighlight", clBtnHighlight},
    {"clBtnShadow", clBtnShadow},
    {"clBtnText", clBtnText},
    {"clCaptionText", clCaptionText},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clGrayText", clGrayText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clHotLight", clHotLight},
    {"clInactiveBorder", clInactiveBorder},
    {"clInactiveCaption", clInactiveCaption},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clInfoBk", clInfoBk},
    {"clInfoText", clInfoText},
    {"clMenu", clMenu},
    {"clMenuBar", clMenuBar},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuText", clMenuText},
    {"clNone", clNone},
    {"clScrollBar", clScrollBar},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clWindowText", clWindowText},
};

void *colorToObj(TColor c)
{
    // The unsigned step prevents sign extension where pointers have 64 bits: 0x80000005 stays that
    // value in the slot, and objToColor gets the same 32 bits back.
    return IntToObj(qintptr(std::uint32_t(c)));
}
TColor objToColor(const void *obj)
{
    return TColor(std::uint32_t(ObjToInt(obj)));
}

} // namespace

TColorList::TColorList()
{
    // Groups the additions into one update instead of one per colour.
    BeginUpdate();
    for (const NamedColor &c : kNamedColors)
        AddColor(QString::fromLatin1(c.name), c.color);
    EndUpdate();
}

int TColorList::AddColor(const QString &S, TColor Color)
{
    return AddObject(S, colorToObj(Color));
}

TColor TColorList::GetColor(int Index) const
{
    // clNone is also a listed colour, so this result alone does not prove a bad index.
    if (Index < 0 || Index >= Count())
        return clNone;
    return objToColor(Objects(Index));
}

void TColorList::PutColor(int Index, TColor Value)
{
    // A bad index is ignored here, unlike in TDataList::PutData, which throws.
    if (Index < 0 || Index >= Count())
        return;
    PutObject(Index, colorToObj(Value));
}

// ---------------------------------------------------------------- TGISMapStream

std::int64_t TGISMapStream::WriteString(const QString &S)
{
    // The result counts bytes after conversion, and that is the count ReadString needs to get the
    // text back.
    const QByteArray bytes = toAnsi(S);
    return Write(bytes.constData(), bytes.size());
}

std::int64_t TGISMapStream::ReadString(QString &S, std::int64_t Count)
{
    // Limits the request to what is left: at position 90 of 100, a count of 20 becomes 10. A
    // negative count or a position past the end gives 0 and an empty string.
    const std::int64_t n = std::max<std::int64_t>(0, std::min(Count, Size() - Position()));
    QByteArray bytes(qsizetype(n), Qt::Uninitialized);
    const std::int64_t got = n > 0 ? Read(bytes.data(), n) : 0;
    // The buffer starts uninitialised, so after a short read the unfilled tail must be cut off
    // before conversion.
    bytes.truncate(qsizetype(got));
    S = fromAnsi(bytes);
    return got;
}
