#pragma once

// The height a printed grid cell's text takes: the text fitted to the
// column's width (FitTextToWidth) and word-wrapped in it. Counting the pages
// of a long table measures every cell, so a text that plainly fits on one
// line takes the font's line height from widths of its letters kept here,
// without laying it out; anything else is laid out as it is printed.

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

#include <vector>

class QPaintDevice;

class TGridCellMeter
{
public:
    TGridCellMeter(const QFont &Font, QPaintDevice *Device);
    // Width is the column's width for the text (at least 1).
    int Height(const QString &Text, int Width);
    // The same, always laid out.
    int LaidOutHeight(const QString &Text, int Width) const;
    const QFontMetrics &Metrics() const { return FMetrics; }

private:
    // The text's width from its letters and letter pairs; negative when a
    // letter is not a plain one of the font.
    double plainWidth(const QString &Text);
    double advance(char16_t Letter);
    double pairAdjustment(char16_t First, char16_t Second);
    QFontMetrics FMetrics;
    QFontMetricsF FMetricsF;
    int FWideLetter;               // the width of "Ш", as FitTextToWidth takes it
    int FLineHeight = -1;          // one line of plain letters, once laid out
    int FEmptyHeight = -1;         // an empty text, once laid out
    std::vector<double> FAdvances; // by letter; NaN not measured yet, negative not plain
    QHash<quint32, double> FPairs; // kerning and the like of two letters
};
