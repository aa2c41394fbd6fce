#pragma once

// The passport as a rich-text document: the title lines, the property
// tables, the albums scaled to the text width, the comment and the appendix.

#include "telemetry/PassportContent.h"

class QTextDocument;

// Text styles the document adds beside the title's own.
struct TPassportDocumentStyle {
    static constexpr int NormalSize = 12;    // "Times New Roman"
    static constexpr int ColNumberSize = 10; // the column-number row of a table
    static constexpr int CaptionSize = 14;
};

// Appends (addToPool, after a page break) or replaces the document.
// pageWidth is the text width in pixels; pictures wider are scaled down.
void BuildPassportDocument(QTextDocument *doc, const TPassportContent &content, int pageWidth,
                           bool addToPool);
