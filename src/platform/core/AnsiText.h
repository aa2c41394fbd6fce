#pragma once

// The Windows-1251 ("ANSI") code page of files and sockets shared with the
// Windows programs of the dispatch system. Inside the program text is QString.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString fromAnsi(const QByteArray &bytes);
QString fromAnsi(const char *data, qsizetype size);
// The same into text, whose buffer is reused when text holds it alone: a
// reader decoding line after line allocates once.
void assignFromAnsi(QString &text, const char *data, qsizetype size);
// The bytes whose text is the text of bytes with QString::trimmed() applied.
QByteArrayView trimmedAnsi(QByteArrayView bytes);
// Characters the code page cannot hold become '?', as Windows writes them.
QByteArray toAnsi(const QString &text);
// toAnsi of text added to out; false when a character of it had no byte.
bool appendAnsi(QByteArray &out, QStringView text);
// Whether every character of text has a Windows-1251 byte.
bool isAnsiRepresentable(const QString &text);
// The characters of text that Windows-1251 has not, each once, in the order
// they first come (a character beyond the 16-bit range kept whole); empty
// when every one has its byte.
QString ansiUnrepresentable(const QString &text);
QChar ansiCharToUnicode(unsigned char c);

// How the bytes of a text file are encoded.
enum class TTextEncoding {
    Ansi,       // Windows-1251 (also plain ASCII)
    Utf8,       // UTF-8 without a mark
    Utf8Marked, // UTF-8 after the UTF-8 byte order mark
};
// The encoding a text file is in: UTF-8 when it begins with the UTF-8 byte
// order mark, or when its bytes are UTF-8 throughout and hold a character
// beyond ASCII (Windows-1251 letters almost never are: a small Cyrillic
// letter would have to be followed by two or three bytes of 0x80..0xBF); a
// sequence cut by the end of the bytes counts, as a file cut short has one.
// Windows-1251 otherwise.
TTextEncoding textEncodingOf(QByteArrayView bytes);
// The text of a file's bytes in the encoding they are in (textEncodingOf);
// the mark is no part of it.
QString fileText(const QByteArray &bytes);
