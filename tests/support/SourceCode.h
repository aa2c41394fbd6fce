#pragma once

// The program's own source text as guard tests read it: its files, and a
// unit's code with comments, includes and literals blanked.

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <utility>

namespace testsupport
{

// A unit's text with its comments and includes blanked, every character in
// its place: a comment or an include that names a bare writer is none.
// Literals are stepped over whole, so a "//" inside one starts nothing; their
// contents are blanked too unless Literals, their quotes kept.
inline QString codeOf(const QString &text, bool literals = false)
{
    QString code = text;
    const qsizetype n = text.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (code[k] != QLatin1Char('\n'))
                code[k] = QLatin1Char(' ');
    };
    const auto identifierChar = [&](qsizetype k) {
        return k >= 0 && k < n && (text[k].isLetterOrNumber() || text[k] == QLatin1Char('_'));
    };
    bool lineStart = true;
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c.isSpace()) {
            lineStart = lineStart || c == QLatin1Char('\n');
            ++i;
            continue;
        }
        const QStringView rest = QStringView(text).mid(i);
        qsizetype end = i + 1;
        if (lineStart && c == QLatin1Char('#') && rest.mid(1).trimmed().startsWith(u"include")) {
            end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            blank(i, end);
        } else if (rest.startsWith(u"//")) {
            end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            blank(i, end);
        } else if (rest.startsWith(u"/*")) {
            end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
        } else if (rest.startsWith(u"R\"")) {
            qsizetype word = i;
            while (identifierChar(word - 1))
                --word;
            const QString prefix = text.mid(word, i - word);
            const qsizetype open = text.indexOf(QLatin1Char('('), i + 2);
            if (open >= 0 &&
                (prefix.isEmpty() || prefix == QLatin1String("u8") || prefix == QLatin1String("u") ||
                 prefix == QLatin1String("U") || prefix == QLatin1String("L"))) {
                const QString close = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
                end = text.indexOf(close, open + 1);
                end = end < 0 ? n : end + close.size();
                if (!literals)
                    blank(open + 1, end - close.size());
            }
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !identifierChar(i - 1))) {
            for (end = i + 1; end < n && text[end] != c && text[end] != QLatin1Char('\n');)
                end += text[end] == QLatin1Char('\\') ? 2 : 1;
            end = std::min(end, n);
            if (!literals)
                blank(i + 1, end);
            end = std::min(end + 1, n);
        }
        lineStart = false;
        i = end;
    }
    return code;
}

// The routine around Pos: from the end of the one before it (its signature
// included) to its closing brace at a line's start.
inline std::pair<qsizetype, qsizetype> routineAround(const QString &code, qsizetype pos)
{
    const qsizetype brace = std::max<qsizetype>(code.lastIndexOf(QStringLiteral("\n{"), pos), 0);
    const qsizetype begin = std::max<qsizetype>(code.lastIndexOf(QStringLiteral("\n}"), brace), 0);
    const qsizetype end = code.indexOf(QStringLiteral("\n}"), pos);
    return {begin, end < 0 ? code.size() : end};
}

// Every source file of the program's own code: each folder of the source
// tree but the tests (the fuzz targets among them), the benchmarks, hidden
// folders and build trees.
inline QStringList programSources(const QString &root)
{
    QStringList files;
    const std::function<void(const QString &, bool)> walk = [&](const QString &folder, bool top) {
        const QDir dir(folder);
        if (dir.exists(QStringLiteral("CMakeCache.txt")))
            return;
        for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            if (top && (sub.fileName() == QLatin1String("tests") || sub.fileName() == QLatin1String("bench")))
                continue;
            walk(sub.filePath(), false);
        }
        for (const QFileInfo &file :
             dir.entryInfoList({QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.hpp"),
                                QStringLiteral("*.cc"), QStringLiteral("*.cxx"), QStringLiteral("*.c")},
                               QDir::Files))
            files << file.filePath();
    };
    walk(root, true);
    return files;
}

// The folder of the source tree.
inline QString sourceRoot()
{
    return QDir::cleanPath(QDir(dataDir()).absoluteFilePath(QStringLiteral("../..")));
}

} // namespace testsupport
