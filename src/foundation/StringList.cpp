/*
 * Edits and searches a vector of string and object pairs, and reports changes to its handlers. A
 * public edit checks its arguments first, then calls Changing, alters the items and calls Changed,
 * so a refused edit fires no handler. Insertions, removals and swaps go through the virtual item
 * hooks, while a replaced string or object is written straight into its slot. FUpdateCount is
 * shared by both notifiers: between BeginUpdate and EndUpdate they are silent, and the outermost
 * pair fires each handler once. FSorted switches searching to bisection and bars edits that name
 * their own position.
 */
#include "foundation/StringList.h"

namespace
{

const char *const kSortedListError = "Operation not allowed on sorted list";
const char *const kDuplicateString = "String list does not allow duplicates";

} // namespace

void TStringList::IndexError(int Index)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

QString TStringList::Strings(int Index) const
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FItems[std::size_t(Index)].S;
}

// Replacing text in place could break the sort order that Find relies on, so a sorted list refuses
// it even when the new string would fit.
void TStringList::PutStrings(int Index, const QString &S)
{
    if (FSorted)
        throw EStringListError(QString::fromLatin1(kSortedListError));
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    Changing();
    FItems[std::size_t(Index)].S = S;
    Changed();
}

void *TStringList::Objects(int Index) const
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return FItems[std::size_t(Index)].Obj;
}

void TStringList::PutObject(int Index, void *AObject)
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    Changing();
    FItems[std::size_t(Index)].Obj = AObject;
    Changed();
}

int TStringList::AddObject(const QString &S, void *AObject)
{
    // Count() is the append position of an unsorted list. For a sorted one Find overwrites it with
    // the insertion place, whether or not it finds S. Under dupAccept that is the first equal
    // item, so a new duplicate lands before the older ones.
    int index = Count();
    if (FSorted && Find(S, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EStringListError(QString::fromLatin1(kDuplicateString));
    }
    Changing();
    InsertItem(index, S, AObject);
    Changed();
    return index;
}

void TStringList::AddStrings(const TStringList &Source)
{
    // The bracket turns the notifications of the single additions into one pair. The strings still
    // pass through AddObject, so this list's own order and duplicate rule apply to them.
    BeginUpdate();
    for (int i = 0; i < Source.Count(); ++i)
        AddObject(Source.FItems[std::size_t(i)].S, Source.FItems[std::size_t(i)].Obj);
    EndUpdate();
}

void TStringList::AddStrings(const QStringList &Source)
{
    BeginUpdate();
    for (const QString &s : Source)
        AddObject(s, nullptr);
    EndUpdate();
}

void TStringList::InsertObject(int Index, const QString &S, void *AObject)
{
    if (FSorted)
        throw EStringListError(QString::fromLatin1(kSortedListError));
    // Index may equal Count() here, unlike in the other checks, and then the item is appended.
    if (Index < 0 || Index > Count())
        IndexError(Index);
    Changing();
    InsertItem(Index, S, AObject);
    Changed();
}

void TStringList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    Changing();
    DeleteItem(Index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list fires no handler.
    if (FItems.empty())
        return;
    Changing();
    ClearItems();
    Changed();
}

void TStringList::Exchange(int Index1, int Index2)
{
    if (Index1 < 0 || Index1 >= Count())
        IndexError(Index1);
    if (Index2 < 0 || Index2 >= Count())
        IndexError(Index2);
    Changing();
    ExchangeItems(Index1, Index2);
    Changed();
}

void TStringList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    // Both indexes are checked first, so a refused move loses no item.
    if (CurIndex < 0 || CurIndex >= Count())
        IndexError(CurIndex);
    if (NewIndex < 0 || NewIndex >= Count())
        IndexError(NewIndex);
    if (FSorted)
        throw EStringListError(QString::fromLatin1(kSortedListError));
    Changing();
    // Neighbour exchanges, so derived lists move their data with the item.
    const int step = NewIndex > CurIndex ? 1 : -1;
    // Moving 0 to 2 in A, B, C swaps 0 with 1 (B, A, C), then 1 with 2 (B, C, A). The items passed
    // over keep their relative order.
    for (int i = CurIndex; i != NewIndex; i += step)
        ExchangeItems(i, i + step);
    Changed();
}

int TStringList::CompareStrings(const QString &S1, const QString &S2) const
{
    return QString::compare(S1, S2, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Bisection, meaningful only while the items are in CompareStrings order. When S is missing, l
// ends at the first item greater than S: looking for "c" in a, b, d gives Index 2 and false. An
// empty list gives 0 and false.
bool TStringList::Find(const QString &S, int &Index) const
{
    bool found = false;
    int l = 0;
    int h = Count() - 1;
    while (l <= h) {
        const int i = (l + h) / 2;
        const int c = CompareStrings(FItems[std::size_t(i)].S, S);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                // Without accepted duplicates one match is enough: h is already i - 1, so l = i
                // ends the loop. With dupAccept the search goes on to the left and ends at the
                // first of the equal items.
                if (FDuplicates != dupAccept)
                    l = i;
            }
        }
    }
    Index = l;
    return found;
}

int TStringList::IndexOf(const QString &S) const
{
    if (FSorted) {
        int index = 0;
        return Find(S, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (CompareStrings(FItems[std::size_t(i)].S, S) == 0)
            return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const void *AObject) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FItems[std::size_t(i)].Obj == AObject)
            return i;
    }
    return -1;
}

// Scans from the front even in a sorted list and returns the first match. The name ends at the
// first '=', so "a=b=c" has the name "a" and the value "b=c". Items without '=' never match.
int TStringList::IndexOfName(const QString &Name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString &s = FItems[std::size_t(i)].S;
        const qsizetype p = s.indexOf(QLatin1Char('='));
        if (p >= 0 && CompareStrings(s.left(p), Name) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Names(int Index) const
{
    const QString s = Strings(Index);
    const qsizetype p = s.indexOf(QLatin1Char('='));
    return p >= 0 ? s.left(p) : QString();
}

QString TStringList::Values(const QString &Name) const
{
    const int i = IndexOfName(Name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

QString TStringList::ValueFromIndex(int Index) const
{
    const QString s = Strings(Index);
    const qsizetype p = s.indexOf(QLatin1Char('='));
    return p >= 0 ? s.mid(p + 1) : QString();
}

// An empty value removes the item, so a name cannot be stored with an empty value this way. Only
// the first item with the name is affected.
void TStringList::SetValue(const QString &Name, const QString &Value)
{
    const int i = IndexOfName(Name);
    if (Value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = Name + QLatin1Char('=') + Value;
    if (i >= 0) {
        // A sorted list refuses PutStrings, so the line is taken out and added again at its new
        // place. This drops the item's object, which the in-place branch keeps.
        if (FSorted) {
            Delete(i);
            Add(line);
        } else {
            PutStrings(i, line);
        }
    } else {
        Add(line);
    }
}

QString TStringList::Text() const
{
    QString text;
    for (const Item &item : FItems) {
        text += item.S;
        text += QLatin1String("\r\n");
    }
    return text;
}

// "a\n\nb" gives three items, the middle one empty, while a line end closing the text adds no
// empty item after it. CR is skipped before LF, so a CR LF pair counts as one break. Lines go in
// through Add, so a sorted list reorders them and applies its duplicate rule.
void TStringList::SetText(const QString &Value)
{
    BeginUpdate();
    Clear();
    qsizetype start = 0;
    const qsizetype n = Value.size();
    while (start < n) {
        qsizetype p = start;
        while (p < n && Value.at(p) != QLatin1Char('\r') && Value.at(p) != QLatin1Char('\n'))
            ++p;
        Add(Value.mid(start, p - start));
        if (p < n && Value.at(p) == QLatin1Char('\r'))
            ++p;
        if (p < n && Value.at(p) == QLatin1Char('\n'))
            ++p;
        start = p;
    }
    EndUpdate();
}

QStringList TStringList::toStringList() const
{
    QStringList list;
    list.reserve(Count());
    for (const Item &item : FItems)
        list.append(item.S);
    return list;
}

void TStringList::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    // Sorting has to come before the flag is set, because CustomSort does nothing on a list
    // already marked sorted. Duplicates present at this point stay in the list.
    if (Value)
        Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value)
{
    if (FCaseSensitive == Value)
        return;
    FCaseSensitive = Value;
    if (FSorted) {
        // The old order may be wrong under the new comparison. Dropping the flag first lets
        // SetSorted get past its equality test and sort again.
        FSorted = false;
        SetSorted(true);
    }
}

void TStringList::SetCapacity(int Value)
{
    if (Value > Count())
        FItems.reserve(std::size_t(Value));
}

void TStringList::Assign(const TStringList &Source)
{
    // Clear would otherwise empty the source before it is copied. The sort, case and duplicate
    // settings of Source are not taken over.
    if (&Source == this)
        return;
    BeginUpdate();
    Clear();
    AddStrings(Source);
    EndUpdate();
}

void TStringList::Sort()
{
    CustomSort([](TStringList *list, int i, int j) {
        return list->CompareStrings(list->FItems[std::size_t(i)].S, list->FItems[std::size_t(j)].S);
    });
}

void TStringList::CustomSort(const TStringListSortCompare &Compare)
{
    if (FSorted || Count() < 2)
        return;
    Changing();
    QuickSort(0, Count() - 1, Compare);
    Changed();
}

// Compare takes indexes, not strings, so p must follow the pivot item whenever a swap moves it.
// With b, c, a the pivot is c at 1; swapping 1 and 2 gives b, a, c and p becomes 2. The left part
// is sorted by recursion and the right part by the outer loop. Equal items may change their
// relative order. L and R must be valid indexes.
void TStringList::QuickSort(int L, int R, const TStringListSortCompare &Compare)
{
    int i = 0;
    do {
        i = L;
        int j = R;
        int p = (L + R) / 2;
        do {
            while (Compare(this, i, p) < 0)
                ++i;
            while (Compare(this, j, p) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    ExchangeItems(i, j);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (L < j)
            QuickSort(L, j, Compare);
        L = i;
    } while (i < R);
}

void TStringList::BeginUpdate()
{
    if (FUpdateCount == 0 && OnChanging)
        OnChanging(this);
    ++FUpdateCount;
}

void TStringList::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the counter never goes below zero.
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (FUpdateCount == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

void TStringList::InsertItem(int Index, const QString &S, void *AObject)
{
    FItems.insert(FItems.begin() + Index, Item{S, AObject});
}

void TStringList::DeleteItem(int Index)
{
    FItems.erase(FItems.begin() + Index);
}

void TStringList::ExchangeItems(int Index1, int Index2)
{
    std::swap(FItems[std::size_t(Index1)], FItems[std::size_t(Index2)]);
}

void TStringList::ClearItems()
{
    FItems.clear();
}
