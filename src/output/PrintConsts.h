#pragma once

// Report values the report form and its print forms share: the title and
// footer after macro replacement, the five report fonts, and the stored
// print-settings text that carries them.

#include "platform/core/Colors.h"

#include <QDateTime>
#include <QFont>
#include <QString>

#include <array>

class QPainter;

struct TReportFontRec {
    QString Name; // at most 32 characters
    int Size = 10;
    int Style = 0; // 1 italic, 2 bold, 4 underline
    int Color = 0;
    int Align = 8; // 8 + 0 left, 1 right, 2 centre
};
constexpr int ReportFontNameMax = 32;

extern QString ReportStrTitle;
extern QString ReportStrBottom;
extern TReportFontRec TitleFontRec, SummaryFontRec, TableFontRec, TitleTableFontRec, MasterTableFontRec;

QFont FontRecToFont(const TReportFontRec &Rec);
TReportFontRec FontToFontRec(const QFont &Font, TColor Color, int Align);
// The painter's font and pen from a record; no brush.
void FontRecToCanvas(QPainter &P, const TReportFontRec &Rec);
// Qt alignment of a record: left, right or centre; left for anything else.
Qt::Alignment FontRecAlignment(const TReportFontRec &Rec);

// The macros of titles and footers: "[StatData]" and "[InfoData]" first (the
// one the text kind has), then "[Date]", "[Time]", "[UserName]", "[Name]".
struct TReportMacros {
    QString StatData, InfoData, UserName, TableName;
    QDateTime Now = QDateTime::currentDateTime();
};
QString ReplaceReportMacros(QString Text, const TReportMacros &M, bool Title);

// The fields "~" separates can carry no "~" themselves: memo texts lose it.
QString WithoutFieldSeparator(QString Text);

// The stored print settings: fields introduced by "~".
struct TPrintSettings {
    // Title, footer, table, table header, master table.
    std::array<TReportFontRec, 5> Fonts;
    QString Title, Footer;
    QString Columns; // "№<item>," for every checked column
    QString Left = QStringLiteral("10"), Right = QStringLiteral("10"), Top = QStringLiteral("10"),
            Bottom = QStringLiteral("10");
    bool Portrait = false;
};
QString ComposePrintSettings(const TPrintSettings &S);
// What a stored text holds: every group read before the text ended or a field
// turned out malformed; the rest of Into is left as it was (its defaults).
struct TPrintSettingsRead {
    int Fonts = 0; // font records read whole
    bool Texts = false, Columns = false, Margins = false, Orientation = false;
};
TPrintSettingsRead ParsePrintSettings(const QString &Text, TPrintSettings &Into);
