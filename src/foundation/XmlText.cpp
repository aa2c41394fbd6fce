/*
 * Filters UTF-16 text through one shared walk that hands on only what XML 1.0 can carry. Both
 * public functions supply just the step that receives each kept unit, so they drop the same
 * characters and differ only in copying or escaping the rest.
 */
#include "foundation/XmlText.h"

namespace
{

bool allowedBmp(char16_t c)
{
    // Surrogates are sorted out by the caller, so only the low controls and the last two code
    // points are tested here.
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

template <typename Put> void forEachAllowed(const QString &text, Put put)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // A pair goes out whole and the index skips its second half. D83D followed by "a"
            // loses D83D, and the next turn puts "a".
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                put(c);
                put(text.at(++i));
            }
        } else if (!c.isLowSurrogate() && allowedBmp(c.unicode())) {
            put(c);
        }
    }
}

} // namespace

QString XmlSafeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    forEachAllowed(text, [&out](QChar c) { out += c; });
    return out;
}

QString XmlEscapedText(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    forEachAllowed(text, [&out](QChar c) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\'':
            out += QLatin1String("&apos;");
            break;
        case u'\t':
            out += QLatin1String("&#9;");
            break;
        case u'\n':
            out += QLatin1String("&#10;");
            break;
        case u'\r':
            out += QLatin1String("&#13;");
            break;
        default:
            out += c;
        }
    });
    return out;
}
