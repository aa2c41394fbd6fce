#pragma once

// The class library's string list: strings with an object each, optionally
// sorted (case-insensitive unless CaseSensitive), with change notifications.
// An item's object is an untyped pointer; lists of integer codes keep the
// code in it (IntToObj / ObjToInt). Derived lists keep parallel data through
// the protected item hooks, which every insert, delete, exchange and sort uses.

#include "platform/vcl/Classes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

VCL_EXCEPTION(EStringListError, EListError)

inline void *IntToObj(qintptr value)
{
    return reinterpret_cast<void *>(value);
}
inline qintptr ObjToInt(const void *obj)
{
    return reinterpret_cast<qintptr>(obj);
}

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Negative when item Index1 goes before item Index2.
using TStringListSortCompare = std::function<int(TStringList *List, int Index1, int Index2)>;

class TStringList
{
public:
    TStringList() = default;
    virtual ~TStringList() = default;
    TStringList(const TStringList &) = delete;
    TStringList &operator=(const TStringList &) = delete;

    int Count() const { return int(FItems.size()); }
    QString Strings(int Index) const;
    void PutStrings(int Index, const QString &S);
    void *Objects(int Index) const;
    void PutObject(int Index, void *AObject);
    QString operator[](int Index) const { return Strings(Index); }

    int Add(const QString &S) { return AddObject(S, nullptr); }
    // At the sorted place when Sorted; a duplicate of a sorted list is
    // ignored (its index returned), accepted or refused as Duplicates says.
    int AddObject(const QString &S, void *AObject);
    void AddStrings(const TStringList &Source);
    void AddStrings(const QStringList &Source);
    // Raises "Operation not allowed on sorted list" on a sorted list.
    void Insert(int Index, const QString &S) { InsertObject(Index, S, nullptr); }
    void InsertObject(int Index, const QString &S, void *AObject);
    void Delete(int Index);
    void Clear();
    void Exchange(int Index1, int Index2);
    // Moves the item with its object; refused on a sorted list.
    void Move(int CurIndex, int NewIndex);

    // Case-insensitive unless CaseSensitive; binary search in a sorted list.
    int IndexOf(const QString &S) const;
    int IndexOfObject(const void *AObject) const;
    // Sorted lists: the index of S, or where it would go (false).
    bool Find(const QString &S, int &Index) const;

    // "name=value" items.
    int IndexOfName(const QString &Name) const;
    QString Names(int Index) const;
    QString Values(const QString &Name) const;
    void SetValue(const QString &Name, const QString &Value);
    QString ValueFromIndex(int Index) const;

    // Lines joined by CR LF, each ended by it; setting splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString &Value);
    QStringList toStringList() const;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    int Capacity() const { return int(FItems.capacity()); }
    virtual void SetCapacity(int Value);

    // Strings and objects of Source (its data too, for lists that keep data).
    virtual void Assign(const TStringList &Source);
    virtual void CustomSort(const TStringListSortCompare &Compare);
    void Sort();

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    std::function<void(TStringList *)> OnChange;
    std::function<void(TStringList *)> OnChanging;

    // Compares two strings as the list's order does.
    int CompareStrings(const QString &S1, const QString &S2) const;

protected:
    void Changing();
    void Changed();
    // Raises "List index out of bounds (%d)" for Index.
    [[noreturn]] static void IndexError(int Index);
    // Item hooks: every change of the item sequence goes through these.
    virtual void InsertItem(int Index, const QString &S, void *AObject);
    virtual void DeleteItem(int Index);
    virtual void ExchangeItems(int Index1, int Index2);
    virtual void ClearItems();
    // The quicksort of string lists: middle pivot, swaps through ExchangeItems.
    void QuickSort(int L, int R, const TStringListSortCompare &Compare);

private:
    struct Item {
        QString S;
        void *Obj = nullptr;
    };
    std::vector<Item> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
    TDuplicates FDuplicates = dupIgnore;
    int FUpdateCount = 0;
};
