/*
 * Fills grid columns with running addresses made from a mask and one or two counters. ReadCounter
 * turns the range fields into numbers, and the Generate functions walk the data rows and write
 * column 4, some of them also a code in column 5. ApplyMask does the work for one cell: it puts
 * the counter's digits at the marked positions and moves the counter on. With two counters it runs
 * twice per row, and the calling function moves the counters itself.
 */
#include "addressing/generator/GenMasks.h"

#include "addressing/generator/GenGrid.h"

int ReadCounterText(const QString &Text, bool Decimal)
{
    bool ok = false;
    const QString t = Text.trimmed();
    // Hex is read as unsigned so that eight digits fit; "80000000" becomes a negative int, which
    // counterDigits turns back into the same digits.
    const int v = Decimal ? t.toInt(&ok, 10) : int(t.toUInt(&ok, 16));
    return ok ? v : -1;
}

TGenCounter ReadCounter(const QString &From, const QString &To, const QString &Step, bool Decimal)
{
    TGenCounter c;
    c.From = ReadCounterText(From, Decimal);
    c.To = ReadCounterText(To, Decimal);
    // The step is decimal even for a hex range: "10" moves on by ten.
    c.Step = ReadCounterText(Step, true);
    c.Decimal = Decimal;
    return c;
}

namespace
{

QString counterDigits(int Value, int Width, bool Decimal)
{
    // Width is a minimum that pads with zeros, so -5 at width 3 gives "-005". The 64-bit step lets
    // the lowest int be negated.
    if (Decimal)
        return Value < 0 ? QLatin1Char('-') +
                               QStringLiteral("%1").arg(qint64(Value) * -1, Width, 10, QLatin1Char('0'))
                         : QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(quint32(Value), Width, 16, QLatin1Char('0')).toUpper();
}

void advance(int &Counter, int Step, int From, int To)
{
    // The order of the ends sets the direction, and passing To restarts at From without carrying
    // the excess: 1 to 10 by 4 gives 1, 5, 9, 1.
    if (From <= To) {
        Counter += Step;
        if (Counter > To)
            Counter = From;
    } else {
        Counter -= Step;
        if (Counter < To)
            Counter = From;
    }
}

} // namespace

QString ApplyMask(const QString &Cell, int &Counter, QChar C1, QChar C2, const QString &Mask, bool Decimal,
                  int Step, int From, int To)
{
    QString base = Cell;
    // A mask that is just the counter mark replaces the cell, whatever its length.
    const bool whole = Mask.size() == 1 && Mask.at(0) == C1;
    if (!whole) {
        // A cell that does not fit the mask stays as it is and uses up no counter value.
        if (!Cell.isEmpty() && Cell.size() != Mask.size())
            return Cell;
        if (Cell.isEmpty())
            base = QString(Mask.size(), QLatin1Char('0'));
    }
    const int n = int(Mask.count(C1));
    QString digits;
    if (n > 0) {
        digits = counterDigits(Counter, n, Decimal);
        advance(Counter, Step, From, To);
    }
    if (whole)
        return digits;
    QString out;
    out.reserve(Mask.size());
    // Digits are dealt out from the left: mask "X##" over "A00" with counter 7 gives "A07".
    int next = 0;
    for (int i = 0; i < Mask.size(); ++i) {
        const QChar m = Mask.at(i);
        if (m == u'X' || m == u'x' || m == C2)
            out += base.at(i);
        else if (m == C1)
            out += next < digits.size() ? digits.at(next++) : QLatin1Char('0');
        else
            out += m;
    }
    return out;
}

void GenerateOneCounter(QTableWidget *Grid, const QString &Mask, const TGenCounter &Hash,
                        const TGenCounter *Code, const QString &LengthText)
{
    int counter = Hash.From;
    int code = Code ? Code->From : 0;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        // ApplyMask moves the counter in each row, so its value is kept to undo that while the
        // code is still running. Codes 1 to 2 from address 10 give 10/1, 10/2, 11/1.
        const int saved = counter;
        SetGenCell(Grid, 4, r,
                   ApplyMask(GenCell(Grid, 4, r), counter, u'#', u'X', Mask, Hash.Decimal, Hash.Step,
                             Hash.From, Hash.To));
        if (!Code)
            continue;
        SetGenCell(Grid, 5, r,
                   ApplyMask(GenCell(Grid, 5, r), code, u'#', u'X', QStringLiteral("#"), true, Code->Step,
                             Code->From, Code->To));
        // A null text leaves column 6 alone; an empty one that is not null clears it.
        if (!LengthText.isNull())
            SetGenCell(Grid, 6, r, LengthText);
        // The address stays until the code has gone once round its range.
        if (code != Code->From)
            counter = saved;
    }
}

namespace
{

// Both passes of one row: the @@ positions, then the ## positions.
void twoPasses(QTableWidget *Grid, int Row, const QString &Mask, const TGenCounter &Hash, int HashValue,
               const TGenCounter &At, int AtValue)
{
    // Works on copies, as the caller does the stepping. Each pass keeps the other's positions:
    // "@@##" with 1 and 2 on an empty cell gives "0100", then "0102".
    int at = AtValue, hash = HashValue;
    QString cell =
        ApplyMask(GenCell(Grid, 4, Row), at, u'@', u'#', Mask, At.Decimal, At.Step, AtValue, AtValue);
    cell = ApplyMask(cell, hash, u'#', u'@', Mask, Hash.Decimal, Hash.Step, HashValue, HashValue);
    SetGenCell(Grid, 4, Row, cell);
}

} // namespace

void GenerateHardTMA(QTableWidget *Grid, const QString &Mask, const TGenCounter &Hash, const TGenCounter &At,
                     const TGenCounter *Code)
{
    int hash = Hash.From, at = At.From, code = Code ? Code->From : 0;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        twoPasses(Grid, r, Mask, Hash, hash, At, at);
        if (Code) {
            SetGenCell(Grid, 5, r,
                       ApplyMask(GenCell(Grid, 5, r), code, u'#', u'X', QStringLiteral("#"), true, Code->Step,
                                 Code->From, Code->To));
            // The address is held until the code is back at its start.
            if (code != Code->From)
                continue;
        }
        // The @ counter runs fastest: @ 1 to 2 with # 5 to 6 gives 5/1, 5/2, 6/1, 6/2 and then 5/1
        // again.
        at += At.Step;
        if (at > At.To) {
            at = At.From;
            hash += Hash.Step;
        }
        if (hash > Hash.To)
            hash = Hash.From;
    }
}

void GenerateTwoCounters(QTableWidget *Grid, const QString &Mask, const TGenCounter &Hash,
                         const TGenCounter &At, int Shift)
{
    int hash = Hash.From, at = At.From;
    for (int r = 1; r <= GenRowCount(Grid); ++r) {
        twoPasses(Grid, r, Mask, Hash, hash, At, at);
        // Brings the shift into 0 to 31, since shifting 32 bits by more is undefined in C++. With
        // Shift 1 and step 1, a range of 1 to 8 runs 1, 2, 4, 8 and restarts.
        const int bits = ((At.Step % 32) + 32) % 32;
        if (Shift == 1)
            at = int(quint32(at) << bits);
        else if (Shift == 2)
            at = int(quint32(at) >> bits);
        else
            at = At.From < At.To ? at + At.Step : at - At.Step;
        if ((at > At.To && At.From <= At.To) || (at < At.To && At.From >= At.To)) {
            at = At.From;
            hash += Hash.Step;
        }
        if (hash > Hash.To)
            hash = Hash.From;
    }
}

QString ConvertRangeText(const QString &Text, bool ToDecimal)
{
    // The text is read in the base opposite to the target: "1F" becomes "31" and back.
    const int v = ReadCounterText(Text, !ToDecimal);
    return ToDecimal ? QString::number(v) : QString::number(quint32(v), 16).toUpper();
}

QString NormalizeTmaPrefix(const QString &Prefix)
{
    // Yields exactly two characters, padding on the right: "123" gives "12", "7" gives "70".
    if (Prefix.size() > 2)
        return Prefix.left(2);
    if (Prefix.size() == 1)
        return Prefix + QLatin1Char('0');
    return Prefix.isEmpty() ? QStringLiteral("00") : Prefix;
}

void FillConstant(QTableWidget *Grid, int Col, const QString &Text)
{
    for (int r = 1; r <= GenRowCount(Grid); ++r)
        SetGenCell(Grid, Col, r, Text);
}
