#include "output/GridCellHeight.h"

#include "foundation/GridRoutines.h"

#include <QRect>

#include <cmath>
#include <limits>

namespace
{

// Letters a table's texts are made of whose widths add up: Latin and
// Cyrillic letters, digits, signs and blanks, never a control character, a
// soft hyphen or a mark that joins its neighbour. Their slot in the table of
// widths, -1 for any other letter.
int plainSlot(char16_t c)
{
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF && c != 0xAD) || (c >= 0x400 && c <= 0x45F))
        return c;
    // The few others of Russian texts take the unused slots of control characters.
    switch (c) {
    case 0x490: // Ґ
        return 1;
    case 0x491: // ґ
        return 2;
    case 0x2013: // en dash
        return 3;
    case 0x2014: // em dash
        return 4;
    case 0x2116: // №
        return 5;
    default:
        return -1;
    }
}

constexpr int kSlots = 0x460;

} // namespace

TGridCellMeter::TGridCellMeter(const QFont &Font, QPaintDevice *Device)
    : FMetrics(Font, Device), FMetricsF(Font, Device),
      FWideLetter(FMetrics.horizontalAdvance(QStringLiteral("Ш"))),
      FAdvances(kSlots, std::numeric_limits<double>::quiet_NaN())
{
}

int TGridCellMeter::LaidOutHeight(const QString &Text, int Width) const
{
    int w = Width;
    const QString fitted = FitTextToWidth(Text, w, FMetrics);
    return FMetrics.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, fitted).height();
}

int TGridCellMeter::Height(const QString &Text, int Width)
{
    // A text narrower than Width less the wide letter stays whole, and a
    // line of plain letters is one line high. The second wide letter of room
    // covers what pairs of letters do not tell (a ligature of three).
    if (Text.isEmpty()) {
        // It fits any Width wider than the wide letter and is then laid out
        // in that letter's width.
        if (Width > FWideLetter) {
            if (FEmptyHeight < 0)
                FEmptyHeight = LaidOutHeight(Text, Width);
            return FEmptyHeight;
        }
    } else {
        const double w = plainWidth(Text);
        if (w >= 0 && w + 2.0 * FWideLetter < Width) {
            // The first such line is laid out; every other is as high.
            if (FLineHeight < 0)
                FLineHeight = LaidOutHeight(Text, Width);
            return FLineHeight;
        }
    }
    return LaidOutHeight(Text, Width);
}

double TGridCellMeter::plainWidth(const QString &Text)
{
    double total = 0;
    char16_t previous = 0;
    for (const QChar ch : Text) {
        const char16_t c = ch.unicode();
        const double a = advance(c);
        if (a < 0)
            return -1;
        total += a;
        if (previous)
            total += pairAdjustment(previous, c);
        previous = c;
    }
    return total;
}

double TGridCellMeter::advance(char16_t Letter)
{
    const int slot = plainSlot(Letter);
    if (slot < 0)
        return -1;
    double &a = FAdvances[std::size_t(slot)];
    if (std::isnan(a)) {
        // A letter the font lacks comes from another font of another height.
        const QChar ch(Letter);
        a = FMetrics.inFont(ch) ? FMetricsF.horizontalAdvance(QString(ch)) : -1;
    }
    return a;
}

double TGridCellMeter::pairAdjustment(char16_t First, char16_t Second)
{
    const quint32 key = (quint32(First) << 16) | Second;
    const auto found = FPairs.constFind(key);
    if (found != FPairs.constEnd())
        return *found;
    const QChar pair[2] = {QChar(First), QChar(Second)};
    const double d = FMetricsF.horizontalAdvance(QString(pair, 2)) - advance(First) - advance(Second);
    FPairs.insert(key, d);
    return d;
}
