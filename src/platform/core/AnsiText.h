#pragma once

// The Windows-1251 ("ANSI") code page of files and sockets shared with the
// Windows programs of the dispatch system. Inside the program text is QString.

#include <QByteArray>
#include <QString>

QString fromAnsi(const QByteArray &bytes);
QString fromAnsi(const char *data, qsizetype size);
// Characters the code page cannot hold become '?', as Windows writes them.
QByteArray toAnsi(const QString &text);
// Whether every character of text has a Windows-1251 byte.
bool isAnsiRepresentable(const QString &text);
QChar ansiCharToUnicode(unsigned char c);
