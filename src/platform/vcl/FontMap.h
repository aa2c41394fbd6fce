#pragma once

// The one place where the Windows font names that schemes use are mapped to
// the installed fonts with the same metrics, so captions measure as they did.

#include <QFont>
#include <QString>

// Installed family that stands for a Windows family ("Arial" -> "Liberation Sans").
// Unknown names pass through unchanged.
QString mapFontFamily(const QString &windowsName);

// A QFont for a Windows font description: family mapped, em height in pixels
// (a positive Height includes internal leading, as Windows reads it), no
// kerning, no antialiasing, hinted to whole-pixel advances.
QFont makeFont(const QString &windowsName, int height, bool bold, bool italic, bool underline, bool strikeOut,
               bool fixedPitch);

// The font as a font dialog must be given it: the family in use and its own
// style of the same weight and slant named explicitly. Left to guess, the
// dialog falls back to the family's first style when the font's generic
// style name is not among the family's ("Book", not "Regular"), and a
// plain or bold font comes up oblique or bold italic.
QFont FontForDialog(const QFont &font);
