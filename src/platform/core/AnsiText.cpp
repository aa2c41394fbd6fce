/*
 * Converts between QString and Windows-1251 bytes, and decides which encoding the bytes of a file
 * are in. Conversions go through one constant table, built by iconv on first use and shared from
 * then on. For files, textEncodingOf looks for the mark, then tests for UTF-8, and fileText
 * decodes by its answer, with Windows-1251 as the fallback.
 */
#include "platform/core/AnsiText.h"

#include <QHash>
#include <array>
#include <iconv.h>

namespace
{

// Both directions are built once from iconv, then looked up per character:
// streams and catalogues convert many short strings.
struct Cp1251Table {
    std::array<char16_t, 256> toUnicode{};
    // Holds QChar::isSpace of each byte's character, so bytes can be trimmed without decoding
    // them.
    std::array<bool, 256> space{};
    QHash<char16_t, unsigned char> fromUnicode;

    Cp1251Table()
    {
        // If iconv cannot be opened, the bytes below 0x80 still map to themselves and the upper
        // half becomes '?', apart from 0x98.
        iconv_t cd = iconv_open("UTF-16LE", "CP1251");
        for (int i = 0; i < 256; ++i) {
            char in = char(i);
            char out[4] = {};
            char *inp = &in;
            char *outp = out;
            size_t inLeft = 1, outLeft = sizeof out;
            char16_t u = u'?';
            if (i < 0x80) {
                u = char16_t(i);
            } else if (cd != iconv_t(-1) && iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) &&
                       outLeft == 2) {
                // Two bytes left of four mean exactly one UTF-16 unit was written, low byte first:
                // 0xC0 yields 0x10 0x04, which joins to U+0410.
                u = char16_t(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
            } else if (i == 0x98) {
                u = char16_t(0x98); // the one undefined byte passes through
            }
            toUnicode[i] = u;
            space[i] = QChar(u).isSpace();
            fromUnicode.insert(u, static_cast<unsigned char>(i));
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
};

const Cp1251Table &table()
{
    // A function-local static is initialised once, even when several threads make the first call.
    static const Cp1251Table t;
    return t;
}

} // namespace

QString fromAnsi(const char *data, qsizetype size)
{
    const auto &t = table();
    QString s(size, Qt::Uninitialized);
    QChar *out = s.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(t.toUnicode[static_cast<unsigned char>(data[i])]);
    return s;
}

void assignFromAnsi(QString &text, const char *data, qsizetype size)
{
    const auto &t = table();
    // Resizing a shared buffer would first copy text that is about to be overwritten, so the
    // shared one is let go instead.
    if (!text.isDetached())
        text = QString();
    text.resize(size);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(t.toUnicode[static_cast<unsigned char>(data[i])]);
}

// Returns a view into the caller's bytes, which must outlive it. Input of blanks only gives an
// empty view.
QByteArrayView trimmedAnsi(QByteArrayView bytes)
{
    const auto &t = table();
    qsizetype b = 0, e = bytes.size();
    while (b < e && t.space[static_cast<unsigned char>(bytes[b])])
        ++b;
    while (e > b && t.space[static_cast<unsigned char>(bytes[e - 1])])
        --e;
    return bytes.sliced(b, e - b);
}

QString fromAnsi(const QByteArray &bytes)
{
    return fromAnsi(bytes.constData(), bytes.size());
}

QByteArray toAnsi(const QString &text)
{
    QByteArray b;
    appendAnsi(b, text);
    return b;
}

bool appendAnsi(QByteArray &bytes, QStringView text)
{
    const auto &t = table();
    const qsizetype at = bytes.size();
    bytes.resize(at + text.size());
    char *out = bytes.data() + at;
    bool whole = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // ASCII skips the table, so '?' keeps its own byte even if upper bytes were mapped to '?'
        // as well.
        if (u < 0x80) {
            out[i] = char(u);
        } else if (auto it = t.fromUnicode.constFind(u); it != t.fromUnicode.constEnd()) {
            out[i] = char(it.value());
        } else {
            out[i] = '?';
            whole = false;
        }
    }
    return whole;
}

bool isAnsiRepresentable(const QString &text)
{
    const auto &t = table();
    for (QChar c : text) {
        if (c.unicode() >= 0x80 && !t.fromUnicode.contains(c.unicode()))
            return false;
    }
    return true;
}

QString ansiUnrepresentable(const QString &text)
{
    const auto &t = table();
    QString odd;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80 || t.fromUnicode.contains(c.unicode()))
            continue;
        // A valid surrogate pair is taken as one character of two units; a lone surrogate counts
        // as one unit.
        const qsizetype n =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QStringView one = QStringView(text).sliced(i, n);
        if (!odd.contains(one))
            odd += one;
        // The loop adds the remaining step, so a pair advances by two in all.
        i += n - 1;
    }
    return odd;
}

QChar ansiCharToUnicode(unsigned char c)
{
    return QChar(table().toUnicode[c]);
}

namespace
{

const QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

// Whether bytes are UTF-8 (shortest forms, no surrogates, up to U+10FFFF)
// with a character beyond ASCII; a sequence cut by their end counts.
bool utf8BeyondAscii(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    bool beyond = false;
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range of its second byte.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        // Leads 0xC0 and 0xC1 could only encode ASCII in an overlong form, so they are refused, as
        // is a continuation byte in lead position.
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // The narrowed second byte rules out overlong forms after 0xE0 and 0xF0, surrogates
            // after 0xED, and values above U+10FFFF after 0xF4.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else
            return false;
        // The bytes 0xCF 0xF0 fail here: 0xCF asks for one continuation byte and 0xF0 is above
        // 0xBF, so the text is taken as Windows-1251.
        for (int k = 1; k < length && i + k < n; ++k)
            if (p[i + k] < (k == 1 ? low : 0x80) || p[i + k] > (k == 1 ? high : 0xBF))
                return false;
        // May step past n when the last sequence is cut, which simply ends the loop.
        i += length;
        beyond = true;
    }
    return beyond;
}

} // namespace

TTextEncoding textEncodingOf(QByteArrayView bytes)
{
    // Tested first, so a marked file counts as UTF-8 even when the rest is plain ASCII.
    if (bytes.startsWith(kUtf8Mark))
        return TTextEncoding::Utf8Marked;
    return utf8BeyondAscii(bytes) ? TTextEncoding::Utf8 : TTextEncoding::Ansi;
}

QString fileText(const QByteArray &bytes)
{
    switch (textEncodingOf(bytes)) {
    case TTextEncoding::Utf8Marked:
        return QString::fromUtf8(QByteArrayView(bytes).sliced(kUtf8Mark.size()));
    case TTextEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case TTextEncoding::Ansi:
        break;
    }
    return fromAnsi(bytes);
}
