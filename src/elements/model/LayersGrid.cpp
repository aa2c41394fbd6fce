#include "elements/model/LayersGrid.h"

#include "platform/core/AnsiText.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

static int strToIntDef(const QString &s, int def)
{
    bool ok = false;
    QString t = s.trimmed();
    int v;
    if (t.startsWith('$'))
        v = int(t.mid(1).toUInt(&ok, 16));
    else
        v = t.toInt(&ok, 10);
    return ok && t == s ? v : def;
}

void TListStrings::LoadFromBytes(const QByteArray &Bytes)
{
    Clear();
    qsizetype end = Bytes.indexOf('\0');
    if (end < 0)
        end = Bytes.size();
    const QString text = fromAnsi(Bytes.constData(), end);
    // Lines end by CR, LF or CR LF; odd lines are names, even lines flag words.
    bool nameLine = true;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && text[j] != '\r' && text[j] != '\n')
            ++j;
        const QString line = text.mid(i, j - i);
        if (nameLine)
            Add(line);
        else
            SetFlags(Count() - 1, strToIntDef(line, 0));
        nameLine = !nameLine;
        if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n')
            j += 2;
        else
            j += 1;
        i = j;
    }
}

void TListStrings::LoadFromStream(QIODevice &Stream) { LoadFromBytes(Stream.readAll()); }

QByteArray TListStrings::SaveToBytes() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        text += Strings(i);
        text += QStringLiteral("\r\n");
        text += QString::number(Flags(i));
        text += QStringLiteral("\r\n");
    }
    return toAnsi(text);
}

void TListStrings::SaveToStream(QIODevice &Stream) const { Stream.write(SaveToBytes()); }

bool TListStrings::LoadFromFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    LoadFromStream(f);
    return true;
}

bool TListStrings::SaveToFile(const QString &FileName) const
{
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    SaveToStream(f);
    return f.commit();
}

bool TLayersList::GetVisibility(int Index) const { return (Flags(Index) & lfVisible) != 0; }

bool TLayersList::GetSensitivity(int Index) const { return (Flags(Index) & lfSensitive) != 0; }

void TLayersList::SetVisibility(int Index, bool Value)
{
    SetFlags(Index, (Flags(Index) & ~lfVisible) | (Value ? lfVisible : 0));
}

void TLayersList::SetSensitivity(int Index, bool Value)
{
    SetFlags(Index, (Flags(Index) & ~lfSensitive) | (Value ? lfSensitive : 0));
}

bool TestLayerFlag(const TStringList *Layers, int Layer, int Mask)
{
    if (Layer == 0)
        return true;
    if (!Layers || Layer < 1 || Layer > Layers->Count())
        return false;
    return (int(ObjToInt(Layers->Objects(Layer - 1))) & Mask) != 0;
}
