#pragma once

// Layers of a scheme: the layer list (names with a flag word each: bit 0
// visible, bit 1 sensitive), its two-lines-per-layer text file, the flag test
// elements apply, and the grids that show and toggle the flags.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

#include "foundation/StringList.h"

// A string list whose stream is the layout of Layers.ini: per item the
// string, then its object as a decimal integer, each ended by CR LF.
class TListStrings : public TStringList
{
public:
    // Reads the rest of the device from its position; the list is cleared first.
    void LoadFromStream(QIODevice &Stream);
    void LoadFromBytes(const QByteArray &Bytes);
    void SaveToStream(QIODevice &Stream) const;
    QByteArray SaveToBytes() const;
    // False when the file cannot be read (the list is then unchanged) or written.
    bool LoadFromFile(const QString &FileName);
    bool SaveToFile(const QString &FileName) const;
    // The flag word kept as the item's object.
    int Flags(int Index) const { return int(ObjToInt(Objects(Index))); }
    void SetFlags(int Index, int Value) { PutObject(Index, IntToObj(Value)); }
    int AddFlags(const QString &S, int Value) { return AddObject(S, IntToObj(Value)); }
};

// The layer list: layer names with their flag words.
class TLayersList : public TListStrings
{
public:
    enum { lfVisible = 1, lfSensitive = 2 };
    bool GetVisibility(int Index) const;
    bool GetSensitivity(int Index) const;
    void SetVisibility(int Index, bool Value);
    void SetSensitivity(int Index, bool Value);
};

// True for layer 0; otherwise whether layer Layer (from 1) exists in Layers and
// its flag word has a bit of Mask. Layers may be null (no list: only layer 0 passes).
bool TestLayerFlag(const TStringList *Layers, int Layer, int Mask);
