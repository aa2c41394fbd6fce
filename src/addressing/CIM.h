#pragma once

// The CIM classifiers: six dictionaries kept in memory, loaded from the
// database on connect and kept locally in CIM_Qual.dat, and the composition
// of an element's dotted CIM code from them.

#include <QString>
#include <QStringList>

#include <vector>

struct TCIM_BaseVoltage {
    int ID = 0;
    QString Code;
    int NPP = 0;
    int Voltage = 0; // kilovolts x 1000
};
struct TCIM_Equipment {
    int ID = 0;
    QString Code;
    int NPP = 0;
    int ID_TE = 0; // key of its type in CIMTypeEquipments
    QString Profile;
};
// Equipment types, function-group types and CIM object kinds.
struct TCIM_QualData {
    int ID = 0;
    QString Code;
    int NPP = 0;
};
using TCIM_TypeEquipment = TCIM_QualData;
using TCIM_TypeFG = TCIM_QualData;
// A power object (control point).
struct TCIM_NameCP {
    int CP = 0;
    QString Code;
    int NPP = 0;
    int Division = 0;
    int ID_CIM_RG = 0;
    int ID_CIM_OBJ = 0;
};

// Entries in insertion order, each a name, a key and its record; look-ups by
// key take the first entry with that key.
template <class R> class TCIMDictionary
{
public:
    struct Item {
        QString Name;
        int Key = 0;
        R Rec;
    };
    int Count() const { return int(FItems.size()); }
    const Item &operator[](int Index) const { return FItems.at(std::size_t(Index)); }
    void Add(const QString &Name, int Key, const R &Rec) { FItems.push_back({Name, Key, Rec}); }
    void Clear() { FItems.clear(); }
    const Item *Find(int Key) const
    {
        for (const Item &i : FItems)
            if (i.Key == Key)
                return &i;
        return nullptr;
    }
    int IndexOfKey(int Key) const
    {
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].Key == Key)
                return int(i);
        return -1;
    }
    typename std::vector<Item>::const_iterator begin() const { return FItems.begin(); }
    typename std::vector<Item>::const_iterator end() const { return FItems.end(); }

private:
    std::vector<Item> FItems;
};

extern TCIMDictionary<TCIM_BaseVoltage> CIMBaseVoltages;
extern TCIMDictionary<TCIM_Equipment> CIMEquipments;
extern TCIMDictionary<TCIM_TypeEquipment> CIMTypeEquipments;
extern TCIMDictionary<TCIM_TypeFG> CIMTypeFGs;
extern TCIMDictionary<TCIM_NameCP> CIMNameCPs;
extern TCIMDictionary<TCIM_QualData> CIMObjects;
// The six dictionaries hold a complete set (from the file or the database).
extern bool CIMDictionariesLoaded;

// The local copy the program keeps in its current folder.
inline const char *CIMQualFileName = "CIM_Qual.dat";

// False when the file does not exist or cannot be read (dictionaries kept).
bool LoadCIMQualFile(const QString &FileName);
// Writes only a complete set, through a temporary file; false on a write error.
bool SaveCIMQualFile(const QString &FileName);
// Reloads from the database; true when all six statements ran to the end.
bool LoadCIMDictionaries();
// Empties every dictionary (a partly loaded set too) and clears the flag.
void ClearCIMDictionaries();

int GetCIMBaseVoltage(int ID);   // -1 when absent
int GetCIMEquipmentType(int ID); // -1 when absent
int GetCIMObjectOfCP(int CP);    // -1 when absent
// Names with their keys, of the equipments of one type / the power objects of one kind.
struct TKeyedName {
    QString Name;
    int Key = 0;
};
std::vector<TKeyedName> FillCIMEquipments(int TypeID);
std::vector<TKeyedName> FillCIMNameCPs(int ObjID);
// Name and key of every entry of a dictionary, in its order.
template <class R> std::vector<TKeyedName> CIMNames(const TCIMDictionary<R> &List)
{
    std::vector<TKeyedName> r;
    for (const auto &i : List)
        r.push_back({i.Name, i.Key});
    return r;
}
template <class R> QString GetCIMCode(const TCIMDictionary<R> &List, int Key)
{
    const auto *i = List.Find(Key);
    return i ? i->Rec.Code : QString();
}
template <class R> QString GetCIMName(const TCIMDictionary<R> &List, int Key)
{
    const auto *i = List.Find(Key);
    return i ? i->Name : QString();
}

QString ComposeCIMCode(int CP, int BaseVoltage, int FGroupType, int FGroupNum, int EquipKind, int EquipNum);

// Gives the element model its CIM services and reads the local copy when it
// exists (program start).
void initializeCIM();
