/*
 * Turns raw telemetry column values into the form shown to users: parameter type, quality texts,
 * bus numbers, intervals, scales and flags. The functions keep no state and can be called in any
 * order. Input that cannot be decoded gives an empty result or a neutral value instead of an
 * exception. The quality texts and their legend come from one table, whose order fixes the order
 * of the lines.
 */
#include "telemetry/TmaDefs.h"

#include <cmath>

namespace
{

struct TQualityBit {
    int Bit;
    const char *Text;
    const char *Short; // the legend's abbreviation, when it differs
};

// Keep the bits ascending: QualityLines appends bits from 20 on to the last line, and
// QualityLegend puts its IEC heading before bit 16. The leading blank in the texts from 20 on
// separates them when appended.
const TQualityBit kQualityBits[] = {
    {0, "Необновление", nullptr},
    {1, "Значение вышло за физ. пределы", nullptr},
    {2, "Достоверность от КП", nullptr},
    {3, "Нет связи с устройством", nullptr},
    {4, "Нет связи с КП", nullptr},
    {5, "Нет связи с аппаратурой", nullptr},
    {6, "Не запущена программа обмена", nullptr},
    {7, "Нет канала связи", nullptr},
    {8, "Значение изменено вручную", nullptr},
    {9, "Значение пересчитано по данным, внесенным вручную", "Знач. пересч. по ручным данным"},
    {10, "Нет значений в часовой ведомости", "Нет значений в часовой ведом. "},
    {11, "Значение в клетке только что введено вручную", "Знач. в клетке введено вручную"},
    {12, "Не пишется на данный момент в часовую ведомость или не ТИТ!", "Не пишется в часовую ведомость"},
    {13, "Значение в клетке профиль нагрузки", "Знач. в кл. проф. нагр./не ТИТ"},
    {16, "Переполнение от КП.", nullptr},
    {20, " Блокировка от КП.", nullptr},
    {21, " Ручной ввод от КП.", nullptr},
    {22, " Необновление от КП.", nullptr},
    {23, " Недействительное от КП.", nullptr},
};

} // namespace

TTypeTMA TypeOfTMA(const QString &TMA, int Kind)
{
    if (Kind == TransformerKind)
        return TTypeTMA::Trans;
    // isDigit also accepts digits of other scripts, which the comparison with '9' rejects.
    if (TMA.isEmpty() || !TMA.at(0).isDigit() || TMA.at(0).unicode() > '9')
        return TTypeTMA::None;
    // Relies on the enum's first ten values standing in digit order: "1..." gives TIT.
    return TTypeTMA(TMA.at(0).unicode() - '0');
}

bool HasArchiveFlags(const QString &TMA)
{
    return !TMA.isEmpty() && QStringLiteral("01246789").contains(TMA.at(0));
}

QStringList QualityLines(qint64 Quality)
{
    const qint64 q = Quality & QualityMask;
    if (q == 0)
        return {};
    QStringList lines{QStringLiteral("Не достоверно:")};
    for (const auto &b : kQualityBits) {
        if (!(q & (qint64(1) << b.Bit)))
            continue;
        // Bits 0 and 20 give the heading and one line with both texts; bit 20 alone is appended to
        // the heading itself.
        if (b.Bit >= 20)
            lines.last() += QString::fromUtf8(b.Text);
        else
            lines << QString::fromUtf8(b.Text);
    }
    return lines;
}

QStringList QualityLegend()
{
    QStringList lines{QStringLiteral("Бит      Код   \"Вид Недостоверности\":")};
    for (const auto &b : kQualityBits) {
        if (b.Bit == 16)
            lines << QStringLiteral("IEC 60870-5-101/104");
        const QString text = QString::fromUtf8(b.Short ? b.Short : b.Text).trimmed();
        // Fixed widths align the columns; text over 30 characters is cut, hence the short forms.
        lines << QStringLiteral("%1%2 = %3")
                     .arg(b.Bit, 2)
                     .arg(qint64(1) << b.Bit, 8)
                     .arg(text.leftJustified(30, QLatin1Char(' '), true));
    }
    return lines;
}

TNumBus SplitNumBus(qint64 Value)
{
    // 515 gives section 3 and connection 2, as 515 = 2 * 256 + 3.
    return {int(Value & 255), int(Value >> 8)};
}

qint64 PackNumBus(int Section, int Connection)
{
    // Section must be 0 to 255, or it runs into the connection.
    return qint64(Section) + qint64(Connection) * 256;
}

QDateTime RealIntervalBase()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

std::optional<TRealInterval> DecodeRealInterval(const QVariant &Value)
{
    if (Value.isNull())
        return std::nullopt;
    const QDateTime t = Value.toDateTime();
    if (!t.isValid())
        return std::nullopt;
    const qint64 ms = RealIntervalBase().msecsTo(t);
    if (ms <= 0)
        return std::nullopt;
    constexpr qint64 day = 86400000;
    TRealInterval r;
    // Whole days: rounding would show 2 days 18 hours as three days and a
    // save of the shown fields would add the day.
    r.Days = int(ms / day);
    // The remainder is under one day and so fits an int. 2 days 18 hours give Days 2, Time
    // "18:00:00" and DayTime 2.75.
    r.Time = QTime(0, 0).addMSecs(int(ms % day)).toString(QStringLiteral("hh:mm:ss"));
    r.DayTime = double(ms) / double(day);
    return r;
}

std::optional<TTitScale> TitScale(double HardMin, double HardMax, double SoftMin, double SoftMax, double HardVal)
{
    const double span = HardMax - HardMin;
    // Also rejects limits that are NaN or infinite.
    if (span == 0 || !std::isfinite(span))
        return std::nullopt;
    TTitScale s;
    s.Price = (SoftMax - SoftMin) / span;
    s.Offset = SoftMin - HardMin * s.Price;
    // Equals Offset + Price * HardVal. Quanta 0 to 1000 for -50 to 50 give price 0.1 and offset
    // -50; 250 quanta give -25.
    s.Value = (SoftMin * HardMax - SoftMax * HardMin) / span + (SoftMax - SoftMin) / span * HardVal;
    return s;
}

QString TelecontrolAddressText(const QString &TU)
{
    return TU.mid(1, 40);
}

QString IndicatorControlText(const QString &TU)
{
    return TU.mid(1, 21);
}

bool FlagValue(const QVariant &Value)
{
    // Null gives empty text and so false; " t " counts as true, "TRUE" does not.
    return Value.toString().trimmed().toUpper() == QLatin1String("T");
}
