#pragma once

// The generator's mask language and the generators that fill page columns
// from it. A mask character "X" keeps the cell's character, "#" and "@" take
// the digits of the ## and @@ counters, anything else is copied.

#include <QString>

class QTableWidget;

// One counter of a page: From and To (hexadecimal unless Decimal), Step.
struct TGenCounter {
    int From = 0, To = 0, Step = 1;
    bool Decimal = false;
};
// An edit's number: hexadecimal unless Decimal; -1 when it is none.
int ReadCounterText(const QString &Text, bool Decimal);
TGenCounter ReadCounter(const QString &From, const QString &To, const QString &Step, bool Decimal);

// One mask pass over a cell: C1 positions take the counter's digits, C2
// positions keep the cell. The counter advances (wrapping From..To) unless
// the cell's length differs from the mask's.
QString ApplyMask(const QString &Cell, int &Counter, QChar C1, QChar C2, const QString &Mask, bool Decimal,
                  int Step, int From, int To);

// "Передача ТИ ТС" and "ТС от Щита": column 4 from the ## counter, column 5
// from the processing code when Code is given; LengthText (non-empty on
// "Передача ТИ ТС") goes to column 6 with the code.
void GenerateOneCounter(QTableWidget *Grid, const QString &Mask, const TGenCounter &Hash,
                        const TGenCounter *Code, const QString &LengthText);
// "ФизАдрес": @@ inner, ## outer, the processing code innermost.
void GenerateHardTMA(QTableWidget *Grid, const QString &Mask, const TGenCounter &Hash, const TGenCounter &At,
                     const TGenCounter *Code);
// "ТУ" and "Индикация ТС": Shift 0 none, 1 left, 2 right (the @@ counter by bits).
void GenerateTwoCounters(QTableWidget *Grid, const QString &Mask, const TGenCounter &Hash,
                         const TGenCounter &At, int Shift);
// The text of a range edit when its "10-ичный" box changes (ToDecimal: checked).
QString ConvertRangeText(const QString &Text, bool ToDecimal);
// The two-character prefix of new addresses.
QString NormalizeTmaPrefix(const QString &Prefix);
// Column 4 (and 5) of every row from a constant.
void FillConstant(QTableWidget *Grid, int Col, const QString &Text);
