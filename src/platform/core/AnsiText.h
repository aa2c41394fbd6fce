#pragma once

// The Windows-1251 ("ANSI") code page of files and sockets shared with the
// Windows programs of the dispatch system. Inside the program text is QString.

#include <QByteArray>
#include <QString>

QString fromAnsi(const QByteArray &bytes);
QString fromAnsi(const char *data, qsizetype size);
// The same into text, whose buffer is reused when text holds it alone: a
// reader decoding line after line allocates once.
void assignFromAnsi(QString &text, const char *data, qsizetype size);
// The bytes whose text is the text of bytes with QString::trimmed() applied.
QByteArrayView trimmedAnsi(QByteArrayView bytes);
// Characters the code page cannot hold become '?', as Windows writes them.
QByteArray toAnsi(const QString &text);
// Whether every character of text has a Windows-1251 byte.
bool isAnsiRepresentable(const QString &text);
// The characters of text that Windows-1251 has not, each once, in the order
// they first come (a character beyond the 16-bit range kept whole); empty
// when every one has its byte.
QString ansiUnrepresentable(const QString &text);
QChar ansiCharToUnicode(unsigned char c);
