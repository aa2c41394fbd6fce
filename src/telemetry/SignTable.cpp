/*
 * Keeps signal records in a hash table of fixed size keyed by TMA. Add and GetValue_ both go
 * through Probe, which starts at HomeSlot and walks forward to the key or a free slot. Records are
 * not removed singly, only all together by Clear, so no gap can break such a walk.
 */
#include "telemetry/SignTable.h"

#include "foundation/ErrorOra.h"
#include "platform/db/OracleQuery.h"

#include <QGuiApplication>

namespace
{

// The SQL-wait cursor for the life of the object, restored on any exit.
struct TSqlWaitCursor {
    const bool shown = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    TSqlWaitCursor()
    {
        if (shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TSqlWaitCursor()
    {
        if (shown)
            QGuiApplication::restoreOverrideCursor();
    }
    TSqlWaitCursor(const TSqlWaitCursor &) = delete;
    TSqlWaitCursor &operator=(const TSqlWaitCursor &) = delete;
};

QString fieldText(const TOracleQuery &query, const QString &name)
{
    const int index = query.FieldIndex(name);
    return index < 0 ? QString() : query.Field(index).AsString();
}

} // namespace

TSignTable::TSignTable(int N)
{
    // Twice N slots leave half of them free when N signals are stored. N of 0 or less gives a
    // table that stores nothing.
    FSize = N > 0 ? 2u * uint32_t(N) : 0u;
    FUsed.assign(FSize, false);
    FVal.resize(FSize);
}

uint32_t TSignTable::HomeSlot(const QString &TMA) const
{
    if (FSize == 0 || TMA.size() != 8)
        return 0;
    // The first character becomes the lowest byte, the eighth the highest. With N = 8 there are 16
    // slots, and a code starting with Latin A (0x41) goes to slot 1 whatever follows.
    uint64_t key = 0;
    for (int i = 7; i >= 0; --i)
        key = (key << 8) | (TMA.at(i).unicode() & 0xFFu);
    return uint32_t(key % FSize);
}

uint32_t TSignTable::Probe(const QString &TMA, uint32_t &steps) const
{
    uint32_t slot = HomeSlot(TMA);
    steps = 0;
    while (FUsed[slot] && FVal[slot].TMA != TMA) {
        ++steps;
        slot = (slot + 1) % FSize;
        // In a full table without the key the walk ends on slot 0, which is in use: Add then drops
        // the record, and GetValue_ sees a different TMA and reports nothing found.
        if (steps > FSize) {
            slot = 0;
            break;
        }
    }
    return slot;
}

void TSignTable::Add(const TSignRec &Value)
{
    if (FSize == 0)
        return;
    uint32_t steps = 0;
    const uint32_t slot = Probe(Value.TMA, steps);
    // A TMA already stored keeps its first record.
    if (FUsed[slot])
        return;
    FVal[slot] = Value;
    FVal[slot].Count = int32_t(steps);
    FUsed[slot] = true;
}

void TSignTable::AddToSigTableNew(const QString &TMA, const QString &Name_TMA, const QString &Name_All,
                                  const QString &CP)
{
    TSignRec rec;
    rec.TMA = TMA;
    rec.Name = Name_TMA;
    rec.CP = CP;
    rec.NameCP = Name_All;
    // From "Station, Pump" with the name "Pump" this leaves "Station, ", and the chop below takes
    // off the two separator characters.
    if (!Name_TMA.isEmpty())
        rec.NameCP.remove(Name_TMA, Qt::CaseSensitive);
    if (rec.NameCP.size() > 2)
        rec.NameCP.chop(2);
    Add(rec);
}

void TSignTable::GetValue_(const QString &TMA, TSignRec &Result)
{
    // An empty TMA tells the caller that nothing was found; the other fields then keep their old
    // values.
    Result.TMA.clear();
    ++stCount;
    if (FSize == 0) {
        ++stSumma;
        return;
    }
    uint32_t steps = 0;
    const uint32_t slot = Probe(TMA, steps);
    stSumma += int32_t(steps) + 1;
    if (!FUsed[slot] || FVal[slot].TMA != TMA)
        return;
    const TSignRec &found = FVal[slot];
    Result.CP = found.CP;
    Result.TMA = found.TMA;
    Result.Name = found.Name;
    Result.NameCP = found.NameCP;
}

TSignRec TSignTable::GetVal(uint32_t Index) const
{
    TSignRec result;
    if (Index >= FSize)
        return result;
    const TSignRec &slot = FVal[Index];
    result.Count = slot.Count;
    result.TMA = slot.TMA;
    result.Name = slot.Name;
    result.NameCP = slot.NameCP;
    return result;
}

void TSignTable::Clear()
{
    FUsed.clear();
    FVal.clear();
    FUsed.assign(FSize, false);
    FVal.resize(FSize);
}

void TSignTable::LoadFromQuery(TOracleQuery &Query)
{
    TSqlWaitCursor cursor;
    PInfoWindowRec wait = ShowWaitWindow(QStringLiteral("Создаётся таблица сигналов"));
    // Starts at the query's current row and adds to what the table already holds.
    for (; !Query.Eof(); Query.Next()) {
        TSignRec rec;
        rec.CP = fieldText(Query, QStringLiteral("CP"));
        rec.TMA = fieldText(Query, QStringLiteral("TMA"));
        rec.Name = fieldText(Query, QStringLiteral("NAME"));
        rec.NameCP = fieldText(Query, QStringLiteral("NAME_CP"));
        Add(rec);
    }
    CloseWaitWindow(std::move(wait));
}
