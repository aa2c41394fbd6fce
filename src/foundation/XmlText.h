#pragma once

// Text for XML parts: every writer of XML in the program (workbooks, drawing
// packages, passports) passes user text through here, so no file carries a
// character that XML 1.0 forbids and other programs refuse.

#include <QString>

// The text without what XML 1.0 cannot carry: control characters other than
// tab, line feed and carriage return, lone surrogates, U+FFFE and U+FFFF.
QString XmlSafeText(const QString &text);
// XmlSafeText escaped for element text and attribute values alike (either
// quote); tab, line feed and carriage return become character references so
// attribute values keep them too.
QString XmlEscapedText(const QString &text);
