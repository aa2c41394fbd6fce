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
    if (!(std::fabs(r) < 9.2e18))
        return INT_MIN;
    return int(std::uint32_t(std::uint64_t(std::int64_t(r))));
}

// The decimal digits of a magnitude: value = 0.d1d2d3... * 10^exp; no digits
// means zero. Taken with 18 significant digits, as the number texts always were.
struct Decimal {
    std::string digits;
    int exp = 0;
};

Decimal toDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", magnitude);
    // buf: "d.ddddddddddddddddde+XX"
    d.digits.push_back(buf[0]);
    const char *p = buf + 2;
    while (*p >= '0' && *p <= '9')
        d.digits.push_back(*p++);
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
    if (keep < 0) {
        d.digits.clear();
        d.exp = 0;
        return;
    }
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
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exp = 0;
}

char digitAt(const Decimal &d, int i)
{
    return i >= 0 && i < int(d.digits.size()) ? d.digits[i] : '0';
}

QString specialText(double v)
{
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
    roundDigits(d, d.exp + decimals);
    std::string s;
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

std::uint32_t gTickStart = 0;

} // namespace

// ---------------------------------------------------------------- rounding and arithmetic

// The program never changes the floating rounding mode from round-to-nearest.
int RoundHalfEven(double X)
{
    return toInt32(std::nearbyint(X));
}

// Half away from zero without leaving floating point, for values beyond 32 bits.
static double roundHalfAwayFloat(double X)
{
    double r = std::nearbyint(X);
    const double frac = X - std::trunc(X);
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
    return RoundHalfEven(double(Value) / Step) * Step;
}

int ModTrunc(int A, int B)
{
    if (B == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return toInt32(double(A) - double(B) * std::trunc(double(A) / double(B)));
}

int MulDivInt(int Value, int Numerator, int Denominator)
{
    return MulDiv(Value, Numerator, Denominator);
}

int CeilEps(double X)
{
    const double f = std::floor(X);
    return toInt32(X - f <= 1.965e-8 ? f : f + 1);
}

TDateTime FloorTimeToStep(int Step, TDateTime A, TDateTime B)
{
    const TDateTime g = A < B ? A : B;
    if (Step == 0)
        return g;
    const double s = Step / 1440.0;
    TDateTime r = double(CeilEps(g / s)) * Step / 1440.0;
    if (r > g)
        r -= s;
    return r;
}

int InvertBit(int Value, int N)
{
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
    while (i < Spec.size() && Spec.at(i).isDigit())
        width = std::min(width * 10 + Spec.at(i++).digitValue(), 1000);
    int decimals = 2;
    if (i < Spec.size() && Spec.at(i) == QLatin1Char('.')) {
        ++i;
        decimals = 0;
        while (i < Spec.size() && Spec.at(i).isDigit())
            decimals = std::min(decimals * 10 + Spec.at(i++).digitValue(), 1000);
    }
    if (i != Spec.size())
        throw EConvertError(QStringLiteral("Format '%") + Spec +
                            QStringLiteral("f' invalid or incompatible with argument"));
    decimals = std::min(decimals, 18);
    const QString s = fixedText(Value, decimals);
    return left ? s.leftJustified(width) : s.rightJustified(width);
}

QString FloatToStrNoExp(double Value)
{
    if (!std::isfinite(Value))
        return specialText(Value);
    Decimal d = toDecimal(std::fabs(Value));
    roundDigits(d, 15);
    if (d.digits.empty())
        return QStringLiteral("0");
    if (d.exp > 15 || d.exp < -4) {
        // The general form would need an exponent.
        QString s = fixedText(Value, 7);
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
    static qint64 offsetMs = 0;
    static qint64 checkedAt = std::numeric_limits<qint64>::min();
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (utc - checkedAt >= 60000 || utc < checkedAt) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        checkedAt = utc;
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
    const double days = double(epoch.daysTo(local.date()));
    const double frac = local.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from it, as the day count does.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DateTimeToQt(TDateTime DT)
{
    static const QDate epoch(1899, 12, 30);
    const double whole = std::trunc(DT);
    std::int64_t ms = std::llround(std::fabs(DT - whole) * 86400000.0);
    QDate date = epoch.addDays(std::int64_t(whole));
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// ---------------------------------------------------------------- arrays

void ResizeIntArray(TAInteger &A, int Count, int Fill)
{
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
