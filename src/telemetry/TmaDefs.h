#pragma once

// The telemetry definitions as the columns of MAIN and its satellites hold
// them: the parameter type given by the address, the quality bits, the packed
// and coded columns, the physical value of a current value from its quanta.
// One place for each rule; the property frame, the picker and the tests read
// them from here.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The parameter type: the first digit of the address, or a transformer.
enum class TTypeTMA { TS, TIT, TI, TU, Differenc, Equipment, Integral, Average, Account, Service, None, Trans };

// MAIN.KIND of a power transformer, whatever its address.
constexpr int TransformerKind = 500;

TTypeTMA TypeOfTMA(const QString &TMA, int Kind);
// The address's first digit is one of those with archives and sources
// (0, 1, 2, 4, 6, 7, 8, 9): not telecontrol, not equipment.
bool HasArchiveFlags(const QString &TMA);

// The quality bits the frame reads: bits 30 and 31 are ignored.
constexpr qint64 QualityMask = 0x3FFFFFFF;
// "Не достоверно:" and a line per set bit of 0..13 and 16, bits 20..23
// appended to the last line; empty when no bit of the mask is set.
QStringList QualityLines(qint64 Quality);
// The legend of the quality bits: a header and one line per bit with text.
QStringList QualityLegend();

// NUM_BUS: the low byte is the bus section, the rest the connection on the bus.
struct TNumBus {
    int Section = 0;
    int Connection = 0;
};
TNumBus SplitNumBus(qint64 Value);
qint64 PackNumBus(int Section, int Connection);

// REAL_INTERVAL: 01.01.2000 plus the non-update interval.
struct TRealInterval {
    int Days = 0;       // whole days
    QString Time;       // its time of day, "hh:mm:ss"
    double DayTime = 0; // days with the time of day as the fraction
};
// Empty for NULL, 0 and anything not after 01.01.2000 00:00.
std::optional<TRealInterval> DecodeRealInterval(const QVariant &Value);
QDateTime RealIntervalBase();

// The scale of a current value (TIT): price of a quantum, offset, value.
struct TTitScale {
    double Price = 0;
    double Offset = 0;
    double Value = 0;
};
// Empty when the quantum limits are equal.
std::optional<TTitScale> TitScale(double HardMin, double HardMax, double SoftMin, double SoftMax,
                                  double HardVal);

// The hardware part of TMA_TU.TU (characters 2 to 41) and KVIT_OUT.TU
// (characters 2 to 22).
QString TelecontrolAddressText(const QString &TU);
QString IndicatorControlText(const QString &TU);

// A flag column ('T' or 'F').
bool FlagValue(const QVariant &Value);
