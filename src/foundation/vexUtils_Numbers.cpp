// Numbers, time and the texts of numbers.

#include "foundation/VexDialogs.h" // EConvertError
#include "foundation/vexUtils.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

namespace
{

// A double converted to an int as the 64-bit rounding result assigned to a
// 32-bit integer: the low 32 bits are kept.
int toInt32(double r)
{
    // The comparison is negated so that NaN, for which every comparison is false, also ends here.
    // The limit keeps the cast to 64 bits within range, as casting a larger value is undefined.
    if (!(std::fabs(r) < 9.2e18))
        return INT_MIN;
    // Values beyond 32 bits wrap instead of saturating: 4294967301 gives 5.
    return int(std::uint32_t(std::uint64_t(std::int64_t(r))));
}

// The decimal digits of a magnitude: value = 0.d1d2d3... * 10^exp; no digits
// means zero. Taken with 18 significant digits, as the number texts always were.
struct Decimal {
    // Trailing zeros are stripped, so 123.5 is held as "1235" with exp 3, and 0.0625 as "625" with
    // exp -1.
    std::string digits;
    // The number of digits before the decimal point; zero or less means the value is below 1.
    int exp = 0;
};

Decimal toDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buf[64];
    // The caller must pass a finite value without sign, since the parsing below relies on one
    // digit, a decimal mark and an exponent being there.
    std::snprintf(buf, sizeof buf, "%.17e", magnitude);
    // buf: "d.ddddddddddddddddde+XX"
    d.digits.push_back(buf[0]);
    const char *p = buf + 2;
    while (*p >= '0' && *p <= '9')
        d.digits.push_back(*p++);
    // The printed form has one digit before the mark and Decimal has none, hence the extra 1.
    if (*p == 'e')
        d.exp = std::atoi(p + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the first keep digits, rounding half away from zero on the decimal digits.
void roundDigits(Decimal &d, int keep)
{
    if (keep >= int(d.digits.size()))
        return;
    // The cut lies at least one place to the left of the first digit, so the value rounds to zero.
    // 0.004 with one decimal has exp -2 and keep -1.
    if (keep < 0) {
        d.digits.clear();
        d.exp = 0;
        return;
    }
    // Read before the cut removes it. With keep 0 this is the first digit: 0.06 at one decimal has
    // no digits left, but the 6 rounds up and the branch below inserts a "1", giving 0.1.
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // All kept digits were nines, so the carry makes the number one digit longer. 9.96 at
            // one decimal goes from "99" to "100" with exp 2, which is 10 after the zeros are
            // stripped.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // Zero has a single form, no digits and exp 0, which the callers test through digits.empty().
    if (d.digits.empty())
        d.exp = 0;
}

char digitAt(const Decimal &d, int i)
{
    // Positions past the end are the stripped trailing zeros, and negative ones are the zeros
    // between the decimal point and the first digit. Callers can therefore ask for any place.
    return i >= 0 && i < int(d.digits.size()) ? d.digits[i] : '0';
}

QString specialText(double v)
{
    // NaN must be tested first: it compares false with 0 and would otherwise come out as INF.
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Fixed notation with the given decimals; a value that rounds to zero has no sign.
QString fixedText(double v, int decimals)
{
    if (!std::isfinite(v))
        return specialText(v);
    Decimal d = toDecimal(std::fabs(v));
    // The digits to keep are the integer ones plus the decimals. 0.0625 with 3 decimals has exp -1
    // and keeps 2 digits, "63"; places -1, 0 and 1 then read 0, 6, 3 and give 0.063.
    roundDigits(d, d.exp + decimals);
    std::string s;
    // Decided after the rounding, so -0.04 with one decimal is written as 0.0 without a minus.
    if (!d.digits.empty() && std::signbit(v))
        s.push_back('-');
    if (d.exp <= 0) {
        s.push_back('0');
    } else {
        for (int i = 0; i < d.exp; ++i)
            s.push_back(digitAt(d, i));
    }
    if (decimals > 0) {
        s.push_back('.');
        for (int i = 0; i < decimals; ++i)
            s.push_back(digitAt(d, d.exp + i));
    }
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString durationPart(double value, const char *unit)
{
    return fixedText(value, 1) + QLatin1Char(' ') + QString::fromUtf8(unit);
}

// One start time for the whole program: a second TickStart replaces the first, and TickElapsed
// then measures from the later one.
std::uint32_t gTickStart = 0;

} // namespace

// ---------------------------------------------------------------- rounding and arithmetic

// The program never changes the floating rounding mode from round-to-nearest.
int RoundHalfEven(double X)
{
    // In round-to-nearest mode exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return toInt32(std::nearbyint(X));
}

// Half away from zero without leaving floating point, for values beyond 32 bits.
static double roundHalfAwayFloat(double X)
{
    double r = std::nearbyint(X);
    const double frac = X - std::trunc(X);
    // Just the exact halves that nearbyint moved toward zero are corrected. 2.5 came out as 2 and
    // becomes 3, while 3.5 is already 4 and fails the X > r test. Adding 0.5 and cutting would
    // push a value just below a half up by mistake.
    if (X > 0 && frac == 0.5 && X > r)
        r += 1;
    else if (X <= 0 && frac == -0.5 && X < r)
        r -= 1;
    return r;
}

int RoundHalfAway(double X)
{
    return toInt32(roundHalfAwayFloat(X));
}

int RoundToMultiple(int Value, int Step)
{
    if (Step == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    // Halfway values go to the even multiple: 25 with step 10 gives 20, and 35 gives 40.
    return RoundHalfEven(double(Value) / Step) * Step;
}

int ModTrunc(int A, int B)
{
    if (B == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    // The remainder takes the sign of A: -7 and 3 give -1. Working in double also lets the lowest
    // int be divided by -1, which would overflow in integer arithmetic.
    return toInt32(double(A) - double(B) * std::trunc(double(A) / double(B)));
}

int MulDivInt(int Value, int Numerator, int Denominator)
{
    return MulDiv(Value, Numerator, Denominator);
}

int CeilEps(double X)
{
    const double f = std::floor(X);
    // A fraction of at most 1.965e-8 is taken as calculation noise and dropped, so 5.00000001
    // stays 5 while 5.001 becomes 6.
    return toInt32(X - f <= 1.965e-8 ? f : f + 1);
}

TDateTime FloorTimeToStep(int Step, TDateTime A, TDateTime B)
{
    const TDateTime g = A < B ? A : B;
    if (Step == 0)
        return g;
    const double s = Step / 1440.0;
    // Rounds up to a step and then goes back one if that passed the time. Step is in minutes, 1440
    // to a day: for 0.51 (734.4 minutes) and step 15, 48.96 goes up to 49 steps, or 735 minutes,
    // which is later, so the result is 720 minutes, 0.5.
    TDateTime r = double(CeilEps(g / s)) * Step / 1440.0;
    if (r > g)
        r -= s;
    return r;
}

int InvertBit(int Value, int N)
{
    // The bit number is taken modulo 32, so 33 flips bit 1. The unsigned type keeps the shift to
    // the top bit well defined.
    return int(std::uint32_t(Value) ^ (1u << (N & 31)));
}

// ---------------------------------------------------------------- selection and exchange

void SwapInt(int &A, int &B)
{
    std::swap(A, B);
}
void SwapPoints(TPoint &A, TPoint &B)
{
    std::swap(A, B);
}
void SwapPointers(void *&A, void *&B)
{
    std::swap(A, B);
}

// ---------------------------------------------------------------- conversions

QString IntToBin(int Value, int Digits)
{
    QString s;
    if (Digits <= 0)
        return s;
    s.reserve(Digits);
    // Writes the lowest Digits bits, highest first: 5 gives 0101 with 4 digits and 01 with 2.
    // Places from 32 up are "0" even for negative values, and the test for them comes before the
    // shift, which would be undefined there.
    for (int bit = Digits - 1; bit >= 0; --bit)
        s.append(bit < 32 && (std::uint32_t(Value) >> bit) & 1u ? QLatin1Char('1') : QLatin1Char('0'));
    return s;
}

int CommunStateToValue(TCommunState State)
{
    switch (State) {
    case csClosed:
        return 0;
    case csOpened:
        return 1;
    case csPowered:
        return -1;
    case csUnknown:
        break;
    }
    // The value -2 stands for the unknown state. ValueToCommunState turns it, like other unlisted
    // numbers, back into csUnknown, so every state listed here survives the round trip.
    return -2;
}

TCommunState ValueToCommunState(int Value)
{
    switch (Value) {
    case 0:
        return csClosed;
    case 1:
        return csOpened;
    case -1:
        return csPowered;
    default:
        return csUnknown;
    }
}

QString SetToNames(const QStringList &MemberNames, std::uint32_t Set)
{
    QStringList names;
    // Bit i selects name i, and Set has 32 bits, so later names cannot be chosen and must not
    // reach the shift. Bits without a name are ignored. A Set of 5 lists names 0 and 2.
    const int count = std::min<int>(int(MemberNames.size()), 32);
    for (int i = 0; i < count; ++i) {
        if (Set & (1u << i))
            names.append(MemberNames.at(i));
    }
    return names.join(QLatin1Char(','));
}

QString SetToNames(const TEnumInfo *TypeInfo, std::uint32_t Set)
{
    return TypeInfo ? SetToNames(TypeInfo->Names, Set) : QString();
}

int VersionMajor(const QString &Text)
{
    const QString trimmed = Text.trimmed();
    // Looks at the last word, up to its first point: "Name 12.3" gives 12. Without a blank the
    // index is -1, so mid(0) takes the whole text. A word that does not start with a whole number
    // before the point gives 0.
    const qsizetype blank = trimmed.lastIndexOf(QLatin1Char(' '));
    QString word = trimmed.mid(blank + 1);
    const qsizetype point = word.indexOf(QLatin1Char('.'));
    if (point >= 0)
        word.truncate(point);
    bool ok = false;
    const int v = word.toInt(&ok);
    return ok ? v : 0;
}

// ---------------------------------------------------------------- texts of numbers and flags

QString FormatFloatSpec(const QString &Spec, double Value)
{
    // [-][width][.decimals]; decimals default to 2 as the format does.
    qsizetype i = 0;
    bool left = false;
    if (i < Spec.size() && Spec.at(i) == QLatin1Char('-')) {
        left = true;
        ++i;
    }
    int width = 0;
    // The cap is applied at every digit, so a long row of digits cannot overflow the int.
    while (i < Spec.size() && Spec.at(i).isDigit())
        width = std::min(width * 10 + Spec.at(i++).digitValue(), 1000);
    int decimals = 2;
    if (i < Spec.size() && Spec.at(i) == QLatin1Char('.')) {
        ++i;
        // A point without digits after it means no decimals, unlike a missing point, which leaves
        // the default.
        decimals = 0;
        while (i < Spec.size() && Spec.at(i).isDigit())
            decimals = std::min(decimals * 10 + Spec.at(i++).digitValue(), 1000);
    }
    // The whole text must have been used up; a leftover character means the specification is
    // malformed.
    if (i != Spec.size())
        throw EConvertError(QStringLiteral("Format '%") + Spec +
                            QStringLiteral("f' invalid or incompatible with argument"));
    decimals = std::min(decimals, 18);
    const QString s = fixedText(Value, decimals);
    // The width is a minimum: longer numbers are not cut. "8.3" with 3.14159 gives 3.142 with
    // three blanks before it, and "-8.3" puts the blanks after it.
    return left ? s.leftJustified(width) : s.rightJustified(width);
}

QString FloatToStrNoExp(double Value)
{
    if (!std::isfinite(Value))
        return specialText(Value);
    Decimal d = toDecimal(std::fabs(Value));
    // Cutting to 15 digits hides the binary noise of a double, so 0.1 is written as 0.1 and not
    // with the stray digits behind it.
    roundDigits(d, 15);
    if (d.digits.empty())
        return QStringLiteral("0");
    if (d.exp > 15 || d.exp < -4) {
        // The general form would need an exponent.
        QString s = fixedText(Value, 7);
        // fixedText with 7 decimals contains a point, so this loop stops there at the latest and
        // the zeros of 10000000000000000 survive. 0.000001 keeps its digits, while 0.000000001
        // shrinks to 0.
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char(',')))
            s.chop(1);
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
        return s;
    }
    std::string s;
    if (std::signbit(Value))
        s.push_back('-');
    if (d.exp <= 0) {
        s += "0.";
        s.append(std::size_t(-d.exp), '0');
        s += d.digits;
    } else {
        // digitAt supplies the stripped zeros: 1200 is held as "12" with exp 4. A point follows
        // only if digits are left over.
        for (int i = 0; i < d.exp; ++i)
            s.push_back(digitAt(d, i));
        if (int(d.digits.size()) > d.exp) {
            s.push_back('.');
            s.append(d.digits, std::size_t(d.exp));
        }
    }
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString IntToStr8(int Value)
{
    // Widened first because the lowest int has no positive counterpart. The sign is not part of
    // the eight places: -42 becomes -00000042.
    const QString digits = QString::number(std::abs(std::int64_t(Value))).rightJustified(8, QLatin1Char('0'));
    return Value < 0 ? QLatin1Char('-') + digits : digits;
}

QString BoolToFT(bool Value)
{
    return Value ? QStringLiteral("T") : QStringLiteral("F");
}
QChar BoolToCharFT(bool Value)
{
    return Value ? QLatin1Char('T') : QLatin1Char('F');
}

QString DurationToStr(std::uint32_t Ms)
{
    // Each limit still belongs to the smaller unit: 1000 is shown in milliseconds, 1001 as 1.0
    // seconds, and 60000 as 60.0 seconds.
    if (Ms <= 1000)
        return QString::number(Ms) + QStringLiteral(" мс");
    if (Ms <= 60000)
        return durationPart(Ms / 1000.0, "сек.");
    if (Ms <= 3600000)
        return durationPart(Ms / 60000.0, "мин.");
    if (Ms <= 86400000)
        return durationPart(Ms / 3600000.0, "час.");
    return durationPart(Ms / 86400000.0, "сут.");
}

// ---------------------------------------------------------------- time

std::uint32_t GetTickCount32()
{
    // The monotonic clock does not jump when the system time is set. The count is cut to 32 bits
    // and starts again from 0 after about 49.7 days.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint32_t(std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u);
}

void TickStart()
{
    gTickStart = GetTickCount32();
}
std::uint32_t TickElapsed()
{
    // Unsigned subtraction stays right across one wrap of the counter: a start of 4294967290 and a
    // present value of 10 give 16.
    return GetTickCount32() - gTickStart;
}
QString TickElapsedStr()
{
    return DurationToStr(TickElapsed());
}

// Seconds since 1899 exceed 32 bits: rounded in floating point.
TDateTime RoundToSecond(TDateTime DT)
{
    return roundHalfAwayFloat(DT * 86400) / 86400.0;
}
TDateTime TruncToSecond(TDateTime DT)
{
    return std::trunc(DT * 86400) / 86400.0;
}

TDateTime Now()
{
    // The zone offset is looked up at most once a minute: the lookup reads
    // the zone files, and every live element asks for the time when created.
    static bool known = false;
    static qint64 offsetMs = 0;
    static qint64 checkedAt = 0;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    // The offset is also read again if the clock was set back, since the age would otherwise be
    // negative and keep the old offset. A change of the zone offset can show up to a minute late.
    if (!known || utc < checkedAt || utc - checkedAt >= 60000) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        checkedAt = utc;
        known = true;
    }
    // Days since 1899-12-30 (25569 days before the Unix epoch).
    const double days = double(utc + offsetMs) / 86400000.0 + 25569.0;
    // Before the epoch the fraction would count away from it; now is long after.
    return days;
}

TDateTime DateTimeFromQt(const QDateTime &DT)
{
    static const QDate epoch(1899, 12, 30);
    const QDateTime local = DT.toLocalTime();
    // The whole part counts days and the fraction is the time of day, without regard to the sign
    // of the day. 06:00 on 1899-12-29 is day -1 with 0.25, written as -1.25.
    const double days = double(epoch.daysTo(local.date()));
    const double frac = local.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from it, as the day count does.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DateTimeToQt(TDateTime DT)
{
    static const QDate epoch(1899, 12, 30);
    const double whole = std::trunc(DT);
    // The reverse of DateTimeFromQt: the sign belongs to the day, so the time is taken from the
    // absolute fraction. -1.25 is 06:00 on 1899-12-29.
    std::int64_t ms = std::llround(std::fabs(DT - whole) * 86400000.0);
    QDate date = epoch.addDays(std::int64_t(whole));
    // Rounding to milliseconds can reach a full day, as with 1.9999999999. That is carried into
    // the date, because a QTime ends at 23:59:59.999.
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// ---------------------------------------------------------------- arrays

void ResizeIntArray(TAInteger &A, int Count, int Fill)
{
    // A negative Count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    A.resize(std::size_t(std::max(Count, 0)), Fill);
}
void ResizePtrArray(TAPointer &A, int Count, void *Fill)
{
    A.resize(std::size_t(std::max(Count, 0)), Fill);
}
void CopyPoints(TAPoint &Dest, const TAPoint &Source)
{
    Dest = Source;
}

// ---------------------------------------------------------------- picture formats

namespace
{

// A no-break space, so a grouped number is not split at the end of a line.
const QChar ThousandSep(0x00A0);

// One section of a number format, scanned.
struct FloatSection {
    QString text;
    int intDigits = 0;   // placeholders before the decimal point
    int fracDigits = 0;  // after it
    int minInt = 0;      // integer digits always shown (from the first "0")
    int minFrac = 0;     // decimals always shown (up to the last "0")
    bool thousands = false;
    bool scientific = false;
};

// Splits at ";" outside quotes; throws on an unclosed quote.
QStringList splitSections(const QString &Format)
{
    QStringList r;
    QString cur;
    QChar quote;
    for (QChar ch : Format) {
        // Inside quotes only the same quote character ends the text; a ";" or the other kind of
        // quote is plain text. The quotes are kept in cur because scanSection and applySection
        // need them to recognise literal text.
        if (!quote.isNull()) {
            cur += ch;
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            cur += ch;
        } else if (ch == QLatin1Char(';')) {
            r << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!quote.isNull())
        throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Format));
    // The last section has no ";" after it, so it is added here. Even an empty format therefore
    // yields one section.
    r << cur;
    return r;
}

FloatSection scanSection(const QString &text)
{
    FloatSection s;
    s.text = text;
    bool point = false;
    int firstZero = -1, lastZero = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // Quoted characters are literal, so zeros or commas among them must not be counted. i is
        // left on the closing quote and the loop steps past it.
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype j = text.indexOf(ch, i + 1);
            i = j < 0 ? text.size() : j;
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            if (point) {
                ++s.fracDigits;
                if (ch == QLatin1Char('0'))
                    lastZero = s.fracDigits;
            } else {
                if (ch == QLatin1Char('0') && firstZero < 0)
                    firstZero = s.intDigits;
                ++s.intDigits;
            }
        } else if (ch == QLatin1Char('.')) {
            point = true;
        } else if (ch == QLatin1Char(',')) {
            s.thousands = true;
        } else if ((ch == QLatin1Char('E') || ch == QLatin1Char('e')) && i + 1 < text.size() &&
                   (text.at(i + 1) == QLatin1Char('+') || text.at(i + 1) == QLatin1Char('-'))) {
            s.scientific = true;
            i += 1;
            while (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('0'))
                ++i;
        }
    }
    // From the first "0" on, the integer places are mandatory, even if "#" follows. "#,##0.00" has
    // 4 integer placeholders with the first zero at index 3, so minInt is 1 and minFrac is 2.
    s.minInt = firstZero < 0 ? 0 : s.intDigits - firstZero;
    s.minFrac = lastZero < 0 ? 0 : lastZero;
    return s;
}

// Writes the section with the integer digits I, the decimals F and the
// exponent text E (scientific only).
QString applySection(const FloatSection &s, const QString &I, const QString &F, const QString &E)
{
    QString out;
    int intSeen = 0, fracSeen = 0;
    bool point = false;
    const int L = int(I.size());
    auto writeInt = [&](int from, int to) {
        for (int d = from; d < to; ++d) {
            out += I.at(d);
            // rest is the number of integer digits still to come, so groups are counted from the
            // point leftward: 1234567 gets a separator after 1 and after 4.
            const int rest = L - d - 1;
            if (s.thousands && rest > 0 && rest % 3 == 0)
                out += ThousandSep;
        }
    };
    const QString &t = s.text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype j = t.indexOf(ch, i + 1);
            out += t.mid(i + 1, (j < 0 ? t.size() : j) - i - 1);
            i = j < 0 ? t.size() : j;
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            if (!point) {
                // Placeholder k of n: the first takes every extra leading digit.
                const int k = intSeen++;
                // With 12345 and 4 placeholders lead is 1: the first placeholder writes 12 and the
                // others one digit each. With 5 and 4 placeholders lead is -3, and only the last
                // one writes. Literal text between placeholders keeps its place either way.
                const int lead = L - s.intDigits; // digits beyond the placeholders
                if (k == 0 && lead > 0)
                    writeInt(0, lead + 1);
                else if (k + lead >= 0)
                    writeInt(k + lead, k + lead + 1);
            } else {
                // F may have been shortened by the trimming of optional zeros; the placeholders
                // beyond it write nothing.
                if (fracSeen < F.size())
                    out += F.at(fracSeen);
                ++fracSeen;
            }
        } else if (ch == QLatin1Char('.')) {
            if (!point && intSeen == 0 && L > 0)
                writeInt(0, L); // no integer placeholders: the digits go before the point
            // With no decimals left the point goes too: 5 in "0.##" gives 5, not a 5 with a bare
            // point.
            if (!point && !F.isEmpty())
                out += QLatin1Char('.');
            else if (point)
                out += ch;
            point = true;
        } else if (ch == QLatin1Char(',')) {
            // thousands flag only
        } else if ((ch == QLatin1Char('E') || ch == QLatin1Char('e')) && s.scientific && i + 1 < t.size() &&
                   (t.at(i + 1) == QLatin1Char('+') || t.at(i + 1) == QLatin1Char('-'))) {
            out += ch;
            const bool plus = t.at(i + 1) == QLatin1Char('+');
            ++i;
            int zeros = 0;
            while (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('0')) {
                ++i;
                ++zeros;
            }
            QString e = E;
            const bool neg = e.startsWith(QLatin1Char('-'));
            if (neg)
                e.remove(0, 1);
            // A minus is written in either case, a plus only if the format has "E+".
            out += neg ? QStringLiteral("-") : (plus ? QStringLiteral("+") : QString());
            // The zeros after the sign set the least number of exponent digits, at most 4, so 3 in
            // "E+00" is written as E+03.
            out += e.rightJustified(std::min(zeros, 4), QLatin1Char('0'));
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

QString FloatToStr(double Value)
{
    if (!std::isfinite(Value))
        return specialText(Value);
    Decimal d = toDecimal(std::fabs(Value));
    roundDigits(d, 15);
    if (d.digits.empty())
        return QStringLiteral("0");
    std::string s;
    if (std::signbit(Value))
        s.push_back('-');
    // Same scheme as FloatToStrNoExp, but outside this range an exponent is used. 0.0001 has exp
    // -3 and stays plain, while 0.00001 gives 1E-5 and 1000000000000000 gives 1E15.
    if (d.exp > 15 || d.exp < -3) {
        s.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            s.push_back('.');
            s.append(d.digits, 1, std::string::npos);
        }
        s += 'E';
        // The mantissa has one digit before its point and Decimal has none, hence the 1 taken off.
        s += std::to_string(d.exp - 1);
    } else if (d.exp <= 0) {
        s += "0.";
        s.append(std::size_t(-d.exp), '0');
        s += d.digits;
    } else {
        for (int i = 0; i < d.exp; ++i)
            s.push_back(digitAt(d, i));
        if (int(d.digits.size()) > d.exp) {
            s.push_back('.');
            s.append(d.digits, std::size_t(d.exp), std::string::npos);
        }
    }
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString FormatFloat(const QString &Format, double Value)
{
    // Split before the other checks, so an unclosed quote throws even if the value is NaN or
    // infinite.
    const QStringList sections = splitSections(Format);
    if (Format.isEmpty())
        return FloatToStr(Value);
    if (!std::isfinite(Value))
        return specialText(Value);
    auto sectionText = [&](int i) { return i < sections.size() ? sections.at(i) : QString(); };
    const bool negative = Value < 0;
    // The sections are for positive, negative and zero values, in this order. A missing or empty
    // negative section falls back to the first, which gets its minus at the end; a negative
    // section has to bring its own sign.
    int index = negative && !sectionText(1).isEmpty() ? 1 : 0;
    FloatSection s = scanSection(sectionText(index));

    auto digitsOf = [](const FloatSection &sec, double v, QString &I, QString &F, QString &E) {
        Decimal d = toDecimal(std::fabs(v));
        I.clear(), F.clear(), E.clear();
        if (sec.scientific) {
            const int keep = std::max(sec.intDigits + sec.fracDigits, 1);
            roundDigits(d, keep);
            // The mantissa shows intDigits places before its point, so the exponent drops by that
            // many. 1234.5 in "0.00E+00" keeps 123 with exp 4, giving 1.23E+03.
            const int exp = d.digits.empty() ? 0 : d.exp - sec.intDigits;
            for (int i = 0; i < sec.intDigits; ++i)
                I += QLatin1Char(digitAt(d, i));
            for (int i = 0; i < sec.fracDigits; ++i)
                F += QLatin1Char(digitAt(d, sec.intDigits + i));
            while (I.size() > sec.minInt && I.startsWith(QLatin1Char('0')) && I.size() > 1)
                I.remove(0, 1);
            E = QString::number(exp);
        } else {
            roundDigits(d, d.exp + sec.fracDigits);
            // A value below 1 has no integer digits here; the padding to minInt adds the zero. So
            // 0.5 gives .5 with "#.##" and 0.5 with "0.##".
            for (int i = 0; i < d.exp; ++i)
                I += QLatin1Char(digitAt(d, i));
            for (int i = 0; i < sec.fracDigits; ++i)
                F += QLatin1Char(digitAt(d, d.exp + i));
        }
        // Cuts the zeros that stand for "#" and stops at the decimals a "0" makes mandatory.
        while (F.size() > sec.minFrac && F.endsWith(QLatin1Char('0')))
            F.chop(1);
        if (I.size() < sec.minInt)
            I = QString(sec.minInt - I.size(), QLatin1Char('0')) + I;
        // Tells whether the value vanished in the rounding of this section, which can hold for a
        // value that is not 0.
        return d.digits.empty();
    };
    QString I, F, E;
    const bool zero = digitsOf(s, Value, I, F, E);
    if (zero && index != 2) {
        // A value that shows as zero takes the zero section when there is one.
        if (!sectionText(2).isEmpty()) {
            // The digits are made again because the new section may have different placeholders.
            // -0.001 in "0.00;(0.00)" first picks the brackets, rounds to zero, and ends in the
            // first section as 0.00.
            index = 2;
            s = scanSection(sections.at(2));
            digitsOf(s, 0, I, F, E);
        } else if (index == 1) {
            index = 0;
            s = scanSection(sections.at(0));
            digitsOf(s, 0, I, F, E);
        }
    }
    QString out = applySection(s, I, F, E);
    // No minus for a value shown as zero, nor for one written by the negative section.
    if (negative && !zero && index == 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

// ---------------------------------------------------------------- date-time formats

namespace
{

const char *const LongMonthNames[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char *const ShortMonthNames[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                         "июл", "авг", "сен", "окт", "ноя", "дек"};
// Begins with Sunday: Qt numbers Monday 1 to Sunday 7, and the modulo 7 in formatDateTimeTo turns
// Sunday into index 0.
const char *const LongDayNames[7] = {"воскресенье", "понедельник", "вторник", "среда",
                                     "четверг",     "пятница",     "суббота"};
const char *const ShortDayNames[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};

// The settings' own patterns, expanded by the same interpreter.
const char *const ShortDateFormat = "dd/mm/yyyy";
// Contains a Cyrillic letter and must be read with fromUtf8; the other patterns are plain ASCII
// and go through fromLatin1.
const char *const LongDateFormat = "d mmmm yyyy 'г.'";
const char *const ShortTimeFormat = "h:nn";
const char *const LongTimeFormat = "h:nn:ss";

void formatDateTimeTo(QString &out, const QString &f, const QDateTime &dt, int depth);

int countRun(const QString &f, qsizetype i, QChar c)
{
    int n = 0;
    // c must be in lower case, because only the text is converted. Mixed case such as "Mm"
    // therefore forms one run.
    while (i + n < f.size() && f.at(i + n).toLower() == c)
        ++n;
    return n;
}

bool hasAmPm(const QString &f, qsizetype from)
{
    // Searches from the hour to the end, so a marker placed before the hour does not switch it to
    // the 12-hour clock.
    const QString rest = f.mid(from).toLower();
    return rest.contains(QStringLiteral("am/pm")) || rest.contains(QStringLiteral("a/p")) ||
           rest.contains(QStringLiteral("ampm"));
}

void formatDateTimeTo(QString &out, const QString &f, const QDateTime &dt, int depth)
{
    // Patterns such as "c" expand through this same function; the limit keeps that recursion
    // finite whatever the patterns contain.
    if (depth > 2)
        return;
    const QDate date = dt.date();
    const QTime time = dt.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    bool afterHour = false;
    for (qsizetype i = 0; i < f.size();) {
        const QChar ch = f.at(i);
        const QChar lc = ch.toLower();
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype j = f.indexOf(ch, i + 1);
            out += f.mid(i + 1, (j < 0 ? f.size() : j) - i - 1);
            i = j < 0 ? f.size() : j + 1;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            const QString rest = f.mid(i, 5).toLower();
            const bool pm = time.hour() >= 12;
            if (rest.startsWith(QStringLiteral("am/pm"))) {
                out += pm ? QStringLiteral("pm") : QStringLiteral("am");
                i += 5;
            } else if (rest.startsWith(QStringLiteral("a/p"))) {
                out += pm ? QStringLiteral("p") : QStringLiteral("a");
                i += 3;
            } else if (rest.startsWith(QStringLiteral("ampm"))) {
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                i += 4;
            } else {
                out += ch;
                ++i;
            }
            continue;
        }
        const int n = countRun(f, i, lc);
        // "m" right after an hour (separators between) means minutes.
        const bool wasHour = afterHour;
        // Only another date or time letter ends the state left by an hour, not ":" or quoted text.
        // In "h:mm" the m means minutes, in "dd.mm" the month, and in "h:mm mm" the first run is
        // minutes and the second the month.
        if (QStringLiteral("cdmynszt").contains(lc))
            afterHour = false;
        if (lc == QLatin1Char('c')) {
            formatDateTimeTo(out, QString::fromLatin1(ShortDateFormat), dt, depth + 1);
            // At exactly midnight the general form shows the date alone.
            if (time != QTime(0, 0)) {
                out += QLatin1Char(' ');
                formatDateTimeTo(out, QString::fromLatin1(LongTimeFormat), dt, depth + 1);
            }
            i += 1;
        } else if (lc == QLatin1Char('d')) {
            // A longer run is consumed in parts: seven d's give the long date and then the day
            // number.
            const int k = std::min(n, 6);
            const int dow = date.dayOfWeek() % 7;
            if (k == 1)
                out += QString::number(date.day());
            else if (k == 2)
                out += two(date.day());
            else if (k == 3)
                out += QString::fromUtf8(ShortDayNames[dow]);
            else if (k == 4)
                out += QString::fromUtf8(LongDayNames[dow]);
            else if (k == 5)
                formatDateTimeTo(out, QString::fromLatin1(ShortDateFormat), dt, depth + 1);
            else
                formatDateTimeTo(out, QString::fromUtf8(LongDateFormat), dt, depth + 1);
            i += k;
        } else if (lc == QLatin1Char('m')) {
            const int k = std::min(n, 4);
            // Just one or two m's can mean minutes; three or more name the month even right after
            // an hour.
            if (wasHour && k <= 2)
                out += k == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (k == 1)
                out += QString::number(date.month());
            else if (k == 2)
                out += two(date.month());
            else if (k == 3)
                out += QString::fromUtf8(ShortMonthNames[date.month() - 1]);
            else
                out += QString::fromUtf8(LongMonthNames[date.month() - 1]);
            i += k;
        } else if (lc == QLatin1Char('y')) {
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            i += n;
        } else if (lc == QLatin1Char('h')) {
            int h = time.hour();
            if (hasAmPm(f, i)) {
                // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n >= 2 ? two(h) : QString::number(h);
            afterHour = true;
            i += std::min(n, 2);
            continue;
        } else if (lc == QLatin1Char('n')) {
            out += n >= 2 ? two(time.minute()) : QString::number(time.minute());
            i += std::min(n, 2);
        } else if (lc == QLatin1Char('s')) {
            out += n >= 2 ? two(time.second()) : QString::number(time.second());
            i += std::min(n, 2);
        } else if (lc == QLatin1Char('z')) {
            out += n >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')) : QString::number(time.msec());
            // Fewer than three z's are taken one at a time, each writing the unpadded
            // milliseconds: 7 is 7 with "z" and 007 with "zzz".
            i += n >= 3 ? 3 : 1;
        } else if (lc == QLatin1Char('t')) {
            formatDateTimeTo(out, QString::fromLatin1(n >= 2 ? LongTimeFormat : ShortTimeFormat), dt, depth + 1);
            i += std::min(n, 2);
        } else if (ch == QLatin1Char('/')) {
            // The slash stands for the date separator, so "dd/mm/yyyy" gives 05.03.2024. A literal
            // slash has to be quoted.
            out += QLatin1Char('.');
            ++i;
        } else {
            out += ch;
            ++i;
        }
    }
}

} // namespace

QString FormatDateTime(const QString &Format, TDateTime DT)
{
    QString out;
    // NaN, infinities and values beyond the limit are shown as day 0, midnight of 1899-12-30. This
    // also keeps DateTimeToQt from casting a number that does not fit its 64-bit day count.
    const QDateTime dt = std::isfinite(DT) && std::fabs(DT) < 2958466.0 ? DateTimeToQt(DT) : DateTimeToQt(0);
    formatDateTimeTo(out, Format.isEmpty() ? QStringLiteral("c") : Format, dt, 0);
    return out;
}

QLocale ProgramLocale()
{
    // Fixed, so the result does not depend on the language of the system.
    return QLocale(QLocale::Russian, QLocale::Russia);
}

void SetProgramLocale()
{
    // Applies to QLocale objects constructed without arguments afterwards, so it belongs before
    // the code that builds them. The number texts above write their own "." and do not change with
    // it.
    QLocale::setDefault(ProgramLocale());
}
