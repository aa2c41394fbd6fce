#pragma once

// The in-memory lookup from a TMA address to the parameter's name, its control
// point number and the control point's name. Open addressing with linear
// probing; occupancy is kept in a bit set apart from the slots, and records
// are never removed singly, so probing needs no tombstones.

#include <QString>

#include <cstdint>
#include <vector>

class TOracleQuery;

// One slot, also the value passed in and out.
struct TSignRec {
    int32_t Count = 0; // steps from the home slot to the slot used; set by Add
    QString TMA;       // 8 characters; empty = no record
    QString Name;      // MAIN.NAME
    QString NameCP;    // name of the control point
    QString CP;        // control point number as text
};

class TSignTable
{
public:
    // 2*N slots (none for N <= 0), all free; counters zero.
    explicit TSignTable(int N);

    // Stores a copy at the first free slot of its probe sequence. The record
    // stored first for a TMA stays; a full table drops the record.
    void Add(const TSignRec &Value);
    // NameCP is Name_All without Name_TMA and, when more than two characters
    // remain, without its last two (the CR LF of the picker's two-line name).
    void AddToSigTableNew(const QString &TMA, const QString &Name_TMA, const QString &Name_All,
                          const QString &CP);
    // Result.TMA empty when not found; the other fields are then untouched and
    // Result.Count is never changed. Counts one lookup and its probes.
    void GetValue_(const QString &TMA, TSignRec &Result);
    // The slot's Count, TMA, Name and NameCP; an empty record past the end.
    TSignRec GetVal(uint32_t Index) const;
    // Every slot free and empty; Size and the counters unchanged.
    void Clear();
    uint32_t Size() const { return FSize; }

    // Adds the rows of an executed query from its current row on (fields CP,
    // TMA, NAME, NAME_CP; null or missing fields give empty text).
    void LoadFromQuery(TOracleQuery &Query);

    int32_t stSumma = 0; // probes of all lookups since the last reset
    int32_t stCount = 0; // lookups since the last reset

private:
    uint32_t HomeSlot(const QString &TMA) const;
    // The slot where the probe sequence of TMA ends, and the steps taken.
    uint32_t Probe(const QString &TMA, uint32_t &steps) const;

    std::vector<bool> FUsed;
    std::vector<TSignRec> FVal;
    uint32_t FSize = 0;
};
