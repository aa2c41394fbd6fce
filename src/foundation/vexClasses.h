#pragma once

// String lists with data, the list of named colours, the map stream and the
// coordinate units of the status bar.

#include "foundation/StringList.h"
#include "platform/core/Colors.h"
#include "platform/vcl/Streaming.h"

#include <QString>

#include <vector>

// A string list whose items carry one more pointer of data besides the
// object; the data stays with its item through every insert, delete,
// exchange and sort. The data is not owned.
class TDataList : public TStringList
{
public:
    TDataList() = default;

    // AddObject, then the data of the returned item is AData.
    int AddData(const QString &S, void *AObject, void *AData);
    // Raise "Индекс за границей списка (%d)" for an index outside the list.
    void *GetData(int Index) const;
    void PutData(int Index, void *AData);

    // The object, text or index of the first item whose data is AData
    // (null, empty, -1 when none).
    void *ObjectOfData(const void *AData) const;
    QString StringOfData(const void *AData) const;
    int IndexOfData(const void *AData) const;

    // Strings and objects; the data too when Source is a TDataList (else nil).
    void Assign(const TStringList &Source) override;
    // Dest becomes the items' texts, each with its data as the object.
    void AssignDataTo(TStringList &Dest) const;
    void SetCapacity(int Value) override;

protected:
    void InsertItem(int Index, const QString &S, void *AObject) override;
    void DeleteItem(int Index) override;
    void ExchangeItems(int Index1, int Index2) override;
    void ClearItems() override;

private:
    std::vector<void *> FDataList;
};

// Named colours: item text the name, item object the colour code. Created
// with the class library's 52 named colours.
class TColorList : public TStringList
{
public:
    TColorList();

    int AddColor(const QString &S, TColor Color);
    // clNone for an index outside the list.
    TColor GetColor(int Index) const;
    // An index outside the list is ignored.
    void PutColor(int Index, TColor Value);
};

// The memory stream map underlays are saved in, with ANSI (Windows-1251) text.
class TGISMapStream : public TMemoryStream
{
public:
    // S in ANSI, without a length or a terminator; returns the bytes written.
    std::int64_t WriteString(const QString &S);
    // Up to Count bytes taken as ANSI text; returns the bytes read.
    std::int64_t ReadString(QString &S, std::int64_t Count);
};

// Coordinate units of the status bar and hints.
enum TCoordUnit { cuPixels, cuMetric };
// "px" and "мм", by unit.
QString CoordUnitNames(TCoordUnit Unit);
// The unit chosen in the current editor window's menu.
extern TCoordUnit CurCoordUnit;
// Firm name that prefixes print titles; set on connecting.
extern QString FirmName;
