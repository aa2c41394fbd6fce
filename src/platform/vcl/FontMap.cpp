/*
 * Turns Windows font descriptions into QFont objects for the installed fonts. mapFontFamily finds
 * the family through the alias table and the font database, and makeFont builds on it, converting
 * the height to a pixel size. FontForDialog stands apart: it takes a finished QFont and scores the
 * family's styles to name one explicitly. Family lookups are cached for the life of the process,
 * so a font installed later is not seen for a name already asked for.
 */
#include "platform/vcl/FontMap.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QRawFont>

#include <climits>
#include <cmath>

namespace
{

// The names must be lower case, since the lookup key is lowered and then compared exactly.
// Candidates are separated by semicolons.
struct FontAlias {
    const char *windowsName;
    const char *families; // candidates, first installed wins
};

// Metric-compatible families first; the last candidate is always installed.
const FontAlias kAliases[] = {
    {"arial", "Liberation Sans"},
    {"arial cyr", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow;Nimbus Sans Narrow;Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times new roman cyr", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"ms serif", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier new cyr", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"lucida console", "Liberation Mono"},
    {"fixedsys", "Liberation Mono"},
    {"tahoma", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},
    {"segoe ui", "DejaVu Sans"},
    {"system", "DejaVu Sans"},
};

QString firstInstalled(const QString &candidates)
{
    const QStringList list = candidates.split(';');
    const QStringList installed = QFontDatabase::families();
    for (const QString &c : list) {
        if (installed.contains(c, Qt::CaseInsensitive))
            return c;
    }
    // Reached when no candidate is installed; split yields at least one element, so last() is
    // valid.
    return list.last();
}

} // namespace

QString mapFontFamily(const QString &windowsName)
{
    static QHash<QString, QString> cache;
    const QString key = windowsName.trimmed().toLower();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // An unmapped name keeps its own spelling. The key ignores case, so later spellings of that
    // name get the first one back.
    QString result = windowsName.trimmed();
    for (const FontAlias &a : kAliases) {
        if (key == QLatin1String(a.windowsName)) {
            result = firstInstalled(QString::fromLatin1(a.families));
            break;
        }
    }
    cache.insert(key, result);
    return result;
}

QFont makeFont(const QString &windowsName, int height, bool bold, bool italic, bool underline, bool strikeOut,
               bool fixedPitch)
{
    QFont f(mapFontFamily(windowsName));
    // Height 0 asks for the default size, 8 points.
    if (height == 0)
        height = -11;
    // A negative height is the em size itself: -11 gives 11 pixels.
    int em = height < 0 ? -height : height;
    if (height > 0) {
        // A positive height is the cell height: take the internal leading off.
        QFont probe = f;
        // Measuring at 1000 pixels gives the cell height per 1000 of em with little rounding. If
        // the cell is 1164, a height of 16 gives 16000 / 1164, rounded to 14.
        probe.setPixelSize(1000);
        QRawFont raw = QRawFont::fromFont(probe);
        const double cell = raw.ascent() + raw.descent();
        if (cell > 0)
            em = int(std::lround(height * 1000.0 / cell));
    }
    // QFont rejects pixel sizes that are not positive.
    if (em <= 0)
        em = 1;
    f.setPixelSize(em);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    f.setFixedPitch(fixedPitch);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    return f;
}

QFont FontForDialog(const QFont &font)
{
    QFont f = font;
    const QFontInfo used(font);
    const QString family = QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive)
                               ? font.family()
                               : used.family();
    f.setFamily(family);
    // A font sized in pixels reports a point size of -1, so the resolved size is taken instead.
    if (f.pointSize() <= 0)
        f.setPointSize(std::max(1, used.pointSize()));
    QString best;
    int bestScore = INT_MAX;
    for (const QString &style : QFontDatabase::styles(family)) {
        // The lowest score wins, and a tie keeps the style listed first. A wrong slant costs more
        // than a weight difference can, so an upright "Book" at distance 0 beats an "Oblique" of
        // the same weight at 10000.
        int score = std::abs(QFontDatabase::weight(family, style) - font.weight());
        // Oblique faces are slanted too, though the database calls only italic ones so.
        const bool slanted = QFontDatabase::italic(family, style) ||
                             style.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
                             style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
        if (slanted != font.italic())
            score += 10000;
        // A condensed or expanded face is another width, not this font.
        for (const char *other : {"Condensed", "Narrow", "Expanded", "Extended"})
            if (style.contains(QLatin1String(other), Qt::CaseInsensitive))
                score += 1000;
        if (score < bestScore) {
            bestScore = score;
            best = style;
        }
    }
    // With no styles listed, the font keeps the style name it came with.
    if (!best.isEmpty())
        f.setStyleName(best);
    return f;
}
