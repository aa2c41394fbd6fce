/*
 * Turns TColor values into plain RGB, Qt colours and text, and back again. ColorToRGB resolves
 * symbolic values through kSystemColors, and toQColor depends on it. The text functions leave
 * symbolic values unresolved, so a system colour written by ColorToString is read back by
 * StringToColor as the same system colour and not as its current shade. Names are found by a
 * linear search of kColorNames, with a number as the fallback in both directions.
 */
#include "platform/core/Colors.h"

#include <QColor>
#include <array>

namespace
{

// Pairs a value with its identifier. The array length is written out by hand and must match the
// list: a larger one would leave entries with value 0 and a null name, a smaller one does not
// compile.
struct ColorName {
    TColor value;
    const char *name;
};

// In the order the class library lists them; the first name of a value wins.
constexpr std::array<ColorName, 52> kColorNames{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
}};

// Desktop default values of the system colours, by index.
constexpr std::array<TColor, 31> kSystemColors{{
    RGBColor(200, 200, 200), // scroll bar
    RGBColor(0, 0, 0),       // background
    RGBColor(153, 180, 209), // active caption
    RGBColor(191, 205, 219), // inactive caption
    RGBColor(240, 240, 240), // menu
    RGBColor(255, 255, 255), // window
    RGBColor(100, 100, 100), // window frame
    RGBColor(0, 0, 0),       // menu text
    RGBColor(0, 0, 0),       // window text
    RGBColor(0, 0, 0),       // caption text
    RGBColor(180, 180, 180), // active border
    RGBColor(244, 247, 252), // inactive border
    RGBColor(171, 171, 171), // app work space
    RGBColor(0, 120, 215),   // highlight
    RGBColor(255, 255, 255), // highlight text
    RGBColor(240, 240, 240), // button face
    RGBColor(160, 160, 160), // button shadow
    RGBColor(109, 109, 109), // gray text
    RGBColor(0, 0, 0),       // button text
    RGBColor(0, 0, 0),       // inactive caption text
    RGBColor(255, 255, 255), // button highlight
    RGBColor(105, 105, 105), // 3D dark shadow
    RGBColor(227, 227, 227), // 3D light
    RGBColor(0, 0, 0),       // info text
    RGBColor(255, 255, 225), // info background
    RGBColor(0, 0, 0),       // (unused)
    RGBColor(0, 102, 204),   // hot light
    RGBColor(185, 209, 234), // gradient active caption
    RGBColor(215, 228, 242), // gradient inactive caption
    RGBColor(0, 120, 215),   // menu highlight
    RGBColor(240, 240, 240), // menu bar
}};

} // namespace

// Resolves a value to red, green and blue in the low three bytes. The symbolic cases come first,
// because masking them like a plain colour would give a meaningless shade.
TColor ColorToRGB(TColor c)
{
    if ((c & clSystemColor) == clSystemColor) {
        // The low byte is the position in kSystemColors, so the order of that table matters. It
        // has entries 0 to 30; an index from 31 to 255 gives black instead of reading past the
        // end.
        const int index = c & 0xFF;
        return index < int(kSystemColors.size()) ? kSystemColors[index] : clBlack;
    }
    if (c == clNone)
        return clBlack;
    if (c == clDefault)
        return clWhite;
    // Drops the top byte, so 0x02123456 becomes 0x123456.
    return c & 0xFFFFFF;
}

QColor toQColor(TColor c)
{
    // Resolved before it is split, since the low byte of a system colour is an index and would
    // otherwise be taken for a colour component.
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Alpha is dropped, so a translucent colour comes back opaque from toQColor.
TColor fromQColor(const QColor &c)
{
    return RGBColor(c.red(), c.green(), c.blue());
}

// Compares the exact value without resolving it, so a system colour gets its own name even if its
// shade equals a plain colour. When nothing matches, ident is left as it was.
bool ColorToIdent(TColor c, QString &ident)
{
    for (const auto &e : kColorNames) {
        if (e.value == c) {
            ident = QString::fromLatin1(e.name);
            return true;
        }
    }
    return false;
}

// Ignores letter case and leaves c unchanged when the name is unknown.
bool IdentToColor(const QString &ident, TColor &c)
{
    for (const auto &e : kColorNames) {
        if (ident.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            c = e.value;
            return true;
        }
    }
    return false;
}

QString ColorToString(TColor c)
{
    QString ident;
    if (ColorToIdent(c, ident))
        return ident;
    // The unsigned cast keeps values with the top bit set from printing a minus sign. Eight digits
    // are padded with zeros, so 0x12ABCD becomes $0012ABCD.
    return QStringLiteral("$%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// Tries a name first, then a number: hexadecimal after $ or 0x, decimal otherwise. On failure,
// empty text included, c is not changed.
bool StringToColor(const QString &text, TColor &c)
{
    if (IdentToColor(text, c))
        return true;
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Accepts both the signed and the unsigned reading of 32 bits: -1 and 4294967295 both end as
    // the bits 0xFFFFFFFF. Parsing into 64 bits lets larger numbers be refused rather than
    // wrapped.
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        return false;
    c = TColor(quint32(v));
    return true;
}

const std::vector<TColor> &StandardColors()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<TColor> colours = {clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                                                clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                                                clBlue,  clFuchsia, clAqua,   clWhite};
    return colours;
}
