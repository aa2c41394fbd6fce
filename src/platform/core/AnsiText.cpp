#include "platform/core/AnsiText.h"

#include <QHash>
#include <array>
#include <iconv.h>

namespace {

// Both directions are built once from iconv, then looked up per character:
// streams and catalogues convert many short strings.
struct Cp1251Table {
    std::array<char16_t, 256> toUnicode{};
    std::array<bool, 256> space{};
    QHash<char16_t, unsigned char> fromUnicode;

    Cp1251Table()
    {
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
    if (!text.isDetached())
        text = QString();
    text.resize(size);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(t.toUnicode[static_cast<unsigned char>(data[i])]);
}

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
    const auto &t = table();
    QByteArray b(text.size(), Qt::Uninitialized);
    char *out = b.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out[i] = char(u);
        } else {
            auto it = t.fromUnicode.constFind(u);
            out[i] = it == t.fromUnicode.constEnd() ? '?' : char(it.value());
        }
    }
    return b;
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
        const qsizetype n =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QStringView one = QStringView(text).sliced(i, n);
        if (!odd.contains(one))
            odd += one;
        i += n - 1;
    }
    return odd;
}

QChar ansiCharToUnicode(unsigned char c)
{
    return QChar(table().toUnicode[c]);
}
